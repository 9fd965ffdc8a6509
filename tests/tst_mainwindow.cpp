// The main window: its state at start, the animation timer's states, the menu's keys, and frames
// that keep coming behind a modal dialog.
//
// Times are bounded generously and mostly by order: the tests must hold on a busy machine and
// under the sanitizers. Where no tick may come in between, the test blocks without handling
// events rather than relying on a short wait.
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Wykres.h"
#include "gui/qt/QtBackend.h"
#include "gui/qt/QtControls.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <set>

using namespace Qt::StringLiterals;
using namespace symulacja;

namespace {

constexpr double kKrok = 0.31415;

// The main window as Qt shows it.
QWidget* window() {
    return QtWidget(Form1);
}

int frames() {
    return qRound(t / kKrok);
}

// Waits, handling events, until `done` holds or `ms` pass.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Blocks without handling events, so that no tick can come in between.
void busyWait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
    }
}

// Presses Start and says whether that armed a tick one whole `period` away: no more than the
// period, and no less than the period minus the time from the press to reading the timer.
bool startArmsAfresh(int period) {
    QElapsedTimer clock;
    clock.start();
    Form1->Start1Click(nullptr);
    const int remaining = Form1->Timer1->RemainingTime();
    const qint64 took = clock.elapsed();
    const bool fresh =
        Form1->Timer1->Armed() && remaining <= period && remaining >= period - took - 2;
    if (!fresh)
        qWarning("remaining %d ms of %d, %lld ms after the press", remaining, period, took);
    return fresh;
}

// Once a modal dialog is up, runs `inside` on it and closes it; gives up after about five
// seconds without one.
void whenModal(const std::function<void(QDialog*)>& inside, int tries = 500) {
    QTimer::singleShot(10, [inside, tries] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0)
                whenModal(inside, tries - 1);
            return;
        }
        inside(dialog);
        dialog->done(mrOk);
    });
}

// The time phase and the timer's interval as the first frame from now on reaches the plot.
class FirstFrame {
public:
    FirstFrame() : plot_(Form1->wykres1->Canvas()), repaint_(plot_.OnChange) {
        plot_.OnChange = [this] {
            if (interval < 0) {
                time = t;
                interval = Form1->Timer1->Interval();
            }
            if (repaint_)
                repaint_();
        };
    }
    ~FirstFrame() { plot_.OnChange = repaint_; }
    FirstFrame(const FirstFrame&) = delete;
    FirstFrame& operator=(const FirstFrame&) = delete;

    double time = -1;
    int interval = -1;

private:
    TCanvas& plot_;
    std::function<void()> repaint_;
};

// Pixels in which the plot differs from `count` frames of the model drawn from program start
// with the settings `n`; -1 when the plot shows no picture of that size.
int differingFromModel(const Nastawy& n, int count) {
    Wykres expected;
    klatki(expected, n, count);
    const TBitmap* shown = Form1->wykres1->Bitmap();
    if (!shown || shown->Width() != expected.obraz.Width() ||
        shown->Height() != expected.obraz.Height())
        return -1;
    int differing = 0;
    for (int y = 0; y < shown->Height(); ++y)
        for (int x = 0; x < shown->Width(); ++x)
            differing += shown->Pixel(x, y) != expected.obraz.Pixel(x, y);
    return differing;
}

// The dialog variable a help command fills while its dialog is open.
using Which = QWidget* (*)();
QWidget* opisProgramu() {
    return QtWidget(form3);
}
QWidget* oProgramie() {
    return QtWidget(form2);
}
using Command = void (TForm1::*)(TObject*);

} // namespace

