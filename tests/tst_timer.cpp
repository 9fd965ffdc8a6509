// The timer: when it is armed, what a write changes, ticks in time, errors in its handler.
#include "RecordedErrors.h"
#include "gui/Forms.h"
#include "gui/Timer.h"
#include "gui/qt/QtBackend.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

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

// What a test row writes to a timer, in order.
using Writes = std::function<void(TTimer&)>;

Writes enable(bool on) {
    return [on](TTimer& t) {
        t.SetEnabled(on);
    };
}

Writes interval(int ms) {
    return [ms](TTimer& t) {
        t.SetInterval(ms);
    };
}

Writes inOrder(std::initializer_list<Writes> writes) {
    return [all = std::vector<Writes>(writes)](TTimer& t) {
        for (const Writes& w : all)
            w(t);
    };
}

} // namespace

Q_DECLARE_METATYPE(Writes)

class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void init() { errors_.emplace(); }
    void cleanup() { errors_.reset(); }

    void arming_data();
    void arming();
    void pendingTick_data();
    void pendingTick();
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
    std::optional<RecordedErrors> errors_;
};

// `arms` counts the times the timer asked the system for ticks during the writes.
void TestTimer::arming_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<int>("arms");
    QTest::addColumn<int>("lastArmed");

    const Writes none = inOrder({});
    QTest::newRow("defaults with handler") << true << 1000 << true << none << true << 0 << -1;
    QTest::newRow("no handler") << true << 1000 << false << none << false << 0 << -1;
    QTest::newRow("interval 0") << true << 0 << true << none << false << 0 << -1;
    QTest::newRow("disabled") << false << 1000 << true << none << false << 0 << -1;
    QTest::newRow("enable") << false << 1000 << true << enable(true) << true << 1 << 1000;
    QTest::newRow("enable twice") << false << 1000 << true << inOrder({enable(true), enable(true)})
                                  << true << 1 << 1000;
    QTest::newRow("enable without handler")
        << false << 1000 << false << enable(true) << false << 0 << -1;
    QTest::newRow("disable twice")
        << false << 1000 << true << inOrder({enable(false), enable(false)}) << false << 0 << -1;
    QTest::newRow("same interval")
        << true << 30 << true << inOrder({interval(30), interval(30)}) << true << 0 << -1;
    QTest::newRow("new interval") << true << 1000 << true << interval(30) << true << 1 << 30;
    QTest::newRow("new interval, then the same again")
        << true << 1000 << true << inOrder({interval(30), interval(30), interval(30)}) << true << 1
        << 30;
    QTest::newRow("interval while disabled")
        << false << 1000 << true << interval(30) << false << 0 << -1;
    QTest::newRow("enable after interval")
        << false << 1000 << true << inOrder({interval(30), enable(true)}) << true << 1 << 30;
    QTest::newRow("interval to 0") << true << 1000 << true << interval(0) << false << 0 << -1;
    QTest::newRow("interval back from 0") << true << 0 << true << interval(30) << true << 1 << 30;
    QTest::newRow("pause and start")
        << true << 30 << true << inOrder({enable(false), enable(true)}) << true << 1 << 30;
}

void TestTimer::arming() {
    QFETCH(bool, enabled);
    QFETCH(int, interval);
    QFETCH(bool, handler);
    QFETCH(Writes, writes);
    QFETCH(bool, armed);
    QFETCH(int, arms);
    QFETCH(int, lastArmed);

    ProbeTimer timer(
        nullptr,
        {.Enabled = enabled, .Interval = interval, .OnTimer = handler ? kIgnore : TNotifyEvent{}});
    writes(timer);
    QCOMPARE(timer.Armed(), armed);
    QCOMPARE(timer.arms, arms);
    QCOMPARE(timer.lastArmed, lastArmed);
    if (armed)
        QVERIFY(timer.RemainingTime() >= 0 && timer.RemainingTime() <= timer.Interval());
    else
        QCOMPARE(timer.RemainingTime(), -1);
}

// A 2 s tick pending for 0.6 s, then the writes: a tick kept is at most 1.4 s away, one armed
// afresh a whole new period less a generous allowance for a slow machine.
void TestTimer::pendingTick_data() {
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<bool>("armedAfresh");
    QTest::newRow("the same values") << inOrder({interval(2000), enable(true)}) << false;
    QTest::newRow("new interval") << interval(5000) << true;
    QTest::newRow("pause and start") << inOrder({enable(false), enable(true)}) << true;
}

void TestTimer::pendingTick() {
    QFETCH(Writes, writes);
    QFETCH(bool, armedAfresh);
    TTimer timer(nullptr, {.Interval = 2000, .OnTimer = kIgnore});
    QThread::msleep(600);
    writes(timer);
    const int left = timer.RemainingTime();
    if (armedAfresh)
        QVERIFY2(left > timer.Interval() - 400, qPrintable(QString::number(left)));
    else
        QVERIFY2(left >= 0 && left <= 1400, qPrintable(QString::number(left)));
}

