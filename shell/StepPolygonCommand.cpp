#include "shell/StepPolygonCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "commands/add/ChainSteps.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/Undo.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyListItems.h"
#include "geom/Intersect.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "shell/AddCommandSteps.h"
#include "shell/CommandKeys.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "stencil/steps/StepAreaAdd.h"
#include "stencil/steps/StepDialogs.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/StepPolygons.h"

namespace {

struct StepPolyState {
    CPolygon::Corners corners;
    TPt<int> last{0, 0};
    TPt<int> pending{0, 0};
    int state = 0;  // 0 no point, 1 drawing, 2 an arc end waits for its point on the curve
    bool rectangle = false;
    bool arc = false;
    bool tangent = false;
    tagTANGENTREF ref;
};

StepPolyState& Poly()
{
    static CSessionValue<StepPolyState> v(SessionTier::Shell, "shell.stepAreaPolygon");
    return *v;
}

bool PolyMacro() { return GetDesignEnv().MacroRunning != 0; }

CLayer* ActivePaste()
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design ? design->GetLayer(GetDesignEnv().ActiveLayer) : nullptr;
    return layer && (layer->Type == LT_PASTE_TOP || layer->Type == LT_PASTE_BOT) ? layer : nullptr;
}

std::string& PromptBuffer()
{
    static CSessionValue<std::string> v(SessionTier::Shell, "shell.stepAreaPolygonPrompt");
    return *v;
}

void ShowPolyPrompt() { SetPrompt("Add Step Area Polygon", StepPolygonPromptText()); }

void TrackLast()
{
    StepPolyState& s = Poly();
    if (s.tangent)
        SetTangentFromCorners(s.ref, s.corners);
}

void ResetDrawing()
{
    StepPolyState& s = Poly();
    s.corners.clear();
    s.state = 0;
    s.tangent = false;
    s.ref = tagTANGENTREF();
}

// The drawn corners as step areas on the active layer, merged or weighed against what they touch.
void CloseStepPolygon(bool shiftHeld)
{
    StepPolyState& s = Poly();
    CLayer* layer = ActivePaste();
    if (!s.corners.empty() && !(s.corners.back() == s.corners.front()))
        s.corners.push_back(CPolyCrn(s.corners.front().Loc(), false, false));
    std::vector<std::unique_ptr<CDbItem>> items;
    if (layer && s.corners.size() >= 4) {
        CPolygon outline;
        for (const CPolyCrn& k : s.corners)
            outline.AddCrn(k);
        outline.SetFlagBits(POLY_CLOSED, true);
        CDbPoly drawn(outline);
        drawn.SetRaster(true);
        if (std::unique_ptr<CZandroPolyList> region = MakeRegionPolyList(drawn))
            PolyListToItems(items, region.get());
    }
    if (items.empty()) {
        if (!PolyMacro())
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to create polygon from the given points.");
    } else {
        const int id = GetDesignEnv().CurrentStencilStep;
        CUndoFrameScope frame("Add Step Area Polygons");
        AddStepPolygons(*layer, items, id, shiftHeld);
        for (auto& item : items) {
            item->SetStepIndex(id);
            if (item->GetType() == ITEM_POLY) {
                static_cast<CDbPoly*>(item.get())->SetRaster(true);
                static_cast<CDbPoly*>(item.get())->SetDCode(0);
            }
            layer->AddItem(item.get(), SLOT_INDEXED, true, false);
        }
        GetDesignEnv().Modified = 1;
        if (!PolyMacro())
            AutoRedraw();
    }
    ResetDrawing();
}

void AfterSegment(bool shiftHeld)
{
    StepPolyState& s = Poly();
    if (s.corners.size() >= 3 && s.corners.back().Loc() == s.corners.front().Loc())
        CloseStepPolygon(shiftHeld);
}

void StartCorner(const TPt<int>& start)
{
    if (Poly().corners.empty())
        Poly().corners.push_back(CPolyCrn(start, false, false));
}

bool StraightSegment(const TPt<int>& end)
{
    StepPolyState& s = Poly();
    TPt<int> to = end;
    if (s.tangent && s.ref.valid && !TangentLineSnap(s.ref, s.last, to))
        return false;
    StartCorner(s.last);
    s.corners.push_back(CPolyCrn(to, false, false));
    s.pending = to;
    return true;
}

