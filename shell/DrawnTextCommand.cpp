#include "shell/DrawnTextCommand.h"

#include <memory>

#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "fab/drawn/CharLearning.h"
#include "fab/drawn/DrawnTextDialogs.h"
#include "fab/drawn/StrDef.h"
#include "layers/LayerTable.h"
#include "shell/CommandState.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kCmdToolsConvertDrawnText = 2307;

std::unique_ptr<CDrawToTextDlg>& SheetSlot()
{
    static std::unique_ptr<CDrawToTextDlg> sheet;
    return sheet;
}

// A new design takes the sheet and its character set with the old one.
class CDrawnTextDesignListener final : public INewDesignListener {
public:
    void DesignDataReset() override { CloseDrawnTextDialog(); }
};

}  // namespace

CDrawToTextDlg* DrawnTextDialog() { return SheetSlot().get(); }

void OpenDrawnTextDialog()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    IWindowDialogs* windows = WindowDialogs();
    if (CDrawToTextDlg* open = DrawnTextDialog()) {
        if (windows)
            windows->OpenDrawnTextSheet(*open);
        return;
    }
    try {
        SheetSlot() = std::make_unique<CDrawToTextDlg>(*design);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -3);
        return;
    }
    CDrawToTextDlg& sheet = *SheetSlot();
    sheet.endActiveCommand = [] { EndActiveCommand(); };
    sheet.showCharSetDef = [](CD2TCharSetDefDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w && w->ShowCharSetDefinition(dlg);
    };
    sheet.showFontDef = [](CD2TFontDefDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w && w->ShowFontDefinition(dlg);
    };
    sheet.OpenConversionPage();
    if (windows)
        windows->OpenDrawnTextSheet(sheet);
}

void CloseDrawnTextDialog()
{
    if (!SheetSlot())
        return;
    if (IWindowDialogs* windows = WindowDialogs())
        windows->CloseDrawnTextSheet();
    SheetSlot().reset();
}

void CloseDrawnTextDialogByButton()
{
    if (CDrawToTextDlg* sheet = DrawnTextDialog())
        sheet->OnClose();
    CloseDrawnTextDialog();
}

void RegisterDrawnTextCommand()
{
    static CDrawnTextDesignListener listener;
    static bool added = false;
    if (!added) {
        AddNewDesignListener(&listener);
        added = true;
    }
    // The confirmations of learning and of string assembly show while no macro runs.
    SetCharConfirmPort([](CD2TCharConfirmDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w ? w->ShowCharConfirmation(dlg) : 2;
    });
    SetStrConfirmPort([](CD2TStrConfirmDlg& dlg) {
        IWindowDialogs* w = WindowDialogs();
        return w ? w->ShowStringValidation(dlg) : 2;
    });
    RegisterCommandOperation(kCmdToolsConvertDrawnText, [](int) { OpenDrawnTextDialog(); });
}
