// Deep copies of drawn objects.
#include <memory>

#include "core/Log.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"

namespace pxdb {
namespace {

constexpr int kMaxCopyDepth = 64;

template <class T>
CDbObj* Give(CPcbDomain& domain, std::unique_ptr<T> copy)
{
    if (!domain.AddObject(copy.get()))
        return nullptr;
    return copy.release();
}

// Shapes copy their children through DbCopyObj; this counts how deep.
thread_local int t_depth = 0;

struct CDepth {
    CDepth() { ++t_depth; }
    ~CDepth() { --t_depth; }
};

}  // namespace

CDbObj* DbCopyObj(CPcbDomain& domain, const CDbObj& obj)
{
    const CDepth depth;
    if (t_depth > kMaxCopyDepth) {
        TRELIS_LOG_ASSUME();
        return nullptr;
    }
    switch (obj.GetClass()) {
    case DBC_POLYGON: {
        const auto& src = static_cast<const CPolygon&>(obj);
        auto copy = std::make_unique<CPolygon>(src);
        copy->m_corners.DeleteAll();
        copy->ResetExtents();
        for (const CPolyCrn* c : src.m_corners) {
            if (!c)
                continue;
            auto corner = std::make_unique<CPolyCrn>(*c);
            if (!domain.AddObject(corner.get()))
                return nullptr;
            copy->AddCorner(corner.release());
        }
        return Give(domain, std::move(copy));
    }
    case DBC_SHAPE: {
        const auto& src = static_cast<const CShape&>(obj);
        auto copy = std::make_unique<CShape>(src);
        copy->m_children.DeleteAll();
        for (const CDbObj* c : src.m_children) {
            if (!c)
                continue;
            CDbObj* child = DbCopyObj(domain, *c);
            if (!child)
                return nullptr;
            copy->AddChild(child);
        }
        return Give(domain, std::move(copy));
    }
    case DBC_PRIMITIVE:
        return Give(domain, std::make_unique<CPrimitive>(static_cast<const CPrimitive&>(obj)));
    case DBC_TEXT:
        return Give(domain, std::make_unique<CText>(static_cast<const CText&>(obj)));
    case DBC_HOLE:
        return Give(domain, std::make_unique<CHole>(static_cast<const CHole&>(obj)));
    case DBC_INSTANCE:
        return Give(domain, std::make_unique<CInstance>(static_cast<const CInstance&>(obj)));
    default:
        TRELIS_LOG_ASSUME();
        return nullptr;
    }
}

}  // namespace pxdb
