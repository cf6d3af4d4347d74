/*
 * Opens a design in the older brace form, where settings are nested "{Key value ...}" groups, and
 * loads the layer files it names. ReadBraceDesignKey turns the text into key codes, using a stack
 * of open groups to decide what each key means. ApplyOldDesignKey sends each code to the plots,
 * panels, analysis passes, layers or formats. ImportBraceDesign drives this loop, then builds one
 * file map from the finished layer table and runs the batch import over it. The design environment
 * is marked as loaded only after that, and the redline file beside the design is read last.
 */
#include "io/native/BraceDesign.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSection.h"
#include "analysis/AnalysisSetup.h"
#include "apertures/ApListFile.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/BatchImport.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "netshared/RedlineFile.h"
#include "io/native/DesignReader.h"
#include "layers/Layer.h"
#include "layers/LayerServices.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Paths.h"

namespace {

// The plot and panel keys the brace form reads besides those of today's header.
struct tagBRACEKEY {
    const char* name;
    int code;
    // With 0 the caller's value string is not touched, with 1 the value may be empty, and with 2
    // an empty value makes ReadBraceDesignKey refuse the key.
    int valueKind;  // 0 none, 1 optional, 2 required
    // At most two parents fit, since FindBraceKey stops at the -1.
    int parents[3];  // ended by -1
};

constexpr int kPlotRecords[] = {kBraceHpgl, kBracePostScript, -1};

// One word may have several rows, told apart by the enclosing group: "Border" is a plot setting
// under HPGL and PostScript but a limit under DRC. Rows with the same code are synonyms, such as
// "Pad2Pad" and "Pad/Pad". Codes above kBraceDrcLimit carry the number of the analysis check as
// the distance from it, so "Pad2Trace" stands for check 33.
const tagBRACEKEY kBraceKeys[] = {
    {"Plot", kBracePlot, 0, {kHeaderTopLevel, -1}},
    {"ExportHPGL", kBraceHpgl, 0, {kHeaderTopLevel, -1}},
    {"ExportPostScript", kBracePostScript, 0, {kHeaderTopLevel, -1}},
    {"HPGL", kBraceHpgl, 0, {kBracePlot, -1}},
    {"PostScript", kBracePostScript, 0, {kBracePlot, -1}},
    {"OutFile", kBraceOutFile, 1, {kBraceHpgl, kBracePostScript, -1}},
    {"MediaSize", kBraceMediaSize, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"Offset", kBraceOffset, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"Scale", kBraceScale, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"PadsOnly", kBracePadsOnly, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"Mode", kBraceMode, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"Rotate", kBraceRotate, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"Border", kBraceBorder, 2, {kBraceHpgl, kBracePostScript, -1}},
    {"GreyScale", kBraceGreyScale, 2, {kBracePostScript, -1}},
    {"PenWidth", kBracePenWidth, 2, {kBraceHpgl, -1}},
    {"PenSpeed", kBracePenSpeed, 2, {kBraceHpgl, -1}},
    {"FlashPen", kBraceFlashPen, 1, {kBraceHpgl, -1}},
    {"DrawPen", kBraceDrawPen, 1, {kBraceHpgl, -1}},
    {"Pens", kBracePens, 0, {kBraceHpgl, -1}},
    {"Spread", kBraceSpread, 2, {kBraceHpgl, -1}},
    {"SpreadOffset", kBraceSpreadOffset, 0, {kBraceHpgl, -1}},
    {"Layer", kBracePlotLayer, 2, {kBracePens, kBraceSpreadOffset, -1}},
    {"Panelize", kBracePanelize, 0, {kHeaderTopLevel, -1}},
    {"Virtual", kBraceVirtual, 2, {kBracePanelize, -1}},
    {"Rows", kBraceRows, 2, {kBracePanelize, -1}},
    {"Cols", kBraceCols, 2, {kBracePanelize, -1}},
    {"TabSize", kBraceTabSize, 2, {kBracePanelize, -1}},
    {"ImageSpacing", kBraceImageSpacing, 2, {kBracePanelize, -1}},
    {"VentBorder", kBraceVentBorder, 2, {kBracePanelize, -1}},
    {"VentSpacing", kBraceVentSpacing, 2, {kBracePanelize, -1}},
    {"VentDCode", kBraceVentDCode, 2, {kBracePanelize, -1}},
    {"VentLayer", kBraceVentLayer, 2, {kBracePanelize, -1}},
    {"AutoPanel", kBraceAutoPanel, 2, {kBracePanelize, -1}},
    {"AutoVent", kBraceAutoVent, 2, {kBracePanelize, -1}},
    {"DRC", kBraceDrc, 0, {kHeaderTopLevel, -1}},
    {"Pass", kBracePass, 2, {kBraceDrc, -1}},
    {"Pad2Pad", kBraceDrcLimit + 32, 2, {kBraceDrc, -1}},
    {"Pad/Pad", kBraceDrcLimit + 32, 2, {kBraceDrc, -1}},
    {"Pad2Trace", kBraceDrcLimit + 33, 2, {kBraceDrc, -1}},
    {"Pad/Trace", kBraceDrcLimit + 33, 2, {kBraceDrc, -1}},
    {"Trace2Trace", kBraceDrcLimit + 34, 2, {kBraceDrc, -1}},
    {"Trace/Trace", kBraceDrcLimit + 34, 2, {kBraceDrc, -1}},
    {"Border", kBraceDrcLimit + 35, 2, {kBraceDrc, -1}},
    {"MinFlash", kBraceDrcLimit + 36, 2, {kBraceDrc, -1}},
    {"MinTrace", kBraceDrcLimit + 37, 2, {kBraceDrc, -1}},
    {"Stubs", kBraceDrcLimit + 38, 2, {kBraceDrc, -1}},
    {"Drill/Drill", kBraceDrcLimit + 39, 2, {kBraceDrc, -1}},
    {"MinRing", kBraceDrcLimit + 40, 2, {kBraceDrc, -1}},
    {"Pad/Drill", kBraceDrcLimit + 40, 2, {kBraceDrc, -1}},
    {"MissingDrill", kBraceDrcLimit + 45, 2, {kBraceDrc, -1}},
    {"Pad/TopMask", kBraceDrcLimit + 49, 2, {kBraceDrc, -1}},
    {"Pad/BotMask", kBraceDrcLimit + 50, 2, {kBraceDrc, -1}},
    {"Drill/TopMask", kBraceDrcLimit + 53, 2, {kBraceDrc, -1}},
    {"Drill/BotMask", kBraceDrcLimit + 54, 2, {kBraceDrc, -1}},
};

// Looks for a row with this exact name, case included, that allows the innermost open group as its
// parent. The result is written only on a match, so the caller can pass the same record on to the
// next lookup.
bool FindBraceKey(std::string_view key, int innermost, tagHEADERKEYFOUND& found)
{
    for (const tagBRACEKEY& k : kBraceKeys) {
        if (key != k.name)
            continue;
        // A row with the right name but the wrong parent does not end the search: "Border" inside
        // DRC passes over the plot row and matches the later one.
        for (int i = 0; i < 3 && k.parents[i] != -1; ++i)
            if (k.parents[i] == innermost) {
                found.code = k.code;
                found.valueKind = k.valueKind;
                return true;
            }
    }
    return false;
}

// Top-level groups of the header that the brace form passes over (command settings it does not
// take, the analysis set-up). Exact case, as the brace form compares.
constexpr const char* kIgnoredGroups[] = {
    "Extensions", "Merge",      "ImportHPGL", "ApReport", "Text",           "Rotate",    "Mirror",
    "DcodeScale", "Spread",     "Davazi",     "Teardrop", "TestPoints",     "Drill",     "FixSS",
    "Mill",       "PadRemoval", "Offsets",    "Scale",    "ANALYSIS",       "HoleCharts",
    "Highlights", "TabViews",   "DrillLayerSets", "SelectCriteria",
};

// Decimal numbers separated by commas or blanks, read without regard to the locale; how many.
int ReadNumbers(std::string_view text, double* out, int wanted)
{
    int n = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    // Stops at the first text that is not a number and returns the count so far, with those values
    // already stored. "2.5x3" gives 1 and 2.5, so callers compare the count with what they need
    // before using any value.
    while (n < wanted) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ','))
            ++p;
        if (p >= end)
            break;
        // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
        // hand.
        if (*p == '+')
            ++p;
        double v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        // from_chars also reads words such as "inf" and "nan"; they are refused here so that
        // callers only get finite numbers.
        if (ec != std::errc() || !std::isfinite(v))
            break;
        out[n++] = v;
        p = next;
    }
    return n;
}

