// The manual's picture of "Part Identification (Package Definitions)" for a design whose copper
// layers are typed Top and Bottom, the shipped package definitions read, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   part_id_package_shot <out.png>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/ui/PartIdWindow.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(false);
    apertures.SetShape(10, 1, 10000, 10000, 0, 0);
    auto design = std::make_unique<CLayerTable>(&apertures);
    design->Reset(0);
    design->InitAllLayers(false);
    SetCurrentLayerTable(design.get());
    const int types[] = {LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT, LT_SILK_TOP, LT_SILK_BOT};
    for (int i = 0; i < 6; ++i) {
        design->GetLayer(i)->Type = types[i];
        design->GetLayer(i)->AddFlash(TPt<int>(1000, 1000), 10, 0, 0, 0, false);
    }
    PackageDefinitionSet set;
    ReadPackageDefinitionFile(set, PackageDefinitionFilePath());
    CPartIdDialogModel model(PartIdMode::Package, *design, &set.lines);
    model.Open();
    model.noPrompts = true;
    CPartIdWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    return saved ? 0 : 1;
}
