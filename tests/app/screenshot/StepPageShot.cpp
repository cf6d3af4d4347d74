// The manual's picture of the footprint window's Step page (stencil mode): the Paste page's library
// of four footprints, a shape set whose shape every pin carries, and a step area made for the
// SOIC-8 with paste and outline clearance and rounded corners, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   step_page_shot <out.png>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/StrokeFont.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/StepPage.h"
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"

namespace {

// Makes a footprint whose pins share one aperture and are named from "1" upward in the order of
// the positions given. The centroid and default outline are set only once the pins are in, and a
// first device named after the footprint is added at the end. The pointer returned lets the caller
// add further devices or read the number.
CFootPrint* AddFootPrint(CFootPrintLibrary& library, const std::string& name, const std::vector<TPt<int>>& at, int pad)
{
    CFootPrint* fp = library.NewFootPrint();
    std::vector<CPin> pins;
    for (size_t i = 0; i < at.size(); ++i) {
        CPin pin;
        pin.location = at[i];
        pin.aperture = pin.placedAperture = pad;
        pin.mountType = PIN_MOUNT_SURFACE;
        pin.name = StringId(std::to_string(i + 1));
        pins.push_back(pin);
    }
    fp->SetPins(std::move(pins));
    fp->Rename(name);
    library.Resort(fp);
    fp->UpdateCentroid();
    fp->SetDefaultOutline();
    fp->NewDevice(name + "-STD", name + "-PN");
    return fp;
}

}  // namespace

// Prepares the library and the step thicknesses, then works the Step page through its model as a
// user would, and only afterwards builds the view and grabs it. The exit code is 2 without an
// output path, and otherwise depends on the save alone.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LoadColorTable();
    LoadStrokeFonts(ApplicationFolder());
    SetDesignLayers(&LayerTableDesignLayers());
    // The design holds this list's address, so the list is declared first and outlives it.
    CApertureList apertures(true);
    SetDesignApertureList(&apertures);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    const int gull = apertures.FindOrAddHidden(CApRectangle(60000, 15000), true, false);
    const int chip = apertures.FindOrAddHidden(CApRectangle(90000, 100000), true, false);
    std::vector<TPt<int>> soic;
    // The first loop gives pins 1 to 4 going down at x = 0 and the second pins 5 to 8 coming back
    // up at x = 540000, so pins 4 and 5 lie opposite each other.
    for (int i = 0; i < 4; ++i)
        soic.emplace_back(0, -i * 127000);
    for (int i = 3; i >= 0; --i)
        soic.emplace_back(540000, -i * 127000);
    CFootPrint* shown = AddFootPrint(library, "SOIC8", soic, gull);
    AddFootPrint(library, "C0805", {{0, 0}, {190000, 0}}, chip);
    AddFootPrint(library, "R0603", {{0, 0}, {150000, 0}}, chip);
    CFootPrint* qfn = AddFootPrint(library, "SOT23", {{0, 0}, {190000, 0}, {95000, 210000}}, gull);
    qfn->NewDevice("SOT23-NPN", "BC847");
    qfn->NewDevice("SOT23-PNP", "BC857");
    auto set = std::make_unique<CStencilShapeSet>(std::string("Production"));
    auto shape = std::make_unique<CStencilShape>();
    shape->name = StringId("Shape_1");
    shape->SetKindDefaults(kShapeRectangle, true, true, true);
    set->shapes.push_back(std::move(shape));
    // The set has moved into the library, so the pins below find it and its shape by the names
    // "Production" and "Shape_1".
    library.shapeSets.push_back(std::move(set));
    AppSettings().PutString("Settings", "Stencil Shape Set:", "Production");
    // Runs over each footprint in the library, so it has to come after the four have been added.
    for (const auto& fp : library.footprints)
        for (int pin = 0; pin < fp->GetPinCount(); ++pin)
            SetFootPrintPinShape(*fp, pin, StringId("Production"), StringId("Shape_1"));
    AppSettings().PutInt("Settings", "FPL Dimension", 0);
    AppSettings().PutInt("Settings", "FPL Annotate", 1);
    // 0.127 mm and 0.1524 mm. They are in the design before the window model is built, as the page
    // picks a thickness further down.
    design.stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
    CFootPrintLibraryWindow model(design, kStepPage);
    model.SetInitialFootPrint(shown->number);
    model.Open();
    model.Preview().Rebuild(true);
    // Without a Step page the whole block is skipped and the picture is still taken, with no area
    // made here.
    if (CStepPage* page = model.StepPage()) {
        // The C0805 has an area already; the SOIC-8 gets one with rounded corners.
        if (page->SelectFootPrintById(model.Working().FindFootPrintByName("C0805")->number)) {
            // The preview is rebuilt for the newly selected footprint before Apply is called on
            // it.
            model.Preview().Rebuild(true);
            page->Apply();
        }
        // The lookup result is used without a null check, so this name has to stay the same as the
        // one given to AddFootPrint.
        page->SelectFootPrintById(model.Working().FindFootPrintByName("SOIC8")->number);
        model.Preview().Rebuild(true);
        page->EditValue(kStepOptPaste, "0.05");
        // The rounding option is switched on before its value is entered.
        page->CheckOption(kStepOptRound, true);
        page->EditValue(kStepOptRound, "0.03");
        page->SelectThickness(1);
        // The result is kept until the preview has been rebuilt. A failure is only reported on
        // stderr; it neither stops the picture nor changes the exit code.
        const bool made = page->Apply();
        model.Preview().Rebuild(true);
        if (!made)
            std::fprintf(stderr, "step_page_shot: no step area was made\n");
    }
    CFootPrintLibraryWindowView window(model, nullptr);
    window.resize(980, 600);
    window.Follow();
    window.show();
    // Handles the pending show and paint events, since exec() is never called.
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    // The view goes out of sight before its model is cancelled and closed. The global table
    // pointer is cleared last, while the design still exists.
    window.hide();
    model.Cancel(false);
    model.Close();
    SetCurrentLayerTable(nullptr);
    return saved ? 0 : 1;
}
