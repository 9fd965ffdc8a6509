// Menus on Win32: the window's own menu bar, with the mnemonics of the layer marked for the
// system, so that Alt+letter, F10 and Alt alone work the way Windows users know.
#include "gui/win32/Win32Backend.h"

#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

struct BarHandle : TMenuHandle {
    HMENU bar = nullptr;
    TForm* form = nullptr;
    ~BarHandle() override {
        if (FormHandle* f = form ? TBackend::Form(form) : nullptr; f && GetMenu(f->hwnd) == bar)
            SetMenu(f->hwnd, nullptr);
        DestroyMenu(bar);
    }
};

struct ItemHandle : TMenuHandle {
    HMENU container = nullptr; // the bar or drop-down the item stands in
    HMENU popup = nullptr;     // its own drop-down, once it has items
    UINT id = 0;
    FormHandle* form = nullptr;
};

// The caption with the system's mnemonic marker before the chosen character; an ampersand of the
// caption itself is doubled so that it shows as it is.
std::wstring menuText(const String& caption, int mnemonicIndex) {
    std::wstring out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (int(i) == mnemonicIndex)
            out += L'&';
        if (caption[i] == u'&')
            out += L'&';
        out += wchar_t(caption[i]);
    }
    return out;
}

TMainMenu* menuOf(TMenuItem* item) {
    while (item->Parent())
        item = item->Parent();
    return dynamic_cast<TMainMenu*>(item->Owner());
}

} // namespace

void* TBackend::MenuBar(const TMainMenu* m) {
    return static_cast<BarHandle*>(m->handle_.get())->bar;
}

void* TBackend::MenuHandleOf(const TMenuItem* i) {
    const auto* h = static_cast<const ItemHandle*>(i->handle_.get());
    return h ? h->popup : nullptr;
}

TMainMenu::TMainMenu(TForm* owner) : TComponent(owner) {
    auto h = std::make_unique<BarHandle>();
    h->bar = CreateMenu();
    h->form = owner;
    handle_ = std::move(h);
}

TMainMenu::~TMainMenu() {
    DestroyComponents();
    handle_.reset();
}

TMenuItem::TMenuItem(TMainMenu* menu, const Props& p) : TComponent(menu), menu_(menu) {
    init(menu->items_, p);
    menu->items_.push_back(this);
}

TMenuItem::TMenuItem(TMenuItem* parent, const Props& p) : TComponent(parent), parent_(parent) {
    menu_ = menuOf(parent);
    init(parent->items_, p);
    parent->items_.push_back(this);
}

void TMenuItem::init(const std::vector<TMenuItem*>& level, const Props& p) {
    takeCaption(level, p);

    auto h = std::make_unique<ItemHandle>();
    TForm* form = menu_ ? dynamic_cast<TForm*>(menu_->Owner()) : nullptr;
    h->form = form ? TBackend::Form(form) : nullptr;
    h->id = h->form ? UINT(h->form->nextId++) : 0;
    const std::wstring text = menuText(caption_, mnemonicIndex_);
    if (parent_) {
        auto* ph = static_cast<ItemHandle*>(parent_->handle_.get());
        if (!ph->popup) {
            // The parent opens a drop-down from now on.
            ph->popup = CreatePopupMenu();
            const std::wstring parentText = menuText(parent_->caption_, parent_->mnemonicIndex_);
            ModifyMenuW(ph->container, ph->id, MF_BYCOMMAND | MF_POPUP | MF_STRING,
                        reinterpret_cast<UINT_PTR>(ph->popup), parentText.c_str());
        }
        h->container = ph->popup;
    } else {
        h->container = static_cast<HMENU>(TBackend::MenuBar(menu_));
    }
    AppendMenuW(h->container, MF_STRING, h->id, text.c_str());
    if (h->form) {
        h->form->menuCommands[int(h->id)] = this;
        if (GetMenu(h->form->hwnd))
            DrawMenuBar(h->form->hwnd);
    }
    handle_ = std::move(h);
}

TMenuItem::~TMenuItem() {
    DestroyComponents();
    if (auto* h = static_cast<ItemHandle*>(handle_.get())) {
        const UINT_PTR command = h->popup ? reinterpret_cast<UINT_PTR>(h->popup) : h->id;
        DeleteMenu(h->container, UINT(command), MF_BYCOMMAND);
        if (h->form)
            h->form->menuCommands.erase(int(h->id));
    }
    auto& level = parent_ ? parent_->items_ : menu_->items_;
    level.erase(std::remove(level.begin(), level.end(), this), level.end());
}
