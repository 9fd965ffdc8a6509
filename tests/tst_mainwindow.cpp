// The main window: its controls at start, the animation timer's states, the menu and keyboard,
// and frames that keep coming behind a modal dialog.
#include "Kolory.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr double kKrok = 0.31415;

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

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        TModelFal::odNowa();
        Application->CreateForm(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
    }

    void windowAndControlsAtStart() {
        QCOMPARE(Form1->Caption(), u"Undalis"_s);
        QCOMPARE(Form1->Client()->size(), QSize(632, 434));
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);

        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 1000);
        QVERIFY(!Form1->Timer1->Armed());
        for (TTrackBar* s : {Form1->suwak1, Form1->suwak2, Form1->suwak3}) {
            QCOMPARE(s->Position(), 0);
            QCOMPARE(s->Min(), 0);
            QCOMPARE(s->Max(), 10);
        }
        QCOMPARE(Form1->kierunek1->ItemIndex(), 0);
        QCOMPARE(Form1->opcje1->ItemIndex(), 4);
        QCOMPARE(Form1->kierunek1->Items(),
                 (QStringList{u"w jednym kierunku"_s, u"w kierunkach przeciwnych"_s}));
        QCOMPARE(Form1->opcje1->Items(), (QStringList{u"fala 1"_s, u"fala 2"_s, u"fale 1 i 2"_s,
                                                      u"fala 1 + 2"_s, u"wszystkie"_s}));
        // Nothing is drawn before the first tick: the plot has no picture of its own.
        QVERIFY(Form1->wykres1->Picture().Empty());
        QCOMPARE(Form1->wykres1->geometry(), QRect(240, 176, 360, 200));
        QCOMPARE(frames(), 0);
    }

    void focusStartsOnThePhaseSliderAndTabsInOrder() {
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QCOMPARE(QApplication::focusWidget(), Form1->suwak1);
        const QList<QWidget*> expected = {Form1->kierunek1->Button(0), Form1->suwak2, Form1->suwak3,
                                          Form1->opcje1->Button(4), Form1->suwak1};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void menuMnemonics_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QChar>("mnemonic");
        QTest::newRow("Start") << u"Start1"_s << QChar(u'S');
        QTest::newRow("Pauza") << u"Stop1"_s << QChar(u'P');
        QTest::newRow("Koniec") << u"Koniec1"_s << QChar(u'K');
        QTest::newRow("Pomoc: its P is taken") << u"Pomoc1"_s << QChar(u'O');
        QTest::newRow("Opis programu") << u"Opisprogramu1"_s << QChar(u'O');
        QTest::newRow("O programie: its O is taken") << u"Oprogramie1"_s << QChar(u'P');
    }
    void menuMnemonics() {
        QFETCH(QString, item);
        QFETCH(QChar, mnemonic);
        const std::map<QString, TMenuItem*> items = {{u"Start1"_s, Form1->Start1},
                                                     {u"Stop1"_s, Form1->Stop1},
                                                     {u"Koniec1"_s, Form1->Koniec1},
                                                     {u"Pomoc1"_s, Form1->Pomoc1},
                                                     {u"Opisprogramu1"_s, Form1->Opisprogramu1},
                                                     {u"Oprogramie1"_s, Form1->Oprogramie1}};
        QCOMPARE(items.at(item)->Mnemonic().toUpper(), mnemonic);
    }

    void altKeysStartAndPause() {
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_S, Qt::AltModifier);
        QVERIFY(Form1->Timer1->Enabled());
        QTest::keyClick(Form1, Qt::Key_P, Qt::AltModifier);
        QVERIFY(!Form1->Timer1->Enabled());
    }

    void startArmsTheFirstTickASecondLater() {
        Form1->Start1Click(nullptr);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 1000);
        QVERIFY(Form1->Timer1->Armed());
        QVERIFY(Form1->Timer1->RemainingTime() > 900);
        // Start again while the first tick is pending: the timer is not re-armed.
        QTest::qWait(300);
        Form1->Start1Click(nullptr);
        QVERIFY(Form1->Timer1->RemainingTime() < 800);
        QCOMPARE(frames(), 0);
    }

    void firstTickSwitchesTo30msBeforeItsFrame() {
        int intervalAtFirstFrame = -1;
        TCanvas& plot = Form1->wykres1->Canvas();
        auto repaint = plot.OnChange;
        plot.OnChange = [&] {
            if (intervalAtFirstFrame < 0)
                intervalAtFirstFrame = Form1->Timer1->Interval();
            if (repaint)
                repaint();
        };
        QElapsedTimer clock;
        clock.start();
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 1; }, 5000));
        // Generous: the first frame comes about a second after Start, never much sooner.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(intervalAtFirstFrame, 30);
        QCOMPARE(Form1->Timer1->Interval(), 30);
        QVERIFY(waitFor([] { return frames() >= 6; }, 3000));
    }

    void pauseBeforeTheFirstTickDropsIt() {
        Form1->Start1Click(nullptr);
        QTest::qWait(300);
        Form1->Stop1Click(nullptr);
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer1->Armed());
        QCOMPARE(Form1->Timer1->Interval(), 1000);
        QTest::qWait(1200);
        QCOMPARE(frames(), 0);
        QVERIFY(Form1->wykres1->Picture().Empty());
        // A later Start waits the whole second again.
        Form1->Start1Click(nullptr);
        QVERIFY(Form1->Timer1->RemainingTime() > 900);
    }

    void startWhileRunningDoesNotRestartThePeriod() {
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 2; }, 5000));
        const int seen = frames();
        QVERIFY(waitFor([&] { return frames() > seen; }, 1000));
        const int now = frames();
        busyWait(12);
        Form1->Start1Click(nullptr);
        // Re-arming would have put the next tick a full 30 ms away again.
        QVERIFY2(Form1->Timer1->RemainingTime() <= 20,
                 qPrintable(QString::number(Form1->Timer1->RemainingTime())));
        QCOMPARE(frames(), now);
    }

    void pauseAndStartContinueTheMotion() {
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 3; }, 5000));
        Form1->Stop1Click(nullptr);
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 30);
        const double tPaused = t;
        const auto picture = kolory(*Form1->wykres1->Picture().Bitmap());
        QTest::qWait(300);
        QCOMPARE(t, tPaused);
        // Pauza again changes nothing.
        Form1->Stop1Click(nullptr);
        QVERIFY(!Form1->Timer1->Armed());
        QCOMPARE(kolory(*Form1->wykres1->Picture().Bitmap()), picture);
        // Start: the next frame 30 ms later, from the same time phase.
        Form1->Start1Click(nullptr);
        QVERIFY(Form1->Timer1->RemainingTime() <= 30);
        QVERIFY(waitFor([&] { return t > tPaused; }, 1000));
        // Moving on from where it stood (a busy machine may already have drawn a frame more).
        QVERIFY(t > tPaused + kKrok - 1e-9 && t < tPaused + 3 * kKrok);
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

        TBitmap expected;
        expected.SetSize(360, 200);
        TModelFal::odNowa();
        const Nastawy n{faza, amplituda, czestotliwosc, kierunek, opcje};
        TModelFal::rysuj(n, expected.Canvas());
        TModelFal::rysuj(n, expected.Canvas());
        const TBitmap* shown = Form1->wykres1->Picture().Bitmap();
        QVERIFY(shown);
        QCOMPARE(shown->Width(), 360);
        QCOMPARE(shown->Height(), 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 360; ++x)
                QCOMPARE(shown->Pixel(x, y), expected.Pixel(x, y));
        // The plot shows its picture 1:1.
        const QImage onScreen = Form1->wykres1->grab().toImage();
        QCOMPARE(onScreen.size(), QSize(360, 200));
        QCOMPARE(onScreen.pixel(0, 100) & 0xFFFFFFu, expected.Pixel(0, 100));
    }

    void changesShowOnlyAtTheNextTick() {
        // Stopped: a slider moved by the keyboard changes nothing on screen.
        Form1->suwak1->setFocus();
        QTest::keyClick(Form1->suwak1, Qt::Key_Right);
        QCOMPARE(Form1->suwak1->Position(), 1);
        QVERIFY(Form1->wykres1->Picture().Empty());

        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 1; }, 5000));
        Form1->Stop1Click(nullptr);
        const std::set<TColor> before = kolory(*Form1->wykres1->Picture().Bitmap());
        QVERIFY(before.count(clBlue) && before.count(clGreen) && before.count(clRed));
        Form1->opcje1->SetItemIndex(3);
        QTest::qWait(100);
        QCOMPARE(kolory(*Form1->wykres1->Picture().Bitmap()), before);
        Form1->Start1Click(nullptr);
        const int seen = frames();
        QVERIFY(waitFor([&] { return frames() > seen; }, 1000));
        const std::set<TColor> after = kolory(*Form1->wykres1->Picture().Bitmap());
        QVERIFY(after.count(clRed) && !after.count(clBlue) && !after.count(clGreen));
    }

    void slidersStepByKeys_data() {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (int s = 1; s <= 3; ++s) {
            QTest::addRow("suwak%d right", s) << s << int(Qt::Key_Right) << 0 << 1;
            QTest::addRow("suwak%d left", s) << s << int(Qt::Key_Left) << 5 << 4;
            QTest::addRow("suwak%d page down", s) << s << int(Qt::Key_PageDown) << 0 << 2;
            QTest::addRow("suwak%d page up", s) << s << int(Qt::Key_PageUp) << 5 << 3;
            QTest::addRow("suwak%d stops at 10", s) << s << int(Qt::Key_PageDown) << 9 << 10;
            QTest::addRow("suwak%d stops at 0", s) << s << int(Qt::Key_Left) << 0 << 0;
        }
    }
    void slidersStepByKeys() {
        QFETCH(int, slider);
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        TTrackBar* s = slider == 1 ? Form1->suwak1 : slider == 2 ? Form1->suwak2 : Form1->suwak3;
        s->SetPosition(from);
        s->setFocus();
        QTest::keyClick(s, Qt::Key(key));
        QCOMPARE(s->Position(), to);
    }

    void framesKeepComingBehindADialog_data() {
        QTest::addColumn<bool>("about");
        QTest::newRow("O programie") << true;
        QTest::newRow("Opis programu") << false;
    }
    void framesKeepComingBehindADialog() {
        QFETCH(bool, about);
        Form1->Start1Click(nullptr);
        QVERIFY(waitFor([] { return frames() >= 1; }, 5000));
        int atOpen = -1, beforeClose = -1;
        QString caption;
        bool storedWhileOpen = false;
        QTimer::singleShot(50, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            storedWhileOpen = about ? form2 == dialog : form3 == dialog;
            atOpen = frames();
            QTimer::singleShot(600, [&, dialog] {
                beforeClose = frames();
                static_cast<QDialog*>(dialog)->done(mrOk);
            });
        });
        if (about)
            Form1->Oprogramie1Click(nullptr);
        else
            Form1->Opisprogramu1Click(nullptr);
        QCOMPARE(caption, about ? u"O programie"_s : u"Opis programu"_s);
        QVERIFY(storedWhileOpen);
        // About 20 frames in 600 ms; a generous floor still tells running from stopped.
        QVERIFY2(beforeClose - atOpen >= 5,
                 qPrintable(QStringLiteral("%1 -> %2").arg(atOpen).arg(beforeClose)));
        QVERIFY(form2 == nullptr && form3 == nullptr);
        QVERIFY(Form1->Timer1->Enabled());
        const int after = frames();
        QVERIFY(waitFor([&] { return frames() > after; }, 1000));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
