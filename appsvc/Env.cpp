/*
 * Keeps the state of the open design and of the session around it in one CEnvironment, built on
 * first use and reached through GetEnvironment and GetDesignEnv. Its tagDESIGNENV record holds the
 * current layer, tools, views and the settings of the commands. NewDesign refills that record in
 * place through ResetDesignRecord, then sets the flags and a new design id. The setters for layer,
 * D-code, tool, mill tab and stencil step ask the design tables first and store only what those
 * accept. Typed filter ranges and dialog values are gathered in locals and stored once everything
 * reads. A session reset destroys the environment and builds another, so references to it must not
 * be kept across one.
 */
#include "appsvc/Env.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Settings.h"

namespace {

// Keeps the low 32 bits of the count, so the value wraps. Design ids start from it.
std::uint32_t SystemTickCount() { return static_cast<std::uint32_t>(TickCount()); }

std::string CutTo(const std::string& text, std::size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The error_code form reports a failed lookup without throwing; the folder is then an empty text.
std::string CurrentFolderCut()
{
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : CutTo(p.string(), kPathMax);
}

}  // namespace

// An index outside the lists is ignored. A longer text is cut without notice to one character less
// than kExtensionListSize.
void tagEXTENSIONS::Set(int which, const std::string& text)
{
    if (which < 0 || which >= kExtListCount)
        return;
    Lists[static_cast<std::size_t>(which)] = CutTo(text, kExtensionListSize - 1);
}

void tagPLOT::ResetHpgl()
{
    Scale = 1.0;
    OffsetX = OffsetY = 0;
    PadsOnly = 0;
    // The products are 86,360,000 and 55,880,000, both within a 32-bit int.
    MediaWidth = 34 * 2540000;
    MediaHeight = 22 * 2540000;
    PenWidth = envlen::k0_01in;
    PenSpeed = 60;
    Options = 0;
    // The tables keep their length; only their entries go back to defaults. ResizePlotLayerTables
    // is what changes the length.
    for (auto& p : Pens)
        p = tagPLOTPEN();
    for (auto& s : Spreads)
        s = tagPLOTSPREAD();
}

// Unlike ResetHpgl, leaves the pen width, speed, options and the pen and spread tables as they
// were.
void tagPLOT::ResetPostScript()
{
    Scale = 1.0;
    OffsetX = OffsetY = 0;
    PadsOnly = 0;
    MediaWidth = 8 * 2540000;
    // The order of the factors matters: 2540000 * 21 / 2 gives 26,670,000, while 21 / 2 taken
    // first would be cut to 10.
    MediaHeight = 2540000 * 21 / 2;
}

namespace {

// One entry of a range text: a number or first:last, both within [low, high].
bool ReadToolRangeEntry(std::string_view entry, long long low, long long high, long long& first, long long& last)
{
    const size_t colon = entry.find(':');
    // Without a colon, substr gets npos as its length and takes the whole entry.
    if (!ParseInteger(entry.substr(0, colon), first))
        return false;
    // A lone number is a range of one: "7" gives 7 to 7.
    last = first;
    if (colon != std::string_view::npos && !ParseInteger(entry.substr(colon + 1), last))
        return false;
    // A reversed range is accepted: "20:10" reads as 10 to 20. After the swap, one test per end is
    // enough for the limits below.
    if (first > last)
        std::swap(first, last);
    return first >= low && last <= high;
}

// Splits at commas and blanks; false when an entry does not read.
template <class Take>
bool ForEachToolRange(std::string_view text, Take&& take)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ',' && text[j] != ' ' && text[j] != '\t')
            ++j;
        // Separators at the end of the text leave j equal to i, so no empty entry is passed on.
        // Entries before a bad one have already been taken by then, which is why the callers
        // collect into a local. A text without entries succeeds.
        if (j > i && !take(text.substr(i, j - i)))
            return false;
        i = j;
    }
    return true;
}

// The letter must be given in upper case, since only the text is converted. Just the first
// character after the blanks counts, so "all", "A" and "abc" match 'A' alike.
bool StartsWithNoCase(std::string_view text, char letter)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    return i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == letter;
}

}  // namespace

// A text starting with A selects everything; one starting with N, or an empty one, selects
// nothing. Otherwise "10:12, 20" selects 10, 11, 12 and 20. When an entry does not read or lies
// outside 0 to kToolFilterDcodes - 1, false comes back and Dcodes keeps its old content.
bool tagTOOLFILTER::SetDcodesFromText(std::string_view text)
{
    if (StartsWithNoCase(text, 'A')) {
        SelectAll();
        return true;
    }
    std::vector<bool> set(kToolFilterDcodes, false);
    if (!StartsWithNoCase(text, 'N')) {
        const bool read = ForEachToolRange(text, [&](std::string_view entry) {
            long long first = 0, last = 0;
            if (!ReadToolRangeEntry(entry, 0, kToolFilterDcodes - 1, first, last))
                return false;
            for (long long d = first; d <= last; ++d)
                set[static_cast<size_t>(d)] = true;
            return true;
        });
        if (!read)
            return false;
    }
    Dcodes = std::move(set);
    return true;
}

