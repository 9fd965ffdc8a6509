// The standard controls, driven as a user would: keys, clicks, and the pixels they show.
#include "gui/Controls.h"
#include "gui/QtBridge.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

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

} // namespace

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
    void radioGroupIsOneTabStop_data();
    void radioGroupIsOneTabStop();

    void labelAutoSizeFollowsCaption();
    void labelFixedSizeCentresAndWraps();
    void labelSymbolFont_data();
    void labelSymbolFont();
    void labelHintOnlyWithItsOwnSwitch_data();
    void labelHintOnlyWithItsOwnSwitch();
    void staticTextKeepsTabOrderButTakesNoFocus();

    void bevelShapes_data();
    void bevelShapes();
    void bevelStaysUnderWhatItFrames();

    void buttonModalResult_data();
    void buttonModalResult();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();

    void memoReadOnlyRefusesEdits();
    void memoReadOnlySelectAndCopy();
    void memoEnter_data();
    void memoEnter();
    void memoScrollBarsAndWrapping_data();
    void memoScrollBarsAndWrapping();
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
    auto* bar = new TTrackBar(window_.get(), {.Left = 232, .Top = 112, .Width = 145, .Height = 33});
    QCOMPARE(bar->geometry(), QRect(232, 112, 145, 33));
    QCOMPARE(bar->Position(), 0);
    QCOMPARE(bar->Min(), 0);
    QCOMPARE(bar->Max(), 10);
    QCOMPARE(bar->orientation(), Qt::Horizontal);
    QCOMPARE(bar->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(bar->tickInterval(), 1);
    QCOMPARE(bar->ThumbRect().height(), 20);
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
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("expected");
    QTest::newRow("just right of the thumb") << 5 << u"right near"_s << 7;
    QTest::newRow("far right does not jump") << 0 << u"right far"_s << 2;
    QTest::newRow("just left of the thumb") << 5 << u"left near"_s << 3;
    QTest::newRow("far left does not jump") << 8 << u"left far"_s << 6;
    QTest::newRow("stops at 10") << 9 << u"right far"_s << 10;
    QTest::newRow("stops at 0") << 1 << u"left far"_s << 0;
}

void TestControls::trackBarClickInChannelPages() {
    QFETCH(int, start);
    QFETCH(QString, where);
    QFETCH(int, expected);
    auto* bar = new TTrackBar(window_.get(), {.Left = 10, .Top = 10, .Width = 145, .Height = 33});
    showActive();
    bar->SetPosition(start);
    const QRect thumb = bar->ThumbRect();
    int x = 0;
    if (where == u"right near")
        x = thumb.right() + 3;
    else if (where == u"right far")
        x = bar->width() - 2;
    else if (where == u"left near")
        x = thumb.left() - 3;
    else
        x = 1;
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
    QCOMPARE(group->Button(2)->text(), u"fale 1 i 2"_s);
    QCOMPARE(group->property(kTabOrderProperty).toInt(), 4);

    group->SetItemIndex(1);
    QCOMPARE(group->ItemIndex(), 1);
    QVERIFY(!group->Button(4)->isChecked());

    // An exclusive Qt button group will not let its last checked button go by itself.
    group->SetItemIndex(-1);
    QCOMPARE(group->ItemIndex(), -1);
    QVERIFY(!group->Button(1)->isChecked());

    group->SetItemIndex(9);
    QCOMPARE(group->ItemIndex(), 4);

    showActive();
    QTest::mouseClick(group->Button(2), Qt::LeftButton, {},
                      QPoint(8, group->Button(2)->height() / 2));
    QCOMPARE(group->ItemIndex(), 2);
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
    group->setFocus();
    QCOMPARE(QApplication::focusWidget(), group->Button(start));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(group->ItemIndex(), expected);
    QCOMPARE(QApplication::focusWidget(), group->Button(expected));
}

void TestControls::radioGroupIsOneTabStop_data() {
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<int>("stop");
    QTest::newRow("nothing checked: the first item") << -1 << 0;
    QTest::newRow("first checked") << 0 << 0;
    QTest::newRow("last checked") << 4 << 4;
    QTest::newRow("middle checked") << 2 << 2;
}