int Inches(double v)
{
    // The range is tested in floating point at 2540000 units to the inch, before the conversion to
    // int. Lengths beyond about 845 inches either way are held at the int limits.
    const double db = v * 2540000.0;
    if (db > 2147483647.0)
        return INT_MAX;
    if (db < -2147483648.0)
        return INT_MIN;
    return ToDbUnits(v, false, kUnitInch);
}

// A decimal integer; 0 when the text holds none.
int Integer(std::string_view text)
{
    double v = 0;
    // The range test comes before the cast because casting a double that does not fit an int is
    // undefined. A fraction is dropped toward zero, so "2.9" gives 2, and a number out of range
    // gives 0 like text without a number.
    return ReadNumbers(text, &v, 1) == 1 && v > -2147483648.0 && v < 2147483647.0 ? static_cast<int>(v) : 0;
}

// Writes one plot setting into the record that the last HPGL or PostScript group chose. A setting
// that needs numbers keeps its earlier value when too few can be read. The bits of Options differ
// between the two kinds of plot, so the hpgl flag decides how some keys are stored.
void ApplyPlotKey(tagPLOT& plot, bool hpgl, int code, const std::string& value)
{
    double v[5] = {};
    switch (code) {
    case kBraceOutFile:
        plot.OutFile = value;  // a path keeps its case
        break;
    case kBraceMediaSize:
        if (ReadNumbers(value, v, 2) == 2) {
            plot.MediaWidth = Inches(v[0]);
            plot.MediaHeight = Inches(v[1]);
            if (hpgl) {
                plot.Options &= 0x4;
                if (plot.MediaWidth > 1'700'000 || plot.MediaHeight > 1'700'000)
                    plot.Options |= 0x4;
            }
        }
        break;
    case kBraceOffset:
        if (ReadNumbers(value, v, 2) == 2) {
            plot.OffsetX = Inches(v[0]);
            plot.OffsetY = Inches(v[1]);
        }
        break;
    case kBraceScale:
        if (ReadNumbers(value, v, 1) == 1)
            plot.Scale = v[0];
        break;
    case kBracePadsOnly:
        plot.PadsOnly = IsYes(value) ? 1 : 0;
        break;
    case kBraceMode: {
        // Only the first letter counts, in either case. The cast to unsigned char is needed
        // because toupper is undefined for negative values.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        // HPGL keeps the mode in the two low bits: 0 for S, 1 for O and 2 for anything else. With
        // Options at 0x22, a mode of O gives 0x21, and the spread bit 0x20 survives. PostScript
        // has only the lowest bit, clear for S and set otherwise.
        if (hpgl)
            plot.Options = (plot.Options & ~3u) | (c == 'S' ? 0u : c == 'O' ? 1u : 2u);
        else
            plot.Options = c == 'S' ? (plot.Options & ~1u) : (plot.Options | 1u);
        break;
    }
    case kBraceRotate:
        plot.Rotate = IsYes(value) ? 1 : 0;
        break;
    case kBraceBorder: {
        plot.Border = IsYes(value) ? 1 : 0;
        const std::size_t blank = value.find_first_of(" \t");
        // For HPGL a number may follow the answer, and it is stored above the lowest bit: a yes
        // with 3 gives 1 + 3 * 2 = 7. The bounds keep the doubling far from overflow.
        if (hpgl && blank != std::string::npos) {
            const int n = Integer(std::string_view(value).substr(blank));
            if (n > -1'000'000 && n < 1'000'000)
                plot.Border += n * 2;
        }
        break;
    }
    case kBraceGreyScale:
        // Turning grey on also sets the lowest bit, the one Mode uses for PostScript, while
        // turning it off leaves that bit alone. The order of the two keys therefore matters: a
        // Mode of S after GreyScale clears the low bit and keeps 0x10.
        plot.Options = IsYes(value) ? (plot.Options | 0x11u) : (plot.Options & ~0x10u);
        break;
    case kBracePenWidth:
        if (ReadNumbers(value, v, 1) == 1)
            plot.PenWidth = Inches(v[0]);
        break;
    case kBracePenSpeed:
        plot.PenSpeed = Integer(value);
        break;
    case kBraceSpread:
        plot.Options = IsYes(value) ? (plot.Options | 0x20u) : (plot.Options & ~0x20u);
        break;
    default:
        break;
    }
}

