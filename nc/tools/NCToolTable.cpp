/*
 * Manages a table of NC tools held as a list of owned objects that is searched linearly, so where
 * several tools would fit, the first in list order wins. New tools enter through Append, which
 * ties them to the table, and searches that find nothing often add a tool instead. A merge writes
 * its decisions into the mappedNumber of the incoming tools before it merges or copies them. Hit
 * counts are stored results of the last count over the layers, so code that deletes or retypes by
 * them needs a fresh count first. Export order and compensation are kept beside the tools and have
 * their own rebuild steps.
 */
#include "nc/tools/NCToolTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/ToolMapDialog.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/NcText.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// The serial behind the generated table names; see SetName.
CSessionCounter& TableCounter()
{
    static CSessionCounter counter(SessionTier::Domain, "nc.toolTableSerial", 1);
    return counter;
}

// -1 stands for not read yet. A reference is handed out so that NCToolSizeTolerance can store the
// setting on its first call.
int& SizeTolerance()
{
    static CSessionValue<int> v(SessionTier::Domain, "nc.toolSizeTolerance", -1);
    return *v;
}

// Filled on first use like the size tolerance, with -1 for not read yet.
int& PatternRangeStart()
{
    static CSessionValue<int> v(SessionTier::Domain, "nc.patternToolStart", -1);
    return *v;
}

// The colour of the tool's palette slot, moved off the background as the palette does.
int PaletteColor(int number) { return std::max(0, GetPaletteColor(number < 0 ? 0 : number % 32, false)); }

// True if either side is NC_TOOL_BOTH, so a drill tool fits a request for both and a tool for both
// fits a request for drills.
bool IsTypeOrBoth(int toolType, int type)
{
    return type == NC_TOOL_BOTH || toolType == NC_TOOL_BOTH || toolType == type;
}

}  // namespace

// Read from the settings once and then kept in the session value, so a later change of the setting
// is not seen while that value lives. A negative setting becomes 0, which leaves only exact sizes
// equal.
int NCToolSizeTolerance()
{
    int& t = SizeTolerance();
    if (t < 0) {
        // 0.00001 inch in database units, rounded.
        const int v = AppSettings().GetInt("Settings", "NCToolSizeTol", 25);
        t = v < 0 ? 0 : v;
    }
    return t;
}

// A setting outside 1 to 949 falls back to 100. As pattern tools are numbered up to 999, the
// highest start still leaves 51 numbers for them.
int FirstPatternToolNumber()
{
    int& n = PatternRangeStart();
    if (n < 0) {
        const int v = AppSettings().GetInt("Drill", "SRMinTool", 100);
        n = (v < 1 || v > 949) ? 100 : v;
    }
    return n;
}

// Indexes 0 to 25 give A to Z and 26 to 99 give two letters: 26 is AA, 27 is AB, 52 is BA and 99
// is CV (k = 73, 73 / 26 = 2, 73 % 26 = 21). Any other index gives an empty string.
std::string LegendCode(int index)
{
    if (index < 0 || index >= 100)
        return std::string();
    if (index < 26)
        return std::string(1, static_cast<char>('A' + index));
    const int k = index - 26;
    return std::string{static_cast<char>('A' + k / 26), static_cast<char>('A' + k % 26)};
}

// ---------------------------------------------------------------------------------------
// life cycle

CNCToolTable::CNCToolTable(const char* name, int type) : m_type(type)
{
    // -1 marks an entry without a value of its own, for which FormatCompensationValue shows the
    // tool's radius.
    std::fill(std::begin(m_compensation), std::end(m_compensation), -1);
    SetName(name);
}

// The tools are copied one by one so that each copy has this table as its owner. The last merge
// partner and the set of tools that could not be mirrored are not taken over.
CNCToolTable::CNCToolTable(const CNCToolTable& o)
    : defaultPlunge(o.defaultPlunge), defaultRetract(o.defaultRetract), defaultFeed(o.defaultFeed),
      defaultRpm(o.defaultRpm), defaultDepthOffset(o.defaultDepthOffset), defaultMaxHits(o.defaultMaxHits),
      m_name(o.m_name), m_type(o.m_type), m_changed(o.m_changed), m_copySettings(o.m_copySettings),
      m_defaultTool(o.m_defaultTool), m_compensationInUse(o.m_compensationInUse)
{
    std::copy(std::begin(o.m_compensation), std::end(o.m_compensation), std::begin(m_compensation));
    for (const auto& t : o.m_tools)
        AddCopy(*t);
}

CNCToolTable::~CNCToolTable() = default;

std::unique_ptr<INcToolTable> CNCToolTable::Clone() const { return std::make_unique<CNCToolTable>(*this); }

// Destroys the present tools, so pointers to them are dead afterwards. Unlike the copy constructor
// it marks the table as changed instead of taking over the flag of the source.
void CNCToolTable::Assign(const CNCToolTable& src)
{
    // Without this test, clearing the list below would empty the source before it is copied.
    if (&src == this)
        return;
    m_name = src.m_name;
    m_type = src.m_type;
    m_copySettings = src.m_copySettings;
    m_compensationInUse = src.m_compensationInUse;
    defaultPlunge = src.defaultPlunge;
    defaultRetract = src.defaultRetract;
    defaultFeed = src.defaultFeed;
    defaultRpm = src.defaultRpm;
    defaultDepthOffset = src.defaultDepthOffset;
    defaultMaxHits = src.defaultMaxHits;
    m_tools.clear();
    for (const auto& t : src.m_tools)
        AddCopy(*t);
    std::copy(std::begin(src.m_compensation), std::end(src.m_compensation), std::begin(m_compensation));
    m_changed = true;
}

// The changed and copy-settings flags take no part. The comparison of the tools, the costly part,
// comes after the plain fields.
bool CNCToolTable::IsEqual(const CNCToolTable& o) const
{
    return m_type == o.m_type && defaultPlunge == o.defaultPlunge && defaultRetract == o.defaultRetract &&
        defaultFeed == o.defaultFeed && defaultRpm == o.defaultRpm && defaultDepthOffset == o.defaultDepthOffset &&
        defaultMaxHits == o.defaultMaxHits && m_compensationInUse == o.m_compensationInUse && m_name == o.m_name &&
        SameTools(o) && std::equal(std::begin(m_compensation), std::end(m_compensation), std::begin(o.m_compensation));
}

// The order of the tools does not matter. The search runs one way only, so without the test of the
// counts a table would equal a larger one that holds all its tools.
bool CNCToolTable::SameTools(const CNCToolTable& o) const
{
    if (m_tools.size() != o.m_tools.size())
        return false;
    // A table can hold one number twice (the tool dialog reports it): any tool of that number may match.
    for (const auto& t : m_tools) {
        const bool matched = std::any_of(o.m_tools.begin(), o.m_tools.end(), [&](const auto& other) {
            return other->number == t->number && t->IsEqual(*other);
        });
        if (!matched)
            return false;
    }
    return true;
}

