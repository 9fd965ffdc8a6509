// The layer's timer on Win32. SetTimer keeps a fixed schedule and, under Wine, delivers a burst
// after a late tick; re-arming on each tick makes the period run from tick to tick and a missed
// tick come once.
#include "gui/core/SystemTimer.h"
#include "gui/win32/Win32Backend.h"

#include <map>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

class Win32Timer;
std::map<UINT_PTR, Win32Timer*>& timers() {
    static std::map<UINT_PTR, Win32Timer*> all;
    return all;
}

LRESULT CALLBACK timerProc(HWND, UINT, WPARAM, LPARAM);

// A message-only window receives the ticks, so that they come through every message loop,
// modal ones included.
HWND timerWindow() {
    static HWND window =
        CreateWindowExW(0, RegisterWindowClass(L"UndalisTimers", timerProc), L"", 0, 0, 0, 0, 0,
                        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    return window;
}

class Win32Timer final : public TSystemTimer {
public:
    explicit Win32Timer(std::function<void()> tick) : tick_(std::move(tick)) {
        static UINT_PTR next = 1;
        id_ = next++;
        timers()[id_] = this;
    }
    ~Win32Timer() override {
        Stop();
        timers().erase(id_);
    }

    bool Start(int ms) override {
        Stop();
        period_ = ms;
        return arm();
    }
    void Stop() override {
        if (active_)
            KillTimer(timerWindow(), id_);
        active_ = false;
    }
    bool Active() const override { return active_; }
    int Remaining() const override {
        if (!active_)
            return -1;
        const ULONGLONG now = GetTickCount64();
        return now >= due_ ? 0 : int(due_ - now);
    }

    void fired() {
        if (!active_)
            return;
        // The next tick one period from this one, before the handler runs (which may stop,
        // re-arm or destroy the timer).
        KillTimer(timerWindow(), id_);
        active_ = false;
        arm();
        tick_();
    }

private:
    bool arm() {
        active_ = SetTimer(timerWindow(), id_, UINT(period_ < 1 ? 1 : period_), nullptr) != 0;
        due_ = GetTickCount64() + ULONGLONG(period_);
        return active_;
    }

    std::function<void()> tick_;
    UINT_PTR id_ = 0;
    int period_ = 0;
    bool active_ = false;
    ULONGLONG due_ = 0;
};

LRESULT CALLBACK timerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        if (auto it = timers().find(wParam); it != timers().end())
            it->second->fired();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

std::unique_ptr<TSystemTimer> TSystemTimer::Create(std::function<void()> tick) {
    return std::make_unique<Win32Timer>(std::move(tick));
}
