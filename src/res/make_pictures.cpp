// undalis-make-pictures: draws the program's pictures into the folder named on the command line:
// the decorative side strip of the dialogs (side.jpg), the window icon (icon.png) and, for the
// desktop's menus, the same icon at larger sizes (icon-48.png ... icon-256.png) and scalable
// (icon.svg). The pictures in this folder were made by it; run it again only to change them, then
// look at the results before replacing the committed files.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The dialogs show the strip unscaled from its top-left corner and the smaller of the two
// picture controls is 57 x 327, so the emblems are centred on that visible part, not on the
// full 60 x 330.
constexpr int kSideWidth = 60;
constexpr int kSideHeight = 330;
constexpr int kVisibleWidth = 57;
constexpr double kVisibleCentreX = kVisibleWidth / 2.0;

const QColor kDeepRed(140, 28, 14);
const QColor kEmber(198, 62, 20);
const QColor kOrange(236, 126, 36);
const QColor kGold(255, 212, 128);

// One period of a sine across a box, as a smooth path: the motif of a travelling wave.
QPainterPath sineCurve(QPointF centre, double halfWidth, double amplitude, double periods,
                       double phase) {
    QPainterPath path;
    constexpr int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double u = double(i) / steps;
        const QPointF p(centre.x() - halfWidth + 2.0 * halfWidth * u,
                        centre.y() - amplitude * std::sin(kTwoPi * periods * u + phase));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

// Upper emblem: a ring holding one wave period, like a trace on an oscilloscope screen.
void drawWaveEmblem(QPainter& p, QPointF centre) {
    QRadialGradient glow(centre, 17);
    glow.setColorAt(0.0, QColor(255, 190, 90, 90));
    glow.setColorAt(1.0, QColor(255, 190, 90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 17, 17);

    p.setBrush(QColor(120, 18, 12, 110));
    p.setPen(QPen(kGold, 1.8));
    p.drawEllipse(centre, 13, 13);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(sineCurve(centre, 9.5, 5.0, 1.0, 0.0));
}

// Lower emblem: ripples spreading from a point, fading outwards.
void drawRippleEmblem(QPainter& p, QPointF centre) {
    // Gold on orange is faint; a soft darker pool under the rings lets them stand out.
    QRadialGradient pool(centre, 19);
    pool.setColorAt(0.0, QColor(130, 30, 8, 120));
    pool.setColorAt(0.75, QColor(130, 30, 8, 60));
    pool.setColorAt(1.0, QColor(130, 30, 8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(pool);
    p.drawEllipse(centre, 19, 19);

    p.setBrush(Qt::NoBrush);
    const double radii[] = {3.5, 7.5, 11.5, 15.5};
    int alpha = 255;
    for (double r : radii) {
        QColor c = kGold;
        c.setAlpha(alpha);
        p.setPen(QPen(c, 1.5));
        p.drawEllipse(centre, r, r);
        alpha -= 55;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(centre, 1.6, 1.6);
}

QImage drawSideStrip() {
    QImage img(kSideWidth, kSideHeight, QImage::Format_RGB32);

    // A warm vertical gradient with soft bands that undulate across the strip, so the plain
    // ramp reads as a medium that waves travel through.
    for (int y = 0; y < kSideHeight; ++y) {
        const double t = double(y) / (kSideHeight - 1);
        for (int x = 0; x < kSideWidth; ++x) {
            const double bend = 4.0 * std::sin(kTwoPi * x / 75.0 + 0.8);
            const double band = std::sin(kTwoPi * (y + bend) / 34.0);
            const double shade = 1.0 + 0.075 * band;
            // Deep red to ember over the first half, ember to orange over the second.
            const QColor& a = t < 0.5 ? kDeepRed : kEmber;
            const QColor& b = t < 0.5 ? kEmber : kOrange;
            const double s = t < 0.5 ? t * 2.0 : (t - 0.5) * 2.0;
            const double r = (a.red() + (b.red() - a.red()) * s) * shade;
            const double g = (a.green() + (b.green() - a.green()) * s) * shade;
            const double bl = (a.blue() + (b.blue() - a.blue()) * s) * shade;
            img.setPixel(x, y,
                         qRgb(std::clamp(int(std::lround(r)), 0, 255),
                              std::clamp(int(std::lround(g)), 0, 255),
                              std::clamp(int(std::lround(bl)), 0, 255)));
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // A faint darker edge on the right, where the strip meets the dialog's face.
    QLinearGradient edge(kVisibleWidth - 10, 0, kVisibleWidth, 0);
    edge.setColorAt(0.0, QColor(60, 0, 0, 0));
    edge.setColorAt(1.0, QColor(60, 0, 0, 70));
    p.fillRect(QRectF(kVisibleWidth - 10, 0, kSideWidth - (kVisibleWidth - 10), kSideHeight), edge);

    drawWaveEmblem(p, QPointF(kVisibleCentreX, 30.5));
    drawRippleEmblem(p, QPointF(kVisibleCentreX, 295.5));
    p.end();
    return img;
}

// The icon's design, in the units of its 32 x 32 pixel original: wave 1 and wave 2 above, their
// sum below, the program's three curves in its own colours over a grey axis. The phase
// difference is wide enough to tell the two waves apart and keeps the true sum small enough to
// fit under them. Every size of the icon and its scalable version are drawn from this one table.
constexpr int kIconUnits = 32;
constexpr int kCurveLeft = 3;
constexpr int kCurveRight = 28;
constexpr double kCurvePeriod = 16.0;
constexpr double kWaveAmplitude = 4.0;
constexpr double kPhaseDifference = kTwoPi * 0.29;
const QColor kIconFrame(128, 128, 128);

struct IconCurve {
    QRgb colour;
    double midY;
    double amplitude;
    double phase;
    int thickness; // in pixels of the original
};

const IconCurve kIconCurves[] = {
    {qRgb(192, 192, 192), 10, 0, 0, 1},
    {qRgb(0, 0, 255), 10, kWaveAmplitude, 0, 1},
    {qRgb(0, 128, 0), 10, kWaveAmplitude, kPhaseDifference, 1},
    {qRgb(255, 0, 0), 22, 2 * kWaveAmplitude* std::cos(kPhaseDifference / 2), kPhaseDifference / 2,
     2},
};

double curveY(const IconCurve& c, double x) {
    return c.midY - c.amplitude * std::sin(kTwoPi * (x - kCurveLeft) / kCurvePeriod + c.phase);
}

// The 32 px original plots each curve pixel by pixel: pixel (px, py) stands for the point
// (px, py) of the curve, so in continuous coordinates, where that pixel spans [px, px + 1],
// the curve's centre line runs half a pixel right and half its thickness down.
QList<QPointF> curveCentreLine(const IconCurve& c) {
    QList<QPointF> points;
    for (double x = kCurveLeft; x <= kCurveRight + 1e-9; x += 0.25)
        points.append(QPointF(x + 0.5, curveY(c, x) + c.thickness / 2.0));
    return points;
}

// The frame's pixels are the outermost ring, so its centre line is half a pixel inside.
const QRectF kIconFrameLine(0.5, 0.5, kIconUnits - 1, kIconUnits - 1);

// Plots one curve of the original one pixel per sample. Sampling finer than a pixel keeps the
// steep parts connected without the stair-steps a wide pen gives.
void plotCurve(QImage& img, const IconCurve& c) {
    for (double x = kCurveLeft; x <= kCurveRight; x += 0.05) {
        const int px = int(std::lround(x));
        const int py = int(std::lround(curveY(c, x)));
        for (int k = 0; k < c.thickness; ++k)
            img.setPixel(px, py + k, c.colour);
    }
}

// The icon is kept to the sixteen standard colours, drawn without smoothing so every pixel is
// one of them and the curves stay crisp at 32 px.
const QList<QRgb> kSixteenColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

QImage drawIcon() {
    QImage img(kIconUnits, kIconUnits, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kIconFrame);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, kIconUnits - 1, kIconUnits - 1);
    p.end();

    for (const IconCurve& c : kIconCurves)
        plotCurve(img, c);

    // Nearest-colour mapping, no dithering: the drawing already uses only table colours.
    return img.convertToFormat(QImage::Format_Indexed8, kSixteenColours);
}

// The larger sizes for the desktop's menus and launchers: the same lines scaled up and
// smoothed, since at these sizes pixel-plotted curves would look jagged.
QImage drawIconAt(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(qRgb(255, 255, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size) / kIconUnits, double(size) / kIconUnits);
    p.setPen(QPen(kIconFrame, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(kIconFrameLine);
    for (const IconCurve& c : kIconCurves) {
        p.setPen(QPen(QColor(c.colour), c.thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(curveCentreLine(c));
    }
    p.end();
    return img;
}

// The scalable icon, written out as SVG text in the original's units.
QByteArray drawIconSvg() {
    QString svg;
    QTextStream s(&svg);
    s.setRealNumberNotation(QTextStream::FixedNotation);
    s.setRealNumberPrecision(2);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kIconUnits << "\" height=\""
      << kIconUnits << "\" viewBox=\"0 0 " << kIconUnits << ' ' << kIconUnits << "\">\n"
      << "  <rect x=\"" << kIconFrameLine.x() << "\" y=\"" << kIconFrameLine.y() << "\" width=\""
      << kIconFrameLine.width() << "\" height=\"" << kIconFrameLine.height()
      << "\" fill=\"#ffffff\" stroke=\"" << kIconFrame.name() << "\" stroke-width=\"1\"/>\n";
    for (const IconCurve& c : kIconCurves) {
        s << "  <path fill=\"none\" stroke=\"" << QColor(c.colour).name() << "\" stroke-width=\""
          << c.thickness << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"";
        const QList<QPointF> line = curveCentreLine(c);
        for (qsizetype i = 0; i < line.size(); ++i)
            s << (i == 0 ? "M" : " L") << line[i].x() << ' ' << line[i].y();
        s << "\"/>\n";
    }
    s << "</svg>\n";
    s.flush();
    return svg.toUtf8();
}

// The dialogs are laid out in pixels at 96 dpi; the files say so too, for any viewer that asks.
QImage at96Dpi(QImage img) {
    constexpr int dotsPerMeter = 3780; // 96 / 0.0254
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    return img;
}

bool writeJpeg(const QImage& img, const QString& path, QTextStream& err) {
    QImageWriter w(path, "jpeg");
    w.setQuality(85);
    // Baseline, sequential coding with the standard Huffman tables: every JPEG reader copes.
    w.setOptimizedWrite(false);
    w.setProgressiveScanWrite(false);
    if (!w.write(img)) {
        err << "undalis-make-pictures: cannot write " << path << ": " << w.errorString() << '\n';
        return false;
    }
    return true;
}

bool writePng(const QImage& img, const QString& path, QTextStream& err) {
    QImageWriter w(path, "png");
    if (!w.write(img)) {
        err << "undalis-make-pictures: cannot write " << path << ": " << w.errorString() << '\n';
        return false;
    }
    return true;
}

bool writeText(const QByteArray& text, const QString& path, QTextStream& err) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        err << "undalis-make-pictures: cannot write " << path << ": " << f.errorString() << '\n';
        return false;
    }
    return true;
}

struct Picture {
    const char* file;
    std::function<bool(const QString& path, QTextStream& err)> write;
};

std::function<bool(const QString&, QTextStream&)> pngOfIconAt(int size) {
    return [size](const QString& path, QTextStream& err) {
        return writePng(drawIconAt(size), path, err);
    };
}

const Picture kPictures[] = {
    {"side.jpg",
     [](const QString& path, QTextStream& err) {
         return writeJpeg(at96Dpi(drawSideStrip()), path, err);
     }},
    {"icon.png",
     [](const QString& path, QTextStream& err) {
         return writePng(at96Dpi(drawIcon()), path, err);
     }},
    {"icon-16.png", pngOfIconAt(16)},
    {"icon-48.png", pngOfIconAt(48)},
    {"icon-64.png", pngOfIconAt(64)},
    {"icon-128.png", pngOfIconAt(128)},
    {"icon-256.png", pngOfIconAt(256)},
    {"icon.svg",
     [](const QString& path, QTextStream& err) {
         return writeText(drawIconSvg(), path, err);
     }},
};

} // namespace

int main(int argc, char** argv) {
    // Needed for the image-format plugins (JPEG) to be found.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: undalis-make-pictures OUTPUT_FOLDER\n"
               "  writes side.jpg (60 x 330), icon.png (32 x 32, 16 colours), icon-16.png,\n"
               "  icon-48.png, icon-64.png, icon-128.png, icon-256.png and icon.svg into the "
               "folder\n";
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.exists()) {
        err << "undalis-make-pictures: no such folder: " << args.at(1) << '\n';
        return 1;
    }
    for (const Picture& picture : kPictures) {
        if (!picture.write(out.filePath(QString::fromLatin1(picture.file)), err))
            return 1;
    }
    return 0;
}