bool TangentArc(const TPt<int>& end)
{
    StepPolyState& s = Poly();
    TPt<int> centre;
    bool cw = false;
    if (!s.ref.valid || !TangentArcTo(s.ref, s.last, end, centre, cw))
        return false;
    StartCorner(s.last);
    s.corners.push_back(CPolyCrn(centre, true, cw));
    s.corners.push_back(CPolyCrn(end, false, false));
    return true;
}

bool ThreePointArc(const TPt<int>& onCurve, const TPt<int>& end)
{
    StepPolyState& s = Poly();
    TPt<int> centre;
    int radius = 0;
    bool cw = false;
    if (!ArcFromThreePoints(s.last, onCurve, end, centre, radius, cw))
        return false;
    StartCorner(s.last);
    s.corners.push_back(CPolyCrn(centre, true, cw));
    s.corners.push_back(CPolyCrn(end, false, false));
    return true;
}

// The radius of a rectangle too small for the step corner radius, asked with its largest.
bool AskRectangleRadius(int wanted, int largest, int& radius)
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "The step corner radius (%s) is too large,\nthe maximum corner radius that may be used is %s.\nEnter "
                  "corner radius to use:",
                  FormatCoord(wanted).c_str(), FormatCoord(largest).c_str());
    CStepCornerRadiusDialog dialog(largest, -1, text);
    if (!RunStepCornerRadiusPrompt(dialog))
        return false;
    radius = dialog.Radius();
    return true;
}

bool AddStepRectangle(const TPt<int>& p, const TPt<int>& q, bool shiftHeld)
{
    if (p.x == q.x || p.y == q.y) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to create rectangle from the given points.");
        return false;
    }
    const TRct<int> box(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
    int r = GetDesignEnv().StepCornerRadius;
    const int largest = MaxStepRectangleRadius(box);
    if (r > largest && !AskRectangleRadius(r, largest, r))
        return false;
    const CPolygon outline = StepRectangleOutline(box, r);
    Poly().corners = outline.GetCrns();
    CloseStepPolygon(shiftHeld);
    return true;
}

void TakePoint(const TPt<int>& at, bool shiftHeld)
{
    StepPolyState& s = Poly();
    if (s.state == 0) {
        s.last = at;
        s.state = 1;
        if (s.tangent)
            if (CLayer* layer = ActivePaste())
                SetTangentAtPoint(s.ref, *layer, s.last);
        return;
    }
    if (s.state == 1) {
        s.pending = at;
        if (s.rectangle) {
            if (AddStepRectangle(s.last, at, shiftHeld))
                s.state = 0;
            return;
        }
        if (!s.arc || s.tangent) {
            const bool added = s.arc ? TangentArc(at) : StraightSegment(at);
            if (added && !s.corners.empty()) {
                s.last = s.corners.back().Loc();
                TrackLast();
                AfterSegment(shiftHeld);
            }
            return;
        }
        s.state = 2;
        return;
    }
    if (ThreePointArc(at, s.pending) && !s.corners.empty()) {
        s.state = 1;
        s.last = s.pending;
        TrackLast();
        AfterSegment(shiftHeld);
    }
}

void UndoCorner()
{
    StepPolyState& s = Poly();
    if (s.corners.empty())
        return;
    if (s.state == 2) {
        s.state = 1;
    } else {
        s.corners.pop_back();
        if (!s.corners.empty() && s.corners.back().IsArc())
            s.corners.pop_back();
        if (s.corners.size() <= 1) {
            s.corners.clear();
            s.state = 0;
        } else {
            s.last = s.corners.back().Loc();
        }
    }
    TrackLast();
}

bool TakeKey(int key, bool shiftHeld)
{
    StepPolyState& s = Poly();
    switch (key) {
    case kKeyStepPolyArc:
        s.arc = !s.arc;
        if (s.state > 1)
            s.state = 1;
        return true;
    case kKeyStepPolyDraw: s.rectangle = false; return true;
    case kKeyStepPolyRect:
        if (!s.rectangle && s.corners.empty())
            s.rectangle = true;
        return true;
    case kKeyStepPolyTangent:
        if (!s.tangent && s.corners.empty())
            return true;
        s.tangent = !s.tangent;
        if (s.tangent) {
            TrackLast();
            if (s.arc && s.state == 2) {
                // The pending arc end goes on tangentially, or is dropped.
                if (TangentArc(s.pending)) {
                    s.last = s.pending;
                    TrackLast();
                }
                s.state = 1;
            }
        } else {
            s.ref = tagTANGENTREF();
        }
        return true;
    case kKeyStepPolyUndo: UndoCorner(); return true;
    case kKeyStepPolyClose:
        if (!s.corners.empty())
            CloseStepPolygon(shiftHeld);
        return true;
    default: return false;
    }
}

