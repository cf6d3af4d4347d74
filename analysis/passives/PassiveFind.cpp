/*
 * Finds the embedded passives of a layer in up to three stages, each switched on by a setting:
 * rectangular shapes become flashes, flashes with a fitting aperture are marked as resistors, and
 * marked flashes are linked to two bars on the conductive layer. CEPFindSettings::Run resolves
 * both layers, brings the passive record up to date and runs the stages in that order, since each
 * one works on what the one before it left on the layer. A guard puts the whole run into one undo
 * frame. The window limits only the conversion; marking and building go over the whole layer.
 */
#include "analysis/passives/PassiveFind.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "fab/PolyMeasures.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

std::vector<CDbItem*> LiveFlashes(CLayer& layer)
{
    // The list is a snapshot, so callers may replace or mark items while they loop over it without
    // disturbing a slot walk.
    std::vector<CDbItem*> out;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
        if (item && item->GetType() == ITEM_FLASH)
            out.push_back(item);
    }
    return out;
}

CLayer* LayerAt(const CLayerTable& design, int index)
{
    // An index outside the table gives null, which Run answers with false and GetLayerExtents with
    // an all-zero box.
    return index >= 0 && index < design.GetCount() ? design.GetLayer(index) : nullptr;
}

int Distance(const CDbItem& a, const CDbItem& b)
{
    const TPt<int> p = a.GetLocation(), q = b.GetLocation();
    // The fraction is cut off: an offset of 3 and 4 gives 5, one of 1 and 1 gives 1. Distances
    // less than one unit apart can therefore count as equal.
    return static_cast<int>(std::hypot(static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y));
}

// A flash's box at its true size (the items' own extents may be their locations alone).
TRct<int> FlashBox(const CDbItem& item)
{
    const TPt<int> at = item.GetLocation();
    // Without an aperture, a graphic or a non-empty extent the box shrinks to the flash's
    // location, so such a flash can still be tested against a reach.
    CAperture* ap = PassiveFlashAperture(&item);
    if (!ap || !ap->GetGraphic(true))
        return TRct<int>(at.x, at.y, at.x, at.y);
    const TRct<int>& g = ap->GetGraphicExtents();
    if (g.IsEmpty())
        return TRct<int>(at.x, at.y, at.x, at.y);
    // The graphic's extents are relative to the flash point: a flash at x 1000 with extents from
    // -50 to 50 covers 950 to 1050.
    return TRct<int>(at.x + g.x1, at.y + g.y1, at.x + g.x2, at.y + g.y2);
}

int DCodeOf(const CDbItem* item) { return item ? item->GetDCodeValue() : -1; }

// The nearest and next nearest of a group (the one met first stays ahead on equal distances).
struct tagBARPAIR {
    CDbItem* first = nullptr;
    // Stays null when the group has fewer than two flashes. The sum is then 0 and would beat every
    // real pair, so second must be tested before sums are compared.
    CDbItem* second = nullptr;
    long long sum = 0;
};

tagBARPAIR FindNearestPair(const CDbItem& resistor, const std::vector<CDbItem*>& group)
{
    tagBARPAIR pair;
    if (group.size() < 2)
        return pair;
    int d1 = std::numeric_limits<int>::max(), d2 = std::numeric_limits<int>::max();
    for (CDbItem* item : group) {
        const int d = Distance(resistor, *item);
        // A new nearest pushes the old one into second place. Distances 30, 10, 20 in this order
        // give first 30, then 10 with 30 behind it, then 10 with 20, and a sum of 30.
        if (d < d1) {
            pair.second = pair.first;
            d2 = d1;
            pair.first = item;
            d1 = d;
        } else if (d < d2) {
            pair.second = item;
            d2 = d;
        }
    }
    // Added as long long, since two int distances can exceed the int range.
    pair.sum = static_cast<long long>(d1) + d2;
    return pair;
}

