// TRichEdit on the system's rich edit control: the layer's character format is turned into the
// control's own and read back from it (see RichEditNative.cpp, which alone sees the Windows
// headers).
#include "gui/RichEdit.h"

#include "gui/core/Fonts.h"
#include "gui/core/RichText.h"
#include "gui/win32/RichEditNative.h"
#include "gui/win32/Win32Backend.h"

#include <algorithm>

namespace {

richnative::Format toNative(const TRichAttributes& a) {
    return {a.Name, a.Charset, a.Color, a.Style, a.HeightTwips, a.OffsetTwips, a.PitchAndFamily};
}

TRichAttributes fromNative(const richnative::Format& f) {
    return {.Name = f.name,
            .Charset = f.charset,
            .Color = f.color,
            .Style = f.style,
            .HeightTwips = f.height,
            .OffsetTwips = f.offset,
            .PitchAndFamily = f.pitch};
}

struct RichHandle : Win32Handle {
    // The program fills the text before the control is shown and leaves the caret at its end;
    // the reader starts at the beginning.
    void shown() override { richnative::ToStart(hwnd); }
    void place(int k) override {
        // The text keeps its own fonts; only the place follows the scale.
        const TFont keep = font;
        Win32Handle::place(k);
        font = keep;
    }
};

NativeWindow hwndOf(const TRichEdit* r) {
    return TBackend::Handle(r)->hwnd;
}

// Paragraph breaks as the layer writes them ("\n", "\r\n", "\r") become the control's "\r".
std::u16string controlBreaks(const String& text) {
    String t = NormalizedBreaks(text);
    std::replace(t.begin(), t.end(), u'\n', u'\r');
    return t;
}

} // namespace

TRichEdit::TRichEdit(TWinControl* parent, const Props& p)
    : TControl(parent, p.Left, p.Top, p.Width, p.Height, p.TabOrder) {
    auto h = std::make_unique<RichHandle>();
    h->font = p.Font;
    RichHandle* r = h.get();
    // ES_MULTILINE without ES_AUTOHSCROLL wraps at the control's width.
    TBackend::Attach(this, std::move(h), L"RICHEDIT50W", u"",
                     0x0004L /*ES_MULTILINE*/ | 0x0800L /*ES_READONLY*/ |
                         0x0040L /*ES_AUTOVSCROLL*/ |
                         (p.ScrollBars == ssVertical ? 0x00200000L /*WS_VSCROLL*/ : 0) |
                         (p.TabOrder >= 0 ? 0x00010000L /*WS_TABSTOP*/ : 0),
                     0x00000200L /*WS_EX_CLIENTEDGE*/);
    richnative::Prepare(r->hwnd);
    KeepEnterPassTab(r->hwnd);
    font_.font_ = p.Font;
    baseFontChanged();
}

TRichEdit::~TRichEdit() = default;

int TRichEdit::SelStart() const {
    int start = 0, end = 0;
    richnative::GetSelection(hwndOf(this), start, end);
    return std::min(start, end);
}

int TRichEdit::SelLength() const {
    int start = 0, end = 0;
    richnative::GetSelection(hwndOf(this), start, end);
    return std::abs(end - start);
}

void TRichEdit::SetSelLength(int length) {
    const int start = SelStart();
    const int size = int(richnative::Text(hwndOf(this)).size());
    if (length == 0) {
        // Moving the caret would drop the insertion point's format.
        if (SelLength() != 0)
            richnative::SetSelection(hwndOf(this), start, start);
        return;
    }
    richnative::SetSelection(hwndOf(this), start, std::clamp(start + length, 0, size));
}

String TRichEdit::SelText() const {
    const std::u16string text = richnative::Text(hwndOf(this));
    const int start = std::min<int>(SelStart(), int(text.size()));
    String s = text.substr(std::size_t(start), std::size_t(SelLength()));
    std::replace(s.begin(), s.end(), u'\r', u'\n');
    return s;
}

namespace {

// Replaces the selection; the caret after the text keeps the format the text took. (The control
// would give the caret after a paragraph break the break's own format instead.)
void replaceKeepingFormat(NativeWindow w, const TRichAttributes& format,
                          const std::u16string& text) {
    richnative::ReplaceSelection(w, text);
    richnative::SetSelectionFormat(w, toNative(format), CFM_ALL);
}

} // namespace

void TRichEdit::SetSelText(const String& text) {
    replaceKeepingFormat(hwndOf(this), selectionAttributes(), controlBreaks(text));
}

