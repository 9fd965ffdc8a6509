#include "ControlSupport.h"

#include "QtBridge.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>

namespace {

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
