// The manual's pictures of "Advanced Panelization" and "Promote Image Data to Panel": a panel of
// two images, one of them checked with its Top layer. scripts/make-screenshots runs it on a
// virtual X screen.
//   advanced_panel_shot <setup.png> <promote.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "app/AdvancedPanelWindows.h"
#include "app/PanelSetupWindow.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PromoteImageData.h"

// Returns 2 when fewer than two output paths are given, 1 when either picture could not be saved
// and 0 when both were. The two dialogs work on separate copies of the panel data, so nothing
// clicked in one shows in the other.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    LoadColorTable();
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const int types[] = {LT_TOP, LT_SILK_TOP, LT_MASK_TOP, LT_BOTTOM, LT_NC};
    const char* names[] = {"Top", "Silk Top", "Mask Top", "Bottom", "Drill"};
    for (int i = 0; i < 5; ++i) {
        design.GetLayer(i)->Type = types[i];
        design.GetLayer(i)->SetLyrName(names[i]);
        design.GetLayer(i)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
    }
    // Raised before use, so the images sit at x 5080000 and 10160000, both at y 5080000.
    int x = 0;
    for (const char* file : {"/boards/controller.prdx", "/boards/sensor.prdx"}) {
        auto* block = new CPanelBlock(&design);
        block->GetImage().FileName = file;
        design.RegisterBlock(block);
        // Image layers 0 to 3 map to the design layers of the same index; Drill, index 4, is in
        // neither image.
        for (int n = 0; n < 4; ++n) {
            CImageLyr l;
            l.number = n;
            l.type = types[n];
            block->GetImage().LayerMap.Add(l);
            block->GetImage().LayerMap.MapLayer(&design, n, n);
        }
        x += 5080000;
        design.AddInstance(block, CTransform(TPt<int>(x, 5080000), 0), TPt<int>(x, 5080000));
    }
    SetPanelData(design, std::make_unique<CPanelData>(&design));
    GetPanelData(design)->layerSets->AppendNew().SetName("Top thieving");

    // Loaded only after the "Top thieving" set was appended, since the setup window shows this
    // copy and not the design's own data.
    CPanelData working;
    working.LoadFrom(*GetPanelData(design), design);
    CPanelSetupDlg setup(working, design);
    setup.OnInitDialog();
    CPanelSetupWindow setupWindow(setup, nullptr);
    setupWindow.show();
    app.processEvents();
    // The idle step is run by hand between two rounds of event handling, so that what it changes
    // can be painted before the grab.
    setup.OnIdle();
    app.processEvents();
    bool saved = setupWindow.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");

    std::unique_ptr<CPanelData> copy = MakePanelWorkingCopy(design);
    CPromoteImageDataDlg promote(*copy, design);
    promote.ClickImage(0);
    promote.ClickLayer(0);
    promote.ClickLayer(3);
    CPromoteImageDataWindow promoteWindow(promote, nullptr);
    promoteWindow.show();
    app.processEvents();
    // The save stands left of && on purpose: with saved first, a failed first picture would
    // short-circuit and the second would never be written.
    saved = promoteWindow.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG") && saved;
    design.DeleteAllBlocks(0);
    SetDesignLayers(nullptr);
    return saved ? 0 : 1;
}