// Back to an empty table for both types with compensation off. The tools are destroyed, and
// pointers to them with them.
void CNCToolTable::Clear()
{
    m_name.clear();
    // A null name makes SetName generate a new one, so a cleared table is not left without a name.
    SetName(nullptr);
    m_type = NC_TOOL_BOTH;
    m_changed = m_copySettings = false;
    defaultPlunge = defaultRetract = defaultFeed = 0;
    defaultRpm = defaultDepthOffset = defaultMaxHits = 0;
    m_tools.clear();
    ClearCompensation();
}

// A null or empty name is replaced by "NCToolTable" and the next serial, so that unnamed tables
// can be told apart.
void CNCToolTable::SetName(const char* name)
{
    if (name && *name)
        m_name = name;
    else
        m_name = "NCToolTable" + std::to_string(TableCounter().Next());
}

// ---------------------------------------------------------------------------------------
// what the layer table asks

int CNCToolTable::GetMaxToolNumber() const
{
    // Starting at 0 makes an empty table answer 0, and negative tool numbers are not reported.
    // GetMaxNumberOrNone tells the empty table apart.
    int n = 0;
    for (const auto& t : m_tools)
        n = std::max(n, t->number);
    return n;
}

std::vector<int> CNCToolTable::ToolNumbers() const
{
    std::vector<int> v;
    for (const auto& t : m_tools)
        v.push_back(t->number);
    return v;
}

// A lookup that changes the table: an unknown number gets a new tool with the table's defaults, so
// the result is not null. Use FindTool to ask without adding.
CNCTool* CNCToolTable::GetTool(int number)
{
    if (CNCTool* t = FindTool(number))
        return t;
    return AddDefaultTool(number);
}

// -1 means that there is no such tool.
int CNCToolTable::ToolSize(int number) const
{
    const CNCTool* t = FindTool(number);
    return t ? t->size : -1;
}

int CNCToolTable::ToolUsage(int number) const
{
    const CNCTool* t = FindTool(number);
    return t ? t->usage : -1;
}

// Also forgets the last merge partner, so MapToolsFrom will map the same incoming table again.
void CNCToolTable::ResetMappedNumbers()
{
    for (auto& t : m_tools)
        t->mappedNumber = t->number;
    m_lastMapped = nullptr;
}

namespace {

// Equal for a merge's mapping: sizes within the tolerance and the same pattern.
bool MergeEqual(const CNCTool& a, const CNCTool& b)
{
    // Subtracted in 64 bits, as the difference of two extreme sizes would not fit an int.
    if (std::llabs(static_cast<long long>(a.size) - b.size) > NCToolSizeTolerance())
        return false;
    if (a.isPatternTool != b.isPatternTool)
        return false;
    // Patterns are compared by name, not by their graphics.
    return !a.isPatternTool || a.GetPatternName() == b.GetPatternName();
}

}  // namespace

// Finds for each incoming tool the number it gets here and leaves it in that tool's mappedNumber.
// If some tool has no equal, the user maps the tools in the dialog or the numbers are given out by
// size; then each tool is merged into the one of its mapped number or added under it.
void CNCToolTable::MapToolsFrom(CNCToolTable& incoming, CLayerTable* design)
{
    // A second call in a row with the same table object returns at once and keeps the mapping of
    // the first, so nothing is asked or merged twice. ResetMappedNumbers lifts this.
    if (&incoming == m_lastMapped || &incoming == this)
        return;
    m_lastMapped = &incoming;
    for (auto& t : m_tools)
        t->mappedNumber = t->number;
    bool all = true;
    for (int i = 0; i < incoming.GetToolCount(); ++i) {
        CNCTool* in = incoming.GetToolAt(i);
        in->mappedNumber = in->number;
        // The first tool within the tolerance is taken, even if a later one is closer in size.
        const CNCTool* equal = nullptr;
        for (const auto& t : m_tools)
            if (MergeEqual(*in, *t)) {
                equal = t.get();
                break;
            }
        if (equal)
            in->mappedNumber = equal->number;
        else
            all = false;
    }
    // With an equal for every incoming tool the mapped numbers are all that is needed: no dialog,
    // no merged settings, and this table is not marked as changed.
    if (all)
        return;

    for (auto& t : m_tools)
        t->mappedNumber = t->number;
    bool mapped = false;
    // The dialog is asked again after each refusal, but not for ever: a run without a user
    // (or one who keeps refusing) gets the equal tools and free numbers instead.
    for (int ask = 0; ask < kMaxMapAsks && !mapped; ++ask) {
        mapped = ToolMapDialog().MapTools(this, &incoming);
        if (!mapped)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "NC Tools must be mapped!");
        // With a macro running the first refusal is final, and the numbers are given out below.
        if (!mapped && GetDesignEnv().MacroRunning)
            break;
    }
    if (!mapped) {
        // Starts above the highest number of both tables, so a number given out here is used in
        // neither. With maxima 5 and 8 the first one is 9.
        int next = std::max(GetMaxToolNumber(), incoming.GetMaxToolNumber());
        for (int i = 0; i < incoming.GetToolCount(); ++i) {
            CNCTool* in = incoming.GetToolAt(i);
            const CNCTool* equal = nullptr;
            for (const auto& t : m_tools)
                if (MergeEqual(*in, *t)) {
                    equal = t.get();
                    break;
                }
            // Three cases: an equal tool gives its number; a number taken here by a different tool
            // is replaced by a new one; a number that is free here is kept.
            if (equal)
                in->mappedNumber = equal->number;
            else if (FindTool(in->number))
                in->mappedNumber = ++next;
            else
                in->mappedNumber = in->number;
        }
        AddLogLine("NC tools of table \"" + incoming.GetName() + "\" mapped onto \"" + m_name +
                       "\" by size; new tools were added.",
                   LOG_WARNING);
    }
    // Tools are looked up afresh on each round. If two incoming tools have the same mapped number,
    // the first may be added and the second is then merged into it.
    for (int i = 0; i < incoming.GetToolCount(); ++i) {
        const CNCTool* in = incoming.GetToolAt(i);
        if (CNCTool* mine = FindTool(in->mappedNumber)) {
            mine->MergeFrom(*in, incoming.GetCopySettings());
        } else if (CNCTool* added = AddCopyAs(in->mappedNumber, *in)) {
            // The flag lets DeleteNewUnusedTools drop the tool again if nothing uses it. The
            // copied count belonged to the other table, so it starts at 0.
            added->isNew = true;
            added->hitCount = 0;
        }
    }
    m_changed = true;
    // Filter 0 counts drills and mills alike. Without a design the counts stay as they are.
    if (design)
        CountToolHits(*design, 0);
}

// Pairs of present and mapped number, only for the tools where the two differ.
std::vector<std::pair<int, int>> CNCToolTable::RenumberedTools() const
{
    std::vector<std::pair<int, int>> v;
    for (const auto& t : m_tools)
        if (t->mappedNumber != t->number)
            v.emplace_back(t->number, t->mappedNumber);
    return v;
}

void CNCToolTable::ClearHitCounts()
{
    for (auto& t : m_tools)
        t->hitCount = 0;
}

// Goes through GetTool, so a hit on an unknown number adds a default tool. Counting can therefore
// make the table longer.
void CNCToolTable::AddHit(int number)
{
    if (CNCTool* t = GetTool(number))
        ++t->hitCount;
}

