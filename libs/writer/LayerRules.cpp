// Layer lookups by the type names the header stored, the mirror map of a board image, drill
// tools by number and the panel a domain describes.
#include <cstring>

#include "libs/writer/EmitState.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

// Null when the number yields no layer or one of another class, such as a drill layer set, so the
// scans below step over those without losing count of the layer numbers.
pxdb::CSingleLayer* SingleLayer(pxdb::CPcbDomain& d, int n)
{
    pxdb::CLayer* l = d.GetLayer(n);
    return l && l->GetClass() == pxdb::DBC_SINGLELAYER ? static_cast<pxdb::CSingleLayer*>(l) : nullptr;
}

// A layer without the property gives an empty view. That matches none of the fixed type names
// tested in this file.
std::string_view TypeName(const pxdb::CLayer* layer)
{
    const pxdb::CUserProp* p = layer ? FindUserProp(layer, "LAYER_TYPE") : nullptr;
    return p ? Str(p->GetValue()) : std::string_view();
}

}  // namespace

bool IsInnerLayer(const pxdb::CLayer* layer)
{
    const std::string_view t = TypeName(layer);
    return t == "Inner" || t == "Plane Neg" || t == "Plane Pos";
}

// Counts the inner layers from 1 in layer number order. With 1 Top, 2 Inner, 3 Plane Neg and 4
// Bottom, n = 3 gives 2, while n = 4 gives -1 because that layer is not an inner one.
int InnerLayerOrdinal(pxdb::CPcbDomain& d, int n)
{
    int k = 0;
    for (int i = 1; i <= d.GetLayerCount(); ++i) {
        pxdb::CSingleLayer* l = SingleLayer(d, i);
        if (!l || !IsInnerLayer(l))
            continue;
        ++k;
        if (i == n)
            return k;
    }
    return -1;
}

// The inverse of InnerLayerOrdinal. A k below 1 or above the number of inner layers gives -1.
int InnerLayerByOrdinal(pxdb::CPcbDomain& d, int k)
{
    int seen = 0;
    for (int i = 1; i <= d.GetLayerCount(); ++i) {
        pxdb::CSingleLayer* l = SingleLayer(d, i);
        // The order of the tests matters: seen goes up only once the layer is known to be an inner
        // one.
        if (l && IsInnerLayer(l) && ++seen == k)
            return i;
    }
    return -1;
}

int InnerLayerCount(pxdb::CPcbDomain& d)
{
    int k = 0;
    for (int i = 1; i <= d.GetLayerCount(); ++i)
        if (pxdb::CSingleLayer* l = SingleLayer(d, i); l && IsInnerLayer(l))
            ++k;
    return k;
}

int LayerNumberByType(pxdb::CPcbDomain& d, std::string_view type)
{
    for (int i = 1; i <= d.GetLayerCount(); ++i)
        if (pxdb::CSingleLayer* l = SingleLayer(d, i); l && TypeName(l) == type)
            return i;
    return -1;
}

// Outer layers swap by type name, inner ones by their place in the stack, and a layer of any other
// type is its own mirror. -1 means that the opposite layer does not exist.
int MirrorLayerNumber(pxdb::CPcbDomain& d, int n, std::string_view type, int innerCount)
{
    static const char* const pairs[][2] = {
        {"Top", "Bottom"}, {"Mask Top", "Mask Bot"}, {"Silk Top", "Silk Bot"}, {"Paste Top", "Paste Bot"}};
    for (const auto& p : pairs) {
        if (type == p[0])
            return LayerNumberByType(d, p[1]);
        if (type == p[1])
            return LayerNumberByType(d, p[0]);
    }
    if (type == "Inner" || type == "Plane Pos" || type == "Plane Neg") {
        const int k = InnerLayerOrdinal(d, n);
        // Counts from the other end: of 4 inner layers, 1 becomes 4 and 2 becomes 3; of 3, the
        // middle one stays. innerCount has to be the count for this same domain, or the wrong
        // layer or -1 comes back.
        return k < 0 ? -1 : InnerLayerByOrdinal(d, innerCount - k + 1);
    }
    return n;
}

pxdb::CDrillTool* FindDrillTool(pxdb::CPcbDomain& d, int number)
{
    pxdb::CLinearFilter f(&d, pxdb::DBC_DRILLTOOL);
    for (f.Rewind(); ++f;)
        if (auto* t = static_cast<pxdb::CDrillTool*>(f.Get()); t->GetToolNumber() == number)
            return t;
    return nullptr;
}

// The panel counts only as the first object of the domain. The class name is compared before the
// cast because the iterator runs over objects of every class.
pxdb::COdbStepHdr* PanelStepHeader(pxdb::CPcbDomain& d)
{
    pxdb::CFilteredIter all = d.GetFirstObject();
    all.Rewind();
    ++all;
    pxdb::CDbBase* first = all.Get();
    if (!first || std::strcmp(first->GetClassName(), "CPanel") != 0) {
        EMIT_ASSUME();
        return nullptr;
    }
    return &static_cast<pxdb::CPanel*>(first)->GetOdbStepHdr();
}

}  // namespace kelvane
