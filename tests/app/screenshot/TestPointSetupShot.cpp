// The manual's pictures of "Test Setup" and "Test Point Generation" over a small design with
// Top, Bottom and a top mask, grabbed into PNGs. scripts/make-screenshots runs it on a virtual
// X screen.
//   test_point_setup_shot <setup.png> <generation.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/TestPointSetupWindows.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/testpoints/TestPointDialogs.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.GetLayer(0)->Type = LT_TOP;
    design.GetLayer(1)->Type = LT_BOTTOM;
    design.GetLayer(2)->Type = LT_MASK_TOP;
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
    return generationWindow.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
