// How the windows meet screens of any pixel density.
//
// A window is laid out in pixels at 96 dpi and never adapts that layout. On a denser screen Qt
// enlarges it as a whole, by a whole-number factor k: the desktop's scale rounded to the nearest
// whole number (1.25 gives 1, 1.5 and 2 give 2, 3 gives 3), times the user's own QT_SCALE_FACTOR
// or QT_SCREEN_SCALE_FACTORS, rounded likewise. A whole factor keeps every layout pixel a k x k
// block of screen pixels, so pictures stay sharp-edged; Qt draws text, frames and controls at the
// screen's full resolution. Fonts keep their 96-dpi heights in layout pixels at every scale.
#pragma once

class QImage;
class QPainter;
class QRect;
class QWidget;

// Before the QApplication is made: sets Qt's rounding of the desktop's scale, rounds the user's
// scale variables and keeps Qt's logical dpi at 96 where it scales.
void PrepareScreenScaling();

// Once the QApplication exists. Where Qt does not scale, it reports the desktop's own dpi (a
// desktop at 120 dpi, whose scale 1.25 rounds to 1, or scaling switched off by the user); the
// system font, given in points, is then resized to what it measures at 96 dpi.
void KeepFontsAt96Dpi();

// Before any window is made, as the main window is about to be shown: lowers the user's
// QT_SCALE_FACTOR, when the window would not fit the free area of its screen at it, to the largest
// whole factor at which it does, and to 1 when none does. A factor meant for a projector then still
// shows the menu bar on a smaller screen, and a mistyped one costs no more memory than a
// screen-sized window. The desktop's own scale is left as it is.
void FitScaleToScreen(QWidget& mainWindow);

// Draws `picture` into `dest` (layout pixels). At its own size it is copied, and at a whole
// number k of screen pixels per layout pixel every picture pixel becomes a k x k block of its
// colour: no smoothing, no blending. A picture stretched to another size is left to Qt.
void DrawPixelExact(QPainter& painter, const QRect& dest, const QImage& picture);
