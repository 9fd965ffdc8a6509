// The rich edit control: the caret's format, attribute setters, the base font, insertion, the
// two format messages, Symbol-encoded text, and what the user can and cannot do with the text.
#include "gui/Classes.h"
#include "gui/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <memory>

char* toString(const TRichRun& r) {
    const TRichAttributes& a = r.Attributes;
    return qstrdup(QStringLiteral("{\"%1\" shown \"%2\", %3/%4, colour %5, style %6, %7 tw, "
                                  "offset %8 tw, paragraph %9}")
                       .arg(r.Text, r.Shown, QString::fromStdString(a.Name))
                       .arg(a.Charset)
                       .arg(a.Color, 6, 16, QLatin1Char('0'))
                       .arg(a.Style)
                       .arg(a.HeightTwips)
                       .arg(a.OffsetTwips)
                       .arg(r.Paragraph)
                       .toUtf8()
                       .constData());
}

namespace {

const TFont kTimes13{"Times New Roman", -13, EASTEUROPE_CHARSET, clWindowText, 0};

const TRichAttributes kBase{.Name = "Times New Roman",
                            .Charset = EASTEUROPE_CHARSET,
                            .Color = clWindowText,
                            .Style = 0,
                            .HeightTwips = 200,
                            .OffsetTwips = 0};

// The control as a read-only description pane uses it, on a parent of its own.
struct Pane {
    explicit Pane(bool readOnly = true, TScrollStyle scrollBars = ssVertical,
                  bool hideScrollBars = true, bool wordWrap = true)
        : parent(std::make_unique<QWidget>()) {
        parent->resize(432, 329);
        edit = new TRichEdit(parent.get(), {.Left = 64,
                                            .Top = 104,
                                            .Width = 361,
                                            .Height = 185,
                                            .Font = kTimes13,
                                            .ReadOnly = readOnly,
                                            .ScrollBars = scrollBars,
                                            .TabOrder = 1,
                                            .WordWrap = wordWrap,
                                            .HideScrollBars = hideScrollBars});
    }
    bool show() {
        parent->show();
        return QTest::qWaitForWindowExposed(parent.get());
    }
    std::unique_ptr<QWidget> parent;
    TRichEdit* edit = nullptr;
};

CHARFORMAT emptyRecord() {
    CHARFORMAT cf;
    std::memset(&cf, 0, sizeof cf);
    cf.cbSize = sizeof cf;
    return cf;
}

CHARFORMAT caretRecord(TRichEdit& e) {
    CHARFORMAT cf = emptyRecord();
    e.Perform(EM_GETCHARFORMAT, SCF_SELECTION, &cf);
    return cf;
}

// Every attribute at once, through the format message.
void setAll(TRichEdit& e, const TRichAttributes& a) {
    CHARFORMAT cf = emptyRecord();
    cf.dwMask = CFM_ALL;
    cf.dwEffects = a.Style;
    cf.yHeight = a.HeightTwips;
    cf.yOffset = a.OffsetTwips;
    cf.crTextColor = a.Color;
    cf.bCharSet = a.Charset;
    std::strncpy(cf.szFaceName, a.Name.c_str(), LF_FACESIZE - 1);
    e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &cf);
}

// The program's own formatting steps, as its description dialog performs them, so that the
// control is shown to carry them: face and character set on the caret, size on the base font;
// colour then style; vertical position through the format record; insertion at the caret.
void czcionka(TRichEdit& e, TFontCharset charset, const std::string& face, int size) {
    e.SelAttributes().SetCharset(charset);
    e.SelAttributes().SetName(face);
    e.Font().SetSize(size);
}

void kolor(TRichEdit& e, TColor colour, TFontStyles style) {
    e.SelAttributes().SetColor(colour);
    e.SelAttributes().SetStyle(style);
}

// Reads the caret's record, scales its height (0.7 down, its reciprocal up), derives the offset
// from the new height, writes the record back with the mask as read and collapses the
// selection. The products are taken in extended precision and rounded half to even.
void indeks(TRichEdit& e, int position) {
    const double sizeFactor = position == 0 ? 1.4285714285714286 : 0.7;
    const double offsetFactor = position < 0 ? -0.3 : position > 0 ? 0.3 : 0.0;
    CHARFORMAT cf = emptyRecord();
    e.Perform(EM_GETCHARFORMAT, SCF_SELECTION, &cf);
    cf.yHeight = LONG(std::lrint(static_cast<long double>(cf.yHeight) * sizeFactor));
    cf.yOffset = LONG(std::lrint(static_cast<long double>(cf.yHeight) * offsetFactor));
    e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &cf);
    e.SetSelLength(0);
}

void dopisz(TRichEdit& e, const QString& text) {
    e.SetSelText(text);
}

