#include "RichEdit.h"

#include "Classes.h"
#include "QtBridge.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>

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

int pixelsOfFontHeight(int height) {
    return height < 0 ? -height : (height * 5 + 3) / 6;
}

bool isSymbol(const TRichAttributes& a) {
    return IsSymbolFont(a.Name, a.Charset);
}

QChar shownFor(QChar source) {
    return SymbolToUnicode(QString(source)).at(0);
}

// The character as inserted. The remembered letter counts only while the character on show is
// still the one it stands for: a character typed into a Symbol run copies the format of its
// neighbour, remembered letter and all.
QChar sourceOf(QChar shown, const QTextCharFormat& f) {
    if (f.hasProperty(kSourceProperty)) {
        const QChar source(char16_t(f.intProperty(kSourceProperty)));
        if (shownFor(source) == shown)
            return source;
    }
    return shown;
}

// Inserting without an undo step: the history is switched off for the change, which also
// empties it, since an earlier step would no longer fit the text.
class UndoSuspension {
public:
    explicit UndoSuspension(QTextDocument* d) : d_(d), was_(d->isUndoRedoEnabled()) {
        d_->setUndoRedoEnabled(false);
    }
    ~UndoSuspension() { d_->setUndoRedoEnabled(was_); }
    UndoSuspension(const UndoSuspension&) = delete;
    UndoSuspension& operator=(const UndoSuspension&) = delete;

private:
    QTextDocument* d_;
    bool was_;
};

QString normalizedBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

// A stretch of the document with one character format: part of a fragment, or a paragraph break.
struct TRichEdit::Piece {
    int pos;
    int len;
    QTextCharFormat format;
    bool paragraphBreak;
};

// --- TTextAttributes ---------------------------------------------------------------------------

TFontCharset TTextAttributes::Charset() const {
    return owner_.selectionAttributes().Charset;
}
void TTextAttributes::SetCharset(TFontCharset charset) {
    owner_.changeSelection([&](TRichAttributes& a) { a.Charset = charset; });
}
std::string TTextAttributes::Name() const {
    return owner_.selectionAttributes().Name;
}
void TTextAttributes::SetName(const std::string& name) {
    owner_.changeSelection([&](TRichAttributes& a) { a.Name = name; });
}
TColor TTextAttributes::Color() const {
    return owner_.selectionAttributes().Color;
}
void TTextAttributes::SetColor(TColor color) {
    owner_.changeSelection([&](TRichAttributes& a) { a.Color = color; });
}
TFontStyles TTextAttributes::Style() const {
    return owner_.selectionAttributes().Style;
}
void TTextAttributes::SetStyle(TFontStyles style) {
    const TFontStyles all = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    owner_.changeSelection([&](TRichAttributes& a) { a.Style = style & all; });
}
int TTextAttributes::Size() const {
    return owner_.selectionAttributes().HeightTwips / 20;
}
void TTextAttributes::SetSize(int points) {
    if (points > 0)
        owner_.changeSelection([&](TRichAttributes& a) { a.HeightTwips = points * 20; });
}
int TTextAttributes::Height() const {
    return pixelsOf(owner_.selectionAttributes().HeightTwips);
}
void TTextAttributes::SetHeight(int pixels) {
    if (pixels > 0)
        SetSize(pointsOfPixels(pixels));
}

// --- TRichEditFont -----------------------------------------------------------------------------

void TRichEditFont::Assign(const TFont& font) {
    if (font == font_)
        return;
    font_ = font;
    owner_.baseFontChanged();
}

int TRichEditFont::Size() const {
    return pointsOfPixels(pixelsOfFontHeight(font_.Height));
}
template <class T> void TRichEditFont::change(T TFont::*member, T value) {
    TFont f = font_;
    f.*member = value;
    Assign(f);
}
void TRichEditFont::SetSize(int points) {
    change(&TFont::Height, -((points * 96 + 36) / 72));
}
void TRichEditFont::SetHeight(int height) {
    change(&TFont::Height, height);
}
void TRichEditFont::SetName(const std::string& name) {
    change(&TFont::Name, name);
}
void TRichEditFont::SetCharset(TFontCharset charset) {
    change(&TFont::Charset, charset);
}
void TRichEditFont::SetColor(TColor color) {
    change(&TFont::Color, color);
}
void TRichEditFont::SetStyle(TFontStyles style) {
    change(&TFont::Style, style);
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

void TRichEditStrings::Clear() {
    owner_.Clear();
}

// --- TRichEdit ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(QWidget* parent, const Props& p) : QTextEdit(parent) {
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    // Foreign formats would carry none of the attributes the control keeps.
    setAcceptRichText(false);
    // The classic control lays its text out right inside its border.
    document()->setDocumentMargin(1);
    setLineWrapMode(p.WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const Qt::ScrollBarPolicy shown =
        p.HideScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    const bool vertical = p.ScrollBars == ssVertical || p.ScrollBars == ssBoth;
    const bool horizontal = p.ScrollBars == ssHorizontal || p.ScrollBars == ssBoth;
    setVerticalScrollBarPolicy(vertical ? shown : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? shown : Qt::ScrollBarAlwaysOff);
    // Tab leaves the control, as in any dialog control that does not ask for tabs.
    setTabChangesFocus(true);
    wantReturns_ = p.WantReturns;
    SetReadOnly(p.ReadOnly);
    if (p.TabOrder >= 0) {
        setProperty(kTabOrderProperty, p.TabOrder);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setFocusPolicy(Qt::ClickFocus);
    }
    font_.font_ = p.Font;
    baseFontChanged();
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    // Read-only still lets the user select (also with the keyboard) and copy.
    setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                     : Qt::TextEditorInteraction);
}