// A Layer line of Pens (layer, pen, speed) or of SpreadOffset (layer, x1, y1, x2, y2 in inches).
void ApplyPlotLayer(CLayerTable& table, tagPLOT& plot, bool spread, const std::string& value)
{
    double v[5] = {};
    const int got = ReadNumbers(value, v, spread ? 5 : 3);
    // The line counts only when all its numbers are there and the table already holds the layer,
    // so a line for a layer that is not yet in the table is dropped.
    if (got < (spread ? 5 : 3) || v[0] < 1 || v[0] > table.GetCount())
        return;
    // Layers count from 1 in the file and from 0 in the vectors: layer 3 goes to index 2.
    const auto n = static_cast<std::size_t>(v[0]) - 1;
    if (spread) {
        // The vector grows only as far as the highest layer named, and layers skipped on the way
        // get default entries. Code that reads it must not expect one entry per layer.
        if (plot.Spreads.size() <= n)
            plot.Spreads.resize(n + 1);
        // Unlike the other lengths of a plot, these stay in inches as doubles and do not pass
        // through Inches.
        plot.Spreads[n] = tagPLOTSPREAD{v[1], v[2], v[3], v[4], 1};
    } else {
        if (plot.Pens.size() <= n)
            plot.Pens.resize(n + 1);
        // Clamped to a range that fits an int, since the cast would otherwise be undefined for
        // huge numbers.
        plot.Pens[n].Pen = static_cast<int>(std::clamp(v[1], -1e9, 1e9));
        plot.Pens[n].Speed = static_cast<int>(std::clamp(v[2], -1e9, 1e9));
    }
}

