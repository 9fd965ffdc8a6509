// Shared by the frame tests: the plot's picture, the model's frames drawn into it, and which
// colours a picture holds.
#pragma once

#include "model/Fale.h"

#include <set>

// The plot's picture, as the main window's image control holds it.
struct Wykres {
    TBitmap obraz;
    Wykres() { obraz.SetSize(TModelFal::kSzerokosc, TModelFal::kWysokosc); }
};

// Draws `frames` frames of the model from program start, with the settings `n`, into `w`.
inline void klatki(Wykres& w, const Nastawy& n, int frames = 1) {
    TModelFal::odNowa();
    for (int i = 0; i < frames; ++i)
        TModelFal::rysuj(n, w.obraz.Canvas());
}

inline std::set<TColor> kolory(const TBitmap& b) {
    std::set<TColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.insert(b.Pixel(x, y));
    return out;
}
