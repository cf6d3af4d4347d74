#include "shell/AddChainCommand.h"

#include <memory>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AddShapes.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/MacroRecorder.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

// The cancel test of interactive input (appsvc/AbortCheck.h, whose message names clash with the
// shell's own).
bool IsCancelMessage(int message, unsigned long long wParam, long long lParam);

namespace {

constexpr int kChainKeyU = 'U';
constexpr int kMacroKeywordAddPolylineChain = 0x1003;  // ADDPOLYLINE

struct tagADDCHAIN {
    int kind = kChainDraw;
    int step = 0;
    TPt<int> point{0, 0};
    std::uint64_t pointMs = 0;
    int layer = -1;
    int dcode = 0;
    std::int64_t firstIndex = -1;  // the layer's slots above this are this run's
    std::int64_t polyline = -1;  // store index of the polyline under construction
    bool linePushed = false;
    tagRUBBERBAND line;
};

tagADDCHAIN& Chain()
{
    static CSessionValue<tagADDCHAIN> state(SessionTier::Shell, "shell.addChain");
    return *state;
}

CLayer* ChainLayer()
{
    CLayerTable* table = GetLayerTable();
    const int active = GetDesignEnv().ActiveLayer;
    return table && table->IsValidLayer(active, false) ? table->GetLayer(active) : nullptr;
}

const char* ChainTitle(int kind)
{
    switch (kind) {
    case kChainVCut:
        return "Add V-Cut";
    case kChainPolyline:
        return "Add Polyline";
    default:
        return "Add Draw";
    }
}

int ChainKeyword(int kind) { return kind == kChainPolyline ? kMacroKeywordAddPolylineChain : kMacroKeywordAddDraw; }

void DropChainLine(tagADDCHAIN& s)
{
    if (!s.linePushed)
        return;
    DrawRubberBands(CurrentOverlayPort(), 0, 0, kRubberErase);
    PopRubberBand();
    s.linePushed = false;
}

void ChainLineFrom(tagADDCHAIN& s, const TPt<int>& from)
{
    DropChainLine(s);
    s.line = tagRUBBERBAND();
    s.line.first = from;
    s.linePushed = PushRubberBand(DrawRubberLine, &s.line);
    if (s.linePushed)
        ReanchorRubberBand(DrawRubberLine, &s.line, CurrentViewCoords());
}

CDbPoly* PolylineAt(CLayer& layer, std::int64_t index)
{
    if (index < 0 || index >= layer.GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer.GetSlot(index);
    return slot && slot->HasLiveItem() ? dynamic_cast<CDbPoly*>(slot->item) : nullptr;
}

// One more edge: a copy of the polyline under construction with the end appended (the old one
// deleted), or a new polyline from the chain point; one undo frame per step.
bool AddPolylineEdge(tagADDCHAIN& s, CLayer& layer, const TPt<int>& end)
{
    CUndoFrameScope frame("Add Polyline Edge");
    CDbPoly* old = PolylineAt(layer, s.polyline);
    std::unique_ptr<CDbPoly> next;
    if (old) {
        next = std::make_unique<CDbPoly>(*old);
    } else {
        next = std::make_unique<CDbPoly>();
        next->SetDCode(s.dcode);
        next->SetRaster(false);
        auto outline = std::make_unique<CPolygon>();
        outline->AddCrn(s.point);
        next->SetOutline(std::move(outline));
    }
    CPolygon* outline = next->GetOutline();
    if (!outline)
        return false;
    outline->AddCrn(end);
    outline->SetFlagBits(POLY_POSITIVE, false);
    outline->ResetExtents();
    if (old && !layer.DeleteItem(old, true, false, false))
        return false;
    if (!layer.AddItem(next.get(), SLOT_INDEXED, true, false))
        return false;
    CDbItem* added = layer.GetLastItem();
    s.polyline = added ? added->GetStoreIndex() : -1;
    return s.polyline >= 0;
}

bool ChainStep(tagADDCHAIN& s, const TPt<int>& end)
{
    CLayer* layer = ChainLayer();
    if (!layer)
        return false;
    switch (s.kind) {
    case kChainVCut:
        return AddVCut(*layer, s.point, end, s.dcode);
    case kChainPolyline:
        return AddPolylineEdge(s, *layer, end);
    default: {
        CUndoFrameScope frame("Add Draw");
        return layer->AddDraw(s.point, end, s.dcode, 0, 0, 0, true);
    }
    }
}

void DropChain(tagADDCHAIN& s)
{
    DropChainLine(s);
    s.step = 0;
    s.polyline = -1;
    SetPrompt(ChainTitle(s.kind), "enter first point...");
}

// U: the last polyline step is undone and the chain goes on from the polyline before it.
void UndoPolylineStep(tagADDCHAIN& s)
{
    UndoLast(true);
    DropChainLine(s);
    s.polyline = -1;
    s.step = 0;
    CLayer* layer = ChainLayer();
    // The layer's last live item, when this run made it and it is a polyline.
    for (std::int64_t k = layer ? layer->GetSlotCount() - 1 : -1; k > s.firstIndex; --k) {
        CItemSlot* slot = layer->GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        auto* poly = dynamic_cast<CDbPoly*>(slot->item);
        if (poly && slot->item->GetType() == ITEM_POLY && poly->GetOutline() && poly->GetOutline()->GetCount() > 0) {
            s.polyline = k;
            s.point = poly->GetOutline()->GetLastCrn()->Loc();
            s.step = 1;
            ChainLineFrom(s, s.point);
        }
        break;
    }
    SetPrompt(ChainTitle(s.kind), s.step ? "enter next point..." : "enter first point...");
    RunViewOperation(ViewOp::Redraw);
}

}  // namespace

bool StartChain(int kind)
{
    CLayer* layer = ChainLayer();
    if (!layer)
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    if (layer->IsNCLayer()) {
        if (!env.MacroRunning)
            ShowMessage(MsgOk | MsgIconInformation, "Note", "Active layer is \"NC\" type.");
        return false;
    }
    if (!CheckDrawDcode(env.CurrentDcode))
        return false;
    tagADDCHAIN& s = Chain();
    s = tagADDCHAIN();
    s.kind = kind == kChainDraw && layer->Type == LT_VSCORE ? kChainVCut : kind;
    s.layer = env.ActiveLayer;
    s.dcode = env.CurrentDcode;
    s.firstIndex = layer->GetSlotCount() - 1;
    SetActiveCommand(EndAddChain, 0, nullptr, 0);
    SetDrawingWndProc(AddChainViewInput);
    EnablePointEntry();
    SetPrompt(ChainTitle(s.kind), "enter first point...");
    SetCurrentCommand(kind == kChainPolyline ? kCmdAddPolyline : kCmdAddDraw);
    return true;
}

bool StartAddDraw() { return StartChain(kChainDraw); }

bool StartAddPolyline() { return StartChain(kChainPolyline); }

std::int64_t ChainPolylineIndex() { return Chain().polyline; }

int AddChainViewInput(const tagVIEWEVENT& event)
{
    tagADDCHAIN& s = Chain();
    if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
        if (s.step > 0) {
            EndMacroRecordCommand();
            DropChain(s);
        } else {
            EndActiveCommand();
        }
        return 0;
    }
    if (event.message == kMsgKeyDown && (event.key == kChainKeyU || event.key == 'u') && s.kind == kChainPolyline &&
        s.polyline >= 0) {
        UndoPolylineStep(s);
        return 0;
    }
    const bool typed = event.message == kMsgTypedPoint;
    if (typed || event.message == kMsgLButtonDown || (s.step > 0 && event.message == kMsgLButtonUp)) {
        const TPt<int> p = typed ? TPt<int>(GetDesignEnv().AbsCoords.x, GetDesignEnv().AbsCoords.y)
                                 : PixelToWorld(event.x, event.y, true);
        if (s.step > 0 && !IsNextPointTaken(s.pointMs, TickCount(), s.point, p))
            return 0;
        if (!CheckDrawDcode(s.dcode))
            return 0;
        RecordMacroPoint(ChainKeyword(s.kind), true, p.x, p.y, -1);
        SetLastEnteredPoint(p.x, p.y);
        s.pointMs = TickCount();
        if (s.step == 0 || ChainStep(s, p)) {
            if (s.step > 0)
                RunViewOperation(ViewOp::Redraw);
            s.point = p;
            s.step = 1;
            SetPrompt(ChainTitle(s.kind), "enter next point...");
            ChainLineFrom(s, p);
        }
        return 0;
    }
    const int result = ProgramDrawingInput(event);
    if (!IsCommandActive() || CurrentViewInputHandler() != AddChainViewInput)
        return result;
    if (GetDesignEnv().ActiveLayer != s.layer) {
        EndActiveCommand();
        StartAddDraw();
    } else if (GetDesignEnv().CurrentDcode != s.dcode) {
        s.dcode = GetDesignEnv().CurrentDcode;
        s.polyline = -1;
    }
    return result;
}

void EndAddChain(std::intptr_t)
{
    tagADDCHAIN& s = Chain();
    EraseCrossHair();
    DropChainLine(s);
    s = tagADDCHAIN();
    EndMacroRecordCommand();
    RestoreDrawingWndProc();
    DisablePointEntry();
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
}

void RegisterAddChainCommands()
{
    RegisterCommandOperation(kCmdAddDraw, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartAddDraw();
    });
    RegisterCommandOperation(kCmdAddPolyline, [](int) {
        if (GetLayerTable() && IsDesignOpen())
            StartAddPolyline();
    });
}
