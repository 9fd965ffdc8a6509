// The real program as a screen reader gets it. The test runs on a private session bus (it starts
// itself again under dbus-run-session), starts the accessibility bus on it and the program on its
// own X display, presses keys as a user would, and reads the program through the AT-SPI client
// library, the way Orca does, with the helper atspi_tree.py.
//
// Time bounds are loose: the first frame comes a second after Start, and each reading of the tree
// starts a Python interpreter.
#include "e2e/Desktop.h"
#include "e2e/XSession.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Set in the environment of the test's second run, the one on the private bus.
constexpr const char* kPrivateBus = "UNDALIS_ATSPI_PRIVATE_BUS";
const QString kPython = u"/usr/bin/python3"_s;
const QString kApplication = u"undalis"_s; // the executable's name
const QString kMainTitle = u"Undalis"_s;
const QString kPlot = u"Wykres fal"_s;
const QString kAll = u"falę 1 (niebieską), falę 2 (zieloną) i sumę fal 1 i 2 (czerwoną)."_s;

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Every object of the tree under `node`, depth first, that `match` accepts.
std::vector<QJsonObject> findAll(const QJsonObject& node,
                                 const std::function<bool(const QJsonObject&)>& match) {
    std::vector<QJsonObject> found;
    if (match(node))
        found.push_back(node);
    for (const QJsonValue& child : node[u"children"_s].toArray())
        for (const QJsonObject& o : findAll(child.toObject(), match))
            found.push_back(o);
    return found;
}

std::function<bool(const QJsonObject&)> hasRole(const QString& role) {
    return [role](const QJsonObject& o) {
        return o[u"role"_s].toString() == role;
    };
}

std::function<bool(const QJsonObject&)> is(const QString& role, const QString& name) {
    return [role, name](const QJsonObject& o) {
        return o[u"role"_s].toString() == role && o[u"name"_s].toString() == name;
    };
}

// What a screen reader speaks as a slider's value: its "valuetext" attribute.
QString valueText(const QJsonObject& slider) {
    return slider[u"attributes"_s].toObject()[u"valuetext"_s].toString();
}

// The tree as "role | name | description", one object a line, indented by depth.
void print(const QJsonObject& node, int depth = 0) {
    qInfo().noquote() << QString(2 * depth, u' ') + node[u"role"_s].toString() + u" | "_s +
                             node[u"name"_s].toString() + u" | "_s +
                             node[u"description"_s].toString();
    for (const QJsonValue& child : node[u"children"_s].toArray())
        print(child.toObject(), depth + 1);
}

} // namespace

class TestAtSpi : public QObject {
    Q_OBJECT

    std::unique_ptr<XSession> m_x;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_program;
    XWindow m_window = 0;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_x->displayName());
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        // Qt serves assistive technology only once a screen reader asks for it, unless told.
        env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        return env;
    }

    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments,
                                    QProcess::ProcessChannelMode channels) const {
        auto p = std::make_unique<QProcess>();
        DieWithParent(*p);
        p->setProcessEnvironment(environment());
        p->setProcessChannelMode(channels);
        p->start(program, arguments);
        return p;
    }

    // The program's windows as the accessibility bus shows them; empty when it cannot be read.
    QJsonArray windows() const {
        const auto helper =
            start(kPython, {QStringLiteral(UNDALIS_ATSPI_HELPER), u"tree"_s, kApplication},
                  QProcess::SeparateChannels);
        if (!helper->waitForFinished(20000)) {
            stop(*helper);
            return {};
        }
        const QByteArray errors = helper->readAllStandardError();
        if (!errors.isEmpty())
            qWarning().noquote() << QString::fromUtf8(errors);
        return QJsonDocument::fromJson(helper->readAllStandardOutput()).array();
    }

    QJsonObject window(const QString& role, const QString& name) const {
        for (const QJsonValue& w : windows())
            if (is(role, name)(w.toObject()))
                return w.toObject();
        return {};
    }

    QString plotDescription() const {
        const auto plots = findAll(window(u"frame"_s, kMainTitle), is(u"image"_s, kPlot));
        return plots.size() == 1 ? plots.front()[u"description"_s].toString() : QString();
    }

    // Opens the description from the menu by keyboard (Alt+O, O); 0 if it did not open.
    XWindow openDescription() const {
        if (!m_x->keyTo(m_window, u"alt+o"_s) || m_x->waitForPopup() == 0 || !m_x->key(u"o"_s))
            return 0;
        return m_x->waitForWindow(u"Opis programu"_s);
    }

    // Whether the plot comes to be described as `expected` within a few seconds.
    bool plotBecomes(const QString& expected) const {
        QString last;
        const bool became = pollUntil(8000, [&] {
            last = plotDescription();
            return last == expected;
        });
        if (!became)
            qWarning().noquote() << u"the plot reads: "_s + last;
        return became;
    }

