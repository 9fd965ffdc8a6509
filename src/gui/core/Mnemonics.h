// Automatic menu mnemonics, the same on every platform.
#pragma once

#include "gui/Classes.h"

#include <vector>

// Where the mnemonic of a new item with this caption stands: the first character that, upper-cased,
// is a digit 0-9 or a letter A-Z not taken by an earlier item of its level (`taken`, upper case);
// -1 when none is left.
int ChooseMnemonic(const String& caption, const std::vector<char16_t>& taken);

// The key of the character at `index` of `caption` (upper case), 0 for index -1.
char16_t MnemonicKey(const String& caption, int index);
