// What the window layer tells assistive technology, and what makes it easier to reach with the
// keyboard and the mouse: roles and names, what is left out, descriptions that follow a slider,
// the focus frame from the start, whole radio rows, and Qt's own texts in another language.
#include "Assistive.h"
#include "gui/Accessibility.h"
#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/qt/Language.h"
#include "gui/qt/QtBackend.h"
#include "gui/qt/QtControls.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window whose controls the test makes.
class TestWindow : public TForm {
public:
    TestWindow(TComponent* owner, const std::function<void(TWinControl*)>& controls)
        : TForm(owner) {
        Define({.Caption = u"Okno próbne", .ClientWidth = 320, .ClientHeight = 240});
        controls(Client());
        Loaded();
    }
    QWidget* widget() { return QtWidget(this); }
    QWidget* client() const { return QtWidget(Client()); }
    bool shown() {
        widget()->show();
        return QTest::qWaitForWindowExposed(widget());
    }
    bool active() {
        Show();
        return QTest::qWaitForWindowActive(widget());
    }
};

} // namespace

using WindowOwner = std::function<TComponent*(TComponent* mainWindow)>;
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
            << WindowOwner([](TComponent*) { return nullptr; }) << QAccessible::Window;
        QTest::newRow("with an owner: dialog")
            << WindowOwner([](TComponent* main) { return main; }) << QAccessible::Dialog;
    }
    void windowRole() {
        QFETCH(WindowOwner, owner);
        QFETCH(QAccessible::Role, role);
        TestWindow main(nullptr, [](TWinControl*) {});
        auto* window = new TestWindow(owner(&main), [](TWinControl*) {});
        // An owned window goes with its owner.
        const std::unique_ptr<TestWindow> unowned(window->Owner() ? nullptr : window);
        QCOMPARE(accessible(window)->role(), role);
        QCOMPARE(accessible(window)->text(QAccessible::Name), u"Okno próbne"_s);
    }

    void clientAreaLeavesOutWhatIsNotContent() {
        TLabel* shownLabel = nullptr;
        TImage* plot = nullptr;
        TTrackBar* slider = nullptr;
        QList<TControl*> leftOut;
        TestWindow window(nullptr, [&](TWinControl* c) {
            leftOut.append(new TBevel(c, {.Left = 4, .Top = 4, .Width = 100, .Height = 100}));
            auto* decoration = new TImage(c, {.Left = 200, .Top = 0, .Width = 20, .Height = 20});
            shownLabel = new TLabel(c, {.Left = 10, .Top = 10, .Caption = u"π"});
            auto* halfMark = new TLabel(c, {.Left = 20, .Top = 10, .Caption = u"/2"});
            plot = new TImage(c, {.Left = 10, .Top = 40, .Width = 100, .Height = 60});
            slider = new TTrackBar(c, {.Left = 10, .Top = 120, .TabOrder = 0});
            SetAccessible(decoration, {.Hidden = true});
            SetAccessible(halfMark, {.Hidden = true});
            SetAccessible(shownLabel, {.Name = u"π/2"});
            SetAccessible(plot, {.Name = u"Wykres"});
            leftOut << decoration << halfMark;
        });
        QVERIFY(window.shown());

        QCOMPARE(childrenOf(window.client()),
                 (QList<QObject*>{QtWidget(shownLabel), QtWidget(plot), QtWidget(slider)}));
        QAccessibleInterface* client = accessible(window.client());
        for (int i = 0; i < client->childCount(); ++i)
            QCOMPARE(client->indexOfChild(client->child(i)), i);
        for (TControl* c : leftOut)
            QCOMPARE(client->indexOfChild(accessible(c)), -1);
        // Nothing left out answers a point on the screen either.
        const QPoint onBevelCorner = window.client()->mapToGlobal(QPoint(5, 5));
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
        TestWindow window(nullptr, [&](TWinControl* c) {
            title = new TLabel(c, {.Left = 10, .Top = 0, .Caption = u"Stosunek f2/f1 "});
            named = new TTrackBar(c, {.Left = 10, .Top = 20});
            auto* other = new TLabel(c, {.Left = 10, .Top = 60, .Caption = u"Tytuł"});
            renamed = new TTrackBar(c, {.Left = 10, .Top = 80});
            SetAccessible(named, {.LabelledBy = title});
            SetAccessible(renamed, {.Name = u"Inna nazwa", .LabelledBy = other});
        });
        // The blank that ends the caption is layout, not a word.
        QCOMPARE(accessible(named)->text(QAccessible::Name), u"Stosunek f2/f1"_s);
        QCOMPARE(accessible(renamed)->text(QAccessible::Name), u"Inna nazwa"_s);
        // Qt reports the link from the label's side: the label labels the control.
        QList<QObject*> labelled;
        for (const auto& [control, relation] : accessible(title)->relations(QAccessible::Labelled))
            labelled << control->object();
        QCOMPARE(labelled, QList<QObject*>{QtWidget(named)});
    }

    void valueTextFollowsPosition_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("position");
        QTest::newRow("set") << Change([](TTrackBar* s) { s->SetPosition(7); }) << 7;
        QTest::newRow("Right") << Change([](TTrackBar* s) {
            QTest::keyClick(QtWidget(s), Qt::Key_Right);
        }) << 4;
        QTest::newRow("Page Down")
            << Change([](TTrackBar* s) { QTest::keyClick(QtWidget(s), Qt::Key_PageDown); }) << 5;
        QTest::newRow("End") << Change([](TTrackBar* s) {
            QTest::keyClick(QtWidget(s), Qt::Key_End);
        }) << 10;
    }
    // A slider's value reads in the words of its scale, at the start and after every change.
    void valueTextFollowsPosition() {
        QFETCH(Change, change);
        QFETCH(int, position);
        TTrackBar* slider = nullptr;
        TestWindow window(nullptr, [&](TWinControl* c) {
            slider = new TTrackBar(c, {.Left = 10, .Top = 10, .TabOrder = 0, .Position = 3});
            SetAccessible(slider, {.PositionText = [](int p) {
                              return FromQt(u"%1 z 10"_s.arg(p));
                          }});
        });
        QVERIFY(window.active());
        QCOMPARE(accessible(slider)->text(QAccessible::Value), u"3 z 10"_s);

        AccessibleEvents events;
        change(slider);
        QCOMPARE(slider->Position(), position);
        QCOMPARE(accessible(slider)->text(QAccessible::Value), u"%1 z 10"_s.arg(position));
        QCOMPARE(accessible(slider)->valueInterface()->currentValue().toInt(), position);
        if (!AccessibleEvents::available())
            QSKIP("Qt's private headers are needed to record accessibility events");
        QCOMPARE(events.count(QAccessible::ValueChanged, QtWidget(slider)), 1);
    }

    void descriptionAnnouncedOnlyWhenItChanges() {
        if (!AccessibleEvents::available())
            QSKIP("Qt's private headers are needed to record accessibility events");
        TLabel* label = nullptr;
        TestWindow window(nullptr,
                          [&](TWinControl* c) { label = new TLabel(c, {.Caption = u"x"}); });
        AccessibleEvents events;
        SetAccessibleDescription(label, u"pierwszy");
        SetAccessibleDescription(label, u"pierwszy");
        QCOMPARE(events.count(QAccessible::DescriptionChanged, QtWidget(label)), 1);
        SetAccessibleDescription(label, u"drugi");
        QCOMPARE(events.count(QAccessible::DescriptionChanged, QtWidget(label)), 2);
        QCOMPARE(accessible(label)->text(QAccessible::Description), u"drugi"_s);
    }

    // Two sliders alike in all but the focus: the focused one looks different from the first
    // moment, before any key has been pressed.
    void focusFrameFromTheStart() {
        TTrackBar* focused = nullptr;
        TTrackBar* other = nullptr;
        TestWindow window(nullptr, [&](TWinControl* c) {
            focused = new TTrackBar(c, {.Left = 10, .Top = 10, .TabOrder = 0});
            other = new TTrackBar(c, {.Left = 10, .Top = 100, .TabOrder = 1});
        });
        QVERIFY(window.active());
        QVERIFY(QtWidget(focused)->hasFocus());
        QVERIFY(QtWidget(focused)->grab().toImage() != QtWidget(other)->grab().toImage());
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
        TestWindow window(nullptr, [&](TWinControl* c) {
            group = new TRadioGroup(c, {.Width = 300,
                                        .Height = 120,
                                        .Caption = u"Fale",
                                        .Items = {u"fala 1", u"fala 2"},
                                        .ItemIndex = 0});
        });
        QVERIFY(window.shown());
        QRadioButton* row = QtWidget<QtRadioGroup>(group)->Button(1);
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
        TMemo* memo = nullptr;
        TestWindow window(nullptr,
                          [&](TWinControl* c) { memo = new TMemo(c, {.Lines = {u"tekst"}}); });
        const std::unique_ptr<QMenu> shown(
            QtWidget<QPlainTextEdit>(memo)->createStandardContextMenu());
        QCOMPARE(menuWords(shown.get()), menu);
    }
};

QTEST_MAIN(TestAccessibility)

#include "tst_accessibility.moc"
