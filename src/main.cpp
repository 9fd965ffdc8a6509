// Undalis: superposition of two transverse harmonic waves, animated for the classroom.
#include "Unit1.h"
#include "gui/Language.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    UseQtTranslation(QStringLiteral("pl")); // Qt's own texts (context menus, buttons) in Polish
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral(UNDALIS_APP_ID));
    Application->CreateForm(Form1);
    return Application->Run();
}
