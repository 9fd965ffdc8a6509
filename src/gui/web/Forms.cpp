// The application and its windows in a page: each window an element placed in the middle of the
// page, dialogs modal over the rest of it.
#include "WebBackend.h"

#include "gui/Menus.h"
#include "gui/core/Backend.h"
#include "gui/core/TabOrder.h"

#include <vector>

namespace {

// The window whose ShowModal is running, if any.
TForm* modalForm = nullptr;

// The area below the menu bar: the parent of a window's controls.
class TClientArea : public TWinControl {
public:
    explicit TClientArea(TForm* form) : TWinControl(form, 0, 0, 0, 0) {}
};

} // namespace

// ---------------------------------------------------------------------------------------------

TApplication::TApplication(int, char**) : handle_(std::make_unique<WebApplicationHandle>()) {
    Application = this;
    undalis_page_start("", "");
}

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this)
        Application = nullptr;
    undalis_page_ended(TBackend::App(this)->status);
}

void TApplication::Initialize(const Props& p) {
    props_ = p;
    undalis_page_start(Utf8(p.Language).c_str(), Utf8(p.Icon).c_str());
}

int TApplication::Run() {
    auto* h = TBackend::App(this);
    if (mainForm_)
        mainForm_->Show();
    while (!h->ended && mainForm_)
        webloop::ProcessOneEvent();
    h->ended = true;
    return h->status;
}

// ---------------------------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    const int id = webloop::NewId();
    handle_ = std::make_unique<WebFormHandle>(id);
    client_ = new TClientArea(this);
    const int client = TBackend::Attach(client_);
    const bool dialog = dynamic_cast<TForm*>(owner) != nullptr;
    undalis_form_create(id, client, dialog);
    // The close box: a dialog ends with mrCancel, the main window ends the application, any other
    // window goes out of sight.
    webloop::Listen(id, [this](int) {
        WebFormHandle* h = TBackend::Form(this);
        if (h->modal) {
            h->result = mrCancel;
        } else if (Application && Application->MainForm() == this) {
            auto* app = TBackend::App(Application);
            app->ended = true;
            app->status = 0;
        } else {
            undalis_form_hide(h->id);
        }
    });
}

TForm::~TForm() {
    if (modalForm == this)
        modalForm = nullptr;
    if (Application)
        Application->forget(this);
    // Controls first, while the window's element still stands.
    DestroyComponents();
}

void TForm::Define(const Props& p) {
    props_ = p;
    OnCreate = p.OnCreate;
    undalis_form_define(TBackend::Form(this)->id, Utf8(p.Caption).c_str(), p.ClientWidth,
                        p.ClientHeight,
                        (FontStyle(p.Font) + "background-color:" + CssColor(p.Color) + ";").c_str(),
                        (p.BorderIcons & biSystemMenu) != 0);
}

void TForm::SetMenu(TMainMenu* menu) {
    menu_ = menu;
    undalis_menu_bar(TBackend::Form(this)->id, TBackend::Id(menu));
}

void TForm::Loaded() {
    std::vector<int> order;
    for (TControl* c : TabOrderOf(*client_))
        order.push_back(TBackend::Id(c));
    undalis_form_loaded(TBackend::Form(this)->id, order.data(), int(order.size()));
    CallHandler(OnCreate, this);
}

void TForm::Show() {
    undalis_form_show(TBackend::Form(this)->id, false);
}

TModalResult TForm::ShowModal() {
    if (modalForm)
        throw Exception("another window is modal");
    WebFormHandle* h = TBackend::Form(this);
    modalForm = this;
    h->modal = true;
    h->result = mrNone;
    undalis_form_show(h->id, true);
    // The window may be destroyed meanwhile (Halt); then nothing of it is touched again.
    while (modalForm == this && h->result == mrNone)
        webloop::ProcessOneEvent();
    if (modalForm != this)
        return mrCancel;
    modalForm = nullptr;
    h->modal = false;
    undalis_form_hide(h->id);
    return h->result;
}

// ---------------------------------------------------------------------------------------------

const TFont* TBackend::FormFont(const TControl* c) {
    for (; c; c = c->Parent())
        if (const auto* f = dynamic_cast<const TForm*>(c))
            return &f->props_.Font;
    return nullptr;
}

void TBackend::Dismiss(const TControl* button, TModalResult result) {
    for (const TControl* c = button; c; c = c->Parent())
        if (const auto* f = dynamic_cast<const TForm*>(c)) {
            WebFormHandle* h = TBackend::Form(f);
            if (h->modal && result != mrNone)
                h->result = result;
            return;
        }
}

void ShowErrorBox(const std::exception& e) {
    const int id = webloop::NewId();
    bool closed = false;
    webloop::Listen(id, [&closed](int) { closed = true; });
    const TForm* main = Application ? Application->MainForm() : nullptr;
    undalis_error_box(id, main ? Utf8(main->Caption()).c_str() : "", e.what());
    while (!closed)
        webloop::ProcessOneEvent();
    webloop::Forget(id);
    undalis_destroy(id);
}
