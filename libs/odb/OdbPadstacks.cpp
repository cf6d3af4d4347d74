// Padstacks from the pad features of pins and vias, and the multi-pad custom apertures made
// where one layer of a pin holds several different pads.
#include "libs/odb/OdbPadstacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/Log.h"
#include "core/Session.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbProps.h"
#include "libs/odb/OdbText.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"

namespace quenby {

namespace {

// Turns the pad references of a net's pins and vias into padstacks and converts points between
// board and component frames. GeneratePadstacks gathers the references of a pin or via, NextRun
// cuts them into runs of one layer, MakePadAperture gives a run one aperture, MakeSymbolInstance
// copies its graphic and MakeSymbolStack joins the copies. A run that lies off the first centre
// goes to MakeOffsetVia instead. Instances stay outside the domain, owned by the step's build
// lists, until a stack adopts them. CreateComponents and CreateNets read the stacks, groups and
// places left on the subnets, so this work comes before theirs.
constexpr std::uint8_t kPadConsumed = 2;
constexpr double kPadPi = 3.14159265358979323846;

// Numbered across imports of a session, so that a second import after a reset names alike.
CSessionCounter& ToeprintGroups()
{
    // Starts at 1 because CreateComponents reads group 0 as a subnet that belongs to no padstack
    // group.
    static CSessionCounter c(SessionTier::Domain, "odb.toeprintGroups", 1);
    return c;
}
CSessionCounter& MultiPadLines()
{
    static CSessionCounter c(SessionTier::Domain, "odb.multiPadLines", 0);
    return c;
}

// Angle in radians from a to b, between 0 and 2 pi, worked out by quadrant because atan alone
// cannot tell opposite directions apart. From (0,0) to (-100,100) it is pi - atan(1), or 135
// degrees. Two equal points give 90 degrees.
double SegmentDirection(const TPt<int>& a, const TPt<int>& b)
{
    const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
    if (dx >= 0 && dy >= 0)
        return dx == 0 ? kPadPi / 2 : std::atan(dy / dx);
    if (dx >= 0)
        return dx == 0 ? 3 * kPadPi / 2 : 2 * kPadPi - std::atan(-dy / dx);
    if (dy >= 0)
        return kPadPi - std::atan(-dy / dx);
    return std::atan(dy / dx) + kPadPi;
}

TPt<int> PadOffset(const TPt<int>& p, int length, double angle)
{
    return TPt<int>(p.x + (int)std::trunc(length * std::cos(angle)), p.y + (int)std::trunc(length * std::sin(angle)));
}

// Gives p relative to ref in the component's frame. The component's place cancels out, while its
// rotation and mirror take effect. For a top component at (1000,0) turned 90000, p (1000,700) and
// ref (1000,500) become (-700,0) and (-500,0), which leaves (-200,0).
TPt<int> PadstackRelative(const TPt<int>& p, const TPt<int>& ref, const COdbComp* c, const COdbPin* pin, bool top)
{
    if (!c || !pin)
        return p;
    const TPt<int> a = BoardToComponent(p, *c, top), b = BoardToComponent(ref, *c, top);
    return TPt<int>(a.x - b.x, a.y - b.y);
}

// Reverses the sense of a rotation: 90000 becomes 270000, while 0 stays 0 and not 360000.
int PadRotation(int rotation) { return rotation == 0 ? 0 : 360000 - rotation; }

// A run: the references of one layer in list order (laminate ones left out), with the pads kept
// (a pad repeating the one before it in symbol and polarity is dropped).
struct PadRun {
    int layer = -1;
    std::vector<const CFid*> refs;
    std::vector<CPadFeature*> pads;
};

// Reads the next run from position at, which the caller keeps between calls; false means the
// references are used up. A layer that comes back later in the list starts a second run. A run may
// hold no pads at all, so callers test pads before they use its centre.
bool NextRun(const COdbEdaParser& eda, const std::vector<const CFid*>& refs, std::size_t& at, PadRun& run)
{
    run = PadRun();
    while (at < refs.size() && refs[at]->type == FID_LAMINATE)
        ++at;
    if (at >= refs.size())
        return false;
    run.layer = refs[at]->layer;
    CPadFeature* last = nullptr;
    for (; at < refs.size(); ++at) {
        const CFid* r = refs[at];
        if (r->type == FID_LAMINATE)
            continue;
        if (r->layer != run.layer)
            break;
        CFeature* f = eda.GetFeature(*r);
        if (!f)
            continue;
        if (f->GetKind() == FK_PAD) {
            auto* pad = static_cast<CPadFeature*>(f);
            // Compares with the last pad kept, not with all earlier ones: symbols A, A, B, A leave
            // A, B, A. The repeat stays out of refs too, so it does not turn a single pad into a
            // multi-pad aperture.
            if (last && last->symbol == pad->symbol && last->IsPositive() == pad->IsPositive())
                continue;
            last = pad;
            run.pads.push_back(pad);
        }
        run.refs.push_back(r);
    }
    return true;
}

// Centre of the box around the pad positions, not their average: x values 0, 100 and 1000 give
// 500. The sums are made in 64 bits because two large coordinates could overflow an int. An empty
// run gives (0,0), which looks like a real centre.
TPt<int> PadRunCentre(const PadRun& run)
{
    if (run.pads.empty())
        return TPt<int>(0, 0);
    int x1 = run.pads[0]->loc.x, x2 = x1, y1 = run.pads[0]->loc.y, y2 = y1;
    for (const CPadFeature* p : run.pads) {
        x1 = std::min(x1, p->loc.x);
        x2 = std::max(x2, p->loc.x);
        y1 = std::min(y1, p->loc.y);
        y2 = std::max(y2, p->loc.y);
    }
    return TPt<int>((int)(((long long)x1 + x2) / 2), (int)(((long long)y1 + y2) / 2));
}

void SetPadSequence(COdbMatrixParser& mp, pxdb::CDbBase* obj, int index)
{
    if (auto* named = dynamic_cast<pxdb::CNamedEntity*>(obj))
        mp.SetSequenceNumber(index, named);
}

// Takes an object made outside the domain into it, with what it holds.
void AdoptIntoDomain(pxdb::CPcbDomain& d, pxdb::CDbBase* obj)
{
    // The table test makes a second call harmless and ends the recursion at parts the domain
    // already holds.
    if (!obj || d.GetObjTable().Contains(obj))
        return;
    d.AddObject(obj);
    if (obj->GetClass() == pxdb::DBC_SHAPE) {
        for (auto it = static_cast<pxdb::CShape*>(obj)->GetFirstChild(); it; ++it)
            AdoptIntoDomain(d, *it);
    } else if (obj->GetClass() == pxdb::DBC_POLYGON) {
        auto* poly = static_cast<pxdb::CPolygon*>(obj);
        for (int i = 0; i < poly->CornerCount(); ++i)
            AdoptIntoDomain(d, poly->GetCrn(i));
    }
}

// Frees an object made outside the domain, with what it holds.
void FreeOutsideDomain(pxdb::CDbBase* obj)
{
    if (!obj)
        return;
    if (obj->GetClass() == pxdb::DBC_SHAPE) {
        for (auto it = static_cast<pxdb::CShape*>(obj)->GetFirstChild(); it; ++it)
            FreeOutsideDomain(*it);
    } else if (obj->GetClass() == pxdb::DBC_POLYGON) {
        auto* poly = static_cast<pxdb::CPolygon*>(obj);
        for (int i = 0; i < poly->CornerCount(); ++i)
            delete poly->GetCrn(i);
    }
    delete obj;
}

}  // namespace

// Counter-clockwise by thousandths of a degree; quarter turns exact.
TPt<int> RotatePoint(const TPt<int>& p, int a)
{
    // Quarter turns swap and negate the coordinates, because a cosine slightly off could cost a
    // unit in the general branch: (100,0) turned by 90000 is exactly (0,100).
    switch (a) {
    case 0:
    case 360000:
    case -360000:
        return p;
    case 90000:
    case -270000:
        return TPt<int>(-p.y, p.x);
    case 180000:
    case -180000:
        return TPt<int>(-p.x, -p.y);
    case 270000:
    case -90000:
        return TPt<int>(p.y, -p.x);
    default: {
        // (1000,0) turned by 45000 gives (707,707); turning that back does not quite return the
        // start.
        const double t = a * kPadPi / 180000.0;
        return TPt<int>((int)std::trunc(p.x * std::cos(t) - p.y * std::sin(t)),
                        (int)std::trunc(p.y * std::cos(t) + p.x * std::sin(t)));
    }
    }
}

// Rotates, mirrors, then moves; BoardToComponent undoes this in reverse order, so the two must
// change together. A top component turns clockwise, a bottom one counter-clockwise. With a top
// rotation of 90000 and the component at (1000,1000), point (100,0) turns to (0,-100) and lands at
// (1000,900).
TPt<int> ComponentToBoard(TPt<int> p, const COdbComp& c, bool top)
{
    const int r = (int)c.rotation;
    if (r != 0)
        p = RotatePoint(p, top ? 360000 - r : r);
    if (c.mirror)
        p.x = -p.x;
    return TPt<int>(p.x + c.loc.x, p.y + c.loc.y);
}

// Inverse of ComponentToBoard: (1000,900) from the example there becomes (0,-100) and then
// (100,0). At other than quarter turns both directions cut fractions, so a round trip may end
// slightly off.
TPt<int> BoardToComponent(TPt<int> p, const COdbComp& c, bool top)
{
    p = TPt<int>(p.x - c.loc.x, p.y - c.loc.y);
    if (c.mirror)
        p.x = -p.x;
    const int r = (int)c.rotation;
    if (r != 0)
        p = RotatePoint(p, top ? r : 360000 - r);
    return p;
}

// Frees the graphic only while it is outside the domain; once MakeSymbolStack has set inDomain,
// the objects must outlive this instance. With a drill tool, entity is a hole separate from copy.
// Otherwise the two are one object, and the test prevents a double delete.
CSymbolInstance::~CSymbolInstance()
{
    if (!inDomain) {
        if (entity != copy)
            delete entity;
        FreeOutsideDomain(copy);
    }
}

// Finds the first toeprint on one side that names this net and subnet. On success pin can still be
// null, when the toeprint's index lies beyond the package's pins. On failure the outputs are not
// written, so the caller has to set them itself.
bool COdbMatrixParser::FindToeprint(int net, int subnet, bool top, COdbComp*& comp, COdbPackage*& package,
                                    COdbPin*& pin, CToe*& toe) const
{
    const COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    if (!eda)
        return false;
    for (const auto& c : top ? eda->topComps : eda->bottomComps) {
        COdbPackage* pkg = eda->GetPackage(c->package);
        if (!pkg)
            continue;
        const int n = std::min((int)c->toeprints.size(), pkg->CountDistinctPins());
        for (int i = 0; i < n; ++i) {
            CToe* t = c->toeprints[(std::size_t)i].get();
            if (t->net == net && t->subnet == subnet) {
                comp = c.get();
                package = pkg;
                pin = i < pkg->GetPinCount() ? pkg->GetPin(i) : nullptr;
                toe = t;
                return true;
            }
        }
    }
    return false;
}

// Makes one layer's element of a padstack. The aperture's graphic is copied because layer,
// rotation and mirror are set on it and the same aperture can serve other places. The build list
// owns the result, and the returned pointer stays good when the list grows, since the list holds
// pointers.
CSymbolInstance* COdbMatrixParser::MakeSymbolInstance(pxdb::CPcbDomain* d, pxdb::CAperture* aperture, int edaLayer,
                                                      int rotation, bool mirror, int tool, int sequence)
{
    if (!aperture || !d || !m_emitStep || !m_emitStep->eda) {
        ::LogAssume("Emitter", __LINE__);
        return nullptr;
    }
    // With sharing on, an equal instance is handed out again. The sequence number is not compared,
    // so a shared instance keeps that of its first use.
    if (GetManager()->sharing)
        for (const auto& i : m_build->instances)
            if (i->aperture == aperture && i->layer == edaLayer && (int)i->rotation == rotation && i->tool == tool &&
                (i->mirror != 0) == mirror)
                return i.get();
    pxdb::CNamedEntity* g = aperture->GetEntity();
    if (!g) {
        ::LogAssume("Emitter", __LINE__);
        return nullptr;
    }
    auto* copy = static_cast<pxdb::CNamedEntity*>(pxdb::DbCopyObj(g));
    if (!copy)
        return nullptr;
    copy->SetUserPropList(nullptr);
    auto inst = std::make_unique<CSymbolInstance>();
    inst->aperture = aperture;
    inst->layer = edaLayer;
    inst->copy = copy;
    inst->entity = copy;
    inst->tool = tool;
    inst->rotation = (unsigned)rotation;
    inst->mirror = mirror ? 1u : 0u;
    // Tool 0 also makes a hole; -1 means none. The hole takes the graphic's origin and holds the
    // copy, and entity now points at the hole while copy still points at the graphic.
    if (tool >= 0) {
        auto* hole = new pxdb::CHole;
        if (auto* placed = dynamic_cast<pxdb::CPlaceable*>(g))
            hole->GetLoc().SetOrigin(placed->GetLoc().GetOrigin());
        pxdb::VARIABLE v = pxdb::VARIABLE::Object(copy);
        hole->Do(pxdb::DoAction::Set,
                 copy->GetClass() == pxdb::DBC_SHAPE ? pxdb::PropId::SymbolShape : pxdb::PropId::Primitive, v);
        hole->SetDrillTool(tool);
        inst->entity = hole;
    }
    pxdb::CNamedEntity* e = inst->entity;
    if (e->GetClass() == pxdb::DBC_SHAPE) {
        const int deg = rotation / 1000;
        // A turned or mirrored shape gets its own name, such as S_R90MN for S at 90000 without
        // mirror. The angle is cut to whole degrees, so 45500 is written as 45.
        if ((deg != 0 && deg != 360) || mirror) {
            char name[1100];
            std::snprintf(name, sizeof name, "%s_R%dM%c", Text(g->GetName()), deg, mirror ? 'Y' : 'N');
            e->SetName(StringId(name));
        }
    }
    // Row 0 of the matrix becomes layer 1. An EDA layer outside the map gives row -1 and so layer
    // 0.
    const int row = edaLayer >= 0 && edaLayer < m_emitStep->eda->GetLayerMapCount()
        ? m_emitStep->eda->layerMap[(std::size_t)edaLayer]
        : -1;
    e->SetLayer(row + 1);
    SetNumProp(e, 169, PadRotation(rotation));
    if (auto* placed = dynamic_cast<pxdb::CPlaceable*>(e))
        placed->GetLoc().SetMirrorX(mirror);
    if (aperture != GetPlaceholderAperture())
        SetSequenceNumber(sequence, e);
    m_build->instances.push_back(std::move(inst));
    return m_build->instances.back().get();
}

// Builds a padstack from one entry per EDA layer. With sharing on, stacks are compared by their
// entry pointers, which works because MakeSymbolInstance then returns the same pointer for equal
// instances. A reused stack does not advance the padstack number.
COdbSymbolStack* COdbMatrixParser::MakeSymbolStack(pxdb::CPcbDomain* d, const std::vector<CSymbolInstance*>& entries)
{
    if (GetManager()->sharing)
        for (const auto& s : m_build->stacks)
            if (s->entries == entries)
                return s.get();
    auto stack = std::make_unique<COdbSymbolStack>();
    stack->entries = entries;
    char name[32];
    std::snprintf(name, sizeof name, "Padstack_%d", ++m_padstackCount);
    auto* ps = new pxdb::CPadStack(StringId(name));
    for (CSymbolInstance* i : entries) {
        if (!i || !i->entity) {
            ::LogAssume("Emitter", __LINE__);
            continue;
        }
        // A placeholder keeps its slot in entries but adds nothing to the padstack, so that layer
        // stays empty there.
        if (i->aperture == GetPlaceholderAperture())
            continue;
        // A shared instance can stand in several stacks but is adopted once. From then on its
        // destructor leaves the objects to the domain.
        if (!i->inDomain) {
            AdoptIntoDomain(*d, i->copy);
            if (i->entity != i->copy)
                AdoptIntoDomain(*d, i->entity);
            i->inDomain = true;
        }
        if (i->entity->GetClass() == pxdb::DBC_HOLE)
            ps->AddChild(static_cast<pxdb::CHole*>(i->entity));
        else
            ps->AddChild(i->entity);
    }
    d->AddObject(ps);
    stack->padstack = ps;
    m_build->stacks.push_back(std::move(stack));
    return m_build->stacks.back().get();
}

// Returns one aperture for the references of a layer. A single feature yields its own symbol with
// the pad's rotation and mirror. Several are drawn into a custom shape, placed relative to ref
// when the component pin is found, and wrapped in a new block aperture. *sequence is written in
// the single case alone, so callers set it to -1 first. The result is null for missing input or a
// feature without a symbol.
pxdb::CAperture* COdbMatrixParser::MakePadAperture(int net, int subnet, const TPt<int>& ref,
                                                   const std::vector<const CFid*>& run, int& rotation, bool& mirror,
                                                   int& tool, int* sequence)
{
    rotation = 0;
    mirror = false;
    tool = -1;
    const COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    pxdb::CPcbDomain* d = m_emitDomain;
    if (!eda || !d || run.empty()) {
        ::LogAssume("Emitter", __LINE__);
        return nullptr;
    }
    std::vector<CFeature*> features;
    for (const CFid* r : run) {
        CFeature* f = eda->GetFeature(*r);
        if (!f) {
            ::LogAssume("Emitter", __LINE__);
            continue;
        }
        features.push_back(f);
    }
    if (features.size() != run.size() || features.empty()) {
        ::LogAssume("Emitter", __LINE__);
        if (features.empty())
            return nullptr;
    }
    if (features.size() == 1) {
        CFeature* f = features[0];
        if (f->GetKind() == FK_PAD) {
            auto* pad = static_cast<CPadFeature*>(f);
            rotation = (int)pad->rotation;
            mirror = pad->mirror != 0;
        }
        // The dcode counts as a drill tool only for a hole reference; a copper pad leaves tool at
        // -1 and gets no hole.
        if (run[0]->type == FID_HOLE)
            tool = (int)f->dcode;
        if (sequence)
            *sequence = f->index;
        return f->symbol;
    }
    char name[48];
    std::snprintf(name, sizeof name, "MultiPadCustom%d", m_multiPadCount++);
    COdbComp* comp = nullptr;
    COdbPackage* pkg = nullptr;
    COdbPin* pin = nullptr;
    CToe* toe = nullptr;
    bool top = true;
    // Net and subnet do not tell the side, so both are searched, top first. When neither has the
    // toeprint, as can happen for a via, rotation stays 0 and mirror false.
    if (FindToeprint(net, subnet, true, comp, pkg, pin, toe)) {
        top = true;
    } else if (FindToeprint(net, subnet, false, comp, pkg, pin, toe)) {
        top = false;
    } else {
        comp = nullptr;
        pin = nullptr;
    }
    if (comp) {
        // The shape is drawn in the component's frame, so the component's rotation and mirror are
        // handed out instead of those of the pads.
        rotation = (int)comp->rotation;
        mirror = comp->mirror != 0;
    }
    auto map = [&](const TPt<int>& p) { return PadstackRelative(p, ref, comp, pin, top); };
    auto* shape = new pxdb::CShape(StringId(name));
    d->AddObject(shape);
    SetSequenceNumber(features[0]->index, shape);
    auto add = [&](pxdb::CDbObj* obj, int index) {
        SetPadSequence(*this, obj, index);
        shape->AddChild(obj);
    };
    for (CFeature* f : features) {
        switch (f->GetKind()) {
        case FK_PAD: {
            auto* pad = static_cast<CPadFeature*>(f);
            pxdb::CNamedEntity* g = f->symbol ? f->symbol->GetEntity() : nullptr;
            if (!g) {
                ::LogAssume("Emitter", __LINE__);
                break;
            }
            if (g->GetClass() == pxdb::DBC_SHAPE) {
                // A symbol that is itself a shape is taken apart and its children copied straight
                // in, so the custom shape holds no nested shapes.
                for (auto it = static_cast<pxdb::CShape*>(g)->GetFirstChild(); it; ++it) {
                    pxdb::CDbObj* child = *it;
                    if (child->GetClass() == pxdb::DBC_POLYGON) {
                        auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(*d, *child));
                        if (!copy)
                            continue;
                        copy->SetUserPropList(nullptr);
                        copy->ResetExtents();
                        for (int k = 0; k < copy->CornerCount(); ++k) {
                            pxdb::CPolyCrn* c = copy->GetCrn(k);
                            TPt<int> p = c->GetLoc();
                            // Pads turn clockwise: for a pad at (500,0) turned by 90000, corner
                            // (100,0) becomes (0,-100) and then (500,-100) on the board.
                            if (pad->rotation != 0)
                                p = RotatePoint(p, 360000 - (int)pad->rotation);
                            c->SetLoc(map(TPt<int>(pad->loc.x + p.x, pad->loc.y + p.y)));
                        }
                        add(copy, f->index);
                    } else if (child->GetClass() == pxdb::DBC_PRIMITIVE) {
                        auto* copy = static_cast<pxdb::CPrimitive*>(pxdb::DbCopyObj(*d, *child));
                        if (!copy)
                            continue;
                        copy->SetUserPropList(nullptr);
                        const TPt<int> at = map(pad->loc);
                        copy->GetLoc().SetOrigin(at.x, at.y);
                        add(copy, f->index);
                    } else {
                        ::LogAssume("Emitter", __LINE__);
                    }
                }
            } else if (g->GetClass() == pxdb::DBC_PRIMITIVE) {
                auto* copy = static_cast<pxdb::CPrimitive*>(pxdb::DbCopyObj(*d, *g));
                if (!copy)
                    break;
                copy->SetUserPropList(nullptr);
                copy->GetLoc().SetOrigin(0, 0);
                add(copy, f->index);
            } else {
                ::LogAssume("Emitter", __LINE__);
            }
            break;
        }
        case FK_LINE:
        case FK_ARC: {
            pxdb::CNamedEntity* g = f->symbol ? f->symbol->GetEntity() : nullptr;
            if (!g || g->GetClass() != pxdb::DBC_PRIMITIVE) {
                ::LogAssume("Emitter", __LINE__);
                break;
            }
            auto* prim = static_cast<pxdb::CPrimitive*>(g);
            int w = prim->GetWidth();
            if (w < 1)
                w = 2540;
            pxdb::CContext* ctx = StrokeDrawingContext(*prim, w, prim->GetHeight());
            char pname[48];
            std::snprintf(pname, sizeof pname, "MultiPadLine_%lld", (long long)MultiPadLines().Next());
            auto* poly = new pxdb::CPolygon(StringId(pname));
            d->AddObject(poly);
            SetObjProp(poly, 213, ctx);
            auto corner = [&](const TPt<int>& p, bool arc, bool cw) {
                auto* c = new pxdb::CPolyCrn(map(p), arc, cw);
                d->AddObject(c);
                poly->AddCorner(c);
            };
            if (f->GetKind() == FK_LINE) {
                auto* l = static_cast<CLineFeature*>(f);
                // Both ends are pushed out by half the width along the line. A line from (0,0) to
                // (1000,0) with width 200 runs from (-100,0) to (1100,0) before mapping.
                // CreateNets draws its trace lines without this extension.
                const TPt<int> a = PadOffset(l->start, w / 2, SegmentDirection(l->end, l->start));
                const TPt<int> b = PadOffset(l->end, w / 2, SegmentDirection(l->start, l->end));
                corner(a, false, false);
                corner(b, false, false);
            } else {
                auto* a = static_cast<CArcFeature*>(f);
                SetBoolProp(poly, 83, true);
                // Mirroring reverses the sense of an arc, so a mirrored component flips the flag;
                // without a component it is taken as stored.
                const bool cw = comp ? ((a->cw != 0) != (comp->mirror != 0)) : a->cw != 0;
                corner(a->start, false, false);
                corner(a->center, true, cw);
                corner(a->end, false, false);
            }
            SetBoolProp(poly, 84, false);
            add(poly, f->index);
            break;
        }
        case FK_SURFACE: {
            auto* s = static_cast<CSurfaceFeature*>(f);
            pxdb::CContext* ctx = SurfaceDrawingContext(*f);
            for (pxdb::CPolygon* src : s->polygons) {
                auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(*d, *src));
                if (!copy)
                    continue;
                copy->SetUserPropList(nullptr);
                SetObjProp(copy, 213, ctx);
                copy->ResetExtents();
                for (int k = 0; k < copy->CornerCount(); ++k)
                    copy->GetCrn(k)->SetLoc(map(copy->GetCrn(k)->GetLoc()));
                add(copy, f->index);
            }
            break;
        }
        case FK_TEXT: {
            auto* t = static_cast<CTextFeature*>(f);
            auto* text = new pxdb::CText(t->text);
            d->AddObject(text);
            const TPt<int> at = map(t->loc);
            text->GetLoc().SetOrigin(at.x, at.y);
            SetTextSizes(*text, *t);
            SetNumProp(text, 169, PadRotation((int)t->rotation));
            text->GetLoc().SetMirrorX(t->mirror != 0);
            add(text, f->index);
            break;
        }
        default:
            ::LogError("Emitter", __LINE__);
            break;
        }
    }
    auto* ap = new pxdb::CAperture(StringId(name));
    SetNumProp(ap, 10, pxdb::CAperture::AT_BLOCK);
    SetObjProp(ap, 242, shape);
    d->AddObject(ap);
    return ap;
}

