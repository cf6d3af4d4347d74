// The manual's picture of the "Aperture Report" window: a small design whose octagon is drawn and
// whose D20 is undefined, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   aperture_report_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/ApReportWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/ApReport.h"
#include "io/convert/ApUseReport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"

namespace {

// As the composition root's: the report in its dialog form.
class CShotUseReportWriter final : public IApUseReportWriter {
public:
    // Takes the apertures from the design but the environment from the global one, so the latter
    // must be filled in before a report is asked for. The path is handed on for the callee to set,
    // and its return value is passed back unchanged.
    int WriteUseReport(CLayerTable& design, std::string& path) override
    {
        return WriteApertureUseReport(design, *design.GetApertureList(), GetDesignEnv(), &path, false);
    }
};

}  // namespace

// Returns 2 without an output path, 1 when the picture could not be saved, 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    SetColorTable(&ProgramColorTablePort());
    LoadColorTable();
    CShotUseReportWriter writer;
    // Registered by address, so the writer has to stay alive until it is unregistered at the end
    // of main.
    SetApUseReportWriter(&writer);
    CApertureList apertures(false);
    apertures.SetAperture(10, new CApRound(152400));
    apertures.SetAperture(11, new CApRectangle(1524000, 762000));
    apertures.SetAperture(12, new CApOctagon(1016000, 1016000, 0));
    apertures.SetAperture(13, new CApDonut(1778000, 762000, ApShapeRound));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.GetLayer(0)->Type = LT_TOP;
    design.GetLayer(0)->SetLyrName("arena_top_12-12-F_Cu.gtl");
    CLayer* top = design.GetLayer(0);
    for (int i = 0; i < 40; ++i)
        top->AddDraw(TPt<int>(0, i * 254000), TPt<int>(2540000, i * 254000), 10, 0, 0, 0, false);
    for (int i = 0; i < 12; ++i)
        top->AddFlash(TPt<int>(i * 2540000, 0), 11, 0, 0, 0, false);
    for (int i = 0; i < 3; ++i)
        top->AddFlash(TPt<int>(i * 2540000, 2540000), 12, 0, 0, 0, false);
    // D12 now has three flashes and one draw, the mixed use that a pad shape such as the octagon
    // would not normally have.
    top->AddDraw(TPt<int>(0, 5080000), TPt<int>(2540000, 5080000), 12, 0, 0, 0, false);
    top->AddFlash(TPt<int>(0, 7620000), 13, 0, 0, 0, false);
    // Only D10 to D13 were set in the list above, so this flash refers to a code with no aperture
    // behind it.
    top->AddFlash(TPt<int>(0, 10160000), 20, 0, 0, 0, false);
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    GetDesignEnv().DesignName = "/home/user/boards/arena_top.prdx";
    bool ok = false;
    {
        CApReportModel model(design);
        // Run once the layers, the current table and the environment are complete, and before the
        // window is built on the model.
        model.Generate();
        CApReportWindow window(model, nullptr);
        window.resize(620, 300);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    SetCurrentLayerTable(nullptr);
    // Both globals point at locals of main, so they are cleared before those go out of scope.
    SetApUseReportWriter(nullptr);
    return ok ? 0 : 1;
}
