// Standard primitives, the primitive dictionary and its DictionaryStandard section.
#include <cmath>
#include <cstdlib>

#include "core/Log.h"
#include "libs/ipc2581/Geometry.h"
#include "libs/ipc2581/Handlers.h"
#include "libs/ipc2581/MivvetInternal.h"
#include "libs/ipc2581/Numbers.h"
#include "pxdb/Geometry.h"

namespace Mivvet {
namespace {

void SetInt(pxdb::CDbBase* obj, int number, long long value) { SetProp(obj, number, pxdb::VARIABLE::Int(value)); }

// Halves go away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3. Results
// outside the int range are pinned to its ends, because converting such a double to int is
// undefined.
int RoundHalfAway(double v)
{
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    // The comparison is negated so that NaN, which fails every ordering test, also returns here
    // and does not reach the cast.
    if (!(r < 2147483647.0))
        return 2147483647;
    if (!(r > -2147483648.0))
        return -2147483647 - 1;
    return (int)r;
}

// Thousandths of a degree of a number of degrees, cut toward zero.
int Millidegrees(double degrees)
{
    // Truncation drops the fraction for both signs: 22.5 becomes 22500, while 0.0019 and -0.0019
    // become 1 and -1. The range tests below work as in RoundHalfAway, NaN included.
    const double v = std::trunc(degrees * 1000.0);
    if (!(v < 2147483647.0))
        return 2147483647;
    if (!(v > -2147483648.0))
        return -2147483647 - 1;
    return (int)v;
}

// Builds the bare primitive that the shape constructors extend with further properties. Property
// 202 takes the width and 72 the height, with negative sizes stored as 0. The caller holds the new
// object until it passes it to Register.
pxdb::CPrimitive* NewPrimitive(int shape, int width, int height)
{
    auto* p = new pxdb::CPrimitive(0);
    SetPrimitiveShape(p, shape);
    SetInt(p, 202, std::max(0, width));
    SetInt(p, 72, std::max(0, height));
    return p;
}

// Inner and outer shape code of a donut or thermal word.
int RingShapeCode(STRID w)
{
    // The test for a nonzero id keeps an absent word from matching a keyword. The codes are the
    // ones the standalone shapes use: 1 square, 8 hexagon, 4 octagon, and 0, the circle, for
    // anything else.
    if (w && w == N.k_SQUARE)
        return 1;
    if (w && w == N.k_HEXAGON)
        return 8;
    if (w && w == N.k_OCTAGON)
        return 4;
    return 0;
}

const double kCos22_5 = std::cos(22.5 * 3.14159265358979323846 / 180.0);
const double kSin60 = std::sin(60.0 * 3.14159265358979323846 / 180.0);

}  // namespace

// Equal sides select the square code 1, otherwise the rectangle code 2 is used.
int RectangleShapeCode(int width, int height) { return width == height ? 1 : 2; }
// Turns the corner-to-corner size of a regular octagon into its size across the flats: 1000 *
// 0.92388 rounds to 924.
int OctagonSize(int length) { return RoundHalfAway(length * kCos22_5); }
// A regular hexagon that measures 1000 from corner to corner is 866 high across its flats, from
// 1000 * 0.866025.
int HexagonHeight(int length) { return RoundHalfAway(length * kSin60); }

// Each corner owns one decimal digit, so the sum is unambiguous: all four give 1234, upper right
// with lower left gives 1030, and none gives 0.
int CornersCode(bool upperRight, bool upperLeft, bool lowerLeft, bool lowerRight)
{
    return (upperRight ? 1000 : 0) + (upperLeft ? 200 : 0) + (lowerLeft ? 30 : 0) + (lowerRight ? 4 : 0);
}

// Spreads the rings over the diameter and returns the space left between two of them. With
// diameter 1000, ring width 100 and 5 rings, the pitch is 1100 / 10 = 110 and the gap 10. The
// result is negative when the rings do not fit, so the caller clamps it.
int MoireRingGap(int diameter, int ringWidth, int rings)
{
    // A ring count below one would divide by zero: one ring then.
    const long long n = rings < 1 ? 1 : rings;
    // The sum and the divisor are 64-bit, since diameter plus ring width, or twice the ring count,
    // could exceed an int.
    const long long pitch = ((long long)diameter + ringWidth) / (2 * n);
    const long long gap = pitch - ringWidth;
    return gap > 2147483647 ? 2147483647 : gap < -2147483647 ? -2147483647 : (int)gap;
}

// ---- the dictionary ------------------------------------------------------------------------

pxdb::CAperture* CSAXContentHandler::FindOrAddPrimitiveAperture(STRID entryId, int kind, pxdb::CNamedEntity* entity)
{
    // The first registration of an id wins: the entity passed in is then left untouched, and
    // callers compare GetEntity() with their own pointer to notice it. Id 0 skips the search, so
    // each unnamed primitive gets an aperture of its own.
    if (entryId)
        if (pxdb::CAperture* found = FindPrimitiveAperture(entryId))
            return found;
    if (!entity)
        return nullptr;
    auto* ap = new pxdb::CAperture(entryId);
    // The entity takes the same name as its aperture, replacing the 0 that the shape handlers
    // construct it with.
    entity->SetName(entryId);
    // Kind 3 (a shape) is the database's block aperture, 2 its macro aperture.
    const int type = kind == 3 ? pxdb::CAperture::AT_BLOCK
        : kind == 2            ? pxdb::CAperture::AT_MACRO
                               : pxdb::CAperture::AT_STANDARD;
    SetProp(ap, 10, pxdb::VARIABLE::Int(type));
    SetProp(ap, 242, pxdb::VARIABLE::Object(entity));
    m_padApertures.push_back({entryId, ap});
    return ap;
}

// Searches in order of registration and returns null for an unknown id, so a reference resolves
// only if its entry was registered earlier.
pxdb::CAperture* CSAXContentHandler::FindPrimitiveAperture(STRID entryId) const
{
    for (const CPadAperture& a : m_padApertures)
        if (a.entryId == entryId)
            return a.aperture;
    return nullptr;
}

// Records the graphic in m_graphics and returns the same pointer. Null passes through without
// leaving an entry.
pxdb::CGraphic* CSAXContentHandler::KeepGraphic(pxdb::CGraphic* graphic)
{
    if (graphic)
        m_graphics.emplace_back(graphic);
    return graphic;
}

// ---- dispatch --------------------------------------------------------------------------------

bool DispatchStandardPrimitive(CElementHandler& parent)
{
    // Only the handler class is chosen here. The shape handlers read their attributes and register
    // their primitive in their constructors.
    const STRID e = parent.Owner().CurrentElement();
    if (e == N.e_StandardPrimitiveRef)
        parent.PushChild<CStandardPrimitiveRefElementHandler>();
    else if (e == N.s_Butterfly)
        parent.PushChild<CButterflyElementHandler>();
    else if (e == N.s_Circle)
        parent.PushChild<CCircleElementHandler>();
    else if (e == N.s_Contour)
        parent.PushChild<CContourElementHandler>();
    else if (e == N.s_Diamond)
        parent.PushChild<CDiamondElementHandler>();
    else if (e == N.s_Donut)
        parent.PushChild<CDonutElementHandler>();
    else if (e == N.s_Ellipse)
        parent.PushChild<CEllipseElementHandler>();
    else if (e == N.s_Hexagon)
        parent.PushChild<CHexagonElementHandler>();
    else if (e == N.s_Moire)
        parent.PushChild<CMoireElementHandler>();
    else if (e == N.s_Octagon)
        parent.PushChild<COctagonElementHandler>();
    else if (e == N.s_Oval)
        parent.PushChild<COvalElementHandler>();
    else if (e == N.s_RectCenter)
        parent.PushChild<CRectCenterElementHandler>();
    else if (e == N.s_RectCham)
        parent.PushChild<CRectChamElementHandler>();
    else if (e == N.s_RectCorner)
        parent.PushChild<CRectCornerElementHandler>();
    else if (e == N.s_RectRound)
        parent.PushChild<CRectRoundElementHandler>();
    else if (e == N.s_Thermal)
        parent.PushChild<CThermalElementHandler>();
    else if (e == N.s_Triangle)
        parent.PushChild<CTriangleElementHandler>();
    else
        return false;
    // True means a child handler was pushed; false, above, means the element is not a standard
    // primitive and nothing was pushed.
    return true;
}

// ---- shape handlers --------------------------------------------------------------------------

bool CStandardPrimitiveElementHandler::OnChildStart()
{
    // The Xform arrives after the constructor has already registered the primitive, so its values
    // wait in m_xform until OnEnd applies them.
    if (Owner().CurrentElement() == N.e_Xform)
        PushChild<CXformElementHandler>();
    return true;
}

// Called from the derived constructors once the entity's properties are set. If the id was already
// taken, the new entity is not attached to any aperture and goes to KeepObject instead.
void CStandardPrimitiveElementHandler::Register(int kind, pxdb::CNamedEntity* entity)
{
    pxdb::CAperture* ap = Owner().FindOrAddPrimitiveAperture(m_ctx.entryId, kind, entity);
    if (ap && ap->GetEntity() != entity)
        Owner().KeepObject(entity);  // the earlier registration stays
    m_ctx.aperture = ap;
    m_registered = ap;
    if (!ap)
        return;
    // The parent receives the aperture before child elements are read. OnEnd later changes the
    // entity in place, so the parent's pointer stays valid for the final placement.
    if (auto* receiver = dynamic_cast<CFeatureHandler*>(m_ctx.parent))
        receiver->AddPad(ap);
}

bool CStandardPrimitiveElementHandler::OnEnd()
{
    pxdb::CNamedEntity* entity = m_registered ? m_registered->GetEntity() : nullptr;
    // A dynamic_cast of null yields null, so the one test below covers both a missing registration
    // and an entity that cannot be placed.
    auto* placed = dynamic_cast<pxdb::CPlaceable*>(entity);
    if (!placed)
        return true;
    if (auto* prim = dynamic_cast<pxdb::CPrimitive*>(placed)) {
        // The rotation is added to the angle the primitive already has: 30000 plus 345000 is
        // 375000, stored as 15000. The sum is 64-bit because the rotation may be as large as
        // 2147483647. The remainder keeps its sign, so 0 with -90000 stays -90000.
        const int angle = (int)(((long long)prim->GetAngle() + m_xform.rotation) % 360000);
        SetInt(prim, 169, angle);
    } else {
        placed->GetLoc().SetAngle((int)(((long long)placed->GetLoc().GetAngle() + m_xform.rotation) % 360000));
    }
    // Unlike the angle, origin and mirroring are overwritten rather than combined with earlier
    // values.
    placed->GetLoc().SetOrigin(m_xform.x, m_xform.y);
    placed->GetLoc().SetMirrorX(m_xform.mirror);
    return true;
}

CCircleElementHandler::CCircleElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const int d = Length(N.a_diameter);
    Register(1, NewPrimitive(0, d, d));
}