// The cast is there because Self is not const; the other table is only read. If Self gives null,
// nothing is copied.
void CNCToolTable::CopyCompensationFrom(const INcToolTable& other)
{
    if (const CNCToolTable* o = const_cast<INcToolTable&>(other).Self())
        CopyCompensation(*o);
}

// Tools are matched by number alone, whatever their sizes, and no mapped number is set.
// MapToolsFrom is the merge that compares sizes and patterns.
void CNCToolTable::MergeToolsFrom(const INcToolTable& other)
{
    const CNCToolTable* o = const_cast<INcToolTable&>(other).Self();
    if (!o || o == this)
        return;
    for (const auto& t : o->m_tools) {
        if (CNCTool* mine = FindTool(t->number)) {
            mine->MergeFrom(*t, o->m_copySettings);
        } else {
            CNCTool* added = AddCopy(*t);
            // Marked as new like the tools MapToolsFrom adds, but the count that came with the
            // copy is kept.
            added->isNew = true;
        }
    }
}

// ---------------------------------------------------------------------------------------
// lookup

CNCTool* CNCToolTable::FindTool(int number) const
{
    // If a number occurs twice, the tool that comes first in the list is found.
    for (const auto& t : m_tools)
        if (t->number == number)
            return t.get();
    return nullptr;
}

// A null or empty legend finds nothing, so tools without a legend are not taken for one another.
// Upper and lower case differ.
CNCTool* CNCToolTable::FindToolByLegend(const char* legend) const
{
    if (!legend || !*legend)
        return nullptr;
    for (const auto& t : m_tools)
        if (std::strcmp(t->legend, legend) == 0)
            return t.get();
    return nullptr;
}

CNCTool* CNCToolTable::FindToolByPatternName(const char* name) const
{
    for (const auto& t : m_tools)
        if (t->pattern && name && t->pattern->name == name)
            return t.get();
    return nullptr;
}

// The size must be exact; GetToolForSize is the search that allows the tolerance.
CNCTool* CNCToolTable::FindToolBySize(int size) const
{
    for (const auto& t : m_tools)
        if (t->size == size)
            return t.get();
    return nullptr;
}

// With mapped numbers that hold the old numbers, as in CompactToolNumbers, this leads from an old
// number to the tool that had it.
CNCTool* CNCToolTable::FindToolByMappedNumber(int value) const
{
    for (const auto& t : m_tools)
        if (t->mappedNumber == value)
            return t.get();
    return nullptr;
}

// Compares the graphics themselves, not the pattern names, which is how GetMirroredTool finds a
// mirrored pattern under any name.
CNCTool* CNCToolTable::FindPatternTool(const CGraphic& graphic) const
{
    for (const auto& t : m_tools)
        if (t->pattern && t->pattern->graphic && *t->pattern->graphic == graphic)
            return t.get();
    return nullptr;
}

// The predicate gets the candidate first and the given tool second. The given tool is a candidate
// too unless it is passed as excluded; a null tool finds nothing.
CNCTool* CNCToolTable::FindFirstOther(const CNCTool* tool, const CNCTool* excluded,
                                      const std::function<bool(const CNCTool&, const CNCTool&)>& predicate) const
{
    for (const auto& t : m_tools)
        if (t.get() != excluded && tool && predicate(*t, *tool))
            return t.get();
    return nullptr;
}

// Only the size decides whether a tool fits; type and usage count just for a tool that has to be
// added. With a tolerance of 25, asking for 1020 returns a tool of size 1000 if it comes first,
// even with a 1020 later in the list.
CNCTool* CNCToolTable::GetToolForSize(int size, int type, int usage)
{
    const long long tol = NCToolSizeTolerance();
    for (const auto& t : m_tools)
        if (std::llabs(static_cast<long long>(t->size) - size) <= tol)
            return t.get();
    return AddSimpleTool(GetFreeToolNumber(false), type, size, usage, 0);
}

// Size and both tool tolerances must agree within the size tolerance, and type and usage must be
// the same or both. A request for NC_TOOL_BOTH is not met by a pure drill tool, so it can add a
// second tool of the same size.
CNCTool* CNCToolTable::FindOrAddTool(int size, int tolerance, int type, int usage)
{
    const long long tol = NCToolSizeTolerance();
    for (const auto& t : m_tools)
        if (std::llabs(static_cast<long long>(t->size) - size) <= tol &&
            std::llabs(static_cast<long long>(t->tolPlus) - tolerance) <= tol &&
            std::llabs(static_cast<long long>(t->tolMinus) - tolerance) <= tol &&
            (t->type == NC_TOOL_BOTH || t->type == type) && (t->usage == NC_USAGE_BOTH || t->usage == usage))
            return t.get();
    CNCTool* t = AddDefaultTool(GetFreeToolNumber(false));
    t->size = t->finishedSize = size;
    t->type = type;
    t->usage = usage;
    t->tolPlus = t->tolMinus = tolerance;
    return t;
}

// Looks for the exact size among tools that can drill. Null is possible only with add false.
CNCTool* CNCToolTable::FindDrillToolOfSize(int size, int usage, bool add)
{
    for (const auto& t : m_tools)
        if (t->size == size && (t->type == NC_TOOL_DRILL || t->type == NC_TOOL_BOTH) &&
            (t->usage == NC_USAGE_BOTH || t->usage == usage))
            return t.get();
    return add ? AddSimpleTool(GetFreeToolNumber(false), NC_TOOL_DRILL, size, usage, 0) : nullptr;
}

// A copy gets a number from the pattern range if the tool has a pattern. Null means that this
// range is full; plain tools do not run out of numbers.
CNCTool* CNCToolTable::FindOrAddMatchingTool(const CNCTool& tool)
{
    const int tol = NCToolSizeTolerance();
    for (const auto& t : m_tools)
        if (t->Matches(tool, tol))
            return t.get();
    const int number = GetFreeToolNumber(tool.pattern != nullptr);
    return number < 0 ? nullptr : AddCopyAs(number, tool);
}

// An exact size wins, then the largest smaller tool, and a larger one only if there is no smaller.
// With sizes 10, 20 and 40, asking for 38 gives 20 and asking for 5 gives 10. Null comes back only
// for an empty table.
CNCTool* CNCToolTable::FindNearestSize(int size) const
{
    CNCTool* below = nullptr;
    CNCTool* above = nullptr;
    for (const auto& t : m_tools) {
        if (t->size == size)
            return t.get();
        if (t->size < size && (!below || t->size > below->size))
            below = t.get();
        if (t->size > size && (!above || t->size < above->size))
            above = t.get();
    }
    return below ? below : above;
}

// The size must be exact. A tool found with another type is widened to both, so its earlier use
// stays valid.
int CNCToolTable::FindOrAddToolOfSize(int size, int type)
{
    for (const auto& t : m_tools)
        if (t->size == size) {
            if (t->type != NC_TOOL_BOTH && t->type != type)
                t->type = NC_TOOL_BOTH;
            return t->number;
        }
    CNCTool* t = AddSimpleTool(GetFreeToolNumber(false), type, size, NC_USAGE_BOTH, 0);
    return t->number;
}

