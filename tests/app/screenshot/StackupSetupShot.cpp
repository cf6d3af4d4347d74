// The manual's picture of "Stackup Setup" on its Stackup page: the stack-up of an IPC-2581 file
// imported into an empty design, grabbed into a PNG. scripts/make-screenshots runs it on a virtual
// X screen.
//   stackup_setup_shot <file.xml> <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "layers/LayerTable.h"
#include "layers/Stackup.h"
#include "layers/StackupEditor.h"
#include "layers/ui/StackupEditorWindow.h"
#include "model/DesignLayers.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SetDesignLayers(&LayerTableDesignLayers());
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    const std::string file = argv[1];
    if (!ImportIpc2581Stackup(&file))
        return 1;
    GetDesignEnv().DesignLoaded = 1;
    bool ok = false;
    {
        CStackupEditorData data;
        data.reqSetNames = {StringId("STANDARD_NOTES"), StringId("DESIGNER_NOTES"), StringId("COMPLIANCE"),
                            StringId("BOARD_INFO")};
        data.Load();
        CStackupEditorDlg model(&data);
        CStackupEditorWindow window(model, nullptr);
        window.resize(1000, 520);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG");
    }
    ResetDesignStackup();
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