Q_DECLARE_METATYPE(Which)
Q_DECLARE_METATYPE(Command)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        TModelFal::odNowa();
        Application->CreateForm(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
    }

    void stateAtStart() {
        // A fixed window, with the controls' area below the menu bar.
        const QWidget* client = QtWidget(Form1->Client());
        QCOMPARE(client->size(), QSize(632, 434));
        QVERIFY(client->y() > 0);
        QCOMPARE(client->geometry().bottom(), window()->height() - 1);
        QCOMPARE(window()->minimumSize(), window()->size());
        QCOMPARE(window()->maximumSize(), window()->size());
        QVERIFY(!(window()->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window()->windowFlags() & Qt::WindowMinimizeButtonHint);

        // Stopped, with nothing drawn: the plot has no picture of its own before the first tick.
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer1->Armed());
        QCOMPARE(Form1->Timer1->Interval(), 1000);
        QVERIFY((Form1->wykres1->Bitmap() == nullptr));
        QCOMPARE(frames(), 0);

        // The controls as a frame reads them: sliders at the left, same direction, all curves.
        Form1->rysuj();
        QCOMPARE(differingFromModel(
                     {.suwak1 = 0, .suwak2 = 0, .suwak3 = 0, .kierunek = 0, .opcje = 4}, 1),
                 0);
    }

    void focusStartsOnThePhaseSliderAndTabsInOrder() {
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QCOMPARE(QApplication::focusWidget(), QtWidget(Form1->suwak1));
        const QList<QWidget*> expected = {QtWidget<QtRadioGroup>(Form1->kierunek1)->Button(0),
                                          QtWidget(Form1->suwak2), QtWidget(Form1->suwak3),
                                          QtWidget<QtRadioGroup>(Form1->opcje1)->Button(4),
                                          QtWidget(Form1->suwak1)};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The menu as a user drives it: Alt and a letter on the bar, then a plain letter in the
    // drop-down. (Alt+K ends the process; the end-to-end test presses it.)
    void menuKeys_data() {
        QTest::addColumn<int>("barKey");
        QTest::addColumn<int>("dropDownKey"); // 0: none
        QTest::addColumn<bool>("runningBefore");
        QTest::addColumn<bool>("runningAfter");
        QTest::addColumn<Which>("opens");
        QTest::newRow("Alt+S: Start") << int(Qt::Key_S) << 0 << false << true << Which{};
        QTest::newRow("Alt+P: Pauza") << int(Qt::Key_P) << 0 << true << false << Which{};
        QTest::newRow("Alt+O, O: Opis programu")
            << int(Qt::Key_O) << int(Qt::Key_O) << false << false << &opisProgramu;
        QTest::newRow("Alt+O, P: O programie")
            << int(Qt::Key_O) << int(Qt::Key_P) << false << false << &oProgramie;
    }
    void menuKeys() {
        QFETCH(int, barKey);
        QFETCH(int, dropDownKey);
        QFETCH(bool, runningBefore);
        QFETCH(bool, runningAfter);
        QFETCH(Which, opens);
        QVERIFY(QTest::qWaitForWindowActive(window()));
        if (runningBefore)
            Form1->Start1Click(nullptr);
        bool opened = false;
        if (opens)
            whenModal([&](QDialog* dialog) { opened = dialog == opens(); });

        QTest::keyClick(window(), Qt::Key(barKey), Qt::AltModifier);
        if (dropDownKey) {
            QWidget* dropDown = QApplication::activePopupWidget();
            QVERIFY2(dropDown, "no drop-down open");
            QTest::keyClick(dropDown, Qt::Key(dropDownKey));
        }

        QCOMPARE(opened, bool(opens));
        QCOMPARE(Form1->Timer1->Enabled(), runningAfter);
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    }

    void startArmsTheFirstTickASecondLater() {
        QVERIFY(startArmsAfresh(1000));
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 1000);
        // Start again while the first tick is pending: the timer is not re-armed, which would
        // put the tick a whole second away again.
        busyWait(300);
        const int before = Form1->Timer1->RemainingTime();
        Form1->Start1Click(nullptr);
        QVERIFY2(
            Form1->Timer1->RemainingTime() <= before,
            qPrintable(u"%1 ms, then %2 ms"_s.arg(before).arg(Form1->Timer1->RemainingTime())));
        QCOMPARE(frames(), 0);
    }

    void firstTickSwitchesTo30msBeforeItsFrame() {
        const FirstFrame first;
        QElapsedTimer clock;
        clock.start();
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 1; }, 10000));
        // About a second after Start, never much sooner; the upper bound is only a timeout.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(first.interval, 30);
        QCOMPARE(Form1->Timer1->Interval(), 30);
        QVERIFY(Form1->Timer1->Armed());
        QVERIFY(Form1->Timer1->RemainingTime() <= 30);
        // Later frames keep coming.
        QVERIFY(waitFor([] { return frames() >= 4; }, 10000));
    }

    void pauseBeforeTheFirstTickDropsIt() {
        Form1->Start1Click(nullptr);
        busyWait(300);
        Form1->Stop1Click(nullptr);
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer1->Armed());
        QCOMPARE(Form1->Timer1->Interval(), 1000);
        QTest::qWait(1200);
        QCOMPARE(frames(), 0);
        QVERIFY((Form1->wykres1->Bitmap() == nullptr));
        // A later Start waits the whole second again.
        QVERIFY(startArmsAfresh(1000));
    }

    void startWhileRunningDoesNotRestartThePeriod() {
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 2; }, 10000));
        const int seen = frames();
        QVERIFY(waitFor([&] { return frames() > seen; }, 10000));
        const int now = frames();
        // Some of the period has passed for sure; re-arming would put the tick 30 ms away again.
        busyWait(12);
        const int before = Form1->Timer1->RemainingTime();
        QVERIFY(before < 30);
        Form1->Start1Click(nullptr);
        QVERIFY2(
            Form1->Timer1->RemainingTime() <= before,
            qPrintable(u"%1 ms, then %2 ms"_s.arg(before).arg(Form1->Timer1->RemainingTime())));
        QCOMPARE(frames(), now);
    }

    void pauseAndStartContinueTheMotion() {
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 3; }, 10000));
        Form1->Stop1Click(nullptr);
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 30);
        const double tPaused = t;
        const auto picture = kolory(*Form1->wykres1->Bitmap());
        QTest::qWait(300);
        QCOMPARE(t, tPaused);
        // Pauza again changes nothing.
        Form1->Stop1Click(nullptr);
        QVERIFY(!Form1->Timer1->Armed());
        QCOMPARE(kolory(*Form1->wykres1->Bitmap()), picture);
        // Start: the next frame a period later, one step on from where the motion stood.
        const FirstFrame next;
        QVERIFY(startArmsAfresh(30));
        QVERIFY(waitFor([&] { return next.interval >= 0; }, 10000));
        QVERIFY2(std::abs(next.time - (tPaused + kKrok)) < 1e-9,
                 qPrintable(u"%1 after %2"_s.arg(next.time).arg(tPaused)));
    }

    void framesReadTheControlsAfresh_data() {
        QTest::addColumn<int>("faza");
        QTest::addColumn<int>("amplituda");
        QTest::addColumn<int>("czestotliwosc");
        QTest::addColumn<int>("kierunek");
        QTest::addColumn<int>("opcje");
        QTest::newRow("each slider different") << 2 << 7 << 9 << 0 << 4;
        QTest::newRow("opposite, sum only") << 9 << 3 << 1 << 1 << 3;
        QTest::newRow("wave 2 only") << 0 << 10 << 5 << 1 << 1;
    }
    void framesReadTheControlsAfresh() {
        QFETCH(int, faza);
        QFETCH(int, amplituda);
        QFETCH(int, czestotliwosc);
        QFETCH(int, kierunek);
        QFETCH(int, opcje);
        Form1->suwak1->SetPosition(faza);
        Form1->suwak2->SetPosition(amplituda);
        Form1->suwak3->SetPosition(czestotliwosc);
        Form1->kierunek1->SetItemIndex(kierunek);
        Form1->opcje1->SetItemIndex(opcje);
        Form1->rysuj();
        Form1->rysuj();
        QCOMPARE(differingFromModel({faza, amplituda, czestotliwosc, kierunek, opcje}, 2), 0);
        // The plot shows its picture 1:1.
        const QImage onScreen = QtWidget(Form1->wykres1)->grab().toImage();
        QCOMPARE(onScreen.size(), QSize(360, 200));
        const TBitmap* shown = Form1->wykres1->Bitmap();
        for (QPoint p : {QPoint(0, 100), QPoint(180, 50), QPoint(359, 199)})
            QCOMPARE(onScreen.pixel(p) & 0xFFFFFFu, shown->Pixel(p.x(), p.y()));
    }

    void changesShowOnlyAtTheNextTick() {
        // Stopped: a slider moved by the keyboard changes nothing on screen.
        QtWidget(Form1->suwak1)->setFocus();
        QTest::keyClick(QtWidget(Form1->suwak1), Qt::Key_Right);
        QCOMPARE(Form1->suwak1->Position(), 1);
        QVERIFY((Form1->wykres1->Bitmap() == nullptr));

        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 1; }, 10000));
        Form1->Stop1Click(nullptr);
        const std::set<TColor> before = kolory(*Form1->wykres1->Bitmap());
        QVERIFY(before.count(clBlue) && before.count(clGreen) && before.count(clRed));
        Form1->opcje1->SetItemIndex(3);
        QTest::qWait(100);
        QCOMPARE(kolory(*Form1->wykres1->Bitmap()), before);
        Form1->Start1Click(nullptr);
        const int seen = frames();
        QVERIFY(waitFor([&] { return frames() > seen; }, 10000));
        const std::set<TColor> after = kolory(*Form1->wykres1->Bitmap());
        QVERIFY(after.count(clRed) && !after.count(clBlue) && !after.count(clGreen));
    }

    void framesKeepComingBehindADialog_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Which>("dialog");
        QTest::newRow("O programie") << &TForm1::Oprogramie1Click << &oProgramie;
        QTest::newRow("Opis programu") << &TForm1::Opisprogramu1Click << &opisProgramu;
    }
    void framesKeepComingBehindADialog() {
        QFETCH(Command, command);
        QFETCH(Which, dialog);
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 1; }, 10000));
        bool storedWhileOpen = false;
        int atOpen = -1, beforeClose = -1;
        whenModal([&](QDialog* open) {
            storedWhileOpen = open == dialog();
            atOpen = frames();
            waitFor([&] { return frames() >= atOpen + 3; }, 10000);
            beforeClose = frames();
        });
        (Form1->*command)(nullptr);
        QVERIFY(storedWhileOpen);
        QVERIFY2(beforeClose >= atOpen + 3, qPrintable(u"%1 -> %2"_s.arg(atOpen).arg(beforeClose)));
        // Closed and gone, and the animation runs on.
        QVERIFY(form2 == nullptr && form3 == nullptr);
        QVERIFY(Form1->Timer1->Enabled());
        const int after = frames();
        QVERIFY(waitFor([&] { return frames() > after; }, 10000));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