// Runs are the longest stretches of equal attributes, so neighbours that come out equal are one.
void compareRuns(const std::vector<TRichRun>& actual, const std::vector<TRichRun>& listed) {
    std::vector<TRichRun> expected;
    for (const TRichRun& r : listed) {
        if (!expected.empty() && expected.back().Paragraph == r.Paragraph &&
            expected.back().Attributes == r.Attributes) {
            expected.back().Text += r.Text;
            expected.back().Shown += r.Shown;
        } else {
            expected.push_back(r);
        }
    }
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

TRichRun run(const QString& text, const TRichAttributes& a, int paragraph = 0) {
    return {text, text, a, paragraph};
}

// Darkness-weighted mean row of the ink between two x positions.
double inkRow(const QImage& img, int x0, int x1) {
    double sum = 0, weight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x) {
            const double w = 255 - qGray(img.pixel(x, y));
            sum += w * y;
            weight += w;
        }
    return weight > 0 ? sum / weight : -1;
}

enum Attribute { aCharset, aName, aColor, aStyle, aNoStyle, aSize };

} // namespace

Q_DECLARE_METATYPE(Attribute)
Q_DECLARE_METATYPE(TScrollStyle)

class TestRichEdit : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyWithTheBaseFontAtTheCaret() {
        Pane p;
        TRichEdit& e = *p.edit;
        QCOMPARE(e.geometry(), QRect(64, 104, 361, 185));
        QCOMPARE(e.Lines().Count(), 0);
        QCOMPARE(e.Lines().Text(), QString());
        QCOMPARE(e.Font().Size(), 10);
        QCOMPARE(e.DefAttributes(), kBase);
        const CHARFORMAT cf = caretRecord(e);
        QCOMPARE(cf.yHeight, LONG(200));
        QCOMPARE(cf.yOffset, LONG(0));
        QCOMPARE(QByteArray(cf.szFaceName), QByteArray("Times New Roman"));
        QCOMPARE(int(cf.bCharSet), int(EASTEUROPE_CHARSET));
        QCOMPARE(e.SelAttributes().Size(), 10);
        QCOMPARE(e.SelAttributes().Height(), 13);
        QCOMPARE(e.property(kTabOrderProperty).toInt(), 1);

