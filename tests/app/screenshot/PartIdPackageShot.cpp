// The manual's pictures of "Part Identification (Package Definitions)" for a design whose copper
// layers are typed Top and Bottom, the shipped package definitions read, and, with "library", of
// "Part Identification (Footprint Library)" with "Generate Paste" on, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   part_id_package_shot <out.png> [library]
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstring>

#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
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
    const bool library = argc > 2 && std::strcmp(argv[2], "library") == 0;
    const int types[] = {LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT, LT_SILK_TOP, LT_SILK_BOT};
    for (int i = 0; i < 6; ++i) {
        if (library && (types[i] == LT_PASTE_TOP || types[i] == LT_PASTE_BOT))
            continue;  // no paste layers yet: the run makes them
        design->GetLayer(i)->Type = types[i];
        design->GetLayer(i)->AddFlash(TPt<int>(1000, 1000), 10, 0, 0, 0, false);
    }
    PackageDefinitionSet set;
    ReadPackageDefinitionFile(set, PackageDefinitionFilePath());
    if (library)
        GetFootPrintLibrary(*design).NewFootPrint()->name = "SOT23";
    CPartIdDialogModel model(library ? PartIdMode::Library : PartIdMode::Package, *design, library ? nullptr : &set.lines);
    model.Open();
    model.noPrompts = true;
    if (library)
        model.SetGeneratePaste(true);
    CPartIdWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    return saved ? 0 : 1;
}
