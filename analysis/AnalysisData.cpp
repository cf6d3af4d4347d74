/*
 * Turns the results of board checks into the text kept in a file and back, and into descriptions
 * and report values, then gathers raw measures for each layer. CreateAnalysisData picks a class by
 * type number; where a class has no version of a method, the CAnalysisData one runs, and m_type
 * decides how numbers are read and shown. The readers parse into local variables and store them at
 * the end, so text that does not parse leaves the earlier data in place. Results hold layer and
 * layer set ids, which are looked up again for each output. CDataWorkspace is separate: it keeps
 * minimum and maximum per layer and measure slot.
 */
#include "analysis/AnalysisData.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/ErrorTypes.h"
#include "analysis/ItemText.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"

namespace {

// The arguments go through C varargs, so a std::string has to be passed as c_str(). One call
// yields at most 511 characters and the rest is cut off, which is why callers format line by line
// or item by item and append the pieces to a std::string.
template <class... Args>
std::string Format(const char* pattern, Args... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

// Reads a number of the base (16 or 10) with at most 10 characters of digits and sign; the rest
// in *end.
bool ReadNumber(const char*& p, int base, int32_t& out)
{
    const char* start = p;
    while (*start == ' ' || *start == '\t')
        ++start;
    char* end = nullptr;
    // strtoll reports overflow through errno alone and does not reset it on success, so an old
    // value would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(start, &end, base);
    // The length counts from the first character after the blanks and includes a "0x" prefix, so
    // "0xffffffff" just fits. On failure neither p nor out has changed.
    if (end == start || end - start > 10 || errno != 0)
        return false;
    if (base == 16 ? (v < 0 || v > 0xffffffffLL) : (v < -2147483648LL || v > 2147483647LL))
        return false;
    // Hex text carries the 32 bits of the number, so "ffffffff" comes back as -1. That matches the
    // writers, which print negative values as unsigned with %x.
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    p = end;
    return true;
}

// A board's width or height from its extents: read from a file, the extents can lie further
// apart than an int holds.
std::string SpanText(int lo, int hi)
{
    // Widening before the subtraction avoids int overflow: from -2000000000 to 2000000000 the span
    // is 4000000000, which then goes to FormatDbLength as a double.
    const long long span = (long long)hi - lo;
    if (span >= INT_MIN && span <= INT_MAX)
        return FormatCoord(static_cast<int>(span));
    return FormatDbLength(static_cast<double>(span));
}

// Results keep layer ids as int32_t while the table searches by uint32_t; the cast keeps the bits.
// Null means that there is no table or no such layer, and callers must expect it because a layer
// can go after its result was stored.
CLayer* LayerOfId(int32_t id)
{
    CLayerTable* table = GetLayerTable();
    return table ? table->FindLayerById(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

// Reads "index:value" pairs, the index in hex and the value in the base that IsCountValue gives.
// "a:12" becomes index 10 with value 12 for a count type and value 18 for the others. Null text
// changes nothing, but an empty string skips the loop and clears the pairs.
void CAnalysisData::ReadData(const char* text)
{
    if (!text)
        return;
    const int valueBase = IsCountValue() ? 10 : 16;
    std::vector<tagINDEXVALUEPAIR> read;
    const char* p = text;
    while (*p) {
        tagINDEXVALUEPAIR pair;
        // The colon must follow the index directly, while blanks before the value are skipped by
        // ReadNumber.
        if (!ReadNumber(p, 16, pair.index) || *p != ':')
            return;
        ++p;
        if (!ReadNumber(p, valueBase, pair.value))
            return;
        while (*p == ' ')
            ++p;
        read.push_back(pair);
        // A pair has to be followed by a comma or the end: "a:1 b:2" is refused as a whole.
        if (*p == ',')
            ++p;
        else if (*p)
            return;
        // A comma and blanks after the last pair end the text.
        while (*p == ' ' || *p == ',')
            ++p;
    }
    pairs = std::move(read);
}

// Writes the form that ReadData takes, so both must use the same base for a type. Indexes 10 and
// 11 with values 255 and 16 give "a:ff, b:10" for a type that is not a count.
std::string CAnalysisData::FormatData(bool fileForm) const
{
    if (!fileForm)
        return "Not implemented.";
    std::string out;
    for (const tagINDEXVALUEPAIR& pair : pairs) {
        if (!out.empty())
            out += ", ";
        out += IsCountValue() ? Format("%x:%d", static_cast<unsigned>(pair.index), pair.value)
                              : Format("%x:%x", static_cast<unsigned>(pair.index), static_cast<unsigned>(pair.value));
    }
    return out;
}

// Returns true when no pairs are left, also when there were none before the call. A null layer
// counts as id 0.
bool CAnalysisData::DropLayer(const CLayer* layer)
{
    const int32_t id = layer ? static_cast<int32_t>(layer->ID) : 0;
    std::erase_if(pairs, [id](const tagINDEXVALUEPAIR& p) { return p.index == id; });
    return pairs.empty();
}

// layerFound turns false in two cases, a missing layer and, for type 18, a missing item. A caller
// that must tell them apart has to look up the layer itself, as GetDescription does.
std::string CAnalysisData::ValueText(const tagINDEXVALUEPAIR& pair, bool& layerFound)
{
    CLayer* layer = LayerOfId(pair.index);
    layerFound = layer != nullptr;
    if (!layer)
        return {};
    if (IsCountValue())
        return Format("%d", pair.value);
    // For type 18 the value is no length but the UID of an item on the layer. The size shown is
    // therefore that of the item at the time of the call.
    if (m_type == 18) {
        const int position = layer->FindItemByUID(pair.value);
        CDbItem* pad = position >= 0 ? layer->GetItem(position) : nullptr;
        if (!pad) {
            layerFound = false;
            return {};
        }
        return ItemSizeText(*pad);
    }
    // A negative value marks a layer without a result.
    return pair.value < 0 ? "No data found." : FormatCoord(pair.value);
}

// Gives one line per pair, but the first pair whose layer or item cannot be found ends the work:
// its message is returned alone and the lines gathered so far are dropped.
std::string CAnalysisData::GetDescription(int)
{
    std::string out;
    for (const tagINDEXVALUEPAIR& pair : pairs) {
        bool found = false;
        const std::string value = ValueText(pair, found);
        if (!found) {
            if (m_type == 18 && LayerOfId(pair.index))
                return Format("Layer/Item not found. (ID=%x/%x)\n", static_cast<unsigned>(pair.index),
                              static_cast<unsigned>(pair.value));
            return Format("Layer not found. (ID=%x)\n", static_cast<unsigned>(pair.index));
        }
        CLayer* layer = LayerOfId(pair.index);
        // Layer numbers count from 0 inside the program and from 1 in the text.
        out += Format("L%d:%s - %s\n", layer->GetNumber() + 1, layer->GetName(), value.c_str());
    }
    return out.empty() ? "No data available to analyze." : out;
}

// Some types have a fixed key. For the others it is made from the name of the error type, so a
// change to such a name also changes the report key: "Min Pad to Pad" would give "MinPad2Pad".
std::string CAnalysisData::GetReportKey() const
{
    switch (m_type) {
    case 7:
        return "ToolCount";
    case 20:
        return "MinMaskRing";
    case 12:
        return "MinPadRing";
    case 23:
        return "MinThermalRing";
    case 22:
        return "LegendOnNPTH";
    case 21:
        return "LegendOnPTH";
    default:
        break;
    }
    std::string key;
    for (char c : ErrorTypeName(m_type))
        if (c != ' ')
            key += c;
    // The search is case-sensitive and runs after the blanks are gone. It matches the letters
    // wherever they stand, also within a word, and resumes behind the "2" just written.
    for (size_t at = key.find("to"); at != std::string::npos; at = key.find("to", at + 1))
        key.replace(at, 2, "2");
    return key;
}

// Uses the first pair of the layer. An empty result means that the layer has no pair, while a lone
// line break means that there is a pair whose layer or item is gone.
std::string CAnalysisData::GetReportValue(int32_t layerId)
{
    for (const tagINDEXVALUEPAIR& pair : pairs) {
        if (pair.index != layerId)
            continue;
        // Counts are answered before ValueText is asked, so they are reported even when the layer
        // is no longer in the table.
        if (IsCountValue())
            return Format("%d\n", pair.value);
        bool found = false;
        const std::string value = ValueText(pair, found);
        return found ? value + "\n" : "\n";
    }
    return {};
}

// Tells whether a value is a plain number of things rather than a length or an item UID. It sets
// the base in the file as well as the display, so moving a type in or out of this list changes how
// existing text is read: "10" would turn from 10 into 16 or back.
bool CAnalysisData::IsCountValue() const
{
    switch (m_type) {
    case 7:
    case 21:
    case 22:
    case 24:
    case 26:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}

// Only the leading decimal number counts and text after it is ignored. Null text or text without a
// number keeps the old count.
void CDataLayerCount::ReadData(const char* text)
{
    const char* p = text ? text : "";
    int32_t n = 0;
    if (ReadNumber(p, 10, n))
        layerCount = n;
}

std::string CDataLayerCount::FormatData(bool) const { return Format("%d", layerCount); }

std::string CDataLayerCount::GetDescription(int) { return Format("Layer Count: %d", layerCount); }

// Expects exactly four hex numbers, x1, y1, x2 and y2, separated by blanks or commas. "0,
// fffffff6, 186a0, 64" gives 0, -10, 100000 and 100. With fewer numbers, or with anything behind
// the fourth, the board is not touched.
void CDataBoardSize::ReadData(const char* text)
{
    const char* p = text ? text : "";
    int32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (!ReadNumber(p, 16, v[i]))
            return;
        while (*p == ' ' || *p == ',')
            ++p;
    }
    if (*p)
        return;
    board.Set(v[0], v[1], v[2], v[3]);
}

std::string CDataBoardSize::FormatData(bool) const
{
    return Format("%x, %x, %x, %x", static_cast<unsigned>(board.x1), static_cast<unsigned>(board.y1),
                  static_cast<unsigned>(board.x2), static_cast<unsigned>(board.y2));
}

std::string CDataBoardSize::GetDescription(int)
{
    return "Size: " + SpanText(board.x1, board.x2) + " X " + SpanText(board.y1, board.y2) +
        "\nExtents: " + FormatCoord(board.x1) + "," + FormatCoord(board.y1) + " - " + FormatCoord(board.x2) + "," +
        FormatCoord(board.y2);
}

// The size belongs to the whole board, so the layer id is ignored. Unlike the values of the base
// class, this text does not end in a line break.
std::string CDataBoardSize::GetReportValue(int32_t)
{
    return "$BoardSize " + SpanText(board.x1, board.x2) + ", " + SpanText(board.y1, board.y2) + "\n$BoardExtents " +
        FormatCoord(board.x1) + ", " + FormatCoord(board.y1) + ", " + FormatCoord(board.x2) + ", " +
        FormatCoord(board.y2);
}

// ---------------------------------------------------------------------------------------
// hole counts

namespace {

void SkipBlanks(const char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
}

// After a piece: a comma goes on to the next piece, the end ends; false for anything else.
bool NextPiece(const char*& p)
{
    SkipBlanks(p);
    if (*p == ',') {
        ++p;
        return true;
    }
    return *p == '\0';
}

// Id 0 stands for no set and is not looked up.
CLayerSet* LayerSetOfId(uint32_t id)
{
    CLayerTable* table = GetLayerTable();
    CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    return sets && id ? sets->FindById(id) : nullptr;
}

// "Layers <first>-<last>" of a set's members (numbers from 1).
std::string SpanText(const CLayerSet& set)
{
    // For an empty range minmax_element returns the end iterator, which must not be dereferenced.
    if (set.members.empty())
        return "Layers 0-0";
    const auto [lo, hi] = std::minmax_element(set.members.begin(), set.members.end());
    // Only the lowest and highest member show: members 0 and 3 give "Layers 1-4", just as 0, 1, 2
    // and 3 do.
    return Format("Layers %d-%d", *lo + 1, *hi + 1);
}

}  // namespace

// The pointer leads into the holes vector, so it must not be kept across a read or DropLayer.
tagHOLECOUNTS* CDataHoleCount::HolesOf(int32_t layerId)
{
    for (tagHOLECOUNTS& h : holes)
        if (h.layerId == layerId)
            return &h;
    return nullptr;
}

namespace {

// The comma-separated tokens of a text, each trimmed of blanks.
std::vector<std::string> HoleCountTokens(const char* text)
{
    std::vector<std::string> tokens;
    const char* p = text;
    for (;;) {
        const char* comma = std::strchr(p, ',');
        const char* end = comma ? comma : p + std::strlen(p);
        const char* a = p;
        while (a < end && (*a == ' ' || *a == '\t'))
            ++a;
        const char* b = end;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t'))
            --b;
        // Empty tokens are kept, so "a,,b" gives three and a trailing comma leaves an empty last
        // one. The reader relies on this to tell a trailing comma from a gap.
        tokens.emplace_back(a, b);
        if (!comma)
            break;
        p = comma + 1;
    }
    return tokens;
}

// The whole token as one number of the base.
bool WholeNumber(const std::string& token, int base, int32_t& out)
{
    const char* p = token.c_str();
    return ReadNumber(p, base, out) && *p == '\0';
}

}  // namespace

// Takes two forms of text and picks one by whichever comes first, comma or colon. For type 6, "1f,
// 2, 1:30, 2:12" has the comma first and means layer 1f with two tools, tool 1 with 30 hits and
// tool 2 with 12. "1f:T1=30" has the colon first and goes to ReadPieces, as does all text of other
// types. Blank text keeps the old data.
void CDataHoleCount::ReadData(const char* text)
{
    if (!text)
        return;
    const char* first = text;
    SkipBlanks(first);
    if (!*first)
        return;
    const char* comma = std::strchr(first, ',');
    const char* colon = std::strchr(first, ':');
    if (m_type != 6 || (colon && (!comma || colon < comma))) {
        ReadPieces(first);
        return;
    }
    // Per layer: its id, the number of its tools and "tool:hits" per tool. The number comes from
    // the file, so only the tokens present are taken.
    const std::vector<std::string> tokens = HoleCountTokens(first);
    std::vector<tagHOLECOUNTS> read;
    size_t at = 0;
    while (at < tokens.size()) {
        if (tokens[at].empty() && at + 1 == tokens.size())
            break;  // a trailing comma
        tagHOLECOUNTS entry;
        int32_t n = 0;
        // The layer id is hex but the number of tools is decimal. The size check stands before the
        // second token is read, so an id at the very end of the text is refused rather than read
        // past.
        if (!WholeNumber(tokens[at], 16, entry.layerId) || at + 1 >= tokens.size() ||
            !WholeNumber(tokens[at + 1], 10, n) || n < 0)
            return;
        at += 2;
        // Stops at whichever ends first, the stated number or the tokens: with 3 stated and 2
        // present, the layer is kept with 2 tools. Afterwards at stands on the id of the next
        // layer.
        for (int32_t k = 0; k < n && at < tokens.size(); ++k, ++at) {
            tagINDEXVALUEPAIR tool;
            const char* p = tokens[at].c_str();
            if (!ReadNumber(p, 10, tool.index) || *p++ != ':' || !ReadNumber(p, 10, tool.value) || *p)
                return;
            entry.tools.push_back(tool);
        }
        const CLayer* layer = LayerOfId(entry.layerId);
        // An entry for an unknown layer is kept, with -1 in place of the layer's number.
        entry.value = layer ? layer->number : -1;
        read.push_back(std::move(entry));
    }
    // This form fills only holes. Pairs left from an earlier read would keep DropLayer from
    // reporting that nothing remains.
    pairs.clear();
    holes = std::move(read);
}

// Reads pieces of the form "layer:Ttool=hits" or "layer:value", which may be mixed. The first kind
// goes to holes and the second to pairs, and both are replaced together at the end.
void CDataHoleCount::ReadPieces(const char* text)
{
    std::vector<tagINDEXVALUEPAIR> readPairs;
    std::vector<tagHOLECOUNTS> readHoles;
    const int valueBase = IsCountValue() ? 10 : 16;
    const char* p = text;
    SkipBlanks(p);
    while (*p) {
        int32_t layerId = 0;
        if (!ReadNumber(p, 16, layerId) || *p != ':')
            return;
        ++p;
        // T is no hex digit, so it cannot be the start of a plain value. It must follow the colon
        // without a blank.
        if (*p == 'T') {
            ++p;
            tagINDEXVALUEPAIR tool;
            if (!ReadNumber(p, 10, tool.index) || *p != '=')
                return;
            ++p;
            if (!ReadNumber(p, 10, tool.value))
                return;
            // Tools of one layer are joined even when other layers stand between them: "5:T1=3,
            // 6:T1=2, 5:T2=4" gives layer 5 with tools 1 and 2, and layer 6 with tool 1.
            auto it = std::find_if(readHoles.begin(), readHoles.end(),
                                   [layerId](const tagHOLECOUNTS& h) { return h.layerId == layerId; });
            if (it == readHoles.end()) {
                const CLayer* layer = LayerOfId(layerId);
                readHoles.push_back(tagHOLECOUNTS{layer ? layer->number : -1, layerId, {}});
                // push_back may move the vector's storage, so the iterator has to be taken anew.
                it = readHoles.end() - 1;
            }
            it->tools.push_back(tool);
        } else {
            tagINDEXVALUEPAIR pair{layerId, 0};
            if (!ReadNumber(p, valueBase, pair.value))
                return;
            readPairs.push_back(pair);
        }
        if (!NextPiece(p))
            return;
        SkipBlanks(p);
    }
    pairs = std::move(readPairs);
    holes = std::move(readHoles);
}

// Type 6 is written in the comma form, even if it was read as pieces, and its pairs are not
// written. The number of tools goes before the tools because ReadData needs it to find where the
// next layer begins.
std::string CDataHoleCount::FormatData(bool fileForm) const
{
    if (!fileForm)
        return "Not implemented.";
    if (m_type != 6)
        return CAnalysisData::FormatData(true);
    std::string out;
    for (const tagHOLECOUNTS& h : holes) {
        if (!LayerOfId(h.layerId))
            break;  // the layer is gone, and with it what follows
        if (!out.empty())
            out += ", ";
        out += Format("%x, %d", static_cast<unsigned>(h.layerId), static_cast<int>(h.tools.size()));
        for (const tagINDEXVALUEPAIR& tool : h.tools)
            out += Format(", %d:%d", tool.index, tool.value);
    }
    return out;
}

// The base class removes from pairs and reports on pairs alone, so its result is not enough here;
// the data counts as empty only when both lists are.
bool CDataHoleCount::DropLayer(const CLayer* layer)
{
    const int32_t id = layer ? static_cast<int32_t>(layer->ID) : 0;
    std::erase_if(holes, [id](const tagHOLECOUNTS& h) { return h.layerId == id; });
    CAnalysisData::DropLayer(layer);
    return pairs.empty() && holes.empty();
}

// For type 6 each layer gets a heading and then one line per tool with size and hits. A missing
// layer replaces the whole text with its message, as in the base class.
std::string CDataHoleCount::GetDescription(int option)
{
    if (m_type != 6)
        return CAnalysisData::GetDescription(option);
    std::string out;
    for (const tagHOLECOUNTS& h : holes) {
        CLayer* layer = LayerOfId(h.layerId);
        if (!layer)
            return Format("Layer not found. (ID=%x)\n", static_cast<unsigned>(h.layerId));
        out += Format("L%d:%s\n", layer->number + 1, layer->GetName());
        for (const tagINDEXVALUEPAIR& tool : h.tools) {
            // The layer's own table; asking the layer for a tool size would add missing tools.
            const INcToolTable* table = layer->GetToolTableEntry();
            const int size = table ? table->ToolSize(tool.index) : -1;
            // A tool without a known size still shows its hits, with "n/a" for the size. The
            // temporary string lives until the statement ends, so its c_str() is valid during the
            // call.
            out += Format("%s - %d\n", size >= 0 ? FormatCoord(size).c_str() : "n/a", tool.value);
        }
    }
    return out.empty() ? "No data available to analyze." : out;
}

// Type 6 gives one line per tool, with the tool's number instead of its size, and an empty string
// for a layer without an entry.
std::string CDataHoleCount::GetReportValue(int32_t layerId)
{
    if (m_type != 6)
        return CAnalysisData::GetReportValue(layerId);
    std::string out;
    if (const tagHOLECOUNTS* h = HolesOf(layerId))
        for (const tagINDEXVALUEPAIR& tool : h->tools)
            out += Format("\tTool\t%d,\t%d\n", tool.index, tool.value);
    return out;
}

// ---------------------------------------------------------------------------------------
// vias

void CDataVias::ReadData(const char* text)
{
    if (!text)
        return;
    constexpr size_t kMaxName = 255;
    CLayerTable* table = GetLayerTable();
    CLayerSetList* sets = table ? table->GetLayerSets() : nullptr;
    std::vector<uint32_t> read;
    const char* p = text;
    SkipBlanks(p);
    while (*p) {
        if (*p != '"')
            return;
        const char* close = std::strchr(p + 1, '"');
        // A missing closing quote or a name over 255 characters refuses the whole text, not just
        // that name.
        if (!close || static_cast<size_t>(close - p - 1) > kMaxName)
            return;
        const std::string setName(p + 1, close);
        p = close + 1;
        // Names are turned into ids here, so the result follows a set that is renamed later. A
        // name that matches no set is skipped while the rest is still read; if none matches, the
        // list ends up empty.
        if (CLayerSet* set = sets ? sets->FindByNameText(setName.c_str()) : nullptr)
            read.push_back(set->id);
        if (!NextPiece(p))
            return;
        SkipBlanks(p);
    }
    layerSetIds = std::move(read);
}

// Writes the current names of the sets in quotes, as ReadData expects them. Ids whose set is gone
// are left out, so they do not come back on the next read.
std::string CDataVias::FormatData(bool fileForm) const
{
    if (!fileForm)
        return "Not implemented.";
    std::string out;
    for (uint32_t id : layerSetIds) {
        const CLayerSet* set = LayerSetOfId(id);
        if (!set)
            continue;
        if (!out.empty())
            out += ", ";
        out += '"' + std::string(set->GetNameText()) + '"';
    }
    return out;
}

std::string CDataVias::GetDescription(int)
{
    std::string out;
    for (uint32_t id : layerSetIds)
        if (const CLayerSet* set = LayerSetOfId(id))
            out += SpanText(*set) + "\n";
    return out.empty() ? "No data available to analyze." : out;
}

// Each piece is three hex numbers parted by blanks, two layer ids and the number of stacked
// drills, with commas between pieces. "1 4 a" means layers 1 and 4 with 10 drills. ReadNumber
// skips the blanks between the numbers.
void CStackedBlindBuriedVias::ReadData(const char* text)
{
    if (!text)
        return;
    std::vector<tagLayerIdPair> read;
    const char* p = text;
    SkipBlanks(p);
    while (*p) {
        int32_t v[3] = {0, 0, 0};
        for (int32_t& x : v)
            if (!ReadNumber(p, 16, x))
                return;
        read.push_back(tagLayerIdPair{static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), v[2]});
        if (!NextPiece(p))
            return;
        SkipBlanks(p);
    }
    stacked = std::move(read);
}

std::string CStackedBlindBuriedVias::FormatData(bool fileForm) const
{
    if (!fileForm)
        return "Not implemented.";
    std::string out;
    for (const tagLayerIdPair& pair : stacked) {
        if (!out.empty())
            out += ", ";
        out += Format("%0x %0x %0x", pair.firstLayer, pair.secondLayer, static_cast<unsigned>(pair.stackedDrills));
    }
    return out;
}

std::string CStackedBlindBuriedVias::GetDescription(int)
{
    // An id of 0 or an unknown layer puts a placeholder in its own line, so the other pairs are
    // still described.
    auto layerText = [](uint32_t id) {
        const CLayer* layer = id ? LayerOfId(static_cast<int32_t>(id)) : nullptr;
        return layer ? Format("L%d:%s", layer->number + 1, layer->GetName()) : std::string("<Invalid Layer Id!>");
    };
    std::string out;
    for (const tagLayerIdPair& pair : stacked)
        out += Format("%d stacked drills on layers:\n%s\n%s\n", pair.stackedDrills,
                      layerText(pair.firstLayer).c_str(), layerText(pair.secondLayer).c_str());
    return out.empty() ? "No data available to analyze." : out;
}

// The object comes from new and no pointer to it is kept here, so the caller has to release it. A
// type without a case gives null, which the caller must check.
CAnalysisError* CreateAnalysisData(int type)
{
    switch (type) {
    case 2:
        return new CDataMinAirGap;
    case 3:
        return new CDataMinSMTPitch;
    case 4:
        return new CDataLayerCount;
    case 5:
        return new CDataBoardSize;
    case 6:
    // Both types share a class whose methods branch on the type, so it is passed to the
    // constructor; the same class reads and prints them differently.
    case 7:
        return new CDataHoleCount(type);
    case 8:
        return new CDataMillPathLength;
    case 9:
    case 10:
        return new CDataVias(type);
    case 11:
        return new CStackedBlindBuriedVias;
    case 12:
        return new CDataMinPad2Drill;
    case 13:
        return new CDataMinDrill2Drill;
    case 14:
        return new CDataMinNPTH2Copper;
    case 15:
        return new CDataMinPad2Pad;
    case 16:
        return new CDataMinPad2Trace;
    case 17:
        return new CDataMinTrace2Trace;
    case 18:
        return new CDataMinPTHPadSize;
    case 19:
        return new CDataMinTraceSize;
    case 20:
        return new CDataMinMask2Pad;
    case 21:
        return new CDataSilkOnPad;
    case 22:
        return new CDataSilkOnNPTH;
    case 23:
        return new CDataMinThermalRing;
    case 24:
        return new CDataMissingHoles;
    case 25:
        return new CDataPTHRegistration;
    case 26:
        return new CDataExposedCopper;
    case 27:
        return new CDataCopperSlivers;
    case 28:
        return new CDataMaskSlivers;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// the workspace of a data-information run

CDataWorkspace::CDataWorkspace(int layerCount)
{
    try {
        // A negative count becomes 0. Cast directly to size_t it would be huge, and resize would
        // throw length_error, which the handler below does not catch.
        m_records.resize(static_cast<size_t>(std::max(0, layerCount)));
    } catch (const std::bad_alloc&) {
        throw CMallocException();
    }
}

// Packs the scattered check types into consecutive slots: 4 goes to 0, 8 and 9 to 1 and 2, and 13
// to 29 to 3 to 19. The measures array therefore needs at least 20 entries, since Value uses the
// slot without a check against its size. Other types give -1.
int DataMeasureSlot(int checkType)
{
    if (checkType == 4)
        return 0;
    if (checkType == 8 || checkType == 9)
        return checkType - 7;
    if (checkType >= 13 && checkType <= 29)
        return checkType - 10;
    return -1;
}

// Hands out the address of the minimum, so a caller can change it directly; the maximum and the
// item do not follow such a change. A type without a slot is logged and gives null.
int32_t* tagDATALAYERRECORD::Value(int checkType)
{
    const int slot = DataMeasureSlot(checkType);
    if (slot < 0) {
        LogAssume("DataInfo", 207);
        return nullptr;
    }
    return &measures[slot].min;
}

// The layer is an index from 0, not a layer id. Null is returned outside the range, and GetMeasure
// and Measure build on that.
tagDATALAYERRECORD* CDataWorkspace::GetRecord(int layer)
{
    return layer >= 0 && layer < GetCount() ? &m_records[static_cast<size_t>(layer)] : nullptr;
}

tagDATAMEASURE* CDataWorkspace::GetMeasure(int layer, int slot)
{
    tagDATALAYERRECORD* r = GetRecord(layer);
    return r && slot >= 0 && slot < kDataMeasureSlots ? &r->measures[slot] : nullptr;
}

void CDataWorkspace::Measure(int layer, int slot, int32_t value, const CAnalysisItemRef& item)
{
    tagDATAMEASURE* m = GetMeasure(layer, slot);
    if (!m)
        return;
    // The item belongs to the minimum alone. The comparison is strict, so among equal values the
    // first item stays: after 300 replaces 500, a second 300 changes nothing.
    if (value < m->min) {
        m->min = value;
        m->item = item;
    }
    // Done for each value, not only when the minimum stays, because one value can be both, as the
    // first one of a layer may be.
    m->max = std::max(m->max, value);
}
