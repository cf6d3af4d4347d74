// A mill tab definition: a kind of tab where the cutter leaves material standing so that a
// board stays attached to its panel. Mill paths name a definition; the layer table lists them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/NcTools.h"

class CDbItem;
class CLayer;
class CLayerTable;

enum MillTabKind : int {
    TAB_BREAK = 0,
    TAB_STITCHED_BREAK = 1,
    TAB_DOUBLE_STITCHED_BREAK = 2,
    TAB_CROWN_BREAK = 3,
    TAB_STITCHED_CROWN_BREAK = 4,
};

class CMillTab final : public INcMillTab {
public:
    explicit CMillTab(int kind = TAB_BREAK);
    CMillTab(const CMillTab& other) = default;
    CMillTab& operator=(const CMillTab& other) = default;

    STRID Name = 0;
    int Type = TAB_BREAK;
    int Side = 0;  // 0 Left, 1 Right, -1 unknown
    int Size = 0;
    bool SizeFixed = false;
    bool SizeVariable = false;
    bool SizeEditable = true;
    int PerfSize = 0;
    int PerfCount = 0;
    int PerfSpace = 0;
    int BorderOffset = 0;
    int LegLength = 0;
    int LegAngle = 0;  // thousandths of a degree
    STRID MergeName = 0;
    bool Expanded = false;

    void CopyFrom(const CMillTab& other);
    bool IsEqual(const CMillTab& other) const;
    int EffectiveSize(int cutterWidth) const;
    int CalculatedSize(int cutterWidth) const;
    void RecalculateSize(double inches);
    TRct<int> Footprint(const TPt<int>& point) const;
    bool IsCrown() const { return Type == TAB_CROWN_BREAK || Type == TAB_STITCHED_CROWN_BREAK; }
    // The values text: "<side> <size> <perf size> <count> <space> <offset> <leg> <angle> Y|N Y|N".
    std::string ToText() const;
    // The values text read into this definition; false when a field is missing or malformed.
    bool ReadValues(const std::string& text);
    // "\tTab\t\"<kind>\" \"<name>\" <values>\n"
    std::string ToLine() const;

    // Only NC layers count: a live mill path of the layer names this definition.
    bool UsedOnLayer(const CLayer& layer) const;
    bool UsedAnywhere(const CLayerTable& design) const;
    // The number of the layer's drill tool of PerfSize for the usage (added when `add`); -1 none.
    int FindPerforationTool(CLayer& layer, int usage, bool add) const;
    // Each stores the value; a definition whose size is neither fixed nor variable recalculates it.
    void SetPerfSize(int value);
    void SetPerfCount(int value);
    void SetPerfSpace(int value);
    void SetBorderOffset(int value);
    void SetType(int kind);
    void SetSide(int side) { Side = side; }
    // Made sound after the macro language built the definition.
    void Validate();

    static std::string KindName(int kind);
    static int ParseKind(const std::string& text);
    static std::string SideName(int side);
    static int ParseSide(const std::string& text);
    // A "Tab" line (after the keyword): a new definition, or null when the kind or the name is
    // empty or the values cannot be read.
    static std::unique_ptr<CMillTab> FromLine(const std::string& text);

    // --- what the layer table asks
    CMillTab* Self() override { return this; }
    std::unique_ptr<INcMillTab> Clone() const override { return std::make_unique<CMillTab>(*this); }
    STRID GetName() const override { return Name; }
    void SetName(STRID name) override { Name = name; }
    STRID GetMergeName() const override { return MergeName; }
    void SetMergeName(STRID name) override { MergeName = name; }
    bool IsStitched() const override;
    int GetTabSize() const override { return Size; }
    int GetPerfSpace() const override { return PerfSpace; }
    int GetBorderOffset() const override { return BorderOffset; }
    bool IsEqual(const INcMillTab& other) const override;
};

// ".tab" files: "$Mill", a "Tab" line per definition, "$End".
std::string MillTabFileText(const std::vector<const CMillTab*>& tabs);
bool WriteMillTabFile(const std::string& path, const std::vector<const CMillTab*>& tabs);
// The "Tab" lines after the first "$Mill" line (lines after "$End" included). `taken` tells
// whether a name is in use already (the definitions read before are checked here too); on such a
// name `keepLoading` is asked, and a false answer stops. Lines that cannot be read are skipped.
std::vector<std::unique_ptr<CMillTab>> ReadMillTabLines(const std::function<bool(std::string&)>& nextLine,
                                                        const std::function<bool(const std::string&)>& taken,
                                                        const std::function<bool(const std::string&)>& keepLoading);
// The same from a file; false when it cannot be opened.
bool ReadMillTabFile(const std::string& path, const std::function<bool(const std::string&)>& taken,
                     const std::function<bool(const std::string&)>& keepLoading,
                     std::vector<std::unique_ptr<CMillTab>>& out);
