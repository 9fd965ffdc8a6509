// The standard controls, driven as a user would: keys, clicks, and the pixels they show.
#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/QtBridge.h"
#include "gui/RichEdit.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const TFont arial12{.Name = "Arial", .Height = -12, .Charset = EASTEUROPE_CHARSET};

// A background no control paints by itself, to tell "nothing painted" from "painted white".
const QColor kBackground(0, 200, 200);

QImage grabImage(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// A palette colour as an opaque RGB value, comparable with what at() returns.
QColor opaque(const QColor& c) {
    return QColor(c.rgb());
}

// Rows of the image that hold a pixel clearly darker than the background.
QList<int> inkedRows(const QImage& image, const QColor& background) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < qGray(background.rgb()) - 80) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

QString writePicture(const QTemporaryDir& dir, const QString& name, const QImage& image,
                     const char* format) {
    const QString path = dir.filePath(name);
    if (!image.save(path, format))
        return {};
    return path;
}

// A trackbar that can say where its style draws the thumb; otherwise the layer's own.
class ProbedTrackBar : public TTrackBar {
public:
    using TTrackBar::TTrackBar;
    QRect thumb() const {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    }
};

// Where a click lands in a trackbar, given its thumb and its width.
using ClickPoint = int (*)(QRect thumb, int width);

// How a bevel's pixel is painted.
enum Ink { Shadow, Light, Untouched };
struct Spot {
    QPoint at;
    Ink ink;
};

// A window of the layer's own, as the program's windows are made: a definition, controls
// created in an order unlike their tab order, then Loaded(). The radio groups, the memo, the
// button and the trackbar take Tab; the static text and the label never do.
class TabWindow : public TForm {
public:
    TRadioGroup* pair;
    TTrackBar* bar;
    TRadioGroup* five;
    TStaticText* title;
    TMemo* memo;
    TButton* ok;

    explicit TabWindow(int fiveIndex) : TForm(nullptr) {
        Define({.Caption = u"Kolejność"_s, .ClientWidth = 420, .ClientHeight = 330});
        QWidget* c = Client();
        pair = new TRadioGroup(c, {.Left = 10,
                                   .Top = 260,
                                   .Width = 337,
                                   .Height = 57,
                                   .Items = {u"x"_s, u"y"_s},
                                   .Columns = 2,
                                   .ItemIndex = 0,
                                   .TabOrder = 4});
        bar =
            new TTrackBar(c, {.Left = 250, .Top = 200, .Width = 145, .Height = 33, .TabOrder = 5});
        five = new TRadioGroup(c, {.Left = 10,
                                   .Top = 40,
                                   .Width = 113,
                                   .Height = 177,
                                   .Items = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                                   .ItemIndex = fiveIndex,
                                   .TabOrder = 1});
        title =
            new TStaticText(c, {.Left = 150, .Top = 10, .Caption = u"Undalis"_s, .TabOrder = 2});
        new TLabel(c, {.Left = 150, .Top = 30, .Caption = u"Talmerix"_s});
        memo = new TMemo(c, {.Left = 150,
                             .Top = 60,
                             .Width = 200,
                             .Height = 100,
                             .Lines = {u"Program"_s},
                             .TabOrder = 3});
        ok = new TButton(c, {.Left = 330, .Top = 10, .Caption = u"OK"_s, .TabOrder = 0});
        Loaded();
    }
};

// A dialog with a default button, another button and a line edit, for Enter to be pressed in.
struct EnterScene {
    TButton* ok;
    TButton* other;
    QLineEdit* edit;
};
using PickFocus = QWidget* (*)(const EnterScene&);

// The two boxes of text to read, made alike: with the lines given and the scroll bars asked for.
struct TextBox {
    QAbstractScrollArea* box;
    QTextDocument* document;
};
using MakeTextBox = TextBox (*)(QWidget* parent, const QStringList& lines, TScrollStyle bars);

TextBox makeMemo(QWidget* parent, const QStringList& lines, TScrollStyle bars) {
    auto* memo = new TMemo(parent, {.Left = 72,
                                    .Top = 128,
                                    .Width = 321,
                                    .Height = 153,
                                    .Lines = lines,
                                    .Font = TFont{.Name = "Arial", .Height = -12},
                                    .TabOrder = 1,
                                    .ScrollBars = bars});
    return {memo, memo->document()};
}

