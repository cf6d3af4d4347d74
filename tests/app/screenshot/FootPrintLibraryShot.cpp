// The manual's picture of the "Footprint Library" window on its Footprint page: a design library
// of three footprints, an SOIC-8 shown with two pins selected and the dimensions on, grabbed into
// a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   footprint_library_shot <out.png>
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
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"
#include "stencil/dialogs/ui/FootPrintLibraryWindowView.h"

namespace {

// Pin names follow the order of the location list: at[0] becomes pin "1", at[1] pin "2", and so
// on. The pins are set before the centroid and default outline are worked out, since both depend
// on them. The returned footprint stays in the library's hands.
CFootPrint* AddFootPrint(CFootPrintLibrary& library, const std::string& name, const std::vector<TPt<int>>& at, int pad)
{
    CFootPrint* fp = library.NewFootPrint();
    std::vector<CPin> pins;
    for (size_t i = 0; i < at.size(); ++i) {
        CPin pin;
        pin.location = at[i];
        pin.aperture = pin.placedAperture = pad;
        pin.mountType = PIN_MOUNT_SURFACE;
        pin.name = StringId(std::to_string(i + 1));
        pins.push_back(pin);
    }
    fp->SetPins(std::move(pins));
    fp->Rename(name);
    // The footprint joined the library before it had this name, so its place is sorted again after
    // the rename.
    library.Resort(fp);
    fp->UpdateCentroid();
    fp->SetDefaultOutline();
    fp->NewDevice(name + "-STD", name + "-PN");
    return fp;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked after QApplication is built, because Qt takes its own options out of argc and argv.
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
    const int gull = apertures.FindOrAddHidden(CApRectangle(60000, 15000), true, false);
    const int chip = apertures.FindOrAddHidden(CApRectangle(90000, 100000), true, false);
    std::vector<TPt<int>> soic;
    for (int i = 0; i < 4; ++i)
        soic.emplace_back(0, -i * 127000);
    // The right column counts back up so that the numbering runs round the body: pin 5 is at
    // (540000, -381000), beside pin 4, and pin 8 at (540000, 0), beside pin 1.
    for (int i = 3; i >= 0; --i)
        soic.emplace_back(540000, -i * 127000);
    CFootPrint* shown = AddFootPrint(library, "SOIC8", soic, gull);
    AddFootPrint(library, "C0805", {{0, 0}, {190000, 0}}, chip);
    AddFootPrint(library, "R0603", {{0, 0}, {150000, 0}}, chip);
    AppSettings().PutInt("Settings", "FPL Dimension", 1);
    AppSettings().PutInt("Settings", "FPL Annotate", 1);
    CFootPrintLibraryWindow model(design, kFootPrintPage);
    model.SetInitialFootPrint(shown->number);
    model.Open();
    model.GetCurrentFootPrint(0)->pins[0].SetSelected(true);
    model.GetCurrentFootPrint(0)->pins[1].SetSelected(true);
    // The selection was set directly on the pins, so the preview is rebuilt to show it.
    model.Preview().Rebuild(true);
    CFootPrintLibraryWindowView window(model, nullptr);
    window.resize(980, 600);
    window.Follow();
    window.show();
    app.processEvents();
    // The result is kept so that the window and model can be closed before returning.
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    window.hide();
    model.Cancel(false);
    model.Close();
    // The current table points at a local, so it is cleared before that local is destroyed.
    SetCurrentLayerTable(nullptr);
    return saved ? 0 : 1;
}
