// The aperture base class: fields, caches, equality, ordering, rotation and mirror.

#include "apertures/Aperture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApShapesImpl.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/Settings.h"

using namespace apshape;

// ---- settings -------------------------------------------------------------------------------------------

namespace {

// Read once per run from the settings; the session reset forgets it.
int& Tolerance()
{
    // -1 marks a value not read yet. ApertureEqualityTolerance stores nothing below 0, so the mark
    // cannot be confused with a real tolerance.
    static CSessionValue<int> tolerance(SessionTier::Apertures, "apertures.equalityTolerance", -1);
    return *tolerance;
}

}  // namespace

int ApertureEqualityTolerance()
{
    if (Tolerance() < 0) {
        // A negative setting is stored as 0. Kept as it is, it would look unread and the settings
        // would be queried on every call.
        int t = AppSettings().GetInt("General", "Aperture Equality Tolerance", 10);
        Tolerance() = t < 0 ? 0 : t;
    }
    return Tolerance();
}

bool ApertureEqualWithin(int a, int b)
{
    // Widening before the subtraction keeps two ints far apart from overflowing. The limit itself
    // is outside: with a tolerance of 10, a difference of 9 is equal and 10 is not.
    long long d = std::llabs(static_cast<long long>(a) - static_cast<long long>(b));
    // Identical values are always within: a tolerance of 0 means exact comparison,
    // not "nothing equals anything", or an aperture would differ from itself.
    return d == 0 || d < ApertureEqualityTolerance();
}

int RelativeAngle(int a, int b)
{
    long long d = static_cast<long long>(a) - b;
    // Angles are in thousandths of a degree, and the division drops the fraction toward zero:
    // 45600 becomes 45000, and -90500 becomes -90000 before NormMod folds it into one turn.
    d = (d / 1000) * 1000;
    return NormMod(ClampInt(d), 360000);
}

// ---- rounding options -------------------------------------------------------------------------------------

int CornerSize(const PasteRoundingOptions* opts, int length)
{
    if (!opts || !opts->roundingOn)
        return 0;
    // The product is formed in 64 bits because percentage times length can exceed an int. The
    // result is truncated: 25 percent of 1010 gives 252.
    if (opts->byPercentage)
        return ClampInt(static_cast<long long>(opts->percentage) * length / 100);
    return opts->fixedSize;
}

int ApertureCornerSize(const PasteRoundingOptions* opts, const CAperture& ap)
{
    // The shorter side is the base for a percentage, so a 2000 by 1000 aperture at 25 percent gets
    // a corner of 250, whichever way it lies.
    return CornerSize(opts, std::min(ap.GetWidth(), ap.GetHeight()));
}

void CornerTreatment(const PasteRoundingOptions* opts, int& kind, uint32_t& mask, int& size, int length)
{
    if (opts && opts->roundingOn) {
        kind = AP_CORNER_ROUNDED;
        mask = 15;
        size = CornerSize(opts, length);
    } else {
        kind = AP_CORNER_PLAIN;
        mask = 0;
        size = 0;
    }
}

// ---- construction -----------------------------------------------------------------------------------------

CAperture::CAperture(int type, int width, int height, int rotation, bool mirror)
    : m_type(type), m_width(width), m_height(height), m_extents(EmptyRect()), m_rotation(rotation), m_mirror(mirror)
{
    m_flags = 0;
    m_drawMode = AP_DRAW_TRANSPARENT;
    m_exportBits = 0;
}

// The copy takes the description but none of the caches. Graphic, outlines and bitmap handles are
// owned through raw pointers, and sharing them would release each one twice. The copy builds its
// own when asked.
CAperture::CAperture(const CAperture& src)
    : CFlags(src), CApDrawMode(src), CApExportData(), m_type(src.m_type), m_width(src.m_width), m_height(src.m_height),
      m_extents(EmptyRect()), m_rotation(src.m_rotation), m_mirror(src.m_mirror)
{
    m_words[0] = src.m_words[0];
    m_words[1] = src.m_words[1];
    m_exportBits = 0;
}

CAperture::~CAperture()
{
    // The base's own release: a class whose graphic may be shared frees it in its own destructor first.
    CAperture::ReleaseCaches();
}

// ---- equality and ordering --------------------------------------------------------------------------------

