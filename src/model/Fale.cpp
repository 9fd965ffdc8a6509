#include "model/Fale.h"

#include <array>
#include <cmath>
#include <memory>

namespace symulacja {
double fi = 0.0;
double a21 = 0.0;
double f21 = 0.0;
double kier = 0.0;
double t = 0.0;
double k1 = 0.0;
double k2 = 0.0;
std::int32_t y1p = 0;
std::int32_t y2p = 0;
std::int32_t y12p = 0;
TBitmap* klatka = nullptr;
} // namespace symulacja

using namespace symulacja;

namespace {

// Deliberately not pi and pi/10: the teaching program has always used these decimals, and the
// animation's period of 20.0006 frames follows from them.
// Each is the nearest value of the working format (not a double widened afterwards).
constexpr Extended kSkalaFazy = kExtendedPrecision ? 3.1415L : 3.1415;
constexpr Extended kKrokCzasu = kExtendedPrecision ? 0.31415L : 0.31415;

// Within one frame every curve is drawn from the same variables, so each cosine is evaluated
// once per abscissa and shared between a wave and the resultant (same argument, same result).
// The cache is live only while rysuj draws a frame; outside it every call computes afresh.
struct Kosinusy {
    bool aktywny = false;
    std::array<bool, TModelFal::kPunkty> ma1{}, ma2{};
    std::array<double, TModelFal::kPunkty> c1{}, c2{};

    void otworz() {
        ma1.fill(false);
        ma2.fill(false);
        aktywny = true;
    }
} kosinusy;

template <double (*Faza)(int)>
double kosinus(int x, std::array<bool, TModelFal::kPunkty>& ma,
               std::array<double, TModelFal::kPunkty>& c) {
    const bool wSiatce = x >= 0 && x <= 2 * (TModelFal::kPunkty - 1) && x % 2 == 0;
    if (!kosinusy.aktywny || !wSiatce)
        return TModelFal::fala1(Faza(x));
    const auto i = std::size_t(x / 2);
    if (!ma[i]) {
        c[i] = TModelFal::fala1(Faza(x));
        ma[i] = true;
    }
    return c[i];
}

double kosinus1(int x) {
    return kosinus<TModelFal::faza1>(x, kosinusy.ma1, kosinusy.c1);
}
double kosinus2(int x) {
    return kosinus<TModelFal::faza2>(x, kosinusy.ma2, kosinusy.c2);
}

Extended wychylenie1(double c) {
    return 100 - Extended(c) * 30;
}
Extended wychylenie2(double c) {
    return Extended(c) * (Extended(a21) * 30);
}

void krzywa(std::int32_t start, std::int32_t (*rzedna)(int), TColor kolor) {
    TCanvas& c = klatka->Canvas();
    c.MoveTo(0, start);
    for (int i = 0; i < TModelFal::kPunkty; ++i) {
        c.Pen().SetColor(kolor);
        c.LineTo(2 * i, rzedna(2 * i));
    }
}

} // namespace

double TModelFal::faza1(int x) {
    return double(Extended(x) * k1 / 20 + t);
}
double TModelFal::faza2(int x) {
    return double(Extended(f21) * t + Extended(kier) * k2 * x / 20 - fi);
}

double TModelFal::fala1(double x) {
    return double(std::cos(Extended(x)));
}

void TModelFal::krok(const Nastawy& n) {
    fi = double(Extended(n.suwak1) * kSkalaFazy / 10);
    a21 = double(Extended(n.suwak2) / 10 + 1);
    f21 = double(Extended(n.suwak3) / 50 + 1);
    kier = n.kierunek == 0 ? 1.0 : -1.0;
    t = double(Extended(t) + kKrokCzasu);
    const double c1 = fala1(t);
    y1p = R(wychylenie1(c1));
    const double c2 = fala1(double(Extended(f21) * t - fi));
    y2p = R(100 - wychylenie2(c2));
    y12p = R(wychylenie1(c1) - wychylenie2(c2));
    k1 = 3.0;
    k2 = double(Extended(k1) * f21);
}

std::int32_t TModelFal::rzedna1(int x) {
    return R(wychylenie1(kosinus1(x)));
}
std::int32_t TModelFal::rzedna2(int x) {
    return R(100 - wychylenie2(kosinus2(x)));
}
std::int32_t TModelFal::rzedna12(int x) {
    return R(wychylenie1(kosinus1(x)) - wychylenie2(kosinus2(x)));
}

void TModelFal::krzywa1() {
    krzywa(y1p, rzedna1, clBlue);
}
void TModelFal::krzywa2() {
    krzywa(y2p, rzedna2, clGreen);
}
void TModelFal::krzywa12() {
    klatka->Canvas().Pen().SetWidth(2);
    krzywa(y12p, rzedna12, clRed);
}

void TModelFal::rysuj(const Nastawy& n, TCanvas& cel) {
    krok(n);

    // The raster and the cosine cache belong to this call alone, also when drawing throws.
    struct Klatka {
        std::unique_ptr<TBitmap> bitmapa = std::make_unique<TBitmap>();
        Klatka() {
            klatka = bitmapa.get();
            kosinusy.otworz();
        }
        ~Klatka() {
            kosinusy.aktywny = false;
            klatka = nullptr;
        }
    } ramka;
    klatka->SetHeight(kWysokosc);
    klatka->SetWidth(kSzerokosc);

    switch (n.opcje) {
    case 0:
        krzywa1();
        break;
    case 1:
        krzywa2();
        break;
    case 2:
        krzywa1();
        krzywa2();
        break;
    case 3:
        krzywa12();
        break;
    default:
        krzywa1();
        krzywa2();
        krzywa12();
        break;
    }

    TCanvas& c = klatka->Canvas();
    c.Pen().SetWidth(1);
    c.Pen().SetColor(clGray);
    for (int i = 1; i <= 9; ++i) {
        c.MoveTo(36 * i, 0);
        c.LineTo(36 * i, kWysokosc);
    }
    for (int y : {100, 50, 150}) {
        c.MoveTo(0, y);
        c.LineTo(kSzerokosc, y);
    }

    cel.Draw(0, 0, *klatka);
}

void TModelFal::odNowa() {
    t = 0.0;
}
