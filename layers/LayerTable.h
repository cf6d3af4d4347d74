// The container of one design: its numbered layers and work layer, layer sets, NC tool tables,
// mill tabs and the other design-wide lists held on behalf of their subsystems.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/StringTable.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "model/UserProp.h"

class CAnalysisErrorList;
class CApertureList;
class CDbItem;
class CDevice;
class CFootPrint;
class CBlock;
class CDbInstance;
class CLayerSetList;
class CPartBlock;
class CTransform;
class CPolygon;
class IDesignLayers;
struct CDesignKeptText;

// Two part blocks whose reference designators agree in their first n characters (by part Id).
struct CUniqueRefDesError {
    int32_t firstPart = 0;
    int32_t secondPart = 0;
    int n = 0;
};

// Reads the next line of a design file without its line end; false at the end of the file.
using DesignLineReader = std::function<bool(std::string&)>;

struct tagLAYERDISPLAYSETTINGS {
    uint32_t flashColor = 0;
    uint32_t drawColor = 0;
    int visibility = 0;
};

class CPanelData;
// Frees the advanced panel record through the function its maker gave (the record's class lives
// above this library).
struct CPanelDataRelease {
    void (*release)(CPanelData*) = nullptr;
    void operator()(CPanelData* record) const
    {
        if (release)
            release(record);
    }
};

namespace pxdb {
class CBom;
}

class CFootPrintLibrary;
// Frees or empties the design's footprint library through the functions its maker gave (the
// library's class lives above this library).
struct CFootPrintLibraryRelease {
    void (*release)(CFootPrintLibrary*) = nullptr;
    void (*clear)(CFootPrintLibrary*) = nullptr;
    void operator()(CFootPrintLibrary* library) const
    {
        if (release)
            release(library);
    }
};

class CNetList;
// Frees the table's net list through the function its maker gave (the list's class lives above
// this library).
struct CNetListRelease {
    void (*release)(CNetList*) = nullptr;
    void operator()(CNetList* list) const
    {
        if (release)
            release(list);
    }
};

class CLayerTable : public CPropertyManager {
public:
    explicit CLayerTable(CApertureList* apertures = nullptr);
    CLayerTable(const CLayerTable&) = delete;
    CLayerTable& operator=(const CLayerTable&) = delete;
    virtual ~CLayerTable();

    // The block-owner questions: the table answers false, false, false, false and -1.
    virtual bool BlockOwnerQuery1() const { return false; }
    virtual bool BlockOwnerQuery2() const { return false; }
    virtual bool BlockOwnerQuery3() const { return false; }
    virtual bool BlockOwnerQuery4() const { return false; }
    virtual int BlockOwnerQuery5() const { return -1; }

    void Reset(int start);

    // --- numbering
    int GetCount() const { return m_count; }
    // Null (with an internal-consistency report) for a number outside the table.
    CLayer* GetLayer(int n) const;
    CLayer* GetLayerAt(int n) const { return GetLayer(n); }
    bool IsValidLayer(int n, bool withWork) const;
    CLayer* GetWorkLayer() const { return m_work; }
    int RegisterExtraLayer(CLayer* layer);
    void ReleaseExtraLayer(int slot, CLayer* layer);
    int CountExtraSlots() const { return static_cast<int>(m_extra.size()); }

    bool Grow(int wanted);
    CLayer* InsertLayer(int n, bool warn);
    CLayer* GetFreeLayer(bool grow);
    bool CompactLayers(bool refresh);
    void RenumberLayers();

    // --- lookups (fixed layers in number order)
    CLayer* FindLayerByType(int type) const;
    CLayer* GetTopLayer() const { return FindLayerByType(LT_TOP); }
    CLayer* GetBottomLayer() const { return FindLayerByType(LT_BOTTOM); }
    int FindLayerNumberByType(int type) const;
    CLayer* FindLayerById(uint32_t id) const;
    int LayerNumberFromId(uint32_t id) const;
    bool LayerIdExists(uint32_t id) const;
    int FindLayerByFilter(std::vector<int>& list, uint32_t mask) const;
    int CountLayersByFilter(uint32_t mask) const;
    int GetCompositeLayers(std::vector<int>& list, int key) const;