// Writes the selection in the form SetDcodesFromText reads back, with runs joined: 10, 11, 12 and
// 20 give "10:12, 20".
std::string tagTOOLFILTER::DcodesText() const
{
    // The table may be shorter or longer than kToolFilterDcodes; entries past either limit are not
    // looked at. "All" needs the full length, so a short table of set flags is written as a range.
    const int n = static_cast<int>(std::min<size_t>(Dcodes.size(), kToolFilterDcodes));
    if (n == kToolFilterDcodes && std::all_of(Dcodes.begin(), Dcodes.begin() + n, [](bool b) { return b; }))
        return "All";
    std::string out;
    for (int d = 0; d < n; ++d) {
        if (!Dcodes[static_cast<size_t>(d)])
            continue;
        int last = d;
        while (last + 1 < n && Dcodes[static_cast<size_t>(last + 1)])
            ++last;
        if (!out.empty())
            out += ", ";
        out += std::to_string(d);
        if (last > d)
            out += ":" + std::to_string(last);
        // Continues after the run. The loop's own increment skips last + 1, which is known to be
        // unset or past the end.
        d = last;
    }
    return out.empty() ? "None" : out;
}

// The text counts layers from 1 and Layers stores them from 0. A text starting with A stores an
// empty list. Layers changes only when the whole text reads.
bool tagTOOLFILTER::SetLayersFromText(std::string_view text, int layerCount)
{
    std::vector<int> list;
    if (!StartsWithNoCase(text, 'A')) {
        // A flag per layer drops duplicates and puts the list in ascending order whatever the
        // order typed. The max keeps a negative count from turning into a huge size.
        std::vector<bool> named(static_cast<size_t>(std::max(layerCount, 0)), false);
        const bool read = ForEachToolRange(text, [&](std::string_view entry) {
            long long first = 0, last = 0;
            if (!ReadToolRangeEntry(entry, 1, INT_MAX, first, last))
                return false;
            // Numbers past layerCount are dropped without failing: with five layers, "3:9" marks
            // 3, 4 and 5 and so stores 2, 3 and 4. The clamp also keeps a range up to INT_MAX from
            // running long.
            for (long long n = first; n <= std::min<long long>(last, layerCount); ++n)
                named[static_cast<size_t>(n - 1)] = true;
            return true;
        });
        if (!read)
            return false;
        for (int n = 0; n < layerCount; ++n)
            if (named[static_cast<size_t>(n)])
                list.push_back(n);
    }
    Layers = std::move(list);
    return true;
}

// The report names are not touched here. An empty Filter.Layers is also what SetLayersFromText
// stores for a text starting with A.
void tagDAVAZI::Reset()
{
    Filter.SelectAll();
    Filter.Layers.clear();
    Append = 0;
    PadToPad = envlen::k0_006in;
    PadToTrace = envlen::k0_006in;
    HostOffset = -envlen::k0_005in;
    // The two limits are fractions: AcceptDavaziDialog divides the typed percentages by 100, so
    // 0.6 is what a typed 60 gives.
    MinPercent = 0.6;
    MaxPercent = 0.8;
    // Layers count from 0 here. The dialog's To Layer 0 leads to the same -1.
    DestLayer = -1;
    Window = 0;
}

void tagTEARDROP::Reset()
{
    Filter.SelectAll();
    Filter.Layers.clear();
    Window = 0;
    Append = 0;
    HighlightSlot = -1;
    PadToTrace = envlen::k0_006in;
    TraceToTrace = envlen::k0_006in;
    HostOffsetPercent = 0.15;
    TeeLength = 0.5;
    TeeWidth = 0.5;
}

void tagPADREMV::Reset()
{
    Filter.SelectAll();
    Filter.Layers.clear();
    Window = 0;
    Reserved = nullptr;
    // The tolerance comes from the stored setting, not from the constant, so a value saved with
    // StoreStackedPadTolerance takes effect at the next reset.
    Tolerance = StoredStackedPadTolerance();
    DrilledOnly = false;
}

// Copies everything but Reserved, which becomes null in the target, so a copy never holds the
// source's pointer.
tagPADREMV& tagPADREMV::operator=(const tagPADREMV& o)
{
    // Without this test, assigning a record to itself would clear its own Reserved.
    if (this == &o)
        return *this;
    tagCOMMANDSTRUCT::operator=(o);
    Window = o.Window;
    Reserved = nullptr;
    Tolerance = o.Tolerance;
    DrilledOnly = o.DrilledOnly;
    Filter.Layers = o.Filter.Layers;
    Filter.Dcodes = o.Filter.Dcodes;
    return *this;
}

// The section and key must match those in StoreStackedPadTolerance. The default constant applies
// when nothing is stored.
int StoredStackedPadTolerance()
{
    return AppSettings().GetInt("General", "Stacked Pad Tolerance", tagPADREMV::kDefaultStackedPadTolerance);
}

// Writes the setting only; the Tolerance of an existing tagPADREMV stays until it is reset.
void StoreStackedPadTolerance(int tolerance) { AppSettings().PutInt("General", "Stacked Pad Tolerance", tolerance); }

