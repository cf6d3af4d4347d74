// Openings sized from the pad's own aperture (resized originals, chosen apertures, reshaped
// custom outlines), window panes cut across any opening, and area-percentage matching.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "core/Log.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyMeasures.h"
#include "geom/Polygon.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "stencil/StencilShape.h"

namespace {

// Turns a pad's own aperture into a stencil opening and hands back a D-code, or -1 with an error
// number. The size modifiers are resolved against the pad's unturned size, an aperture or outline
// of that size is built, window panes are cut if wanted, and the result is registered in the
// design aperture list. Area matching wraps the same builders in a bisection over whole
// percentages, writing trial values into the shape's own modifiers. The const builders read only
// the resolved sizes, so these have to be resolved first. Angles are thousandths of a degree, and
// -90000 normalizes to 270000.
int NormOriginalAngle(long long a)
{
    a %= 360000;
    if (a < 0) a += 360000;
    return static_cast<int>(a);
}

// Tells whether a turned pad lies closer to upright than to flat, so that its width and height
// trade places. Both limits count: 45000 and 135000 give true, 44999 and 135001 give false.
bool WithinQuarterTurn(int rotation)
{
    const int a = NormOriginalAngle(rotation);
    return std::abs(a - 90000) <= 45000 || std::abs(a - 270000) <= 45000;
}

// The pad's own size: a custom aperture's that of its definition's graphic.
std::pair<int, int> PadBaseSize(const CAperture& pad)
{
    // A custom aperture whose definition or graphic can't be found falls through to the aperture's
    // own width and height.
    if (pad.GetShapeType() == ApShapeCustom) {
        const auto* custom = dynamic_cast<const CApCustom*>(&pad);
        CApertureList* list = GetDesignApertureList();
        const CCustomAp* def =
            custom && list ? list->GetCustomApAt(custom->GetDefinitionIndex()) : nullptr;
        if (def && def->graphic) {
            const TRct<int> e = def->graphic->GetExtents();
            return {e.Width(), e.Height()};
        }
    }
    return {pad.GetWidth(), pad.GetHeight()};
}

// The outline of an aperture as it stands in its own frame (no rotation, no mirror).
std::unique_ptr<CZandroPolyList> UnturnedOutline(const CAperture& ap)
{
    // Rotation and mirror are cleared on a copy, so the pad itself is not touched. An empty
    // outline becomes null, which leaves callers a single case to test.
    std::unique_ptr<CAperture> copy(ap.Clone());
    if (!copy) return nullptr;
    copy->SetRotationField(0);
    copy->SetMirror(false);
    std::unique_ptr<CZandroPolyList> out(ApertureToPolyList(*copy));
    if (out && out->IsEmpty()) out.reset();
    return out;
}

// The items of a temporary layer: filled polygons with voids and flashes.
class CStencilLayerShapes : public ILayerShapes {
public:
    // Copies each polygon's outline and voids into entries owned by this object. Degenerate
    // polygons and outlines that fail to convert are skipped, so the layer can stay empty even
    // when the list was not.
    void AddPolys(const CZandroPolyList& polys)
    {
        for (auto* n = polys.GetFirst(); n; n = polys.GetNext(n)) {
            const CZandroPoly* p = n->Obj();
            if (!p || p->IsDegenerate()) continue;
            Entry e;
            e.outline = ContourToPolygon(p->GetOutline());
            if (!e.outline) continue;
            e.outline->Close(true);
            for (auto* v = p->GetFirstVoid(); v; v = p->GetNextVoid(v))
                if (auto vp = ContourToPolygon(p->GetVoid(v))) {
                    vp->Close(true);
                    e.voids.push_back(std::move(vp));
                }
            m_entries.push_back(std::move(e));
        }
    }
    // The width and height serve only the extents; the shape handed out for a flash carries just
    // its D-code and position.
    void AddFlash(int dcode, TPt<int> at, int w, int h)
    {
        Entry e;
        e.dcode = dcode;
        e.at = at;
        e.w = w;
        e.h = h;
        m_entries.push_back(std::move(e));
    }
    bool Empty() const { return m_entries.empty(); }
    // Gives a zero rectangle for an empty layer. The first box replaces that rectangle rather than
    // growing it, otherwise the origin would be drawn into the extents of shapes lying away from
    // it. An odd flash size keeps its full width: 5 reaches from -2 to +3.
    TRct<int> Extents() override
    {
        bool any = false;
        TRct<int> r{0, 0, 0, 0};
        auto grow = [&](const TRct<int>& b) {
            if (!any) {
                r = b;
                any = true;
                return;
            }
            r.x1 = std::min(r.x1, b.x1), r.y1 = std::min(r.y1, b.y1);
            r.x2 = std::max(r.x2, b.x2), r.y2 = std::max(r.y2, b.y2);
        };
        for (const Entry& e : m_entries) {
            if (e.outline)
                grow(e.outline->GetExtents());
            else
                grow({e.at.x - e.w / 2, e.at.y - e.h / 2, e.at.x + (e.w - e.w / 2), e.at.y + (e.h - e.h / 2)});
        }
        return r;
    }
    // The outline and void pointers passed to the callback belong to the entries, so they hold
    // only as long as this object lives and its entries stay.
    void ForEachShape(const std::function<void(const tagLAYERSHAPE&)>& fn) override
    {
        for (const Entry& e : m_entries) {
            tagLAYERSHAPE s;
            if (e.outline) {
                s.kind = tagLAYERSHAPE::Polygon;
                s.outline = e.outline.get();
                for (const auto& v : e.voids) s.voids.push_back(v.get());
            } else {
                s.kind = tagLAYERSHAPE::Flash;
                s.dcode = e.dcode;
                s.start = e.at;
            }
            fn(s);
        }
    }

private:
    // An entry with an outline is a polygon; one without is a flash, and only then do the D-code,
    // position and size mean anything.
    struct Entry {
        std::unique_ptr<CPolygon> outline;
        std::vector<std::unique_ptr<CPolygon>> voids;
        int dcode = 0;
        TPt<int> at{0, 0};
        int w = 0, h = 0;
    };
    std::vector<Entry> m_entries;
};

// A custom aperture on a definition, at the definition's own size.
std::unique_ptr<CAperture> ApertureOnDefinition(int index)
{
    CApertureList* list = GetDesignApertureList();
    const CCustomAp* def = list && index >= 0 ? list->GetCustomApAt(index) : nullptr;
    if (!def || !def->graphic) return nullptr;
    const TRct<int> e = def->graphic->GetExtents();
    return std::unique_ptr<CAperture>(list->CreateAperture(ApShapeCustom, e.Width(), e.Height(), ApTypeSMT, index));
}

// Turned by the rotation and mirrored when asked, then found or added among the user D-codes.
int AddTurnedAperture(CAperture& ap, int rotation, bool mirror)
{
    CApertureList* list = GetDesignApertureList();
    if (!list) return -1;
    ap.SetRotation(NormOriginalAngle(static_cast<long long>(ap.GetRotation()) + rotation));
    if (mirror) ap.ToggleMirror();
    return list->FindOrAddAperture(ap, true);
}

// The length of the part of the line through the box centre in direction d (thousandths) inside it.
int BreadthAlong(const TRct<int>& e, int direction)
{
    const int d = NormOriginalAngle(direction);
    // The axis directions are answered first, because there the sine or cosine is zero or nearly
    // so and the division below would break down.
    if (d % 180000 == 0) return e.Width();
    if (d % 180000 == 90000) return e.Height();
    const double a = d / 1000.0 * M_PI / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double t = std::min(e.Width() / 2.0 / c, e.Height() / 2.0 / s);
    return static_cast<int>(std::lround(2 * t));
}

TPt<int> TurnAboutOrigin(double x, double y, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return {static_cast<int>(std::lround(x * c - y * s)), static_cast<int>(std::lround(x * s + y * c))};
}

}  // namespace

