// One NC tool: a drill or router bit of a tool table, its design data and its export settings,
// optionally standing for a pattern of hits and routs of other tools.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

class CCustomAp;
class CGraphic;
class CApertureList;
class CZandroPolyList;
class CNCToolTable;
struct tagADTOOL;

enum NCToolType : int { NC_TOOL_BOTH = 0, NC_TOOL_DRILL = 1, NC_TOOL_MILL = 2 };
enum NCToolUsage : int { NC_USAGE_BOTH = 0, NC_USAGE_PLATED = 1, NC_USAGE_NONPLATED = 2 };

const char* ToolTypeText(int type);
int ParseToolType(const char* text);
const char* ToolUsageText(int usage);
int ParseToolUsage(const char* text);

// Rates are database units per second; 0 is the output default.
constexpr double kMinToolRate = 423333.3333333333;  // 10 inch/min
constexpr double kMaxPlungeRate = 21166666.666666668;  // 500 inch/min
constexpr double kMaxRetractRate = 42333333.333333336;  // 1000 inch/min
constexpr double kMaxFeedRate = 6350000;  // 150 inch/min

// "Default" (any case) gives 0; else mm/s or inch/min to database units per second. A text that
// is no finite number gives 0 as well.
double ParseFeedRate(const char* text, bool metric);
// "Default" for 0; else whole mm/s or inch/min.
std::string FormatFeedRate(double rate, bool metric);
std::string FormatFeedRate(double rate);  // by the design's metric flag
// -1 unless the text starts with "T"; else the digits after it (none gives 0).
int ParseToolNumber(const char* text);

// Tool numbers encoded in pattern primitive codes.
constexpr unsigned kPatternDrillHit = 255;
constexpr unsigned kPatternDrilledLine = 1255;
constexpr unsigned kPatternMilled = 3255;
constexpr unsigned kPatternDrilledArc = 4255;

class CNCTool {
public:
    // The default tool of a table.
    CNCTool();
    // The tool made for an aperture: a custom aperture of the design's list becomes its pattern.
    CNCTool(int number, int size, int dcode, int color);
    CNCTool(int number, int type, int usage, int size, double plunge, double retract, double feed, int rpm,
            int depthOffset, int maxHits, int linkTool, int color, int mark, const char* legend, int maskSize,
            int finishedSize, int tolPlus, int tolMinus);
    CNCTool(const tagADTOOL& ref, int color, const char* legend);
    CNCTool(const CNCTool& other);
    CNCTool& operator=(const CNCTool& other);
    ~CNCTool();

    int number = 0;
    int mappedNumber = 0;
    int type = NC_TOOL_BOTH;
    int usage = NC_USAGE_BOTH;
    int size = 0;
    int finishedSize = 0;
    int tolPlus = 0;
    int tolMinus = 0;
    double plungeRate = 0;
    double retractRate = 0;
    double feedRate = 0;
    int rpm = 0;
    int depthOffset = 0;
    int dwell = 0;
    int tType = -1;
    int maxHits = 0;
    int linkTool = 0;
    int hitCount = 0;
    int color = 0;
    int pilotTool = -1;
    int savedPilotTool = -1;
    int exportOrder = 0;
    char legend[3] = {};
    int maskSize = 0;
    CNCToolTable* owner = nullptr;
    CCustomAp* pattern = nullptr;
    bool isPatternTool = false;
    int patternLevel = -1;
    bool isNew = false;
    int mark = 0;
    // Drill Separate's choice while it runs: bit 0 move plated hits, bit 1 non-plated ones.
    int separateBits = 0;
    CZandroPolyList* patternPolys = nullptr;

    // "T%02d <size> <type> <usage>"
    std::string GetListText() const;
    std::string GetColorText() const;
    std::string GetLegendText() const { return legend; }
    std::string GetPatternName() const;
    std::string GetPilotText() const;
    bool IsPilotSet(const CNCToolTable* table) const;
    double GetRadius() const { return size / 2.0; }
    double GetArea();
    // The D-code drawing one hit of the tool, found or added in the list.
    int GetAperture(CApertureList& list) const;
    bool IsEqual(const CNCTool& other) const;
    // This tool can serve a request for the other.
    bool Matches(const CNCTool& other, int tolerance) const;
    // 18 when valid, else the lowest failing check's code; each failure adds to `errors`.
    int Validate(const CNCToolTable* table, int& errors) const;

    void SetType(int t) { type = t; }
    void SetLegend(const char* text);
    void MergeFrom(const CNCTool& other, bool copySettings);
    bool ConflictsWith(const CNCTool& other, bool compareSettings) const;
    void CopyPatternFrom(const CNCTool& other);
    void MirrorPattern(int axis);
    void RotatePattern(int angle);
    void ScalePattern(double sx, double sy);
    void UpdateSizeFromPattern();
    void RefreshPattern(const CNCToolTable& table);
    void RenumberPatternRefs(const CNCToolTable& table);
    // Hits of tool t inside the pattern: filter 0 all, 1 drills, 2 mills.
    int CountPatternHits(int t, int filter) const;
    void ResetFields(const CNCToolTable& table);
    // Takes ownership; drops the cached polygons.
    void SetPattern(CCustomAp* p);

    // The tool line (and the pattern lines); false when a write fails.
    bool Write(std::FILE* f) const;
    // Reads the next line (and the pattern lines); false when a needed line is missing or the
    // line is no tool line.
    bool Read(const std::function<bool(std::string&)>& nextLine);
    // "0,@nctool=..."
    std::string FormatMacroRecord() const;

private:
    void CopyFrom(const CNCTool& other);
    void DropPolys();
};

// The settings a tool lends a tool reference of a pattern.
void FillToolReference(const CNCTool& tool, tagADTOOL& ref);
