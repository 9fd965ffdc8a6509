#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "gui/Accessibility.h"
#include "gui/SysUtils.h"

#include <numeric>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

TFont arial(int height) {
    return {.Name = "Arial", .Height = height, .Charset = EASTEUROPE_CHARSET};
}
const TFont kSymbol19 = {.Name = "Symbol", .Height = -19, .Charset = SYMBOL_CHARSET};

// What a screen reader reads of the sliders and the plot. A slider's position is told as its
// scale reads it: the phase difference as a reduced fraction of π ("0", "π/10", "3π/10", "π/2",
// "π"), the ratios as decimals in Polish notation, with a decimal comma and without trailing
// zeros ("1", "1,1", "1,06", "2"), as the marks "1" and "2" under the sliders read.
String dziesietnie(int setne) {
    const String s = IntToStr(setne / 100);
    const int reszta = setne % 100;
    if (reszta == 0)
        return s;
    if (reszta % 10 == 0)
        return s + u',' + IntToStr(reszta / 10);
    return s + u',' + IntToStr(reszta, 2);
}

// The slider steps of the wave model: the phase by π/10, the amplitude ratio by 0.1 from 1, the
// frequency ratio by 0.02 from 1.
String opisFazy(int pozycja) {
    if (pozycja == 0)
        return u"0";
    const int d = std::gcd(pozycja, 10);
    const int licznik = pozycja / d;
    const int mianownik = 10 / d;
    return (licznik == 1 ? String() : IntToStr(licznik)) + u'π' +
           (mianownik == 1 ? String() : u'/' + IntToStr(mianownik));
}
String opisAmplitud(int pozycja) {
    return dziesietnie(100 + 10 * pozycja);
}
String opisCzestotliwosci(int pozycja) {
    return dziesietnie(100 + 2 * pozycja);
}