namespace {

// A shape without corner data counts as 0 corners, the same as a plain rectangle. BaseEqual relies
// on this.
int CornerCountOf(const CAperture& a)
{
    int kind = 0, size = 0;
    uint32_t mask = 0;
    if (!a.GetCorners(kind, mask, size))
        return 0;
    CRectCorners c(kind, mask, size);
    return c.CornerCount();
}

}  // namespace

bool CAperture::BaseEqual(const CAperture& other) const
{
    if (GetShapeType() != other.GetShapeType() || m_type != other.m_type || IsMirrored() != other.IsMirrored() ||
        m_drawMode != other.m_drawMode)
        return false;
    ApShapeType shape = GetShapeType();
    // The box rule holds for shapes that look the same when a quarter turn is traded for swapped
    // sides. A rectangle qualifies only with no treated corners or all four, since with some of
    // them a turn moves the treatment to other corners.
    bool boxRule = shape == ApShapeOblong;
    if (shape == ApShapeRectangle) {
        int n = CornerCountOf(*this);
        boxRule = (n == 0 || n == 4) && n == CornerCountOf(other);
    }
    int ra = GetRotation(), rb = other.GetRotation();
    if (boxRule && ra != rb && IsOrthogonal(false) && other.IsOrthogonal(false)) {
        // Both boxes are turned into place and their final sides compared. A 100 by 40 shape at 0
        // equals a 40 by 100 shape at 90000, because the second box also ends up 100 wide and 40
        // high.
        TRct<int> a(-m_width / 2, -m_height / 2, m_width / 2, m_height / 2);
        a.Rotate(ra);
        TRct<int> b(-other.m_width / 2, -other.m_height / 2, other.m_width / 2, other.m_height / 2);
        b.Rotate(rb);
        return ApertureEqualWithin(a.x2 - a.x1, b.x2 - b.x1) && ApertureEqualWithin(a.y2 - a.y1, b.y2 - b.y1);
    }
    return ApertureEqualWithin(m_width, other.m_width) && ApertureEqualWithin(m_height, other.m_height) &&
        ApertureEqualWithin(ra, rb);
}

bool CAperture::IsEqual(const CAperture& other) const { return BaseEqual(other); }
bool CAperture::IsNotEqual(const CAperture& other) const { return !IsEqual(other); }

// Compares exact values, unlike BaseEqual. A tolerance could not give a consistent order: with 10,
// sizes 0 and 9 match and 9 and 18 match, but 0 and 18 do not.
bool CAperture::IsLess(const CAperture& other) const
{
    if (GetShapeType() != other.GetShapeType())
        return GetShapeType() < other.GetShapeType();
    if (m_width != other.m_width)
        return m_width < other.m_width;
    if (m_height != other.m_height)
        return m_height < other.m_height;
    if (GetRotation() != other.GetRotation())
        return GetRotation() < other.GetRotation();
    if (IsMirrored() != other.IsMirrored())
        return IsMirrored() < other.IsMirrored();
    if (m_type != other.m_type)
        return m_type < other.m_type;
    return false;
}

bool CAperture::IsNotLess(const CAperture& other) const { return !IsLess(other); }

// ---- caches -----------------------------------------------------------------------------------------------

void CAperture::FreeBitmaps() { SetBitmapHandles(nullptr, nullptr); }

// The aperture takes over both handles and releases the ones it held. A handle passed in again is
// kept, so a caller can replace one of the two by handing back the other.
void CAperture::SetBitmapHandles(void* bitmap, void* coloured)
{
    IApertureBitmaps& bitmaps = ApertureBitmaps();
    if (m_bitmapHandle && m_bitmapHandle != bitmap)
        bitmaps.ReleaseBitmap(m_bitmapHandle);
    if (m_colouredHandle && m_colouredHandle != coloured)
        bitmaps.ReleaseBitmap(m_colouredHandle);
    m_bitmapHandle = bitmap;
    m_colouredHandle = coloured;
}

void CAperture::DropOutlines()
{
    FreePolygons(m_outline);
    m_outline = nullptr;
    FreePolygons(m_sizedOutline);
    m_sizedOutline = nullptr;
    m_sizedAmount = 0.0;
}

// FreeGraphic already drops the plain outline. DropOutlines is still needed for the sized one.
void CAperture::ReleaseCaches()
{
    FreeBitmaps();
    FreeGraphic();
    DropOutlines();
}

