// The text forms of a tool table: the "$NCToolTable" section, NC tool definition files, text
// tool files, the tool sections of older design files and converted tool lists.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "nc/NcText.h"
#include "nc/tools/NCToolFiles.h"
#include "nc/tools/NCToolTable.h"
#include "platform/AtomicFile.h"
#include "platform/UiPort.h"

namespace {

// ReadToolFile compares the whole first line with this text, so any change here makes files
// written earlier unreadable. The match is exact, case and blanks included.
constexpr const char* kToolFileTitle = "Brindlex(tm) NC Tool Definition File";
constexpr const char* kTextToolFileTitle = "# Format, Version: Tool File";
// Lines of outside files longer than this are cut (nothing is read past a line).
constexpr size_t kMaxLine = 4096;

// A whole file as lines (CR LF, LF or CR); nothing when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return false;
    // An empty file gives no lines and still counts as read; callers notice it when they ask for
    // their first line.
    const std::string text = ss.str();
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find_first_of("\r\n", i);
        if (e == std::string::npos)
            e = text.size();
        // The part beyond the limit is dropped, not carried into a following line, because i moves
        // on from the real line end e.
        lines.push_back(text.substr(i, std::min(e - i, kMaxLine)));
        // CR LF counts as one line end. Without this step the LF would produce an extra empty line
        // after each line, and ReadToolFile, which expects exactly one line between version and
        // section, would fail.
        if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n')
            ++e;
        i = e + 1;
    }
    return true;
}

// Lines handed out one by one, one of them pushed back at a time.
struct CLineQueue {
    std::vector<std::string> lines;
    size_t next = 0;
    bool Next(std::string& line)
    {
        if (next >= lines.size())
            return false;
        line = lines[next++];
        return true;
    }
    // Steps back over the line handed out last, so the following Next returns it again. At the
    // start of the queue it does nothing.
    void PushBack() { next = next > 0 ? next - 1 : 0; }
};

// Tests a prefix after blanks and tabs, in any case: "\t$End" and "$END" both match, and so does a
// longer word that begins that way.
bool StartsWithEnd(const std::string& line)
{
    size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t'))
        ++b;
    return strncasecmp(line.c_str() + b, "$End", 4) == 0;
}

int SizeFromFile(double value, bool metric) { return ToDbUnits(value, metric, metric ? kUnitMillimetre : kUnitInch); }

}  // namespace

// Writes the section that Read takes back: header line, ten compensation rows when they are in
// use, tool lines, end line. Field order and the Y/N flag must stay in step with Read. A false
// result can leave part of the section in f, which is why WriteToolFile writes to memory first.
bool CNCToolTable::Write(std::FILE* f, bool withPatternTools) const
{
    if (!f)
        return false;
    // Read rejects a header with nothing between the quotes, so an unnamed table goes through
    // SetName before the header is built. This changes the table's name even though the method is
    // const.
    if (m_name.empty())
        const_cast<CNCToolTable*>(this)->SetName(nullptr);
    std::string head = "\t$NCToolTable\r\n\t\t\"" + m_name + "\" " + ToolTypeText(m_type) + " " +
        NcReal(defaultPlunge) + " " + NcReal(defaultRetract) + " " + NcReal(defaultFeed) + " " +
        std::to_string(defaultRpm) + " " + NcHex(defaultDepthOffset) + " " + std::to_string(defaultMaxHits) + " " +
        (m_compensationInUse ? "Y" : "N") + "\r\n";
    // The rows are present only with the flag Y. Read decides by the same flag whether ten more
    // lines belong to the header, so flag and rows must agree.
    if (m_compensationInUse)
        for (int k = 0; k < 10; ++k) {
            head += "\t\t";
            for (int i = 0; i < 10; ++i)
                head += NcHex(m_compensation[k * 10 + i]) + (i < 9 ? " " : "\r\n");
        }
    if (std::fputs(head.c_str(), f) < 0)
        return false;
    for (const auto& t : m_tools) {
        // Without withPatternTools these tools are left out silently; the result is still true.
        if (t->isPatternTool && !withPatternTools)
            continue;
        if (!t->Write(f))
            return false;
    }
    return std::fputs("\t$End\r\n", f) >= 0;
}

