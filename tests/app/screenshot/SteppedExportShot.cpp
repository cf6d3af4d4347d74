// The manual's picture of "Export Stencil Gerber Files": a board with both paste layers, two step
// thicknesses on the top one with their outlines, cut apart, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   stepped_export_shot <export-stencil-gerber-files.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "app/SteppedStencilExportWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "stencil/steps/SteppedStencilWriter.h"

// Draws two step areas on the top paste layer, fills in the export settings from that design and
// shows them in the export window. Returns 2 without an output path, and 1 if an outline can't be
// added or the PNG can't be saved.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2)
        return 2;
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
    CLayer* top = design->GetLayer(0);
    top->Type = LT_PASTE_TOP;
    top->SetLyrName("Paste Top");
    CLayer* bottom = design->GetLayer(1);
    bottom->Type = LT_PASTE_BOT;
    bottom->SetLyrName("Paste Bottom");
    // 0.1016 mm and 0.1524 mm, or 4 and 6 mil. The loop below draws one area for each.
    design->stepThicknesses = {NewStepThickness(10160), NewStepThickness(15240)};
    // A round pen 2540 units, or 1 mil, across, used to stroke the outlines.
    const int pen = apertures.FindOrAddRound(2540, true);
    int x = 0;
    // Each thickness gets a filled area and, 5000 units outside it, a stroked outline; both carry
    // the step's Id, which ties them together. The areas span x 0 to 200000 and 300000 to 500000,
    // so the outlines end at 205000 and start again at 295000 without touching.
    for (const CST_Data& step : design->stepThicknesses) {
        CDbPoly area(x, 0, x + 200000, 150000);
        area.SetRaster(true);
        area.SetStepIndex(step.Id);
        top->AddItem(&area, 0, false, false);
        CDbPoly outline(x - 5000, -5000, x + 205000, 155000);
        outline.SetStepIndex(step.Id);
        outline.SetRaster(false);  // a stroked outline
        outline.SetStepField(0);
        outline.SetDCode(pen);
        if (!top->AddItem(&outline, 0, false, false))
            return 1;
        x += 300000;
    }
    // The cut option and the file names are put into the design's settings before these are
    // copied, so the copy given to the window has both.
    design->stepExport.SeparateCut = 1;
    FillStepExportNames(design->stepExport, *design, "/home/cam/jobs/demo/board.prdx");
    CStepExportSettings settings = design->stepExport;
    // The window works with this copy, the settings and the folder, all declared outside the block
    // so that they outlive it.
    std::vector<CST_Data> steps = design->stepThicknesses;
    std::string folder = "/home/cam/jobs/demo/stencil";
    bool saved = false;
    {
        CSteppedStencilExportWindow window(*design, settings, steps, folder, nullptr);
        window.resize(720, 700);
        window.show();
        app.processEvents();
        saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    // Taken down in order of dependence: the current table pointer, then the design, then the
    // aperture list the design was built on.
    SetCurrentLayerTable(nullptr);
    design.reset();
    SetDesignApertureList(nullptr);
    return saved ? 0 : 1;
}
