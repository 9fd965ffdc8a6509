// How the Qt back end presents the layer's windows to assistive technology (gui/Accessibility.h).
// Screen readers reach a Qt program through its accessibility interfaces (on Linux over AT-SPI),
// so what they read is what those interfaces say: a role, a name and a description for every
// object.
#pragma once

class QWidget;

// Registers a window's accessibility interfaces: `form` is an application window (AT-SPI "frame")
// without a parent widget, a dialog with one; `client`, the area holding the window's controls,
// leaves out of its children what is not content (every bevel, and every control marked Hidden).
// Call it when the window is made, before anything could have asked for them.
void RegisterAccessibleForm(QWidget* form, QWidget* client);
