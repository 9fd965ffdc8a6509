#include "ControlSupport.h"

#include "QtBackend.h"
#include "QtBridge.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>

namespace {

QWidget* deepestFocusProxy(QWidget* w) {
    QWidget* p = w->focusProxy();
    while (p && p->focusProxy())
        p = p->focusProxy();
    return p;
}

bool takesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// Takes Enter and the keypad's Enter away from the box it watches, before the box would ignore
// them on to its dialog. One per box, owned by it.
class EnterKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

std::vector<QWidget*> QtTabStops(const TControl* control) {
    QWidget* w = QtWidget(control);
    if (!w)
        return {};
    if (QWidget* proxy = deepestFocusProxy(w))
        return takesTab(proxy) ? std::vector<QWidget*>{w} : std::vector<QWidget*>{};
    if (takesTab(w))
        return {w};
    std::vector<QWidget*> parts;
    for (QWidget* part : w->findChildren<QWidget*>())
        if (takesTab(part) && !part->focusProxy() && !QtControl(part))
            parts.push_back(part);
    return parts;
}

void ApplyFont(QWidget* control, const TFont& font,
               std::initializer_list<QPalette::ColorRole> roles) {
    control->setFont(ToQFont(font));
    QPalette pal = control->palette();
    const QColor colour = ToQColor(font.Color, pal);
    for (QPalette::ColorRole role : roles) {
        pal.setColor(QPalette::Active, role, colour);
        pal.setColor(QPalette::Inactive, role, colour);
    }
    control->setPalette(pal);
}

void ApplyFont(QWidget* control, const std::optional<TFont>& font,
               std::initializer_list<QPalette::ColorRole> roles) {
    if (font)
        ApplyFont(control, *font, roles);
}

void KeepEnter(QWidget* box) {
    box->installEventFilter(new EnterKeeper(box));
}

void ShowScrollBars(QAbstractScrollArea* box, TScrollStyle bars) {
    box->setVerticalScrollBarPolicy(bars == ssVertical ? Qt::ScrollBarAsNeeded
                                                       : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