// Stores one panel setting. The current index lives in the caller's state between calls: Panelize
// sets it to 0 and a Virtual answered with yes moves it to 1. Keys before Virtual thus fill panel
// 0 and those after it panel 1, so the order of the keys in the file decides where they go.
void ApplyPanelKey(tagDESIGNENV& env, int& current, int code, const std::string& value)
{
    if (code == kBracePanelize) {
        env.PanelCount = 0;
        current = 0;
        return;
    }
    if (code == kBraceVirtual) {
        if (IsYes(value)) {
            current = 1;
            env.PanelCount = 1;
        }
        return;
    }
    // Guards the array access below, as the index comes from state kept outside this function.
    if (current < 0 || current >= kMaxPanels)
        return;
    tagPANEL& p = env.Panels[static_cast<std::size_t>(current)];
    double v[2] = {};
    switch (code) {
    case kBraceRows:
        p.Rows = Integer(value);
        break;
    case kBraceCols:
        p.Columns = Integer(value);
        break;
    case kBraceTabSize:
        if (ReadNumbers(value, v, 2) == 2) {
            p.ImageOffsetX = Inches(v[0]);
            p.ImageOffsetY = Inches(v[1]);
        }
        break;
    case kBraceImageSpacing:
        if (ReadNumbers(value, v, 2) == 2) {
            p.ImageSpacingX = Inches(v[0]);
            p.ImageSpacingY = Inches(v[1]);
        }
        break;
    case kBraceVentBorder:
        if (ReadNumbers(value, v, 1) == 1)
            p.VentToImage = Inches(v[0]);
        break;
    case kBraceVentSpacing:
        if (ReadNumbers(value, v, 2) == 2) {
            p.VentSpacingX = Inches(v[0]);
            p.VentSpacingY = Inches(v[1]);
        }
        break;
    case kBraceVentDCode:
        p.VentDcode = Integer(value);
        break;
    case kBraceVentLayer:
        // The file counts layers from 1, so 3 is stored as 2; text without a number becomes -1.
        p.VentLayer = Integer(value) - 1;
        break;
    case kBraceAutoPanel:
        p.Options = IsYes(value) ? (p.Options | 0x1u) : (p.Options & ~0x1u);
        break;
    case kBraceAutoVent:
        p.Options = IsYes(value) ? (p.Options | 0x2u) : (p.Options & ~0x2u);
        break;
    default:
        break;
    }
}

