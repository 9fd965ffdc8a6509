// The standard controls, driven as a user would: keys, clicks, and the pixels they show. The
// controls are made through the layer's face, in a window of the layer's own; the keys, clicks and
// pixels go to the Qt widgets behind them.
#include "LayerText.h"
#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/RichEdit.h"
#include "gui/qt/QtBackend.h"
#include "gui/qt/QtBridge.h"
#include "gui/qt/QtControls.h"

#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shared by the radio group, label and hint tests. The label tests measure against the metrics of
// ToQFont of this same font, so the expected widths and heights follow any change to it.
const TFont arial12{.Name = "Arial", .Height = -12, .Charset = EASTEUROPE_CHARSET};

// A background no control paints by itself, to tell "nothing painted" from "painted white".
constexpr TColor kWindowColor = RGBColor(0, 200, 200);
// The Qt twin of kWindowColor, with the same three components. init paints each test's form with
// kWindowColor, and every "nothing painted here" check compares grabbed pixels with this value, so
// the two must stay equal.
const QColor kBackground(0, 200, 200);

// Converted to RGB32 so that pixel() gives 0xFFRRGGBB whatever format the grab came in. This lets
// at() compare against plain opaque QColors, and lets the image test mask off the alpha byte.
QImage grabImage(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The grabbed image is RGB32, so the colour built here is always fully opaque and in RGB spec,
// like the colours it is compared with.
QColor at(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// A palette colour as an opaque RGB value, comparable with what at() returns.
QColor opaque(const QColor& c) {
    // QColor equality also compares the colour's spec and alpha. Going through rgb() forces the
    // palette colour into opaque RGB, so it can equal a grabbed pixel.
    return QColor(c.rgb());
}

// Rows of the image that hold a pixel clearly darker than the background.
QList<int> inkedRows(const QImage& image, const QColor& background) {
    // Scans top to bottom, so the rows come out in ascending order and first() and last() give the
    // vertical extent of the ink.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // "Clearly darker" means more than 80 grey levels below the background. With
            // kBackground (0, 200, 200), qGray gives 131, so only pixels of grey 50 or less count.
            // Text anti-aliased to a mid grey is ignored.
            if (qGray(image.pixel(x, y)) < qGray(background.rgb()) - 80) {
                // One dark pixel is enough to mark the row, so the break keeps each row in the
                // list only once.
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// Order is kept, so the index of a QStringList item is its ItemIndex or its line number in the
// layer.
std::vector<String> strings(const QStringList& list) {
    std::vector<String> out;
    for (const QString& s : list)
        out.push_back(FromQt(s));
    return out;
}

// Where the trackbar's style draws its thumb. The slider's own description of itself is
// protected; a pointer to the member, taken through a derived class, reaches it.
struct SliderAccess : QSlider {
    // initStyleOption is declared in QSlider, so naming it through SliderAccess gives a pointer to
    // a member of QSlider. The pointer can be applied to any QSlider, and no SliderAccess object
    // is ever made.
    static constexpr auto describe = &SliderAccess::initStyleOption;
};

// The option is filled from the slider's current value, range and size, and the style turns it
// into the handle's rectangle in the slider's own coordinates. Call it after SetPosition, or the
// rectangle describes the old position. Its size depends on the style in use.
QRect thumbOf(const TTrackBar* bar) {
    const QSlider* slider = QtWidget<QSlider>(bar);
    QStyleOptionSlider opt;
    (slider->*SliderAccess::describe)(&opt);
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle,
                                           slider);
}

// The index is not checked here. Callers pass 0 to Items().size() - 1.
QRadioButton* buttonOf(const TRadioGroup* group, int index) {
    return QtWidget<QtRadioGroup>(group)->Button(index);
}

// Where a click lands in a trackbar, given its thumb and its width.
using ClickPoint = int (*)(QRect thumb, int width);

// How a bevel's pixel is painted.
enum Ink { Shadow, Light, Untouched };
// A pixel inside the bevel's own rectangle, with (0, 0) at its top-left, and the ink expected
// there.
struct Spot {
    QPoint at;
    Ink ink;
};

// A window of the layer's own, as the program's windows are made: a definition, controls
// created in an order unlike their tab order, then Loaded(). The radio groups, the memo, the
// button and the trackbar take Tab; the static text and the label never do.
class TabWindow : public TForm {
public:
    // The two-column group. Its tab stop is checked at button 0, then at button 1 once clicked.
    TRadioGroup* pair;
    TTrackBar* bar;
    // The five-item group, built with a checked item chosen by the test row. It is the tab stop
    // after ok.
    TRadioGroup* five;
    // Has TabOrder 2, yet the expected cycle skips it. The test also checks that its widget has
    // NoFocus.
    TStaticText* title;
    TMemo* memo;
    TButton* ok;

    // Creation order here is pair, bar, five, title, label, memo, ok. The TabOrder values give ok
    // 0, five 1, title 2, memo 3, pair 4, bar 5, so the expected cycle is ok, five, memo, pair,
    // bar. A fiveIndex of -1 leaves five with nothing checked.
    explicit TabWindow(int fiveIndex) : TForm(nullptr) {
        Define({.Caption = u"Kolejność", .ClientWidth = 420, .ClientHeight = 330});
        // Every control below is made on the client area, not on the form itself.
        TWinControl* c = Client();
        pair = new TRadioGroup(c, {.Left = 10,
                                   .Top = 260,
                                   .Width = 337,
                                   .Height = 57,
                                   .Items = {u"x", u"y"},
                                   .Columns = 2,
                                   .ItemIndex = 0,
                                   .TabOrder = 4});
        bar =
            new TTrackBar(c, {.Left = 250, .Top = 200, .Width = 145, .Height = 33, .TabOrder = 5});
        five = new TRadioGroup(c, {.Left = 10,
                                   .Top = 40,
                                   .Width = 113,
                                   .Height = 177,
                                   .Items = {u"a", u"b", u"c", u"d", u"e"},
                                   .ItemIndex = fiveIndex,
                                   .TabOrder = 1});
        // It takes the number 2 in the TabOrder sequence without being a stop, so the numbering
        // alone does not give the cycle.
        title = new TStaticText(c, {.Left = 150, .Top = 10, .Caption = u"Undalis", .TabOrder = 2});
        // Has no TabOrder and is not kept: nothing looks it up again.
        new TLabel(c, {.Left = 150, .Top = 30, .Caption = u"Talmerix"});
        memo = new TMemo(c, {.Left = 150,
                             .Top = 60,
                             .Width = 200,
                             .Height = 100,
                             .Lines = {u"Program"},
                             .TabOrder = 3});
        // Made last but numbered 0. The test expects it to hold the focus as soon as the window is
        // active.
        ok = new TButton(c, {.Left = 330, .Top = 10, .Caption = u"OK", .TabOrder = 0});
        // Comes after every control exists, as in the program's windows. The tab chain the test
        // walks is expected only from here on.
        Loaded();
    }
};

// A dialog with a default button, another button and a line edit, for Enter to be pressed in.
struct EnterScene {
    // The button made with Default and mrOk. Every row expects the dialog to end with mrOk.
    QWidget* ok;
    // A button made with mrCancel and without Default. Enter pressed on it must still end the
    // dialog with mrOk.
    QWidget* other;
    // A plain QLineEdit made directly on the client widget, outside the layer.
    QLineEdit* edit;
};
using PickFocus = QWidget* (*)(const EnterScene&);

// The two boxes of text to read, made alike: with the lines given and the scroll bars asked for.
struct TextBox {
    // The Qt widget behind the control. Focus, keys, clicks and scroll bar checks go to it or to
    // its viewport.
    QAbstractScrollArea* box;
    // The widget's text. Comparisons and line layout are read from here, not from the layer.
    QTextDocument* document;
};
using MakeTextBox = TextBox (*)(TWinControl* parent, const QStringList& lines, TScrollStyle bars);

// Same place and size as makeRichEdit, so both kinds of box face the same wrapping and scrolling.
// Here the lines go in at creation through Lines.
TextBox makeMemo(TWinControl* parent, const QStringList& lines, TScrollStyle bars) {
    auto* memo = new TMemo(parent, {.Left = 72,
                                    .Top = 128,
                                    .Width = 321,
                                    .Height = 153,
                                    .Lines = strings(lines),
                                    .Font = TFont{.Name = "Arial", .Height = -12},
                                    .TabOrder = 1,
                                    .ScrollBars = bars});
    // A memo is expected to be backed by a QPlainTextEdit.
    auto* box = QtWidget<QPlainTextEdit>(memo);
    return {box, box->document()};
}

// Unlike the memo, the lines are added one at a time after creation. The scroll bar test then
// expects each Add to make exactly one block of the document.
TextBox makeRichEdit(TWinControl* parent, const QStringList& lines, TScrollStyle bars) {
    auto* edit = new TRichEdit(parent, {.Left = 72,
                                        .Top = 128,
                                        .Width = 321,
                                        .Height = 153,
                                        .Font = {.Name = "Times New Roman", .Height = -13},
                                        .ScrollBars = bars,
                                        .TabOrder = 1});
    for (const QString& line : lines)
        edit->Lines().Add(FromQt(line));
    // A rich edit is expected to be backed by a QTextEdit.
    auto* box = QtWidget<QTextEdit>(edit);
    return {box, box->document()};
}

// Adds one row per kind of box. The caller must have declared the "make" column first.
void addTextBoxRows(const char* what) {
    QTest::addRow("memo, %s", what) << MakeTextBox(makeMemo);
    QTest::addRow("rich edit, %s", what) << MakeTextBox(makeRichEdit);
}

// The copy test expects the first line back whole from the clipboard, and its first word,
// "Program", from a double click.
const QStringList kTerms{u"Program Undalis jest własnością autora."_s,
                         u"Można go używać i przekazywać innym bezpłatnie."_s};

} // namespace

// These let the types be data columns and be read back with QFETCH. The captureless lambdas in the
// data functions convert to the function pointer types stored here.
Q_DECLARE_METATYPE(ClickPoint)
Q_DECLARE_METATYPE(PickFocus)
Q_DECLARE_METATYPE(Spot)
Q_DECLARE_METATYPE(MakeTextBox)
Q_DECLARE_METATYPE(TScrollStyle)

class TestControls : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before each test function and before each row of its data, so every row gets
    // a fresh form.
    void init();
    // Runs after each row, even one that failed.
    void cleanup();

    void trackBarStartsAtItsDefaults();
    void trackBarKeys_data();
    void trackBarKeys();
    void trackBarClickInChannelPages_data();
    void trackBarClickInChannelPages();

    void radioGroupItemIndex();
    void radioGroupColumns_data();
    void radioGroupColumns();
    void radioGroupArrowKeys_data();
    void radioGroupArrowKeys();

    void formChainsTabOrderThroughItsControls_data();
    void formChainsTabOrderThroughItsControls();

    void labelAutoSizeFollowsCaption();
    void labelFixedSizeCentresAndWraps();
    void labelSymbolFont_data();
    void labelSymbolFont();
    void labelHintOnlyWithItsOwnSwitch_data();
    void labelHintOnlyWithItsOwnSwitch();
    void staticTextShowsItsFont();

    void bevelShapes_data();
    void bevelShapes();
    void bevelStaysUnderWhatItFrames();

    void buttonModalResult_data();
    void buttonModalResult();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();

    void textBoxKeepsItsText_data();
    void textBoxKeepsItsText();
    void textBoxSelectsAndCopies_data();
    void textBoxSelectsAndCopies();
    void textBoxScrollBarsAndWrapping_data();
    void textBoxScrollBarsAndWrapping();
    void memoBackgroundColour();

    void imageHasNoPictureUntilCanvas();
    void imageShowsDrawnBitmapOneToOne();
    void imagePlacement_data();
    void imagePlacement();
    void imageShowsJpegUnscaledAndClipped();
    void imageErrors();

private:
    // Keyboard and click tests need an active window, so that focus and key events reach the
    // widgets.
    void showActive();
    // Where the controls under test go, and the widget behind it.
    TWinControl* client() const { return window_->Client(); }
    // Plain Qt widgets such as the extra line edits are parented to this, so they go with it.
    QWidget* clientWidget() const { return QtWidget(window_->Client()); }
    // The form is expected to be backed by a QDialog. The button tests read its visibility and
    // result.
    QDialog* dialog() const { return QtWidget<QDialog>(window_.get()); }

    // The tests never delete the controls they make on client(); they rely on this form taking
    // them down when it is reset in cleanup.
    std::unique_ptr<TForm> window_;
};

// Each test starts from a fresh 640 x 480 form painted kWindowColor, so any pixel no control
// paints reads as kBackground.
void TestControls::init() {
    window_ = std::make_unique<TForm>(nullptr);
    window_->Define({.ClientWidth = 640, .ClientHeight = 480, .Color = kWindowColor});
}

// The tooltip goes first. A tooltip left up by the "ShowHint on" row would still be visible when
// the "off" row checks that the hint is not shown.
void TestControls::cleanup() {
    QToolTip::hideText();
    window_.reset();
}

void TestControls::showActive() {
    window_->Show();
    // Fails the test, and the QVERIFY returns from this helper only. Callers carry on after a
    // failure, which QTest reports anyway.
    QVERIFY(QTest::qWaitForWindowActive(dialog()));
}

// --- TTrackBar -------------------------------------------------------------------------------

void TestControls::trackBarStartsAtItsDefaults() {
    // Not shown: geometry, range and defaults are checked on the hidden widget.
    auto* bar = new TTrackBar(client(), {.Left = 232, .Top = 112, .Width = 145, .Height = 33});
    const QSlider* slider = QtWidget<QSlider>(bar);
    QVERIFY(slider);
    // The mapping must work both ways: from the control to its QSlider, and back from the QSlider
    // to the same control.
    QCOMPARE(QtControl(slider), bar);
    QCOMPARE(slider->geometry(), QRect(232, 112, 145, 33));
    QCOMPARE(bar->Position(), 0);
    QCOMPARE(bar->Min(), 0);
    QCOMPARE(bar->Max(), 10);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 10);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(slider->tickInterval(), 1);
    // The height comes from the style's handle rectangle, so it depends on the style in use.
    QCOMPARE(thumbOf(bar).height(), 20);
    // A control made without a TabOrder reports -1.
    QCOMPARE(bar->TabOrder(), -1);

    // SetPosition clamps to Min..Max: 15 becomes 10 and -3 becomes 0.
    bar->SetPosition(15);
    QCOMPARE(bar->Position(), 10);
    bar->SetPosition(-3);
    QCOMPARE(bar->Position(), 0);
}