namespace {
// Chains the focus of the widgets under `root` that record a tab order and take Tab focus,
// lowest first, the way a form does when its definition is complete.
void chainByTabOrder(QWidget* root) {
    std::vector<std::pair<int, QWidget*>> stops;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QVariant order = w->property(kTabOrderProperty);
        if (order.isValid() && (w->focusPolicy() & Qt::TabFocus))
            stops.emplace_back(order.toInt(), w);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
}

QLineEdit* editAt(QWidget* parent, int top, int tabOrder) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(400, top, 100, 20);
    edit->setProperty(kTabOrderProperty, tabOrder);
    return edit;
}
} // namespace

// Two groups among three edits, created out of tab order, so that the chaining has to move them.
// The whole cycle must run through each group in one step, both ways, before and after the
// selections move.
void TestControls::radioGroupIsOneTabStop() {
    QFETCH(int, itemIndex);
    QFETCH(int, stop);
    auto* pair = new TRadioGroup(window_.get(), {.Left = 10,
                                                 .Top = 260,
                                                 .Width = 337,
                                                 .Height = 57,
                                                 .Items = {u"x"_s, u"y"_s},
                                                 .Columns = 2,
                                                 .ItemIndex = 0,
                                                 .TabOrder = 3});
    QLineEdit* e4 = editAt(window_.get(), 100, 4);
    auto* five = new TRadioGroup(window_.get(), {.Left = 10,
                                                 .Top = 40,
                                                 .Width = 113,
                                                 .Height = 177,
                                                 .Items = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
                                                 .ItemIndex = itemIndex,
                                                 .TabOrder = 1});
    QLineEdit* e2 = editAt(window_.get(), 70, 2);
    QLineEdit* e0 = editAt(window_.get(), 10, 0);
    chainByTabOrder(window_.get());
    showActive();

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
    cycle({e0, five->Button(stop), e2, pair->Button(0), e4});
    if (QTest::currentTestFailed())
        return;

    // Focus given to the group lands on its tab stop.
    five->setFocus();
    QCOMPARE(QApplication::focusWidget(), five->Button(stop));

    // Moving the selection, by key or from the program, moves the tab stop with it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const int moved = (stop + 1) % 5;
    QCOMPARE(five->ItemIndex(), moved);
    pair->SetItemIndex(1);
    cycle({e0, five->Button(moved), e2, pair->Button(1), e4});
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
    const QSize first = label->size();
    QCOMPARE(label->pos(), QPoint(264, 96));
    QVERIFY(first.width() >= fm.horizontalAdvance(u"Różnica faz"_s));
    QVERIFY(first.width() <= fm.horizontalAdvance(u"Różnica faz"_s) + 2);
    QVERIFY(first.height() >= fm.height());
    QVERIFY(first.height() <= fm.height() + 2);

    label->SetCaption(u"Różnica faz obu fal"_s);
    QCOMPARE(label->pos(), QPoint(264, 96));
    QVERIFY(label->width() >= fm.horizontalAdvance(u"Różnica faz obu fal"_s));
    QCOMPARE(label->height(), first.height());

    auto* fixed = new TLabel(window_.get(), {.Left = 10,
                                             .Top = 10,
                                             .Width = 40,
                                             .Height = 30,
                                             .Caption = u"1"_s,
                                             .Font = arial12,
                                             .AutoSize = false});
    fixed->SetCaption(u"Stosunek częstotliwości"_s);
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

void TestControls::staticTextKeepsTabOrderButTakesNoFocus() {
    const TFont red{.Name = "Arial", .Height = -11, .Color = clRed};
    const TFont blueBold{.Name = "Arial",
                         .Height = -20,
                         .Charset = EASTEUROPE_CHARSET,
                         .Color = clBlue,
                         .Style = fsBold};
    auto* before = new QLineEdit(window_.get());
    before->setGeometry(10, 10, 100, 20);
    auto* freeware = new TStaticText(
        window_.get(),
        {.Left = 344, .Top = 104, .Caption = u"Freeware"_s, .Font = red, .TabOrder = 3});
    auto* title = new TStaticText(
        window_.get(),
        {.Left = 72, .Top = 96, .Caption = u"Undalis "_s, .Font = blueBold, .TabOrder = 1});
    auto* after = new QLineEdit(window_.get());
    after->setGeometry(10, 200, 100, 20);
    showActive();

    QCOMPARE(freeware->property(kTabOrderProperty).toInt(), 3);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);

    // Sized to its text, in its own colour: the reddest pixel is really red, the bluest blue.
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
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QString>("expected"); // per point: D shadow, L light, - untouched
    const QList<QPoint> frame{{0, 0},  {1, 1}, {18, 0}, {19, 0}, {18, 8},
                              {19, 9}, {0, 9}, {18, 1}, {10, 5}};
    QTest::newRow("frame, lowered") << int(bsFrame) << int(bsLowered) << frame << u"DLD-DL-D-"_s;
    QTest::newRow("frame, raised") << int(bsFrame) << int(bsRaised) << frame << u"LDL-LD-L-"_s;
    const QList<QPoint> bottom{{5, 8}, {5, 9}, {0, 9}, {19, 8}, {5, 7}, {5, 0}};
    QTest::newRow("bottom line, lowered")
        << int(bsBottomLine) << int(bsLowered) << bottom << u"DLLD--"_s;
    QTest::newRow("bottom line, raised")
        << int(bsBottomLine) << int(bsRaised) << bottom << u"LDDL--"_s;
    QTest::newRow("top line") << int(bsTopLine) << int(bsLowered)
                              << QList<QPoint>{{5, 0}, {5, 1}, {5, 2}, {5, 9}} << u"DL--"_s;
    QTest::newRow("box") << int(bsBox) << int(bsLowered)
                         << QList<QPoint>{{5, 0}, {0, 5}, {5, 9}, {19, 5}, {5, 5}, {1, 1}}
                         << u"DDLL--"_s;
    QTest::newRow("left line") << int(bsLeftLine) << int(bsLowered)
                               << QList<QPoint>{{0, 5}, {1, 5}, {2, 5}, {19, 5}} << u"DL--"_s;
    QTest::newRow("right line") << int(bsRightLine) << int(bsLowered)
                                << QList<QPoint>{{18, 5}, {19, 5}, {17, 5}, {0, 5}} << u"DL--"_s;
    QTest::newRow("spacer") << int(bsSpacer) << int(bsLowered)
                            << QList<QPoint>{{0, 0}, {19, 9}, {10, 5}} << u"---"_s;
}

