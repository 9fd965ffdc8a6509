// What a blind student hears: the real program read by the real screen reader, Orca, driven from
// the keyboard the way a student without sight drives it.
//
// The test builds a small desktop of its own: a private X display and session bus (XSession), the
// accessibility bus, a window manager (openbox, so the program's window gets the focus as on a
// desktop), a speech server (speech-dispatcher with espeak-ng, its sound sent to ALSA's "null"
// device) and Orca, all in a Polish locale generated for the test. Orca writes every utterance to
// its debug log as "SPEECH OUTPUT: '...'"; the test walks through the program one key at a time
// and checks, for each step, the words Orca spoke.
//
// Time bounds are loose: each step waits until the words it expects have been spoken (or a
// generous time has passed), then until Orca has been quiet for a moment, so that the words of a
// step are not counted in the next one.
#include "e2e/Desktop.h"
#include "e2e/XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kMainTitle = u"Undalis"_s;
// Orca says this once it has started and reached the speech server.
const QString kOrcaReady = u"Czytnik ekranowy jest włączony"_s;
// How long a step may wait for the words it expects, and how long Orca must then stay silent
// before the next step.
constexpr int kHearMs = 8000;
constexpr int kQuietMs = 900;

// Orca's debug log, read as it grows: the utterances, in the order spoken. An utterance with a
// line break in it goes on over indented lines until its closing quote and voice.
class SpeechLog {
public:
    explicit SpeechLog(QString path) : m_path(std::move(path)) {}

    // Reads what Orca has written since the last call; returns the number of utterances so far.
    qsizetype read() {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return m_heard.size();
        f.seek(m_offset);
        const QByteArray more = f.readAll();
        m_offset += more.size();
        m_pending += more;
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            m_log << line;
            take(line);
        }
        return m_heard.size();
    }

    const QStringList& heard() const { return m_heard; }
    // The raw lines of the log, for what Orca notes without speaking it.
    const QStringList& lines() const { return m_log; }

private:
    void take(const QString& line) {
        static const QRegularExpression start(uR"(^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)$)"_s);
        // The closing quote, then Orca's voice settings: "{...}" or, after a key's name, " {...}".
        static const QRegularExpression close(uR"(^(.*?)' ?\{('|\}).*$)"_s);
        QString text;
        if (m_open) {
            text = m_openText + u'\n' + line.trimmed();
        } else {
            const auto m = start.match(line);
            if (!m.hasMatch())
                return;
            text = m.captured(1);
        }
        const auto closed = close.match(text);
        m_open = !closed.hasMatch();
        if (m_open)
            m_openText = text;
        else
            m_heard << closed.captured(1).trimmed();
    }

    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_pending;
    QStringList m_heard;
    QStringList m_log;
    bool m_open = false;
    QString m_openText;
};

// One step of the walk: the keys pressed and what Orca must (and must not) say in answer.
struct Step {
    QString what;
    // xdotool key names; "alt+s" holds Alt a quarter of a second around S, "alt" alone presses
    // and releases it alone. Empty: only listen.
    QString keys;
    // Must be heard, as a regular expression over the step's utterances joined by " | ".
    QString expected;
    // Must not be heard.
    QString unexpected = {};
    // At least this long before the step counts as over (the animation's first frame is due a
    // second after Start).
    int listenMs = 0;
    // Must be in what Orca notes in its log meanwhile, spoken or not.
    QString logged = {};
};

} // namespace

class TestOrca : public QObject {
    Q_OBJECT

