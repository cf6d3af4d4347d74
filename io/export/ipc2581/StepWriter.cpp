/*
 * Decides which layers and panel steps take part in the export and how layer numbers translate
 * from a nested design to the outermost one. MarkProfileLayer has to run on a design before the
 * profile and export tests are asked about its layers, because they read the scratch mark it
 * leaves. Layer numbers travel through a chain of panel blocks, each of which maps an image layer
 * to a layer of the design that owns the block. The same mapping tells whether a panel step
 * already listed can stand for another block of the same name.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "io/export/ipc2581/Ipc2581Sections.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PanelBlock.h"
#include "model/UserProp.h"

namespace {

bool NoCaseEqualText(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts to unsigned char keep tolower from being given a negative value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The panel layer number the block's layer map puts the image layer under; -1 for none.
int MapImageLayer(const CPanelBlock* block, int imageLayer)
{
    const CImageLyr* image = block ? block->GetImage().LayerMap.FindByNumber(imageLayer) : nullptr;
    // The map stores a layer id, not a number, so the owner design is needed to find the layer and
    // ask for its present number.
    if (!image || image->panelLayerId == CImageLyr::kUnmapped || !block->GetOwner())
        return -1;
    const CLayer* panelLayer = block->GetOwner()->FindLayerById(static_cast<uint32_t>(image->panelLayerId));
    return panelLayer ? panelLayer->GetNumber() : -1;
}

// The number through the blocks, innermost first; -1 as soon as one lacks it.
int MapThrough(int number, const std::vector<CPanelBlock*>& innermostFirst)
{
    // The order matters, since each result is the input of the next block: if the inner block puts
    // 3 under 5 and the outer one puts 5 under 2, layer 3 gives 2. An empty list returns the
    // number unchanged.
    for (const CPanelBlock* b : innermostFirst) {
        if (number < 0)
            return -1;
        number = MapImageLayer(b, number);
    }
    return number;
}

// Only the copper functions look at the side: side 1 or 2 makes them outer copper, any other value
// inner copper. Functions not listed fall to the other miscellaneous section.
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

}  // namespace

void MarkProfileLayer(CIpc2581Context& cx)
{
    // All marks are cleared before the search, so a design ends with at most one marked layer and
    // a mark from an earlier run cannot survive.
    CLayerTable* design = cx.Design();
    for (int n = 0; n < design->GetCount(); ++n)
        if (CLayer* l = design->GetLayer(n))
            l->scratch = 0;
    const char* name = design->ContainsPanelBlocks() ? "PanelProfile" : "BoardProfile";
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* l = design->GetLayer(n);
        if (l && l->Type == LT_BORDER && !l->IsEmpty(false) && NoCaseEqualText(l->GetName() ? l->GetName() : "", name)) {
            l->scratch = 1;
            return;
        }
    }
}

std::string NextNamespace(const CIpc2581Context& cx)
{
    for (int n = 0;; ++n) {
        std::string ns = "NS" + std::to_string(n);
        // With NS0 and NS2 taken the result is NS1: gaps are filled first. The list is finite, so
        // the loop ends.
        if (std::none_of(cx.steps.begin(), cx.steps.end(), [&](const CIpc2581Step& s) { return s.nameSpace == ns; }))
            return ns;
    }
}

bool IsRepeatedPanelStep(const CIpc2581Context& cx, const std::vector<CPanelBlock*>& walk, CPanelBlock* block)
{
    const std::string name = block->GetName();
    CLayerTable* image = block->GetImageDesign();
    const std::vector<CPanelBlock*> innermostFirst(walk.rbegin(), walk.rend());
    for (const CIpc2581Step& step : cx.steps) {
        if (!step.block || step.block->GetName() != name)
            continue;
        // The chain of the step already listed: its block, then the blocks leading to it.
        std::vector<CPanelBlock*> chain;
        // Each round looks for the step whose design owns the block and goes on with that step's
        // block. The chain ends at a design that no listed step with a block has. When several
        // steps share the design, the last one in the list is used.
        for (CPanelBlock* b = step.block; b;) {
            chain.push_back(b);
            CLayerTable* owner = b->GetOwner();
            CPanelBlock* outer = nullptr;
            for (const CIpc2581Step& s : cx.steps)
                if (s.design == owner && s.block)
                    outer = s.block;
            b = outer;
        }
        bool same = true;
        // Without an image design there is nothing to compare, and the equal name alone makes the
        // step a repeat. Two layers that are both unmapped give -1 on each side and count as
        // equal. Profile layers are left out of the comparison.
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

bool IsProfileLayer(const CLayer* layer)
{
    if (!layer || layer->Type != LT_BORDER)
        return false;
    if (layer->scratch != 0)
        return true;
    const char* name = layer->GetName() ? layer->GetName() : "";
    // An unmarked border layer counts only when it has one of the two names and no items. A
    // second, filled layer of that name is therefore treated as an ordinary layer.
    return layer->CountItems(true, -1) == 0 && (NoCaseEqualText(name, "PanelProfile") || NoCaseEqualText(name, "BoardProfile"));
}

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
        // Planes have no type of their own for outer and inner, so the side decides which copper
        // option applies.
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
        // Types not handled above are sorted by their function code.
        return cx.options.Has(SectionOfFunction(layer->Function, layer->Side));
    }
}

int MappedLayerNumber(const CIpc2581Context& cx, const CLayer* layer)
{
    // The stack is passed on as it stands, so it is read innermost block first.
    return layer ? MapThrough(layer->GetNumber(), cx.blockStack) : -1;
}

std::string DesignBomName(const CLayerTable& design)
{
    // Only the design's own list is searched; the session's list is not consulted.
    const CPropertyList* props = design.GetPropertyList();
    const CUserProp* p = props ? props->Find(StringId("Bom_name")) : nullptr;
    return p && p->GetKind() == UPK_STRING ? StridText(p->GetString()) : std::string();
}
