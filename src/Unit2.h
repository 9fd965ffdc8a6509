// The About dialog: the program's title, its distribution terms and its author.
#pragma once

#include "gui/Controls.h"
#include "gui/Forms.h"

// Shown by both help dialogs. A reserved example domain: the program points to no real site.
inline const String kStronaAutora = u"www.example.org/fizyka";
inline const String kPrawaAutorskie = u"Copyright © 2026 Orbelan";
// The side picture of both dialogs, one of the program's compiled-in pictures.
inline const String kObrazBoczny = u"side.jpg";

class Tform2 : public TForm {
public:
    explicit Tform2(TComponent* owner);

    TButton* OKButton;
    TImage* Image1;
    TStaticText* StaticText6;
    TMemo* Memo1;
    TStaticText* StaticText8;
    TLabel* Label1;
    TBevel* Bevel1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
};

extern Tform2* form2;
