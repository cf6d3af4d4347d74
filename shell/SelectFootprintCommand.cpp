#include "shell/SelectFootprintCommand.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "commands/add/PointEntry.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "stencil/generation/NonPartPads.h"
#include "view/ViewWindow.h"

bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kSelectFootprintTitle = "Footprint Identification";

// A picked pad by its layer and place in the layer's store: the user may edit between picks.
struct FootprintPadRef {
    int layer = -1;
    int32_t index = -1;
    bool operator==(const FootprintPadRef&) const = default;
};

struct FootprintPickState {
    SelectFootprintSettings settings;
    std::vector<FootprintPadRef> selection;
    bool windowMode = false;
    bool haveCorner = false;
    TPt<int> corner;
    std::shared_ptr<CAnalysisErrorList> errors;
};

FootprintPickState& PickState()
{
    static CSessionValue<FootprintPickState> state(SessionTier::Commands, "shell.selectFootprint");
    return *state;
}

FootprintPadRef PadRefOf(const CDbFlash& flash)
{
    const CLayer* layer = flash.GetLayer();
    return {layer ? layer->GetNumber() : -1, flash.GetStoreIndex()};
}

CDbFlash* ResolvePad(const FootprintPadRef& ref)
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(ref.layer) : nullptr;
    CItemSlot* slot = layer ? layer->GetSlot(ref.index) : nullptr;
    if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
        return nullptr;
    return static_cast<CDbFlash*>(slot->item);
}

void ShowSelectPrompt()
{
    const FootprintPickState& s = PickState();
    const char* text = s.haveCorner ? "enter second point...[End] or [Insert] when all pins are selected"
        : s.windowMode              ? "enter first point...[End] or [Insert] when all pins are selected"
        : s.selection.empty()       ? "select pin 1..."
        : s.selection.size() == 1   ? "select furthest pin from pin 1..."
                                    : "select/deselect pins...[End] or [Insert] when all pins are selected";
    SetPrompt(kSelectFootprintTitle, text);
}

// The layer picks are made on: the first picked pad's, else the top copper, else the bottom.
CLayer* FootprintPickLayer(CLayerTable& design, const TPt<int>& at)
{
    const FootprintPickState& s = PickState();
    if (!s.selection.empty())
        return design.GetLayer(s.selection.front().layer);
    for (const int type : {LT_TOP, LT_BOTTOM}) {
        CLayer* layer = design.FindLayerByType(type);
        if (!layer)
            continue;
        const CFlashIndex index(layer, false);
        if (!index.Query(TRct<int>(at.x, at.y, at.x, at.y)).empty())
            return layer;
    }
    return design.FindLayerByType(LT_TOP);
}

void PickAt(const TPt<int>& at)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    FootprintPickState& s = PickState();
    SetLastEnteredPoint(at.x, at.y);
    if (s.selection.size() < 3)
        PinsPickedInOrder() = true;
    if (s.windowMode) {
        if (!s.haveCorner) {
            s.haveCorner = true;
            s.corner = at;
        } else {
            s.haveCorner = false;
            CLayer* layer = FootprintPickLayer(*design, s.corner);
            if (layer) {
                std::vector<CDbFlash*> pads = SelectedFootprintPads();
                SelectWindowPads(*layer, s.corner, at, pads);
                s.selection.clear();
                for (const CDbFlash* f : pads)
                    s.selection.push_back(PadRefOf(*f));
            }
        }
        ShowSelectPrompt();
        return;
    }
    CLayer* layer = FootprintPickLayer(*design, at);
    if (!layer)
        return;
    const CFlashIndex index(layer, false);
    const std::vector<CDbFlash*> hit = index.Query(TRct<int>(at.x, at.y, at.x, at.y));
    if (hit.empty())
        return;
    const FootprintPadRef ref = PadRefOf(*hit.front());
    const size_t before = s.selection.size();
    if (const auto it = std::find(s.selection.begin(), s.selection.end(), ref); it != s.selection.end())
        s.selection.erase(it);
    else
        s.selection.push_back(ref);
    if (before == 1 && s.selection.size() == 2) {
        // Two corners of the part's pin rectangle: the rest of its pads are looked for.
        std::vector<CDbFlash*> pads = SelectedFootprintPads();
        if (pads.size() == 2 && CompletePinSet(pads, s.settings.tolerance) > 0) {
            s.selection.clear();
            for (const CDbFlash* f : pads)
                s.selection.push_back(PadRefOf(*f));
        }
    }
    if (s.selection.size() >= 3)
        PinsPickedInOrder() = false;
    ShowSelectPrompt();
}

