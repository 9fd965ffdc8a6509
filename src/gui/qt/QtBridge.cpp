#include "QtBridge.h"

#include "gui/core/Fonts.h"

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