// Ends the run's frame and busy state on every path, an exception passed on included.
class CFindRunGuard {
public:
    CFindRunGuard()
    {
        SetBusy(true, false);
        UndoRecorder().BeginUndoFrame();
    }
    // Undoes the constructor's two steps in reverse order.
    ~CFindRunGuard()
    {
        UndoRecorder().EndUndoFrame("Find Embedded Passives");
        SetBusy(false, false);
    }
    // A copy would end the same frame and busy state a second time.
    CFindRunGuard(const CFindRunGuard&) = delete;
    CFindRunGuard& operator=(const CFindRunGuard&) = delete;
};

}  // namespace

CEPFindSettings& PassiveFindSettings()
{
    static CSessionValue<CEPFindSettings> settings(SessionTier::Domain, "passives.findSettings");
    return *settings;
}

TRct<int> CEPFindSettings::GetLayerExtents(const CLayerTable& design) const
{
    TRct<int> rect(0, 0, 0, 0);
    CLayer* passive = LayerAt(design, passiveLayer);
    CLayer* conductive = LayerAt(design, conductiveLayer);
    if (!passive || !conductive)
        return rect;
    rect = passive->GetExtents(false);
    rect.Union(conductive->GetExtents(false));
    return rect;
}

bool CEPFindSettings::Run(CLayerTable& design, const TRct<int>& window) const
{
    CEPFindScope scope;
    scope.window = window;
    scope.passive = LayerAt(design, passiveLayer);
    scope.conductive = LayerAt(design, conductiveLayer);
    // The result false stands both for unusable layers and for a run that changed nothing.
    if (!scope.passive || !scope.conductive || !IsPassiveType(scope.passive->Type))
        return false;
    bool changed = false;
    {
        // The old links go inside the run's frame, so that one undo gives them back too.
        CFindRunGuard guard;
        tagPASSIVEINFO* record = scope.passive->GetPassiveInfo();
        CLayer* named = PassiveConductiveLayer(scope.passive);
        // Bars linked so far lie on the layer named before, so the links are dropped before
        // another conductive layer is recorded.
        if (named && named != scope.conductive)
            MakeAllPassivesInvalid(*scope.passive);
        if (named != scope.conductive) {
            scope.passive->SetPassiveCondLayer(scope.conductive->ID);
            changed = true;
        }
        // Written only when it differs, so a run that finds nothing new does not refresh the
        // navigator for it.
        if (record->EPMatConst != materialConstant) {
            scope.passive->SetPassiveMatConst(materialConstant);
            changed = true;
        }
        // Each stage reports its own change as soon as it ends, so the work of a finished stage
        // stays counted if a later one is cut short.
        RunWithStandardCatch("Find Embedded Passives", [&] {
            if (convert) {
                SetPromptText("converting ...");
                if (scope.ConvertShapes(conversionTolerance) > 0) {
                    // Converted or marked flashes make the layer's build state out of date. The
                    // build stage comes last and sets the mark back to 1, even when it linked
                    // nothing.
                    scope.passive->GetPassiveInfo()->EPValid = 0;
                    changed = true;
                }
            }
            if (identify) {
                SetPromptText("identifying ...");
                if (scope.IdentifyResistors(clear) > 0) {
                    scope.passive->GetPassiveInfo()->EPValid = 0;
                    changed = true;
                }
            }
            if (build) {
                SetPromptText("building ...");
                const int linked = scope.BuildPassives(buildTolerance);
                scope.passive->GetPassiveInfo()->EPValid = 1;
                changed = changed || linked > 0;
            }
        });
    }
    // Runs after the guard's block has closed, so the undo frame is complete and the busy state is
    // off.
    if (changed)
        RefreshPassiveNavigator(scope.passive);
    return changed;
}

