// Qt's precise timer already keeps the layer's rules: one period from tick to tick, and a tick
// that falls due while the thread is busy comes once.
#include "gui/core/SystemTimer.h"

#include <QTimer>

namespace {

class QtSystemTimer : public TSystemTimer {
public:
    explicit QtSystemTimer(std::function<void()> tick) {
        // Precise: the period is kept from tick to tick, with no coarse-timer slack.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
    }
    bool Start(int ms) override {
        timer_.start(ms);
        return timer_.isActive();
    }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }
    int Remaining() const override { return timer_.remainingTime(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<TSystemTimer> TSystemTimer::Create(std::function<void()> tick) {
    return std::make_unique<QtSystemTimer>(std::move(tick));
}
