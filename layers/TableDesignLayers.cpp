// The layer table's answers to the questions items, their stores and the browser ask of the
// design that holds them.
#include "apertures/ApertureList.h"
#include "geom/Polygon.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"

namespace {

// Model reads these layer flags by its own names.
static_assert(unsigned{DESIGN_LAYER_SHADOW} == unsigned{LF_REDLINE} &&
              unsigned{DESIGN_LAYER_WORK} == unsigned{LF_COUNT_ALWAYS} &&
              unsigned{DESIGN_LAYER_CLEAR_ITEMS} == unsigned{LF_CLEAR_ITEMS});

// Passes each question on to the layer table or layer concerned. A null owner stands for the
// current design, and a null layer gets a neutral answer such as 0, null or false. The class holds
// no data, so one object can serve several designs.
class CTableDesignLayers : public IDesignLayers {
public:
    CLayerTable* CurrentDesign() override { return GetLayerTable(); }
    CLayer* GetLayer(CLayerTable* owner, int n, bool shadow) override
    {
        CLayerTable* t = owner ? owner : GetLayerTable();
        // Two ranges are accepted: numbers the table calls valid, and the extra slots directly
        // after its count. With 10 layers and 2 extra slots, 10 and 11 pass the second test, while
        // 12 must pass the first or gives null.
        CLayer* l = t->IsValidLayer(n, true) || (n >= t->GetCount() && n < t->GetCount() + t->CountExtraSlots())
            ? t->GetLayer(n)
            : nullptr;
        // With shadow set, the answer is the redline layer belonging to the one found, not that
        // layer itself.
        return (l && shadow) ? l->GetRedlineLayer() : l;
    }
    CItemStore* GetStore(CLayer* layer) override { return layer ? layer->GetStore() : nullptr; }
    int GetLayerNumber(CLayer* layer) override { return layer ? layer->number : 0; }
    CLayerTable* GetLayerOwner(CLayer* layer) override { return layer ? layer->GetOwner() : nullptr; }
    CApertureList* GetApertureList(CLayerTable* owner) override
    {
        return (owner ? owner : GetLayerTable())->GetApertureList();
    }
    std::vector<CLayer*> GetLayers(CLayerTable* owner) override
    {
        // The list holds plain pointers to the table's layers, taken at the time of the call; it
        // does not follow later additions or removals.
        std::vector<CLayer*> out;
        CLayerIterator it(owner ? owner : GetLayerTable(), true);
        for (CLayer* l = it.Current(); l; l = it.Advance())
            out.push_back(l);
        return out;
    }
    int GetLayerCount(CLayerTable* owner) override { return (owner ? owner : GetLayerTable())->GetCount(); }
    bool IsValidLayer(CLayerTable* owner, int n, bool work) override
    {
        return (owner ? owner : GetLayerTable())->IsValidLayer(n, work);
    }
    unsigned GetLayerFlags(CLayer* layer) override { return layer ? layer->flags : 0; }
    CLayer* GetShadowLayer(CLayer* layer) override { return layer ? layer->GetRedlineLayer() : nullptr; }
    // No layer counts as empty, unlike the other yes-or-no questions here, which answer false for
    // null.
    bool IsLayerEmpty(CLayer* layer) override { return !layer || layer->IsEmpty(true); }
    bool IsExternalNetLayer(CLayer* layer) override { return layer && layer->Type == LT_EXTERNAL_NET; }
    bool LayerMatchesFilter(CLayer* layer, unsigned mask) override { return layer && layer->MatchesFilter(mask); }
    bool IsLayerVisible(CLayer* layer) override { return layer && layer->Visibility != 0; }
    CLayer* GetTopLayer(CLayerTable* owner) override { return (owner ? owner : GetLayerTable())->GetTopLayer(); }
    CLayer* GetBottomLayer(CLayerTable* owner) override { return (owner ? owner : GetLayerTable())->GetBottomLayer(); }
    int GetLayerColour(CLayer* layer, bool draw) override
    {
        // One layer has two colours: draw picks the one for drawn items, otherwise the one for
        // flashes is given.
        return layer ? static_cast<int>(draw ? layer->DrawColor : layer->FlashColor) : 0;
    }
    TRct<int> GetLayerExtents(CLayer* layer, bool recompute) override
    {
        return layer ? layer->GetExtents(recompute) : TRct<int>::Empty();
    }
    TRct<int> GetDesignExtents(CLayerTable* owner) override
    {
        CLayerTable* t = owner ? owner : GetLayerTable();
        // Does not ask for a recompute; GetLayerExtents leaves that choice to its caller.
        return t->GetExtents(false);
    }
    std::unique_ptr<CPolygon> GetBorderOutline(const CLayerTable* owner, bool centreline) override
    {
        // The outline comes as a raw pointer and is owned from here on, so the caller of this
        // method frees it by dropping the result.
        return std::unique_ptr<CPolygon>(GetBoardOutline(owner ? owner : GetLayerTable(), centreline));
    }
    uint32_t GetLayerId(CLayer* layer) override { return layer ? layer->ID : 0; }
    int GetLayerType(CLayer* layer) override { return layer ? layer->Type : LT_UNDEFINED; }
    const char* GetLayerTypeName(int type) override { return LayerTypeName(type); }
    int ParseLayerTypeName(std::string_view name) override { return ParseLayerType(name); }
    void RefreshGrid(CLayer* layer) override
    {
        if (layer)
            layer->RefreshGrid();
    }
    void CellMasksOfRect(CLayer* layer, const TRct<int>& r, uint32_t masks[2]) override
    {
        // Without a layer all 64 bits are set, so a test of this mask against any non-empty cell
        // mask finds a match and nothing is ruled out. The point and polygon forms below keep the
        // same rule.
        Split(layer ? layer->GetCellMask(r) : ~uint64_t(0), masks);
    }
    void CellMasksOfPoint(CLayer* layer, const TPt<int>& p, uint32_t masks[2]) override
    {
        Split(layer ? layer->GetCellMask(p) : ~uint64_t(0), masks);
    }
    void CellMasksOfPoly(CLayer* layer, const std::vector<TPt<int>>& poly, uint32_t masks[2]) override
    {
        // The layer takes its own polygon type, so the points are copied over in their order
        // first.
        TPoly<int> p;
        for (const auto& pt : poly)
            p.Add(pt);
        Split(layer ? layer->GetCellMask(p) : ~uint64_t(0), masks);
    }
    bool AddItemToLayer(CLayer* layer, CDbItem& item) override
    {
        // A null layer gives false before anything is added, so a caller can't tell it from an add
        // that failed.
        return layer && layer->AddItem(&item, SLOT_INDEXED, true, false);
    }
    bool UpdateLayerItem(CLayer* layer, CDbItem* item, CDbItem& changed) override
    {
        return layer && layer->UpdateItem(item, &changed, true, false, false);
    }
    bool HasNCToolTable(CLayer* layer) override { return layer && layer->GetToolTableEntry(); }
    void AddLayerToolHits(CLayer* layer, int kind) override
    {
        if (layer)
            layer->CountToolHits(kind, false);
    }
    int GetHighestTool(CLayerTable* owner) override { return (owner ? owner : GetLayerTable())->GetMaxToolNumber(); }
    bool ToolExists(CLayerTable* owner, int tool) override
    {
        return (owner ? owner : GetLayerTable())->AnyTableHasTool(tool);
    }

private:
    // The low half goes to masks[0] and the high half to masks[1]: 0x0000000500000003 gives 3 and
    // 5. Masks can be compared only word by word in this order, so all three forms go through
    // here.
    static void Split(uint64_t m, uint32_t masks[2])
    {
        masks[0] = static_cast<uint32_t>(m);
        masks[1] = static_cast<uint32_t>(m >> 32);
    }
};

}  // namespace

// The object is made on the first call, and later calls return the same one, so the reference may
// be kept.
IDesignLayers& LayerTableDesignLayers()
{
    // Never destroyed: items may still ask while the process ends.
    static CTableDesignLayers* const answers = new CTableDesignLayers;
    return *answers;
}