// Keys are stored as int and cast back to Qt::Key when fetched. From the rows, one step is 1 and a
// page is 2; PageDown from 9 would give 11, which clamps to 10.
void TestControls::trackBarKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Right") << 5 << int(Qt::Key_Right) << 6;
    QTest::newRow("Left") << 5 << int(Qt::Key_Left) << 4;
    QTest::newRow("Down goes up the scale") << 5 << int(Qt::Key_Down) << 6;
    QTest::newRow("Up goes down the scale") << 5 << int(Qt::Key_Up) << 4;
    QTest::newRow("PageDown") << 5 << int(Qt::Key_PageDown) << 7;
    QTest::newRow("PageUp") << 5 << int(Qt::Key_PageUp) << 3;
    QTest::newRow("PageDown stops at 10") << 9 << int(Qt::Key_PageDown) << 10;
    QTest::newRow("PageUp stops at 0") << 1 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("Right at 10") << 10 << int(Qt::Key_Right) << 10;
    QTest::newRow("Left at 0") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("Home") << 5 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 5 << int(Qt::Key_End) << 10;
}

void TestControls::trackBarKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    auto* bar = new TTrackBar(client(), {.Left = 10, .Top = 10, .Width = 145, .Height = 33});
    showActive();
    // Focus comes before SetPosition. The position is set last so that nothing done while the bar
    // takes focus can move it.
    QtWidget(bar)->setFocus();
    bar->SetPosition(start);
    // Sent straight to the slider's widget, so the key does not depend on where the application's
    // focus went.
    QTest::keyClick(QtWidget(bar), Qt::Key(key));
    QCOMPARE(bar->Position(), expected);
}