    // --- bulk setters (-1: every fixed layer)
    void SetVisible(int value, int n);
    void SetExportMark(int value, int n);
    void SetCompositeOrder(int value, int n);
    void SetScratchMark(uint64_t value, int n);

    // --- table queries
    int CountVisibleLayers() const;
    int64_t CountAllItems() const;
    bool HasClearItems() const;
    bool HasNetItems() const;
    bool HasDimensionedItems() const;
    bool HasRedlineItems() const;
    bool IsModified(int n) const;

    void SaveDisplaySettings();
    void RestoreDisplaySettings();

    void BeginLayerEdit();
    void CommitLayerEdit();
    void CancelLayerEdit();
    CLayer* FindBackupLayerByType(int type) const;
    bool InLayerEdit() const { return !m_backup.empty(); }

    void InitAllLayers(bool emptyExtents);
    void AssignDefaultColors(int start);

    void SetPassiveValueAll(int v);
    void SetPassiveShowMarkAll(int v);
    void SetPassiveShowOutlineAll(int v);
    bool AnyPassiveMarkHidden() const;
    bool AnyPassiveOutlineHidden() const;

    void ClearExternalNetLayer();
    void DeleteGeneratedItems();
    bool ReplaceNet(uint64_t oldNet, uint64_t newNet);
    void ResetPinIndexes();
    void DiscardPolygonCaches();
    bool ConvertCustomsToIntrinsics();
    bool CorrectCustomApertureOrigins(bool includeHidden);

    // --- layer sets
    CLayerSetList* GetLayerSets() const { return m_sets.get(); }
    void DeleteLayerSet(uint32_t id);

    // --- NC tool tables (made by the NC tool library; none while it is not installed)
    const std::vector<std::unique_ptr<INcToolTable>>& ToolTables() const { return m_toolTables; }
    CNCToolTable* NewNCToolTable(const char* name, int kind);
    CNCToolTable* CopyNCToolTable(const INcToolTable& source, const char* name);
    CNCToolTable* GetDrillTools();
    CNCToolTable* GetMillTools();
    CNCToolTable* GetTestTools();
    CNCToolTable* FindNCToolTable(const char* name) const;
    // The same for callers on the layers' floor.
    INcToolTable* NewToolTableEntry(const char* name, int kind);
    INcToolTable* FindToolTableEntry(const char* name) const;
    // The table of that name, made with that type when missing.
    INcToolTable* GetToolTableEntry(const char* name, int kind);
    std::string MakeUniqueToolTableName(const char* name) const;
    bool DeleteNCToolTable(const INcToolTable* table);
    bool DeleteNCToolTableByName(const char* name);
    int DeleteUnusedToolTables();
    bool IsToolTableUsed(const INcToolTable* table) const;
    bool IsToolTableUsedByName(const char* name) const;
    bool IsToolTableFree(const INcToolTable* table) const;
    bool AnyTableHasTool(int tool) const;
    int GetMaxToolNumber() const;
    void MarkToolTableChanged(const INcToolTable* table);
    void SetToolTablesModified(bool on);
    void ResetToolMaps();
    void CountToolHits(int kind);
    void CopyToolTablesFrom(const CLayerTable& other);
    void RenumberTool(const INcToolTable* table, int newTool, int oldTool);
    void RestoreToolNumbers(const INcToolTable* table);
    bool ReadNCToolTables(const std::function<bool(std::string&)>& nextLine,
                          const std::function<void(const std::string&)>& pushBack);
    bool WriteNCToolTables(std::FILE* f) const;
    bool ReadNCOrderLists(const std::function<bool(std::string&)>& nextLine);
    bool WriteNCOrderLists(std::FILE* f) const;

    // --- mill tabs
    const std::vector<std::unique_ptr<INcMillTab>>& MillTabs() const { return m_millTabs; }
    CMillTab* FindMillTab(STRID id) const;
    INcMillTab* FindMillTabEntry(STRID id) const;
    INcMillTab* FindEqualMillTab(const INcMillTab& tab) const;
    void SetMillTabs(const std::vector<std::unique_ptr<INcMillTab>>& list);
    void AddMillTab(std::unique_ptr<INcMillTab> tab);
    void MergeMillTabs(CLayerTable& other);
    void SwapMillTabs(CLayerTable& other);
    void PurgeMillTabs();
    bool AnyMillTabActive() const;
    bool UsesMillTab(STRID id) const;
    bool AnyNCTabItems() const;
    void CheckTabDetails();
    void RegenerateAutoDrills();
    void DiscardOffsetPaths();

