// The standard controls as elements of the page: native ones wherever the page has them, so that
// the browser gives them their keyboard behaviour and their place in the accessibility tree.
#include "WebBackend.h"

#include "gui/core/Backend.h"
#include "gui/core/Fonts.h"

#include <algorithm>
#include <vector>

namespace {

int parentId(const TControl* c) {
    return TBackend::Id(c->Parent());
}

std::string fontStyle(const std::optional<TFont>& f) {
    return f ? FontStyle(*f) : std::string();
}

std::string displayed(const String& caption, const std::optional<TFont>& f) {
    return Utf8(f ? ToDisplayText(caption, f->Name, f->Charset) : caption);
}

// The names under which the program's pictures are served beside the page.
bool isProgramPicture(const String& name) {
    static const std::vector<String> pictures = {UNDALIS_WEB_PICTURES};
    return std::find(pictures.begin(), pictures.end(), name) != pictures.end();
}

} // namespace

TTrackBar::TTrackBar(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder), props_(p) {
    props_.Position = std::clamp(p.Position, p.Min, p.Max);
    const int id = TBackend::Attach(this);
    undalis_trackbar(id, parentId(this), p.Left, p.Top, p.Width, p.Height, p.Min, p.Max,
                     props_.Position, std::max(1, p.Frequency), p.LineSize, p.PageSize,
                     p.ThumbLength);
}

int TTrackBar::Position() const {
    return undalis_trackbar_position(TBackend::Id(this));
}

void TTrackBar::SetPosition(int position) {
    undalis_trackbar_set_position(TBackend::Id(this), std::clamp(position, Min(), Max()));
}

TRadioGroup::TRadioGroup(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder), items_(p.Items),
      columns_(std::max(1, p.Columns)) {
    const int id = TBackend::Attach(this);
    std::string items;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0)
            items += '\n';
        items += displayed(items_[i], p.Font);
    }
    const int index = p.ItemIndex >= 0 && p.ItemIndex < int(items_.size()) ? p.ItemIndex : -1;
    undalis_radio_group(id, parentId(this), p.Left, p.Top, p.Width, p.Height,
                        displayed(p.Caption, p.Font).c_str(), items.c_str(), columns_, index,
                        fontStyle(p.Font).c_str());
}

int TRadioGroup::ItemIndex() const {
    return undalis_radio_index(TBackend::Id(this));
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < int(items_.size()))
        undalis_radio_set_index(TBackend::Id(this), index);
}

TCustomLabel::TCustomLabel(TWinControl* parent, int left, int top, int width, int height,
                           int tabOrder, const String& caption)
    : TControl(parent, left, top, width, height, tabOrder), caption_(caption) {}

TLabel::TLabel(TWinControl* parent, const Props& p)
    : TCustomLabel(parent, p.Left, p.Top, p.Width, p.Height, -1, p.Caption) {
    const int id = TBackend::Attach(this);
    undalis_label(id, parentId(this), p.Left, p.Top, p.Width, p.Height,
                  displayed(p.Caption, p.Font).c_str(), fontStyle(p.Font).c_str(),
                  p.Alignment == taCenter, p.AutoSize, p.WordWrap,
                  p.ShowHint ? Utf8(p.Hint).c_str() : "", p.Cursor == crArrow, false);
}

TStaticText::TStaticText(TWinControl* parent, const Props& p)
    : TCustomLabel(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder, p.Caption) {
    const int id = TBackend::Attach(this);
    undalis_label(id, parentId(this), p.Left, p.Top, p.Width, p.Height,
                  displayed(p.Caption, p.Font).c_str(), fontStyle(p.Font).c_str(), false,
                  p.AutoSize, false, "", false, p.TabStop);
}

TBevel::TBevel(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height), shape_(p.Shape), style_(p.Style) {
    const int id = TBackend::Attach(this);
    undalis_bevel(id, parentId(this), p.Left, p.Top, p.Width, p.Height, p.Shape == bsFrame,
                  p.Style == bsRaised);
}

TButton::TButton(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder), caption_(p.Caption),
      default_(p.Default), modalResult_(p.ModalResult) {
    const int id = TBackend::Attach(this);
    undalis_button(id, parentId(this), p.Left, p.Top, p.Width, p.Height,
                   displayed(p.Caption, p.Font).c_str(), fontStyle(p.Font).c_str(), p.Default);
    webloop::Listen(id, [this](int) {
        if (modalResult_ != mrNone)
            TBackend::Dismiss(this, modalResult_);
    });
}

namespace {

// The memo's lines as they were given: the control never changes them.
struct WebMemoHandle : WebControlHandle {
    using WebControlHandle::WebControlHandle;
    std::vector<String> lines;
};

} // namespace

TMemo::TMemo(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder) {
    const int id = webloop::NewId();
    auto h = std::make_unique<WebMemoHandle>(id);
    h->lines = p.Lines;
    handle_ = std::move(h);
    std::string text;
    for (std::size_t i = 0; i < p.Lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += displayed(p.Lines[i], p.Font);
    }
    std::string style = fontStyle(p.Font);
    if (p.Color)
        style += "background-color:" + CssColor(*p.Color) + ";";
    undalis_memo(id, parentId(this), p.Left, p.Top, p.Width, p.Height, text.c_str(), style.c_str(),
                 p.ScrollBars == ssVertical);
}

std::vector<String> TMemo::Lines() const {
    return static_cast<const WebMemoHandle*>(handle_.get())->lines;
}

TImage::TImage(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height), stretch_(p.Stretch),
      hasPicture_(!p.Picture.empty()) {
    if (hasPicture_ && !isProgramPicture(p.Picture))
        throw NoSuchPicture(p.Picture);
    const int id = TBackend::Attach(this);
    if (hasPicture_)
        undalis_picture(id, parentId(this), p.Left, p.Top, p.Width, p.Height,
                        Utf8(p.Picture).c_str(), p.Stretch);
    else
        undalis_canvas(id, parentId(this), p.Left, p.Top, p.Width, p.Height);
}

TImage::~TImage() {
    webloop::Cancel(this);
    if (bitmap_)
        bitmap_->Canvas().OnChange = nullptr;
}

void TImage::bitmapMade() {
    // Drawing marks the picture; it goes to the page once, before the loop next waits.
    bitmap_->Canvas().OnChange = [this] {
        webloop::Defer(this, [this] {
            const int w = bitmap_->Width(), h = bitmap_->Height();
            std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
            for (int y = 0; y < h; ++y) {
                const std::uint32_t* row = bitmap_->ScanLine(y);
                for (int x = 0; x < w; ++x) {
                    unsigned char* px = &rgba[(std::size_t(y) * std::size_t(w) + x) * 4];
                    px[0] = RValue(row[x]);
                    px[1] = GValue(row[x]);
                    px[2] = BValue(row[x]);
                    px[3] = 255;
                }
            }
            undalis_canvas_put(TBackend::Id(this), rgba.data(), w, h);
        });
    };
}
