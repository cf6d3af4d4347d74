// The Sieb & Meyer 1000 and 3000/5000 writer: coordinates first on a line, tool and cycle words
// after them, repeats as offsets from the first unit, and the tool table at the end.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "geom/Intersect.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcWriters.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The optional-stop notice's "only with Shift" box, kept for the session.
bool& StopNoticeOnlyWithShift()
{
    // The reference lets WriteOptionalStop both test the setting and store the box's answer
    // through the same call. The default of false lets the notice appear.
    static CSessionValue<bool> value(SessionTier::Domain, "nc.siebMeyerStopNotice", false);
    return *value;
}

// Builds the program text by appending to m_out, item by item. An item's line starts with its
// coordinates, then come the tool, depth and cycle words, and EndLine closes it. Those words are
// modal, so the members remember what was last written and each method adds only what changed. A
// writer instance therefore serves one output, and the order of calls inside an item method
// matters: closing words for the previous item, coordinates, tool, depth, peck start, line end.
class CExportNCSiebMeyer final : public CExportNC {
public:
    explicit CExportNCSiebMeyer(const tagNCEXPORTOPTIONS& options) : CExportNC(options) {}

protected:
    bool Is1000() const { return m_format->dialect == kNcSiebMeyer1000; }
    // The same limits, 15 and 30, bound the two tool tables below.
    int HighestToolNumber() const override { return Is1000() ? 15 : 30; }

    long long ToOutputInteger(long long value) const override
    {
        // Divides the internal length by 1000 for the 1000 dialect and by 100 for the other:
        // 254000 becomes 254 or 2540.
        return RoundOutput(value, [this](double v) { return v / 100000.0 * (Is1000() ? 100 : 1000); });
    }

    std::string FormatInteger(long long n) const override
    {
        // The width counts the sign, so negatives get one more and keep the same number of digits.
        // In the 1000 dialect 254 gives 00254 and -254 gives -00254; in the other, 2540 gives
        // 002.540 and -2540 gives -002.540.
        char buf[40];
        if (Is1000())
            std::snprintf(buf, sizeof buf, n < 0 ? "%06lld" : "%05lld", n);
        else
            std::snprintf(buf, sizeof buf, n < 0 ? "%08.3f" : "%07.3f", n / 1000.0);
        return buf;
    }

    std::string Rate(double rate) const
    {
        // Rounds twice, first to a whole number and then after the factor 0.6: 5000000 gives 50
        // and then 30. A result of zero comes back as an empty string, which leaves a blank field
        // in the 1000 table and drops the word in the 3000 one.
        const long long r = std::llround(rate / 100000.0);
        const long long v = std::llround(r * 0.6);
        return v == 0 ? std::string() : std::to_string(v);
    }

    // Widened before the multiplication so that a large length cannot overflow int. The division
    // truncates: 150900 gives 150.
    static std::string Depth(int length) { return std::to_string(static_cast<long long>(length) * 100 / 100000); }

    void EndLine()
    {
        // A repeat asked for by BeginRepeatBlock starts here, because M31 belongs at the end of
        // the first line written after the request. From then on m_repeatStarted tells the repeat
        // methods that there is something to repeat.
        if (m_repeatMark) {
            m_out += "M31\r\n";
            m_repeatMark = false;
            m_repeatStarted = true;
            m_repeatOpen = true;
        } else {
            m_out += "\r\n";
        }
    }

    void WriteHeader() override
    {
        m_out += Is1000() ? "%1000" : "%3000";
        EndLine();
    }

