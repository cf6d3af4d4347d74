// The manual's picture of "Teardrops" at its default settings, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   teardrops_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/TeardropWindow.h"
#include "appsvc/Env.h"
#include "fab/tools/TeardropDialog.h"
#include "layers/LayerTable.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagTEARDROP settings;
    settings.Reset();
    settings.ReportFile = "/boards/demo/teardrop.rep";
    CTearDropDialog model(settings, design);
    model.Open();
    CTeardropWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
