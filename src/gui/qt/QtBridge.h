// Conversions between the layer's plain descriptions (colours, fonts) and Qt's.
#pragma once

#include "Graphics.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// Resolves a colour, system colours included (clBtnFace, clWindowText), against a palette.
QColor ToQColor(TColor c, const QPalette& palette = QPalette());

// The Qt font for a description, with the pixel size of its characters. Faces that this system
// lacks are replaced by installed look-alikes: "MS Sans Serif" and "Arial" by the Liberation Sans
// face (metric-compatible with Arial), "Times New Roman" by Liberation Serif, "Arial Black" by
// the heaviest weight of Liberation Sans. "Symbol" is shown through a serif face with Greek
// letters, after ToDisplayText has mapped its Latin letters.
QFont ToQFont(const TFont& f);

// The pixel size of the characters of a font of this height. A negative height is that size
// already; a positive one counts the internal leading too, which for these faces is about a sixth.
int PixelsOfFontHeight(int height);

// Whether text in this font uses the Symbol encoding (Latin letters standing for Greek).
bool IsSymbolFont(const std::string& name, TFontCharset charset);

// Text as it should appear on screen: for a Symbol-encoded font "w", "j", "p", "l", ... become
// the Greek letters they stand for; digits, punctuation and spaces stay as they are.
QString ToDisplayText(const QString& text, const std::string& fontName, TFontCharset charset);
QString SymbolToUnicode(const QString& text);
