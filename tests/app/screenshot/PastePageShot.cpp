// The manual's picture of the footprint window's Paste page (stencil mode): a design library of
// four footprints, one with three devices, a shape set whose shape the SOIC-8 carries on all but
// two pins, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   paste_page_shot <out.png>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/StrokeFont.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"

namespace {

// Builds one footprint from its pin positions, with the same aperture on each pin. The pins go in
// before the centroid and outline are worked out, and the library is re-sorted after the rename
// because the name has changed. One device is added as well, so each footprint starts with "-STD".
CFootPrint* AddFootPrint(CFootPrintLibrary& library, const std::string& name, const std::vector<TPt<int>>& at, int pad)
{
    CFootPrint* fp = library.NewFootPrint();
    std::vector<CPin> pins;
    for (size_t i = 0; i < at.size(); ++i) {
        CPin pin;
        pin.location = at[i];
        pin.aperture = pin.placedAperture = pad;
        pin.mountType = PIN_MOUNT_SURFACE;
        // Pin names count from 1 while indexes count from 0, so index 6 is the pin named "7".
        pin.name = StringId(std::to_string(i + 1));
        pins.push_back(pin);
    }
    fp->SetPins(std::move(pins));
    fp->Rename(name);
    library.Resort(fp);
    fp->UpdateCentroid();
    fp->SetDefaultOutline();
    fp->NewDevice(name + "-STD", name + "-PN");
    return fp;
}

}  // namespace

// Fills a design's footprint library first, then opens the model on the Paste page and grabs its
// view. Returns 2 without an output path, 1 when the PNG can't be saved and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LoadColorTable();
    LoadStrokeFonts(ApplicationFolder());
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    SetDesignApertureList(&apertures);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    // A pad 0.6 mm by 0.15 mm, given in units of 1/100000 mm; the chip pad below is 0.9 mm by 1.0
    // mm.
    const int gull = apertures.FindOrAddHidden(CApRectangle(60000, 15000), true, false);
    const int chip = apertures.FindOrAddHidden(CApRectangle(90000, 100000), true, false);
    std::vector<TPt<int>> soic;
    // Pins run down the left column at 1.27 mm pitch and back up the right one. Pin 4 is at (0,
    // -381000), pin 5 faces it at (540000, -381000), and pin 8 ends level with pin 1.
    for (int i = 0; i < 4; ++i)
        soic.emplace_back(0, -i * 127000);
    for (int i = 3; i >= 0; --i)
        soic.emplace_back(540000, -i * 127000);
    CFootPrint* shown = AddFootPrint(library, "SOIC8", soic, gull);
    AddFootPrint(library, "C0805", {{0, 0}, {190000, 0}}, chip);
    AddFootPrint(library, "R0603", {{0, 0}, {150000, 0}}, chip);
    CFootPrint* qfn = AddFootPrint(library, "SOT23", {{0, 0}, {190000, 0}, {95000, 210000}}, gull);
    // Together with the "SOT23-STD" made by AddFootPrint, these two give the footprint its three
    // devices.
    qfn->NewDevice("SOT23-NPN", "BC847");
    qfn->NewDevice("SOT23-PNP", "BC857");
    auto set = std::make_unique<CStencilShapeSet>(std::string("Production"));
    auto shape = std::make_unique<CStencilShape>();
    shape->name = StringId("Shape_1");
    shape->SetKindDefaults(kShapeRectangle, true, true, true);
    // The set takes over the shape and the library then takes over the set, so neither local
    // pointer may be used afterwards. From here on they are reached by name.
    set->shapes.push_back(std::move(shape));
    library.shapeSets.push_back(std::move(set));
    AppSettings().PutString("Settings", "Stencil Shape Set:", "Production");
    // Indexes 0 to 5 get the shape, leaving the pins named "7" and "8" without one. Both names
    // must match the set and shape made above.
    for (int pin = 0; pin < 6; ++pin)
        SetFootPrintPinShape(*shown, pin, StringId("Production"), StringId("Shape_1"));
    AppSettings().PutInt("Settings", "FPL Dimension", 0);
    AppSettings().PutInt("Settings", "FPL Annotate", 1);
    CFootPrintLibraryWindow model(design, kPastePage);
    // The starting footprint is chosen by number before Open, and the preview is rebuilt after it.
    model.SetInitialFootPrint(shown->number);
    model.Open();
    model.Preview().Rebuild(true);
    // Built on the model and declared after it, so the view is destroyed first.
    CFootPrintLibraryWindowView window(model, nullptr);
    window.resize(980, 600);
    window.Follow();
    window.show();
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    // The picture is already saved here. The view is hidden before the model beneath it is
    // cancelled and closed.
    window.hide();
    model.Cancel(false);
    model.Close();
    SetCurrentLayerTable(nullptr);
    return saved ? 0 : 1;
}
