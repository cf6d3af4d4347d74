/*
 * Turns the snapped test points of a side into a map text, one drill program for each enabled
 * plate and, on request, a net list. WriteFixtureFiles picks the sides and WriteSideFixtureFiles
 * does the work in a fixed order: open the outputs, check the snap markers against the layer,
 * build the map text, parse that text back into holes, then build the net and plate texts. The
 * map, the plate programs and the net file in its own format stay in memory until the end, where
 * they are committed one after another. Lengths are integers of 2540000 to the inch, and
 * FixtureNcValue and FixtureDbValue convert them to and from the digits of the output format. Test
 * point settings are shared state: a run can fill in the net file name and extend the plate list.
 */
#include "netlist/testpoints/TestFixtureFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/ProbeTable.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "netshared/SortedLayerItems.h"
#include "platform/UiPort.h"
#include "platform/AtomicFile.h"
#include "platform/Settings.h"

namespace {

constexpr double kFixtureDbPerInch = 2540000.0;
// A quarter inch in database units.
constexpr int kFixtureIndexStep = 635000;

bool FixtureMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// A stop's message: logged, and in a "Warning" box unless a macro runs.
void FixtureWarn(const std::string& text)
{
    AddLogLine(text, LOG_WARNING);
    if (!FixtureMacroRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

std::string FixtureFormat(const char* format, const std::string& name)
{
    // The name goes in as plain text and is never read as a format, so a '%' in it stays as it is.
    // Only the first "%s" is replaced, and a format without one comes back unchanged.
    std::string out(format);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

int FixtureWidth(const tagFIXTURENCFORMAT& f)
{
    // The clamps keep the width between 0 and 18 whatever the settings hold; 2 integer and 4
    // decimal digits give 6.
    return std::clamp(f.integerDigits, 0, 12) + std::clamp(f.decimalDigits, 0, 6);
}

std::string FixturePair(const tagFIXTURENCFORMAT& f, long long x, long long y, bool leadingSpace)
{
    char text[80];
    const int w = FixtureWidth(f);
    // The width counts the minus sign. With 2.4 inch digits, x = 3810000 (1.5 inch) and y =
    // -635000 (-0.25 inch) give "015000,-02500". A number with more digits than the width is
    // written in full, not cut.
    std::snprintf(text, sizeof text, leadingSpace ? " %0*ld,%0*ld" : "%0*ld,%0*ld", w, FixtureNcValue(f, x), w,
                  FixtureNcValue(f, y));
    return text;
}

// A signed decimal long, advancing p; false without digits or past the range.
bool FixtureReadLong(std::string_view s, std::size_t& p, long& out)
{
    std::size_t i = p;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    const std::size_t first = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        // Tested after each digit, so v * 10 can't overflow the long long however many digits
        // follow. On failure neither p nor out has changed.
        if (v > 4000000000000LL)
            return false;
    }
    if (i == first)
        return false;
    out = static_cast<long>(negative ? -v : v);
    p = i;
    return true;
}

struct FixtureHole {
    double diameter = 0.0;  // inches, rounded
    int x = 0, y = 0;
};

// One output file: the content is built first and replaces the old file only when whole.
struct FixtureOut {
    std::string name;
    std::string text;
    CAtomicFile file;
};

// A name without a folder lies in the design's folder.
std::string FixturePath(const std::string& name)
{
    // An absolute name is kept. Otherwise "top.map" with the design "/jobs/a.pcb" gives
    // "/jobs/top.map", and a design name without a slash leaves the name as it is.
    if (name.empty() || name.front() == '/')
        return name;
    const std::string& design = GetDesignEnv().DesignName;
    const std::size_t slash = design.find_last_of('/');
    return slash == std::string::npos ? name : design.substr(0, slash + 1) + name;
}

bool FixtureOpen(FixtureOut& out, const std::string& name)
{
    out.name = name;
    // An empty name counts as a failed open, so a plate that is enabled without a file name stops
    // the side before anything is built.
    if (name.empty() || !out.file.Open(FixturePath(name))) {
        FixtureWarn(FixtureFormat("Can't open %s", name));
        return false;
    }
    return true;
}

bool FixtureCommit(FixtureOut& out)
{
    // Commit runs only after a successful Write; a failure of either gives the same message.
    if (out.file.Write(out.text) && out.file.Commit())
        return true;
    FixtureWarn(FixtureFormat("Can't write to %s\nDisk Full?", out.name));
    return false;
}

std::string FixtureDesignPath() { return GetDesignEnv().DesignName; }

// The test points of the active sides' test layers, for the net file.
std::vector<CDbItem*> FixtureNetPoints(const CLayerTable& table)
{
    std::vector<CDbItem*> items;
    const tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    for (const TestSideSettings* side : {&settings.Top, &settings.Bottom}) {
        const int n = side->GetTargetLayer();
        // The layer number must be checked before GetLayer. Top points come before bottom points
        // in the result, which only borrows the items.
        if (!side->Active || !table.IsValidLayer(n, false))
            continue;
        CLayer* layer = table.GetLayer(n);
        for (std::int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (slot && slot->item && !slot->IsDeleted() && slot->item->GetType() == ITEM_FLASH)
                items.push_back(slot->item);
        }
    }
    return items;
}

// Both vectors are filled together, one entry for each map line, so the same index refers to the
// same probe.
struct FixtureMapHoles {
    std::vector<TPt<int>> first, last;  // per map line: the grid node and the last enabled plate's hole
};

// The net file in its own format: "NET name" lines, then the points of the net.
bool FixtureNetText(const CLayerTable& table, const tagFIXTURENCFORMAT& format, const FixtureMapHoles& holes,
                    std::string& out)
{
    std::vector<CDbItem*> items = FixtureNetPoints(table);
    CSortedLayerItems index(&items, 0, kFixtureIndexStep);
    std::vector<CPadRec> pads(index.pads.begin(), index.pads.begin() + index.padCount);
    // A "NET" line is written whenever the net differs from the previous pad's, so the pads of one
    // net must lie next to each other. The stable sort keeps the index order among pads that
    // compare equal.
    std::stable_sort(pads.begin(), pads.end(),
                     [](const CPadRec& a, const CPadRec& b) { return ComparePadsByNetLayer(a, b) < 0; });
    const bool mapTop = AppSettings().GetInt("General", "Map Tp Top", 0) != 0;
    // Finds the map line whose grid node lies exactly on a test point; the point is then listed at
    // that line's last plate hole instead of its own place.
    std::multimap<std::pair<int, int>, std::size_t> onNode;
    if (mapTop)
        for (std::size_t k = 0; k < holes.first.size(); ++k)
            onNode.emplace(std::make_pair(holes.first[k].x, holes.first[k].y), k);
    std::uint64_t lastNet = 0;
    bool first = true;
    std::size_t lineLength = 0;
    for (const CPadRec& r : pads) {
        // Pads without a net are left out. This also means that 0 in lastNet can't match a real
        // net.
        if (r.net == 0)
            continue;
        TPt<int> at(r.x, r.y);
        if (mapTop) {
            const auto found = onNode.find(std::make_pair(r.x, r.y));
            if (found == onNode.end()) {
                AddLogLine("Test point at " + FormatCoord(r.x) + ", " + FormatCoord(r.y) +
                               " is on no grid node: left out of the net file.",
                           LOG_WARNING);
                continue;
            }
            at = holes.last[found->second];
        }
        if (first || r.net != lastNet) {
            if (!first)
                out += '\n';
            const char* name = StringPtr(static_cast<STRID>(r.net));
            out += "NET ";
            out += name ? name : "";
            out += '\n';
            lineLength = 0;
            first = false;
            lastNet = r.net;
        } else if (lineLength > 71) {
            // The length is tested before the next pair is added, so a line may run past 71
            // characters. With pairs of 14 characters, five make 70 and a sixth still fits the
            // test; at 84 the seventh starts a new line.
            out += '\n';
            lineLength = 0;
        }
        const std::string pair = FixturePair(format, at.x, at.y, true);
        out += pair;
        lineLength += pair.size();
    }
    return true;
}

// The net file as IPC-D-356A: the test points with their pads, nothing else.
bool WriteFixtureIpcNetFile(CLayerTable& table, const std::string& path)
{
    tagNETLIST_SETTINGS s;
    s.DrillLayer = 0;
    s.Ipc.IncludeIsolatedPads = 0;
    s.Ipc.IncludeProbePoints = 1;
    s.Ipc.IncludeComponentInfo = 0;
    s.Ipc.IncludeConductorInfo = 0;
    s.Ipc.IncludeRasterPolygons = 0;
    s.Ipc.IncludeAdjacencyInfo = 0;
    s.Ipc.VectorFillSize = 0;
    s.Ipc.MaximumAdjacencyDistance = 0;
    s.Ipc.PadstackTolerance = 10000;
    s.OutFile = FixturePath(path);
    // The preparation works on the same settings object the exporter is then built with, so it has
    // to come first. The exporter writes this file itself, which is why the caller keeps no
    // FixtureOut for it.
    PrepareIpc356Export(table, s);
    CIPC356AExport exporter(table, s);
    if (exporter.Run())
        return true;
    FixtureWarn(FixtureFormat("Can't write to %s\nDisk Full?", path));
    return false;
}

}  // namespace

long FixtureNcValue(const tagFIXTURENCFORMAT& f, long long v)
{
    const int d = std::clamp(f.decimalDigits, 0, 6);
    const double value = static_cast<double>(v);
    if (f.metric)
        return d >= 6 ? std::lround(value * 10.0) : std::lround(value / std::pow(10.0, 5 - d));
    return std::lround(value / 2.54 / std::pow(10.0, 6 - d));
}

// The way back goes through millimetres: 10000 with 4 inch decimals is 1 inch, 25.4 mm, 2540000
// units. A round trip only returns the nearest value the format can hold, in steps of 254 units
// for that format. Results beyond the int range are clamped to its ends.
int FixtureDbValue(const tagFIXTURENCFORMAT& f, long n)
{
    const int d = std::clamp(f.decimalDigits, 0, 6);
    double mm = static_cast<double>(n) / std::pow(10.0, d);
    if (!f.metric)
        mm *= 25.4;
    const double db = std::round(mm * 100000.0);
    return static_cast<int>(std::clamp(db, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Accepts lines such as "3  015000,020000  015100,020000  ", trailing spaces included, but without
// the line break. The result is cleared first and may be partly filled when the return is false,
// so it is meaningful only after true.
bool ParseFixtureMapLine(std::string_view line, tagFIXTUREMAPLINE& out)
{
    out = tagFIXTUREMAPLINE();
    if (line.size() > kFixtureMapLineMax)
        return false;
    std::size_t p = 0;
    long probe = 0;
    if (!FixtureReadLong(line, p, probe) || probe < INT_MIN || probe > INT_MAX)
        return false;
    out.probe = static_cast<int>(probe);
    for (;;) {
        // At least one space must stand before each pair; text stuck to the probe code or to a
        // pair fails the line.
        std::size_t spaces = 0;
        while (p < line.size() && line[p] == ' ') {
            ++p;
            ++spaces;
        }
        if (p == line.size())
            break;
        long x = 0, y = 0;
        if (spaces == 0 || !FixtureReadLong(line, p, x) || p >= line.size() || line[p++] != ',' ||
            !FixtureReadLong(line, p, y))
            return false;
        if (out.pairs.size() == kFixtureMapPairsMax)
            return false;
        out.pairs.emplace_back(x, y);
    }
    // A probe code without a pair is no map line.
    return !out.pairs.empty();
}

// The angle above the horizontal is taken from a right angle, which leaves the lean from the
// vertical. For b = 4 and o = 3 the cosine is 0.8 and the tangent 0.75. The absolute values make
// the signs of b and o irrelevant. A distance of 0 returns the upright default, cosine 1 and
// tangent 0.
tagPROBETILT ProbeTilt(double b, double o)
{
    tagPROBETILT t;
    if (b == 0.0)
        return t;
    double theta = std::fabs(std::fabs(std::atan2(b, o)) - M_PI / 2.0);
    // A lean this small becomes exactly 0, so a practically upright probe gets a hole of just its
    // own diameter.
    if (theta <= 1e-5)
        theta = 0.0;
    t.angle = theta;
    t.cosine = std::cos(theta);
    t.tangent = std::tan(theta);
    return t;
}

std::string FixtureToolDiameter(double size)
{
    char text[48];
    // Three significant digits, not three decimals: 0.03456 gives "0.0346". Very small or large
    // sizes come out with an exponent, whose zeros must not be stripped.
    std::snprintf(text, sizeof text, "%.3g", size);
    std::string s = text;
    // Trailing zeros only after a point: 10 stays 10.
    if (s.find('.') != std::string::npos && s.find('e') == std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // Stops before the last character, so "0" stays "0" and the text is never emptied.
    std::size_t lead = 0;
    while (lead + 1 < s.size() && s[lead] == '0')
        ++lead;
    s.erase(0, lead);
    return s;
}

// Any early return leaves the outputs held in FixtureOut uncommitted, because their commits stand
// at the very end. Changes to the settings made on the way, such as the default net file name,
// stay even when the result is false.
bool WriteSideFixtureFiles(CLayerTable& table, TestSideSettings& side, tagTEST_SNAP* snap, bool writeNetFile,
                           const tagFIXTURENCFORMAT& format)
{
    // Its destructor clears the prompt on whichever return is taken.
    struct PromptEnd {
        ~PromptEnd() { SetPrompt(nullptr, nullptr); }
    } promptEnd;
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    side.EnsureMapFile(FixtureDesignPath());
    // Only grows the list, so that the plate indexes used below exist. Plate 0 is the grid plate;
    // higher indexes are guide plates.
    if (side.Plates.size() < kFixturePlateCount)
        side.Plates.resize(kFixturePlateCount);
    SetPrompt("Test Plate Generation", "working...");

    // The plates made, in order; the guide plates lead the probes to their points.
    std::vector<std::size_t> enabled;
    for (std::size_t l = 0; l < kFixturePlateCount; ++l)
        if (side.Plates[l].Enabled)
            enabled.push_back(l);
    // A guide plate is required because the tilt is worked out from the grid node and a second
    // pair. With the grid plate alone a map line would hold one pair, and at[1] below would not
    // exist.
    const bool hasGuide = std::any_of(enabled.begin(), enabled.end(), [](std::size_t l) { return l > 0; });
    if (!hasGuide) {
        FixtureWarn("No guide plate is enabled: enable one or more guide plates to write test plate files.");
        return false;
    }
    FixtureOut map;
    if (!FixtureOpen(map, side.MapFile))
        return false;
    // Runs parallel to enabled: plates[m] is the output of plate enabled[m], as holes[m] is its
    // hole list further down.
    std::vector<std::unique_ptr<FixtureOut>> plates;
    for (std::size_t l : enabled) {
        plates.push_back(std::make_unique<FixtureOut>());
        if (!FixtureOpen(*plates.back(), side.Plates[l].FileName))
            return false;
    }
    const bool ownNetFile = writeNetFile && !settings.Ipc356A;
    FixtureOut net;
    // An empty net file name is made from the design's, cut at its first point:
    // "/jobs/board.v2.pcb" gives "board.nl". It is stored in the settings and so is used again by
    // later runs.
    if (writeNetFile) {
        if (settings.NetlistFile.empty()) {
            std::string base = FixtureDesignPath();
            const std::size_t slash = base.find_last_of("/\\");
            base = base.substr(slash == std::string::npos ? 0 : slash + 1);
            settings.NetlistFile = base.substr(0, base.find('.')) + ".nl";
        }
        if (ownNetFile && !FixtureOpen(net, settings.NetlistFile))
            return false;
    }
    if (!snap || !snap->Index() || snap->PadCount() == 0) {
        FixtureWarn("No test points found.");
        return false;
    }

    // Map file: one line per node marker, in the layer's item order.
    CLayer* layer = snap->GetLayer();
    // The slot order of the markers decides the order of the map lines.
    std::vector<const CDbItem*> markers;
    for (std::int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = layer->GetSlot(i);
        if (slot && slot->item && !slot->IsDeleted() && slot->item->GetType() == ITEM_DRAW &&
            slot->item->HasFlag(kSnapMarkerFlag))
            markers.push_back(slot->item);
    }
    const char* mismatch = "The test point layer being written does not match snapped test point data.\n"
                           "Please snap test points again before saving test point files.";
    // A different count shows that the layer was changed after the snap, so its markers can't be
    // trusted to describe the probes.
    if (static_cast<int>(markers.size()) != snap->SnappedCount()) {
        FixtureWarn(mismatch);
        return false;
    }
    CSortedLayerItems index(layer, 0, kFixtureIndexStep);
    // A binary search, which holds only while the first padCount records are ordered by x and then
    // y.
    auto hasPadAt = [&index](const TPt<int>& p) {
        const auto end = index.pads.begin() + index.padCount;
        const auto it = std::lower_bound(index.pads.begin(), end, p, [](const CPadRec& r, const TPt<int>& q) {
            return r.x != q.x ? r.x < q.x : r.y < q.y;
        });
        return it != end && it->x == p.x && it->y == p.y;
    };
    const double d0 = side.Plates[0].Distance;
    for (const CDbItem* marker : markers) {
        TPt<int> t;
        int probe = 0;
        const STRID ud = marker->GetUserData();
        // Each marker carries its test point and probe code as text. The code must be 1 to 12 and
        // a pad must still lie exactly on that point, otherwise the whole side is refused.
        if (!ParseSnapMarker(ud ? StringPtr(ud) : nullptr, t, probe) || probe < 1 || probe > 12 || !hasPadAt(t)) {
            FixtureWarn(mismatch);
            return false;
        }
        const auto* line = dynamic_cast<const CBaseLine*>(marker);
        const TPt<int> g = line ? line->GetStart() : marker->GetLocation();
        // The grid node is written even when the grid plate is not made; that is why plate 0 is
        // skipped in the loop that follows.
        map.text += std::to_string(probe) + "  " + FixturePair(format, g.x, g.y, false) + "  ";
        for (std::size_t l : enabled) {
            if (l == 0)
                continue;
            // The hole lies on the straight line from the test point (ratio 0) to the grid node
            // (ratio 1). With t.x = 1000000, g.x = 1254000 and a plate at 1 of a distance of 4,
            // the ratio is 0.25 and x is 1063500. A grid distance of 0 puts the hole right at the
            // test point.
            const double r = d0 != 0.0 ? side.Plates[l].Distance / d0 : 0.0;
            const long long x = static_cast<long long>(t.x - (static_cast<double>(t.x) - g.x) * r);
            const long long y = static_cast<long long>(t.y - (static_cast<double>(t.y) - g.y) * r);
            map.text += FixturePair(format, x, y, false) + "  ";
        }
        map.text += '\n';
    }

    // The holes, read back from the map file's lines.
    SetPromptText("Creating plate files...");
    // Reading the map text back gives the holes the same rounding as the map, so plates and map
    // agree to the last digit.
    std::vector<std::vector<FixtureHole>> holes(enabled.size());
    FixtureMapHoles mapHoles;
    const double firstDistance = side.Plates[enabled.front()].Distance;
    std::size_t start = 0;
    while (start < map.text.size()) {
        const std::size_t end = map.text.find('\n', start);
        const std::string_view text(map.text.data() + start, (end == std::string::npos ? map.text.size() : end) - start);
        start = end == std::string::npos ? map.text.size() : end + 1;
        tagFIXTUREMAPLINE parsed;
        // With the grid plate enabled, the node pair counts as its hole; without it there is one
        // pair more than plates. Plates 0, 2 and 3 need three pairs, and so do plates 2 and 3
        // alone.
        if (!ParseFixtureMapLine(text, parsed) || parsed.pairs.size() != enabled.size() + (enabled.front() == 0 ? 0 : 1)) {
            FixtureWarn(mismatch);
            return false;
        }
        std::vector<TPt<int>> at;
        for (const TPt<long>& p : parsed.pairs)
            at.emplace_back(FixtureDbValue(format, p.x), FixtureDbValue(format, p.y));
        const double dx = static_cast<double>(at[0].x) - at[1].x, dy = static_cast<double>(at[0].y) - at[1].y;
        const double offset = std::trunc(std::sqrt(dx * dx + dy * dy)) / kFixtureDbPerInch;
        const tagPROBETILT tilt = ProbeTilt(firstDistance, offset);
        tagPROBEENTRY probe;
        GetProbeEntry(parsed.probe, probe);
        const double diameter = probe.Diameter / kFixtureDbPerInch;
        // The grid node holds pair 0; a grid plate that is not made leaves it out of the holes.
        const std::size_t skip = enabled.front() == 0 ? 0 : 1;
        for (std::size_t m = 0; m < enabled.size(); ++m) {
            const double thickness = side.Plates[enabled[m]].Thickness;
            // The slanted probe needs its diameter over the cosine plus the sideways travel within
            // the plate. With cosine 0.8, tangent 0.75, thickness 0.1 and diameter 0.04 the hole
            // is 0.075 + 0.05 = 0.125 inch.
            double size = tilt.cosine != 0.0 ? tilt.tangent * thickness + diameter / tilt.cosine : diameter;
            // Rounded to a thousandth of a mil, so that a 0.0345 inch hole stays one.
            char rounded[48];
            // Sizes that round alike become the same double, so the exact comparison in the sort
            // below puts them in one group.
            std::snprintf(rounded, sizeof rounded, "%.3lf", size * 1000.0);
            size = std::strtod(rounded, nullptr) / 1000.0;
            holes[m].push_back(FixtureHole{size, at[m + skip].x, at[m + skip].y});
        }
        mapHoles.first.push_back(at[0]);
        mapHoles.last.push_back(at.back());
    }

    if (ownNetFile)
        FixtureNetText(table, format, mapHoles, net.text);
    else if (writeNetFile && !WriteFixtureIpcNetFile(table, settings.NetlistFile))
        return false;

    SetPromptText("Writing plate files... ");
    CNCToolTable* tools = table.GetTestTools();
    for (std::size_t m = 0; m < enabled.size(); ++m) {
        FixtureOut& out = *plates[m];
        SetPromptText(FixtureFormat("Writing %s.", out.name).c_str());
        std::vector<FixtureHole>& list = holes[m];
        // Ordering by size first keeps tool changes few; x and then y within a size lets
        // neighbouring holes share an X word.
        std::sort(list.begin(), list.end(), [](const FixtureHole& a, const FixtureHole& b) {
            if (a.diameter != b.diameter)
                return a.diameter < b.diameter;
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        std::string& text = out.text;
        text += "M48\n";
        text += std::string(format.metric ? "METRIC," : "INCH,") + (format.zeroMode == 2 ? "LZ" : "TZ") + "\n";
        text += std::string("ICI,") + (format.incrementalMode == 2 ? "ON" : "OFF") + "\n";
        text += "%\n";
        const int w = FixtureWidth(format);
        int lastTool = 0;
        long long lastX = -1, lastY = -1;
        for (const FixtureHole& h : list) {
            const int size = static_cast<int>(std::lround(h.diameter * kFixtureDbPerInch));
            const CNCTool* tool = tools ? tools->GetToolForSize(size, NC_TOOL_DRILL, NC_USAGE_BOTH) : nullptr;
            const int number = tool ? tool->number : 0;
            // A tool word is written only when the number changes, but a hole for which no tool is
            // found gets number 0 and writes its own size each time.
            if (number != lastTool || !tool) {
                const double inches = (tool ? tool->size : size) / kFixtureDbPerInch;
                text += "T" + std::to_string(number) + "C" + FixtureToolDiameter(format.metric ? inches * 25.4 : inches);
                lastTool = number;
            }
            char word[48];
            // A coordinate equal to the previous hole's is left out, and the last one stays in
            // force. lastX and lastY carry over a tool change.
            if (h.x != lastX) {
                std::snprintf(word, sizeof word, "X%0*ld", w, FixtureNcValue(format, h.x));
                text += word;
            }
            if (h.y != lastY) {
                std::snprintf(word, sizeof word, "Y%0*ld", w, FixtureNcValue(format, h.y));
                text += word;
            }
            lastX = h.x;
            lastY = h.y;
            text += '\n';
        }
        text += "M30\n";
    }

    // Everything made: the files replace the old ones.
    if (!FixtureCommit(map))
        return false;
    // The first failed commit ends the run; files committed before it have already been replaced.
    if (ownNetFile && !FixtureCommit(net))
        return false;
    for (auto& plate : plates)
        if (!FixtureCommit(*plate))
            return false;
    return true;
}

// A side counts only when it is active and has snap data; with none the result is false.
bool WriteFixtureFiles(CLayerTable& table, const tagFIXTURENCFORMAT& format)
{
    tagTESTPOINTSETTINGS& settings = CurrentTestPointSettings();
    bool ok = true, topWritten = false, any = false;
    if (settings.Top.Active) {
        if (tagTEST_SNAP* snap = CurrentTestSnap(table, settings.Top)) {
            any = true;
            // Set before the outcome is known: once the top has been tried, the bottom no longer
            // writes the net file.
            topWritten = true;
            ok = WriteSideFixtureFiles(table, settings.Top, snap, true, format) && ok;
        }
    }
    if (settings.Bottom.Active) {
        if (tagTEST_SNAP* snap = CurrentTestSnap(table, settings.Bottom)) {
            any = true;
            // The call stands left of the &&, so the bottom is written even when the top failed.
            ok = WriteSideFixtureFiles(table, settings.Bottom, snap, !topWritten, format) && ok;
        }
    }
    return any && ok;
}