TextBox makeRichEdit(QWidget* parent, const QStringList& lines, TScrollStyle bars) {
    auto* edit = new TRichEdit(parent, {.Left = 72,
                                        .Top = 128,
                                        .Width = 321,
                                        .Height = 153,
                                        .Font = {.Name = "Times New Roman", .Height = -13},
                                        .ScrollBars = bars,
                                        .TabOrder = 1});
    for (const QString& line : lines)
        edit->Lines().Add(line);
    return {edit, edit->document()};
}

void addTextBoxRows(const char* what) {
    QTest::addRow("memo, %s", what) << MakeTextBox(makeMemo);
    QTest::addRow("rich edit, %s", what) << MakeTextBox(makeRichEdit);
}

const QStringList kTerms{u"Program Undalis jest własnością autora."_s,
                         u"Można go używać i przekazywać innym bezpłatnie."_s};

} // namespace

Q_DECLARE_METATYPE(ClickPoint)
Q_DECLARE_METATYPE(PickFocus)
Q_DECLARE_METATYPE(Spot)
Q_DECLARE_METATYPE(MakeTextBox)
Q_DECLARE_METATYPE(TScrollStyle)

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void init();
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
    void showActive();

    std::unique_ptr<QDialog> window_;
};

void TestControls::init() {
    window_ = std::make_unique<QDialog>();
    window_->resize(640, 480);
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, kBackground);
    window_->setPalette(pal);
    window_->setAutoFillBackground(true);
}

void TestControls::cleanup() {
    QToolTip::hideText();
    window_.reset();
}

void TestControls::showActive() {
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// --- TTrackBar -------------------------------------------------------------------------------

void TestControls::trackBarStartsAtItsDefaults() {
    auto* bar =
        new ProbedTrackBar(window_.get(), {.Left = 232, .Top = 112, .Width = 145, .Height = 33});
    QCOMPARE(bar->geometry(), QRect(232, 112, 145, 33));
    QCOMPARE(bar->Position(), 0);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 10);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(bar->tickInterval(), 1);
    QCOMPARE(bar->thumb().height(), 20);
    QVERIFY(!bar->property(kTabOrderProperty).isValid());

    bar->SetPosition(15);
    QCOMPARE(bar->Position(), 10);
    bar->SetPosition(-3);
    QCOMPARE(bar->Position(), 0);
}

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
    auto* bar = new TTrackBar(window_.get(), {.Left = 10, .Top = 10, .Width = 145, .Height = 33});
    showActive();
    bar->setFocus();
    bar->SetPosition(start);
    QTest::keyClick(bar, Qt::Key(key));
    QCOMPARE(bar->Position(), expected);
}

void TestControls::trackBarClickInChannelPages_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<ClickPoint>("where");
    QTest::addColumn<int>("expected");
    const ClickPoint rightNear = [](QRect thumb, int) {
        return thumb.right() + 3;
    };
    const ClickPoint rightFar = [](QRect, int width) {
        return width - 2;
    };
    const ClickPoint leftNear = [](QRect thumb, int) {
        return thumb.left() - 3;
    };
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
    auto* bar =
        new ProbedTrackBar(window_.get(), {.Left = 10, .Top = 10, .Width = 145, .Height = 33});
    showActive();
    bar->SetPosition(start);
    const QRect thumb = bar->thumb();
    const int x = where(thumb, bar->width());
    QVERIFY(x < thumb.left() || x > thumb.right());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, thumb.center().y()));
    QCOMPARE(bar->Position(), expected);
}

// --- TRadioGroup -----------------------------------------------------------------------------

