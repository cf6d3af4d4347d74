// The Excellon, Excellon 2 and Takeuchi writers: numbers, header and tool table, tool changes,
// hits, slots, drilled circles and text, routs, mill circles, repeats and the trailer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcWriters.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Turns a layer's drill and mill items into the text of a numeric control program: header, body
// and trailer. The writer keeps the modal state of the program, such as tool, feed, compensation
// index, pecking and motion word, and writes a word only when that state changes. Each item method
// selects its tool first, then writes its coordinates. The header must come before any coordinate,
// because it may widen the digit count that number formatting uses and states in the units line.
// The factory at the end picks the writer for a dialect.
constexpr double kPow10[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The header comment that states the plating of the tools defined after it, as CAD programs write
// it; Excellon has no word of its own for it.
const char* PlatingStatement(int usage)
{
    switch (usage) {
    case NC_USAGE_NONPLATED:
        return ";TYPE=NON_PLATED";
    case NC_USAGE_PLATED:
        return ";TYPE=PLATED";
    default:
        return ";TYPE=MIXED";
    }
}

// Trailing zeros go first, then leading ones, and a decimal point is never removed: "0.800000"
// trimmed on both sides gives ".8", and "2.000000" gives "2.". A string of zeros alone comes back
// empty, so callers that need a digit must supply it.
std::string TrimZeros(std::string s, bool trailing, bool leading)
{
    if (trailing)
        while (!s.empty() && s.back() == '0')
            s.pop_back();
    if (leading)
        while (!s.empty() && s.front() == '0')
            s.erase(0, 1);
    return s;
}

// One class serves the three dialects. Excellon1() picks between the two sets of M and G words, so
// Takeuchi output shares the Excellon 2 words in the body. m_motion holds the motion last written:
// 0 for G01, 1 for G02, 2 for G03, 3 for drilling and 4 for unknown. Code that leaves the machine
// in another mode sets 4, which makes the next move state its word again.
class CExportNCExcellon : public CExportNC {
public:
    CExportNCExcellon(const tagNCEXPORTOPTIONS& options, bool takeuchi) : CExportNC(options), m_takeuchi(takeuchi)
    {
        // Starting at 4 makes the first move or hit write its motion word whatever it is.
        if (ProfileGetInt("NC Export", "Initialize rout mode undefined", 0) != 0)
            m_motion = 4;
    }

protected:
    bool Excellon1() const { return m_format->dialect == kNcExcellon; }
    bool Metric() const { return m_format->metric != 0; }
    // The clamp keeps the value a valid index into kPow10, which has entries for 0 to 7 decimals.
    int N() const { return std::clamp(m_format->decimalDigits, 0, 7); }

    // Tool words are written with two digits.
    int HighestToolNumber() const override { return 99; }

    // Internal lengths count 2540000 to the inch, or 100000 to the millimetre. The result is a
    // whole number of the last decimal place: one inch gives 10000 with four inch decimals and
    // 25400 with three metric ones.
    long long ToOutputInteger(long long value) const override
    {
        return RoundOutput(value, [this](double v) {
            v /= 2540000.0;
            if (Metric())
                v *= 25.4;
            return v * kPow10[N()];
        });
    }

    // Pads to m_digits, then drops the zeros the format leaves out. With six digits, -1500 is
    // padded to -001500; it becomes -1500 when leading zeros are dropped and -0015 when trailing
    // ones are.
    std::string FormatInteger(long long n) const override
    {
        // With leading zeros kept the reader counts digits from the left: a number longer than
        // the format would read back smaller.
        if (m_format->zeroSuppression == kZeroTrailing &&
            std::to_string(n < 0 ? -n : n).size() > static_cast<std::size_t>(std::clamp(m_digits, 1, 20)))
            throw CCommandAbortException(TooWide(n).c_str());
        char buf[40];
        // The printf width counts the minus sign, so a negative number needs one more place to
        // keep the same number of digits.
        std::snprintf(buf, sizeof buf, "%0*lld", std::clamp(m_digits, 1, 20) + (n < 0 ? 1 : 0), n);
        std::string s = buf;
        // The sign is taken off before trimming, since a leading '-' would hide the zeros behind
        // it.
        const bool negative = !s.empty() && s[0] == '-';
        std::string digits = negative ? s.substr(1) : s;
        if (m_format->zeroSuppression == kZeroLeading)
            digits = TrimZeros(digits, false, true);
        else if (m_format->zeroSuppression == kZeroTrailing)
            digits = TrimZeros(digits, true, false);
        // Trimming a zero value leaves nothing, and an axis letter needs at least one digit after
        // it.
        if (digits.empty())
            return "0";
        return negative ? "-" + digits : digits;
    }

    // Sizes carry their own decimal point, so they do not depend on the coordinate format: 80000
    // units are written as ".8" in metric.
    std::string ToolSize(int size) const
    {
        double v = size / 2540000.0;
        if (Metric())
            v *= 25.4;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lf", v);
        return TrimZeros(buf, true, true);
    }

    // The rate is in internal units per second and comes out as whole millimetres per second or
    // inches per minute. The text is three digits read from the left with trailing zeros dropped,
    // so the padding holds the place value: 5 gives "005", 25 gives "025", 20 gives "02" and 120
    // gives "12".
    std::string Feed(double rate) const
    {
        const long long n = Metric() ? std::llround(rate / 100000.0) : std::llround(rate * 60 / 2540000.0);
        std::string text = TrimZeros(std::to_string(n), true, false);
        if (n < 10)
            return "00" + text;
        if (n < 100)
            return "0" + text;
        return text.empty() ? "0" : text;
    }

    // Takes a radius and writes the diameter, hence the factor of two: 40000 units in metric give
    // "0.8". Unlike ToolSize it keeps the zero before the point.
    std::string CompensationText(int value) const
    {
        double v = 2.0 * value / 2540000.0;
        if (Metric())
            v *= 25.4;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lf", v);
        return TrimZeros(buf, true, false);
    }

    // Takes a number already in output units and divides it back for the message. The format it
    // names comes from m_digits, so it must be built before m_digits is changed.
    std::string TooWide(long long n) const
    {
        char value[48];
        std::snprintf(value, sizeof value, "%.*f", N(), static_cast<double>(n) / kPow10[N()]);
        return "Layer " + std::to_string(m_layer->GetNumber() + 1) + " (" + m_layer->LyrName + "): the coordinate " +
            value + (Metric() ? " mm" : " in") + " does not fit the format " + std::to_string(m_digits - N()) + "." +
            std::to_string(N()) + "; export stopped.";
    }

    // Where trailing zeros are dropped, the integer digits grow to the layer's farthest coordinate
    // before the header states them; a Takeuchi header cannot state them, so its export stops.
    void FitFormat()
    {
        if (m_format->zeroSuppression != kZeroTrailing || !m_layer)
            return;
        // What is written, items and block instances alike; the layer's own extents may be
        // wider than what it holds now.
        TRct<int> box = TRct<int>::Empty();
        for (const tagNCWALKENTRY& e : NcExportOrder(*m_layer))
            if (Exports(e))
                box.Cover(e.item->GetExtents());
        // With nothing to export there is no reach to measure, and the format stays as chosen.
        if (box.IsEmptyValue() || box.IsEmpty())
            return;
        // The farthest absolute coordinate on one axis: the larger of the two offset edges, plus
        // the full run of the panel steps. The parameters are long long so that the sums do not
        // overflow int.
        auto reach = [](long long a, long long b, long long offset, long long step, int count) {
            return std::max(std::llabs(a + offset), std::llabs(b + offset)) + std::llabs(step) * (count - 1);
        };
        const int columns = m_stepRepeat ? m_columns : 1, rows = m_stepRepeat ? m_rows : 1;
        long long far = std::max(reach(box.x1, box.x2, m_outputOffset.x, m_stepX, columns),
                                 reach(box.y1, box.y2, m_outputOffset.y, m_stepY, rows));
        if (m_format->mode == kModeIncremental)
            far *= 2;  // a step spans at most the whole way from one side to the other
        // Digits are counted on the rounded output number. In inch 2.4, a reach of 120 inches
        // becomes 1200000, which has seven digits against six, so the format grows to 3.4.
        const int needed = static_cast<int>(std::to_string(ToOutputInteger(far)).size());
        if (needed <= m_digits)
            return;
        if (m_takeuchi || needed - N() > kMaxFormatDigits)
            throw CCommandAbortException(TooWide(ToOutputInteger(far)).c_str());
        AddLogLine("Layer " + std::to_string(m_layer->GetNumber() + 1) + ": coordinates written in the format " +
                       std::to_string(needed - N()) + "." + std::to_string(N()) + " instead of " +
                       std::to_string(m_digits - N()) + "." + std::to_string(N()) + ", which they do not fit.",
                   LOG_WARNING);
        // From here on FormatInteger pads to the new width and UnitsLine states it. Both read
        // m_digits, so header and coordinates agree.
        m_digits = needed;
    }

    // The units line; digits other than the Excellon defaults (inch 2.4, metric 3.3) are stated.
    std::string UnitsLine() const
    {
        std::string line = std::string(Metric() ? "METRIC" : "INCH") + "," +
            (m_format->zeroSuppression == kZeroTrailing ? "LZ" : "TZ");
        const int m = m_digits - N();
        if (m != (Metric() ? 3 : 2) || N() != (Metric() ? 3 : 4))
            line += "," + std::string(static_cast<std::size_t>(std::max(m, 0)), '0') + "." +
                std::string(static_cast<std::size_t>(N()), '0');
        return line;
    }

    void WriteHeader() override
    {
        // Must run before the first line, because the units line and the depth offsets in the tool
        // table already use the digit count.
        FitFormat();
        Line("M48");
        // This dialect gets only units, coordinate mode and the end of the header. Tools, links
        // and compensation are not listed.
        if (m_takeuchi) {
            Line(Metric() ? "G21" : "G20");
            Line(m_format->mode == kModeIncremental ? "G91" : "G90");
            Line("%");
            return;
        }
        Line(UnitsLine());
        Line(Excellon1() ? "FMAT,1" : "FMAT,2");
        Line(std::string("ICI,") + (m_format->mode == kModeIncremental ? "ON" : "OFF"));
        WriteToolTable();
        WriteLinks();
        WriteCompensation();
        Line("%");
    }

    void WriteToolTable()
    {
        if (!m_table)
            return;
        bool warned = false;
        // Nothing is stated until a non-plated tool comes: a file without one reads as before,
        // with the plating the import chooses; after one, each change of plating is stated.
        int stated = -1;
        const int highest = m_table->GetMaxToolNumber();
        for (int n = 0; n <= highest; ++n) {
            // Numbers without a tool are skipped, as are pattern tools. Tool 0 is listed only if
            // it is mapped to another number.
            const CNCTool* t = m_table->FindTool(n);
            if (!t || t->isPatternTool || t->pattern || (n == 0 && MapTool(0) == 0))
                continue;
            if ((t->type == NC_TOOL_DRILL && !m_options.drillData) || (t->type == NC_TOOL_MILL && !m_options.millData))
                continue;
            if (t->hitCount == 0 && !m_options.exportUnusedTools)
                continue;
            // The test is on the mapped number, the one that would be written. The tool is left
            // out and the export goes on, with one warning however many tools are affected.
            if (MapTool(t->number) > 99) {
                if (!warned)
                    AddLogLine("Tool number(s) greater than 99 encounter. Not valid in Excellon tool header.",
                               LOG_WARNING);
                warned = true;
                continue;
            }
            char buf[32];
            std::snprintf(buf, sizeof buf, "T%02d", MapTool(t->number));
            std::string line = buf;
            if (!m_options.overrideToolDiameter)
                line += "C" + ToolSize(t->size);
            // A rate this close to zero counts as not set, and its word is left out.
            if (std::fabs(t->plungeRate) >= 1e-12)
                line += "F" + Feed(t->plungeRate);
            if (std::fabs(t->retractRate) >= 1e-12)
                line += "B" + Feed(t->retractRate / 10);  // a B word is read as ten times its value
            if (t->rpm != 0) {
                std::string s;
                // Speeds below 100000 are written whole and higher ones in thousands with a
                // decimal point; both lose trailing zeros. So 60000 gives "S6", 120000 gives
                // "S120." and 125500 gives "S125.5".
                if (t->rpm < 100000) {
                    s = std::to_string(t->rpm);
                } else {
                    std::snprintf(buf, sizeof buf, "%f", t->rpm / 1000.0);
                    s = buf;
                }
                s = TrimZeros(s, true, false);
                if (!s.empty())
                    line += "S" + s;
            }
            if (t->depthOffset != 0)
                line += "Z" + FormatCoordinate(t->depthOffset);
            if (t->maxHits != 0)
                line += "H" + std::to_string(t->maxHits);
            // With the override on, the diameter moves from just after the tool number to the end
            // of the line.
            if (m_options.overrideToolDiameter)
                line += "C" + ToolSize(t->size);
            // Any other usage value is folded into one, so unknown values do not cause extra
            // plating lines.
            const int usage =
                t->usage == NC_USAGE_PLATED || t->usage == NC_USAGE_NONPLATED ? t->usage : NC_USAGE_BOTH;
            // For tools that are plated, non-plated, non-plated and plated, a statement comes
            // before the second and the fourth. It must precede the tool line, since it applies to
            // the tools after it.
            if (usage == NC_USAGE_NONPLATED ? stated != usage : stated >= 0 && stated != usage) {
                Line(PlatingStatement(usage));
                stated = usage;
            }
            Line(line);
        }
    }

    // Only tells the operator, and stays silent during a macro, which a message box would hold up.
    // The caller goes on with the export.
    void InvalidLink(int number)
    {
        if (GetDesignEnv().MacroRunning)
            return;
        ShowMessage(48, "Warning",
                    "Tool " + std::to_string(number) + " - invalid link tool, the link tool is the same as the tool.");
    }

    // Writes one line per linked tool with the whole chain, such as "1/2/3" when tool 1 links to 2
    // and 2 to 3.
    void WriteLinks()
    {
        if (!m_table)
            return;
        const int highest = m_table->GetMaxToolNumber();
        for (int n = 1; n <= highest; ++n) {
            const CNCTool* t = m_table->FindTool(n);
            if (!t || t->linkTool == 0)
                continue;
            if (t->linkTool == t->number) {
                InvalidLink(t->number);
                continue;
            }
            std::string line = std::to_string(t->number);
            // The chain stops at a missing tool, a link of zero, a tool linking to itself, and a
            // tool met before (a loop).
            std::set<int> seen{t->number};
            // If tool 3 links back to 1, the walk reports tool 3 and stops, and "1/2/3" is still
            // written. Without the set of seen tools such a loop would never end.
            for (const CNCTool* link = m_table->FindTool(t->linkTool); link;) {
                line += "/" + std::to_string(link->number);
                if (link->linkTool == 0)
                    break;
                if (link->linkTool == link->number || seen.count(link->linkTool)) {
                    InvalidLink(link->number);
                    break;
                }
                seen.insert(link->number);
                link = m_table->FindTool(link->linkTool);
            }
            Line(line);
        }
    }

    void WriteCompensation()
    {
        if (!m_table)
            return;
        // Values set in the table win. Without them, and only if the option asks for it, each
        // index takes half the size of the tool with that number.
        const bool own = m_table->IsCompensationInUse();
        if (!own && !m_options.exportCompensationTable)
            return;
        for (int index = 1; index <= 99; ++index) {
            int value = own ? m_table->RawCompensation(index) : 0;
            if (!own) {
                const CNCTool* t = m_table->FindTool(index);
                value = t ? t->size / 2 : 0;
            }
            // Zero and negative entries are left out, so the listed indexes may have gaps.
            if (value > 0)
                Line("CP," + std::to_string(index) + "," + CompensationText(value));
        }
    }

    // Pecking is modal: M62 turns it on and M63 off, and a line is written only when an item
    // differs from the one before. Call it after SelectTool, so the change follows the tool line.
    void Peck(const CDbItem& item)
    {
        const bool pecked = IsPecked(item);
        if (pecked && !m_peck) {
            Line("M62");
            m_peck = true;
        } else if (!pecked && m_peck) {
            Line("M63");
            m_peck = false;
        }
    }
    // Routing and the trailer call this, so that pecking does not carry over into them.
    void PeckOff()
    {
        if (m_peck) {
            Line("M63");
            m_peck = false;
        }
    }

    // Writes only what changed and returns whether a line was written; drilling uses the answer to
    // ask for a full coordinate after a tool change. Tool 2 with index 5 gives "T0205", and a new
    // feed alone gives just the F word. An index of -1 means no compensation.
    bool SelectTool(int tool, double feed, int index) override
    {
        if (tool == m_tool && feed == m_feed && index == m_index)
            return false;
        std::string line;
        char buf[32];
        if (tool != m_tool || index != m_index) {
            std::snprintf(buf, sizeof buf, "T%02d", MapTool(tool));
            line += buf;
        }
        if (index != -1 && (index != m_index || tool != m_tool)) {
            // The clamp keeps the index at two digits; a third would change how the tool word is
            // read.
            std::snprintf(buf, sizeof buf, "%02d", std::clamp(index, 0, 99));
            line += buf;
        }
        if (feed != m_feed)
            line += "F" + Feed(feed);
        Line(line);
        m_tool = tool, m_feed = feed, m_index = index;
        return true;
    }

    // Sets full but never clears it, so a request already made by a tool change is kept.
    void DrillMode(bool& full)
    {
        if (m_motion != 3) {
            Line(Excellon1() ? "G81" : "G05");
            m_motion = 3;
            full = true;
        }
    }

    void WriteDrill(const CDbItem& item) override
    {
        bool full = SelectTool(item.GetTool(), 0, -1);
        Peck(item);
        DrillMode(full);
        WriteXY(item.GetLocation(), full);
        Line("");
    }

    void WriteSlot(const CDbItem& item) override
    {
        bool full = SelectTool(item.GetTool(), 0, -1);
        Peck(item);
        const TLine<int> seg = static_cast<const CDbSlot&>(item).GetSegment();
        // The ends are compared as rounded output, not as internal units. A slot too short to show
        // in the format becomes a plain hit.
        if (SameOutput(ToOutputPoint(seg.p1), ToOutputPoint(seg.p2))) {
            DrillMode(full);
            WriteXY(seg.p1, true);
            Line("");
            return;
        }
        WriteXY(seg.p1, true);
        // Both ends share one line, as in X..Y..G85X..Y.., so the text is added to m_out and ended
        // once.
        m_out += "G85";
        WriteXY(seg.p2, true);
        Line("");
        // The slot word ends plain drilling, so the next hit must state its mode again.
        m_motion = 4;
    }

    void WriteDrilledCircle(const CDbItem& item) override
    {
        SelectTool(item.GetTool(), 0, -1);
        Peck(item);
        // Doubled in long long, since twice a large int radius could overflow.
        const long long diameter = 2LL * static_cast<const CDbDrilledCircle&>(item).GetRadius();
        WriteXY(item.GetLocation(), true);
        std::string d;
        if (ProfileGetInt("Drill Export Format", "G84 Diameter in Export Units", 0) != 0) {
            d = FormatCoordinate(diameter);
        } else {
            // This form ignores the coordinate format: six digits in thousandths of a millimetre
            // or of an inch. A diameter of 3.2 mm gives "003200" and one of 0.125 inch gives
            // "000125".
            const long long v = Metric() ? std::llround(diameter / 100.0) : std::llround(diameter / 2540.0);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%06lld", v);
            d = buf;
        }
        Line("G84X" + d);
        m_motion = 4;
    }

    void WriteDrilledText(const CDbItem& item) override
    {
        SelectTool(item.GetTool(), 0, -1);
        Peck(item);
        const auto& text = static_cast<const CDbDrilledText&>(item);
        // The text comes on its own line before the position it applies to. A null text is written
        // as an empty one.
        Line(std::string(text.IsVertical() ? "M98," : "M97,") + (text.GetText() ? text.GetText() : ""));
        WriteXY(item.GetLocation(), true);
        Line("");
    }

    void WriteRoutSegment(const CDbMillPath& item, int side, const TPt<int>& from, const TPt<int>& to, bool arc,
                          const TPt<int>& centre, bool cw, bool first, bool last) override
    {
        // Start of a path: pecking off, tool with feed and index, rapid move to the start,
        // compensation side, then tool down with M15. Compensation has to be on before the tool
        // enters the material.
        if (first) {
            PeckOff();
            double feed = item.GetFeedRate();
            // A path without a feed of its own uses that of its tool; if there is no such tool, it
            // stays 0.
            if (feed == 0)
                if (const CNCTool* t = Tool(item.GetTool()))
                    feed = t->feedRate;
            SelectTool(item.GetTool(), feed, item.GetCompensationIndex());
            m_out += "G00";
            WriteXY(from, true);
            Line("");
            m_motion = 4;
            if (side == 1)
                Line("G41");
            else if (side == 2)
                Line("G42");
            Line("M15");
        }
        const TPt<long long> out = ToOutputPoint(to);
        // Segments that round to no movement are dropped. The first is written regardless, so
        // there is a move between M15 and M17 even for a path that collapses to a point.
        if (!SameOutput(out, m_last) || first) {
            if (arc) {
                const int mode = cw ? 1 : 2;
                // Motion words are modal: a run of straight segments has G01 on the first only,
                // and an arc between them makes the next one state it again.
                if (m_motion != mode)
                    m_out += cw ? "G02" : "G03";
                m_motion = mode;
                WriteXY(to, false);
                // The radius is measured from the start point to the centre in double, so the
                // squares cannot overflow, and its fraction is cut off.
                const long long r =
                    static_cast<long long>(std::hypot(double(from.x) - centre.x, double(from.y) - centre.y));
                Line("A" + FormatCoordinate(r));
            } else {
                if (m_motion != 0)
                    m_out += "G01";
                m_motion = 0;
                WriteXY(to, false);
                Line("");
            }
        }
        // Outside the movement test, so the tool is lifted even when the last segment was dropped.
        if (last)
            Line("M17");
    }

    void WriteMillCircle(const CDbItem& item) override
    {
        PeckOff();
        const auto& circle = static_cast<const CDbMillCirc&>(item);
        double feed = circle.GetFeedRate();
        if (feed == 0)
            if (const CNCTool* t = Tool(item.GetTool()))
                feed = t->feedRate;
        SelectTool(item.GetTool(), feed, -1);
        // Only inside circles have a single-block form, with centre and radius on one line. Other
        // circles, and all circles when arcs are to be segmented, are routed as a path made from
        // the circle.
        if (!m_options.segmentArcs && circle.IsInside()) {
            m_out += circle.IsClockwise() ? "G32" : "G33";
            WriteXY(circle.GetLocation(), true);
            Line("A" + FormatCoordinate(circle.GetRadius()));
            m_motion = 4;
            return;
        }
        CDbMillPath path(circle);
        WriteMillVertices(path, 0);
    }

    void WriteOptionalStop(const CDbItem&, bool) override
    {
        // In the second format M01 ends a repeat pattern, so the stop needs a different word
        // there.
        Line(Excellon1() ? "M01" : "M06");
        m_motion = 4;
    }

    void WriteOperatorMessage(const std::string& text) override
    {
        Line("M47," + text);
        m_motion = 4;
    }

    void WriteComment(const std::string& text) override { Line("; " + text); }

    // The open flag lets only one block be open at a time; a second call writes nothing. The other
    // repeat methods write nothing unless this one has opened a block.
    void BeginRepeatBlock() override
    {
        if (m_repeatOpen)
            return;
        Line("M25");
        m_repeatOpen = true;
    }
    // Ends the pattern but leaves the block open, because the repeats still have to follow.
    void EndRepeatDefinition(const TPt<int>&) override
    {
        if (m_repeatOpen)
            Line(Excellon1() ? "M24" : "M01");
    }
    void WriteRepeat(long long dx, long long dy)
    {
        if (!m_repeatOpen)
            return;
        std::string line = Excellon1() ? "M26" : "M02";
        // An axis is left out when its step rounds to zero in the output, not only when it is
        // exactly zero.
        if (ToOutputInteger(dx) != 0)
            line += "X" + FormatCoordinate(dx);
        if (ToOutputInteger(dy) != 0)
            line += "Y" + FormatCoordinate(dy);
        Line(line);
    }
    void RepeatAt(const TPt<int>& point, const TPt<int>& previous) override
    {
        // Offsets run from the previous copy, not from the first. Widening before the subtraction
        // keeps distant points from overflowing int.
        WriteRepeat(static_cast<long long>(point.x) - previous.x, static_cast<long long>(point.y) - previous.y);
    }
    void EndRepeatBlock() override
    {
        if (!m_repeatOpen)
            return;
        // A repeat word without coordinates ends the list of copies, and the next line closes the
        // block.
        Line(Excellon1() ? "M26" : "M02");
        Line(Excellon1() ? "M27" : "M08");
        m_repeatOpen = false;
        m_motion = 4;
    }

    // The first panel position holds the items; the others follow row by row, each column a step
    // on and each new row back to the first column and a row step up.
    void ClosePanelRepeat() override
    {
        // Does nothing unless the panel option is on and a block was opened before the items were
        // written.
        if (!m_stepRepeat || !m_repeatOpen)
            return;
        EndRepeatDefinition(TPt<int>(0, 0));
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columns; ++column) {
                if (row == 0 && column == 0)
                    continue;
                // With 3 columns 10 mm apart and 2 rows 20 mm apart, the steps are 10, 10, then
                // -20 in X with 20 in Y, then 10 and 10: five copies besides the original.
                if (column == 0)
                    WriteRepeat(-static_cast<long long>(m_columns - 1) * m_stepX, m_stepY);
                else
                    WriteRepeat(m_stepX, 0);
            }
        EndRepeatBlock();
    }

    void WriteTrailer() override
    {
        // The panel block must be closed before the end-of-program word, or its copies would come
        // after the end.
        ClosePanelRepeat();
        PeckOff();
        Line("M30");
    }

private:
    // Affects only the short header and the stop in FitFormat; the choice of body words goes by
    // the dialect in m_format.
    bool m_takeuchi = false;
};

}  // namespace

std::unique_ptr<CExportNC> MakeSiebMeyerWriter(const tagNCEXPORTOPTIONS& options);

// The caller owns the writer and must check for null, which is returned for a dialect not listed
// here.
std::unique_ptr<CExportNC> MakeNcWriter(int dialect, const tagNCEXPORTOPTIONS& options)
{
    switch (dialect) {
    case kNcExcellon:
    case kNcExcellon2:
        return std::make_unique<CExportNCExcellon>(options, false);
    case kNcTakeuchi:
        return std::make_unique<CExportNCExcellon>(options, true);
    case kNcSiebMeyer1000:
    case kNcSiebMeyer3000:
        return MakeSiebMeyerWriter(options);
    default:
        return nullptr;
    }
}
