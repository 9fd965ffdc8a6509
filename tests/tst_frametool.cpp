// The developers' frame tool: its output matches the program's own frames, and bad input is
// refused cleanly without leaving files behind.
#include "Unit1.h"
#include "Wykres.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& args) {
    QProcess p;
    p.start(QString::fromUtf8(UNDALIS_FRAME_TOOL), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace

class TestFrameTool : public QObject {
    Q_OBJECT

private slots:
    void ordinatesOfTheFirstFrame() {
        const Run r = runTool({u"--ordinates"_s});
        QCOMPARE(r.status, 0);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 182);
        QCOMPARE(lines[0], QByteArray("0.31414999999999998 71 71 43"));
        QCOMPARE(lines[1], QByteArray("0 71 71 43"));
        QCOMPARE(lines[2], QByteArray("2 75 75 51"));
        QCOMPARE(lines[51].split(' ')[0], QByteArray("100"));
        QCOMPARE(lines[51].split(' ')[1], QByteArray("128"));
        QCOMPARE(lines[181].split(' ')[0], QByteArray("360"));
        QVERIFY(r.err.isEmpty());
    }

    void pictureMatchesTheProgramsFrame() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"frame.png"_s);
        const Run r = runTool({u"--phase"_s, u"3"_s, u"--amplitude"_s, u"8"_s, u"--frequency"_s,
                               u"6"_s, u"--direction"_s, u"1"_s, u"--display"_s, u"-1"_s,
                               u"--frames"_s, u"37"_s, u"--out"_s, path, u"--ordinates"_s});
        QCOMPARE(r.status, 0);

        Wykres expected;
        klatki(expected, {.suwak1 = 3, .suwak2 = 8, .suwak3 = 6, .kierunek = 1, .opcje = -1}, 37);

        const QImage png(path);
        QCOMPARE(png.size(), QSize(360, 200));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 360; ++x)
                QCOMPARE(png.pixel(x, y) & 0xFFFFFFu, expected.obraz.Pixel(x, y));
        QCOMPARE(r.out.split('\n')[0], QByteArray::number(t, 'g', 17) + ' ' +
                                           QByteArray::number(y1p) + ' ' + QByteArray::number(y2p) +
                                           ' ' + QByteArray::number(y12p));
    }

    void badInputIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList{u"--speed"_s, u"3"_s} << u"--speed"_s;
        QTest::newRow("missing value") << QStringList{u"--phase"_s} << u"--phase"_s;
        QTest::newRow("not a number")
            << QStringList{u"--amplitude"_s, u"two"_s} << u"--amplitude"_s;
        QTest::newRow("trailing junk")
            << QStringList{u"--frequency"_s, u"3x"_s} << u"--frequency"_s;
        QTest::newRow("empty value") << QStringList{u"--display"_s, u""_s} << u"--display"_s;
        QTest::newRow("slider above 10") << QStringList{u"--phase"_s, u"11"_s} << u"--phase"_s;
        QTest::newRow("slider below 0")
            << QStringList{u"--frequency"_s, u"-1"_s} << u"--frequency"_s;
        QTest::newRow("no frames") << QStringList{u"--frames"_s, u"0"_s} << u"--frames"_s;
        QTest::newRow("direction too big")
            << QStringList{u"--direction"_s, u"99999999999"_s} << u"--direction"_s;
        QTest::newRow("output in a missing folder")
            << QStringList{u"--out"_s, u"@/no-such-folder/frame.png"_s} << u"no-such-folder"_s;
        QTest::newRow("output is a folder") << QStringList{u"--out"_s, u"@"_s} << u"cannot write"_s;
    }
    void badInputIsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        // Every run may name an output file too; "@" stands for the scratch folder.
        for (QString& a : args)
            a.replace(u'@', dir.path());
        const QString out = dir.filePath(u"frame.png"_s);
        if (!args.contains(u"--out"_s))
            args << u"--out"_s << out;
        const Run r = runTool(args);
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(mentions.toUtf8()), lines[0].constData());
        // Nothing is created, not even a half-written temporary.
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFrameTool)
#include "tst_frametool.moc"
