// A small program built on the window layer, for what only a separate process can show: its exit
// status, which windows were closed or destroyed on the way out, and its settings at start-up.
// The first argument picks the scenario; everything it sees is printed, one fact per line.
#include "gui/Forms.h"
#include "gui/Timer.h"
#include "gui/qt/QtBackend.h"

#include <QEvent>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Static destruction stands for the program's own shut-down code.
struct ModuleShutDown {
    ~ModuleShutDown() { say("module shut down"); }
} moduleShutDown;

// Says when its window is asked to close, before the window itself handles it.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget* window, std::string name) : QObject(window), name_(std::move(name)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close)
            say("closed " + name_);
        return false;
    }

private:
    std::string name_;
};

class ProbeForm : public TForm {
public:
    ProbeForm(TComponent* owner, std::string name) : TForm(owner), name_(std::move(name)) {
        Define({.Caption = FromQt(QString::fromStdString(name_)),
                .ClientWidth = 200,
                .ClientHeight = 100,
                .Position = poScreenCenter});
        new CloseWatcher(window(), name_);
    }
    ~ProbeForm() override { say("destroyed " + name_); }
    using TForm::Loaded;

    QWidget* window() const { return QtWidget(this); }

private:
    std::string name_;
};

class MainForm;
MainForm* Form1 = nullptr;
class OtherForm;
OtherForm* Form2 = nullptr;

std::string mode;
int code = 0;

class MainForm : public ProbeForm {
public:
    explicit MainForm(TComponent* owner) : ProbeForm(owner, "main") {
        // As a program's creation handler does: reach the window through the variable that
        // CreateForm filled in before construction.
        OnCreate = [](TObject*) {
            say(Form1 ? "variable set" : "variable empty");
            Form1->Show();
        };
        Loaded();
        new TTimer(this, {.Interval = 100, .OnTimer = [this](TObject* t) {
                              step(t);
                          }});
    }

private:
    void step(TObject* sender);
    int steps_ = 0;
};

class OtherForm : public ProbeForm {
public:
    explicit OtherForm(TComponent* owner) : ProbeForm(owner, "other") {
        Loaded();
        Show();
    }
};

void MainForm::step(TObject* sender) {
    ++steps_;
    if (mode == "halt") {
        Halt(code);
    } else if (mode == "halt-modal") {
        static_cast<TTimer*>(sender)->SetEnabled(false);
        auto* dialog = new ProbeForm(this, "dialog");
        new TTimer(dialog, {.Interval = 100, .OnTimer = [](TObject*) {
                                Halt(code);
                            }});
        dialog->ShowModal();
        say("modal loop returned");
    } else if (mode == "close") {
        say(window()->isVisible() ? "main visible" : "main hidden");
        window()->close();
    } else if (mode == "close-main-of-two") {
        window()->close();
    } else if (mode == "close-other") {
        // With the main window hidden, the other one is the last window on screen.
        if (steps_ == 1) {
            window()->hide();
            Form2->window()->close();
        } else if (steps_ == 3) {
            say("still running");
            window()->close();
        }
    } else if (mode == "dpi") {
        // Qt's number formatting, unlike the C library's, does not follow the user's locale.
        say("dpr " + QString::number(window()->devicePixelRatio(), 'f', 6).toStdString());
        say("dpi " + std::to_string(window()->logicalDpiX()));
        say("client " + std::to_string(QtWidget(Client())->width()) + "x" +
            std::to_string(QtWidget(Client())->height()));
        window()->close();
    }
}

} // namespace

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "";
    code = argc > 2 ? std::atoi(argv[2]) : 0;

    TApplication app(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);
    if (mode.rfind("close-", 0) == 0)
        Application->CreateForm(Form2);
    say(Application->MainForm() == Form1 ? "main form is Form1" : "main form is not Form1");
    const int status = Application->Run();
    say("run returned " + std::to_string(status));
    return status;
}
