#include "QtBackend.h"

#include "gui/Menus.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

namespace {

// The caption as Qt action text: literal '&' doubled, and the character at `position` (if any)
// marked as the mnemonic, which Qt underlines.
QString mnemonicText(const String& caption, int position) {
    QString text;
    text.reserve(qsizetype(caption.size()) + 2);
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (int(i) == position)
            text.append(u'&');
        const QChar c(caption[i]);
        text.append(c);
        if (c == u'&')
            text.append(u'&');
    }
    return text;
}

// F10 puts the keyboard in the menu bar and takes it out again, as a lone Alt does; Qt's bar
// knows only Alt. It watches the focused control and its window for Alt pressed and released
// with nothing in between, which is what F10 hands it, once the F10 key itself is done with.
// A key event for a modifier key toggles that modifier in what it is given (Qt expects the state
// before the key and reports the state after it), so the press is built without Alt and the
// release with it.
void takeF10(QMenuBar* bar) {
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        QTimer::singleShot(0, bar, [bar] {
            QWidget* target =
                QApplication::focusWidget() ? QApplication::focusWidget() : bar->window();
            QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
            press.ignore();
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
            QCoreApplication::sendEvent(target, &release);
        });
    });
}

// A command straight on the bar (Start, Pauza) lights its item up, which a screen reader takes for
// the focus, and then leaves the keyboard with the control that had it without a word: the
// reader would think itself still in the menu and let that control's changes pass unspoken.
// Telling it where the focus is again sets it right.
void focusBack() {
    if (QWidget* w = QApplication::focusWidget()) {
        QAccessibleEvent focus(w, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

} // namespace

QtMenuHandle::~QtMenuHandle() {
    // The drop-down is a window of its own, which nothing else deletes; a window that has taken
    // the bar may have destroyed it already.
    delete dropDown;
    delete action;
    delete bar.data();
}

QMenuBar* QtMenuBar(const TMainMenu* m) {
    return TBackend::Menu(m)->bar;
}

QAction* QtAction(const TMenuItem* i) {
    return TBackend::Menu(i)->action;
}

TMainMenu::TMainMenu(TForm* owner) : TComponent(owner) {
    auto handle = std::make_unique<QtMenuHandle>();
    handle->bar = new QMenuBar;
    // The bar belongs to its window, not to the desktop's global menu.
    handle->bar->setNativeMenuBar(false);
    handle->bar->hide();
    takeF10(handle->bar);
    handle_ = std::move(handle);
}

TMainMenu::~TMainMenu() {
    // The items go before the bar that shows them.
    DestroyComponents();
}

TMenuItem::TMenuItem(TMainMenu* menu, const Props& p) : TComponent(menu), menu_(menu) {
    init(menu->items_, p);
    menu->items_.push_back(this);
    QtMenuBar(menu)->addAction(QtAction(this));
    QObject::connect(QtAction(this), &QAction::triggered, QtAction(this), [this] {
        if (!TBackend::Menu(this)->dropDown)
            focusBack();
    });
}

TMenuItem::TMenuItem(TMenuItem* parent, const Props& p) : TComponent(parent), parent_(parent) {
    init(parent->items_, p);
    parent->items_.push_back(this);
    QtMenuHandle* up = TBackend::Menu(parent);
    if (!up->dropDown) {
        up->dropDown = new QMenu;
        up->action->setMenu(up->dropDown);
        QObject::connect(up->dropDown, &QMenu::aboutToShow, up->action,
                         [parent] { CallHandler(parent->OnClick, parent); });
    }
    up->dropDown->addAction(QtAction(this));
}

TMenuItem::~TMenuItem() {
    DestroyComponents();
    auto& level = parent_ ? parent_->items_ : menu_->items_;
    std::erase(level, this);
}

void TMenuItem::init(const std::vector<TMenuItem*>& level, const Props& p) {
    takeCaption(level, p);

    auto handle = std::make_unique<QtMenuHandle>();
    handle->action = new QAction(mnemonicText(caption_, mnemonicIndex_));
    QObject::connect(handle->action, &QAction::triggered, handle->action,
                     [this] { CallHandler(OnClick, this); });
    handle_ = std::move(handle);
}
