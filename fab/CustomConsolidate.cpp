/*
 * Merges custom definitions of equal shape, then rebuilds tilted ones upright, while the drawn
 * shapes stay in place. Both passes end in the same step: RetargetCustomApertures finds the
 * D-codes that use a definition, and RetargetCustomDCode switches each one, adds the rotation and
 * shifts its items by the change of the shape's centre. FindMatchingCustom and OrientCustom supply
 * the rotation for that step. The design's aperture list is the shared state and is changed in
 * place, so what a step still needs from an entry is read before that entry is deleted.
 */
#include "fab/CustomConsolidate.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "fab/PolyListLayers.h"
#include "fab/PolyMeasures.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPoly.h"

namespace {

constexpr const char* kConsolidateTitle = "Consolidate Customs";

// Null counts as unfit, so a result of GetCustomApAt can be passed unchecked. The counts, the
// search and both passes share this test, which keeps the numbers in the prompts in step with the
// work.
bool ConsolidatesWith(const CCustomAp* def) { return def && def->graphic && !def->IsHidden(); }

// The definition's shape as polygons when it makes exactly one; else null.
std::unique_ptr<CZandroPolyList> ConsolidatePolygonOf(const CCustomAp* def)
{
    if (!ConsolidatesWith(def))
        return nullptr;
    std::unique_ptr<CZandroPolyList> polys(def->graphic->MakePolyList(nullptr, true));
    if (!polys || polys->NumPolys() != 1)
        return nullptr;
    return polys;
}

// The Gerber items of the design's non-NC layers that use the D-code.
std::vector<std::pair<CLayer*, CDbItem*>> ConsolidateItemsUsing(CLayerTable& design, int dcode)
{
    // The list is complete before the caller touches an item: RetargetCustomDCode updates items in
    // these same layers, and a walk over live slots could meet an item it had already moved.
    std::vector<std::pair<CLayer*, CDbItem*>> items;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || !layer->HasStorage() || layer->IsNCLayer())
            continue;
        for (int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
            if (item && item->IsGerber() && item->GetDCodeValue() == dcode)
                items.emplace_back(layer, item);
        }
    }
    return items;
}

std::string ConsolidateText(const char* format, int a, int b, int c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

int CountCustoms(const CApertureList& list)
{
    int n = 0;
    for (const CCustomAp* def : list.Definitions())
        if (ConsolidatesWith(def))
            ++n;
    return n;
}

TPt<int> GetCustomShapeCentre(const CApertureList& list, int dcode)
{
    CAperture* ap = list.GetAt(dcode);
    const CGraphic* graphic = ap ? ap->GetGraphic(true) : nullptr;
    if (!graphic)
        return TPt<int>(0, 0);
    std::unique_ptr<CZandroPolyList> polys(graphic->MakePolyList(nullptr, true));
    if (!polys || polys->IsEmpty())
        return TPt<int>(0, 0);
    // The sums are widened to 64 bits because two large bounds can together exceed the int range.
    // The halving rounds toward zero: bounds of -3 and 6 give 1, bounds of -6 and 3 give -1.
    const CZandroRect& box = polys->BBox();
    return TPt<int>(static_cast<int>((1LL * box.minX + box.maxX) / 2), static_cast<int>((1LL * box.minY + box.maxY) / 2));
}

// The order matters: the undo clone and the old centre are taken before the aperture changes, and
// FreeGraphic drops the old graphic before the centre is measured again. With the old centre at
// (100,50) and the new one at (40,50), the shift is (60,0) and each item moves by 60 in x.
void RetargetCustomDCode(CLayerTable& design, int dcode, int newDefinition, int addedRotation)
{
    CApertureList* list = design.GetApertureList();
    auto* ap = list ? dynamic_cast<CApCustom*>(list->GetAt(dcode)) : nullptr;
    if (!ap)
        return;
    const std::unique_ptr<CAperture> before(ap->Clone());
    const TPt<int> p0 = GetCustomShapeCentre(*list, dcode);
    ap->SetRotation(ap->GetRotation() + addedRotation);
    ap->SetCustomAp(newDefinition);
    ap->UpdateSizeFromDefinition();
    ap->FreeGraphic();
    list->SetModified(true);
    UndoRecorder().AddApertureChangeUndoRecord(dcode, *before, *ap);
    const TPt<int> shift = p0 - GetCustomShapeCentre(*list, dcode);
    if (shift.x == 0 && shift.y == 0)
        return;
    for (const auto& [layer, item] : ConsolidateItemsUsing(design, dcode)) {
        std::unique_ptr<CDbItem> moved(item->Clone());
        moved->Offset(shift);
        layer->UpdateItem(item, moved.get(), true, false, false);
    }
}

void RetargetCustomApertures(CLayerTable& design, int oldDefinition, int newDefinition, int addedRotation)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return;
    // Several D-codes may share a definition with different rotations, so each gets its own shift
    // and undo record. Empty D-codes and other aperture kinds fail the cast and are passed over.
    for (int d = 0; d < kDCodeCount; ++d) {
        const auto* ap = dynamic_cast<const CApCustom*>(list->GetAt(d));
        if (ap && ap->GetDefinitionIndex() == oldDefinition)
            RetargetCustomDCode(design, d, newDefinition, addedRotation);
    }
}

