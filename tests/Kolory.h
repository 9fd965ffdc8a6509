// Shared by the frame tests: which colours a picture holds.
#pragma once

#include "gui/Graphics.h"

#include <set>

inline std::set<TColor> kolory(const TBitmap& b) {
    std::set<TColor> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.insert(b.Pixel(x, y));
    return out;
}
