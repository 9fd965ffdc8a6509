// The timer: when it is armed, what a write changes, ticks in time, errors in its handler.
#include "gui/Forms.h"
#include "gui/Timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// A timer whose system can be told to refuse it, and which counts how often it was armed.
class ProbeTimer : public TTimer {
public:
    using TTimer::TTimer;
    bool refuse = false;
    int arms = 0;
    int lastArmed = -1;

protected:
    bool ArmSystemTimer(int ms) override {
        ++arms;
        lastArmed = ms;
        return refuse ? false : TTimer::ArmSystemTimer(ms);
    }
};

const TNotifyEvent kIgnore = [](TObject*) {
};

// Busy without handling events, as a long handler would be.
void busy(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

} // namespace

class TstTimer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void arming_data();
    void arming();
    void sameValueKeepsPendingTick();
    void newIntervalWaitsFullPeriod();
    void reEnableWaitsFullPeriod();
    void disableDropsPendingTick();
    void refusal();
    void refusalOnIntervalChange();
    void negativeIntervalRejected();
    void throwingHandlerIsReportedAndTicksGoOn();
    void firstTickAfterOneSecond();
    void shortTicksKeepComing();
    void periodCountedTickToTick();
    void missedTicksComeOnce();
    void ticksDuringModalLoop();

private:
    QStringList reported_;
    TExceptionReporter previous_;
};

void TstTimer::init() {
    reported_.clear();
    previous_ = TApplication::SetExceptionReporter(
        [this](const std::exception& e) { reported_.append(QString::fromUtf8(e.what())); });
}

void TstTimer::cleanup() {
    TApplication::SetExceptionReporter(previous_);
}

// Each step writes one property: "E1"/"E0" Enabled, "I<n>" Interval, "H1"/"H0" a handler or
// none. `arms` counts the times the timer asked the system for ticks during the steps.
void TstTimer::arming_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<int>("arms");
    QTest::addColumn<int>("lastArmed");

    using L = QStringList;
    QTest::newRow("defaults with handler") << true << 1000 << true << L{} << true << 0 << -1;
    QTest::newRow("no handler") << true << 1000 << false << L{} << false << 0 << -1;
    QTest::newRow("interval 0") << true << 0 << true << L{} << false << 0 << -1;
    QTest::newRow("disabled") << false << 1000 << true << L{} << false << 0 << -1;
    QTest::newRow("enable") << false << 1000 << true << L{"E1"} << true << 1 << 1000;
    QTest::newRow("enable twice") << false << 1000 << true << L{"E1", "E1"} << true << 1 << 1000;
    QTest::newRow("disable twice") << false << 1000 << true << L{"E0", "E0"} << false << 0 << -1;
    QTest::newRow("same interval") << true << 30 << true << L{"I30", "I30"} << true << 0 << -1;
    QTest::newRow("new interval") << true << 1000 << true << L{"I30"} << true << 1 << 30;
    QTest::newRow("new interval, then same")
        << true << 1000 << true << L{"I30", "I30", "I30"} << true << 1 << 30;
    QTest::newRow("interval while disabled")
        << false << 1000 << true << L{"I30"} << false << 0 << -1;
    QTest::newRow("enable after interval")
        << false << 1000 << true << L{"I30", "E1"} << true << 1 << 30;
    QTest::newRow("interval to 0") << true << 1000 << true << L{"I0"} << false << 0 << -1;
    QTest::newRow("interval back from 0") << true << 0 << true << L{"I30"} << true << 1 << 30;
    QTest::newRow("pause and start") << true << 30 << true << L{"E0", "E1"} << true << 1 << 30;
    QTest::newRow("handler added") << true << 1000 << false << L{"H1"} << true << 1 << 1000;
    QTest::newRow("handler replaced") << true << 1000 << true << L{"H1"} << true << 0 << -1;
    QTest::newRow("handler removed") << true << 1000 << true << L{"H0"} << false << 0 << -1;
    QTest::newRow("handler added while disabled")
        << false << 1000 << false << L{"H1"} << false << 0 << -1;
}

