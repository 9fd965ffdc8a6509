// The layer's text in test failure messages: QCOMPARE shows String values as text.
#pragma once

#include "gui/Classes.h"

#include <QString>
#include <QTest>

namespace QTest {
template <> inline char* toString(const String& s) {
    return qstrdup(QString::fromUtf16(s.data(), qsizetype(s.size())).toUtf8().constData());
}
} // namespace QTest
