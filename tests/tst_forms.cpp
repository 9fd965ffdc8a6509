// Windows and the application: creation, layout, focus, modal showing, errors, the end.
#include "gui/Forms.h"
#include "gui/Menus.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

QLineEdit* edit(QWidget* parent, int tabOrder, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setProperty(kTabOrderProperty, tabOrder);
    return e;
}

// --- CreateForm: what the constructor sees of the variable --------------------------------------

class FirstForm;
FirstForm* gFirst = nullptr;
class SecondForm;
SecondForm* gSecond = nullptr;

class FirstForm : public TForm {
public:
    FirstForm* variableInConstructor = nullptr;
    FirstForm* variableInOnCreate = nullptr;
    explicit FirstForm(QWidget* owner) : TForm(owner) {
        variableInConstructor = gFirst;
        Define({.Caption = u"first"_qs,
                .ClientWidth = 120,
                .ClientHeight = 80,
                .OnCreate = [this](TObject*) {
                    variableInOnCreate = gFirst;
                }});
        Loaded();
    }
};

class SecondForm : public TForm {
public:
    explicit SecondForm(QWidget* owner) : TForm(owner) { Loaded(); }
};

class ThrowingForm;
ThrowingForm* gThrowing = nullptr;
bool throwingSawVariable = false;

class ThrowingForm : public TForm {
public:
    explicit ThrowingForm(QWidget* owner) : TForm(owner) {
        throwingSawVariable = gThrowing == this;
        edit(Client(), 0, "half-built");
        throw Exception("window definition unreadable");
    }
};

// --- A window with controls, to watch creation order, tab order and focus -----------------------

class ControlsForm : public TForm {
public:
    QLineEdit* a;
    QLineEdit* b;
    QLineEdit* c;
    QLineEdit* outOfOrder;
    QWidget* compound;
    QLineEdit* compoundPart;
    QWidget* panel;
    QLineEdit* panelPart1;
    QLineEdit* panelPart2;
    QLabel* label;
    // What the creation handler found.
    int editsAtCreate = -1;
    bool constructorReturnedAtCreate = true;
    bool constructorReturned = false;

    explicit ControlsForm(QWidget* owner = nullptr, TMainMenu* menu = nullptr) : TForm(owner) {
        Define({.Caption = u"controls"_qs,
                .ClientWidth = 300,
                .ClientHeight = 200,
                .Menu = menu,
                .OnCreate = [this](TObject* sender) {
                    QCOMPARE(sender, static_cast<TObject*>(this));
                    editsAtCreate = int(Client()->findChildren<QLineEdit*>().size());
                    constructorReturnedAtCreate = constructorReturned;
                }});
        // Created in an order unlike the tab order, and such that Qt's own chain (creation
        // order) gets every step wrong. A panel that takes no focus itself and names no proxy:
        // Tab visits its parts.
        panel = new QWidget(Client());
        panel->setProperty(kTabOrderProperty, 2);
        panelPart1 = new QLineEdit(panel);
        panelPart1->setObjectName(u"panelPart1"_qs);
        panelPart2 = new QLineEdit(panel);
        panelPart2->setObjectName(u"panelPart2"_qs);
        c = edit(Client(), 3, "c");
        a = edit(Client(), 4, "a");
        // A control made of parts, which takes the focus through one of them though it cannot
        // take the focus itself.
        compound = new QWidget(Client());
        compound->setProperty(kTabOrderProperty, 1);
        compoundPart = new QLineEdit(compound);
        compoundPart->setObjectName(u"compoundPart"_qs);
        compound->setFocusProxy(compoundPart);
        b = edit(Client(), 0, "b");
        label = new QLabel(u"label"_qs, Client());
        label->setProperty(kTabOrderProperty, -1);
        outOfOrder = edit(Client(), -1, "outOfOrder");
        Loaded();
        constructorReturned = true;
    }
};

} // namespace

class TstForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Runs first: the first window made becomes the main window.
    void createFormStoresVariableFirst();
    void createFormThatThrows();
    void onCreateRunsInsideConstruction();
    void clientArea_data();
    void clientArea();
    void borderIcons_data();
    void borderIcons();
    void screenCenter();
    void designedPosition();
    void showActivatesShownWindow();
    void tabOrderAndInitialFocus();
    void showModal_data();
    void showModal();
    void callHandler_data();
    void callHandler();
    void onCreateErrorIsReported();
    void defaultErrorBox();
    void freeDestroysAtOnce();
    void process_data();
    void process();

private:
    QStringList reported_;
    TExceptionReporter previous_;
};