// ---- window panes

bool CStencilShape::AddWindowPanes(CZandroPolyList& polys, const TRct<int>& e) const
{
    const int G = modifiers[kModPaneGap].resolved;
    if (!windowPane || G <= 0) return true;
    CZandroPolyList gaps;
    auto stroke = [&](TPt<int> a, TPt<int> b) {
        CZandroPoly* p = MakeLineStrokePoly(a, b, G);
        if (!p) return false;
        gaps.Add(p);
        return true;
    };
    const double angle = paneAngle / 1000.0 * M_PI / 180.0;
    const double longer = std::max(e.Width(), e.Height()) / 2.0;
    // Lines across at offsets from the centre, n of them at pitch f.
    auto lines = [&](int n, bool horizontal) {
        if (n <= 0) return true;
        // The pitch depends on the breadth measured across the lines, so horizontal lines look a
        // quarter turn away from the pane angle.
        const int breadth = BreadthAlong(e, paneAngle + (horizontal ? 90000 : 0));
        // Spreads n gaps so that the n + 1 panes come out equal. With breadth 1000, G 100 and n 2,
        // the pitch is 1100 / 3 = 366, the gaps lie at +183 and -183, and the panes are about 266
        // wide. A single gap runs through the centre and needs no pitch.
        const int f = n == 1 ? 0 : (breadth + G) / (n + 1);
        // At a pitch no larger than the gap, neighbouring gaps would touch and leave no pane
        // between them.
        if (n > 1 && G >= f) return false;
        for (int k = 0; k < n; ++k) {
            double offset;
            // Lines are laid outward from the centre on alternating sides. An odd count gives 0,
            // +f, -f, +2f, -2f; an even count gives +0.5f, -0.5f, +1.5f, -1.5f.
            const int step = (k + 1) / 2;
            const int sign = k % 2 == 1 ? 1 : -1;
            if (n % 2 == 1)
                offset = k == 0 ? 0.0 : sign * static_cast<double>(step) * f;
            else
                offset = (k % 2 == 0 ? 1 : -1) * (k / 2 + 0.5) * f;
            double a0, a1;
            if (horizontal)
                a0 = e.x1 - G, a1 = e.x2 + G;
            else
                a0 = e.y1 - G, a1 = e.y2 + G;
            // A turned line has to reach further than the box side to leave the box near a corner.
            // Half the longer side more at both ends covers the half diagonal of a centred box.
            if (paneAngle != 0) a0 -= longer, a1 += longer;
            TPt<int> s, t;
            if (horizontal) {
                s = TurnAboutOrigin(a0, offset, angle), t = TurnAboutOrigin(a1, offset, angle);
            } else {
                s = TurnAboutOrigin(offset, a0, angle), t = TurnAboutOrigin(offset, a1, angle);
            }
            if (!stroke(s, t)) return false;
        }
        return true;
    };
    // Diagonal panes run from corner to corner of the box; the gap counts and the pane angle play
    // no part in them.
    if (diagonal) {
        if (!stroke({e.x1, e.y1}, {e.x2, e.y2}) || !stroke({e.x1, e.y2}, {e.x2, e.y1})) return false;
    } else if (!lines(horizontalGaps, true) || !lines(verticalGaps, false)) {
        return false;
    }
    if (gaps.IsEmpty()) return true;
    // The subtraction makes a new list, so the input is still whole if the gaps swallow the entire
    // opening.
    std::unique_ptr<CZandroPolyList> cut(polys.Subtract(&gaps, 0));
    if (!cut || cut->IsEmpty()) return false;
    const int R = modifiers[kModCornerRadius].resolved;
    // Cutting leaves new sharp corners on the panes. They are rounded with the opening's own
    // radius, but only when rounding, not chamfering, is chosen and all of the low eight corner
    // bits are set.
    if (R > 0 && !chamferCorners && (corners & 0xFF) == 0xFF) FilletPolyList(*cut, 0.0, 179.0, R, nullptr, nullptr);
    polys.DeleteAll();
    polys.Concatenate(cut.release());
    polys.RecomputeBBox();
    return true;
}

