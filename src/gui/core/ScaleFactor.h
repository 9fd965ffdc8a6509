// Whole-number screen scales, the same on every platform: a window keeps its 96-dpi layout and is
// shown enlarged by a whole number k, so every layout pixel is a k x k block of screen pixels.
#pragma once

#include <string>

// The scale rounded to the nearest whole number, halves up (1.25 gives 1, 1.5 and 2 give 2, 3
// gives 3), at least 1; anything that is no number, or less than 1, gives 1. The upper bound
// (1000) only keeps the arithmetic defined.
int RoundScale(double scale);

// A scale variable's text (QT_SCALE_FACTOR) rounded as by RoundScale; a decimal comma counts as
// a decimal point ("2,5" is 2.5). Text that is not a number comes back unchanged.
std::string RoundScaleFactor(const std::string& factor);

// A list of factors ("2;1.5" by screen order, or "DP-1=2;HDMI-1=1.25" by name) with every factor
// rounded as by RoundScaleFactor; names, order and entries that are not factors stay as they are.
std::string RoundScreenScaleFactors(const std::string& setting);
