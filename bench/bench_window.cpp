// The main window's frame cost and tick cadence, measured on the real window.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_window [ticks]
//
// 1. Frame cost: one whole frame as a tick makes it (parameter step, raster, curves, grid, copy
//    into the plot's picture) and the plot's synchronous repaint, averaged over many frames.
// 2. Cadence: starts the animation as the menu does and records the moment of every frame; after
//    the first tick (1000 ms) it reports the mean and the 95th percentile of the intervals
//    between frames (target: mean 30.0 ms within 0.3 ms, 95th percentile at most 32 ms).
#include "Unit1.h"
#include "gui/qt/QtBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);

    // Frame cost.
    QApplication::processEvents();
    constexpr int kFrames = 2000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFrames; ++i) {
        Form1->rysuj();
        QtWidget(Form1->wykres1)->repaint();
    }
    const double frameUs = double(clock.nsecsElapsed()) / kFrames / 1000.0;
    std::printf("frame with copy and repaint: %.1f us (%d frames, platform %s)\n", frameUs, kFrames,
                qPrintable(QApplication::platformName()));

    // Cadence: each frame's copy into the plot is the moment the frame is made.
    std::vector<qint64> at;
    at.reserve(std::size_t(ticks) + 1);
    QElapsedTimer since;
    TCanvas& plot = Form1->wykres1->Canvas();
    auto repaint = plot.OnChange;
    plot.OnChange = [&] {
        at.push_back(since.nsecsElapsed());
        if (repaint)
            repaint();
        if (int(at.size()) > ticks)
            QApplication::quit();
    };
    since.start();
    Form1->Start1Click(nullptr);
    QTimer::singleShot(ticks * 60 + 5000, [] { QApplication::quit(); });
    QApplication::exec();

    if (at.size() < 2) {
        std::fprintf(stderr, "bench_window: too few ticks (%zu)\n", at.size());
        return 1;
    }
    std::vector<double> gaps;
    for (std::size_t i = 1; i < at.size(); ++i)
        gaps.push_back(double(at[i] - at[i - 1]) / 1e6);
    const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / double(gaps.size());
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    std::printf("first tick after Start: %.1f ms\n", double(at.front()) / 1e6);
    std::printf(
        "tick interval over %zu ticks: mean %.3f ms, 95th percentile %.3f ms, max %.3f ms\n",
        gaps.size(), mean, p95, sorted.back());
    return 0;
}
