// A named list of NC tools with the defaults for new tools and a compensation index table.
// The layer table owns the design's tables through INcToolTable.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layers/NcTools.h"
#include "nc/tools/NCTool.h"

class CLayer;
class CLayerTable;

// Tool lookups by size accept this difference ("Settings"/"NCToolSizeTol", default 25).
int NCToolSizeTolerance();
// The first number of the pattern-tool range ("Drill"/"SRMinTool", 1-949, default 100), read once.
int FirstPatternToolNumber();
// The legend code of position 0-99: "A".."Z", "AA".."CV".
std::string LegendCode(int index);

class CNCToolTable final : public INcToolTable {
public:
    explicit CNCToolTable(const char* name = nullptr, int type = NC_TOOL_BOTH);
    CNCToolTable(const CNCToolTable& other);
    CNCToolTable& operator=(const CNCToolTable&) = delete;
    ~CNCToolTable() override;

    void Assign(const CNCToolTable& source);
    bool IsEqual(const CNCToolTable& other) const;
    bool SameTools(const CNCToolTable& other) const;
    void Clear();

    // --- what the layer table asks
    CNCToolTable* Self() override { return this; }
    std::unique_ptr<INcToolTable> Clone() const override;
    const std::string& GetName() const override { return m_name; }
    void SetName(const char* name) override;
    int GetTableType() const override { return m_type; }
    bool IsChanged() const override { return m_changed; }
    void SetChanged(bool on) override { m_changed = on; }
    bool IsEmpty() const override { return m_tools.empty(); }
    bool HasTool(int number) const override { return FindTool(number) != nullptr; }
    int GetMaxToolNumber() const override;
    std::vector<int> ToolNumbers() const override;
    CNCTool* GetTool(int number) override;
    int ToolSize(int number) const override;
    int ToolUsage(int number) const override;
    void ResetMappedNumbers() override;
    std::vector<std::pair<int, int>> RenumberedTools() const override;
    void ClearHitCounts() override;
    void AddHit(int number) override;
    bool HasCompensationTable() const override { return m_compensationInUse; }
    void CopyCompensationFrom(const INcToolTable& other) override;
    void MergeToolsFrom(const INcToolTable& other) override;
    bool Write(std::FILE* f) const override { return Write(f, true); }
    bool Read(const std::function<bool(std::string&)>& nextLine,
              const std::function<void(const std::string&)>& pushBack) override;

    bool Write(std::FILE* f, bool withPatternTools) const;
    // The NC tool definition file; false when it cannot be written.
    bool WriteToolFile(const std::string& path, bool withPatternTools);
    // An NC tool definition file or a text tool file.
    bool ReadToolFile(const std::string& path);
    bool ReadTextToolFile(const std::function<bool(std::string&)>& nextLine, const std::string& path);
    // A converted tool list; the number of tools added.
    int ImportToolList(const std::string& path, bool quiet);

    // --- fields
    int GetType() const { return m_type; }
    bool SetTableType(int type);
    bool GetCopySettings() const { return m_copySettings; }
    void SetCopySettings(bool on) { m_copySettings = on; }
    CNCTool& DefaultTool() { return m_defaultTool; }
    double defaultPlunge = 0, defaultRetract = 0, defaultFeed = 0;
    int defaultRpm = 0, defaultDepthOffset = 0, defaultMaxHits = 0;

    // --- tools in list order
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    CNCTool* GetToolAt(int i) const
    {
        return (i >= 0 && i < GetToolCount()) ? m_tools[static_cast<size_t>(i)].get() : nullptr;
    }

    // --- lookup
    CNCTool* FindTool(int number) const;
    CNCTool* FindToolByLegend(const char* legend) const;
    CNCTool* FindToolByPatternName(const char* name) const;
    CNCTool* FindToolBySize(int size) const;
    CNCTool* FindToolByMappedNumber(int value) const;
    CNCTool* FindPatternTool(const CGraphic& graphic) const;
    CNCTool* FindFirstOther(const CNCTool* tool, const CNCTool* excluded,
                            const std::function<bool(const CNCTool&, const CNCTool&)>& predicate) const;
    CNCTool* GetToolForSize(int size, int type, int usage);
    CNCTool* FindOrAddTool(int size, int tolerance, int type, int usage);
    CNCTool* FindDrillToolOfSize(int size, int usage, bool add);
    CNCTool* FindOrAddMatchingTool(const CNCTool& tool);
    CNCTool* FindNearestSize(int size) const;
    int FindOrAddToolOfSize(int size, int type);
    void EnsureTool(int number, int size, int type);

