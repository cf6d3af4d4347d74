// The Sieb & Meyer program: codes found anywhere in a line, tool tables between "$" lines, rows
// of hits, and nested blocks that M50 places as pattern tools.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "io/nc/NcPatterns.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Cuts spaces and tabs from both ends; a text of nothing else becomes empty. The result is a
// string of its own and does not depend on the source.
std::string Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Reads the number up to the next letter, from 20 characters at most, and drops the fraction:
// "2.9" gives 2. Unreadable text gives 0, and the clamp keeps the cast to int within range.
int IntOf(std::string_view s)
{
    double v = 0;
    if (!NcReadDecimal(NcUpToLetter(s).substr(0, 20), v))
        return 0;
    return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

}  // namespace

CNCImportSiebMeyer::CNCImportSiebMeyer(CLayer& layer, tagFILEFORMAT& format, const tagNCIMPORTOPTIONS& options)
    : CNCImport(layer, format, options, false)
{
    m_metric = true;
    // Depth 0 is the destination itself, not owned by the block. EndBlock and CallBlock can thus
    // treat the program as the layer below the first block.
    m_blocks[0].layer = &layer;
}

CNCImportSiebMeyer::~CNCImportSiebMeyer() = default;

// ---------------------------------------------------------------------------------------
// codes

bool CNCImportSiebMeyer::TakeCode(std::string_view code, bool remove, bool exact)
{
    // Looks at the first occurrence of the code; if that one is refused, later ones in the line
    // are not tried.
    const std::size_t p = m_line.find(code);
    if (p == std::string::npos)
        return false;
    // What follows M97 or M98 is drilled text, so a code found behind either is not taken. M97 and
    // M98 themselves still are, since they do not lie before their own position.
    for (const char* text : {"M97", "M98"}) {
        const std::size_t q = m_line.find(text);
        if (q != std::string::npos && q < p)
            return false;
    }
    std::size_t end = p + code.size();
    // An exact code may be followed by zeros, which are cut out with it, but not by another digit:
    // "T0" matches T00 and refuses T01, and "G2" refuses G21.
    if (exact) {
        while (end < m_line.size() && m_line[end] == '0')
            ++end;
        if (end < m_line.size() && m_line[end] >= '1' && m_line[end] <= '9')
            return false;
    }
    // After removal this is where the code's value begins, and TakeValue reads from here. Without
    // removal it is the position of the code itself.
    m_found = p;
    if (remove)
        m_line.erase(p, end - p);
    return true;
}

std::string CNCImportSiebMeyer::TakeValue()
{
    // Cuts out the value behind the code just removed, up to the next letter or including the
    // first comma. From "X100Y200", taking "X" leaves "100Y200" and the value is "100". Another
    // TakeCode in between would move m_found.
    std::size_t end = m_found;
    while (end < m_line.size() && !IsAsciiLetter(m_line[end])) {
        if (m_line[end++] == ',')
            break;
    }
    std::string value = m_line.substr(m_found, end - m_found);
    m_line.erase(m_found, end - m_found);
    return value;
}

bool CNCImportSiebMeyer::ParseCoord(std::string_view text, int& out)
{
    double v = 0;
    // A decimal point decides the unit: with one the number is read as it stands, without one the
    // whole number is multiplied by the import scale.
    if (text.find('.') != std::string_view::npos) {
        if (!NcReadDecimal(text, v))
            return false;
    } else {
        std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
        std::size_t digits = 0;
        while (i + digits < text.size() && IsAsciiDigit(text[i + digits]))
            ++digits;
        if (digits == 0)
            return false;
        // Overlong digit strings are reported and refused before conversion. A text without any
        // digit is refused silently.
        if (digits > static_cast<std::size_t>(kNcMaxNumberDigits)) {
            Reported(kNcText32, "%s", "Number too long: " + std::string(text.substr(0, 40)) + "\n");
            return false;
        }
        if (!NcReadDecimal(text.substr(0, i + digits), v))
            return false;
        v *= m_options.siebMeyerScale;
    }
    // On failure the callers keep the radius or offset they had.
    if (!ToDbUnitsChecked(v, true, 3, out)) {
        Reported(kNcText32, "%s", "Coordinate out of range: " + std::string(text.substr(0, 40)) + "\n");
        return false;
    }
    return true;
}