void TstTimer::arming() {
    QFETCH(bool, enabled);
    QFETCH(int, interval);
    QFETCH(bool, handler);
    QFETCH(QStringList, steps);
    QFETCH(bool, armed);
    QFETCH(int, arms);
    QFETCH(int, lastArmed);

    ProbeTimer timer(
        nullptr,
        {.Enabled = enabled, .Interval = interval, .OnTimer = handler ? kIgnore : TNotifyEvent{}});
    for (const QString& step : steps) {
        const int value = step.mid(1).toInt();
        if (step[0] == u'E')
            timer.SetEnabled(value != 0);
        else if (step[0] == u'I')
            timer.SetInterval(value);
        else
            timer.SetOnTimer(value ? kIgnore : TNotifyEvent{});
    }
    QCOMPARE(timer.Armed(), armed);
    QCOMPARE(timer.arms, arms);
    QCOMPARE(timer.lastArmed, lastArmed);
    if (armed)
        QVERIFY(timer.RemainingTime() >= 0 && timer.RemainingTime() <= timer.Interval());
    else
        QCOMPARE(timer.RemainingTime(), -1);
}

void TstTimer::sameValueKeepsPendingTick() {
    TTimer timer(nullptr, {.Interval = 1000, .OnTimer = kIgnore});
    QThread::msleep(250);
    timer.SetInterval(1000);
    timer.SetEnabled(true);
    // Re-armed, the tick would again be a whole second away.
    QVERIFY2(timer.RemainingTime() <= 800, qPrintable(QString::number(timer.RemainingTime())));
}

void TstTimer::newIntervalWaitsFullPeriod() {
    TTimer timer(nullptr, {.Interval = 1000, .OnTimer = kIgnore});
    QThread::msleep(250);
    timer.SetInterval(5000);
    QVERIFY2(timer.RemainingTime() > 4800, qPrintable(QString::number(timer.RemainingTime())));
}

void TstTimer::reEnableWaitsFullPeriod() {
    TTimer timer(nullptr, {.Interval = 1000, .OnTimer = kIgnore});
    QThread::msleep(250);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    QVERIFY2(timer.RemainingTime() > 900, qPrintable(QString::number(timer.RemainingTime())));
}

void TstTimer::disableDropsPendingTick() {
    int ticks = 0;
    TTimer timer(nullptr, {.Interval = 100, .OnTimer = [&](TObject*) {
                               ++ticks;
                           }});
    QThread::msleep(150); // the tick is overdue but not yet delivered
    timer.SetEnabled(false);
    QTest::qWait(300);
    QCOMPARE(ticks, 0);
    QVERIFY(!timer.Armed());
}

void TstTimer::refusal() {
    ProbeTimer timer(nullptr, {.Enabled = false, .Interval = 1000, .OnTimer = kIgnore});
    timer.refuse = true;
    try {
        timer.SetEnabled(true);
        QFAIL("no error when the system refused the timer");
    } catch (const EOutOfResources& e) {
        QCOMPARE(QString::fromStdString(e.Message()), u"Not enough timers available"_qs);
    }
    QVERIFY(timer.Enabled());
    QVERIFY(!timer.Armed());

    // Enabled already: nothing is tried.
    timer.refuse = false;
    timer.SetEnabled(true);
    QCOMPARE(timer.arms, 1);
    QVERIFY(!timer.Armed());

    timer.SetEnabled(false);
    timer.SetEnabled(true);
    QCOMPARE(timer.arms, 2);
    QVERIFY(timer.Armed());
}

void TstTimer::refusalOnIntervalChange() {
    ProbeTimer timer(nullptr, {.Enabled = false, .Interval = 1000, .OnTimer = kIgnore});
    timer.SetEnabled(true);
    timer.refuse = true;
    QVERIFY_THROWS_EXCEPTION(EOutOfResources, timer.SetInterval(30));
    QCOMPARE(timer.Interval(), 30);
    QVERIFY(timer.Enabled());
    QVERIFY(!timer.Armed());
    // The same value again changes nothing, so nothing is tried.
    timer.SetInterval(30);
    QCOMPARE(timer.arms, 2);
}