// A click in the channel moves by one page of 2 toward the click, never to the clicked point.
// Starting at 0, a click near the far right end gives 2, not 10.
void TestControls::trackBarClickInChannelPages_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<ClickPoint>("where");
    QTest::addColumn<int>("expected");
    // 3 px past the thumb's right edge, in the slider's coordinates.
    const ClickPoint rightNear = [](QRect thumb, int) {
        return thumb.right() + 3;
    };
    // 2 px in from the slider's right end, far from the thumb at low positions.
    const ClickPoint rightFar = [](QRect, int width) {
        return width - 2;
    };
    const ClickPoint leftNear = [](QRect thumb, int) {
        return thumb.left() - 3;
    };
    // The slider's second column, far from the thumb at high positions.
    const ClickPoint leftFar = [](QRect, int) {
        return 1;
    };
    QTest::newRow("just right of the thumb") << 5 << rightNear << 7;
    QTest::newRow("far right does not jump") << 0 << rightFar << 2;
    QTest::newRow("just left of the thumb") << 5 << leftNear << 3;
    QTest::newRow("far left does not jump") << 8 << leftFar << 6;
    QTest::newRow("stops at 10") << 9 << rightFar << 10;
    QTest::newRow("stops at 0") << 1 << leftFar << 0;
}

void TestControls::trackBarClickInChannelPages() {
    QFETCH(int, start);
    QFETCH(ClickPoint, where);
    QFETCH(int, expected);
    auto* bar = new TTrackBar(client(), {.Left = 10, .Top = 10, .Width = 145, .Height = 33});
    showActive();
    bar->SetPosition(start);
    // Read after SetPosition, so the thumb is where the new value puts it.
    const QRect thumb = thumbOf(bar);
    const int x = where(thumb, QtWidget(bar)->width());
    // A point on the thumb would grab the thumb rather than page. The row would then test
    // dragging, so it fails here instead.
    QVERIFY(x < thumb.left() || x > thumb.right());
    // At the thumb's vertical centre, so only x decides whether the click is in the channel.
    QTest::mouseClick(QtWidget(bar), Qt::LeftButton, {}, QPoint(x, thumb.center().y()));
    QCOMPARE(bar->Position(), expected);
}

// --- TRadioGroup -----------------------------------------------------------------------------

void TestControls::radioGroupItemIndex() {
    const std::vector<String> items{u"fala 1", u"fala 2", u"fale 1 i 2", u"fala 1 + 2",
                                    u"wszystkie"};
    // Made without ItemIndex: the group reports -1 and no button is checked.
    auto* none = new TRadioGroup(
        client(), {.Left = 200, .Top = 10, .Width = 113, .Height = 177, .Items = items});
    QCOMPARE(none->ItemIndex(), -1);
    for (int i = 0; i < int(items.size()); ++i)
        QVERIFY(!buttonOf(none, i)->isChecked());

    // The Caption becomes the QGroupBox title, and TabOrder 4 is kept as given.
    auto* group = new TRadioGroup(client(), {.Left = 24,
                                             .Top = 192,
                                             .Width = 113,
                                             .Height = 177,
                                             .Caption = u"Fale wyświetlane",
                                             .Items = items,
                                             .ItemIndex = 4,
                                             .TabOrder = 4});
    QCOMPARE(group->ItemIndex(), 4);
    QVERIFY(buttonOf(group, 4)->isChecked());
    QVERIFY(group->Items() == items);
    QCOMPARE(buttonOf(group, 2)->text(), u"fale 1 i 2"_s);
    QCOMPARE(QtWidget<QGroupBox>(group)->title(), u"Fale wyświetlane"_s);
    QCOMPARE(group->TabOrder(), 4);

    // Out of range changes nothing.
    group->SetItemIndex(5);
    // With five items the valid range is 0 to 4, so 5 and -1 leave the checked item at 4.
    QCOMPARE(group->ItemIndex(), 4);
    group->SetItemIndex(-1);
    QCOMPARE(group->ItemIndex(), 4);
    group->SetItemIndex(1);
    QCOMPARE(group->ItemIndex(), 1);
    QVERIFY(buttonOf(group, 1)->isChecked());
    // Put back to 4, so the click below starts from a known item.
    group->SetItemIndex(4);

    showActive();
    // In the button's own coordinates: 8 px in from its left edge, at half its height.
    QTest::mouseClick(buttonOf(group, 2), Qt::LeftButton, {},
                      QPoint(8, buttonOf(group, 2)->height() / 2));
    QCOMPARE(group->ItemIndex(), 2);
    // Checking item 2 by mouse must uncheck item 4, so one item is checked at a time.
    QVERIFY(!buttonOf(group, 4)->isChecked());
}

// Items fill the first column top to bottom before the next. Five in two columns gives rows of 3
// and 2, so items 0 and 3 share the top row.
void TestControls::radioGroupColumns_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("column");
    QTest::addColumn<QList<int>>("row");
    QTest::newRow("2 in 2 columns, side by side") << 2 << 2 << QList<int>{0, 1} << QList<int>{0, 0};
    QTest::newRow("5 in 1 column, one under another")
        << 5 << 1 << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("5 in 2 columns, down the first column first")
        << 5 << 2 << QList<int>{0, 0, 0, 1, 1} << QList<int>{0, 1, 2, 0, 1};
}