double CNCImportSiebMeyer::ParseFeed(std::string_view text, bool)
{
    // Without a point the number counts tenths: "25" is 2.5, as is "2.5". That leaves here as 2.5
    // * 100000 * 1000 / 60, about 4166667.
    double v = 0;
    if (text.find('.') != std::string_view::npos) {
        if (!NcReadDecimal(text, v))
            v = 0;
    } else {
        v = IntOf(text) * 0.1;
    }
    // Unreadable or empty text has become 0 by now and is raised to 1, so the feed is never zero.
    v = std::clamp(v, 1.0, 60.0);
    return v * 100000.0 * 1000.0 / 60.0;
}

// The stop is just noted here; a block call drops it again before placing its hit.
void CNCImportSiebMeyer::OptionalStop() { m_pendingStop = true; }

void CNCImportSiebMeyer::ParseHeader()
{
    if (m_quiet)
        return;
    // The dialect is written back unchanged when no known header is found. It matters later, as
    // CallBlock accepts an M50 outside a block in one dialect alone.
    int dialect = m_format.dialect;
    if (TakeCode("%1000", true))
        dialect = kNcSiebMeyer1000;
    else if (TakeCode("%3000", true) || TakeCode("%5000", true))
        dialect = kNcSiebMeyer3000;
    else if (TakeCode("%1002", true))
        dialect = kNcSiebMeyer1000;
    else
        Reported(kNcUnrecognized, "Unrecognized command: %s\n", m_line);
    m_format.dialect = dialect;
}

// ---------------------------------------------------------------------------------------
// tool tables

void CNCImportSiebMeyer::ToolLine()
{
    // Works on a copy, because the views handed out by the field lookup below point into it. The
    // caller has made sure that there is a T in the line.
    const std::string line = m_line;
    const std::size_t t = line.find('T');
    const int number = IntOf(std::string_view(line).substr(t + 1));
    if (number < 0 || number > 9999)
        return;
    // Quiet is switched on just for defining the tool and then put back to what it was, as the
    // caller may be quiet already.
    const bool quiet = m_quiet;
    m_quiet = true;
    CNCTool* tool = DefineTool(number, false);
    m_quiet = quiet;
    if (!tool)
        return;
    // Finds the first such letter behind the T and gives the text up to the next letter. For a
    // missing field it returns false, so the tool keeps its value.
    auto field = [&](char letter, std::string_view& out) {
        const std::size_t p = line.find(letter, t + 1);
        if (p == std::string::npos)
            return false;
        out = NcUpToLetter(std::string_view(line).substr(p + 1));
        return true;
    };
    std::string_view v;
    if (field('D', v)) {
        double d = 0;
        if (NcReadDecimal(v, d)) {
            // Both spellings meet in the same units: "D0.8" gives 0.8 * 100000 = 80000 and "D80"
            // gives 80 * 1000 = 80000.
            const double units = v.find('.') != std::string_view::npos ? d * 100000 : d * 1000;
            const long long size = std::llround(std::clamp(std::fabs(units), 0.0, 2147483647.0));
            // The sign carries the tool type: negative is a milling tool, positive a drill. If the
            // layer already uses the tool the other way, it becomes a tool for both. The size is
            // taken without the sign.
            if (d < 0)
                tool->type = m_destination.UsesToolForDrills(number) ? NC_TOOL_BOTH : NC_TOOL_MILL;
            else
                tool->type = m_destination.UsesToolForMills(number) ? NC_TOOL_BOTH : NC_TOOL_DRILL;
            tool->size = tool->finishedSize = static_cast<int>(size);
        }
    }
    if (field('F', v))
        tool->plungeRate = ParseFeed(v, false);
    if (field('R', v))
        tool->retractRate = ParseFeed(v, true);
    // Speeds are in thousands, so "S60" is 60000; hits below are in hundreds, so "N20" is 2000.
    // Both are multiplied in long long and then limited, and negative values become 0.
    if (field('S', v))
        tool->rpm = static_cast<int>(std::clamp<long long>(static_cast<long long>(IntOf(v)) * 1000, 0, INT_MAX));
    if (field('N', v))
        tool->maxHits = static_cast<int>(std::clamp<long long>(static_cast<long long>(IntOf(v)) * 100, 0, INT_MAX));
    if (field('A', v))
        tool->dwell = IntOf(v);
    if (field('E', v))
        tool->tType = IntOf(v);
    if (field('Z', v)) {
        // Millimetres with a point; without one thousandths of a millimetre, as the writer puts it.
        double z = 0;
        int db = 0;
        if (NcReadDecimal(v, z) && ToDbUnitsChecked(v.find('.') != std::string_view::npos ? z : z / 1000, true, 3, db))
            tool->depthOffset = db;
    }
}

