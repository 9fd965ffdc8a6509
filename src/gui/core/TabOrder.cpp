#include "gui/core/TabOrder.h"

#include "gui/Controls.h"

#include <algorithm>

std::vector<TControl*> TabOrderOf(const TWinControl& client) {
    std::vector<TControl*> stops;
    for (TControl* c : client.Controls())
        if (c->TabOrder() >= 0)
            stops.push_back(c);
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return stops;
}
