// The manual's picture of "Composite To Layer" over a design with one mixed-polarity layer,
// grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   composite_to_layer_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/DePolarizeWindow.h"
#include "fab/DePolarizeDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const int dot = apertures.FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
    CLayer& layer = *design.GetLayer(1);
    layer.SetLyrName("gnd_plane");
    layer.AddFlash(TPt<int>(0, 0), dot, 0, 0, 0, false);
    layer.AddFlash(TPt<int>(0, 0), dot, IF_CLEAR, 0, 0, false);
    CDePolarizeDlg model(design);
    CDePolarizeWindow window(model, design, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
