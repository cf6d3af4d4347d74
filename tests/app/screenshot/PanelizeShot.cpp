// The manual's picture of "Panelize" (dialog 310): a virtual panel of 2 columns and 3 rows with
// automatic venting, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   panelize_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "app/PanelizeWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "panel/PanelizeDialog.h"
#include "panel/VirtualPanels.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    constexpr int kInch = 2540000;
    CApertureList apertures(false);
    apertures.SetShape(10, ApShapeRound, kInch / 20, kInch / 20, 0, -1);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const int n = FindOrAddVirtualPanel(design, 2, 3, 4 * kInch, 3 * kInch, true);
    AddLayerToVirtualPanel(design, n, 0);
    tagPANEL& p = GetDesignEnv().Panels[static_cast<std::size_t>(n)];
    p.InUse = 1;
    p.Options = 0x2;
    p.VentToImage = kInch / 4;
    p.VentSpacingX = p.VentSpacingY = kInch / 5;
    p.VentDcode = 10;
    p.VentLayer = 0;
    CPanelizeDlg model(design, n);
    CPanelizeWindow window(design, model, nullptr);
    window.show();
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    model.OnCancel();
    return saved ? 0 : 1;
}