// A tool that already has the number keeps its size: the size given here counts only for a new
// tool. Its type may be widened to both.
void CNCToolTable::EnsureTool(int number, int size, int type)
{
    if (CNCTool* t = FindTool(number)) {
        if (t->type != NC_TOOL_BOTH && t->type != type)
            t->type = NC_TOOL_BOTH;
        return;
    }
    AddSimpleTool(number, type, size, NC_USAGE_BOTH, 0);
}

// ---------------------------------------------------------------------------------------
// numbers and counts

int CNCToolTable::GetFreeToolNumber(bool patternRange) const
{
    if (patternRange)
        return GetFreePatternToolNumber();
    // Gaps are filled first: with 1, 2 and 4 in use the answer is 3. The loop ends because a list
    // of n tools cannot hold all numbers from 1 to n + 1.
    for (int n = 1;; ++n)
        if (!FindTool(n))
            return n;
}

// Searches from the configured start up to 999 and returns -1 when all are taken. Callers must
// test for this before they make a tool.
int CNCToolTable::GetFreePatternToolNumber() const
{
    for (int n = FirstPatternToolNumber(); n <= 999; ++n)
        if (!FindTool(n))
            return n;
    return -1;
}

int CNCToolTable::GetMaxNumberOrNone() const { return m_tools.empty() ? -1 : GetMaxToolNumber(); }

int CNCToolTable::GetMaxMappedNumber() const
{
    int n = 0;
    for (const auto& t : m_tools)
        n = std::max(n, t->mappedNumber);
    return n;
}

// The next number above this is used neither as a number nor as a mapped number.
int CNCToolTable::GetMaxNumberOrMapped() const { return std::max(GetMaxToolNumber(), GetMaxMappedNumber()); }

int CNCToolTable::GetMappedNumber(int number) const
{
    const CNCTool* t = FindTool(number);
    return t ? t->mappedNumber : -1;
}

// The reverse of GetMappedNumber: takes a mapped number and gives the number of the tool that
// carries it. A value no tool carries comes back unchanged.
int CNCToolTable::MapNumber(int value) const
{
    const CNCTool* t = FindToolByMappedNumber(value);
    return t ? t->number : value;
}

// For NC_TOOL_BOTH the total is returned and withPatterns is not looked at. For drills or mills,
// tools for both are counted as well.
int CNCToolTable::CountTools(int type, bool withPatterns) const
{
    if (type == NC_TOOL_BOTH)
        return GetToolCount();
    int n = 0;
    for (const auto& t : m_tools)
        if ((t->type == NC_TOOL_BOTH || t->type == type) && (withPatterns || !t->isPatternTool))
            ++n;
    return n;
}

int CNCToolTable::CountUsedTools() const
{
    return static_cast<int>(
        std::count_if(m_tools.begin(), m_tools.end(), [](const auto& t) { return t->hitCount > 0; }));
}

// Summed in 64 bits and cut off at INT_MAX, so a huge design does not give a negative total.
int CNCToolTable::TotalHits() const
{
    long long n = 0;
    for (const auto& t : m_tools)
        n += t->hitCount;
    return static_cast<int>(std::min<long long>(n, INT_MAX));
}

bool CNCToolTable::ContainsPatternTools() const
{
    return std::any_of(m_tools.begin(), m_tools.end(), [](const auto& t) { return t->isPatternTool; });
}

bool CNCToolTable::HasUnusedTools() const
{
    return std::any_of(m_tools.begin(), m_tools.end(), [](const auto& t) { return t->hitCount <= 0; });
}

// Equivalent drills have exactly the same size. A mill tool is equivalent only to itself, two
// unknown numbers are equivalent, and a known and an unknown one are not.
bool CNCToolTable::AreToolsEquivalent(int a, int b) const
{
    if (a == b)
        return true;
    const CNCTool* ta = FindTool(a);
    const CNCTool* tb = FindTool(b);
    if (!ta && !tb)
        return true;
    return ta && tb && ta->size == tb->size && ta->type != NC_TOOL_MILL && tb->type != NC_TOOL_MILL;
}

// On entry current is a tool number, on return the position of that tool in the list. With "All
// Tools" in front and tools 3, 5 and 7, a current of 5 becomes 2. If the tool is not listed it
// becomes 0, the first entry.
std::vector<std::string> CNCToolTable::BuildToolNameList(bool withAll, int type, bool withPatterns, int& current) const
{
    std::vector<std::string> names;
    int position = 0;
    if (withAll)
        names.emplace_back("All Tools");
    for (const auto& t : m_tools) {
        if (!IsTypeOrBoth(t->type, type) && type != NC_TOOL_BOTH)
            continue;
        if (t->isPatternTool && !withPatterns)
            continue;
        if (t->number == current)
            position = static_cast<int>(names.size());
        names.push_back(t->GetListText());
    }
    current = position;
    return names;
}

// ---------------------------------------------------------------------------------------
// adding

CNCTool* CNCToolTable::Append(std::unique_ptr<CNCTool> tool)
{
    // The owner is set here for new tools and copies alike. The list holds pointers, so tool
    // pointers stay valid while it grows and end only when the tool is removed.
    tool->owner = this;
    m_tools.push_back(std::move(tool));
    return m_tools.back().get();
}

// Takes type and rates from the table. The number is not tested, so a caller who must not have it
// twice looks it up first.
CNCTool* CNCToolTable::AddDefaultTool(int number)
{
    const std::string legend = NextFreeLegend();
    return Append(std::make_unique<CNCTool>(number, m_type, NC_USAGE_BOTH, kNewToolSize, defaultPlunge, defaultRetract,
                                            defaultFeed, defaultRpm, defaultDepthOffset, defaultMaxHits, 0,
                                            PaletteColor(number), -1, legend.c_str(), kNewToolSize, kNewToolSize, 0,
                                            0));
}

// The rates start at 0 here, not at the table's defaults. A mark above 0 is stored and leaves the
// legend empty; otherwise the mark is -1 and the tool gets the next free legend.
CNCTool* CNCToolTable::AddSimpleTool(int number, int type, int size, int usage, int mark)
{
    const std::string legend = mark > 0 ? std::string() : NextFreeLegend();
    return Append(std::make_unique<CNCTool>(number, type, usage, size, 0, 0, 0, 0, 0, 0, 0, PaletteColor(number),
                                            mark > 0 ? mark : -1, legend.c_str(), size, size, 0, 0));
}

// A null or empty legend leaves the free one that AddDefaultTool has picked.
CNCTool* CNCToolTable::AddNamedTool(int number, int size, const char* legend)
{
    CNCTool* t = AddDefaultTool(number);
    t->size = t->maskSize = t->finishedSize = size;
    if (legend && *legend)
        t->SetLegend(legend);
    return t;
}

