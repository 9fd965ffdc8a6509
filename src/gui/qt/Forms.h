// Windows of the layer and the application that runs them.
//
// A window is a TForm: a fixed-size QDialog whose controls live in Client(), the area below its
// menu bar. A derived window's constructor describes itself in one block:
//
//     TForm1::TForm1(QWidget* owner) : TForm(owner) {
//         Define({.Caption = u"Undalis"_s, .ClientWidth = 632, .ClientHeight = 434,
//                 .OnCreate = [this](TObject* s) { FormCreate(s); }});
//         MainMenu1 = new TMainMenu(this);
//         Start1 = new TMenuItem(MainMenu1, {...});
//         SetMenu(MainMenu1);
//         Label1 = new TLabel(Client(), {...});
//         ...
//         Loaded();
//     }
//
// Loaded() completes the window: tab order, initial focus, then the creation handler, which thus
// runs inside construction with every control in place.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class QApplication;
class TForm;
class TMainMenu;

// Receives every error that escapes an event handler.
using TExceptionReporter = std::function<void(const std::exception&)>;

// Runs an event handler, if there is one. An error escaping it is handed to
// TApplication::HandleException and goes no further, so the program carries on; every event the
// layer raises goes through here.
void CallHandler(const TNotifyEvent& handler, TObject* sender);

class TApplication {
public:
    // Owns the QApplication. The program takes no command-line arguments, so Qt is given only the
    // program's name. Windows keep their 96-dpi pixel layout and are shown enlarged by a whole
    // number on a denser screen (see Scaling.h).
    TApplication(int argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Everything is prepared by the constructor already; kept so that a program's entry reads in
    // its usual order.
    void Initialize() {}

    // Makes a window of class T (constructed as T(nullptr)) and stores its address in `var`
    // before T's constructor runs, so that code inside the construction (the creation handler)
    // can reach the window through `var`. The first window so made becomes the main window. If
    // the constructor throws, the storage is freed, `var` is reset and the error passes on.
    template <class T> void CreateForm(T*& var);

    // Shows the main window and runs the event loop until the application ends: closing the main
    // window ends it. Returns the loop's exit status, 0 after the main window was closed.
    int Run();

    TForm* MainForm() const;

    // The default report of an error that escaped a handler: an error box with the error's own
    // text, titled with the program's name; or the reporter installed with SetExceptionReporter.
    // Works without an application object, so that controls can be used on their own.
    static void HandleException(const std::exception& e);
    // Replaces the error box (tests install one that records instead of blocking); an empty
    // function brings the box back. Returns the reporter that was installed before.
    static TExceptionReporter SetExceptionReporter(TExceptionReporter reporter);

    // Destroys the windows this application made, owned windows with their owners. Used by Halt.
    void DestroyForms();

private:
    void adopt(TForm* form);

    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> app_;
    std::vector<QPointer<TForm>> forms_;
    QPointer<TForm> mainForm_;
};

// The one application of the program, set by TApplication's constructor.
extern TApplication* Application;

// Ends the program at once with exit status `code`: the application's windows are destroyed
// without going through their close sequence, then the process exits (static destructors and
// atexit handlers still run).
[[noreturn]] void Halt(int code);

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2 };
using TBorderIcons = unsigned; // a set of TBorderIcon bits

enum TPosition {
    poDefault,     // wherever the window system puts it
    poScreenCenter // centred on the screen, afresh each time the window is shown
};

class TForm : public QDialog {
    Q_OBJECT
public:
    struct Props {
        QString Caption = {};
        int ClientWidth = 0; // the area below the menu bar
        int ClientHeight = 0;
        TBorderIcons BorderIcons = biSystemMenu | biMinimize;
        TPosition Position = poDefault;
        TColor Color = clBtnFace;
        TFont Font = {};            // the window font, inherited by controls without one
        TNotifyEvent OnCreate = {}; // run by Loaded()
    };

    // A window with an owner is a dialog of that window: destroyed with it and kept above it.
    explicit TForm(QWidget* owner);
    ~TForm() override;

    // Applies a window definition. A window is never resizable: its size follows from the
    // client area and the menu bar.
    void Define(const Props& p);

    // The parent of the window's controls: exactly ClientWidth x ClientHeight, directly below
    // the menu bar (at the top-left corner when there is none).
    QWidget* Client() const { return client_; }

    QString Caption() const { return windowTitle(); }

    // Runs when the window is complete, inside its construction (see Loaded).
    TNotifyEvent OnCreate;

    // Makes the window visible, brings it to the front and activates it, so that its keyboard
    // mnemonics work at once.
    void Show() { show(); }
    // Shows the window modal to the whole application and returns once it is closed, with the
    // modal result it was closed with: the value passed to done() (a button's modal result) or
    // mrCancel for the close box, the system menu and Alt+F4. Timers keep ticking meanwhile.
    TModalResult ShowModal();
    // Destroys the window and its controls at once. Not from inside the window's own handlers.
    void Free() { delete this; }

    // Closing without a modal result counts as Cancel.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // Puts the menu's bar at the top of the window, for good. The client area goes below the bar
    // as high as the items it holds when Loaded() runs.
    void SetMenu(TMainMenu* menu);

    // The last step of a derived constructor: chains the tab order of the controls by their
    // kTabOrderProperty (lowest first; controls at -1 are left out of it), gives the focus to the
    // first of them, then runs OnCreate.
    void Loaded();

    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void layOut();

    QWidget* client_ = nullptr;
    QPointer<QWidget> bar_; // the menu bar, once the window has one
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TPosition position_ = poDefault;
};

template <class T> void TApplication::CreateForm(T*& var) {
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes windows");
    // Raw storage from the global allocator is what `delete` on the finished window gives back.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* storage = ::operator new(sizeof(T));
    var = static_cast<T*>(storage);
    T* form = nullptr;
    try {
        form = ::new (storage) T(nullptr);
    } catch (...) {
        var = nullptr;
        ::operator delete(storage);
        throw;
    }
    var = form;
    adopt(form);
}
