#include "Accessibility.h"

#include "QtBackend.h"
#include "QtControls.h"
#include "gui/Accessibility.h"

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
    return dynamic_cast<const QtBevel*>(w) || w->property(kHiddenProperty).toBool();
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

void describe(QWidget* widget, const QString& description) {
    // Qt announces every write, also one that changes nothing.
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace

void RegisterAccessibleForm(QWidget* form, QWidget* client) {
    registerInterface(form, make<FormInterface>);
    registerInterface(client, make<ClientInterface>);
}

void SetAccessibleDescription(TControl* control, const String& description) {
    if (QWidget* widget = QtWidget(control))
        describe(widget, QtString(description));
}

void SetAccessible(TControl* control, const TAccessible& a) {
    QWidget* widget = QtWidget(control);
    if (!widget)
        return;
    widget->setProperty(kHiddenProperty, a.Hidden);
    if (a.Hidden)
        return;
    if (auto* label = QtWidget<QLabel>(a.LabelledBy)) {
        label->setBuddy(widget);
        widget->setAccessibleName(label->text().trimmed());
    }
    if (!a.Name.empty())
        widget->setAccessibleName(QtString(a.Name));
    if (!a.Description.empty())
        describe(widget, QtString(a.Description));
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget); slider && a.PositionText) {
        auto follow = [slider, text = a.PositionText] {
            describe(slider, QtString(text(slider->value())));
        };
        follow();
        QObject::connect(slider, &QAbstractSlider::valueChanged, slider, follow);
    }
    if (dynamic_cast<QtImage*>(widget))
        registerInterface(widget, make<PictureInterface>);
}