    std::unique_ptr<XSession> m_x;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<QProcess*> m_desk; // the desktop's servers, in the order started
    std::unique_ptr<SpeechLog> m_speech;
    QProcess* m_program = nullptr;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Presses `keys` as a user would. Orca reads the keyboard through the accessibility bus and
    // misses a modifier released too soon, so modifiers are held a quarter of a second.
    bool press(const QString& keys) const {
        QStringList arguments;
        const QStringList parts = keys.split(u'+');
        const QStringList modifiers =
            parts.size() > 1 ? parts.mid(0, parts.size() - 1) : QStringList();
        const bool lone = parts.size() == 1 && parts.front() == u"alt"_s;
        if (lone) {
            arguments << u"keydown"_s << u"alt"_s << u"sleep"_s << u"0.25"_s << u"keyup"_s
                      << u"alt"_s;
        } else {
            for (const QString& m : modifiers)
                arguments << u"keydown"_s << m << u"sleep"_s << u"0.25"_s;
            arguments << u"key"_s << parts.back();
            for (const QString& m : modifiers)
                arguments << u"sleep"_s << u"0.1"_s << u"keyup"_s << m;
        }
        QProcess xdotool;
        DieWithParent(xdotool);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_x->displayName());
        xdotool.setProcessEnvironment(env);
        xdotool.start(u"xdotool"_s, arguments);
        return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
               xdotool.exitCode() == 0;
    }

    // Starts one of the desktop's servers, its output into a log file of its own.
    QProcess* serve(const QString& program, const QStringList& arguments) {
        QProcess* p = m_x->startProgram(program, arguments);
        if (p)
            m_desk.push_back(p);
        return p;
    }

    // The utterances heard from `from` on, joined for matching.
    QString spokenSince(qsizetype from) const { return m_speech->heard().mid(from).join(u" | "_s); }

    // Waits until the words since `from` match `expected` (if any) and Orca has then been quiet,
    // and at least `listenMs` have passed.
    bool listen(qsizetype from, const QRegularExpression& expected, int listenMs) {
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer quiet;
        quiet.start();
        qsizetype count = m_speech->read();
        bool matched = !expected.isValid() || expected.pattern().isEmpty();
        pollUntil(kHearMs + listenMs + 10000, [&] {
            const qsizetype now = m_speech->read();
            if (now != count) {
                count = now;
                quiet.restart();
            }
            matched = matched || expected.match(spokenSince(from)).hasMatch();
            const bool waitedEnough = clock.elapsed() >= listenMs;
            if (!matched)
                return clock.elapsed() >= kHearMs + listenMs;
            return waitedEnough && quiet.elapsed() >= kQuietMs;
        });
        return matched;
    }

