// The design's net list: one record per net with its pads, layers, extents, copper area, length
// and power flag; the clearing of a netlist; and the power flags kept in the design file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "core/TRct.h"

class CDbItem;
class CLayerTable;

class COneNet {
public:
    uint64_t net = 0;  // the STRID of the net's name
    std::vector<CDbItem*> pads;  // flashes in the order met; else one other item as placeholder
    std::vector<STRID> names;
    std::vector<int> layers;  // in the order first met
    TRct<int> extents = TRct<int>::Empty();
    double area = 0.0;  // square inches
    int32_t length = 0;
    uint8_t power = 0;
    int32_t value = -1;
    std::vector<STRID> adjacent;  // later nets of the list whose copper comes close (net adjacency)
    void* scratch = nullptr;
};

class CNetList {
public:
    explicit CNetList(CLayerTable* table) : m_table(table) {}
    CNetList(const CNetList&) = delete;
    CNetList& operator=(const CNetList&) = delete;

    CLayerTable* GetTable() const { return m_table; }
    const std::vector<std::unique_ptr<COneNet>>& Nets() const { return m_nets; }
    int GetCount() const { return static_cast<int>(m_nets.size()); }
    bool HasItemsWithoutNet() const { return m_itemsWithoutNet; }

    // Rebuilds the records from the items of the copper layers; sorted: by name in natural order.
    bool Scan(bool sorted);
    void Clear();
    std::unique_ptr<CNetList> Copy() const;
    // Items of a net whose items all lie on different layers lose their net.
    void DropSinglePointNets();
    // The labels of the copper layers' items renumbered 1..n; n (the count unchanged without memory).
    int RenumberSequentially(int labelCount);
    // Names of this (old) list for the numbers 1..n that its nets' first items carry now.
    std::vector<STRID> MapOldNames(int n) const;
    void CopyTypes(const CNetList& old, const std::vector<STRID>* names);
    COneNet* FindByName(STRID name) const;
    COneNet* FindByName(std::string_view name) const;

    // The power nets as design-file lines ("\tN \"name\" P").
    std::string WriteTypes() const;
    // Reads the lines of the section body up to "$End" (or a line not starting with N); names of
    // nets that do not exist are ignored. The number of lines taken.
    int ReadTypes(std::string_view body);

private:
    CLayerTable* m_table;
    std::vector<std::unique_ptr<COneNet>> m_nets;
    bool m_itemsWithoutNet = false;
};

// While a design is opened from an ODB++(X) import, net scanning counts a filled polygon as a pad
// when the threshold is 0 or both its width and height are within it (database units).
constexpr int kOdbxPadThreshold = 635000;  // 0.25 inch
class COdbxPadSwitch {
public:
    explicit COdbxPadSwitch(int threshold = kOdbxPadThreshold);
    ~COdbxPadSwitch();
    COdbxPadSwitch(const COdbxPadSwitch&) = delete;
    COdbxPadSwitch& operator=(const COdbxPadSwitch&) = delete;

private:
    bool m_wasOn;
    int m_oldThreshold;
};

// The table's net list, scanned (sorted) when it does not exist yet.
CNetList& GetNets(CLayerTable& table);
// The table's net list when one was made; null else.
CNetList* FindNets(const CLayerTable& table);
// The net list for a reader that takes the design const (a writer): the table's cache, filled on
// first use as GetNets fills it.
const CNetList& CachedNets(const CLayerTable& table);
// The table's net list goes; the next GetNets scans again. The table drops it itself when it is
// reset or destroyed.
void ReleaseNets(CLayerTable& table);

// Every item's net goes; stamped layers lose their stamp and become modified; the net list, the
// netlist ID and flags are cleared.
void ClearNetlist(CLayerTable& table, bool includeExternalNetLayer);
// The labels 1..n of the items on stamped layers become names (the number, or with Preserve Net
// Names "12N1" and so on for a number that a kept name already has); true when nets result.
bool NameNets(CNetList& list, int stamp, int n, bool preserveNames);
void ApplyOldNames(CLayerTable& table, const std::vector<STRID>& names);
// The clear-netlist command: asks, clears, logs.
void ToolsNetlistClear(CLayerTable& table);