CRectCenterElementHandler::CRectCenterElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const int w = Length(N.a_width), h = Length(N.a_height);
    Register(1, NewPrimitive(RectangleShapeCode(w, h), w, h));
}

COvalElementHandler::COvalElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    Register(1, NewPrimitive(3, Length(N.a_width), Length(N.a_height)));
}

CDiamondElementHandler::CDiamondElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    Register(1, NewPrimitive(7, Length(N.a_width), Length(N.a_height)));
}

CEllipseElementHandler::CEllipseElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    Register(1, NewPrimitive(13, Length(N.a_width), Length(N.a_height)));
}

CTriangleElementHandler::CTriangleElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    Register(1, NewPrimitive(10, Length(N.a_base), Length(N.a_height)));
}

COctagonElementHandler::COctagonElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    // The length is converted before it becomes both width and height. Property 80, the inner size
    // on donuts and thermals, is set to 0, and the shape is turned by 22500, which is 22.5
    // degrees.
    const int s = OctagonSize(Length(N.a_length));
    pxdb::CPrimitive* p = NewPrimitive(4, s, s);
    SetInt(p, 80, 0);
    SetInt(p, 169, 22500);
    Register(1, p);
}

CHexagonElementHandler::CHexagonElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const int l = Length(N.a_length);
    // The length is the width and the height is derived from it, so the two differ: 1000 gives
    // 1000 by 866. The angle of 30000 is 30 degrees.
    pxdb::CPrimitive* p = NewPrimitive(8, l, HexagonHeight(l));
    SetInt(p, 80, 0);
    SetInt(p, 169, 30000);
    Register(1, p);
}

