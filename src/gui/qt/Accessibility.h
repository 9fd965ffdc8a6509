// How the layer's windows and controls present themselves to assistive technology. Screen readers
// reach a Qt program through its accessibility interfaces (on Linux over AT-SPI), so what they
// read is what those interfaces say: a role, a name and a description for every object.
//
// Every TForm registers itself when it is made: a window without an owner is an application
// window (AT-SPI "frame"), a window with one is a dialog. The form's client area leaves out of its
// children what is not content: every TBevel, and every control marked Hidden below.
//
// A window definition then says, one control a line, what its controls cannot say themselves:
//
//     SetAccessible(suwak1, {.LabelledBy = Label1, .PositionText = opisFazy});
//     SetAccessible(wykres1, {.Name = u"Wykres fal"_s});
//     SetAccessible(Image1, {.Hidden = true});
#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;
class TForm;

struct TAccessible {
    // What a screen reader calls the control. Empty leaves the name Qt finds itself: a button's
    // or a radio item's caption, a label's text.
    QString Name{};
    // Names the control after its caption label, as the classic label's FocusControl link does:
    // the name is the label's text without the blanks around it, and the label is reported as
    // the control's label. A Name given as well wins.
    QLabel* LabelledBy = nullptr;
    QString Description{};
    // For a slider: its description tells its position in the words of its scale, and follows
    // every change of position.
    std::function<QString(int)> PositionText{};
    // Not announced at all: a picture drawn for looks, or text that another control's name
    // already reads out.
    bool Hidden = false;
};

// Applies `a` to `control`, a control placed directly in a form's client area. Call it in the
// window definition, before the window is first shown: a named TImage is then presented as a
// picture (AT-SPI "image") rather than as an empty panel.
void SetAccessible(QWidget* control, const TAccessible& a);

// Sets what a screen reader reads as the control's description. A change is announced to assistive
// technology at once; setting the text it already has announces nothing.
void SetAccessibleDescription(QWidget* control, const QString& description);

// Registers the form's accessibility interfaces; TForm's constructor calls it, before anything
// could have asked for them.
void RegisterAccessibleForm(TForm* form);
