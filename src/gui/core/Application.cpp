// What the application does the same on every platform: the windows it made and the end of the
// program.
#include "gui/Forms.h"

#include <algorithm>
#include <cstdlib>

TApplication* Application = nullptr;

void TApplication::adopt(TForm* form) {
    forms_.push_back(form);
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::forget(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::DestroyForms() {
    // Last made first; each window takes itself off the list, and owned windows go with their
    // owners.
    while (!forms_.empty())
        delete forms_.back();
}

void Halt(int code) {
    if (Application)
        Application->DestroyForms();
    std::exit(code);
}
