#include "Forms.h"

#include "Accessibility.h"
#include "Menus.h"
#include "QtBridge.h"
#include "Scaling.h"
#include "Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>

TApplication* Application = nullptr;

namespace {

TExceptionReporter& reporter() {
    static TExceptionReporter r;
    return r;
}

// Runs a modal box or dialog and then hands the keyboard back to `previous`. A closed modal window
// gives the keyboard to nobody unless a window manager steps in, and the window the user was in
// would take no menu keys until clicked.
int execHandingBack(QDialog& modal, const QPointer<QWidget>& previous) {
    const int result = modal.exec();
    if (previous && previous != &modal && previous->isVisible())
        previous->activateWindow();
    return result;
}

} // namespace

void CallHandler(const TNotifyEvent& handler, TObject* sender) {
    if (!handler)
        return;
    // Nothing may unwind through Qt's event dispatch, so every error stops here.
    try {
        handler(sender);
    } catch (const std::exception& e) {
        TApplication::HandleException(e);
    } catch (...) {
        TApplication::HandleException(Exception("Unknown error"));
    }
}

TApplication::TApplication(int argc, char** argv) {
    PrepareScreenScaling();

    static char fallbackName[] = "undalis";
    argv_[0] = argc > 0 && argv && argv[0] ? argv[0] : fallbackName;
    // Without a display this ends the program with a short note instead of Qt's abort.
    app_ = StartApplication(argc_, argv_);
    KeepFontsAt96Dpi();
    // Only the main window ends the program; closing any other window never does.
    QApplication::setQuitOnLastWindowClosed(false);
    Application = this;
}

TApplication::~TApplication() {
    DestroyForms();
    app_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::adopt(TForm* form) {
    forms_.emplace_back(form);
    if (!mainForm_)
        mainForm_ = form;
}

int TApplication::Run() {
    if (!mainForm_)
        return 0;
    mainForm_->Show();
    return QApplication::exec();
}

TForm* TApplication::MainForm() const {
    return mainForm_;
}

void TApplication::DestroyForms() {
    // Deleting an owner deletes its dialogs; the guarded pointers then read null.
    for (QPointer<TForm>& f : forms_)
        delete f.data();
    forms_.clear();
}

void TApplication::HandleException(const std::exception& e) {
    if (const TExceptionReporter& r = reporter()) {
        r(e);
        return;
    }
    // The keyboard goes back to the window the user was in, as after a dialog, so that the
    // window's menu keys work at once.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString::fromUtf8(e.what()), QMessageBox::Ok, previous);
    execHandingBack(box, previous);
}

TExceptionReporter TApplication::SetExceptionReporter(TExceptionReporter r) {
    std::swap(reporter(), r);
    return r;
}

void Halt(int code) {
    if (Application)
        Application->DestroyForms();
    std::exit(code);
}

// --- TForm ---------------------------------------------------------------------------------------

TForm::TForm(QWidget* owner) : QDialog(owner), client_(new QWidget(this)) {
    client_->setObjectName(QStringLiteral("client"));
    setAutoFillBackground(true);
    setSizeGripEnabled(false);
    Define({});
    RegisterAccessibleForm(this);
}

TForm::~TForm() = default;

void TForm::Define(const Props& p) {
    setWindowTitle(p.Caption);
    clientWidth_ = p.ClientWidth;
    clientHeight_ = p.ClientHeight;
    position_ = p.Position;
    OnCreate = p.OnCreate;

    // Without an owner this is a main window, which a window manager gives a minimise button;
    // with one it is that window's dialog.
    Qt::WindowFlags f = parentWidget() ? Qt::Dialog : Qt::Window;
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (p.BorderIcons & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (p.BorderIcons & biMinimize)
        f |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(f);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(p.Color, pal));
    setPalette(pal);
    // The window font goes to the client area only: the menu bar keeps the system's menu font.
    client_->setFont(ToQFont(p.Font));
    QPalette text = client_->palette();
    text.setColor(QPalette::WindowText, ToQColor(p.Font.Color, text));
    client_->setPalette(text);

    layOut();
}

void TForm::SetMenu(TMainMenu* menu) {
    bar_ = menu->Bar();
    bar_->setParent(this);
    bar_->show();
    layOut();
}

void TForm::layOut() {
    int top = 0;
    if (bar_) {
        const int h = bar_->heightForWidth(clientWidth_);
        top = h > 0 ? h : bar_->sizeHint().height();
        bar_->setGeometry(0, 0, clientWidth_, top);
    }
    client_->setGeometry(0, top, clientWidth_, clientHeight_);
    setFixedSize(clientWidth_, top + clientHeight_);
}

namespace {

QWidget* deepestFocusProxy(QWidget* w) {
    QWidget* p = w->focusProxy();
    while (p && p->focusProxy())
        p = p->focusProxy();
    return p;
}

bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// Where Tab stops for one control. A control made of parts that takes the focus through a proxy
// (a compound control) is one stop, at its own place; so is a plain focusable control. A
// container that takes no focus and names no proxy hands its stops to its focusable parts.
std::vector<QWidget*> tabStops(QWidget* control) {
    if (QWidget* proxy = deepestFocusProxy(control))
        return takesTab(proxy) ? std::vector<QWidget*>{control} : std::vector<QWidget*>{};
    if (takesTab(control))
        return {control};
    std::vector<QWidget*> parts;
    for (QWidget* part : control->findChildren<QWidget*>())
        if (takesTab(part) && !part->focusProxy() && !part->property(kTabOrderProperty).isValid())
            parts.push_back(part);
    return parts;
}

} // namespace

void TForm::Loaded() {
    layOut();

    struct Stop {
        int order;
        QWidget* widget;
    };
    std::vector<Stop> stops;
    // findChildren lists in creation order, which settles ties.
    for (QWidget* w : client_->findChildren<QWidget*>()) {
        const QVariant v = w->property(kTabOrderProperty);
        if (!v.isValid())
            continue;
        const int order = v.toInt();
        if (order < 0) {
            w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus));
            continue;
        }
        for (QWidget* stop : tabStops(w))
            stops.push_back({order, stop});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.order < b.order; });

    // QWidget::setTabOrder moves a compound control together with its parts, but ignores a
    // widget whose own policy is NoFocus, as a compound control's often is; such a control takes
    // the policy for as long as the chaining lasts. Qt hands a policy on to the focus proxy, so
    // the proxy's own is put back afterwards.
    struct Lent {
        QWidget* widget;
        QWidget* proxy;
        Qt::FocusPolicy proxyPolicy;
    };
    std::vector<Lent> lent;
    for (const Stop& s : stops)
        if (s.widget->focusPolicy() == Qt::NoFocus) {
            QWidget* proxy = deepestFocusProxy(s.widget);
            lent.push_back({s.widget, proxy, proxy ? proxy->focusPolicy() : Qt::NoFocus});
            s.widget->setFocusPolicy(Qt::TabFocus);
        }
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
    for (const Lent& l : lent) {
        l.widget->setFocusPolicy(Qt::NoFocus);
        if (l.proxy)
            l.proxy->setFocusPolicy(l.proxyPolicy);
    }
    // Through its proxy, if it has one.
    if (!stops.empty())
        stops.front().widget->setFocus(Qt::TabFocusReason);

    CallHandler(OnCreate, this);
}

