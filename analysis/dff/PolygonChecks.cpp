// The layer polygon cache and the polygon checks of the DFF family: acid traps, copper and resist
// slivers, mask slivers and pin holes.
#include "analysis/dff/DffChecks.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <utility>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffRun.h"
#include "analysis/dff/MaskSlivers.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/PolyItem.h"

namespace {

constexpr int kInvertDepth = 6;
constexpr int kTrapDepth = 3;
constexpr int kShrinkTest = 100;

using PolyList = std::unique_ptr<CZandroPolyList>;

// Keyed by layer and exclusion mask: a check that leaves text out never decides for one that
// wants it.
using CacheKey = std::pair<int, uint32_t>;
using LayerPolyCache = std::map<CacheKey, std::shared_ptr<const CZandroPolyList>>;

LayerPolyCache& Cache()
{
    static CSessionValue<LayerPolyCache> cache(SessionTier::Domain, "dff.layerPolyCache");
    return *cache;
}

// Drops candidates that vanish under the shrink test, so that hairline remains of the subtraction
// do not become errors.
bool TrapKeepsArea(const CZandroPoly& part)
{
    PolyList shrunk(part.Size(kShrinkTest));
    return shrunk && !shrunk->IsEmpty();
}

}  // namespace

// Sets useWindow on each call but writes window only in window mode, so the caller must give
// window a starting value. A missing table or layer gives an empty list, not null, and leaves the
// cache alone.
std::unique_ptr<CZandroPolyList> GetLayerPolys(CAnalysisSetup& setup, int layerNumber, TRct<int>& window,
                                               bool& useWindow, uint32_t exclusion)
{
    useWindow = (setup.flags & CAnalysisSetup::kWindowMode) != 0;
    if (useWindow)
        window = setup.window;
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table ? table->GetLayer(layerNumber) : nullptr;
    if (!layer)
        return std::make_unique<CZandroPolyList>();
    // The key holds neither the window nor the selection flag. An entry goes on being used when
    // those or the layer's items change, until ClearLayerPolyCache is called.
    const CacheKey key{layerNumber, exclusion};
    auto it = Cache().find(key);
    if (it == Cache().end()) {
        PolyListMode mode;
        mode.selectGroup = (setup.flags & CAnalysisSetup::kIgnoreSelGroup) != 0 ? 2 : 0;
        mode.exclusion = exclusion;
        PolyList made = useWindow ? MakeWindowPolyList(*layer, setup.window, false, mode)
                                  : MakePolyList(*layer, mode, true, 0);
        // A null result is stored as an empty list, so the layer is not converted again and the
        // copy below has something to dereference.
        if (!made)
            made = std::make_unique<CZandroPolyList>();
        it = Cache().emplace(key, std::shared_ptr<const CZandroPolyList>(made.release())).first;
    }
    // The caller gets its own copy, because the checks invert or consume their list while the
    // cached one must stay as it was built.
    return std::make_unique<CZandroPolyList>(*it->second);
}

void ClearLayerPolyCache() { Cache().clear(); }

std::unique_ptr<CZandroPolyList> FindAcidTraps(const CZandroPolyList& polygons, int halfSize, double angleDegrees)
{
    auto out = std::make_unique<CZandroPolyList>();
    // Degrees become radians before the tangent is taken: 45 degrees gives a ratio of about 1.
    const double ratio = std::tan(angleDegrees * 0.017453292519943295);
    for (auto* n = polygons.GetFirst(); n; n = polygons.GetNext(n)) {
        const CZandroPoly* p = n->Obj();
        if (!p || !p->GetOutline())
            continue;
        CZandroPoly outline(*p);
        // Only the outer outline is examined. With the voids left in, closing could fill them, and
        // the fill would show up among the added parts.
        outline.DeleteVoids();
        // Growing and then shrinking back fills notches and tight corners. What this adds to the
        // outline is the set of trap candidates, which ValidAcidTrap then judges by angle against
        // that same outline.
        PolyList closed(outline.OverUnder(halfSize));
        if (!closed || closed->IsEmpty())
            continue;
        CZandroPolyList whole(outline);
        PolyList added(closed->Subtract(&whole, kTrapDepth));
        if (!added)
            continue;
        while (CZandroPoly* part = added->Pop()) {
            std::unique_ptr<CZandroPoly> owned(part);
            if (TrapKeepsArea(*owned) && owned->ValidAcidTrap(ratio, angleDegrees, outline))
                out->Add(owned.release());
            CheckAbort();
        }
    }
    return out;
}

