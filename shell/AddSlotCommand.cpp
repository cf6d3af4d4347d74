/*
 * Runs an interactive command that cuts slots into polyline and mill path edges.
 * EditAddSlotCommand settles the settings and the select filter, then StartEditAddSlot installs
 * EditAddSlotInput, which works in two phases told apart by State().picked. While seeking, a
 * template ghost follows the cursor and PickEdge looks for an edge; once one is picked, a preview
 * ghost replaces the template until Apply cuts the slot and DropPick returns to seeking. Scratch()
 * holds the layers and rubber bands behind both ghosts. A band must come off the screen before the
 * layer it draws from is replaced or freed.
 */
#include "shell/AddSlotCommand.h"

#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "appsvc/ViewCoords.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/AddSlot.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/VertexMarkers.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

constexpr const char* kTitle = "Add Slot";
constexpr const char* kFilterCaption = "Edit Polyline Add Slot";
constexpr unsigned kSlotLayerMask = 24;

// The picked item is kept as layer id and slot index, not as a pointer, so PickedItem can look it
// up afresh and find out that it has gone. The point is the one SlotMouthOnItem gave back, not the
// raw cursor position.
struct tagADDSLOTCMD {
    bool picked = false;
    uint32_t layerId = 0;
    int32_t slot = -1;
    TPt<int> point;
    uint64_t pickMs = 0;
    int misses = 0;
    bool buttonOffered = false;
};

tagADDSLOTCMD& State()
{
    static CSessionValue<tagADDSLOTCMD> state(SessionTier::Shell, "shell.addSlot");
    return *state;
}

// The scratch layers and their rubber bands: the template at the cursor, the slot on the edge.
struct tagSLOTSCRATCH {
    // The one polyline that PreviewDrawer turns to the cursor's side and Apply finally cuts, so
    // the preview and the result start from the same shape.
    CPolygon slotPolyline;
    CPolygon templ;
    std::unique_ptr<CLayer> templLayer, previewLayer;
    bool templPushed = false, previewPushed = false;
    tagRUBBERBAND templBand, previewBand;
    CDbSelectedList templGhost, previewGhost;
};

// Static storage matters here: the addresses of templBand and previewBand are handed to
// PushRubberBand and must stay valid for as long as the bands are pushed.
tagSLOTSCRATCH& Scratch()
{
    static tagSLOTSCRATCH scratch;
    return scratch;
}

bool Macro() { return GetDesignEnv().MacroRunning != 0; }
// Kept outside the command's state, so the user's choice carries over from one run to the next.
// StartEditAddSlot overrides it: a macro sets it to true, and outside a macro it falls back to
// false when Undo is off.
bool& PromptsDisabled()
{
    static bool disabled = false;
    return disabled;
}

const char* ToggleText() { return PromptsDisabled() ? "Enable Prompts" : "Disable Prompts"; }

// The list points at slots inside the layer and does not own them, so it has to be rebuilt after
// each Fill. A null layer or one without storage gives an empty list.
void GhostOf(CLayer* layer, CDbSelectedList& list)
{
    list.clear();
    for (int i = 0; layer && layer->HasStorage() && i < layer->GetSlotCount(); ++i)
        if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
            list.push_back(CDbSelectedItem{0, s});
}

// One open polyline of D-code 0 alone on the layer.
void Fill(std::unique_ptr<CLayer>& layer, const CPolygon& c)
{
    layer = MakeVertexEditorLayer();
    if (!layer)
        return;
    CPolygon p = c;
    p.SetFlagBits(POLY_RASTER, false);
    CDbPoly poly(p);
    poly.SetDCode(0);
    layer->AddItem(&poly, SLOT_INDEXED, false, false);
}

// The template follows the cursor with its origin there.
void TemplateDrawer(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    int ox = 0, oy = 0;
    DbToScreen(CurrentViewCoords(), 0, 0, ox, oy, true, GetEnvironment().BacksideView);
    // The origin's screen position is worked out at each call, so a change of the view between two
    // calls cannot leave an old one in the band.
    b.third = TPt<int>(ox, oy);
    GhostOf(Scratch().templLayer.get(), Scratch().templGhost);
    b.shape = &Scratch().templGhost;
    DrawRubberListGhost(port, x, y, mode, data);
}

