#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "gui/Accessibility.h"

#include <array>
#include <cmath>
#include <memory>
#include <numeric>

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

// ---------------------------------------------------------------------------------------------
// The main window

TForm1* Form1 = nullptr;

using namespace Qt::StringLiterals;

namespace {

TFont arial(int height) {
    return {.Name = "Arial", .Height = height, .Charset = EASTEUROPE_CHARSET};
}
const TFont kSymbol19 = {.Name = "Symbol", .Height = -19, .Charset = SYMBOL_CHARSET};

// What a screen reader reads of the sliders and the plot. A slider's position is told as its
// scale reads it: the phase difference as a reduced fraction of π ("0", "π/10", "3π/10", "π/2",
// "π"), the ratios as decimals in Polish notation, with a decimal comma and without trailing
// zeros ("1", "1,1", "1,06", "2"), as the marks "1" and "2" under the sliders read.
QString dziesietnie(int setne) {
    const QString s = QString::number(setne / 100);
    const int reszta = setne % 100;
    if (reszta == 0)
        return s;
    if (reszta % 10 == 0)
        return s + u',' + QString::number(reszta / 10);
    return s + u',' + QStringLiteral("%1").arg(reszta, 2, 10, QChar(u'0'));
}

// The slider steps of the wave model: the phase by π/10, the amplitude ratio by 0.1 from 1, the
// frequency ratio by 0.02 from 1.
QString opisFazy(int pozycja) {
    if (pozycja == 0)
        return u"0"_s;
    const int d = std::gcd(pozycja, 10);
    const int licznik = pozycja / d;
    const int mianownik = 10 / d;
    return (licznik == 1 ? QString() : QString::number(licznik)) + u'π' +
           (mianownik == 1 ? QString() : u'/' + QString::number(mianownik));
}
QString opisAmplitud(int pozycja) {
    return dziesietnie(100 + 10 * pozycja);
}
QString opisCzestotliwosci(int pozycja) {
    return dziesietnie(100 + 2 * pozycja);
}

// The curves of each display mode of opcje1, as rysuj draws them, in their colours.
QStringList krzywe(int opcje) {
    const QString fala1 = u"falę 1 (niebieską)"_s;
    const QString fala2 = u"falę 2 (zieloną)"_s;
    const QString suma = u"sumę fal 1 i 2 (czerwoną)"_s;
    switch (opcje) {
    case 0:
        return {fala1};
    case 1:
        return {fala2};
    case 2:
        return {fala1, fala2};
    case 3:
        return {suma};
    default:
        return {fala1, fala2, suma};
    }
}

// "a", "a i b", "a, b i c".
QString wyliczenie(QStringList elementy) {
    const QString ostatni = elementy.takeLast();
    return elementy.isEmpty() ? ostatni : elementy.join(u", "_s) + u" i "_s + ostatni;
}

QString opisWykresu(std::optional<int> wyswietlane, bool trwa) {
    const QString stan = trwa          ? u"Animacja trwa."_s
                         : wyswietlane ? u"Animacja wstrzymana."_s
                                       : u"Animacja jeszcze się nie rozpoczęła."_s;
    const QString tresc = wyswietlane ? u"Widać "_s + wyliczenie(krzywe(*wyswietlane)) + u'.'
                                      : u"Wykres jest pusty."_s;
    return stan + u' ' + tresc;
}

} // namespace

