#include "layers/LayerShapes.h"

#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

TRct<int> CLayerShapes::Extents()
{
    m_layer.RecalcExtents();
    return m_layer.GetExtents(false);
}

void CLayerShapes::ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn)
{
    if (!m_layer.HasStorage())
        return;
    const int64_t count = m_layer.GetSlotCount();
    for (int64_t k = 0; k < count; ++k) {
        CDbItem* item = m_layer.GetItem(static_cast<int>(k));
        if (!item)
            continue;
        tagLAYERSHAPE s;
        s.clear = item->IsClear();
        s.dcode = item->GetDCodeValue();
        switch (item->GetType()) {
        case ITEM_FLASH:
            s.kind = tagLAYERSHAPE::Flash;
            s.start = item->GetLocation();
            break;
        case ITEM_DRAW: {
            auto* d = static_cast<CDbDraw*>(item);
            s.kind = tagLAYERSHAPE::Draw;
            s.start = d->GetStart();
            s.end = d->GetEnd();
            break;
        }
        case ITEM_ARC: {
            auto* a = static_cast<CDbArc*>(item);
            s.kind = tagLAYERSHAPE::Arc;
            s.start = a->GetStart();
            s.end = a->GetEnd();
            s.centre = a->GetCentre();
            s.cw = a->IsClockwise();
            break;
        }
        case ITEM_POLY: {
            auto* p = static_cast<CDbPoly*>(item);
            s.kind = tagLAYERSHAPE::Polygon;
            s.outline = p->GetOutline();
            if (CBasePoly::VoidList* v = p->GetVoids())
                for (auto& c : *v)
                    s.voids.push_back(c.get());
            break;
        }
        default:
            continue;
        }
        fn(s);
    }
}