private slots:
    void initTestCase() {
        QStringList missing = XSession::missingTools();
        if (qEnvironmentVariable(kPrivateBus) != u"1"_s)
            missing << u"dbus-run-session"_s;
        if (AccessibilityBusLauncher().isEmpty())
            missing << u"at-spi-bus-launcher (at-spi2-core)"_s;
        QProcess check;
        check.start(kPython, {QStringLiteral(UNDALIS_ATSPI_HELPER), u"check"_s});
        if (!check.waitForFinished(20000) || check.exitStatus() != QProcess::NormalExit ||
            check.exitCode() != 0)
            missing << u"python3-pyatspi for /usr/bin/python3"_s;
        if (!missing.isEmpty())
            QSKIP(qPrintable(u"needs "_s + missing.join(u", "_s)));
        QVERIFY2(QFileInfo(ProgramUnderTest()).isExecutable(), qPrintable(ProgramUnderTest()));

        m_x = std::make_unique<XSession>();
        QVERIFY2(m_x->ok(), qPrintable(m_x->error()));
        m_bus = start(AccessibilityBusLauncher(), {u"--launch-immediately"_s},
                      QProcess::ForwardedChannels);
        QVERIFY2(m_bus->waitForStarted(10000), "at-spi-bus-launcher did not start");
    }

    void init() {
        m_program = start(ProgramUnderTest(), {}, QProcess::ForwardedChannels);
        QVERIFY2(m_program->waitForStarted(10000), qPrintable(ProgramUnderTest()));
        m_window = m_x->waitForWindow(kMainTitle, 10000, m_program.get());
        QVERIFY2(m_window != 0, "no window titled \"Undalis\" appeared within 10 s");
        QVERIFY2(m_x->waitUntilDrawn(m_window), "the main window was never drawn");
        QVERIFY(m_x->focus(m_window));
    }

    void cleanup() {
        if (m_program)
            stop(*m_program);
        m_program.reset();
        m_window = 0;
    }

    void cleanupTestCase() {
        // The launcher takes its bus daemon down with it; the registry, which that bus started on
        // demand, ends with our X display.
        if (m_bus)
            stop(*m_bus);
        m_x.reset();
    }

    void mainWindowAtStart() {
        const QJsonObject main = window(u"frame"_s, kMainTitle);
        QVERIFY2(!main.isEmpty(), "no frame called \"Undalis\" on the accessibility bus");
        print(main);

        QStringList sliders;
        for (const QJsonObject& s : findAll(main, hasRole(u"slider"_s)))
            sliders << s[u"name"_s].toString() + u": "_s + valueText(s);
        QCOMPARE(sliders, (QStringList{u"Różnica faz: 0"_s, u"Stosunek amplitud A2/A1: 1"_s,
                                       u"Stosunek częstotliwości f2/f1: 1"_s}));
        QCOMPARE(plotDescription(), u"Animacja jeszcze się nie rozpoczęła. Wykres jest pusty."_s);
        // The frame round the plot is not announced, and the mark under the middle of the phase
        // slider reads as one.
        QCOMPARE(findAll(main, hasRole(u"image"_s)).size(), std::size_t(1));
        QCOMPARE(findAll(main, is(u"label"_s, u"π/2"_s)).size(), std::size_t(1));
        QVERIFY(findAll(main, is(u"label"_s, u"/2"_s)).empty());
        const auto focused = findAll(main, [](const QJsonObject& o) {
            return o[u"states"_s].toArray().contains(u"focused"_s);
        });
        QCOMPARE(focused.size(), std::size_t(1));
        QCOMPARE(focused.front()[u"name"_s].toString(), u"Różnica faz"_s);
    }

    void slidersReadAsTheirScales_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<QString>("value");
        QTest::newRow("phase, five steps right")
            << QStringList(5, u"Right"_s) << u"Różnica faz"_s << u"π/2"_s;
        QTest::newRow("amplitudes, End")
            << QStringList{u"Tab"_s, u"Tab"_s, u"End"_s} << u"Stosunek amplitud A2/A1"_s << u"2"_s;
        QTest::newRow("frequencies, Page Down")
            << QStringList{u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Next"_s}
            << u"Stosunek częstotliwości f2/f1"_s << u"1,04"_s;
    }
    void slidersReadAsTheirScales() {
        QFETCH(QStringList, keys);
        QFETCH(QString, slider);
        QFETCH(QString, value);
        for (const QString& k : keys)
            QVERIFY(m_x->key(k));
        QString read;
        const bool reads = pollUntil(8000, [&] {
            const auto found = findAll(window(u"frame"_s, kMainTitle), is(u"slider"_s, slider));
            read = found.size() == 1 ? valueText(found.front()) : QString();
            return read == value;
        });
        QVERIFY2(reads, qPrintable(slider + u" reads "_s + read));
    }

    // Start and Pauza change the description at once, a frame tells its curves, and every change
    // reaches a listening screen reader as an event.
    void plotFollowsTheAnimation() {
        const auto listener =
            start(kPython, {QStringLiteral(UNDALIS_ATSPI_HELPER), u"listen"_s, kApplication},
                  QProcess::SeparateChannels);
        QVERIFY(pollUntil(20000, [&] {
            listener->waitForReadyRead(50);
            return listener->canReadLine() || listener->state() == QProcess::NotRunning;
        }));
        QCOMPARE(listener->readLine().trimmed(), QByteArray("ready"));

        const QString running = u"Animacja trwa. Widać "_s + kAll;
        const QString paused = u"Animacja wstrzymana. Widać "_s + kAll;
        QVERIFY(m_x->keyTo(m_window, u"alt+s"_s));
        QVERIFY(plotBecomes(running));
        qInfo("The main window while the animation runs:");
        print(window(u"frame"_s, kMainTitle));
        QVERIFY(m_x->keyTo(m_window, u"alt+p"_s));
        QVERIFY(plotBecomes(paused));

        // The listener may have missed what came while it was being set up, not what followed.
        QStringList heard;
        const bool heardBoth = pollUntil(5000, [&] {
            listener->waitForReadyRead(50);
            while (listener->canReadLine()) {
                const QJsonObject e = QJsonDocument::fromJson(listener->readLine()).object();
                if (e[u"name"_s].toString() == kPlot)
                    heard << e[u"description"_s].toString();
            }
            return heard.contains(running) && heard.contains(paused);
        });
        stop(*listener);
        QVERIFY2(heardBoth, qPrintable(heard.join(u" / "_s)));
        QVERIFY(heard.indexOf(running) < heard.lastIndexOf(paused));
    }

    // Keyboard reading of the description starts at its beginning: Tab into the text, then Down.
    void descriptionCaretNearTheStart() {
        const XWindow dialog = openDescription();
        QVERIFY2(dialog != 0, "the description did not open from the menu");
        QVERIFY(m_x->keyTo(dialog, u"Tab"_s));
        QVERIFY(m_x->key(u"Down"_s));

        QJsonObject text;
        pollUntil(8000, [&] {
            const auto found =
                findAll(window(u"dialog"_s, u"Opis programu"_s), is(u"text"_s, u"Opis programu"_s));
            text = found.size() == 1 ? found.front() : QJsonObject();
            return text[u"states"_s].toArray().contains(u"focused"_s);
        });
        QVERIFY2(!text.isEmpty(), "no text called \"Opis programu\" in the dialog");
        QVERIFY2(text[u"states"_s].toArray().contains(u"focused"_s), "Tab did not reach the text");
        const int caret = text[u"caret"_s].toInt(-1);
        const int length = text[u"length"_s].toInt();
        QVERIFY(length > 1000);
        // The first line holds some 80 characters: after one Down the caret is on the second.
        QVERIFY2(caret >= 0 && caret < 200,
                 qPrintable(u"caret at %1 of %2"_s.arg(caret).arg(length)));
        QVERIFY(m_x->closeWindow(dialog));
        QVERIFY(m_x->waitForWindowGone(u"Opis programu"_s));
    }

    // The description's formulas keep their structure: a subscript is reported as one, in a
    // smaller font than the letter before it, every run of the text is in Polish, and the Greek
    // letters are the real characters.
    void descriptionTextAttributes() {
        const XWindow dialog = openDescription();
        QVERIFY2(dialog != 0, "the description did not open from the menu");

        const auto helper = start(kPython,
                                  {QStringLiteral(UNDALIS_ATSPI_HELPER), u"runs"_s, kApplication,
                                   u"Opis programu"_s, u"Opis programu"_s},
                                  QProcess::SeparateChannels);
        QVERIFY(helper->waitForFinished(30000));
        const QJsonArray runs = QJsonDocument::fromJson(helper->readAllStandardOutput()).array();
        QVERIFY2(!runs.isEmpty(), helper->readAllStandardError().constData());

        QString text;
        QStringList subscripts;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const QJsonObject run = runs[i].toObject();
            const QJsonObject a = run[u"attributes"_s].toObject();
            text += run[u"text"_s].toString();
            QCOMPARE(a[u"language"_s].toString(), u"pl"_s);
            QVERIFY2(a[u"size"_s].toString().toDouble() > 0, qPrintable(run[u"text"_s].toString()));
            if (a[u"vertical-align"_s].toString() != u"sub"_s)
                continue;
            subscripts << run[u"text"_s].toString();
            QVERIFY(i > 0);
            const QJsonObject before = runs[i - 1].toObject()[u"attributes"_s].toObject();
            QCOMPARE(before[u"vertical-align"_s].toString(), u"baseline"_s);
            QVERIFY2(a[u"size"_s].toString().toDouble() < before[u"size"_s].toString().toDouble(),
                     qPrintable(run[u"text"_s].toString()));
        }
        qInfo().noquote() << u"subscripts: "_s + subscripts.join(u' ');
        QVERIFY(text.contains(u"A1sin(k1x - ω1t)"_s));
        QVERIFY(text.contains(u"k = 2π/λ"_s));
        // y1, A1, k1, ω1 and y2, A2, k2, ω2 at least.
        QVERIFY(subscripts.count(u"1"_s) >= 4);
        QVERIFY(subscripts.count(u"2"_s) >= 4);
        QVERIFY(m_x->closeWindow(dialog));
        QVERIFY(m_x->waitForWindowGone(u"Opis programu"_s));
    }

    void keyboardIntoTheMenuBar_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("F10") << u"F10"_s;
        QTest::newRow("Alt alone") << u"alt"_s;
    }
    // F10, like Alt pressed and released alone, puts the keyboard on the menu bar's first item;
    // Escape hands it back to the control that had it.
    void keyboardIntoTheMenuBar() {
        QFETCH(QString, key);
        QVERIFY(m_x->keyTo(m_window, key));
        // What holds the focus, as "role name": Qt reports the bar focused along with its item.
        const auto focusedBecomes = [&](const QStringList& expected) {
            QStringList seen;
            const bool became = pollUntil(8000, [&] {
                seen.clear();
                for (const QJsonObject& o :
                     findAll(window(u"frame"_s, kMainTitle), [](const QJsonObject& o) {
                         return o[u"states"_s].toArray().contains(u"focused"_s);
                     }))
                    seen << o[u"role"_s].toString() + u' ' + o[u"name"_s].toString();
                return seen == expected;
            });
            if (!became)
                qWarning().noquote() << u"focused: "_s + seen.join(u"; "_s);
            return became;
        };
        QVERIFY(focusedBecomes({u"menu bar "_s, u"menu item Start"_s}));
        QVERIFY(m_x->key(u"Escape"_s));
        QVERIFY(focusedBecomes({u"slider Różnica faz"_s}));
    }
};

int main(int argc, char** argv) {
    // The program, the accessibility bus and the test meet on a session bus of their own, which
    // dbus-run-session starts for the test's second run and ends with it.
    if (qEnvironmentVariable(kPrivateBus).isEmpty() &&
        !QStandardPaths::findExecutable(u"dbus-run-session"_s).isEmpty()) {
        setenv(kPrivateBus, "1", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        std::perror("dbus-run-session");
        return 1;
    }
    QCoreApplication app(argc, argv);
    TestAtSpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi.moc"