// The curves of each display mode of opcje1, as rysuj draws them, in their colours.
std::vector<String> krzywe(int opcje) {
    const String fala1 = u"falę 1 (niebieską)";
    const String fala2 = u"falę 2 (zieloną)";
    const String suma = u"sumę fal 1 i 2 (czerwoną)";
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
String wyliczenie(std::vector<String> elementy) {
    const String ostatni = elementy.back();
    elementy.pop_back();
    String poczatek;
    for (const String& e : elementy)
        poczatek += (poczatek.empty() ? u"" : u", ") + e;
    return elementy.empty() ? ostatni : poczatek + u" i " + ostatni;
}

String opisWykresu(std::optional<int> wyswietlane, bool trwa) {
    const String stan = trwa          ? u"Animacja trwa."
                        : wyswietlane ? u"Animacja wstrzymana."
                                      : u"Animacja jeszcze się nie rozpoczęła.";
    const String tresc =
        wyswietlane ? u"Widać " + wyliczenie(krzywe(*wyswietlane)) + u'.' : u"Wykres jest pusty.";
    return stan + u' ' + tresc;
}

} // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    // The window definition: one control a line, as in a layout table.
    // clang-format off
    const TFont arial12 = arial(-12);
    Define({
        .Caption = u"Undalis",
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
    Start1 = new TMenuItem(MainMenu1, {.Caption = u"Start", .OnClick = [this](TObject* s) { Start1Click(s); }});
    Stop1 = new TMenuItem(MainMenu1, {.Caption = u"Pauza", .OnClick = [this](TObject* s) { Stop1Click(s); }});
    Koniec1 = new TMenuItem(MainMenu1, {.Caption = u"Koniec", .OnClick = [this](TObject* s) { Koniec1Click(s); }});
    Pomoc1 = new TMenuItem(MainMenu1, {.Caption = u"Pomoc"});
    Opisprogramu1 = new TMenuItem(Pomoc1, {.Caption = u"Opis programu", .OnClick = [this](TObject* s) { Opisprogramu1Click(s); }});
    Oprogramie1 = new TMenuItem(Pomoc1, {.Caption = u"O programie", .OnClick = [this](TObject* s) { Oprogramie1Click(s); }});
    SetMenu(MainMenu1);

    TWinControl* c = Client();
    wykres1 = new TImage(c, {.Left = 240, .Top = 176, .Width = 360, .Height = 200, .Stretch = true});
    Bevel1 = new TBevel(c, {.Left = 234, .Top = 172, .Width = 372, .Height = 208, .Shape = bsFrame, .Style = bsLowered});
    Label1 = new TLabel(c, {.Left = 264, .Top = 96, .Width = 62, .Height = 15, .Caption = u"Różnica faz", .Font = arial12});
    Label2 = new TLabel(c, {.Left = 242, .Top = 144, .Width = 7, .Height = 15, .Caption = u"0", .Font = arial12});
    Label4 = new TLabel(c, {.Left = 360, .Top = 136, .Width = 10, .Height = 23, .Caption = u"p", .Font = kSymbol19});
    Label3 = new TLabel(c, {.Left = 294, .Top = 136, .Width = 10, .Height = 23, .Caption = u"p", .Font = kSymbol19});
    Label5 = new TLabel(c, {.Left = 304, .Top = 143, .Width = 10, .Height = 15, .Caption = u"/2", .Font = arial12});
    // Arial's "Stosunek amplitud A2/A1" is 134 to 137 pixels wide, more than the 129 once
    // allowed for it, and a wrapped second line would be cut off below 17 pixels: the label is
    // as wide as its title instead, around the same centre over its slider.
    Label6 = new TLabel(c, {.Left = 52, .Top = 96, .Width = 137, .Height = 17, .Caption = u"Stosunek amplitud A2/A1", .Font = arial12, .Alignment = taCenter, .AutoSize = false, .WordWrap = true});
    Label7 = new TLabel(c, {.Left = 176, .Top = 144, .Width = 7, .Height = 15, .Caption = u"2", .Font = arial12});
    Label8 = new TLabel(c, {.Left = 58, .Top = 144, .Width = 7, .Height = 15, .Caption = u"1", .Font = arial12});
    Label12 = new TLabel(c, {.Left = 410, .Top = 96, .Width = 160, .Height = 15, .Caption = u"Stosunek częstotliwości f2/f1 ", .Font = arial12});
    Label13 = new TLabel(c, {.Left = 426, .Top = 144, .Width = 7, .Height = 15, .Caption = u"1", .Font = arial12});
    Label14 = new TLabel(c, {.Left = 544, .Top = 144, .Width = 17, .Height = 15, .Caption = u"1.2", .Font = arial12});
    Label16 = new TLabel(c, {.Left = 550, .Top = 384, .Width = 54, .Height = 15, .Caption = u"Położenie", .Font = arial12});
    Label17 = new TLabel(c, {.Left = 170, .Top = 176, .Width = 61, .Height = 15, .Caption = u"Wychylenie", .Font = arial12});
    suwak1 = new TTrackBar(c, {.Left = 232, .Top = 112, .Width = 145, .Height = 33, .TabOrder = 0});
    kierunek1 = new TRadioGroup(c, {.Left = 56, .Top = 16, .Width = 337, .Height = 57, .Caption = u"Fale poruszają się",
                                    .Items = {u"w jednym kierunku", u"w kierunkach przeciwnych"},
                                    .Columns = 2, .ItemIndex = 0, .Font = arial12, .TabOrder = 1});
    suwak2 = new TTrackBar(c, {.Left = 48, .Top = 112, .Width = 145, .Height = 33, .TabOrder = 2});
    suwak3 = new TTrackBar(c, {.Left = 416, .Top = 112, .Width = 145, .Height = 33, .TabOrder = 3});
    opcje1 = new TRadioGroup(c, {.Left = 24, .Top = 192, .Width = 113, .Height = 177, .Caption = u"Fale wyświetlane",
                                 .Items = {u"fala 1", u"fala 2", u"fale 1 i 2", u"fala 1 + 2", u"wszystkie"},
                                 .Columns = 1, .ItemIndex = 4, .Font = arial12, .TabOrder = 4});

    // What a screen reader says of the controls, one control a line. Each scale mark reads as
    // one: Label3 says the whole "π/2" whose "/2" Label5 draws.
    SetAccessible(wykres1, {.Name = u"Wykres fal"});
    SetAccessible(Label3, {.Name = u"π/2"});
    SetAccessible(Label5, {.Hidden = true});
    SetAccessible(Label14, {.Name = u"1,2"});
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
    TModelFal::rysuj(n, wykres1->Canvas());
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
