/*
 * Writes one step of the document, from its profile and pad stacks to its layer features, and
 * decides which layers take part. WriteStep sets the context up for the step first, because the
 * later writers read the selected design, the block chain and the set of feature layers from it.
 * The layers' scratch field carries the profile mark: MarkProfileLayer sets it, and WriteProfile
 * and IsProfileLayer read it. A step that comes from a panel block has its layer numbers mapped
 * outwards through the chain of blocks around it. The same mapping tells whether a block needs a
 * step of its own or repeats one already listed.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <cctype>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "core/Transform.h"
#include "fab/PolygonNesting.h"
#include "geom/Polygon.h"
#include "io/export/StepName.h"
#include "io/ipc2581/write/Ipc2581Geometry.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/ScratchLayer.h"
#include "model/DesignExtents.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "panel/RegPatterns.h"
#include "pxdb/Bom.h"
#include "model/UserProp.h"

namespace {

// The union of the live items' extents of every layer, measured afresh (the layers' own
// extents may be out of date) without storing them in the design.
TRct<int> ItemExtents(const CLayerTable& design)
{
    TRct<int> r = TRct<int>::Empty();
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!layer || !layer->HasStorage())
            continue;
        for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i)
            if (const CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
                UnionExtents(r, s->item->GetExtents());
    }
    return r;
}

// The sizes are compared first because the three-iterator std::equal would read past a shorter b.
// The casts are needed since tolower is undefined for negative char values.
bool NoCaseEqualText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The panel layer number the block's layer map puts the image layer under; -1 for none.
int MapImageLayer(const CPanelBlock* block, int imageLayer)
{
    const CImageLyr* image = block ? block->GetImage().LayerMap.FindByNumber(imageLayer) : nullptr;
    if (!image || image->panelLayerId == CImageLyr::kUnmapped || !block->GetOwner())
        return -1;
    const CLayer* panelLayer = block->GetOwner()->FindLayerById(static_cast<uint32_t>(image->panelLayerId));
    return panelLayer ? panelLayer->GetNumber() : -1;
}

// The number through the blocks, innermost first; -1 as soon as one lacks it.
int MapThrough(int number, const std::vector<CPanelBlock*>& innermostFirst)
{
    // An empty chain returns the number unchanged, so a layer of a step without a block maps to
    // itself.
    for (const CPanelBlock* b : innermostFirst) {
        if (number < 0)
            return -1;
        number = MapImageLayer(b, number);
    }
    return number;
}

// The side matters only for the copper codes (14, 19, 39, 40, 45), where side 1 or 2 means outer
// copper. A code without a case falls into the other miscellaneous section.
int SectionOfFunction(int function, int side)
{
    switch (function) {
    case 1: case 2: case 3: case 8: case 9: case 11: case 12: case 13: case 25: case 26: case 28:
        return SECTION_MISCELLANEOUS_FAB_LAYERS;
    case 4: case 5: case 6: case 7:
        return SECTION_DIELECTRIC_LAYERS;
    case 10: case 18:
        return SECTION_SOLDER_PASTE_LAYERS;
    case 14: case 19: case 39: case 40: case 45:
        return side == 1 || side == 2 ? SECTION_OUTER_COPPER_LAYERS : SECTION_INNER_COPPER_LAYERS;
    case 15: case 20: case 21:
        return SECTION_DRILLING_AND_ROUTING_LAYERS;
    case 17: case 41:
        return SECTION_SILKSCREEN_LAYERS;
    case 22:
        return SECTION_SOLDER_MASK_LAYERS;
    case 16: case 24: case 27: case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
    case 38: case 42: case 43: case 44:
        return SECTION_DOCUMENTATION_LAYERS;
    default:
        return SECTION_OTHER_MISCELLANEOUS_LAYERS;
    }
}

// The chain of panel blocks from the step's own block outwards.
std::vector<CPanelBlock*> StepBlockChain(const CIpc2581Context& cx, CPanelBlock* block)
{
    std::vector<CPanelBlock*> chain;
    for (CPanelBlock* b = block; b && chain.size() <= cx.steps.size();) {
        chain.push_back(b);
        CPanelBlock* outer = nullptr;
        for (const CIpc2581Step& s : cx.steps)
            if (s.block && s.design == b->GetOwner())
                outer = s.block;
        b = outer;
    }
    return chain;
}

// The fallback when no usable profile was found: logs a warning and writes the bounding box of the
// live items instead, so that the Profile element still gets a polygon.
void WriteExtentsProfile(CIpc2581Context& cx, const CLayerTable& design)
{
    char line[600];
    // The precision of 500 keeps a long step name from cutting off the rest of the message in the
    // 600-byte buffer.
    std::snprintf(line, sizeof line,
                  "Invalid border layer for image \"%.500s\". The exported profile will be the extents of the image.",
                  cx.topStepName.c_str());
    AddLogLine(line, LOG_WARNING);
    TRct<int> r = ItemExtents(design);
    // A design without live items gets a box of zero size at the origin rather than the inverted
    // limits of an empty rectangle.
    if (r.IsEmpty())
        r = TRct<int>(0, 0, 0, 0);
    CPolygon box;
    box.AddCrn(CPolyCrn(r.x1, r.y1, false, false));
    box.AddCrn(CPolyCrn(r.x1, r.y2, false, false));
    box.AddCrn(CPolyCrn(r.x2, r.y2, false, false));
    box.AddCrn(CPolyCrn(r.x2, r.y1, false, false));
    // The first corner is repeated to close the outline.
    box.AddCrn(CPolyCrn(r.x1, r.y1, false, false));
    WritePolygon(cx, box, false, true, 0, 0, false);
}

// Uses the first layer with a nonzero scratch mark, so MarkProfileLayer must have run for this
// design. The polygons are nested on a scratch copy, then each outline is followed by its voids.
// If nothing could be written, whether for lack of a marked layer, of polygons or of suitable
// outlines, the extents take their place.
void WriteProfile(CIpc2581Context& cx)
{
    if (!cx.options.Has(SECTION_PROFILE))
        return;
    const CLayerTable& design = *cx.Design();
    cx.Begin("Profile");
    CLayer* profile = nullptr;
    for (int n = 0; n < design.GetCount() && !profile; ++n)
        if (CLayer* l = design.GetLayer(n); l && l->scratch != 0)
            profile = l;
    bool written = false;
    if (profile && !profile->IsEmpty(true)) {
        // Nesting rearranges the polygons of the layer it works on, so it gets copies and the
        // design's own layer keeps its items as they are.
        CScratchLayer scratch(&design);
        if (!scratch)
            throw CMallocException();
        ForEachLiveItem(*profile, [&](CDbItem& item) {
            if (item.GetType() != ITEM_POLY)
                return;
            // The layer stores a copy of what it is given.
            std::unique_ptr<CDbItem> copy(item.Clone());
            copy->ClearFlag(0x4000);
            scratch->AddItem(copy.get(), 0, false, false);
        });
        if (scratch->CountItems(true, ITEM_LIST_END) > 0)
            NestLayerPolygons(scratch.get());
        ForEachLiveItem(*scratch, [&](CDbItem& item) {
            if (item.GetType() != ITEM_POLY)
                return;
            const auto& poly = static_cast<const CDbPoly&>(item);
            const CPolygon* outline = poly.GetOutline();
            // Only outlines with POLY_RASTER set count as profile; others are passed over and
            // leave written false.
            if (!outline || (outline->GetFlags() & POLY_RASTER) == 0)
                return;
            WritePolygon(cx, *outline, false, true, 0, 0, false);
            if (const auto* voids = poly.GetVoids())
                for (const auto& v : *voids)
                    WritePolygonIfAny(cx, v.get(), false, true, 0, 0, true);
            written = true;
        });
        if (written)
            profile->scratch = 1;
    }
    if (!written)
        WriteExtentsProfile(cx, design);
    cx.End();
}

// The first step reference of the design's BOM, "" for none.
std::string BomStepOf(const CLayerTable* design)
{
    pxdb::CBom* bom = design ? design->GetBom() : nullptr;
    if (!bom)
        return {};
    TIter<STRID> it = bom->GetFirstStepRef();
    return it.IsValid() ? StridText(*it) : std::string();
}

// Writes one StepRepeat for each regular pattern of panel blocks, so a grid of 3 by 2 boards
// becomes one element with nx 3 and ny 2 instead of six placements.
void WriteStepRepeats(CIpc2581Context& cx, const CLayerTable& design)
{
    if (!design.ContainsPanelBlocks())
        return;
    std::vector<CRegPattern> patterns;
    if (!FindRegPatterns(&design, patterns))
        return;
    for (const CRegPattern& p : patterns) {
        if (!p.block)
            continue;
        std::string stepRef = MakeStepName(p.block->GetName(), true);
        // The reference has to match the name of the step it points to, and a step reference in
        // the image design's BOM takes precedence over the block's name.
        if (std::string bom = BomStepOf(p.block->GetImageDesign()); !bom.empty())
            stepRef = bom;
        CTransform placed = p.transform;
        // A flipped layer map toggles the mirroring for the position only; the angle and mirror
        // attributes below come from the pattern's own transform.
        if (p.block->GetImage().LayerMap.IsFlipped())
            placed.SetMirrorX(!placed.GetMirrorX());
        const TPt<int> at = placed.Apply(TPt<int>(0, 0));
        char angle[32];
        // The transform holds thousandths of a degree: 90000 is written as "90.00".
        std::snprintf(angle, sizeof angle, "%.2lf", p.transform.GetAngle() / 1000.0);
        cx.Empty("StepRepeat", {CIpc2581Context::Attr("stepRef", stepRef), cx.LengthAttr("x", at.x),
                                cx.LengthAttr("y", at.y), CIpc2581Context::Attr("nx", p.countX),
                                CIpc2581Context::Attr("ny", p.countY), cx.LengthAttr("dx", p.pitchX),
                                cx.LengthAttr("dy", p.pitchY), CIpc2581Context::Attr("angle", angle),
                                CIpc2581Context::Attr("mirror", p.transform.IsMirrored() ? "true" : "false")});
    }
}

}  // namespace

// The order of the set-up matters: the block chain must be in the context before layers are
// mapped, the step must be selected before the design is fetched, and the feature layers must be
// settled before the sections below are written.
void WriteStep(CIpc2581Context& cx, std::size_t index)
{
    // A copy, so the values stay valid whatever the calls below do to the step list.
    const CIpc2581Step step = cx.steps[index];
    cx.blockStack = StepBlockChain(cx, step.block);
    cx.Begin("Step", {CIpc2581Context::Attr("name", step.name)});
    cx.topStepName = step.name;
    cx.SelectStep(index);
    const CLayerTable& design = *cx.Design();
    // Set again for each step from its own design: nets are written only when the design has a
    // netlist and it is up to date.
    cx.writeNets = design.netlistFlag != 0 && design.netsOutOfDate == 0;
    cx.WriteNonstandardAttributes(CIpc2581Context::DesignProperties(&design));
    cx.Empty("Datum", {CIpc2581Context::Attr("x", "0.0"), CIpc2581Context::Attr("y", "0.0")});
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l)
            continue;
        bool exported;
        // Three cases: a step without a block exports by type and section alone; in a block step
        // the profile layer is ruled out before any mapping; its other layers must also map to a
        // valid layer number through the chain.
        if (!step.block)
            exported = IsLayerExported(cx, l);
        else if (IsProfileLayer(l))
            exported = false;
        else
            exported = design.IsValidLayer(MappedLayerNumber(cx, l), false) && IsLayerExported(cx, l);
        if (exported)
            cx.featureLayers.insert(l);
        else
            cx.featureLayers.erase(l);
    }
    WriteProfile(cx);
    WritePadStackDefs(cx);
    WriteStepRepeats(cx, design);
    WriteAssembly(cx);
    const int mode = cx.options.functionMode;
    // In fabrication mode the net group needs a function level above 1, so level 1 goes without
    // it.
    if (mode == IPC2581_MODE_FULL || mode == IPC2581_MODE_USERDEF ||
        (mode == IPC2581_MODE_FABRICATION && cx.options.functionLevel > 1))
        WritePhyNetGroup(cx);
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || !cx.IsLayerFlagged(l))
            continue;
        // Checked before each layer, so a user abort needn't wait for the whole step.
        CheckAbort(true);
        WriteLayerFeatures(cx, l);
    }
    cx.End();
}

// Clears the mark on all layers first, as an old one would make WriteProfile pick the wrong layer,
// then marks the first border layer that has items and the expected name. The name depends on the
// design: "PanelProfile" if it contains panel blocks, otherwise "BoardProfile". If none fits, no
// layer is marked and WriteProfile falls back to the extents.
void MarkProfileLayer(CIpc2581Context& cx)
{
    const CLayerTable* design = cx.Design();
    for (int n = 0; n < design->GetCount(); ++n)
        if (CLayer* l = design->GetLayer(n))
            l->scratch = 0;
    const char* name = design->ContainsPanelBlocks() ? "PanelProfile" : "BoardProfile";
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* l = design->GetLayer(n);
        if (l && l->Type == LT_BORDER && !l->IsEmpty(false) && NoCaseEqualText(l->LyrName, name)) {
            l->scratch = 1;
            return;
        }
    }
}

// Returns the lowest free name: with NS0 and NS2 taken it gives NS1. The loop ends because the
// step list is finite.
std::string NextNamespace(const CIpc2581Context& cx)
{
    for (int n = 0;; ++n) {
        std::string ns = "NS" + std::to_string(n);
        if (std::none_of(cx.steps.begin(), cx.steps.end(), [&](const CIpc2581Step& s) { return s.nameSpace == ns; }))
            return ns;
    }
}

// A block repeats a listed step when the names agree and each layer of its image, profile layers
// aside, reaches the same outermost layer number by both ways. If layer 2 ends up on panel layer 5
// in one place and on 7 in another, the block needs a second step. The walk comes outermost first
// and is reversed for MapThrough.
bool IsRepeatedPanelStep(const CIpc2581Context& cx, const std::vector<CPanelBlock*>& walk, CPanelBlock* block)
{
    const std::string name = block->GetName();
    const CLayerTable* image = block->GetImageDesign();
    const std::vector<CPanelBlock*> innermostFirst(walk.rbegin(), walk.rend());
    for (const CIpc2581Step& step : cx.steps) {
        if (!step.block || step.block->GetName() != name)
            continue;
        // The chain of the step already listed: its block, then the blocks leading to it.
        std::vector<CPanelBlock*> chain;
        for (CPanelBlock* b = step.block; b;) {
            chain.push_back(b);
            const CLayerTable* owner = b->GetOwner();
            CPanelBlock* outer = nullptr;
            for (const CIpc2581Step& s : cx.steps)
                if (s.design == owner && s.block)
                    outer = s.block;
            b = outer;
        }
        bool same = true;
        // Without an image design there is nothing to compare and the equal name alone decides.
        for (int n = 0; image && n < image->GetCount() && same; ++n) {
            const CLayer* l = image->GetLayer(n);
            if (!l || IsProfileLayer(l))
                continue;
            same = MapThrough(n, innermostFirst) == MapThrough(n, chain);
        }
        if (same)
            return true;
    }
    return false;
}

// True for a marked border layer, and also for an empty one that bears either profile name, so
// that no empty profile layer is exported as features. An unmarked one with items is treated like
// any other layer.
bool IsProfileLayer(const CLayer* layer)
{
    if (!layer || layer->Type != LT_BORDER)
        return false;
    if (layer->scratch != 0)
        return true;
    const std::string& name = layer->LyrName;
    return layer->CountItems(true, ITEM_LIST_END) == 0 && (NoCaseEqualText(name, "PanelProfile") || NoCaseEqualText(name, "BoardProfile"));
}

// The layer's type decides where it can; only types without a case of their own are sorted by
// function through SectionOfFunction. Plane layers go to outer or inner copper by their side, and
// external net layers are never exported.
bool IsLayerExported(const CIpc2581Context& cx, const CLayer* layer)
{
    if (!layer || layer->IsUnused() || IsProfileLayer(layer))
        return false;
    const bool outer = layer->Side == 1 || layer->Side == 2;
    switch (layer->Type) {
    case LT_TOP:
    case LT_BOTTOM:
        return cx.options.Has(SECTION_OUTER_COPPER_LAYERS);
    case LT_INNER:
        return cx.options.Has(SECTION_INNER_COPPER_LAYERS);
    case LT_PLANE_NEG:
    case LT_PLANE_POS:
        return cx.options.Has(outer ? SECTION_OUTER_COPPER_LAYERS : SECTION_INNER_COPPER_LAYERS);
    case LT_SILK_TOP:
    case LT_SILK_BOT:
        return cx.options.Has(SECTION_SILKSCREEN_LAYERS);
    case LT_MASK_TOP:
    case LT_MASK_BOT:
        return cx.options.Has(SECTION_SOLDER_MASK_LAYERS);
    case LT_PASTE_TOP:
    case LT_PASTE_BOT:
        return cx.options.Has(SECTION_SOLDER_PASTE_LAYERS);
    case LT_NC:
    case LT_VSCORE:
        return cx.options.Has(SECTION_DRILLING_AND_ROUTING_LAYERS);
    case LT_DRAWING:
        return cx.options.Has(SECTION_DOCUMENTATION_LAYERS);
    case LT_EXTERNAL_NET:
        return false;
    default:
        return cx.options.Has(SectionOfFunction(layer->Function, layer->Side));
    }
}

// Relies on blockStack belonging to the current step, as WriteStep sets it. Gives -1 for a null
// layer or as soon as one block on the way doesn't map it.
int MappedLayerNumber(const CIpc2581Context& cx, const CLayer* layer)
{
    return layer ? MapThrough(layer->GetNumber(), cx.blockStack) : -1;
}

std::string DesignBomName(const CLayerTable& design)
{
    const CPropertyList* props = CIpc2581Context::DesignProperties(&design);
    const CUserProp* p = props ? props->Find(StringId("Bom_name")) : nullptr;
    // A property of another kind is treated like a missing one and gives "".
    return p && p->GetKind() == UPK_STRING ? StridText(p->GetString()) : std::string();
}
