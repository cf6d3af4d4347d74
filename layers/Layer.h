// A layer of a design: its names, type, colours and visibility, the store of its items with
// its browser and 8 x 8 grid, its NC tool table and NC order list, and the item operations
// through which every command changes the layer.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/StringTable.h"
#include "core/TPoly.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/LayerTypes.h"

struct PolyFilletFailure;
class CLayerTable;
class CApertureList;
class CItemStore;
class CDbBrowse;
class CDbItem;
class INcToolTable;
class CNCToolTable;
class CNCTool;
class CDbPoly;
class CTransform;
struct CItemSlot;
struct tagFILEFORMAT;

// Embedded-passive record of a layer (shared, not copied, between copies of a record).
struct tagPASSIVEINFO {
    uint32_t EPCondLyr = 0;
    double EPMatConst = 0.0;
    int value = 0;
    uint8_t EPShowMark = 1;
    uint8_t EPShowOutline = 1;
    uint8_t EPValid = 0;
};

// The progress bar of a long layer operation, given the position to show.
using LayerProgress = std::function<void(int position)>;

// Entry of a layer's NC order list.
struct tagNCOrder {
    int itemIndex = -1;  // slot index of an instance on the work layer
    int sequence = 0;
    int order = 0;
};

// Panel tool map: the layer it was made from and a tool-number map.
struct tagTOOLMAP {
    uint32_t sourceLayerId = 0;
    std::vector<std::pair<int, int>> map;  // tool -> tool
    int Map(int tool) const;
};

// One flash (at end), draw or arc of a run of items stored in one step.
struct tagRUNITEM {
    int type = 0;  // ITEM_FLASH, ITEM_DRAW or ITEM_ARC
    TPt<int> start, centre, end;
    bool cw = false;
    int dcode = 0;
    uint32_t itemFlags = 0;
    uint64_t net = 0;
    STRID userData = 0;
};

// While one lives, deleting a flash that is a part pin does not ask again: the command that
// deletes a list asked once before it began.
class CPartPinConsentGiven {
public:
    CPartPinConsentGiven();
    ~CPartPinConsentGiven();
    CPartPinConsentGiven(const CPartPinConsentGiven&) = delete;
    CPartPinConsentGiven& operator=(const CPartPinConsentGiven&) = delete;

private:
    bool m_asked;
    bool m_agreed;
};

class CLayer {
public:
    CLayer(uint32_t flags, CLayerTable* owner, int number);
    CLayer(const CLayer& other);
    CLayer& operator=(const CLayer&) = delete;
    ~CLayer();

    // --- life cycle
    // Back to an unused record. Storage it owns is freed first; a borrowed record, and a record
    // of a table in its layer edit (the backup records hold the same storage), only drop it.
    void Reset(bool zeroNumber);
    bool Init(bool reset);
    // Empties the layer: items, storage, redline layer. The layer stays the same layer: its
    // unique id, comments and netlist record are kept (Reset gives a record a new life).
    void Clear(bool keepParts);
    void Assign(const CLayer& other);  // shallow: both records then share the storage
    // After Assign handed this record's storage to another record: forgets it without freeing.
    void DropStorage();
    void CopyFrom(const CLayer& other);  // deep
    void Renumber(int n);
    // Copies every live item of the other layer (store created first) but its generated NC items;
    // false at the first item this layer refuses.
    bool CopyItemsFrom(const CLayer& other, bool moveDimensions);
    // Copies the other layer's live items (generated NC items left out) moved by the offset and
    // then transformed, with D-codes mapped through this layer's aperture list and tools through
    // the other layer's tool table; false at the first item this layer refuses.
    bool CopyTransformedFrom(const CLayer& source, const TPt<int>& offset, const CTransform& transform);
    // One item copied onto this layer at the offset, converted when this layer holds another
    // family of data (Gerber, NC, V-score; layers/ItemCopy.h). False when the copy failed; a
    // declined conversion or one that adds nothing is true with nothing in added.
    bool CopyItem(CDbItem* item, const TPt<int>& offset, const struct tagCOPYITEM& options);
    // A drilled text of this layer replaced by single drill hits at the mirrored places of its hits
    // about the pivot (axis 1: x mirrored, 2: y), each an undo step; the new drills go to added.
    bool MirrorDrilledText(CDbItem* text, int axis, const TPt<int>& pivot, std::vector<CDbItem*>* added);
    // Drops the layer's deleted items: its live items are copied onto a temporary layer and, only
    // when that succeeded, back into a fresh store. The layer keeps its id, comments, aperture
    // list name and redline layer. False (the layer untouched) when the copy failed.
    bool PurgeDeletedItems();