int CEPFindScope::ConvertShapes(int tolerance)
{
    if (!passive || !passive->GetOwner())
        return 0;
    CDbSelectedList shapes;
    SelectGerberInWindow(*passive, window, shapes, false, PolyListMode{});
    if (shapes.empty())
        return 0;
    std::unique_ptr<CZandroPolyList> polys = SelectionToPolyList(shapes);
    if (!polys || polys->IsEmpty())
        return 0;
    CApertureList* apertures = passive->GetOwner()->GetApertureList();
    if (!apertures)
        return 0;
    // The shapes as they were collected; a deleted one is dropped from the list.
    std::vector<CDbItem*> left;
    for (const CDbSelectedItem& s : shapes)
        if (CDbItem* item = s.GetItem())
            left.push_back(item);
    int count = 0;
    for (auto* node = polys->GetFirst(); node; node = polys->GetNext(node)) {
        const CZandroPoly* poly = node->Obj();
        TPt<int> centre;
        int w = 0, h = 0, rotation = 0;
        // Polygons that are not rectangles within the tolerance, or have no area, are left alone
        // together with their shapes.
        if (!poly || !IsRectangleShape(*poly, tolerance, centre, w, h, rotation) || w <= 0 || h <= 0)
            continue;
        for (auto it = left.begin(); it != left.end();) {
            // A shape's reference point: the middle of its box (a draw's or a polygon's own
            // point may lie on the rectangle's border).
            const TRct<int> box = (*it)->GetExtents();
            // Summed as long long: borders at 2000000000 and 2100000000 add up to more than an int
            // holds, while their middle, 2050000000, fits.
            const CZandroPt at(static_cast<int>((static_cast<long long>(box.x1) + box.x2) / 2),
                               static_cast<int>((static_cast<long long>(box.y1) + box.y2) / 2));
            if (poly->PointInPoly(&at)) {
                passive->DeleteItem(*it, true, false, false);
                // Taken out of the list as well, so no later polygon tests a deleted item; several
                // shapes that form one rectangle all give way to its single flash.
                it = left.erase(it);
            } else {
                ++it;
            }
        }
        std::unique_ptr<CAperture> ap;
        // Only exactly equal sides make a square: 200 by 200 does, 200 by 201 becomes a rectangle.
        if (w == h)
            ap = std::make_unique<CApSquare>(w, ApTypeSMT, rotation);
        else
            ap = std::make_unique<CApRectangle>(w, h, AP_CORNER_PLAIN, 0u, 0, ApTypeSMT, rotation);
        const int dcode = apertures->FindOrAddAperture(*ap, true);
        if (dcode < 0 || !passive->AddFlash(centre, dcode, 0, 0, 0, true))
            continue;
        ++count;
    }
    return count;
}

int CEPFindScope::IdentifyResistors(bool clear)
{
    if (!passive)
        return 0;
    const STRID refDes = StringId("EPRefDes");
    int count = 0;
    for (CDbItem* flash : LiveFlashes(*passive)) {
        const CAperture* ap = PassiveFlashAperture(flash);
        const bool counts = ap && (ap->GetShapeType() == ApShapeSquare || ap->GetShapeType() == ApShapeRectangle ||
                                   ap->IsCustom());
        if (counts) {
            // Flashes flagged earlier count too, so the result is the number of resistors found,
            // not of those newly marked.
            ++count;
            if (!IsPassiveFlagged(flash))
                MarkAsResistor(flash);
        } else if (clear && IsPassiveFlagged(flash)) {
            // With clear set, a flagged flash of some other shape loses both its flag and its
            // designator; without it, the flash keeps them.
            std::unique_ptr<CDbItem> copy(flash->Clone());
            copy->ClearFlag(IF_EMBEDDED_PASSIVE);
            if (CPropertyList* props = copy->GetPropertyList())
                props->Remove(refDes);
            passive->UpdateItem(flash, copy.get(), true, false, true);
        }
    }
    return count;
}