CButterflyElementHandler::CButterflyElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const bool round = Id(N.a_shape) == N.k_ROUND;
    // A round butterfly is sized by its diameter and any other by its side. Property 79 records
    // the same choice as 0 or 1.
    const int size = round ? Length(N.a_diameter) : Length(N.a_side);
    pxdb::CPrimitive* p = NewPrimitive(9, size, size);
    SetInt(p, 79, round ? 0 : 1);
    Register(1, p);
}

CDonutElementHandler::CDonutElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const STRID shape = Id(N.a_shape);
    int outer = Length(N.a_outerDiameter), inner = Length(N.a_innerDiameter);
    // A rotation of -1 means none was chosen: property 169 is then not written, and round or
    // square donuts keep the angle they were created with.
    int code = 0, rotation = -1;
    if (shape && shape == N.k_SQUARE) {
        code = 1;
    } else if (shape && shape == N.k_HEXAGON) {
        code = 8;
        rotation = 30000;
    } else if (shape && shape == N.k_OCTAGON) {
        code = 4;
        rotation = 22500;
        // Only the octagon has its two diameters rescaled, as for the standalone octagon: 1000 and
        // 500 become 924 and 462.
        outer = OctagonSize(outer);
        inner = OctagonSize(inner);
    }
    pxdb::CPrimitive* p = NewPrimitive(6, outer, outer);
    SetInt(p, 80, std::max(0, inner));
    SetInt(p, 128, code);
    SetInt(p, 79, code);
    if (rotation >= 0)
        SetInt(p, 169, rotation);
    Register(1, p);
}

