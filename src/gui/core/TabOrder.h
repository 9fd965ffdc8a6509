// The keyboard order of a window's controls, the same on every platform.
#pragma once

#include <vector>

class TControl;
class TWinControl;

// The controls placed on `client` that take a place in the keyboard order (TabOrder 0 or more),
// lowest TabOrder first, ties in the order they were made.
std::vector<TControl*> TabOrderOf(const TWinControl& client);
