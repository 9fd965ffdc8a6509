#include "gui/Menus.h"

#include "gui/core/Mnemonics.h"

void TMenuItem::takeCaption(const std::vector<TMenuItem*>& level, const Props& p) {
    caption_ = p.Caption;
    OnClick = p.OnClick;
    // The items before this one on its level keep their characters, so only the new item
    // chooses: whatever they have taken is no longer free.
    std::vector<char16_t> taken;
    for (const TMenuItem* item : level)
        if (item->mnemonic_)
            taken.push_back(item->mnemonic_);
    mnemonicIndex_ = ChooseMnemonic(caption_, taken);
    mnemonic_ = MnemonicKey(caption_, mnemonicIndex_);
}