// The common last step for outlines: optionally cuts panes, then makes a custom definition and
// returns its index, not a D-code. The polygons passed in are changed when panes are cut. Error 6
// means the panes failed, 11 that no usable polygon was left.
std::int32_t CStencilShape::MakeCustomFromPolys(const std::string& name, CZandroPolyList& polys, bool panes,
                                                bool share, bool exactName, int& error) const
{
    // The box must be current here, because the pane layout is computed from it.
    polys.RecomputeBBox();
    if (panes && !AddWindowPanes(polys, RctFromZandroRect(polys.BBox()))) {
        error = 6;
        return -1;
    }
    CStencilLayerShapes shapes;
    shapes.AddPolys(polys);
    if (shapes.Empty()) {
        error = 11;
        return -1;
    }
    return MakeCustomFromShapes(name, shapes, share, exactName, error);
}

// Takes the outline of an existing D-code and cuts panes into it. The result is a custom
// definition index, which the caller still has to turn into a D-code.
std::int32_t CStencilShape::WindowPaneDCode(std::int32_t dcode, int& error) const
{
    CApertureList* list = GetDesignApertureList();
    CAperture* ap = list ? list->GetAperture(dcode) : nullptr;
    if (!ap) list = nullptr;
    std::unique_ptr<CZandroPolyList> polys(ap ? ApertureToPolyList(*ap) : nullptr);
    if (!polys || polys->IsEmpty()) {
        error = 6;
        return -1;
    }
    return MakeCustomFromPolys(GetNamePrefix(), *polys, true, true, false, error);
}

// ---- aperture kind

std::int32_t CStencilShape::MakeApertureDCode(std::int32_t rotation, bool mirror, int& error) const
{
    CApertureList* list = GetDesignApertureList();
    CAperture* stored = list && apertureDCode >= 0 ? list->GetAt(apertureDCode) : nullptr;
    if (!stored) {
        error = 8;
        return -1;
    }
    std::unique_ptr<CAperture> copy(stored->Clone());
    if (!copy) {
        error = 8;
        return -1;
    }
    copy->SetRotation(NormOriginalAngle(static_cast<long long>(rotation) + stored->GetRotation()));
    copy->SetMirror(mirror);
    // For a custom aperture in this D-code range, the definition is found or added in the list by
    // its graphic and name, and the copy is pointed at the resulting index. If that fails, the
    // error is logged and the copy goes on with the definition it was cloned with.
    if (apertureDCode >= 10000 && apertureDCode <= 29999 && copy->GetShapeType() == ApShapeCustom) {
        auto* custom = dynamic_cast<CApCustom*>(copy.get());
        const CCustomAp* def = list->GetCustomAp(apertureDCode);
        const int index = def && def->graphic ? list->FindOrAddCustomAp(*def->graphic, def->name, true) : -1;
        if (custom && index >= 0)
            custom->SetCustomAp(index);
        else
            LogMessage(LOG_ERROR, "StencilShape: the custom definition of a stencil aperture could not be found");
    }
    const int d = list->FindOrAddAperture(*copy, true);
    if (d < 0) error = 11;
    return d;
}

