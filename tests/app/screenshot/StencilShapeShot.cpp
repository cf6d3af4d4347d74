// The manual's pictures of "New Stencil Shape" (a Home Plate with its preview) and of "Stencil
// Step Thickness Setup" (three thicknesses), grabbed into PNGs. scripts/make-screenshots runs it
// on a virtual X screen.
//   stencil_shape_shot <new-stencil-shape.png> <step-thickness-setup.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <clocale>
#include <memory>
#include <vector>

#include "app/NewStencilShapeWindow.h"
#include "app/StepDialogWindows.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/DesignLayers.h"
#include "stencil/NewStencilShapeDialog.h"
#include "stencil/StencilFile.h"
#include "stencil/steps/StepDialogs.h"

// Sets up one empty design and grabs two windows over it in turn, each in its own block so that
// the first window and its model are gone before the second is built. Returns 2 when either path
// is missing and 1 if either picture fails to save.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // On Unix, QApplication takes up the user's locale, so this has to follow it. Otherwise C
    // number formatting and parsing could use a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 3)
        return 2;
    // green and red by name, as the program's colour table gives them
    LoadColorTable();
    SetColorTable(&ProgramColorTablePort());
    GetDesignEnv().BkColor = ColorIndexFromName("black");
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    apertures.AddMissingIntrinsics();
    apertures.InitDCodeZero();
    SetDesignApertureList(&apertures);
    auto design = std::make_unique<CLayerTable>(&apertures);
    design->Reset(0);
    design->InitAllLayers(false);
    SetCurrentLayerTable(design.get());
    GetDesignEnv().DesignLoaded = 1;
    bool saved = true;
    {
        CStencilFile file;
        CStencilShape shape;
        // The kind's defaults go in first, so the two modifiers set below are the values that
        // stay.
        shape.SetKindDefaults(kShapeHomePlate, true, true, true);
        shape.name = StringId("HomePlate90");
        shape.Mod(kModHeight).method = kModPercent;
        shape.Mod(kModHeight).percent = -10.0;
        shape.Mod(kModWidth).method = kModPercent;
        shape.Mod(kModWidth).percent = -10.0;
        CNewStencilShapeDialog model(shape, 0, false, file);
        CNewStencilShapeWindow window(model, nullptr);
        window.resize(760, 520);
        window.show();
        app.processEvents();
        // The save stands to the left of &&, so it runs whatever the earlier result, and one
        // failure still makes the final result false.
        saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") && saved;
    }
    {
        // These are 0.1016, 0.127 and 0.1524 mm, that is 4, 5 and 6 mil.
        design->stepThicknesses = {NewStepThickness(10160), NewStepThickness(12700), NewStepThickness(15240)};
        // A copy of the design's thicknesses, handed to the table beside the design itself.
        std::vector<CST_Data> list = design->stepThicknesses;
        CStepThicknessTable model(*design, list);
        CStepThicknessWindow window(model, nullptr);
        window.resize(520, 300);
        window.show();
        app.processEvents();
        saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG") && saved;
    }
    // The global pointers are cleared around the design's release: the current table before it is
    // freed, the aperture list before that local goes out of scope.
    SetCurrentLayerTable(nullptr);
    design.reset();
    SetDesignApertureList(nullptr);
    return saved ? 0 : 1;
}