// The plain outline goes with the graphic, so that the next GetOutline call derives it from the
// current size, rotation and mirror state.
void CAperture::FreeGraphic()
{
    delete m_graphic;
    m_graphic = nullptr;
    FreePolygons(m_outline);
    m_outline = nullptr;
}

// With build false this only reports what is cached, possibly null. Flattening is considered just
// after a fresh build; a graphic that already exists is returned as it stands.
CGraphic* CAperture::GetGraphic(bool build, bool flatten)
{
    if (m_graphic || !build)
        return m_graphic;
    BuildGraphic();
    if (m_graphic && (flatten || (HasFlag(AP_FLAG_POLYDRAW) && HasClearPrimitive()))) {
        CApertureList* list = DesignList();
        // The polygon list belongs to this block and is needed only until the conversion, so it is
        // freed whether or not a flattened graphic came out.
        CZandroPolyList* polys = list ? ExposedOutline(*this) : nullptr;
        CGraphic* flat = polys ? AperturePolygons().PolyListToCustomGraphic(*polys, *list) : nullptr;
        FreePolygons(polys);
        // Without a flattened graphic the built one stays.
        if (flat) {
            // Frees the built graphic before its pointer is overwritten, along with any outline
            // cached in the meantime.
            FreeGraphic();
            m_graphic = flat;
        }
    }
    return m_graphic;
}

void CAperture::Reserved() {}

void CAperture::SetRotation(int angle)
{
    // The stored angle stays within one full turn, so 450000 is kept as 90000 and compares equal
    // to it.
    m_rotation = NormMod(angle, 360000);
    FreeGraphic();
}

void CAperture::SetMirror(bool mirror)
{
    if (m_mirror != mirror)
        FreeGraphic();
    m_mirror = mirror;
}

bool CAperture::ToggleMirror()
{
    SetMirror(!IsMirrored());
    return IsMirrored();
}

bool CAperture::IsMirrored() const { return m_mirror; }

std::string CAperture::GetName() const { return ShapeTypeName(GetShapeType()); }

int CAperture::GetRotation() const { return m_rotation; }

bool CAperture::Normalize()
{
    bool changed = false;
    ApShapeType s = GetShapeType();
    // Round and square shapes are defined by their width alone, so the height is forced to match.
    // The result is true only when this correction was made.
    if (s == ApShapeRound || s == ApShapeSquare) {
        changed = m_height != m_width;
        if (changed) {
            m_height = m_width;
            // The span depends on the size; -1 makes GetMaxSpan compute it again.
            m_maxSpan = -1;
            FreeGraphic();
        }
        return changed;
    }
    if (m_height <= 0) {
        m_height = m_width;
        m_maxSpan = -1;
        FreeGraphic();
    }
    return false;
}

void CAperture::QuarterTurn(int angle)
{
    // Works on whole degrees, so 90400 counts as 90. A half turn is left out because it maps the
    // box onto itself.
    if ((angle / 1000) % 90 != 0 || angle == 180000)
        return;
    ApShapeType s = GetShapeType();
    if (s == ApShapeRectangle || s == ApShapeOblong || (s == ApShapeDiamond && m_width != m_height)) {
        std::swap(m_width, m_height);
        m_maxSpan = -1;
        FreeGraphic();
        // Needed after FreeGraphic because the sized outline also follows the old sides.
        DropOutlines();
    }
}

void CAperture::Mirror(int axis)
{
    // Mirroring about the other axis equals this mirror plus a half turn, which is why axis 2 adds
    // 180000 instead of needing a second mirror flag.
    SetMirror(!IsMirrored());
    if (axis == 2)
        SetRotation(GetRotationField() + 180000);
}

bool CAperture::IsSimple() const { return false; }
bool CAperture::IsCustom() const { return false; }
bool CAperture::IsRoundOrSquare() const
{
    ApShapeType s = GetShapeType();
    return s == ApShapeRound || s == ApShapeSquare;
}

bool CAperture::Matches(int shape, int width, int height, int type, int) const
{
    return shape == GetShapeType() && width == m_width && height == m_height && type == m_type;
}