CThermalElementHandler::CThermalElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const STRID shape = Id(N.a_shape);
    const int code = RingShapeCode(shape);
    const int outer = Length(N.a_outerDiameter), inner = Length(N.a_innerDiameter);
    // The attribute that carries the spoke width depends on the document revision: spokeWidth
    // above revision 2, gap up to it.
    const STRID spokeName = Owner().GetRevision() > 2 ? N.a_spokeWidth : N.a_gap;
    // Defaults apply only when an attribute's text is empty, so an explicit 0 is kept. A missing
    // width becomes the difference of the diameters, 400 for 1200 and 800. The count falls back to
    // 3 for a hexagon and 4 otherwise, and the start angle to 45 degrees.
    const int spokeWidth = *Text(spokeName) ? Length(spokeName) : outer - inner;
    const int spokes = *Text(N.a_spokeCount) ? Integer(N.a_spokeCount) : (code == 8 ? 3 : 4);
    const int start = *Text(N.a_spokeStartAngle) ? Millidegrees(Number(N.a_spokeStartAngle)) : 45000;
    pxdb::CPrimitive* p = NewPrimitive(5, outer, outer);
    SetInt(p, 128, code);
    SetInt(p, 79, code);
    SetInt(p, 80, std::max(0, inner));
    SetInt(p, 181, start % 360000);
    // The spoke count is held to 0 through 360, and a negative spoke width, possible when the
    // inner diameter exceeds the outer, is stored as 0.
    SetInt(p, 178, std::max(0, std::min(360, spokes)));
    SetInt(p, 179, std::max(0, spokeWidth));
    Register(1, p);
}

