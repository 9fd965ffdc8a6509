// Undalis: superposition of two transverse harmonic waves, animated for the classroom.
#include "Unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    // Polish, also in the platform's own texts (context menus, buttons).
    Application->Initialize({.Id = UNDALIS_APP_ID, .Icon = u"icon.png", .Language = u"pl"});
    Application->CreateForm(Form1);
    return Application->Run();
}
