// What assistive technology reads of the page's controls: the browser's own roles for the native
// controls, and names, descriptions and value texts from the window definitions.
#include "gui/Accessibility.h"

#include "WebBackend.h"
#include "gui/Controls.h"

#include <map>

namespace {

// The description each control was last given, so that only a change is announced.
std::map<const TControl*, String>& descriptions() {
    static std::map<const TControl*, String> d;
    return d;
}

} // namespace

void SetAccessible(TControl* control, const TAccessible& a) {
    // A slider's every position in the words of its scale, for the page to show as it moves.
    std::string positions;
    if (const auto* slider = dynamic_cast<const TTrackBar*>(control); slider && a.PositionText)
        for (int p = slider->Min(); p <= slider->Max(); ++p) {
            if (p > slider->Min())
                positions += '\n';
            positions += Utf8(a.PositionText(p));
        }
    descriptions()[control] = a.Description;
    undalis_accessible(TBackend::Id(control), Utf8(a.Name).c_str(), TBackend::Id(a.LabelledBy),
                       Utf8(a.Description).c_str(), a.Hidden, positions.c_str());
}

void SetAccessibleDescription(TControl* control, const String& description) {
    auto [it, added] = descriptions().try_emplace(control, description);
    if (!added && it->second == description)
        return;
    it->second = description;
    undalis_accessible_description(TBackend::Id(control), Utf8(description).c_str(), true);
}