// The size comes in inches and is converted to database units. Plated or not matters only in a
// drill table; in others the tool is for both usages. A D-code other than 0 is stored as the mark
// and leaves the legend empty.
CNCTool* CNCToolTable::AddListedTool(int number, double sizeInches, bool nonPlated, int dcode, const char* colorName)
{
    const int size = ToDbUnits(sizeInches, false, kUnitInch);
    int usage = NC_USAGE_BOTH;
    if (m_type == NC_TOOL_DRILL)
        usage = nonPlated ? NC_USAGE_NONPLATED : NC_USAGE_PLATED;
    const int color = (colorName && *colorName) ? ColorIndexFromName(colorName) : 16777215;
    const std::string legend = dcode != 0 ? std::string() : NextFreeLegend();
    return Append(std::make_unique<CNCTool>(number, m_type, usage, size, defaultPlunge, defaultRetract, defaultFeed,
                                            defaultRpm, defaultDepthOffset, defaultMaxHits, 0, color,
                                            dcode != 0 ? dcode : -1, legend.c_str(), size, size, 0, 0));
}

// The tool is for both types whatever the type of the table. Its feed is 0, and the other rates
// come from the caller, not from the defaults.
CNCTool* CNCToolTable::AddImportedTool(int number, int size, double plunge, double retract, int rpm, int maxHits,
                                       int depthOffset)
{
    const std::string legend = NextFreeLegend();
    return Append(std::make_unique<CNCTool>(number, NC_TOOL_BOTH, NC_USAGE_BOTH, size, plunge, retract, 0, rpm,
                                            depthOffset, maxHits, 0, PaletteColor(number), -1, legend.c_str(), size,
                                            size, 0, 0));
}

// The mapped number is set after construction, so a tool can be made with a mapping already in
// place. Only the depth offset comes from the table's defaults.
CNCTool* CNCToolTable::AddToolWithRates(int number, int mapped, int type, int size, double plunge, double retract,
                                        double feed, int rpm, int maxHits, int linkTool, int color)
{
    const std::string legend = NextFreeLegend();
    CNCTool* t = Append(std::make_unique<CNCTool>(number, type, NC_USAGE_BOTH, size, plunge, retract, feed, rpm,
                                                  defaultDepthOffset, maxHits, linkTool, color, -1, legend.c_str(),
                                                  size, size, 0, 0));
    t->mappedNumber = mapped;
    return t;
}

// The number comes from the pattern range; null means that the range is full.
CNCTool* CNCToolTable::AddToolForAperture(int size, int dcode)
{
    const int number = GetFreePatternToolNumber();
    if (number < 0)
        return nullptr;
    return Append(std::make_unique<CNCTool>(number, size, dcode, PaletteColor(number)));
}

CNCTool* CNCToolTable::AddToolFromReference(const tagADTOOL& ref)
{
    const std::string legend = NextFreeLegend();
    return Append(std::make_unique<CNCTool>(ref, PaletteColor(ref.number), legend.c_str()));
}

CNCTool* CNCToolTable::AddCopy(const CNCTool& tool) { return Append(std::make_unique<CNCTool>(tool)); }

// A pattern can refer to tools by number. Those missing here are added from the reference so that
// each number in the graphic leads to a tool; one already present is used as it is. The new number
// is set first, so the search sees the copy under it.
CNCTool* CNCToolTable::AddCopyAs(int number, const CNCTool& tool)
{
    CNCTool* t = AddCopy(tool);
    t->number = number;
    if (t->pattern && t->pattern->graphic)
        for (const tagADPRIM* p = t->pattern->graphic->Head(); p; p = p->next)
            if (p->type == ADP_TOOL && !FindTool(static_cast<const tagADTOOL*>(p)->number))
                AddToolFromReference(*static_cast<const tagADTOOL*>(p));
    return t;
}

// The number is fetched before anything is added, so a full pattern range gives null and leaves
// the table unchanged.
CNCTool* CNCToolTable::AddScaledCopy(const CNCTool& tool, double sx, double sy)
{
    const int number = GetFreeToolNumber(tool.pattern != nullptr);
    if (number < 0)
        return nullptr;
    CNCTool* t = AddCopyAs(number, tool);
    t->ScalePattern(sx, sy);
    return t;
}

CNCTool* CNCToolTable::AddRotatedCopy(const CNCTool& tool, int angle)
{
    const int number = GetFreeToolNumber(tool.pattern != nullptr);
    if (number < 0)
        return nullptr;
    CNCTool* t = AddCopyAs(number, tool);
    t->RotatePattern(angle);
    return t;
}

CNCTool* CNCToolTable::AddMirroredCopy(const CNCTool& tool, int axis)
{
    const int number = GetFreeToolNumber(tool.pattern != nullptr);
    if (number < 0)
        return nullptr;
    CNCTool* t = AddCopyAs(number, tool);
    t->MirrorPattern(axis);
    return t;
}

// Returns the number to use for a mirrored item. A tool without a pattern graphic keeps its own,
// and a mirrored pattern that is already in the table is used again, so repeated calls need not
// add further tools.
int CNCToolTable::GetMirroredTool(int tool, int axis)
{
    const CNCTool* t = FindTool(tool);
    if (!t || !t->pattern || !t->pattern->graphic)
        return tool;
    CGraphic mirrored(*t->pattern->graphic);
    mirrored.Mirror(axis);
    if (const CNCTool* found = FindPatternTool(mirrored))
        return found->number;
    if (const CNCTool* added = AddMirroredCopy(*t, axis))
        return added->number;
    // The set remembers the tool numbers already reported, so the warning appears once per tool
    // and not for each drill.
    if (m_unmirrorable.insert(tool).second)
        AddLogLine("No free tool number for tool " + std::to_string(tool) + " mirrored: its drills keep tool " +
                       std::to_string(tool) + ".",
                   LOG_WARNING);
    return tool;
}

// Codes of removed tools are given out again. With all 100 in use the legend is empty, so further
// tools have none.
std::string CNCToolTable::NextFreeLegend() const
{
    for (int i = 0; i < 100; ++i) {
        const std::string code = LegendCode(i);
        if (!FindToolByLegend(code.c_str()))
            return code;
    }
    return std::string();
}

void CNCToolTable::AssignDefaultLegends()
{
    // Numbers below 1 take the code of their distance below 1 the same way round.
    for (auto& t : m_tools) {
        // The double remainder keeps the index in 0 to 99 for numbers below 1 as well: tool 1
        // gives 0 (A), tool 27 gives 26 (AA), tool 101 gives A again, and tool 0 gives 99 (CV).
        const int k = ((t->number - 1) % 100 + 100) % 100;
        t->SetLegend(LegendCode(k).c_str());
    }
}

// ---------------------------------------------------------------------------------------
// removing

std::unique_ptr<CNCTool> CNCToolTable::RemoveTool(CNCTool* tool)
{
    // Ownership passes to the caller and the tool loses its owner. A pointer that is not in this
    // table gives null and changes nothing.
    auto it = std::find_if(m_tools.begin(), m_tools.end(), [tool](const auto& t) { return t.get() == tool; });
    if (it == m_tools.end())
        return nullptr;
    std::unique_ptr<CNCTool> owned = std::move(*it);
    m_tools.erase(it);
    owned->owner = nullptr;
    return owned;
}

// The returned owner is dropped at once, which destroys the tool.
void CNCToolTable::DeleteTool(CNCTool* tool) { RemoveTool(tool); }

