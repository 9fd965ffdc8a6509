// Undalis: superposition of two transverse harmonic waves, animated for the classroom.
#include "Unit1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The texts below follow the language of the user's messages, as the locale variables give it in
// POSIX's order; the window itself is Polish whatever the locale.
bool polishMessages() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "pl", 2) == 0;
    }
    return false;
}

constexpr char kHelpEnglish[] =
    "Usage: %s [--help | --version]\n"
    "Opens a window with two transverse harmonic waves and their sum, animated.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "QT_SCALE_FACTOR=2 shows the whole program twice as large, for a projector; a factor\n"
    "at which the window would not fit the screen is lowered to one at which it fits.\n"
    "\n"
    "Exit status: 0 the window was closed; 1 ended with Koniec; 2 could not start\n"
    "(no display, one it cannot draw on, or an unknown argument); 3 the display was lost.\n";

constexpr char kHelpPolish[] =
    "Użycie: %s [--help | --version]\n"
    "Otwiera okno z animacją dwóch poprzecznych fal harmonicznych i ich sumy.\n"
    "\n"
    "  --help     wypisuje tę pomoc i kończy działanie\n"
    "  --version  wypisuje wersję i kończy działanie\n"
    "\n"
    "QT_SCALE_FACTOR=2 pokazuje cały program dwa razy większy, na projektor; skalę, przy\n"
    "której okno nie zmieściłoby się na ekranie, program zmniejsza do takiej, przy której\n"
    "się mieści.\n"
    "\n"
    "Kod wyjścia: 0 zamknięto okno; 1 zakończono poleceniem Koniec; 2 nie można było\n"
    "wystartować (brak ekranu, ekran, na którym nie da się rysować, albo nieznany argument);\n"
    "3 utracono ekran.\n";

// What the command line asks for besides the window: the status to end with at once, or nothing
// when the program is to run. The window takes no arguments.
std::optional<int> answerCommandLine(int argc, char** argv) {
    if (argc < 2)
        return std::nullopt;
    const char* path = argv[0] ? argv[0] : "undalis";
    const char* slash = std::strrchr(path, '/');
    const char* program = slash ? slash + 1 : path;
    const bool polish = polishMessages();
    auto asked = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], option) == 0)
                return true;
        return false;
    };
    if (asked("--help")) {
        std::printf(polish ? kHelpPolish : kHelpEnglish, program);
    } else if (asked("--version")) {
        std::printf("Undalis %s\n", UNDALIS_VERSION);
    } else {
        std::fprintf(stderr,
                     polish ? "%s: nieznany argument „%s” (zob. %s --help)\n"
                            : "%s: unknown argument '%s' (see %s --help)\n",
                     program, argv[1], program);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    TApplication application(argc, argv);
    // Polish, also in the platform's own texts (context menus, buttons).
    Application->Initialize({.Id = UNDALIS_APP_ID, .Icon = u"icon.png", .Language = u"pl"});
    Application->CreateForm(Form1);
    return Application->Run();
}
