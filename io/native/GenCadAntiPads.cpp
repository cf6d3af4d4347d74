/*
 * Cuts clearance holes into marked copper planes in two rounds. The first walks the copper layers,
 * takes the mark off each plane polygon that has a net and settles its clearance. The second goes
 * over the flashes of the layers with such planes and adds a void to each plane that a flash of
 * another net lies in. The answer to the clearance question is shared by all layers of one call.
 */
#include "io/native/GenCadAntiPads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"

namespace {

// The polygon belongs to its layer. The extents are those at collection time, before voids are
// cut.
struct tagPLANE {
    CDbPoly* polygon = nullptr;
    TRct<int> extents;
    uint64_t net = 0;
    int clearance = 0;
};

// The clearance for planes that name none: asked once per call.
struct tagASKEDCLEARANCE {
    bool asked = false;
    int value = kDefaultPlaneClearance;
};

int AskedClearance(tagASKEDCLEARANCE& asked)
{
    if (asked.asked)
        return asked.value;
    asked.asked = true;
    const std::optional<std::string> answer =
        PromptForString("", "GenCAD plane clearance not specified.", "<Enter plane clearance spacing here>", 199);
    if (!answer) {
        AddLogLine("GenCAD \"plane\" clearance not specified. Defaulting to 0.002 inches.", LOG_WARNING);
        return asked.value;
    }
    const double typed = std::strtod(answer->c_str(), nullptr);
    const bool metric = GetDesignEnv().ViewMetric != 0;
    // Text without a number reads as 0, and an infinite or not-a-number entry becomes 0 too;
    // CollectPlanes then leaves the plane uncut.
    const int db = std::isfinite(typed) ? UserToDbUnits(typed, metric) : 0;
    asked.value = db < 0 ? 0 : db;
    AddLogLine("GenCAD \"plane\" clearance not specified. User specifies " +
                   FormatLength(asked.value, kDesignDecimals, metric) + ".",
               LOG_WARNING);
    return asked.value;
}

std::vector<tagPLANE> CollectPlanes(CLayer& layer, tagASKEDCLEARANCE& asked)
{
    static const STRID spacingName = StringId("^PlaneSpacing");
    std::vector<tagPLANE> planes;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_POLY)
            continue;
        auto* polygon = dynamic_cast<CDbPoly*>(slot->item);
        CPropertyList* props = polygon ? polygon->GetPropertyList() : nullptr;
        const CUserProp* spacing = props ? props->Find(spacingName) : nullptr;
        if (!polygon || polygon->GetNet() == 0 || !spacing)
            continue;
        // The number is read before Remove takes away the property that spacing points to. The
        // mark goes even when the plane is then skipped for want of a clearance.
        int clearance = spacing->GetInteger();
        props->Remove(spacingName);
        if (clearance < 1) {
            clearance = AskedClearance(asked);
            if (clearance < 1)
                continue;
        }
        planes.push_back({polygon, polygon->GetExtents(), polygon->GetNet(), clearance});
    }
    return planes;
}

bool WhollyInside(const TRct<int>& inner, const TRct<int>& outer)
{
    // Touching edges count as inside.
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

std::unique_ptr<CPolygon> AntiPad(const CAperture& ap, const TPt<int>& at, int clearance)
{
    auto contour = std::make_unique<CPolygon>();
    const int shape = ap.GetShapeType();
    if (shape == ApShapeRound || shape == ApShapeDonut || shape == ApShapeMoire) {
        // Half the width, rounded up for odd sizes, plus the clearance: width 101 with the default
        // 5080 gives 51 + 5080 = 5131. The middle corner is the arc's centre, so starting and
        // ending on the same point describes a full circle.
        const int r = static_cast<int>(std::lround(ap.GetWidth() / 2.0)) + clearance;
        contour->AddCrn(CPolyCrn(at.x + r, at.y, false, false));
        contour->AddCrn(CPolyCrn(at.x, at.y, true, false));
        contour->AddCrn(CPolyCrn(at.x + r, at.y, false, false));
        return contour;
    }
    // Other shapes get a box, with halves rounded down: width 101 gives 50 + 5080 = 5130.
    const int hx = ap.GetWidth() / 2 + clearance, hy = ap.GetHeight() / 2 + clearance;
    for (const TPt<int>& p :
         {TPt<int>(at.x - hx, at.y - hy), TPt<int>(at.x + hx, at.y - hy), TPt<int>(at.x + hx, at.y + hy),
          TPt<int>(at.x - hx, at.y + hy), TPt<int>(at.x - hx, at.y - hy)})
        contour->AddCrn(CPolyCrn(p, false, false));
    return contour;
}

void CutAntiPads(CLayer& layer, std::vector<tagPLANE>& planes, CApertureList& apertures)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        const CDbItem& flash = *slot->item;
        const CAperture* ap = apertures.GetAperture(flash.GetDCodeValue());
        if (!ap)
            continue;
        const TPt<int> at = flash.GetLocation();
        // The flash's true size, whatever the extents switch of the view says.
        TRct<int> extents = flash.GetExtents();
        // An aperture without a height counts as being as high as it is wide.
        const int hw = ap->GetWidth() / 2, hh = (ap->GetHeight() > 0 ? ap->GetHeight() : ap->GetWidth()) / 2;
        extents = TRct<int>(std::min(extents.x1, at.x - hw), std::min(extents.y1, at.y - hh),
                            std::max(extents.x2, at.x + hw), std::max(extents.y2, at.y + hh));
        for (tagPLANE& plane : planes) {
            // A flash without a net counts as foreign, since collected planes have a non-zero net.
            // The box test alone would admit flashes in a notch of an irregular outline, so the
            // centre must lie in the polygon too.
            if (flash.GetNet() == plane.net || !WhollyInside(extents, plane.extents) ||
                !plane.polygon->ContainsPoint(at))
                continue;
            plane.polygon->AddVoid(AntiPad(*ap, at, plane.clearance));
        }
    }
}

}  // namespace

void GenCADGenerateAntiPads(CLayerTable& table, CApertureList& apertures)
{
    tagASKEDCLEARANCE asked;
    // All planes are gathered before the first cut, so the question is settled before any void is
    // added.
    std::vector<std::pair<CLayer*, std::vector<tagPLANE>>> lists;
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && layer->IsCopperLayer())
            lists.emplace_back(layer, CollectPlanes(*layer, asked));
    for (auto& [layer, planes] : lists)
        if (!planes.empty())
            CutAntiPads(*layer, planes, apertures);
}