CMoireElementHandler::CMoireElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const int d = Length(N.a_diameter), w = Length(N.a_ringWidth);
    const int l = Length(N.a_lineWidth), h = Length(N.a_lineLength);
    int rings = *Text(N.a_ringNumber) ? Integer(N.a_ringNumber) : 1;
    if (rings < 1)
        rings = 1;  // "0" or no number: one ring
    const double angle = *Text(N.a_lineAngle) ? Number(N.a_lineAngle) : 0.0;
    // Width and height carry the ring width and the cross-hair length here, not the overall size.
    // The diameter enters only through the ring gap in property 4.
    pxdb::CPrimitive* p = NewPrimitive(12, w, h);
    // Rings that overlap give a negative gap, stored as 0: diameter 100, ring width 100 and 5
    // rings give 200 / 10 - 100 = -80.
    SetInt(p, 4, std::max(0, MoireRingGap(d, w, rings)));
    SetInt(p, 178, std::min(360, rings));
    SetInt(p, 179, std::max(0, l));
    // The database keeps the cross-hair angle in thousandths of a degree.
    SetInt(p, 181, Millidegrees(angle) % 360000);
    Register(1, p);
}

CRectChamElementHandler::CRectChamElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    // Code 2 is used even for equal sides, as the corner treatment is held in separate properties:
    // 162 is the kind (3 chamfered, 2 rounded), 164 the corner size and 163 the affected corners.
    pxdb::CPrimitive* p = NewPrimitive(2, Length(N.a_width), Length(N.a_height));
    SetInt(p, 162, 3);
    SetInt(p, 164, std::max(0, Length(N.a_chamfer)));
    SetInt(p, 163, CornersCode(Truth(N.a_upperRight), Truth(N.a_upperLeft), Truth(N.a_lowerLeft), Truth(N.a_lowerRight)));
    Register(1, p);
}

CRectRoundElementHandler::CRectRoundElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const int w = Length(N.a_width), h = Length(N.a_height), r = Length(N.a_radius);
    const bool ur = Truth(N.a_upperRight), ul = Truth(N.a_upperLeft), ll = Truth(N.a_lowerLeft),
               lr = Truth(N.a_lowerRight);
    // A rectangle rounded on its right side only, with a radius of half its height, has its own
    // shape code 11 and needs no corner properties. The division is integral, so a height of 501
    // matches a radius of 250.
    if (r == h / 2 && ur && lr && !ul && !ll) {
        Register(1, NewPrimitive(11, w, h));
        return;
    }
    pxdb::CPrimitive* p = NewPrimitive(2, w, h);
    SetInt(p, 162, 2);
    SetInt(p, 164, std::max(0, r));
    SetInt(p, 163, CornersCode(ur, ul, ll, lr));
    Register(1, p);
}