void TestTimer::disableDropsPendingTick() {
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

void TestTimer::refusal() {
    ProbeTimer timer(nullptr, {.Enabled = false, .Interval = 1000, .OnTimer = kIgnore});
    timer.refuse = true;
    try {
        timer.SetEnabled(true);
        QFAIL("no error when the system refused the timer");
    } catch (const EOutOfResources& e) {
        QCOMPARE(QString::fromStdString(e.Message()), u"Not enough timers available"_s);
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

void TestTimer::refusalOnIntervalChange() {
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

void TestTimer::negativeIntervalRejected() {
    TTimer timer(nullptr, {.Interval = 1000, .OnTimer = kIgnore});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, timer.SetInterval(-1));
    QCOMPARE(timer.Interval(), 1000);
    QVERIFY(timer.Armed());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TTimer(nullptr, {.Interval = -1}));
}

void TestTimer::throwingHandlerIsReportedAndTicksGoOn() {
    int ticks = 0;
    TTimer timer(nullptr, {.Interval = 20, .OnTimer = [&](TObject* sender) {
                               ++ticks;
                               QVERIFY(sender != nullptr);
                               throw Exception("frame failed " + std::to_string(ticks));
                           }});
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 10000);
    QVERIFY(errors_->Texts().size() >= 3);
    QCOMPARE(errors_->Texts().first(), u"frame failed 1"_s);
    QVERIFY(timer.Armed());
}

void TestTimer::firstTickAfterOneSecond() {
    QElapsedTimer clock;
    qint64 at = -1;
    ProbeTimer timer(nullptr, {.Enabled = false, .OnTimer = [&](TObject*) {
                                   if (at < 0)
                                       at = clock.elapsed();
                               }});
    clock.start();
    timer.SetEnabled(true);
    QCOMPARE(timer.lastArmed, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(at >= 0, 10000);
    // Never early; late only by what a busy machine can add.
    QVERIFY2(at >= 900 && at < 3000, qPrintable(QString::number(at)));
}

void TestTimer::shortTicksKeepComing() {
    // Read from the timer's own state rather than from gaps between ticks, which a busy machine
    // stretches and squeezes: at every tick the next one is pending at most a period away, and
    // there are never more ticks than periods gone by.
    QElapsedTimer clock;
    int ticks = 0;
    bool nextPending = true;
    TTimer timer(nullptr, {.Interval = 30, .OnTimer = [&](TObject* sender) {
                               ++ticks;
                               const auto* t = static_cast<TTimer*>(sender);
                               const int left = t->RemainingTime();
                               nextPending =
                                   nextPending && t->Armed() && left >= 0 && left <= t->Interval();
                           }});
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 10000);
    const qint64 elapsed = clock.elapsed();
    QVERIFY(nextPending);
    QVERIFY2(ticks <= elapsed / 30 + 1, qPrintable(u"%1 ticks in %2 ms"_s.arg(ticks).arg(elapsed)));
}

void TestTimer::periodCountedTickToTick() {
    // Each tick keeps the thread busy for 35 ms of its 50. Counted from tick to tick, the next
    // tick is at most 15 ms away once the handler has returned; counted from the handler's end it
    // would be a whole period away. Lateness only shortens what is left, so a busy machine cannot
    // break the bound.
    int ticks = 0;
    int mostLeft = -1;
    TTimer timer(nullptr, {.Interval = 50, .OnTimer = [&](TObject* sender) {
                               busy(35);
                               ++ticks;
                               auto* t = static_cast<TTimer*>(sender);
                               QTimer::singleShot(0, qApp, [&mostLeft, t] {
                                   mostLeft = std::max(mostLeft, t->RemainingTime());
                               });
                           }});
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 10000);
    QVERIFY2(mostLeft >= 0 && mostLeft <= 16, qPrintable(QString::number(mostLeft)));
}

void TestTimer::missedTicksComeOnce() {
    int ticks = 0;
    TTimer timer(nullptr, {.Interval = 200, .OnTimer = [&](TObject*) {
                               ++ticks;
                           }});
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, 10000);
    ticks = 0;
    QThread::msleep(1100); // five periods pass without the thread looking at events
    QTest::qWait(50);
    QCOMPARE(ticks, 1);
    QVERIFY(timer.Armed());
}

void TestTimer::ticksDuringModalLoop() {
    auto dialog = std::make_unique<TForm>(nullptr);
    dialog->Define(TForm::Props{.Caption = u"modal", .ClientWidth = 100, .ClientHeight = 50});
    auto* window = QtWidget<QDialog>(dialog.get());
    int ticks = 0;
    bool allInsideModal = true;
    TTimer timer(nullptr, {.Interval = 30, .OnTimer = [&](TObject*) {
                               allInsideModal = allInsideModal && window->isVisible() &&
                                                QApplication::activeModalWidget() == window;
                               if (++ticks == 10)
                                   window->done(mrOk);
                           }});
    // Closes the dialog should the ticks stop coming, so that the test cannot hang.
    QTimer::singleShot(10000, window, [&] { window->done(mrCancel); });
    QCOMPARE(dialog->ShowModal(), mrOk);
    QCOMPARE(ticks, 10);
    QVERIFY(allInsideModal);
}

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
