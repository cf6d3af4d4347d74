/*
 * Runs an interactive pick command as a state machine over one session-wide record: view messages
 * add or remove pads, and a key hands the picked set to part identification. Picks are kept as
 * layer and slot numbers and turned into pointers again at each use. Starting resets the record
 * and the filter, restarting installs the callbacks and the input handler without touching the
 * picks, and ending undoes both and hands over the collected errors. Picks changed by input are
 * followed by a new highlight and prompt.
 */
#include "shell/SelectFootprintCommand.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "macro/MacroRecorder.h"
#include "model/GerberItems.h"
#include "model/Browse.h"
#include "model/ItemStore.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "stencil/generation/NonPartPads.h"
#include "view/ViewWindow.h"

bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr const char* kSelectFootprintTitle = "Footprint Identification";
// Pads are picked on copper, or on paste and mask over copper (mapped to it).
constexpr uint32_t kFootprintPickLayers = LFM_COPPER | LFM_MASK_TOP | LFM_MASK_BOT | LFM_PASTE_TOP | LFM_PASTE_BOT;

// A picked pad by its layer and place in the layer's store: the user may edit between picks.
struct FootprintPadRef {
    int layer = -1;
    int32_t index = -1;
    // Equality lets PickAt find a pad that is already picked, so that a second click on it takes
    // it out.
    bool operator==(const FootprintPadRef&) const = default;
};

// The picked pads drawn as a highlight: copies of them on a temporary layer, registered once in a
// highlight slot of the view while anything is picked.
class CFootprintPickHighlight {
public:
    // The view is given the addresses of m_items and m_colour, so the slot has to be given back
    // before these members go.
    ~CFootprintPickHighlight() { Remove(); }
    void Show(const std::vector<CDbFlash*>& pads)
    {
        if (pads.empty()) {
            Remove();
            return;
        }
        // Taken before the list is cleared. When pads were dropped, drawing the remaining copies
        // would leave the old ones on screen, so the view is redrawn; otherwise the highlight is
        // just drawn on top. Going from 3 pads to 2 redraws, going from 2 to 3 calls the highlight
        // procedure.
        const bool smaller = pads.size() < m_items.size();
        // The copies are made again from the picks: a layer of its own each time.
        m_items.clear();
        // The list is emptied before the layer goes, because its entries point at slots of that
        // layer.
        m_layer.reset();
        if (!m_table)
            m_table = std::make_unique<CLayerTable>();
        m_layer = std::make_unique<CLayer>(LF_TEMPORARY, m_table.get(), 0);
        if (!m_layer->Init(false)) {
            Remove();
            return;
        }
        m_layer->Visibility = 1;
        m_colour = AnalysisHighlightColor();
        m_layer->FlashColor = m_layer->DrawColor = static_cast<uint32_t>(m_colour);
        for (const CDbFlash* pad : pads) {
            // The layer stores its own copy of the item.
            const std::unique_ptr<CDbItem> copy(pad->Clone());
            // The list entry refers to the layer's last slot, not to the local copy, which is
            // freed at the end of this pass.
            if (m_layer->AddItem(copy.get(), 0, false, false))
                m_items.push_back(CDbSelectedItem{0, m_layer->GetSlot(m_layer->GetSlotCount() - 1)});
        }
        // A slot number alone does not prove that the slot is still ours, so it is kept only if
        // the view still has this list registered there; otherwise the list is registered again.
        if (m_slot < 0 || !AnalysisView().IsHighlightProcData(m_slot, &m_items))
            m_slot = AnalysisView().AddHighlightProc(&m_items, &m_colour);
        GetDesignEnv().Highlights = 1;
        if (smaller)
            AnalysisView().AutoRedraw();
        else if (m_slot >= 0)
            AnalysisView().CallHighlightProc(m_slot, -2, 1, 13);
    }
    // Can be called repeatedly: once the slot is -1, a further call redraws nothing. The
    // registration is tested and taken back while the list still exists, and the redraw comes
    // last, when the copies are gone.
    void Remove()
    {
        const bool shown = m_slot >= 0 && AnalysisView().IsHighlightProcData(m_slot, &m_items);
        if (shown)
            AnalysisView().RemoveHighlightProc(m_slot);
        m_slot = -1;
        m_items.clear();
        m_layer.reset();
        m_table.reset();
        if (shown)
            AnalysisView().AutoRedraw();
    }
    int Slot() const { return m_slot; }
    const CLayer* Layer() const { return m_layer.get(); }

private:
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CLayer> m_layer;
    CDbSelectedList m_items;
    int m_colour = 0;
    int m_slot = -1;
};

