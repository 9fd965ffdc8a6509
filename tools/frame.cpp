// undalis-frame: replays the animation from program start with fixed settings and writes the
// last frame as a PNG picture and/or its ordinates as text. A developer's tool for looking at
// frames, comparing runs and timing the frame code; the teaching program itself takes no
// arguments.
#include "model/Fale.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

using namespace symulacja;

namespace {

constexpr const char* kUsage =
    "usage: undalis-frame [--phase P] [--amplitude A] [--frequency F] [--direction D]\n"
    "                     [--display M] [--frames N] [--out FILE.png] [--ordinates]\n"
    "  P, A, F   slider positions 0..10 (default 0)\n"
    "  D         direction index: 0 same direction, any other opposite (default 0)\n"
    "  M         display index: 0 wave 1, 1 wave 2, 2 both, 3 sum, other all (default 4)\n"
    "  N         frames to run from program start, at least 1 (default 1)\n"
    "  --out     write the last frame, 360x200, as PNG\n"
    "  --ordinates  print 't y1p y2p y12p', then 'x y1 y2 y12' for x = 0, 2, ... 360\n"
    "exit status: 0 done, 1 the picture or the ordinates could not be written, 2 bad arguments\n"
    "             or an --out path that cannot take a picture (found before any frame is\n"
    "             drawn; nothing is written then)\n";

struct Options {
    Nastawy nastawy;
    long long frames = 1;
    std::optional<std::string> out;
    bool ordinates = false;
};

struct UsageError {
    std::string message;
};

long long parseInteger(std::string_view option, std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        throw UsageError{std::string(option) + " needs a whole number, got '" + std::string(text) +
                         "'"};
    return value;
}

int parseRanged(std::string_view option, std::string_view text, long long lo, long long hi,
                const char* what) {
    const long long v = parseInteger(option, text);
    if (v < lo || v > hi)
        throw UsageError{std::string(option) + " must be " + what + ", got " + std::string(text)};
    return int(v);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--ordinates") {
            o.ordinates = true;
            continue;
        }
        const bool takesValue = arg == "--phase" || arg == "--amplitude" || arg == "--frequency" ||
                                arg == "--direction" || arg == "--display" || arg == "--frames" ||
                                arg == "--out";
        if (!takesValue)
            throw UsageError{"unknown option '" + std::string(arg) + "'"};
        if (i + 1 >= argc)
            throw UsageError{std::string(arg) + " needs a value"};
        const std::string_view value = argv[++i];
        constexpr long long kIntMin = -2147483648LL;
        constexpr long long kIntMax = 2147483647LL;
        if (arg == "--phase")
            o.nastawy.suwak1 = parseRanged(arg, value, 0, 10, "a slider position from 0 to 10");
        else if (arg == "--amplitude")
            o.nastawy.suwak2 = parseRanged(arg, value, 0, 10, "a slider position from 0 to 10");
        else if (arg == "--frequency")
            o.nastawy.suwak3 = parseRanged(arg, value, 0, 10, "a slider position from 0 to 10");
        else if (arg == "--direction")
            o.nastawy.kierunek = parseRanged(arg, value, kIntMin, kIntMax, "a 32-bit integer");
        else if (arg == "--display")
            o.nastawy.opcje = parseRanged(arg, value, kIntMin, kIntMax, "a 32-bit integer");
        else if (arg == "--frames") {
            o.frames = parseInteger(arg, value);
            if (o.frames < 1)
                throw UsageError{"--frames must be at least 1, got " + std::string(value)};
        } else {
            if (value.empty())
                throw UsageError{"--out needs a file name"};
            o.out = std::string(value);
        }
    }
    return o;
}

// What an existing path is, if it is something a picture must not replace (a device would be
// swapped for an ordinary file, a FIFO or socket would lose its readers); null for a regular
// file or a path where nothing is yet.
const char* notForPictures(const std::string& path) {
    struct Kind {
        mode_t type;
        const char* name;
    };
    static constexpr Kind kKinds[] = {
        {S_IFDIR, "a folder"}, {S_IFCHR, "a character device"}, {S_IFBLK, "a block device"},
        {S_IFIFO, "a FIFO"},   {S_IFSOCK, "a socket"},
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return nullptr;
    for (const Kind& k : kKinds)
        if ((st.st_mode & S_IFMT) == k.type)
            return k.name;
    return nullptr;
}

// Whether the last part of `path` is longer than its folder's file system allows. The save file
// writes into an unnamed file and names it only at the end, so the name is not tried before then.
bool nameTooLong(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : path.substr(0, std::max<std::size_t>(slash, 1));
    const std::size_t length = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 && length > std::size_t(most);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "undalis-frame: %s (see --help)\n", e.message.c_str());
        return 2;
    }

    // Opened before any frame is drawn, so a bad path fails at once; the picture appears under
    // its name only when it has been written whole. Unbuffered, so that a write the disk refuses
    // fails the write itself: a buffered one would only fail in the final flush, which the save
    // file does not check, and an empty picture would take the name.
    QSaveFile file;
    if (o.out) {
        if (const char* kind = notForPictures(*o.out)) {
            std::fprintf(stderr, "undalis-frame: cannot write '%s': it is %s, not a regular file\n",
                         o.out->c_str(), kind);
            return 2;
        }
        if (nameTooLong(*o.out)) {
            std::fprintf(stderr, "undalis-frame: cannot write '%s': %s\n", o.out->c_str(),
                         std::strerror(ENAMETOOLONG));
            return 2;
        }
        file.setFileName(QString::fromStdString(*o.out));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "undalis-frame: cannot write '%s': %s\n", o.out->c_str(),
                         file.errorString().toLocal8Bit().constData());
            return 2;
        }
    }

    TBitmap plot;
    plot.SetSize(TModelFal::kSzerokosc, TModelFal::kWysokosc);
    TModelFal::odNowa();
    for (long long n = 0; n < o.frames; ++n)
        TModelFal::rysuj(o.nastawy, plot.Canvas());

    if (o.out) {
        const QImage image(reinterpret_cast<const uchar*>(plot.Bits()), plot.Width(), plot.Height(),
                           QImage::Format_RGB32);
        // Encoded whole first, then written in one go, so that a failed write is reported by the
        // file itself with the system's reason. An uncommitted save file takes its temporary
        // with it.
        QByteArray png;
        QBuffer encoded(&png);
        encoded.open(QIODevice::WriteOnly);
        if (!image.save(&encoded, "PNG") || file.write(png) != png.size() || !file.commit()) {
            std::fprintf(stderr, "undalis-frame: cannot write '%s': %s\n", o.out->c_str(),
                         file.errorString().toLocal8Bit().constData());
            return 1;
        }
    }
    if (o.ordinates) {
        errno = 0;
        std::printf("%.17g %d %d %d\n", t, int(y1p), int(y2p), int(y12p));
        for (int x = 0; x <= TModelFal::kSzerokosc; x += 2)
            std::printf("%d %d %d %d\n", x, int(TModelFal::rzedna1(x)), int(TModelFal::rzedna2(x)),
                        int(TModelFal::rzedna12(x)));
        // A full disk or a closed output shows only here, and the ordinates are then lost.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "undalis-frame: cannot write the ordinates: %s\n",
                         std::strerror(errno ? errno : EIO));
            return 1;
        }
    }
    return 0;
}