namespace {

// What one polygon check does inside the frame.
struct PolygonCheck {
    // The number of the error, which is not the number of the check: the copper sliver check is
    // 79, but error 79 is the acid trap.
    int errorType;
    uint32_t exclusion;
    const char* failure;  // the text of an unknown failure
};

bool LimitReached(CAnalysisSetup& setup) { return setup.CountErrors() >= setup.maxErrors; }

// The shapes become errors of the pass until the error cap; the rest are dropped.
void ReportShapes(CAnalysisSetup& setup, CAnalysisPass& pass, const CAnalysisCheck& check, int layerNumber,
                  CZandroPolyList& shapes, bool useWindow, const TRct<int>& window, int errorType)
{
    const auto* dff = dynamic_cast<const CDFFCheck*>(&check);
    const int size = dff ? dff->size : 0;
    // The cap is tested before a shape is popped, so no further item is built once it is reached.
    // Shapes still in the list go when the caller's list is destroyed.
    while (!LimitReached(setup)) {
        std::unique_ptr<CZandroPoly> shape(shapes.Pop());
        if (!shape)
            break;
        TRct<int> extents;
        std::unique_ptr<CDbPoly> polygon = MakeErrorPolygon(*shape, useWindow, window, extents);
        // A shape outside the window, or one that gives no polygon item, is skipped without adding
        // an error.
        if (!polygon)
            continue;
        CAnalysisError* e = nullptr;
        // This is an error number, so it selects the acid traps found by check 78. They are built
        // directly because they also carry the angle.
        if (errorType == 79) {
            const auto* trap = dynamic_cast<const CAcidTrapCheck*>(&check);
            e = new CDFFAcidTrapError(layerNumber, extents, std::move(polygon), size, trap ? trap->angle : 45000);
        } else {
            auto* made = dynamic_cast<CDFFPolygonError*>(CreateAnalysisError(errorType));
            if (!made)
                continue;
            made->SetFinding(layerNumber, extents, std::move(polygon), size);
            e = made;
        }
        pass.Errors().Append(e);
    }
}

// A plane's copper as polygons: the inversion of its clearances (an empty list stays empty).
PolyList Inverted(PolyList polys, int size)
{
    if (!polys || polys->IsEmpty())
        return polys;
    PolyList inverted(polys->Invert(size, kInvertDepth));
    // A failed inversion gives an empty list, since FindShapes dereferences the result without a
    // test.
    return inverted ? std::move(inverted) : std::make_unique<CZandroPolyList>();
}

// Brings the layer's polygons to the polarity the check needs, then runs the matching finder.
// Negative planes store clearances, so the copper checks invert them first; other layers are used
// as they are. A check that is not a CDFFCheck runs with size 0.
PolyList FindShapes(CAnalysisSetup& setup, const CAnalysisCheck& check, int layerNumber, bool& useWindow,
                    TRct<int>& window, uint32_t exclusion)
{
    const auto* dff = dynamic_cast<const CDFFCheck*>(&check);
    const int size = dff ? dff->size : 0;
    CLayer* layer = GetLayerTable()->GetLayer(layerNumber);
    const bool negative = layer && layer->Type == LT_PLANE_NEG;
    PolyList polys = GetLayerPolys(setup, layerNumber, window, useWindow, exclusion);
    switch (check.checkType) {
    case 78: {
        if (negative)
            polys = Inverted(std::move(polys), size);
        // Angles are held in thousandths of a degree: the fallback 45000 becomes 45.0 here.
        const auto* trap = dynamic_cast<const CAcidTrapCheck*>(&check);
        return FindAcidTraps(*polys, size / 2, (trap ? trap->angle : 45000) / 1000.0);
    }
    case 79:
        if (negative)
            polys = Inverted(std::move(polys), size);
        return FindSlivers(*polys, size / 2);
    // On a negative plane the stored clearances already are the gaps, so here the inversion is for
    // the other layers. A layer without polygons stays empty and yields no resist slivers.
    case 80:
        // The gaps between the copper become the polygons.
        if (!negative)
            polys = Inverted(std::move(polys), size);
        return FindSlivers(*polys, size / 2);
    case 81:
    case 82:
        // The mask layer's polygons are the openings, and PrepareMaskSlivers derives the material
        // between them itself, so no inversion comes first.
        return PrepareMaskSlivers(*polys, size);
    case 87: {
        if (negative)
            polys = Inverted(std::move(polys), size);
        PolyList holes(polys->PinHoles(size));
        return holes ? std::move(holes) : std::make_unique<CZandroPolyList>();
    }
    default:
        return std::make_unique<CZandroPolyList>();
    }
}

// Maps a check number to its error number, text exclusion and failure text. A null failure text
// marks a number that is not a polygon check, which is what RunPolygonCheck tests.
PolygonCheck PolygonCheckOf(int checkType)
{
    switch (checkType) {
    case 78:
        return {79, kDffTextExclusion, "Unknown exception failure during acid trap check."};
    case 79:
        return {80, kDffTextExclusion, "Unknown exception failure during copper sliver check."};
    case 80:
        return {81, 0, "Unknown exception failure during resist sliver check."};
    case 81:
    case 82:
        return {82, 0, "Unknown exception failure during mask sliver check."};
    case 87:
        return {86, 0, "Unknown exception failure during pin hole check."};
    default:
        return {0, 0, nullptr};
    }
}

// Gives the lowest layer number of the type, or -1 when there is no such layer or no table.
int FirstOfType(int type)
{
    CLayerTable* table = GetLayerTable();
    for (int n = 0; table && n < table->GetCount(); ++n)
        if (const CLayer* l = table->GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

}  // namespace

// Returns false when the check cannot run at all (unknown type, no pass, no layer table) and true
// when there is simply nothing to look at, such as a missing layer.
bool RunPolygonCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    const PolygonCheck kind = PolygonCheckOf(check.checkType);
    CAnalysisPass* pass = setup.GetCurrentPass();
    if (!kind.failure || !pass || !GetLayerTable())
        return false;
    // The mask sliver checks work on the first mask layer of their side; a design without one has
    // nothing to check there.
    if (check.checkType == 81 || check.checkType == 82) {
        // The passed layer number is replaced, so the errors are reported on the mask layer
        // itself.
        layerNumber = FirstOfType(check.checkType == 81 ? LT_MASK_TOP : LT_MASK_BOT);
        if (layerNumber < 0)
            return true;
    }
    if (!GetLayerTable()->GetLayer(layerNumber))
        return true;
    return GuardedDffStep(
        [&] {
            bool useWindow = false;
            TRct<int> window(0, 0, 0, 0);
            // FindShapes must come first: it fills in useWindow and window, which ReportShapes
            // uses to leave out shapes beyond the window.
            PolyList shapes = FindShapes(setup, check, layerNumber, useWindow, window, kind.exclusion);
            if (shapes && !shapes->IsEmpty())
                ReportShapes(setup, *pass, check, layerNumber, *shapes, useWindow, window, kind.errorType);
            return true;
        },
        kind.failure);
}
