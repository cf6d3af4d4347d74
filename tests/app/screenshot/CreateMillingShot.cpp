// The manual's picture of the "Create Mill Path From" window over a small design with an NC layer,
// grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   create_milling_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/CreateMillingWindow.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "nc/millpath/CreateMillingDialog.h"
#include "nc/tools/NCToolTable.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CNcToolLibrary library;
    SetNcTools(&library);
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CLayer* nc = design.GetLayer(2);
    nc->Type = LT_NC;
    if (CNCToolTable* tools = nc->GetNCToolTable())
        tools->AddSimpleTool(3, NC_TOOL_MILL, 317500, NC_USAGE_BOTH, 0);
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    env.Units = 0;
    env.Precision = 4;
    CreateMillingTag& m = env.Milling;
    m.Layer = 2;
    m.Tool = 3;
    m.Mode = 0;
    m.ConvArcs = 1;
    m.Compensate = 1;
    m.SkipSlots = 1;
    m.Length = 12700;
    m.PlungeLength = 127000;
    m.PlungeAngle = 45000;
    m.OverShoot = 25400;
    CCreateMillingDialog model(design);
    CCreateMillingWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    SetNcTools(nullptr);
    return ok ? 0 : 1;
}
