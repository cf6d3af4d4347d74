// The manual's pictures of "Test Setup", "Test Point Generation" and "Add Test Points" over a
// small design with Top, Bottom and a top mask, grabbed into PNGs. scripts/make-screenshots runs
// it on a virtual X screen.
//   test_point_setup_shot <setup.png> <generation.png> <add.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/TestPointSetupWindows.h"
#include "commands/add/AddTestPoint.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/testpoints/TestPointDialogs.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.GetLayer(0)->Type = LT_TOP;
    design.GetLayer(1)->Type = LT_BOTTOM;
    design.GetLayer(2)->Type = LT_MASK_TOP;
    design.GetLayer(4)->SetLyrName("Test Top");
    design.GetLayer(5)->SetLyrName("Test Bottom");
    {
        CTestSetupDialog sides(design, CurrentTestPointSettings());
        sides.flyingProbe = false;
        sides.top = sides.bottom = true;
        sides.topLayerText = "5";
        sides.bottomLayerText = "6";
        sides.topMask = true;
        if (!sides.Ok())
            return 1;
    }
    CTestSetupDialog setup(design, CurrentTestPointSettings());
    CTestSetupWindow setupWindow(setup, design, nullptr);
    setupWindow.show();
    app.processEvents();
    if (!setupWindow.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    CTPGenerateDlg generation(design, CurrentTestPointSettings());
    CTPGenerateWindow generationWindow(generation, design, nullptr);
    generationWindow.show();
    app.processEvents();
    if (!generationWindow.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return 1;
    CTPAddDlg add(design);
    CTPAddWindow addWindow(add, nullptr);
    addWindow.show();
    app.processEvents();
    return addWindow.grab().toImage().save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
