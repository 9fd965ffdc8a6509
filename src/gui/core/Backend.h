// What each back end of the window layer provides besides the members of the layer's classes.
#pragma once

#include "gui/Classes.h"

#include <exception>

// The platform's error box for an error that escaped a handler: the error's own text, titled with
// the program's name, modal to the window the user is in, which gets the keyboard back after it.
void ShowErrorBox(const std::exception& e);

// The error of a TImage asked for a compiled-in picture the program does not hold.
Exception NoSuchPicture(const String& name);