// Goes by the stored counts, so CountToolHits has to run first; after ClearHitCounts this would
// remove all tools.
void CNCToolTable::DeleteToolsWithoutHits()
{
    std::erase_if(m_tools, [](const auto& t) { return t->hitCount <= 0; });
}

// Counts anew over the current layer table first. If there is none, the stored counts decide.
void CNCToolTable::DeleteUnusedTools()
{
    if (CLayerTable* layers = GetLayerTable())
        CountToolHits(*layers, 0);
    DeleteToolsWithoutHits();
}

// Removes what a merge added but nothing uses, then closes the gaps this leaves in the export
// order.
void CNCToolTable::DeleteNewUnusedTools()
{
    std::erase_if(m_tools, [](const auto& t) { return t->isNew && t->hitCount <= 0; });
    CompactExportOrder();
}

void CNCToolTable::RemovePatternToolsBelowLevel(int level)
{
    // The levels are those set by SetPatternLevel; plain tools stay whatever their level.
    std::erase_if(m_tools, [level](const auto& t) { return t->isPatternTool && t->patternLevel < level; });
}

void CNCToolTable::SetPatternLevel(int level)
{
    for (auto& t : m_tools)
        if (t->isPatternTool)
            t->patternLevel = level;
}

// The mark is read as the D-code of a custom aperture, whose pattern the tool takes over. With a
// null list only the marks are cleared.
void CNCToolTable::TakePatternsFromDCodes(const CApertureList* list)
{
    for (auto& t : m_tools) {
        if (list && t->mark > 0 && list->IsDefined(t->mark))
            if (const CCustomAp* custom = list->GetCustomAp(t->mark)) {
                // The tool gets a new object, not a pointer to the one in the list.
                t->SetPattern(new CCustomAp(*custom));
                t->isPatternTool = true;
                // The definition's size as the design holds it: recomputing it here would undo
                // a design that keeps the sizes it was given.
                if (t->pattern->graphic)
                    t->size = std::max(t->pattern->graphic->width, t->pattern->graphic->height);
            }
        // Cleared for tools without a match too, so a second call does not look the codes up
        // again.
        t->mark = -1;
    }
}

// ---------------------------------------------------------------------------------------
// bulk changes

void CNCToolTable::SetAllFields(Field field, double value, const char* legend)
{
    // Clamped before the cast, as casting a double outside the int range is undefined. NaN and
    // infinity become 0, and fractions are cut off: 2.9 gives 2.
    const int iv = std::isfinite(value) ? static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)) : 0;
    const double rv = std::isfinite(value) ? value : 0;
    // A pilot goes only to larger tools: with a pilot of size 40, a tool of 60 gets it and tools
    // of 30 and 40 keep theirs. The value -1 is set on all tools with a size above 0, and an
    // unknown tool number changes nothing.
    if (field == Field::PilotTool) {
        const CNCTool* pilot = iv == -1 ? nullptr : FindTool(iv);
        if (iv != -1 && !pilot)
            return;
        for (auto& t : m_tools)
            if (pilot ? t->size > pilot->size : t->size > 0)
                t->pilotTool = iv;
        return;
    }
    for (auto& t : m_tools) {
        switch (field) {
        case Field::Color:
            t->color = iv;
            break;
        case Field::DepthOffset:
            t->depthOffset = iv;
            break;
        case Field::Dwell:
            t->dwell = iv;
            break;
        case Field::FeedRate:
            t->feedRate = rv;
            break;
        case Field::Legend:
            t->SetLegend(legend);
            break;
        case Field::LinkTool:
            t->linkTool = iv;
            break;
        case Field::MaskSize:
            t->maskSize = iv;
            break;
        case Field::MaxHits:
            t->maxHits = iv;
            break;
        case Field::PlungeRate:
            t->plungeRate = rv;
            break;
        case Field::Rpm:
            t->rpm = iv;
            break;
        case Field::RetractRate:
            t->retractRate = rv;
            break;
        case Field::PilotTool:
            break;
        }
    }
}

void CNCToolTable::SetAllTypes(int type)
{
    for (auto& t : m_tools)
        t->type = type;
}

void CNCToolTable::SetAllUsages(int usage)
{
    for (auto& t : m_tools)
        t->usage = usage;
}

// Non-plated tools keep their size. The sum is built in 64 bits and held within the int range.
void CNCToolTable::GrowTools(int delta)
{
    for (auto& t : m_tools)
        if (t->usage != NC_USAGE_NONPLATED)
            t->size =
                static_cast<int>(std::clamp<long long>(static_cast<long long>(t->size) + delta, INT_MIN, INT_MAX));
}

void CNCToolTable::ApplyMappedNumbers()
{
    for (auto& t : m_tools)
        t->number = t->mappedNumber;
}

// Remembers the pilot tools for RestorePilotTools. A second call overwrites what the first one
// saved.
void CNCToolTable::SavePilotTools()
{
    for (auto& t : m_tools)
        t->savedPilotTool = t->pilotTool;
}

void CNCToolTable::RestorePilotTools()
{
    for (auto& t : m_tools)
        t->pilotTool = t->savedPilotTool;
}

void CNCToolTable::ClearNewFlags()
{
    for (auto& t : m_tools)
        t->isNew = false;
}

// A number of -1 sets the mark on all tools.
void CNCToolTable::SetMark(int value, int number)
{
    for (auto& t : m_tools)
        if (number == -1 || t->number == number)
            t->mark = value;
}

// Tools 2, 5 and 9 become 1, 2 and 3; tools that share a number get consecutive ones in list
// order. The mapped numbers are left alone, on which CompactToolNumbers relies. The result tells
// whether a number changed, not whether the list was reordered.
bool CNCToolTable::RenumberSequentially()
{
    if (m_tools.empty())
        return false;
    std::stable_sort(m_tools.begin(), m_tools.end(),
                     [](const auto& a, const auto& b) { return a->number < b->number; });
    bool changed = false;
    int n = 1;
    for (auto& t : m_tools) {
        changed = changed || t->number != n;
        t->number = n++;
    }
    return changed;
}