// Starts after the "$NCToolTable" line, which the caller has consumed, and succeeds only on
// reaching "$End". Tools are added as they are read, so after a failure the name, the defaults and
// the tools read so far remain in the table.
bool CNCToolTable::Read(const std::function<bool(std::string&)>& nextLine,
                        const std::function<void(const std::string&)>& pushBack)
{
    std::string line;
    if (!nextLine(line)) {
        AddLogLine("NC tool table: the table's header line is missing.", LOG_ERROR);
        return false;
    }
    // The name stands unescaped between the line's first and last quote: no other field has one,
    // and a name may (a drill file's name).
    const size_t open = line.find('"');
    const size_t close = open == std::string::npos ? open : line.rfind('"');
    // Covers a line with no quote, one with a single quote (find and rfind then meet at the same
    // place) and an empty name.
    if (close == std::string::npos || close == open + 1) {
        AddLogLine("NC tool table: the header line has no table name.", LOG_ERROR);
        return false;
    }
    SetName(line.substr(open + 1, close - open - 1).c_str());
    // The name is cut out before scanning, so blanks or digits in it can't be taken for fields.
    const std::string rest = line.substr(0, open) + line.substr(close + 1);
    std::string typeText, flag;
    // The older form: type, two values read and dropped, rates, RPM, depth offset, maximum hits.
    {
        // The older form is tried first because it is the longer one: eleven fields, of which the
        // four after the type are dropped, against eight now. A current line such as type, 0 0 0
        // 6000 0 0 N spends its first four numbers on the dropped fields and two on rates, then
        // fails at N, where a third rate is needed.
        CNcScanner old(rest);
        int drop = 0;
        double plunge = 0, retract = 0, feed = 0;
        int rpm = 0, depth = 0, hits = 0;
        if (old.Word(typeText) && old.Int(drop) && old.Int(drop) && old.Hex(drop) && old.Hex(drop) &&
            old.Real(plunge) && old.Real(retract) && old.Real(feed) && old.Int(rpm) && old.Hex(depth) &&
            old.Int(hits)) {
            // Values are stored only once the whole line has parsed, so a malformed header leaves
            // the type and the default rates as they were.
            m_type = ParseToolType(typeText.c_str());
            defaultPlunge = plunge, defaultRetract = retract, defaultFeed = feed;
            defaultRpm = rpm, defaultDepthOffset = depth, defaultMaxHits = hits;
            m_compensationInUse = false;
        } else {
            CNcScanner cur(rest);
            // The failed first attempt may already have put the type word here.
            typeText.clear();
            double p = 0, r = 0, f = 0;
            int rpm2 = 0, depth2 = 0, hits2 = 0;
            if (!cur.Word(typeText) || !cur.Real(p) || !cur.Real(r) || !cur.Real(f) || !cur.Int(rpm2) ||
                !cur.Hex(depth2) || !cur.Int(hits2) || !cur.Word(flag)) {
                AddLogLine("NC tool table \"" + m_name + "\": the header line is malformed.", LOG_ERROR);
                return false;
            }
            m_type = ParseToolType(typeText.c_str());
            defaultPlunge = p, defaultRetract = r, defaultFeed = f;
            defaultRpm = rpm2, defaultDepthOffset = depth2, defaultMaxHits = hits2;
            m_compensationInUse = !flag.empty() && flag[0] == 'Y';
        }
    }
    if (m_compensationInUse)
        for (int k = 0; k < 10; ++k) {
            if (!nextLine(line)) {
                AddLogLine("NC tool table \"" + m_name + "\": a compensation line is missing.", LOG_ERROR);
                return false;
            }
            CNcScanner scan(line);
            for (int i = 0; i < 10; ++i)
                if (!scan.Hex(m_compensation[k * 10 + i])) {
                    AddLogLine("NC tool table \"" + m_name + "\": a compensation line is malformed.", LOG_ERROR);
                    return false;
                }
        }
    // One line held back for the tool reader.
    std::string held;
    // The loop below must look at a line to tell a tool from an end line, yet CNCTool::Read
    // fetches its own first line. The line is therefore held here and given out once more by next,
    // after which next goes back to the real source for the pattern lines.
    bool holding = false;
    std::function<bool(std::string&)> next = [&](std::string& l) {
        if (holding) {
            // Cleared before returning; otherwise the tool reader would get the same line for each
            // further request.
            holding = false;
            l = held;
            return true;
        }
        return nextLine(l);
    };
    while (next(line)) {
        // Must come before the test for '$' below, which "$End" would also meet and so be reported
        // as a missing end.
        if (StartsWithEnd(line))
            return true;
        if (NcTrim(line).empty())
            continue;
        // A line of the next section: the table ended without its own end line.
        if (NcTrim(line)[0] == '$') {
            // The caller gets the foreign line back so that it can still read the section it
            // opens. Without a pushBack function that line is lost.
            if (pushBack)
                pushBack(line);
            AddLogLine("NC tool table \"" + m_name + "\" ends without \"$End\".", LOG_ERROR);
            return false;
        }
        held = line;
        holding = true;
        // A fresh tool for each line, so no setting or pattern carries over from the tool before.
        CNCTool tool;
        if (!tool.Read(next))
            return false;
        AddCopy(tool);
    }
    AddLogLine("NC tool table \"" + m_name + "\" is cut off before \"$End\".", LOG_ERROR);
    return false;
}