// ---- custom pad outlines

std::unique_ptr<CAperture> CStencilShape::ScaleCustomOutline(const CAperture& pad, const std::string& name,
                                                             int dx, int dy, int& error) const
{
    std::unique_ptr<CZandroPolyList> outline = UnturnedOutline(pad);
    std::unique_ptr<CZandroPolyList> scaled(outline ? outline->Scale(CZandroPt(dx, dy)) : nullptr);
    if (!scaled || scaled->IsEmpty()) {
        error = 12;
        return nullptr;
    }
    scaled->RecomputeBBox();
    const tagSHAPEMODIFIER& cr = modifiers[kModCornerRadius];
    int c = 0;
    if (cr.method == kModAbsolute) {
        c = cr.absolute;
    } else if (cr.method == kModPercent) {
        const TRct<int> b = RctFromZandroRect(scaled->BBox());
        // A percentage radius refers to the shorter side after scaling: 25 percent of a 400 by 200
        // outline is 50.
        c = static_cast<int>(std::lround(cr.percent / 100.0 * std::min(b.Width(), b.Height())));
    }
    if (c > 0) {
        // Corners are rounded by shrinking the outline by c and growing it back by c, which keeps
        // the overall size. Anything narrower than twice c vanishes in the first step, and an
        // outline lost that way is an error.
        std::unique_ptr<CZandroPolyList> in(scaled->Size(c, 0));
        std::unique_ptr<CZandroPolyList> back(in && !in->IsEmpty() ? in->Size(-c, 0) : nullptr);
        if (!back || back->IsEmpty()) {
            error = 12;
            return nullptr;
        }
        scaled = std::move(back);
    }
    // The panes are cut here, and the definition takes the given name as it is, without sharing.
    const int index = MakeCustomFromPolys(name, *scaled, true, false, true, error);
    return index < 0 ? nullptr : ApertureOnDefinition(index);
}

// Moves the whole outline by the same distance on all sides. A positive offset shrinks it and a
// negative one enlarges it. Null may come back with the error still 0, so callers supply their own
// number in that case.
std::unique_ptr<CAperture> CStencilShape::OffsetCustomOutline(const CAperture& pad, const std::string& name,
                                                              int offset, int& error) const
{
    std::unique_ptr<CZandroPolyList> outline = UnturnedOutline(pad);
    if (!outline) return nullptr;
    const auto [bw, bh] = PadBaseSize(pad);
    const tagSHAPEMODIFIER& cr = modifiers[kModCornerRadius];
    int c = 0;
    if (cr.method == kModAbsolute)
        c = cr.absolute;
    else if (cr.method == kModPercent)
        c = static_cast<int>(std::lround(cr.percent / 100.0 * (std::min(bw, bh) - 2.0 * offset)));
    // Offset and corner radius go inward in one step, and only the radius comes back out. With
    // offset 10 and c 30 the outline shrinks by 40 and grows by 30, a net 10 per side with the
    // corners worked at 30.
    std::unique_ptr<CZandroPolyList> sized(outline->Size(offset + c, 0));
    if (sized && !sized->IsEmpty() && c != 0) sized.reset(sized->Size(-c, 0));
    if (!sized || sized->IsEmpty()) return nullptr;
    const int index = MakeCustomFromPolys(name, *sized, true, false, true, error);
    return index < 0 ? nullptr : ApertureOnDefinition(index);
}

std::unique_ptr<CAperture> CStencilShape::OffsetCustomByPercent(const CAperture& pad, const std::string& name,
                                                                double percent, int& error) const
{
    const auto [bw, bh] = PadBaseSize(pad);
    // Half of the percentage of the shorter side goes to each edge, with the sign reversed because
    // positive offsets shrink. For -10 percent of a 400 by 200 pad the offset is +10, giving 380
    // by 180 and not 360 by 180.
    const int offset = static_cast<int>(std::lround(-percent / 100.0 * std::min(bw, bh) * 0.5));
    return OffsetCustomOutline(pad, name, offset, error);
}