    bool SelectTool(int tool, double, int) override
    {
        // The tool is modal, so an unchanged one writes nothing, neither its number nor its depth
        // words. Routing sets m_tool to -1 to make the next call write it again.
        if (tool == m_tool)
            return false;
        m_out += "T" + std::to_string(MapTool(tool));
        m_tool = tool;
        const CNCTool* t = Tool(tool);
        const int depth = t ? t->depthOffset : 0;
        // A negative depth offset selects G83 with its absolute value as K; zero or a positive one
        // selects G82 with Z. An offset of -20000 thus writes G83 and K for 20000, and the next
        // tool with -20000 writes only its T word.
        const bool g83 = depth < 0;
        if (g83 != m_toolG83) {
            m_out += g83 ? "G83" : "G82";
            m_toolG83 = g83;
        }
        if (m_toolG83) {
            const int k = std::abs(depth);
            if (k != m_lastK) {
                m_out += "K" + FormatCoordinate(k);
                m_lastK = k;
            }
        } else if (depth != m_lastZ) {
            m_out += "Z" + FormatCoordinate(depth);
            m_lastZ = depth;
        }
        return true;
    }

    void DepthControl(const CDbItem& item)
    {
        // The 1000 dialect gets no depth words from items.
        if (Is1000())
            return;
        // An absent value reads as -1.
        if (const int z = GetDepthControlZ(item); z != -1)
            m_out += "Z" + Depth(z);
        const int k = GetDepthControlK(item);
        if (k != -1) {
            m_out += "K" + Depth(k);
            // G83 is added only if neither the tool nor an earlier item has turned it on.
            // m_depthG83 records that an item did it, so that the next item without a K value can
            // go back to G82.
            if (!m_toolG83 && !m_depthG83) {
                m_out += "G83";
                m_depthG83 = true;
            }
        } else if (m_depthG83) {
            m_out += "G82";
            m_depthG83 = false;
        }
        if (const int h = GetDepthControlH(item); h != -1)
            m_out += "H" + Depth(h);
    }

    void PeckEnd(const CDbItem* item)
    {
        // G80 takes a line of its own, so this must run before the item's coordinates are written.
        // A null item ends pecking unconditionally, as routing and the trailer need.
        if (m_peck && (!item || !IsPecked(*item))) {
            m_out += "G80";
            EndLine();
            m_peck = false;
        }
    }
    void PeckStart(const CDbItem& item)
    {
        // G81 goes on the line of the first pecked item and stays in force, so a run of pecked
        // items carries it once.
        if (IsPecked(item) && !m_peck) {
            m_out += "G81";
            m_peck = true;
        }
    }

    void WriteDrill(const CDbItem& item) override
    {
        PeckEnd(&item);
        WriteXY(item.GetLocation(), true);
        if (static_cast<const CDbNC&>(item).stopAfter)
            m_out += "M20";
        // Must come before DepthControl, which reads the G82 or G83 state that the tool leaves
        // behind.
        SelectTool(item.GetTool(), 0, -1);
        DepthControl(item);
        PeckStart(item);
        EndLine();
    }

    void WriteSlot(const CDbItem& item) override
    {
        // Must run before SelectTool, which overwrites the m_tool that the comparison uses.
        CloseRepeatOnToolChange(item);
        PeckEnd(&item);
        const TLine<int> seg = static_cast<const CDbSlot&>(item).GetSegment();
        // Ends that differ internally can fall on one output point: in the 1000 dialect x values
        // 254100 and 254300 both give 254. Such a slot is written as a single hit without G85.
        if (SameOutput(ToOutputPoint(seg.p1), ToOutputPoint(seg.p2))) {
            WriteXY(seg.p1, true);
            SelectTool(item.GetTool(), 0, -1);
            DepthControl(item);
        } else {
            WriteXY(seg.p1, true);
            SelectTool(item.GetTool(), 0, -1);
            // A slot takes two lines: the start point with tool, G85 and depth, then the end
            // point, which also carries the peck start.
            m_out += "G85";
            DepthControl(item);
            EndLine();
            WriteXY(seg.p2, true);
        }
        PeckStart(item);
        EndLine();
    }

    void WriteDrilledCircle(const CDbItem& item) override
    {
        CloseRepeatOnToolChange(item);
        PeckEnd(&item);
        WriteXY(item.GetLocation(), true);
        SelectTool(item.GetTool(), 0, -1);
        m_out += "G84R" + FormatCoordinate(static_cast<const CDbDrilledCircle&>(item).GetRadius());
        DepthControl(item);
        PeckStart(item);
        EndLine();
    }

