/*
 * Implements one NC tool: its settings, its text record, its checks against a tool table and the
 * optional pattern graphic it owns. The pattern is deep-copied between tools, and its outline is
 * cached in patternPolys, which GetArea builds on demand and which has to be dropped whenever the
 * graphic's geometry changes. Primitives inside a pattern refer to other tools by a code made of a
 * base plus the tool number, so RefreshPattern and RenumberPatternRefs bring them back in line
 * with the table after tools change. Write and Read share one fixed field order and must be
 * changed together.
 */
#include "nc/tools/NCTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <strings.h>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "libs/polygon/ZandroPoly.h"
#include "nc/NcText.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Rates no larger than this in magnitude count as zero, which means "Default" both in the text and
// in Validate.
constexpr double kRateDefaultLimit = 1e-12;

bool DesignMetric() { return GetDesignEnv().ViewMetric != 0; }

// Whole display units of a rate.
long long WholeUnits(double rate, bool metric)
{
    const double v = metric ? rate / 100000.0 : rate * 60.0 / 2540000.0;
    if (!std::isfinite(v))
        return 0;
    // Clamped first because llround has no defined result for a value outside long long, whose
    // limit is about 9.22e18.
    return std::llround(std::fmax(std::fmin(v, 9.0e18), -9.0e18));
}

// Only the graphics are compared, so two patterns that differ in name alone are the same. Two
// absent patterns match, an absent and a present one do not.
bool SamePatterns(const CCustomAp* a, const CCustomAp* b)
{
    if (!a || !b)
        return !a && !b;
    if (!a->graphic || !b->graphic)
        return !a->graphic && !b->graphic;
    return *a->graphic == *b->graphic;
}

// A custom-aperture reader over the tool reader's lines.
class CLineFeed final : public CApLineSource {
public:
    explicit CLineFeed(const std::function<bool(std::string&)>& next) : m_next(next) {}
    bool ReadLine(std::string& line) override { return m_next(line); }
    // Does nothing, since lines already drawn from the function cannot be given back.
    void Rewind() override {}

private:
    // A reference, not a copy: the function has to outlive the feed. In CNCTool::Read it does, as
    // it is the caller's argument.
    const std::function<bool(std::string&)>& m_next;
};

// Tool number t of a primitive code, by its range; -1 when the code names no tool.
int ToolOfCode(unsigned code, unsigned base)
{
    // The range spans 1000 codes, so a pattern can name tools 0 to 999 only. With a base of 2000,
    // code 2012 is tool 12 and code 3000 is no tool.
    return (code >= base && code <= base + 999) ? static_cast<int>(code - base) : -1;
}

}  // namespace

const char* ToolTypeText(int type)
{
    switch (type) {
    case NC_TOOL_DRILL:
        return "Drill";
    case NC_TOOL_MILL:
        return "Mill";
    default:
        return "Both";
    }
}

// Case is ignored, and null or unknown text reads as Both, so a tool line that lacks the field
// still gets a valid type.
int ParseToolType(const char* text)
{
    if (text && strcasecmp(text, "Drill") == 0)
        return NC_TOOL_DRILL;
    if (text && strcasecmp(text, "Mill") == 0)
        return NC_TOOL_MILL;
    return NC_TOOL_BOTH;
}

const char* ToolUsageText(int usage)
{
    switch (usage) {
    case NC_USAGE_PLATED:
        return "Plated";
    case NC_USAGE_NONPLATED:
        return "NonPlated";
    default:
        return "Both";
    }
}

int ParseToolUsage(const char* text)
{
    if (text && strcasecmp(text, "Plated") == 0)
        return NC_USAGE_PLATED;
    if (text && strcasecmp(text, "NonPlated") == 0)
        return NC_USAGE_NONPLATED;
    return NC_USAGE_BOTH;
}

// Zero stands for the default rate, and text without a number gives it too. In metric "25" becomes
// 2500000; otherwise "100" becomes about 4233333.3.
double ParseFeedRate(const char* text, bool metric)
{
    if (!text || strcasecmp(NcTrim(text).c_str(), "Default") == 0)
        return 0;
    double v = 0;
    CNcScanner scan(text);
    if (!scan.Real(v))
        return 0;
    const double rate = metric ? v * 100000.0 : v * 42333.333333333336;
    // A huge number can overflow to infinity when scaled, and then it falls back to the default.
    return std::isfinite(rate) ? rate : 0;
}

