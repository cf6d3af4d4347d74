// The seam through which items, their store and the browser reach the design that
// holds them: the layer table, its layers, their stores and grids, the aperture list,
// the environment record and the services of later subsystems (undo, drawing limits,
// polygon engine, measuring). The layer table installs its own host; until then the
// default host answers as a design without layers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CLayer;
class CLayerTable;
class CItemStore;
class CApertureList;
class CDbItem;
class CBlock;
class CZandroPolyList;
struct CItemSlot;

class CItemHost {
public:
    virtual ~CItemHost();

    // --- design and layers
    virtual CLayerTable* CurrentDesign();
    // The layer record of a number (with shadow, its shadow layer); null when none.
    virtual CLayer* GetLayer(CLayerTable* owner, int layerNumber, bool shadow);
    virtual CItemStore* GetStore(CLayer* layer);
    virtual int GetLayerNumber(CLayer* layer);
    virtual CLayerTable* GetLayerOwner(CLayer* layer);
    // The aperture list of a design (null: the current design's).
    virtual CApertureList* GetApertureList(CLayerTable* owner);
    // Layers of a design in table order, the work layer last (when it has one).
    virtual std::vector<CLayer*> GetLayers(CLayerTable* owner);
    virtual int GetLayerCount(CLayerTable* owner);
    virtual bool IsValidLayer(CLayerTable* owner, int layerNumber, bool workLayer);
    virtual unsigned GetLayerFlags(CLayer* layer);          // 0x8 shadow, 0x20 work layer, 0x40 clear items
    virtual CLayer* GetShadowLayer(CLayer* layer);
    virtual bool IsLayerEmpty(CLayer* layer);
    virtual bool IsExternalNetLayer(CLayer* layer);
    virtual bool ExternalNetFilterAccepts(CLayer* layer, CDbItem* item);
    virtual bool LayerMatchesFilter(CLayer* layer, unsigned filterMask);
    virtual bool IsLayerVisible(CLayer* layer);
    virtual CLayer* GetTopLayer(CLayerTable* owner);
    virtual CLayer* GetBottomLayer(CLayerTable* owner);
    virtual int GetLayerColour(CLayer* layer, bool drawColour);
    virtual TRct<int> GetLayerExtents(CLayer* layer, bool recompute);
    // Brings the 8 x 8 cell grid up to date and computes search masks of an area.
    virtual void RefreshGrid(CLayer* layer);
    virtual void CellMasksOfRect(CLayer* layer, const TRct<int>& r, uint32_t masks[2]);
    virtual void CellMasksOfPoint(CLayer* layer, const TPt<int>& p, uint32_t masks[2]);
    virtual void CellMasksOfPoly(CLayer* layer, const std::vector<TPt<int>>& poly, uint32_t masks[2]);

    // NC tools of the design's tool tables.
    virtual int GetHighestTool(CLayerTable* owner);
    virtual bool ToolExists(CLayerTable* owner, int tool);

    // --- blocks and parts
    virtual bool IsPartInstance(CDbItem* instance);        // a block instance of a part block
    virtual bool PartSideShown(CDbItem* instance);
    virtual bool BlockHasItemsOnLayers(CDbItem* instance, const std::vector<int>& layers);
    // A flash that stops being a pad: the part block re-associates its pads.
    virtual void PartPadUnlinked(CLayerTable* owner, int partId, CDbItem* flash);
    virtual CBlock* FindPartBlock(CLayerTable* owner, int partId);
    virtual void* FindStepArea(CLayerTable* owner, int stepIndex);

    // --- environment record
    virtual uint32_t NextUniqueId(CLayerTable* owner);
    virtual int CurrentDCode();
    virtual int CurrentLayerNumber();
    virtual uint32_t DefaultItemFlags();

    // --- services of later subsystems
    // Message box of a severity (-3 warning, -2 error); headless it is logged.
    virtual int ReportError(const char* text, int severity);
    virtual void RecordSlotAdded(CLayer* layer, CItemSlot* slot);   // undo frame
    virtual void DropDimensionLinks(CDbItem* item);                  // dimensions
    virtual bool SegmentCrossesDrawLimits(const TPt<int>& a, const TPt<int>& b);
    virtual void SetDrawLimitsToRect(const TRct<int>& r);
    virtual void RestoreDrawLimits();
    virtual bool ShiftKeyHeld();
    // Edge-to-edge distance of two items in database units; -1 when not available.
    virtual int ItemDistance(const CDbItem* a, const CDbItem* b);
    virtual double ToUserUnits(int dbUnits);
    // Nearest point of the item's outline (polygon engine); false when not available.
    virtual bool NearestOutlinePoint(const CDbItem* item, const TPt<int>& p, TPt<int>& out);
    // A point inside the item with the later clear items of its layer cut away; false
    // when not available (the caller keeps its point).
    virtual bool InteriorPointWithClears(const CDbItem* item, const TPt<int>& seed, const int* clearIndexes, TPt<int>& out);
    // Lets the user pick one of several candidates; -1 when cancelled.
    virtual int ChooseCandidate(const std::vector<CDbItem*>& candidates);
    virtual void SetReferencePoint(const TPt<int>& p);
    virtual bool PicksMoveReferencePoint();
    // Copies an artwork item onto an NC layer as a drill or mill path (NC items answer).
    // Cuts an item by a polygon (polygon engine): 0 untouched, 1 removed, 2 replaced by the
    // new items appended to `replacement` (the caller owns them).
    virtual int CutItemByPolygon(CDbItem* item, const CZandroPolyList* polygon, std::vector<CDbItem*>& replacement);
    // Polygon-engine round trip of a polygon item (resolves self-intersections); the
    // results are polygon items with outline and voids. False when the engine is not
    // available or gives nothing.
    virtual bool PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results);
    // Fillet (smoothing values) or unsegment (two values) of a polygon item's outline and,
    // for raster polygons, voids; the result is a changed copy. False when none came back;
    // failures are appended to errors.
    virtual bool SmoothPolyItem(const CDbItem* poly, const double values[3], std::vector<std::string>& errors,
                                std::unique_ptr<CDbItem>& result);
    virtual bool UnsegmentPolyItem(const CDbItem* poly, double a, double b, std::unique_ptr<CDbItem>& result);
    // The layer's add operation and its update-item operation (undoable).
    virtual bool AddItemToLayer(CLayer* layer, CDbItem& item);
    virtual bool UpdateLayerItem(CLayer* layer, CDbItem* item, CDbItem& changed);
    virtual bool ConvertItemToNC(CDbItem* item, CLayer* layer, const TPt<int>& offset);

protected:
    // Drawing limits kept by the default host (the view installs its own).
    TRct<int> m_limits;
    std::vector<TRct<int>> m_saved;
};

// True when the segment a-b meets the rectangle (bounds inclusive).
bool SegmentMeetsRect(const TPt<int>& a, const TPt<int>& b, const TRct<int>& r);

// The installed host (never null).
CItemHost& ItemHost();
// Installs a host; null puts the default back. The caller keeps ownership.
void SetItemHost(CItemHost* host);
