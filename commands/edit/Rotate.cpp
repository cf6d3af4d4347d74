/*
 * Rotates single items, lists, the select group, the whole design or its external nets about a
 * pivot. The dialog leaves its settings in the design environment; the list, design and
 * external-net operations each build a CRotateRun from them and pass it down to RotateItem. These
 * three ask their questions and call Begin before they set busy, so a refusal returns early, then
 * turn the items inside an undo frame and call End. Part instances are skipped among the items,
 * and their placements are turned through PartLinks.
 */
#include "commands/edit/Rotate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "geom/PointOps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PartLinks.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"

// fmod drops whole turns and keeps the sign, so the result lies between -360000 and 360000, both
// excluded: 450 gives 90000, -270 stays -270000 and 360 gives 0. Digits past the thousandth are
// cut, not rounded.
int RotateAngleThousandths(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    return static_cast<int>(std::trunc(std::fmod(degrees, 360.0) * 1000.0));
}

// ---- the dialog ---------------------------------------------------------------------------------

CRotateDialog::CRotateDialog(std::string t) : title(std::move(t)) {}

void CRotateDialog::Open()
{
    tagROTATE& r = GetDesignEnv().Rotate;
    // Accept stores 0 for text without a number, so the next opening offers 90 again.
    if (r.Degrees == 0.0)
        r.Degrees = 90.0;
    if (r.Degrees == -180.0)
        r.Degrees = 180.0;
    char text[64];
    // Accept reads this text back, so opening and accepting rounds a finer angle: 12.348 becomes
    // 12.35.
    std::snprintf(text, sizeof text, "%.2lf", r.Degrees);
    degreesText = text;
    pivot = r.Pivot == 1 ? 1 : 0;
    rotateDcodes = r.Value != 0;
}

void CRotateDialog::Accept()
{
    tagROTATE& r = GetDesignEnv().Rotate;
    double d = std::strtod(degreesText.c_str(), nullptr);
    if (!std::isfinite(d))
        d = 0.0;
    if (d == -180.0)
        d = 180.0;
    r.Degrees = d;
    // RotateList takes 0 as the centre of its items and otherwise keeps the point its caller
    // passed.
    r.Pivot = pivot;
    r.Value = rotateDcodes ? 1 : 0;
}

// ---- one item -----------------------------------------------------------------------------------

CRotateRun::CRotateRun(double d, bool rotate) : degrees(d), angle(RotateAngleThousandths(d)), rotateDcodes(rotate) {}

namespace {

bool IsQuarterMultiple(int angle) { return angle % 90000 == 0; }

CApertureList* ListOf(CLayer& layer)
{
    CLayerTable* owner = layer.GetOwner();
    return owner ? owner->GetApertureList() : nullptr;
}

// The clone takes the mill path's dimensions over when the item goes.
bool ReplaceByAdded(CLayer& layer, CDbItem& item, std::unique_ptr<CDbItem> clone)
{
    // The clone still owns this object and frees it on return, so the steps below use the layer's
    // own last item instead.
    CDbItem* raw = clone.get();
    if (!layer.AddItem(raw, SLOT_INDEXED, true, false))
        return false;
    CDbItem* added = layer.GetLastItem();
    if (item.GetFlags() & IF_DIMENSION_ANCHOR)
        Dimensions().MoveItemDimensions(&item, added);
    // The old item goes last: its dimensions have moved over by then, and a failed AddItem has
    // left it in place.
    return layer.DeleteItem(&item, true, false, false);
}

}  // namespace

void RotateItemDcode(CDbItem& clone, CRotateRun& run)
{
    if (!clone.IsGerber())
        return;
    auto& gerber = static_cast<CDbGerber&>(clone);
    CLayer* layer = clone.GetLayer();
    CApertureList* list = layer ? ListOf(*layer) : GetDesignApertureList();
    if (!list)
        return;
    const int d = gerber.GetDCode();
    // A flash goes on to RotateDcode at any angle. Another item does so only with a plain shape
    // and a multiple of 90 degrees, so a draw turned by 45 keeps its D-code.
    if (clone.GetType() != ITEM_FLASH) {
        const CAperture* ap = list->GetAperture(d);
        if (!ap || !IsPlainShape(*ap) || !IsQuarterMultiple(run.angle))
            return;
    }
    gerber.SetDCode(RotateDcode(run.map, *list, d, run.degrees, run.rotateDcodes));
}

