// The cost of one whole frame (parameter step, fresh raster, the three curves, the grid, the copy
// into the plot) with nothing else around it, for comparing the browser's WebAssembly with the
// native build: bench/web/run builds it both ways and runs it in both places.
#include "model/Fale.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    TBitmap plot;
    plot.SetSize(TModelFal::kSzerokosc, TModelFal::kWysokosc);
    const Nastawy settings{.suwak1 = 3, .suwak2 = 5, .suwak3 = 7, .kierunek = 0, .opcje = 4};
    for (int i = 0; i < 200; ++i)
        TModelFal::rysuj(settings, plot.Canvas());
    // The best of several rounds, each the mean of many frames, so that a busy moment of the
    // machine does not count.
    std::vector<double> rounds;
    for (int r = 0; r < 7; ++r) {
        const auto start = std::chrono::steady_clock::now();
        constexpr int kFrames = 500;
        for (int i = 0; i < kFrames; ++i)
            TModelFal::rysuj(settings, plot.Canvas());
        const std::chrono::duration<double, std::micro> spent =
            std::chrono::steady_clock::now() - start;
        rounds.push_back(spent.count() / kFrames);
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("frame: best %.1f us, median %.1f us (%s)\n", rounds.front(), rounds[3],
                kExtendedPrecision ? "long double" : "double");
    return 0;
}