        TRichEdit* untabbed = new TRichEdit(p.parent.get(), {.TabOrder = -1});
        QVERIFY(!untabbed->property(kTabOrderProperty).isValid());
    }

    // Each setter changes its attribute and nothing else, at the caret and over a selection that
    // spans runs whose other attributes differ.
    void attributeSetterChangesOnlyItself_data() {
        QTest::addColumn<Attribute>("attribute");
        QTest::addColumn<bool>("selection");
        const std::pair<const char*, Attribute> rows[] = {{"charset", aCharset},  {"name", aName},
                                                          {"color", aColor},      {"style", aStyle},
                                                          {"no style", aNoStyle}, {"size", aSize}};
        for (const auto& [name, attribute] : rows) {
            QTest::addRow("%s at the caret", name) << attribute << false;
            QTest::addRow("%s over a selection", name) << attribute << true;
        }
    }
    void attributeSetterChangesOnlyItself() {
        QFETCH(Attribute, attribute);
        QFETCH(bool, selection);
        const TRichAttributes a{.Name = "Times New Roman",
                                .Charset = EASTEUROPE_CHARSET,
                                .Color = clBlack,
                                .Style = 0,
                                .HeightTwips = 200,
                                .OffsetTwips = 0};
        const TRichAttributes b{.Name = "Arial",
                                .Charset = DEFAULT_CHARSET,
                                .Color = clRed,
                                .Style = fsItalic | fsUnderline,
                                .HeightTwips = 240,
                                .OffsetTwips = -30};
        auto apply = [&](TTextAttributes& s) {
            switch (attribute) {
            case aCharset:
                s.SetCharset(186);
                break;
            case aName:
                s.SetName("Courier New");
                break;
            case aColor:
                s.SetColor(clBlue);
                break;
            case aStyle:
                s.SetStyle(fsBold);
                break;
            case aNoStyle:
                s.SetStyle(0);
                break;
            case aSize:
                s.SetSize(14);
                break;
            }
        };
        auto changed = [&](TRichAttributes x) {
            switch (attribute) {
            case aCharset:
                x.Charset = 186;
                break;
            case aName:
                x.Name = "Courier New";
                break;
            case aColor:
                x.Color = clBlue;
                break;
            case aStyle:
                x.Style = fsBold;
                break;
            case aNoStyle:
                x.Style = 0;
                break;
            case aSize:
                x.HeightTwips = 280;
                break;
            }
            return x;
        };

        Pane p;
        TRichEdit& e = *p.edit;
        setAll(e, a);
        dopisz(e, "Alpha");
        setAll(e, b);
        dopisz(e, "Beta");
        if (!selection) {
            apply(e.SelAttributes());
            dopisz(e, "Gamma");
            compareRuns(e.Runs(), {run("Alpha", a), run("Beta", b), run("Gamma", changed(b))});
            return;
        }
        e.SetSelStart(2);
        e.SetSelLength(5);
        apply(e.SelAttributes());
        compareRuns(e.Runs(),
                    {run("Al", a), run("pha", changed(a)), run("Be", changed(b)), run("ta", b)});
        QCOMPARE(e.SelStart(), 2);
        QCOMPARE(e.SelLength(), 5);
    }

    void styleReplacesTheWholeSet() {
        Pane p;
        TRichEdit& e = *p.edit;
        e.SelAttributes().SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
        QCOMPARE(e.SelAttributes().Style(),
                 TFontStyles(fsBold | fsItalic | fsUnderline | fsStrikeOut));
        e.SelAttributes().SetStyle(fsUnderline);
        QCOMPARE(e.SelAttributes().Style(), TFontStyles(fsUnderline));
        dopisz(e, "u");
        kolor(e, clBlack, 0);
        dopisz(e, ".");
        const std::vector<TRichRun> runs = e.Runs();
        QCOMPARE(runs.size(), std::size_t(2));
        QCOMPARE(runs[0].Attributes.Style, TFontStyles(fsUnderline));
        QCOMPARE(runs[1].Attributes.Style, TFontStyles(0));
    }

    // Letters of a Symbol-encoded run show as the Greek letters they stand for; digits, "/" and
    // spaces show as themselves; colour and style stay the run's; reading gives the letters back.
    void symbolRunShowsGreekAndReadsBackLatin_data() {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("omega") << "w" << u"ω"_qs;
        QTest::newRow("phi") << "j" << u"φ"_qs;
        QTest::newRow("pi over lambda") << "p/l" << u"π/λ"_qs;
        QTest::newRow("omega and a space") << "w " << u"ω "_qs;
        QTest::newRow("a digit") << "1"
                                 << "1";
        QTest::newRow("mixed") << "2p/T" << u"2π/Τ"_qs;
    }
    void symbolRunShowsGreekAndReadsBackLatin() {
        QFETCH(QString, inserted);
        QFETCH(QString, shown);
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "x - ");
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        kolor(e, clBlue, fsItalic);
        dopisz(e, inserted);
        czcionka(e, EASTEUROPE_CHARSET, "Times New Roman", 10);
        kolor(e, clBlack, 0);
        dopisz(e, "t");

        QCOMPARE(e.toPlainText(), "x - " + shown + "t");
        QCOMPARE(e.Lines()[0], "x - " + inserted + "t");
        TRichAttributes symbol = kBase;
        symbol.Name = "Symbol";
        symbol.Charset = SYMBOL_CHARSET;
        symbol.Color = clBlue;
        symbol.Style = fsItalic;
        TRichAttributes black = kBase;
        black.Color = clBlack;
        compareRuns(e.Runs(),
                    {run("x - ", kBase), TRichRun{inserted, shown, symbol, 0}, run("t", black)});
        e.SetSelStart(4);
        e.SetSelLength(int(inserted.size()));
        QCOMPARE(e.SelText(), inserted);
    }

    // Changing the face of Symbol text, or of part of it, changes what it shows, never what it is.
    void symbolTextFollowsItsFace() {
        Pane p;
        TRichEdit& e = *p.edit;
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        dopisz(e, "p/l");
        e.SetSelStart(0);
        e.SetSelLength(2);
        czcionka(e, EASTEUROPE_CHARSET, "Times New Roman", 10);
        QCOMPARE(e.toPlainText(), u"p/λ"_qs);
        QCOMPARE(e.Lines().Text(), "p/l");
        e.SetSelStart(0);
        e.SetSelLength(3);
        e.SelAttributes().SetName("Symbol");
        QCOMPARE(e.toPlainText(), u"π/λ"_qs);
        QCOMPARE(e.Lines().Text(), "p/l");
        QCOMPARE(e.SelLength(), 3);
    }

    // The dialog sets the size it already has before every run: that must not disturb anything.
    void baseFontSizeAlreadySetChangesNothing() {
        Pane p;
        TRichEdit& e = *p.edit;
        czcionka(e, EASTEUROPE_CHARSET, "Times New Roman", 10);
        kolor(e, clBlack, 0);
        dopisz(e, "y");
        indeks(e, -1);
        dopisz(e, "1");
        indeks(e, 0);
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        kolor(e, clBlue, fsItalic);
        dopisz(e, "w");
        indeks(e, -1); // left pending at the caret
        const std::vector<TRichRun> runs = e.Runs();
        const CHARFORMAT before = caretRecord(e);

        e.Font().SetSize(10);

        compareRuns(e.Runs(), runs);
        const CHARFORMAT after = caretRecord(e);
        QCOMPARE(after.yHeight, before.yHeight);
        QCOMPARE(after.yOffset, before.yOffset);
        QCOMPARE(after.crTextColor, before.crTextColor);
        QCOMPARE(after.dwEffects, before.dwEffects);
        QCOMPARE(QByteArray(after.szFaceName), QByteArray(before.szFaceName));
        QCOMPARE(after.bCharSet, before.bCharSet);
        QCOMPARE(e.Font().Height(), -13);
    }

    void baseFontSizeChangeBecomesTheFormat() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "y");
        indeks(e, -1);
        dopisz(e, "1");
        indeks(e, 0);
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        kolor(e, clBlue, fsItalic);
        dopisz(e, "w");

        e.Font().SetSize(12);

        QCOMPARE(e.Font().Height(), -16);
        TRichAttributes twelve = kBase;
        twelve.HeightTwips = 240;
        QCOMPARE(e.DefAttributes(), twelve);
        compareRuns(e.Runs(), {run("y1w", twelve)});
        const CHARFORMAT cf = caretRecord(e);
        QCOMPARE(cf.yHeight, LONG(240));
        QCOMPARE(cf.yOffset, LONG(0));
        QCOMPARE(QByteArray(cf.szFaceName), QByteArray("Times New Roman"));
    }

    void selTextReplacesTheSelection_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("caret");
        QTest::newRow("at the caret") << "abc" << 1 << 0 << "XY" << QStringList{"aXYbc"} << 3;
        QTest::newRow("over a selection") << "abcdef" << 1 << 2 << "Z" << QStringList{"aZdef"} << 2;
        QTest::newRow("empty text removes") << "abcdef" << 1 << 2 << "" << QStringList{"adef"} << 1;
        QTest::newRow("line feed") << "ab" << 2 << 0 << "c\nd" << QStringList{"abc", "d"} << 5;
        QTest::newRow("carriage return and line feed") << "ab" << 1 << 0 << "\r\n"
                                                       << QStringList{"a", "b"} << 2;
    }
    void selTextReplacesTheSelection() {
        QFETCH(QString, initial);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(int, caret);
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, initial);
        e.SetSelStart(start);
        e.SetSelLength(length);
        dopisz(e, text);
        QCOMPARE(e.Lines().Count(), int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(e.Lines()[i], lines[i]);
        QCOMPARE(e.SelStart(), caret);
        QCOMPARE(e.SelLength(), 0);
    }

    // Replacing a selection, the text takes the format of the first character it replaces.
    void selTextTakesTheFormatOfTheSelection() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "a");
        e.SelAttributes().SetColor(clBlue);
        dopisz(e, "bc");
        e.SelAttributes().SetColor(clRed);
        dopisz(e, "d");
        e.SetSelStart(1);
        e.SetSelLength(3);
        dopisz(e, "XY");
        TRichAttributes blue = kBase;
        blue.Color = clBlue;
        compareRuns(e.Runs(), {run("a", kBase), run("XY", blue)});
    }

    void selTextLeavesNoUndoStep() {
        Pane p(false);
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        e.setFocus();
        QTest::keyClicks(&e, "ab");
        QVERIFY(e.document()->isUndoAvailable());
        dopisz(e, "c");
        QVERIFY(!e.document()->isUndoAvailable());
        e.undo();
        QCOMPARE(e.Lines().Text(), "abc");
        e.Lines().Add("d");
        QVERIFY(!e.document()->isUndoAvailable());
        QCOMPARE(e.Lines().Text(), "abc\nd");
    }

    void selLengthZeroKeepsTheCaretFormat() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "ab");
        e.SelAttributes().SetColor(clBlue);
        e.SetSelLength(0);
        QCOMPARE(e.SelAttributes().Color(), clBlue);
        dopisz(e, "c");
        TRichAttributes blue = kBase;
        blue.Color = clBlue;
        compareRuns(e.Runs(), {run("ab", kBase), run("c", blue)});
    }

    void selLengthZeroCollapsesToTheStart() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "abcdef");
        e.SetSelStart(4);
        e.SetSelLength(-3); // selected leftwards
        QCOMPARE(e.SelStart(), 1);
        QCOMPARE(e.SelLength(), 3);
        QCOMPARE(e.SelText(), "bcd");
        e.SetSelLength(0);
        QCOMPARE(e.SelStart(), 1);
        QCOMPARE(e.SelLength(), 0);
    }

    void selLengthZeroScrollsTheCaretIntoView() {
        Pane p;
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        dopisz(e, "first");
        for (int i = 0; i < 40; ++i)
            e.Lines().Add(QString::number(i));
        QScrollBar* bar = e.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(0);
        QVERIFY(!e.viewport()->rect().contains(e.cursorRect()));
        e.SetSelLength(0);
        QVERIFY(bar->value() > 0);
        QVERIFY(e.viewport()->rect().contains(e.cursorRect()));
    }

    // Paragraphs as the dialog builds them: one break per Add, none doubled, the added text in
    // the format in force at the end, the caret after it.
    void linesAddMakesOneBreakPerParagraph() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "one");
        kolor(e, clBlue, fsItalic);
        dopisz(e, ".");
        e.Lines().Add("Two");
        kolor(e, clBlack, 0);
        dopisz(e, " more.");
        e.Lines().Add("");
        dopisz(e, "three.");
        e.Lines().Add("Four");
        dopisz(e, " end");

        QCOMPARE(e.Lines().Count(), 4);
        QCOMPARE(e.document()->blockCount(), 4);
        QCOMPARE(e.Lines().Text(), "one.\nTwo more.\nthree.\nFour end");
        QCOMPARE(e.SelStart(), e.document()->characterCount() - 1);
        TRichAttributes blueItalic = kBase;
        blueItalic.Color = clBlue;
        blueItalic.Style = fsItalic;
        TRichAttributes black = kBase;
        black.Color = clBlack;
        compareRuns(e.Runs(),
                    {run("one", kBase), run(".", blueItalic), run("Two", blueItalic, 1),
                     run(" more.", black, 1), run("three.", black, 2), run("Four end", black, 3)});
    }

    void linesAddGoesToTheEndWhereverTheCaretIs() {
        Pane p;
        TRichEdit& e = *p.edit;
        e.SelAttributes().SetColor(clRed);
        dopisz(e, "ab");
        e.SetSelStart(0);
        e.SelAttributes().SetColor(clBlue); // pending at the start, not in force at the end
        e.Lines().Add("c");
        TRichAttributes red = kBase;
        red.Color = clRed;
        compareRuns(e.Runs(), {run("ab", red), run("c", red, 1)});
        QCOMPARE(e.SelStart(), 4);
    }

    void linesAddToAnEmptyControlFillsItsFirstParagraph() {
        Pane p;
        TRichEdit& e = *p.edit;
        e.Lines().Add("");
        QCOMPARE(e.Lines().Count(), 0);
        e.Lines().Add("only");
        QCOMPARE(e.Lines().Count(), 1);
        QCOMPARE(e.document()->blockCount(), 1);
        QCOMPARE(e.Lines()[0], "only");
        QVERIFY_THROWS_EXCEPTION(Exception, e.Lines()[1]);
        QVERIFY_THROWS_EXCEPTION(Exception, e.Lines()[-1]);
    }

    // What is written through the format message is read back unchanged, to the twip.
    void formatRecordRoundTrip_data() {
        QTest::addColumn<QByteArray>("face");
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("offset");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<quint32>("effects");
        QTest::addColumn<int>("pitch");
        QTest::newRow("10 pt subscript")
            << QByteArray("Times New Roman") << 238 << 140 << -42 << clBlack << 0u << 0;
        QTest::newRow("drifted") << QByteArray("Times New Roman") << 238 << 195 << -41 << clBlue
                                 << quint32(CFE_ITALIC) << 0;
        QTest::newRow("odd twips raised") << QByteArray("Symbol") << 2 << 137 << 41
                                          << RGBColor(1, 2, 3) << quint32(CFE_UNDERLINE) << 18;
        QTest::newRow("every effect")
            << QByteArray("Arial") << 1 << 1 << 0 << clWindowText
            << quint32(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT) << 0;
    }
    void formatRecordRoundTrip() {
        QFETCH(QByteArray, face);
        QFETCH(int, charset);
        QFETCH(int, height);
        QFETCH(int, offset);
        QFETCH(quint32, colour);
        QFETCH(quint32, effects);
        QFETCH(int, pitch);
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "before");
        CHARFORMAT in = emptyRecord();
        in.dwMask = CFM_ALL;
        in.dwEffects = effects;
        in.yHeight = height;
        in.yOffset = offset;
        in.crTextColor = colour;
        in.bCharSet = BYTE(charset);
        in.bPitchAndFamily = BYTE(pitch);
        std::memcpy(in.szFaceName, face.constData(), std::size_t(face.size()));
        QCOMPARE(e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &in), LRESULT(1));

        CHARFORMAT out = emptyRecord();
        QCOMPARE(e.Perform(EM_GETCHARFORMAT, SCF_SELECTION, &out), LRESULT(CFM_ALL));
        QCOMPARE(out.cbSize, UINT(sizeof(CHARFORMAT)));
        QCOMPARE(out.dwMask, CFM_ALL);
        QCOMPARE(out.dwEffects, effects);
        QCOMPARE(out.yHeight, LONG(height));
        QCOMPARE(out.yOffset, LONG(offset));
        QCOMPARE(out.crTextColor, colour);
        QCOMPARE(int(out.bCharSet), charset);
        QCOMPARE(int(out.bPitchAndFamily), pitch);
        QCOMPARE(QByteArray(out.szFaceName), face);

        // The text inserted next carries exactly that.
        dopisz(e, "after");
        const TRichAttributes a = e.Runs().back().Attributes;
        QCOMPARE(a.HeightTwips, height);
        QCOMPARE(a.OffsetTwips, offset);
        QCOMPARE(a.Name, face.toStdString());
        QCOMPARE(a.Style, TFontStyles(effects));
        QCOMPARE(e.Runs().front().Attributes, kBase);
    }

    void formatRecordWritesOnlyWhatItsMaskNames() {
        Pane p;
        TRichEdit& e = *p.edit;
        e.SelAttributes().SetStyle(fsUnderline);
        CHARFORMAT cf = emptyRecord();
        cf.dwMask = CFM_COLOR | CFM_BOLD;
        cf.dwEffects = CFE_BOLD | CFE_ITALIC; // italic is not in the mask
        cf.crTextColor = clGreen;
        cf.yHeight = 1;
        cf.yOffset = 99;
        std::strcpy(cf.szFaceName, "Courier New");
        QCOMPARE(e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &cf), LRESULT(1));
        dopisz(e, "x");
        TRichAttributes expected = kBase;
        expected.Color = clGreen;
        expected.Style = fsBold | fsUnderline;
        compareRuns(e.Runs(), {run("x", expected)});
    }

    void formatRecordOfAMixedSelectionMasksWhatDiffers() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "a");
        e.SelAttributes().SetColor(clBlue);
        dopisz(e, "b");
        e.SetSelStart(0);
        e.SetSelLength(2);
        CHARFORMAT cf = emptyRecord();
        const LRESULT mask = e.Perform(EM_GETCHARFORMAT, SCF_SELECTION, &cf);
        QCOMPARE(DWORD(mask), CFM_ALL & ~CFM_COLOR);
        QCOMPARE(cf.dwMask, CFM_ALL & ~CFM_COLOR);
        QCOMPARE(cf.crTextColor, clWindowText); // the first character's
        QCOMPARE(cf.yHeight, LONG(200));
    }

    void formatRecordRejectsWhatItDoesNotKnow_data() {
        QTest::addColumn<unsigned>("msg");
        QTest::addColumn<quint64>("wParam");
        QTest::addColumn<int>("sizeDelta");
        QTest::addColumn<bool>("null");
        for (unsigned msg : {EM_GETCHARFORMAT, EM_SETCHARFORMAT}) {
            const char* name = msg == EM_GETCHARFORMAT ? "get" : "set";
            QTest::addRow("%s, size too small", name)
                << msg << quint64(SCF_SELECTION) << -1 << false;
            QTest::addRow("%s, size too large", name)
                << msg << quint64(SCF_SELECTION) << 4 << false;
            QTest::addRow("%s, size zero", name)
                << msg << quint64(SCF_SELECTION) << -int(sizeof(CHARFORMAT)) << false;
            QTest::addRow("%s, not the selection", name) << msg << quint64(0) << 0 << false;
            QTest::addRow("%s, no record", name) << msg << quint64(SCF_SELECTION) << 0 << true;
        }
        QTest::newRow("unknown message") << 1083u << quint64(SCF_SELECTION) << 0 << false;
    }
    void formatRecordRejectsWhatItDoesNotKnow() {
        QFETCH(unsigned, msg);
        QFETCH(quint64, wParam);
        QFETCH(int, sizeDelta);
        QFETCH(bool, null);
        Pane p;
        TRichEdit& e = *p.edit;
        CHARFORMAT cf = emptyRecord();
        cf.cbSize = UINT(int(sizeof cf) + sizeDelta);
        cf.dwMask = CFM_ALL;
        cf.yHeight = 500;
        cf.crTextColor = clRed;
        std::strcpy(cf.szFaceName, "Arial");
        const CHARFORMAT copy = cf;
        QCOMPARE(e.Perform(msg, WPARAM(wParam), null ? nullptr : &cf), LRESULT(0));
        QCOMPARE(std::memcmp(&cf, &copy, sizeof cf), 0);
        dopisz(e, "x");
        compareRuns(e.Runs(), {run("x", kBase)});
    }

    void faceNameIsCutToTheRecord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("31 bytes fit") << QString(31, u'n') << QByteArray(31, 'n');
        QTest::newRow("longer") << QString(40, u'n') << QByteArray(31, 'n');
        QTest::newRow("not inside a character")
            << QString(30, u'n') + u"ż"_qs << QByteArray(30, 'n');
    }
    void faceNameIsCutToTheRecord() {
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        Pane p;
        TRichEdit& e = *p.edit;
        e.SelAttributes().SetName(name.toStdString());
        QCOMPARE(e.SelAttributes().Name(), name.toStdString());
        const CHARFORMAT cf = caretRecord(e);
        QCOMPARE(QByteArray(cf.szFaceName, int(::strnlen(cf.szFaceName, LF_FACESIZE))), stored);
        QCOMPARE(cf.szFaceName[LF_FACESIZE - 1], '\0');
    }

    // The vertical position step: sizes and offsets in twips after each call, and the run
    // written after it carrying exactly them in the face it was in.
    void indeksScalesAndOffsets_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("subscript at 10 pt") << "Times New Roman" << 200 << QList<int>{-1, 0}
                                            << QList<int>{140, 200} << QList<int>{-42, 0};
        QTest::newRow("superscript at 10 pt") << "Times New Roman" << 200 << QList<int>{1, 0}
                                              << QList<int>{140, 200} << QList<int>{42, 0};
        // 195 * 0.7 lies just below 136.5, as 0.7 is held just below itself.
        QTest::newRow("drift from 195 twips")
            << "Times New Roman" << 195 << QList<int>{-1, 0, -1, 0, -1, 0}
            << QList<int>{136, 194, 136, 194, 136, 194} << QList<int>{-41, 0, -41, 0, -41, 0};
        QTest::newRow("subscript after omega")
            << "Symbol" << 200 << QList<int>{-1, 0} << QList<int>{140, 200} << QList<int>{-42, 0};
    }
    void indeksScalesAndOffsets() {
        QFETCH(QString, face);
        QFETCH(int, start);
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, heights);
        QFETCH(QList<int>, offsets);
        Pane p;
        TRichEdit& e = *p.edit;
        const bool symbol = face == "Symbol";
        czcionka(e, symbol ? SYMBOL_CHARSET : EASTEUROPE_CHARSET, face.toStdString(), 10);
        kolor(e, clBlack, 0);
        CHARFORMAT size = emptyRecord();
        size.dwMask = CFM_SIZE;
        size.yHeight = start;
        e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &size);
        dopisz(e, "w");

        for (int i = 0; i < positions.size(); ++i) {
            indeks(e, positions[i]);
            const CHARFORMAT cf = caretRecord(e);
            QCOMPARE(cf.yHeight, LONG(heights[i]));
            QCOMPARE(cf.yOffset, LONG(offsets[i]));
            dopisz(e, QString::number(i % 10));
            const TRichAttributes a = e.Runs().back().Attributes;
            QCOMPARE(a.HeightTwips, heights[i]);
            QCOMPARE(a.OffsetTwips, offsets[i]);
            QCOMPARE(a.Name, face.toStdString());
            QCOMPARE(a.Color, clBlack);
        }
        QCOMPARE(e.Runs().size(), std::size_t(positions.size() + 1));
    }

    // On screen a run is its height in twips at 15 twips a pixel, and its offset moves it by
    // offset / 15 pixels, up when positive.
    void runIsDrawnAtItsSizeAndOffset_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("offset");
        QTest::newRow("10 pt subscript") << 140 << -42;
        QTest::newRow("10 pt superscript") << 140 << 42;
        QTest::newRow("large, lowered") << 300 << -300;
        QTest::newRow("large, raised") << 300 << 150;
    }
    void runIsDrawnAtItsSizeAndOffset() {
        QFETCH(int, height);
        QFETCH(int, offset);
        Pane p;
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        CHARFORMAT cf = emptyRecord();
        cf.dwMask = CFM_SIZE | CFM_OFFSET;
        cf.yHeight = height;
        e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &cf);
        dopisz(e, "xxx");
        cf.yOffset = offset;
        e.Perform(EM_SETCHARFORMAT, SCF_SELECTION, &cf);
        dopisz(e, "xxx");

        const QTextBlock block = e.document()->begin();
        const QTextLine line = block.layout()->lineAt(0);
        const QList<QGlyphRun> glyphs = line.glyphRuns();
        QVERIFY(!glyphs.isEmpty());
        for (const QGlyphRun& g : glyphs)
            QCOMPARE(g.rawFont().pixelSize(), qreal(std::lround(height / 15.0)));

        QImage img(400, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            painter.translate(0, 40); // room above for a raised run
            e.document()->drawContents(&painter);
        }
        const int left = int(block.layout()->position().x());
        const int x0 = left + int(line.cursorToX(0));
        const int x1 = left + int(line.cursorToX(3));
        const int x2 = left + int(line.cursorToX(6));
        const double shift = inkRow(img, x1 + 1, x2) - inkRow(img, x0, x1 - 1);
        const double expected = -offset / 15.0;
        QVERIFY2(std::abs(shift - expected) <= 0.6,
                 qPrintable(QStringLiteral("shifted %1 px, expected %2").arg(shift).arg(expected)));
    }

    void wrapsAtTheControlWidth_data() {
        QTest::addColumn<bool>("wordWrap");
        QTest::newRow("wrapping") << true;
        QTest::newRow("not wrapping") << false;
    }
    void wrapsAtTheControlWidth() {
        QFETCH(bool, wordWrap);
        Pane p(true, ssVertical, true, wordWrap);
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        QString words;
        for (int i = 0; i < 40; ++i)
            words += "word ";
        dopisz(e, words);
        const QTextLayout* layout = e.document()->begin().layout();
        QCOMPARE(layout->lineCount() > 1, wordWrap);
        if (wordWrap)
            for (int i = 0; i < layout->lineCount(); ++i)
                QVERIFY(layout->lineAt(i).naturalTextWidth() <= e.viewport()->width());
    }

    void verticalScrollBarShowsAsAsked_data() {
        QTest::addColumn<TScrollStyle>("bars");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<bool>("visible");
        QTest::newRow("vertical, short text") << ssVertical << true << 2 << false;
        QTest::newRow("vertical, long text") << ssVertical << true << 40 << true;
        QTest::newRow("vertical kept, short text") << ssVertical << false << 2 << true;
        QTest::newRow("none, long text") << ssNone << true << 40 << false;
    }
    void verticalScrollBarShowsAsAsked() {
        QFETCH(TScrollStyle, bars);
        QFETCH(bool, hide);
        QFETCH(int, paragraphs);
        QFETCH(bool, visible);
        Pane p(true, bars, hide);
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        for (int i = 0; i < paragraphs; ++i)
            e.Lines().Add(QString::number(i));
        QTRY_COMPARE(e.verticalScrollBar()->isVisible(), visible);
        QVERIFY(!e.horizontalScrollBar()->isVisible());
    }

    // Nothing the user types, deletes, cuts or pastes changes the text of a read-only control.
    void readOnlyIgnoresEditing_data() {
        QTest::addColumn<QTestEventList>("events");
        QTestEventList typing;
        typing.addKeyClicks("xyz");
        QTestEventList backspace;
        backspace.addKeyClick(Qt::Key_End);
        backspace.addKeyClick(Qt::Key_Backspace);
        QTestEventList del;
        del.addKeyClick(Qt::Key_Home);
        del.addKeyClick(Qt::Key_Delete);
        QTestEventList paste;
        paste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
        paste.addKeyClick(Qt::Key_Insert, Qt::ShiftModifier);
        QTestEventList cut;
        cut.addKeyClick(Qt::Key_Home);
        cut.addKeyClick(Qt::Key_End, Qt::ShiftModifier);
        cut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
        cut.addKeyClick(Qt::Key_Delete);
        QTestEventList enter;
        enter.addKeyClick(Qt::Key_Return);
        enter.addKeyClick(Qt::Key_Enter);
        QTest::newRow("typing") << typing;
        QTest::newRow("backspace") << backspace;
        QTest::newRow("delete") << del;
        QTest::newRow("paste") << paste;
        QTest::newRow("cut") << cut;
        QTest::newRow("enter") << enter;
    }
    void readOnlyIgnoresEditing() {
        QFETCH(QTestEventList, events);
        Pane p;
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        dopisz(e, "Hello");
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        dopisz(e, "w");
        QApplication::clipboard()->setText("pasted");
        e.setFocus();
        events.simulate(&e);
        QCOMPARE(e.toPlainText(), u"Helloω"_qs);
        QCOMPARE(e.Lines().Text(), "Hellow");
    }

    // The same editing on an editable control does change it: the events above do reach it.
    void editableControlTakesTyping() {
        Pane p(false);
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        dopisz(e, "Hello");
        e.setFocus();
        QTest::keyClicks(&e, "xy");
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.Lines().Text(), "Hellox");
    }

    // A letter typed after a Greek one takes that character's format, remembered letter and
    // all; it must still read back as the letter typed.
    void letterTypedIntoASymbolRunReadsAsTyped() {
        Pane p(false);
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        dopisz(e, "w");
        e.setFocus();
        QTest::keyClicks(&e, "x");
        QCOMPARE(e.toPlainText(), u"ωx"_qs);
        QCOMPARE(e.Lines().Text(), "wx");
    }

    void clearStartsAfresh() {
        Pane p;
        TRichEdit& e = *p.edit;
        dopisz(e, "a");
        e.Lines().Add("b");
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        indeks(e, -1);
        e.Lines().Clear();
        QCOMPARE(e.Lines().Count(), 0);
        QVERIFY(e.Runs().empty());
        const CHARFORMAT cf = caretRecord(e);
        QCOMPARE(cf.yHeight, LONG(200));
        QCOMPARE(cf.yOffset, LONG(0));
        QCOMPARE(QByteArray(cf.szFaceName), QByteArray("Times New Roman"));
        dopisz(e, "x");
        compareRuns(e.Runs(), {run("x", kBase)});
    }

    void selectingAndCopyingWork() {
        Pane p;
        TRichEdit& e = *p.edit;
        QVERIFY(p.show());
        dopisz(e, "ab ");
        czcionka(e, SYMBOL_CHARSET, "Symbol", 10);
        dopisz(e, "w");

        // A drag over the whole line; what is copied is what is shown.
        const QRect first = e.cursorRect(QTextCursor(e.document()));
        QTextCursor end(e.document());
        end.movePosition(QTextCursor::End);
        const QRect last = e.cursorRect(end);
        QTest::mousePress(e.viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseMove(e.viewport(), last.center());
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, {}, last.center() + QPoint(2, 0));
        QCOMPARE(e.SelStart(), 0);
        QCOMPARE(e.SelLength(), 4);
        QCOMPARE(e.SelText(), "ab w");
        QApplication::clipboard()->clear();
        QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"ab ω"_qs);

        e.setFocus();
        QTest::keyClick(&e, Qt::Key_Home);
        QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(e.SelStart(), 0);
        QCOMPARE(e.SelLength(), 2);
        QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), "ab");
    }

    // Enter with the focus in the control stays there and does not press the default button.
    void enterStaysInTheControl() {
        QDialog dialog;
        dialog.resize(300, 200);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* e = new TRichEdit(&dialog, {.Left = 10,
                                          .Top = 40,
                                          .Width = 200,
                                          .Height = 100,
                                          .Font = kTimes13,
                                          .ReadOnly = true,
                                          .TabOrder = 1});
        dopisz(*e, "text");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