bool CAperture::MatchesGraphic(int shape, const CGraphic* graphic) const
{
    if (!graphic)
        return false;
    // Passes its own type, so the type test cannot reject the match here; shape, width and height
    // decide. The base IsSimple returns false, so only a class that overrides it can match.
    return IsSimple() && Matches(shape, graphic->width, graphic->height, m_type, -1);
}

bool CAperture::IsRectOrCustom() const
{
    ApShapeType s = GetShapeType();
    return s == ApShapeSquare || s == ApShapeRectangle || s == ApShapeCustom;
}

bool CAperture::CanDraw() const
{
    ApShapeType s = GetShapeType();
    return s == ApShapeRound || s == ApShapeSquare || s == ApShapeRectangle;
}

bool CAperture::IsRect() const
{
    ApShapeType s = GetShapeType();
    return s == ApShapeSquare || s == ApShapeRectangle;
}

bool CAperture::IsSolid() const
{
    switch (GetShapeType()) {
    case ApShapeThermal:
    case ApShapeDonut:
    case ApShapeButterFly:
    case ApShapeMoire:
    case ApShapeCustom:
        return false;
    default:
        return true;
    }
}

// The base has no corner data and leaves the output arguments untouched, so callers must check the
// result or preset them.
bool CAperture::GetCorners(int&, uint32_t&, int&) const { return false; }

TPt<int> CAperture::GetInsidePoint()
{
    TPt<int> p;
    p.x = 0;
    p.y = 0;
    return p;
}

TPt<int> CAperture::GetProbeOffset()
{
    if (GetShapeType() == ApShapeDonut)
        return GetInsidePoint();
    if (!IsCustom())
        return TPt<int>(0, 0);
    // The origin of a custom shape may lie outside its material, so a point is taken from the
    // first outline polygon. With no usable polygon the origin is returned.
    const CZandroPolyList* o = GetOutline();
    const CZandroPoly* first = o ? o->GetFirstPoly() : nullptr;
    if (!first || first->IsDegenerate())
        return TPt<int>(0, 0);
    const CZandroPt p = first->GetMidPtIn();
    return TPt<int>(p.x, p.y);
}

bool CAperture::IsSameOrientation(const CAperture& other) const { return GetRotation() == other.GetRotation(); }

double CAperture::GetArea()
{
    CZandroPolyList* o = GetOutline();
    return o ? o->Area() : 0.0;
}

double CAperture::GetPerimeter(bool withInner)
{
    CZandroPolyList* o = GetOutline();
    return o ? o->Perimeter(withInner) : 0.0;
}

// ---- outlines ---------------------------------------------------------------------------------------------

CZandroPolyList* CAperture::GetOutline()
{
    // Built on first use and owned by the aperture. The pointer is valid only until a change of
    // graphic, rotation or size drops the outline. If the build yields null, the next call tries
    // again.
    if (!m_outline)
        m_outline = ApertureToPolyList(*this);
    return m_outline;
}

CZandroPolyList* CAperture::GetSizedOutline(double amount)
{
    if (GetShapeType() != ApShapeThermal && m_type != ApTypeThermal)
        return nullptr;
    // Only one sized outline is kept. Asking for another amount frees the previous one, so callers
    // must not hold on to the earlier pointer.
    if (m_sizedOutline && m_sizedAmount == amount)
        return m_sizedOutline;
    FreePolygons(m_sizedOutline);
    // Cleared before the rebuild so that the member does not point at freed polygons while
    // SizedApertureOutline runs.
    m_sizedOutline = nullptr;
    m_sizedOutline = SizedApertureOutline(*this, amount);
    m_sizedAmount = amount;
    return m_sizedOutline;
}

TRct<int> CAperture::GetOutlineExtents()
{
    CZandroPolyList* o = GetOutline();
    if (PolygonsEmpty(o))
        return MakeRect(0, 0, 0, 0);
    const CZandroRect& b = o->BBox();
    return MakeRect(b.minX, b.minY, b.maxX, b.maxY);
}

TRct<int>& CAperture::GetGraphicExtents()
{
    if (!m_graphic) {
        Assume(__LINE__);
        return m_extents;
    }
    int w = m_graphic->width, h = m_graphic->height;
    // Halving by shift keeps the box symmetric about the origin: a width of 101 gives -50 to 50.
    const TRct<int> r = MakeRect(-(w >> 1), -(h >> 1), w >> 1, h >> 1);
    // Written only when it changes: the layers' cell masks read it from several threads.
    if (!(m_extents == r))
        m_extents = r;
    return m_extents;
}

