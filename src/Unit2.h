// The About dialog: the program's title, its distribution terms and its author.
#pragma once

#include "gui/Controls.h"
#include "gui/Forms.h"

#include <QString>

// Shown by both help dialogs. A reserved example domain: the program points to no real site.
inline const QString kStronaAutora = QStringLiteral("www.example.org/fizyka");
inline const QString kPrawaAutorskie = QStringLiteral("Copyright © 2026 Orbelan");
// The side picture of both dialogs.
inline const QString kObrazBoczny = QStringLiteral(":/side.jpg");

class Tform2 : public TForm {
public:
    explicit Tform2(QWidget* owner);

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