// Takes over the other record field by field, except PartColors and most of CrossProbe, which stay
// with this one. The list is written by hand: a field added to the record must be added here too,
// or it keeps its old value after a copy.
void tagDESIGNENV::Copy(const tagDESIGNENV& other)
{
    if (this == &other)
        return;
    auto keepColors = PartColors;
    auto keepProbe = CrossProbe;
    // Member-wise copy: texts and tables are values, so nothing is shared.
    DesignName = other.DesignName;
    FilesPath = other.FilesPath;
    MapPath = other.MapPath;
    ActiveLayer = other.ActiveLayer;
    CurrentDcode = other.CurrentDcode;
    CurrentTool = other.CurrentTool;
    CurrentMillTab = other.CurrentMillTab;
    CurrentStencilStep = other.CurrentStencilStep;
    StencilThicknessUnits = other.StencilThicknessUnits;
    StencilThicknessPrecision = other.StencilThicknessPrecision;
    StencilThicknessNoTrailZeros = other.StencilThicknessNoTrailZeros;
    AnnotateStepAreas = other.AnnotateStepAreas;
    StepCornerRadius = other.StepCornerRadius;
    ColorBarAutoRedraw = other.ColorBarAutoRedraw;
    SketchStick = other.SketchStick;
    SketchMode = other.SketchMode;
    OverlayMode = other.OverlayMode;
    Highlights = other.Highlights;
    Selections = other.Selections;
    ShowErrors = other.ShowErrors;
    ViewComposites = other.ViewComposites;
    ViewVirtualPanels = other.ViewVirtualPanels;
    ViewTopParts = other.ViewTopParts;
    ViewBottomParts = other.ViewBottomParts;
    ViewSteps = other.ViewSteps;
    LayerVisRef = other.LayerVisRef;
    BkColor = other.BkColor;
    Undo = other.Undo;
    ViewMetric = other.ViewMetric;
    Precision = other.Precision;
    Units = other.Units;
    NoTrailZeros = other.NoTrailZeros;
    MacroRunning = other.MacroRunning;
    DesignLoaded = other.DesignLoaded;
    MacroCount = other.MacroCount;
    AutoPan = other.AutoPan;
    InterpolatedArcs = other.InterpolatedArcs;
    MinimizeRedraws = other.MinimizeRedraws;
    MapPathFixed = other.MapPathFixed;
    Modified = other.Modified;
    FileOperationActive = other.FileOperationActive;
    CrossHair = other.CrossHair;
    DesignOffset[0] = other.DesignOffset[0];
    DesignOffset[1] = other.DesignOffset[1];
    NetID = other.NetID;
    SelectionFilterBar = other.SelectionFilterBar;
    ZoomToNet = other.ZoomToNet;
    ColorBarControlsLayerSets = other.ColorBarControlsLayerSets;
    ImportWarnings = other.ImportWarnings;
    ContextMenuDisabled = other.ContextMenuDisabled;
    Repaint = other.Repaint;
    ViewModes[0] = other.ViewModes[0];
    ViewModes[1] = other.ViewModes[1];
    ViewWindow = other.ViewWindow;
    ArcSectorize = other.ArcSectorize;
    SectorAngle = other.SectorAngle;

    Grid = other.Grid;
    Ortho = other.Ortho;
    PreviousView = other.PreviousView;
    SavedViews = other.SavedViews;
    Extensions = other.Extensions;
    FilmBox = other.FilmBox;
    Plots = other.Plots;
    HpglIn = other.HpglIn;
    ApPour = other.ApPour;
    Text = other.Text;
    Rotate = other.Rotate;
    DcodeScale = other.DcodeScale;
    Scale = other.Scale;
    PanelCount = other.PanelCount;
    Panels = other.Panels;
    LayerSpread = other.LayerSpread;
    Vent = other.Vent;
    Davazi = other.Davazi;
    Teardrop = other.Teardrop;
    Netlists = other.Netlists;
    // Goes through tagPADREMV::operator=, so the copy's Reserved pointer is null.
    PadRemoval = other.PadRemoval;
    SnapToGolden = other.SnapToGolden;
    NcInfo = other.NcInfo;
    UnsegmentArcs = other.UnsegmentArcs;
    MergeFile = other.MergeFile;
    SilkscreenFix = other.SilkscreenFix;
    DrawToFlash = other.DrawToFlash;
    AutoDrawToFlash = other.AutoDrawToFlash;
    Centroid = other.Centroid;
    Bom = other.Bom;
    SegmentArcs = other.SegmentArcs;
    ApReport = other.ApReport;
    CopperArea = other.CopperArea;
    Milling = other.Milling;
    UnsegmentArcs2 = other.UnsegmentArcs2;
    DisplayNC = other.DisplayNC;
    ToolFiles = other.ToolFiles;
    AbsCoords = other.AbsCoords;
    DxfImport = other.DxfImport;
    DxfExport = other.DxfExport;
    OdbxImport = other.OdbxImport;
    FurtherValue = other.FurtherValue;
    FurtherText1 = other.FurtherText1;
    FurtherText2 = other.FurtherText2;
    Dimension = other.Dimension;
    ConstructionLines = other.ConstructionLines;
    NoteBalloons = other.NoteBalloons;
    LayerCompare = other.LayerCompare;
    NetlistCompare = other.NetlistCompare;
    Snowman = other.Snowman;
    VCut = other.VCut;
    Reserved = other.Reserved;

    // Only the cross-probe switches travel; its lists stay with their record.
    CrossProbe = keepProbe;
    CrossProbe.Enabled = other.CrossProbe.Enabled;
    CrossProbe.EnableOnStartup = other.CrossProbe.EnableOnStartup;
    CrossProbe.SendOnZoom = other.CrossProbe.SendOnZoom;
    CrossProbe.ZoomOnProbe = other.CrossProbe.ZoomOnProbe;
    CrossProbe.CadLayerControl = other.CrossProbe.CadLayerControl;
    PartColors = keepColors;
}

