#include "gui/Timer.h"

#include "gui/core/SystemTimer.h"

#include <stdexcept>

namespace {

int checkedInterval(int ms) {
    if (ms < 0)
        throw std::invalid_argument("TTimer: negative interval");
    return ms;
}

} // namespace

TTimer::TTimer(TComponent* owner, const Props& p)
    : TComponent(owner), system_(TSystemTimer::Create([this] { tick(); })), enabled_(p.Enabled),
      interval_(checkedInterval(p.Interval)), onTimer_(p.OnTimer) {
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

bool TTimer::Armed() const {
    return system_->Active();
}

int TTimer::RemainingTime() const {
    return system_->Remaining();
}

bool TTimer::ArmSystemTimer(int ms) {
    return system_->Start(ms);
}

void TTimer::update() {
    // Arming restarts the period, so the callers make sure this only runs for a real change.
    system_->Stop();
    if (enabled_ && interval_ != 0 && onTimer_ && !ArmSystemTimer(interval_)) {
        system_->Stop();
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::tick() {
    CallHandler(onTimer_, this);
}
