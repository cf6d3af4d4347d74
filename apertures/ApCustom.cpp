// Custom apertures (a definition of an aperture list, shared by index) and the undefined aperture.

#include <algorithm>
#include <fstream>
#include <new>
#include <vector>

#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApShapesImpl.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/Paths.h"

using namespace apshape;

namespace {

// The returned graphic belongs to the definition, so callers must not delete or change it. A
// missing list, a negative index and an empty slot all give nullptr, which lets callers test one
// result instead of three conditions.
const CGraphic* GraphicOf(CApertureList* list, int index)
{
    if (!list || index < 0)
        return nullptr;
    CCustomAp* def = list->GetCustomApAt(index);
    return def ? def->graphic : nullptr;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------------------

CApCustom::CApCustom(int definition, int type, CApertureList* list, int rotation, bool mirror)
    : CAperture(type, 0, 0, rotation, mirror), m_list(list ? list : GetDesignApertureList()), m_definition(definition)
{
    // An index of -1 means no definition; the zero width and height passed to the base then stay
    // as they are.
    if (m_definition != -1)
        UpdateSizeFromDefinition();
}

CApCustom::CApCustom(const std::string& definitionName, int type, CApertureList* list, int rotation)
    : CAperture(type, 0, 0, rotation, false), m_list(list ? list : GetDesignApertureList())
{
    m_definition = m_list ? m_list->FindCustomAp(definitionName) : -1;
    if (m_definition != -1)
        UpdateSizeFromDefinition();
}

CApCustom::CApCustom(const CGraphic* graphic, const char* name, int, CApertureList* list)
    : CAperture(ApTypeThruHole, 0, 0, 0, false), m_list(list ? list : GetDesignApertureList())
{
    const char* n = (name && *name) ? name : "custap";
    // Without a list or a graphic the index becomes -1, and the size update that follows then sets
    // width and height to zero.
    m_definition = (m_list && graphic) ? m_list->FindOrAddCustomAp(*graphic, n, true) : -1;
    UpdateSizeFromDefinition();
}

// A copy refers to the same definition through list and index; the definition itself is not
// duplicated.
CApCustom::CApCustom(const CApCustom& src) : CAperture(src), m_list(src.m_list), m_definition(src.m_definition) {}

CApCustom::~CApCustom()
{
    // The shared definition graphic must never reach the base's release.
    FreeGraphic();
}

ApShapeType CApCustom::GetShapeType() const { return ApShapeCustom; }

const CGraphic* CApCustom::DefinitionGraphic() const { return GraphicOf(m_list, m_definition); }

// Width and height are taken from the unrotated definition graphic, so they don't follow
// m_rotation. The span depends on the same graphic and is reset with them. Call this after
// anything that changes the definition's size.
void CApCustom::UpdateSizeFromDefinition()
{
    const CGraphic* g = DefinitionGraphic();
    m_width = g ? g->width : 0;
    m_height = g ? g->height : 0;
    m_maxSpan = -1;
}

CCustomAp* CApCustom::GetCustomAp() const
{
    if (!m_list) {
        Assume(__LINE__);
        return nullptr;
    }
    return m_definition >= 0 ? m_list->GetCustomApAt(m_definition) : nullptr;
}

void CApCustom::SetCustomAp(int definition)
{
    if (definition == m_definition)
        return;
    // Must run before the index changes: FreeGraphic compares m_graphic with the graphic of the
    // current definition to decide whether this object owns it.
    if (m_graphic && DefinitionGraphic())
        FreeGraphic();
    m_definition = definition;
    if (DefinitionGraphic())
        BuildGraphic();
}

// ---- virtual operations -----------------------------------------------------------------------------------

std::string CApCustom::GetName() const
{
    if (!m_list) {
        Assume(__LINE__);
        return "<Invalid>";
    }
    if (m_definition < 0 || m_definition >= m_list->GetCustomApCount())
        return "<Invalid>";
    CCustomAp* def = m_list->GetCustomApAt(m_definition);
    if (!def || !def->graphic)
        return "<Invalid>";
    return def->name;
}

bool CApCustom::IsEqual(const CAperture& other) const
{
    // The cast is unchecked, so other has to be a CApCustom whenever BaseEqual returns true.
    // Definitions are compared by index, not by their graphics.
    return BaseEqual(other) && m_definition == static_cast<const CApCustom&>(other).m_definition;
}

bool CApCustom::Matches(int shape, int width, int height, int type, int definition) const
{
    return CAperture::Matches(shape, width, height, type, definition) && m_definition == definition;
}

bool CApCustom::MatchesGraphic(int shape, const CGraphic* graphic) const
{
    if (shape != ApShapeCustom || !graphic)
        return false;
    // Compares the content of the definition graphic as stored, before this aperture's rotation
    // and mirroring, so two definitions with identical graphics both match.
    const CGraphic* g = DefinitionGraphic();
    return g && *g == *graphic;
}

bool CApCustom::RotationChangesShape(int) const { return true; }
bool CApCustom::IsSameOrientation(const CAperture& o) const { return m_rotation == o.GetRotation(); }

// Without rotation or mirroring m_graphic points straight at the shared definition graphic;
// otherwise it is a private copy that FreeGraphic deletes. Rotation is applied before mirroring,
// and swapping the two would generally give a different picture.
bool CApCustom::BuildGraphic()
{
    FreeGraphic();
    const CGraphic* def = DefinitionGraphic();
    if (!def)
        return false;
    try {
        // The const is cast away only to fit the type of m_graphic. Rotate and Mirror are called
        // on fresh copies, because changing def would alter every aperture that shares it.
        CGraphic* g = const_cast<CGraphic*>(def);
        if (m_rotation != 0) {
            CGraphic* turned = new CGraphic(*def);
            turned->Rotate(m_rotation);
            g = turned;
        }
        if (IsMirrored()) {
            CGraphic* mirrored = new CGraphic(*g);
            mirrored->Mirror(1);
            // At this point g is either the definition's graphic, which must survive, or the
            // turned copy, which the mirrored one replaces.
            if (g != def)
                delete g;
            g = mirrored;
        }
        m_graphic = g;
        // Remembers the borrowed pointer so that FreeGraphic still recognises it after the
        // definition has been given another graphic.
        if (g == def)
            m_borrowed = def;
    } catch (const std::bad_alloc&) {
        ReportMemoryFailure();
        m_graphic = nullptr;
    }
    return m_graphic != nullptr;
}

void CApCustom::FreeGraphic()
{
    // Compared with what was borrowed, not with the definition's current graphic, so that a
    // definition whose graphic was replaced meanwhile never has its old graphic deleted twice.
    if (m_graphic && m_graphic != m_borrowed && m_graphic != DefinitionGraphic())
        delete m_graphic;
    m_graphic = nullptr;
    m_borrowed = nullptr;
    FreePolygons(m_outline);
    m_outline = nullptr;
}

void CApCustom::ComputeMaxSpan()
{
    CZandroPolyList* o = GetOutline();
    // The doubled result of FindMinCircle serves as the span, so a circle value of 50 gives 100.
    // No outline gives 0.
    m_maxSpan = o ? 2 * o->FindMinCircle() : 0;
}

TPt<int> CApCustom::GetInsidePoint()
{
    // An empty outline has no inside, and the origin is returned for it.
    CZandroPolyList* o = GetOutline();
    const CZandroPoly* largest = PolygonsEmpty(o) ? nullptr : o->GetLargest();
    if (!largest)
        return TPt<int>(0, 0);
    // The middle of the widest stretch of copper across the largest polygon's middle.
    const CZandroPt p = largest->GetMidPtIn();
    return TPt<int>(p.x, p.y);
}

void CApCustom::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = m_rotation;
}

// Scales the shared definition in place, so the change reaches all D-codes of m_list that use the
// same index. The order matters: release every dependent graphic and outline, scale, then refresh
// the sizes.
void CApCustom::ScaleUniform(double f)
{
    CCustomAp* def = GetCustomAp();
    if (!def || !def->graphic)
        return;
    // Every D-code of the definition changes with it: their copies go before the graphic changes.
    std::vector<CApCustom*> users;
    // m_list can be used without a test here, since GetCustomAp returns nullptr when there is no
    // list.
    for (int d = 0; d < kDCodeCount; ++d) {
        auto* other = dynamic_cast<CApCustom*>(m_list->GetAt(d));
        if (other && other != this && other->m_definition == m_definition) {
            other->FreeGraphic();
            other->DropOutlines();
            users.push_back(other);
        }
    }
    FreeGraphic();
    DropOutlines();
    def->graphic->Scale(f, f);
    // The polygons and perimeter kept in the definition were derived from the old graphic and
    // would be stale after scaling.
    def->FreePolygons();
    def->perimeter = -1;
    UpdateSizeFromDefinition();
    for (CApCustom* other : users)
        other->UpdateSizeFromDefinition();
}

CAperture* CApCustom::ScaledCopy(double fx, double fy) { return ScaleToCustom(fx, fy); }
CAperture* CApCustom::SizedCopy(int dx, int dy) { return SizeToCustom(dx, dy); }

CAperture* CApCustom::GrownCopy(int amount)
{
    // The sum is made in 64 bits so that a large amount can't overflow int. A width of 100 with
    // amount -100 leaves 0, and nullptr is returned.
    if (static_cast<long long>(m_width) + amount <= 0 || static_cast<long long>(m_height) + amount <= 0)
        return nullptr;
    // A negative distance grows the outline and a positive one shrinks it. The amount is the total
    // over both sides: 10 gives -5 per side, while an odd 5 truncates to -2.
    CZandroPolyList* grown = SizePolygons(GetOutline(), -amount / 2);
    CAperture* result = nullptr;
    if (!PolygonsEmpty(grown))
        result =
            AperturePolygons().PolyListToCustomAp(*grown, m_list, GetName() + "_Sized" + Dec(amount), TPt<int>(0, 0));
    FreePolygons(grown);
    return result;
}

CAperture* CApCustom::UndersizedCopy(int amount, const PasteRoundingOptions* opts)
{
    if (amount < 0)
        return nullptr;
    if (!opts || !opts->roundingOn)
        return GrownCopy(-amount);
    int e = ApertureCornerSize(opts, *this);
    if (static_cast<long long>(m_width) - amount - e <= 0 || static_cast<long long>(m_height) - amount - e <= 0)
        return nullptr;
    // With rounding on, the outline is shrunk too far by e / 2 and then grown back by as much. For
    // amount 10 and e 4 it shrinks by 7 and grows by 2, a net 5 per side. The outline can vanish
    // in the first step, hence the separate emptiness tests.
    CZandroPolyList* shrunk = SizePolygons(GetOutline(), (amount + e) / 2);
    CAperture* result = nullptr;
    if (!PolygonsEmpty(shrunk)) {
        CZandroPolyList* back = SizePolygons(shrunk, -e / 2);
        if (!PolygonsEmpty(back))
            result = AperturePolygons().PolyListToCustomAp(*back, m_list, GetName() + "_Under" + Dec(amount),
                                                           TPt<int>(0, 0));
        FreePolygons(back);
    }
    FreePolygons(shrunk);
    return result;
}

CAperture* CApCustom::EnvelopeCopy(int amount)
{
    if (amount < 0)
        return nullptr;
    return GrownCopy(amount);
}

// ---- undefined aperture -----------------------------------------------------------------------------------

CApUndef::CApUndef(int size) : CAperture(ApTypeThruHole, size, size, 0, false) {}

ApShapeType CApUndef::GetShapeType() const { return ApShapeUndef; }
std::string CApUndef::GetName() const { return "Undefined"; }
bool CApUndef::RotationChangesShape(int) const { return false; }
// The orientation of an undefined aperture has no effect on its shape, so any two count as equally
// oriented.
bool CApUndef::IsSameOrientation(const CAperture&) const { return true; }
void CApUndef::ComputeMaxSpan() { m_maxSpan = 0; }
// The smaller side of the other aperture stands for the whole difference; this object's own size
// plays no part.
int CApUndef::SizeDifference(CAperture& other) { return std::min(other.GetWidth(), other.GetHeight()); }
void CApUndef::GetCanonicalSize(TPt<int>& size, int& angle) const
{
    size = TPt<int>(m_width, m_height);
    angle = m_rotation;
}
// Callers must expect nullptr here, whatever the amount.
CAperture* CApUndef::GrownCopy(int) { return nullptr; }

bool CApUndef::BuildGraphic()
{
    FreeGraphic();
    std::string path = ApplicationFolder();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "ApUnDef.pxlb";
    // A missing file leaves the fallback without a graphic; it is asked for at every draw, so an
    // unreadable file is passed over quietly instead of raising a box each time.
    if (!std::ifstream(path).good())
        return false;
    try {
        auto* g = new CGraphic(path.c_str());
        // A graphic object can exist without having loaded anything; a null Head() marks that
        // case, and the object is deleted so that m_graphic stays null.
        if (!g->Head()) {
            delete g;
            return false;
        }
        m_graphic = g;
    } catch (const std::bad_alloc&) {
        ReportMemoryFailure();
    }
    return m_graphic != nullptr;
}