// Makes a via for a run that lies off its subnet's centre, with the run's aperture on edaLayer and
// placeholders on the other layers. net and subnet serve to find the component; the caller fills
// in the via's indexes and adds it to the net.
CViaSubnet* COdbMatrixParser::MakeOffsetVia(const std::vector<const CFid*>& run, int edaLayer, const TPt<int>& centre,
                                            int layers, int net, int subnet)
{
    pxdb::CPcbDomain* d = m_emitDomain;
    std::vector<CSymbolInstance*> stack((std::size_t)layers, nullptr);
    for (int j = 0; j < layers; ++j)
        stack[(std::size_t)j] = MakeSymbolInstance(d, GetPlaceholderAperture(), j, 0, false, -1, -1);
    auto* via = new CViaSubnet;
    via->loc = centre;
    via->located = true;
    // The references are copied because the source subnet still owns the originals, and
    // GeneratePadstacks erases them there afterwards.
    for (const CFid* r : run)
        via->AddFid(new CFid(*r));
    int rotation = 0, tool = -1, sequence = -1;
    bool mirror = false;
    pxdb::CAperture* ap = MakePadAperture(net, subnet, centre, run, rotation, mirror, tool, &sequence);
    if (ap && ap->GetEntity())
        SetNumProp(ap->GetEntity(), 65, 1);
    CSymbolInstance* inst = ap ? MakeSymbolInstance(d, ap, edaLayer, rotation, mirror, tool, sequence) : nullptr;
    if (!inst)
        ::LogAssume("Emitter", __LINE__);
    else if (edaLayer >= 0 && edaLayer < layers)
        stack[(std::size_t)edaLayer] = inst;
    via->stack = MakeSymbolStack(d, stack);
    if (!via->stack)
        ::LogAssume("Emitter", __LINE__);
    return via;
}

