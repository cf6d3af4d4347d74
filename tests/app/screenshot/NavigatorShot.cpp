// The manual's picture of the navigator after a DRC run: a small top layer whose pads stand in
// pairs too close, Pad/Pad run over it, the run added to the results and opened down to its errors
// in the Analysis tab, the bar grabbed into a PNG. scripts/make-screenshots runs it on a virtual X
// screen. With a second path the Data tab follows: the same design with its Layers and Apertures
// branches open; with a third the BOM tab, a small bill opened down to one item.
//   navigator_shot <out.png> [<data.png> [<bom.png>]]
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "core/StringTable.h"
#include "navigator/ui/NavigatorView.h"
#include "pxdb/Bom.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    apertures.SetAperture(10, new CApRound(127000));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CLayer* top = design.GetLayer(0);
    top->Type = LT_TOP;
    top->SetLyrName("top.gtl");
    std::vector<tagRUNITEM> run;
    for (int i = 0; i < 6; ++i) {
        // Pairs of 50 mil pads 52 mil apart: a 2 mil gap each.
        for (int x : {0, 132080}) {
            tagRUNITEM pad;
            pad.type = ITEM_FLASH;
            pad.start = pad.end = TPt<int>(i * 762000 + x, 0);
            pad.dcode = 10;
            run.push_back(pad);
        }
    }
    top->AddRun(run.data(), run.size());
    GetDesignEnv().DesignLoaded = 1;
    GetDesignEnv().MacroRunning = 1;  // no questions, no boxes
    CAnalysisSetup setup;
    setup.AddPass("Copper");
    setup.currentPass = 0;
    CAnalysisPass* pass = setup.GetPass(0);
    pass->layers = {0};
    auto* check = dynamic_cast<CDrcCheck*>(pass->FindCheck(32));
    if (!check)
        return 1;
    check->selected = 1;
    check->spacing = 25400;
    if (!RunDesignRuleChecks(setup))
        return 1;
    setup.name = StringId("DRC");
    AddRun(AnalysisResults(), setup);

    CNavigatorWnd navigator(AnalysisResults(), nullptr);
    CNavigatorView view(navigator);
    view.resize(280, 360);
    view.setCurrentIndex(CNavigatorWnd::kTabAnalysis);
    navigator.UpdateAnalysis();
    CNavAnalysisTree& tree = navigator.AnalysisTree();
    tree.ExpandTreeBranch(tree.Roots().front());
    view.AnalysisView().Sync();
    view.show();
    app.processEvents();
    bool ok = view.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    if (ok && argc >= 3) {
        top->SetLyrName("TOP");
        CLayer* silk = design.GetLayer(1);
        silk->Type = LT_SILK_TOP;
        silk->SetLyrName("SILK");
        navigator.Reload();
        CNavDataTree& data = navigator.DataTree();
        data.ExpandBranch(data.RootItem(CNavDataTree::kRootLayers));
        navigator.DataItems().SetExpanded(data.RootItem(CNavDataTree::kRootApertures), true);
        view.setCurrentIndex(CNavigatorWnd::kTabData);
        view.resize(300, 420);
        view.DataView().Sync();
        app.processEvents();
        ok = view.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG");
    }
    if (ok && argc >= 4) {
        const auto S = [](const char* t) { return StringId(t); };
        auto bom = std::make_unique<pxdb::CBom>(S("BOM_demo"));
        bom->SetAssembly(S("demo-assy"));
        bom->SetRevision(S("B"));
        bom->AddStepRef(S("pcb"));
        auto* r = new pxdb::CBomItem(S("RC0805-10K"), S("2"), 2, S("ELECTRICAL"), S("R-10K"), S("Resistor 10k 1%"), 0);
        r->AddRefDes(new pxdb::CBomItemInstance(S("R1"), S("R0805"), true, S("TOP")));
        r->AddRefDes(new pxdb::CBomItemInstance(S("R2"), S("R0805"), false, S("TOP")));
        r->AddCharacteristic(
            new pxdb::CBomItemTextualCharacteristic(S("ELECTRICAL"), S("demo"), S("Value"), S("10k")));
        bom->AddItem(r);
        auto* u = new pxdb::CBomItem(S("LM358"), S("1"), 8, S("ELECTRICAL"), S("U-358"), S("Dual op amp"), 0);
        u->AddRefDes(new pxdb::CBomItemInstance(S("U1"), S("SO8"), true, S("TOP")));
        bom->AddItem(u);
        design.SetBom(std::move(bom));
        navigator.Reload();
        view.setCurrentIndex(CNavigatorWnd::kTabBom);
        view.resize(320, 440);
        view.BomView().Sync();
        if (QTreeWidgetItem* item = view.BomView().ItemAt({4}))
            item->setExpanded(true);
        if (QTreeWidgetItem* ref = view.BomView().ItemAt({4, 6}))
            ref->setExpanded(true);
        view.BomView().resizeColumnToContents(0);
        app.processEvents();
        ok = view.grab().toImage().save(QString::fromLocal8Bit(argv[3]), "PNG");
    }
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
