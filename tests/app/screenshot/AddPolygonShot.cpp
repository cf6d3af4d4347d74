// The manual's picture of the "Add Polygon" window: the dialog over a small design's settings,
// grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   add_polygon_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/AddPolygonWindow.h"
#include "appsvc/Env.h"
#include "commands/add/AddPolygonDialog.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    apertures.SetAperture(10, new CApRound(25400));
    apertures.SetAperture(11, new CApRound(12700));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    env.Units = 0;
    env.Precision = 4;
    env.CurrentDcode = 10;
    tagAP_POUR settings;
    settings.FillType = 1;
    settings.VectorPattern = 2;
    settings.Hatch[1].Dcode = 11;
    CAddPolygonDlg model(settings);
    CAddPolygonWindow window(model, settings, nullptr);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