bool IsIgnoredGroup(std::string_view key, int innermost)
{
    // Everything inside such a group is passed over with it, and so are the DRC keys the
    // brace form does not read.
    if (innermost == kBraceIgnoredGroup || innermost == kBraceDrc)
        return true;
    // The listed names are passed over at the top level only. "Scale" there is ignored, while
    // "Scale" inside HPGL has already been found by FindBraceKey and does not get here.
    if (innermost != kHeaderTopLevel)
        return false;
    for (const char* g : kIgnoredGroups)
        if (key == g)
            return true;
    return false;
}

// A read line without its comment.
std::string CutAtHash(std::string line)
{
    // The cut is made at the first "#" wherever it stands, inside a value too.
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.erase(hash);
    return line;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return CurrentFolder();
    // A file directly under the root needs its own case, because the text before its slash is
    // empty: "/a" gives "/", while "dir/a" gives "dir".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Layer keys the brace form reads as today's header does.
bool IsPlainLayerKey(int code)
{
    // These codes go to ApplyDesignKey unchanged. ApList and Format are left out because
    // ApplyOldDesignKey treats them in its own way.
    switch (code) {
    case kKeyLayer:
    case kKeyFile:
    case kKeyLyrName:
    case kKeyFlashColor:
    case kKeyDrawColor:
    case kKeyPolarity:
    case kKeyExtents:
    case kKeyKey:
    case kKeyLayerNetId:
    case kKeyLayerType:
    case kKeyVirtual:
    case kKeyEpCondLyr:
    case kKeyEpMatConst:
    case kKeyEpValid:
    case kKeyEpShowMark:
    case kKeyEpShowOutline:
        return true;
    default:
        return false;
    }
}

}  // namespace

CBraceTokens::CBraceTokens(std::function<bool(std::string&)> next) : nextLine(std::move(next))
{
    // Reading starts as if inside a Program group.
    stack[0] = kKeyProgram;
    // The Program entry counts as an open group, so the first closing brace without a partner
    // takes it off. From depth 0 on, keys are looked up as children of kHeaderTopLevel.
    depth = 1;
}

// Returns the code of the next key, -1 at the end of the input or -2 for text that does not fit
// the form. The unread rest of the line and the open groups stay in the token object between
// calls, so one line can hold several keys and a group can span many lines. After -2 the caller
// has to move on itself, as ImportBraceDesign does with DropLine.
int ReadBraceDesignKey(CBraceTokens& t, std::string& value)
{
    for (;;) {
        std::string_view text = SkipSpaces(t.pending);
        if (text.empty()) {
            std::string line;
            if (!t.nextLine(line))
                return -1;
            // Counted for blank and comment lines too, so the number handed to ApplyDesignKey is
            // the place in the file.
            ++t.line;
            t.pending = CutAtHash(std::move(line));
            continue;
        }
        if (text.front() == '}') {
            // The text is a view into pending, so the rest is copied into a new string before
            // pending is replaced. The same holds for every later assignment to pending here.
            t.pending = std::string(text.substr(1));
            if (t.depth > 0) {
                --t.depth;
                continue;
            }
            return -2;
        }
        if (text.front() != '{')
            return -2;
        const std::string_view rest = SkipSpaces(text.substr(1));
        const std::size_t length = static_cast<std::size_t>(GetKeyLength(rest, " \t"));
        // The depth is tested before anything is pushed, which keeps the push below inside the
        // stack array.
        if (length == 0 || length > kHeaderMaxKey || t.depth >= kHeaderMaxDepth)
            return -2;
        const std::string_view key = rest.substr(0, length);
        const int innermost = t.depth > 0 ? t.stack[t.depth - 1] : kHeaderTopLevel;
        tagHEADERKEYFOUND found;
        // The brace form's own groups first (the plot and panel groups have forms of their own),
        // then the groups it passes over, then the keys it shares with the header (the analysis keys of the
        // header are not its: it keeps its own DRC group).
        if (!FindBraceKey(key, innermost, found)) {
            if (IsIgnoredGroup(key, innermost)) {
                // An ignored group still goes on the stack, so its closing brace pairs up and the
                // keys inside it see it as their parent and are ignored in turn. Its value is
                // optional, so plain text after the name does not make the read fail.
                found.code = kBraceIgnoredGroup;
                found.valueKind = 1;
            } else if (!FindHeaderKey(key, innermost, true, found) || IsAnalysisSectionKey(found.code)) {
                return -2;
            }
        }
        t.stack[t.depth++] = found.code;
        std::string_view after = rest.substr(length);
        if (found.valueKind != 0) {
            after = SkipSpaces(after);
            // No extra separators are given here, unlike for the key, so blanks stay in the value;
            // MediaSize and Offset need that for their two numbers.
            const std::size_t v = static_cast<std::size_t>(GetKeyLength(after, {}));
            value.assign(after.substr(0, v));
            after = after.substr(v);
            if (value.empty() && found.valueKind >= 2) {
                t.pending = std::string(after);
                return -2;
            }
        }
        t.pending = std::string(after);
        return found.code;
    }
}

