// Construction lines: the dashed and dotted lines of fabrication drawings. Each is a flash of a
// custom aperture made of its dashes, and a record that keeps its ends, type and width so the
// aperture can be made again. The records travel in the design's "$ConstructionLines" section.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TPt.h"

inline constexpr int kConstructionLineTypes = 31;
inline constexpr int kConstructionPatternLength = 10;
// Lines of the section are read up to this many characters.
inline constexpr std::size_t kConstructionLineMaxLength = 1025;

// The name shown in the dialog; null outside 0-30.
const char* ConstructionLineTypeName(int type);
// Dash, gap, dash, gap ... in 0.0001 inch, the entries after the pattern -1; null outside 0-30.
const int* ConstructionLinePattern(int type);

// The dashes of a line of the length (inches) and type, as (start, end) distances from its first
// point in inches: each dash is followed by its gap, the pattern repeats, the last dash is cut at
// the end. None for a zero length or a type outside 0-30.
std::vector<std::pair<double, double>> ConstructionLineDashes(double length, int type);

// One line. Its flash is named by layer id and the flash's "$$UID", never held by pointer.
struct tagCONSTRUCTIONLINE {
    int type = 0;
    int dcode = 0;
    TPt<int> first, second;
    int width = 12700;
    int layerId = -1;
    int flashUid = -1;

    bool operator==(const tagCONSTRUCTIONLINE&) const = default;
};

// The lines of the current design, newest first, and the count of apertures named so far.
struct tagCONSTRUCTIONLINES {
    std::vector<tagCONSTRUCTIONLINE> lines;
    int nameCounter = 0;
};
tagCONSTRUCTIONLINES& ConstructionLines();
void ClearConstructionLines();
void AddConstructionLineRecord(const tagCONSTRUCTIONLINE& line);
bool RemoveConstructionLineRecord(std::size_t index);
// The counter as far as a counter line of nine characters can hold it.
inline constexpr int kConstructionCounterMax = 999999999;
// Raises the counter by one, up to the most a counter line holds.
void RaiseConstructionLineCounter(tagCONSTRUCTIONLINES& lines);
// "ConstructionLine%d" with the counter raised by one.
std::string NextConstructionLineName();

// The line whose nearer end is nearest the point (truncated distances; the newer on a tie).
std::optional<std::size_t> FindNearestConstructionLine(const TPt<int>& point);

// One record line: seven lowercase hexadecimal fields "%x %x %x %x %x %x %x" (type, D-code, the
// two points, width); nothing when it does not read or its type is outside 0-30, with why.
std::optional<tagCONSTRUCTIONLINE> ParseConstructionLineRecord(std::string_view line, std::string* why = nullptr);
std::string FormatConstructionLineRecord(const tagCONSTRUCTIONLINE& line);

// The body of the section (the lines between its name and "$End") read into the lines: a counter
// line of at most nine characters raises the counter to its value, "#" lines are comments, every
// other line is a record, put at the head when take keeps it (take finds its flash and gives it a
// fresh aperture name; without take each record kept takes the next name). A line that does not
// read is refused and logged with its line number (counted from firstLine) and the file's name.
// The number of refused lines.
using ConstructionLineTake = std::function<bool(tagCONSTRUCTIONLINE& record, tagCONSTRUCTIONLINES& lines)>;
int ReadConstructionLineSection(std::string_view body, tagCONSTRUCTIONLINES& lines,
                                const ConstructionLineTake& take = {}, std::string_view file = {},
                                int firstLine = 1);
// The counter line and every record, oldest first, so that the list reads back as it was.
std::string WriteConstructionLineSection(const tagCONSTRUCTIONLINES& lines);

// ---- the flash of a line ----

class CDbItem;
class CLayer;
class CLayerTable;

// The type and width of the next line (the dialog's values), for the run.
struct tagCONSTRUCTIONSETTINGS {
    int type = 0;
    int width = 12700;
};
tagCONSTRUCTIONSETTINGS& ConstructionLineSettings();

// The line's flash, found on its layer by its "$$UID"; null when it is gone.
CDbItem* ConstructionLineFlash(CLayerTable& table, const tagCONSTRUCTIONLINE& line);
// The dashes drawn with a hidden round aperture of the width on a scratch layer and made into a
// hidden custom aperture under the name, whose D-code the line takes; its flash on the layer is
// updated to it, or added. False (the line as it was) when no aperture could be made.
bool BuildConstructionLine(CLayerTable& table, tagCONSTRUCTIONLINE& line, CLayer& layer, const std::string& name);
// The same under the next "ConstructionLine%d".
bool RebuildConstructionLine(CLayerTable& table, tagCONSTRUCTIONLINE& line, CLayer& layer);

// The construction-line dialog's model (dialog 228): "Type:" among the 31 names and "Width:" in
// the design's units.
class CConstructionLineDialog {
public:
    explicit CConstructionLineDialog(std::string caption);
    void Open();
    // OK: the type and the width stored; false (nothing stored) for a width that is no positive
    // length.
    bool Accept();

    std::string caption;
    int type = 0;
    std::string widthText;
};