// Closes the gaps in the tool numbers and carries the change through to the items and to the
// references between tools. Returns false without touching anything if the numbers already run
// from 1 up.
bool CompactToolNumbers(CNCToolTable& table, CLayerTable& layers)
{
    std::vector<int> numbers = table.ToolNumbers();
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::pair<int, int>> moves;  // (old, new)
    // Numbers 2, 5 and 9 give the moves 2 to 1, 5 to 2 and 9 to 3. They run upwards, so with
    // distinct numbers from 1 a target is free or has already been moved away.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != static_cast<int>(i) + 1)
            moves.emplace_back(numbers[i], static_cast<int>(i) + 1);
    if (moves.empty())
        return false;
    // The items are renumbered in place; an undo step of single items would split the tools from
    // their table.
    const int savedUndo = GetDesignEnv().Undo;
    GetDesignEnv().Undo = 0;
    // The new number is passed before the old one.
    for (const auto& [from, to] : moves)
        layers.RenumberTool(&table, to, from);
    layers.RestoreToolNumbers(&table);
    GetDesignEnv().Undo = savedUndo;

    // Puts the present numbers into the mapped ones, so that they still tell the old number after
    // the next step.
    table.ResetMappedNumbers();
    table.RenumberSequentially();  // the mapped numbers keep the old ones for the references
    // Turns an old number into the new one, here 5 into 2. Values of 0 and below, such as the -1
    // for no pilot tool, and unknown numbers pass through unchanged.
    auto renumbered = [&table](int old) {
        const CNCTool* t = old > 0 ? table.FindToolByMappedNumber(old) : nullptr;
        return t ? t->number : old;
    };
    // The references must be rewritten between the renumbering and the second reset: before it the
    // new numbers do not exist, after it the old ones are gone.
    for (int i = 0; i < table.GetToolCount(); ++i) {
        CNCTool* t = table.GetToolAt(i);
        t->RenumberPatternRefs(table);
        t->pilotTool = renumbered(t->pilotTool);
        t->savedPilotTool = renumbered(t->savedPilotTool);
        t->linkTool = renumbered(t->linkTool);
    }
    table.ResetMappedNumbers();
    table.NormalizeExportOrder();
    table.SetChanged(true);
    layers.MarkToolTableChanged(&table);
    return true;
}

// ---------------------------------------------------------------------------------------
// export order

void CNCToolTable::ClearExportOrders()
{
    // -1 stands for no place in the order, which NextInExportOrder skips.
    for (auto& t : m_tools)
        t->exportOrder = -1;
}

// The lowest place from 1 up that no tool has, so gaps are filled first.
int CNCToolTable::FirstFreeExportOrder() const
{
    for (int n = 1;; ++n)
        if (std::none_of(m_tools.begin(), m_tools.end(), [n](const auto& t) { return t->exportOrder == n; }))
            return n;
}

int CNCToolTable::ToolNumberOfExportOrder(int order) const
{
    for (const auto& t : m_tools)
        if (t->exportOrder == order)
            return t->number;
    return -1;
}

int CNCToolTable::GetMaxExportOrder() const
{
    int n = -1;
    for (const auto& t : m_tools)
        n = std::max(n, t->exportOrder);
    return m_tools.empty() ? -1 : n;
}

// A tool without a place counts with its -1, so the answer is -1 as soon as there is one.
int CNCToolTable::GetMinExportOrder() const
{
    if (m_tools.empty())
        return -1;
    int n = INT_MAX;
    for (const auto& t : m_tools)
        n = std::min(n, t->exportOrder);
    return n;
}

// A tool whose order is -1 comes before those that have a place. Of equal orders the first in the
// list is taken.
int CNCToolTable::FirstToolInExportOrder(int type) const
{
    const CNCTool* best = nullptr;
    for (const auto& t : m_tools)
        if ((type == NC_TOOL_BOTH || IsTypeOrBoth(t->type, type)) && (!best || t->exportOrder < best->exportOrder))
            best = t.get();
    return best ? best->number : -1;
}

// Start with null and pass each result back in to walk the tools upwards. Tools with an order of 0
// or below are skipped, and of several with the same order only the first is reached.
CNCTool* CNCToolTable::NextInExportOrder(const CNCTool* tool) const
{
    const int above = tool ? tool->exportOrder : 0;
    CNCTool* best = nullptr;
    for (const auto& t : m_tools)
        if (t->exportOrder > above && (!best || t->exportOrder < best->exportOrder))
            best = t.get();
    return best;
}

// Keeps the sequence and closes the gaps: orders 4, 9 and 12 become 1, 2 and 3. Only the pointers
// are sorted, so the list keeps its own order.
void CNCToolTable::Renumber1ToN(std::vector<CNCTool*> order)
{
    std::stable_sort(order.begin(), order.end(),
                     [](const CNCTool* a, const CNCTool* b) { return a->exportOrder < b->exportOrder; });
    int n = 1;
    for (CNCTool* t : order)
        t->exportOrder = n++;
}

void CNCToolTable::SortExportOrder(OrderKey key)
{
    ClearExportOrders();
    std::vector<CNCTool*> order;
    for (auto& t : m_tools)
        order.push_back(t.get());
    // Stable, so tools with equal keys follow each other as in the list.
    std::stable_sort(order.begin(), order.end(), [key](const CNCTool* a, const CNCTool* b) {
        switch (key) {
        case OrderKey::SizeUp:
            return a->size < b->size;
        case OrderKey::SizeDown:
            return a->size > b->size;
        case OrderKey::NumberUp:
            return a->number < b->number;
        case OrderKey::NumberDown:
            return a->number > b->number;
        }
        return false;
    });
    int n = 1;
    for (CNCTool* t : order)
        t->exportOrder = n++;
}

// Tools without a place go behind the highest one before the gaps are closed: orders 3, -1 and 7
// become 3, 8 and 7, then 1, 3 and 2.
void CNCToolTable::CompactExportOrder()
{
    int next = 0;
    for (const auto& t : m_tools)
        next = std::max(next, t->exportOrder);
    for (auto& t : m_tools)
        if (t->exportOrder <= 0)
            t->exportOrder = ++next;
    std::vector<CNCTool*> order;
    for (auto& t : m_tools)
        order.push_back(t.get());
    Renumber1ToN(order);
}

void CNCToolTable::NormalizeExportOrder()
{
    // A highest order equal to the number of tools is taken as already numbered. Otherwise tools
    // with -1 move to the front, where CompactExportOrder would put them last.
    if (GetToolCount() == GetMaxExportOrder())
        return;
    std::vector<CNCTool*> order;
    for (auto& t : m_tools)
        order.push_back(t.get());
    Renumber1ToN(order);
}

