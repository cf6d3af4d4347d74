// The manual's picture of "Panel Report": a 12 x 10 inch panel with two images, the first
// expanded into its four placements (one of them turned), grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   panel_report_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include <memory>

#include "apertures/ApertureList.h"
#include "app/PanelReportWindow.h"
#include "appsvc/Env.h"
#include "geom/Polygon.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelImageReport.h"

namespace {

constexpr int kShotInch = 2540000;

void AddShotImage(CLayerTable& design, CPanelData& panel, const char* file, int w, int h,
                  const std::vector<tagImageLoc>& at)
{
    auto* block = new CPanelBlock(&design);
    design.RegisterBlock(block);
    block->GetImage().Extents = TRct<int>(-w / 2, -h / 2, w / 2, h / 2);
    auto image = std::make_unique<CPanelImage>();
    image->FileName = file;
    image->Block = block;
    image->Extents = block->GetImage().Extents;
    image->Layout.Type = LAYOUT_MANUAL;
    image->Layout.Locations = at;
    panel.images->push_back(std::move(image));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    GetDesignEnv().DesignName = "/home/user/boards/arena_panel.prdx";
    CPanelData panel;
    panel.sizeX = 12 * kShotInch;
    panel.sizeY = 10 * kShotInch;
    const int i = kShotInch;
    AddShotImage(design, panel, "/home/user/boards/arena_top.prdx", 4 * i, 3 * i,
                 {{3 * i, 5 * i / 2, 0, false, false}, {9 * i, 5 * i / 2, 0, false, false},
                  {3 * i, 13 * i / 2, 0, false, false}, {9 * i, 13 * i / 2, 0, false, true}});
    AddShotImage(design, panel, "/home/user/boards/sensor.prdx", 2 * i, i, {{6 * i, 9 * i, 90000, false, false}});
    bool ok = false;
    {
        CPanelReportDlg model(design, panel);
        model.Open();
        model.ClickRow(0);
        CPanelReportWindow window(model, nullptr);
        window.resize(1000, 300);
        window.show();
        app.processEvents();
        // Wide enough for the six decimals of the picture's units.
        for (int c = 0; c < CPanelReportDlg::kColumns; ++c)
            window.List().resizeColumnToContents(c);
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    panel.images.reset();
    return ok ? 0 : 1;
}
