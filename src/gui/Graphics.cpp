#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TBitmap::resize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width_ && h == height_)
        return;
    std::vector<std::uint32_t> fresh(std::size_t(w) * std::size_t(h), Opaque(clWhite));
    const int keepW = std::min(w, width_);
    const int keepH = std::min(h, height_);
    for (int y = 0; y < keepH; ++y)
        std::copy_n(ScanLine(y), keepW, fresh.data() + std::size_t(y) * std::size_t(w));
    pixels_.swap(fresh);
    width_ = w;
    height_ = h;
}

namespace {

// The line routines work exactly in 64- and 128-bit integers for coordinates up to this size.
constexpr long long kExact = 1LL << 24;
constexpr long double kClipBox = 1LL << 22;

// Shortens a segment whose end points lie beyond kExact to its part inside a box of 2^22 around
// the origin (Liang-Barsky). That box still holds any raster by a wide margin, so what is painted
// inside the raster is unchanged but for the rounding of the new end points. Returns false when
// nothing of the segment is left.
bool clipFar(TPoint& a, TPoint& b) {
    auto far = [](TPoint p) {
        return std::llabs(p.X) > kExact || std::llabs(p.Y) > kExact;
    };
    if (!far(a) && !far(b))
        return true;
    const long double x0 = a.X, y0 = a.Y, dx = (long double)b.X - a.X, dy = (long double)b.Y - a.Y;
    long double t0 = 0, t1 = 1;
    const long double p[4] = {-dx, dx, -dy, dy};
    const long double q[4] = {x0 + kClipBox, kClipBox - x0, y0 + kClipBox, kClipBox - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const long double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const TPoint na{int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy))};
    const TPoint nb{int(std::lround(x0 + t1 * dx)), int(std::lround(y0 + t1 * dy))};
    a = na;
    b = nb;
    return true;
}

} // namespace

void TCanvas::LineTo(int x, int y) {
    TPoint from = pos_;
    TPoint to{x, y};
    pos_ = to;
    if (clipFar(from, to)) {
        if (pen_.Width() <= 1)
            thinLine(from, to);
        else
            wideLine(from, to, pen_.Width());
    }
    changed();
}

// Pixel i of a line with n steps along its major axis sits at minor offset
// round(i * |dminor| / n), halves rounded away from the start point. The closed form (instead of
// the usual running error term) lets the loop start and stop at the raster's edges, so a line
// that reaches far outside costs no more than its visible part.
void TCanvas::thinLine(TPoint a, TPoint b) {
    const long long dx = (long long)b.X - a.X;
    const long long dy = (long long)b.Y - a.Y;
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0)
        return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long major0 = xMajor ? a.X : a.Y;
    const long long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minor0 = xMajor ? a.Y : a.X;
    const long long dminor = xMajor ? dy : dx;
    const long long minorStep = dminor < 0 ? -1 : 1;
    const long long absMinor = std::llabs(dminor);
    const long long majorSize = xMajor ? owner_.Width() : owner_.Height();
    const long long minorSize = xMajor ? owner_.Height() : owner_.Width();

    // Steps i in [first, last) whose major coordinate lies inside the raster; the end point
    // (i == n) is never painted.
    long long first = 0;
    long long last = n;
    if (majorStep > 0) {
        first = std::max(first, -major0);
        last = std::min(last, majorSize - major0);
    } else {
        first = std::max(first, major0 - (majorSize - 1));
        last = std::min(last, major0 + 1);
    }
    const std::uint32_t ink = TBitmap::Opaque(pen_.Color());
    for (long long i = first; i < last; ++i) {
        const long long major = major0 + i * majorStep;
        const long long minor = minor0 + minorStep * ((2 * i * absMinor + n) / (2 * n));
        if (minor < 0 || minor >= minorSize)
            continue;
        const int px = int(xMajor ? major : minor);
        const int py = int(xMajor ? minor : major);
        owner_.ScanLine(py)[px] = ink;
    }
}

// Works in doubled coordinates, where lattice points are even and pixel centres odd, so the
// distance test is exact integer arithmetic (128-bit, since end points may lie far outside).
void TCanvas::wideLine(TPoint a, TPoint b, int width) {
    __extension__ using wide = __int128;
    const wide ax = 2 * wide(a.X);
    const wide ay = 2 * wide(a.Y);
    const wide dx = 2 * wide(b.X) - ax;
    const wide dy = 2 * wide(b.Y) - ay;
    const wide len2 = dx * dx + dy * dy;
    const wide r2 = wide(width) * width; // (width / 2)^2, doubled

    const long long reach = width / 2 + 1;
    const int x0 = int(std::max(0LL, std::min<long long>(a.X, b.X) - reach));
    const int x1 =
        int(std::min<long long>(owner_.Width() - 1, std::max<long long>(a.X, b.X) + reach));
    const int y0 = int(std::max(0LL, std::min<long long>(a.Y, b.Y) - reach));
    const int y1 =
        int(std::min<long long>(owner_.Height() - 1, std::max<long long>(a.Y, b.Y) + reach));
    const std::uint32_t ink = TBitmap::Opaque(pen_.Color());
    for (int py = y0; py <= y1; ++py) {
        std::uint32_t* row = owner_.ScanLine(py);
        for (int px = x0; px <= x1; ++px) {
            const wide wx = 2 * wide(px) + 1 - ax;
            const wide wy = 2 * wide(py) + 1 - ay;
            const wide along = wx * dx + wy * dy;
            bool inside;
            if (len2 == 0 || along <= 0) {
                inside = wx * wx + wy * wy < r2;
            } else if (along >= len2) {
                const wide ex = wx - dx;
                const wide ey = wy - dy;
                inside = ex * ex + ey * ey < r2;
            } else {
                // Squared distance from the segment's line, scaled by len2.
                const wide cross = wx * dy - wy * dx;
                inside = cross * cross < r2 * len2;
            }
            if (inside)
                row[px] = ink;
        }
    }
}

void TCanvas::Draw(int x, int y, const TBitmap& src) {
    const int sx0 = std::max(0, -x);
    const int sy0 = std::max(0, -y);
    const int sx1 = std::min(src.Width(), owner_.Width() - x);
    const int sy1 = std::min(src.Height(), owner_.Height() - y);
    if (sx1 > sx0) {
        for (int sy = sy0; sy < sy1; ++sy)
            std::copy(src.ScanLine(sy) + sx0, src.ScanLine(sy) + sx1,
                      owner_.ScanLine(sy + y) + x + sx0);
    }
    changed();
}
