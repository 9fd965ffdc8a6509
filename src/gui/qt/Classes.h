// Small shared vocabulary of the window layer: events, modal results, errors.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

class QObject;
using TObject = QObject;

// Event handlers receive the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// Errors raised by the layer. One escaping an event handler is reported in the application's
// default error box with its own text, and the program goes on.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Which scroll bars a text control shows.
enum TScrollStyle { ssNone, ssVertical };

// Controls record their place in the tab order on their widget under this dynamic property
// (an int); a form chains keyboard focus through its controls in that order.
inline constexpr const char* kTabOrderProperty = "undalisTabOrder";
