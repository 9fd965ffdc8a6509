// What a back end gives TTimer: one system timer that ticks with the layer's rules.
#pragma once

#include <functional>
#include <memory>

class TSystemTimer {
public:
    // Made by the back end; `tick` runs on the user-interface thread.
    static std::unique_ptr<TSystemTimer> Create(std::function<void()> tick);
    virtual ~TSystemTimer() = default;

    // Arms the timer afresh: the first tick `ms` after now, then one period from tick to tick; a
    // tick that falls due while the thread is busy comes once, never in a burst to catch up.
    // False when the system refuses.
    virtual bool Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    // Milliseconds until the pending tick; -1 when not armed.
    virtual int Remaining() const = 0;
};
