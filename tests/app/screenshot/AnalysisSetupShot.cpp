// The manual's picture of the "Analysis Setup" window: a six-layer design with its mask, silkscreen,
// drill and border layers, one pass over the copper layers with a few design-rule checks ticked and
// the DRC group open, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   analysis_setup_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include "analysis/AnalysisSetup.h"
#include "analysis/DrcDialog.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/DrcDialogWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"

// Returns 2 without an output path, 1 when the picture could not be saved, 0 otherwise.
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
    const char* names[] = {"top.gtl", "inner2.g2", "inner3.g3", "bottom.gbl", "top.gts", "bottom.gbs",
                           "top.gto", "drill.drl", "outline.gm1"};
    const int types[] = {LT_TOP, LT_INNER, LT_INNER, LT_BOTTOM, LT_MASK_TOP, LT_MASK_BOT,
                         LT_SILK_TOP, LT_NC, LT_BORDER};
    // The two arrays are read in parallel, so a layer added to one needs its partner in the other
    // and a higher count here. A single 2540000-long line in D10 gives every layer some data.
    for (int i = 0; i < 9; ++i) {
        CLayer* layer = design.GetLayer(i);
        layer->Type = types[i];
        layer->SetLyrName(names[i]);
        layer->AddDraw(TPt<int>(0, 0), TPt<int>(2540000, 0), 10, 0, 0, 0, false);
    }
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    GetDesignEnv().Units = kUnitInch;
    GetDesignEnv().Precision = 4;
    // Declared outside the block so the result outlives the window and the model, which are both
    // gone before the current layer table is cleared.
    bool ok = false;
    {
        CAnalysisSetup& setup = AnalysisSetup();
        // The setup is reached by reference and not owned here, so it is reset before use. One
        // pass is there after the reset: "OUTER" becomes pass 1, while pass 0 is the one given all
        // four copper layers, 0 to 3.
        setup.Reset();
        setup.AddPass("OUTER");
        setup.GetPass(0)->layers = {0, 1, 2, 3};
        setup.GetPass(1)->layers = {0, 3};
        // Ticked in pass 0 only. The result of FindCheck is used directly, so these numbers must
        // be checks the pass has.
        for (int t : {32, 33, 34, 36, 37, 60})
            setup.GetPass(0)->FindCheck(t)->selected = 1;
        CDrcDialogModel model(setup, &design, false);
        model.runName = "Release check";
        // The rows are fetched anew on every turn, so the loop stays in step if opening a group
        // changes their number.
        for (size_t i = 0; i < model.TreeRows().size(); ++i)
            if (model.TreeRows()[i].isGroup && model.TreeRows()[i].group == 1)
                model.SetExpanded(static_cast<int>(i), true);
        CDrcDialogWindow window(model, &design, nullptr);
        window.resize(900, 520);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
        model.Cancel();
    }
    // The table is a local of main, so the global pointer is cleared before it is destroyed.
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
