// Main window unit: the window that sets up the two waves, shows them and runs the animation.
//
// The wave model and the frame renderer (TModelFal, model/Fale.h) take plain integers, so that
// tests and tools can run them without a window; the main window feeds them the positions of its
// controls.
#pragma once

#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/Menus.h"
#include "gui/Timer.h"
#include "model/Fale.h"

#include <optional>

// The main window: the controls that set up the two waves, the plot and the menu that runs the
// animation. Each timer tick draws one frame from the controls' current positions.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* owner);

    TTimer* Timer1;
    TImage* wykres1;
    TMainMenu* MainMenu1;
    TMenuItem* Start1;
    TMenuItem* Stop1;
    TMenuItem* Koniec1;
    TBevel* Bevel1;
    TTrackBar* suwak1;
    TRadioGroup* kierunek1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label4;
    TLabel* Label3;
    TLabel* Label5;
    TLabel* Label6;
    TTrackBar* suwak2;
    TLabel* Label7;
    TLabel* Label8;
    TTrackBar* suwak3;
    TLabel* Label12;
    TLabel* Label13;
    TLabel* Label14;
    TLabel* Label16;
    TLabel* Label17;
    TRadioGroup* opcje1;
    TMenuItem* Pomoc1;
    TMenuItem* Opisprogramu1;
    TMenuItem* Oprogramie1;

    void FormCreate(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Stop1Click(TObject* Sender);
    void Start1Click(TObject* Sender);
    void Koniec1Click(TObject* Sender);
    // Draws one frame from the controls' current positions into the plot.
    void rysuj();
    void Opisprogramu1Click(TObject* Sender);
    void Oprogramie1Click(TObject* Sender);

    // What the next frame will read from the controls.
    Nastawy Odczyt() const;

private:
    // The display mode of the frame on screen; none before the first frame.
    std::optional<int> wyswietlane;
    // Tells screen readers what the plot shows now and whether the animation runs.
    void opiszWykres();
};

extern TForm1* Form1;