std::string FormatFeedRate(double rate, bool metric)
{
    // Written as a negated comparison so that a NaN rate prints "Default" as well.
    if (!(std::fabs(rate) > kRateDefaultLimit))
        return "Default";
    return std::to_string(WholeUnits(rate, metric));
}

std::string FormatFeedRate(double rate) { return FormatFeedRate(rate, DesignMetric()); }

// Reads digits up to the first other character: "T12" gives 12, "T5x" gives 5 and a bare "T" gives
// 0. A lower-case t is refused with -1.
int ParseToolNumber(const char* text)
{
    if (!text || text[0] != 'T')
        return -1;
    long long n = 0;
    for (const char* p = text + 1; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Checked after each digit, so n stays far below the long long limit however long the text
        // is.
        if (n > INT32_MAX)
            return -1;
    }
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------------------
// construction

CNCTool::CNCTool()
{
    maxHits = 5000;
    legend[0] = '?';
}

// The dcode serves only to find a custom aperture in the design's list. If there is one, the tool
// gets its own copy as pattern; otherwise it stays a plain round tool of the given size.
CNCTool::CNCTool(int number, int size, int dcode, int color)
    : number(number), mappedNumber(number), size(size), finishedSize(size), color(color), exportOrder(number),
      maskSize(size)
{
    const CApertureList* list = GetDesignApertureList();
    if (list && list->IsDefined(dcode))
        if (const CCustomAp* custom = list->GetCustomAp(dcode)) {
            pattern = new CCustomAp(*custom);
            isPatternTool = true;
        }
}

// A finishedSize of 0 means "same as size", the rule Read applies too: size 1000 with 0 gives
// 1000.
CNCTool::CNCTool(int number, int type, int usage, int size, double plunge, double retract, double feed, int rpm,
                 int depthOffset, int maxHits, int linkTool, int color, int mark, const char* legend, int maskSize,
                 int finishedSize, int tolPlus, int tolMinus)
    : number(number), mappedNumber(number), type(type), usage(usage), size(size),
      finishedSize(finishedSize ? finishedSize : size), tolPlus(tolPlus), tolMinus(tolMinus), plungeRate(plunge),
      retractRate(retract), feedRate(feed), rpm(rpm), depthOffset(depthOffset), maxHits(maxHits), linkTool(linkTool),
      color(color), exportOrder(number), maskSize(maskSize), mark(mark)
{
    SetLegend(legend);
}

// Unpacks the slots that FillToolReference fills, so the two must agree on the indexes. Color and
// legend are not held in the reference and come as arguments.
CNCTool::CNCTool(const tagADTOOL& ref, int color, const char* legendText)
    : number(ref.number), mappedNumber(ref.number), type(ref.use), usage(ref.plating), size(ref.size),
      finishedSize(ref.size), plungeRate(ref.reals[0]), retractRate(ref.reals[1]), feedRate(ref.reals[2]),
      rpm(ref.ints[0]), depthOffset(ref.ints[1]), maxHits(ref.ints[2]), linkTool(ref.ints[3]), color(color),
      pilotTool(ref.extra[0]), savedPilotTool(ref.extra[0]), exportOrder(ref.extra[1]), maskSize(ref.ints[4])
{
    SetLegend(legendText);
}

CNCTool::CNCTool(const CNCTool& other) { CopyFrom(other); }

CNCTool& CNCTool::operator=(const CNCTool& other)
{
    // Without this test a self-assignment would delete the pattern that CopyFrom is about to copy.
    if (this != &other) {
        delete pattern;
        pattern = nullptr;
        DropPolys();
        CopyFrom(other);
    }
    return *this;
}

CNCTool::~CNCTool()
{
    delete pattern;
    DropPolys();
}

// Overwrites pattern and patternPolys without freeing them, so a tool that already holds any must
// release them first, as operator= does. A new member has to be added here, because the copy
// constructor and the assignment both rely on this list.
void CNCTool::CopyFrom(const CNCTool& o)
{
    number = o.number;
    mappedNumber = o.mappedNumber;
    type = o.type;
    usage = o.usage;
    size = o.size;
    finishedSize = o.finishedSize;
    tolPlus = o.tolPlus;
    tolMinus = o.tolMinus;
    plungeRate = o.plungeRate;
    retractRate = o.retractRate;
    feedRate = o.feedRate;
    rpm = o.rpm;
    depthOffset = o.depthOffset;
    dwell = o.dwell;
    tType = o.tType;
    maxHits = o.maxHits;
    linkTool = o.linkTool;
    hitCount = o.hitCount;
    color = o.color;
    pilotTool = o.pilotTool;
    savedPilotTool = o.savedPilotTool;
    exportOrder = o.exportOrder;
    std::memcpy(legend, o.legend, sizeof legend);
    maskSize = o.maskSize;
    owner = o.owner;
    // A separate copy for each tool, since each destructor deletes its own.
    pattern = o.pattern ? new CCustomAp(*o.pattern) : nullptr;
    isPatternTool = o.isPatternTool;
    patternLevel = o.patternLevel;
    // The copy starts unmarked and without cached polygons, which GetArea builds again when
    // needed.
    isNew = false;
    mark = 0;
    patternPolys = nullptr;
}

void CNCTool::DropPolys()
{
    delete patternPolys;
    patternPolys = nullptr;
}

// Takes ownership of p and frees the previous pattern; null removes it.
void CNCTool::SetPattern(CCustomAp* p)
{
    // Passing the current pattern must not delete it. The cache is kept then, so a method that
    // edits the graphic in place calls DropPolys itself.
    if (p == pattern)
        return;
    delete pattern;
    pattern = p;
    DropPolys();
}

// ---------------------------------------------------------------------------------------
// queries

std::string CNCTool::GetListText() const
{
    char buf[32];
    // Padded to two digits: 5 shows as T05, 120 as T120.
    std::snprintf(buf, sizeof buf, "T%02d ", number);
    std::string text = buf + FormatCoord(size) + " " + ToolTypeText(type) + " ";
    // Plating is left out for a pure mill tool.
    if (type != NC_TOOL_MILL)
        text += ToolUsageText(usage);
    return text;
}

std::string CNCTool::GetColorText() const
{
    std::string name = ColorTable().NameFromIndex(color);
    if (!name.empty())
        return name;
    // A color without a name is given as its index in hex, so 26 becomes 0x1a; Read accepts both
    // forms.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(color));
    return buf;
}

std::string CNCTool::GetPatternName() const { return pattern ? pattern->name : std::string(); }

// A pilotTool of -1 means there is none.
std::string CNCTool::GetPilotText() const { return pilotTool != -1 ? std::to_string(pilotTool) : "None"; }

bool CNCTool::IsPilotSet(const CNCToolTable* table) const
{
    // Without a table a stored number is enough; with one, the pilot tool must also be found
    // there.
    return pilotTool != -1 && (!table || table->FindTool(pilotTool) != nullptr);
}

// Not const because it fills the polygon cache on the first call for a pattern. The absolute value
// makes the sign of the polygon area irrelevant, and a list that could not be made counts as 0. A
// round tool of size 1000 gives about 785398.
double CNCTool::GetArea()
{
    if (pattern && pattern->graphic) {
        if (!patternPolys)
            patternPolys = pattern->graphic->MakePolyList(nullptr, true);
        return patternPolys ? std::fabs(patternPolys->Area()) : 0.0;
    }
    const double r = size / 2.0;
    return M_PI * r * r;
}

// A pattern goes in two steps: its graphic is found or added as a custom definition, named
// NCPatternTool7 for tool 7, then a shape that refers to it. A failed first step returns -1, so no
// shape is made without a definition.
int CNCTool::GetAperture(CApertureList& list) const
{
    if (!pattern || !pattern->graphic)
        return list.FindOrAddRound(size, true);
    const std::string name = "NCPatternTool" + std::to_string(number);
    const int def = list.FindOrAddCustomAp(*pattern->graphic, name, true);
    if (def < 0)
        return -1;
    return list.FindOrAddShape(ApShapeCustom, size, size, 0, def, true);
}

// Compares the tool's definition, rates exactly and patterns by graphic. Working state such as
// mappedNumber, hitCount, isNew and mark is ignored.
bool CNCTool::IsEqual(const CNCTool& o) const
{
    return number == o.number && type == o.type && usage == o.usage && size == o.size && plungeRate == o.plungeRate &&
        retractRate == o.retractRate && feedRate == o.feedRate && rpm == o.rpm && depthOffset == o.depthOffset &&
        maxHits == o.maxHits && linkTool == o.linkTool && color == o.color && maskSize == o.maskSize &&
        pilotTool == o.pilotTool && exportOrder == o.exportOrder && dwell == o.dwell && tType == o.tType &&
        finishedSize == o.finishedSize && tolPlus == o.tolPlus && tolMinus == o.tolMinus &&
        SamePatterns(pattern, o.pattern) && std::strcmp(legend, o.legend) == 0;
}

// Asks whether this tool can stand in for o, so the order matters: a Both tool matches a Mill one,
// but not the reverse. The tolerance is inclusive: with size 1000 and tolerance 5, 1005 matches
// and 1006 does not.
bool CNCTool::Matches(const CNCTool& o, int tolerance) const
{
    // Subtracted as long long, because the difference of two ints may not fit an int.
    if (std::llabs(static_cast<long long>(size) - o.size) > tolerance)
        return false;
    if (!SamePatterns(pattern, o.pattern))
        return false;
    switch (type) {
    case NC_TOOL_BOTH:
        // Plating does not matter for a milling tool, so usage is compared only when o can drill.
        if (o.type == NC_TOOL_MILL)
            return true;
        break;
    case NC_TOOL_DRILL:
        if (o.type != NC_TOOL_DRILL)
            return false;
        break;
    case NC_TOOL_MILL:
        return o.type == NC_TOOL_MILL;
    default:
        break;
    }
    return usage == NC_USAGE_BOTH || usage == o.usage;
}

// Returns the lowest code among the failures, or 18 when there are none, so a small code hides the
// larger ones. The errors count is added to, not reset; the caller sets it to 0.
int CNCTool::Validate(const CNCToolTable* table, int& errors) const
{
    int result = 18;
    auto fail = [&](int code) {
        result = std::min(result, code);
        ++errors;
    };
    if (number <= 0)
        fail(1);
    // A pattern tool is exempt, as its extent comes from the graphic.
    if (!isPatternTool && size < 1)
        fail(2);
    const bool metric = DesignMetric();
    // Limits are compared in whole display units, so a rate passes or fails by the number the user
    // sees: 99.6 counts as 100.
    const long long minRate = WholeUnits(kMinToolRate, metric);
    const struct {
        double rate, max;
        int code;
    } rates[] = {{plungeRate, kMaxPlungeRate, 6}, {feedRate, kMaxFeedRate, 8}, {retractRate, kMaxRetractRate, 7}};
    for (const auto& r : rates)
        if (std::fabs(r.rate) > kRateDefaultLimit) {
            const long long v = WholeUnits(r.rate, metric);
            if (v < minRate || v > WholeUnits(r.max, metric))
                fail(r.code);
        }
    if (rpm != 0 && rpm < 14000)
        fail(9);
    if (maxHits < 0)
        fail(11);
    if (linkTool != 0 && (!table || !table->FindTool(linkTool)))
        fail(12);
    if (GetEnvironment().IsSiebMeyerDialect()) {
        // The cast turns a negative dwell into a very large number, so one comparison rejects both
        // ends outside 0 to 9999.
        if (static_cast<unsigned>(dwell) > 9999)
            fail(16);
        if (tType < -1 || tType > 9)
            fail(17);
    }
    for (int i = 0; table && i < table->GetToolCount(); ++i) {
        const CNCTool* t = table->GetToolAt(i);
        // The tool itself is recognised by address. A copy checked against the table would collide
        // with its own original in number and export order.
        if (t == this)
            continue;
        if (t->number == number)
            fail(0);
        if (t->exportOrder == exportOrder)
            fail(13);
        if (linkTool != 0 && t->number == linkTool) {
            // The linked tool must have the same size and be able to do at least the same work: a
            // Mill links to Mill or Both, a Both only to Both. For a Drill the plating counts too,
            // so a Plated one may link to Plated or Both, not to NonPlated.
            bool compatible = t->size == size;
            if (compatible) {
                if (type == NC_TOOL_BOTH)
                    compatible = t->type == NC_TOOL_BOTH;
                else if (type == NC_TOOL_MILL)
                    compatible = t->type != NC_TOOL_DRILL;
                else if (type == NC_TOOL_DRILL) {
                    compatible = t->type != NC_TOOL_MILL;
                    if (compatible && usage == NC_USAGE_BOTH)
                        compatible = t->usage == NC_USAGE_BOTH;
                    else if (compatible && usage == NC_USAGE_PLATED)
                        compatible = t->usage != NC_USAGE_NONPLATED;
                    else if (compatible && usage == NC_USAGE_NONPLATED)
                        compatible = t->usage != NC_USAGE_PLATED;
                }
            }
            if (!compatible)
                fail(12);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// changes

void CNCTool::SetLegend(const char* text)
{
    // Clearing the whole array first leaves no remains of a longer legend. Two characters at most
    // are kept, so "ABC" becomes "AB", and null gives an empty legend.
    std::memset(legend, 0, sizeof legend);
    if (text)
        for (int i = 0; i < 2 && text[i]; ++i)
            legend[i] = text[i];
}

// The settings are taken over only on request, but type and usage are widened either way so that
// the tool covers the work of both. The number stays its own.
void CNCTool::MergeFrom(const CNCTool& o, bool copySettings)
{
    if (copySettings) {
        size = o.size;
        plungeRate = o.plungeRate;
        retractRate = o.retractRate;
        feedRate = o.feedRate;
        rpm = o.rpm;
        depthOffset = o.depthOffset;
        maxHits = o.maxHits;
        linkTool = o.linkTool;
        color = o.color;
        maskSize = o.maskSize;
        pilotTool = o.pilotTool;
        exportOrder = o.exportOrder;
        dwell = o.dwell;
        tType = o.tType;
        // A fresh copy, since both tools delete their pattern.
        SetPattern(o.pattern ? new CCustomAp(*o.pattern) : nullptr);
    }
    // Drill merged with Mill becomes Both.
    if (type != o.type)
        type = NC_TOOL_BOTH;
    // A Mill source has no say in plating: a Plated drill merged with a NonPlated mill stays
    // Plated, while with a NonPlated drill it becomes Both.
    if (o.type != NC_TOOL_MILL && usage != o.usage)
        usage = NC_USAGE_BOTH;
}

// Tells whether o asks for something this tool does not cover. A type of Both covers each type,
// and settings are looked at only when compareSettings is set.
bool CNCTool::ConflictsWith(const CNCTool& o, bool compareSettings) const
{
    if (type != o.type && type != NC_TOOL_BOTH)
        return true;
    // A Mill conflicts on a difference in usage. Other tools conflict only if o can drill and
    // their own usage is not Both, so Plated against NonPlated drills conflict, but a Both drill
    // accepts either.
    if (usage != o.usage && (type == NC_TOOL_MILL || (o.type != NC_TOOL_MILL && usage != NC_USAGE_BOTH)))
        return true;
    if (!compareSettings)
        return false;
    if ((pattern != nullptr) != (o.pattern != nullptr))
        return false;
    if (pattern && !SamePatterns(pattern, o.pattern))
        return false;
    return size != o.size || plungeRate != o.plungeRate || retractRate != o.retractRate || feedRate != o.feedRate ||
        rpm != o.rpm || depthOffset != o.depthOffset || maxHits != o.maxHits || linkTool != o.linkTool ||
        color != o.color || maskSize != o.maskSize || pilotTool != o.pilotTool || dwell != o.dwell ||
        tType != o.tType || exportOrder != o.exportOrder;
}

// The size goes along because a pattern tool's size follows from its graphic. Copying from a tool
// without a pattern removes the one held here.
void CNCTool::CopyPatternFrom(const CNCTool& o)
{
    size = o.size;
    isPatternTool = o.isPatternTool;
    patternLevel = o.patternLevel;
    SetPattern(o.pattern ? new CCustomAp(*o.pattern) : nullptr);
}

void CNCTool::MirrorPattern(int axis)
{
    if (!pattern || !pattern->graphic)
        return;
    // The suffixes pile up: "Slot" mirrored twice on axis 1 is "Slot_Horz_Horz". An axis other
    // than 1 gets "_Vert".
    pattern->name += axis == 1 ? "_Horz" : "_Vert";
    pattern->graphic->Mirror(axis);
    DropPolys();
    UpdateSizeFromPattern();
}

void CNCTool::RotatePattern(int angle)
{
    if (!pattern || !pattern->graphic)
        return;
    pattern->name += "_Rot" + std::to_string(angle);
    pattern->graphic->Rotate(angle);
    // The cached outline shows the old position and must go. The extents can change with the turn
    // as well, so the size is taken again.
    DropPolys();
    UpdateSizeFromPattern();
}

void CNCTool::ScalePattern(double sx, double sy)
{
    if (!pattern || !pattern->graphic || (sx == 1.0 && sy == 1.0))
        return;
    // Zero, negative and non-finite factors would destroy the graphic or flip it, so the pattern
    // is left untouched.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0)
        return;
    // The suffix names the axis that changed: factors 2 and 1 give "_ScaledX", 2 and 3 give
    // "_ScaledXY". Both being 1 has already returned above.
    pattern->name += sy == 1.0 ? "_ScaledX" : sx == 1.0 ? "_ScaledY" : "_ScaledXY";
    pattern->graphic->Scale(sx, sy);
    DropPolys();
    UpdateSizeFromPattern();
}

void CNCTool::UpdateSizeFromPattern()
{
    if (!pattern || !pattern->graphic)
        return;
    // Has to run before width and height are read. The larger one becomes the size, so a graphic
    // of 300 by 500 gives 500.
    pattern->graphic->UpdateSize();
    size = std::max(pattern->graphic->width, pattern->graphic->height);
}

// Brings the pattern up to date after tools in the table changed size or settings. Primitives
// whose code names a tool take its current size as diameter or width; those that name no tool, or
// one the table lacks, keep what they have.
void CNCTool::RefreshPattern(const CNCToolTable& table)
{
    if (!pattern || !pattern->graphic)
        return;
    for (tagADPRIM* p = pattern->graphic->Head(); p; p = p->next) {
        const unsigned code = p->Code();
        if (p->type == ADP_CIRCLE) {
            const int t = ToolOfCode(code, kPatternDrillHit);
            if (const CNCTool* tool = t >= 0 ? table.FindTool(t) : nullptr)
                static_cast<tagADCIRCLE*>(p)->diameter = tool->size;
        } else if (p->type == ADP_LINE) {
            // A line may be coded as drilled or as milled, so the second base is tried when the
            // first does not fit. Arcs below work alike.
            int t = ToolOfCode(code, kPatternDrilledLine);
            if (t < 0)
                t = ToolOfCode(code, kPatternMilled);
            if (const CNCTool* tool = t >= 0 ? table.FindTool(t) : nullptr)
                static_cast<tagADLINE*>(p)->width = tool->size;
        } else if (p->type == ADP_ARC) {
            int t = ToolOfCode(code, kPatternMilled);
            if (t < 0)
                t = ToolOfCode(code, kPatternDrilledArc);
            if (const CNCTool* tool = t >= 0 ? table.FindTool(t) : nullptr)
                static_cast<tagADARC*>(p)->width = tool->size;
        } else if (p->type == ADP_TOOL) {
            auto* ref = static_cast<tagADTOOL*>(p);
            if (const CNCTool* tool = table.FindTool(ref->number))
                FillToolReference(*tool, *ref);
        }
    }
    // New widths change both the outline and the extents, hence the order: geometry first, then
    // cache and size.
    DropPolys();
    UpdateSizeFromPattern();
}

// Expects the table to hold the old numbers in mappedNumber and the new ones in number. If tool 3
// has become 8, a code of base + 3 turns into base + 8. Numbers without a match are kept.
void CNCTool::RenumberPatternRefs(const CNCToolTable& table)
{
    if (!pattern || !pattern->graphic)
        return;
    auto mapped = [&](int t) {
        const CNCTool* tool = table.FindToolByMappedNumber(t);
        return tool ? tool->number : t;
    };
    for (tagADPRIM* p = pattern->graphic->Head(); p; p = p->next) {
        if (p->type == ADP_TOOL) {
            auto* ref = static_cast<tagADTOOL*>(p);
            // A reference stores the plain number, so the limit of 999 does not apply here.
            ref->number = mapped(ref->number);
            continue;
        }
        // A base of 0 marks an unused slot and is skipped below.
        unsigned bases[2] = {0, 0};
        if (p->type == ADP_CIRCLE)
            bases[0] = kPatternDrillHit;
        else if (p->type == ADP_LINE)
            bases[0] = kPatternDrilledLine, bases[1] = kPatternMilled;
        else if (p->type == ADP_ARC)
            bases[0] = kPatternMilled, bases[1] = kPatternDrilledArc;
        for (unsigned base : bases) {
            const int t = base ? ToolOfCode(p->Code(), base) : -1;
            if (t < 0)
                continue;
            const int n = mapped(t);
            // A number above 999 would run into the next range of codes, so the old code is kept.
            if (n >= 0 && n <= 999)
                p->SetCode(base + static_cast<unsigned>(n));
            // The code is rewritten once at most, so exchanging tools 3 and 4 cannot turn a
            // primitive back.
            break;
        }
    }
}

// Counts primitives, not lengths. Filter 1 counts only circles, 2 only lines and arcs, and other
// values all three. Tool numbers outside 0 to 999 cannot occur in a code and give 0.
int CNCTool::CountPatternHits(int t, int filter) const
{
    if (!pattern || !pattern->graphic || t < 0 || t > 999)
        return 0;
    const unsigned ut = static_cast<unsigned>(t);
    int n = 0;
    for (const tagADPRIM* p = pattern->graphic->Head(); p; p = p->next) {
        const unsigned code = p->Code();
        if (p->type == ADP_CIRCLE && code == kPatternDrillHit + ut && filter != 2)
            ++n;
        else if (p->type == ADP_LINE && code == kPatternMilled + ut && filter != 1)
            ++n;
        else if (p->type == ADP_ARC && (code == kPatternMilled + ut || code == kPatternDrilledArc + ut) && filter != 1)
            ++n;
    }
    return n;
}

void CNCTool::ResetFields(const CNCToolTable& table)
{
    // Each round resets the lowest failing field; codes without a reset end it.
    for (int guard = 0; guard < 32; ++guard) {
        // Validate only adds to the count, and each round needs a fresh check because it reports
        // one code at a time. With a bad plunge rate and an rpm of 9000, the first round clears
        // the rate, the second the rpm and the third ends with 18.
        int errors = 0;
        switch (Validate(&table, errors)) {
        case 6:
            // Zero means the default and passes the check, so the next round moves on to another
            // field.
            plungeRate = 0;
            break;
        case 7:
            retractRate = 0;
            break;
        case 8:
            feedRate = 0;
            break;
        case 9:
            rpm = 0;
            break;
        case 11:
            maxHits = 0;
            break;
        case 12:
            linkTool = 0;
            break;
        case 13:
            // Chosen through the table, since the order must differ from that of the other tools.
            // The round limit above ends the loop even if the conflict remains.
            exportOrder = table.FirstFreeExportOrder();
            break;
        case 16:
            dwell = 0;
            break;
        case 17:
            tType = -1;
            break;
        default:
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// text

bool CNCTool::Write(std::FILE* f) const
{
    if (!f)
        return false;
    // One line per tool, in the order Read expects: sizes, offsets and tolerances in hex, rates as
    // reals, the rest decimal. The 1 or 0 after the mask size tells Read whether pattern lines
    // follow.
    const std::string line = "\t\tT" + std::to_string(number) + " " + ToolTypeText(type) + " " + ToolUsageText(usage) +
        " " + NcHex(size) + " " + NcReal(plungeRate) + " " + NcReal(retractRate) + " " + NcReal(feedRate) + " " +
        std::to_string(rpm) + " " + NcHex(depthOffset) + " " + std::to_string(maxHits) + " " +
        std::to_string(linkTool) + " " + std::to_string(hitCount) + " " + NcHex(maskSize) + " " +
        (pattern ? "1" : "0") + " " + std::to_string(pilotTool) + " " + std::to_string(exportOrder) + " " +
        std::to_string(dwell) + " " + std::to_string(tType) + " \"" + GetColorText() + "\" \"" + legend + "\" " +
        NcHex(finishedSize) + " " + NcHex(tolPlus) + " " + NcHex(tolMinus) + "\r\n";
    if (std::fputs(line.c_str(), f) < 0)
        return false;
    if (!pattern)
        return true;
    std::string text;
    if (!pattern->Write(text, "\t\t\t"))
        return false;
    // Every byte of it: a text stream that stopped at a NUL would lose the rest of the table.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Takes one line for the tool and, if its flag says so, the pattern lines after it. Failure may
// come after fields were already changed, so a tool that returned false is not to be used.
bool CNCTool::Read(const std::function<bool(std::string&)>& nextLine)
{
    std::string raw;
    if (!nextLine(raw)) {
        AddLogLine("NC tool table: a tool line is missing.", LOG_ERROR);
        return false;
    }
    const std::string line = NcTrim(raw);
    CNcScanner scan(line);
    int n = 0;
    if (!scan.Literal("T") || !scan.Int(n)) {
        AddLogLine("NC tool table: \"" + line.substr(0, 80) + "\" is no tool line.", LOG_ERROR);
        return false;
    }
    number = mappedNumber = n;
    // Presets for a line that ends early: no pilot tool, an export order to be replaced by the
    // number below, and a finished size to be replaced by the size.
    pilotTool = exportOrder = tType = -1;
    dwell = 0;
    finishedSize = tolPlus = tolMinus = 0;
    std::string typeText, usageText, colorText, legendText;
    int patternFlag = 0;
    // Fields are read in order until one is missing; the rest keep their presets.
    [&] {
        // The chain stops at the first field that fails, so the order has to be exactly that of
        // Write and new fields belong at the end.
        if (!scan.Word(typeText) || !scan.Word(usageText) || !scan.Hex(size) || !scan.Real(plungeRate) ||
            !scan.Real(retractRate) || !scan.Real(feedRate) || !scan.Int(rpm) || !scan.Hex(depthOffset) ||
            !scan.Int(maxHits) || !scan.Int(linkTool) || !scan.Int(hitCount) || !scan.Hex(maskSize) ||
            !scan.Int(patternFlag) || !scan.Int(pilotTool) || !scan.Int(exportOrder) || !scan.Int(dwell) ||
            !scan.Int(tType) || !scan.Quoted(colorText) || !scan.Quoted(legendText) || !scan.Hex(finishedSize) ||
            !scan.Hex(tolPlus) || !scan.Hex(tolMinus))
            return;
    }();
    type = ParseToolType(typeText.c_str());
    usage = ParseToolUsage(usageText.c_str());
    // A missing color leaves the one the tool already has.
    if (!colorText.empty()) {
        if (colorText.size() > 2 && colorText[0] == '0' && (colorText[1] == 'x' || colorText[1] == 'X')) {
            // A colour of the table without a name (a palette slot's own copy) is written as its
            // RGB value: the table finds that colour again. Without a table, the number is taken
            // as the index it was written from.
            if (const std::optional<int> index = ColorTable().IndexFromName(colorText)) {
                color = *index;
            } else {
                CNcScanner hex(colorText);
                int c = 0;
                if (hex.Hex(c))
                    color = c;
            }
        } else {
            color = ColorIndexFromName(colorText);
        }
    }
    if (finishedSize == 0)
        finishedSize = size;
    SetLegend(legendText.c_str());
    if (exportOrder == -1)
        exportOrder = number;
    // Must return before another line is drawn, as the next one belongs to the following tool.
    if (patternFlag == 0)
        return true;
    std::string header;
    if (!nextLine(header)) {
        AddLogLine("NC tool table: the pattern of tool " + std::to_string(number) + " is missing.", LOG_ERROR);
        return false;
    }
    CNcScanner head(header);
    std::string name;
    int width = 0, height = 0;
    // A name ends at a NUL (nothing after it is a name); none at all is no pattern line.
    const bool named = head.Word(name);
    // Without a NUL, find gives npos and erase would throw; min turns that into the length, where
    // erase removes nothing.
    name.erase(std::min(name.find('\0'), name.size()));
    if (!named || name.empty() || !head.Hex(width) || !head.Hex(height)) {
        AddLogLine("NC tool table: the pattern line of tool " + std::to_string(number) + " is malformed.", LOG_ERROR);
        return false;
    }
    // Held by a unique_ptr so that a failed read below frees it.
    auto def = std::make_unique<CCustomAp>();
    def->name = name;
    CLineFeed feed(nextLine);
    CApertureList* list = GetDesignApertureList();
    // Stands in when there is no design aperture list, since the reader takes a list by reference.
    CApertureList scratch(false);
    if (!ReadCustomGraphic(feed, list ? *list : scratch, *def))
        return false;
    if (def->graphic) {
        // The extents stated in the header line replace those set while reading. The tool's size
        // remains the one from its own line.
        def->graphic->width = width;
        def->graphic->height = height;
    }
    // Ownership passes to the tool, and a previous pattern is freed.
    SetPattern(def.release());
    isPatternTool = true;
    return true;
}

// Fourteen comma-separated values, with type and usage as numbers and sizes in decimal, unlike the
// hex of Write. Pattern, legend and color are not part of the record.
std::string CNCTool::FormatMacroRecord() const
{
    return "0,@nctool=" + std::to_string(number) + "," + std::to_string(type) + "," + std::to_string(usage) + "," +
        std::to_string(size) + "," + NcReal(plungeRate) + "," + NcReal(retractRate) + "," + NcReal(feedRate) + "," +
        std::to_string(rpm) + "," + std::to_string(depthOffset) + "," + std::to_string(maxHits) + "," +
        std::to_string(linkTool) + "," + std::to_string(maskSize) + "," + std::to_string(pilotTool) + "," +
        std::to_string(exportOrder);
}

// Packs the settings into the numbered slots that the tagADTOOL constructor of CNCTool reads back,
// so a slot must be changed in both places. Finished size, tolerances and dwell are not carried.
void FillToolReference(const CNCTool& tool, tagADTOOL& ref)
{
    ref.number = tool.number;
    ref.use = tool.type;
    ref.plating = tool.usage;
    ref.size = tool.size;
    ref.reals[0] = tool.plungeRate;
    ref.reals[1] = tool.retractRate;
    ref.reals[2] = tool.feedRate;
    ref.ints[0] = tool.rpm;
    ref.ints[1] = tool.depthOffset;
    ref.ints[2] = tool.maxHits;
    ref.ints[3] = tool.linkTool;
    ref.ints[4] = tool.maskSize;
    ref.extra[0] = tool.pilotTool;
    ref.extra[1] = tool.exportOrder;
}