void TstTimer::negativeIntervalRejected() {
    TTimer timer(nullptr, {.Interval = 1000, .OnTimer = kIgnore});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, timer.SetInterval(-1));
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(timer.Armed());
}

void TstTimer::throwingHandlerIsReportedAndTicksGoOn() {
    int ticks = 0;
    TTimer timer(nullptr, {.Interval = 20, .OnTimer = [&](TObject* sender) {
                               ++ticks;
                               QVERIFY(sender != nullptr);
                               throw Exception("frame failed " + std::to_string(ticks));
                           }});
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
    QVERIFY(reported_.size() >= 3);
    QCOMPARE(reported_.first(), u"frame failed 1"_qs);
    QVERIFY(timer.Armed());
}

void TstTimer::firstTickAfterOneSecond() {
    QElapsedTimer clock;
    qint64 at = -1;
    ProbeTimer timer(nullptr, {.Enabled = false, .OnTimer = [&](TObject*) {
                                   if (at < 0)
                                       at = clock.elapsed();
                               }});
    clock.start();
    timer.SetEnabled(true);
    QCOMPARE(timer.lastArmed, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(at >= 0, 5000);
    QVERIFY2(at >= 900, qPrintable(QString::number(at)));
}

void TstTimer::shortTicksKeepComing() {
    int ticks = 0;
    TTimer timer(nullptr, {.Interval = 30, .OnTimer = [&](TObject*) {
                               ++ticks;
                           }});
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 10000);
    QVERIFY(timer.Armed());
}

void TstTimer::periodCountedTickToTick() {
    // Each tick keeps the thread busy for most of the period. Counted from tick to tick, ten
    // periods take 500 ms; counted from the end of one handler to the next tick they would take
    // 850 ms. A real event loop runs meanwhile: QTest's waiting sleeps between its rounds.
    QEventLoop loop;
    QElapsedTimer clock;
    int ticks = 0;
    qint64 first = 0;
    qint64 eleventh = 0;
    TTimer timer(nullptr, {.Interval = 50, .OnTimer = [&](TObject*) {
                               ++ticks;
                               if (ticks == 1)
                                   first = clock.elapsed();
                               if (ticks == 11) {
                                   eleventh = clock.elapsed();
                                   loop.quit();
                               }
                               busy(35);
                           }});
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    clock.start();
    loop.exec();
    QCOMPARE(ticks, 11);
    const qint64 tenPeriods = eleventh - first;
    QVERIFY2(tenPeriods >= 480 && tenPeriods < 700, qPrintable(QString::number(tenPeriods)));
}

void TstTimer::missedTicksComeOnce() {
    int ticks = 0;
    TTimer timer(nullptr, {.Interval = 100, .OnTimer = [&](TObject*) {
                               ++ticks;
                           }});
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 5000);
    ticks = 0;
    QThread::msleep(550); // more than five periods pass without the thread looking at events
    QTest::qWait(50);
    QCOMPARE(ticks, 1);
}

void TstTimer::ticksDuringModalLoop() {
    auto dialog = std::make_unique<TForm>(nullptr);
    dialog->Define({.Caption = u"modal"_qs, .ClientWidth = 100, .ClientHeight = 50});
    int ticks = 0;
    bool allInsideModal = true;
    TTimer timer(nullptr, {.Interval = 30, .OnTimer = [&](TObject*) {
                               allInsideModal = allInsideModal && dialog->isVisible() &&
                                                QApplication::activeModalWidget() == dialog.get();
                               if (++ticks == 10)
                                   dialog->done(mrOk);
                           }});
    // Closes the dialog should the ticks stop coming, so that the test cannot hang.
    QTimer::singleShot(10000, dialog.get(), [&] { dialog->done(mrCancel); });
    QCOMPARE(dialog->ShowModal(), mrOk);
    QCOMPARE(ticks, 10);
    QVERIFY(allInsideModal);
}

QTEST_MAIN(TstTimer)
#include "tst_timer.moc"
