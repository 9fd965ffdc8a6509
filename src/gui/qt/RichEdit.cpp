#include "RichEdit.h"

#include "Classes.h"
#include "ControlSupport.h"
#include "QtBridge.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>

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

constexpr double kTwipsPerPixel = 15.0; // 1440 twips an inch at 96 pixels an inch

int pixelsOf(int twips) {
    return std::max(1, int(std::lround(twips / kTwipsPerPixel)));
}

// Points for a pixel height at 96 dpi, rounded half up like the classic font arithmetic.
int pointsOfPixels(int pixels) {
    return (pixels * 72 + 48) / 96;
}

bool isSymbol(const TRichAttributes& a) {
    return IsSymbolFont(a.Name, a.Charset);
}

QChar shownFor(QChar source) {
    return SymbolToUnicode(QString(source)).at(0);
}

// The characters as inserted, of characters shown in one format: a format that remembers a
// letter is only ever given to that letter's Greek stand-in.
QString sourceOf(const QString& shown, const QTextCharFormat& f) {
    if (!f.hasProperty(kSourceProperty))
        return shown;
    return QString(shown.size(), QChar(char16_t(f.intProperty(kSourceProperty))));
}

QString normalizedBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

// A stretch of the document with one character format: part of a fragment (shown as `shown`),
// or a paragraph break.
struct TRichEdit::Piece {
    int pos;
    int len;
    QTextCharFormat format;
    bool paragraphBreak;
    QString shown;
};

// --- TTextAttributes ---------------------------------------------------------------------------

void TTextAttributes::SetCharset(TFontCharset charset) {
    owner_.changeSelection([&](TRichAttributes& a) { a.Charset = charset; });
}
void TTextAttributes::SetName(const std::string& name) {
    owner_.changeSelection([&](TRichAttributes& a) { a.Name = name; });
}
void TTextAttributes::SetColor(TColor color) {
    owner_.changeSelection([&](TRichAttributes& a) { a.Color = color; });
}
void TTextAttributes::SetStyle(TFontStyles style) {
    const TFontStyles all = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    owner_.changeSelection([&](TRichAttributes& a) { a.Style = style & all; });
}

// --- TRichEditFont -----------------------------------------------------------------------------

int TRichEditFont::Size() const {
    return pointsOfPixels(PixelsOfFontHeight(font_.Height));
}

// A change to the size it already has changes nothing at all.
void TRichEditFont::SetSize(int points) {
    const int height = -((points * 96 + 36) / 72);
    if (height == font_.Height)
        return;
    font_.Height = height;
    owner_.baseFontChanged();
}

// --- TRichEditStrings --------------------------------------------------------------------------

void TRichEditStrings::Add(const QString& text) {
    owner_.appendParagraph(text);
}

int TRichEditStrings::Count() const {
    const QTextDocument* d = owner_.document();
    return d->isEmpty() ? 0 : d->blockCount();
}

QString TRichEditStrings::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return owner_.blockText(index);
}

QString TRichEditStrings::Text() const {
    QString out;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out += u'\n';
        out += owner_.blockText(i);
    }
    return out;
}

