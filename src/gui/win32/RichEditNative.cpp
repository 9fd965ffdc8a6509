// The rich edit on the system's RichEdit 4.1 control (msftedit.dll, class RICHEDIT50W), whose
// CHARFORMAT2W record carries what the layer's character format does.
#include "gui/win32/RichEditNative.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <richedit.h>

namespace richnative {

namespace {

constexpr std::uint32_t kSystemColor = 0x80000000u;
constexpr std::uint32_t kWindowText = kSystemColor | COLOR_WINDOWTEXT;

// The layer's CFM_ bits and the system's.
constexpr unsigned kEffects = 0xF; // bold, italic, underline, strike-out: the same bits in both
constexpr unsigned kSize = 0x100, kColor = 0x200, kFace = 0x400, kOffset = 0x800, kCharset = 0x1000;

DWORD systemMask(unsigned mask) {
    DWORD m = mask & kEffects;
    if (mask & kSize)
        m |= CFM_SIZE;
    if (mask & kColor)
        m |= CFM_COLOR;
    if (mask & kFace)
        m |= CFM_FACE;
    if (mask & kOffset)
        m |= CFM_OFFSET;
    if (mask & kCharset)
        m |= CFM_CHARSET;
    return m;
}

unsigned layerMask(DWORD m) {
    unsigned mask = m & kEffects;
    if (m & CFM_SIZE)
        mask |= kSize;
    if (m & CFM_COLOR)
        mask |= kColor;
    if (m & CFM_FACE)
        mask |= kFace;
    if (m & CFM_OFFSET)
        mask |= kOffset;
    if (m & CFM_CHARSET)
        mask |= kCharset;
    return mask;
}

CHARFORMAT2W record(const Format& f, unsigned mask) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = systemMask(mask);
    cf.dwEffects = f.style & kEffects;
    cf.yHeight = f.height;
    cf.yOffset = f.offset;
    // The window text colour is the control's automatic colour; other system colours resolve.
    if (f.color == kWindowText) {
        cf.dwEffects |= CFE_AUTOCOLOR;
    } else {
        const std::uint32_t c =
            (f.color & kSystemColor) ? std::uint32_t(GetSysColor(int(f.color & 0xFF))) : f.color;
        cf.crTextColor =
            (f.color & kSystemColor) ? c : RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    cf.bCharSet = f.charset;
    cf.bPitchAndFamily = f.pitch;
    const int n = MultiByteToWideChar(CP_UTF8, 0, f.name.c_str(), int(f.name.size()), cf.szFaceName,
                                      LF_FACESIZE - 1);
    cf.szFaceName[n > 0 ? n : 0] = 0;
    return cf;
}

Format fromRecord(const CHARFORMAT2W& cf) {
    Format f;
    f.style = cf.dwEffects & kEffects;
    f.height = cf.yHeight;
    f.offset = cf.yOffset;
    if (cf.dwEffects & CFE_AUTOCOLOR)
        f.color = kWindowText;
    else
        f.color = (std::uint32_t(GetRValue(cf.crTextColor)) << 16) |
                  (std::uint32_t(GetGValue(cf.crTextColor)) << 8) | GetBValue(cf.crTextColor);
    f.charset = cf.bCharSet;
    f.pitch = cf.bPitchAndFamily;
    char name[LF_FACESIZE * 4] = {};
    WideCharToMultiByte(CP_UTF8, 0, cf.szFaceName, -1, name, sizeof name, nullptr, nullptr);
    f.name = name;
    return f;
}

CHARFORMAT2W query(HWND hwnd, WPARAM where) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    SendMessageW(hwnd, EM_GETCHARFORMAT, where, reinterpret_cast<LPARAM>(&cf));
    return cf;
}

} // namespace

void Prepare(HWND__* hwnd) {
    // Text keeps the face and character set the program gave it: no font binding.
    const LRESULT options = SendMessageW(hwnd, EM_GETLANGOPTIONS, 0, 0);
    SendMessageW(hwnd, EM_SETLANGOPTIONS, 0,
                 options & ~LRESULT(IMF_AUTOFONT | IMF_AUTOKEYBOARD | IMF_DUALFONT |
                                    IMF_AUTOFONTSIZEADJUST));
    SendMessageW(hwnd, EM_EXLIMITTEXT, 0, 1 << 24);
    SendMessageW(hwnd, EM_SETREADONLY, TRUE, 0);
}

Format SelectionFormat(HWND__* hwnd, unsigned* valid) {
    const CHARFORMAT2W cf = query(hwnd, SCF_SELECTION);
    if (valid)
        *valid = layerMask(cf.dwMask);
    return fromRecord(cf);
}

void SetSelectionFormat(HWND__* hwnd, const Format& f, unsigned mask) {
    CHARFORMAT2W cf = record(f, mask);
    SendMessageW(hwnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void SetBaseFormat(HWND__* hwnd, const Format& f) {
    CHARFORMAT2W cf = record(f, 0x1FFF);
    SendMessageW(hwnd, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(hwnd, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(hwnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void GetSelection(HWND__* hwnd, int& start, int& end) {
    CHARRANGE r{};
    SendMessageW(hwnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    start = r.cpMin;
    end = r.cpMax;
}

void SetSelection(HWND__* hwnd, int start, int end) {
    CHARRANGE r{start, end};
    SendMessageW(hwnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

std::u16string Text(HWND__* hwnd) {
    GETTEXTLENGTHEX len{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LRESULT n = SendMessageW(hwnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0);
    std::wstring text(std::size_t(n) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = DWORD(text.size() * sizeof(wchar_t));
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    const LRESULT got = SendMessageW(hwnd, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::size_t(got));
    return std::u16string(text.begin(), text.end());
}

void ReplaceSelection(HWND__* hwnd, const std::u16string& text) {
    const std::wstring w(text.begin(), text.end());
    SendMessageW(hwnd, EM_SETREADONLY, FALSE, 0);
    SendMessageW(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(w.c_str()));
    SendMessageW(hwnd, EM_SETREADONLY, TRUE, 0);
}

Format CharacterFormat(HWND__* hwnd, int position) {
    SetSelection(hwnd, position, position + 1);
    return fromRecord(query(hwnd, SCF_SELECTION));
}

void ToStart(HWND__* hwnd) {
    SetSelection(hwnd, 0, 0);
    SendMessageW(hwnd, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
}

void Freeze(HWND__* hwnd, bool frozen) {
    SendMessageW(hwnd, WM_SETREDRAW, frozen ? FALSE : TRUE, 0);
    SendMessageW(hwnd, EM_HIDESELECTION, frozen ? TRUE : FALSE, 0);
    if (!frozen)
        InvalidateRect(hwnd, nullptr, TRUE);
}

} // namespace richnative
