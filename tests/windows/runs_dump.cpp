// undalis-runs-dump: the runs of the Description dialog's rich edit as the desktop build holds
// them, one a line in the form undalis-probe prints what a running Windows build holds, so that
// the two can be compared.
#include "Unit3.h"

#include "gui/SysUtils.h"

#include <cstdio>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    Application->Initialize();
    Tform3* dialog = new Tform3(nullptr);
    for (const TRichRun& r : dialog->RichEdit1->Runs()) {
        const TRichAttributes& a = r.Attributes;
        std::printf("%d\t%s\t%u\t%08X\t%u\t%d\t%d\t%u\t%s\n", r.Paragraph, a.Name.c_str(),
                    unsigned(a.Charset), unsigned(a.Color), unsigned(a.Style), a.HeightTwips,
                    a.OffsetTwips, unsigned(a.PitchAndFamily), ToUtf8(r.Text).c_str());
    }
    dialog->Free();
    return 0;
}