void TstForms::init() {
    reported_.clear();
    previous_ = TApplication::SetExceptionReporter(
        [this](const std::exception& e) { reported_.append(QString::fromUtf8(e.what())); });
}

void TstForms::cleanup() {
    TApplication::SetExceptionReporter(previous_);
}

void TstForms::createFormStoresVariableFirst() {
    QVERIFY(Application != nullptr);
    QCOMPARE(Application->MainForm(), nullptr);
    Application->CreateForm(gFirst);
    QVERIFY(gFirst != nullptr);
    QCOMPARE(gFirst->variableInConstructor, gFirst);
    QCOMPARE(gFirst->variableInOnCreate, gFirst);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(gFirst));

    Application->CreateForm(gSecond);
    QVERIFY(gSecond != nullptr && static_cast<TForm*>(gSecond) != gFirst);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(gFirst));
}

void TstForms::createFormThatThrows() {
    QVERIFY_THROWS_EXCEPTION(Exception, Application->CreateForm(gThrowing));
    QVERIFY(throwingSawVariable);
    // Had it been left alone it would hold the address of the freed storage.
    QCOMPARE(gThrowing, nullptr);
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(gFirst));
}

void TstForms::onCreateRunsInsideConstruction() {
    ControlsForm f;
    QCOMPARE(f.editsAtCreate, 7);
    QCOMPARE(f.constructorReturnedAtCreate, false);
}

void TstForms::clientArea_data() {
    QTest::addColumn<int>("menu"); // 0 none, 1 in the definition, 2 set afterwards
    QTest::newRow("no menu") << 0;
    QTest::newRow("menu in definition") << 1;
    QTest::newRow("menu set later") << 2;
}

void TstForms::clientArea() {
    QFETCH(int, menu);
    auto f = std::make_unique<ControlsForm>();
    TMainMenu* mainMenu = nullptr;
    if (menu) {
        mainMenu = new TMainMenu(f.get());
        new TMenuItem(mainMenu, {.Caption = u"Start"_qs});
        new TMenuItem(mainMenu, {.Caption = u"Koniec"_qs});
        if (menu == 1)
            f->Define({.ClientWidth = 300, .ClientHeight = 200, .Menu = mainMenu});
        else
            f->SetMenu(mainMenu);
    }
    f->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));

    const int barHeight = mainMenu ? mainMenu->Bar()->height() : 0;
    if (mainMenu) {
        QVERIFY(barHeight > 0);
        QCOMPARE(mainMenu->Bar()->parentWidget(), static_cast<QWidget*>(f.get()));
        QCOMPARE(mainMenu->Bar()->geometry(), QRect(0, 0, 300, barHeight));
        QVERIFY(mainMenu->Bar()->isVisible());
    }
    QCOMPARE(f->Client()->geometry(), QRect(0, barHeight, 300, 200));
    QCOMPARE(f->size(), QSize(300, 200 + barHeight));
    // Fixed: the window cannot be made larger or smaller.
    QCOMPARE(f->minimumSize(), f->size());
    QCOMPARE(f->maximumSize(), f->size());
    f->resize(500, 400);
    QCOMPARE(f->size(), QSize(300, 200 + barHeight));
    // A control at (0, 0) of the client area sits just below the bar.
    QCOMPARE(f->b->mapTo(f.get(), QPoint(0, 0)), QPoint(0, barHeight));
}

void TstForms::borderIcons_data() {
    QTest::addColumn<unsigned>("icons");
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("maximize");
    QTest::newRow("main window") << unsigned(biSystemMenu | biMinimize) << true << true << false;
    QTest::newRow("dialog") << unsigned(biSystemMenu) << true << false << false;
    QTest::newRow("maximise asked for")
        << unsigned(biSystemMenu | biMinimize | biMaximize) << true << true << true;
    QTest::newRow("no icons") << 0u << false << false << false;
}

void TstForms::borderIcons() {
    QFETCH(unsigned, icons);
    QFETCH(bool, close);
    QFETCH(bool, minimize);
    QFETCH(bool, maximize);
    TForm f(nullptr);
    f.Define({.ClientWidth = 100, .ClientHeight = 50, .BorderIcons = icons});
    const Qt::WindowFlags flags = f.windowFlags();
    QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), close);
    QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), close);
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimize);
    QCOMPARE(flags.testFlag(Qt::WindowMaximizeButtonHint), maximize);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
}