void TestControls::bevelShapes() {
    QFETCH(int, shape);
    QFETCH(int, style);
    QFETCH(QList<QPoint>, points);
    QFETCH(QString, expected);
    auto* bevel = new TBevel(window_.get(), {.Left = 30,
                                             .Top = 40,
                                             .Width = 20,
                                             .Height = 10,
                                             .Shape = TBevelShape(shape),
                                             .Style = TBevelStyle(style)});
    QCOMPARE(bevel->geometry(), QRect(30, 40, 20, 10));
    QCOMPARE(bevel->focusPolicy(), Qt::NoFocus);
    const QImage image = grabImage(window_.get()).copy(bevel->geometry());
    const QColor shadow = opaque(bevel->palette().color(QPalette::Dark));
    const QColor light = opaque(bevel->palette().color(QPalette::Light));
    QVERIFY(shadow != light && shadow != kBackground && light != kBackground);
    for (int i = 0; i < points.size(); ++i) {
        const QPoint p = points[i];
        const QColor want = expected[i] == u'D'   ? shadow
                            : expected[i] == u'L' ? light
                                                  : kBackground;
        QVERIFY2(at(image, p.x(), p.y()) == want,
                 qPrintable(u"(%1, %2): %3, expected %4"_s.arg(p.x()).arg(p.y()).arg(
                     at(image, p.x(), p.y()).name(), want.name())));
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
    QTimer::singleShot(0, button, [button] { button->click(); });
    QTimer::singleShot(200, window_.get(), [this] {
        if (window_->isVisible())
            window_->done(99);
    });
    QCOMPARE(window_->exec(), expected);
}

void TestControls::enterPressesTheDefaultButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("on the default button") << u"ok"_s << int(Qt::Key_Return);
    QTest::newRow("on another button") << u"other"_s << int(Qt::Key_Return);
    QTest::newRow("in a line edit") << u"edit"_s << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << u"other"_s << int(Qt::Key_Enter);
}

