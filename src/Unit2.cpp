#include "Unit2.h"

#include "gui/Accessibility.h"

Tform2* form2 = nullptr;

Tform2::Tform2(TComponent* owner) : TForm(owner) {
    // The window definition: one control a line, as in a layout table.
    // clang-format off
    Define({
        .Caption = u"O programie",
        .ClientWidth = 403,
        .ClientHeight = 327,
        .BorderIcons = biSystemMenu,
        .Position = poScreenCenter,
        .Color = clBtnFace,
        .Font = {.Name = "MS Sans Serif", .Height = -9, .Charset = DEFAULT_CHARSET},
    });

    TWinControl* c = Client();
    Image1 = new TImage(c, {.Left = 0, .Top = 0, .Width = 57, .Height = 329, .Picture = kObrazBoczny});
    Label1 = new TLabel(c, {.Left = 72, .Top = 288, .Width = 129, .Height = 14, .Caption = kPrawaAutorskie,
                            .Font = TFont{.Name = "Arial", .Height = -11, .Charset = EASTEUROPE_CHARSET}});
    Bevel1 = new TBevel(c, {.Left = 72, .Top = 73, .Width = 321, .Height = 7, .Shape = bsBottomLine, .Style = bsLowered});
    Label2 = new TLabel(c, {.Left = 72, .Top = 8, .Width = 90, .Height = 37, .Caption = u"Orbelan",
                            .Font = TFont{.Name = "Arial Black", .Height = -26, .Charset = DEFAULT_CHARSET}});
    Label3 = new TLabel(c, {.Left = 72, .Top = 48, .Width = 177, .Height = 13, .Caption = u"Talmerix"});
    Label4 = new TLabel(c, {.Left = 73, .Top = 305, .Width = 138, .Height = 14, .Caption = kStronaAutora,
                            .Font = TFont{.Name = "Arial", .Height = -11, .Charset = EASTEUROPE_CHARSET, .Style = fsUnderline},
                            .Hint = u"Połącz się ze stroną internetową", .ShowHint = true, .Cursor = crArrow});
    OKButton = new TButton(c, {.Left = 319, .Top = 284, .Width = 75, .Height = 25, .Caption = u"OK",
                               .Font = TFont{.Name = "MS Sans Serif", .Height = -11, .Charset = DEFAULT_CHARSET},
                               .TabOrder = 0, .Default = true, .ModalResult = mrOk});
    StaticText6 = new TStaticText(c, {.Left = 72, .Top = 96, .Width = 267, .Height = 28, .Caption = u"Undalis ",
                                      .Font = TFont{.Name = "Arial", .Height = -20, .Charset = EASTEUROPE_CHARSET, .Color = clBlue, .Style = fsBold},
                                      .TabOrder = 1, .TabStop = false});
    Memo1 = new TMemo(c, {.Left = 72, .Top = 128, .Width = 321, .Height = 153,
                          .Lines = {u"Program Undalis jest własnością autora.",
                                    u"Jest to program typu freeware: można go",
                                    u"bezpłatnie używać i przekazywać innym osobom.",
                                    u"Nie wolno go sprzedawać ani przekazywać innym",
                                    u"za opłatą. Wolno go rozpowszechniać wyłącznie",
                                    u"w obecnej, niezmienionej postaci.",
                                    u"Autor dołożył wszelkich starań, aby program",
                                    u"działał poprawnie, jednak nie ponosi",
                                    u"odpowiedzialności za szkody wynikłe z jego użycia."},
                          .Font = TFont{.Name = "Arial", .Height = -12, .Charset = EASTEUROPE_CHARSET},
                          .Color = clBtnFace, .TabOrder = 2, .ScrollBars = ssNone});
    StaticText8 = new TStaticText(c, {.Left = 344, .Top = 104, .Width = 52, .Height = 18, .Caption = u"Freeware",
                                      .Font = TFont{.Name = "Arial", .Height = -11, .Charset = DEFAULT_CHARSET, .Color = clRed},
                                      .TabOrder = 3, .TabStop = false});

    // What a screen reader says of the controls, one control a line.
    SetAccessible(Image1, {.Hidden = true});
    SetAccessible(Memo1, {.Name = u"Warunki korzystania z programu"});
    // clang-format on
    Loaded();
}