void TstForms::screenCenter() {
    auto owner = std::make_unique<TForm>(nullptr);
    owner->Define({.Left = 10, .Top = 10, .ClientWidth = 100, .ClientHeight = 50});
    owner->Show();
    // An owned window too is centred on the screen, not over its owner.
    auto* f = new TForm(owner.get());
    f->Define(
        {.Left = 5, .Top = 7, .ClientWidth = 333, .ClientHeight = 111, .Position = poScreenCenter});
    const QRect screen = f->screen()->geometry();
    for (int round = 0; round < 2; ++round) {
        f->Show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QPoint off = f->frameGeometry().center() - screen.center();
        QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
                 qPrintable(QStringLiteral("off by %1, %2").arg(off.x()).arg(off.y())));
        // Moved and shown again: centred again.
        f->hide();
        f->move(3, 4);
    }
}

void TstForms::designedPosition() {
    TForm f(nullptr);
    f.Define({.Left = 40, .Top = 30, .ClientWidth = 100, .ClientHeight = 50});
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.frameGeometry().topLeft(), QPoint(40, 30));
}

void TstForms::showActivatesShownWindow() {
    TForm first(nullptr);
    first.Define({.Left = 0, .Top = 0, .ClientWidth = 100, .ClientHeight = 50});
    TForm second(nullptr);
    second.Define({.Left = 200, .Top = 0, .ClientWidth = 100, .ClientHeight = 50});
    first.Show();
    second.Show();
    QVERIFY(QTest::qWaitForWindowActive(&second));
    // Shown again while visible behind another window: to the front, and active.
    first.Show();
    QVERIFY(QTest::qWaitForWindowActive(&first));
}

void TstForms::tabOrderAndInitialFocus() {
    ControlsForm f;
    // Before the window is shown, the first control in tab order is waiting for the focus.
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.b));
    f.Show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.b));

    const QList<QWidget*> forward = {f.compoundPart, f.panelPart1, f.panelPart2, f.c, f.a, f.b,
                                     f.compoundPart};
    for (QWidget* expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    const QList<QWidget*> backward = {f.b, f.a};
    for (QWidget* expected : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    // Out of the tab order, but still a control that can be clicked into.
    QVERIFY(f.outOfOrder->focusPolicy() & Qt::ClickFocus);
}

// How the dialog is closed, and the result ShowModal then returns.
void TstForms::showModal_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("button with modal result") << u"button"_qs << mrOk;
    QTest::newRow("done(mrOk)") << u"done"_qs << mrOk;
    QTest::newRow("close box") << u"close"_qs << mrCancel;
    QTest::newRow("Escape does not close") << u"escape"_qs << mrCancel;
    QTest::newRow("Enter presses the default button") << u"enter"_qs << mrOk;
}

void TstForms::showModal() {
    QFETCH(QString, how);
    QFETCH(int, result);

    auto owner = std::make_unique<ControlsForm>();
    owner->Show();
    QVERIFY(QTest::qWaitForWindowActive(owner.get()));
    auto* dialog = new TForm(owner.get());
    dialog->Define({.Caption = u"dialog"_qs,
                    .ClientWidth = 200,
                    .ClientHeight = 100,
                    .BorderIcons = biSystemMenu,
                    .Position = poScreenCenter});
    auto* ok = new QPushButton(u"OK"_qs, dialog->Client());
    ok->setDefault(how == u"enter");
    ok->setProperty(kTabOrderProperty, 0);
    QObject::connect(ok, &QPushButton::clicked, ok,
                     [ok] { qobject_cast<QDialog*>(ok->window())->done(mrOk); });

    bool modal = false;
    bool visibleAfterEscape = false;
    QTimer::singleShot(0, dialog, [&] {
        modal = QApplication::activeModalWidget() == dialog;
        if (how == u"button")
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (how == u"done")
            dialog->done(mrOk);
        else if (how == u"close")
            dialog->close();
        else if (how == u"enter")
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (how == u"escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(ok, Qt::Key_Escape);
            visibleAfterEscape = dialog->isVisible();
            dialog->close();
        }
    });
    // Ends a dialog that would otherwise stay open, so that a failure cannot hang the test.
    QTimer::singleShot(10000, dialog, [dialog] { dialog->done(99); });

    QCOMPARE(dialog->ShowModal(), result);
    QVERIFY(modal);
    QVERIFY(!dialog->isVisible());
    if (how == u"escape")
        QVERIFY(visibleAfterEscape);
    // The keyboard goes back to the window that had it.
    QVERIFY(QTest::qWaitForWindowActive(owner.get()));
    dialog->Free();
}

void TstForms::callHandler_data() {
    QTest::addColumn<int>("thrown"); // 0 nothing, 1 Exception, 2 std::logic_error, 3 an int
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("no error") << 0 << QStringList{};
    QTest::newRow("layer error") << 1 << QStringList{u"Not enough timers available"_qs};
    QTest::newRow("standard error") << 2 << QStringList{u"zły indeks"_qs};
    QTest::newRow("anything else") << 3 << QStringList{u"Unknown error"_qs};
}

