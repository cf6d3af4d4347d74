// The manual's picture of the "Add Hole Chart" window: an NC layer of four tools (two of them
// non-plated) on a design with a drawing layer, the window grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   hole_chart_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/HoleChartWindow.h"
#include "appsvc/Env.h"
#include "appsvc/StrokeFont.h"
#include "docgraphics/HoleChart.h"
#include "docgraphics/HoleChartDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"
#include "shell/Ports.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    InstallProgramPorts();
    LoadStrokeFonts(ApplicationFolder());
    CLayerTable& design = *GetMainLayerTable();
    design.Reset(0);
    design.InitAllLayers(false);
    for (int n = 0; n < design.GetCount(); ++n)
        if (CLayer* l = design.GetLayer(n); l && l->ID == 0)
            l->ID = GetEnvironment().NextUniqueId(false);
    CLayer& drill = *design.GetLayer(0);
    drill.SetType(LT_NC, false);
    drill.SetLyrName("arena_top_12-12-PTH.drl");
    design.GetLayer(1)->SetType(LT_DRAWING, false);
    design.GetLayer(1)->SetLyrName("Fab drawing");
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    const struct {
        int tool, size, hits, plating;
    } tools[] = {{1, 20320, 212, 1}, {2, 76200, 48, 1}, {3, 101600, 12, 1}, {4, 317500, 4, 0}};
    for (const auto& t : tools) {
        drill.GetNCToolTable()->AddSimpleTool(t.tool, NC_TOOL_DRILL, t.size, NC_USAGE_BOTH, 0);
        for (int h = 0; h < t.hits; ++h)
            drill.AddDrill({h * 100000, t.tool * 500000}, t.tool, t.plating, 0, 0, 0, false);
    }
    CHoleChart chart;
    chart.title = "Drill Chart";
    CHoleChartDialog model(design, chart, false);
    model.cells[3][static_cast<std::size_t>(model.FindColumnOfType(HCC_REMARKS))] = "Mounting";
    CHoleChartWindow window(model, nullptr);
    window.resize(760, 520);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
