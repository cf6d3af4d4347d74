// The manual's picture of the "Copy Destination Layers" window: a design of a few named layers,
// two of them ticked, the window grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   copy_destination_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/TransferWindows.h"
#include "appsvc/Env.h"
#include "commands/add/Copy.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    apertures.SetAperture(10, new CApRound(25400));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const char* names[] = {"arena_top_12-12-F_Cu.gtl", "arena_top_12-12-F_Mask.gts", "arena_top_12-12-F_Paste.gtp",
                           "arena_top_12-12-B_Cu.gbl", "arena_top_12-12-Edge_Cuts.gm1"};
    const int types[] = {LT_TOP, LT_TOP, LT_TOP, LT_BOTTOM, LT_TOP};
    for (int i = 0; i < 5; ++i) {
        CLayer* layer = design.GetLayer(i);
        layer->Type = types[i];
        layer->SetLyrName(names[i]);
        if (i != 2)
            layer->AddDraw(TPt<int>(0, 0), TPt<int>(2540000, 0), 10, 0, 0, 0, false);
    }
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    ClearDestinationLayers();
    AddDestinationLayer(1);
    AddDestinationLayer(3);
    CCopyDialog model;
    model.Open();
    CCopyDestinationWindow window(model, nullptr);
    window.resize(360, 420);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