struct FootprintPickState {
    SelectFootprintSettings settings;
    // Order matters: the first entry fixes the layer for later picks, and cancelling takes pads
    // off the back.
    std::vector<FootprintPadRef> selection;
    bool windowMode = false;
    bool haveCorner = false;
    TPt<int> corner;
    // The selection is the last window's pads (what FOOTPRINTID replays), between its corners.
    bool byWindow = false;
    TPt<int> windowFirst, windowSecond;
    // Made at the first identification and kept for the following parts, so that one list gathers
    // the errors until the command ends.
    std::shared_ptr<CAnalysisErrorList> errors;
    std::shared_ptr<CFootprintPickHighlight> highlight;
};

FootprintPickState& PickState()
{
    static CSessionValue<FootprintPickState> state(SessionTier::Commands, "shell.selectFootprint");
    return *state;
}

constexpr int kKeywordFootprintId = 0x107E;

// FOOTPRINTID with the window's corners, as its line reads them (inches, no origin offset).
void RecordFootprintWindow(const TPt<int>& a, const TPt<int>& b)
{
    if (!IsMacroRecordingActive())
        return;
    RecordMacroTextLine(kKeywordFootprintId, "\t" + FormatMacroNumber(a.x) + ", " + FormatMacroNumber(a.y) + ", " +
                                                 FormatMacroNumber(b.x) + ", " + FormatMacroNumber(b.y));
}

FootprintPadRef PadRefOf(const CDbFlash& flash)
{
    const CLayer* layer = flash.GetLayer();
    return {layer ? layer->GetNumber() : -1, flash.GetStoreIndex()};
}

// A reference can outlive its pad, so the layer, the slot, the live item and its type are tested
// in turn before the cast. A slot that now holds another kind of item counts as no pad.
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
    // The cases run from the most to the least specific state: a pending corner, then window mode,
    // then the number of picks. In item mode with one pad picked, the text asks for the furthest
    // pin.
    const char* text = s.haveCorner ? "enter second point...[End] or [Insert] when all pins are selected"
        : s.windowMode              ? "enter first point...[End] or [Insert] when all pins are selected"
        : s.selection.empty()       ? "select pin 1..."
        : s.selection.size() == 1   ? "select furthest pin from pin 1..."
                                    : "select/deselect pins...[End] or [Insert] when all pins are selected";
    SetPrompt(kSelectFootprintTitle, text);
}

void RefreshPickHighlight()
{
    FootprintPickState& s = PickState();
    if (!s.highlight)
        s.highlight = std::make_shared<CFootprintPickHighlight>();
    s.highlight->Show(SelectedFootprintPads());
}

// The one layer the selection filter shows, when it shows one.
CLayer* FilterShownLayer(CLayerTable& design)
{
    const CSelectFilter& filter = CurrentSelectFilter();
    // The lowest-numbered entry with bit 0 set whose number the design knows wins. A filter not
    // held to one layer gives null, and the caller then chooses by itself.
    if (filter.oneLayerOnly)
        for (size_t n = 0; n < filter.layers.size(); ++n)
            if (filter.layers[n] != 0 && (filter.layers[n] & 1) != 0)
                if (CLayer* layer = design.GetLayer(static_cast<int>(n)))
                    return layer;
    return nullptr;
}

// Flashes of one layer under the command's caption, the bar bound to them; the mode is the caller's.
// The filter names no design of its own (it outlives designs); its browses take the current one.
void ShowFootprintPickFilter()
{
    CSelectFilter& filter = CurrentSelectFilter();
    filter.SetKinds({ITEM_FLASH});
    ShowSelectFilter(filter, kSelectFootprintTitle, kSelectItem | kSelectWindow | kSelectWindowXing,
                     CSelectFilter::MakeKindArray({ITEM_FLASH}), kFootprintPickLayers, false, true);
}