bool RotateItem(CLayer& layer, CDbItem& item, CRotateRun& run, const TPt<int>& pivot)
{
    const int a = run.angle;
    switch (item.GetType()) {
    case ITEM_DRILLED_TEXT: {
        const bool vertical = static_cast<CDbDrilledText&>(item).IsVertical();
        // A quarter turn that takes the text from horizontal to vertical or back needs just the
        // flag flipped. Both signs are tested because the angle keeps its sign: -270000 is the
        // same turn as 90000. Vertical text turned by 90000 matches neither half and goes on to
        // the question below.
        if (((a == 90000 || a == -270000) && !vertical) || ((a == -90000 || a == 270000) && vertical)) {
            std::unique_ptr<CDbItem> clone(item.Clone());
            clone->Rotate(a, pivot);
            auto& text = static_cast<CDbDrilledText&>(*clone);
            text.SetVertical(!text.IsVertical());
            return layer.UpdateItem(&item, clone.get(), true, false, false);
        }
        // The angle is less than a full turn, so this means 0: the text stays as it is and still
        // counts as turned.
        if (a % 360000 == 0)
            return true;
        // On a yes the text is converted with each point turned about the pivot. On a no, control
        // leaves the switch and the text is turned by the common path at the end.
        if (AskConvertDrilledText("Rotate", kRotateDrilledTextQuestion, RotateDrilledTextAnswer(), run.shiftHeld))
            return ConvertDrilledText(layer, item, [&](const TPt<int>& p) { return RotatePointAbout(p, pivot, a); });
        break;
    }
    case ITEM_DRILL:
        if (HasShapedTool(layer, item)) {
            std::unique_ptr<CDbItem> clone(item.Clone());
            clone->Rotate(a, pivot);
            // The turned drill also changes to the tool RotatedShapedTool gives for this angle; a
            // drill without a shaped tool takes the common path and keeps its tool.
            static_cast<CDbNC&>(*clone).SetTool(RotatedShapedTool(layer, item.GetTool(), a));
            return layer.UpdateItem(&item, clone.get(), true, false, false);
        }
        break;
    case ITEM_MILL_PATH: {
        std::unique_ptr<CDbItem> clone(item.Clone());
        clone->Rotate(a, pivot);
        // Success deletes the old item, so a caller must not use it after RotateItem returns.
        return ReplaceByAdded(layer, item, std::move(clone));
    }
    default:
        break;
    }
    std::unique_ptr<CDbItem> clone(item.Clone());
    clone->Rotate(a, pivot);
    RotateItemDcode(*clone, run);
    return layer.UpdateItem(&item, clone.get(), true, false, false);
}

void RotateLayerItems(CLayer& layer, CRotateRun& run, const TPt<int>& pivot)
{
    CEditBreak brk;
    for (CDbItem* item : LiveItemsOf(layer)) {
        // RotateDesign turns the part placements itself through PartLinks; turning the instance
        // here as well would apply the rotation twice.
        if (item->GetType() == ITEM_INSTANCE && PartLinks().IsPartInstance(item))
            continue;
        RotateItem(layer, *item, run, pivot);
        brk.Step();
    }
}

TPt<int> GetListCenter(const std::vector<CDbItem*>& items) { return RoundedCentre(ListExtents(items)); }

TPt<int> GetSelectGroupCenter(CLayerTable& design) { return GetListCenter(SelectGroupItemsOf(design)); }

// ---- lists, the group, the design ---------------------------------------------------------------

namespace {

void ReportParts(CLayerTable& design, const char* operation)
{
    PartLinks().ReportUnassociatedParts(&design, operation);
}

}  // namespace

int RotateList(CLayerTable& design, const std::vector<CDbItem*>& items, TPt<int> pivot, bool group, bool popup)
{
    const tagROTATE& settings = GetDesignEnv().Rotate;
    const int parts = PartLinks().ConfirmUnassociateListParts(&design, items, "Rotating");
    // A negative count is a refusal, and nothing has been turned yet. A positive one leads to the
    // undo reset below.
    if (parts < 0)
        return -1;
    CRotateRun run(settings.Degrees, settings.Value != 0);
    if (!run.Begin())
        return -1;
    // Taken once, before the first item turns, so that the items share one fixed point.
    if (settings.Pivot == 0)
        pivot = GetListCenter(items);
    int turned = 0;
    SetBusy(true, false);
    {
        CUndoFrameScope frame(group ? "Rotate Group" : popup ? "Rotate Item" : "Rotate Window");
        CEditBreak brk;
        // A clone added for a mill path isn't in this list, so it isn't turned a second time. Null
        // entries are allowed.
        for (CDbItem* item : items) {
            if (!item || (item->GetType() == ITEM_INSTANCE && PartLinks().IsPartInstance(item)))
                continue;
            if (CLayer* layer = LayerOfEditItem(design, *item); layer && RotateItem(*layer, *item, run, pivot))
                ++turned;
            brk.Step();
        }
    }
    // Uses the pivot settled above, which may be the centre and not the caller's point, so the
    // placements stay in line with the items.
    PartLinks().RotatePartPlacements(&design, pivot, run.angle);
    ReportParts(design, "Rotate");
    if (parts > 0)
        ResetUndo();
    run.End();
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    return turned;
}

