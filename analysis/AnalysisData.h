// The results of the data-information checks (error types 2-28): per-layer measurements and
// counts that behave like errors in lists, files and reports but are never faults, never shown
// highlighted and never fixed. Layers are named by their unique id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "netshared/SortedLayerItems.h"

// {layer id, value}: a count, a length in database units (negative when the layer had no data),
// or, for the smallest PTH pad, the pad's $$UID.
struct tagINDEXVALUEPAIR {
    int32_t index = 0;
    int32_t value = 0;
    bool operator==(const tagINDEXVALUEPAIR&) const = default;
};

class CAnalysisData : public CAnalysisError {
public:
    explicit CAnalysisData(int type) : CAnalysisError(type) {}
    CAnalysisData(int type, const std::vector<tagINDEXVALUEPAIR>& pairs) : CAnalysisError(type), pairs(pairs) {}
    CAnalysisError* Clone() const override { return new CAnalysisData(*this); }

    // "<layer id hex>:<value>" pieces separated by commas, the value decimal for counts and
    // hexadecimal otherwise; a text with a piece that does not read changes nothing.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // Drops the layer's pairs; true (the result goes) when none is left.
    bool DropLayer(const CLayer* layer) override;
    bool IsTrueError() const override { return false; }
    std::string GetDescription(int option) override;
    TRct<int> Highlight() override { return m_extents; }
    void Unhighlight() override {}
    void ReleaseItems() override {}
    bool IsValid() override { return true; }
    bool CanHighlight() override { return false; }

    // The key of the result in the text report.
    virtual std::string GetReportKey() const;
    // The value of that layer (by id) in the text report, with its line break.
    virtual std::string GetReportValue(int32_t layerId);
    virtual bool IsCountValue() const;

    std::vector<tagINDEXVALUEPAIR> pairs;

protected:
    CAnalysisData(const CAnalysisData& o) : CAnalysisError(o, RootCopy::Whole), pairs(o.pairs) {}
    std::string ValueText(const tagINDEXVALUEPAIR& pair, bool& layerFound);
};

