// The manual's picture of the "Layer Setup" window: a design of a few named layers of different
// types, one hidden, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   layer_setup_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/LayerSetupWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "shell/LayerSetup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    SetColorTable(&ProgramColorTablePort());
    LoadColorTable();
    CApertureList apertures(false);
    apertures.SetAperture(10, new CApRound(25400));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.AssignDefaultColors(0);
    const char* names[] = {"arena_top_12-12-PTH.drl", "arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl",
                           "arena_top_12-12-F_Mask.gts", "arena_top_12-12-F_Silkscreen.gto",
                           "arena_top_12-12-Edge_Cuts.gm1"};
    const int types[] = {LT_NC, LT_TOP, LT_BOTTOM, LT_MASK_TOP, LT_SILK_TOP, LT_BORDER};
    for (int i = 0; i < 6; ++i) {
        CLayer* layer = design.GetLayer(i);
        layer->Type = types[i];
        layer->SetLyrName(names[i]);
        layer->Visibility = i == 4 ? 0 : 1;
        if (i != 0)
            layer->AddDraw(TPt<int>(0, 0), TPt<int>(2540000, 0), 10, 0, 0, 0, false);
    }
    design.GetLayer(3)->Polarity = 0;  // a clear mask shows the dot on its swatches
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    bool ok = false;
    {
        CLayerSetupModel model(design);
        CLayerSetupWindow window(model, nullptr);
        window.resize(620, 360);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
        model.Cancel();
    }
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
