// The real program started where there is no display to show its window on: a short note and
// exit status 2, not Qt's abort with its core file and its advice to reinstall.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An X display number nobody serves: no socket and no lock file of a server for it.
QString unusedDisplay() {
    for (int n = 4700; n < 4800; ++n)
        if (!QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(n)) &&
            !QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(n)))
            return u":%1"_s.arg(n);
    return {};
}

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus how = QProcess::CrashExit;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program in `folder` with `environment`, allowed to dump core there: a crash would
// leave its core file in that folder (or with the system's collector, which the signal shows).
Outcome runWithoutDisplay(const QProcessEnvironment& environment, const QString& folder,
                          const QStringList& arguments = {}) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(folder);
    const pid_t parent = getpid();
    p.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) == 0) {
            core.rlim_cur = core.rlim_max;
            setrlimit(RLIMIT_CORE, &core);
        }
    });
    p.start(QStringLiteral(UNDALIS_PROGRAM), arguments);
    Outcome o;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return o;
    }
    o.finished = true;
    o.how = p.exitStatus();
    o.status = p.exitCode();
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

} // namespace

class TestNoDisplay : public QObject {
    Q_OBJECT

private slots:
    void noteAndStatusTwo_data() {
        // Variables to set on top of an environment without any display; `reason` is what the
        // note must say in its brackets.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no DISPLAY, no Wayland") << QStringList{} << u"DISPLAY is not set"_s;
        const QString nowhere = unusedDisplay();
        QTest::newRow("DISPLAY that does not exist")
            << QStringList{u"DISPLAY="_s + nowhere} << u"cannot open DISPLAY="_s + nowhere;
        // Qt then tries Wayland first and X after it; the Wayland library's own complaints on
        // stderr must not come through either.
        QTest::newRow("Wayland session without a compositor")
            << QStringList{u"XDG_SESSION_TYPE=wayland"_s, u"WAYLAND_DISPLAY=undalis-none"_s}
            << u"cannot open WAYLAND_DISPLAY=undalis-none; DISPLAY is not set"_s;
        QTest::newRow("only Wayland asked for")
            << QStringList{u"QT_QPA_PLATFORM=wayland"_s} << u"WAYLAND_DISPLAY is not set"_s;
    }

    void noteAndStatusTwo() {
        QFETCH(QStringList, settings);
        QFETCH(QString, reason);
        QVERIFY2(!reason.endsWith(u'='), "no free X display number found");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "QT_LOGGING_RULES", "QT_DEBUG_PLUGINS"})
            env.remove(QString::fromLatin1(name));
        // A private runtime folder, so no Wayland socket of a real session is found there.
        env.insert(u"XDG_RUNTIME_DIR"_s, folder.path());
        for (const QString& s : settings)
            env.insert(s.section(u'=', 0, 0), s.section(u'=', 1));

        const Outcome o = runWithoutDisplay(env, folder.path());
        QVERIFY2(o.finished, "the program still runs after a minute without a display");
        QVERIFY2(o.how == QProcess::NormalExit,
                 qPrintable(u"the program died by a signal; stderr:\n"_s +
                            QString::fromLocal8Bit(o.err)));
        QCOMPARE(o.status, 2);
        QVERIFY(o.out.isEmpty());
        QVERIFY2(o.err.endsWith('\n') && o.err.count('\n') == 1,
                 qPrintable(u"not one line on stderr:\n"_s + QString::fromLocal8Bit(o.err)));
        QCOMPARE(QString::fromLocal8Bit(o.err.chopped(1)),
                 u"undalis: no graphical display found (%1)"_s.arg(reason));
        QCOMPARE(
            QDir(folder.path())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
            QStringList{});
    }

    // The command line is answered before any display is looked for: in the language of the
    // user's messages, and on the stream and with the status a shell script expects.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // a pattern for all of stdout
        QTest::addColumn<QString>("err"); // a pattern for all of stderr
        const QString polishHelp = u"^Użycie: undalis \\[--help \\| --version\\]\n(.*\n)+$"_s;
        const QString englishHelp = u"^Usage: undalis \\[--help \\| --version\\]\n(.*\n)+$"_s;
        QTest::newRow("--help, Polish")
            << QStringList{u"--help"_s} << u"pl_PL.UTF-8"_s << 0 << polishHelp << u"^$"_s;
        QTest::newRow("--help, English")
            << QStringList{u"--help"_s} << u"C.UTF-8"_s << 0 << englishHelp << u"^$"_s;
        QTest::newRow("--help after another argument")
            << QStringList{u"--bogus"_s, u"--help"_s} << u"C.UTF-8"_s << 0 << englishHelp
            << u"^$"_s;
        QTest::newRow("--version")
            << QStringList{u"--version"_s} << u"pl_PL.UTF-8"_s << 0
            << u"^Undalis %1\n$"_s.arg(QRegularExpression::escape(QStringLiteral(UNDALIS_VERSION)))
            << u"^$"_s;
        QTest::newRow("unknown option, English")
            << QStringList{u"--bogus"_s} << u"C.UTF-8"_s << 2 << u"^$"_s
            << u"^undalis: unknown argument '--bogus' \\(see undalis --help\\)\n$"_s;
        QTest::newRow("unknown option, Polish")
            << QStringList{u"-x"_s} << u"pl_PL.UTF-8"_s << 2 << u"^$"_s
            << u"^undalis: nieznany argument „-x” \\(zob\\. undalis --help\\)\n$"_s;
        QTest::newRow("a file name") << QStringList{u"fale.txt"_s} << u"C.UTF-8"_s << 2 << u"^$"_s
                                     << u"^undalis: unknown argument 'fale.txt'"_s;
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, locale);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"LANG"_s, locale);
        env.insert(u"LC_ALL"_s, locale);

        const Outcome o = runWithoutDisplay(env, folder.path(), arguments);
        QVERIFY2(o.finished && o.how == QProcess::NormalExit, "the program did not end by itself");
        QCOMPARE(o.status, status);
        const QString said = QString::fromUtf8(o.out);
        const QString complained = QString::fromUtf8(o.err);
        QVERIFY2(QRegularExpression(out).match(said).hasMatch(), qPrintable(said));
        QVERIFY2(QRegularExpression(err).match(complained).hasMatch(), qPrintable(complained));
    }
};

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
