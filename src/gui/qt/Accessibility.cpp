#include "Accessibility.h"

#include "Controls.h"
#include "Forms.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMenu>

namespace {

constexpr const char* kHiddenProperty = "undalisAccessibleHidden";
constexpr const char* kRegisteredProperty = "undalisAccessibleRegistered";

// Qt keeps one interface per object, made on first demand by the first of its factories that
// knows the object's class; for the layer's plain widgets that is Qt's own, which makes every one
// a nameless panel. An interface of our own is therefore registered before anything can ask for
// one, while the widget's window has never been shown (showing is what first asks). Afterwards
// the widget keeps the interface it has.
void registerInterface(QWidget* w, QAccessibleInterface* (*make)(QWidget*)) {
    if (w->property(kRegisteredProperty).toBool() ||
        w->window()->testAttribute(Qt::WA_WState_Created))
        return;
    QAccessible::registerAccessibleInterface(make(w));
    w->setProperty(kRegisteredProperty, true);
}

bool leftOut(const QWidget* w) {
    return dynamic_cast<const TBevel*>(w) || w->property(kHiddenProperty).toBool();
}

// A window: an application window without an owner, a dialog with one.
class FormInterface : public QAccessibleWidget {
public:
    explicit FormInterface(QWidget* w) : QAccessibleWidget(w) {}
    QAccessible::Role role() const override {
        return widget()->parentWidget() ? QAccessible::Dialog : QAccessible::Window;
    }
};

// A form's client area, whose children are the form's controls less those that are not content.
// Qt lists a widget's children the same way, apart from what it leaves out.
class ClientInterface : public QAccessibleWidget {
public:
    explicit ClientInterface(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> list = shown();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shown() const {
        QList<QWidget*> list;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && !qobject_cast<QMenu*>(w) && !leftOut(w))
                list.append(w);
        }
        return list;
    }
};

class PictureInterface : public QAccessibleWidget {
public:
    explicit PictureInterface(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
};

template <class Interface> QAccessibleInterface* make(QWidget* w) {
    return new Interface(w);
}

} // namespace

void RegisterAccessibleForm(TForm* form) {
    registerInterface(form, make<FormInterface>);
    registerInterface(form->Client(), make<ClientInterface>);
}

void SetAccessibleDescription(QWidget* control, const QString& description) {
    // Qt announces every write, also one that changes nothing.
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

void SetAccessible(QWidget* control, const TAccessible& a) {
    control->setProperty(kHiddenProperty, a.Hidden);
    if (a.Hidden)
        return;
    if (a.LabelledBy) {
        a.LabelledBy->setBuddy(control);
        control->setAccessibleName(a.LabelledBy->text().trimmed());
    }
    if (!a.Name.isEmpty())
        control->setAccessibleName(a.Name);
    if (!a.Description.isEmpty())
        SetAccessibleDescription(control, a.Description);
    if (auto* slider = qobject_cast<QAbstractSlider*>(control); slider && a.PositionText) {
        auto describe = [slider, text = a.PositionText] {
            SetAccessibleDescription(slider, text(slider->value()));
        };
        describe();
        QObject::connect(slider, &QAbstractSlider::valueChanged, slider, describe);
    }
    if (dynamic_cast<TImage*>(control))
        registerInterface(control, make<PictureInterface>);
}
