// The domain builder: turns a read step (its layers' features, and its EDA data) into the
// step's design domain. It only adds objects to the domain, which owns them from then on.
#include <strings.h>

#include <cstdio>

#include "core/Log.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbPadstacks.h"
#include "libs/odb/OdbProps.h"
#include "libs/odb/OdbSymbols.h"
#include "libs/odb/OdbText.h"
#include "libs/odb/OdbTools.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"

namespace quenby {

namespace {

// The consumed mark of a feature's flags: what a pass turned into something else.
constexpr std::uint8_t kConsumed = 2;
// The drawing contexts' flags word.
constexpr unsigned kContextFlags = 1u << 30;

// Rotation as the domain counts it: the other way round.
int DomainRotation(int rotation) { return rotation == 0 ? 0 : 360000 - rotation; }

// The matrix layer types and sides as the domain's layer uses and surfaces.
int DomainLayerUse(int type)
{
    // A rout layer reaches this switch as LT_DRILL, so EmitLayers tests for rout before it calls
    // here. A type without a case of its own becomes LU_OTHER.
    switch (type) {
    case LT_COMPONENT:
        return pxdb::LU_COMPONENT;
    case LT_SIGNAL:
        return pxdb::LU_SIGNAL;
    case LT_SOLDER_MASK:
        return pxdb::LU_SOLDERMASK;
    case LT_SOLDER_PASTE:
        return pxdb::LU_SOLDERPASTE;
    case LT_SILK_SCREEN:
        return pxdb::LU_SILKSCREEN;
    case LT_DRILL:
        return pxdb::LU_DRILL;
    default:
        return pxdb::LU_OTHER;
    }
}

int DomainSurface(int side)
{
    return side == SIDE_TOP ? pxdb::SURF_TOP : side == SIDE_BOTTOM ? pxdb::SURF_BOTTOM : pxdb::SURF_NONE;
}

STRID NumberText(int n)
{
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 hold any value.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return StringId(buf);
}

}  // namespace

// Sets a named user property and keeps one per name: a value set again replaces the old one. It
// works only while EmitStep runs, because m_emitDomain is null outside it and the call is then
// logged and dropped.
void COdbMatrixParser::SetUserField(pxdb::CNamedEntity* obj, const char* name, STRID value)
{
    if (!obj || !m_emitDomain) {
        ::LogAssume("Emitter", __LINE__);
        return;
    }
    pxdb::CPropertyList* list = obj->GetUserPropList();
    // The list is made at the first property. Code that copies a symbol or polygon sets the copy's
    // list to null first, so that the copy gets a list of its own here.
    if (!list) {
        list = new pxdb::CPropertyList;
        m_emitDomain->AddObject(list);
        obj->SetUserPropList(list);
    }
    const STRID key = StringId(name);
    for (auto it = list->GetFirstProp(); it; ++it)
        if ((*it)->GetName() == key) {
            (*it)->SetValue(value);
            return;
        }
    auto* p = new pxdb::CUserProp(key);
    p->SetValue(value);
    list->AddProp(p);
}

void COdbMatrixParser::SetSequenceNumber(int number, pxdb::CNamedEntity* obj)
{
    SetUserField(obj, "^SequenceNumber", NumberText(number));
}

// Linear search of the step's line contexts. All eleven values must match; null tells the caller
// to make a new context.
pxdb::CLineContext* COdbMatrixParser::FindLineContext(int width, int height, int length, int space, int teardrop,
                                                      int endStyle, int paramA, int whichEnd, int paramB, int paramC,
                                                      int style)
{
    for (pxdb::CLineContext* c : m_lineContexts)
        if (c->GetWidth() == width && c->GetHeight() == height && c->GetLength() == length && c->GetSpace() == space &&
            c->GetTeardrop() == teardrop && c->GetEndCap() == endStyle && c->GetParamA() == paramA &&
            c->GetWhichEnd() == whichEnd && c->GetParamB() == paramB && c->GetParamC() == paramC &&
            c->GetStyle() == style)
            return c;
    return nullptr;
}

// Line, fill and profile are compared by pointer, not by content. A drawing context is therefore
// found again only if its line context was itself found again, which is why LineDrawingContext
// settles the line first.
pxdb::CContext* COdbMatrixParser::FindDrawingContext(unsigned flags, const pxdb::CLineContext* line,
                                                     const pxdb::CFillContext* fill, const pxdb::CProfile* profile)
{
    for (pxdb::CContext* c : m_drawingContexts)
        if (c->GetColor() == flags && c->GetLineContext() == line && c->GetFillContext() == fill &&
            c->GetProfile() == profile)
            return c;
    return nullptr;
}

void COdbMatrixParser::AddLineContext(pxdb::CLineContext* context)
{
    if (!context) {
        ::LogAssume("Matrix", __LINE__);
        return;
    }
    // The list is only an index for the lookup. The domain owns the context, and EmitStep empties
    // the list before and after each step.
    m_lineContexts.push_back(context);
}

void COdbMatrixParser::AddDrawingContext(pxdb::CContext* context)
{
    if (!context) {
        ::LogAssume("Matrix", __LINE__);
        return;
    }
    m_drawingContexts.push_back(context);
}

// Finds or makes the line context, then the drawing context that pairs it with the fill, so that
// equal strokes share one object. A negative height or end style means "not given". For example,
// width 200 alone looks for width 200, height 0 and round ends; the first call makes that context
// and the next one returns it.
pxdb::CContext* COdbMatrixParser::LineDrawingContext(int width, const pxdb::CFillContext* fill, int height,
                                                     int endStyle)
{
    // A new line context leaves what it is not given at its defaults (0, round ends): the lookup
    // asks for those values, so a context made with only a width is found again.
    pxdb::CLineContext* line = FindLineContext(width, height < 0 ? 0 : height, 0, 0, 0,
                                               endStyle < 0 ? pxdb::CLineContext::EC_ROUND : endStyle, 0, 0, 0, 0, 0);
    if (!line) {
        line = new pxdb::CLineContext;
        line->SetName(m_emitDomain->GenerateName("Line"));
        SetNumProp(line, 202, width);
        // A height that was not given is not written, so the context keeps the default that the
        // lookup above asks for.
        if (height >= 0)
            SetNumProp(line, 72, height);
        if (endStyle >= 0)
            SetNumProp(line, 52, endStyle);
        m_emitDomain->AddObject(line);
        AddLineContext(line);
    }
    pxdb::CContext* ctx = FindDrawingContext(kContextFlags, line, fill, nullptr);
    // A line context made just above cannot be in any drawing context yet, so a new line leads to
    // a new drawing context too.
    if (!ctx) {
        ctx = new pxdb::CContext(kContextFlags, line, fill, nullptr);
        AddDrawingContext(ctx);
        m_emitDomain->AddObject(ctx);
    }
    return ctx;
}

pxdb::CContext* COdbMatrixParser::StrokeDrawingContext(const pxdb::CPrimitive& symbol, int width, int height)
{
    // Square ends for square and rectangle symbols (both read as rectangles), round ends for the
    // rest: a round symbol's stroke swept with square ends came out a third heavier on diagonals.
    const int endStyle = symbol.GetShape() == pxdb::CPrimitive::PS_RECTANGLE ? pxdb::CLineContext::EC_SQUARE
                                                                             : pxdb::CLineContext::EC_ROUND;
    return LineDrawingContext(width, nullptr, height, endStyle);
}

// The border width of a surface is the width of its symbol's extents. Without a symbol, or with
// empty extents, it stays 0 and the surface gets the solid fill. Extents 50 wide give a line
// context of width 50 and no fill.
pxdb::CContext* COdbMatrixParser::SurfaceDrawingContext(const CFeature& surface)
{
    int w = 0;
    if (surface.symbol)
        if (auto* p = dynamic_cast<pxdb::CPlaceable*>(surface.symbol->GetEntity())) {
            TRct<int> ext;
            p->GetExtents(ext);
            if (!ext.IsEmpty() && !ext.IsEmptyValue())
                w = ext.Width();
        }
    if (w < 1)
        w = 0;
    return LineDrawingContext(w, w == 0 ? m_solidFill : nullptr);
}

// Runs the passes that fill the domain, in an order they depend on: layers first, since later
// objects refer to them by number, and orphans last, since they are the features no earlier pass
// has consumed. The emit members set here hold for this one run. A step without a domain is logged
// and left alone, and the result is still true.
bool COdbMatrixParser::EmitStep(CMatrixStep& step, bool layersOnly)
{
    COdbManager* m = GetManager();
    if (!step.domain) {
        ::LogAssume("Emitter", __LINE__);
        return true;
    }
    pxdb::CPcbDomain* d = step.domain;
    m_emitDomain = d;
    m_emitStep = &step;
    m_multiPadCount = 0;
    m_padstackCount = 0;
    // Instances, stacks and contexts belong to one step's domain. Entries left from an earlier
    // step would link this domain to objects of another.
    m_build->instances.clear();
    m_build->stacks.clear();
    m_lineContexts.clear();
    m_drawingContexts.clear();
    SetBoolProp(d, 91, true);

    m->StatusText("Creating layers");
    EmitLayers(step);
    // The drill sets look their layers up in the domain, so EmitLayers has to run first.
    EmitDrillLayerSets();

    // Made before any pass that draws areas, because SurfaceDrawingContext hands this pointer out
    // for surfaces of width 0.
    m_solidFill = new pxdb::CFillContext(StringId("SolidFill"));
    SetNumProp(m_solidFill, 202, 0);
    SetNumProp(m_solidFill, 61, 2);
    d->AddObject(m_solidFill);

    m_r0 = m->FindAperture(StringId("r0"));
    if (!m_r0)
        m_r0 = MakeRoundSymbol(*m, StringId("r0"), 0);

    m->StatusText("Generating padstacks...");
    GeneratePadstacks(d);
    // With layersOnly the components, nets and outline layers are left out, but padstacks and
    // orphans are still made.
    if (!layersOnly) {
        if (m_createComponents) {
            LocateToeprintSubnets(d);
            m->StatusText("Creating top-side components...");
            CreateComponents(d, true);
            m->StatusText("Creating bottom-side components...");
            CreateComponents(d, false);
            ReturnUnusedToeprintPads();
        }
        m->StatusText("Creating nets...");
        CreateNets(d);
        m->StatusText("Creating outline layers...");
        CreateOutlineLayer(step, true);
        CreateOutlineLayer(step, false);
    }

    m->StatusText("Verifying...");
    EmitOrphans(d, step);

    // The domain owns these objects, so only the pointers are dropped here.
    m_lineContexts.clear();
    m_drawingContexts.clear();
    m_solidFill = nullptr;
    m_emitDomain = nullptr;
    m_emitStep = nullptr;
    return true;
}

// Creates the matrix layers in matrix order, then the layers of the files beyond them. The order
// matters: EmitOrphans gives the features of file k the layer number k + 1, so domain layers and
// layerFiles must stay in step.
void COdbMatrixParser::EmitLayers(CMatrixStep& step)
{
    pxdb::CPcbDomain* d = m_emitDomain;
    for (const auto& ml : m_layers) {
        pxdb::CSingleLayer* layer = d->CreateLayer(ml->name);
        if (!layer)
            continue;
        // A rout layer is read as a drill layer but stays what the job calls it.
        SetNumProp(layer, 106, ml->type == LT_DRILL && ml->rout ? pxdb::LU_ROUT : DomainLayerUse(ml->type));
        SetNumProp(layer, 188, DomainSurface(ml->side));
        // Property 91 holds the positive sense, so the matrix's negative flag is turned round.
        // Features set the same property from IsPositive().
        SetBoolProp(layer, 91, !ml->negative);
        // Readers test the value for non-zero; the text "1" is a value the string table knows.
        SetUserField(layer, "^IsBoardContext", ml->boardContext ? StringId("1") : 0);
        // A matrix layer without a features file keeps its domain layer; it just has no tools to
        // add.
        if (ml->row < 0 || ml->row >= (int)step.layerFiles.size() || !step.layerFiles[(std::size_t)ml->row])
            continue;
        CDrillTools* tools = step.layerFiles[(std::size_t)ml->row]->GetDrillTools();
        if (!tools)
            continue;
        // Tool numbers start at 1 and may have gaps, which HasTool skips. The domain gets a copy,
        // so the file keeps its own tools.
        for (int n = 1; n < tools->GetSlotCount(); ++n)
            if (tools->HasTool(n))
                d->AddObject(new pxdb::CDrillTool(*tools->GetTool(n)));
    }
    // Files past the matrix rows have no matrix entry to take a side or polarity from, so only the
    // layer use is set.
    for (std::size_t k = m_layers.size(); k < step.layerFiles.size(); ++k)
        if (const auto& f = step.layerFiles[k])
            if (pxdb::CSingleLayer* layer = d->CreateLayer(f->GetLayerName()))
                SetNumProp(layer, 106, DomainLayerUse(f->GetLayerType()));
}

// Builds for each drill layer the set of layers it spans, by walking the domain's layers from the
// start layer to the end layer. With the start at layer 2 and the end at layer 5, layers 2 to 5
// are tested and those of type 3 or 4 are added. The end is looked for only once the start is
// found, so the start is expected to come first.
void COdbMatrixParser::EmitDrillLayerSets()
{
    pxdb::CPcbDomain* d = m_emitDomain;
    for (const auto& ml : m_layers) {
        if (ml->type != LT_DRILL)
            continue;
        const int drill = d->FindLayerIdx(ml->name);
        pxdb::CDrillLayerSet* set = nullptr;
        // Taken before the walk, so a set created on the way does not lengthen it.
        const int count = d->GetLayerCount();
        for (int n = 1; n <= count; ++n) {
            pxdb::CLayer* l = d->GetLayer(n);
            // The static_cast below relies on this class test.
            if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
                continue;
            auto* single = static_cast<pxdb::CSingleLayer*>(l);
            // Stays 0 for a layer that is not in the matrix, which keeps it out of the set.
            int type = 0;
            for (const auto& other : m_layers)
                if (other->name == l->GetName()) {
                    type = other->type;
                    break;
                }
            if (!set) {
                // Without a start name no layer ever matches, and the drill layer gets no set.
                if (!ml->startName || l->GetName() != ml->startName)
                    continue;
                set = d->CreateDrillLayerSet(StringId(std::string(Text(ml->name)) + "LayerSet"));
                if (!set)
                    break;
                set->SetDrillLayer(drill);
                if (type == 3 || type == 4)
                    set->AddChild(single);
            } else if (type == 3 || type == 4) {
                set->AddChild(single);
            }
            // Tested after the layer is added, so the end layer belongs to the set, and a drill
            // with the same start and end gets a set of one layer at most. Without an end name the
            // walk goes on to the last layer.
            if (ml->endName && l->GetName() == ml->endName)
                break;
        }
    }
}

// Places a feature's symbol at a point as a child of the layer's orphans shape. A primitive
// becomes one copy; a shape becomes a new shape with copies of its children. The layer number
// counts from 1, so its file is at layer - 1. The running number m serves only for the primitive's
// name.
void COdbMatrixParser::AddOrphanPad(CMatrixStep& step, pxdb::CShape* orphans, const CFeature& f, int layer, int m,
                                    const TPt<int>& at, int rotation, bool mirror, bool viaMark)
{
    pxdb::CPcbDomain* d = m_emitDomain;
    CLayerFeaturesFile* file = step.layerFiles[(std::size_t)layer - 1].get();
    pxdb::CNamedEntity* g = f.symbol ? f.symbol->GetEntity() : nullptr;
    if (!g) {
        ::LogAssume("Emitter", __LINE__);
        return;
    }
    auto marks = [&](pxdb::CPlaceable* obj) {
        // The domain turns the other way: 90,000 thousandths of a degree become 270,000, and 0
        // stays 0 rather than becoming 360,000.
        SetNumProp(obj, 169, DomainRotation(rotation));
        obj->GetLoc().SetMirrorX(mirror);
        SetBoolProp(obj, 91, f.IsPositive());
        // This is the feature's own index, not the count m, so the object can be traced back to
        // its feature.
        SetSequenceNumber(f.index, obj);
        if (f.name)
            SetUserField(obj, "^NET", f.name);
        if (file && file->IsDrillLayer())
            SetUserField(obj, "^DRILLTOOL", NumberText((int)f.dcode));
        if (viaMark)
            SetNumProp(obj, 65, 1);
    };
    if (g->GetClass() == pxdb::DBC_PRIMITIVE) {
        // The symbol is shared by the features that use it, so name, place and marks go on a copy.
        auto* copy = static_cast<pxdb::CPrimitive*>(pxdb::DbCopyObj(*d, *g));
        if (!copy)
            return;
        char name[1100];
        // Symbol r50 as the twelfth orphan of its layer is named r50_O12. A name too long for the
        // buffer is cut.
        std::snprintf(name, sizeof name, "%s_O%d", Text(g->GetName()), m);
        copy->SetName(StringId(name));
        // Must come before marks(), which writes user properties and would otherwise add them to
        // the list the copy came with.
        copy->SetUserPropList(nullptr);
        copy->SetLayer(layer);
        copy->GetLoc().SetOrigin(at.x, at.y);
        marks(copy);
        orphans->AddChild(copy);
    } else if (g->GetClass() == pxdb::DBC_SHAPE) {
        auto* shape = new pxdb::CShape(g->GetName());
        d->AddObject(shape);
        shape->GetLoc().SetOrigin(at.x, at.y);
        // Marked as a pad's shape.
        pxdb::VARIABLE usage = pxdb::VARIABLE::Int(pxdb::CShape::SU_PAD);
        shape->Do(pxdb::DoAction::Set, pxdb::PropId::Usage, usage);
        marks(shape);
        // Place, rotation and mirror are set on the parent shape alone. The children take the
        // layer, the sequence number and the net.
        for (auto it = static_cast<pxdb::CShape*>(g)->GetFirstChild(); it; ++it) {
            pxdb::CDbObj* child = pxdb::DbCopyObj(*d, **it);
            if (!child)
                continue;
            child->SetLayer(layer);
            if (auto* named = dynamic_cast<pxdb::CNamedEntity*>(child)) {
                named->SetUserPropList(nullptr);
                SetSequenceNumber(f.index, named);
                if (f.name)
                    SetUserField(named, "^NET", f.name);
            }
            shape->AddChild(child);
        }
        orphans->AddChild(shape);
    } else {
        ::LogError("Emitter", __LINE__);
    }
}

// Gathers in one shape per layer file the features that no pass consumed. A file without such
// features still gets its shape, empty; a missing file gets none, but its layer number stays
// reserved.
bool COdbMatrixParser::EmitOrphans(pxdb::CPcbDomain* d, CMatrixStep& step)
{
    for (std::size_t k = 0; k < step.layerFiles.size(); ++k) {
        CLayerFeaturesFile* file = step.layerFiles[k].get();
        if (!file)
            continue;
        const int n = (int)k + 1;
        char name[48];
        std::snprintf(name, sizeof name, "Layer_%d_Orphans", n);
        auto* orphans = new pxdb::CShape(StringId(name));
        orphans->SetLayer(n);
        int m = 0;
        for (int i = 0; i < file->GetFeatureCount(); ++i) {
            CFeature* f = file->GetFeature(i);
            if (!f) {
                ::LogAssume("Emitter", __LINE__);
                continue;
            }
            if (f->flags & kConsumed)
                continue;
            // Counted before the switch, so a feature that is then skipped still uses up its
            // number. The count starts again with each layer.
            ++m;
            switch (f->GetKind()) {
            case FK_PAD: {
                auto* pad = static_cast<CPadFeature*>(f);
                AddOrphanPad(step, orphans, *f, n, m, pad->loc, (int)pad->rotation, pad->mirror != 0,
                             pad->padUsage == 1 || pad->drill == 2);
                break;
            }
            case FK_LINE:
            case FK_ARC: {
                TPt<int> start, end;
                if (f->GetKind() == FK_LINE) {
                    auto* l = static_cast<CLineFeature*>(f);
                    start = l->start;
                    end = l->end;
                    // A line of no length is a single dab of its symbol, so it is placed as a pad
                    // without rotation. An arc with equal ends is not treated this way, as it is a
                    // full circle.
                    if (start == end) {
                        AddOrphanPad(step, orphans, *f, n, m, start, 0, false, false);
                        break;
                    }
                } else {
                    auto* a = static_cast<CArcFeature*>(f);
                    start = a->start;
                    end = a->end;
                }
                pxdb::CNamedEntity* g = f->symbol ? f->symbol->GetEntity() : nullptr;
                // Only a primitive has the width and height a stroke needs. A line or arc drawn
                // with any other symbol is logged and left out.
                if (!g || g->GetClass() != pxdb::DBC_PRIMITIVE) {
                    ::LogAssume("Emitter", __LINE__);
                    break;
                }
                auto* prim = static_cast<pxdb::CPrimitive*>(g);
                int w = prim->GetWidth(), h = prim->GetHeight();
                // One negative size clears both. A negative height would otherwise read as "not
                // given" in LineDrawingContext.
                if (w < 0 || h < 0)
                    w = h = 0;
                pxdb::CContext* ctx = StrokeDrawingContext(*prim, w, h);
                char pname[32];
                std::snprintf(pname, sizeof pname, "Orphan_%d", m);
                auto* poly = new pxdb::CPolygon(StringId(pname));
                d->AddObject(poly);
                poly->SetLayer(n);
                SetObjProp(poly, 213, ctx);
                SetBoolProp(poly, 91, f->IsPositive());
                SetSequenceNumber(f->index, poly);
                if (f->name)
                    SetUserField(poly, "^NET", f->name);
                // A stroked path, not an area.
                SetBoolProp(poly, 84, false);
                // A line takes two corners. An arc takes three: start, centre (marked as arc, with
                // the direction) and end. An arc from (100, 0) about (0, 0) to (0, 100) is stored
                // as those points in the order (100, 0), (0, 0), (0, 100).
                auto corner = [&](const TPt<int>& p, bool arc, bool cw) {
                    auto* c = new pxdb::CPolyCrn(p, arc, cw);
                    d->AddObject(c);
                    poly->AddCorner(c);
                };
                if (f->GetKind() == FK_LINE) {
                    corner(start, false, false);
                    corner(end, false, false);
                } else {
                    auto* a = static_cast<CArcFeature*>(f);
                    // Marks the path as closed only when the arc comes back to its start.
                    SetBoolProp(poly, 83, start == end);
                    corner(start, false, false);
                    corner(a->center, true, a->cw != 0);
                    corner(end, false, false);
                }
                if (file->IsDrillLayer()) {
                    SetUserField(poly, "^DRILLTOOL", NumberText((int)f->dcode));
                    // A straight cut of a drill layer is a slot, drilled with that tool.
                    if (!file->IsRoutLayer() && f->GetKind() == FK_LINE)
                        SetUserField(poly, "^SLOT", NumberText((int)f->dcode));
                }
                orphans->AddChild(poly);
                break;
            }
            case FK_SURFACE: {
                auto* s = static_cast<CSurfaceFeature*>(f);
                // One context serves all polygons of the surface, since they share its symbol.
                pxdb::CContext* ctx = SurfaceDrawingContext(*f);
                for (pxdb::CPolygon* src : s->polygons) {
                    // The feature keeps its polygons; the domain gets copies that can take this
                    // layer, context and net.
                    auto* copy = static_cast<pxdb::CPolygon*>(pxdb::DbCopyObj(*d, *src));
                    if (!copy)
                        continue;
                    copy->SetUserPropList(nullptr);
                    if (f->name)
                        SetUserField(copy, "^NET", f->name);
                    copy->SetLayer(n);
                    SetObjProp(copy, 213, ctx);
                    SetBoolProp(copy, 84, true);
                    // The polarity comes from the feature and replaces whatever the copied polygon
                    // carried.
                    copy->SetPositive(f->IsPositive());
                    SetSequenceNumber(f->index, copy);
                    orphans->AddChild(copy);
                }
                break;
            }
            case FK_TEXT: {
                auto* t = static_cast<CTextFeature*>(f);
                auto* text = new pxdb::CText(t->text);
                d->AddObject(text);
                text->SetLayer(n);
                text->GetLoc().SetOrigin(t->loc.x, t->loc.y);
                SetTextSizes(*text, *t);
                // Texts follow the same rotation and mirror rules as pads, but they take no net or
                // drill tool property.
                SetNumProp(text, 169, DomainRotation((int)t->rotation));
                text->GetLoc().SetMirrorX(t->mirror != 0);
                SetBoolProp(text, 91, f->IsPositive());
                SetSequenceNumber(f->index, text);
                orphans->AddChild(text);
                break;
            }
            default:
                ::LogError("Emitter", __LINE__);
                break;
            }
        }
        // The features stay with their file until the step goes: the EDA data names them by
        // position, and what the step read can still be looked at.
        d->AddObject(orphans);
    }
    return true;
}

}  // namespace quenby
