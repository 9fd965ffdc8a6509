// The developers' frame tool: its output matches the program's own frames, and bad input is
// refused cleanly without leaving files behind.
#include "Wykres.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace symulacja;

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

// Makes something other than a regular file at `path`: an empty string when done, or why it
// cannot be made here.
using MakeSpecial = std::function<QString(const QByteArray& path)>;

QString systemError(const char* what) {
    return QString::fromLatin1(what) + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

// What identifies a file system object: replaced by a regular file, it would differ.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    dev_t special = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_mode, st.st_rdev};
}

// A tmpfs mounted on a folder for as long as the object lives.
class SmallDisk {
public:
    SmallDisk(const QString& where, const char* size) : where_(QFile::encodeName(where)) {
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", where_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            mounted_ = true;
        else
            error_ = systemError("mount -t tmpfs");
    }
    ~SmallDisk() {
        if (mounted_ && ::umount2(where_.constData(), 0) != 0)
            ::umount2(where_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString error() const { return error_; }

private:
    QByteArray where_;
    bool mounted_ = false;
    QString error_;
};

// Writes to `path` until the disk has no room left; true once it is full.
bool fillUp(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    return f.error() == QFileDevice::ResourceError;
}

} // namespace

Q_DECLARE_METATYPE(MakeSpecial)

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
        QTest::addColumn<QString>("out"); // where --out points, inside the scratch folder
        QTest::addColumn<QString>("mentions");
        const QString frame = u"frame.png"_s;
        QTest::newRow("unknown option")
            << QStringList{u"--speed"_s, u"3"_s} << frame << u"--speed"_s;
        QTest::newRow("missing value") << QStringList{u"--phase"_s} << frame << u"--phase"_s;
        QTest::newRow("not a number")
            << QStringList{u"--amplitude"_s, u"two"_s} << frame << u"--amplitude"_s;
        QTest::newRow("trailing junk")
            << QStringList{u"--frequency"_s, u"3x"_s} << frame << u"--frequency"_s;
        QTest::newRow("empty value")
            << QStringList{u"--display"_s, u""_s} << frame << u"--display"_s;
        QTest::newRow("slider above 10")
            << QStringList{u"--phase"_s, u"11"_s} << frame << u"--phase"_s;
        QTest::newRow("slider below 0")
            << QStringList{u"--frequency"_s, u"-1"_s} << frame << u"--frequency"_s;
        QTest::newRow("no frames") << QStringList{u"--frames"_s, u"0"_s} << frame << u"--frames"_s;
        QTest::newRow("direction too big")
            << QStringList{u"--direction"_s, u"99999999999"_s} << frame << u"--direction"_s;
        QTest::newRow("output in a missing folder")
            << QStringList{} << u"no-such-folder/frame.png"_s << u"no-such-folder"_s;
        // Refused before the first frame: drawing this many would outlast the run's minute.
        QTest::newRow("name too long for its folder")
            << QStringList{u"--frames"_s, u"1000000000000"_s} << QString(300, u'a') + u".png"_s
            << QString(300, u'a') + u".png"_s;
    }
    void badInputIsRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QString, mentions);
        // Every run names an output file too, which must not appear.
        QTemporaryDir dir;
        const Run r = runTool(args << u"--out"_s << dir.filePath(out));
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(mentions.toUtf8()), lines[0].constData());
        // Nothing is created, not even a half-written temporary.
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // Ordinates that go nowhere are a failure, said in one line, not a success with the output
    // lost.
    void ordinatesThatCannotBeWrittenFail_data() {
        QTest::addColumn<bool>("closed"); // stdout closed, or else a full disk behind it
        QTest::newRow("full disk") << false;
        QTest::newRow("closed output") << true;
    }
    void ordinatesThatCannotBeWrittenFail() {
        QFETCH(bool, closed);
        QProcess p;
        if (closed)
            p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            p.setStandardOutputFile(u"/dev/full"_s);
        p.start(QString::fromUtf8(UNDALIS_FRAME_TOOL), {u"--ordinates"_s});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("undalis-frame: cannot write the ordinates: "),
                 lines[0].constData());
    }

    // --help wins wherever it stands, as the usage text promises nothing else.
    void helpAnywhere() {
        const Run r = runTool({u"--frames"_s, u"3"_s, u"--speed"_s, u"--help"_s});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("usage: undalis-frame "), r.out.constData());
        QVERIFY(r.err.isEmpty());
    }

    // Something that is there already and is not a regular file stays what it is: a device
    // must not become a picture, nor a FIFO or socket lose those who listen on it.
    void outputThatIsNoRegularFileIsRefused_data() {
        QTest::addColumn<MakeSpecial>("make");
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << MakeSpecial([](const QByteArray& path) {
            return ::mkfifo(path.constData(), 0644) == 0 ? QString() : systemError("mkfifo");
        }) << u"FIFO"_s;
        // The numbers of the null device, which any Linux system has.
        QTest::newRow("character device") << MakeSpecial([](const QByteArray& path) {
            return ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                       ? QString()
                       : systemError("mknod");
        }) << u"character device"_s;
        QTest::newRow("socket") << MakeSpecial([](const QByteArray& path) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (std::size_t(path.size()) >= sizeof address.sun_path)
                return u"the scratch folder's path is too long for a socket"_s;
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The name stays in the folder after the socket is closed.
            const bool bound = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&address),
                                                sizeof address) == 0;
            const QString error = bound ? QString() : systemError("bind");
            if (s >= 0)
                ::close(s);
            return error;
        }) << u"socket"_s;
        QTest::newRow("folder") << MakeSpecial([](const QByteArray& path) {
            return ::mkdir(path.constData(), 0755) == 0 ? QString() : systemError("mkdir");
        }) << u"folder"_s;
    }
    void outputThatIsNoRegularFileIsRefused() {
        QFETCH(MakeSpecial, make);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"frame.png"_s);
        const QByteArray native = QFile::encodeName(path);
        if (const QString why = make(native); !why.isEmpty())
            QSKIP(qPrintable(u"cannot make a "_s + kind + u" here ("_s + why + u")"_s));
        const Identity before = identityOf(native);

        const Run r = runTool({u"--frames"_s, u"3"_s, u"--out"_s, path});
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(native) && lines[0].contains(kind.toUtf8()),
                 lines[0].constData());
        QVERIFY2(identityOf(native) == before, "the path was replaced");
        // Nothing beside it either, such as a temporary left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 QStringList{u"frame.png"_s});
    }

    // On a full disk the write fails, and nothing is left: no empty picture under the name, no
    // temporary beside it. Room made again, the same command writes the picture, so it was the
    // disk that refused.
    void fullDiskFailsAndLeavesNothing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const SmallDisk disk(dir.path(), "64k");
        if (!disk.mounted())
            QSKIP(qPrintable(u"no small disk to fill: "_s + disk.error() +
                             u" (mounting needs root or CAP_SYS_ADMIN)"_s));
        const QString filler = dir.filePath(u"filler"_s);
        QVERIFY2(fillUp(filler), "the small disk did not fill up");
        const QString path = dir.filePath(u"frame.png"_s);

        const Run full = runTool({u"--out"_s, path});
        QVERIFY2(full.status != 0 && full.status != -1,
                 qPrintable(u"status %1 on a full disk"_s.arg(full.status)));
        const QList<QByteArray> lines = full.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QFile::encodeName(path)), lines[0].constData());
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden),
            QStringList{u"filler"_s});

        QVERIFY(QFile::remove(filler));
        const Run roomy = runTool({u"--out"_s, path});
        QCOMPARE(roomy.status, 0);
        QCOMPARE(QImage(path).size(), QSize(360, 200));
    }
};

QTEST_GUILESS_MAIN(TestFrameTool)
#include "tst_frametool.moc"