void TstForms::callHandler() {
    QFETCH(int, thrown);
    QFETCH(QStringList, reports);
    TObject* seen = nullptr;
    QObject sender;
    CallHandler(
        [&](TObject* s) {
            seen = s;
            if (thrown == 1)
                throw EOutOfResources("Not enough timers available");
            if (thrown == 2)
                throw std::logic_error("zły indeks");
            if (thrown == 3)
                throw 42;
        },
        &sender);
    QCOMPARE(seen, &sender);
    QCOMPARE(reported_, reports);
    CallHandler({}, &sender); // no handler: nothing happens
    QCOMPARE(reported_, reports);
}

void TstForms::onCreateErrorIsReported() {
    struct Failing : TForm {
        bool afterLoaded = false;
        Failing() : TForm(nullptr) {
            Define({.OnCreate = [](TObject*) {
                throw Exception("creation failed");
            }});
            Loaded();
            afterLoaded = true;
        }
    } f;
    QVERIFY(f.afterLoaded);
    QCOMPARE(reported_, QStringList{u"creation failed"_qs});
}

void TstForms::defaultErrorBox() {
    TApplication::SetExceptionReporter({});
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    // Should the box not be found, this closes whatever is modal so the test cannot hang.
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    TApplication::HandleException(Exception("Błąd ramki"));
    QCOMPARE(text, u"Błąd ramki"_qs);
    QCOMPARE(title, QCoreApplication::applicationName());
    QCOMPARE(title, u"tst_forms"_qs);
    QCOMPARE(icon, QMessageBox::Critical);
}

void TstForms::freeDestroysAtOnce() {
    auto* f = new ControlsForm;
    QPointer<TForm> form = f;
    QPointer<QLineEdit> control = f->a;
    f->Show();
    f->Free();
    QVERIFY(form.isNull());
    QVERIFY(control.isNull());
}

// The probe program plays one scenario and prints what happened, one fact a line.
void TstForms::process_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said"); // in this order
    QTest::addColumn<QStringList>("notSaid");

    using L = QStringList;
    QTest::newRow("Halt from a timer") << L{u"halt"_qs, u"3"_qs} << L{} << 3
                                       << L{u"variable set"_qs, u"main form is Form1"_qs,
                                            u"destroyed main"_qs, u"module shut down"_qs}
                                       << L{u"closed main"_qs, u"run returned"_qs};
    QTest::newRow("Halt inside a modal dialog")
        << L{u"halt-modal"_qs, u"1"_qs} << L{} << 1
        << L{u"destroyed main"_qs, u"destroyed dialog"_qs, u"module shut down"_qs}
        << L{u"closed"_qs, u"modal loop returned"_qs, u"run returned"_qs};
    // Qt would fail on an unknown platform if it were given the command line.
    QTest::newRow("closing the main window")
        << L{u"close"_qs, u"-platform"_qs, u"nonexistent"_qs} << L{} << 0
        << L{u"main visible"_qs, u"closed main"_qs, u"run returned 0"_qs, u"destroyed main"_qs,
             u"module shut down"_qs}
        << L{};
    QTest::newRow("main window closed, another still open")
        << L{u"close-main-of-two"_qs} << L{} << 0 << L{u"closed main"_qs, u"run returned 0"_qs}
        << L{u"closed other"_qs};
    QTest::newRow("closing the last window on screen ends nothing")
        << L{u"close-other"_qs} << L{} << 0
        << L{u"closed other"_qs, u"still running"_qs, u"closed main"_qs, u"run returned 0"_qs}
        << L{};
    QTest::newRow("the user's scale factor, rounded, over the same layout")
        << L{u"dpi"_qs} << L{u"QT_SCALE_FACTOR=1.6"_qs} << 0
        << L{u"dpr 2.000000"_qs, u"dpi 96"_qs, u"client 200x100"_qs} << L{};
}

void TstForms::process() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QStringList, notSaid);

    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    for (const QString& kv : env)
        e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(UNDALIS_FORMS_PROBE), args);
    QVERIFY(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString context = u"stdout:\n"_qs + out + u"\nstderr:\n"_qs + err;
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == exitCode, qPrintable(context));
    qsizetype from = 0;
    for (const QString& line : said) {
        const qsizetype at = out.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(line + u" missing or out of order\n"_qs + context));
        from = at + line.size();
    }
    for (const QString& line : notSaid)
        QVERIFY2(!out.contains(line), qPrintable(line + u" said\n"_qs + context));
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TstForms tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_forms.moc"