// Fits the pen and spread tables of one plot to a layer count. Growing from 4 to 6 keeps entries 0
// to 3 and sets 4 and 5 to defaults; shrinking only drops the end. A bad plot index or a negative
// count changes nothing.
void tagDESIGNENV::ResizePlotLayerTables(int plot, int newCount, int oldCount)
{
    if (plot < 0 || plot >= kPlotCount || newCount < 0)
        return;
    auto& p = Plots[static_cast<std::size_t>(plot)];
    p.Pens.resize(static_cast<std::size_t>(newCount));
    p.Spreads.resize(static_cast<std::size_t>(newCount));
    // Equal counts mean a full reset: every entry goes back to defaults. Otherwise oldCount is
    // clamped, so when it exceeds newCount the loop has nothing to do.
    int from = (newCount == oldCount) ? 0 : std::clamp(oldCount, 0, newCount);
    for (int i = from; i < newCount; ++i) {
        p.Pens[static_cast<std::size_t>(i)] = tagPLOTPEN();
        p.Spreads[static_cast<std::size_t>(i)] = tagPLOTSPREAD();
    }
}

void tagDESIGNENV::ClearSavedViews()
{
    PreviousView.Clear();
    for (auto& v : SavedViews)
        v.Clear();
}

std::string FormatVersion(const tagPROGRAMVERSION& v)
{
    char buf[64];
    if (v.Revision != 0)
        std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", v.Major, v.Minor, v.Build, v.Revision);
    else
        std::snprintf(buf, sizeof buf, "%d.%d.%d", v.Major, v.Minor, v.Build);
    return buf;
}

tagPROGRAMVERSION GetProgramVersion()
{
    tagPROGRAMVERSION v;
#ifdef PRADELIX_VERSION_MAJOR
    v.Major = PRADELIX_VERSION_MAJOR;
    v.Minor = PRADELIX_VERSION_MINOR;
    v.Build = PRADELIX_VERSION_BUILD;
    v.Revision = PRADELIX_VERSION_REVISION;
#endif
    // Major 0 counts as no version. The fallback has revision 0, so FormatVersion writes it as
    // "16.9.65535".
    if (v.Major == 0) {
        v.Major = 16;
        v.Minor = 9;
        v.Build = 65535;
        v.Revision = 0;
    }
    return v;
}

CEnvironment::CEnvironment() : m_abort(std::make_unique<tagABORTSTATE>())
{
    ProgramVersion = GetProgramVersion();
    // The font names become ids before any font is added. SelectStrokeFont turns id 0 into this
    // one, and finds it only once a font of that name is in the list.
    m_standardFont = StringId("Stroke-Standard");
    m_dimensionFont = StringId("Stroke-Dimension");
    ResetDesign();
}

// Members are destroyed after this body, so m_abort is still there for the call.
CEnvironment::~CEnvironment() { EndAbortCheck(*m_abort, true); }

// Replaces the whole design record and sets the session switches to fixed values, without
// consulting the settings. References to the previous record are invalid afterwards.
void CEnvironment::ResetDesign()
{
    m_design = std::make_unique<tagDESIGNENV>();
    HighlightDrawingSwitch = 1;
    NewItemFlags = 0;
    RedlineMode = false;
    ExtentsIncludeApertures = true;
    ShowCoordinates = true;
    PickBoxShown = false;
    FilmBoxShown = false;
    OriginMarkerShown = true;
    HighlightDrawing = true;
    NetCompareOk = false;
    BacksideView = false;
    CustomsUpdated = false;
    GenAutoDrills = true;
    NcUpdate = true;
    FiducialsChanged = false;
    PickBoxSize = 10;
    DesignID = SystemTickCount();
    UniqID = 0;
    PumpingMessages = false;
    WaitingForInput = false;
}