void TestControls::enterPressesTheDefaultButton() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    auto* ok = new TButton(window_.get(), {.Left = 319,
                                           .Top = 284,
                                           .Caption = u"OK"_s,
                                           .TabOrder = 0,
                                           .Default = true,
                                           .ModalResult = mrOk});
    auto* other = new TButton(
        window_.get(),
        {.Left = 200, .Top = 284, .Caption = u"Inny"_s, .TabOrder = 1, .ModalResult = mrCancel});
    auto* edit = new QLineEdit(window_.get());
    showActive();
    QVERIFY(ok->Default());
    QWidget* target = focus == u"ok"      ? static_cast<QWidget*>(ok)
                      : focus == u"other" ? static_cast<QWidget*>(other)
                                          : static_cast<QWidget*>(edit);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(!window_->isVisible());
    QCOMPARE(window_->result(), int(mrOk));
}

// --- TMemo -----------------------------------------------------------------------------------

namespace {
const QStringList kTerms{u"Program Undalis jest własnością autora."_s,
                         u"Można go używać i przekazywać innym bezpłatnie."_s};
}

void TestControls::memoReadOnlyRefusesEdits() {
    auto* memo = new TMemo(window_.get(), {.Left = 72,
                                           .Top = 128,
                                           .Width = 321,
                                           .Height = 153,
                                           .Lines = kTerms,
                                           .TabOrder = 2,
                                           .ReadOnly = true});
    showActive();
    QCOMPARE(memo->Lines(), kTerms);
    QCOMPARE(memo->property(kTabOrderProperty).toInt(), 2);
    memo->setFocus();
    QApplication::clipboard()->setText(u"wklejone"_s);
    QTest::keyClicks(memo, u"abc"_s);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Delete);
    memo->paste();
    QCOMPARE(memo->Lines(), kTerms);
}

void TestControls::memoReadOnlySelectAndCopy() {
    auto* memo = new TMemo(
        window_.get(),
        {.Left = 72, .Top = 128, .Width = 321, .Height = 153, .Lines = kTerms, .ReadOnly = true});
    showActive();
    memo->setFocus();
    QApplication::clipboard()->clear();

    // Keyboard: to the start, select to the end of the line, copy.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(memo->textCursor().selectedText(), kTerms[0]);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kTerms[0]);

    // Mouse: a double click selects the word under the pointer.
    QTextCursor second(memo->document()->findBlockByNumber(1));
    second.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    const QPoint p = memo->cursorRect(second).center();
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(memo->textCursor().selectedText(), u"Można"_s);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"Można"_s);
}

void TestControls::memoEnter_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("wantReturns");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("dialogCloses");
    QTest::addColumn<int>("lines");
    QTest::newRow("read-only: consumed, nothing changes") << true << true << 0 << false << 2;
    QTest::newRow("editable: a new line") << false << true << 0 << false << 3;
    QTest::newRow("editable, Shift: a new line")
        << false << true << int(Qt::ShiftModifier) << false << 3;
    QTest::newRow("read-only without WantReturns") << true << false << 0 << true << 2;
    QTest::newRow("editable without WantReturns") << false << false << 0 << true << 2;
    QTest::newRow("without WantReturns, Ctrl: a new line")
        << false << false << int(Qt::ControlModifier) << false << 3;
}

void TestControls::memoEnter() {
    QFETCH(bool, readOnly);
    QFETCH(bool, wantReturns);
    QFETCH(int, modifiers);
    QFETCH(bool, dialogCloses);
    QFETCH(int, lines);
    new TButton(window_.get(), {.Left = 319,
                                .Top = 284,
                                .Caption = u"OK"_s,
                                .TabOrder = 0,
                                .Default = true,
                                .ModalResult = mrOk});
    auto* memo = new TMemo(window_.get(), {.Left = 72,
                                           .Top = 128,
                                           .Width = 321,
                                           .Height = 153,
                                           .Lines = kTerms,
                                           .TabOrder = 1,
                                           .ReadOnly = readOnly,
                                           .WantReturns = wantReturns});
    showActive();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(window_->isVisible(), !dialogCloses);
    QCOMPARE(memo->Lines().size(), lines);
    QCOMPARE(memo->Lines().mid(0, 2), kTerms);
    if (dialogCloses)
        return;
    // Tab leaves the memo instead of typing into it.
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(!memo->hasFocus());
    QCOMPARE(memo->Lines().size(), lines);
}

