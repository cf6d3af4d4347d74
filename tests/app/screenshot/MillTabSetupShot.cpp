// The manual's picture of the "Mill Path Tab Setup" window with three definitions, grabbed into a
// PNG. scripts/make-screenshots runs it on a virtual X screen.
//   mill_tab_setup_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include "apertures/ApertureList.h"
#include "app/MillTabWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "nc/MillTabDialog.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"

// Builds a design with three mill tab definitions, shows the setup window over it and saves a grab
// of that window to the path in the first argument. The ports for layers, tools, routs and item
// kinds are set before the design is built. The exit code is 2 without a path, 1 if the PNG can't
// be saved and 0 on success.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CNcToolLibrary library;
    SetNcTools(&library);
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    LoadColorTable();
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    env.Units = 0;
    env.Precision = 4;
    const struct {
        const char* name;
        int kind;
    } tabs[] = {{"Break", TAB_BREAK}, {"Perforated", TAB_STITCHED_BREAK}, {"Crown", TAB_CROWN_BREAK}};
    for (const auto& t : tabs) {
        auto tab = std::make_unique<CMillTab>(t.kind);
        tab->Name = StringId(t.name);
        // The move empties the local pointer, so the name has to be set before it.
        design.AddMillTab(std::move(tab));
    }
    CMillTabDialog model(design);
    CMillTabWindow window(model, nullptr);
    window.Tree().expandAll();
    // Indexes count from 0: this is the first child of the second top-level row, and both must
    // exist by now.
    window.Tree().setCurrentItem(window.Tree().topLevelItem(1)->child(0));
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetNcItems(nullptr);
    SetMillRouts(nullptr);
    SetNcTools(nullptr);
    return ok ? 0 : 1;
}