    void WriteDrilledText(const CDbItem& item) override
    {
        CloseRepeatOnToolChange(item);
        PeckEnd(&item);
        const auto& text = static_cast<const CDbDrilledText&>(item);
        WriteXY(item.GetLocation(), true);
        SelectTool(item.GetTool(), 0, -1);
        DepthControl(item);
        // No blank before the code: a reader takes a line with a blank for an unknown command.
        m_out += std::string(text.IsVertical() ? "M98," : "M97,") + (text.GetText() ? text.GetText() : "");
        PeckStart(item);
        EndLine();
    }

    void WriteMillPath(const CDbMillPath& item) override
    {
        // A path without moves leaves before any state changes, so a running peck cycle goes on
        // undisturbed.
        if (!item.GetPath() || !item.GetPath()->HasMoves())
            return;
        PeckEnd(nullptr);
        m_millItem = &item;
        // The stop is only noted here; WriteRoutSegment writes it as M20 on the first line of the
        // path and clears the flag.
        m_pendingStop = item.stopBefore != 0;
        WriteMillVertices(item, item.GetCompensation());
        m_millItem = nullptr;
    }

    // The radius of a 1000 arc on the output grid: of the two radii around the true one, the one
    // whose centre through the rounded ends lies nearer the true centre.
    long long GridRadius(const TPt<int>& from, const TPt<int>& to, const TPt<int>& centre, bool cw) const
    {
        const double exact = std::hypot(double(from.x) - centre.x, double(from.y) - centre.y);
        if (!Is1000())
            return static_cast<long long>(exact);
        // One output step of the 1000 dialect is 1000 internal units, so the ends are rounded to
        // it: 12600 becomes 13000. The centre is then judged from the points that the file really
        // contains.
        auto round = [](int v) { return static_cast<int>(std::llround(v / 1000.0) * 1000); };
        const TPt<int> s(round(from.x), round(from.y)), e(round(to.x), round(to.y));
        // The two candidates enclose the true radius: 12345 gives 12000 and 13000.
        const long long r1 = static_cast<long long>(exact / 1000) * 1000, r2 = r1 + 1000;
        TPt<int> c1, c2;
        // A radius below one step has no lower candidate, and a centre may not be found for the
        // rounded ends. In both cases the true radius is used, cut to an integer.
        if (r1 <= 0 || !ArcCentreFromRadius(s, e, static_cast<int>(r1), cw, 1, false, c1) ||
            !ArcCentreFromRadius(s, e, static_cast<int>(r2), cw, 1, false, c2))
            return static_cast<long long>(exact);
        const double d1 = std::hypot(double(c1.x) - centre.x, double(c1.y) - centre.y);
        const double d2 = std::hypot(double(c2.x) - centre.x, double(c2.y) - centre.y);
        return d1 < d2 ? r1 : r2;
    }

    void WriteRoutSegment(const CDbMillPath& item, int side, const TPt<int>& from, const TPt<int>& to, bool arc,
                          const TPt<int>& centre, bool cw, bool first, bool last) override
    {
        // The approach line moves to the start point and drops the old tool with T0 before naming
        // the new one, as in M20T0T5 with a pending stop. It sets m_tool directly instead of
        // calling SelectTool, so the tool's own depth offset is not written here.
        if (first) {
            WriteXY(from, true);
            // The motion codes are 0 for a line, 1 for clockwise and 2 for counterclockwise; 4
            // matches none of them, so the first move always writes its G word.
            m_motion = 4;
            m_tool = item.GetTool();
            m_out += m_pendingStop ? "M20T0T" : "T0T";
            m_pendingStop = false;
            m_out += std::to_string(MapTool(item.GetTool()));
            DepthControl(item);
            EndLine();
        }
        WriteXY(to, false);
        if (arc) {
            const int mode = cw ? 1 : 2;
            if (m_motion != mode)
                m_out += cw ? "G2" : "G3";
            m_motion = mode;
            m_out += "R" + FormatCoordinate(GridRadius(from, to, centre, cw));
        } else {
            if (m_motion != 0)
                m_out += "G1";
            m_motion = 0;
        }
        // Compensation and feed are written once, on the line of the first move. A path of one
        // segment is first and last at once and passes through both blocks.
        if (first) {
            if (side == 1)
                m_out += "G41";
            else if (side == 2)
                m_out += "G42";
            const CNCTool* t = Tool(item.GetTool());
            if (t && std::fabs(t->feedRate) >= 1e-12)
                m_out += "F" + Rate(t->feedRate);
        }
        EndLine();
        if (last) {
            // A pinless rout gets an additional line with G11 at the end point, ahead of the one
            // that drops the tool.
            if (IsPinlessRout(item)) {
                WriteXY(to, true);
                m_out += "G11";
                EndLine();
            }
            WriteXY(to, true);
            // If an item's K value turned G83 on, G82 goes out with the T0, so the mode does not
            // carry over to the next item.
            m_out += m_depthG83 ? "T0G82" : "T0";
            m_depthG83 = false;
            EndLine();
            // After T0 the machine has no tool: the next item selects its own again.
            m_tool = -1;
        }
    }