// Builds the complete text in memory and hands it to WriteFileAtomically only if each step
// succeeded, so a failed Write doesn't touch the file at path.
bool CNCToolTable::WriteToolFile(const std::string& path, bool withPatternTools)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    if (!f)
        return false;
    bool ok = std::fprintf(f, "%s\r\nVersion 1.0\r\n\r\n", kToolFileTitle) > 0;
    ok = ok && Write(f, withPatternTools);
    // fclose stands first so that it runs even when ok is already false. buffer and size are
    // dependable only after the stream is flushed or closed, so the text is copied after this
    // line; the buffer is then ours to free.
    ok = (std::fclose(f) == 0) && ok;
    std::string text = buffer ? std::string(buffer, size) : std::string();
    std::free(buffer);
    if (!ok)
        return false;
    std::string error;
    if (!WriteFileAtomically(path, text, &error)) {
        AddLogLine("Can't write " + path + ": " + error, LOG_ERROR);
        return false;
    }
    return true;
}

// The first line picks the format: the text tool file goes to ReadTextToolFile, the definition
// file to Read. Another title returns false without a log line, while a known title with a
// different version is logged.
bool CNCToolTable::ReadToolFile(const std::string& path)
{
    CLineQueue q;
    if (!ReadLines(path, q.lines))
        return false;
    std::string line;
    if (!q.Next(line))
        return false;
    if (line == kTextToolFileTitle)
        return ReadTextToolFile([&](std::string& l) { return q.Next(l); }, path);
    if (line != kToolFileTitle)
        return false;
    if (!q.Next(line) || line != "Version 1.0") {
        AddLogLine(path + ": not an NC tool definition file of version 1.0.", LOG_ERROR);
        return false;
    }
    // The first Next skips the empty line that WriteToolFile puts after the version; the second
    // fetches the section line, trimmed because it is written with a leading tab.
    if (!q.Next(line) || !q.Next(line) || NcTrim(line) != "$NCToolTable")
        return false;
    return Read([&](std::string& l) { return q.Next(l); }, [&](const std::string&) { q.PushBack(); });
}