// The results that keep their data in a field of their own.
class CDataLayerCount : public CAnalysisData {
public:
    CDataLayerCount() : CAnalysisData(4) {}
    CAnalysisError* Clone() const override { return new CDataLayerCount(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override;
    int layerCount = 0;

protected:
    CDataLayerCount(const CDataLayerCount& o) = default;
};

class CDataBoardSize : public CAnalysisData {
public:
    CDataBoardSize() : CAnalysisData(5) {}
    CAnalysisError* Clone() const override { return new CDataBoardSize(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override;
    std::string GetReportValue(int32_t) override;
    TRct<int> board{0, 0, 0, 0};

protected:
    CDataBoardSize(const CDataBoardSize& o) = default;
};

// Per layer: {tool number, count} pairs.
struct tagHOLECOUNTS {
    int32_t value = 0;  // the layer number, -1 when its layer is gone
    int32_t layerId = 0;
    std::vector<tagINDEXVALUEPAIR> tools;
};

class CDataHoleCount : public CAnalysisData {
public:
    explicit CDataHoleCount(int type = 6) : CAnalysisData(type) {}
    CAnalysisError* Clone() const override { return new CDataHoleCount(*this); }
    // Per layer "<layer id>, <tools>" and ", <tool>:<hits>" per tool (id hexadecimal), layers
    // separated by ", "; also the older pieces "<layer id>:<value>" and "<layer id>:T<tool>=<count>".
    // A text with a piece that does not read changes nothing.
    void ReadData(const char* text) override;
    // The hole counts stop before the first layer that is gone; the hole size count writes its pairs.
    std::string FormatData(bool fileForm) const override;
    // Drops the layer's pairs and tool counts; true when nothing is left.
    bool DropLayer(const CLayer* layer) override;
    // The hole count: per layer "L<n>:<name>" and a line "<tool size> - <count>" per tool; the
    // hole size count shows its pairs as counts.
    std::string GetDescription(int option) override;
    std::string GetReportValue(int32_t layerId) override;
    std::vector<tagHOLECOUNTS> holes;

protected:
    CDataHoleCount(const CDataHoleCount& o) = default;
    tagHOLECOUNTS* HolesOf(int32_t layerId);
    void ReadPieces(const char* text);
};

// Via spans by the ids of their drill layer sets (the sets are found again at each use).
class CDataVias : public CAnalysisData {
public:
    explicit CDataVias(int type) : CAnalysisData(type) {}
    CAnalysisError* Clone() const override { return new CDataVias(*this); }
    // The sets by name in double quotes, separated by ", "; a name that no set of the current
    // design has is left out. A text that does not read changes nothing.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // "Layers <first>-<last>" per set that still exists.
    std::string GetDescription(int option) override;
    std::vector<uint32_t> layerSetIds;

protected:
    CDataVias(const CDataVias& o) = default;
};

class CStackedBlindBuriedVias : public CAnalysisData {
public:
    // The ids of two blind or buried NC layers and the drills of the first that sit on the second's.
    struct tagLayerIdPair {
        uint32_t firstLayer = 0, secondLayer = 0;
        int32_t stackedDrills = 0;
        bool operator==(const tagLayerIdPair&) const = default;
    };
    CStackedBlindBuriedVias() : CAnalysisData(11) {}
    CAnalysisError* Clone() const override { return new CStackedBlindBuriedVias(*this); }
    // "<first layer id> <second layer id> <drills>" in hexadecimal per pair, separated by ", ". A
    // text that does not read changes nothing.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // "<n> stacked drills on layers:" and the two layers' labels ("L<number>:<name>"),
    // "<Invalid Layer Id!>" for a layer that is gone.
    std::string GetDescription(int option) override;
    std::vector<tagLayerIdPair> stacked;

protected:
    CStackedBlindBuriedVias(const CStackedBlindBuriedVias& o) = default;
};

class CDataMinPad2Pad : public CAnalysisData {
public:
    CDataMinPad2Pad() : CAnalysisData(15) {}
    CAnalysisError* Clone() const override { return new CDataMinPad2Pad(*this); }
    std::vector<tagINDEXVALUEPAIR> secondPairs;

protected:
    CDataMinPad2Pad(const CDataMinPad2Pad& o) = default;
};

// The result of a data type (2-28), or null.
CAnalysisError* CreateAnalysisData(int type);

// The per-layer results without fields of their own.
#define PX_ANALYSIS_DATA(Name, code)                                                                                   \
    class Name : public CAnalysisData {                                                                                \
    public:                                                                                                            \
        Name() : CAnalysisData(code) {}                                                                                \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) = default;                                                                                 \
    };
PX_ANALYSIS_DATA(CDataMinAirGap, 2)
PX_ANALYSIS_DATA(CDataMinSMTPitch, 3)
PX_ANALYSIS_DATA(CDataMillPathLength, 8)
PX_ANALYSIS_DATA(CDataMinPad2Drill, 12)
PX_ANALYSIS_DATA(CDataMinDrill2Drill, 13)
PX_ANALYSIS_DATA(CDataMinNPTH2Copper, 14)
PX_ANALYSIS_DATA(CDataMinPad2Trace, 16)
PX_ANALYSIS_DATA(CDataMinTrace2Trace, 17)
PX_ANALYSIS_DATA(CDataMinPTHPadSize, 18)
PX_ANALYSIS_DATA(CDataMinTraceSize, 19)
PX_ANALYSIS_DATA(CDataMinMask2Pad, 20)
PX_ANALYSIS_DATA(CDataSilkOnPad, 21)
PX_ANALYSIS_DATA(CDataSilkOnNPTH, 22)
PX_ANALYSIS_DATA(CDataMinThermalRing, 23)
PX_ANALYSIS_DATA(CDataMissingHoles, 24)
PX_ANALYSIS_DATA(CDataPTHRegistration, 25)
PX_ANALYSIS_DATA(CDataExposedCopper, 26)
PX_ANALYSIS_DATA(CDataCopperSlivers, 27)
PX_ANALYSIS_DATA(CDataMaskSlivers, 28)
#undef PX_ANALYSIS_DATA

// --- the workspace of a data-information run

// One measurement of a data check on a layer: the smallest and largest value met, and the item
// where the smallest occurs.
struct tagDATAMEASURE {
    int32_t min = INT32_MAX;
    int32_t max = INT32_MIN;
    CAnalysisItemRef item;
};

constexpr int kDataMeasureSlots = 21;
// The measure slot of a per-layer check type that keeps a value (4, 8, 9, 13-29); -1 for any other.
int DataMeasureSlot(int checkType);

// What the data checks learn of one layer while a pass runs.
struct tagDATALAYERRECORD {
    CLayer* layer = nullptr;  // set while the layer is being measured
    std::unique_ptr<CSortedLayerItems> index;  // the layer's connectivity index meanwhile
    TRct<int> extents{0, 0, 0, 0};
    int32_t mark = -1;
    int32_t count = 0;
    std::vector<tagINDEXVALUEPAIR> pairs;
    tagDATAMEASURE measures[kDataMeasureSlots];
    // The value of a check type on the layer (the slot's minimum), null for a type without one.
    int32_t* Value(int checkType);
};

// One record per layer of a layer table, for the data checks of one pass's run; it lives for that
// run only.
class CDataWorkspace {
public:
    // Throws CMallocException when the records cannot be had.
    explicit CDataWorkspace(int layerCount);
    CDataWorkspace(const CDataWorkspace&) = delete;
    CDataWorkspace& operator=(const CDataWorkspace&) = delete;

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // Null outside the table's layers.
    tagDATALAYERRECORD* GetRecord(int layer);
    // Null outside 0-20.
    tagDATAMEASURE* GetMeasure(int layer, int slot);
    // Keeps the value in the slot's minimum and maximum; a new minimum takes the item.
    void Measure(int layer, int slot, int32_t value, const CAnalysisItemRef& item);

    // The connectivity index of the pass's drill layer (pads only) while the pass runs; null without.
    std::unique_ptr<CSortedLayerItems> drillIndex;

private:
    std::vector<tagDATALAYERRECORD> m_records;
};
