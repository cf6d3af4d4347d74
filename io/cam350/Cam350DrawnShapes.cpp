// The CAM350 aperture shapes the aperture list has no class for (cross, dog bone, dual pack,
// home plates): drawn as the primitives of a custom aperture definition named after the shape
// and the D-code, centred on the origin.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "io/cam350/Cam350Read.h"
#include "layers/LayerTable.h"

namespace cam350 {

namespace {

// Each Make method turns aperture parameters into newly allocated primitives, with positions
// worked out in 64 bits, and hands them to DefineDrawnAperture. That method takes over the
// pointers: it either appends them all to one new definition or deletes them all. A Make method
// that gives up earlier has to free what it allocated itself. RoundHalfAway rounds the percentage
// positions, 2.5 to 3 and -2.5 to -3.
long long RoundHalfAway(double v) { return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5); }

// Repeats the first corner at the end and leaves it out of n, so a box stores five points with n =
// 4. The corner list must not be empty, since front() needs an element.
tagADPRIM* DrawnPolygon(const std::vector<TPt<long long>>& corners)
{
    auto* poly = new tagADPOLYGON;
    poly->exposure = 1;
    for (const TPt<long long>& c : corners)
        poly->pts.push_back(ADPoint{static_cast<int>(c.x), static_cast<int>(c.y)});
    poly->pts.push_back(poly->pts.front());
    poly->n = static_cast<int>(poly->pts.size()) - 1;
    return poly;
}

tagADPRIM* DrawnBox(long long x1, long long y1, long long x2, long long y2)
{
    return DrawnPolygon({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}});
}

tagADPRIM* DrawnStroke(long long x1, long long y1, long long x2, long long y2, long long width)
{
    auto* l = new tagADLINE;
    l->exposure = 1;
    l->width = static_cast<int>(width);
    l->x1 = static_cast<int>(x1);
    l->y1 = static_cast<int>(y1);
    l->x2 = static_cast<int>(x2);
    l->y2 = static_cast<int>(y2);
    return l;
}

// The range is symmetric: -2147483648 is refused although an int can hold it.
bool FitsInt(long long v) { return v >= -2147483647LL && v <= 2147483647LL; }

}  // namespace

// Owns prims on every path. The checks come before the list is touched, so a refused shape leaves
// no empty definition behind.
bool CCam350Reader::DefineDrawnAperture(int dcode, const char* shape, std::vector<tagADPRIM*> prims, int rotation)
{
    CApertureList* list = m_design.GetApertureList();
    bool fits = !prims.empty() && list && dcode >= 0 && dcode < kDCodeCount;
    for (const tagADPRIM* p : prims) {
        const ADBox b = p->GetExtents();
        fits = fits && FitsInt(b.x1) && FitsInt(b.x2) && FitsInt(b.y1) && FitsInt(b.y2);
    }
    if (!fits) {
        for (tagADPRIM* p : prims)
            delete p;
        return false;
    }
    char name[96];
    std::snprintf(name, sizeof name, "%s_%d", shape, dcode);
    // The index is kept as well as the pointer, because the aperture made at the end refers to its
    // definition by index.
    const int index = list->NewCustomApIndex();
    CCustomAp* def = list->Definitions()[static_cast<std::size_t>(index)];
    def->name = name;
    auto* graphic = new CGraphic;
    for (tagADPRIM* p : prims)
        graphic->Append(p);
    graphic->UpdateSize();
    def->SetGraphic(graphic);
    return SetAperture(dcode, new CApCustom(index, 0, list, rotation));
}