void TestControls::memoScrollBarsAndWrapping_data() {
    QTest::addColumn<int>("scrollBars");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("none") << int(ssNone) << false;
    QTest::newRow("vertical") << int(ssVertical) << true;
}

void TestControls::memoScrollBarsAndWrapping() {
    QFETCH(int, scrollBars);
    QFETCH(bool, vertical);
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << u"Wiersz %1: autor dołożył wszelkich starań, aby program działał poprawnie."_s.arg(
            i);
    auto* memo = new TMemo(window_.get(), {.Left = 72,
                                           .Top = 128,
                                           .Width = 321,
                                           .Height = 153,
                                           .Lines = many,
                                           .Font = TFont{.Name = "Arial", .Height = -12},
                                           .ReadOnly = true,
                                           .ScrollBars = TScrollStyle(scrollBars)});
    showActive();
    QCOMPARE(memo->verticalScrollBar()->isVisible(), vertical);
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    QCOMPARE(memo->frameShadow(), QFrame::Sunken);
    // Each stored line stays one paragraph; a line wider than the memo runs on over two rows.
    QCOMPARE(memo->document()->blockCount(), 30);
    const QTextBlock first = memo->document()->firstBlock();
    QVERIFY(first.layout()->lineCount() > 1);
    QCOMPARE(memo->Lines(), many);
}

void TestControls::memoBackgroundColour() {
    auto* plain = new TMemo(window_.get(), {.Left = 10, .Top = 10, .Width = 100, .Height = 60});
    auto* face = new TMemo(
        window_.get(),
        {.Left = 10, .Top = 100, .Width = 100, .Height = 60, .Color = clBtnFace, .ReadOnly = true});
    showActive();
    const QColor buttonFace = opaque(ToQColor(clBtnFace, face->palette()));
    QVERIFY(buttonFace != opaque(plain->palette().color(QPalette::Base)));
    QCOMPARE(at(grabImage(face), 50, 30), buttonFace);
    QCOMPARE(at(grabImage(plain), 50, 30), opaque(plain->palette().color(QPalette::Base)));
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
    QTest::addColumn<QSize>("control");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("center");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QRect>("covered");
    const QSize control(20, 10);
    QTest::newRow("larger, clipped")
        << QSize(30, 20) << control << false << false << false << QRect(0, 0, 20, 10);
    QTest::newRow("smaller, top-left")
        << QSize(10, 6) << control << false << false << false << QRect(0, 0, 10, 6);
    QTest::newRow("stretched") << QSize(10, 6) << control << true << false << false
                               << QRect(0, 0, 20, 10);
    QTest::newRow("centred") << QSize(10, 6) << control << false << true << false
                             << QRect(5, 2, 10, 6);
    QTest::newRow("proportional shrinks a large one")
        << QSize(40, 10) << control << false << false << true << QRect(0, 0, 20, 5);
    QTest::newRow("proportional keeps a small one")
        << QSize(10, 4) << control << false << false << true << QRect(0, 0, 10, 4);
    QTest::newRow("proportional stretch, centred")
        << QSize(10, 4) << control << true << true << true << QRect(0, 1, 20, 8);
}

void TestControls::imagePlacement() {
    QFETCH(QSize, picture);
    QFETCH(QSize, control);
    QFETCH(bool, stretch);
    QFETCH(bool, center);
    QFETCH(bool, proportional);
    QFETCH(QRect, covered);
    QTemporaryDir dir;
    QImage red(picture, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = writePicture(dir, u"red.png"_s, red, "PNG");
    QVERIFY(!path.isEmpty());
    auto* image = new TImage(window_.get(), {.Left = 5,
                                             .Top = 5,
                                             .Width = control.width(),
                                             .Height = control.height(),
                                             .Stretch = stretch,
                                             .Center = center,
                                             .Proportional = proportional,
                                             .Picture = path});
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

    auto* image = new TImage(window_.get(), {.Width = 10, .Height = 10});
    QVERIFY_THROWS_EXCEPTION(Exception, image->LoadPicture(dir.filePath(u"missing.jpg"_s)));
    QVERIFY(image->Picture().Empty());
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