// Each tool of the other table is sought here by mapped number, so the mapping must be set first.
// One without a partner counts as a change.
bool CNCToolTable::HasOrderChanges(const CNCToolTable& other) const
{
    for (const auto& t : other.m_tools) {
        const CNCTool* mine = FindToolByMappedNumber(t->number);
        if (!mine || mine->exportOrder != t->exportOrder)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// compensation

int CNCToolTable::GetCompensationValue(int index) const
{
    return (index >= 1 && index <= 99) ? m_compensation[index] : -1;
}

// With the table in use, an index from 1 to 99 selects the entry, -1 stands for the tool's own
// number, and all else gives 0. Otherwise the index is ignored and half the tool size is returned,
// cut to a whole number: 25 gives 12.
int CNCToolTable::GetCompensation(int toolNumber, int index) const
{
    if (m_compensationInUse) {
        if (index >= 1 && index <= 99)
            return m_compensation[index];
        if (index == -1 && toolNumber >= 1 && toolNumber <= 99)
            return m_compensation[toolNumber];
        return 0;
    }
    const CNCTool* t = FindTool(toolNumber);
    return t ? t->size / 2 : 0;
}

void CNCToolTable::SetCompensation(int index, int value)
{
    if (index < 1 || index > 99)
        return;
    // The first value set switches the table on, so the radii are filled in before it. Otherwise
    // setting index 5 would take from tool 3 of size 40 the 20 it had until then.
    if (!m_compensationInUse)
        InitCompensationFromTools();
    m_compensation[index] = value;
}

void CNCToolTable::InitCompensationFromTools()
{
    // Entries without a tool become 0, not -1, which matches what GetCompensation gives for an
    // unknown tool.
    std::fill(std::begin(m_compensation), std::end(m_compensation), 0);
    m_compensationInUse = true;
    for (const auto& t : m_tools)
        if (t->number >= 1 && t->number <= 99)
            m_compensation[t->number] = t->size / 2;
}

void CNCToolTable::SetAllCompensation(int value)
{
    for (int i = 1; i <= 99; ++i)
        m_compensation[i] = value;
    // Setting all entries to -1 switches the table off, and GetCompensation goes back to the tool
    // radii.
    m_compensationInUse = value != -1;
}

void CNCToolTable::ClearCompensation()
{
    std::fill(std::begin(m_compensation), std::end(m_compensation), -1);
    m_compensationInUse = false;
}

void CNCToolTable::CopyCompensation(const CNCToolTable& other)
{
    m_compensationInUse = other.m_compensationInUse;
    std::copy(std::begin(other.m_compensation), std::end(other.m_compensation), std::begin(m_compensation));
}

// An entry of -1 is shown as the radius of the tool with that number, or as 0 if there is none,
// with a note that it is a default.
std::string FormatCompensationValue(const CNCToolTable& table, int index)
{
    if (index > 99)
        return "Invalid Index";
    const int value = table.RawCompensation(index);
    if (value == -1) {
        const CNCTool* t = table.FindTool(index);
        return FormatCoord(t ? t->size / 2 : 0) + " (Defaulted to Tool's Radius)";
    }
    return FormatCoord(value);
}

// ---------------------------------------------------------------------------------------
// type

bool CNCToolTable::SetTableType(int type)
{
    // No tool is touched if the type stays the same.
    if (type == m_type)
        return true;
    if (type == NC_TOOL_BOTH) {
        m_type = type;
        return true;
    }
    // Tools without hits do not stand in the way. One with hits must already have the wanted type
    // and the table must be for both, so a drill table in use cannot become a mill table. The test
    // relies on the stored hit counts.
    for (const auto& t : m_tools) {
        if (t->hitCount <= 0)
            continue;
        if (m_type != NC_TOOL_BOTH || t->type != type)
            return false;
    }
    m_type = type;
    for (auto& t : m_tools)
        t->type = type;
    return true;
}

// ---------------------------------------------------------------------------------------
// hits and patterns

namespace {

// Filter 1 counts drills, 2 counts mills and other values count all NC items. A tool number the
// table lacks is added by AddHit.
void AddLayerHits(CNCToolTable& table, CLayer& layer, int filter)
{
    for (int64_t i = 0, c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem() || !s->item->IsNC())
            continue;
        if ((filter == 1 && !s->item->IsDrill()) || (filter == 2 && !s->item->IsMill()))
            continue;
        table.AddHit(s->item->GetTool());
    }
}

}  // namespace

// Each hit of a pattern tool counts for each use of the tool inside the pattern: 10 hits on a
// pattern that drills 4 times with tool 1 give tool 1 another 40. Needs the direct hits to be
// counted already.
int CNCToolTable::CountPatternHitsOfTool(int number, int filter) const
{
    long long n = 0;
    for (const auto& t : m_tools)
        if (t->pattern && t->number != number)
            n += static_cast<long long>(t->hitCount) * t->CountPatternHits(number, filter);
    return static_cast<int>(std::min<long long>(n, INT_MAX));
}

void CNCToolTable::AddPatternHits(int filter)
{
    std::vector<int> extra;
    // All extra hits are worked out before one is added. Adding them in this loop would raise
    // counts that later products are built from, and the result would depend on the order of the
    // tools.
    for (const auto& t : m_tools)
        extra.push_back(CountPatternHitsOfTool(t->number, filter));
    for (size_t i = 0; i < m_tools.size(); ++i)
        m_tools[i]->hitCount += extra[i];
}

void CNCToolTable::CountToolHits(const CLayerTable& layers, int filter) { CountToolHitsOf(layers, filter, *this); }

void CNCToolTable::CountToolHitsOnLayer(CLayer& layer, int filter) { CountToolHitsOnLayerOf(layer, filter, *this); }

// Counts into this table the hits of the layers that use the source table, so a copy that no layer
// uses can be counted too. The pattern hits come last, as they are built from the direct ones.
void CNCToolTable::CountToolHitsOf(const CLayerTable& layers, int filter, const INcToolTable& source)
{
    ClearHitCounts();
    for (int i = 0; i < layers.GetCount(); ++i) {
        CLayer* l = layers.GetLayer(i);
        if (l && l->GetToolTableEntry() == &source)
            AddLayerHits(*this, *l, filter);
    }
    AddPatternHits(filter);
}

void CNCToolTable::CountToolHitsOnLayerOf(CLayer& layer, int filter, const INcToolTable& source)
{
    // Cleared before the test, so a layer with another table leaves all counts at 0 and not at old
    // values.
    ClearHitCounts();
    if (layer.GetToolTableEntry() != &source)
        return;
    AddLayerHits(*this, layer, filter);
    AddPatternHits(filter);
}

void CNCToolTable::RefreshAllPatterns()
{
    for (auto& t : m_tools)
        t->RefreshPattern(*this);
}

namespace {

// Asks the layers themselves, so the answer does not depend on the stored hit counts. Without a
// layer table it is false.
bool LayerUsesTool(const CNCToolTable& table, int number, bool drills)
{
    CLayerTable* layers = GetLayerTable();
    if (!layers)
        return false;
    for (int i = 0; i < layers->GetCount(); ++i) {
        CLayer* l = layers->GetLayer(i);
        if (!l || l->GetToolTableEntry() != &table)
            continue;
        if (drills ? l->UsesToolForDrills(number) : l->UsesToolForMills(number))
            return true;
    }
    return false;
}

}  // namespace

bool IsToolUsedByDrills(const CNCToolTable& table, int number) { return LayerUsesTool(table, number, true); }

bool IsToolUsedByMills(const CNCToolTable& table, int number) { return LayerUsesTool(table, number, false); }

// Layers that are not NC layers are passed over even if the flag is set.
void AssignToolTableToLayers(CLayerTable& layers, unsigned flagBit, CNCToolTable* table)
{
    for (int i = 0; i < layers.GetCount(); ++i) {
        CLayer* l = layers.GetLayer(i);
        if (l && l->IsNCLayer() && (l->flags & flagBit))
            l->SetNCToolTable(table);
    }
}

CNCToolTable* FindOrCreateToolTable(CLayerTable& layers, const char* name, int type)
{
    // A table found under the name keeps its tools. If its type does not cover the wanted one it
    // is widened to both, which SetTableType does not refuse.
    if (CNCToolTable* t = layers.FindNCToolTable(name)) {
        if (t->GetType() != NC_TOOL_BOTH && t->GetType() != type)
            t->SetTableType(NC_TOOL_BOTH);
        return t;
    }
    return layers.NewNCToolTable(name, type);
}

std::unique_ptr<INcToolTable> CNcToolLibrary::NewToolTable(const char* name, int type)
{
    return std::make_unique<CNCToolTable>(name, type);
}
