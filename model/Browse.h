// The select filter that every command uses to say which items it wants, and the
// browser that walks a layer's item store, or scans the layers of a design by pick point
// or window, handing out the items that pass.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "model/DbItem.h"

class CDbItem;
class CLayer;
class CLayerTable;
class CItemStore;
class CApertureList;
struct CItemSlot;

constexpr int kFilterKinds = 255;
constexpr int kFilterLayers = 999;
constexpr int kFilterDCodes = 30000;
constexpr int kFilterTools = 1000;

// Mode bits of a filter. The crossing bit is the select mode "Window +Xing" (4) of the filter's mode
// word, so a browser made from a filter scans as its mode says; "Window" (2) has no bit here: a window
// scan takes what lies inside unless told to take what crosses.
enum : uint32_t {
    FILTER_MODE_CROSSING = 0x4,
    FILTER_MODE_PICK_REFERENCE = 0x80,
    FILTER_MODE_OUTSIDE = 0x100,
};

// Entry of a selection list.
struct CDbSelectedItem {
    uint32_t tag = 0;
    CItemSlot* slot = nullptr;
    CDbItem* GetItem() const;
    bool operator==(const CDbSelectedItem& o) const { return tag == o.tag && slot == o.slot; }
};
using CDbSelectedList = std::vector<CDbSelectedItem>;

// Lets the user choose one of several picked items (the candidate dialog of the command); the
// index chosen, or -1 when the user cancelled.
using CandidateChooser = std::function<int(const std::vector<CDbItem*>& candidates)>;

class CSelectFilter {
public:
    CSelectFilter();
    CSelectFilter(const CSelectFilter&) = default;
    CSelectFilter& operator=(const CSelectFilter&) = default;
    virtual ~CSelectFilter();

    virtual void SetDCodesFromText(const std::string& text);
    virtual void SetDCodesFromArray(const std::vector<int>& array, CApertureList* list);
    virtual void SetToolsFromText(const std::string& text);

    void Reset();
    // A first code of -1 or 19 means every kind; else the listed codes up to the first -1 or 19.
    void SetKinds(std::initializer_list<int> kinds);
    static std::vector<int> MakeKindArray(std::initializer_list<int> kinds);
    void SetKindArray(const std::vector<int>& kinds);
    // A first value of -1 means every D-code / layer; the list ends at -1.
    void SetDCodes(std::initializer_list<int> dcodes);
    void SetLayers(std::initializer_list<int> layers);
    void SetLayersFromList(const std::vector<int>& layers);
    void SetDCodesFromList(const std::vector<int>& dcodes, CApertureList* list);
    void SetLayersByFilter(unsigned filterMask);
    void SelectOneLayer(bool on, unsigned filterMask);
    void SetDCodesForLayer(const std::vector<int>& array);
    const std::string& GetDCodeText();
    const std::string& GetToolText();
    bool HasLayers() const;
    // A filter without layers would find nothing: it then takes this one (when the filter has it).
    void TakeLayerWhenNone(int layer);
    bool SetReferenceItem(int layerNumber, int64_t index);

    // --- fields
    std::vector<int> kinds;
    std::vector<int> layers;
    std::vector<int> dcodes;
    std::string dcodeText = "All";
    std::vector<int> tools;
    std::string toolText = "All";
    CDbSelectedItem reference;
    CLayerTable* owner = nullptr;
    uint8_t darkWanted = 1;
    uint8_t clearWanted = 1;
    uint8_t oneLayerOnly = 0;
    uint8_t excludePartMembers = 0;
    uint8_t excludePartInstances = 0;
    STRID userDataPattern = 0;
    uint64_t net = 0;
    uint32_t mode = 1;
    uint32_t required = 0;
    uint32_t excluded = 0;
    TRct<int> window{0, 0, 0, 0};
    TPt<int> pickPoint{0, 0};
    int32_t further1 = 0;
    int32_t found = 0;
    uint32_t markBits = 8;
    uint8_t windowMode = 0;
    uint32_t further2 = 0;
    uint32_t further3 = 0;
};

class CDbBrowse : public CSelectFilter {
public:
    explicit CDbBrowse(const CSelectFilter& filter);
    explicit CDbBrowse(CLayerTable* design = nullptr);
    CDbBrowse(CLayer* layer, bool refresh);
    CDbBrowse(const CDbBrowse&) = default;

    void SetDCodesFromText(const std::string& text) override;
    void SetToolsFromText(const std::string& text) override;
    // With the aperture list of the browsed layer's design; all D-codes from the text.
    void SetDCodesForLayer(const std::vector<int>& array);

