// The manual's picture of the "Create Border" window over a small design whose top layer holds a
// board outline, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   create_border_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/CreateBorderWindow.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "panel/tooling/CreateBorder.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    apertures.DefineGerberAperture("ADD10C,0.010", true, true);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    for (int i = 0; i < design.GetCount(); ++i)
        design.GetLayer(i)->Type = i == 0 ? LT_TOP : LT_UNDEFINED;
    CDbPoly outline(0, 0, 10000000, 8000000);  // the layer adds a copy
    outline.SetDCode(10);
    outline.SetRaster(false);
    design.GetLayer(0)->AddItem(&outline, 0, false, false);
    design.GetLayer(0)->GetExtents(true);
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    env.CurrentDcode = 10;
    CCreateBorderDlg model(design);
    CCreateBorderWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    SetDesignLayers(nullptr);
    return ok ? 0 : 1;
}