void TestControls::radioGroupItemIndex() {
    const QStringList items{u"fala 1"_s, u"fala 2"_s, u"fale 1 i 2"_s, u"fala 1 + 2"_s,
                            u"wszystkie"_s};
    auto* none = new TRadioGroup(
        window_.get(), {.Left = 200, .Top = 10, .Width = 113, .Height = 177, .Items = items});
    QCOMPARE(none->ItemIndex(), -1);
    for (int i = 0; i < items.size(); ++i)
        QVERIFY(!none->Button(i)->isChecked());

    auto* group = new TRadioGroup(window_.get(), {.Left = 24,
                                                  .Top = 192,
                                                  .Width = 113,
                                                  .Height = 177,
                                                  .Caption = u"Fale wyświetlane"_s,
                                                  .Items = items,
                                                  .ItemIndex = 4,
                                                  .TabOrder = 4});
    QCOMPARE(group->ItemIndex(), 4);
    QVERIFY(group->Button(4)->isChecked());
    QCOMPARE(group->Items(), items);
    QCOMPARE(group->Button(2)->text(), u"fale 1 i 2"_s);
    QCOMPARE(group->title(), u"Fale wyświetlane"_s);
    QCOMPARE(group->property(kTabOrderProperty).toInt(), 4);

    showActive();
    QTest::mouseClick(group->Button(2), Qt::LeftButton, {},
                      QPoint(8, group->Button(2)->height() / 2));
    QCOMPARE(group->ItemIndex(), 2);
    QVERIFY(!group->Button(4)->isChecked());
}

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
    auto* group = new TRadioGroup(window_.get(), {.Left = 56,
                                                  .Top = 16,
                                                  .Width = 337,
                                                  .Height = 177,
                                                  .Caption = u"Fale poruszają się"_s,
                                                  .Items = items,
                                                  .Columns = columns,
                                                  .ItemIndex = 0,
                                                  .Font = arial12});
    showActive();
    QCOMPARE(group->geometry(), QRect(56, 16, 337, 177));
    const QRect inside = group->contentsRect();
    for (int i = 0; i < count; ++i) {
        const QRect a = group->Button(i)->geometry();
        QVERIFY2(inside.contains(a), qPrintable(u"item %1 leaves the frame"_s.arg(i)));
        QVERIFY(a.height() >= group->Button(i)->sizeHint().height());
        for (int j = 0; j < count; ++j) {
            const QRect b = group->Button(j)->geometry();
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
    auto* group = new TRadioGroup(window_.get(), {.Left = 10,
                                                  .Top = 10,
                                                  .Width = 337,
                                                  .Height = 177,
                                                  .Items = items,
                                                  .Columns = columns,
                                                  .ItemIndex = start});
    showActive();
    group->Button(start)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(group->ItemIndex(), expected);
    QCOMPARE(QApplication::focusWidget(), group->Button(expected));
}

// --- Tab order, as a window of the layer chains it -------------------------------------------

void TestControls::formChainsTabOrderThroughItsControls_data() {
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
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.ok));
    QCOMPARE(w.title->focusPolicy(), Qt::NoFocus);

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
    cycle({w.ok, w.five->Button(stop), w.memo, w.pair->Button(0), w.bar});
    if (QTest::currentTestFailed())
        return;

    // Moving the selection, by key or by click, moves the group's tab stop with it.
    w.five->Button(stop)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const int moved = (stop + 1) % 5;
    QCOMPARE(w.five->ItemIndex(), moved);
    QTest::mouseClick(w.pair->Button(1), Qt::LeftButton, {},
                      QPoint(8, w.pair->Button(1)->height() / 2));
    QCOMPARE(w.pair->ItemIndex(), 1);
    cycle({w.ok, w.five->Button(moved), w.memo, w.pair->Button(1), w.bar});
}

// --- TLabel, TStaticText ---------------------------------------------------------------------

void TestControls::labelAutoSizeFollowsCaption() {
    auto* label = new TLabel(window_.get(), {.Left = 264,
                                             .Top = 96,
                                             .Width = 5,
                                             .Height = 5,
                                             .Caption = u"Różnica faz"_s,
                                             .Font = arial12});
    const QFontMetrics fm(ToQFont(arial12));
    QCOMPARE(label->pos(), QPoint(264, 96));
    QVERIFY(label->width() >= fm.horizontalAdvance(u"Różnica faz"_s));
    QVERIFY(label->width() <= fm.horizontalAdvance(u"Różnica faz"_s) + 2);
    QVERIFY(label->height() >= fm.height());
    QVERIFY(label->height() <= fm.height() + 2);

    auto* fixed = new TLabel(window_.get(), {.Left = 10,
                                             .Top = 10,
                                             .Width = 40,
                                             .Height = 30,
                                             .Caption = u"Stosunek częstotliwości"_s,
                                             .Font = arial12,
                                             .AutoSize = false});
    QCOMPARE(fixed->geometry(), QRect(10, 10, 40, 30));
}