void EndStepPolygon(std::intptr_t)
{
    ResetDrawing();
    RestoreDrawingWndProc();
    DisablePointEntry();
    GetEnvironment().ShowPickBox(false);
    SetPrompt(nullptr, nullptr);
    SetCurrentCommand(-1);
    RemoveCommandKeys();
}

int StepPolygonInput(const tagVIEWEVENT& event)
{
    StepPolyState& s = Poly();
    const bool shift = (event.modifiers & kModShift) != 0;
    try {
        if (IsCancelMessage(event.message, static_cast<unsigned long long>(event.key), 0)) {
            if (s.state == 0 && s.corners.empty()) {
                EndActiveCommand();
                return 0;
            }
            CloseStepPolygon(shift);
        } else if (event.message == kMsgTypedPoint || event.message == kMsgLButtonDown) {
            TakePoint(AddEventPoint(event), shift);
        } else if (event.message == kMsgKeyUp && event.key == kKeyStepPolyEnd) {
            if (s.corners.empty())
                return 0;
            if (s.arc && s.tangent)
                TangentArc(s.corners.front().Loc());
            CloseStepPolygon(shift);
        } else if (event.message == kMsgKeyDown &&
                   (PolyMacro() || (event.modifiers & (kModShift | kModCtrl | kModAlt)) == 0) &&
                   TakeKey(event.key, shift)) {
        } else {
            const int result = ProgramDrawingInput(event);
            if (!ActivePaste())
                EndActiveCommand();
            return result;
        }
    } catch (const CZandroException& e) {
        ReportZandroException(e);
        ResetDrawing();
    }
    ShowPolyPrompt();
    return 0;
}

void StartStepAreaPolygon()
{
    SetCurrentCommand(kCmdStepAreaPolygon);
    StepPolyState& s = Poly();
    const bool rectangle = s.rectangle;
    s = StepPolyState();
    s.rectangle = rectangle;  // kept from the previous run
    AddCommandKey("Add Arc\tA", kMsgKeyDown, kKeyStepPolyArc, 0);
    AddCommandKey("Tangential\tT", kMsgKeyDown, kKeyStepPolyTangent, 0);
    AddCommandKey("Undo\tU", kMsgKeyDown, kKeyStepPolyUndo, 0);
    AddCommandKey("Close and add polygon\tC", kMsgKeyDown, kKeyStepPolyClose, 0);
    SetActiveCommand(EndStepPolygon, 0, nullptr, 0);
    SetDrawingWndProc(StepPolygonInput);
    EnablePointEntry();
    ShowPolyPrompt();
}

void StepAreaPolygonCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !EnsureStepThicknesses(*design) || !EnsureActivePasteLayer(*design))
        return;
    if (!FindStepThickness(design->stepThicknesses, GetDesignEnv().CurrentStencilStep))
        GetDesignEnv().CurrentStencilStep = design->stepThicknesses.front().Id;
    StartStepAreaPolygon();
}

}  // namespace

const char* StepPolygonPromptText()
{
    const StepPolyState& s = Poly();
    std::string t;
    if (s.arc && s.state == 2) {
        t = "Draw - enter point on curve..., (A)rc Off";
    } else {
        t = s.rectangle ? (s.state ? "Rectangle - enter next point..." : "Rectangle - enter first point...")
                        : (s.state ? "Draw - enter next point..." : "Draw - enter first point...");
        if (s.arc)
            t += ", (A)rc Off";
        else if (!s.rectangle)
            t += s.corners.empty() ? ", (A)rc On, (R)ect" : ", (A)rc On";
        else
            t += ", (D)raw";
    }
    const bool rectOffered = !s.arc && !s.rectangle && s.corners.empty() && !(s.arc && s.state == 2);
    if (!s.corners.empty() && !rectOffered) {
        t += s.tangent ? ", (T)angential Off" : ", (T)angential On";
        t += ", (U)ndo";
    }
    if (s.corners.size() > 2)
        t += ", [End] to close";
    PromptBuffer() = t;
    return PromptBuffer().c_str();
}

int StepPolygonCornerCount() { return static_cast<int>(Poly().corners.size()); }

void RegisterStepPolygonCommand()
{
    RegisterCommandOperation(kCmdStepAreaPolygon, [](int) { StepAreaPolygonCommand(); });
}
