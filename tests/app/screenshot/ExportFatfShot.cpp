// The manual's picture of the "Export FATF" window: a board's output file, 62.5 mil thickness, the
// drill layer and the test points from the solder mask, grabbed into a PNG. scripts/make-screenshots
// runs it on a virtual X screen.
//   export_fatf_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/ExportFatfWindow.h"
#include "apertures/ApertureList.h"
#include "io/fatf/FatfExportDialog.h"
#include "io/fatf/FatfSettings.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const int types[] = {LT_TOP, LT_BOTTOM, LT_MASK_TOP, LT_MASK_BOT, LT_NC};
    for (int i = 0; i < 5; ++i)
        design.GetLayer(i)->Type = types[i];
    tagFATFOPTIONS options;
    options.fileName = "/home/cam/jobs/minnowboard/board.fatf";
    options.thickness = 158750;
    options.units = 1;
    options.fiducials = true;
    CExportFatfDialog model(design, options);
    CExportFatfWindow window(model, nullptr);
    window.resize(460, 420);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
