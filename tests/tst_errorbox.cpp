// The default error box: once it is closed, the keyboard is back with the window the user was
// working in, so its menu keys work without a click first.
#include "gui/Forms.h"
#include "gui/Menus.h"
#include "gui/Timer.h"
#include "gui/qt/QtBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// A system that has no timers left to give.
class RefusedTimer : public TTimer {
public:
    using TTimer::TTimer;

protected:
    bool ArmSystemTimer(int) override { return false; }
};

// A window with a menu like the program's: Start arms a timer the system refuses, the others
// leave their names in `log`.
class TimerForm : public TForm {
public:
    QStringList log;
    TMainMenu* MainMenu1;
    RefusedTimer* Timer1;

    TimerForm() : TForm(nullptr) {
        MainMenu1 = new TMainMenu(this);
        Define({.Caption = u"Fale", .ClientWidth = 300, .ClientHeight = 100});
        Timer1 = new RefusedTimer(this, {.Enabled = false, .OnTimer = [](TObject*) {
                                         }});
        new TMenuItem(MainMenu1, {.Caption = u"Start", .OnClick = [this](TObject*) {
                                      log << u"Start"_s;
                                      Timer1->SetEnabled(true);
                                  }});
        new TMenuItem(MainMenu1, {.Caption = u"Pauza", .OnClick = note(u"Pauza"_s)});
        new TMenuItem(MainMenu1, {.Caption = u"Koniec", .OnClick = note(u"Koniec"_s)});
        SetMenu(MainMenu1);
        Loaded();
    }

private:
    TNotifyEvent note(const QString& what) {
        return [this, what](TObject*) {
            log << what;
        };
    }
};

// Types Alt+letter where the keyboard goes: into the window that has the input focus, as the
// platform would deliver a key press.
bool altKey(char letter) {
    QWindow* target = QGuiApplication::focusWindow();
    if (!target)
        return false;
    QTest::keyClick(target, Qt::Key(letter), Qt::AltModifier);
    return true;
}

} // namespace

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void keyboardReturnsToWindowAfterBox() {
        TimerForm f;
        QWidget* const window = QtWidget(&f);
        f.Show();
        QVERIFY(QTest::qWaitForWindowActive(window));

        // The user reads the box and presses Enter on it.
        QString shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        closer.start(50);

        QVERIFY2(altKey('S'), "no window has the keyboard at the start");
        closer.stop();
        QCOMPARE(f.log, QStringList{u"Start"_s});
        QCOMPARE(shown, u"Not enough timers available"_s);
        QVERIFY(!QApplication::activeModalWidget());

        // At once: no click, no waiting for a window manager.
        QCOMPARE(QApplication::activeWindow(), window);
        QVERIFY2(altKey('P'), "the keyboard went nowhere after the box closed");
        QVERIFY2(altKey('K'), "the keyboard went nowhere after Pauza");
        QCOMPARE(f.log, (QStringList{u"Start"_s, u"Pauza"_s, u"Koniec"_s}));
    }
};

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