void TestControls::labelFixedSizeCentresAndWraps() {
    const QFontMetrics fm(ToQFont(arial12));
    auto* centred = new TLabel(window_.get(), {.Left = 10,
                                               .Top = 10,
                                               .Width = 200,
                                               .Height = 17,
                                               .Caption = u"A2/A1"_s,
                                               .Font = arial12,
                                               .Alignment = taCenter,
                                               .AutoSize = false,
                                               .WordWrap = true});
    auto* wrapped = new TLabel(window_.get(), {.Left = 10,
                                               .Top = 40,
                                               .Width = 70,
                                               .Height = 60,
                                               .Caption = u"Stosunek amplitud A2/A1"_s,
                                               .Font = arial12,
                                               .Alignment = taCenter,
                                               .AutoSize = false,
                                               .WordWrap = true});
    showActive();
    QCOMPARE(centred->geometry(), QRect(10, 10, 200, 17));
    QCOMPARE(wrapped->geometry(), QRect(10, 40, 70, 60));

    // The ink of a short line sits in the middle.
    const QImage one = grabImage(centred);
    int left = one.width(), right = -1;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (qGray(one.pixel(x, y)) < qGray(kBackground.rgb()) - 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(right > left);
    QVERIFY2(std::abs(left - (one.width() - 1 - right)) <= 2,
             qPrintable(u"ink from %1 to %2 of %3"_s.arg(left).arg(right).arg(one.width())));

    // Text wider than the label goes on over more than one line, within the label's width.
    QVERIFY(fm.horizontalAdvance(wrapped->Caption()) > 70);
    const QList<int> rows = inkedRows(grabImage(wrapped), kBackground);
    QVERIFY(!rows.isEmpty());
    QVERIFY2(rows.last() - rows.first() > fm.height(),
             qPrintable(u"ink from row %1 to %2"_s.arg(rows.first()).arg(rows.last())));
}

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
    const TFont font{.Name = face.toStdString(), .Height = -19, .Charset = TFontCharset(charset)};
    auto* label =
        new TLabel(window_.get(), {.Left = 360, .Top = 136, .Caption = caption, .Font = font});
    QCOMPARE(label->Caption(), caption);
    QCOMPARE(label->text(), shown);
    // The label is as wide as what it shows.
    QVERIFY(label->width() >= QFontMetrics(ToQFont(font)).horizontalAdvance(shown));
}

void TestControls::labelHintOnlyWithItsOwnSwitch_data() {
    QTest::addColumn<bool>("showHint");
    QTest::newRow("ShowHint on") << true;
    QTest::newRow("ShowHint off") << false;
}

void TestControls::labelHintOnlyWithItsOwnSwitch() {
    QFETCH(bool, showHint);
    const QString hint = u"Połącz się ze stroną internetową"_s;
    window_->setCursor(Qt::WaitCursor);
    auto* label = new TLabel(window_.get(), {.Left = 73,
                                             .Top = 305,
                                             .Caption = u"www.example.org"_s,
                                             .Font = arial12,
                                             .Hint = hint,
                                             .ShowHint = showHint});
    showActive();
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);

    const QPoint inside = label->rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, label->mapToGlobal(inside));
    QApplication::sendEvent(label, &help);
    if (showHint) {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
    } else {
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
        window_.get(),
        {.Left = 344, .Top = 104, .Caption = u"Freeware"_s, .Font = red, .TabOrder = 3});
    auto* title = new TStaticText(
        window_.get(),
        {.Left = 72, .Top = 96, .Caption = u"Undalis "_s, .Font = blueBold, .TabOrder = 1});
    showActive();

    QCOMPARE(freeware->property(kTabOrderProperty).toInt(), 3);
    QCOMPARE(freeware->pos(), QPoint(344, 104));
    QVERIFY(freeware->width() >= QFontMetrics(ToQFont(red)).horizontalAdvance(u"Freeware"_s));
    const QImage redInk = grabImage(freeware);
    const QImage blueInk = grabImage(title);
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
    QVERIFY(title->font().bold());
}

