// What the end-to-end tests that read the program as assistive technology does share: the
// program under test and the accessibility bus's launcher.
#pragma once

#include <QStandardPaths>
#include <QString>

// The executable under test; UNDALIS_E2E_PROGRAM points the test at another build of it.
inline QString ProgramUnderTest() {
    const QString chosen = qEnvironmentVariable("UNDALIS_E2E_PROGRAM");
    return chosen.isEmpty() ? QStringLiteral(UNDALIS_PROGRAM) : chosen;
}

// The AT-SPI bus launcher (package at-spi2-core), which lives outside PATH; empty if missing.
inline QString AccessibilityBusLauncher() {
    return QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"),
                                          {QStringLiteral("/usr/libexec"),
                                           QStringLiteral("/usr/libexec/at-spi2-core"),
                                           QStringLiteral("/usr/lib/at-spi2-core")});
}
