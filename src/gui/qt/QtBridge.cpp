#include "QtBridge.h"

#include <array>

QColor ToQColor(TColor c, const QPalette& palette) {
    if (c == clBtnFace)
        return palette.color(QPalette::Active, QPalette::Button);
    if (c == clWindowText)
        return palette.color(QPalette::Active, QPalette::WindowText);
    return QColor(RValue(c), GValue(c), BValue(c));
}

QFont ToQFont(const TFont& f) {
    QFont q;
    const std::string& n = f.Name;
    int weight = (f.Style & fsBold) ? QFont::Bold : QFont::Normal;
    if (n == "Times New Roman" || IsSymbolFont(n, f.Charset)) {
        q.setFamilies({"Times New Roman", "Liberation Serif", "DejaVu Serif"});
        q.setStyleHint(QFont::Serif);
    } else if (n == "Arial Black") {
        q.setFamilies({"Arial Black", "Liberation Sans", "DejaVu Sans"});
        q.setStyleHint(QFont::SansSerif);
        weight = QFont::Black;
    } else if (n == "Arial" || n == "MS Sans Serif") {
        q.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
        q.setStyleHint(QFont::SansSerif);
    } else {
        q.setFamilies({QString::fromStdString(n)});
    }
    const int pixels = PixelsOfFontHeight(f.Height);
    q.setPixelSize(pixels > 0 ? pixels : 13);
    q.setWeight(QFont::Weight(weight));
    q.setItalic(f.Style & fsItalic);
    q.setUnderline(f.Style & fsUnderline);
    q.setStrikeOut(f.Style & fsStrikeOut);
    return q;
}

int PixelsOfFontHeight(int height) {
    return height < 0 ? -height : (height * 5 + 3) / 6;
}

bool IsSymbolFont(const std::string& name, TFontCharset charset) {
    return charset == SYMBOL_CHARSET || name == "Symbol";
}

QString SymbolToUnicode(const QString& text) {
    // The Symbol encoding of the letters a..z and A..Z.
    static constexpr std::array<char16_t, 26> lower = {
        u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'φ', u'κ', u'λ', u'μ',
        u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
    static constexpr std::array<char16_t, 26> upper = {
        u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ', u'Λ', u'Μ',
        u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
    QString out = text;
    for (QChar& ch : out) {
        const char16_t u = ch.unicode();
        if (u >= u'a' && u <= u'z')
            ch = QChar(lower[u - u'a']);
        else if (u >= u'A' && u <= u'Z')
            ch = QChar(upper[u - u'A']);
    }
    return out;
}

QString ToDisplayText(const QString& text, const std::string& fontName, TFontCharset charset) {
    return IsSymbolFont(fontName, charset) ? SymbolToUnicode(text) : text;
}
