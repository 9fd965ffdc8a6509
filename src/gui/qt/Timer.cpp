#include "Timer.h"

#include "Forms.h"

#include <stdexcept>

namespace {

int checkedInterval(int ms) {
    if (ms < 0)
        throw std::invalid_argument("TTimer: negative interval");
    return ms;
}

} // namespace

TTimer::TTimer(QObject* owner, const Props& p)
    : QObject(owner), enabled_(p.Enabled), interval_(checkedInterval(p.Interval)),
      onTimer_(p.OnTimer) {
    // Precise: the period is kept from tick to tick, with no coarse-timer slack.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TTimer::tick);
    update();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void TTimer::SetInterval(int ms) {
    if (checkedInterval(ms) == interval_)
        return;
    interval_ = ms;
    update();
}

bool TTimer::ArmSystemTimer(int ms) {
    timer_.start(ms);
    return timer_.isActive();
}

void TTimer::update() {
    // QTimer restarts its period on every start(), so the callers make sure this only runs for a
    // real change.
    timer_.stop();
    if (enabled_ && interval_ != 0 && onTimer_ && !ArmSystemTimer(interval_)) {
        timer_.stop();
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::tick() {
    CallHandler(onTimer_, this);
}
