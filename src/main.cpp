// Undalis: superposition of two transverse harmonic waves, animated for the classroom.
#include "Unit1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral(UNDALIS_APP_ID));
    Application->CreateForm(Form1);
    return Application->Run();
}
