#pragma once
// The model behind the tool-converter editor: line formats of typed columns marked on a sample
// tool list, the plated groups that tell plated from unplated tools, the matching of the sample
// lines, and the converter description written from it and read back into it.

#include <cstdint>
#include <string>
#include <vector>

#include "apertures/ApConverterModel.h"

struct CToolConverterColumnEntry {
    int kind;
    const char* title;
    const char* keyword;
    bool listed;
};
enum ToolColumnKind : int {
    kToolColNumber = 0,
    kToolColSize,
    kToolColPlunge,
    kToolColRetract,
    kToolColFeed,
    kToolColRpm,
    kToolColDepth,
    kToolColMaxHits,
    kToolColLinkTool,
    kToolColType,
    kToolColLegend,
    kToolColPlated,
    kToolColSkip,
    kToolColEnd
};
// Kinds 0 to 12, then the end entry (kind 13).
extern const CToolConverterColumnEntry kToolConverterColumns[14];

struct CToolConverterPlatedEntry {
    bool matched = false;
    std::string label;
    std::string keyword;
    CUniqueStringArray values;  // "" stands for a line without a Plated column
    std::vector<bool> valueMatched;
};

struct CToolLineFormat {
    bool matched = false;
    std::vector<const CToolConverterColumnEntry*> columns;
    std::vector<unsigned> widths;
    std::vector<CToolConverterPlatedEntry> groups;
};

// Tool number, size, plunge, retract, feed, RPM, depth offset, max hits, link tool, type, legend,
// plated-group label.
struct CConvertedToolEntry {
    std::string texts[12];
};

constexpr std::uint32_t kToolLineBlack = 0x000000;
constexpr std::uint32_t kToolLineCurrent = 0xFF0000;  // RGB 255, 0, 0
constexpr std::uint32_t kToolLineOther = 0xC8C8C8;  // RGB 200, 200, 200

class CToolConverterDialog {
public:
    struct SampleLine {
        std::string text;
        std::uint32_t colour = kToolLineBlack;
        bool matched = false;
    };

    // Settings.
    std::vector<SampleLine> lines;
    std::string sampleFileName;
    int delimiter = 0;  // 0 spaces and tabs, 1 commas, 2 other
    std::string otherDelimiter;
    int units = 0;  // 0 inches, 1 mils, 2 millimetres, 3 microns
    int initialLines = 0;
    std::string comment;
    bool tPrefix = false;
    std::vector<CToolLineFormat> formats;
    int current = 0;
    std::vector<CConvertedToolEntry> tools;

    void SetSampleLines(const std::vector<std::string>& text);
    void AddLineFormat();
    void InsertColumn(int position, int kind);
    void DeleteColumn(int position);
    // The field's text, or false when the line has no such field.
    bool GetField(int line, int field, std::string& text) const;
    int CountFields(int line) const;
    // True when the line matches; group and the position of its value, or -1 when none.
    bool MatchLine(const CToolLineFormat& format, int line, int& group, int& value) const;
    void MatchSampleLines();
    std::string ConverterText(const std::string& path) const;
    bool WriteConverter(const std::string& path) const;
    // Reads the description (in the tool converter folder unless the name has a folder); the
    // message of the failure, or "" on success.
    std::string LoadConverter(const std::string& fileName);
    std::string LoadConverterText(const std::string& text);
};

// The tool converter folder: "Tool Converters" of the program's paths, default the application
// data folder's "ToolConv".
std::string ToolConverterFolder();
bool CanEditToolConverter(const std::string& fileName);
