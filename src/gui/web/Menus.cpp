// Menus as an ARIA menu bar of the page; its keyboard (Alt+letter, F10, the arrows) is the page
// script's, and choosing an item comes back as the item's event.
#include "WebBackend.h"

#include <algorithm>

TMainMenu::TMainMenu(TForm* owner) : TComponent(owner) {
    const int id = webloop::NewId();
    handle_ = std::make_unique<WebMenuHandle>(id);
    undalis_menu_item(id, 0, "", -1, "");
}

TMainMenu::~TMainMenu() {
    // The items first, while the bar still stands.
    DestroyComponents();
}

TMenuItem::TMenuItem(TMainMenu* menu, const Props& p) : TComponent(menu), menu_(menu) {
    init(menu->items_, p);
    menu->items_.push_back(this);
}

TMenuItem::TMenuItem(TMenuItem* parent, const Props& p) : TComponent(parent), parent_(parent) {
    init(parent->items_, p);
    parent->items_.push_back(this);
}

TMenuItem::~TMenuItem() {
    DestroyComponents();
    auto& level = parent_ ? parent_->items_ : menu_->items_;
    level.erase(std::remove(level.begin(), level.end(), this), level.end());
}

void TMenuItem::init(const std::vector<TMenuItem*>& level, const Props& p) {
    takeCaption(level, p);

    const int id = webloop::NewId();
    handle_ = std::make_unique<WebMenuHandle>(id);
    const int container = parent_ ? TBackend::Id(parent_) : TBackend::Id(menu_);
    const char key[2] = {char(mnemonic_), 0};
    undalis_menu_item(id, container, Utf8(caption_).c_str(), mnemonicIndex_, key);
    webloop::Listen(id, [this](int) { CallHandler(OnClick, this); });
}