std::vector<TRichRun> TRichEdit::Runs() const {
    NativeWindow w = hwndOf(this);
    const std::u16string text = richnative::Text(w);
    int start = 0, end = 0;
    richnative::GetSelection(w, start, end);
    richnative::Freeze(w, true);
    std::vector<TRichRun> runs;
    int paragraph = 0;
    bool newRun = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            ++paragraph;
            newRun = true;
            continue;
        }
        const TRichAttributes a = fromNative(richnative::CharacterFormat(w, int(i)));
        if (newRun || !(runs.back().Attributes == a))
            runs.push_back({.Text = {}, .Shown = {}, .Attributes = a, .Paragraph = paragraph});
        runs.back().Text += text[i];
        newRun = false;
    }
    for (TRichRun& r : runs)
        r.Shown = ToDisplayText(r.Text, r.Attributes.Name, r.Attributes.Charset);
    richnative::SetSelection(w, start, end);
    richnative::Freeze(w, false);
    return runs;
}

void TRichEdit::changeSelection(const std::function<void(TRichAttributes&)>& change) {
    // Which attributes the change sets shows from two records that differ in every attribute:
    // what it sets comes out equal in both.
    const TRichAttributes current = selectionAttributes();
    TRichAttributes a{.Name = "a",
                      .Charset = 0,
                      .Color = 0,
                      .Style = 0,
                      .HeightTwips = 1,
                      .OffsetTwips = 0,
                      .PitchAndFamily = 0};
    TRichAttributes b{.Name = "b",
                      .Charset = 1,
                      .Color = 1,
                      .Style = 0xF,
                      .HeightTwips = 2,
                      .OffsetTwips = 1,
                      .PitchAndFamily = 1};
    change(a);
    change(b);
    unsigned mask = ~(a.Style ^ b.Style) & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
    if (a.HeightTwips == b.HeightTwips)
        mask |= CFM_SIZE;
    if (a.OffsetTwips == b.OffsetTwips)
        mask |= CFM_OFFSET;
    if (a.Color == b.Color)
        mask |= CFM_COLOR;
    if (a.Name == b.Name)
        mask |= CFM_FACE;
    if (a.Charset == b.Charset)
        mask |= CFM_CHARSET;
    if (a.PitchAndFamily != b.PitchAndFamily)
        a.PitchAndFamily = current.PitchAndFamily;
    if (mask)
        richnative::SetSelectionFormat(hwndOf(this), toNative(a), mask);
}

TRichAttributes TRichEdit::selectionAttributes() const {
    NativeWindow w = hwndOf(this);
    int start = 0, end = 0;
    richnative::GetSelection(w, start, end);
    if (start == end)
        return fromNative(richnative::SelectionFormat(w, nullptr));
    // The first character of the selection that is not a paragraph break.
    const std::u16string text = richnative::Text(w);
    const int from = std::min(start, end);
    const int to = std::max(start, end);
    int first = from;
    while (first < to && first < int(text.size()) && text[std::size_t(first)] == u'\r')
        ++first;
    richnative::Freeze(w, true);
    const TRichAttributes a = fromNative(richnative::CharacterFormat(w, first < to ? first : from));
    richnative::SetSelection(w, start, end);
    richnative::Freeze(w, false);
    return a;
}

DWORD TRichEdit::selectionDifferences() const {
    NativeWindow w = hwndOf(this);
    int start = 0, end = 0;
    richnative::GetSelection(w, start, end);
    if (start == end)
        return 0;
    unsigned valid = 0;
    richnative::SelectionFormat(w, &valid);
    return CFM_ALL & ~DWORD(valid);
}

void TRichEdit::baseFontChanged() {
    richnative::SetBaseFormat(hwndOf(this), toNative(font_.Attributes()));
}

void TRichEdit::appendParagraph(const String& text) {
    NativeWindow w = hwndOf(this);
    const int size = int(richnative::Text(w).size());
    int start = 0, end = 0;
    richnative::GetSelection(w, start, end);
    // At the end with nothing selected the insertion point's format stays in force; anywhere
    // else the caret goes to the end, where it takes the last character's.
    if (!(start == end && start == size))
        richnative::SetSelection(w, size, size);
    if (size == 0 && text.empty())
        return;
    String inserted = size == 0 ? String() : String(u"\r");
    inserted += controlBreaks(text);
    replaceKeepingFormat(w, selectionAttributes(), inserted);
}

int TRichEdit::paragraphCount() const {
    const std::u16string text = richnative::Text(hwndOf(this));
    if (text.empty())
        return 0;
    return int(std::count(text.begin(), text.end(), u'\r')) + 1;
}

String TRichEdit::paragraph(int index) const {
    const std::u16string text = richnative::Text(hwndOf(this));
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = text.find(u'\r', start) + 1;
    const std::size_t end = text.find(u'\r', start);
    return text.substr(start, end == std::u16string::npos ? end : end - start);
}