    // --- numbers and counts
    int GetFreeToolNumber(bool patternRange) const;
    int GetFreePatternToolNumber() const;
    int GetMaxNumberOrNone() const;
    int GetMaxMappedNumber() const;
    int GetMaxNumberOrMapped() const;
    int GetMappedNumber(int number) const;
    int MapNumber(int value) const;
    int CountTools(int type, bool withPatterns) const;
    int CountUsedTools() const;
    int TotalHits() const;
    bool ContainsPatternTools() const;
    bool HasUnusedTools() const;
    bool AreToolsEquivalent(int a, int b) const;
    std::vector<std::string> BuildToolNameList(bool withAll, int type, bool withPatterns, int& current) const;

    // --- adding (each added tool is appended and owned)
    CNCTool* AddDefaultTool(int number);
    CNCTool* AddSimpleTool(int number, int type, int size, int usage, int mark);
    CNCTool* AddNamedTool(int number, int size, const char* legend);
    CNCTool* AddListedTool(int number, double sizeInches, bool nonPlated, int dcode, const char* colorName);
    CNCTool* AddImportedTool(int number, int size, double plunge, double retract, int rpm, int maxHits,
                             int depthOffset);
    CNCTool* AddToolWithRates(int number, int mapped, int type, int size, double plunge, double retract, double feed,
                              int rpm, int maxHits, int linkTool, int color);
    CNCTool* AddToolForAperture(int size, int dcode);
    CNCTool* AddToolFromReference(const tagADTOOL& ref);
    CNCTool* AddCopy(const CNCTool& tool);
    CNCTool* AddCopyAs(int number, const CNCTool& tool);
    CNCTool* AddScaledCopy(const CNCTool& tool, double sx, double sy);
    CNCTool* AddRotatedCopy(const CNCTool& tool, int angle);
    CNCTool* AddMirroredCopy(const CNCTool& tool, int axis);
    // The tool a drill of the tool gets mirrored about the axis (1 horizontal, 2 vertical): the
    // tool itself without a pattern; the first tool whose pattern equals the mirrored one; else a
    // mirrored copy added as "<name>_Horz" or "<name>_Vert". The tool itself (logged once per
    // tool) when no tool number is free.
    int GetMirroredTool(int tool, int axis);
    std::string NextFreeLegend() const;
    void AssignDefaultLegends();

    // --- removing
    // Unlinks without deleting; the caller takes the tool.
    std::unique_ptr<CNCTool> RemoveTool(CNCTool* tool);
    void DeleteTool(CNCTool* tool);
    void DeleteAllTools() { m_tools.clear(); }
    void DeleteUnusedTools();
    void DeleteToolsWithoutHits();
    void DeleteNewUnusedTools();
    void RemovePatternToolsBelowLevel(int level);
    void SetPatternLevel(int level);
    // Tools of the older tool lists name a D-code (their mark): one whose aperture in the list is
    // custom takes a copy of that definition as its pattern; then no tool names a D-code any more
    // (also without a list).
    void TakePatternsFromDCodes(const CApertureList* list);

    // --- bulk changes
    enum class Field {
        Color,
        DepthOffset,
        Dwell,
        FeedRate,
        Legend,
        LinkTool,
        MaskSize,
        MaxHits,
        PlungeRate,
        Rpm,
        RetractRate,
        PilotTool
    };
    void SetAllFields(Field field, double value, const char* legend = nullptr);
    void SetAllTypes(int type);
    void SetAllUsages(int usage);
    void GrowTools(int delta);
    void ApplyMappedNumbers();
    // A design merge maps the tools of an incoming table onto this one: nothing when that table
    // was the last one mapped here; else each incoming tool takes the number of an equal tool
    // (size within the tolerance, same pattern); when one has none, the tool map dialog decides
    // and the incoming tools are merged in under their mapped numbers (new ones marked new),
    // and the hits are counted again on the design when one is given.
    void MapToolsFrom(CNCToolTable& incoming, CLayerTable* design = nullptr);
    // How often the tool map dialog is asked before the mapping falls back to equal tools and
    // free numbers.
    static constexpr int kMaxMapAsks = 3;
    void SavePilotTools();
    void RestorePilotTools();
    void ClearNewFlags();
    void SetMark(int value, int number);
    bool RenumberSequentially();

