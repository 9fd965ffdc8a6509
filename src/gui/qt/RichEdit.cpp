#include "gui/RichEdit.h"

#include "ControlSupport.h"
#include "QtBackend.h"
#include "QtBridge.h"
#include "QtRichEdit.h"
#include "gui/core/Fonts.h"
#include "gui/core/RichText.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// What a run is, kept on each character format beside the Qt properties derived from it: the
// Qt properties round (pixel sizes are whole numbers) and cannot tell a face name from its
// stand-in, so they could not give back what was set.
enum : int {
    kFaceProperty = QTextFormat::UserProperty + 0x5201,
    kCharsetProperty,
    kColorProperty,
    kStyleProperty,
    kHeightProperty,
    kOffsetProperty,
    kPitchProperty,
    // On a character shown in place of a Symbol-encoded letter: that letter.
    kSourceProperty,
};

bool isSymbol(const TRichAttributes& a) {
    return IsSymbolFont(a.Name, a.Charset);
}

QChar shownFor(QChar source) {
    return QChar(SymbolToUnicode(String(1, char16_t(source.unicode()))).front());
}

// The characters as inserted, of characters shown in one format: a format that remembers a
// letter is only ever given to that letter's Greek stand-in.
QString sourceOf(const QString& shown, const QTextCharFormat& f) {
    if (!f.hasProperty(kSourceProperty))
        return shown;
    return QString(shown.size(), QChar(char16_t(f.intProperty(kSourceProperty))));
}

QtRichEdit& editOf(const TRichEdit* control) {
    return *static_cast<QtRichEdit*>(TBackend::Widget(control));
}

} // namespace

// --- TRichEdit ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder) {
    TBackend::Attach(this, new QtRichEdit(QtWidget(parent), p));
    font_.font_ = p.Font;
    baseFontChanged();
}

TRichEdit::~TRichEdit() = default;

int TRichEdit::SelStart() const {
    return editOf(this).textCursor().selectionStart();
}

int TRichEdit::SelLength() const {
    const QTextCursor c = editOf(this).textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::SetSelLength(int length) {
    editOf(this).SetSelLength(length);
}

String TRichEdit::SelText() const {
    return FromQt(editOf(this).SelectedSource());
}

void TRichEdit::SetSelText(const String& text) {
    editOf(this).ReplaceSelection(QtString(NormalizedBreaks(text)));
}

std::vector<TRichRun> TRichEdit::Runs() const {
    return editOf(this).Runs();
}

void TRichEdit::changeSelection(const std::function<void(TRichAttributes&)>& change) {
    editOf(this).ChangeSelection(change);
}

TRichAttributes TRichEdit::selectionAttributes() const {
    return editOf(this).SelectionAttributes();
}

DWORD TRichEdit::selectionDifferences() const {
    return editOf(this).SelectionDifferences();
}

void TRichEdit::baseFontChanged() {
    editOf(this).SetBaseFont(font_.Font(), font_.Attributes());
}

void TRichEdit::appendParagraph(const String& text) {
    editOf(this).AppendParagraph(QtString(NormalizedBreaks(text)));
}

int TRichEdit::paragraphCount() const {
    return editOf(this).ParagraphCount();
}

String TRichEdit::paragraph(int index) const {
    return FromQt(editOf(this).Paragraph(index));
}

// --- QtRichEdit --------------------------------------------------------------------------------

QtRichEdit::QtRichEdit(QWidget* parent, const TRichEdit::Props& p) : QTextEdit(parent) {
    Place(this, p);
    setFocusPolicy(p.TabOrder >= 0 ? Qt::StrongFocus : Qt::ClickFocus);
    // Foreign formats would carry none of the attributes the control keeps.
    setAcceptRichText(false);
    // Nobody can undo what only the program writes; the history would only grow.
    document()->setUndoRedoEnabled(false);
    // The classic control lays its text out right inside its border.
    document()->setDocumentMargin(1);
    ShowScrollBars(this, p.ScrollBars);
    MakeReadOnlyText(this);
}

void QtRichEdit::showEvent(QShowEvent* e) {
    if (!shown_) {
        shown_ = true;
        // The program fills the text before the control is shown and leaves the caret at its
        // end, where Qt would scroll on showing; the reader starts at the beginning instead.
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::Start);
        setTextCursor(c);
    }
    QTextEdit::showEvent(e);
}

