// Menus: automatic mnemonics, commands on the bar, drop-downs, keyboard and mouse.
#include "gui/Forms.h"
#include "gui/Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

namespace {

// A window with the menu of the program's main window; every handler leaves its name in `log`.
class MenuForm : public TForm {
public:
    QStringList log;
    TMainMenu* MainMenu1;
    TMenuItem* Start1;
    TMenuItem* Stop1;
    TMenuItem* Koniec1;
    TMenuItem* Pomoc1;
    TMenuItem* Opisprogramu1;
    TMenuItem* Oprogramie1;

    explicit MenuForm(int clientWidth = 300) : TForm(nullptr) {
        MainMenu1 = new TMainMenu(this);
        Define({.Caption = u"menu"_qs,
                .ClientWidth = clientWidth,
                .ClientHeight = 100,
                .Menu = MainMenu1});
        Start1 = new TMenuItem(MainMenu1, {.Caption = u"Start"_qs, .OnClick = note("Start")});
        Stop1 = new TMenuItem(MainMenu1, {.Caption = u"Pauza"_qs, .OnClick = note("Pauza")});
        Koniec1 = new TMenuItem(MainMenu1, {.Caption = u"Koniec"_qs, .OnClick = note("Koniec")});
        Pomoc1 = new TMenuItem(MainMenu1, {.Caption = u"Pomoc"_qs, .OnClick = note("Pomoc")});
        Opisprogramu1 =
            new TMenuItem(Pomoc1, {.Caption = u"Opis programu"_qs, .OnClick = note("Opis")});
        Oprogramie1 =
            new TMenuItem(Pomoc1, {.Caption = u"O programie"_qs, .OnClick = note("O programie")});
        Loaded();
    }

private:
    TNotifyEvent note(const char* what) {
        return [this, what](TObject* sender) {
            QVERIFY(qobject_cast<TMenuItem*>(sender) != nullptr);
            log.append(QString::fromUtf8(what));
        };
    }
};

// Closes whatever drop-down is still open, so that one test's menu cannot catch the next one's
// keys.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class TstMenus : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closePopups(); }

    void mnemonics_data();
    void mnemonics();
    void itemsOfTheProgramMenu();
    void renamingReassignsLevel();
    void removingItemFreesItsLetter();
    void keyboard_data();
    void keyboard();
    void clickOnBarCommandRunsAtOnce();
    void clickOnDropDownItem();
    void throwingHandlerIsReported();
    void barHeightFollowsItems();
};

// Captions of one level, and the texts Qt gets: "&" before the mnemonic, literal "&" doubled.
void TstMenus::mnemonics_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("texts");

    using L = QStringList;
    QTest::newRow("menu bar") << L{u"Start"_qs, u"Pauza"_qs, u"Koniec"_qs, u"Pomoc"_qs}
                              << L{u"&Start"_qs, u"&Pauza"_qs, u"&Koniec"_qs, u"P&omoc"_qs};
    QTest::newRow("help drop-down")
        << L{u"Opis programu"_qs, u"O programie"_qs} << L{u"&Opis programu"_qs, u"O &programie"_qs};
    QTest::newRow("taken regardless of case")
        << L{u"abc"_qs, u"Abc"_qs, u"ABC"_qs} << L{u"&abc"_qs, u"A&bc"_qs, u"AB&C"_qs};
    QTest::newRow("all letters taken")
        << L{u"ab"_qs, u"ba"_qs, u"ab"_qs} << L{u"&ab"_qs, u"&ba"_qs, u"ab"_qs};
    QTest::newRow("digits count") << L{u"1 a"_qs, u"1 b"_qs, u"11"_qs}
                                  << L{u"&1 a"_qs, u"1 &b"_qs, u"11"_qs};
    QTest::newRow("nothing eligible")
        << L{u"--"_qs, u""_qs, u"?!"_qs, u"x"_qs} << L{u"--"_qs, u""_qs, u"?!"_qs, u"&x"_qs};
    QTest::newRow("Polish letters are not A-Z")
        << L{u"Żółw"_qs, u"Ąę ćś"_qs, u"źle"_qs} << L{u"Żół&w"_qs, u"Ąę ćś"_qs, u"ź&le"_qs};
    QTest::newRow("leading blanks and marks skipped")
        << L{u"  (x)"_qs, u"...Y"_qs} << L{u"  (&x)"_qs, u"...&Y"_qs};
    QTest::newRow("literal ampersand")
        << L{u"R&D"_qs, u"&&"_qs, u"D&R"_qs} << L{u"&R&&D"_qs, u"&&&&"_qs, u"&D&&R"_qs};
    QTest::newRow("ampersand before chosen letter")
        << L{u"a"_qs, u"&a&b"_qs} << L{u"&a"_qs, u"&&a&&&b"_qs};
}

