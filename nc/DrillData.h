// The drill hits of a design's NC layers, with the drill layer sets that say which layers each
// NC layer's holes span. Callers build, use and clear one within one operation: the records name
// their items by store index and are valid only while the design stays as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/AnalysisSetup.h"
#include "core/TPt.h"

class CLayerTable;
class CLayerSet;
struct tagNETLIST_SETTINGS;

// One drill hit.
struct tagDRILLREC {
    TPt<int> pt;
    int tool = 0;
    int size = 0;
    int nonPlated = 0;
    int32_t itemIndex = -1;  // in the NC layer's store; -1 for synthesized hits
    int mark = 0;  // free for the users: net number, keep flag
};

struct tagDRILLDATAENTRY {
    int through = 0;
    int layer = 0;  // 99999 for the synthesized entry
    std::vector<tagDRILLREC> points;  // sorted by X, then Y
    std::vector<const CLayerSet*> sets;  // the design's drill sets, or the entry's own
    std::vector<std::unique_ptr<CLayerSet>> ownSets;
    // The first-record index over x of the points, made by the first pad search and kept (empty:
    // none yet), and the largest drill size; see nc/DrillLookup.h.
    std::vector<int32_t> cells;
    int largestSize = 0;
};

class CDrillData {
public:
    explicit CDrillData(const CLayerTable* table = nullptr);
    ~CDrillData();
    CDrillData(const CDrillData&) = delete;
    CDrillData& operator=(const CDrillData&) = delete;

    // Options read by Build: hits are read only when one is on.
    bool keepExtra = false;
    bool optionB = false;
    bool optionC = false;

    // Throws CCommandAbortException for a drilled NC layer without a tool table.
    int Build(const tagNETLIST_SETTINGS* settings = nullptr);
    void Clear();
    // One plated entry from the pads of the "Top" layer.
    void SynthesizeFromTop();

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    tagDRILLDATAENTRY* GetEntry(int i) { return (i >= 0 && i < GetCount()) ? &m_entries[i] : nullptr; }
    bool IsSynthesized() const { return m_synthesized; }
    const CLayerTable* GetTable() const { return m_table; }

    int CountLayerDrills(int layer);
    int CountDrills(const std::vector<int>& layers);
    bool IsLayerDrilled(int layer);
    bool AnyLayerDrilled(const std::vector<int>& layers);
    bool IsDrilledToCopper(int ncLayer);
    bool IsSpanEnd(int ncLayer, int layer);
    // Every point kept, then the redundant one of each overlapping pair loses the mark.
    void MarkRedundant();

private:
    void ReadNcLayer(tagDRILLDATAENTRY& entry, int layerNumber);
    const CLayerTable* m_table;
    std::vector<tagDRILLDATAENTRY> m_entries;
    bool m_synthesized = false;
};

class CDrillDataIterator {
public:
    // Layer -1 visits every entry; another the entries through or with a set containing it.
    CDrillDataIterator(CDrillData& data, int layer);
    tagDRILLDATAENTRY* Current();
    tagDRILLDATAENTRY* Next();
    // The entry at a position; none past the end.
    tagDRILLDATAENTRY* Get(int index);
    // The set of the current entry that spans the filter layer (null: a through entry).
    const CLayerSet* CurrentSet() const { return m_set; }

private:
    void Settle();
    CDrillData& m_data;
    int m_index = 0;
    int m_layer = -1;
    const CLayerSet* m_set = nullptr;
};

// The match tolerance of drill points (initially 10,000, never below 1); returns the previous one.
int SetDrillMatchTolerance(int tolerance);
int DrillDelta(int a, int b);
int CompareDrillPoints(const TPt<int>& a, const TPt<int>& b);
int CompareDrillRecords(const tagDRILLREC& a, const tagDRILLREC& b);
const tagDRILLREC* FindDrillAt(const TPt<int>& p, const tagDRILLREC* points, int count);
// Of the records that match the point and that `usable` takes, the nearest one; null when none.
const tagDRILLREC* FindNearestDrillAt(const TPt<int>& p, const tagDRILLREC* points, int count,
                                      const std::function<bool(const tagDRILLREC&)>& usable);
// Every matching record takes the net in its mark; the number of records that changed.
int SetDrillNetAt(const TPt<int>& p, tagDRILLREC* points, int count, int net);

// The drill data of an analysis pass: the design's hits read with the pass's drill layer as the
// through layer.
class CAnalysisDrillData final : public CPassDrillData {
public:
    explicit CAnalysisDrillData(const CLayerTable* table) : data(table) {}
    bool DrillsAnyLayer(const std::vector<int>& layers) override { return data.AnyLayerDrilled(layers); }
    CDrillData data;
};

// Builds a pass's drill data for the analysis (installed by the composition root).
IPassDrillDataSource& NcPassDrillDataSource();