TRichAttributes QtRichEdit::attributesOf(const QTextCharFormat& f) const {
    TRichAttributes a = defaults_;
    if (f.hasProperty(kFaceProperty))
        a.Name = f.stringProperty(kFaceProperty).toStdString();
    else if (!f.fontFamilies().toStringList().isEmpty())
        a.Name = f.fontFamilies().toStringList().front().toStdString();
    if (f.hasProperty(kCharsetProperty))
        a.Charset = TFontCharset(f.intProperty(kCharsetProperty));
    if (f.hasProperty(kColorProperty)) {
        a.Color = TColor(f.property(kColorProperty).toUInt());
    } else if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = f.foreground().color();
        a.Color = RGBColor(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
    }
    if (f.hasProperty(kStyleProperty)) {
        a.Style = TFontStyles(f.intProperty(kStyleProperty));
    } else {
        a.Style = 0;
        if (f.fontWeight() >= QFont::Bold)
            a.Style |= fsBold;
        if (f.fontItalic())
            a.Style |= fsItalic;
        if (f.fontUnderline())
            a.Style |= fsUnderline;
        if (f.fontStrikeOut())
            a.Style |= fsStrikeOut;
    }
    if (f.hasProperty(kHeightProperty))
        a.HeightTwips = f.intProperty(kHeightProperty);
    else if (f.hasProperty(QTextFormat::FontPixelSize))
        a.HeightTwips = f.intProperty(QTextFormat::FontPixelSize) * kTwipsPerPixel;
    else if (f.hasProperty(QTextFormat::FontPointSize))
        a.HeightTwips = int(std::lround(f.fontPointSize() * 20));
    if (f.hasProperty(kOffsetProperty))
        a.OffsetTwips = f.intProperty(kOffsetProperty);
    if (f.hasProperty(kPitchProperty))
        a.PitchAndFamily = std::uint8_t(f.intProperty(kPitchProperty));
    return a;
}

QTextCharFormat QtRichEdit::formatFor(const TRichAttributes& a) const {
    const int pixels = PixelsOfTwips(a.HeightTwips);
    const QFont font = ToQFont(TFont{a.Name, -pixels, a.Charset, a.Color, a.Style});
    QTextCharFormat f;
    f.setFont(font);
    f.setForeground(ToQColor(a.Color, palette()));
    // Qt moves a run by a share of its own font's ascent plus descent, so the offset in pixels
    // is turned into that share. A sub- or superscript alignment is not used, as it would shrink
    // the font once more.
    double percent = 0;
    if (a.OffsetTwips != 0) {
        const QFontMetricsF m(font);
        const double height = m.ascent() + m.descent();
        if (height > 0)
            percent = double(a.OffsetTwips) / kTwipsPerPixel / height * 100.0;
    }
    f.setBaselineOffset(percent);
    f.setProperty(kFaceProperty, QString::fromStdString(a.Name));
    f.setProperty(kCharsetProperty, int(a.Charset));
    f.setProperty(kColorProperty, uint(a.Color));
    f.setProperty(kStyleProperty, int(a.Style));
    f.setProperty(kHeightProperty, a.HeightTwips);
    f.setProperty(kOffsetProperty, a.OffsetTwips);
    f.setProperty(kPitchProperty, int(a.PitchAndFamily));
    return f;
}

void QtRichEdit::SetBaseFont(const TFont& font, const TRichAttributes& defaults) {
    defaults_ = defaults;
    ApplyFont(this, font, {QPalette::Text});

    // The new base font is the format of all the text, and of the caret.
    QTextCursor c = textCursor();
    const int anchor = c.anchor();
    const int position = c.position();
    const int end = document()->characterCount() - 1;
    if (end > 0)
        changeRange(0, end, [&](TRichAttributes& a) { a = defaults_; });
    // The format of the empty control and of its first paragraph's start.
    QTextCursor(document()).setBlockCharFormat(formatFor(defaults_));
    c = textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    if (!c.hasSelection())
        c.setCharFormat(formatFor(defaults_));
    setTextCursor(c);
}

// Visits the document between two positions in order, piece by piece: each stretch of a
// fragment, and each paragraph break (which carries the format of the paragraph it begins).
template <class Visit> void QtRichEdit::walk(int start, int end, Visit visit) const {
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(frag.position(), start);
            const int e = std::min(frag.position() + frag.length(), end);
            if (s < e)
                visit(Piece{s, e - s, frag.charFormat(), false,
                            frag.text().mid(s - frag.position(), e - s)});
        }
        const int br = b.position() + b.length() - 1;
        if (br >= start && br < end && b.next().isValid())
            visit(Piece{br, 1, b.next().charFormat(), true, {}});
    }
}

std::vector<QtRichEdit::Piece> QtRichEdit::piecesOf(int start, int end) const {
    std::vector<Piece> out;
    walk(start, end, [&](Piece p) { out.push_back(std::move(p)); });
    return out;
}

TRichAttributes QtRichEdit::SelectionAttributes() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return attributesOf(c.charFormat());
    const std::vector<Piece> pieces = piecesOf(c.selectionStart(), c.selectionEnd());
    const auto text = std::find_if(pieces.begin(), pieces.end(),
                                   [](const Piece& p) { return !p.paragraphBreak; });
    return attributesOf(text != pieces.end() ? text->format : pieces.front().format);
}

DWORD QtRichEdit::SelectionDifferences() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return 0;
    const TRichAttributes first = SelectionAttributes();
    DWORD differing = 0;
    for (const Piece& p : piecesOf(c.selectionStart(), c.selectionEnd()))
        if (!p.paragraphBreak)
            differing |= AttributeDifferences(first, attributesOf(p.format));
    return differing;
}