// Both shapes share one upright bar; the dog bone has two level bars and the cross has one.
bool CCam350Reader::MakeBarAperture(int dcode, const CCam350ApParams& p, bool dogBone)
{
    if (p.ra != 0)
        return false;  // filleted bars are not drawn
    const long long w2 = p.w / 2, h2 = p.h / 2;
    const long long xv = RoundHalfAway(static_cast<double>(p.w - p.hs) * p.hx / 100.0) + p.vs / 2 - w2;
    std::vector<tagADPRIM*> prims;
    std::vector<long long> bars;
    if (dogBone) {
        // The outer edges of the two bars meet the top and bottom: with h = 100 and hs = 20 the
        // centres are 40 and -40.
        bars = {h2 - p.hs / 2, p.hs / 2 - h2};
    } else {
        bars = {RoundHalfAway(static_cast<double>(p.w - p.vs) * p.vx / 100.0) + p.hs / 2 - h2};
    }
    for (long long y : bars) {
        // A box spans the full width, while a stroke stops hs / 2 short at both ends to leave room
        // for half its own width. With w = 100 and hs = 20 the stroke runs from -40 to 40.
        if (p.se)
            prims.push_back(DrawnBox(-w2, y - p.hs / 2, w2, y + p.hs / 2));
        else
            prims.push_back(DrawnStroke(p.hs / 2 - w2, y, w2 - p.hs / 2, y, p.hs));
    }
    if (p.se)
        prims.push_back(DrawnBox(xv - p.vs / 2, -h2, xv + p.vs / 2, h2));
    else
        prims.push_back(DrawnStroke(xv, p.vs / 2 - h2, xv, h2 - p.vs / 2, p.vs));
    // The primitives exist by now, so they are freed here. Boxes need all four sizes positive,
    // strokes only the two bar widths.
    if ((p.se && (p.w <= 0 || p.h <= 0 || p.hs <= 0 || p.vs <= 0)) || (!p.se && (p.hs <= 0 || p.vs <= 0))) {
        for (tagADPRIM* q : prims)
            delete q;
        return false;  // nothing left to merge
    }
    return DefineDrawnAperture(dcode, dogBone ? "DogBone" : "Cross", std::move(prims), p.a);
}

bool CCam350Reader::MakeDPackAperture(int dcode, const CCam350ApParams& p)
{
    if (p.ra != 0 || p.hn <= 0 || p.vn <= 0)
        return false;  // rounded pads are not drawn; no column or row leaves nothing
    // The gaps are taken off first and the rest is shared out, rounding down: w = 100, hg = 10 and
    // hn = 3 give (100 - 20) / 3 = 26.
    const long long pw = (static_cast<long long>(p.w) - static_cast<long long>(p.hg) * (p.hn - 1)) / p.hn;
    const long long ph = (static_cast<long long>(p.h) - static_cast<long long>(p.vg) * (p.vn - 1)) / p.vn;
    // Refuses pads squeezed to nothing by the gaps, and more than 10000 of them; the product is
    // formed in 64 bits.
    if (pw <= 0 || ph <= 0 || static_cast<long long>(p.hn) * p.vn > 10000)
        return false;
    std::vector<tagADPRIM*> prims;
    // Starts at the centre of the leftmost column. With w = 100, pw = 26 and hg = 10 the centres
    // are -37, -1 and 35.
    long long x = -((p.w - pw) / 2);
    for (int c = 0; c < p.hn; ++c, x += pw + p.hg) {
        long long y = -((p.h - ph) / 2);
        // The far edges are near edge plus full size, so an odd size loses nothing to halving: a
        // pw of 27 runs from x - 13 to x + 14.
        for (int r = 0; r < p.vn; ++r, y += ph + p.vg)
            prims.push_back(DrawnBox(x - pw / 2, y - ph / 2, x - pw / 2 + pw, y - ph / 2 + ph));
    }
    return DefineDrawnAperture(dcode, "DPack", std::move(prims), p.a);
}

bool CCam350Reader::MakeHomePlateAperture(int dcode, const CCam350ApParams& p, int kind)
{
    if (p.ra != 0 || p.ro != 0)
        return false;  // rounded corners are not drawn
    const long long w2 = p.w / 2, h2 = p.h / 2;
    std::vector<TPt<long long>> corners;
    const char* name = "HomePlate";
    // Kind 0 has its tip on the right, kind 1 a notch there, and any other value gives the
    // six-cornered plate. For kind 0 with w = 100, h = 60 and cs = 20, the right side runs (30,
    // 30), (50, 0), (30, -30).
    switch (kind) {
    case 0: corners = {{-w2, -h2}, {-w2, h2}, {w2 - p.cs, h2}, {w2, 0}, {w2 - p.cs, -h2}}; break;
    case 1:
        corners = {{-w2, -h2}, {-w2, h2}, {w2, h2}, {w2 - p.cs, 0}, {w2, -h2}};
        name = "InvHomePlate";
        break;
    default:
        corners = {{-w2, -h2}, {-w2, h2}, {w2 - p.hc, h2}, {w2, h2 - p.vc}, {w2, p.vc - h2}, {w2 - p.hc, -h2}};
        name = "FlatHomePlate";
        break;
    }
    // Only corner values exist so far, so there is nothing to free.
    if (p.w <= 0 || p.h <= 0)
        return false;
    return DefineDrawnAperture(dcode, name, {DrawnPolygon(corners)}, p.a);
}

}  // namespace cam350
