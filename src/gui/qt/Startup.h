// Making the QApplication, or failing the way a command-line user expects when there is no
// display to show windows on.
#pragma once

#include <memory>

class QApplication;

// Makes the QApplication. Qt picks and tries its platforms as it always does; should none of them
// come up, the process ends with exit status 2 and a single line on stderr such as
//     undalis: no graphical display found (cannot open DISPLAY=:7)
// naming the display variable of each platform Qt tried, instead of Qt's abort (status 134, a
// core file and advice to reinstall). What Qt and the libraries under it print while the
// QApplication is made is held back until it stands, and dropped in that case. `argc` and `argv`
// must outlive the application, as QApplication requires.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);
