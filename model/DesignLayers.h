// What items, their stores and the browser ask of the design that holds them: its layers, their
// stores, grids, flags and extents, its tools and aperture list, and the layer's own add and update
// operations. The layer table answers (layers/); the program's composition root installs it. A
// null owner means the current design.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CItemStore;
class CApertureList;
class CDbItem;
class CPolygon;

// Layer flags that the items and the browser read.
enum : unsigned {
    DESIGN_LAYER_SHADOW = 0x8,
    DESIGN_LAYER_WORK = 0x20,
    DESIGN_LAYER_CLEAR_ITEMS = 0x40,  // the layer's clear items cut the items before them
};

class IDesignLayers {
public:
    virtual ~IDesignLayers();

    virtual CLayerTable* CurrentDesign() = 0;
    // The layer record of a number (with shadow, its shadow layer); null when none.
    virtual CLayer* GetLayer(CLayerTable* owner, int layerNumber, bool shadow) = 0;
    virtual CItemStore* GetStore(CLayer* layer) = 0;
    virtual int GetLayerNumber(CLayer* layer) = 0;
    virtual CLayerTable* GetLayerOwner(CLayer* layer) = 0;
    virtual CApertureList* GetApertureList(CLayerTable* owner) = 0;
    // Layers of a design in table order, the work layer last (when it has one).
    virtual std::vector<CLayer*> GetLayers(CLayerTable* owner) = 0;
    virtual int GetLayerCount(CLayerTable* owner) = 0;
    virtual bool IsValidLayer(CLayerTable* owner, int layerNumber, bool workLayer) = 0;
    virtual unsigned GetLayerFlags(CLayer* layer) = 0;
    virtual CLayer* GetShadowLayer(CLayer* layer) = 0;
    virtual bool IsLayerEmpty(CLayer* layer) = 0;
    virtual bool IsExternalNetLayer(CLayer* layer) = 0;
    virtual bool LayerMatchesFilter(CLayer* layer, unsigned filterMask) = 0;
    virtual bool IsLayerVisible(CLayer* layer) = 0;
    virtual CLayer* GetTopLayer(CLayerTable* owner) = 0;
    virtual CLayer* GetBottomLayer(CLayerTable* owner) = 0;
    virtual int GetLayerColour(CLayer* layer, bool drawColour) = 0;
    virtual TRct<int> GetLayerExtents(CLayer* layer, bool recompute) = 0;
    // The extents of all the design's layers as they stand.
    virtual TRct<int> GetDesignExtents(CLayerTable* owner) = 0;
    // The outline of the design's border layer (centreline set: without the line width); null
    // when the design has no border layer or its items close no outline.
    virtual std::unique_ptr<CPolygon> GetBorderOutline(const CLayerTable* owner, bool centreline) = 0;
    // The layer's unique id (0 for none) and type; a layer type's display name and the type a
    // name stands for (panel images map layers by id and write their types by name).
    virtual uint32_t GetLayerId(CLayer* layer) = 0;
    virtual int GetLayerType(CLayer* layer) = 0;
    virtual const char* GetLayerTypeName(int type) = 0;
    virtual int ParseLayerTypeName(std::string_view name) = 0;
    // Brings the 8 x 8 cell grid up to date and computes the search masks of an area.
    virtual void RefreshGrid(CLayer* layer) = 0;
    virtual void CellMasksOfRect(CLayer* layer, const TRct<int>& r, uint32_t masks[2]) = 0;
    virtual void CellMasksOfPoint(CLayer* layer, const TPt<int>& p, uint32_t masks[2]) = 0;
    virtual void CellMasksOfPoly(CLayer* layer, const std::vector<TPt<int>>& poly, uint32_t masks[2]) = 0;
    // NC tools of the design's tool tables.
    virtual int GetHighestTool(CLayerTable* owner) = 0;
    virtual bool ToolExists(CLayerTable* owner, int tool) = 0;
    // The layer's add operation and its update-item operation (undoable).
    virtual bool AddItemToLayer(CLayer* layer, CDbItem& item) = 0;
    virtual bool UpdateLayerItem(CLayer* layer, CDbItem* item, CDbItem& changed) = 0;
    // The layer has an NC tool table (a panel image's tool hits are counted into it).
    virtual bool HasNCToolTable(CLayer* layer) = 0;
    // The hits of the layer's NC items (kind: drills, mills or all) added to its tool table.
    virtual void AddLayerToolHits(CLayer* layer, int kind) = 0;
};

