// The description dialog: the physics the program shows and how its controls are used, built at
// every opening as formatted text with subscripts and Greek letters.
#pragma once

#include "gui/Controls.h"
#include "gui/Forms.h"
#include "gui/RichEdit.h"

#include <string>

class Tform3 : public TForm {
public:
    explicit Tform3(TComponent* owner);

    TButton* OKButton;
    TRichEdit* RichEdit1;
    TImage* Image2;
    TStaticText* StaticText8;
    TStaticText* StaticText1;
    TBevel* Bevel1;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label1;

    void FormCreate(TObject* Sender);
    // Vertical position of the insertion point: -1 subscript, 0 normal, 1 superscript.
    void indeks(int pozycja);
    void kolor(TColor kolor, TFontStyles styl);
    void czcionka(TFontCharset zestaw, const std::string& kroj, int rozmiar);
    void dopisz(const String& tekst);
};

extern Tform3* form3;
