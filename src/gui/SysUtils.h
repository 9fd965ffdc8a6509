// Small helpers on the layer's text.
#pragma once

#include "gui/Classes.h"

#include <string>
#include <string_view>

// The decimal digits of `value`, with a minus sign where it is negative, at least `digits` long
// (padded with leading zeros).
String IntToStr(long long value, int digits = 1);

// Between the layer's UTF-16 text and UTF-8. Unpaired surrogates and malformed bytes become
// U+FFFD, the replacement character.
std::string ToUtf8(std::u16string_view text);
String FromUtf8(std::string_view text);