int RotateSelectGroup(CLayerTable& design, const TPt<int>& pivot)
{
    std::vector<CDbItem*> items = SelectGroupItemsOf(design);
    if (items.empty()) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No select group!");
        return 0;
    }
    // Kept as a separate string, because the prompt is replaced before it can be put back.
    const std::string before = GetPrompt();
    SetPromptText("rotating...");
    // A refusal comes back as -1 and is passed on, so 0 and -1 mean different things to the
    // caller.
    const int n = RotateList(design, items, pivot, true, false);
    SetPromptText(before.c_str());
    return n;
}

CLayer* ExternalNetLayer(CLayerTable& design) { return design.FindLayerByType(LT_EXTERNAL_NET); }

namespace {

bool HasExternalNetData(CLayerTable& design)
{
    CExternalNets* nets = GetExternalNets();
    // The layer alone is not enough: without net entries the question is not asked.
    return ExternalNetLayer(design) && nets && !nets->Nets().empty();
}

bool AskExternalNets()
{
    return ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", kRotateExternalNetsQuestion) == IdYes;
}

void RotateExternalNetLayer(CLayer& layer, CRotateRun& run, const TPt<int>& pivot)
{
    const bool saved = run.rotateDcodes;
    // RotateDesign uses the same run for its other layers, so the switch is turned off for this
    // one and put back afterwards.
    run.rotateDcodes = false;
    RotateLayerItems(layer, run, pivot);
    run.rotateDcodes = saved;
    // Same pivot and angle as the items, or the net data would no longer lie where they do.
    RotateExternalNetData(pivot, run.angle);
}

}  // namespace

TPt<int> DesignCentre(CLayerTable& design)
{
    std::vector<TRct<int>> rects;
    // Empty layers are left out. With one layer from 0 to 100 in x and another from 300 to 500,
    // the centre is at 250.
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* layer = design.GetLayer(i); layer && !layer->IsEmpty(true))
            rects.push_back(layer->GetExtents(true));
    if (CLayer* work = design.GetWorkLayer(); work && !work->IsEmpty(true))
        rects.push_back(work->GetExtents(true));
    const TRct<int> all = UnionOf(rects);
    if (all.IsEmpty())
        return TPt<int>(0, 0);
    return all.GetCenter();
}

// The pivot is used as given; the Pivot setting that RotateList obeys isn't consulted here.
bool RotateDesign(CLayerTable& design, const TPt<int>& pivot)
{
    const int parts = PartLinks().ReleasePartBlocks(&design, "Rotating");
    if (parts < 0)
        return false;
    // Undo is reset at the end if parts were released or net data is turned along.
    bool clearUndo = parts > 0;
    if (HasExternalNetData(design)) {
        if (!AskExternalNets())
            return false;
        clearUndo = true;
    }
    const tagROTATE& settings = GetDesignEnv().Rotate;
    CRotateRun run(settings.Degrees, settings.Value != 0);
    if (!run.Begin())
        return false;
    SetBusy(true, false);
    {
        CUndoFrameScope frame("Rotate Design");
        for (int i = 0; i < design.GetCount(); ++i) {
            CLayer* layer = design.GetLayer(i);
            if (!layer || !layer->HasStorage())
                continue;
            if (layer->Type == LT_EXTERNAL_NET)
                RotateExternalNetLayer(*layer, run, pivot);
            else
                RotateLayerItems(*layer, run, pivot);
        }
        // Inside the frame, so these parts turn in the same undo step as the layers; the
        // placements follow once the frame has closed.
        PartLinks().TurnUnboundParts(&design, pivot, run.angle);
    }
    if (clearUndo)
        ResetUndo();
    run.End();
    SetBusy(false, false);
    PartLinks().RotatePartPlacements(&design, pivot, run.angle);
    ReportParts(design, "Rotate");
    GetDesignEnv().Modified = 1;
    return true;
}

bool RotateExternalNets(CLayerTable& design, const TPt<int>& pivot)
{
    CLayer* layer = ExternalNetLayer(design);
    if (!layer)
        return false;
    // An external-net layer without net entries is turned without a question.
    if (HasExternalNetData(design) && !AskExternalNets())
        return false;
    const tagROTATE& settings = GetDesignEnv().Rotate;
    CRotateRun run(settings.Degrees, settings.Value != 0);
    if (!run.Begin())
        return false;
    SetBusy(true, false);
    {
        CUndoFrameScope frame("Rotate External Nets");
        RotateExternalNetLayer(*layer, run, pivot);
    }
    // Not conditional as in RotateDesign, and placed after the scope so that the frame has closed
    // first.
    ResetUndo();
    run.End();
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    return true;
}