void CNCImportSiebMeyer::DollarTable(std::string text, bool sizeFirst)
{
    // A "$" in front is no field end unless the caller has found that the table starts with an
    // empty size field; kept wrongly, it would move every field by one.
    if (!sizeFirst && !text.empty() && text[0] == '$')
        text.erase(0, 1);
    std::size_t pos = 0;
    // Tools have no number in this table; the position gives it. Six fields, each ended by a "$",
    // make one tool: size, speed, plunge, retract, hits and dwell. "80$60$25$$$$" sets size 80000,
    // speed 60000 and a plunge feed from 2.5.
    for (int number = 1; number <= 15; ++number) {
        std::string fields[6];
        bool any = false, more = true;
        for (int f = 0; f < 6; ++f) {
            const std::size_t d = text.find('$', pos);
            // Text behind the last "$" is not read. The fields found so far are still stored
            // before the loop over the tools ends.
            if (d == std::string::npos) {
                more = false;
                break;
            }
            fields[f] = Trimmed(std::string_view(text).substr(pos, d - pos));
            pos = d + 1;
            any = any || !fields[f].empty();
        }
        // Six empty fields stand for a missing tool: none is defined, but the number moves on.
        if (any) {
            const bool quiet = m_quiet;
            m_quiet = true;
            CNCTool* tool = DefineTool(number, false);
            m_quiet = quiet;
            if (tool) {
                double v = 0;
                if (!fields[0].empty() && NcReadDecimal(fields[0], v))
                    tool->size = tool->finishedSize =
                        static_cast<int>(std::llround(std::clamp(std::fabs(v) * 1000, 0.0, 2147483647.0)));
                if (!fields[1].empty())
                    tool->rpm = static_cast<int>(std::clamp<long long>(IntOf(fields[1]) * 1000LL, 0, INT_MAX));
                if (!fields[2].empty())
                    tool->plungeRate = ParseFeed(fields[2], false);
                if (!fields[3].empty())
                    tool->retractRate = ParseFeed(fields[3], true);
                if (!fields[4].empty())
                    tool->maxHits = static_cast<int>(std::clamp<long long>(IntOf(fields[4]) * 100LL, 0, INT_MAX));
                if (!fields[5].empty())
                    tool->dwell = IntOf(fields[5]);
            }
        }
        if (!more)
            break;
    }
}

void CNCImportSiebMeyer::ParseToolTable()
{
    // Import calls this in its first pass, and WorkLine again when it meets the table in the
    // program. Both cut out the first "$" beforehand, so a "$" alone on the line here is the
    // closing one.
    const bool quiet = m_quiet;
    m_quiet = true;
    for (;;) {
        if (m_line == "$")
            break;
        if (m_line.find('T') != std::string::npos) {
            ToolLine();
        } else if (m_line.find('$') != std::string::npos) {
            // The first "$" of the line is cut out already. A table of all 15 tools holds 90
            // fields, each ended by a "$": when it starts with a "$", that ends the size field
            // of a missing tool 1 (the writer's line "$" with "$$$$$$" for it), not a second one
            // in front.
            const bool sizeFirst = std::count(m_line.begin(), m_line.end(), '$') == 6 * 15;
            std::string joined = m_line;
            // The fields may run across line ends, so everything ReadLine still delivers is joined
            // into one text before it is split.
            while (ReadLine())
                joined += m_line;
            DollarTable(std::move(joined), sizeFirst);
            m_line.clear();
            break;
        }
        if (!ReadLine())
            break;
    }
    m_quiet = quiet;
}

// ---------------------------------------------------------------------------------------
// blocks

bool CNCImportSiebMeyer::BlockInUse(int depth) const
{
    // A block counts as in use when a tool was made from it and its layer has not grown since.
    // With 12 slots at the call and a 13th added later, the tool no longer matches and the next
    // call makes a new one.
    if (depth <= 0)
        return false;
    const tagBLOCK& b = m_blocks[static_cast<size_t>(depth)];
    return b.tool >= 0 && b.layer && b.layer->GetSlotCount() == b.itemCount;
}