void IdentifyPicked(bool prefixOnly)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    FootprintPickState& s = PickState();
    s.haveCorner = false;
    if (!s.errors) {
        s.errors = std::make_shared<CAnalysisErrorList>();
        s.errors->name = StringId("Footprint Id Part Errors");
        s.errors->startTime = std::time(nullptr);
    }
    std::vector<CDbFlash*> pads = SelectedFootprintPads();
    const FromPinsResult result = IdentifyPartFromPins(*design, pads, s.settings, prefixOnly, s.errors.get());
    if (result.partMade) {
        SetDocumentModified(true);
        ReloadNavigator();
        AutoRedraw();
    }
    if (result.failed) {
        EndActiveCommand();
        return;
    }
    s.selection.clear();
    ShowSelectPrompt();
}

}  // namespace

std::vector<CDbFlash*> SelectedFootprintPads()
{
    std::vector<CDbFlash*> pads;
    for (const FootprintPadRef& ref : PickState().selection)
        if (CDbFlash* f = ResolvePad(ref))
            pads.push_back(f);
    return pads;
}

void SetSelectFootprintWindowMode(bool window)
{
    FootprintPickState& s = PickState();
    s.windowMode = window;
    s.haveCorner = false;
    if (CurrentCommand() == kCmdIdentifySelectFootprint)
        ShowSelectPrompt();
}

void SelectFootprintCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    const CPartIdDlg& last = LastPartIdSettings();
    if (!last.Validate())
        return;
    SetPrompt(kSelectFootprintTitle, "intializing...");
    SelectFootprintSettings settings;
    settings.tolerance = last.tolerance;
    settings.topProcessing = settings.findOnTop = last.topLayers && design->FindLayerByType(LT_TOP) != nullptr;
    settings.bottomProcessing = settings.findOnBottom = last.bottomLayers && design->FindLayerByType(LT_BOTTOM) != nullptr;
    settings.noPrompts = last.doNotPrompt;
    settings.reportUnidentifiedPads = last.reportUnidentifiedPads;
    settings.twoPinCheck = last.twoPinCheck;
    StartSelectFootprint(settings);
}

void StartSelectFootprint(const SelectFootprintSettings& settings)
{
    SetCurrentCommand(kCmdIdentifySelectFootprint);
    FootprintPickState& s = PickState();
    const bool window = s.windowMode;
    s = FootprintPickState{};
    s.windowMode = window;
    s.settings = settings;
    PinsPickedInOrder() = false;
    RestartSelectFootprint(0);
}

int RestartSelectFootprint(std::intptr_t)
{
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!PickState().windowMode);
    SetActiveCommand(EndSelectFootprint, 0, RestartSelectFootprint, 1);
    SetDrawingWndProc(SelectFootprintViewInput);
    ShowSelectPrompt();
    return 1;
}

void EndSelectFootprint(std::intptr_t)
{
    FootprintPickState& s = PickState();
    s.selection.clear();
    s.haveCorner = false;
    if (s.errors) {
        if (s.errors->GetCount() > 0) {
            s.errors->stopTime = std::time(nullptr);
            // The results own a copy: the command's list goes with the command.
            AddCopyOfErrorList(AnalysisResults(), *s.errors);
            ShowMessage(0x30, "Warning", "When constructing parts errors were found, check analysis errors.");
        }
        s.errors.reset();
    }
    if (s.settings.reportUnidentifiedPads)
        if (CLayerTable* design = GetLayerTable())
            ReportUnidentifiedPads(*design, s.settings.topProcessing, s.settings.bottomProcessing);
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

int SelectFootprintViewInput(const tagVIEWEVENT& event)
{
    FootprintPickState& s = PickState();
    if (event.message == kMsgTypedPoint) {
        PickAt(TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        PickAt(PixelToWorld(event.x, event.y, false));
        return 0;
    }
    if (event.message == kMsgKeyUp && (event.key == kKeyEndFootprint || event.key == kKeyInsertFootprint)) {
        IdentifyPicked(event.key == kKeyInsertFootprint);
        return 0;
    }
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        if (s.haveCorner)
            s.haveCorner = false;
        else if (s.selection.empty()) {
            EndActiveCommand();
            return 0;
        } else {
            s.selection.pop_back();
        }
        ShowSelectPrompt();
        return 0;
    }
    return ProgramDrawingInput(event);
}

void RegisterSelectFootprintCommand()
{
    RegisterCommandOperation(kCmdIdentifySelectFootprint, [](int) { SelectFootprintCommand(); });
}