// Refills the existing record instead of replacing it, so references to it stay good and a field
// not set here keeps its value from the previous design. That is what lets MapPathFixed and
// MapPath carry over.
void CEnvironment::ResetDesignRecord()
{
    tagDESIGNENV& d = *m_design;
    FormatSettings().ReloadFormatSettings();
    d.FilesPath = CurrentFolderCut();
    // A fixed map path survives a new design; otherwise it follows the current folder.
    if (!d.MapPathFixed)
        d.MapPath = d.FilesPath;
    d.InterpolatedArcs = 1;
    d.Modified = 0;
    d.Extensions = ExtensionSettings;
    d.ActiveLayer = 0;
    d.CurrentTool = 1;
    d.CurrentDcode = 10;
    d.DesignOffset[0] = d.DesignOffset[1] = 0;
    d.BkColor = ColorIndexFromName(BgColorSetting);
    d.Grid.GridVisible = DefaultGrid.GridVisible;
    d.Grid.GridSnap = DefaultGrid.GridSnap;
    d.Grid.GridX = DefaultGrid.GridX;
    d.Grid.GridY = DefaultGrid.GridY;
    d.FilmBox.Width = DefaultFilmBox.Width;
    d.FilmBox.Height = DefaultFilmBox.Height;
    d.FilmBox.Color = DefaultFilmBox.Color;
    d.ClearSavedViews();
    d.ViewComposites = 0;
    d.ColorBarControlsLayerSets = ColorBarControlsLayerSetsSetting;
    d.Rotate.Degrees = 0.0;
    d.Rotate.Pivot = 0;
    d.Rotate.Value = 1;
    d.SegmentArcs.SettingChordAngle = ChordAngleSetting;
    d.SegmentArcs.Reset();
    d.MergeFile.Reset();
    d.PanelCount = 0;
    for (auto& p : d.Panels)
        p.Reset();
    // Needs ActiveLayer already set to 0 above, or the NC data would be reset for the previous
    // design's layer.
    d.NcInfo.ResetFor(d.ActiveLayer);
    d.DrawToFlash.Reset();
    d.AutoDrawToFlash.Reset();
    d.Vent.Reset();
    d.LayerSpread.Reset();
    d.ApReport.Reset();
    d.SilkscreenFix.Reset();
    d.SnapToGolden.Reset();
    d.Plots[kPlotHpgl].ResetHpgl();
    d.Plots[kPlotPostScript].ResetPostScript();
    d.HpglIn = tagHPGLIN();
    // The previous design's flags decide the netlist bit; Flags is set only after this reset.
    if (Flags & kFlagNetlistBit)
        d.Netlists[0].Flags |= kFlagNetlistBit;
    d.DisplayNC.ForcedSwitch = 1;
    d.Milling.Reset();
    // Runs after the resets above, so they cannot overwrite what it puts into the record.
    CommandSettings().ReloadCommandSettings(d);
    d.Snowman.Reset();
    d.Teardrop.Reset();
    d.PadRemoval.Reset();
    d.ApPour.Reset();
    d.CrossProbe.Reset();
    DefaultRecords().TestPoints.ResetSides();
}

// The order matters: ResetDesignRecord still reads the old Flags, so FlagsSetting is stored after
// it. The id is renewed and the properties and analysis results are emptied before
// NewDesignDataReset runs.
void CEnvironment::NewDesign()
{
    // The constructor already makes a record, so this is only a fallback, and it leaves a log
    // entry.
    if (!m_design) {
        LogAssume("Env.cpp", 914);
        m_design = std::make_unique<tagDESIGNENV>();
    }
    ResetDesignRecord();
    Flags = FlagsSetting;
    m_design->NetID = 0;
    SelectGroupCount = 0;
    NewDesignId();
    NetCompareOk = false;
    BacksideView = false;
    CustomsUpdated = false;
    DesignProperties.clear();
    AnalysisResults = tagANALYSISRESULTS();
    NewDesignDataReset();
}

// Advances the counter and returns DesignID plus the counter. With peek nothing advances, and the
// result is the bare counter without DesignID added.
std::uint32_t CEnvironment::NextUniqueId(bool peek)
{
    if (peek)
        return UniqID;
    // 0 is no identifier: a design id near the top of the range wraps past it.
    if (DesignID + ++UniqID == 0)
        ++UniqID;
    return DesignID + UniqID;
}

// Restarts the counter together with the base, so the next identifier is normally DesignID + 1.
std::uint32_t CEnvironment::NewDesignId()
{
    DesignID = SystemTickCount();
    UniqID = 0;
    return DesignID;
}

// Returns the layer that was active before, also when the new one is refused, so the caller can
// restore it later. On an NC layer the current tool is moved to one that layer has, if needed.
int CEnvironment::SetActiveLayer(int layer, bool refresh)
{
    tagDESIGNENV& d = *m_design;
    int previous = d.ActiveLayer;
    IDesignTables& tables = DesignTables();
    if (!tables.IsValidLayer(layer))
        return previous;
    d.ActiveLayer = layer;
    tables.ShowActiveLayer(layer);
    if (tables.IsNcLayer(layer)) {
        std::vector<int> tools = tables.LayerTools(layer);
        // With tools 2, 5 and 9, a current tool 5 stays, 6 becomes 9, and 10 wraps to 2. A layer
        // without tools leaves the current tool at 0.
        if (std::find(tools.begin(), tools.end(), d.CurrentTool) == tools.end()) {
            // The next defined tool after the current one, wrapping to the first.
            int next = 0;
            for (int t : tools)
                if (t > d.CurrentTool && (next == 0 || t < next))
                    next = t;
            if (next == 0 && !tools.empty())
                next = *std::min_element(tools.begin(), tools.end());
            d.CurrentTool = next;
        }
    }
    if (refresh) {
        ColorBarChanged(false);
        LayerBarChanged();
    }
    return previous;
}

// Returns the previous D-code whether or not the new one was accepted. An undefined one changes
// nothing and refreshes nothing.
int CEnvironment::SetCurrentDcode(int dcode, bool refresh)
{
    int previous = m_design->CurrentDcode;
    if (DesignTables().IsDefinedDcode(dcode)) {
        m_design->CurrentDcode = dcode;
        if (refresh)
            LayerBarChanged();
    }
    return previous;
}

// Unlike SetCurrentDcode, returns the tool in force after the call, so a result other than the
// argument means it was refused. Only tools of the active layer are accepted, so the layer has to
// be set first.
int CEnvironment::SetCurrentTool(int tool, bool refresh)
{
    tagDESIGNENV& d = *m_design;
    std::vector<int> tools = DesignTables().LayerTools(d.ActiveLayer);
    if (std::find(tools.begin(), tools.end(), tool) != tools.end()) {
        d.CurrentTool = tool;
        if (refresh)
            LayerBarChanged();
    }
    return d.CurrentTool;
}

