// The rich edit's platform side, kept apart from the layer's rich-edit header: that header
// defines a CHARFORMAT record and Windows type names of its own, which <richedit.h> and
// <windows.h> define differently. Nothing here names a type of either.
#pragma once

#include <cstdint>
#include <string>

struct HWND__;

namespace richnative {

// The attributes of a stretch of text, as the layer keeps them (colours as the layer's TColor,
// 0x00RRGGBB or a system colour; sizes and offsets in twips), and which of them are meant: the
// layer's CFM_ bits (0x1..0x8 the four effects, 0x100 size, 0x200 colour, 0x400 face, 0x800
// offset, 0x1000 character set).
struct Format {
    std::string name;
    std::uint8_t charset = 1;
    std::uint32_t color = 0;
    unsigned style = 0;
    int height = 200;
    int offset = 0;
    std::uint8_t pitch = 0;
};

// Prepares a freshly made control: read-only, no automatic change of fonts behind the program's
// back, events it needs.
void Prepare(HWND__* hwnd);
// The format of the selection, or of the insertion point; `valid` gets the bits of the attributes
// the whole selection shares.
Format SelectionFormat(HWND__* hwnd, unsigned* valid);
// Sets the attributes named by `mask` on the selection (or the insertion point).
void SetSelectionFormat(HWND__* hwnd, const Format& f, unsigned mask);
// Makes `f` the default format, the format of all text and of the insertion point.
void SetBaseFormat(HWND__* hwnd, const Format& f);

void GetSelection(HWND__* hwnd, int& start, int& end);
void SetSelection(HWND__* hwnd, int start, int end);
// The whole text, each paragraph break as "\r".
std::u16string Text(HWND__* hwnd);
// Replaces the selection; "\r" in `text` are paragraph breaks.
void ReplaceSelection(HWND__* hwnd, const std::u16string& text);
// The format of the one character at `position`, read back through the control.
Format CharacterFormat(HWND__* hwnd, int position);
// Caret and view at the start of the text.
void ToStart(HWND__* hwnd);
// Suspends and resumes drawing while the program walks the text.
void Freeze(HWND__* hwnd, bool frozen);

} // namespace richnative
