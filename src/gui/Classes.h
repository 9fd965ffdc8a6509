// The window layer's shared vocabulary: text, objects and their owners, events, the error guard.
//
// The layer has one plain C++ face and one back end per platform behind it (Qt, the browser,
// Win32). Nothing in a header that a program includes names a platform type: each control keeps
// its platform widget behind a private handle.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Text is UTF-16, as on all three platforms underneath.
using String = std::u16string;

class TObject {
public:
    virtual ~TObject() = default;
};

// Event handlers receive the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object with an owner: destroyed with its owner, last made first, unless it is destroyed on
// its own before that.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }

protected:
    // Destroys the owned components now, last made first. A derived destructor calls it while
    // its platform object still stands, so that each part is taken down from the outside in.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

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

// Receives every error that escapes an event handler.
using TExceptionReporter = std::function<void(const std::exception&)>;

// Runs an event handler, if there is one. An error escaping it is handed to HandleException and
// goes no further, so the program carries on; every event the layer raises goes through here.
void CallHandler(const TNotifyEvent& handler, TObject* sender);

// The default report of an error that escaped a handler: the platform's error box with the
// error's own text, titled with the program's name; or the reporter installed with
// SetExceptionReporter. Works without an application object, so that controls can be used on
// their own.
void HandleException(const std::exception& e);
// Replaces the error box (tests install one that records instead of blocking); an empty function
// brings the box back. Returns the reporter that was installed before.
TExceptionReporter SetExceptionReporter(TExceptionReporter reporter);

// Which scroll bars a text control shows.
enum TScrollStyle { ssNone, ssVertical };

// The mouse pointer over a control: the parent's, or always the arrow.
enum TCursor { crDefault = 0, crArrow = -2 };
