#include "gui/core/Mnemonics.h"

#include <algorithm>

namespace {

char16_t upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

bool usable(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

} // namespace

int ChooseMnemonic(const String& caption, const std::vector<char16_t>& taken) {
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char16_t c = upper(caption[i]);
        if (usable(c) && std::find(taken.begin(), taken.end(), c) == taken.end())
            return int(i);
    }
    return -1;
}

char16_t MnemonicKey(const String& caption, int index) {
    return index < 0 ? char16_t(0) : upper(caption.at(std::size_t(index)));
}
