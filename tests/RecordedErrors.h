// Shared by the window layer's tests: errors that escape event handlers, recorded instead of
// shown in an error box that would wait for a click.
#pragma once

#include "gui/Forms.h"

#include <QStringList>

// Records the text of every error reported while it lives; the reporter installed before comes
// back afterwards.
class RecordedErrors {
public:
    RecordedErrors()
        : previous_(SetExceptionReporter(
              [this](const std::exception& e) { texts_.append(QString::fromUtf8(e.what())); })) {}
    ~RecordedErrors() { SetExceptionReporter(previous_); }
    RecordedErrors(const RecordedErrors&) = delete;
    RecordedErrors& operator=(const RecordedErrors&) = delete;

    const QStringList& Texts() const { return texts_; }

private:
    QStringList texts_;
    TExceptionReporter previous_;
};