// Applies one key according to the range its code falls in. The range tests depend on the order of
// the code constants: everything from kBraceOutFile to kBracePlotLayer is taken as a plot key and
// everything from kBraceVirtual to kBraceAutoVent as a panel key, so a new code has to be placed
// with that in mind.
int ApplyOldDesignKey(CDesignFileContext& ctx, tagBRACESTATE& brace, int code, std::string& value, int line,
                      const CBraceTokens& groups)
{
    CLayerTable& table = ctx.Table();
    tagHEADERSTATE& state = brace.header;
    tagDESIGNENV& env = GetEnvironment().Design();
    // Nothing is plotted here; the key only chooses which plot record the settings that follow are
    // written to.
    if (code == kBraceHpgl || code == kBracePostScript) {
        brace.plot = code == kBraceHpgl ? kPlotHpgl : kPlotPostScript;
        return 1;
    }
    if (code >= kBraceOutFile && code <= kBracePlotLayer) {
        if (brace.plot < 0)
            return 1;
        tagPLOT& plot = env.Plots[static_cast<std::size_t>(brace.plot)];
        // Layer has one code under both of its parents, so the enclosing group tells a pen line
        // from a spread line.
        if (code == kBracePlotLayer)
            ApplyPlotLayer(table, plot, groups.Enclosing() == kBraceSpreadOffset, value);
        else
            ApplyPlotKey(plot, brace.plot == kPlotHpgl, code, value);
        return 1;
    }
    if (code == kBracePanelize || (code >= kBraceVirtual && code <= kBraceAutoVent)) {
        ApplyPanelKey(env, brace.panel, code, value);
        return 1;
    }
    if (code == kBracePass) {
        AnalysisSetup().AddPass(value.c_str());
        return 1;
    }
    if (code > kBraceDrcLimit && code < kBraceDrcLimit + 100) {
        // Limits that come before any pass are the default pass's, not dropped.
        if (AnalysisSetup().GetPassCount() == 0)
            AnalysisSetup().AddPass("DEFAULT");
        CAnalysisPass* pass = AnalysisSetup().GetPassCount() > 0 ? AnalysisSetup().GetCurrentPass() : nullptr;
        // Taking off the base gives back the number of the check: kBraceDrcLimit + 33 looks for
        // check 33 in the current pass.
        CAnalysisCheck* check = pass ? pass->FindCheck(code - kBraceDrcLimit) : nullptr;
        double v = 0;
        if (!check) {
            TRELIS_LOG_ASSUME();
        } else if (ReadNumbers(value, &v, 1) == 1) {
            // The first limit in the parameter's file form: database units in hexadecimal.
            char hex[16];
            // A limit of 0.01 inch is 25400 units and is written as "6338". Eight digits and the
            // terminator are the most an unsigned value needs, so the buffer has room.
            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(Inches(v)));
            check->SetValueText(hex, true);
            check->selected = 1;
        }
        return 1;
    }
    // Null when no layer is current. An ApList key is then dropped, and a Format key works on the
    // shared format of its kind.
    CLayer* layer = state.layer >= 0 && state.layer < table.GetCount() ? table.GetLayer(state.layer) : nullptr;
    if (IsPlainLayerKey(code)) {
        ApplyDesignKey(ctx, state, code, value, line);
        // A drill layer's files are NC files.
        if (code == kKeyLayerType && layer && layer->Type == LT_NC)
            layer->Ftype = kFormatKindDrill;
        return 1;
    }
    if (code == kKeyApList) {
        // A dash means no list, so the layer keeps what it had.
        if (layer && value != "-")
            layer->ApList = StringId(value);  // a path keeps its case
        return 1;
    }
    if (code == kKeyFormat) {
        const int kind = ParseFileKind(value);
        // Cleared first, so that after a Format of unknown kind the keys that follow do not go to
        // the format of an earlier group.
        state.format = nullptr;
        if (kind < 0 || kind >= kFormatKinds)
            return 1;
        if (groups.Enclosing() == kKeyLayer && layer) {
            // The layer reads its file with a format of its own.
            layer->importFormat = CloneReaderFormat(EnvFormats().Input(kind));
            state.format = layer->importFormat.get();
        } else {
            // Outside a layer the keys that follow work on the shared input format itself, not on
            // a copy.
            state.format = &EnvFormats().Input(kind);
        }
        return 1;
    }
    if (code > kKeyFormat && code < kKeyLayerSets) {
        ApplyDesignKey(ctx, state, code, value, line);
        return 1;
    }
    // Every other key is passed over.
    return 1;
}