void CNCImportSiebMeyer::BeginBlock()
{
    // Checked before the depth goes up, because the depth is the index into the array of blocks.
    if (m_depth >= kMaxBlockDepth)
        Abort("Maximum depth (5) of nested blocks exceeded!");
    UpdatePosition();
    ++m_depth;
    tagBLOCK& b = m_blocks[static_cast<size_t>(m_depth)];
    // Replaces the layer of an earlier block at this depth. Hits placed from that one do not need
    // it, since their shape lives in the tool table.
    b.owned = std::make_unique<CLayer>(LF_TEMPORARY, m_destination.GetOwner(), 0);
    b.owned->Init(false);
    b.owned->Type = LT_NC;
    if (INcToolTable* table = m_destination.GetToolTableEntry())
        b.owned->SetNCToolTable(table);
    b.owned->SetLyrName(("PL_" + std::to_string(m_depth)).c_str());
    b.layer = b.owned.get();
    b.originX = m_x, b.originY = m_y;
    ++b.opened;
    // -1 marks that no tool has been made from this block yet, which BlockInUse relies on.
    b.tool = -1;
    b.itemCount = 0;
    m_target = b.layer;
}

void CNCImportSiebMeyer::EndBlock()
{
    // An M30 outside any block is ignored; depth 0 is the program and cannot be closed.
    if (m_depth < 1)
        return;
    // Warns both for a block that was never placed and for one that got items after its last call.
    if (!BlockInUse(m_depth)) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "Nested block terminated at line %d is never used, data will be lost.\n",
                      m_lineNumber);
        Report(kNcAllKinds, buf);
    }
    // The block's layer is left in place; just the target moves to the layer below.
    --m_depth;
    m_target = m_blocks[static_cast<size_t>(m_depth)].layer;
}

void CNCImportSiebMeyer::CallBlock()
{
    if (m_depth == 0) {
        // In this dialect the program needs no M31: everything imported so far is moved into a
        // block made on the spot, and the call then goes on as usual. Otherwise the M50 is ignored
        // with a report.
        if (m_format.dialect != kNcSiebMeyer1000) {
            Report(kNcAllKinds, "Missing M31 block, M50 ignored.\n");
            return;
        }
        // The position is zero while the block is opened, so that the block starts at the origin.
        // The saved one is needed again below, as it says where the call places the pattern.
        const long long px = m_x, py = m_y;
        m_x = m_y = 0;
        // An open rout must be stored in the destination before the loop below collects the items.
        FlushRout();
        BeginBlock();
        CLayer& block = *m_blocks[1].layer;
        // m_lastIndex is the last slot from before the import. With 10 slots present it is 9, and
        // moving starts at slot 10, so older items of the layer stay.
        for (int64_t k = m_lastIndex + 1, n = m_destination.GetSlotCount(); k < n; ++k) {
            CItemSlot* slot = m_destination.GetSlot(k);
            if (!slot || !slot->item || slot->IsDeleted())
                continue;
            // The item is added to the block before it is deleted here, because it is the source.
            block.AddItem(slot->item, SLOT_INDEXED, false, false);
            m_destination.DeleteItem(slot->item, false, false, true);
        }
        m_x = px, m_y = py;
    }
    tagBLOCK& b = m_blocks[static_cast<size_t>(m_depth)];
    if (!b.layer)
        Abort("Missing Start of Pattern command!");
    m_pendingStop = m_pendingMessage = false;
    m_pendingText.clear();
    // Hits of inner blocks are turned into items first. This changes the slot count, so it has to
    // come before BlockInUse and before the count is stored.
    ExplodePatternHits(*b.layer);
    CNCToolTable* table = m_destination.GetNCToolTable();
    if (!table)
        return;
    int tool = -1;
    // Repeated calls of an unchanged block share one tool and differ in their hits.
    if (BlockInUse(m_depth)) {
        tool = b.tool;
    } else {
        TPt<int> origin(static_cast<int>(b.originX), static_cast<int>(b.originY));
        tool = MakePatternTool(*b.layer, *table, origin, INT_MAX, "SMBlock");
        // The block's origin becomes the centre of its shape, which the placing below adds to the
        // position.
        b.originX = origin.x, b.originY = origin.y;
        b.tool = tool;
        b.itemCount = b.layer->GetSlotCount();
    }
    if (tool < 0)
        return;
    // The hit goes into the layer below, so a block called inside another becomes part of the
    // outer one. The target is restored because the block stays open until its M30.
    CLayer* below = m_blocks[static_cast<size_t>(m_depth - 1)].layer;
    CLayer* saved = m_target;
    m_target = below;
    // With the shape's centre at (2000, 500), a call at (10000, 0) puts the hit at (12000, 500)
    // before the shift.
    AddDrillAt(*below, Shifted(m_x + b.originX, m_y + b.originY), tool);
    m_target = saved;
}