CRectCornerElementHandler::CRectCornerElementHandler(const CHandlerContext& c) : CStandardPrimitiveElementHandler(c)
{
    const int x1 = Length(N.a_lowerLeftX), y1 = Length(N.a_lowerLeftY);
    const int x2 = Length(N.a_upperRightX), y2 = Length(N.a_upperRightY);
    // Corners that mirror each other through the origin describe a centred rectangle, which needs
    // no outline: (-300, -200) and (300, 200) give 600 by 400. Negating in 64 bits avoids overflow
    // for the lowest int, and the doubled sizes are capped at 2147483647.
    if ((long long)x1 == -(long long)x2 && (long long)y1 == -(long long)y2) {
        Register(1,
                 NewPrimitive(RectangleShapeCode(x2, y2), (int)std::min(2LL * x2, 2147483647LL),
                              (int)std::min(2LL * y2, 2147483647LL)));
        return;
    }
    CContourFeature contour;
    // Any other position is kept in the coordinates of an outline. The fifth point repeats the
    // first to close it.
    const int xs[5] = {x1, x2, x2, x1, x1}, ys[5] = {y1, y1, y2, y2, y1};
    for (int k = 0; k < 5; ++k)
        contour.outline.emplace_back(TPt<int>(xs[k], ys[k]));
    pxdb::CGraphic* graphic = nullptr;
    pxdb::CPrimitive* prim = contour.MakeCustomPrimitive(0, graphic);
    if (!prim)
        return;
    Owner().KeepGraphic(graphic);
    auto* shape = new pxdb::CShape(0);
    // The custom primitive is created with name 0 and wrapped in a shape. Register gives the shape
    // the entry id, and kind 3 makes its aperture a block.
    shape->AddChild(Owner().KeepObject(prim));
    Register(3, shape);
}

// ---- DictionaryStandard, EntryStandard, StandardPrimitiveRef ---------------------------------

CDictionaryStandardElementHandler::CDictionaryStandardElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The unit code is put into the context in the constructor, before OnChildStart can push any
    // entry.
    m_ctx.unit = UnitCode(Text(N.a_units));
}

bool CDictionaryStandardElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_EntryStandard)
        PushChild<CEntryStandardElementHandler>();
    return true;
}

CEntryStandardElementHandler::CEntryStandardElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    if (m_ctx.attributes.GetNumberAttributes() < 1) {
        // No id: the entry's primitives are registered as primitives outside a dictionary.
        TRELIS_LOG_ASSUME();
        m_ctx.entryId = 0;
        return;
    }
    // The id is the value of the first attribute, whatever that attribute is called, which is why
    // the count is checked first.
    m_ctx.entryId = StringId(m_ctx.attributes[0].GetValue());
}

bool CEntryStandardElementHandler::OnChildStart()
{
    // The result is ignored, so a child that is not a standard primitive gets no handler here and
    // parsing goes on.
    DispatchStandardPrimitive(*this);
    return true;
}

// Gives a contour inside an entry the same form as an off-centre RectCorner: a custom primitive
// within a shape, registered as kind 3. Nothing is registered if no primitive can be made.
void CEntryStandardElementHandler::AddContour(const CContourFeature& contour)
{
    pxdb::CGraphic* graphic = nullptr;
    pxdb::CPrimitive* prim = contour.MakeCustomPrimitive(m_ctx.entryId, graphic);
    if (!prim)
        return;
    Owner().KeepGraphic(graphic);
    auto* shape = new pxdb::CShape(m_ctx.entryId);
    shape->AddChild(Owner().KeepObject(prim));
    pxdb::CAperture* ap = Owner().FindOrAddPrimitiveAperture(m_ctx.entryId, 3, shape);
    // When the id already had an aperture, that one keeps its entity and the new shape is handed
    // to KeepObject.
    if (!ap || ap->GetEntity() != shape)
        Owner().KeepObject(shape);
}

CStandardPrimitiveRefElementHandler::CStandardPrimitiveRefElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // The lookup happens as soon as the reference is read. An id without an aperture is reported
    // and the parent gets no pad.
    pxdb::CAperture* ap = Owner().FindPrimitiveAperture(Id(N.a_id));
    if (!ap) {
        ReportUnknownPrimitive("StandardPrimitiveRef");
        return;
    }
    if (auto* receiver = dynamic_cast<CFeatureHandler*>(m_ctx.parent))
        receiver->AddPad(ap);
}

}  // namespace Mivvet
