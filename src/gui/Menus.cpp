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

} // namespace

QList<qsizetype> AutoMnemonicPositions(const QStringList& captions) {
    std::bitset<36> taken;
    QList<qsizetype> positions;
    positions.reserve(captions.size());
    for (const QString& caption : captions) {
        qsizetype chosen = -1;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const int slot = mnemonicSlot(caption.at(i));
            if (slot >= 0 && !taken[std::size_t(slot)]) {
                taken.set(std::size_t(slot));
                chosen = i;
                break;
            }
        }
        positions.append(chosen);
    }
    return positions;
}

QString MnemonicText(const QString& caption, qsizetype position) {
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

// --- TMainMenu -----------------------------------------------------------------------------------

TMainMenu::TMainMenu(QObject* owner) : QObject(owner), bar_(new QMenuBar) {
    // The bar belongs to its window, not to the desktop's global menu.
    bar_->setNativeMenuBar(false);
    bar_->hide();
}

TMainMenu::~TMainMenu() {
    // Once a window has taken the bar it may also have destroyed it already.
    delete bar_.data();
}

int TMainMenu::Count() const {
    return bar_ ? int(bar_->actions().size()) : 0;
}

TMenuItem* TMainMenu::Items(int index) const {
    return qobject_cast<TMenuItem*>(bar_->actions().at(index)->parent());
}

// --- TMenuItem -----------------------------------------------------------------------------------

TMenuItem::TMenuItem(TMainMenu* menu, const Props& p) : QObject(menu) {
    init(menu->Bar(), p);
}

TMenuItem::TMenuItem(TMenuItem* parent, const Props& p) : QObject(parent) {
    init(parent->ensureDropDown(), p);
}

void TMenuItem::init(QWidget* level, const Props& p) {
    caption_ = p.Caption;
    OnClick = p.OnClick;
    action_ = new QAction(this);
    connect(action_, &QAction::triggered, this, [this] { Click(); });
    level_ = level;
    level->addAction(action_);
    relabel(level, qobject_cast<TMainMenu*>(parent()));
}

TMenuItem::~TMenuItem() {
    // Taking the action away removes the item from its level, whose other items then get their
    // mnemonics afresh. When the whole menu goes, the level has gone first.
    delete action_;
    delete dropDown_;
    if (level_)
        relabel(level_, qobject_cast<TMainMenu*>(parent()));
}

void TMenuItem::SetCaption(const QString& caption) {
    caption_ = caption;
    if (level_)
        relabel(level_, qobject_cast<TMainMenu*>(parent()));
}

int TMenuItem::Count() const {
    return dropDown_ ? int(dropDown_->actions().size()) : 0;
}

TMenuItem* TMenuItem::Items(int index) const {
    return qobject_cast<TMenuItem*>(dropDown_->actions().at(index)->parent());
}

void TMenuItem::Click() {
    CallHandler(OnClick, this);
}

QMenu* TMenuItem::ensureDropDown() {
    if (!dropDown_) {
        dropDown_ = new QMenu;
        action_->setMenu(dropDown_);
        connect(dropDown_, &QMenu::aboutToShow, this, [this] { Click(); });
    }
    return dropDown_;
}

void TMenuItem::relabel(QWidget* level, TMainMenu* menu) {
    QList<TMenuItem*> items;
    QStringList captions;
    for (QAction* a : level->actions()) {
        if (auto* item = qobject_cast<TMenuItem*>(a->parent())) {
            items.append(item);
            captions.append(item->caption_);
        }
    }
    const QList<qsizetype> positions = AutoMnemonicPositions(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype pos = positions.at(i);
        items[i]->mnemonic_ = pos >= 0 ? captions.at(i).at(pos).toUpper() : QChar();
        items[i]->action_->setText(MnemonicText(captions.at(i), pos));
    }
    // The bar's height follows its items; the window it sits in lays itself out again.
    if (menu)
        emit menu->Changed();
}