int FindMatchingCustom(CApertureList& list, const CZandroPolyList& polygons, int after, int& rotation,
                       int tolerance)
{
    const int count = list.GetCustomApCount();
    for (int k = after + 1; k < count; ++k) {
        CCustomAp* def = list.GetCustomApAt(k);
        if (!ConsolidatesWith(def))
            continue;
        const CZandroPolyList* theirs = def->GetPolygons();
        // The caller's rotation is written on a match alone; a failed trial leaves its angle in r.
        int r = 0;
        if (theirs && theirs->NumPolys() == 1 && FindRotationMatch(polygons, *theirs, r, tolerance)) {
            rotation = r;
            return k;
        }
    }
    return -1;
}

int ConsolidateCustom(CLayerTable& design, int index, int tolerance)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return 0;
    // The polygons are owned here and made once, so they stay the reference while matching
    // definitions are deleted from the list.
    const std::unique_ptr<CZandroPolyList> polys = ConsolidatePolygonOf(list->GetCustomApAt(index));
    if (!polys)
        return 0;
    int merged = 0;
    int rotation = 0;
    for (int j = FindMatchingCustom(*list, *polys, index, rotation, tolerance); j >= 0;
         j = FindMatchingCustom(*list, *polys, j, rotation, tolerance)) {
        // The apertures leave definition j before it is deleted, and the undo record reads the
        // definition while it still exists.
        RetargetCustomApertures(design, j, index, rotation);
        UndoRecorder().AddCustomDeletedUndoRecord(j, *list->GetCustomApAt(j));
        list->DeleteCustomAp(j);
        ++merged;
    }
    return merged;
}

