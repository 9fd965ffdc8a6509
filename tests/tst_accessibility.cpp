// What the window layer tells assistive technology, and what makes it easier to reach with the
// keyboard and the mouse: roles and names, what is left out, descriptions that follow a slider,
// the focus frame from the start, whole radio rows, and Qt's own texts in another language.
#include "Assistive.h"
#include "gui/Accessibility.h"
#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/Language.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window whose controls the test makes.
class TestWindow : public TForm {
public:
    TestWindow(QWidget* owner, const std::function<void(QWidget*)>& controls) : TForm(owner) {
        Define({.Caption = u"Okno próbne"_s, .ClientWidth = 320, .ClientHeight = 240});
        controls(Client());
        Loaded();
    }
};

} // namespace

using WindowOwner = std::function<QWidget*(QWidget* mainWindow)>;
Q_DECLARE_METATYPE(WindowOwner)
using Change = std::function<void(TTrackBar*)>;
Q_DECLARE_METATYPE(Change)

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void windowRole_data() {
        QTest::addColumn<WindowOwner>("owner");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("without an owner: application window")
            << WindowOwner([](QWidget*) { return nullptr; }) << QAccessible::Window;
        QTest::newRow("with an owner: dialog")
            << WindowOwner([](QWidget* main) { return main; }) << QAccessible::Dialog;
    }
    void windowRole() {
        QFETCH(WindowOwner, owner);
        QFETCH(QAccessible::Role, role);
        TestWindow main(nullptr, [](QWidget*) {});
        TestWindow window(owner(&main), [](QWidget*) {});
        QCOMPARE(accessible(&window)->role(), role);
        QCOMPARE(accessible(&window)->text(QAccessible::Name), u"Okno próbne"_s);
    }

    void clientAreaLeavesOutWhatIsNotContent() {
        TLabel* shownLabel = nullptr;
        TImage* plot = nullptr;
        TTrackBar* slider = nullptr;
        QList<QWidget*> leftOut;
        TestWindow window(nullptr, [&](QWidget* c) {
            leftOut.append(new TBevel(c, {.Left = 4, .Top = 4, .Width = 100, .Height = 100}));
            auto* decoration = new TImage(c, {.Left = 200, .Top = 0, .Width = 20, .Height = 20});
            shownLabel = new TLabel(c, {.Left = 10, .Top = 10, .Caption = u"π"_s});
            auto* halfMark = new TLabel(c, {.Left = 20, .Top = 10, .Caption = u"/2"_s});
            plot = new TImage(c, {.Left = 10, .Top = 40, .Width = 100, .Height = 60});
            slider = new TTrackBar(c, {.Left = 10, .Top = 120, .TabOrder = 0});
            SetAccessible(decoration, {.Hidden = true});
            SetAccessible(halfMark, {.Hidden = true});
            SetAccessible(shownLabel, {.Name = u"π/2"_s});
            SetAccessible(plot, {.Name = u"Wykres"_s});
            leftOut << decoration << halfMark;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(childrenOf(window.Client()), (QList<QObject*>{shownLabel, plot, slider}));
        QAccessibleInterface* client = accessible(window.Client());
        for (int i = 0; i < client->childCount(); ++i)
            QCOMPARE(client->indexOfChild(client->child(i)), i);
        for (QWidget* w : leftOut)
            QCOMPARE(client->indexOfChild(accessible(w)), -1);
        // Nothing left out answers a point on the screen either.
        const QPoint onBevelCorner = window.Client()->mapToGlobal(QPoint(5, 5));
        QCOMPARE(client->childAt(onBevelCorner.x(), onBevelCorner.y()), nullptr);

        QCOMPARE(accessible(shownLabel)->text(QAccessible::Name), u"π/2"_s);
        QCOMPARE(accessible(plot)->role(), QAccessible::Graphic);
        QCOMPARE(accessible(plot)->text(QAccessible::Name), u"Wykres"_s);
        QCOMPARE(accessible(slider)->role(), QAccessible::Slider);
    }

    void labelNamesItsControl() {
        TLabel* title = nullptr;
        TTrackBar* named = nullptr;
        TTrackBar* renamed = nullptr;
        TestWindow window(nullptr, [&](QWidget* c) {
            title = new TLabel(c, {.Left = 10, .Top = 0, .Caption = u"Stosunek f2/f1 "_s});
            named = new TTrackBar(c, {.Left = 10, .Top = 20});
            auto* other = new TLabel(c, {.Left = 10, .Top = 60, .Caption = u"Tytuł"_s});
            renamed = new TTrackBar(c, {.Left = 10, .Top = 80});
            SetAccessible(named, {.LabelledBy = title});
            SetAccessible(renamed, {.Name = u"Inna nazwa"_s, .LabelledBy = other});
        });
        // The blank that ends the caption is layout, not a word.
        QCOMPARE(accessible(named)->text(QAccessible::Name), u"Stosunek f2/f1"_s);
        QCOMPARE(accessible(renamed)->text(QAccessible::Name), u"Inna nazwa"_s);
        // Qt reports the link from the label's side: the label labels the control.
        QList<QObject*> labelled;
        for (const auto& [control, relation] : accessible(title)->relations(QAccessible::Labelled))
            labelled << control->object();
        QCOMPARE(labelled, QList<QObject*>{named});
    }

    void valueTextFollowsPosition_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("position");
        QTest::newRow("set") << Change([](TTrackBar* s) { s->SetPosition(7); }) << 7;
        QTest::newRow("Right") << Change([](TTrackBar* s) { QTest::keyClick(s, Qt::Key_Right); })
                               << 4;
        QTest::newRow("Page Down")
            << Change([](TTrackBar* s) { QTest::keyClick(s, Qt::Key_PageDown); }) << 5;
        QTest::newRow("End") << Change([](TTrackBar* s) { QTest::keyClick(s, Qt::Key_End); }) << 10;
    }
    // A slider's value reads in the words of its scale, at the start and after every change.
    void valueTextFollowsPosition() {
        QFETCH(Change, change);
        QFETCH(int, position);
        TTrackBar* slider = nullptr;
        TestWindow window(nullptr, [&](QWidget* c) {
            slider = new TTrackBar(c, {.Left = 10, .Top = 10, .TabOrder = 0, .Position = 3});
            SetAccessible(slider, {.PositionText = [](int p) {
                              return u"%1 z 10"_s.arg(p);
                          }});
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(accessible(slider)->text(QAccessible::Value), u"3 z 10"_s);

        AccessibleEvents events;
        change(slider);
        QCOMPARE(slider->Position(), position);
        QCOMPARE(accessible(slider)->text(QAccessible::Value), u"%1 z 10"_s.arg(position));
        QCOMPARE(accessible(slider)->valueInterface()->currentValue().toInt(), position);
        if (!AccessibleEvents::available())
            QSKIP("Qt's private headers are needed to record accessibility events");
        QCOMPARE(events.count(QAccessible::ValueChanged, slider), 1);
    }

    void descriptionAnnouncedOnlyWhenItChanges() {
        if (!AccessibleEvents::available())
            QSKIP("Qt's private headers are needed to record accessibility events");
        TLabel* label = nullptr;
        TestWindow window(nullptr, [&](QWidget* c) { label = new TLabel(c, {.Caption = u"x"_s}); });
        AccessibleEvents events;
        SetAccessibleDescription(label, u"pierwszy"_s);
        SetAccessibleDescription(label, u"pierwszy"_s);
        QCOMPARE(events.count(QAccessible::DescriptionChanged, label), 1);
        SetAccessibleDescription(label, u"drugi"_s);
        QCOMPARE(events.count(QAccessible::DescriptionChanged, label), 2);
        QCOMPARE(accessible(label)->text(QAccessible::Description), u"drugi"_s);
    }

    // Two sliders alike in all but the focus: the focused one looks different from the first
    // moment, before any key has been pressed.
    void focusFrameFromTheStart() {
        TTrackBar* focused = nullptr;
        TTrackBar* other = nullptr;
        TestWindow window(nullptr, [&](QWidget* c) {
            focused = new TTrackBar(c, {.Left = 10, .Top = 10, .TabOrder = 0});
            other = new TTrackBar(c, {.Left = 10, .Top = 100, .TabOrder = 1});
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(focused->hasFocus());
        QVERIFY(focused->grab().toImage() != other->grab().toImage());
    }

    void wholeRowSelects_data() {
        QTest::addColumn<double>("across"); // fraction of the row's width
        QTest::addColumn<double>("down");   // fraction of the row's height
        QTest::newRow("far right") << 0.95 << 0.5;
        QTest::newRow("bottom right corner") << 0.99 << 0.97;
        QTest::newRow("top edge, right half") << 0.7 << 0.02;
    }
    void wholeRowSelects() {
        QFETCH(double, across);
        QFETCH(double, down);
        TRadioGroup* group = nullptr;
        TestWindow window(nullptr, [&](QWidget* c) {
            group = new TRadioGroup(c, {.Width = 300,
                                        .Height = 120,
                                        .Caption = u"Fale"_s,
                                        .Items = {u"fala 1"_s, u"fala 2"_s},
                                        .ItemIndex = 0});
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QRadioButton* row = group->Button(1);
        const QPoint at(int(row->width() * across), int(row->height() * down));
        // Outside what a radio button takes a click on by itself: its circle and its caption.
        QStyleOptionButton option;
        option.initFrom(row);
        option.text = row->text();
        const QRect own =
            row->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, row);
        QVERIFY2(!own.contains(at), "the point lies on the circle or the caption");

        QTest::mouseClick(row, Qt::LeftButton, {}, at);
        QCOMPARE(group->ItemIndex(), 1);
    }

    // Each row builds on the ones before: a translation that is missing changes nothing. The
    // words are Qt's own, as its Polish translation has them.
    void qtTextsInAnotherLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("menu");
        const QStringList english = {u"Copy"_s, u"Select All"_s};
        const QStringList polish = {u"Skopiuj"_s, u"Zaznacz wszystko"_s};
        QTest::newRow("missing, at first") << u"xx"_s << false << english;
        QTest::newRow("Polish") << u"pl"_s << true << polish;
        QTest::newRow("missing, after Polish") << u"xx"_s << false << polish;
    }
    void qtTextsInAnotherLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, loaded);
        QFETCH(QStringList, menu);
        QCOMPARE(UseQtTranslation(language), loaded);
        TMemo memo(nullptr, {.Lines = {u"tekst"_s}});
        const std::unique_ptr<QMenu> shown(memo.createStandardContextMenu());
        QCOMPARE(menuWords(shown.get()), menu);
    }
};

QTEST_MAIN(TestAccessibility)

#include "tst_accessibility.moc"
