// The manual's picture of "Footprint Library Merge": a design library and an imported one that
// differ in a name, a pin shape, a missing device and a missing footprint, the header of a
// footprint with two devices expanded, the selected row's sides in the two previews, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   footprint_merge_shot <out.png>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTableWidget>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/FootPrintMergeWindow.h"
#include "appsvc/Color.h"
#include "appsvc/StrokeFont.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/Paths.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

// Lays the pins in one row along X from the origin: three pins at a pitch of 95000 sit at 0, 95000
// and 190000. No device is added here, so callers can give each library its own device list
// through the returned pointer.
CFootPrint* AddFootPrint(CFootPrintLibrary& library, const std::string& name, int pins, int pitch, int pad)
{
    CFootPrint* fp = library.NewFootPrint();
    std::vector<CPin> list;
    for (int i = 0; i < pins; ++i) {
        CPin pin;
        pin.location = TPt<int>(i * pitch, 0);
        pin.aperture = pin.placedAperture = pad;
        pin.name = StringId(std::to_string(i + 1));
        list.push_back(pin);
    }
    fp->SetPins(std::move(list));
    fp->name = name;
    library.Resort(fp);
    return fp;
}

// The first shape added to a library also creates its "Top Paste" set, and later ones join that
// same set. The set and shape names must match the ones given to SetShape in main.
void AddShape(CFootPrintLibrary& library, const std::string& name, int percent)
{
    if (library.shapeSets.empty())
        library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Top Paste"));
    auto shape = std::make_unique<CStencilShape>();
    shape->name = StringId(name);
    shape->useAreaPercentage = true;
    shape->areaPercentage = percent;
    library.shapeSets.front()->shapes.push_back(std::move(shape));
}

// Puts the same pin geometry in both libraries, so a pair made here can differ only in footprint
// name and device list. Differences in paste shape are added afterwards, pin by pin.
void Both(CFootPrintLibrary& base, CFootPrintLibrary& imported, const std::string& baseName,
          const std::string& importName, int pins, int pitch, int pad, const std::vector<std::string>& baseDevices,
          const std::vector<std::string>& importDevices)
{
    CFootPrint* a = AddFootPrint(base, baseName, pins, pitch, pad);
    for (const std::string& d : baseDevices)
        a->NewDevice(d);
    CFootPrint* b = AddFootPrint(imported, importName, pins, pitch, pad);
    for (const std::string& d : importDevices)
        b->NewDevice(d);
}

}  // namespace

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
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    SetCurrentLayerTable(&table);
    const int chip = apertures.FindOrAddHidden(CApRectangle(90000, 100000), true, false);
    const int gull = apertures.FindOrAddHidden(CApRectangle(60000, 15000), true, false);
    CFootPrintLibrary design;
    CFootPrintLibrary imported;
    // Both libraries get the same two shapes, so any paste difference comes from which shape a pin
    // uses, not from the shape's definition.
    AddShape(design, "HP_75", 75);
    AddShape(imported, "HP_75", 75);
    AddShape(design, "HP_90", 90);
    AddShape(imported, "HP_90", 90);
    Both(design, imported, "C0603", "C0603", 2, 150000, chip, {"CAP_100N"}, {"CAP_100N"});
    // Same pins and device under two names, which gives the name difference.
    Both(design, imported, "R0603", "R0603_IPC", 2, 160000, chip, {"RES_10K"}, {"RES_10K"});
    // TL072 is only on the imported side, which gives the missing device.
    Both(design, imported, "SOIC8", "SOIC8", 8, 127000, gull, {"LM358", "NE555"}, {"LM358", "NE555", "TL072"});
    Both(design, imported, "SOT23", "SOT23", 3, 95000, gull, {"BC847"}, {"BC847"});
    for (const auto& fp : design.footprints)
        for (int i = 0; i < fp->GetPinCount(); ++i)
            fp->pasteShapes.SetShape(i, StringId("Top Paste"), StringId("HP_75"));
    // Imported pins match the design's HP_75 except on SOT23, where i > 0 gives pins 2 and 3 HP_90
    // while pin 1 still agrees.
    for (const auto& fp : imported.footprints)
        for (int i = 0; i < fp->GetPinCount(); ++i)
            fp->pasteShapes.SetShape(i, StringId("Top Paste"),
                                     StringId(fp->name == "SOT23" && i > 0 ? "HP_90" : "HP_75"));
    // Added after the loops above and to the imported library alone, so it has no counterpart in
    // the design and gets no paste shape here.
    AddFootPrint(imported, "QFN16", 16, 50000, gull)->NewDevice("ADC16");
    CFootPrintMergeSession session(design);
    session.Import(imported);
    CFootPrintMergeWindow window(session, nullptr, &table);
    window.resize(1100, 480);
    // Expanding can add rows, so the row count is read again on each pass. A table cell without an
    // item returns null, hence the test before its text is read.
    for (int place = 0; place < window.List()->rowCount(); ++place)
        if (window.List()->item(place, 1) && window.List()->item(place, 1)->text() == "SOIC8")
            window.RunCommand(CFootPrintMergeWindow::kExpandAll, place);
    // A separate search after the expansion, because rows found earlier may have moved. SOT23 is
    // selected so that the previews show the pair whose paste shapes differ.
    for (int place = 0; place < window.List()->rowCount(); ++place)
        if (window.List()->item(place, 1) && window.List()->item(place, 1)->text() == "SOT23")
            window.List()->selectRow(place);
    window.show();
    // No event loop is started, so the pending show and layout events are handled here before the
    // grab.
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    window.hide();
    // Both globals point at locals of main and are cleared before those go out of scope.
    SetCurrentLayerTable(nullptr);
    SetDesignApertureList(nullptr);
    return saved ? 0 : 1;
}
