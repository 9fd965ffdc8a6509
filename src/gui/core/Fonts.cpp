#include "gui/core/Fonts.h"

#include <algorithm>
#include <array>
#include <cmath>

int PixelsOfFontHeight(int height) {
    return height < 0 ? -height : (height * 5 + 3) / 6;
}

bool IsSymbolFont(const std::string& name, TFontCharset charset) {
    return charset == SYMBOL_CHARSET || name == "Symbol";
}

String SymbolToUnicode(String text) {
    // The Symbol encoding of the letters a..z and A..Z.
    static constexpr std::array<char16_t, 26> lower = {
        u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'φ', u'κ', u'λ', u'μ',
        u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
    static constexpr std::array<char16_t, 26> upper = {
        u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ', u'Λ', u'Μ',
        u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z')
            c = lower[std::size_t(c - u'a')];
        else if (c >= u'A' && c <= u'Z')
            c = upper[std::size_t(c - u'A')];
    }
    return text;
}

String ToDisplayText(const String& text, const std::string& fontName, TFontCharset charset) {
    return IsSymbolFont(fontName, charset) ? SymbolToUnicode(text) : text;
}

int PixelsOfTwips(int twips) {
    return std::max(1, int(std::lround(double(twips) / kTwipsPerPixel)));
}

int PointsOfPixels(int pixels) {
    return (pixels * 72 + 48) / 96;
}

int HeightOfPoints(int points) {
    return -((points * 96 + 36) / 72);
}
