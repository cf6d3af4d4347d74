// The manual's picture of the "Edit Item" window: a small design with a draw shown in the window,
// the window grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   edit_item_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/EditWindows.h"
#include "appsvc/Env.h"
#include "commands/edit/ItemEditor.h"
#include "core/StringTable.h"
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
    apertures.SetAperture(10, new CApRound(25400));
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    CLayer* layer = design.GetLayer(0);
    layer->Type = LT_TOP;
    layer->SetLyrName("arena_top_12-12-F_Cu.gtl");
    SetCurrentLayerTable(&design);
    tagDESIGNENV& env = GetDesignEnv();
    env.DesignLoaded = 1;
    env.Units = 0;
    env.Precision = 4;
    layer->AddDraw(TPt<int>(1270000, 2540000), TPt<int>(3810000, 2540000), 10, 0, StringId("GND"), 0, false);
    CItemEditor& editor = ItemEditor();
    editor.Init();
    editor.Fill(*layer, *layer->GetItem(0));
    CItemEditorWindow window(editor, nullptr);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