void TestControls::radioGroupColumns() {
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(QList<int>, column);
    QFETCH(QList<int>, row);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << u"pozycja %1"_s.arg(i);
    auto* group = new TRadioGroup(client(), {.Left = 56,
                                             .Top = 16,
                                             .Width = 337,
                                             .Height = 177,
                                             .Caption = u"Fale poruszają się",
                                             .Items = strings(items),
                                             .Columns = columns,
                                             .ItemIndex = 0,
                                             .Font = arial12});
    showActive();
    QCOMPARE(group->Columns(), columns);
    QCOMPARE(QtWidget(group)->geometry(), QRect(56, 16, 337, 177));
    // The group's inside, less its frame and title. The buttons' geometry is compared with it in
    // the same coordinates.
    const QRect inside = QtWidget(group)->contentsRect();
    for (int i = 0; i < count; ++i) {
        const QRect a = buttonOf(group, i)->geometry();
        QVERIFY2(inside.contains(a), qPrintable(u"item %1 leaves the frame"_s.arg(i)));
        // A button shorter than its size hint would clip its text.
        QVERIFY(a.height() >= buttonOf(group, i)->sizeHint().height());
        // Every pair of items is checked. A shared column means a shared left edge, and an earlier
        // column must end before a later one starts. Rows are checked the same way with top and
        // bottom.
        for (int j = 0; j < count; ++j) {
            const QRect b = buttonOf(group, j)->geometry();
            if (column[i] == column[j])
                QCOMPARE(a.left(), b.left());
            if (row[i] == row[j])
                QCOMPARE(a.top(), b.top());
            if (column[i] < column[j])
                QVERIFY(a.right() < b.left());
            if (row[i] < row[j])
                QVERIFY(a.bottom() < b.top());
        }
    }
}

// Arrows wrap at both ends. In a single column, Left and Right step like Up and Down: from item 3,
// Left gives 2 and Right gives 4.
void TestControls::radioGroupArrowKeys_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Right to the next column") << 2 << 2 << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("Right wraps round") << 2 << 2 << 1 << int(Qt::Key_Right) << 0;
    QTest::newRow("Left wraps round") << 2 << 2 << 0 << int(Qt::Key_Left) << 1;
    QTest::newRow("Down") << 5 << 1 << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("Down from the last wraps") << 5 << 1 << 4 << int(Qt::Key_Down) << 0;
    QTest::newRow("Up from the first wraps") << 5 << 1 << 0 << int(Qt::Key_Up) << 4;
    QTest::newRow("Left in one column") << 5 << 1 << 3 << int(Qt::Key_Left) << 2;
    QTest::newRow("Right in one column") << 5 << 1 << 3 << int(Qt::Key_Right) << 4;
}

void TestControls::radioGroupArrowKeys() {
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << u"pozycja %1"_s.arg(i);
    auto* group = new TRadioGroup(client(), {.Left = 10,
                                             .Top = 10,
                                             .Width = 337,
                                             .Height = 177,
                                             .Items = strings(items),
                                             .Columns = columns,
                                             .ItemIndex = start});
    showActive();
    // The arrow key is sent to whatever Qt reports as focused, and that is expected to be this
    // button.
    buttonOf(group, start)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(group->ItemIndex(), expected);
    // The arrow moves the focus along with the check, so the next arrow starts from the new item.
    QCOMPARE(QApplication::focusWidget(), buttonOf(group, expected));
}

// --- Tab order, as a window of the layer chains it -------------------------------------------

void TestControls::formChainsTabOrderThroughItsControls_data() {
    // stop is the button of the five-item group that Tab must land on. With nothing checked, that
    // is button 0.
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<int>("stop");
    QTest::newRow("nothing checked: the first item") << -1 << 0;
    QTest::newRow("first checked") << 0 << 0;
    QTest::newRow("last checked") << 4 << 4;
    QTest::newRow("middle checked") << 2 << 2;
}

// The whole cycle runs through the controls by their TabOrder, both ways, each radio group in
// one step at its checked button, never through the static text or the label; and it still does
// once the selections have moved.
void TestControls::formChainsTabOrderThroughItsControls() {
    QFETCH(int, itemIndex);
    QFETCH(int, stop);
    TabWindow w(itemIndex);
    w.Show();
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(&w)));
    // Focus starts at TabOrder 0, not at the first control made.
    QCOMPARE(QApplication::focusWidget(), QtWidget(w.ok));
    QCOMPARE(QtWidget(w.title)->focusPolicy(), Qt::NoFocus);

    // Focus starts on the first widget. Forward, Tab is pressed once per widget, and i % size
    // makes the last press wrap back to the first. Backward, Shift+Tab walks the list from the end
    // to the start. With five widgets, Tab lands on 1, 2, 3, 4, 0 and Shift+Tab on 4, 3, 2, 1, 0.
    auto cycle = [&](const QList<QWidget*>& order) {
        order.front()->setFocus();
        for (qsizetype i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
        }
        for (qsizetype i = order.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    };
    cycle({QtWidget(w.ok), buttonOf(w.five, stop), QtWidget(w.memo), buttonOf(w.pair, 0),
           QtWidget(w.bar)});
    // A failed QCOMPARE inside the lambda returns from the lambda only, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;

    // Moving the selection, by key or by click, moves the group's tab stop with it.
    buttonOf(w.five, stop)->setFocus();
    // Down on the group's focused button checks the next item. From the last item, 4, it wraps to
    // 0, as the modulo below expects.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const int moved = (stop + 1) % 5;
    QCOMPARE(w.five->ItemIndex(), moved);
    QTest::mouseClick(buttonOf(w.pair, 1), Qt::LeftButton, {},
                      QPoint(8, buttonOf(w.pair, 1)->height() / 2));
    QCOMPARE(w.pair->ItemIndex(), 1);
    cycle({QtWidget(w.ok), buttonOf(w.five, moved), QtWidget(w.memo), buttonOf(w.pair, 1),
           QtWidget(w.bar)});
}

// --- TLabel, TStaticText ---------------------------------------------------------------------

void TestControls::labelAutoSizeFollowsCaption() {
    // Width and Height of 5 are given, but AutoSize is on by default and sizes the label to its
    // caption. The checks allow up to 2 px of slack over the font's advance and height.
    auto* label = new TLabel(client(), {.Left = 264,
                                        .Top = 96,
                                        .Width = 5,
                                        .Height = 5,
                                        .Caption = u"Różnica faz",
                                        .Font = arial12});
    const QWidget* shown = QtWidget(label);
    const QFontMetrics fm(ToQFont(arial12));
    QCOMPARE(shown->pos(), QPoint(264, 96));
    QVERIFY(shown->width() >= fm.horizontalAdvance(u"Różnica faz"_s));
    QVERIFY(shown->width() <= fm.horizontalAdvance(u"Różnica faz"_s) + 2);
    QVERIFY(shown->height() >= fm.height());
    QVERIFY(shown->height() <= fm.height() + 2);

    // With AutoSize off the geometry is kept, though the caption is far wider than 40 px.
    auto* fixed = new TLabel(client(), {.Left = 10,
                                        .Top = 10,
                                        .Width = 40,
                                        .Height = 30,
                                        .Caption = u"Stosunek częstotliwości",
                                        .Font = arial12,
                                        .AutoSize = false});
    QCOMPARE(QtWidget(fixed)->geometry(), QRect(10, 10, 40, 30));
}

