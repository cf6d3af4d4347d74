/*
 * Adds drilled text to the active layer at each click or typed point, with a preview that follows
 * the cursor until the command is cancelled. A dialog step supplies the settings and decides
 * whether placement begins. The preview state is one session value shared by the rubber-band
 * callback, the view procedure and the end handler. Since the preview is drawn by XOR, its flag
 * has to match what is on the screen at every step.
 */
#include "shell/DrilledTextCommand.h"

#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "commands/add/DrilledTextDialog.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DrillItems.h"
#include "nc/NcDialogs.h"
#include "nc/NcDrills.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ItemDraw.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr int kDrillTextCmd = 1292;
constexpr int kAddTextCmd = 1360;
constexpr int kToolKindDrill = 1;
constexpr const char* kCaption = "Add Drilled Text";

// The tool is the one the preview was built with, which lets DrilledTextViewInput notice a change.
// The shown flag is true only while the XOR image is on the overlay.
struct tagDRILLEDTEXTPLACE {
    std::shared_ptr<CDbDrilledText> preview;
    int tool = 0;
    int layer = -1;
    bool shown = false;
};

tagDRILLEDTEXTPLACE& Place()
{
    static CSessionValue<tagDRILLEDTEXTPLACE> place(SessionTier::Shell, "shell.drilledTextPlace");
    return *place;
}

CLayer* ActiveLayer()
{
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    return table && table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
}

// Drawing the same item twice at the same place restores the pixels, so the item must not change
// between the two calls.
void XorPreview(CDrawPort& port, tagDRILLEDTEXTPLACE& place)
{
    DrawSingleItem(*place.preview, ActiveLayer(), -1, RopXorPen, &port);
}

// The preview follows the cursor: XOR-ed off where it was and on at the point.
void PreviewBand(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& place = *static_cast<tagDRILLEDTEXTPLACE*>(data);
    if (!place.preview)
        return;
    if (mode & kRubberErase) {
        if (place.shown && port)
            XorPreview(*port, place);
        place.shown = false;
        return;
    }
    // Only the flag is dropped and nothing is drawn, so the next follow step does not try to XOR
    // off an image.
    if (mode & kRubberToPixels) {
        place.shown = false;
        return;
    }
    if (!(mode & kRubberFollow))
        return;
    // The old image goes before the location changes; otherwise it would stay on the screen and
    // the next XOR would draw a second one. Without a port the location still moves but shown
    // stays false.
    if (place.shown && port)
        XorPreview(*port, place);
    place.preview->SetLocation(PixelToWorld(x, y, true));
    place.shown = port != nullptr;
    if (port)
        XorPreview(*port, place);
}

void BuildPreview(tagDRILLEDTEXTPLACE& place)
{
    const tagDRILLEDTEXTDLG& kept = DrilledTextSettings();
    // A rebuilt preview keeps the place of the old one, and the first starts at (0, 0). Nothing is
    // drawn here and shown is cleared, so an old image has to be erased before the call.
    const TPt<int> at = place.preview ? place.preview->GetLocation() : TPt<int>(0, 0);
    place.tool = GetDesignEnv().CurrentTool;
    place.layer = GetDesignEnv().ActiveLayer;
    place.preview = std::make_shared<CDbDrilledText>(at, DrilledTextPreviewText().c_str(), kept.vertical, place.tool);
    place.shown = false;
}

void ErasePreview()
{
    EraseCrossHair();
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
}

void BeginPlacement()
{
    tagDRILLEDTEXTPLACE& place = Place();
    place = tagDRILLEDTEXTPLACE();
    BuildPreview(place);
    // The band keeps a pointer to the placement, which works because the placement is session
    // state and outlives this call.
    PushRubberBand(PreviewBand, &place);
    SetPrompt(kCaption, "enter insertion point...");
    SetActiveCommand(EndAddDrilledText, 0, nullptr, 0);
    SetDrawingWndProc(DrilledTextViewInput);
    EnablePointEntry();
    SetCurrentCommand(kAddTextCmd);
}

void PlaceAt(const TPt<int>& point)
{
    const tagDESIGNENV& env = GetDesignEnv();
    CLayer* layer = ActiveLayer();
    // The active layer is read for each point. A refused point leaves the command running, so the
    // user can change the layer and click again.
    if (!layer || !DesignTables().IsNcLayer(env.ActiveLayer)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Active layer is not \"Drill\" type.");
        return;
    }
    const int tool = env.CurrentTool;
    if (!CheckToolKind(*layer, tool, kToolKindDrill))
        return;
    // Done after the checks, so a refused point leaves the preview in place, and before the new
    // text is drawn, so the XOR image does not mix with it.
    ErasePreview();
    const tagDRILLEDTEXTDLG& kept = DrilledTextSettings();
    if (layer->AddDrilledText(point, kept.text.c_str(), kept.vertical, tool, -1, 0, 0, 0, true))
        if (CDbItem* added = layer->GetLastItem())
            DrawSingleItem(*added, layer, -1, RopCopyPen, nullptr);
    GetDesignEnv().AbsCoords.x = point.x;
    GetDesignEnv().AbsCoords.y = point.y;
}

}  // namespace

int AddDrilledText(bool start)
{
    const tagADDDRILLEDTEXTSTEP step = AddDrilledTextDialogStep(start, false, [](tagDRILLEDTEXTDLG& values) {
        CNCDrilledTextDlg dialog(values);
        IWindowDialogs* dialogs = WindowDialogs();
        if (!dialogs || !dialogs->ShowDrilledText(dialog))
            return kDialogCancel;
        // The dialog model is local to this callback, so OnOK has to run before it returns.
        dialog.OnOK();
        return kDialogOk;
    });
    if (step.placing)
        BeginPlacement();
    return step.result;
}

int DrilledTextViewInput(const tagVIEWEVENT& event)
{
    const tagDESIGNENV& env = GetDesignEnv();
    // A typed point is taken from the environment's absolute coordinates, a mouse press from the
    // event's pixels.
    if (event.message == kMsgTypedPoint) {
        PlaceAt(TPt<int>(env.AbsCoords.x, env.AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        PlaceAt(PixelToWorld(event.x, event.y, true));
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        EndActiveCommand();
        return 0;
    }
    // The program's own input handling runs first because it may change the current tool. If the
    // preview was built for tool 3 and the tool is now 5, the old image is XOR-ed off with the old
    // item, then a new one is built for 5. The reverse order would leave the old image behind.
    const int result = ProgramDrawingInput(event);
    tagDRILLEDTEXTPLACE& place = Place();
    if (place.preview && GetDesignEnv().CurrentTool != place.tool) {
        PreviewBand(CurrentOverlayPort(), 0, 0, kRubberErase, &place);
        BuildPreview(place);
    }
    return result;
}

void EndAddDrilledText(std::intptr_t)
{
    tagDRILLEDTEXTPLACE& place = Place();
    // Erase and pop come before the state is reset: PreviewBand returns at once without a preview,
    // so an earlier reset would leave the image on the screen.
    ErasePreview();
    PopRubberBand();
    place = tagDRILLEDTEXTPLACE();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

// Null while no placement is running.
const CDbItem* DrilledTextPreview() { return Place().preview.get(); }

void RegisterDrilledTextCommand()
{
    RegisterCommandOperation(kDrillTextCmd, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            AddDrilledText(true);
    });
}