    void SetLayer(CLayer* layer, bool refresh);
    // Browses a store directly (a layer record not involved).
    void SetStore(CItemStore* store, int layerNumber);
    bool PrepareLayer(CLayer* layer, const std::vector<int>& kinds, uint32_t required, uint32_t excluded,
                      const TRct<int>* window, int64_t start);
    void Rewind();
    void SetPickPoint(const TPt<int>& p) { pickPoint = p; }
    void SetWindow(const TRct<int>& r) { window = r; }
    void SetMasksFromPoint(const TPt<int>& p);
    void SetMasksFromRect(const TRct<int>& r);
    void SetMasksFromPoly(const std::vector<TPt<int>>& poly);
    void SetMasks(const uint32_t* masks);
    void SetForward(bool fwd) { m_forward = fwd; }
    void SetCursor(int64_t index) { m_cursor = index; }

    // The next item that passes; false at the end.
    bool GetNext(CDbItem*& item);
    CDbItem* GetNext();

    // Without a result list several hits go to the chooser (none given: the first is taken); a
    // cancelled choice answers -1.
    int PickScan(const TPt<int>& p, CDbSelectedList* result, bool report, const CandidateChooser& choose = nullptr);
    int WindowScan(const TRct<int>& r, CDbSelectedList* result, bool report);
    int CollectInWindow(CLayer* layer, const TRct<int>& r, std::vector<CDbItem*>& items);
    CDbItem* GetPickedItem() const;
    // After a pick scan that chose an item: the pick point snapped onto it, which the command makes
    // the reference point of relative entry unless its option says otherwise. False otherwise.
    bool GetSnappedPickPoint(SnapMode snap, TPt<int>& out) const;

    static int64_t CountItems(CLayer* layer, uint32_t requiredState);
    static void ClearStateBits(CLayer* layer, uint32_t bits);
    static void CollectMarked(CDbSelectedList& list, CLayer* layer, uint32_t bits);
    static TRct<int> ExtentsOfMarked(CLayer* layer, uint32_t bits);

    // --- state
    CItemSlot* GetCurrentSlot() const { return m_slot; }
    int64_t GetLastIndex() const { return m_lastIndex; }
    int GetLastType() const { return m_lastType; }
    int64_t GetChosenIndex() const { return m_chosenIndex; }
    int GetChosenLayer() const { return m_chosenLayer; }
    CLayer* GetBrowsedLayer() const { return m_layer; }
    CItemStore* GetBrowsedStore() const { return m_store; }

    uint8_t clearMarksFirst = 1;
    uint8_t allDCodes = 1;
    uint8_t allTools = 1;
    int selectionState = 0;  // 0 any, 1 only unselected, 2 only selected

private:
    bool Passes(const CItemSlot& slot) const;
    int Scan(CDbSelectedList* result, bool report, const CandidateChooser& choose);

    CItemSlot* m_slot = nullptr;
    int64_t m_lastIndex = -1;
    int m_lastType = 0;
    CDbSelectedItem m_current;
    int64_t m_chosenIndex = -1;
    int64_t m_end = 0;
    int64_t m_cursor = 0;
    bool m_forward = true;
    uint32_t m_masks[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    CLayer* m_layer = nullptr;
    CItemStore* m_store = nullptr;
    int m_layerNumber = 0;
    CDbItem* m_chosen = nullptr;
    int m_chosenLayer = -1;
    bool m_picked = false;
};

// List texts of D-codes, tools and layers.
void ParseListText(const std::string& text, std::vector<int>& array, bool noneAllowed);
void ParseLayerText(const std::string& text, std::vector<int>& layers, unsigned filterMask,
                    CLayerTable* owner = nullptr);
void ParseLayerTextToList(const std::string& text, std::vector<int>& list, unsigned filterMask,
                          CLayerTable* owner = nullptr);
std::string FormatDCodeList(const std::vector<int>& array, CApertureList* list, bool noneFlag);
std::string FormatLayerList(const std::vector<int>& array1Based, CLayerTable* owner, bool noneFlag);
std::string FormatLayerListFrom0(const std::vector<int>& array0Based, CLayerTable* owner, bool noneFlag);
std::string FormatLayerNumbers(const std::vector<int>& numbers0Based, CLayerTable* owner, bool noneFlag);
std::string FormatToolList(const std::vector<int>& array, bool noneFlag, CLayerTable* owner = nullptr);
// The shared formatting rule over candidates (ascending) and the wanted array.
std::string FormatNumberList(const std::vector<int>& candidates, const std::vector<int>& array, bool noneFlag);

// Process-wide filters: the current filter and the filter of the select-group commands.
CSelectFilter& CurrentSelectFilter();
// The item a click at the point picks in the design through the current filter; null when none.
CDbItem* PickFilteredItem(CLayerTable& design, const TPt<int>& point);
// The items of the design in a window through the current filter.
std::vector<CDbItem*> FilteredItemsIn(CLayerTable& design, const TRct<int>& window);
CSelectFilter& GroupSelectFilter();
// Shadow-layer mode of scans (a macro command turns it on).
bool GetShadowLayerMode();
void SetShadowLayerMode(bool on);