// ---------------------------------------------------------------------------------------
// the program

void CNCImportSiebMeyer::Import()
{
    m_reported = 0;
    // Tool-table pass.
    {
        // This pass reads ahead for the tools so that they are known before the first hit. The
        // report mask and quiet state are put back, so it does not use up reports meant for the
        // real pass.
        const unsigned mask = m_reported;
        const bool quiet = m_quiet;
        m_quiet = true;
        while (ReadLine()) {
            // A "$" of drilled text is no tool table.
            const std::size_t d = m_line.find('$');
            if (d == std::string::npos || d > std::min(m_line.find("M97"), m_line.find("M98")))
                continue;
            // Just the first "$" goes; ParseToolTable tells the table formats apart by what is
            // left. The search stops after one table.
            m_line.erase(d, 1);
            ParseToolTable();
            break;
        }
        Rewind();
        m_quiet = quiet;
        m_reported = mask;
    }
    m_motion = 0;
    // Remembers where the imported items begin, for an M50 without a block.
    if (m_format.dialect == kNcSiebMeyer1000)
        m_lastIndex = m_destination.GetSlotCount() - 1;
    while (ReadLine())
        WorkLine();
    FlushRout();
    // One report covers all blocks still open; the search stops at the first that was not used.
    for (int d = m_depth; d >= 1; --d)
        if (!BlockInUse(d)) {
            Report(kNcAllKinds,
                   "Nested block(s) terminated by end of program data were never used, data will be lost.");
            break;
        }
    if (!m_quiet) {
        RenumberToolsAbove99();
        AddLogLine("Import Complete.", LOG_INFORMATION);
    }
}

