// What a screen reader gets from the program, for the tests: the accessible objects under an
// object, the words of a menu, and the accessibility events Qt sends.
//
// Qt hands events on only while its platform accessibility is active, which a screen reader's
// bridge switches on; the offscreen platform has no bridge, so the recorder switches it on itself
// through Qt's platform interface (its private headers, package qt6-base-private-dev). Without
// those headers available() is false and nothing is recorded.
#pragma once

#include "gui/qt/QtBackend.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <vector>

#if __has_include(<qpa/qplatformaccessibility.h>)
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#define UNDALIS_RECORDS_ACCESSIBLE_EVENTS 1
#else
#define UNDALIS_RECORDS_ACCESSIBLE_EVENTS 0
#endif

inline QAccessibleInterface* accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}
// A control's: that of the widget behind it.
inline QAccessibleInterface* accessible(const TControl* c) {
    return accessible(QtWidget(c));
}

// The objects a screen reader finds under `o`, in its order.
inline QList<QObject*> childrenOf(QObject* o) {
    QList<QObject*> list;
    QAccessibleInterface* parent = accessible(o);
    for (int i = 0; i < parent->childCount(); ++i)
        list.append(parent->child(i)->object());
    return list;
}
inline QList<QObject*> childrenOf(const TControl* c) {
    return childrenOf(QtWidget(c));
}

// A menu's items as a reader hears them: without mnemonic marks, shortcuts and separators.
inline QStringList menuWords(const QMenu* menu) {
    QStringList words;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            words << a->text().section(u'\t', 0, 0).remove(u'&');
    return words;
}

// Records the accessibility events Qt sends, as a screen reader's bridge would receive them.
class AccessibleEvents {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
    };

    AccessibleEvents() {
        log().clear();
#if UNDALIS_RECORDS_ACCESSIBLE_EVENTS
        QAccessible::installUpdateHandler(&record);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
#endif
    }
    ~AccessibleEvents() {
#if UNDALIS_RECORDS_ACCESSIBLE_EVENTS
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
#endif
        log().clear();
    }
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    static bool available() {
        return UNDALIS_RECORDS_ACCESSIBLE_EVENTS;
    }

    // How many events of `type` came for `object` since the start or the last clear().
    int count(QAccessible::Event type, const QObject* object) const {
        return int(std::count_if(log().begin(), log().end(), [&](const Event& e) {
            return e.type == type && e.object == object;
        }));
    }
    int count(QAccessible::Event type, const TControl* control) const {
        return count(type, QtWidget(control));
    }
    void clear() {
        log().clear();
    }

private:
    static std::vector<Event>& log() {
        static std::vector<Event> events;
        return events;
    }
    static void record(QAccessibleEvent* e) {
        log().push_back({e->type(), e->object()});
    }
};