void TstMenus::mnemonics() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, texts);

    const QList<qsizetype> positions = AutoMnemonicPositions(captions);
    QCOMPARE(positions.size(), captions.size());
    QStringList got;
    for (qsizetype i = 0; i < captions.size(); ++i)
        got.append(MnemonicText(captions[i], positions[i]));
    QCOMPARE(got, texts);

    // The same level built as a drop-down gets the same texts and reports the keys.
    TMainMenu menu(nullptr);
    auto* parent = new TMenuItem(&menu, {.Caption = u"parent"_qs});
    for (const QString& c : captions)
        new TMenuItem(parent, {.Caption = c});
    QCOMPARE(parent->Count(), int(captions.size()));
    for (int i = 0; i < parent->Count(); ++i) {
        QCOMPARE(parent->Items(i)->Action()->text(), texts[i]);
        const QChar key = positions[i] >= 0 ? captions[i][positions[i]].toUpper() : QChar();
        QCOMPARE(parent->Items(i)->Mnemonic(), key);
        // What Qt makes of the text is the key we report.
        const QKeySequence seq = QKeySequence::mnemonic(texts[i]);
        QCOMPARE(seq.isEmpty(), key.isNull());
    }
}

void TstMenus::itemsOfTheProgramMenu() {
    MenuForm f;
    QCOMPARE(f.MainMenu1->Count(), 4);
    QCOMPARE(f.MainMenu1->Items(3), f.Pomoc1);
    QString bar;
    for (int i = 0; i < f.MainMenu1->Count(); ++i)
        bar.append(f.MainMenu1->Items(i)->Mnemonic());
    QCOMPARE(bar, u"SPKO"_qs);
    QCOMPARE(f.Pomoc1->Count(), 2);
    QCOMPARE(QString(f.Opisprogramu1->Mnemonic()) + f.Oprogramie1->Mnemonic(), u"OP"_qs);
    // Captions stay as they were given.
    QCOMPARE(f.Pomoc1->Caption(), u"Pomoc"_qs);
    // Commands on the bar open nothing; only "Pomoc" has a drop-down.
    QVERIFY(!f.Start1->DropDown() && !f.Stop1->DropDown() && !f.Koniec1->DropDown());
    QVERIFY(f.Pomoc1->DropDown() != nullptr);
    QCOMPARE(f.Pomoc1->Action()->menu(), f.Pomoc1->DropDown());
}

void TstMenus::renamingReassignsLevel() {
    MenuForm f;
    f.Start1->SetCaption(u"Plan"_qs);
    QString bar;
    for (int i = 0; i < f.MainMenu1->Count(); ++i)
        bar.append(f.MainMenu1->Items(i)->Mnemonic());
    QCOMPARE(bar, u"PAKO"_qs);
    QCOMPARE(f.Stop1->Action()->text(), u"P&auza"_qs);
    // The other level keeps its own letters.
    QCOMPARE(f.Opisprogramu1->Mnemonic(), QChar(u'O'));
}

void TstMenus::removingItemFreesItsLetter() {
    MenuForm f;
    delete f.Stop1;
    QCOMPARE(f.MainMenu1->Count(), 3);
    QCOMPARE(f.Pomoc1->Mnemonic(), QChar(u'P'));
    delete f.Opisprogramu1;
    QCOMPARE(f.Oprogramie1->Mnemonic(), QChar(u'O'));
}