// Codes are taken in the fixed order below, wherever they stand in the line, and cut out as they
// are handled. Settings come first, then the motion with its coordinates, then the end of blocks;
// what is left over is reported.
void CNCImportSiebMeyer::WorkLine()
{
    // Drilled text runs to the end of its line: it is cut off before the codes are taken, so that
    // no code is read out of it and no value of the line runs on into it.
    const std::size_t text = std::min(m_line.find("M97"), m_line.find("M98"));
    if (text != std::string::npos) {
        // The M97 or M98 itself stays in the line, so that the motion is still recognised further
        // down.
        m_drilledText = m_line.substr(text + 3);
        m_line.erase(text + 3);
    }
    if (TakeCode("%", false)) {
        ParseHeader();
        return;
    }
    if (TakeCode("M47", true)) {
        std::string text = m_line.substr(m_found);
        const std::size_t comma = text.find(',');
        OperatorMessage(comma == std::string::npos ? std::string_view() : std::string_view(text).substr(comma + 1));
        return;
    }
    if (TakeCode("M20", true))
        OptionalStop();
    // Has to come before the general "T" below, which would take it as a change to tool 0.
    const bool hadT0 = TakeCode("T0", true, true);
    if (hadT0) {
        FlushRout();
        // Motion 14 has no case in the switch: coordinates still move the position, but nothing is
        // added.
        m_motion = 14;
        m_compSide = 0;
        if (m_rout)
            m_rout->SetCompensation(0), m_rout->DiscardOffsetPath();
    }
    // A line may open several blocks at once, each nested in the one before.
    while (TakeCode("M31", true))
        BeginBlock();
    if (TakeCode("G82", true))
        AddLogLine("G82 not supported", LOG_WARNING);
    if (TakeCode("G83", true))
        AddLogLine("G83 not supported", LOG_WARNING);
    if (TakeCode("T", true)) {
        const int number = IntOf(TakeValue());
        if (number >= 0 && number <= 9999) {
            DefineTool(number, false);
            m_tool = number;
            m_noToolAnswered = false;
            // A tool change ends the idle state left by an earlier T0 and returns to drilling, but
            // not when the T0 is in this same line.
            if (!hadT0 && number > 0 && m_motion == 14)
                m_motion = 0;
        }
        m_destination.toolTableChanged = 1;
    }
    if (TakeCode("F", true)) {
        m_feed = ParseFeed(TakeValue(), false);
        // The feed belongs to the whole rout, so it is changed just as long as no cut has been
        // added.
        if (m_rout && !m_routHasVertices)
            m_rout->SetFeedRate(m_feed);
    }
    if (TakeCode("V2", true))
        m_v2 = true;
    if (TakeCode("W", false)) {
        // A row runs from the current position to the X and Y of this line. The position itself is
        // not moved yet, since the first hit lies there.
        long long ex = 0, ey = 0;
        bool hx = false, hy = false;
        ParseXY(ex, ey, hx, hy, m_line);
        if (m_incremental) {
            ex = hx ? m_x + ex : m_x;
            ey = hy ? m_y + ey : m_y;
        } else {
            ex = hx ? ex : m_x;
            ey = hy ? ey : m_y;
        }
        // The W was left in until the coordinates were read, because it separates the values:
        // without it "X100W5" would read as X1005.
        m_line.erase(m_found, 1);
        int count = IntOf(TakeValue());
        if (count > kNcMaxRepeat) {
            AddLogLine("Row count " + std::to_string(count) + " limited to " + std::to_string(kNcMaxRepeat) + ".",
                       LOG_WARNING);
            count = kNcMaxRepeat;
        }
        m_rowCount = count;
        if (count > 1) {
            // Both ends are hits, so there is one step fewer than hits: 4 hits from 0 to 9000 are
            // 3000 apart, at 0, 3000, 6000 and 9000.
            m_rowStepX = (ex - m_x) / (count - 1);
            m_rowStepY = (ey - m_y) / (count - 1);
        }
        m_row = true;
        m_v2 = false;
    } else {
        m_row = false;
    }
    // Accepted without effect, but it must be cut out: the first "G1" found would otherwise be the
    // one inside G11, hiding a real G1 behind it.
    if (TakeCode("G11", true)) {}
    if (TakeCode("G90", true) && !m_quiet)
        m_incremental = false;
    if (TakeCode("G91", true) && !m_quiet)
        m_incremental = true;
    for (int side = 0; side < 3; ++side)
        if (TakeCode(side == 0 ? "G40" : side == 1 ? "G41" : "G42", true))
            m_compSide = side;
    if (TakeCode("R", true)) {
        int v = 0;
        if (ParseCoord(TakeValue(), v))
            m_radius = static_cast<int>(
                std::clamp<long long>(std::llround(std::fabs(v * (m_scaling ? m_scaleX : 1.0))), 0, INT_MAX));
    }
    bool ij = false;
    for (char letter : {'I', 'J'}) {
        if (!TakeCode(std::string_view(&letter, 1), true))
            continue;
        int v = 0;
        if (ParseCoord(TakeValue(), v)) {
            const double s = m_scaling ? (letter == 'I' ? m_scaleX : m_scaleY) : 1.0;
            (letter == 'I' ? m_i : m_j) = std::llround(std::clamp(v * s, -3e9, 3e9));
            ij = true;
        }
    }
    if (ij)
        m_radius = static_cast<int>(std::min<double>(std::hypot(double(m_i), double(m_j)), INT_MAX));
    // The numbers are the cases of the switch below. All codes found are cut out, and the last
    // match in table order sets the motion.
    static constexpr std::pair<const char*, int> kMotions[] = {{"G01", 2}, {"G02", 3}, {"G03", 4}, {"G45", 6},
                                                               {"G46", 5}, {"G47", 8}, {"G48", 7}, {"G84", 10},
                                                               {"G1", 2},  {"G2", 3},  {"G3", 4}};
    for (const auto& [code, motion] : kMotions)
        if (TakeCode(code, true, true))
            m_motion = motion;
    // A slot spans two lines: this one gives the start, the next one the end. The next line is
    // read here, so the code below already works on it; at the end of the input nothing is added.
    if (TakeCode("G85", true)) {
        UpdatePositionFrom(m_line);
        m_motion = ReadLine() ? 9 : 14;
    }
    if (TakeCode("M50", true)) {
        UpdatePositionFrom(m_line);
        // The coordinates belong to the call. Left in the line, they would also trigger the
        // current motion at the same place, such as an extra drill hit.
        for (const char* axis : {"X", "Y"})
            if (TakeCode(axis, true))
                TakeValue();
        CallBlock();
    }
    if (TakeCode("M29", true))
        m_motion = 13;
    if (TakeCode("M97", true))
        m_motion = 11;
    else if (TakeCode("M98", true))
        m_motion = 12;
    const bool hasXY = TakeCode("X", false) || TakeCode("Y", false);
    if (hasXY) {
        if (!m_row)
            UpdatePositionFrom(m_line);
        for (const char* axis : {"X", "Y"})
            if (TakeCode(axis, true))
                TakeValue();
        switch (m_motion) {
        case 0:
            if (m_row) {
                for (int k = 0; k < m_rowCount; ++k) {
                    AddDrillHits();
                    m_x += m_rowStepX, m_y += m_rowStepY;
                }
            } else if (!m_v2) {
                // A V2 line without a row sets just the position and drills nothing.
                AddDrillHits();
            }
            break;
        case 2:
            BeginRout();
            // A line that does not move adds no cut, so the rout gets no segment of zero length.
            if (m_x != m_prevX || m_y != m_prevY) {
                m_rout->AddLine(TPt<int>(static_cast<int>(m_prevX), static_cast<int>(m_prevY)),
                                TPt<int>(static_cast<int>(m_x), static_cast<int>(m_y)), false);
                m_routHasVertices = true;
                m_routEndX = m_x, m_routEndY = m_y;
            }
            break;
        case 3:
        case 4:
            BeginRout();
            if (m_x != m_prevX || m_y != m_prevY) {
                const TPt<int> start(static_cast<int>(m_prevX), static_cast<int>(m_prevY));
                const TPt<int> end(static_cast<int>(m_x), static_cast<int>(m_y));
                TPt<int> centre;
                const bool cw = m_motion == 3;
                // I and J of the line give the centre, so an arc over half a circle keeps its sweep;
                // R alone gives the shorter arc.
                const bool given = ij && GivenArcCentre(TPt<long long>(m_i, m_j), centre);
                // If no centre can be found, the middle between start and end is used, which makes
                // the arc a half circle.
                if (!given && !ArcCentreOf(start, end, m_radius, cw, centre))
                    centre = TPt<int>(static_cast<int>((m_prevX + m_x) / 2), static_cast<int>((m_prevY + m_y) / 2));
                m_rout->AddArc(start, centre, end, cw, false);
                m_routHasVertices = true;
                m_routEndX = m_x, m_routEndY = m_y;
            }
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            BeginRout();
            // The motion number carries both flags: G46 (5) is true, true; G45 (6) false, true;
            // G48 (7) true, false; G47 (8) false, false.
            AddMillCircle(m_motion == 5 || m_motion == 7, m_motion <= 6, m_x, m_y, m_radius);
            // Circles, slots and texts hold for one set of coordinates and then return to
            // drilling, unlike lines and arcs, which stay in force.
            m_motion = 0;
            break;
        case 9:
            AddSlotHits(m_prevX, m_prevY);
            m_motion = 0;
            break;
        case 10:
            BeginRout();
            AfterAdd(m_target->AddDrilledCircle(Shifted(m_x, m_y), m_radius, m_tool, PlatingRequest(), m_itemFlags, 0,
                                                0, false));
            m_motion = 0;
            break;
        case 11:
        case 12: {
            std::string text = Trimmed(m_drilledText);
            // A comma right behind the code separates it from the text and is not drilled: ",ABC"
            // gives "ABC".
            if (!text.empty() && text[0] == ',')
                text = Trimmed(std::string_view(text).substr(1));
            CheckNoTool();
            AfterAdd(m_target->AddDrilledText(Shifted(m_x, m_y), text.c_str(), m_motion == 12, m_tool, PlatingRequest(),
                                              m_itemFlags, 0, 0, false));
            m_line.clear();
            m_motion = 0;
            break;
        }
        case 13:
            FlushRout();
            break;
        default:
            break;
        }
    }
    // Comes after the motion, so a hit in the same line as the M30 still goes into the block being
    // closed.
    while (TakeCode("M30", true))
        EndBlock();
    if (TakeCode("$", true)) {
        // The table was already read in the first pass; reading it here keeps its lines from being
        // worked as program lines.
        ParseToolTable();
        return;
    }
    const std::string rest = Trimmed(m_line);
    if (!rest.empty())
        Reported(kNcUnrecognized, "Unrecognized command: %s\n", rest);
}