// Rebuilds through a temporary layer: the turned polygons are drawn there, a custom aperture is
// made from it, and its definition is kept while the D-code that came with it goes. The apertures
// of the old definition then take the turn as added rotation.
bool OrientCustom(CLayerTable& design, int index, double angleTolerance)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return false;
    CCustomAp* def = list->GetCustomApAt(index);
    const std::unique_ptr<CZandroPolyList> polys = ConsolidatePolygonOf(def);
    const CZandroPEdge* longest = polys ? LongestOutlineEdge(polys.get()) : nullptr;
    if (!longest || longest->GetLength(false) <= 0)
        return false;
    // The turn (clockwise) that lays the edge on the axis below it.
    double g = std::fmod(longest->Angle(), 90.0);
    // fmod keeps the sign of the angle, so a negative rest is lifted by 90. An edge at 100 degrees
    // gives 10, one at -30 gives 60, and clockwise turns by that much put them at 90 and -90.
    if (g < 0)
        g += 90.0;
    // Both ends of the range mean nearly upright: with a tolerance of 1 degree, 0.4 and 89.7 are
    // left as they are.
    if (g < angleTolerance || 90.0 - g < angleTolerance)
        return false;
    polys->Rotate(g, true);
    CLayer temp(LF_TEMPORARY, &design, 0);
    temp.Type = LT_TOP;
    temp.flags |= LF_REDLINE;  // the temporary layer needs no redline layer of its own
    temp.Init(false);
    temp.flags &= ~LF_REDLINE;
    AddPolyListToLayer(*polys, temp, 0, false);
    CLayerShapes shapes(temp);
    TPt<int> origin(0, 0);
    const std::string name = def->name;
    const int d = CreateCustomApFromLayer(shapes, *list, name, -1, &origin, false);
    temp.Clear(true);
    const auto* made = d >= 0 ? dynamic_cast<const CApCustom*>(list->GetAt(d)) : nullptr;
    if (!made)
        return false;
    // The index must be read before DeleteDCode removes the aperture that made points to.
    const int upright = made->GetDefinitionIndex();
    list->DeleteDCode(d, false);
    if (const CCustomAp* added = list->GetCustomApAt(upright))
        UndoRecorder().AddCustomUndoRecord(upright, *added);
    // Rotations are passed in thousandths of a degree: a turn of 10.25 becomes 10250.
    RetargetCustomApertures(design, index, upright, static_cast<int>(std::lround(g * 1000.0)));
    return true;
}

bool ConsolidateCustoms(CLayerTable& design, int tolerance, double angleTolerance)
{
    CApertureList* list = design.GetApertureList();
    if (!list)
        return true;
    UiPort().SetBusy(true, false);
    BeginAbortCheck(true);
    // Unlike a history wiped, one frame: the merge and the turns undo together.
    UndoRecorder().BeginUndoFrame();
    RunWithStandardCatch(kConsolidateTitle, [&] {
        // One custom alone has nothing to merge with, but the orienting pass below still takes it.
        const int n = CountCustoms(*list);
        if (n < 2) {
            AddLogLine("No customs eligible for consolidation", LOG_INFORMATION);
        } else {
            int running = 0;
            int merged = 0;
            // The count is read again on each turn because ConsolidateCustom deletes definitions.
            // With 10 customs and 3 merged away, the log reports 7 remaining.
            for (int i = 0; i < list->GetCustomApCount(); ++i) {
                if (!ConsolidatesWith(list->GetCustomApAt(i)))
                    continue;
                SetPrompt(kConsolidateTitle, ConsolidateText("Consolidating %d of %d customs...", ++running, n).c_str());
                CheckAbort();
                merged += ConsolidateCustom(design, i, tolerance);
            }
            AddLogLine(merged ? ConsolidateText("Consolidated %d customs, original custom count: %d, remaining custom "
                                          "count: %d",
                                          merged, n, n - merged)
                              : std::string("No customs consolidated"),
                       LOG_INFORMATION);
        }
        const int k = CountCustoms(*list);
        if (k > 0) {
            int running = 0;
            int oriented = 0;
            // Only the definitions there before: the upright ones added on the way need nothing.
            for (int i = 0, end = list->GetCustomApCount(); i < end; ++i) {
                if (!ConsolidatesWith(list->GetCustomApAt(i)))
                    continue;
                SetPrompt(kConsolidateTitle, ConsolidateText("Orienting %d of %d customs...", ++running, k).c_str());
                CheckAbort();
                if (OrientCustom(design, i, angleTolerance))
                    ++oriented;
            }
            AddLogLine(oriented ? "Reoriented " + std::to_string(oriented) + " customs"
                                : std::string("No customs reoriented"),
                       LOG_INFORMATION);
        }
    });
    // Reached after a caught failure as well, so the changes made up to then form one undo step
    // and the busy state and prompt are taken back.
    UndoRecorder().EndUndoFrame(kConsolidateTitle);
    EndAbortCheck();
    SetPrompt(nullptr, nullptr);
    UiPort().SetBusy(false, false);
    return true;
}