    // --- export order
    void ClearExportOrders();
    int FirstFreeExportOrder() const;
    int ToolNumberOfExportOrder(int order) const;
    int GetMaxExportOrder() const;
    int GetMinExportOrder() const;
    int FirstToolInExportOrder(int type) const;
    CNCTool* NextInExportOrder(const CNCTool* tool) const;
    enum class OrderKey { SizeUp, SizeDown, NumberUp, NumberDown };
    void SortExportOrder(OrderKey key);
    void CompactExportOrder();
    void NormalizeExportOrder();
    bool HasOrderChanges(const CNCToolTable& other) const;

    // --- compensation index table (indexes 1-99; -1 is the tool's radius)
    bool IsCompensationInUse() const { return m_compensationInUse; }
    int GetCompensationValue(int index) const;
    int GetCompensation(int toolNumber, int index) const;
    void SetCompensation(int index, int value);
    void InitCompensationFromTools();
    void SetAllCompensation(int value);
    void ClearCompensation();
    void CopyCompensation(const CNCToolTable& other);
    int RawCompensation(int index) const { return (index >= 0 && index < 100) ? m_compensation[index] : -1; }
    void SetRawCompensation(int index, int value)
    {
        if (index >= 0 && index < 100)
            m_compensation[index] = value;
    }

    // --- hits and patterns
    void CountToolHits(const CLayerTable& layers, int filter);
    void CountToolHitsOnLayer(CLayer& layer, int filter);
    // The same counts of the layers that use source (a table this one is a copy of).
    void CountToolHitsOf(const CLayerTable& layers, int filter, const INcToolTable& source);
    void CountToolHitsOnLayerOf(CLayer& layer, int filter, const INcToolTable& source);
    int CountPatternHitsOfTool(int number, int filter) const;
    void RefreshAllPatterns();

private:
    CNCTool* Append(std::unique_ptr<CNCTool> tool);
    void AddPatternHits(int filter);
    void Renumber1ToN(std::vector<CNCTool*> order);

    std::string m_name;
    int m_type = NC_TOOL_BOTH;
    bool m_changed = false;
    bool m_copySettings = false;
    std::vector<std::unique_ptr<CNCTool>> m_tools;
    CNCTool m_defaultTool;
    bool m_compensationInUse = false;
    int m_compensation[100];
    const CNCToolTable* m_lastMapped = nullptr;  // the incoming table of the last MapToolsFrom
    std::set<int> m_unmirrorable;  // tools whose mirrored copy found no free number (said once)
};

// "Invalid Index", a value, or "<radius> (Defaulted to Tool's Radius)".
std::string FormatCompensationValue(const CNCToolTable& table, int index);
bool IsToolUsedByDrills(const CNCToolTable& table, int number);
bool IsToolUsedByMills(const CNCToolTable& table, int number);
void AssignToolTableToLayers(CLayerTable& layers, unsigned flagBit, CNCToolTable* table);
// Closes the gaps in the table's numbering (1, 2, 3 ... in number order); the NC items of every
// layer using the table, pattern references, pilot and link tools follow. False when nothing moved.
bool CompactToolNumbers(CNCToolTable& table, CLayerTable& layers);
// The table of that name (without case), widened to Both when its type differs; made when missing.
CNCToolTable* FindOrCreateToolTable(CLayerTable& layers, const char* name, int type);

// The NC tool library as the layer table reaches it.
class CNcToolLibrary final : public INcTools {
public:
    std::unique_ptr<INcToolTable> NewToolTable(const char* name, int type) override;
};