    void WriteMillCircle(const CDbItem& item) override
    {
        PeckEnd(nullptr);
        const auto& circle = static_cast<const CDbMillCirc&>(item);
        // With segmented arcs the circle is turned into a local path and takes the same route as a
        // mill path. The pointer to it is cleared before the path goes out of scope.
        if (m_options.segmentArcs) {
            CDbMillPath path(circle);
            m_millItem = &path;
            m_pendingStop = circle.stopBefore != 0;
            WriteMillVertices(path, 0);
            m_millItem = nullptr;
            return;
        }
        // A whole circle takes three lines, all at its centre: tool, circle code with radius, and
        // T0.
        WriteXY(circle.GetLocation(), true);
        m_out += "T0T" + std::to_string(MapTool(item.GetTool()));
        m_tool = item.GetTool();
        DepthControl(item);
        EndLine();
        WriteXY(circle.GetLocation(), false);
        // Inside circles use G45 counterclockwise and G46 clockwise; outside circles use G47 and
        // G48 in the same order.
        const char* code =
            circle.IsInside() ? (circle.IsClockwise() ? "G46" : "G45") : (circle.IsClockwise() ? "G48" : "G47");
        m_out += std::string(code) + "R" + FormatCoordinate(circle.GetRadius());
        if (IsPinlessRout(item))
            m_out += "G11";
        EndLine();
        WriteXY(circle.GetLocation(), false);
        m_out += m_depthG83 ? "T0G82" : "T0";
        m_depthG83 = false;
        EndLine();
        // The next item must state its motion and tool anew, as after a mill path.
        m_motion = 4;
        m_tool = -1;
    }

    void WriteOptionalStop(const CDbItem& item, bool before) override
    {
        // Writes nothing to the output: permitted stops are written by WriteDrill and
        // WriteRoutSegment. This method only reports the others, at most once per writer.
        const bool allowed = (item.GetType() == ITEM_DRILL && !before) || (item.GetType() == ITEM_MILL_PATH && before);
        if (allowed || m_stopWarned)
            return;
        m_stopWarned = true;
        if (StopNoticeOnlyWithShift())
            return;
        CMessageBoxEx box(
            "Sieb & Meyer Export - Optional Stop Error",
            "Optional stop may only occur after a drill hit or before a mill path, all others are ignored!", {"OK"},
            true, StopNoticeOnlyWithShift());
        box.DoModal();
        StopNoticeOnlyWithShift() = box.GetCheck();
    }

    void WriteOperatorMessage(const std::string& text) override
    {
        m_out += "M47," + text;
        EndLine();
    }

    // A comment never takes the repeat's start mark: that belongs on the first item line.
    void WriteComment(const std::string& text) override { Line("   (" + text + ")"); }