void TestControls::labelFixedSizeCentresAndWraps() {
    const QFontMetrics fm(ToQFont(arial12));
    auto* centred = new TLabel(client(), {.Left = 10,
                                          .Top = 10,
                                          .Width = 200,
                                          .Height = 17,
                                          .Caption = u"A2/A1",
                                          .Font = arial12,
                                          .Alignment = taCenter,
                                          .AutoSize = false,
                                          .WordWrap = true});
    auto* wrapped = new TLabel(client(), {.Left = 10,
                                          .Top = 40,
                                          .Width = 70,
                                          .Height = 60,
                                          .Caption = u"Stosunek amplitud A2/A1",
                                          .Font = arial12,
                                          .Alignment = taCenter,
                                          .AutoSize = false,
                                          .WordWrap = true});
    showActive();
    QCOMPARE(QtWidget(centred)->geometry(), QRect(10, 10, 200, 17));
    QCOMPARE(QtWidget(wrapped)->geometry(), QRect(10, 40, 70, 60));

    // The ink of a short line sits in the middle.
    const QImage one = grabImage(QtWidget(centred));
    // Starting from left = width and right = -1, a label with no ink at all ends with right <
    // left.
    int left = one.width(), right = -1;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (qGray(one.pixel(x, y)) < qGray(kBackground.rgb()) - 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(right > left);
    // The ink's left and right margins differ by 2 px at most. In the 200 px label, ink from 80 to
    // 119 leaves 80 px on each side.
    QVERIFY2(std::abs(left - (one.width() - 1 - right)) <= 2,
             qPrintable(u"ink from %1 to %2 of %3"_s.arg(left).arg(right).arg(one.width())));

    // Text wider than the label goes on over more than one line, within the label's width.
    QVERIFY(fm.horizontalAdvance(QtString(wrapped->Caption())) > 70);
    const QList<int> rows = inkedRows(grabImage(QtWidget(wrapped)), kBackground);
    QVERIFY(!rows.isEmpty());
    // Ink spanning more rows than one line's height means at least two lines were drawn.
    QVERIFY2(rows.last() - rows.first() > fm.height(),
             qPrintable(u"ink from row %1 to %2"_s.arg(rows.first()).arg(rows.last())));
}

// caption is the text the layer is given and must keep; shown is what the QLabel must display with
// that font.
void TestControls::labelSymbolFont_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Symbol face, symbol set")
        << u"Symbol"_s << int(SYMBOL_CHARSET) << u"p"_s << u"π"_s;
    QTest::newRow("digits and slash stay")
        << u"Symbol"_s << int(SYMBOL_CHARSET) << u"p/2"_s << u"π/2"_s;
    QTest::newRow("Arial stays Latin") << u"Arial"_s << int(EASTEUROPE_CHARSET) << u"p"_s << u"p"_s;
}

void TestControls::labelSymbolFont() {
    QFETCH(QString, face);
    QFETCH(int, charset);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    // The font's Name is kept as a std::string, hence the conversion.
    const TFont font{.Name = face.toStdString(), .Height = -19, .Charset = TFontCharset(charset)};
    auto* label =
        new TLabel(client(), {.Left = 360, .Top = 136, .Caption = FromQt(caption), .Font = font});
    // The layer keeps the caption as given, even where the widget shows other characters.
    QCOMPARE(label->Caption(), FromQt(caption));
    QCOMPARE(QtWidget<QLabel>(label)->text(), shown);
    // The label is as wide as what it shows.
    QVERIFY(QtWidget(label)->width() >= QFontMetrics(ToQFont(font)).horizontalAdvance(shown));
}

void TestControls::labelHintOnlyWithItsOwnSwitch_data() {
    QTest::addColumn<bool>("showHint");
    QTest::newRow("ShowHint on") << true;
    QTest::newRow("ShowHint off") << false;
}

void TestControls::labelHintOnlyWithItsOwnSwitch() {
    QFETCH(bool, showHint);
    const QString hint = u"Połącz się ze stroną internetową"_s;
    // The client area shows the wait cursor. A label that inherits the parent's cursor then reads
    // differently from one with its own arrow.
    clientWidget()->setCursor(Qt::WaitCursor);
    auto* link = new TLabel(client(), {.Left = 73,
                                       .Top = 305,
                                       .Caption = u"www.example.org",
                                       .Font = arial12,
                                       .Hint = FromQt(hint),
                                       .ShowHint = showHint,
                                       .Cursor = crArrow});
    auto* plain = new TLabel(client(), {.Left = 73, .Top = 280, .Caption = u"Talmerix"});
    showActive();
    QWidget* label = QtWidget(link);
    // The arrow whatever its parent shows; without a cursor of its own, the parent's.
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(QtWidget(plain)->cursor().shape(), Qt::WaitCursor);

    const QPoint inside = label->rect().center();
    // A ToolTip help event sent straight to the label stands in for the pointer resting over its
    // middle, without hovering and waiting.
    QHelpEvent help(QEvent::ToolTip, inside, label->mapToGlobal(inside));
    QApplication::sendEvent(label, &help);
    if (showHint) {
        // Polled, since the tooltip may appear only after further events.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
    } else {
        // A short wait gives a tooltip time to appear. The check allows some other tooltip, as
        // long as it is not this hint.
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible() || QToolTip::text() != hint);
    }
}

// Sized to its text, in its own colour: the reddest pixel is really red, the bluest blue.
void TestControls::staticTextShowsItsFont() {
    const TFont red{.Name = "Arial", .Height = -11, .Color = clRed};
    const TFont blueBold{.Name = "Arial",
                         .Height = -20,
                         .Charset = EASTEUROPE_CHARSET,
                         .Color = clBlue,
                         .Style = fsBold};
    auto* freeware = new TStaticText(
        client(), {.Left = 344, .Top = 104, .Caption = u"Freeware", .Font = red, .TabOrder = 3});
    auto* title = new TStaticText(
        client(), {.Left = 72, .Top = 96, .Caption = u"Undalis ", .Font = blueBold, .TabOrder = 1});
    showActive();

    QCOMPARE(freeware->TabOrder(), 3);
    QCOMPARE(QtWidget(freeware)->pos(), QPoint(344, 104));
    QVERIFY(QtWidget(freeware)->width() >=
            QFontMetrics(ToQFont(red)).horizontalAdvance(u"Freeware"_s));
    const QImage redInk = grabImage(QtWidget(freeware));
    const QImage blueInk = grabImage(QtWidget(title));
    // Both start at the background. Its red-minus-green score is -200 and its blue-minus-green 0,
    // so any red ink beats the first and any blue ink the second. A pure red pixel scores 255.
    QColor reddest = kBackground, bluest = kBackground;
    for (int y = 0; y < redInk.height(); ++y)
        for (int x = 0; x < redInk.width(); ++x)
            if (at(redInk, x, y).red() - at(redInk, x, y).green() > reddest.red() - reddest.green())
                reddest = at(redInk, x, y);
    for (int y = 0; y < blueInk.height(); ++y)
        for (int x = 0; x < blueInk.width(); ++x)
            if (at(blueInk, x, y).blue() - at(blueInk, x, y).green() >
                bluest.blue() - bluest.green())
                bluest = at(blueInk, x, y);
    // Edge smoothing may leave a trace of the background even in the fullest pixel.
    QVERIFY2(reddest.red() >= 240 && reddest.green() <= 16 && reddest.blue() <= 16,
             qPrintable(reddest.name()));
    QVERIFY2(bluest.blue() >= 240 && bluest.red() <= 16 && bluest.green() <= 16,
             qPrintable(bluest.name()));
    QVERIFY(QtWidget(title)->font().bold());
}

// --- TBevel ----------------------------------------------------------------------------------

