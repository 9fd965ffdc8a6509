// The developers' frame tool: its output matches the program's own frames, and bad input is
// refused cleanly without leaving files behind.
#include "Unit1.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(UNDALIS_FRAME_TOOL), args);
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
        const Run r = runTool({"--ordinates"});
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
        const QString path = dir.filePath("frame.png");
        const Run r =
            runTool({"--phase", "3", "--amplitude", "8", "--frequency", "6", "--direction", "1",
                     "--display", "-1", "--frames", "37", "--out", path, "--ordinates"});
        QCOMPARE(r.status, 0);

        TBitmap expected;
        expected.SetSize(360, 200);
        Nastawy n;
        n.suwak1 = 3;
        n.suwak2 = 8;
        n.suwak3 = 6;
        n.kierunek = 1;
        n.opcje = -1;
        TModelFal::odNowa();
        for (int i = 0; i < 37; ++i)
            TModelFal::rysuj(n, expected.Canvas());

        const QImage png(path);
        QCOMPARE(png.size(), QSize(360, 200));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 360; ++x)
                QCOMPARE(png.pixel(x, y) & 0xFFFFFFu, expected.Pixel(x, y));
        QCOMPARE(r.out.split('\n')[0], QByteArray::number(t, 'g', 17) + ' ' +
                                           QByteArray::number(y1p) + ' ' + QByteArray::number(y2p) +
                                           ' ' + QByteArray::number(y12p));
    }

    void badInputIsRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList{"--speed", "3"} << "--speed";
        QTest::newRow("missing value") << QStringList{"--phase"} << "--phase";
        QTest::newRow("not a number") << QStringList{"--amplitude", "two"} << "--amplitude";
        QTest::newRow("trailing junk") << QStringList{"--frequency", "3x"} << "--frequency";
        QTest::newRow("empty value") << QStringList{"--display", ""} << "--display";
        QTest::newRow("slider above 10") << QStringList{"--phase", "11"} << "--phase";
        QTest::newRow("slider below 0") << QStringList{"--frequency", "-1"} << "--frequency";
        QTest::newRow("no frames") << QStringList{"--frames", "0"} << "--frames";
        QTest::newRow("direction too big")
            << QStringList{"--direction", "99999999999"} << "--direction";
        QTest::newRow("output in a missing folder")
            << QStringList{"--out", "@/no-such-folder/frame.png"} << "no-such-folder";
        QTest::newRow("output is a folder") << QStringList{"--out", "@"} << "cannot write";
    }
    void badInputIsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        // Every run may name an output file too; "@" stands for the scratch folder.
        for (QString& a : args)
            a.replace('@', dir.path());
        const QString out = dir.filePath("frame.png");
        if (!args.contains("--out"))
            args << "--out" << out;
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