    // --- extents
    TRct<int> GetExtents(bool recompute);
    // The union of the layers' extents as they stand, none recomputed.
    TRct<int> StoredExtents() const;
    void RecalcAllExtents();
    void StartExtentsWorker();
    void WaitForExtentsWorker();
    bool IsBusy() const { return m_busy.load() != 0; }
    void RefreshAllLayers(bool recompute);
    // Held by the extents worker while it reads a layer, and by every change of item storage.
    std::recursive_mutex& StorageLock() const { return m_storageLock; }

    // --- blocks (the design owns them; their instances lie on the work layer)
    const std::vector<CBlock*>& GetBlocks() const { return m_blocks; }
    // Gives a block without an owner this design and appends it when it is not listed yet.
    void RegisterBlock(CBlock* block);
    // Places the block: a stored instance on the work layer, listed and counted by the block;
    // null when the layer refused it.
    CDbInstance* AddInstance(CBlock* block, const CTransform& transform, const TPt<int>& location);
    // The same with a prepared instance, whose unique id the stored copy keeps.
    CDbInstance* AddInstanceItem(CBlock* block, CDbInstance& instance);
    // Takes the block off the list (when listed), removes its instances from their layers and
    // deletes it.
    void RemoveBlock(CBlock* block);
    void DeleteAllBlocks(int busyValue);
    // Every layer's part links cleared first.
    void DeleteAllPartBlocks();
    bool DeletePartBlockById(int32_t id);
    bool DeletePartBlocksOfFootprint(uint32_t id);
    // -1 as the new id deletes the parts of that device.
    bool ReplaceDeviceId(uint32_t id, uint32_t newId);
    // The first part of the list with the Id, through an index by Id (a design of 10^5 parts
    // looks its parts up by Id for every pad); a listed part whose Id changes is said to it.
    CPartBlock* FindPartBlock(int32_t id) const;
    void PartIdChanged() { m_partIndexStale = true; }
    // Exact comparison, case included.
    CPartBlock* FindPartBlockByName(const std::string& refDes) const;
    std::vector<CPartBlock*> GetPartBlocks() const;
    // Walks over the block list by position, so blocks appended meanwhile are reached.
    class CBlockIterator {
    public:
        CBlockIterator(const std::vector<CBlock*>& list, std::size_t pos) : m_list(&list), m_pos(pos) {}
        // Null at the end.
        CBlock* Current() const { return m_pos < m_list->size() ? (*m_list)[m_pos] : nullptr; }
        // Steps to the next block (any kind, or part blocks only): its kind, or 0 at the end.
        int Next();
        int NextPart();

