// The manual's picture of "Stencil Quick Convert" for a 20 x 50 mil rectangle pad, the opening
// 10 per cent smaller each way and split by window-pane gaps, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   quick_convert_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <clocale>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "stencil/dialogs/QuickConvertDlg.h"
#include "stencil/dialogs/ui/QuickConvertWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2)
        return 2;
    constexpr int kMil = 2540;
    // green and red by name, as the program's colour table gives them
    LoadColorTable();
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    apertures.AddMissingIntrinsics();
    apertures.InitDCodeZero();
    SetDesignApertureList(&apertures);
    auto design = std::make_unique<CLayerTable>(&apertures);
    design->Reset(0);
    design->InitAllLayers(false);
    CLayer* paste = design->GetLayer(0);
    const int pad = apertures.FindOrAddShape(ApShapeRectangle, 20 * kMil, 50 * kMil, 0, 0, true);
    if (!paste->AddFlash(TPt<int>(0, 0), pad, 0, 0, 0, false))
        return 1;
    CQuickConvertDlg model(*design, *paste->GetLastItem());
    model.Open();
    model.SetSizeMode(CQuickConvertDlg::kRowHeight, kModPercent);
    model.SetRowText(CQuickConvertDlg::kRowHeight, "-10");
    model.SetSizeMode(CQuickConvertDlg::kRowWidth, kModPercent);
    model.SetRowText(CQuickConvertDlg::kRowWidth, "-10");
    model.SetWindowPane(true);
    model.SetSizeMode(CQuickConvertDlg::kRowGap, kModPercent);
    model.SetRowText(CQuickConvertDlg::kRowGap, "15");
    bool saved = false;
    {
        CQuickConvertWindow window(model, nullptr);
        window.resize(720, 460);
        window.show();
        app.processEvents();
        saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    model.Cancel();
    design.reset();
    SetDesignApertureList(nullptr);
    return saved ? 0 : 1;
}