    void BeginRepeatBlock() override
    {
        // A second request while a repeat is pending or open is ignored, so repeats do not nest.
        if (m_repeatOpen || m_repeatMark)
            return;
        // Open at once (the driver and the block comments ask); "M31" waits for the next line.
        m_repeatMark = true;
        m_repeatOpen = true;
    }
    void EndRepeatDefinition(const TPt<int>& origin) override
    {
        m_origin = origin;
        // The first unit is itself a repetition, at offset zero. Later positions are measured from
        // the origin stored here: an origin x of 1000000 and a point at 1500000 give 500000.
        WriteRepeat(0, 0);
    }
    void WriteRepeat(long long dx, long long dy)
    {
        if (!m_repeatOpen || !m_repeatStarted)
            return;
        // The line break stands in front, so the last offset line stays open and the M30 of
        // EndRepeatBlock lands on it.
        m_out += "\r\nX" + FormatCoordinate(dx) + "Y" + FormatCoordinate(dy) + "M50";
    }
    void RepeatAt(const TPt<int>& point, const TPt<int>&) override
    {
        WriteRepeat(static_cast<long long>(point.x) - m_origin.x, static_cast<long long>(point.y) - m_origin.y);
    }
    void EndRepeatBlock() override
    {
        // Cleared before the EndLine below, which would otherwise write another M31.
        m_repeatMark = false;
        if (!m_repeatOpen)
            return;
        m_repeatOpen = false;
        // M30 is written only if M31 was. A repeat that was requested but never got a line
        // disappears without a trace.
        if (m_repeatStarted) {
            m_out += "M30";
            EndLine();
        }
        m_repeatStarted = false;
    }

    // Every panel position, the first one too, is a repetition of the items written since the
    // repeat started.
    void ClosePanelRepeat() override
    {
        if (!m_stepRepeat || (!m_repeatOpen && !m_repeatMark))
            return;
        // Offsets run along a row first: 2 rows of 3 columns give six lines, from 0,0 to twice
        // m_stepX and once m_stepY. The products are formed in long long to keep large panels from
        // overflowing.
        if (m_repeatOpen && m_repeatStarted)
            for (int row = 0; row < m_rows; ++row)
                for (int column = 0; column < m_columns; ++column)
                    WriteRepeat(static_cast<long long>(column) * m_stepX, static_cast<long long>(row) * m_stepY);
        // Resets the repeat state, so a further call, such as the one from WriteTrailer, returns
        // at once.
        EndRepeatBlock();
    }
    // A change of tool on a slot, a drilled circle or drilled text ends the panel repeat first.
    void CloseRepeatOnToolChange(const CDbItem& item)
    {
        if (item.GetTool() != m_tool)
            ClosePanelRepeat();
    }

    void WriteTrailer() override
    {
        // The repeat is closed first, then pecking, so the park command and the tool table stand
        // outside both.
        ClosePanelRepeat();
        PeckEnd(nullptr);
        if (m_options.parkCommand) {
            m_out += "X0Y0T0M29";
            EndLine();
        }
        if (Is1000())
            ToolTable1000();
        else
            ToolTable3000();
    }

    bool Written(const CNCTool* t) const
    {
        // Unknown tools, pattern tools and tools whose kind of data is not being exported get no
        // definition.
        if (!t || t->isPatternTool || t->pattern)
            return false;
        return !((t->type == NC_TOOL_DRILL && !m_options.drillData) ||
                 (t->type == NC_TOOL_MILL && !m_options.millData));
    }

    std::string SizeText(const CNCTool& t) const
    {
        // The size is in steps of 1000 internal units. Outside the 1000 dialect a minus sign marks
        // a mill: 80000 gives 80 for a drill and -80 for a mill.
        long long v = std::llround(t.size / 1000.0);
        if (!Is1000() && t.type == NC_TOOL_MILL)
            v = -v;
        return std::to_string(v);
    }