// Gives a stack to toeprint and via subnets; traces, planes and the vias of $NONE$ are passed
// over. Toeprint subnets of one component pin share a stack and a group number. The first layer
// with pads sets the centre, and later layers must match it exactly to join the stack.
bool COdbMatrixParser::GeneratePadstacks(pxdb::CPcbDomain* d)
{
    COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    if (!eda)
        return true;
    COdbManager* m = GetManager();
    const int layers = eda->GetLayerMapCount();
    const STRID none = StringId("$NONE$");
    m->StatusRange(0, (int)eda->nets.size());
    m->StatusPos(0);
    for (std::size_t i = 0; i < eda->nets.size(); ++i) {
        COdbNet& net = *eda->nets[i];
        m->StatusStep();
        const bool isNone = net.name == none;
        // Taken before the loop because offset vias are appended to the same net; they already
        // have their stack and must not be visited.
        const std::size_t count = net.subnets.size();
        // The toeprint subnets of each pin, in net order: a ground net holds thousands of pins.
        std::map<std::pair<const COdbComp*, int>, std::vector<std::size_t>> ofPin;
        for (std::size_t k = 0; k < count; ++k)
            if (net.subnets[k]->GetKind() == SK_TOEPRINT) {
                auto* t = static_cast<CToeSubnet*>(net.subnets[k].get());
                ofPin[{t->comp, t->pinIndex}].push_back(k);
            }
        for (std::size_t k = 0; k < count; ++k) {
            CSubnet* s = net.subnets[k].get();
            const int kind = s->GetKind();
            if (kind == SK_TRACE || kind == SK_PLANE || (kind == SK_VIA && isNone))
                continue;
            std::vector<CToeSubnet*> group;
            std::vector<const CFid*> refs;
            if (kind == SK_TOEPRINT) {
                auto* t = static_cast<CToeSubnet*>(s);
                if (t->stack)
                    continue;
                const std::vector<std::size_t>& same = ofPin[{t->comp, t->pinIndex}];
                // Starting at k is enough: an earlier subnet of this pin would have given k its
                // stack already.
                for (auto g = std::lower_bound(same.begin(), same.end(), k); g != same.end(); ++g)
                    group.push_back(static_cast<CToeSubnet*>(net.subnets[*g].get()));
                for (CToeSubnet* g : group)
                    for (const auto& f : g->fids)
                        if (f->type != FID_LAMINATE)
                            refs.push_back(f.get());
            } else if (kind == SK_VIA) {
                for (const auto& f : s->fids)
                    refs.push_back(f.get());
            } else {
                continue;
            }
            // Starting from placeholders keeps one entry per layer, so the stack can be indexed by
            // layer.
            std::vector<CSymbolInstance*> stack((std::size_t)layers, nullptr);
            for (int j = 0; j < layers; ++j)
                stack[(std::size_t)j] = MakeSymbolInstance(d, GetPlaceholderAperture(), j, 0, false, -1, -1);
            bool haveRef = false;
            TPt<int> ref;
            std::vector<const CFid*> moved;
            std::size_t at = 0;
            PadRun run;
            while (NextRun(*eda, refs, at, run)) {
                // A layer without a pad of the subnet (a slot of a drill layer) leaves the later
                // layers their pads.
                if (run.pads.empty())
                    continue;
                // The mark claims the pads for this padstack. ReturnUnusedToeprintPads takes it
                // back from the copper of toeprints that end without a footprint pin.
                if (m_createComponents)
                    for (CPadFeature* p : run.pads)
                        p->flags |= kPadConsumed;
                const TPt<int> c = PadRunCentre(run);
                // If the first layer is centred at (1000,1000), that becomes ref. A later layer at
                // (1000,1010) gets a via of its own there, and its slot in this stack keeps the
                // placeholder. In $NONE$ no via is made and the pads lose their mark instead.
                if (!haveRef) {
                    haveRef = true;
                    ref = c;
                } else if (c != ref) {
                    if (!isNone) {
                        CViaSubnet* via = MakeOffsetVia(run.refs, run.layer, c, layers, (int)i, (int)k);
                        via->netIndex = (int)i;
                        via->subnetIndex = (int)k;
                        net.AddSubnet(via);
                    } else {
                        for (CPadFeature* p : run.pads)
                            p->flags &= (std::uint8_t)~kPadConsumed;
                    }
                    // The references are only noted here and erased after the loop, because refs
                    // and run still point into the subnets' lists.
                    moved.insert(moved.end(), run.refs.begin(), run.refs.end());
                    continue;
                }
                int rotation = 0, tool = -1, sequence = -1;
                bool mirror = false;
                pxdb::CAperture* ap = MakePadAperture((int)i, (int)k, ref, run.refs, rotation, mirror, tool, &sequence);
                if (!ap)
                    continue;
                if (kind == SK_VIA && ap->GetEntity())
                    SetNumProp(ap->GetEntity(), 65, 1);
                if (run.layer >= 0 && run.layer < layers)
                    if (CSymbolInstance* inst = MakeSymbolInstance(d, ap, run.layer, rotation, mirror, tool, sequence))
                        stack[(std::size_t)run.layer] = inst;
            }
            COdbSymbolStack* use = MakeSymbolStack(d, stack);
            // Compares addresses, not contents. Erasing destroys the references, so nothing may
            // read through moved, refs or run once this has been called.
            auto dropMoved = [&](CSubnet& sub) {
                if (moved.empty())
                    return;
                auto& list = sub.fids;
                for (auto it = list.begin(); it != list.end();) {
                    bool gone = false;
                    for (const CFid* mv : moved)
                        if (it->get() == mv)
                            gone = true;
                    it = gone ? list.erase(it) : it + 1;
                }
            };
            if (kind == SK_VIA) {
                auto* via = static_cast<CViaSubnet*>(s);
                via->stack = use;
                via->loc = ref;
                // Stays false for a via without pads; CreateNets then places no net pad and only
                // names its features.
                via->located = haveRef;
                dropMoved(*s);
            } else {
                // The number ties a pin's toeprint subnets together, so CreateComponents can give
                // them all the same footprint pin.
                const int number = (int)ToeprintGroups().Next();
                for (CToeSubnet* g : group) {
                    g->stack = use;
                    g->group = number;
                    dropMoved(*g);
                }
            }
        }
    }
    return true;
}

// Places a toeprint subnet at the centre of its first layer with pads, taken per subnet and not
// per pin. CreateComponents compares this place with the toeprint, so this has to run before it. A
// subnet without pads gets no place.
bool COdbMatrixParser::LocateToeprintSubnets(pxdb::CPcbDomain*)
{
    COdbEdaParser* eda = m_emitStep ? m_emitStep->eda.get() : nullptr;
    if (!eda)
        return true;
    for (const auto& net : eda->nets)
        for (const auto& s : net->subnets) {
            if (s->GetKind() != SK_TOEPRINT)
                continue;
            std::vector<const CFid*> refs;
            for (const auto& f : s->fids)
                refs.push_back(f.get());
            std::size_t at = 0;
            PadRun run;
            auto* t = static_cast<CToeSubnet*>(s.get());
            while (NextRun(*eda, refs, at, run))
                if (!run.pads.empty()) {
                    t->loc = PadRunCentre(run);
                    t->located = true;
                    break;
                }
        }
    return true;
}

}  // namespace quenby