// Looks beside the design for a file with the same base name and the ending ".red" and feeds its
// lines to the redline reader. The result is false when there is no such file or it cannot be
// opened.
bool ReadRedlineFile(CDesignFileContext& ctx, const std::string& designPath)
{
    const std::string folder = FolderOf(designPath);
    std::string base = NameOf(designPath);
    // The name is cut at its first dot, not its last: "board.v2.dsn" leads to "board.red".
    base = base.substr(0, base.find('.'));
    if (base.empty())
        return false;
    const std::optional<std::string> path = FindFileNoCase(folder, base + ".red");
    if (!path)
        return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    // The lines up to the file's end line are the design's redline section.
    CRedlineReader redline(ctx.Table());
    std::string line;
    bool ended = false;
    // Handed to the redline reader so that one entry can take further lines for itself. It shares
    // the ended flag with the loop below: when the "$End" line is met inside an entry, the loop
    // must stop as well and not read past it.
    auto next = [&](std::string& l) {
        if (ended || !std::getline(in, l))
            return false;
        // The file is opened as binary, so a carriage return before the line feed is still there
        // and is taken off by hand.
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n'))
            l.pop_back();
        ended = SkipSpaces(l).size() >= 4 && SameNoCase(SkipSpaces(l).substr(0, 4), "$End");
        return !ended;
    };
    while (!ended && std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const std::string_view t = SkipSpaces(line);
        if (t.size() >= 4 && SameNoCase(t.substr(0, 4), "$End"))
            break;
        // Section and comment lines are skipped only where a new entry would begin; lines fetched
        // through next reach the reader as they are.
        if (!t.empty() && (t.front() == '$' || t.front() == '#'))
            continue;
        redline.Line(line, next);
    }
    redline.End();
    return true;
}