// Chooses how a custom outline reaches its new size: unchanged, an even offset, or separate
// scaling of the axes. During an area search the trial's name is used for the definition,
// otherwise the shape's prefix.
std::unique_ptr<CAperture> CStencilShape::ReshapeCustom(const CAperture& pad, int u, int t, int& error) const
{
    const std::string name = areaMatchName.empty() ? GetNamePrefix() : areaMatchName;
    const auto [bw, bh] = PadBaseSize(pad);
    const tagSHAPEMODIFIER& hm = modifiers[kModHeight];
    const tagSHAPEMODIFIER& wm = modifiers[kModWidth];
    const bool rounded = modifiers[kModCornerRadius].resolved > 0;
    if (hm.amount == 0 && wm.amount == 0) {
        // With no change of size, an offset of 0 still runs the shrink and grow steps that round
        // the corners.
        if (rounded) return OffsetCustomOutline(pad, name, 0, error);
        return std::unique_ptr<CAperture>(pad.Clone());
    }
    // An even offset fits only when both axes ask for the same percentage or the same amount.
    // Absolute sizes, mixed methods or unequal values have to be scaled per axis.
    const bool differ = hm.method != wm.method || (hm.method == kModAbsolute) ||
                        (hm.method == kModPercent && hm.percent != wm.percent) ||
                        (hm.method == kModAmount && hm.amount != wm.amount);
    if (differ) return ScaleCustomOutline(pad, name, (u - bw) / 2, (t - bh) / 2, error);
    if (hm.method == kModPercent) return OffsetCustomByPercent(pad, name, hm.percent, error);
    // The amount is for the whole width, so each side gets half, reversed in sign: -20 becomes an
    // inset of 10.
    if (hm.method == kModAmount) return OffsetCustomOutline(pad, name, -hm.amount / 2, error);
    error = 12;
    return nullptr;
}

// ---- originals