TForm1::TForm1(QWidget* owner) : TForm(owner) {
    // The window definition: one control a line, as in a layout table.
    // clang-format off
    const TFont arial12 = arial(-12);
    Define({
        .Caption = u"Undalis"_s,
        .ClientWidth = 632,
        .ClientHeight = 434,
        .BorderIcons = biSystemMenu | biMinimize,
        .Position = poScreenCenter,
        .Color = clBtnFace,
        .Font = arial(-15),
        .OnCreate = [this](TObject* s) { FormCreate(s); },
    });

    Timer1 = new TTimer(this, {.Enabled = false, .OnTimer = [this](TObject* s) { Timer1Timer(s); }});

    MainMenu1 = new TMainMenu(this);
    Start1 = new TMenuItem(MainMenu1, {.Caption = u"Start"_s, .OnClick = [this](TObject* s) { Start1Click(s); }});
    Stop1 = new TMenuItem(MainMenu1, {.Caption = u"Pauza"_s, .OnClick = [this](TObject* s) { Stop1Click(s); }});
    Koniec1 = new TMenuItem(MainMenu1, {.Caption = u"Koniec"_s, .OnClick = [this](TObject* s) { Koniec1Click(s); }});
    Pomoc1 = new TMenuItem(MainMenu1, {.Caption = u"Pomoc"_s});
    Opisprogramu1 = new TMenuItem(Pomoc1, {.Caption = u"Opis programu"_s, .OnClick = [this](TObject* s) { Opisprogramu1Click(s); }});
    Oprogramie1 = new TMenuItem(Pomoc1, {.Caption = u"O programie"_s, .OnClick = [this](TObject* s) { Oprogramie1Click(s); }});
    SetMenu(MainMenu1);

    QWidget* c = Client();
    wykres1 = new TImage(c, {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    Bevel1 = new TBevel(c, {.Left = 234, .Top = 172, .Width = 372, .Height = 208, .Shape = bsFrame, .Style = bsLowered});
    Label1 = new TLabel(c, {.Left = 264, .Top = 96, .Width = 62, .Height = 15, .Caption = u"Różnica faz"_s, .Font = arial12});
    Label2 = new TLabel(c, {.Left = 242, .Top = 144, .Width = 7, .Height = 15, .Caption = u"0"_s, .Font = arial12});
    Label4 = new TLabel(c, {.Left = 360, .Top = 136, .Width = 10, .Height = 23, .Caption = u"p"_s, .Font = kSymbol19});
    Label3 = new TLabel(c, {.Left = 294, .Top = 136, .Width = 10, .Height = 23, .Caption = u"p"_s, .Font = kSymbol19});
    Label5 = new TLabel(c, {.Left = 304, .Top = 143, .Width = 10, .Height = 15, .Caption = u"/2"_s, .Font = arial12});
    // Arial's "Stosunek amplitud A2/A1" is 134 to 137 pixels wide, more than the 129 once
    // allowed for it, and a wrapped second line would be cut off below 17 pixels: the label is
    // as wide as its title instead, around the same centre over its slider.
    Label6 = new TLabel(c, {.Left = 52, .Top = 96, .Width = 137, .Height = 17, .Caption = u"Stosunek amplitud A2/A1"_s, .Font = arial12, .Alignment = taCenter, .AutoSize = false, .WordWrap = true});
    Label7 = new TLabel(c, {.Left = 176, .Top = 144, .Width = 7, .Height = 15, .Caption = u"2"_s, .Font = arial12});
    Label8 = new TLabel(c, {.Left = 58, .Top = 144, .Width = 7, .Height = 15, .Caption = u"1"_s, .Font = arial12});
    Label12 = new TLabel(c, {.Left = 410, .Top = 96, .Width = 160, .Height = 15, .Caption = u"Stosunek częstotliwości f2/f1 "_s, .Font = arial12});
    Label13 = new TLabel(c, {.Left = 426, .Top = 144, .Width = 7, .Height = 15, .Caption = u"1"_s, .Font = arial12});
    Label14 = new TLabel(c, {.Left = 544, .Top = 144, .Width = 17, .Height = 15, .Caption = u"1.2"_s, .Font = arial12});
    Label16 = new TLabel(c, {.Left = 550, .Top = 384, .Width = 54, .Height = 15, .Caption = u"Położenie"_s, .Font = arial12});
    Label17 = new TLabel(c, {.Left = 170, .Top = 176, .Width = 61, .Height = 15, .Caption = u"Wychylenie"_s, .Font = arial12});
    suwak1 = new TTrackBar(c, {.Left = 232, .Top = 112, .Width = 145, .Height = 33, .TabOrder = 0});
    kierunek1 = new TRadioGroup(c, {.Left = 56, .Top = 16, .Width = 337, .Height = 57, .Caption = u"Fale poruszają się"_s,
                                    .Items = {u"w jednym kierunku"_s, u"w kierunkach przeciwnych"_s},
                                    .Columns = 2, .ItemIndex = 0, .Font = arial12, .TabOrder = 1});
    suwak2 = new TTrackBar(c, {.Left = 48, .Top = 112, .Width = 145, .Height = 33, .TabOrder = 2});
    suwak3 = new TTrackBar(c, {.Left = 416, .Top = 112, .Width = 145, .Height = 33, .TabOrder = 3});
    opcje1 = new TRadioGroup(c, {.Left = 24, .Top = 192, .Width = 113, .Height = 177, .Caption = u"Fale wyświetlane"_s,
                                 .Items = {u"fala 1"_s, u"fala 2"_s, u"fale 1 i 2"_s, u"fala 1 + 2"_s, u"wszystkie"_s},
                                 .Columns = 1, .ItemIndex = 4, .Font = arial12, .TabOrder = 4});

    // What a screen reader says of the controls, one control a line. Each scale mark reads as
    // one: Label3 says the whole "π/2" whose "/2" Label5 draws.
    SetAccessible(wykres1, {.Name = u"Wykres fal"_s});
    SetAccessible(Label3, {.Name = u"π/2"_s});
    SetAccessible(Label5, {.Hidden = true});
    SetAccessible(Label14, {.Name = u"1,2"_s});
    SetAccessible(suwak1, {.LabelledBy = Label1, .PositionText = opisFazy});
    SetAccessible(suwak2, {.LabelledBy = Label6, .PositionText = opisAmplitud});
    SetAccessible(suwak3, {.LabelledBy = Label12, .PositionText = opisCzestotliwosci});
    // clang-format on
    opiszWykres();
    Loaded();
}

void TForm1::opiszWykres() {
    SetAccessibleDescription(wykres1, opisWykresu(wyswietlane, Timer1->Enabled()));
}

void TForm1::FormCreate(TObject*) {
    Form1->Show();
}

void TForm1::Timer1Timer(TObject*) {
    Timer1->SetInterval(30);
    rysuj();
}

void TForm1::Stop1Click(TObject*) {
    Timer1->SetEnabled(false);
    opiszWykres();
}

void TForm1::Start1Click(TObject*) {
    Timer1->SetEnabled(true);
    opiszWykres();
}

void TForm1::Koniec1Click(TObject*) {
    Halt(1);
}

Nastawy TForm1::Odczyt() const {
    return {.suwak1 = suwak1->Position(),
            .suwak2 = suwak2->Position(),
            .suwak3 = suwak3->Position(),
            .kierunek = kierunek1->ItemIndex(),
            .opcje = opcje1->ItemIndex()};
}

void TForm1::rysuj() {
    const Nastawy n = Odczyt();
    rysuj(n, wykres1->Canvas());
    // The description follows the frame on screen, not the radio group: a new display mode is
    // told once a frame shows it.
    wyswietlane = n.opcje;
    opiszWykres();
}

namespace {

// A dialog lives only for the command that opens it: made with the main window as owner, shown
// modally, destroyed, also when showing it fails. Its result means nothing to the main window.
template <class TDialog> void otworz(TDialog*& okno, TForm1* wlasciciel) {
    okno = new TDialog(wlasciciel);
    struct Zwolnij {
        TDialog*& okno;
        ~Zwolnij() {
            okno->Free();
            okno = nullptr;
        }
    } zwolnij{okno};
    okno->ShowModal();
}

} // namespace

void TForm1::Opisprogramu1Click(TObject*) {
    otworz(form3, this);
}

void TForm1::Oprogramie1Click(TObject*) {
    otworz(form2, this);
}
