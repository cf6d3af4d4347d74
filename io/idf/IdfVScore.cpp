/*
 * Turns a rectangular region's outline into one line through its middle on the V-score layer, then
 * marks that line with a flag and a ^VCUT property. The outline is checked before the layer is
 * looked up, so a refused region creates no layer.
 */
#include "io/idf/IdfVScore.h"

#include <cstdint>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"

CLayer* GetVScoreLayer(CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l->Type == LT_VSCORE)
            return l;
    CLayer* layer = design.GetFreeLayer(true);
    if (!layer)
        return nullptr;
    layer->LyrName = "VScore";
    layer->SetType(LT_VSCORE, true);
    LayerBarChanged();
    return layer;
}

bool AddVScoreFromRegion(CLayerTable& design, const CDbPoly& region)
{
    const CPolygon* outline = region.GetOutline();
    if (!outline || outline->GetCount() != 5)
        return false;
    CLayer* layer = GetVScoreLayer(design);
    if (!layer)
        return false;
    const TRct<int> e = outline->GetExtents();
    // Halving before adding keeps the sum within an int; two odd bounds lose one unit, so 3 and 5
    // give 1 + 2 = 3.
    const TPt<int> c((e.x1 / 2) + (e.x2 / 2), (e.y1 / 2) + (e.y2 / 2));
    // Corners 0 and 2 of a closed rectangle lie diagonally opposite, so they supply both ends
    // along either axis.
    const TPt<int> first = outline->GetCrn(0).Loc(), third = outline->GetCrn(2).Loc();
    TPt<int> a, b;
    // 64-bit differences cannot overflow. A 100 by 400 region gets a vertical line; a square gets
    // a horizontal one.
    if (static_cast<long long>(e.x2) - e.x1 < static_cast<long long>(e.y2) - e.y1) {
        a = {c.x, first.y};
        b = {c.x, third.y};
    } else {
        a = {first.x, c.y};
        b = {third.x, c.y};
    }
    // The count must grow, or the last slot would be an older item and get the marks.
    const std::int64_t before = layer->HasStorage() ? layer->GetSlotCount() : 0;
    if (!layer->AddDraw(a, b, -1, 0, 0, 0, true) || !layer->HasStorage() || layer->GetSlotCount() <= before)
        return false;
    CItemSlot* slot = layer->GetSlot(layer->GetSlotCount() - 1);
    if (!slot || !slot->HasLiveItem())
        return false;
    slot->item->SetFlag(IF_VSCORE, true);
    slot->item->AddProp(std::make_unique<CUserProp>(StringId("^VCUT"),
                                                   VCutPropertyText(GetDesignEnv().VCut).c_str()));
    return true;
}
