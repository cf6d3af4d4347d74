// The manual's picture of the "Find Embedded Passives" window: a board whose fourth layer is a
// "Passive Sub" resistor layer over the top copper, grabbed into a PNG. scripts/make-screenshots
// runs it on a virtual X screen.
//   find_passives_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "analysis/passives/PassiveFindDialog.h"
#include "apertures/ApertureList.h"
#include "app/FindPassivesWindow.h"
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
    CLayer* top = design.GetLayer(0);
    top->Type = LT_TOP;
    top->SetLyrName("Top");
    CLayer* resistors = design.GetLayer(3);
    resistors->SetType(LT_PASSIVE_SUB, false);
    resistors->SetLyrName("Resistors");
    resistors->SetPassiveCondLayerFrom(*top);
    resistors->SetPassiveMatConst(250.0);
    CEPFindDlgModel model(design);
    model.Open();
    CFindPassivesWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