// --- TBevel ----------------------------------------------------------------------------------

void TestControls::bevelShapes_data() {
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
        window_.get(),
        {.Left = 30, .Top = 40, .Width = 20, .Height = 10, .Shape = shape, .Style = style});
    QCOMPARE(bevel->geometry(), QRect(30, 40, 20, 10));
    QCOMPARE(bevel->Shape(), shape);
    QCOMPARE(bevel->focusPolicy(), Qt::NoFocus);
    const QImage image = grabImage(window_.get()).copy(bevel->geometry());
    const QColor colours[] = {opaque(bevel->palette().color(QPalette::Dark)),
                              opaque(bevel->palette().color(QPalette::Light)), kBackground};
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
        window_.get(), {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    auto* bevel = new TBevel(
        window_.get(), {.Left = 234, .Top = 172, .Width = 372, .Height = 208, .Shape = bsFrame});
    TBitmap red;
    red.SetSize(360, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            red.SetPixel(x, y, clRed);
    image->Canvas().Draw(0, 0, red);
    showActive();

    const QImage shot = grabImage(window_.get());
    for (const QPoint p : {QPoint(240, 176), QPoint(599, 375), QPoint(420, 276)})
        QCOMPARE(at(shot, p.x(), p.y()), QColor(Qt::red));
    QCOMPARE(at(shot, 234, 172), opaque(bevel->palette().color(QPalette::Dark)));
    QVERIFY(window_->children().indexOf(bevel) < window_->children().indexOf(image));
    QCOMPARE(window_->childAt(420, 276), image);
    QCOMPARE(window_->childAt(235, 300), nullptr);
}

// --- TButton ---------------------------------------------------------------------------------

void TestControls::buttonModalResult_data() {
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<int>("expected");
    constexpr int kLeftOpen = 99; // what the dialog returns when the click did not close it
    QTest::newRow("OK") << int(mrOk) << int(mrOk);
    QTest::newRow("Cancel") << int(mrCancel) << int(mrCancel);
    QTest::newRow("any other value") << 7 << 7;
    QTest::newRow("none leaves the dialog open") << int(mrNone) << kLeftOpen;
}

void TestControls::buttonModalResult() {
    QFETCH(int, modalResult);
    QFETCH(int, expected);
    // Deep inside the dialog, as a form's controls are.
    auto* client = new QWidget(window_.get());
    client->setGeometry(0, 0, 403, 327);
    auto* button = new TButton(client, {.Left = 319,
                                        .Top = 284,
                                        .Width = 75,
                                        .Height = 25,
                                        .Caption = u"OK"_s,
                                        .ModalResult = modalResult});
    QCOMPARE(button->geometry(), QRect(319, 284, 75, 25));
    QCOMPARE(button->ModalResult(), modalResult);
    QTimer::singleShot(0, button, [button] { button->click(); });
    QTimer::singleShot(200, window_.get(), [this] {
        if (window_->isVisible())
            window_->done(99);
    });
    QCOMPARE(window_->exec(), expected);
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
    QTest::newRow("keypad Enter") << onOther << int(Qt::Key_Enter);
}

void TestControls::enterPressesTheDefaultButton() {
    QFETCH(PickFocus, focus);
    QFETCH(int, key);
    const EnterScene scene{new TButton(window_.get(), {.Left = 319,
                                                       .Top = 284,
                                                       .Caption = u"OK"_s,
                                                       .TabOrder = 0,
                                                       .Default = true,
                                                       .ModalResult = mrOk}),
                           new TButton(window_.get(), {.Left = 200,
                                                       .Top = 284,
                                                       .Caption = u"Inny"_s,
                                                       .TabOrder = 1,
                                                       .ModalResult = mrCancel}),
                           new QLineEdit(window_.get())};
    showActive();
    QVERIFY(scene.ok->Default());
    QVERIFY(!scene.other->Default());
    QWidget* target = focus(scene);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(!window_->isVisible());
    QCOMPARE(window_->result(), int(mrOk));
}

// --- TMemo and TRichEdit: text to read -------------------------------------------------------

// Nothing the user types, deletes, cuts or pastes changes the text, and Enter neither makes a
// new line nor reaches the dialog's default button.
void TestControls::textBoxKeepsItsText_data() {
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
    new TButton(window_.get(), {.Left = 319,
                                .Top = 300,
                                .Caption = u"OK"_s,
                                .TabOrder = 0,
                                .Default = true,
                                .ModalResult = mrOk});
    const TextBox text = make(window_.get(), kTerms, ssNone);
    showActive();
    const QString before = text.document->toPlainText();
    QCOMPARE(before, kTerms.join(u'\n'));
    QApplication::clipboard()->setText(u"wklejone"_s);
    text.box->setFocus();
    events.simulate(text.box);
    QVERIFY(window_->isVisible());
    QCOMPARE(text.document->toPlainText(), before);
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
    auto* next = new QLineEdit(window_.get());
    next->setGeometry(10, 10, 100, 20);
    const TextBox text = make(window_.get(), kTerms, ssNone);
    QWidget::setTabOrder(text.box, next);
    showActive();
    text.box->setFocus();
    QApplication::clipboard()->clear();

    // Keyboard: to the start, select to the end of the line, copy.
    QTest::keyClick(text.box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text.box, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(text.box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kTerms[0]);

    // Mouse: a double click in the first word selects it.
    const QTextBlock first = text.document->firstBlock();
    const QPointF word = first.layout()->position() + first.layout()->lineAt(0).rect().topLeft() +
                         QPointF(10, first.layout()->lineAt(0).height() / 2);
    QTest::mouseDClick(text.box->viewport(), Qt::LeftButton, {}, word.toPoint());
    QTest::keyClick(text.box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"Program"_s);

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
    const TextBox text = make(window_.get(), many, bars);
    showActive();
    QTRY_COMPARE(text.box->verticalScrollBar()->isVisible(), vertical);
    QVERIFY(!text.box->horizontalScrollBar()->isVisible());
    QCOMPARE(text.document->blockCount(), lines);
    const QTextLayout* first = text.document->firstBlock().layout();
    QVERIFY(first->lineCount() > 1);
    for (int i = 0; i < first->lineCount(); ++i)
        QVERIFY(first->lineAt(i).naturalTextWidth() <= text.box->viewport()->width());
    QCOMPARE(text.document->toPlainText(), many.join(u'\n'));
}

void TestControls::memoBackgroundColour() {
    auto* plain = new TMemo(window_.get(), {.Left = 10, .Top = 10, .Width = 100, .Height = 60});
    auto* face = new TMemo(
        window_.get(), {.Left = 10, .Top = 100, .Width = 100, .Height = 60, .Color = clBtnFace});
    showActive();
    const QColor buttonFace = opaque(ToQColor(clBtnFace, face->palette()));
    QVERIFY(buttonFace != opaque(plain->palette().color(QPalette::Base)));
    QCOMPARE(at(grabImage(face), 50, 30), buttonFace);
    QCOMPARE(at(grabImage(plain), 50, 30), opaque(plain->palette().color(QPalette::Base)));
    QCOMPARE(face->frameShadow(), QFrame::Sunken);
}

// --- TImage ----------------------------------------------------------------------------------

void TestControls::imageHasNoPictureUntilCanvas() {
    auto* image = new TImage(
        window_.get(), {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    showActive();
    QVERIFY(image->Picture().Empty());
    QCOMPARE(image->Picture().Bitmap(), nullptr);
    const QImage empty = grabImage(window_.get()).copy(image->geometry());
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            QCOMPARE(at(empty, x, y), kBackground);

    TCanvas& canvas = image->Canvas();
    const TBitmap* bitmap = image->Picture().Bitmap();
    QVERIFY(bitmap);
    QCOMPARE(&canvas, &image->Canvas());
    QCOMPARE(bitmap->Width(), 360);
    QCOMPARE(bitmap->Height(), 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            QCOMPARE(bitmap->Pixel(x, y), clWhite);
    QCOMPARE(at(grabImage(image), 359, 199), QColor(Qt::white));
}

namespace {
// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void TestControls::imageShowsDrawnBitmapOneToOne() {
    auto* image = new TImage(
        window_.get(), {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    showActive();
    TBitmap frame;
    frame.SetSize(360, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x)
            frame.SetPixel(x, y, RGBColor(x % 256, y, (x * 7 + y * 3) % 256));
    image->Canvas(); // the white picture exists and has been shown
    QApplication::processEvents();
    PaintCounter counter;
    image->installEventFilter(&counter);
    image->Canvas().Draw(0, 0, frame);
    QTRY_VERIFY(counter.paints > 0);

    const TBitmap* picture = image->Picture().Bitmap();
    const QImage shown = grabImage(image);
    QCOMPARE(shown.size(), QSize(360, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 360; ++x) {
            QCOMPARE(picture->Pixel(x, y), frame.Pixel(x, y));
            QCOMPARE(shown.pixel(x, y) & 0xFFFFFFu, frame.Pixel(x, y));
        }
}

void TestControls::imagePlacement_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QRect>("covered");
    QTest::newRow("smaller, at the top-left corner") << QSize(10, 6) << false << QRect(0, 0, 10, 6);
    QTest::newRow("stretched over the control") << QSize(10, 6) << true << QRect(0, 0, 20, 10);
}

void TestControls::imagePlacement() {
    QFETCH(QSize, picture);
    QFETCH(bool, stretch);
    QFETCH(QRect, covered);
    QTemporaryDir dir;
    QImage red(picture, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = writePicture(dir, u"red.png"_s, red, "PNG");
    QVERIFY(!path.isEmpty());
    auto* image = new TImage(
        window_.get(),
        {.Left = 5, .Top = 5, .Width = 20, .Height = 10, .Stretch = stretch, .Picture = path});
    QCOMPARE(image->Picture().Image().size(), picture);
    const QImage shown = grabImage(window_.get()).copy(image->geometry());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor want = covered.contains(x, y) ? QColor(Qt::red) : kBackground;
            QVERIFY2(at(shown, x, y) == want, qPrintable(u"(%1, %2)"_s.arg(x).arg(y)));
        }
}

void TestControls::imageShowsJpegUnscaledAndClipped() {
    // A strip one size larger than its control, so its right columns and bottom row fall off.
    QImage strip(60, 330, QImage::Format_RGB32);
    QPainter painter(&strip);
    QLinearGradient gradient(0, 0, 60, 330);
    gradient.setColorAt(0, QColor(150, 20, 10));
    gradient.setColorAt(1, QColor(250, 160, 40));
    painter.fillRect(strip.rect(), gradient);
    painter.setPen(QColor(255, 230, 120));
    for (int y = 5; y < 330; y += 23)
        painter.drawLine(0, y, 59, y + 9);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(strip.save(&buffer, "JPG", 85));
    QTemporaryDir dir;
    QFile file(dir.filePath(u"side.jpg"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    auto* image =
        new TImage(window_.get(),
                   {.Left = 0, .Top = 0, .Width = 57, .Height = 329, .Picture = file.fileName()});
    QCOMPARE(image->Picture().Image().size(), QSize(60, 330));
    const QImage decoded = QImage(file.fileName()).convertToFormat(QImage::Format_RGB32);
    const QImage shown = grabImage(image);
    QCOMPARE(shown.size(), QSize(57, 329));
    for (int y = 0; y < 329; ++y)
        for (int x = 0; x < 57; ++x)
            QCOMPARE(shown.pixel(x, y), decoded.pixel(x, y));
}

void TestControls::imageErrors() {
    QTemporaryDir dir;
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::blue);
    const QString path = writePicture(dir, u"small.png"_s, small, "PNG");
    auto* loaded = new TImage(window_.get(), {.Width = 10, .Height = 10, .Picture = path});
    QVERIFY_THROWS_EXCEPTION(Exception, loaded->Canvas());
    QVERIFY(loaded->Picture().Bitmap() == nullptr);

    const QString missing = dir.filePath(u"missing.jpg"_s);
    QVERIFY_THROWS_EXCEPTION(
        Exception, new TImage(window_.get(), {.Width = 10, .Height = 10, .Picture = missing}));
    QCOMPARE(window_->findChildren<TImage*>().size(), 1);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