// Returns the tab in force after the call, as SetCurrentTool does; an unknown id leaves it
// unchanged.
std::int64_t CEnvironment::SetCurrentMillTab(std::int64_t id, bool refresh)
{
    if (DesignTables().MillTabExists(id)) {
        m_design->CurrentMillTab = id;
        if (refresh)
            LayerBarChanged();
    }
    return m_design->CurrentMillTab;
}

// Same contract as SetCurrentMillTab: the result is the step in force, not the previous one.
int CEnvironment::SetCurrentStencilStep(int id, bool refresh)
{
    if (DesignTables().StencilStepExists(id)) {
        m_design->CurrentStencilStep = id;
        if (refresh)
            LayerBarChanged();
    }
    return m_design->CurrentStencilStep;
}

// Returns the old state so that the caller can put it back. Like the two setters below, it
// triggers no redraw itself.
bool CEnvironment::SetPartsTopView(bool on)
{
    bool previous = m_design->ViewTopParts != 0;
    m_design->ViewTopParts = on ? 1 : 0;
    return previous;
}

bool CEnvironment::SetPartsBottomView(bool on)
{
    bool previous = m_design->ViewBottomParts != 0;
    m_design->ViewBottomParts = on ? 1 : 0;
    return previous;
}

bool CEnvironment::SetStepsView(bool on)
{
    bool previous = m_design->ViewSteps != 0;
    m_design->ViewSteps = on ? 1 : 0;
    return previous;
}

void CEnvironment::ShowPickBox(bool on)
{
    // The erase comes first, while PickBoxShown still has the value the cross hair was last drawn
    // with.
    WindowSide().EraseCrossHair();
    PickBoxShown = on;
}

// A size that falls below 0 or reaches the desktop width becomes 0. On a desktop 1920 wide, 1915
// plus 10 gives 0 and not 1919.
void CEnvironment::AdjustPickBoxSize(int delta)
{
    WindowSide().EraseCrossHair();
    // Added in 64 bits, so a large delta cannot overflow int before the limits are tested.
    long long size = static_cast<long long>(PickBoxSize) + delta;
    if (size < 0)
        size = 0;
    int desktop = WindowSide().DesktopWidth();
    // A width of 0 or less switches this limit off; the INT_MAX test below then keeps the cast in
    // range.
    if (desktop > 0 && size >= desktop)
        size = 0;
    if (size > INT_MAX)
        size = 0;
    PickBoxSize = static_cast<int>(size);
}

bool CEnvironment::IsSiebMeyerDialect() const
{
    int d = m_design->DisplayNC.Dialect;
    return d == kNcSiebMeyer1000 || d == kNcSiebMeyer3000;
}

bool CEnvironment::SetNcDialect(int n)
{
    // Relies on the dialect constants being consecutive, with kNcExcellon the lowest and
    // kNcTakeuchi the highest. A new dialect outside that span would be refused.
    if (n < kNcExcellon || n > kNcTakeuchi)
        return false;
    m_design->DisplayNC.Dialect = n;
    return true;
}

void CEnvironment::LoadSqueegeeView()
{
    SqueegeeView = AppSettings().GetInt("Settings", "Squeegee View", 0) != 0;
    // The squeegee view excludes the backside view. When the setting is off, BacksideView stays as
    // it was.
    if (SqueegeeView)
        BacksideView = false;
}

bool CEnvironment::IsInteractiveCommandRunning() const { return ShellCommands().IsCommandActive(); }

std::string CEnvironment::GetCommandName(int command) const
{
    std::string name = ShellCommands().CommandName(command);
    return name.empty() ? std::string("<NotAssigned>") : name;
}

// Picks one of three colour schemes by layer type, then a colour by the scheme's mode.
// Through-hole parts always use scheme 2.
int CEnvironment::GetPartColor(bool throughHole, int layerType, int deviceColor, int layerFlashColor) const
{
    const tagDESIGNENV& d = *m_design;
    // A shift by a negative count or by 32 and more is undefined. Types outside 0 to 31 get no
    // bit, match neither mask and stay with scheme 2.
    std::uint32_t bit = (layerType >= 0 && layerType < 32) ? (1u << layerType) : 0u;
    const tagPARTCOLORS* scheme = &d.PartColors[2];
    if (!throughHole) {
        // Bits 6, 10, 12 and 14 are set here, and bits 8, 11, 13 and 15 in the mask below. Type 8
        // gives 0x100, so it takes scheme 1 and, in by-kind mode, that scheme's Mask colour.
        if (bit & 0x5440u)
            scheme = &d.PartColors[0];
        else if (bit & 0xA900u)
            scheme = &d.PartColors[1];
    }
    switch (scheme->Mode) {
    case kPartColorByDevice:
        return deviceColor;
    case kPartColorByKind:
        if (scheme->SingleColor)
            return scheme->Conductor;
        if (layerType >= 0 && layerType <= 6)
            return scheme->Conductor;
        if (layerType == 7 || layerType == 8)
            return scheme->Mask;
        if (layerType == 9 || layerType == 10)
            return scheme->Paste;
        return scheme->Conductor;
    default:
        return layerFlashColor;
    }
}