// The slot on the edge, turned to the cursor's side before each drawing.
void PreviewDrawer(CDrawPort* port, int x, int y, int mode, void* data)
{
    auto& b = *static_cast<tagRUBBERBAND*>(data);
    tagSLOTSCRATCH& k = Scratch();
    IHighlights& table = Highlights();
    // b.drawn holds what DrawListGhost returned for the last drawing, and passing it back takes
    // that ghost off again. Zero means nothing is on screen, so an erase without a drawing does
    // nothing. A follow call at an unchanged cursor position also returns early.
    if ((mode & kRubberErase) && b.drawn) {
        if (port)
            table.DrawListGhost(k.previewGhost, 0, 0, 0, 0, b.drawn);
        b.drawn = 0;
    }
    if (!(mode & kRubberFollow) || !port || (b.drawn && x == b.last.x && y == b.last.y))
        return;
    // The old ghost has to go first, while previewGhost still points at the slots it was drawn
    // from. The Fill below replaces the layer that owns them.
    if (b.drawn)
        table.DrawListGhost(k.previewGhost, 0, 0, 0, 0, b.drawn);
    int dx = 0, dy = 0;
    ScreenToDb(CurrentViewCoords(), x, y, dx, dy, false, GetEnvironment().BacksideView);
    // The scratch layer is refilled just when the slot really changed sides; otherwise the
    // existing one is drawn again.
    if (FlipSlotToCursor(k.slotPolyline, TPt<int>(dx, dy), SlotSettings().radius))
        Fill(k.previewLayer, k.slotPolyline);
    GhostOf(k.previewLayer.get(), k.previewGhost);
    b.drawn = table.DrawListGhost(k.previewGhost, 0, 0, 0, 0, -1);
    b.last = CPoint(x, y);
}

// The flag makes this harmless to call twice. PopRubberBand takes no argument and so cannot be
// told which band to remove, which is why the template and the preview are not kept pushed
// together: each is dropped before the other is shown.
void DropBand(bool& pushed)
{
    if (!pushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    pushed = false;
}

void ShowTemplate()
{
    tagSLOTSCRATCH& k = Scratch();
    // After an end with kEndStepFinished the template band is still pushed, so a restart must drop
    // it here or it would be pushed a second time.
    DropBand(k.templPushed);
    k.templ = BuildSlotTemplate(SlotSettings());
    Fill(k.templLayer, k.templ);
    k.templBand = tagRUBBERBAND();
    k.templPushed = PushRubberBand(TemplateDrawer, &k.templBand);
}

void RemovePreview()
{
    // The erase inside DropBand still draws from previewGhost, so the layer and the list may be
    // released after it, not before.
    tagSLOTSCRATCH& k = Scratch();
    DropBand(k.previewPushed);
    k.previewLayer.reset();
    k.previewGhost.clear();
}

void RemoveTemplate()
{
    tagSLOTSCRATCH& k = Scratch();
    DropBand(k.templPushed);
    k.templLayer.reset();
    k.templGhost.clear();
}

// Returns null when the layer has gone, the index is out of range or the slot no longer holds a
// live item; Apply then cuts nothing.
CDbItem* PickedItem()
{
    tagADDSLOTCMD& c = State();
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->FindLayerById(c.layerId) : nullptr;
    if (!layer || !layer->HasStorage() || c.slot < 0 || c.slot >= layer->GetSlotCount())
        return nullptr;
    CItemSlot* s = layer->GetSlot(c.slot);
    return s && s->HasLiveItem() ? s->item : nullptr;
}

// Back to seeking an edge.
void DropPick(const char* prompt)
{
    tagADDSLOTCMD& c = State();
    c.picked = false;
    EraseCrossHair();
    RemovePreview();
    ShowTemplate();
    SetPrompt(kTitle, prompt);
}

void PickEdge(const TPt<int>& p)
{
    tagADDSLOTCMD& c = State();
    tagSLOTSCRATCH& k = Scratch();
    CLayerTable* design = GetLayerTable();
    CDbItem* item = design ? PickFilteredItem(*design, p) : nullptr;
    TPt<int> picked;
    tagSLOTMOUTH mouth;
    if (!item || !SlotMouthOnItem(*item, p, SlotSettings(), picked, mouth)) {
        // Misses count while prompts are on and no macro runs. Three misses in a row pass
        // silently; the fourth makes the count 4, shows the warning and sets it back to 0. A
        // successful pick clears it too.
        if (!PromptsDisabled() && !Macro() && ++c.misses > 3) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", kSlotMissWarning);
            c.misses = 0;
        }
        return;
    }
    c.misses = 0;
    SetLastEnteredPoint(picked.x, picked.y);
    c.picked = true;
    c.layerId = item->GetLayer() ? item->GetLayer()->ID : 0;
    c.slot = item->GetStoreIndex();
    c.point = picked;
    c.pickMs = TickCount();
    // The template goes before the preview is pushed, leaving one band at a time.
    RemoveTemplate();
    k.slotPolyline = BuildSlotPolyline(mouth, SlotSettings());
    Fill(k.previewLayer, k.slotPolyline);
    k.previewBand = tagRUBBERBAND();
    k.previewPushed = PushRubberBand(PreviewDrawer, &k.previewBand);
    SetPrompt(kTitle, "enter side...");
}