    private:
        const std::vector<CBlock*>* m_list;
        std::size_t m_pos;
    };
    CBlockIterator GetFirstBlock() const { return CBlockIterator(m_blocks, 0); }
    CBlockIterator GetFirstPartBlock() const;
    // Steps the iterator to the next part block: 2, or 0 at the end.
    int GetNextPartBlock(CBlockIterator& it) const { return it.NextPart(); }
    // On the block (at the end when it is not listed), or on the next part block after it.
    CBlockIterator GetBlockIterator(const CBlock* block) const;
    CBlockIterator GetBlockIterator(const CBlock* block, bool nextPart) const;
    bool ContainsPartBlocks() const;
    bool ContainsPanelBlocks() const;
    int CountPartBlocks() const;
    int CountUnassociatedParts() const;
    bool HasDeviceId(uint32_t id) const;
    bool IsFootprintUsed(uint32_t id, bool skipUnassociated) const;
    // A part on that side, or a through-hole part.
    bool AnyPartOnSide(bool top) const;
    bool HasNonThroughHoleParts() const;
    bool HasThroughHoleParts() const;
    bool IsPartNameFree(const std::string& refDes) const;
    // A block with a live instance puts something on the layer number.
    bool IsLayerUsedByBlocks(int layer) const;
    void ClearBlockCaches();
    // The "$Blocks" section body: each block's section in list order.
    void WriteBlocks(std::string& out) const;
    // Reads the block sections after the "$Blocks" line until a line that starts none ("$End").
    void ReadBlocks(const DesignLineReader& nextLine);
    // Each panel block updates its images from the design; the older items of every layer that
    // grew then follow the new ones, and the navigator reloads. False at the first failure.
    bool UpdatePanelImages(CLayerTable* design);
    // A part built by the parts subsystem from its pads, placed with an instance at (0, 0) with no
    // transform and order number 999; the design is marked changed and the part links its pads.
    // Null when no part could be built or placed.
    CPartBlock* CreatePartBlock(CFootPrint* footprint, CDevice* device, const std::vector<CDbItem*>& pads, int value,
                                const std::string& refDes, CAnalysisErrorList* errors);
    // The per-part passes: the parts subsystem's operation on every part block in list order.
    void UnhighlightParts(bool redraw);
    void ClearPartPadLinks(int layerKind, CLayer* layer);
    void LinkPartPads(CLayer* layer);
    void LinkAllPartPads();
    void MovePartsToPads();
    // The parts that are through-hole or lie on the given side.
    void AssociatePartsOnSide(bool top, bool flag);
    bool AnyPadLinked(int layerKind) const;
    // The last pass: every panel block rebuilds its image data.
    void RebuildPanelBlocks();
    // Every panel block checks its mapped layers in the design (with fix, unmapping the ones
    // gone); false when any block failed.
    bool CheckPanelBlocks(CLayerTable* design, bool fix);
    // Appends the design's part blocks sorted by order 1 (device name), 2 (footprint name),
    // 3 (device number) or 4 (reference designator).
    void SortParts(std::vector<CPartBlock*>& list, int order) const;
    // Neighbours in reference-designator order whose first n characters agree; true when none.
    bool CheckUniqueRefDes(std::vector<CUniqueRefDesError>& errors, int n) const;
    int GetBlockBusy() const { return m_blockBusy; }

    // --- other design data
    CApertureList* GetApertureList() const { return m_apertures; }
    const std::string& GetSourceFormat() const { return m_sourceFormat; }
    void SetSourceFormat(const std::string& s) { m_sourceFormat = s; }
    int versionMajor = 16;
    int versionMinor = 9;
    int netId = 0;
    uint8_t netsOutOfDate = 1;
    uint8_t netlistFlag = 0;
    // The advanced panel record; panelisation makes it and installs the deleter that frees it.
    std::unique_ptr<CPanelData, CPanelDataRelease> panelData;
    // The footprint library, made on first use by its accessor, which installs the deleter; emptied
    // with the design and freed with the table.
    std::unique_ptr<CFootPrintLibrary, CFootPrintLibraryRelease> footprintLibrary;
    // The net list, made on first use by its accessor, which installs the deleter; it points at the
    // design's items, so it goes with the design and the table before they do.
    std::unique_ptr<CNetList, CNetListRelease> netList;
    // The design's bill of materials (one, owned; freed with the design).
    pxdb::CBom* GetBom() const { return m_bom.get(); }
    // Takes the bill, freeing the one held; null removes it.
    void SetBom(std::unique_ptr<pxdb::CBom> bom);
    // The bill handed over; the design has none afterwards.
    std::unique_ptr<pxdb::CBom> TakeBom();
    // The design holds parts, or a panel block of it leads to a design that does.
    bool ContainsParts() const;
    // The stepped-stencil step thicknesses ("$StencilStepData"), emptied with the design.
    std::vector<CST_Data> stepThicknesses;
    // The names of the stepped-stencil export files ("$StepExport").
    CStepExportSettings stepExport;
    // Bottom parts' footprints are mirrored in x before their placement (header "ImplicitMirrorBottom").
    bool implicitMirrorBottom = false;
    // What the native design file reader keeps for the next save of parts no library reads yet.
    std::shared_ptr<CDesignKeptText> keptText;

private:
    friend class CLayer;
    friend void ExtentsWorker(CLayerTable* table);
    void AllocateFixed(int count);
    void MoveLayer(int from, int to);
    // Removes an unlisted block's instances from their layers and deletes it.
    void ReleaseBlock(CBlock* block);
    // Takes every listed block the test picks off the list in one pass and releases them in
    // list order.
    template <class Pick>
    void RemoveBlocksWhere(Pick pick);

