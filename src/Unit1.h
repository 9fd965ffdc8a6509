// Main window unit: the simulation variables, the wave model and the frame renderer.
//
// The model and the renderer (TModelFal) take plain integers, so that tests and tools can run them
// without a window; the main window feeds them the positions of its controls.
#pragma once

#include "Extended.h"
#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/Graphics.h"
#include "gui/Menus.h"
#include "gui/Timer.h"

#include <cstdint>
#include <optional>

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

// The wave model and the frame renderer. Stateless apart from the module-level variables above;
// the main window inherits these as its own methods, and tests and tools call them directly.
struct TModelFal {
    static constexpr int kSzerokosc = 360; // plot width, pixels
    static constexpr int kWysokosc = 200;  // plot height, pixels
    static constexpr int kPunkty = 181;    // points per curve, x = 0, 2, ... 360

    // Cosine in extended precision on the exact double argument, rounded to double.
    static double fala1(double x);

    // Nearest 32-bit integer, halves to the even neighbour.
    static constexpr std::int32_t (*R)(Extended) = ZaokraglijDoParzystej;

    // The parameter step: advances t and recomputes every other simulation variable.
    static void krok(const Nastawy& n);

    // Phases of wave 1 and wave 2 at abscissa x, as passed to fala1.
    static double faza1(int x);
    static double faza2(int x);

    // Pixel rows of wave 1, wave 2 and their sum at abscissa x, from the current variables.
    static std::int32_t rzedna1(int x);
    static std::int32_t rzedna2(int x);
    static std::int32_t rzedna12(int x);

    // Curves drawn into `klatka`.
    static void krzywa1();
    static void krzywa2();
    static void krzywa12();

    // One whole frame: parameter step, fresh raster, curves, grid, copy into `cel` at (0, 0).
    static void rysuj(const Nastawy& n, TCanvas& cel);

    // Back to the state at program start (t = 0), for tools and tests that replay a run.
    static void odNowa();
};

// The main window: the controls that set up the two waves, the plot and the menu that runs the
// animation. Each timer tick draws one frame from the controls' current positions.
class TForm1 : public TForm, public TModelFal {
public:
    explicit TForm1(QWidget* owner);

    TTimer* Timer1;
    TImage* wykres1;
    TMainMenu* MainMenu1;
    TMenuItem* Start1;
    TMenuItem* Stop1;
    TMenuItem* Koniec1;
    TBevel* Bevel1;
    TTrackBar* suwak1;
    TRadioGroup* kierunek1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label4;
    TLabel* Label3;
    TLabel* Label5;
    TLabel* Label6;
    TTrackBar* suwak2;
    TLabel* Label7;
    TLabel* Label8;
    TTrackBar* suwak3;
    TLabel* Label12;
    TLabel* Label13;
    TLabel* Label14;
    TLabel* Label16;
    TLabel* Label17;
    TRadioGroup* opcje1;
    TMenuItem* Pomoc1;
    TMenuItem* Opisprogramu1;
    TMenuItem* Oprogramie1;

    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Stop1Click(TObject* Sender);
    void Start1Click(TObject* Sender);
    void Koniec1Click(TObject* Sender);
    // Draws one frame from the controls' current positions into the plot.
    void rysuj();
    using TModelFal::rysuj;
    void Opisprogramu1Click(TObject* Sender);
    void Oprogramie1Click(TObject* Sender);

    // What the next frame will read from the controls.
    Nastawy Odczyt() const;

private:
    // The display mode of the frame on screen; none before the first frame.
    std::optional<int> wyswietlane;
    // Tells screen readers what the plot shows now and whether the animation runs.
    void opiszWykres();
};

extern TForm1* Form1;