std::unique_ptr<CAperture> CStencilShape::MakeResizedOriginal(const CAperture& pad, std::int32_t rotation,
                                                              bool mirror, int& error) const
{
    const int W = modifiers[kModWidth].resolved, H = modifiers[kModHeight].resolved;
    const int R = modifiers[kModCornerRadius].resolved;
    const bool withCorners = R > 0 && corners != 0;
    const int style = chamferCorners ? AP_CORNER_CHAMFERED : AP_CORNER_ROUNDED;
    // The per-pad rule for the narrow flag: an opening taller than wide.
    const std::uint32_t mask = MapCornerMask(corners, W < H, mirror);
    std::unique_ptr<CAperture> out;
    switch (pad.GetShapeType()) {
    // A round opening takes its diameter from the resolved height alone.
    case ApShapeRound: out.reset(new CApRound(H, ApTypeSMT, 0, false)); break;
    case ApShapeSquare:
        if (withCorners)
            out.reset(new CApRectangle(W, H, style, mask, R, ApTypeSMT, 0, false));
        else if (W != H)
            out.reset(new CApRectangle(W, H, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
        else
            out.reset(new CApSquare(W, ApTypeSMT, 0, false));
        break;
    case ApShapeRectangle: {
        int k = AP_CORNER_PLAIN, sz = 0;
        std::uint32_t m = 0;
        if (withCorners)
            k = style, m = mask, sz = R;
        else
            pad.GetCorners(k, m, sz);
        out.reset(new CApRectangle(W, H, k, m, sz, ApTypeSMT, 0, false));
        break;
    }
    case ApShapeOblong: out.reset(new CApOblong(W, H, ApTypeSMT, 0, false)); break;
    case ApShapeTriangle: out.reset(new CApTriangle(W, H, ApTypeSMT, 0, false)); break;
    case ApShapeBullet: out.reset(new CApBullet(W, H, ApTypeSMT, 0, false)); break;
    case ApShapeEllipse: out.reset(new CApEllipse(W, H, ApTypeSMT, 0, false)); break;
    case ApShapeOctagon:
    case ApShapeHexagon: {
        const bool octagon = pad.GetShapeType() == ApShapeOctagon;
        int inset = 0;
        bool regular = false;
        if (const auto* o = dynamic_cast<const CApOctagon*>(&pad)) inset = o->GetInset(), regular = o->IsRegular();
        if (const auto* x = dynamic_cast<const CApHexagon*>(&pad)) inset = x->GetInset(), regular = x->IsRegular();
        const auto [bw, bh] = PadBaseSize(pad);
        // The corner cut grows with the sum of the sides: an inset of 20 on a 100 by 100 pad
        // becomes 20 * 300 / 200 = 30 at 150 by 150. A regular outline, or a pad without size,
        // gets 0.
        const int cut = regular || bw + bh <= 0
                            ? 0
                            : static_cast<int>(std::lround(inset * static_cast<double>(W + H) / (bw + bh)));
        if (octagon)
            out.reset(new CApOctagon(W, H, cut, ApTypeSMT, 0, false));
        else
            out.reset(new CApHexagon(W, H, cut, ApTypeSMT, 0, false));
        break;
    }
    case ApShapeCustom: out = ReshapeCustom(pad, W, H, error); break;
    default:
        // Other kinds can't be resized, so they are copied as they are, and only if no size or
        // corner modifier is set. Otherwise error 7 is reported.
        if (modifiers[kModHeight].IsSet() || modifiers[kModWidth].IsSet() || modifiers[kModCornerRadius].IsSet()) {
            error = 7;
            return nullptr;
        }
        out.reset(pad.Clone());
        break;
    }
    if (!out) return nullptr;
    out->SetRotationField(NormOriginalAngle(rotation));
    out->SetMirror(mirror);
    return out;
}

// Makes a custom definition, panes included, from the resized pad with its rotation and mirror
// already in the outline. An error set further down is kept; 11 stands in only when there was
// none.
std::int32_t CStencilShape::BuildOriginalFlash(const CAperture& pad, std::int32_t rotation, bool mirror,
                                               int& error) const
{
    std::unique_ptr<CAperture> ap = MakeResizedOriginal(pad, rotation, mirror, error);
    std::unique_ptr<CZandroPolyList> polys(ap ? ApertureToPolyList(*ap) : nullptr);
    if (!polys || polys->IsEmpty()) {
        if (error == 0) error = 11;
        return -1;
    }
    return MakeCustomFromPolys(GetNamePrefix(), *polys, true, true, false, error);
}

// Unlike the const builders, this one resolves the modifiers itself and leaves the results in the
// shape. It returns a D-code already turned by the given rotation and mirror.
std::int32_t CStencilShape::BuildOriginal(const CAperture& pad, int side, std::int32_t rotation, bool mirror,
                                          bool exchange, int& error)
{
    error = 0;
    const auto [bw, bh] = PadBaseSize(pad);
    // Crossed when an odd number of these hold.
    const int crossings = ((side == 1 || side == 2) ? 1 : 0) + (exchange ? 1 : 0) +
                          (WithinQuarterTurn(pad.GetRotation()) ? 1 : 0);
    const bool crossed = crossings % 2 == 1;
    // When crossed, the width modifier works on the pad's height, and the results are swapped back
    // below. An unturned 100 by 200 pad that is crossed resolves as 200 by 100, then U comes from
    // the 100 and T from the 200.
    if (!(crossed ? ResolveSizes(bh, bw, error) : ResolveSizes(bw, bh, error))) return -1;
    const int U = crossed ? modifiers[kModHeight].resolved : modifiers[kModWidth].resolved;
    const int T = crossed ? modifiers[kModWidth].resolved : modifiers[kModHeight].resolved;
    const int R = modifiers[kModCornerRadius].resolved;
    const bool withCorners = R > 0 && corners != 0;
    const int style = chamferCorners ? AP_CORNER_CHAMFERED : AP_CORNER_ROUNDED;
    std::unique_ptr<CAperture> out;
    bool fresh = false;
    switch (pad.GetShapeType()) {
    case ApShapeRound:
        // A round pad whose two sizes resolve differently becomes an oblong.
        if (U == T)
            out.reset(new CApRound(U, ApTypeSMT, 0, false));
        else
            out.reset(new CApOblong(U, T, ApTypeSMT, 0, false));
        fresh = true;
        break;
    case ApShapeSquare:
        if (withCorners)
            out.reset(new CApRectangle(U, T, style, MapCornerMask(corners, U < T, false), R, ApTypeSMT, 0, false));
        else if (U == T)
            out.reset(new CApSquare(U, ApTypeSMT, 0, false));
        else
            out.reset(new CApRectangle(U, T, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
        fresh = true;
        break;
    case ApShapeRectangle: {
        int k = AP_CORNER_PLAIN, sz = 0;
        std::uint32_t m = 0;
        if (withCorners)
            k = style, m = MapCornerMask(corners, U < T, false), sz = R;
        else
            pad.GetCorners(k, m, sz);
        out.reset(new CApRectangle(U, T, k, m, sz, ApTypeSMT, 0, false));
        fresh = true;
        break;
    }
    case ApShapeOblong:
    case ApShapeOctagon:
    case ApShapeDiamond:
    case ApShapeHexagon:
    case ApShapeButterFly:
    case ApShapeTriangle:
    case ApShapeBullet:
    case ApShapeEllipse:
        out.reset(pad.Clone());
        // Outlines and graphic are dropped after the size change, so none made for the old size
        // stays with the copy.
        if (out) out->SetSize(U, T), out->DropOutlines(), out->FreeGraphic();
        break;
    case ApShapeCustom: out = ReshapeCustom(pad, U, T, error); break;
    default:
        if (modifiers[kModHeight].IsSet() || modifiers[kModWidth].IsSet() || modifiers[kModCornerRadius].IsSet()) {
            error = 7;
            return -1;
        }
        out.reset(pad.Clone());
        break;
    }
    if (!out) {
        if (error == 0) error = 11;
        return -1;
    }
    // Newly built apertures start unturned and take over the pad's orientation here. Clones have
    // it already, and adding it to them is not needed.
    if (fresh) {
        out->SetRotationField(pad.GetRotation());
        out->SetMirror(pad.IsMirrored());
    }
    if (windowPane && modifiers[kModPaneGap].resolved > 0) {
        // The gap counts are swapped on a copy, so this shape's own settings survive for the next
        // pad.
        CStencilShape work = *this;
        work.id = id;
        if (side != 1 && side != 2) std::swap(work.horizontalGaps, work.verticalGaps);
        std::unique_ptr<CZandroPolyList> polys(ApertureToPolyList(*out));
        if (!polys || polys->IsEmpty()) {
            error = 6;
            return -1;
        }
        const int index = work.MakeCustomFromPolys(GetNamePrefix(), *polys, true, true, false, error);
        if (index < 0) return -1;
        const int d = MakeCustomDCode(rotation, mirror, index);
        if (d < 0 && error == 0) error = 11;
        return d;
    }
    const int d = AddTurnedAperture(*out, rotation, mirror);
    if (d < 0 && error == 0) error = 11;
    return d;
}

// ---- area matching

namespace {

// A negative area marks a missing or undefined D-code, which keeps it apart from a real area of 0.
double DCodeArea(int dcode)
{
    CApertureList* list = GetDesignApertureList();
    CAperture* ap = list && list->IsDefined(dcode) ? list->GetAperture(dcode) : nullptr;
    return ap ? ap->GetArea() : -1.0;
}

double OwnArea(const CAperture& pad)
{
    std::unique_ptr<CAperture> copy(pad.Clone());
    return copy ? copy->GetArea() : 0.0;
}

}  // namespace

// Bisects over whole percentages for the D-code whose area comes closest to the wanted share of
// the pad's area. Height and width use the percent method meanwhile. Success leaves them so, with
// the best percentage resolved; failure restores them and gives error 9. Trials may register
// D-codes, and the search takes none of them back out.
std::int32_t CStencilShape::RunAreaSearch(const CAperture& pad, bool original, int resolveWidth, int resolveHeight,
                                          const std::function<int(double p, int& error)>& trial, int& error)
{
    const tagSHAPEMODIFIER savedH = modifiers[kModHeight], savedW = modifiers[kModWidth];
    const bool savedUse = useAreaPercentage;
    useAreaPercentage = false;
    for (int i : {kModHeight, kModWidth}) {
        // The former method is noted before it is overwritten, since a successful search does not
        // restore it.
        modifiers[i].previousMethod = modifiers[i].method;
        modifiers[i].method = kModPercent;
    }
    const double padArea = OwnArea(pad);
    const double target = areaPercentage * padArea / 100.0;
    // Only results within 2 percent of the pad's area are accepted. For a pad area of 10000 and a
    // target of 8000, the difference must be below 200. A pad area of 0 accepts nothing and ends
    // in error 9.
    double bestDiff = padArea / 50.0;
    int bestD = -1;
    double bestP = 0;
    bool failed = false;
    // >0 above the target, <0 below, 0 a failed trial.
    auto run = [&](double p, double& area) {
        int e = 0;
        const int d = trial(p, e);
        area = d >= 0 && e == 0 ? DCodeArea(d) : -1.0;
        if (area < 0) return 0;
        if (std::fabs(area - target) < bestDiff) bestDiff = std::fabs(area - target), bestD = d, bestP = p;
        return area > target ? 1 : -1;
    };
    int big, small;
    // The range always has the larger opening at big and the smaller at small. An original at 0
    // percent is taken to have the pad's own area, so the side to search is known without a trial;
    // other kinds are built once at 0 to find out.
    if (original) {
        big = padArea > target ? 0 : 100;
        small = padArea > target ? -100 : 0;
    } else {
        double area = 0;
        const int r = run(0, area);
        if (r == 0) failed = true;
        big = r > 0 ? 0 : 100;
        small = r > 0 ? -100 : 0;
    }
    // Stops at neighbouring percentages, after seven halvings at most. For a square custom pad of
    // side 1000, sharp corners and a target of 80 percent, it tries -50, -25, -12, -6, -9, -10 and
    // -11. The last two are within tolerance, and -11 wins with 792100 against 800000.
    while (!failed && std::abs(big - small) > 1) {
        const int p = (big + small) / 2;
        double area = 0;
        const int r = run(p, area);
        // A failed trial ends the search for other kinds and discards the best so far. For
        // originals it falls through and counts as too small.
        if (r == 0 && !original) {
            failed = true;
            bestD = -1;
            break;
        }
        if (r > 0)
            big = p;
        else
            small = p;
    }
    if (!failed && bestD >= 0) {
        modifiers[kModHeight].percent = modifiers[kModWidth].percent = bestP;
        int e = 0;
        ResolveSizes(resolveWidth, resolveHeight, e);
        // The trial name is cleared on both ways out, so later custom definitions fall back to the
        // normal prefix.
        areaMatchName.clear();
        useAreaPercentage = true;
        error = 0;
        return bestD;
    }
    modifiers[kModHeight] = savedH;
    modifiers[kModWidth] = savedW;
    useAreaPercentage = savedUse;
    areaMatchName.clear();
    error = 9;
    return -1;
}

// Builds one trial opening at p percent on both axes. The name records target and trial, such as
// AR80_-11. A custom original is offset directly; the other kinds go through the general builder,
// unmirrored.
std::int32_t CStencilShape::TryAreaPercent(const CAperture& pad, int padWidth, int padHeight, std::int32_t rotation,
                                           double p, int& error)
{
    modifiers[kModHeight].percent = modifiers[kModWidth].percent = p;
    if (!ResolveSizes(padWidth, padHeight, error)) return -1;
    char buf[48];
    std::snprintf(buf, sizeof buf, "AR%d_%d", static_cast<int>(areaPercentage), static_cast<int>(p));
    areaMatchName = buf;
    if (kind == kShapeOriginal && pad.GetShapeType() == ApShapeCustom) {
        std::unique_ptr<CAperture> ap = OffsetCustomByPercent(pad, areaMatchName, p, error);
        if (!ap) return -1;
        return AddTurnedAperture(*ap, rotation, false);
    }
    return MakeDCodeForKind(&pad, 0, rotation, false, error);
}

std::int32_t CStencilShape::MatchAreaPercentage(const CAperture& pad, int padWidth, int padHeight,
                                                std::int32_t rotation, int& error)
{
    error = 0;
    // Arrays are not searched: their builders are called once, and the definition index is then
    // turned into a D-code.
    if (kind == kShapeArray || kind == kShapeFixedArray) {
        if (!ResolveSizes(padWidth, padHeight, error)) return -1;
        if (kind == kShapeArray) {
            // The resolved sizes are set back to the full pad before the array is built by area,
            // overriding what the modifiers gave.
            modifiers[kModWidth].resolved = padWidth;
            modifiers[kModHeight].resolved = padHeight;
        }
        const int index = kind == kShapeArray ? BuildArrayByArea(pad, error) : BuildFixedArray(error);
        if (index < 0) return -1;
        return MakeCustomDCode(rotation, false, index);
    }
    return RunAreaSearch(
        pad, false, padWidth, padHeight, [&](double p, int& e) { return TryAreaPercent(pad, padWidth, padHeight, rotation, p, e); }, error);
}

// Searches through the full original builder, so a trial also gets the crossing of sides and the
// window panes.
std::int32_t CStencilShape::MatchOriginalAreaPercentage(const CAperture& pad, int side, std::int32_t rotation,
                                                        bool mirror, int& error)
{
    error = 0;
    const int r = pad.GetShapeType() == ApShapeCustom
                      ? rotation
                      : NormOriginalAngle(static_cast<long long>(rotation) + pad.GetRotation());
    const auto [bw, bh] = PadBaseSize(pad);
    return RunAreaSearch(
        pad, true, bw, bh,
        [&](double p, int& e) {
            modifiers[kModHeight].percent = modifiers[kModWidth].percent = p;
            char buf[48];
            std::snprintf(buf, sizeof buf, "AR%d_%d", static_cast<int>(areaPercentage), static_cast<int>(p));
            areaMatchName = buf;
            const int d = BuildOriginal(pad, side, r, mirror, false, e);
            // A size that does not resolve counts as too small.
            if (d < 0) {
                // Clearing the error and returning a negative D-code makes the search treat this
                // percentage as below the target and go on towards larger openings.
                e = 0;
                return -2;
            }
            return d;
        },
        error);
}

// ---- conform to original

bool CStencilShape::ConformToOriginal(const CAperture& pad, CZandroPolyList& polys, std::int32_t angle,
                                      int& error) const
{
    if (!conformToOriginal) return true;
    std::unique_ptr<CAperture> original = MakeResizedOriginal(pad, 0, false, error);
    std::unique_ptr<CZandroPolyList> outline(original ? ApertureToPolyList(*original) : nullptr);
    if (!outline || outline->IsEmpty()) {
        error = 18;
        return false;
    }
    // The original was built unturned; only a custom outline is turned to the opening's angle
    // before clipping.
    if (pad.GetShapeType() == ApShapeCustom && angle != 0) outline->Rotate(angle / 1000.0, false);
    std::unique_ptr<CZandroPolyList> clipped(polys.Intersection(outline.get(), 0));
    // Exactly one polygon must remain: an opening that misses the pad or is split by it is
    // refused.
    if (!clipped || clipped->NumPolys() != 1) {
        error = 18;
        return false;
    }
    polys.DeleteAll();
    polys.Concatenate(clipped.release());
    polys.RecomputeBBox();
    return true;
}
