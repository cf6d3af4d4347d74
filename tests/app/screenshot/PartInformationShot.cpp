// The manual's picture of "Part Information" for a two-pin chip found on its pads, the device
// list open to the footprint's device, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   part_information_shot <out.png>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartInfoDialog.h"
#include "assembly/identify/ui/PartInfoWindow.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

// Places two rectangular pads on the top layer, describes the same two pins in a footprint with
// one device, and saves a grab of the part window opened on them. The pins, the flashes on the
// layer and the pad pointers are made in one loop, so all three share one order. The exit code is
// 2 without a path, 1 if saving fails and 0 on success.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    constexpr int kPad = 11;
    CApertureList apertures(false);
    apertures.SetShape(kPad, ApShapeRectangle, 60000, 70000, 0, 0);
    SetDesignLayers(&LayerTableDesignLayers());
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CPartGeometryProvider geometry;
    SetPartGeometry(&geometry);
    SetPartCatalog(&FootPrintCatalog());
    design.GetLayer(0)->Type = LT_TOP;
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    auto fp = std::make_unique<CFootPrint>(&library);
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    std::vector<CDbFlash*> pads;
    for (size_t i = 0; i < 2; ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        // Pin 1 sits at x = -80000 and pin 2 at 80000, so the pads are 160000 apart, centred on
        // the footprint's origin.
        pins[i].location = TPt<int>(i == 0 ? -80000 : 80000, 0);
        pins[i].aperture = pins[i].placedAperture = kPad;
        design.GetLayer(0)->AddFlash(pins[i].location, kPad, 0, 0, 0, false);
        // Relies on the layer being empty before the loop: flash i then lies in slot i, and the
        // cast holds because only flashes were added.
        pads.push_back(static_cast<CDbFlash*>(design.GetLayer(0)->GetSlot(static_cast<int64_t>(i))->item));
    }
    fp->SetPins(std::move(pins));
    // The library takes over the footprint and fp is empty afterwards, so the code goes on with
    // the returned pointer.
    CFootPrint* chip = library.AddFootPrint(std::move(fp));
    CDevice* device = chip->NewDevice("RES_10K", "RC0603-10K", "R");
    int code = 1;
    {
        CPartInfoDlg model(design, *chip, device, pads, 0, "R1", true, true, 2540);
        CPartInfoWindow window(model, nullptr);
        window.show();
        app.processEvents();
        code = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    }
    // The inner block has ended, so the window and model are gone before the ports they may use
    // are cleared.
    SetPartCatalog(nullptr);
    SetPartGeometry(nullptr);
    SetCurrentLayerTable(nullptr);
    SetDesignLayers(nullptr);
    return code;
}
