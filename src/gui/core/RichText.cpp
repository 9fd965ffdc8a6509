#include "gui/core/RichText.h"

#include <algorithm>
#include <cstring>

DWORD AttributeDifferences(const TRichAttributes& a, const TRichAttributes& b) {
    DWORD d = (a.Style ^ b.Style) & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
    if (b.HeightTwips != a.HeightTwips)
        d |= CFM_SIZE;
    if (b.OffsetTwips != a.OffsetTwips)
        d |= CFM_OFFSET;
    if (b.Color != a.Color)
        d |= CFM_COLOR;
    if (b.Name != a.Name || b.PitchAndFamily != a.PitchAndFamily)
        d |= CFM_FACE;
    if (b.Charset != a.Charset)
        d |= CFM_CHARSET;
    return d;
}

DWORD FillCharFormat(CHARFORMAT& cf, const TRichAttributes& a, DWORD differing) {
    const DWORD mask = CFM_ALL & ~differing;
    cf.dwMask = mask;
    cf.dwEffects = a.Style & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT) & mask;
    cf.yHeight = a.HeightTwips;
    cf.yOffset = a.OffsetTwips;
    cf.crTextColor = a.Color;
    cf.bCharSet = a.Charset;
    cf.bPitchAndFamily = a.PitchAndFamily;
    // At most 31 bytes, cut before a character rather than inside one.
    std::size_t n = std::min<std::size_t>(a.Name.size(), LF_FACESIZE - 1);
    while (n > 0 && n < a.Name.size() && (std::uint8_t(a.Name[n]) & 0xC0) == 0x80)
        --n;
    std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
    std::memcpy(cf.szFaceName, a.Name.data(), n);
    return mask;
}

void ApplyCharFormat(const CHARFORMAT& r, TRichAttributes& a) {
    const DWORD effects = r.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
    a.Style = (a.Style & ~effects) | (r.dwEffects & effects);
    if ((r.dwMask & CFM_SIZE) && r.yHeight > 0)
        a.HeightTwips = r.yHeight;
    if (r.dwMask & CFM_OFFSET)
        a.OffsetTwips = r.yOffset;
    if (r.dwMask & CFM_COLOR)
        a.Color = r.crTextColor;
    if (r.dwMask & CFM_CHARSET)
        a.Charset = r.bCharSet;
    if (r.dwMask & CFM_FACE) {
        a.Name.assign(r.szFaceName, ::strnlen(r.szFaceName, LF_FACESIZE));
        a.PitchAndFamily = r.bPitchAndFamily;
    }
}

String NormalizedBreaks(String text) {
    String out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
