// The pictures are compiled into the program's static library. These tests read them as the
// windows do, through ":/" paths and without any explicit resource initialisation, so a resource
// object the linker dropped, a missing file or a re-drawn picture in the wrong format shows here.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

QByteArray readResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

quint16 bigEndian16(const QByteArray& data, qsizetype at) {
    return quint16(quint8(data.at(at)) << 8 | quint8(data.at(at + 1)));
}

// Checks the header of a JPEG file for what every reader, old ones included, copes with: a
// JFIF 1.01 file with a single baseline frame of 8-bit samples in three components. Walks the
// marker segments up to the start of the scan, so bytes inside tables are never taken for
// markers. Returns the first problem found, or an empty string.
QString baselineJfifProblem(const QByteArray& data, QSize expected) {
    if (data.size() < 4 || quint8(data[0]) != 0xFF || quint8(data[1]) != 0xD8)
        return u"no SOI marker at the start"_s;
    bool sawJfif = false;
    bool sawSof0 = false;
    qsizetype at = 2;
    while (true) {
        if (at + 4 > data.size())
            return u"headers end before the start of scan"_s;
        if (quint8(data[at]) != 0xFF)
            return u"no marker at offset %1"_s.arg(at);
        const quint8 marker = quint8(data[at + 1]);
        const quint16 length = bigEndian16(data, at + 2);
        if (length < 2 || at + 2 + length > data.size())
            return u"segment %1 overruns the file"_s.arg(uint(marker), 2, 16);
        const QByteArray payload = data.mid(at + 4, length - 2);

        if (!sawJfif) {
            // JFIF requires its APP0 segment straight after SOI.
            if (marker != 0xE0 || !payload.startsWith(QByteArray("JFIF\0", 5)) ||
                payload.size() < 7)
                return u"no JFIF APP0 segment after SOI"_s;
            if (quint8(payload[5]) != 1 || quint8(payload[6]) != 1)
                return u"JFIF version %1.%2, expected 1.01"_s.arg(int(quint8(payload[5])))
                    .arg(int(quint8(payload[6])), 2, 10, QLatin1Char('0'));
            sawJfif = true;
        } else if (marker == 0xC0) {
            if (sawSof0)
                return u"more than one frame header"_s;
            if (payload.size() < 6)
                return u"short SOF0 segment"_s;
            const int precision = quint8(payload[0]);
            const QSize size(bigEndian16(payload, 3), bigEndian16(payload, 1));
            const int components = quint8(payload[5]);
            if (precision != 8)
                return u"SOF0 precision %1, expected 8"_s.arg(precision);
            if (size != expected)
                return u"SOF0 size %1 x %2, expected %3 x %4"_s.arg(size.width())
                    .arg(size.height())
                    .arg(expected.width())
                    .arg(expected.height());
            if (components != 3)
                return u"SOF0 with %1 components, expected 3"_s.arg(components);
            sawSof0 = true;
        } else if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {
            // Every other SOFn: extended, progressive (C2), lossless, arithmetic-coded.
            return u"non-baseline frame header SOF%1"_s.arg(marker - 0xC0);
        } else if (marker == 0xDA) {
            return sawSof0 ? QString() : u"scan without a baseline frame header"_s;
        }
        at += 2 + length;
    }
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void decodesFromResource_data();
    void decodesFromResource();
    void sidePictureIsOpaque();
    void sidePictureIsWarmThroughout();
    void sidePictureIsBaselineJfif();
    void headerCheckRejectsProgressiveJpeg();
    void iconIsAPaletteOfAtMostSixteenColours();
};

void TestPictures::decodesFromResource_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");

    QTest::newRow("side picture") << u":/side.jpg"_s << QByteArray("jpeg") << QSize(60, 330);
    QTest::newRow("window icon") << u":/icon.png"_s << QByteArray("png") << QSize(32, 32);
}

void TestPictures::decodesFromResource() {
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);

    QVERIFY2(QFile::exists(path), "resource not compiled into the program");
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), size);
}

void TestPictures::sidePictureIsOpaque() {
    const QImage img(u":/side.jpg"_s);
    QVERIFY(!img.isNull());
    QVERIFY(!img.hasAlphaChannel());
}

// Warm in every row, not only on average: a strip that turned blue or grey at one end would
// still pass an overall mean.
void TestPictures::sidePictureIsWarmThroughout() {
    const QImage img = QImage(u":/side.jpg"_s).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!img.isNull());

    double totalRed = 0, totalGreen = 0, totalBlue = 0;
    for (int y = 0; y < img.height(); ++y) {
        double red = 0, green = 0, blue = 0;
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            red += qRed(line[x]);
            green += qGreen(line[x]);
            blue += qBlue(line[x]);
        }
        QVERIFY2(red > green && green > blue,
                 qPrintable(u"row %1: mean red %2, green %3, blue %4"_s.arg(y)
                                .arg(red / img.width())
                                .arg(green / img.width())
                                .arg(blue / img.width())));
        totalRed += red;
        totalGreen += green;
        totalBlue += blue;
    }
    QVERIFY(totalRed > totalGreen);
    QVERIFY(totalGreen > totalBlue);
}

void TestPictures::sidePictureIsBaselineJfif() {
    const QByteArray bytes = readResource(u":/side.jpg"_s);
    QVERIFY(!bytes.isEmpty());
    const QString problem = baselineJfifProblem(bytes, QSize(60, 330));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(bytes.endsWith("\xFF\xD9"));
}

// The header check must tell a progressive file from a baseline one, or passing it above
// would prove nothing: the same picture, written progressively, must be refused.
void TestPictures::headerCheckRejectsProgressiveJpeg() {
    const QImage img(u":/side.jpg"_s);
    QVERIFY(!img.isNull());

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    QVERIFY2(writer.write(img), qPrintable(writer.errorString()));
    buffer.close();

    const QString problem = baselineJfifProblem(buffer.data(), QSize(60, 330));
    QVERIFY2(problem.contains(u"SOF2"_s), qPrintable(problem));
}

void TestPictures::iconIsAPaletteOfAtMostSixteenColours() {
    // The file itself carries a colour table (PNG colour type 3) of at most 16 entries.
    const QByteArray bytes = readResource(u":/icon.png"_s);
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1A\n"));
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    const int colourType = quint8(bytes[8 + 8 + 9]);
    QCOMPARE(colourType, 3);
    const qsizetype plte = bytes.indexOf("PLTE");
    QVERIFY(plte >= 4);
    const quint32 plteLength =
        qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + plte - 4));
    QVERIFY2(plteLength % 3 == 0 && plteLength / 3 <= 16,
             qPrintable(u"colour table of %1 bytes"_s.arg(plteLength)));

    // And the picture uses no more colours than that; it does use several, so it shows a motif
    // rather than an empty square.
    const QImage img(u":/icon.png"_s);
    QCOMPARE(img.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y));
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
    QVERIFY2(colours.size() >= 3, qPrintable(QString::number(colours.size())));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
