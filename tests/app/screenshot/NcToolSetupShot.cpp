// The manual's picture of the "NC Tool Setup" window over a small table of drills and a rout
// tool, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   nc_tool_setup_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/NcToolSetupWindow.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "nc/tools/NCToolTable.h"
#include "shell/NcToolSetup.h"

// Fills one tool table with four drills and a mill tool, adds a second table without tools, and
// saves a grab of the setup window opened on the first. The tool library port is set before the
// design exists and cleared once the picture is taken. The exit code is 2 without a path, 1 if
// saving fails and 0 otherwise.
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
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    env.Units = 0;
    env.Precision = 4;
    CNCToolTable* tools = design.NewNCToolTable("Board Drills", 0);
    const struct {
        int number, type, size, usage;
        const char* legend;
    } rows[] = {{1, NC_TOOL_DRILL, 254000, NC_USAGE_PLATED, "A"},
                {2, NC_TOOL_DRILL, 381000, NC_USAGE_PLATED, "B"},
                {3, NC_TOOL_DRILL, 812800, NC_USAGE_PLATED, "C"},
                {4, NC_TOOL_DRILL, 3175000, NC_USAGE_NONPLATED, "D"},
                {5, NC_TOOL_MILL, 2000000, NC_USAGE_BOTH, "E"}};
    for (const auto& r : rows) {
        CNCTool* t = tools->AddSimpleTool(r.number, r.type, r.size, r.usage, 0);
        t->SetLegend(r.legend);
        t->exportOrder = r.number;
        // Follows the tool number, so the rows get five different values: tool 1 gets 11 and tool
        // 5 gets 15.
        t->color = 10 + r.number;
    }
    design.NewNCToolTable("Rout", 0);
    CNCToolTblDlg model(design, tools, 3);
    model.Init();
    CNCToolSetupWindow window(model, nullptr);
    window.resize(960, 380);
    window.show();
    // Handles the events queued by the resize and show, so the grab sees the window laid out.
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    // Both globals were given addresses of locals of main, which end with it.
    SetCurrentLayerTable(nullptr);
    SetNcTools(nullptr);
    return ok ? 0 : 1;
}