void QtRichEdit::ChangeSelection(const std::function<void(TRichAttributes&)>& change) {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        TRichAttributes a = attributesOf(c.charFormat());
        change(a);
        c.setCharFormat(formatFor(a));
        setTextCursor(c);
        return;
    }
    const int anchor = c.anchor();
    const int position = c.position();
    changeRange(c.selectionStart(), c.selectionEnd(), change);
    c = textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

template <class Change> void QtRichEdit::changeRange(int start, int end, Change change) {
    const std::vector<Piece> pieces = piecesOf(start, end);
    QTextCursor e(document());
    e.beginEditBlock();
    for (const Piece& p : pieces) {
        TRichAttributes a = attributesOf(p.format);
        const bool wasSymbol = isSymbol(a);
        change(a);
        e.setPosition(p.pos);
        e.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
        if (!p.paragraphBreak && wasSymbol != isSymbol(a)) {
            // The same letters now show differently.
            const QString source = sourceText(p.pos, p.pos + p.len);
            e.removeSelectedText();
            insertChars(e, source, a);
            continue;
        }
        QTextCharFormat f = formatFor(a);
        if (p.format.hasProperty(kSourceProperty))
            f.setProperty(kSourceProperty, p.format.property(kSourceProperty));
        e.setCharFormat(f);
    }
    e.endEditBlock();
}

void QtRichEdit::insertChars(QTextCursor& c, const QString& text, const TRichAttributes& a) {
    const QTextCharFormat f = formatFor(a);
    if (!isSymbol(a)) {
        c.insertText(text, f);
        return;
    }
    // Characters that show as themselves go in as stretches; each letter shown otherwise goes in
    // on its own, remembering itself.
    QString plain;
    for (const QChar ch : text) {
        const QChar shown = shownFor(ch);
        if (shown == ch) {
            plain += ch;
            continue;
        }
        if (!plain.isEmpty()) {
            c.insertText(plain, f);
            plain.clear();
        }
        QTextCharFormat letter = f;
        letter.setProperty(kSourceProperty, int(ch.unicode()));
        c.insertText(QString(shown), letter);
    }
    if (!plain.isEmpty())
        c.insertText(plain, f);
}

// The text's paragraph breaks are "\n" only.
void QtRichEdit::insertText(QTextCursor& c, const QString& text, const TRichAttributes& a) {
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            c.insertBlock(c.blockFormat(), formatFor(a));
        if (!paragraphs[i].isEmpty())
            insertChars(c, paragraphs[i], a);
    }
}

QString QtRichEdit::sourceText(int from, int to) const {
    QString out;
    walk(from, to,
         [&](const Piece& p) { out += p.paragraphBreak ? u"\n"_s : sourceOf(p.shown, p.format); });
    return out;
}

int QtRichEdit::ParagraphCount() const {
    return document()->isEmpty() ? 0 : document()->blockCount();
}

QString QtRichEdit::Paragraph(int index) const {
    const QTextBlock b = document()->findBlockByNumber(index);
    return sourceText(b.position(), b.position() + b.length() - 1);
}

void QtRichEdit::AppendParagraph(const QString& text) {
    QTextCursor c = textCursor();
    TRichAttributes a;
    if (!c.hasSelection() && c.atEnd()) {
        a = attributesOf(c.charFormat());
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        a = attributesOf(end.charFormat());
    }
    const bool empty = document()->isEmpty();
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    if (!empty)
        c.insertBlock(c.blockFormat(), formatFor(a));
    insertText(c, text, a);
    c.endEditBlock();
    setTextCursor(c);
}

void QtRichEdit::SetSelLength(int length) {
    QTextCursor c = textCursor();
    // With nothing selected the caret stays put: its pending format belongs to where it is.
    if (c.hasSelection() || length != 0) {
        const int start = c.selectionStart();
        c.setPosition(start);
        if (length != 0)
            c.setPosition(std::clamp(start + length, 0, document()->characterCount() - 1),
                          QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
}

QString QtRichEdit::SelectedSource() const {
    const QTextCursor c = textCursor();
    return sourceText(c.selectionStart(), c.selectionEnd());
}

void QtRichEdit::ReplaceSelection(const QString& text) {
    QTextCursor c = textCursor();
    const TRichAttributes a = SelectionAttributes();
    c.beginEditBlock();
    if (c.hasSelection())
        c.removeSelectedText();
    insertText(c, text, a);
    c.endEditBlock();
    setTextCursor(c);
}

std::vector<TRichRun> QtRichEdit::Runs() const {
    std::vector<TRichRun> runs;
    int paragraph = 0;
    walk(0, document()->characterCount() - 1, [&](const Piece& p) {
        if (p.paragraphBreak) {
            ++paragraph;
            return;
        }
        const TRichAttributes a = attributesOf(p.format);
        const String source = FromQt(sourceOf(p.shown, p.format));
        const String shown = FromQt(p.shown);
        if (!runs.empty() && runs.back().Paragraph == paragraph && runs.back().Attributes == a) {
            runs.back().Text += source;
            runs.back().Shown += shown;
        } else {
            runs.push_back({source, shown, a, paragraph});
        }
    });
    return runs;
}