// Whether or not the slot could be cut, the command goes back to seeking an edge; the view is
// redrawn here just after a successful cut.
void Apply(const TPt<int>& p)
{
    tagADDSLOTCMD& c = State();
    tagSLOTSCRATCH& k = Scratch();
    RecordMacroPoint(kMacroKeywordAddSlot, true, p.x, p.y, -1);
    // The side the cursor is on now.
    FlipSlotToCursor(k.slotPolyline, p, SlotSettings().radius);
    CDbItem* item = PickedItem();
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (item && layer && ApplySlot(*layer, *item, c.point, k.slotPolyline, SlotSettings()))
        RunViewOperation(ViewOp::Redraw);
    DropPick("select edge...");
}

}  // namespace

// Cancel works in two stages: with an edge picked it gives up that edge, otherwise it ends the
// command.
int EditAddSlotInput(const tagVIEWEVENT& e)
{
    tagADDSLOTCMD& c = State();
    if (IsCancelMessage(e.message, static_cast<unsigned long long>(e.key), 0)) {
        ShowSelectedCount(0);
        if (c.picked)
            DropPick("add...");
        else
            EndActiveCommand();
        return 0;
    }
    const bool press = e.message == kMsgLButtonDown || e.message == kMsgTypedPoint;
    if (!press && e.message != kMsgLButtonUp)
        return ProgramDrawingInput(e);
    const TPt<int> p = AddEventPoint(e);
    if (c.picked) {
        // A button release can also choose the side, so press, drag and release is enough for one
        // slot. The interval keeps the release of a quick picking click from being taken as the
        // side. In a macro the interval is 0, because its points may follow each other without
        // delay.
        if (TickCount() - c.pickMs >= (Macro() ? 0 : MinPointInterval()))
            Apply(p);
        return 0;
    }
    if (!press)
        return 0;
    RecordMacroPoint(kMacroKeywordAddSlot, true, p.x, p.y, -1);
    SetLastEnteredPoint(p.x, p.y);
    EraseCrossHair();
    PickEdge(p);
    return 0;
}

int StartEditAddSlot(std::intptr_t restarted)
{
    tagADDSLOTCMD& c = State();
    ShowSelectedCount(0);
    c.buttonOffered = GetDesignEnv().Undo && !Macro();
    if (Macro())
        PromptsDisabled() = true;
    else if (!GetDesignEnv().Undo)
        PromptsDisabled() = false;
    // A button that is already up is relabelled or removed here; the one for a fresh start is put
    // up at the end of this function.
    if (!StatusButtonText().empty()) {
        if (c.buttonOffered)
            SetStatusButtonText(ToggleText());
        else
            ShowStatusButton(nullptr, nullptr);
    }
    c.picked = false;
    c.misses = 0;
    SetPrompt(kTitle, "select edge...");
    SetActiveCommand(EndEditAddSlot, 0, StartEditAddSlot, 1);
    SetDrawingWndProc(EditAddSlotInput);
    EnablePointEntry();
    GetEnvironment().ShowPickBox(false);
    ShowTemplate();
    if (!restarted && c.buttonOffered)
        ShowStatusButton(ToggleText(), [] {
            PromptsDisabled() = !PromptsDisabled();
            SetStatusButtonText(ToggleText());
        });
    return 1;
}

void EndEditAddSlot(std::intptr_t argument)
{
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    // A finished step keeps the ghosts, the prompt and the command number, for StartEditAddSlot to
    // carry on with; any other argument clears them all.
    if (argument == kEndStepFinished)
        return;
    RemovePreview();
    RemoveTemplate();
    State().picked = false;
    ShowStatusButton(nullptr, nullptr);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    RunViewOperation(ViewOp::Redraw);
}

void EditAddSlotCommand()
{
    if (!GetLayerTable() || !IsDesignOpen())
        return;
    if (IsCommandActive())
        EndActiveCommand();
    CEditPolyLineAddSlotDlg dlg;
    dlg.Open();
    // Without a window (or in a macro) the stored settings serve.
    IWindowDialogs* w = Macro() ? nullptr : WindowDialogs();
    if (w && !w->ShowEditPolylineAddSlot(dlg))
        return;
    // Stored before the select filter is shown, so cancelling the filter still leaves the new
    // settings in force.
    SlotSettings() = w ? dlg.settings : ReadSlotSettings();
    if (!ShowSelectFilter(CurrentSelectFilter(), kFilterCaption, kSelectItem,
                          CSelectFilter::MakeKindArray({ITEM_POLY, ITEM_MILL_PATH}), kSlotLayerMask, IsRecordingOnly(),
                          false))
        return;
    SetCurrentCommand(kCmdEditAddSlot);
    RecordMacroCommand(kMacroKeywordAddSlot);
    StartEditAddSlot(0);
}

void RegisterEditAddSlotCommand()
{
    RegisterCommandOperation(kCmdEditAddSlot, [](int) { EditAddSlotCommand(); });
}
