#include "core/Log.h"
#include "pxdb/Geometry.h"

namespace pxdb {

CDbBase* DbCopyObj(const CDbBase* obj)
{
    if (!obj) {
        TRELIS_LOG_ASSUME();
        return nullptr;
    }
    switch (obj->GetClass()) {
    case DBC_POLYGON: {
        const auto* src = static_cast<const CPolygon*>(obj);
        auto* copy = new CPolygon(*src);
        copy->m_corners.RemoveAll();
        for (const CPolyCrn* c : src->m_corners)
            copy->m_corners.AddTail(c ? new CPolyCrn(*c) : nullptr);
        copy->ResetExtents();
        return copy;
    }
    case DBC_SHAPE: {
        const auto* src = static_cast<const CShape*>(obj);
        auto* copy = new CShape(*src);
        copy->m_children.RemoveAll();
        for (const CDbObj* c : src->m_children) {
            CDbBase* cc = c ? DbCopyObj(c) : nullptr;
            if (cc)
                copy->m_children.AddTail(static_cast<CDbObj*>(cc));
        }
        return copy;
    }
    case DBC_PRIMITIVE:
        return new CPrimitive(*static_cast<const CPrimitive*>(obj));
    case DBC_TEXT:
        return new CText(*static_cast<const CText*>(obj));
    case DBC_APERTURE:
        return new CAperture(*static_cast<const CAperture*>(obj));
    case DBC_POLYCRN:
        return new CPolyCrn(*static_cast<const CPolyCrn*>(obj));
    default:
        TRELIS_LOG_ERROR();
        return nullptr;
    }
}

}  // namespace pxdb