void TestControls::bevelShapes_data() {
    // Spots are in the 20 x 10 bevel's own coordinates. Shadow is the palette's Dark colour, Light
    // its Light colour, and Untouched the window background.
    QTest::addColumn<TBevelShape>("shape");
    QTest::addColumn<TBevelStyle>("style");
    QTest::addColumn<QList<Spot>>("spots");
    // A 20 x 10 bevel: the frame's etched groove, the bottom line's two rules.
    const QList<Spot> frame{{{0, 0}, Shadow},     {{1, 1}, Light},   {{18, 0}, Shadow},
                            {{19, 0}, Untouched}, {{18, 8}, Shadow}, {{19, 9}, Light},
                            {{0, 9}, Untouched},  {{18, 1}, Shadow}, {{10, 5}, Untouched}};
    const QList<Spot> bottomLine{{{5, 8}, Shadow},  {{5, 9}, Light},     {{0, 9}, Light},
                                 {{19, 8}, Shadow}, {{5, 7}, Untouched}, {{5, 0}, Untouched}};
    // Raised swaps the two colours.
    auto raised = [](QList<Spot> spots) {
        // Shadow and Light trade places; Untouched stays as it is.
        for (Spot& s : spots)
            s.ink = s.ink == Shadow ? Light : s.ink == Light ? Shadow : Untouched;
        return spots;
    };
    QTest::newRow("frame, lowered") << bsFrame << bsLowered << frame;
    QTest::newRow("frame, raised") << bsFrame << bsRaised << raised(frame);
    QTest::newRow("bottom line, lowered") << bsBottomLine << bsLowered << bottomLine;
    QTest::newRow("bottom line, raised") << bsBottomLine << bsRaised << raised(bottomLine);
}

void TestControls::bevelShapes() {
    QFETCH(TBevelShape, shape);
    QFETCH(TBevelStyle, style);
    QFETCH(QList<Spot>, spots);
    auto* bevel = new TBevel(
        client(),
        {.Left = 30, .Top = 40, .Width = 20, .Height = 10, .Shape = shape, .Style = style});
    const QWidget* shown = QtWidget(bevel);
    QCOMPARE(shown->geometry(), QRect(30, 40, 20, 10));
    QCOMPARE(bevel->Shape(), shape);
    QCOMPARE(bevel->Style(), style);
    QCOMPARE(shown->focusPolicy(), Qt::NoFocus);
    // The grab is of the client area, cut to the bevel's rectangle, so it holds what the window
    // shows there, background included.
    const QImage image = grabImage(clientWidget()).copy(shown->geometry());
    // Indexed by Ink, so this order must follow the enum's: Shadow, Light, Untouched.
    const QColor colours[] = {opaque(shown->palette().color(QPalette::Dark)),
                              opaque(shown->palette().color(QPalette::Light)), kBackground};
    // If the palette gave two of these the same colour, the spot checks could not tell them apart,
    // so the test stops here.
    QVERIFY(colours[Shadow] != colours[Light] && colours[Shadow] != kBackground &&
            colours[Light] != kBackground);
    for (const Spot& s : spots) {
        const QColor want = colours[s.ink];
        const QColor got = at(image, s.at.x(), s.at.y());
        QVERIFY2(got == want,
                 qPrintable(u"(%1, %2): %3, expected %4"_s.arg(s.at.x()).arg(s.at.y()).arg(
                     got.name(), want.name())));
    }
}