// Reads line by line and skips what it doesn't recognise or can't parse completely, so the result
// is true even if no tool was added. The table takes the file's name, extension included, without
// its directory.
bool CNCToolTable::ReadTextToolFile(const std::function<bool(std::string&)>& nextLine, const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    SetName((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    bool metric = false;
    std::string line;
    while (nextLine(line)) {
        size_t b = 0;
        while (b < line.size() && (line[b] == ' ' || line[b] == '\t'))
            ++b;
        if (b >= line.size())
            continue;
        const char c = line[b];
        const std::string body = line.substr(b);
        if (c == '%') {
            // The unit holds for the lines that follow, until another '%' line; one that doesn't
            // continue with METRIC switches to inches. body has at least the '%', so position 1 is
            // valid even for a lone '%'.
            metric = body.compare(1, 6, "METRIC") == 0;
        } else if (c >= '0' && c <= '9') {
            CNcScanner scan(body);
            int number = 0, feed = 0, mark = 0;
            double size = 0;
            if (scan.Int(number) && scan.Real(size) && scan.Int(feed) && scan.Int(mark)) {
                CNCTool* t = AddSimpleTool(number, NC_TOOL_DRILL, SizeFromFile(size, metric), NC_USAGE_BOTH, mark);
                t->feedRate = feed;
            }
        } else if (c == 'T') {
            // After "%METRIC", a line "T3 0.8 N 1" gives drill 3 of 0.8 mm, non-plated, with mark
            // 1. A plating word not starting with N or n counts as plated.
            CNcScanner scan(body);
            int number = 0, mark = 0;
            double size = 0;
            std::string plating;
            if (scan.Literal("T") && scan.Int(number) && scan.Real(size) && scan.Word(plating) && scan.Int(mark)) {
                const int usage = (plating[0] == 'N' || plating[0] == 'n') ? NC_USAGE_NONPLATED : NC_USAGE_PLATED;
                AddSimpleTool(number, NC_TOOL_DRILL, SizeFromFile(size, metric), usage, mark);
            }
        }
    }
    return true;
}

// Replaces the table's tools with those of the list and returns how many were added. In quiet mode
// a list that looks unsuitable gives 0 and duplicates aren't reported, though a file that can't be
// opened still brings up the message.
int CNCToolTable::ImportToolList(const std::string& path, bool quiet)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        ShowMessage(MsgIconWarning, "Warning", "Can't open " + path);
        return 0;
    }
    SetPromptText(("Loading " + path).c_str());
    // Done after the file has been read, so a file that can't be opened leaves the existing tools
    // in place.
    m_tools.clear();
    bool metric = false;
    int fullLines = 0, usable = 0, added = 0;
    std::vector<int> duplicates;
    for (std::string line : lines) {
        if (line.size() > 255)
            line.resize(255);
        if (!line.empty() && line[0] == '#')
            continue;
        if (!line.empty() && line[0] == '%') {
            if (line.compare(1, 6, "METRIC") == 0)
                metric = true;
            continue;
        }
        CNcScanner scan(line);
        int number = 0, plunge = 0, retract = 0, feed = 0, rpm = 0, hits = 0, link = 0;
        double size = 0, depth = 0;
        std::string plating, skip, typeLetter, legend;
        // A full line is D with the number, plating, size, six words that are skipped, then
        // plunge, retract, feed, RPM, depth offset, maximum hits, link tool, type letter and
        // legend. All have to be there; a partial line doesn't count towards fullLines.
        bool ok = scan.Literal("D") && scan.Int(number) && scan.Word(plating) && scan.Real(size);
        for (int i = 0; ok && i < 6; ++i)
            ok = scan.Word(skip);
        ok = ok && scan.Int(plunge) && scan.Int(retract) && scan.Int(feed) && scan.Int(rpm) && scan.Real(depth) &&
            scan.Int(hits) && scan.Int(link) && scan.Word(typeLetter) && scan.Word(legend);
        if (!ok || typeLetter.size() != 1)
            continue;
        // Counted before the number and size tests, so that the quiet check at the end can compare
        // all well-formed lines with those that passed.
        ++fullLines;
        if (quiet && number > 99)
            continue;
        // Written as a negation so that a NaN would be rejected along with zero and negative
        // sizes.
        if (size > 25.4 || !(size > 0))
            continue;
        ++usable;
        const int dbSize = SizeFromFile(size, metric);
        const int dbDepth = SizeFromFile(depth, metric);
        const int usage = plating == "NPTH" ? NC_USAGE_NONPLATED : plating == "PTH" ? NC_USAGE_PLATED : NC_USAGE_BOTH;
        // Turns the whole-number rates into database units per second: a metric rate of 20 gives
        // 2000000, an inch rate of 60 gives 2539980.
        const double factor = metric ? 100000.0 : 42333.0;
        const int type = typeLetter == "B" ? NC_TOOL_BOTH : typeLetter == "D" ? NC_TOOL_DRILL : NC_TOOL_MILL;
        // Needs two characters, so a lone quote is kept as it is, while a pair of quotes with
        // nothing between them gives an empty legend.
        if (legend.size() >= 2 && legend.front() == '"' && legend.back() == '"')
            legend = legend.substr(1, legend.size() - 2);
        // The first definition of a number wins; later ones change nothing in the table and are
        // only examined for the warning.
        CNCTool* first = FindTool(number);
        if (!first) {
            CNCTool* t = AddNamedTool(number, dbSize, legend.c_str());
            t->usage = usage;
            t->plungeRate = plunge * factor;
            t->retractRate = retract * factor;
            t->feedRate = feed * factor;
            t->rpm = rpm;
            t->depthOffset = dbDepth;
            t->maxHits = hits;
            t->linkTool = link;
            t->type = type;
            ++added;
            continue;
        }
        char code[3] = {};
        // Copies at most two characters into three zeroed ones, so the text stays terminated and
        // compares with the tool's own two-character legend.
        std::strncpy(code, legend.c_str(), 2);
        // A repeat is listed when type and legend agree but some other setting differs; an exact
        // repeat is passed over, as is one with another type or legend. Rates can be compared
        // exactly because equal inputs go through the same multiplication. Each number is listed
        // once.
        if (first->type == type && std::strcmp(first->legend, code) == 0 &&
            (first->size != dbSize || first->usage != usage || first->plungeRate != plunge * factor ||
             first->retractRate != retract * factor || first->feedRate != feed * factor || first->rpm != rpm ||
             first->depthOffset != dbDepth || first->maxHits != hits || first->linkTool != link) &&
            std::find(duplicates.begin(), duplicates.end(), number) == duplicates.end())
            duplicates.push_back(number);
    }
    SetPromptText("");
    if (quiet)
        return usable < fullLines / 2 ? 0 : added;
    if (!duplicates.empty()) {
        std::string list;
        for (int n : duplicates)
            list += (list.empty() ? "" : ", ") + std::to_string(n);
        ShowMessage(MsgIconWarning, "Warning",
                    "The following tools were defined multiple times:\n\n" + list +
                        "\n\nThe first definition was used!");
    }
    return added;
}