bool CAperture::HasClearPrimitive()
{
    if (!m_graphic)
        return false;
    for (tagADPRIM* p = m_graphic->Head(); p; p = p->next) {
        // HasExposure must be tested first, since the cast is valid only for primitives that carry
        // an exposure. An exposure of 0 means clear.
        if (p->HasExposure() && static_cast<tagADPOLARITY*>(p)->exposure == 0)
            return true;
    }
    return false;
}

// The aperture takes ownership of the new graphic. With freeOld false the old one is not deleted,
// and releasing it is up to whoever else holds it.
void CAperture::SetGraphic(CGraphic* graphic, bool freeOld)
{
    if (freeOld)
        FreeGraphic();
    m_graphic = graphic;
    // Repeated here because FreeGraphic is skipped when freeOld is false, and the outline of the
    // old graphic must not survive.
    FreePolygons(m_outline);
    m_outline = nullptr;
}

void CAperture::SetGraphicCopy(const CGraphic* graphic)
{
    // The old graphic is freed before the copy is made, so the argument must not be this
    // aperture's own graphic.
    FreeGraphic();
    if (!graphic)
        return;
    try {
        m_graphic = new CGraphic(*graphic);
    } catch (const std::bad_alloc&) {
        m_graphic = nullptr;
    }
}

int CAperture::GetMaxSpan()
{
    if (m_maxSpan < 0)
        ComputeMaxSpan();
    return m_maxSpan;
}

void CAperture::TurnAndMirrorGraphic()
{
    if (!m_graphic)
        return;
    // Expects a graphic still in its unturned position; a second call would turn it again. The
    // order matters: turning by 30 degrees and then mirroring equals mirroring and then turning by
    // -30.
    int r = GetRotation();
    if (r != 0)
        m_graphic->Rotate(r);
    if (IsMirrored())
        m_graphic->Mirror(1);
}

// ---- orientation and names --------------------------------------------------------------------------------

bool CAperture::IsOrthogonal(bool exact) const
{
    int r = GetRotation();
    if (exact)
        return r % 90000 == 0;
    // The loose test rounds to whole degrees, so 89600 counts as 90 and passes, while the exact
    // test rejects it.
    int deg = Round(r / 1000.0);
    return deg % 90 == 0;
}

bool CAperture::IsQuarterTurned() const
{
    int deg = Round(GetRotation() / 1000.0);
    return deg == 90 || deg == 270;
}

std::string CAperture::GetTypeName() const { return ApTypeName(m_type); }

void CAperture::SetDefaultType()
{
    switch (GetShapeType()) {
    case ApShapeRectangle:
    case ApShapeOblong:
    case ApShapeBullet:
        m_type = ApTypeSMT;
        break;
    case ApShapeThermal:
        m_type = ApTypeThermal;
        break;
    default:
        m_type = ApTypeThruHole;
        break;
    }
}

// ---- drawing caches ---------------------------------------------------------------------------------------