// Keys typed into the shown window: Alt+letter on the bar, then plain letters in a drop-down.
void TstMenus::keyboard_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("dropDownOpen");

    using L = QStringList;
    QTest::newRow("Alt+S") << u"S"_qs << L{u"Start"_qs} << false;
    QTest::newRow("Alt+P") << u"P"_qs << L{u"Pauza"_qs} << false;
    QTest::newRow("Alt+K") << u"K"_qs << L{u"Koniec"_qs} << false;
    QTest::newRow("Alt+O opens Pomoc") << u"O"_qs << L{u"Pomoc"_qs} << true;
    QTest::newRow("Alt+O, O") << u"OO"_qs << L{u"Pomoc"_qs, u"Opis"_qs} << false;
    QTest::newRow("Alt+O, P") << u"OP"_qs << L{u"Pomoc"_qs, u"O programie"_qs} << false;
    QTest::newRow("Alt+T: t is no mnemonic") << u"T"_qs << L{} << false;
    QTest::newRow("Alt+S twice") << u"S|S"_qs << L{u"Start"_qs, u"Start"_qs} << false;
}

void TstMenus::keyboard() {
    QFETCH(QString, keys);
    QFETCH(QStringList, log);
    QFETCH(bool, dropDownOpen);

    MenuForm f;
    f.Show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // "|" separates strokes that each start on the bar; within a stroke the first letter goes
    // with Alt, the rest to the open drop-down.
    for (const QString& stroke : keys.split(u'|')) {
        QTest::keyClick(&f, Qt::Key(stroke[0].unicode()), Qt::AltModifier);
        for (qsizetype i = 1; i < stroke.size(); ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            QVERIFY2(popup, "no drop-down open");
            QTest::keyClick(popup, Qt::Key(stroke[i].unicode()));
        }
        QTest::qWait(150); // lets the bar's item come back up after a command
    }
    QCOMPARE(f.log, log);
    QWidget* const open = dropDownOpen ? f.Pomoc1->DropDown() : nullptr;
    QCOMPARE(QApplication::activePopupWidget(), open);
}

void TstMenus::clickOnBarCommandRunsAtOnce() {
    MenuForm f;
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QMenuBar* bar = f.MainMenu1->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f.Koniec1->Action()).center());
    QCOMPARE(f.log, QStringList{u"Koniec"_qs});
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TstMenus::clickOnDropDownItem() {
    MenuForm f;
    f.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QMenuBar* bar = f.MainMenu1->Bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f.Pomoc1->Action()).center());
    QMenu* drop = f.Pomoc1->DropDown();
    QTRY_VERIFY(drop->isVisible());
    QCOMPARE(f.log, QStringList{u"Pomoc"_qs});
    QTest::mouseClick(drop, Qt::LeftButton, {},
                      drop->actionGeometry(f.Oprogramie1->Action()).center());
    QCOMPARE(f.log, (QStringList{u"Pomoc"_qs, u"O programie"_qs}));
    QTRY_VERIFY(!drop->isVisible());
}

void TstMenus::throwingHandlerIsReported() {
    QStringList reported;
    const TExceptionReporter previous = TApplication::SetExceptionReporter(
        [&](const std::exception& e) { reported.append(QString::fromUtf8(e.what())); });
    MenuForm f;
    f.Start1->OnClick = [](TObject*) {
        throw EOutOfResources("Not enough timers available");
    };
    f.Start1->Action()->trigger();
    f.Stop1->Click();
    TApplication::SetExceptionReporter(previous);
    QCOMPARE(reported, QStringList{u"Not enough timers available"_qs});
    QCOMPARE(f.log, QStringList{u"Pauza"_qs});
}

void TstMenus::barHeightFollowsItems() {
    // Items arriving after the menu was attached (here even after the window was complete)
    // change the bar's height; the client area must end up below the finished bar.
    TForm f(nullptr);
    auto* menu = new TMainMenu(&f);
    f.Define({.ClientWidth = 300, .ClientHeight = 100, .Menu = menu});
    QMenuBar* bar = menu->Bar();
    auto* item = new TMenuItem(menu, {.Caption = u"Start"_qs});
    QCOMPARE(bar->height(), bar->heightForWidth(300));
    QVERIFY(bar->rect().contains(bar->actionGeometry(item->Action())));
    QCOMPARE(f.Client()->y(), bar->height());
    QCOMPARE(f.height(), bar->height() + 100);
}

QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