int CEPFindScope::BuildPassives(int tolerance)
{
    if (!passive || !conductive)
        return 0;
    int count = 0;
    for (CDbItem* resistor : LiveFlashes(*passive)) {
        if (!IsPassiveFlagged(resistor))
            continue;
        // Flagged resistors that already have bars are searched and linked again. Either both bars
        // are found or both are null, and a resistor without a pair is left as it is.
        const auto [first, second] = FindBestBarPair(*resistor, CollectBarCandidates(*conductive, *resistor, tolerance));
        if (first && second && LinkResistor(resistor, first, second, ""))
            ++count;
    }
    return count;
}

std::vector<CDbItem*> CollectBarCandidates(CLayer& conductive, const CDbItem& resistor, int tolerance)
{
    TRct<int> reach = FlashBox(resistor);
    // A negative tolerance counts as 0, so the reach is never smaller than the resistor's own box.
    const long long t = std::max(0, tolerance);
    const auto grow = [](int v, long long by) {
        const long long r = v + by;
        // Clamped to the int range, so a border near its end stops there instead of wrapping round
        // to the other side.
        return static_cast<int>(std::clamp<long long>(r, INT32_MIN, INT32_MAX));
    };
    reach = TRct<int>(grow(reach.x1, -t), grow(reach.y1, -t), grow(reach.x2, t), grow(reach.y2, t));
    std::vector<CDbItem*> out;
    for (CDbItem* flash : LiveFlashes(conductive))
        if (FlashBox(*flash).Intersect(reach))
            out.push_back(flash);
    return out;
}

bool IsLargerSize(int ax, int ay, int bx, int by)
{
    // Larger in both directions wins outright; larger in one is decided by area. Against 10 by 8,
    // a size of 20 by 5 is larger (100 to 80) and 20 by 3 is not (60 to 80). For 20 by 5 and 10 by
    // 10 the answer is true both ways round, so this cannot serve as the comparison of a sort.
    const bool x = ax > bx, y = ay > by;
    if (x && y)
        return true;
    if (x || y)
        return static_cast<long long>(ax) * ay >= static_cast<long long>(bx) * by;
    return false;
}

int FindLargestApertureDCode(const std::vector<CDbItem*>& candidates)
{
    int best = -1, bx = -1, by = -1;
    for (CDbItem* item : candidates) {
        const int dcode = DCodeOf(item);
        const CAperture* ap = PassiveFlashAperture(item);
        // Repeats of the current best D-code are skipped, since they would bring the same size
        // again.
        if (!ap || dcode == best)
            continue;
        if (best < 0 || IsLargerSize(ap->GetWidth(), ap->GetHeight(), bx, by)) {
            best = dcode;
            bx = ap->GetWidth();
            by = ap->GetHeight();
        }
    }
    return best;
}

std::pair<CDbItem*, CDbItem*> FindBestBarPair(const CDbItem& resistor, std::vector<CDbItem*> candidates)
{
    tagBARPAIR best;
    // Flashes without an aperture take part in no group.
    std::erase_if(candidates, [](const CDbItem* i) { return !PassiveFlashAperture(i); });
    // Each turn moves at least one D-code's candidates out.
    while (!candidates.empty()) {
        const int dcode = FindLargestApertureDCode(candidates);
        std::vector<CDbItem*> group;
        // The predicate collects and removes in one go, keeping the candidates' order, which
        // decides between equally near flashes.
        std::erase_if(candidates, [&](CDbItem* i) {
            if (DCodeOf(i) != dcode)
                return false;
            group.push_back(i);
            return true;
        });
        // An empty group would mean that nothing was removed, and the loop would not end.
        if (group.empty())
            break;
        const tagBARPAIR pair = FindNearestPair(resistor, group);
        // Both bars must share a D-code, and the least sum of distances wins across the groups.
        // Groups come largest first and the test is strict, so with sums of 300 and 300 the first
        // group's pair stays, while a later 280 replaces it.
        if (pair.second && (!best.second || pair.sum < best.sum))
            best = pair;
    }
    // Both are null when no D-code has two candidates.
    return {best.first, best.second};
}