namespace {
// The slot's object, kept beside it: the view asks for it many times an item.
CEnvironment* environmentNow = nullptr;

std::unique_ptr<CEnvironment>& EnvironmentSlot()
{
    struct tagENVSLOT {
        std::unique_ptr<CEnvironment> env;
        // This body runs before env is destroyed, so the pointer is already null while the
        // environment's destructor is at work.
        ~tagENVSLOT() { environmentNow = nullptr; }
    };
    static tagENVSLOT slot;
    return slot.env;
}

// The slow path of GetEnvironment, kept out of line so that the usual call is just a pointer test.
[[gnu::noinline]] CEnvironment& MakeEnvironment()
{
    auto& slot = EnvironmentSlot();
    if (!slot) {
        slot = std::make_unique<CEnvironment>();
        // A fresh object: the environment holds session values only (its ports live elsewhere).
        static const int handle = RegisterSessionReset(SessionTier::AppServices, "app.environment", [] {
            // The order matters: the pointer is cleared first, and the old environment is gone,
            // its abort check ended, before the new one is built. If building throws, the pointer
            // stays null and the next GetEnvironment builds again; the static handle keeps the
            // registration from being repeated.
            auto& s = EnvironmentSlot();
            environmentNow = nullptr;
            s.reset();
            s = std::make_unique<CEnvironment>();
            environmentNow = s.get();
        });
        (void)handle;
    }
    environmentNow = slot.get();
    return *slot;
}
}  // namespace

CEnvironment& GetEnvironment() { return environmentNow ? *environmentNow : MakeEnvironment(); }

tagDESIGNENV& GetDesignEnv() { return GetEnvironment().Design(); }

// Adds the font without selecting it. The current font is held as an index, so appending does not
// change which one is current.
void CEnvironment::AddStrokeFont(tagSTROKEFONT font) { m_fonts.push_back(std::move(font)); }

std::vector<STRID> CEnvironment::GetStrokeFontNames() const
{
    std::vector<STRID> names;
    for (const auto& f : m_fonts)
        names.push_back(f.Name);
    return names;
}

bool CEnvironment::HasStrokeFontId(STRID id) const
{
    if (id == 0)
        return false;
    for (const auto& f : m_fonts)
        if (f.Name == id)
            return true;
    return false;
}

bool CEnvironment::HasStrokeFont(const char* name) const
{
    if (!name)
        return false;
    // An id of 0 means the name is not known as a string, so no font can carry it.
    STRID id = StringPresent(name);
    return id != 0 && HasStrokeFontId(id);
}

// Id 0 asks for the standard font. When no font has the id, the selection stays as it was and
// false comes back.
bool CEnvironment::SelectStrokeFont(STRID id)
{
    if (id == 0)
        id = m_standardFont;
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i].Name == id) {
            m_currentFont = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Null for a code outside 0 to 255 or when there are no fonts. The result points into the font's
// own table, so the caller must not free it.
const tagSTROKECHAR* CEnvironment::GetGlyph(int code) const
{
    if (m_fonts.empty() || code < 0 || code > 255)
        return nullptr;
    // A selection index that fits no font falls back to the first one.
    const tagSTROKEFONT& f = (m_currentFont >= 0 && m_currentFont < static_cast<int>(m_fonts.size()))
        ? m_fonts[static_cast<std::size_t>(m_currentFont)]
        : m_fonts.front();
    return &f.Chars[static_cast<std::size_t>(code)];
}

// Each entry is a label and its value joined by a line break. Counts come from the figures passed
// in, the rest from the environment.
std::vector<std::string> CEnvironment::GetDesignInfo(const tagDESIGNFIGURES& g) const
{
    auto yesNo = [](bool b) { return std::string(b ? "Yes" : "No"); };
    auto num = [](long long n) { return std::to_string(n); };
    std::vector<std::string> out;
    out.push_back("Pradelix\n" + FormatVersion(ProgramVersion));
    out.push_back("Design\n" + m_design->DesignName);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%x", DesignID);
    out.push_back(std::string("Unique ID\n") + hex);
    out.push_back("DB version\n" + num(g.DbMajor) + "." + num(g.DbMinor));
    out.push_back("Created/Modified\n" + (g.DateText == "?" ? std::string("<not saved>") : g.DateText));
    if (!g.SourceFormat.empty())
        out.push_back("Source Format\n" + g.SourceFormat);
    // MCM/LTCC wins when both flags are set.
    out.push_back(std::string("Technology\n") +
                  (g.McmLtccValid ? "MCM/LTCC" : (g.FirstDrillSetValid ? "Blind/Buried vias" : "Conventional")));
    out.push_back("Advanced panel\n" + yesNo(g.AdvancedPanel));
    out.push_back("Virtual panels defined\n" + num(m_design->PanelCount));
    out.push_back("Layers total/cond/NC\n" + num(g.LayersNonEmpty) + "/" + num(g.LayersConductor) + "/" +
                  num(g.LayersNc));
    out.push_back("Db item count\n" + num(g.ItemCount));
    // Without extents the four values are written as 0.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (g.HasExtents) {
        x1 = g.ExtentsX1;
        y1 = g.ExtentsY1;
        x2 = g.ExtentsX2;
        y2 = g.ExtentsY2;
    }
    out.push_back(std::string("Db extents\n") + FormatCoord(x1) + ", " + FormatCoord(y1) + ", " + FormatCoord(x2) +
                  ", " + FormatCoord(y2));
    out.push_back("Item level polarity\n" + yesNo(g.ItemLevelPolarity));
    out.push_back("Border Layer\n" + (g.BorderLayer.empty() ? std::string("<not defined>") : g.BorderLayer));
    out.push_back("Netlist Valid\n" + yesNo(g.NetlistValid));
    out.push_back("Nets defined\n" + num(g.Nets));
    out.push_back("External nets defined\n" + num(g.ExternalNets));
    out.push_back("Parts defined\n" + num(g.Parts));
    out.push_back("Fiducials defined\n" + num(g.Fiducials));
    out.push_back("Emedded passives\n" + yesNo(g.EmbeddedPassives));
    out.push_back("Analysis entries\n" + num(AnalysisResults.NextEntry));
    out.push_back("Apertures used/defined\n" + num(g.AperturesUsed) + "/" + num(g.AperturesDefined));
    out.push_back("NC Tool tables\n" + num(g.NcToolTables));
    out.push_back("NC Tools used/defined\n" + num(g.NcToolsUsed) + "/" + num(g.NcToolsDefined));
    out.push_back("Composites defined\n" + num(g.Composites));
    out.push_back("Dimensioned\n" + yesNo(g.Dimensioned));
    out.push_back("Redlined\n" + yesNo(g.Redlined));
    for (const auto& [name, value] : DesignProperties)
        if (name.rfind("$$", 0) != 0)
            out.push_back(name + "\n" + value);
    return out;
}