    // --- questions
    bool IsEmpty(bool deletedCountAsEmpty) const;
    bool IsUnused() const;
    bool MatchesFilter(uint32_t mask) const;
    bool IsCopperLayer() const { return IsCopperType(Type); }
    bool IsNCLayer() const { return Type == LT_NC; }
    bool IsActiveLayer() const;
    bool IsUndoable() const;
    bool IsTemporary() const { return (flags & LF_TEMPORARY) != 0; }
    bool IsRedline() const { return (flags & LF_REDLINE) != 0; }
    bool IsBorrowed() const { return (flags & LF_BORROWED) != 0; }
    bool CountsUses() const { return !IsTemporary() || (flags & LF_COUNT_ALWAYS) != 0; }
    bool CanChangeTypeTo(int type) const;
    bool HasStorage() const { return m_items != nullptr; }

    const char* GetName() const;
    const char* GetTypeName() const { return LayerTypeName(Type); }
    std::string GetLabel() const;
    const char* GetAOTFileName();
    void SetAOTFileName(const char* name);
    void SetFile(const char* path);
    void SetLyrName(const char* name);
    // Adds the layer to the first stack-up group at its place in layer order: 0 nothing done (no
    // name, no stack-up or group), 1 already there, 2 added.
    int AddToStackup(int thickness, const char* material, const char* colour, const char* layerFunction);

    bool SetType(int type, bool refresh);
    // Whether a change to the new type makes the layer passive, unpassive or the other passive kind.
    bool IsPassiveTypeChange(int newType) const;
    int SetVisible(int value, bool redraw);

    tagPASSIVEINFO* GetPassiveInfo();
    void SetPassiveCondLayer(uint32_t id);
    void SetPassiveCondLayerFrom(const CLayer& other);
    void SetPassiveMatConst(double v);
    void SetPassiveValue(int v);
    bool HasPassiveInfo() const { return m_passive != nullptr; }

    void MarkNetsDirty();

