// The manual's picture of "Drawn Text Conversion" over a design with a silkscreen layer, grabbed
// into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   drawn_text_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/DrawnTextWindow.h"
#include "fab/drawn/DrawnTextDialogs.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const int pen = apertures.FindOrAddRound(20000, true);
    CLayer& silk = *design.GetLayer(2);
    silk.Type = LT_SILK_TOP;
    silk.SetLyrName("silk_top");
    silk.AddDraw(TPt<int>(0, 0), TPt<int>(0, 600000), pen, 0, 0, 0, false);
    CDrawToTextDlg model(design);
    model.OpenConversionPage();
    CDrawnTextSheetWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    window.Detach();
    return ok ? 0 : 1;
}
