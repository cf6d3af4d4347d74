// The manual's picture of "External Netlist Comparison" with the default settings, grabbed into a
// PNG. scripts/make-screenshots runs it on a virtual X screen.
//   netlist_compare_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <optional>

#include "apertures/ApertureList.h"
#include "app/NetlistCompareWindow.h"
#include "appsvc/CommandSettings.h"
#include "layers/LayerTable.h"
#include "netlist/external/NetlistCompareDialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagNLCSETTINGS settings;
    CNetlistCompareDialog model(settings, &design, std::nullopt, true);
    CNetlistCompareWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