void TForm::setVisible(bool visible) {
    if (visible && !isVisible() && position_ == poScreenCenter) {
        QScreen* s = parentWidget() ? parentWidget()->screen() : screen();
        if (!s)
            s = QGuiApplication::primaryScreen();
        if (s) {
            // The frame counts in the centring. A hidden widget does not report it, but its
            // platform window knows it once made (as far as a window manager has told it).
            if (!windowHandle())
                create();
            const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            const QSize outer = size().grownBy(frame);
            const QRect area = s->geometry();
            move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
        }
    }
    const bool wasVisible = isVisible();
    QDialog::setVisible(visible);
    if (visible) {
        // Styles draw the focus frame only in a window where the keyboard has moved the focus,
        // and showing a window forgets any such move; the focus the window opens with counts as
        // one, so the focused control shows its frame from the start.
        setAttribute(Qt::WA_KeyboardFocusChange);
        // A window being mapped comes up on top anyway; one already shown is brought forward.
        if (wasVisible)
            raise();
        activateWindow();
    }
}

TModalResult TForm::ShowModal() {
    QPointer<QWidget> previous = QApplication::activeWindow();
    if (!previous && parentWidget())
        previous = parentWidget()->window();
    setWindowModality(Qt::ApplicationModal);
    return execHandingBack(*this, previous);
}

void TForm::reject() {
    done(mrCancel);
}

void TForm::keyPressEvent(QKeyEvent* e) {
    // QDialog would close on Escape; a window here closes only through its buttons, the close
    // box, the system menu or Alt+F4.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TForm::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (e->isAccepted() && Application && Application->MainForm() == this)
        QCoreApplication::exit(0);
}
