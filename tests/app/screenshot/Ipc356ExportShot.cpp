// The manual's picture of "Export IPC-D-356" (dialog 415) for a two-sided board with a mask
// layer and a drill layer, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X
// screen.
//   ipc356_export_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/Ipc356ExportWindow.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.GetLayer(0)->Type = LT_TOP;
    design.GetLayer(1)->Type = LT_BOTTOM;
    design.GetLayer(2)->Type = LT_MASK_TOP;
    design.GetLayer(3)->Type = LT_NC;
    tagNETLIST_SETTINGS settings;
    settings.OutFile = "board.ipc";
    settings.DrillLayer = 3;
    CExport356ADialog model(design, settings, false, true);
    CExport356AWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