// The window bit alone among the pick modes.
void SetFilterWindowMode(CSelectFilter& filter, bool window)
{
    // The three pick bits are cleared together before one is set, so item and window mode cannot
    // both be on, while the other bits of the mode are kept.
    filter.mode = (filter.mode & ~uint32_t{kSelectItem | kSelectWindow | kSelectWindowXing}) |
                  (window ? uint32_t{kSelectWindow} : uint32_t{kSelectItem});
}

// The layer picks are made on: the first picked pad's, else the top copper, else the bottom.
CLayer* FootprintPickLayer(CLayerTable& design, const TPt<int>& at)
{
    const FootprintPickState& s = PickState();
    // Staying on the first pad's layer keeps later picks from mixing pads of different layers into
    // one part.
    if (!s.selection.empty())
        return design.GetLayer(s.selection.front().layer);
    // A layer singled out in the filter goes before the search under the point.
    if (CLayer* layer = FilterShownLayer(design))
        return layer;
    // The first outer layer with a pad under the point is taken, top before bottom. If neither has
    // one there, the top is returned all the same, so a window whose first corner lies on empty
    // board still has a layer to work on.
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

// Handles one entered point. In window mode two points make a window whose pads update the picks;
// in item mode the point toggles the pad under it, and the second pad may bring in the rest of the
// part.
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
            // Reset before the layer is looked up, so the next point starts a new window even when
            // no layer is found.
            s.haveCorner = false;
            CLayer* layer = FootprintPickLayer(*design, s.corner);
            if (layer) {
                std::vector<CDbFlash*> pads = SelectedFootprintPads();
                // One recorded window can only reproduce picks that began empty. A first window
                // can be replayed; a second one on top of its pads sets byWindow to false.
                const bool fresh = pads.empty();
                // The call receives the current pads and updates that list, so the stored
                // references are rebuilt from the result instead of being appended to.
                SelectWindowPads(*layer, s.corner, at, pads);
                s.selection.clear();
                for (const CDbFlash* f : pads)
                    s.selection.push_back(PadRefOf(*f));
                s.byWindow = fresh;
                s.windowFirst = s.corner;
                s.windowSecond = at;
            }
        }
        ShowSelectPrompt();
        RefreshPickHighlight();
        return;
    }
    CLayer* layer = FootprintPickLayer(*design, at);
    if (!layer)
        return;
    // From here the picks no longer count as one window's pads, so identification will not record
    // them, even if this point hits nothing.
    s.byWindow = false;
    const CFlashIndex index(layer, false);
    const std::vector<CDbFlash*> hit = index.Query(TRct<int>(at.x, at.y, at.x, at.y));
    if (hit.empty())
        return;
    // Where pads overlap, the first one the index returns is taken.
    const FootprintPadRef ref = PadRefOf(*hit.front());
    const size_t before = s.selection.size();
    if (const auto it = std::find(s.selection.begin(), s.selection.end(), ref); it != s.selection.end())
        s.selection.erase(it);
    else
        s.selection.push_back(ref);
    // Looking at the count before and after limits the search to the step from 1 to 2; going back
    // from 3 picks to 2 does not start it. The size test on the resolved pads covers a pick whose
    // pad has been deleted meanwhile. If the search adds nothing, the two picks stay as they are.
    if (before == 1 && s.selection.size() == 2) {
        // Two corners of the part's pin rectangle: the rest of its pads are looked for.
        std::vector<CDbFlash*> pads = SelectedFootprintPads();
        if (pads.size() == 2 && CompletePinSet(pads, s.settings.tolerance) > 0) {
            s.selection.clear();
            for (const CDbFlash* f : pads)
                s.selection.push_back(PadRefOf(*f));
        }
    }
    // Undoes the flag set on entry once the picks reach three: the step from 2 to 3 sets it above
    // and clears it here.
    if (s.selection.size() >= 3)
        PinsPickedInOrder() = false;
    ShowSelectPrompt();
    RefreshPickHighlight();
}

