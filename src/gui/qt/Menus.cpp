#include "Menus.h"

#include "Forms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <bitset>

namespace {

// 0-9 are slots 0..9, A-Z slots 10..35; -1 for any other character.
int mnemonicSlot(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return 10 + (u - u'A');
    return -1;
}

// The caption as Qt action text: literal '&' doubled, and the character at `position` (if any)
// marked as the mnemonic, which Qt underlines.
QString mnemonicText(const QString& caption, qsizetype position) {
    QString text;
    text.reserve(caption.size() + 2);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (i == position)
            text.append(u'&');
        const QChar c = caption.at(i);
        text.append(c);
        if (c == u'&')
            text.append(u'&');
    }
    return text;
}

} // namespace

TMainMenu::TMainMenu(QObject* owner) : QObject(owner), bar_(new QMenuBar) {
    // The bar belongs to its window, not to the desktop's global menu.
    bar_->setNativeMenuBar(false);
    bar_->hide();
}

TMainMenu::~TMainMenu() {
    // Once a window has taken the bar it may also have destroyed it already.
    delete bar_.data();
}

TMenuItem::TMenuItem(TMainMenu* menu, const Props& p) : QObject(menu) {
    init(menu->Bar(), p);
}

TMenuItem::TMenuItem(TMenuItem* parent, const Props& p) : QObject(parent) {
    init(parent->dropDown(), p);
}

TMenuItem::~TMenuItem() {
    // The drop-down is a window of its own, which nothing else deletes.
    delete dropDown_;
}

void TMenuItem::init(QWidget* level, const Props& p) {
    OnClick = p.OnClick;
    action_ = new QAction(this);
    connect(action_, &QAction::triggered, this, &TMenuItem::click);

    // The items before this one on its level keep their characters, so only the new item
    // chooses: whatever they have taken is no longer free.
    std::bitset<36> taken;
    for (QAction* a : level->actions())
        if (auto* item = qobject_cast<TMenuItem*>(a->parent()); item && !item->mnemonic_.isNull())
            taken.set(std::size_t(mnemonicSlot(item->mnemonic_)));
    qsizetype position = -1;
    for (qsizetype i = 0; i < p.Caption.size() && position < 0; ++i)
        if (const int slot = mnemonicSlot(p.Caption.at(i)); slot >= 0 && !taken[std::size_t(slot)])
            position = i;
    if (position >= 0)
        mnemonic_ = p.Caption.at(position).toUpper();
    action_->setText(mnemonicText(p.Caption, position));
    level->addAction(action_);
}

QMenu* TMenuItem::dropDown() {
    if (!dropDown_) {
        dropDown_ = new QMenu;
        action_->setMenu(dropDown_);
        connect(dropDown_, &QMenu::aboutToShow, this, &TMenuItem::click);
    }
    return dropDown_;
}

void TMenuItem::click() {
    CallHandler(OnClick, this);
}