// --- TRichEdit ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(QWidget* parent, const Props& p) : QTextEdit(parent) {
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
    font_.font_ = p.Font;
    baseFontChanged();
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::showEvent(QShowEvent* e) {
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

TRichAttributes TRichEdit::attributesOf(const QTextCharFormat& f) const {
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
        a.HeightTwips = f.intProperty(QTextFormat::FontPixelSize) * int(kTwipsPerPixel);
    else if (f.hasProperty(QTextFormat::FontPointSize))
        a.HeightTwips = int(std::lround(f.fontPointSize() * 20));
    if (f.hasProperty(kOffsetProperty))
        a.OffsetTwips = f.intProperty(kOffsetProperty);
    if (f.hasProperty(kPitchProperty))
        a.PitchAndFamily = std::uint8_t(f.intProperty(kPitchProperty));
    return a;
}

QTextCharFormat TRichEdit::formatFor(const TRichAttributes& a) const {
    const int pixels = pixelsOf(a.HeightTwips);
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
            percent = a.OffsetTwips / kTwipsPerPixel / height * 100.0;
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

void TRichEdit::baseFontChanged() {
    const TFont& f = font_.font_;
    defaults_ = TRichAttributes{.Name = f.Name,
                                .Charset = f.Charset,
                                .Color = f.Color,
                                .Style = f.Style,
                                .HeightTwips = font_.Size() * 20,
                                .OffsetTwips = 0,
                                .PitchAndFamily = 0};
    ApplyFont(this, f, {QPalette::Text});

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
template <class Visit> void TRichEdit::walk(int start, int end, Visit visit) const {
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

std::vector<TRichEdit::Piece> TRichEdit::piecesOf(int start, int end) const {
    std::vector<Piece> out;
    walk(start, end, [&](Piece p) { out.push_back(std::move(p)); });
    return out;
}

TRichAttributes TRichEdit::selectionAttributes() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return attributesOf(c.charFormat());
    const std::vector<Piece> pieces = piecesOf(c.selectionStart(), c.selectionEnd());
    const auto text = std::find_if(pieces.begin(), pieces.end(),
                                   [](const Piece& p) { return !p.paragraphBreak; });
    return attributesOf(text != pieces.end() ? text->format : pieces.front().format);
}

template <class Change> void TRichEdit::changeSelection(Change change) {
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

template <class Change> void TRichEdit::changeRange(int start, int end, Change change) {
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

void TRichEdit::insertChars(QTextCursor& c, const QString& text, const TRichAttributes& a) {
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

void TRichEdit::insertText(QTextCursor& c, const QString& text, const TRichAttributes& a) {
    const QStringList paragraphs = normalizedBreaks(text).split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            c.insertBlock(c.blockFormat(), formatFor(a));
        if (!paragraphs[i].isEmpty())
            insertChars(c, paragraphs[i], a);
    }
}

QString TRichEdit::sourceText(int from, int to) const {
    QString out;
    walk(from, to,
         [&](const Piece& p) { out += p.paragraphBreak ? u"\n"_s : sourceOf(p.shown, p.format); });
    return out;
}

QString TRichEdit::blockText(int index) const {
    const QTextBlock b = document()->findBlockByNumber(index);
    return sourceText(b.position(), b.position() + b.length() - 1);
}

void TRichEdit::appendParagraph(const QString& text) {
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

int TRichEdit::SelStart() const {
    return textCursor().selectionStart();
}

int TRichEdit::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::SetSelLength(int length) {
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

QString TRichEdit::SelText() const {
    const QTextCursor c = textCursor();
    return sourceText(c.selectionStart(), c.selectionEnd());
}

void TRichEdit::SetSelText(const QString& text) {
    QTextCursor c = textCursor();
    const TRichAttributes a = selectionAttributes();
    c.beginEditBlock();
    if (c.hasSelection())
        c.removeSelectedText();
    insertText(c, text, a);
    c.endEditBlock();
    setTextCursor(c);
}

LRESULT TRichEdit::Perform(unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
    if ((msg != EM_GETCHARFORMAT && msg != EM_SETCHARFORMAT) || wParam != SCF_SELECTION || !cf ||
        cf->cbSize != sizeof(CHARFORMAT))
        return 0;

    if (msg == EM_GETCHARFORMAT) {
        const QTextCursor c = textCursor();
        TRichAttributes a = selectionAttributes();
        DWORD mask = CFM_ALL;
        if (c.hasSelection()) {
            // Only what the whole selection shares is valid.
            for (const Piece& p : piecesOf(c.selectionStart(), c.selectionEnd())) {
                if (p.paragraphBreak)
                    continue;
                const TRichAttributes b = attributesOf(p.format);
                const DWORD styleDiff = a.Style ^ b.Style;
                mask &= ~(styleDiff & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT));
                if (b.HeightTwips != a.HeightTwips)
                    mask &= ~CFM_SIZE;
                if (b.OffsetTwips != a.OffsetTwips)
                    mask &= ~CFM_OFFSET;
                if (b.Color != a.Color)
                    mask &= ~CFM_COLOR;
                if (b.Name != a.Name || b.PitchAndFamily != a.PitchAndFamily)
                    mask &= ~CFM_FACE;
                if (b.Charset != a.Charset)
                    mask &= ~CFM_CHARSET;
            }
        }
        cf->dwMask = mask;
        cf->dwEffects = a.Style & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT) & mask;
        cf->yHeight = a.HeightTwips;
        cf->yOffset = a.OffsetTwips;
        cf->crTextColor = a.Color;
        cf->bCharSet = a.Charset;
        cf->bPitchAndFamily = a.PitchAndFamily;
        // At most 31 bytes, cut before a character rather than inside one.
        std::size_t n = std::min<std::size_t>(a.Name.size(), LF_FACESIZE - 1);
        while (n > 0 && n < a.Name.size() && (std::uint8_t(a.Name[n]) & 0xC0) == 0x80)
            --n;
        std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
        std::memcpy(cf->szFaceName, a.Name.data(), n);
        return LRESULT(mask);
    }

    const CHARFORMAT r = *cf;
    changeSelection([&r](TRichAttributes& a) {
        const DWORD effects = r.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
        a.Style = (a.Style & ~effects) | (r.dwEffects & effects);
        if ((r.dwMask & CFM_SIZE) && r.yHeight > 0)
            a.HeightTwips = r.yHeight;
        if (r.dwMask & CFM_OFFSET)
            a.OffsetTwips = r.yOffset;
        if (r.dwMask & CFM_COLOR)
            a.Color = r.crTextColor;
        if (r.dwMask & CFM_CHARSET)
            a.Charset = r.bCharSet;
        if (r.dwMask & CFM_FACE) {
            a.Name.assign(r.szFaceName, ::strnlen(r.szFaceName, LF_FACESIZE));
            a.PitchAndFamily = r.bPitchAndFamily;
        }
    });
    return 1;
}

std::vector<TRichRun> TRichEdit::Runs() const {
    std::vector<TRichRun> runs;
    int paragraph = 0;
    walk(0, document()->characterCount() - 1, [&](const Piece& p) {
        if (p.paragraphBreak) {
            ++paragraph;
            return;
        }
        const TRichAttributes a = attributesOf(p.format);
        const QString source = sourceOf(p.shown, p.format);
        if (!runs.empty() && runs.back().Paragraph == paragraph && runs.back().Attributes == a) {
            runs.back().Text += source;
            runs.back().Shown += p.shown;
        } else {
            runs.push_back({source, p.shown, a, paragraph});
        }
    });
    return runs;
}
