// Main window unit: the simulation variables, the wave model and the frame renderer.
//
// The model and the renderer live in namespace `fale` and take plain integers, so that tests and
// tools can run them without a window; the main window feeds them the positions of its controls.
#pragma once

#include "gui/Graphics.h"

#include <cstdint>

// Wave arithmetic carries its intermediates in x87 extended precision where the compiler has it
// and rounds to double only where a value is stored, passed to fala1 or returned by it.
#if UNDALIS_EXTENDED
using Extended = long double;
#else
using Extended = double;
#endif
inline constexpr bool kExtendedPrecision = UNDALIS_EXTENDED != 0;

// Simulation variables. Only `t` carries over from frame to frame; the parameter step rewrites
// all the others at the start of every frame.
extern double fi;                   // phase difference of wave 2, radians
extern double a21;                  // amplitude ratio A2/A1
extern double f21;                  // frequency ratio f2/f1
extern double kier;                 // +1 wave 2 travels with wave 1, -1 against it
extern double t;                    // time phase of wave 1, radians
extern double k1;                   // spatial factor of wave 1
extern double k2;                   // spatial factor of wave 2
extern std::int32_t y1p, y2p, y12p; // start rows of the three curves

// The raster of the frame being drawn; non-null only while a frame is being made.
extern TBitmap* klatka;

// What a frame reads from the window's controls.
struct Nastawy {
    int suwak1 = 0;   // phase difference slider, 0..10
    int suwak2 = 0;   // amplitude ratio slider, 0..10
    int suwak3 = 0;   // frequency ratio slider, 0..10
    int kierunek = 0; // direction: 0 same, any other index opposite
    int opcje = 4;    // curves shown: 0 wave 1, 1 wave 2, 2 both, 3 sum, anything else all three
};

namespace fale {

inline constexpr int kSzerokosc = 360; // plot width, pixels
inline constexpr int kWysokosc = 200;  // plot height, pixels
inline constexpr int kPunkty = 181;    // points per curve, x = 0, 2, ... 360

// Cosine in extended precision on the exact double argument, rounded to double.
double fala1(double x);

// Nearest 32-bit integer, halves to the even neighbour.
std::int32_t R(Extended v);

// The parameter step: advances t and recomputes every other simulation variable.
void krok(const Nastawy& n);

// Phases of wave 1 and wave 2 at abscissa x, as passed to fala1.
double faza1(int x);
double faza2(int x);

// Pixel rows of wave 1, wave 2 and their sum at abscissa x, from the current variables.
std::int32_t rzedna1(int x);
std::int32_t rzedna2(int x);
std::int32_t rzedna12(int x);

// Curves drawn into `klatka`.
void krzywa1();
void krzywa2();
void krzywa12();

// One whole frame: parameter step, fresh raster, curves, grid, copy into `cel` at (0, 0).
void rysuj(const Nastawy& n, TCanvas& cel);

// Back to the state at program start (t = 0), for tools and tests that replay a run.
void odNowa();

} // namespace fale
