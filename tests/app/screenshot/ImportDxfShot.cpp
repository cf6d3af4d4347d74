// The manual's picture of the "Import DXF" window: the KiCad outline plot of tests/data scanned,
// its layer dropped on the first design layer, grabbed into a PNG. scripts/make-screenshots runs
// it on a virtual X screen.
//   import_dxf_shot <drawing.dxf> <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/ImportDxfWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "io/dxf/read/ImportDxfDialog.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    SetColorTable(&ProgramColorTablePort());
    LoadColorTable();
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    design.AssignDefaultColors(0);
    SetCurrentLayerTable(&design);
    GetDesignEnv().DesignLoaded = 1;
    tagDXFIMPORT settings;
    settings.FileName = argv[1];
    bool ok = false;
    {
        CImportDXFDialog model(settings, {design.GetCount(), 0, 0}, true);
        model.Open();
        CImportDxfWindow window(model, &design, nullptr);
        if (model.WorkingMap().Count() > 0)
            window.DropSourceRow(model.WorkingMap().Count() - 1, {0, -1});
        window.resize(760, 620);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG");
        model.Cancel();
    }
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