    // --- items on the layer
    bool AddItem(CDbItem* item, uint32_t slotFlags, bool undo, bool keepNets);
    bool AddArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, int dcode,
                uint32_t itemFlags, uint64_t net, STRID userData, bool undo);
    bool AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode, uint32_t itemFlags, uint64_t net,
                 STRID userData, bool undo);
    bool AddFlash(const TPt<int>& loc, int dcode, uint32_t itemFlags, uint64_t net, STRID userData, bool undo);
    // Stores the flashes, draws and arcs in order as AddFlash, AddDraw and AddArc do without
    // undo, under one lock with one extents update. False at the first one that cannot be
    // stored; those before it stay.
    bool AddRun(const tagRUNITEM* items, size_t count);
    // Drill kinds: tool 0 or less takes the environment's current tool; plating 1 plated,
    // 0 non-plated, -1 from the tool.
    bool AddDrill(const TPt<int>& loc, int tool, int plating, uint32_t itemFlags, uint64_t net, STRID userData,
                  bool undo);
    bool AddSlot(const TPt<int>& start, const TPt<int>& end, int tool, int plating, uint32_t itemFlags, uint64_t net,
                 STRID userData, bool undo);
    bool AddDrilledCircle(const TPt<int>& centre, int radius, int tool, int plating, uint32_t itemFlags, uint64_t net,
                          STRID userData, bool undo);
    bool AddDrilledText(const TPt<int>& loc, const char* text, bool vertical, int tool, int plating, uint32_t itemFlags,
                        uint64_t net, STRID userData, bool undo);
    // The rectangle is consumed (left empty).
    bool AddRectangle(TRct<int>& rect, int dcode, uint32_t itemFlags, uint64_t net, STRID userData, bool undo);
    // A mill circle: tool 0 or less takes the environment's current tool; plating 1 plated,
    // 0 non-plated, -1 from the tool.
    bool AddMilledCircle(const TPt<int>& centre, int radius, bool cw, bool inside, int tool, int plating,
                         uint32_t itemFlags, uint64_t net, STRID userData, bool undo);
    bool DeleteItem(CDbItem* item, bool undo, bool keepNets, bool quietParts);
    // On a test layer: a test point for the pad at the probe point, of that probe size, both
    // linked (layers/TestPointItems.h). False only when the flash cannot be stored.
    bool AddTestPoint(CDbItem* pad, const TPt<int>& at, int size);
    // Whether the flash's test-point link names an item on this layer.
    bool HasTestPoint(const CDbItem* flash) const;
    // Every test point of the layer deleted in one undo frame; other items stay.
    void DeleteTestPoints();
    bool UpdateItem(CDbItem* item, CDbItem* newContents, bool undo, bool force, bool keepNets);
    void SetItemFlag(CDbItem* item, bool set, uint32_t bits, bool undo);
    void UnhookSlot(CItemSlot* slot);
    void UnhookItem(CDbItem* item);
    void DeleteGeneratedItems();
    // Plating of an NC item from its tool; plating -1 when no argument was given.
    void SetPlating(CDbItem* item, int tool, int plating);

    CDbItem* GetItem(int index) const;
    CDbItem* GetLastItem() const;
    CDbItem* GetLastItem(bool skipSpecial) const;
    int CountItems(bool includeHidden, int type) const;
    int FindItemByUID(int uid) const;
    int64_t GetSlotCount() const;
    CItemSlot* GetSlot(int64_t index) const;

    CDbBrowse* ResetBrowser(bool includeHidden);
    CDbItem* BrowseNext();
    bool BrowseNextItem(CDbItem*& result);
    bool BrowseNextWithFlags(CDbItem*& result, uint32_t slotFlags);

    bool AddComment(const char* text);
    bool AddComment(const std::string& text) { return AddComment(text.c_str()); }
    const std::vector<std::string>& GetComments() const { return m_comments; }
    void ClearComments() { m_comments.clear(); }

    void OffsetItems(const TPt<int>& offset);
    bool ReplaceNet(uint64_t oldNet, uint64_t newNet);

    int* ListClearItems();
    bool CollectLaterClearItems(std::vector<CDbItem*>& list, const CDbItem* item, const TPt<int>& point,
                                const int* clearIndexes);
    bool UpdateClearFlag();

    void ResetPinIndexes();

    bool HasClearItems() const;
    bool HasDrills() const;
    bool HasMills() const;
    bool HasMillPaths() const;
    bool HasNetItems() const;
    bool HasTabItems() const;
    bool HasDimensionedItems() const;
    // Every live item is a straight horizontal or vertical line: draws, and polygons without
    // voids whose edges are all such lines (a rectangle passes; an arc, a flash or any other item
    // fails). An empty layer passes. What a layer must be to become V-Score.
    bool IsOrthogonal() const;
    bool UsesToolForDrills(int tool) const;
    bool UsesToolForMills(int tool) const;
    int GetSmallestItemSize() const;

    // --- NC tool table, tool numbers and NC order
    CNCToolTable* GetNCToolTable();
    INcToolTable* GetToolTableEntry();
    // Asks before changing a non-empty layer's table; shiftHeld asks again a question whose
    // answer the user chose to keep.
    bool SetNCToolTable(INcToolTable* table, bool shiftHeld = false);
    // The tool of that number from the layer's table (added when missing); null without a table.
    CNCTool* GetNCTool(int tool);
    int GetNCToolSize(int tool);
    // The tool's usage (0 Both, 1 Plated, 2 NonPlated; 0 without such a tool); plating is free
    // to choose for Both or a missing tool; a Plated or NonPlated tool forces the flag.
    int GetToolUsage(int tool);
    bool IsPlatingFree(int tool);
    void ApplyToolUsage(int tool, bool& plated);
    void MarkToolRenumber(int newTool, int oldTool);
    void RestoreToolNumbers();
    void SetToolPlating(int tool, bool plated);
    void CountToolHits(int kind, bool reset);

    void AddNCOrder(const CDbItem& instance, int sequence, int order);
    int GetNCOrder(const CDbItem& item) const;
    bool FindNCOrder(int order, tagNCOrder& entry) const;
    CDbItem* GetNextInOrder(const CDbItem* current, int& order);
    CDbItem* GetNextUnordered(const CDbItem* current);
    int GetMaxSequence(int kind) const;
    int GetMinSequence(int kind) const;
    std::vector<tagNCOrder>& NCOrderList() { return m_ncOrder; }
    const std::vector<tagNCOrder>& NCOrderList() const { return m_ncOrder; }

    void DeleteTabItems(STRID tabId, bool quiet);
    void RelinkTabItems();
    bool UsesMillTab(STRID id) const;
    void AttachMillPaths(CLayerTable* table);
    void ClearCompensationIndexes();

    // --- extents and grid
    void RecalcExtents();
    TRct<int> GetExtents(bool recompute);
    void ExtendExtents(const TRct<int>& r);
    void ExtendExtents(const CDbItem& item);
    void BuildGrid();
    uint64_t GetCellMask(const TRct<int>& r) const;
    uint64_t GetCellMask(const TPt<int>& p) const;
    uint64_t GetCellMask(const TPoly<int>& poly) const;
    void UpdateItemCellMasks();
    void UpdateItemCellMasks(int64_t from, int64_t to);
    // The same on several threads: only for a layer whose items were all measured since they
    // last changed, of the Gerber kinds alone (flashes, draws, arcs, polygons).
    void UpdateItemCellMasksSideBySide();
    void RefreshGrid();
    const TRct<int>* GetGrid() const { return m_grid.get(); }

    // --- polylines (under the abort check; progress, when given, gets the positions up to range)
    double BuildPolylines(int tolerance, bool acrossDCodes, const LayerProgress& progress, int range);
    // Every polygon item's arc unsegmenting or joint filleting; returns how many changed.
    int UnsegmentPolygonArcs(double a, double b, const LayerProgress& progress, int range);
    int FilletPolygonJoints(double a, double b, double c, const LayerProgress& progress, int range,
                            std::vector<PolyFilletFailure>* errors);

    // --- storage
    CItemStore* GetStore() const { return m_items; }
    // The layer's browser once something has browsed the layer; null before.
    CDbBrowse* GetBrowser() const;
    CLayer* GetRedlineLayer() const { return m_redline; }
    CLayerTable* GetOwner() const { return m_owner; }
    // The owning table is being destroyed while this temporary layer lives on (an editor's marker
    // layer): it keeps no pointer into the table, and its destructor no longer calls it.
    void ForgetOwner()
    {
        m_owner = nullptr;
        m_apertures = nullptr;
    }
    CApertureList* GetApertureList() const { return m_apertures; }
    int GetNumber() const { return number; }
    bool operator==(const CLayer& o) const { return this == &o; }

    // --- record fields
    uint32_t flags = 0;
    uint32_t ID = 0;
    std::string File;
    std::string LyrName;
    std::string AOTFile;
    int loaded = 0;
    int exportMark = 0;
    uint8_t drawnMark = 0;
    int Visibility = 0;
    int modified = 0;
    int repeatMark = 0;  // 1: the layer before it read the same file
    uint32_t FlashColor = 0;
    uint32_t DrawColor = 0;
    int Type = LT_UNDEFINED;
    int Function = 0;
    int Side = 0;
    int Polarity = 1;
    int Key = -1;
    int compositeOrder = 0;
    int Virtual = 0;
    int Ftype = 0;
    uint32_t importFlags = 0;
    TRct<int> extents = TRct<int>::Empty();
    int NetID = 0;
    // The format descriptor the layer was read with, when it has one of its own (else it uses
    // the environment's descriptor of its file kind). Shared by shallow and deep copies.
    std::shared_ptr<tagFILEFORMAT> importFormat;
    STRID ApList = 0;
    int number = 0;
    uint8_t extentsDirty = 0;
    uint8_t viewNegative = 0;
    uint8_t toolTableChanged = 0;
    uint64_t scratch = 0;
    int gridOutOfDate = 0;
    tagTOOLMAP* toolMap = nullptr;  // not owned
    void* netlistData = nullptr;  // owned by the netlist code
    uint8_t own32BitLabels = 0;  // the layer's own netlist ran out of 16-bit labels once
    uint8_t temporary = 0;
    int temporaryNumber = -1;