bool CAperture::ComputeBitmapGeometry(const ApViewState& view)
{
    CGraphic* g = GetGraphic(true, false);
    if (!g) {
        Assume(__LINE__);
        return false;
    }
    int bw = static_cast<int>(std::ceil(g->width * view.pixelsPerUnit));
    int bh = static_cast<int>(std::ceil(g->height * view.pixelsPerUnit));
    // Known shapes get a square bitmap with the longer side; only an undefined shape keeps
    // separate width and height.
    if (GetShapeType() != ApShapeUndef)
        bw = bh = std::max(bw, bh);
    ApBitmapGeometry geo;
    // Up to twice the client area the whole aperture gets a bitmap. Beyond that only the visible
    // part does, which bounds the bitmap size at high zoom.
    if (bw > 2 * view.clientWidth || bh > 2 * view.clientHeight) {
        long long hw = g->width / 2, hh = g->height / 2;
        long long bx1 = view.position.x - hw, by1 = view.position.y - hh;
        long long bx2 = view.position.x + hw, by2 = view.position.y + hh;
        long long ix1 = std::max<long long>(bx1, view.visible.x1), iy1 = std::max<long long>(by1, view.visible.y1);
        long long ix2 = std::min<long long>(bx2, view.visible.x2), iy2 = std::min<long long>(by2, view.visible.y2);
        if (ix1 > ix2 || iy1 > iy2) {
            // Nothing is visible: the empty geometry replaces the previous one, so no stale sizes
            // remain behind the false result.
            m_bitmap = geo;
            return false;
        }
        // Pixel distance from the centre of the visible part to the centre of the whole. With the
        // whole spanning 0 to 10000 and 6000 to 8000 visible at one pixel per unit, it is 5000 -
        // 7000 = -2000.
        geo.offsetX = Round(((bx1 + bx2) / 2.0 - (ix1 + ix2) / 2.0) * view.pixelsPerUnit);
        geo.offsetY = Round(((by1 + by2) / 2.0 - (iy1 + iy2) / 2.0) * view.pixelsPerUnit);
        geo.cornerX = ClampInt(ix1);
        geo.cornerY = ClampInt(iy2);
        geo.wholeWidth = bw;
        geo.wholeHeight = bh;
        geo.bitmapWidth = Round((ix2 - ix1) * view.pixelsPerUnit);
        geo.bitmapHeight = Round((iy2 - iy1) * view.pixelsPerUnit);
        geo.clipped = true;
    } else {
        geo.bitmapWidth = geo.wholeWidth = bw;
        geo.bitmapHeight = geo.wholeHeight = bh;
    }
    m_bitmap = geo;
    return true;
}

int CAperture::GetPixelSize(double pixelsPerUnit)
{
    if (m_pixelKey == -1)
        m_pixelKey = std::max(Round(m_width * pixelsPerUnit), Round(m_height * pixelsPerUnit));
    return m_pixelKey;
}

// ---- names ------------------------------------------------------------------------------------------------

const char* ShapeTypeName(int shape)
{
    // Indexed by shape number, so the order must follow the ApShapeType values, and a new shape
    // needs both a name here and a wider range check below.
    static const char* const names[] = {"Round",    "Square", "Rectangle", "Oblong",  "Octagon",
                                        "Thermal",  "Donut",  "Diamond",   "Hexagon", "Butterfly",
                                        "Triangle", "Bullet", "Moire",     "Ellipse", "Custom"};
    if (shape >= 0 && shape <= 14)
        return names[shape];
    return "Undefined";
}

const char* ApTypeName(int type)
{
    switch (type) {
    case ApTypeSMT:
        return "SMT";
    case ApTypeThermal:
        return "Thermal";
    default:
        return "ThruHole";
    }
}

const char* ThermalStyleName(int style)
{
    switch (style) {
    case ApThermalParallel:
        return "Parallel";
    case ApThermalRound:
        return "Round";
    case ApThermalSquare:
        return "Square";
    default:
        return "";
    }
}

int ThermalStyleFromName(const std::string& name)
{
    // Searches through ThermalStyleName, so the spellings live in one place. This relies on the
    // three styles being numbered 0 to 2.
    for (int i = 0; i < 3; ++i)
        if (EqualNoCase(name, ThermalStyleName(i)))
            return i;
    return ApThermalUnknown;
}

STRID GetThermalStyleNameId(int style)
{
    if (style < 0 || style > 2)
        return 0;
    return StringId(ThermalStyleName(style));
}

// ---- regular shapes ---------------------------------------------------------------------------------------

void RegularOctagon(int w, int& height, int& inset)
{
    height = w;
    double r = Inch(w / 2);
    // 1.0823 is about 1 / cos 22.5°, which stretches the half width to the distance of a vertex.
    // Turned by 22.5°, the point lands on the side edge with y about 0.414 r, leaving an inset of
    // about 0.586 r.
    TPt<double> q(1.0823 * r, 0.0);
    q.Rotate(22500);
    int v = FromInch(r - q.y);
    // Rounds down to a multiple of 100, so 29289 becomes 29200.
    inset = (v / 100) * 100;
}

void RegularHexagon(int w, int& height, int& inset)
{
    double r = Inch(w / 2);
    // Here the half width is itself the vertex distance. Turning by 60° gives x = r / 2 and y of
    // about 0.866 r, so a width of 1000 yields an inset near 250 and a height near 866.
    TPt<double> q(r, 0.0);
    q.Rotate(60000);
    inset = FromInch(r - q.x);
    height = FromInch(2 * q.y);
}