// The answers of a design without layers (nothing installed): no layers, no stores, masks that
// take every cell, the process-wide aperture list.
class CNullDesignLayers : public IDesignLayers {
public:
    CLayerTable* CurrentDesign() override { return nullptr; }
    CLayer* GetLayer(CLayerTable*, int, bool) override { return nullptr; }
    CItemStore* GetStore(CLayer*) override { return nullptr; }
    int GetLayerNumber(CLayer*) override { return 0; }
    CLayerTable* GetLayerOwner(CLayer*) override { return nullptr; }
    CApertureList* GetApertureList(CLayerTable* owner) override;
    std::vector<CLayer*> GetLayers(CLayerTable*) override { return {}; }
    int GetLayerCount(CLayerTable*) override { return 0; }
    bool IsValidLayer(CLayerTable*, int, bool) override { return false; }
    unsigned GetLayerFlags(CLayer*) override { return 0; }
    CLayer* GetShadowLayer(CLayer*) override { return nullptr; }
    bool IsLayerEmpty(CLayer* layer) override { return !GetStore(layer); }
    bool IsExternalNetLayer(CLayer*) override { return false; }
    bool LayerMatchesFilter(CLayer*, unsigned) override { return true; }
    bool IsLayerVisible(CLayer*) override { return true; }
    CLayer* GetTopLayer(CLayerTable*) override { return nullptr; }
    CLayer* GetBottomLayer(CLayerTable*) override { return nullptr; }
    int GetLayerColour(CLayer*, bool) override { return 0; }
    TRct<int> GetLayerExtents(CLayer*, bool) override { return TRct<int>::Empty(); }
    TRct<int> GetDesignExtents(CLayerTable*) override { return TRct<int>::Empty(); }
    std::unique_ptr<CPolygon> GetBorderOutline(const CLayerTable*, bool) override;
    uint32_t GetLayerId(CLayer*) override { return 0; }
    int GetLayerType(CLayer*) override { return kOtherLayerType; }
    const char* GetLayerTypeName(int) override { return "Other"; }
    int ParseLayerTypeName(std::string_view) override { return kOtherLayerType; }
    void RefreshGrid(CLayer*) override {}
    void CellMasksOfRect(CLayer*, const TRct<int>&, uint32_t masks[2]) override { AllCells(masks); }
    void CellMasksOfPoint(CLayer*, const TPt<int>&, uint32_t masks[2]) override { AllCells(masks); }
    void CellMasksOfPoly(CLayer*, const std::vector<TPt<int>>&, uint32_t masks[2]) override { AllCells(masks); }
    int GetHighestTool(CLayerTable*) override { return 0; }
    bool ToolExists(CLayerTable*, int) override { return false; }
    // Stores the item in the layer's store as the layer's add operation would (indexed).
    bool AddItemToLayer(CLayer* layer, CDbItem& item) override;
    bool UpdateLayerItem(CLayer*, CDbItem*, CDbItem&) override { return false; }
    bool HasNCToolTable(CLayer*) override { return false; }
    void AddLayerToolHits(CLayer*, int) override {}

protected:
    static constexpr int kOtherLayerType = 19;
    static void AllCells(uint32_t masks[2]) { masks[0] = masks[1] = 0xFFFFFFFFu; }
};

// The installed answers (never null: the null object when nothing is installed).
IDesignLayers& DesignLayers();
// Installs the design's answers; null uninstalls. The caller keeps ownership.
void SetDesignLayers(IDesignLayers* layers);
