// Main menu of a window: a menu bar whose items are commands or open drop-downs.
//
//     MainMenu1 = new TMainMenu(this);
//     Start1 = new TMenuItem(MainMenu1, {.Caption = u"Start"_s, .OnClick = ...});
//     Pomoc1 = new TMenuItem(MainMenu1, {.Caption = u"Pomoc"_s});
//     Opisprogramu1 = new TMenuItem(Pomoc1, {.Caption = u"Opis programu"_s, .OnClick = ...});
//     SetMenu(MainMenu1);
//
// An item on the bar without items of its own is a command on the bar itself: a click or its
// Alt+mnemonic runs it at once. An item with items opens a drop-down, in which the mnemonic
// character alone runs an item. Mnemonics are assigned automatically, at each level separately:
// every item takes the first character of its caption that, upper-cased, is a digit 0-9 or a
// letter A-Z not taken by an earlier item of its level. Captions carry no mnemonic marker of
// their own, and a '&' in a caption is shown as it is.
#pragma once

#include "Classes.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

class TMainMenu : public QObject {
    Q_OBJECT
public:
    // The bar shows nowhere until a window takes the menu (TForm::SetMenu).
    explicit TMainMenu(QObject* owner);
    ~TMainMenu() override;

    QMenuBar* Bar() const { return bar_; }

private:
    QPointer<QMenuBar> bar_;
};

class TMenuItem : public QObject {
    Q_OBJECT
public:
    struct Props {
        QString Caption = {};
        TNotifyEvent OnClick = {};
    };

    // An item at the end of the menu bar.
    TMenuItem(TMainMenu* menu, const Props& p);
    // An item at the end of `parent`'s drop-down, which `parent` gets with its first item.
    TMenuItem(TMenuItem* parent, const Props& p);
    ~TMenuItem() override;

    // Runs when the item is chosen, by mouse or keyboard, through the application's error guard;
    // for an item with a drop-down, when the drop-down opens.
    TNotifyEvent OnClick;

    // The key of the item's mnemonic (upper case: 'O' for "Pomoc"), or a null QChar when its
    // caption had no character left.
    QChar Mnemonic() const { return mnemonic_; }

    // The item as Qt shows it; its menu() is the item's drop-down, if it has one.
    QAction* Action() const { return action_; }

private:
    void init(QWidget* level, const Props& p);
    QMenu* dropDown();
    void click();

    QChar mnemonic_;
    QAction* action_ = nullptr;
    QMenu* dropDown_ = nullptr;
};
