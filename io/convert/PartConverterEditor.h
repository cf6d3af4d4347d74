#pragma once
// The BOM and the centroid converter editors' model: converter files read back into line formats,
// sample lines matched by them, the matched entries, and the converter written again. Both kinds
// share this one model; they differ in their column table, their sides and their names.

#include <cstdint>
#include <istream>
#include <utility>
#include <string>
#include <vector>

#include "apertures/ApConverterModel.h"

enum class PartConverterKind { Bom, Centroid };

struct tagPARTCONVCOLUMN {
    int type;
    const char* title;
    const char* keyword;
    bool data;
};

// One side of a format: its name, statement keyword and the texts that stand for it.
struct CPartConverterSide {
    bool used = false;
    std::string name;
    std::string keyword;
    std::vector<std::string> texts;
    std::vector<bool> textUsed;
};

struct CPartLineFormat {
    int kind = 1;  // 1 entry (BOM or centroid) format, 2 pin format
    bool used = false;
    int undefinedSide = -1;
    std::vector<int> columns;  // column types
    std::vector<int> widths;  // characters per column
    std::vector<CPartConverterSide> sides;
};

class CPartConverterEditor {
public:
    static constexpr std::size_t kConverterLine = 499;
    static constexpr int kFormatKind = 1;
    static constexpr int kPinKind = 2;

    explicit CPartConverterEditor(PartConverterKind kind);

    PartConverterKind kind;
    tagAPCONVERTERSETTINGS settings;
    bool fixedWidth = false;
    bool modal = false;
    std::vector<CPartLineFormat> formats;
    int current = 0;
    std::vector<std::string> lines;
    std::vector<std::uint32_t> colours;
    std::vector<std::vector<std::string>> converted;
    // Statements the editor does not show (pin formats), written again as they were read.
    std::vector<std::string> carried;
    std::string sampleExtension;

    const std::vector<tagPARTCONVCOLUMN>& Columns() const;
    int SkipType() const;
    int SideType() const;  // -1 for BOM
    std::string Caption(bool editing) const;

    CPartLineFormat NewFormat() const;
    CPartLineFormat NewPinFormat() const;

    // Throws CConverterFormatError with the editor's message.
    void ReadConverter(std::istream& in);
    // Opens the file; "Could not open converter file '<path>'" when it does not.
    void ReadConverterFile(const std::string& path);

    // The sample list's lines (form feeds dropped in a BOM list; a centroid list's lines cut at
    // 298 characters), other control characters as blanks, trailing blanks gone. A file that
    // does not open gives none.
    void LoadSampleFile(const std::string& path);

    // Fixed width: the columns of every format without widths fitted to the first sample line,
    // each a word and the blanks after it.
    void FitWidthsToFirstLine();

    bool GetColumnText(const std::string& line, int column, const CPartLineFormat& format, std::string& text) const;
    bool MatchLine(const CPartLineFormat& format, const std::string& line, int& side, int& sideText) const;
    void ConvertSample();
    // The current format's column menu: {title, type} of each column type it may add (each data
    // type once; Skip always).
    std::vector<std::pair<std::string, int>> AddableColumns() const;
    // Inserts a column of that type at the position (past the end: appended); width 0.
    void AddColumn(int type, int position);
    void DeleteColumn(int position);
    // The current format's columns rearranged (visual[i] is the column shown at i).
    void SyncColumnOrder(const std::vector<int>& visual);
    // Adds a format (or, for a centroid converter, a pin format) and makes it current.
    void AddFormat(bool pin);
    // Only while two or more formats exist; the first becomes current.
    void DeleteFormat(int index);
    // Puts a text in front of a side's texts (taking it from the others); by value, as it may be
    // one of those texts.
    void AssignSideText(std::string text, int side);

    std::string WriteConverter(const std::string& fileName) const;
    // Through a temporary file renamed over the target: "" after a save, else what failed (the
    // target untouched).
    std::string Save(const std::string& path) const;

private:
    std::string Pattern(const CPartLineFormat& format, const std::string& sideText) const;
    void ParseStatement(const std::string& statement, const std::string& sideName, const std::string& keyword,
                        std::string& converterSeparator, bool& widthKnown);
};

// A text matched literally in a pattern: the engine's special characters behind a backslash.
std::string EscapeConverterText(const std::string& text);

// The editor can read that converter file (false for an empty path).
bool IsPartConverterEditable(PartConverterKind kind, const std::string& path);