void TRichEdit::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && !wantReturns_) {
        e->ignore();
        return;
    }
    if (enter && isReadOnly()) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

TRichAttributes TRichEdit::AttributesOf(const QTextCharFormat& f) const {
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

QTextCharFormat TRichEdit::FormatFor(const TRichAttributes& a) const {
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
    setFont(ToQFont(f));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ToQColor(f.Color, pal));
    setPalette(pal);

    // The new base font is the format of all the text, and of the caret.
    QTextCursor c = textCursor();
    const int anchor = c.anchor();
    const int position = c.position();
    const int end = document()->characterCount() - 1;
    if (end > 0)
        changeRange(0, end, [&](TRichAttributes& a) { a = defaults_; });
    resetFirstBlock();
    c = textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    if (!c.hasSelection())
        c.setCharFormat(FormatFor(defaults_));
    setTextCursor(c);
}

// The format of the empty control and of its first paragraph's start.
void TRichEdit::resetFirstBlock() {
    QTextCursor c(document());
    c.setBlockCharFormat(FormatFor(defaults_));
}

void TRichEdit::Clear() {
    QTextEdit::clear();
    resetFirstBlock();
    QTextCursor c(document());
    c.setCharFormat(FormatFor(defaults_));
    setTextCursor(c);
}

std::vector<TRichEdit::Piece> TRichEdit::piecesOf(int start, int end) const {
    std::vector<Piece> out;
    for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(frag.position(), start);
            const int e = std::min(frag.position() + frag.length(), end);
            if (s < e)
                out.push_back({s, e - s, frag.charFormat(), false});
        }
        // A paragraph break carries the format of the paragraph it begins.
        const int br = b.position() + b.length() - 1;
        if (br >= start && br < end && b.next().isValid())
            out.push_back({br, 1, b.next().charFormat(), true});
    }
    return out;
}

TRichAttributes TRichEdit::selectionAttributes() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return AttributesOf(c.charFormat());
    const std::vector<Piece> pieces = piecesOf(c.selectionStart(), c.selectionEnd());
    const auto text = std::find_if(pieces.begin(), pieces.end(),
                                   [](const Piece& p) { return !p.paragraphBreak; });
    return AttributesOf(text != pieces.end() ? text->format : pieces.front().format);
}

template <class Change> void TRichEdit::changeSelection(Change change) {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        TRichAttributes a = AttributesOf(c.charFormat());
        change(a);
        c.setCharFormat(FormatFor(a));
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
        TRichAttributes a = AttributesOf(p.format);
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
        QTextCharFormat f = FormatFor(a);
        if (p.format.hasProperty(kSourceProperty))
            f.setProperty(kSourceProperty, p.format.property(kSourceProperty));
        e.setCharFormat(f);
    }
    e.endEditBlock();
}

void TRichEdit::insertChars(QTextCursor& c, const QString& text, const TRichAttributes& a) {
    const QTextCharFormat f = FormatFor(a);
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
            c.insertBlock(c.blockFormat(), FormatFor(a));
        if (!paragraphs[i].isEmpty())
            insertChars(c, paragraphs[i], a);
    }
}

QString TRichEdit::sourceText(int from, int to) const {
    QString out;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(frag.position(), from);
            const int e = std::min(frag.position() + frag.length(), to);
            const QString shown = frag.text();
            const QTextCharFormat f = frag.charFormat();
            for (int i = s; i < e; ++i)
                out += sourceOf(shown.at(i - frag.position()), f);
        }
        const int br = b.position() + b.length() - 1;
        if (br >= from && br < to && b.next().isValid())
            out += u'\n';
    }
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
        a = AttributesOf(c.charFormat());
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        a = AttributesOf(end.charFormat());
    }
    const bool empty = document()->isEmpty();
    UndoSuspension noUndo(document());
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    if (!empty)
        c.insertBlock(c.blockFormat(), FormatFor(a));
    insertText(c, text, a);
    c.endEditBlock();
    setTextCursor(c);
}

int TRichEdit::SelStart() const {
    return textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int start) {
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(start, 0, document()->characterCount() - 1));
    setTextCursor(c);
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
    ensureCursorVisible();
}

QString TRichEdit::SelText() const {
    const QTextCursor c = textCursor();
    return sourceText(c.selectionStart(), c.selectionEnd());
}

void TRichEdit::SetSelText(const QString& text) {
    QTextCursor c = textCursor();
    const TRichAttributes a = selectionAttributes();
    UndoSuspension noUndo(document());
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
                const TRichAttributes b = AttributesOf(p.format);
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
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next(), ++paragraph) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const TRichAttributes a = AttributesOf(frag.charFormat());
            const QString source = sourceText(frag.position(), frag.position() + frag.length());
            if (!runs.empty() && runs.back().Paragraph == paragraph &&
                runs.back().Attributes == a) {
                runs.back().Text += source;
                runs.back().Shown += frag.text();
            } else {
                runs.push_back({source, frag.text(), a, paragraph});
            }
        }
    }
    return runs;
}
