// The Qt back end's own view of the layer: the widget behind each control, and the conversions
// between the layer's plain values and Qt's. Included by the back end's sources and by the
// layer's tests that need the widgets; never by the program's units.
#pragma once

#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/Menus.h"

#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;

// A control's widget. Destroying the handle destroys the widget, unless Qt has already done so.
struct QtControlHandle : TControlHandle {
    explicit QtControlHandle(QWidget* w) : widget(w) {}
    ~QtControlHandle() override { delete widget.data(); }
    QPointer<QWidget> widget;
};

// A menu bar (TMainMenu) or an item's action with its drop-down (TMenuItem).
struct QtMenuHandle : TMenuHandle {
    ~QtMenuHandle() override;
    QPointer<QMenuBar> bar;
    QAction* action = nullptr;
    QMenu* dropDown = nullptr;
};

// Reaches what the layer's classes keep private.
struct TBackend {
    static QWidget* Widget(const TControl* c) {
        const auto* h = static_cast<const QtControlHandle*>(c ? c->handle_.get() : nullptr);
        return h ? h->widget.data() : nullptr;
    }
    // Gives the control its widget, which remembers its control (see QtControl).
    static void Attach(TControl* c, QWidget* w);
    static QtMenuHandle* Menu(const TMainMenu* m) {
        return static_cast<QtMenuHandle*>(m->handle_.get());
    }
    static QtMenuHandle* Menu(const TMenuItem* i) {
        return static_cast<QtMenuHandle*>(i->handle_.get());
    }
};

// The widget behind a control (null when it has none yet), as a W when it is one.
inline QWidget* QtWidget(const TControl* c) {
    return TBackend::Widget(c);
}
template <class W> W* QtWidget(const TControl* c) {
    return dynamic_cast<W*>(TBackend::Widget(c));
}
// The control whose widget this is, or null.
TControl* QtControl(const QWidget* w);

// The menu bar of a main menu, and the action of an item (its menu() is the drop-down).
QMenuBar* QtMenuBar(const TMainMenu* m);
QAction* QtAction(const TMenuItem* i);

inline QString QtString(const String& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}
inline String FromQt(const QString& s) {
    return String(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}
QStringList QtStrings(const std::vector<String>& list);
std::vector<String> FromQt(const QStringList& list);
