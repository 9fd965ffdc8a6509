// How the layer's windows and controls present themselves to assistive technology: a role, a name,
// a value and a description for every object, in the program's language. Every window registers
// itself when it is made: a window without an owner is an application window, a window with one
// is a dialog. Bevels, and every control marked Hidden below, are left out of what is read.
//
// A window definition says, one control a line, what its controls cannot say themselves:
//
//     SetAccessible(suwak1, {.LabelledBy = Label1, .PositionText = opisFazy});
//     SetAccessible(wykres1, {.Name = u"Wykres fal"});
//     SetAccessible(Image1, {.Hidden = true});
#pragma once

#include "gui/Classes.h"

#include <functional>

class TControl;

struct TAccessible {
    // What a screen reader calls the control. Empty leaves the name the control has itself: a
    // button's or a radio item's caption, a label's text.
    String Name{};
    // Names the control after its caption label, as the classic label's FocusControl link does:
    // the name is the label's text without the blanks around it, and the label is reported as
    // the control's label. A Name given as well wins.
    TControl* LabelledBy = nullptr;
    String Description{};
    // For a slider: its position in the words of its scale ("π/2", "1,3"), which a screen
    // reader speaks as the slider's value when it comes to the slider and at every change.
    std::function<String(int)> PositionText{};
    // Not announced at all: a picture drawn for looks, or text that another control's name
    // already reads out.
    bool Hidden = false;
};

// Applies `a` to `control`, a control placed directly in a window's client area. Call it in the
// window definition, before the window is first shown: a named TImage is then presented as a
// picture rather than as an empty panel.
void SetAccessible(TControl* control, const TAccessible& a);

// Sets what a screen reader reads as the control's description; setting the text it already has
// changes nothing. A picture's description tells what it shows, so a change is also announced,
// politely: once it has held for a moment (a state passed through on the way is not read out),
// as a notification that leaves the focus where it is.
void SetAccessibleDescription(TControl* control, const String& description);
