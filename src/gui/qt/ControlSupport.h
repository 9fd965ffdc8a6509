// What the controls have in common, kept in one place: where a control sits and its place in the
// tab order, its own font, and how the two text boxes (memo and rich edit) show their text. Used
// by the layer's own sources only.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <QPalette>
#include <QWidget>

#include <initializer_list>
#include <optional>

class QAbstractScrollArea;

// Puts a control at the Left, Top, Width and Height of its props, in its parent's pixels. Props
// with a TabOrder of 0 or more record it under kTabOrderProperty, for the form to chain by.
template <class Props> void Place(QWidget* control, const Props& p) {
    control->setGeometry(p.Left, p.Top, p.Width, p.Height);
    if constexpr (requires { p.TabOrder; }) {
        if (p.TabOrder >= 0)
            control->setProperty(kTabOrderProperty, p.TabOrder);
    }
}

// Gives the control the font and shows the font's colour in the given palette roles. The colour
// goes to the active and inactive palette only, so that a disabled control still shows the
// style's greyed text.
void ApplyFont(QWidget* control, const TFont& font,
               std::initializer_list<QPalette::ColorRole> roles);
void ApplyFont(QWidget* control, const std::optional<TFont>& font,
               std::initializer_list<QPalette::ColorRole> roles);

// Text the user can read, select and copy, with the mouse and with the keyboard, but not change.
// Tab moves the focus on. Enter stays in the control while it has the focus, rather than going on
// to press a dialog's default button.
void KeepEnter(QWidget* box);
template <class TextBox> void MakeReadOnlyText(TextBox* box) {
    box->setReadOnly(true);
    // Qt's read-only mode alone allows selecting with the mouse only.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setTabChangesFocus(true);
    KeepEnter(box);
}

// With ssVertical a vertical scroll bar, shown only while the text is taller than the control;
// with ssNone none at all. Never a horizontal one: lines wrap at the control's width.
void ShowScrollBars(QAbstractScrollArea* box, TScrollStyle bars);