// ---------------------------------------------------------------------------------------
// tool sections of older design files

bool ReadLegacyToolLines(const std::function<bool(std::string&)>& nextLine, CNCToolTable& table)
{
    std::string line;
    while (nextLine(line)) {
        if (!line.empty() && line[0] == '$')
            return true;
        if (line.empty() || line[0] != 'T')
            continue;
        CNcScanner scan(line);
        int number = 0, dcode = 0;
        double size = 0;
        std::string plating, color;
        if (!scan.Literal("T") || !scan.Int(number) || !scan.Real(size) || !scan.Word(plating))
            continue;
        // The D-code is optional; without it dcode stays 0 and scanning goes on to the color.
        if (scan.Literal("D"))
            scan.Int(dcode);
        scan.SkipBlanks();
        const std::string_view rest = scan.Rest();
        if (!rest.empty() && rest[0] == '"') {
            // For "Red" in quotes the closing quote is at 4 and three characters are taken from
            // position 1. If the closing quote is missing, the rest of the line is the color.
            const size_t close = rest.find('"', 1);
            color = std::string(rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1));
        }
        table.AddListedTool(number, size, !plating.empty() && plating[0] == 'N', dcode, color.c_str());
    }
    return true;
}

namespace {

// Shared by the five section readers below. When no table can be had, it returns before reading,
// so the section's lines are still waiting in nextLine.
bool ReadLegacy(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine, const char* name, int type,
                unsigned layerBit)
{
    CNCToolTable* table = FindOrCreateToolTable(layers, name, type);
    if (!table) {
        AddLogLine(std::string("NC tool table ") + name + " cannot be made.", LOG_ERROR);
        return false;
    }
    const bool ok = ReadLegacyToolLines(nextLine, *table);
    // A layerBit of 0 means the table is filled but not assigned to any layer here, as for the
    // test and merge tools.
    if (layerBit)
        AssignToolTableToLayers(layers, layerBit, table);
    return ok;
}

}  // namespace

bool ReadLegacyDrillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine)
{
    return ReadLegacy(layers, nextLine, "DrillTools", NC_TOOL_DRILL, 128);
}

bool ReadLegacyMillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine)
{
    return ReadLegacy(layers, nextLine, "MillTools", NC_TOOL_MILL, 256);
}

bool ReadLegacyTestTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine)
{
    return ReadLegacy(layers, nextLine, "TestTools", NC_TOOL_DRILL, 0);
}

bool ReadLegacyMergeDrillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine)
{
    return ReadLegacy(layers, nextLine, "MergeDrillTools", NC_TOOL_DRILL, 0);
}

bool ReadLegacyMergeMillTools(CLayerTable& layers, const std::function<bool(std::string&)>& nextLine)
{
    return ReadLegacy(layers, nextLine, "MergeMillTools", NC_TOOL_MILL, 0);
}

// Reads the same line form from a separate file into the caller's table. Nothing is cleared first,
// so the tools join those already there; false means the file couldn't be read.
bool ReadToolDataFile(const std::string& path, CNCToolTable& table)
{
    CLineQueue q;
    if (!ReadLines(path, q.lines))
        return false;
    return ReadLegacyToolLines([&](std::string& l) { return q.Next(l); }, table);
}
