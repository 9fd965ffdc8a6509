// The face a menu bar is drawn in when the program names none, as the program's menu bar, menus
// and message boxes are: printed as "<family> fixed" or "<family> proportional". Run under a font
// configuration of its caller's choosing.
#include <QApplication>
#include <QFontInfo>
#include <QMenuBar>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMenuBar bar;
    const QFontInfo face(bar.font());
    std::printf("%s %s\n", qPrintable(face.family()), face.fixedPitch() ? "fixed" : "proportional");
    return 0;
}