// Hands the current picks to identification and acts on its result. A failure ends the command;
// otherwise the picks are emptied and the command goes on with the next part.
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
    // Only a window's part replays: FOOTPRINTID takes a window, not single pads, nor a prefix.
    if (result.partMade && !result.failed && s.byWindow && !prefixOnly)
        RecordFootprintWindow(s.windowFirst, s.windowSecond);
    // Cleared only now, because the recording test above still needs it.
    s.byWindow = false;
    // Making a part and failing are tested separately: if a run reports both, the document is
    // still marked as modified and redrawn before the command ends.
    if (result.partMade) {
        SetDocumentModified(true);
        ReloadNavigator();
        AutoRedraw();
    }
    if (result.failed) {
        // Nothing may follow but the return, since the end callback drops the picks, the highlight
        // and the error list.
        EndActiveCommand();
        return;
    }
    s.selection.clear();
    RefreshPickHighlight();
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

// Writes the mode to both the pick state and the filter, because RestartSelectFootprint compares
// the two and takes a difference for a change made in the bar. A pending corner belongs to the old
// mode and is dropped.
void SetSelectFootprintWindowMode(bool window)
{
    FootprintPickState& s = PickState();
    s.windowMode = window;
    SetFilterWindowMode(CurrentSelectFilter(), window);
    s.haveCorner = false;
    // The mode may also be set while another command is current, whose prompt must stay.
    if (CurrentCommand() == kCmdIdentifySelectFootprint)
        ShowSelectPrompt();
}

// Takes the settings from the part identification dialog and starts the picking with them. Without
// a design, or when the dialog is not accepted, the running command is left untouched.
void SelectFootprintCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    CPartIdDialogModel dialog(PartIdMode::Select, *design);
    dialog.Open();
    // Without a window interface the dialog model is run with a callback that simply returns true.
    IWindowDialogs* windows = WindowDialogs();
    const bool ok = windows ? windows->ShowPartIdentification(dialog)
                            : RunPartIdDialog(dialog, [](CPartIdDialogModel&) { return true; }, 1);
    if (!ok)
        return;
    const CPartIdDlg& run = dialog.RunSettings();
    SetPrompt(kSelectFootprintTitle, "intializing...");
    ReleaseStalePartPads(*design);
    // The silkscreen check depends on the two-pin check: with twoPinCheck off, the third switch is
    // off whatever silkCheck says.
    TwoPinRunSwitches() = TwoPinSwitches{run.doNotPrompt, run.twoPinCheck, run.twoPinCheck && run.silkCheck};
    SelectFootprintSettings settings;
    settings.tolerance = run.tolerance;
    settings.drillLayer = dialog.DrillLayer();
    settings.findOnTop = dialog.apiTop;
    settings.findOnBottom = dialog.apiBottom;
    // "Top Layers:" checked and a top electrical layer named; the same for the bottom.
    settings.topProcessing = run.topLayers;
    settings.bottomProcessing = run.bottomLayers;
    settings.noPrompts = run.doNotPrompt;
    settings.reportUnidentifiedPads = run.reportUnidentifiedPads;
    settings.twoPinCheck = run.twoPinCheck;
    StartSelectFootprint(settings);
}

// The requested kind of pick is ignored, as windows are set in any case. The result is null
// without a design or when the filter does not single out a layer.
CLayer* CSelectFootprintMacroFilter::SetUpFilter(MacroPickFilter)
{
    // The window's mode first, so that the bar shows it.
    SetFilterWindowMode(CurrentSelectFilter(), true);
    ShowFootprintPickFilter();
    CLayerTable* design = GetLayerTable();
    return design ? FilterShownLayer(*design) : nullptr;
}

IMacroSelectFilter& SelectFootprintMacroFilter()
{
    static CSelectFootprintMacroFilter filter;
    return filter;
}