// All values go into a copy that replaces the design's record at the very end. A refused value or
// a declined file prompt returns false and leaves the record unchanged.
bool CEnvironment::AcceptDavaziDialog(const tagDAVAZIDIALOG& dialog)
{
    tagDESIGNENV& d = *m_design;
    tagDAVAZI work = d.Davazi;
    work.ReportFile = CutTo(dialog.ReportFile, kReportNameMax);

    // Every typed value must read; a bad one is named and the dialog stays open.
    auto refuse = [](const std::string& label, const std::string& text) {
        ReportError("\"" + text + "\" is not a valid value for " + label, -3);
        return false;
    };
    // Without a reader the copy keeps the layers it came with; the D-codes below work the same
    // way.
    if (dialog.ReadLayerRange) {
        work.Filter.Layers.clear();
        if (!dialog.ReadLayerRange(dialog.FromLayer, work.Filter.Layers))
            return refuse("From Layer:", dialog.FromLayer);
    }
    if (dialog.ReadDcodeRange) {
        std::vector<bool> set(kToolFilterDcodes, false);
        if (!dialog.ReadDcodeRange(dialog.Dcodes, set))
            return refuse("D-Code:", dialog.Dcodes);
        // Restores the fixed length in case the reader changed it.
        set.resize(kToolFilterDcodes, false);
        work.Filter.Dcodes = std::move(set);
    }
    long long toLayer = 0;
    if (!ParseInteger(dialog.ToLayer, toLayer) || toLayer < 0 || toLayer > INT_MAX)
        return refuse("To Layer:", dialog.ToLayer);
    // The dialog counts from 1 and the record from 0: 3 is stored as 2, and 0 as -1.
    work.DestLayer = static_cast<int>(toLayer) - 1;
    bool metric = d.ViewMetric != 0;
    // Reads a length in the units of the current view and writes it in database units. A text that
    // is no number and a value that fails to convert are refused alike.
    auto length = [&](const std::string& label, const std::string& text, int& out) {
        double v = 0;
        if (!ParseNumber(text, v) || !ToDbUnitsChecked(v, metric, d.Units, out))
            return refuse(label, text);
        return true;
    };
    if (!length("Pad/Pad:", dialog.PadToPad, work.PadToPad))
        return false;
    if (!length("Pad/Trace:", dialog.PadToTrace, work.PadToTrace))
        return false;
    if (!length("Offset:", dialog.Offset, work.HostOffset))
        return false;
    double minPercent = 0, maxPercent = 0;
    if (!ParseNumber(dialog.MinPercent, minPercent))
        return refuse("Min Percent:", dialog.MinPercent);
    if (!ParseNumber(dialog.MaxPercent, maxPercent))
        return refuse("Max Percent:", dialog.MaxPercent);
    work.MinPercent = minPercent / 100.0;
    work.MaxPercent = maxPercent / 100.0;
    work.Window = dialog.Window ? 1 : 0;

    // Asked last, so the user sees the file prompt only when every value has been read.
    auto path = ConfirmReplaceFile(work.ReportFile, FileFilters().Report, d.Extensions.Lists[kExtReport]);
    if (!path)
        return false;
    // A path differing only in case counts as the same file, and the name as typed is kept.
    if (!SameNoCase(*path, work.ReportFile))
        work.ReportFile = CutTo(*path, kReportNameMax);
    // Read again after the prompt, so the record's present value is kept rather than the one
    // copied at the start.
    work.Append = d.Davazi.Append;
    // Remembers the name after any change made in the prompt, so it matches ReportFile exactly.
    work.ConfirmedReport = work.ReportFile;
    d.Davazi = work;
    return true;
}
