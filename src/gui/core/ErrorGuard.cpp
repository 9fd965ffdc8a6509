#include "gui/Classes.h"

#include "gui/core/Backend.h"

#include <utility>

namespace {

TExceptionReporter& reporter() {
    static TExceptionReporter r;
    return r;
}

} // namespace

void CallHandler(const TNotifyEvent& handler, TObject* sender) {
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception("Unknown error"));
    }
}

void HandleException(const std::exception& e) {
    if (reporter())
        reporter()(e);
    else
        ShowErrorBox(e);
}

TExceptionReporter SetExceptionReporter(TExceptionReporter r) {
    return std::exchange(reporter(), std::move(r));
}