void StartSelectFootprint(const SelectFootprintSettings& settings)
{
    // Set first, because the prompt in SetSelectFootprintWindowMode appears only while this
    // command is current.
    SetCurrentCommand(kCmdIdentifySelectFootprint);
    FootprintPickState& s = PickState();
    // The highlight is held by a shared pointer, so it is taken off the view outright, before the
    // record that refers to it is overwritten.
    if (s.highlight)
        s.highlight->Remove();
    s = FootprintPickState{};
    s.settings = settings;
    PinsPickedInOrder() = false;
    // Flashes of one layer, taken by windows first: the filter bar may switch to picks.
    ShowFootprintPickFilter();
    // Filter and state agree before the restart below, which therefore sees no change of mode.
    SetSelectFootprintWindowMode(true);
    RestartSelectFootprint(0);
    // Added here and not in the restart, which can run many times in one command; the end callback
    // removes it once.
    AddCommandKey("Footprint Identification Complete\tEnd", kMsgKeyUp, kKeyEndFootprint, 0);
}

int RestartSelectFootprint(std::intptr_t)
{
    // The filter bar restarts the command with its mode: a change drops a pending window.
    FootprintPickState& s = PickState();
    // Either window bit counts as window mode; the picks and collected errors are left alone, so a
    // change in the bar does not lose them.
    const bool window = (CurrentSelectFilter().mode & uint32_t{kSelectWindow | kSelectWindowXing}) != 0;
    if (window != s.windowMode) {
        s.windowMode = window;
        s.haveCorner = false;
    }
    EnablePointEntry();
    GetEnvironment().ShowPickBox(!PickState().windowMode);
    // The function names itself as the restart callback, so a filter change comes back here and
    // not to the start, which would empty the picks.
    SetActiveCommand(EndSelectFootprint, 0, RestartSelectFootprint, 1);
    SetDrawingWndProc(SelectFootprintViewInput);
    ShowSelectPrompt();
    return 1;
}

// The command's end callback: drops what the picking built up, reports, then takes back the input
// handler, point entry, pick box and key.
void EndSelectFootprint(std::intptr_t)
{
    FootprintPickState& s = PickState();
    if (s.highlight)
        s.highlight->Remove();
    s.highlight.reset();
    s.selection.clear();
    s.haveCorner = false;
    // The list exists once an identification was tried, and it reaches the results only if it has
    // entries; an empty one is dropped silently.
    if (s.errors) {
        if (s.errors->GetCount() > 0) {
            s.errors->stopTime = std::time(nullptr);
            // The results own a copy: the command's list goes with the command.
            AddCopyOfErrorList(AnalysisResults(), *s.errors);
            ShowMessage(0x30, "Warning", "When constructing parts errors were found, check analysis errors.");
        }
        s.errors.reset();
    }
    // The settings can still be read here, because the steps above clear only the highlight, the
    // picks, the corner and the errors.
    if (s.settings.reportUnidentifiedPads)
        if (CLayerTable* design = GetLayerTable())
            ReportUnidentifiedPads(*design, s.settings.topProcessing, s.settings.bottomProcessing);
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    RemoveCommandKeys();
}

// Returns 0 for input it has used up; anything else goes on to the program's normal drawing input.
int SelectFootprintViewInput(const tagVIEWEVENT& event)
{
    FootprintPickState& s = PickState();
    if (event.message == kMsgTypedPoint) {
        // A typed point is read from the design's absolute coordinates, whereas a mouse press
        // carries pixels that must be converted.
        PickAt(TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y));
        return 0;
    }
    if (event.message == kMsgLButtonDown) {
        PickAt(PixelToWorld(event.x, event.y, false));
        return 0;
    }
    // Both keys identify the picks; Insert asks for the prefix only.
    if (event.message == kMsgKeyUp && (event.key == kKeyEndFootprint || event.key == kKeyInsertFootprint)) {
        IdentifyPicked(event.key == kKeyInsertFootprint);
        return 0;
    }
    // Cancelling goes back one step at a time. With two pads picked and a corner pending, the
    // first cancel drops the corner, the next two drop the pads, and the fourth ends the command.
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        if (s.haveCorner)
            s.haveCorner = false;
        else if (s.selection.empty()) {
            EndActiveCommand();
            return 0;
        } else {
            s.selection.pop_back();
            // With a pad missing, the recorded window would no longer give the same picks.
            s.byWindow = false;
            RefreshPickHighlight();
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
