// What the rich edit does the same on every platform: attribute setters, the base font's size,
// paragraphs by index and the two format messages. The text itself is the back end's.
#include "gui/RichEdit.h"

#include "gui/core/Fonts.h"
#include "gui/core/RichText.h"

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

int TRichEditFont::Size() const {
    return PointsOfPixels(PixelsOfFontHeight(font_.Height));
}

TRichAttributes TRichEditFont::Attributes() const {
    return {.Name = font_.Name,
            .Charset = font_.Charset,
            .Color = font_.Color,
            .Style = font_.Style,
            .HeightTwips = Size() * 20,
            .OffsetTwips = 0,
            .PitchAndFamily = 0};
}

void TRichEditFont::SetSize(int points) {
    const int height = HeightOfPoints(points);
    if (height == font_.Height)
        return;
    font_.Height = height;
    owner_.baseFontChanged();
}

void TRichEditStrings::Add(const String& text) {
    owner_.appendParagraph(text);
}

int TRichEditStrings::Count() const {
    return owner_.paragraphCount();
}

String TRichEditStrings::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return owner_.paragraph(index);
}

String TRichEditStrings::Text() const {
    String text;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += u'\n';
        text += owner_.paragraph(i);
    }
    return text;
}

LRESULT TRichEdit::Perform(unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
    if ((msg != EM_GETCHARFORMAT && msg != EM_SETCHARFORMAT) || wParam != SCF_SELECTION || !cf ||
        cf->cbSize != sizeof(CHARFORMAT))
        return 0;
    if (msg == EM_GETCHARFORMAT)
        return LRESULT(FillCharFormat(*cf, selectionAttributes(), selectionDifferences()));
    const CHARFORMAT r = *cf;
    changeSelection([&r](TRichAttributes& a) { ApplyCharFormat(r, a); });
    return 1;
}