// Works in a fixed order: all keys are read into the table, the layers take their ids, the file
// map is built, the files are imported, and then the environment is set. It returns false when a
// key is rejected or when the user declines to go on without layer files; what the keys have set
// by then is not undone.
bool ImportBraceDesign(CDesignFileContext& ctx, const std::string& path)
{
    AddTimedLogLine("Importing earlier version.", LOG_INFORMATION);
    const std::string folder = FolderOf(path);
    CLayerTable& table = ctx.Table();
    CDesignReader& reader = ctx.GetReader();
    auto close = [&] {
        // Only the context's main reader is closed here; any other reader stays open.
        if (&reader == &ctx.MainReader())
            reader.Close();
    };

    CBraceTokens tokens([&reader](std::string& line) { return reader.ReadLine(line); });
    tagBRACESTATE state;
    std::string value;
    // Has to start empty, because both id steps below work from this list.
    ctx.headerLayers.clear();
    for (;;) {
        // A key without a value leaves the string alone, so an old value would otherwise be passed
        // on with it.
        value.clear();
        const int code = ReadBraceDesignKey(tokens, value);
        if (code == -1)
            break;
        // Text that does not fit costs its line, not the whole design: the read goes on with what
        // follows.
        if (code == -2) {
            tokens.DropLine();
            continue;
        }
        if (code < 1)
            continue;
        if (ApplyOldDesignKey(ctx, state, code, value, tokens.line, tokens) <= 0) {
            close();
            AddLogLine("Not a valid design file, open failed.", LOG_ERROR);
            return false;
        }
    }

    // The layers the file names get their ids now, from the design's counter.
    TakeHeaderLayerIds(table, ctx.headerLayers);
    // A composite layer that names the file of the layer before it is filled again when that
    // file is read.
    MarkRepeatedFiles(table);
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (layer && layer->repeatMark && layer->Type == LT_COMPOSITE) {
            layer->Reset(false);
            layer->Init(false);
        }
    }

    ImportFileMap map;
    map.folder = folder;
    map.openingDocument = true;
    // The place of a list in this vector is also the index of its record in the map. That holds
    // because the lists are added to the map before any layer file, and it is what assignedList
    // relies on below.
    std::vector<STRID> lists;
    // Makes the warning appear once and keeps the second loop from starting when the lists alone
    // have filled the map.
    bool full = false;
    auto add = [&](ImportFileRecord record) {
        if (map.Add(std::move(record)) >= 0)
            return true;
        if (!full)
            AddLogLine("Too many layer files: the files after the first " +
                           std::to_string(ImportFileMap::kMaxRecords) + " are not imported.",
                       LOG_WARNING);
        full = true;
        return false;
    };
    for (int i = 0; i < table.GetCount(); ++i) {
        const CLayer* layer = table.GetLayer(i);
        if (!layer || layer->File.empty() || layer->ApList == 0)
            continue;
        // Layers that share a list get one record between them.
        if (std::find(lists.begin(), lists.end(), layer->ApList) != lists.end())
            continue;
        ImportFileRecord r;
        r.name = StringPtr(layer->ApList) ? StringPtr(layer->ApList) : "";
        r.format.kind = kImportApertureList;
        // The program's own form, or the converter that recognises the list.
        r.format.dialect = kApListOwnFormat;
        if (!add(std::move(r)))
            break;
        // Noted only once the map has taken the record, so that the two stay in step.
        lists.push_back(layer->ApList);
    }
    int entries = 0;
    for (int i = 0; i < table.GetCount() && !full; ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || layer->File.empty())
            continue;
        ImportFileRecord r;
        r.name = layer->File;
        r.format = GetLayerInputFormat(*layer);
        r.format.kind = GetLayerInputFormatKind(*layer);
        r.selected = true;
        // Counts layer files only. With two lists and three layer files, the files are records 2
        // to 4 of the map but have load orders 0 to 2.
        r.loadOrder = entries;
        // RS-274-D files carry no aperture definitions, so they alone are tied to a list.
        if (r.format.dialect == kDialectRS274D && layer->ApList != 0) {
            const auto at = std::find(lists.begin(), lists.end(), layer->ApList);
            if (at != lists.end())
                r.assignedList = static_cast<int>(at - lists.begin());
        }
        if (!add(std::move(r)))
            break;
        ++entries;
    }
    // The field has held the string id of the list's path since the keys were read. Both loops
    // above need it, so it is cleared only now, before the import runs.
    for (int i = 0; i < table.GetCount(); ++i)
        if (CLayer* layer = table.GetLayer(i))
            layer->ApList = 0;

    if (entries > 0) {
        RunBatchImport(table, map);
    } else if (ShowMessage(4 | 32, "Note", "No Gerber files to load.\nContinue?") != 6) {
        close();
        AddLogLine("User Abort.", LOG_ERROR);
        return false;
    }
    GiveWrittenLayersIds(table, ctx.headerLayers);

    close();
    AddTimedLogLine("Open succsessful.", LOG_INFORMATION);
    tagDESIGNENV& design = GetEnvironment().Design();
    design.DesignLoaded = 1;
    design.DesignName = path;
    design.FilesPath = folder;
    design.MapPath = folder;
    // Comes after the import so that the redline reader meets the filled layer table. The result
    // is not used, since a design need not have such a file.
    ReadRedlineFile(ctx, path);
    DeriveOutputNames(design, design.DesignName);
    // The index may not fit the layers that are there now; it falls back to 0, even when the table
    // is empty.
    if (design.ActiveLayer < 0 || design.ActiveLayer >= table.GetCount())
        design.ActiveLayer = 0;
    return true;
}