// A frame made after the picture it surrounds must neither hide the picture nor catch its clicks.
void TestControls::bevelStaysUnderWhatItFrames() {
    auto* image = new TImage(
        client(), {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    // The frame reaches 6 px beyond the image on the left and right, and 4 px above and below it.
    auto* bevel = new TBevel(
        client(), {.Left = 234, .Top = 172, .Width = 372, .Height = 208, .Shape = bsFrame});
    TBitmap red;
    red.SetSize(360, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            red.SetPixel(x, y, clRed);
    // Drawing onto the canvas gives the image its picture, the same size as the control, so
    // Stretch changes nothing here.
    image->Canvas().Draw(0, 0, red);
    showActive();

    QWidget* area = clientWidget();
    const QImage shot = grabImage(area);
    // The image's top-left and bottom-right pixels (240 + 359, 176 + 199) and its centre all stay
    // red under the frame.
    for (const QPoint p : {QPoint(240, 176), QPoint(599, 375), QPoint(420, 276)})
        QCOMPARE(at(shot, p.x(), p.y()), QColor(Qt::red));
    // The frame's own top-left corner still shows its shadow colour, so the frame is drawn where
    // it does not overlap the image.
    QCOMPARE(at(shot, 234, 172), opaque(QtWidget(bevel)->palette().color(QPalette::Dark)));
    // Qt paints earlier siblings first, so the bevel coming first in the children list keeps it
    // under the image.
    QVERIFY(area->children().indexOf(QtWidget(bevel)) < area->children().indexOf(QtWidget(image)));
    QCOMPARE(area->childAt(420, 276), QtWidget(image));
    // Inside the bevel's rectangle but outside the image. nullptr shows childAt passes over the
    // bevel, as it does a widget transparent to the mouse.
    QCOMPARE(area->childAt(235, 300), nullptr);
}

// --- TButton ---------------------------------------------------------------------------------

void TestControls::buttonModalResult_data() {
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<int>("expected");
    constexpr int kLeftOpen = 99; // what the dialog returns when the click did not close it
    QTest::newRow("OK") << int(mrOk) << int(mrOk);
    QTest::newRow("Cancel") << int(mrCancel) << int(mrCancel);
    // Values other than the named results come back from ShowModal unchanged.
    QTest::newRow("any other value") << 7 << 7;
    QTest::newRow("none leaves the dialog open") << int(mrNone) << kLeftOpen;
}

void TestControls::buttonModalResult() {
    QFETCH(int, modalResult);
    QFETCH(int, expected);
    auto* button = new TButton(client(), {.Left = 319,
                                          .Top = 284,
                                          .Width = 75,
                                          .Height = 25,
                                          .Caption = u"OK",
                                          .ModalResult = modalResult});
    auto* pushButton = QtWidget<QPushButton>(button);
    QCOMPARE(pushButton->geometry(), QRect(319, 284, 75, 25));
    QCOMPARE(pushButton->text(), u"OK"_s);
    QCOMPARE(button->Caption(), u"OK");
    QCOMPARE(button->ModalResult(), modalResult);
    // Queued with no delay, so it runs inside the modal event loop that ShowModal starts below.
    QTimer::singleShot(0, pushButton, [pushButton] { pushButton->click(); });
    // If the click did not close the dialog, this ends it with kLeftOpen's value, 99, so the test
    // cannot hang.
    QTimer::singleShot(200, dialog(), [this] {
        if (dialog()->isVisible())
            dialog()->done(99);
    });
    // Blocks until the dialog is done, then returns its result.
    QCOMPARE(window_->ShowModal(), expected);
}

void TestControls::enterPressesTheDefaultButton_data() {
    QTest::addColumn<PickFocus>("focus");
    QTest::addColumn<int>("key");
    const PickFocus onOk = [](const EnterScene& s) -> QWidget* {
        return s.ok;
    };
    const PickFocus onOther = [](const EnterScene& s) -> QWidget* {
        return s.other;
    };
    const PickFocus inEdit = [](const EnterScene& s) -> QWidget* {
        return s.edit;
    };
    QTest::newRow("on the default button") << onOk << int(Qt::Key_Return);
    QTest::newRow("on another button") << onOther << int(Qt::Key_Return);
    QTest::newRow("in a line edit") << inEdit << int(Qt::Key_Return);
    // Key_Enter is the keypad's Enter; it must act like Return.
    QTest::newRow("keypad Enter") << onOther << int(Qt::Key_Enter);
}

void TestControls::enterPressesTheDefaultButton() {
    QFETCH(PickFocus, focus);
    QFETCH(int, key);
    auto* ok = new TButton(client(), {.Left = 319,
                                      .Top = 284,
                                      .Caption = u"OK",
                                      .TabOrder = 0,
                                      .Default = true,
                                      .ModalResult = mrOk});
    auto* other = new TButton(
        client(),
        {.Left = 200, .Top = 284, .Caption = u"Inny", .TabOrder = 1, .ModalResult = mrCancel});
    // The line edit is a plain Qt widget, parented to the client widget so it goes with the form.
    const EnterScene scene{QtWidget(ok), QtWidget(other), new QLineEdit(clientWidget())};
    showActive();
    QVERIFY(ok->Default());
    QVERIFY(!other->Default());
    QWidget* target = focus(scene);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    // Whichever widget had the focus, even the mrCancel button, Enter ends the dialog with the
    // default button's mrOk.
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(dialog()->result(), int(mrOk));
}

// --- TMemo and TRichEdit: text to read -------------------------------------------------------

// Nothing the user types, deletes, cuts or pastes changes the text, and Enter neither makes a
// new line nor reaches the dialog's default button.
void TestControls::textBoxKeepsItsText_data() {
    // Every attempt runs once against a memo and once against a rich edit.
    QTest::addColumn<MakeTextBox>("make");
    QTest::addColumn<QTestEventList>("events");
    QTestEventList typing;
    typing.addKeyClicks(u"xyz"_s);
    QTestEventList deleting;
    deleting.addKeyClick(Qt::Key_End);
    deleting.addKeyClick(Qt::Key_Backspace);
    deleting.addKeyClick(Qt::Key_Home);
    deleting.addKeyClick(Qt::Key_Delete);
    QTestEventList pasting;
    pasting.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    pasting.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
    QTestEventList cutting;
    cutting.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    cutting.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    cutting.addKeyClick(Qt::Key_Delete);
    QTestEventList enter;
    enter.addKeyClick(Qt::Key_Return);
    enter.addKeyClick(Qt::Key_Enter);
    enter.addKeyClick(Qt::Key_Return, Qt::ShiftModifier);
    enter.addKeyClick(Qt::Key_Return, Qt::ControlModifier);
    const std::pair<const char*, QTestEventList> attempts[] = {{"typing", typing},
                                                               {"deleting", deleting},
                                                               {"pasting", pasting},
                                                               {"cutting", cutting},
                                                               {"Enter", enter}};
    for (const auto& [name, events] : attempts) {
        QTest::addRow("memo, %s", name) << MakeTextBox(makeMemo) << events;
        QTest::addRow("rich edit, %s", name) << MakeTextBox(makeRichEdit) << events;
    }
}

void TestControls::textBoxKeepsItsText() {
    QFETCH(MakeTextBox, make);
    QFETCH(QTestEventList, events);
    // A default button on the form: if Enter reached the dialog, it would close it, which the
    // check on visibility catches.
    new TButton(client(), {.Left = 319,
                           .Top = 300,
                           .Caption = u"OK",
                           .TabOrder = 0,
                           .Default = true,
                           .ModalResult = mrOk});
    const TextBox text = make(client(), kTerms, ssNone);
    showActive();
    const QString before = text.document->toPlainText();
    QCOMPARE(before, kTerms.join(u'\n'));
    // The clipboard holds text, so a paste that got through would change the document.
    QApplication::clipboard()->setText(u"wklejone"_s);
    text.box->setFocus();
    events.simulate(text.box);
    // Still visible: no Enter in the list reached the default button.
    QVERIFY(dialog()->isVisible());
    QCOMPARE(text.document->toPlainText(), before);
    // Focus stays in the box, so the keys were handled there and did not move it elsewhere.
    QCOMPARE(QApplication::focusWidget(), text.box);
}

// What the user can do with the text: select it with the keyboard or the mouse and copy it; Tab
// then moves on.
void TestControls::textBoxSelectsAndCopies_data() {
    QTest::addColumn<MakeTextBox>("make");
    addTextBoxRows("keyboard and mouse");
}

void TestControls::textBoxSelectsAndCopies() {
    QFETCH(MakeTextBox, make);
    // A plain Qt target for the closing Tab, outside the layer.
    auto* next = new QLineEdit(clientWidget());
    next->setGeometry(10, 10, 100, 20);
    const TextBox text = make(client(), kTerms, ssNone);
    // Placed right after the box in the tab chain, so Tab from the box must land here.
    QWidget::setTabOrder(text.box, next);
    showActive();
    text.box->setFocus();
    // Cleared so text left by an earlier row cannot satisfy the comparisons.
    QApplication::clipboard()->clear();

    // Keyboard: to the start, select to the end of the line, copy.
    QTest::keyClick(text.box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text.box, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(text.box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kTerms[0]);

    // Mouse: a double click in the first word selects it.
    const QTextBlock first = text.document->firstBlock();
    // The first line's top-left in document coordinates, plus 10 px in and half a line down, which
    // is inside "Program". It is used directly as a viewport point, which holds while the text is
    // unscrolled at its top.
    const QPointF word = first.layout()->position() + first.layout()->lineAt(0).rect().topLeft() +
                         QPointF(10, first.layout()->lineAt(0).height() / 2);
    QTest::mouseDClick(text.box->viewport(), Qt::LeftButton, {}, word.toPoint());
    QTest::keyClick(text.box, Qt::Key_C, Qt::ControlModifier);
    // A double click selects the word only, without the space after it.
    QCOMPARE(QApplication::clipboard()->text(), u"Program"_s);

    // Tab leaves the box rather than being typed into it, which would anyway be refused by a
    // read-only box.
    QTest::keyClick(text.box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
}

// A vertical scroll bar when asked for and the text is taller than the box, never a horizontal
// one; a line wider than the box runs on over more rows, and stays one line of the text.
void TestControls::textBoxScrollBarsAndWrapping_data() {
    QTest::addColumn<MakeTextBox>("make");
    QTest::addColumn<TScrollStyle>("bars");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("vertical");
    // The 30-line texts are taller than the 153 px box and the 2-line text is not, so a vertical
    // bar is expected only when asked for and needed.
    const std::tuple<const char*, TScrollStyle, int, bool> rows[] = {
        {"no bars, long text", ssNone, 30, false},
        {"vertical, long text", ssVertical, 30, true},
        {"vertical, short text", ssVertical, 2, false}};
    for (const auto& [name, bars, lines, vertical] : rows) {
        QTest::addRow("memo, %s", name) << MakeTextBox(makeMemo) << bars << lines << vertical;
        QTest::addRow("rich edit, %s", name)
            << MakeTextBox(makeRichEdit) << bars << lines << vertical;
    }
}

void TestControls::textBoxScrollBarsAndWrapping() {
    QFETCH(MakeTextBox, make);
    QFETCH(TScrollStyle, bars);
    QFETCH(int, lines);
    QFETCH(bool, vertical);
    QStringList many;
    for (int i = 0; i < lines; ++i)
        many << u"Wiersz %1: autor dołożył wszelkich starań, aby program działał poprawnie."_s.arg(
            i);
    const TextBox text = make(client(), many, bars);
    showActive();
    // Polled, since the scroll bar's visibility settles only once the document has been laid out.
    QTRY_COMPARE(text.box->verticalScrollBar()->isVisible(), vertical);
    QVERIFY(!text.box->horizontalScrollBar()->isVisible());
    // Wrapping adds visual rows, not blocks: the block count still equals the lines given.
    QCOMPARE(text.document->blockCount(), lines);
    const QTextLayout* first = text.document->firstBlock().layout();
    QVERIFY(first->lineCount() > 1);
    for (int i = 0; i < first->lineCount(); ++i)
        QVERIFY(first->lineAt(i).naturalTextWidth() <= text.box->viewport()->width());
    QCOMPARE(text.document->toPlainText(), many.join(u'\n'));
}

void TestControls::memoBackgroundColour() {
    auto* plain = QtWidget<QPlainTextEdit>(
        new TMemo(client(), {.Left = 10, .Top = 10, .Width = 100, .Height = 60}));
    auto* face = QtWidget<QPlainTextEdit>(new TMemo(
        client(), {.Left = 10, .Top = 100, .Width = 100, .Height = 60, .Color = clBtnFace}));
    showActive();
    // The system colour is resolved through the widget's palette, and made opaque to compare with
    // grabbed pixels.
    const QColor buttonFace = opaque(ToQColor(clBtnFace, face->palette()));
    // If the button face matched the default base colour, the two grabs below could not tell the
    // memos apart.
    QVERIFY(buttonFace != opaque(plain->palette().color(QPalette::Base)));
    // (50, 30) is the middle of the empty 100 x 60 memo, away from its frame.
    QCOMPARE(at(grabImage(face), 50, 30), buttonFace);
    QCOMPARE(at(grabImage(plain), 50, 30), opaque(plain->palette().color(QPalette::Base)));
    QCOMPARE(face->frameShadow(), QFrame::Sunken);
}

// --- TImage ----------------------------------------------------------------------------------

void TestControls::imageHasNoPictureUntilCanvas() {
    auto* image = new TImage(
        client(), {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    auto* shown = QtWidget<QtImage>(image);
    showActive();
    // A control made without a picture has no bitmap until Canvas() is asked for.
    QCOMPARE(image->Bitmap(), nullptr);
    QVERIFY(image->Stretch());
    // With no picture, the image paints nothing: every pixel of its rectangle shows the form's
    // background.
    const QImage empty = grabImage(clientWidget()).copy(shown->geometry());
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            QCOMPARE(at(empty, x, y), kBackground);

    // Asking for the canvas makes a bitmap the size of the control, filled white. A second call
    // gives back the same canvas.
    TCanvas& canvas = image->Canvas();
    const TBitmap* bitmap = image->Bitmap();
    QVERIFY(bitmap);
    QCOMPARE(shown->Bitmap(), bitmap);
    QCOMPARE(&canvas, &image->Canvas());
    QCOMPARE(bitmap->Width(), 360);
    QCOMPARE(bitmap->Height(), 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            QCOMPARE(bitmap->Pixel(x, y), clWhite);
    // The last pixel of the widget is white too, so the white bitmap is what is shown, not only
    // what is held.
    QCOMPARE(at(grabImage(shown), 359, 199), QColor(Qt::white));
}

namespace {
// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Paint events seen since the filter was installed.
    int paints = 0;

protected:
    // Returns false, so each paint still reaches the widget after being counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void TestControls::imageShowsDrawnBitmapOneToOne() {
    auto* image = new TImage(
        client(), {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    QWidget* shown = QtWidget(image);
    showActive();
    TBitmap frame;
    frame.SetSize(360, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            frame.SetPixel(x, y, RGBColor(x % 256, y, (x * 7 + y * 3) % 256));
    // The white picture is made and shown first, so the paints counted afterwards come from the
    // Draw and not from the first showing.
    image->Canvas(); // the white picture exists and has been shown
    // Lets pending paints happen before the counter goes in.
    QApplication::processEvents();
    PaintCounter counter;
    shown->installEventFilter(&counter);
    image->Canvas().Draw(0, 0, frame);
    // Waits until the widget has repainted after the Draw, so the grab shows the new frame.
    QTRY_VERIFY(counter.paints > 0);

    const TBitmap* picture = image->Bitmap();
    const QImage grabbed = grabImage(shown);
    QCOMPARE(grabbed.size(), QSize(360, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x) {
            QCOMPARE(picture->Pixel(x, y), frame.Pixel(x, y));
            // The grab's alpha byte is masked off, and the rest is compared with the bitmap's
            // pixel value as it is.
            QCOMPARE(grabbed.pixel(x, y) & 0xFFFFFFu, frame.Pixel(x, y));
        }
}

// The compiled-in pictures of this test: red-10x6.png, a red rectangle, and strip.jpg, a 60 x 330
// gradient crossed by slanting lines.
void TestControls::imagePlacement_data() {
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QRect>("covered");
    // Without Stretch, the 10 x 6 picture covers only its own size at the top-left, and the form's
    // background shows in the rest of the 20 x 10 control.
    QTest::newRow("smaller, at the top-left corner") << false << QRect(0, 0, 10, 6);
    // With Stretch, the same picture covers the whole 20 x 10 control.
    QTest::newRow("stretched over the control") << true << QRect(0, 0, 20, 10);
}

void TestControls::imagePlacement() {
    QFETCH(bool, stretch);
    QFETCH(QRect, covered);
    auto* image = new TImage(client(), {.Left = 5,
                                        .Top = 5,
                                        .Width = 20,
                                        .Height = 10,
                                        .Stretch = stretch,
                                        .Picture = u"red-10x6.png"});
    // Image() is the picture as loaded, at its own 10 x 6 size, whatever Stretch says.
    QCOMPARE(QtWidget<QtImage>(image)->Image().size(), QSize(10, 6));
    // A loaded picture does not make a bitmap: Bitmap stays null.
    QCOMPARE(image->Bitmap(), nullptr);
    const QImage shown = grabImage(clientWidget()).copy(QtWidget(image)->geometry());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor want = covered.contains(x, y) ? QColor(Qt::red) : kBackground;
            QVERIFY2(at(shown, x, y) == want, qPrintable(u"(%1, %2)"_s.arg(x).arg(y)));
        }
}

void TestControls::imageShowsJpegUnscaledAndClipped() {
    // The strip is one size larger than its control, so its right columns and bottom row fall off.
    auto* image = new TImage(
        client(), {.Left = 0, .Top = 0, .Width = 57, .Height = 329, .Picture = u"strip.jpg"});
    QCOMPARE(QtWidget<QtImage>(image)->Image().size(), QSize(60, 330));
    // The same file read straight from the test's resources, as the reference for the grab.
    const QImage decoded = QImage(u":/strip.jpg"_s).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decoded.size(), QSize(60, 330));
    const QImage shown = grabImage(QtWidget(image));
    // The grab is only the control's size: the strip is cut to 57 x 329, not scaled to it.
    QCOMPARE(shown.size(), QSize(57, 329));
    for (int y = 0; y < 329; ++y)
        for (int x = 0; x < 57; ++x)
            QCOMPARE(shown.pixel(x, y), decoded.pixel(x, y));
}

void TestControls::imageErrors() {
    auto* loaded = new TImage(client(), {.Width = 10, .Height = 10, .Picture = u"red-10x6.png"});
    // Asking for a canvas on an image holding a loaded picture throws, and leaves it without a
    // bitmap.
    QVERIFY_THROWS_EXCEPTION(Exception, loaded->Canvas());
    QCOMPARE(loaded->Bitmap(), nullptr);

    // A picture that cannot be found makes the constructor throw.
    QVERIFY_THROWS_EXCEPTION(
        Exception, new TImage(client(), {.Width = 10, .Height = 10, .Picture = u"missing.jpg"}));
    // The control that could not be made has left its parent.
    QCOMPARE(client()->Controls().size(), std::size_t(1));
    // On the widget side too, one QtImage remains under the client widget.
    QCOMPARE(clientWidget()->findChildren<QtImage*>().size(), 1);
}

// QTEST_MAIN builds the application object the widget tests need and runs every private slot in
// order.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
