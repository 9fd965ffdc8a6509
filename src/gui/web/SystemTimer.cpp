// The system timer of the browser back end: one timeout of the page at a time, set again at
// every tick for the next one, counted from the tick that was due.
#include "gui/core/SystemTimer.h"

#include "WebBackend.h"

namespace {

class WebSystemTimer : public TSystemTimer {
public:
    explicit WebSystemTimer(std::function<void()> tick) : id_(webloop::NewId()) {
        webloop::Listen(id_, [tick = std::move(tick)](int) { tick(); });
    }
    ~WebSystemTimer() override {
        undalis_timer_stop(id_);
        webloop::Forget(id_);
    }

    bool Start(int ms) override {
        undalis_timer_start(id_, ms);
        active_ = true;
        return true;
    }
    void Stop() override {
        undalis_timer_stop(id_);
        active_ = false;
    }
    bool Active() const override { return active_; }
    int Remaining() const override { return active_ ? undalis_timer_remaining(id_) : -1; }

private:
    const int id_;
    bool active_ = false;
};

} // namespace

std::unique_ptr<TSystemTimer> TSystemTimer::Create(std::function<void()> tick) {
    return std::make_unique<WebSystemTimer>(std::move(tick));
}
