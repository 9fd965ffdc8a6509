// Main menu of a window: a menu bar whose items are commands or open drop-downs.
//
//     MainMenu1 = new TMainMenu(this);
//     Start1 = new TMenuItem(MainMenu1, {.Caption = u"Start"_qs, .OnClick = ...});
//     Pomoc1 = new TMenuItem(MainMenu1, {.Caption = u"Pomoc"_qs});
//     Opisprogramu1 = new TMenuItem(Pomoc1, {.Caption = u"Opis programu"_qs, .OnClick = ...});
//
// An item on the bar without items of its own is a command on the bar itself: a click or its
// Alt+mnemonic runs it at once. An item with items opens a drop-down, in which the mnemonic letter
// alone runs an item. Mnemonics are assigned automatically (see AutoMnemonicPositions); captions
// carry none of their own, and a '&' in a caption is shown as it is.
#pragma once

#include "Classes.h"

#include <QList>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

// The mnemonics of one menu level, captions in menu order: for each caption the index of its
// first character that, upper-cased, is a digit 0-9 or a letter A-Z not taken by an earlier
// caption; -1 where no such character is left.
QList<qsizetype> AutoMnemonicPositions(const QStringList& captions);

// A caption as Qt action text: literal '&' doubled, and the character at `position` (if any)
// marked as the mnemonic, which Qt underlines.
QString MnemonicText(const QString& caption, qsizetype position);

class TMenuItem;

class TMainMenu : public QObject {
    Q_OBJECT
public:
    // The bar shows nowhere until a window takes the menu (TForm::SetMenu).
    explicit TMainMenu(QObject* owner);
    ~TMainMenu() override;

    int Count() const;
    TMenuItem* Items(int index) const;

    QMenuBar* Bar() const { return bar_; }

signals:
    // Items were added, removed or renamed: the bar's height may have changed.
    void Changed();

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

    QString Caption() const { return caption_; }
    // Renaming reassigns the mnemonics of the whole level.
    void SetCaption(const QString& caption);

    // Runs when the item is chosen, by mouse or keyboard; for an item with a drop-down, when the
    // drop-down opens.
    TNotifyEvent OnClick;

    // The key of the item's mnemonic (upper case: 'O' for "Pomoc"), or a null QChar when its
    // caption had no character left.
    QChar Mnemonic() const { return mnemonic_; }

    int Count() const;
    TMenuItem* Items(int index) const;

    // Chooses the item as a click would: runs OnClick through the application's error guard.
    void Click();

    QAction* Action() const { return action_; }
    QMenu* DropDown() const { return dropDown_; }

private:
    void init(QWidget* level, const Props& p);
    QMenu* ensureDropDown();
    // `menu` is the main menu when `level` is its bar.
    static void relabel(QWidget* level, TMainMenu* menu);

    QString caption_;
    QChar mnemonic_;
    QAction* action_ = nullptr;
    QMenu* dropDown_ = nullptr;
    QPointer<QWidget> level_; // the bar or drop-down this item sits in
};