private slots:
    void initTestCase() {
        QStringList missing = XSession::missingTools();
        for (const char* tool : {"orca", "speech-dispatcher", "openbox", "localedef"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing << QString::fromLatin1(tool);
        if (AccessibilityBusLauncher().isEmpty())
            missing << u"at-spi-bus-launcher (at-spi2-core)"_s;
        if (!QFileInfo::exists(u"/usr/lib/speech-dispatcher-modules/sd_espeak-ng"_s))
            missing << u"speech-dispatcher-espeak-ng"_s;
        if (!QFileInfo::exists(u"/usr/share/i18n/locales/pl_PL"_s))
            missing << u"locales"_s;
        if (!missing.isEmpty())
            QSKIP(qPrintable(u"needs "_s + missing.join(u", "_s)));
        // Orca refuses to start while another of the same user's runs, whatever its display.
        QProcess pgrep;
        pgrep.start(u"pgrep"_s, {u"-u"_s, QString::number(getuid()), u"-x"_s, u"orca"_s});
        if (pgrep.waitForFinished(10000) && pgrep.exitCode() == 0)
            QSKIP("another Orca runs for this user, and Orca allows only one");
        QVERIFY2(QFileInfo(ProgramUnderTest()).isExecutable(), qPrintable(ProgramUnderTest()));

        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());

        // A Polish desktop, whatever the machine's own locales: the locale compiled into a folder
        // of the test's, which LOCPATH points every program at.
        QProcess localedef;
        localedef.start(u"localedef"_s,
                        {u"-i"_s, u"pl_PL"_s, u"-f"_s, u"UTF-8"_s, path(u"pl_PL.UTF-8"_s)});
        QVERIFY2(localedef.waitForFinished(60000) && localedef.exitCode() == 0,
                 localedef.readAllStandardError().constData());

        // The speech server, alone with espeak-ng, writing its sound to ALSA's null device.
        QVERIFY(QDir().mkpath(path(u"speech/modules"_s)));
        QFile conf(path(u"speech/speechd.conf"_s));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("LogLevel 3\n"
                   "LogDir \"" +
                   path(u"speech"_s).toUtf8() +
                   "\"\n"
                   "AudioOutputMethod \"alsa\"\n"
                   "AudioALSADevice \"null\"\n"
                   "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                   "DefaultModule espeak-ng\n"
                   "DefaultLanguage \"pl\"\n");
        conf.close();
        QFile module(path(u"speech/modules/espeak-ng.conf"_s));
        QVERIFY(module.open(QIODevice::WriteOnly));
        module.close();

        // Orca's own settings folder: defaults, as a new user has them, and a customization that
        // makes its debug log line-buffered, so that each utterance can be read as soon as it is
        // spoken rather than when a buffer fills.
        QVERIFY(QDir().mkpath(path(u"orca"_s)));
        QFile custom(path(u"orca/orca-customizations.py"_s));
        QVERIFY(custom.open(QIODevice::WriteOnly));
        custom.write("from orca import debug\n"
                     "if debug.debugFile:\n"
                     "    debug.debugFile.reconfigure(line_buffering=True)\n");
        custom.close();

        m_x = std::make_unique<XSession>();
        QVERIFY2(m_x->ok(), qPrintable(m_x->error()));
        const QString socket = path(u"speech/speechd.sock"_s);
        m_x->setProgramEnvironment({u"LOCPATH="_s + path(QString()), u"LANG=pl_PL.UTF-8"_s,
                                    u"LC_ALL=pl_PL.UTF-8"_s, u"LANGUAGE=pl"_s,
                                    u"SPEECHD_ADDRESS=unix_socket:"_s + socket});
        QVERIFY(serve(AccessibilityBusLauncher(), {u"--launch-immediately"_s}));
        QVERIFY(serve(u"openbox"_s, {}));
        QVERIFY(
            serve(u"speech-dispatcher"_s,
                  {u"--run-single"_s, u"--timeout"_s, u"0"_s, u"--config-dir"_s, path(u"speech"_s),
                   u"--communication-method"_s, u"unix_socket"_s, u"--socket-path"_s, socket}));
        // Orca gives up on a speech server that does not answer within a few seconds.
        QVERIFY2(pollUntil(20000, [&] { return QFileInfo::exists(socket); }),
                 "speech-dispatcher opened no socket");

        const QString log = path(u"orca.log"_s);
        QVERIFY(serve(u"orca"_s, {u"--user-prefs"_s, path(u"orca"_s), u"--debug-file"_s, log}));
        m_speech = std::make_unique<SpeechLog>(log);
        QVERIFY2(pollUntil(30000,
                           [&] {
                               m_speech->read();
                               return m_speech->heard().contains(kOrcaReady + u'.');
                           }),
                 qPrintable(u"Orca said: "_s + m_speech->heard().join(u" | "_s)));
    }

    void cleanupTestCase() {
        // UNDALIS_ORCA_LOG names a file to keep Orca's whole debug log in, for a closer look.
        if (const QString keep = qEnvironmentVariable("UNDALIS_ORCA_LOG");
            !keep.isEmpty() && m_dir) {
            QFile::remove(keep);
            QFile::copy(path(u"orca.log"_s), keep);
        }
        // The servers stop gently, last started first, so that each can take down what it
        // started itself (the bus launcher its bus, the speech server its synthesizer).
        if (m_program)
            m_program->kill();
        for (auto it = m_desk.rbegin(); it != m_desk.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
        }
        m_x.reset();
    }

    // The walk of a student through the whole program, each key with the words it brings.
    void walk() {
        // Orca notes the language a text's attributes give each piece it reads.
        const QString polish = u"voice requested with language='pl'"_s;
        const QString phase = u"Różnica faz"_s;
        const QString amplitudes = u"Stosunek amplitud A2/A1"_s;
        const QString frequencies = u"Stosunek częstotliwości f2/f1"_s;
        // A slider read with its value: "suwak" is Orca's word for one, and a whole value ends
        // there (so "1" is not "1,2").
        const auto slider = [](const QString& name, const QString& value) {
            return QRegularExpression::escape(name) + u" suwak "_s +
                   QRegularExpression::escape(value) + u"(?![,0-9])"_s;
        };
        const auto value = [](const QString& v) {
            return u"(^|\\| )"_s + QRegularExpression::escape(v) + u"\\.?( \\||$)"_s;
        };
        const std::vector<Step> steps = {
            {u"start"_s, QString(), slider(phase, u"0"_s)},
            {u"phase: Right"_s, u"Right"_s, value(u"π/10"_s)},
            {u"phase: Right"_s, u"Right"_s, value(u"π/5"_s)},
            {u"phase: Right"_s, u"Right"_s, value(u"3π/10"_s)},
            {u"phase: Right"_s, u"Right"_s, value(u"2π/5"_s)},
            {u"phase: Right"_s, u"Right"_s, value(u"π/2"_s)},
            {u"Tab to the direction"_s, u"Tab"_s, u"Fale poruszają się.*w jednym kierunku"_s},
            {u"direction: Right"_s, u"Right"_s, u"w kierunkach przeciwnych"_s},
            {u"Tab to the amplitudes"_s, u"Tab"_s, slider(amplitudes, u"1"_s)},
            {u"amplitudes: Right"_s, u"Right"_s, value(u"1,1"_s)},
            {u"amplitudes: Right"_s, u"Right"_s, value(u"1,2"_s)},
            {u"amplitudes: Right"_s, u"Right"_s, value(u"1,3"_s)},
            {u"Tab to the frequencies"_s, u"Tab"_s, slider(frequencies, u"1"_s)},
            {u"frequencies: Right"_s, u"Right"_s, value(u"1,02"_s)},
            {u"frequencies: Right"_s, u"Right"_s, value(u"1,04"_s)},
            {u"frequencies: Right"_s, u"Right"_s, value(u"1,06"_s)},
            {u"Tab to the waves shown"_s, u"Tab"_s, u"Fale wyświetlane.*wszystkie"_s},
            {u"waves shown: Up"_s, u"Up"_s, u"fala 1 \\+ 2"_s},
            {u"Tab back to the phase"_s, u"Tab"_s, slider(phase, u"π/2"_s)},
            {u"Alt+S: Start"_s, u"alt+s"_s,
             u"Animacja trwa\\. Widać sumę fal 1 i 2 \\(czerwoną\\)"_s, QString(), 1500},
            {u"running: nothing said frame by frame"_s, QString(), QString(), u"Animacja"_s, 3000},
            {u"phase: Right while it runs, the focus kept"_s, u"Right"_s, value(u"3π/5"_s)},
            {u"Shift+Tab to the waves shown"_s, u"shift+Tab"_s,
             u"Fale wyświetlane.*fala 1 \\+ 2"_s},
            {u"waves shown: Down while it runs"_s, u"Down"_s,
             u"wszystkie.*Animacja trwa\\. Widać falę 1 \\(niebieską\\), falę 2"_s, QString(),
             1500},
            {u"Alt+P: Pauza"_s, u"alt+p"_s, u"Animacja wstrzymana\\. Widać falę 1"_s},
            {u"F10: the menu bar"_s, u"F10"_s, u"Start"_s},
            {u"menu bar: Left to Pomoc"_s, u"Left"_s, u"Pomoc"_s},
            {u"Pomoc: Down opens it"_s, u"Down"_s, u"Opis programu"_s},
            {u"Escape closes the drop-down"_s, u"Escape"_s, u"Pomoc"_s},
            {u"Escape leaves the menu bar"_s, u"Escape"_s, u"wszystkie"_s},
            {u"Alt alone: the menu bar"_s, u"alt"_s, u"Start"_s},
            {u"Escape leaves it again"_s, u"Escape"_s, u"wszystkie"_s},
            {u"Alt+O: Pomoc"_s, u"alt+o"_s, u"Opis programu"_s},
            {u"Return: the description"_s, u"Return"_s, u"Opis programu.*OK"_s},
            {u"Tab into the text"_s, u"Tab"_s, u"Opis programu"_s},
            // Each line read is in Polish, as the text's attributes tell Orca.
            {u"text: Down"_s, u"Down"_s, u"poprzecznych fal harmonicznych"_s, QString(), 0, polish},
            {u"text: Down"_s, u"Down"_s, u"ω1t"_s, QString(), 0, polish},
            {u"text: Down"_s, u"Down"_s, u"2π/λ"_s, QString(), 0, polish},
            {u"Tab to OK"_s, u"Tab"_s, u"OK"_s},
            {u"Return closes the description"_s, u"Return"_s, u"wszystkie"_s},
            {u"Alt+O: Pomoc again"_s, u"alt+o"_s, u"Opis programu"_s},
            {u"Pomoc: Down"_s, u"Down"_s, u"O programie"_s},
            {u"Return: the About box"_s, u"Return"_s, u"O programie.*OK"_s},
            // Only the OK button closes a dialog.
            {u"Escape leaves the About box open"_s, u"Escape"_s, QString(), u"Undalis ramka"_s,
             1500},
            {u"Return closes it"_s, u"Return"_s, u"wszystkie"_s},
        };

        QStringList failures;
        QStringList transcript;
        for (const Step& step : steps) {
            const qsizetype from = m_speech->read();
            const qsizetype logFrom = m_speech->lines().size();
            if (step.keys.isEmpty() && !m_program) {
                m_program = m_x->startProgram(ProgramUnderTest());
                QVERIFY2(m_program, qPrintable(ProgramUnderTest()));
            } else if (!step.keys.isEmpty()) {
                QVERIFY2(press(step.keys), qPrintable(step.keys));
            }
            const QRegularExpression expected(step.expected);
            const bool heard = listen(from, expected, step.listenMs);
            const QString said = spokenSince(from);
            const bool unwanted =
                !step.unexpected.isEmpty() && said.contains(QRegularExpression(step.unexpected));
            const bool noted =
                step.logged.isEmpty() ||
                !m_speech->lines().mid(logFrom).filter(QRegularExpression(step.logged)).isEmpty();
            const bool passed = heard && !unwanted && noted;
            transcript << u"%1 [%2] %3: %4"_s.arg(passed ? u"  "_s : u"✗ "_s, step.keys, step.what,
                                                  said);
            if (!heard)
                failures << step.what + u": not heard "_s + step.expected;
            if (unwanted)
                failures << step.what + u": heard "_s + step.unexpected;
            if (!noted)
                failures << step.what + u": not in Orca's log "_s + step.logged;
        }
        qInfo().noquote() << u"What Orca said:\n"_s + transcript.join(u'\n');
        // QtTest cuts long messages short, so the steps that failed are listed here in full.
        for (const QString& f : failures)
            qWarning().noquote() << f;
        QVERIFY2(failures.isEmpty(), "Orca did not say what these steps want (listed above)");
    }
};

QTEST_GUILESS_MAIN(TestOrca)
#include "tst_orca.moc"