private:
    friend class CLayerTable;
    bool OpenFrame(bool undo, bool hidden) const;
    void FreeStorage();

    CLayerTable* m_owner = nullptr;
    CApertureList* m_apertures = nullptr;
    std::vector<std::string> m_comments;
    CLayer* m_redline = nullptr;
    CItemStore* m_items = nullptr;
    // The browser is made on first use: its filter's tables take about 130 KB and most layers of
    // a design are never browsed. The slot goes with the storage, so the records that share it (a
    // layer edit's backups) share the browser too.
    struct BrowserSlot {
        std::unique_ptr<CDbBrowse> made;
    };
    CDbBrowse* MadeBrowser();
    BrowserSlot* m_browser = nullptr;
    std::shared_ptr<TRct<int>[]> m_grid;
    INcToolTable* m_toolTable = nullptr;
    std::vector<tagNCOrder> m_ncOrder;
    std::shared_ptr<tagPASSIVEINFO> m_passive;
    // FindItemByUID's index: unique id -> slot of its first live item. A hit is checked against
    // the slot; a miss walks the store as before and rebuilds the index on the way.
    mutable std::unordered_map<int, int64_t> m_uidIndex;
};

// Cell rectangles of the grid.
constexpr int kGridCells = 64;

// The two points have the same x or the same y.
bool SharesAxis(const TPt<int>& a, const TPt<int>& b);