    CLayer* m_work = nullptr;
    std::vector<std::unique_ptr<CLayer>> m_fixed;
    std::vector<CLayer*> m_extra;
    int m_count = 0;
    std::atomic<uint8_t> m_busy{0};
    CApertureList* m_apertures = nullptr;
    std::vector<std::unique_ptr<INcToolTable>> m_toolTables;
    std::unique_ptr<pxdb::CBom> m_bom;
    std::vector<std::unique_ptr<INcMillTab>> m_millTabs;
    std::vector<CBlock*> m_blocks;  // owned
    // The same blocks, for the look-up of every instance added (a design of 10^5 parts).
    std::unordered_set<const CBlock*> m_blockSet;
    // Part blocks by Id, the first of the list for each; rebuilt once stale.
    mutable std::unordered_map<int32_t, CPartBlock*> m_partById;
    mutable bool m_partIndexStale = true;
    int m_blockBusy = 0;
    std::unique_ptr<CLayerSetList> m_sets;
    std::string m_sourceFormat = "?";
    std::vector<std::unique_ptr<CLayer>> m_backup;
    std::vector<tagLAYERDISPLAYSETTINGS> m_display;
    std::thread m_worker;
    mutable std::recursive_mutex m_storageLock;
};

// Walks the layers of a table in number order; with the flag the work layer comes last.
class CLayerIterator {
public:
    CLayerIterator(const CLayerTable* table, bool includeWork);
    CLayer* Current() const;
    CLayer* Advance();
    CLayer* GetNext();
    CLayer* Back();
    CLayer* Get(int index) const;
    int GetIndex() const { return m_index; }

private:
    const CLayerTable* m_table;
    int m_index = 0;
    int m_end = 0;
    bool m_includeWork = false;
};

// --- process-wide state
// The current design's table (created empty on first use).
CLayerTable* GetLayerTable();
// Names another table as the current design (null: back to the process-wide one).
void SetCurrentLayerTable(CLayerTable* table);
// The process-wide table that owns layers made without an owner.
CLayerTable* GetMainLayerTable();
// For a process about to end: the process-wide table, once its extents worker is done, is no longer
// held and never freed; the system takes its memory back at once, where freeing it item by item
// took longer than writing it. Nothing is written or closed by the table's release.
void LeaveMainLayerTableToExit();
// Number of fixed layers a new table starts with: "Max Layers" (default 60), clamped to 32-999,
// raised by every growth.
int GetDefaultLayerCount();
void SetDefaultLayerCount(int count);
// The selected-item count ("$SELGRPCNT").
int GetSelectedItemCount();
void SetSelectedItemCount(int count);
// Set whenever the layer sets change.
bool GetLayerSetsChanged();
void SetLayerSetsChanged(bool on);

// The "Purge" command: after the user's Yes, the undo history is dropped and every layer with
// deleted items keeps exactly its live items. A layer whose copy fails is left as it was, reported
// in the log, and ends the purge with false; No changes nothing (false).
bool PurgeDeletedItems(CLayerTable* table);
// The purge without the question and without recording it (a macro's PURGE line).
bool PurgeDeletedItemsNow(CLayerTable* table);
// The first layer, in table order, with items that the Gerber reader loaded; -1 when none.
int FirstFlaggedLayer(const CLayerTable& table);

// Options of the part comparison of SortParts (a session value); any of them on makes it active.
void SetPartSortOptions(bool topFirst, bool unassociatedLast, bool populatedFirst, bool byStencilCoverage);
bool PartSortOptionsOn();

// The worker body: recomputes the extents of every fixed layer marked dirty.
void ExtentsWorker(CLayerTable* table);
// Brings every fixed layer's grid up to date.
void RefreshAllGrids(CLayerTable* table);
// The layer holding the design's outline: the first Border layer named "PanelProfile" (any case),
// else the first Border layer; null when none.
CLayer* FindOutlineLayer(const CLayerTable* table);
// The outline polygon of the outline layer, owned by the caller; null when none.
CPolygon* GetBoardOutline(const CLayerTable* table, bool flag);
int ProgressPosition(int base, int range, int total, int done);
// Moves every item of the design (work layer and redline layers included) by the offset.
void ChangeOrigin(CLayerTable* table, const TPt<int>& offset, bool undo);
// The layer table's answers to what items ask of their design (installed by the composition root).
IDesignLayers& LayerTableDesignLayers();