    void ToolTable1000()
    {
        std::string line = "$";
        for (int n = 1; n <= 15; ++n) {
            const CNCTool* t = Tool(UnmapTool(n));
            if (!Written(t)) {
                // Fields are found by position, so a tool that is left out still takes its six
                // separators; otherwise the later tools would shift to wrong numbers.
                line += "$$$$$$";
                continue;
            }
            line += SizeText(*t) + "$";
            // Speed is written in whole thousands, cut off: 80500 gives 80, and anything under
            // 1000 leaves the field blank. The hit limit is treated likewise in hundreds.
            line += (t->rpm / 1000 ? std::to_string(t->rpm / 1000) : std::string()) + "$";
            line += Rate(t->plungeRate) + "$";
            line += Rate(t->retractRate) + "$";
            line += (t->maxHits / 100 ? std::to_string(t->maxHits / 100) : std::string()) + "$";
            line += (t->dwell ? std::to_string(t->dwell) : std::string()) + "$";
        }
        m_out += line;
        EndLine();
        bool above = false;
        if (m_table)
            for (int i = 0; i < m_table->GetToolCount(); ++i) {
                const CNCTool* t = m_table->GetToolAt(i);
                // Compares the mapped output number, not the number in the table, and counts tools
                // whose data is not exported too.
                above = above || (!t->isPatternTool && MapTool(t->number) >= 16);
            }
        // No box is shown while a macro runs; the tools are left out silently.
        if (above && !GetDesignEnv().MacroRunning)
            ShowMessage(48, "Warning",
                        "Sieb & Meyer Format 1000 only supports tool definitions for tools 1 thru 15,\nhigher "
                        "numbered tools were not defined!");
    }

    void ToolTable3000()
    {
        m_out += "$";
        EndLine();
        bool above = false;
        int highest = 0;
        // Looking up output numbers from 1 to the highest one writes the definitions in ascending
        // order, whatever the order of the table. An empty table leaves just the two $ lines.
        if (m_table)
            for (int i = 0; i < m_table->GetToolCount(); ++i)
                highest = std::max(highest, MapTool(m_table->GetToolAt(i)->number));
        for (int n = 1; n <= highest; ++n) {
            const CNCTool* t = Tool(UnmapTool(n));
            if (!Written(t))
                continue;
            // Tools above 30 are skipped but remembered for the warning. Since Written was tested
            // first, a tool that is not exported does not raise it.
            if (n > 30) {
                above = true;
                continue;
            }
            std::string line = "T" + std::to_string(n) + "D" + SizeText(*t);
            // Each value carries its own letter here, so a zero one can simply be left out, unlike
            // in the 1000 table.
            if (t->rpm / 1000)
                line += "S" + std::to_string(t->rpm / 1000);
            if (const std::string f = Rate(t->plungeRate); !f.empty())
                line += "F" + f;
            if (const std::string r = Rate(t->retractRate); !r.empty())
                line += "R" + r;
            if (t->maxHits / 100)
                line += "N" + std::to_string(t->maxHits / 100);
            if (t->dwell)
                line += "A" + std::to_string(t->dwell);
            // The offset keeps its sign and uses steps of 100 internal units: -20000 gives -200.
            if (t->depthOffset)
                line += "Z" + std::to_string(std::llround(t->depthOffset / 100.0));
            if (t->tType >= 0 && t->tType <= 9)
                line += "E" + std::to_string(t->tType);
            m_out += line;
            EndLine();
        }
        m_out += "$";
        EndLine();
        if (above && !GetDesignEnv().MacroRunning)
            ShowMessage(48, "Warning",
                        "Sieb & Meyer Format 3000 only supports tool definitions for tools 1 thru 30,\nhigher "
                        "numbered tools were not defined!");
    }

private:
    // Set between the request for a repeat and the line end that writes M31.
    bool m_repeatMark = false;
    bool m_repeatStarted = false;
    TPt<int> m_origin;
    bool m_stopWarned = false;
    bool m_pendingStop = false;
    const CDbMillPath* m_millItem = nullptr;
    // G83 was turned on by an item's K value; kept apart from m_toolG83, which follows the tool's
    // depth offset.
    bool m_depthG83 = false;
    bool m_toolG83 = false;
    // The last K and Z values written for a tool. They start at zero, so a first tool with no
    // offset writes neither.
    int m_lastK = 0;
    int m_lastZ = 0;
};

}  // namespace

std::unique_ptr<CExportNC> MakeSiebMeyerWriter(const tagNCEXPORTOPTIONS& options)
{
    return std::make_unique<CExportNCSiebMeyer>(options);
}
