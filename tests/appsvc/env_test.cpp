/*
 * Checks the environment object and the design record inside it: the defaults, what a new design
 * or a session reset changes, and the setters, id counter, copies, fonts, information lines and
 * dialog built on them. Each test works on the shared environment or on a record of its own. Fake
 * design tables, windows, listeners and command settings stand in for the rest of the program, and
 * some tests act before creating one to show the behaviour without it. Two stages of defaults have
 * to be kept apart: a record that has just been constructed, and the same record after NewDesign,
 * which gives several fields other values.
 */
#include <algorithm>
#include <climits>
#include <fstream>
#include <vector>

#include "AppFixture.h"
#include "FakePorts.h"
#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "appsvc/Units.h"
#include "platform/Clock.h"

namespace {

class EnvTest : public AppTest {};

// These are the values before any NewDesign. Some change there: the current D-code goes from 0 to
// 10, the current tool from 0 to 1 and interpolated arcs from 0 to 1.
TEST_F(EnvTest, NewRecordHasTheHeaderDefaults)
{
    const tagDESIGNENV d;
    EXPECT_TRUE(d.DesignName.empty());
    EXPECT_EQ(d.ActiveLayer, 0);
    EXPECT_EQ(d.CurrentDcode, 0);
    EXPECT_EQ(d.CurrentTool, 0);
    EXPECT_EQ(d.CurrentStencilStep, -1);
    EXPECT_EQ(d.StencilThicknessUnits, 1);
    EXPECT_EQ(d.StencilThicknessPrecision, 2);
    EXPECT_TRUE(d.AnnotateStepAreas);
    EXPECT_EQ(d.StepCornerRadius, 1000000);
    EXPECT_EQ(d.ColorBarAutoRedraw, 1);
    EXPECT_EQ(d.Precision, 6);
    EXPECT_EQ(d.Units, 0);
    EXPECT_EQ(d.ViewMetric, 0);
    EXPECT_FALSE(d.NoTrailZeros);
    EXPECT_EQ(d.ZoomToNet, 1);
    EXPECT_EQ(d.ColorBarControlsLayerSets, 1);
    EXPECT_EQ(d.InterpolatedArcs, 0);
    EXPECT_EQ(d.DesignOffset[0], 0);
}

TEST_F(EnvTest, NewRecordHasTheSubRecordDefaults)
{
    const tagDESIGNENV d;
    EXPECT_EQ(d.Grid.GridX, 635000);
    EXPECT_EQ(d.Grid.GridY, 635000);
    EXPECT_EQ(d.Grid.GridSnap, 0);
    EXPECT_DOUBLE_EQ(d.Ortho.SnapAngle, 45 * 3.14159265358979 / 180);
    EXPECT_TRUE(d.PreviousView.IsEmpty());
    // An unused view is marked by INT_MAX in x1, not by zeros, so a view whose corner is at 0 can
    // still be told from an empty one.
    for (const auto& v : d.SavedViews)
        EXPECT_EQ(v.x1, INT_MAX);
    EXPECT_EQ(d.FilmBox.Width, 45720000);
    EXPECT_EQ(d.FilmBox.Height, 35560000);
    // The texts stand in index order of the extension lists. The array needs one entry for each of
    // the kExtListCount lists, or the loop below reads past its end.
    const char* ext[] = {"gbr", "map", "drl", "drl", "tl", "plt", "ps", "lj", "ipc", "net", "prdx", "txt", "xml"};
    for (int i = 0; i < kExtListCount; ++i)
        EXPECT_EQ(d.Extensions.Lists[i], ext[i]);
    EXPECT_DOUBLE_EQ(d.Plots[kPlotHpgl].Scale, 1.0);
    EXPECT_EQ(d.ApPour.DestLayer, -1);
    EXPECT_EQ(d.ApPour.FlashClearance, 50800);
    EXPECT_EQ(d.ApPour.MinimumSize, 10160);
    EXPECT_DOUBLE_EQ(d.ApPour.Hatch[1].Angle, 45.0);
    EXPECT_EQ(d.ApPour.RowSpacing, 101600);
    EXPECT_EQ(d.Rotate.Value, 1);
    EXPECT_EQ(d.DcodeScale.ScaleX, 254000);
    // Index 99 is the last panel of the table and index 0 the standard one, so the two lines look
    // at both ends.
    EXPECT_EQ(d.Panels[99].Rows, 1);
    EXPECT_EQ(d.Panels[0].LayerSet, -1);
    EXPECT_EQ(d.LayerSpread.Layer, -1);
    EXPECT_EQ(d.Vent.SpacingX, 1270000);
    EXPECT_EQ(d.Vent.Dcode, 10);
    // A new record has 0 here, while Reset sets the spacing to 15240. Constructing and resetting
    // this record do not give the same state.
    EXPECT_EQ(d.Davazi.PadToPad, 0);
    EXPECT_EQ(d.Davazi.DestLayer, -1);
    EXPECT_TRUE(d.Davazi.Filter.Dcodes[29999]);
    EXPECT_EQ(d.SnapToGolden.Layer, -1);
    EXPECT_EQ(d.SnapToGolden.Distance, 12700);
    EXPECT_DOUBLE_EQ(d.NcInfo.PreDrill, 0.25);
    EXPECT_EQ(d.NcInfo.Window, 1);
    EXPECT_EQ(d.NcInfo.NextFirstSequence, 998);
    EXPECT_EQ(d.NcInfo.NextLastSequence, 1000);
    EXPECT_EQ(d.NcInfo.SwathWidth, 254000);
    EXPECT_EQ(d.NcInfo.OptimizationLevel, 50);
    EXPECT_DOUBLE_EQ(d.UnsegmentArcs.AngleTolerance, 15.0);
    EXPECT_EQ(d.UnsegmentArcs.MinimumSegments, 4);
    EXPECT_EQ(d.MergeFile.Handle, -1);
    EXPECT_EQ(d.SilkscreenFix.Spacing, 25400);
    EXPECT_EQ(d.DrawToFlash.PatternLayer, nullptr);
    EXPECT_EQ(d.DrawToFlash.SpecifiedDcode, -1);
    EXPECT_EQ(d.DrawToFlash.Tolerance, 1270);
    EXPECT_EQ(d.DrawToFlash.ReplaceRotated, 1);
    EXPECT_EQ(d.DrawToFlash.Method, 1);
    EXPECT_EQ(d.DrawToFlash.ApertureShape, 2);
    EXPECT_EQ(d.DrawToFlash.CustomsOnly, 0);
    EXPECT_EQ(d.DrawToFlash.NetStamps.size(), 999u);
    EXPECT_EQ(d.DrawToFlash.LayerToConvert, 0);
    EXPECT_EQ(d.AutoDrawToFlash.ControlLayer, -1);
    EXPECT_EQ(d.AutoDrawToFlash.Tolerance, 1270);
    EXPECT_EQ(d.AutoDrawToFlash.MaxSizeY, 635000);
    EXPECT_DOUBLE_EQ(d.SegmentArcs.ChordAngle, 10);
    EXPECT_EQ(d.ApReport.Sort, 1);
    EXPECT_EQ(d.CopperArea.BoardThickness, 127000);
    EXPECT_EQ(d.CopperArea.NcLayer, -1);
    EXPECT_EQ(d.DisplayNC.Dialect, kNcExcellon2);
    EXPECT_EQ(d.DisplayNC.CrossHairX, 20);
    EXPECT_EQ(d.DisplayNC.PlungeColor, 202);
    EXPECT_DOUBLE_EQ(d.DxfExport.FillSize, 0.005);
    EXPECT_EQ(d.DxfExport.EndCaps, 1);
    EXPECT_EQ(d.DxfExport.EndCapsInCustoms, 1);
    EXPECT_EQ(d.DxfExport.RoundPadsAsCircles, 0);
    EXPECT_EQ(d.DxfExport.PolygonMode, kDxfPolyline);
    EXPECT_TRUE(d.DxfExport.OutputFile.empty());
    EXPECT_EQ(d.ConstructionLines.Width, 12700);
    EXPECT_EQ(d.NoteBalloons.ArrowStyle, 3);
    EXPECT_EQ(d.LayerCompare.Value, 500);
    EXPECT_EQ(d.LayerCompare.Tolerance, 1270);
    EXPECT_TRUE(d.CrossProbe.SendOnZoom);
    EXPECT_FALSE(d.CrossProbe.Enabled);
    EXPECT_EQ(d.VCut.Angle, 30000);
    EXPECT_EQ(d.VCut.Web, 20320);
    EXPECT_EQ(d.VCut.OffsetMinus, 5080);
    EXPECT_EQ(d.Reserved.size(), 64u * 128u);
}

// Spoils fields of many kinds, then checks that NewDesign puts each back to its default or to the
// value held in the environment's settings.
TEST_F(EnvTest, NewDesignResetsTheRecord)
{
    CEnvironment& env = GetEnvironment();
    env.FlagsSetting = 0x40000;
    // The grid and film box of a new design come from these environment defaults and not from the
    // record's own 635000 and 45720000, so the values chosen here differ from both.
    env.DefaultGrid.GridX = 1000;
    env.DefaultGrid.GridSnap = 1;
    env.DefaultFilmBox.Width = 777;
    // The reference is taken before NewDesign and used after it, so the record has to be reset in
    // place and not replaced by another object.
    tagDESIGNENV& d = env.Design();
    d.CurrentDcode = 55;
    d.PanelCount = 4;
    d.Panels[3].Rows = 9;
    d.Panels[3].Text = "x";
    d.SavedViews[2].x1 = 5;
    d.Modified = 1;
    d.Davazi.ReportFile = "keep.rep";
    d.CrossProbe.Enabled = true;
    d.CrossProbe.List1.push_back("a");
    d.DrawToFlash.PatternLayer = std::make_shared<int>(1);
    d.DrawToFlash.Tolerance = 5;
    env.NewDesign();
    EXPECT_EQ(d.DrawToFlash.PatternLayer, nullptr);
    EXPECT_EQ(d.DrawToFlash.Tolerance, 1270);
    EXPECT_EQ(d.CurrentDcode, 10);
    EXPECT_EQ(d.CurrentTool, 1);
    EXPECT_EQ(d.ActiveLayer, 0);
    EXPECT_EQ(d.InterpolatedArcs, 1);
    EXPECT_EQ(d.Modified, 0);
    EXPECT_EQ(d.PanelCount, 0);
    EXPECT_EQ(d.Panels[3].Rows, 1);
    EXPECT_TRUE(d.Panels[3].Text.empty());
    EXPECT_TRUE(d.SavedViews[2].IsEmpty());
    EXPECT_EQ(d.Grid.GridX, 1000);
    EXPECT_EQ(d.Grid.GridSnap, 1);
    EXPECT_EQ(d.FilmBox.Width, 777);
    EXPECT_EQ(env.Flags, 0x40000u);
    EXPECT_FALSE(d.CrossProbe.Enabled);
    EXPECT_TRUE(d.CrossProbe.List1.empty());
    // 34 inches at 2540000 to the inch, which makes 86360000.
    EXPECT_EQ(d.Plots[kPlotHpgl].MediaWidth, 34 * 2540000);
    EXPECT_EQ(d.Plots[kPlotHpgl].PenSpeed, 60);
    EXPECT_EQ(d.Plots[kPlotPostScript].MediaHeight, 26670000);
    EXPECT_EQ(d.Milling.Length, 12700);
    EXPECT_EQ(d.DisplayNC.ForcedSwitch, 1);
    EXPECT_FALSE(d.FilesPath.empty());
    EXPECT_EQ(d.MapPath, d.FilesPath);
    // With true the call only reports how many ids have been given out, and a new design starts
    // that count again at 0.
    EXPECT_EQ(env.NextUniqueId(true), 0u);
}

// Reset returns the filters and numbers to their defaults but leaves the report file name alone,
// so the user's last choice carries over.
TEST_F(EnvTest, DavaziResetKeepsTheReportName)
{
    tagDAVAZI v;
    v.ReportFile = "keep.rep";
    v.Filter.Dcodes[12] = false;
    v.Filter.Layers = {1, 2};
    v.Append = 1;
    v.Reset();
    EXPECT_EQ(v.ReportFile, "keep.rep");
    EXPECT_TRUE(v.Filter.Dcodes[12]);
    EXPECT_TRUE(v.Filter.Layers.empty());
    EXPECT_EQ(v.Append, 0);
    // 15240 is 6 mil at 2540 to the mil, and the host offset of -12700 below is -5 mil.
    EXPECT_EQ(v.PadToPad, 15240);
    EXPECT_EQ(v.PadToTrace, 15240);
    EXPECT_EQ(v.HostOffset, -12700);
    EXPECT_DOUBLE_EQ(v.MinPercent, 0.6);
    EXPECT_DOUBLE_EQ(v.MaxPercent, 0.8);
    EXPECT_EQ(v.DestLayer, -1);
}

// Covers two things: Reset reads the tolerance from the stored setting, and assignment gives the
// target its own filters, so later changes to the source do not reach it.
TEST_F(EnvTest, PadRemovalResetTakesTheStoredToleranceAndCopiesAreDeep)
{
    tagPADREMV v;
    // Nothing has been stored yet, so the built-in tolerance of 2540 applies. After 5080 is
    // stored, Reset must bring that value and not this one.
    EXPECT_EQ(v.Tolerance, 2540);
    v.Filter.Dcodes[12] = false;
    v.Filter.Layers = {1, 2};
    v.Window = 1;
    v.DrilledOnly = true;
    int marker = 0;
    // The record does not own what this points to; here it is a local variable. Reset clears the
    // pointer.
    v.Reserved = &marker;
    StoreStackedPadTolerance(5080);
    v.Reset();
    EXPECT_TRUE(v.Filter.Dcodes[12]);
    EXPECT_TRUE(v.Filter.Layers.empty());
    EXPECT_EQ(v.Window, 0);
    EXPECT_FALSE(v.DrilledOnly);
    EXPECT_EQ(v.Reserved, nullptr);
    EXPECT_EQ(v.Tolerance, 5080);

    v.Filter.Layers = {3};
    v.Filter.Dcodes[40] = false;
    v.DrilledOnly = true;
    v.Window = 1;
    v.Reserved = &marker;
    tagPADREMV copy;
    copy.Filter.Layers.clear();
    copy.Filter.Dcodes.clear();  // a target without a set gets one
    copy = v;
    EXPECT_EQ(copy.Filter.Layers, std::vector<int>{3});
    ASSERT_EQ(copy.Filter.Dcodes.size(), v.Filter.Dcodes.size());
    EXPECT_FALSE(copy.Filter.Dcodes[40]);
    EXPECT_TRUE(copy.DrilledOnly);
    EXPECT_EQ(copy.Window, 1);
    EXPECT_EQ(copy.Tolerance, 5080);
    // Assignment takes over every value checked here except this pointer, which stays null in the
    // target although the source has it set.
    EXPECT_EQ(copy.Reserved, nullptr);
    // If the two records shared one layer list, the copy would now show two layers.
    v.Filter.Layers.push_back(4);
    EXPECT_EQ(copy.Filter.Layers.size(), 1u);
}

TEST_F(EnvTest, NetlistBitComesFromThePreviousDesignsFlags)
{
    CEnvironment& env = GetEnvironment();
    // The bit is set in Flags and clear in FlagsSetting. NewDesign has to read the old Flags for
    // the netlist before it overwrites them with the setting, or the bit would be lost.
    env.Flags = kFlagNetlistBit;
    env.FlagsSetting = 0;
    env.NewDesign();
    EXPECT_TRUE(env.Design().Netlists[0].Flags & kFlagNetlistBit);
    EXPECT_EQ(env.Flags, 0u);
}

TEST_F(EnvTest, UniqueIdsStartAfterTheDesignId)
{
    // The second value of the fixed clock, 5000, becomes the design id, and unique ids are that id
    // plus a running count: 5001, then 5002.
    CFixedClock clock(0, 5000);
    SetClock(&clock);
    CEnvironment& env = GetEnvironment();
    env.NewDesign();
    EXPECT_EQ(env.DesignID, 5000u);
    EXPECT_EQ(env.NextUniqueId(true), 0u);
    EXPECT_EQ(env.NextUniqueId(false), 5001u);
    EXPECT_EQ(env.NextUniqueId(false), 5002u);
    // Two ids have been handed out, so the count is 2; asking for it uses up no id.
    EXPECT_EQ(env.NextUniqueId(true), 2u);
    // The clock is a local object, so it must be taken out of use before the test ends, or a
    // pointer to a destroyed object would remain.
    SetClock(nullptr);
}

// Id 0 stands for "no id", so the sum of design id and counter must skip it when it overflows 32
// bits.
TEST_F(EnvTest, UniqueIdsNeverWrapToNoId)
{
    CEnvironment& env = GetEnvironment();
    env.SetDesignId(0xfffffffeu);
    env.SetUniqueIdCounter(0);
    EXPECT_EQ(env.NextUniqueId(false), 0xffffffffu);
    // Counter 2 would give 0xfffffffe + 2 = 0, which is skipped. Counter 3 gives 1, so one call
    // moves the counter by two, as the next line confirms.
    EXPECT_EQ(env.NextUniqueId(false), 1u);
    EXPECT_EQ(env.NextUniqueId(true), 3u);
    EXPECT_EQ(env.NextUniqueId(false), 2u);
}

TEST_F(EnvTest, ProgramVersionWithoutResource)
{
    tagPROGRAMVERSION v = GetProgramVersion();
    EXPECT_EQ(v.Major, 16);
    EXPECT_EQ(v.Minor, 9);
    // 65535 is the build number used when no version resource is found. A real build such as 140
    // is formatted in the same way.
    EXPECT_EQ(v.Build, 65535);
    EXPECT_EQ(FormatVersion(v), "16.9.65535");
    // The version has four numbers but the text shows three; the last one, 2, is left out.
    EXPECT_EQ(FormatVersion({16, 9, 140, 2}), "16.9.140.2");
}

// The size stops at 0 when it is reduced too far, but going up to the desktop width does not stop
// there: it starts again from 0.
TEST_F(EnvTest, PickBoxSizeClamps)
{
    CEnvironment& env = GetEnvironment();
    env.AdjustPickBoxSize(-100);
    EXPECT_EQ(env.PickBoxSize, 0);
    apptest::FakeWindowSide window;
    window.desktopWidth = 1920;
    env.AdjustPickBoxSize(1919);
    EXPECT_EQ(env.PickBoxSize, 1919);
    // 1919 + 1 reaches the desktop width of 1920, so the size goes back to 0; 1919 itself was
    // still accepted.
    env.AdjustPickBoxSize(1);
    EXPECT_EQ(env.PickBoxSize, 0);
    // The cross-hair goes before each change (it is drawn with the pick box's size).
    EXPECT_EQ(window.calls, (std::vector<std::string>{"crosshair", "crosshair"}));
    env.ShowPickBox(true);
    EXPECT_TRUE(env.PickBoxShown);
    EXPECT_EQ(window.calls.size(), 3u);
}

// Copies a filled record and destroys the original before looking at the copy. Most of the
// contents are carried over, but the cross-probe net list and the part colour schemes start
// afresh.
TEST_F(EnvTest, CopiesOwnTheirTexts)
{
    // The records are kept on the heap because they are large: the reserved block alone has 64 *
    // 128 entries.
    auto a = std::make_unique<tagDESIGNENV>();
    a->DesignName = "board";
    a->Panels[1].Text = "panel text";
    a->ResizePlotLayerTables(kPlotHpgl, 3, 0);
    a->CrossProbe.List1.push_back("net");
    a->CrossProbe.ZoomOnProbe = false;
    a->PartColors[0].Mode = kPartColorByDevice;
    a->DrawToFlash.PatternLayer = std::make_shared<int>(7);
    a->DrawToFlash.Method = 0;
    a->DrawToFlash.NetStamps[998] = 42;
    a->DrawToFlash.LayerToConvert = 3;
    auto b = std::make_unique<tagDESIGNENV>(*a);
    // From here on, anything the copy had merely borrowed from the original would be dangling.
    a.reset();
    ASSERT_NE(b->DrawToFlash.PatternLayer, nullptr);
    // The pattern layer is held by a shared pointer, so the copy refers to the same object and
    // keeps it alive after the original is gone.
    EXPECT_EQ(*static_cast<int*>(b->DrawToFlash.PatternLayer.get()), 7);
    EXPECT_EQ(b->DrawToFlash.Method, 0);
    EXPECT_EQ(b->DrawToFlash.NetStamps[998], 42);
    EXPECT_EQ(b->DrawToFlash.LayerToConvert, 3);
    EXPECT_EQ(b->DesignName, "board");
    EXPECT_EQ(b->Panels[1].Text, "panel text");
    EXPECT_EQ(b->Plots[kPlotHpgl].Pens.size(), 3u);
    // The net list is not copied, although the switch beside it, ZoomOnProbe, is.
    EXPECT_TRUE(b->CrossProbe.List1.empty());
    EXPECT_FALSE(b->CrossProbe.ZoomOnProbe);
    EXPECT_EQ(b->PartColors[0].Mode, kPartColorByLayer);
}

TEST_F(EnvTest, PlotTablesFollowTheLayerCount)
{
    tagDESIGNENV d;
    d.ResizePlotLayerTables(kPlotHpgl, 2, 0);
    d.Plots[kPlotHpgl].Pens[0].Pen = 7;
    d.Plots[kPlotHpgl].Spreads[1].Used = 1;
    // The arguments are the plot, the new layer count and the old one. Going from 2 to 4 keeps
    // entries 0 and 1 and gives entries 2 and 3 their defaults, with pen 1.
    d.ResizePlotLayerTables(kPlotHpgl, 4, 2);
    EXPECT_EQ(d.Plots[kPlotHpgl].Pens[0].Pen, 7);
    EXPECT_EQ(d.Plots[kPlotHpgl].Pens[3].Pen, 1);
    EXPECT_EQ(d.Plots[kPlotHpgl].Spreads[1].Used, 1);
    d.ResizePlotLayerTables(kPlotHpgl, 4, 4);  // equal counts: every entry
    EXPECT_EQ(d.Plots[kPlotHpgl].Pens[0].Pen, 1);
    EXPECT_EQ(d.Plots[kPlotHpgl].Spreads[1].Used, 0);
    d.ResizePlotLayerTables(7, 4, 4);  // no such plot: nothing
}

// A setter given an undefined target leaves the current value alone. What is returned differs: for
// the layer and the D-code it is the value before the call, for tool, stencil step and mill tab
// the value in force after it.
TEST_F(EnvTest, SettersKeepTheOldValueForUndefinedTargets)
{
    CEnvironment& env = GetEnvironment();
    env.NewDesign();
    EXPECT_EQ(env.SetActiveLayer(3, false), 0);
    EXPECT_EQ(env.Design().ActiveLayer, 0);
    // Before this object exists no layer counts as defined, which is why the first call had no
    // effect. From here on the setters look up their targets in it.
    apptest::FakeDesignTables tables;
    tables.layers = 10;
    tables.ncLayers = {4};
    tables.tools = {2, 5, 9};
    EXPECT_EQ(env.SetActiveLayer(3, false), 0);
    EXPECT_EQ(env.Design().ActiveLayer, 3);
    EXPECT_EQ(tables.shown, std::vector<int>{3});
    // Layer 4 is the NC layer of the fake. Making it active corrects a tool that is not defined: 6
    // is missing from 2, 5 and 9, so the next higher one, 9, is taken.
    env.Design().CurrentTool = 6;
    env.SetActiveLayer(4, false);
    EXPECT_EQ(env.Design().CurrentTool, 9);
    env.Design().CurrentTool = 10;
    env.SetActiveLayer(4, false);
    EXPECT_EQ(env.Design().CurrentTool, 2);  // wraps to the first
    // There are 10 layers, so 11 is refused and the active layer stays 4.
    EXPECT_EQ(env.SetActiveLayer(11, false), 4);
    EXPECT_EQ(env.Design().ActiveLayer, 4);
    // Tool 3 is not in the table, so the current tool 2 stays and is returned.
    EXPECT_EQ(env.SetCurrentTool(3, false), 2);
    EXPECT_EQ(env.SetCurrentTool(5, false), 5);
    EXPECT_EQ(env.SetCurrentDcode(20, false), 10);
    EXPECT_EQ(env.Design().CurrentDcode, 10);
    tables.dcodes = {20};
    EXPECT_EQ(env.SetCurrentDcode(20, false), 10);
    EXPECT_EQ(env.Design().CurrentDcode, 20);
    EXPECT_EQ(env.SetCurrentStencilStep(4, false), -1);
    tables.steps = {4};
    EXPECT_EQ(env.SetCurrentStencilStep(4, false), 4);
    EXPECT_EQ(env.SetCurrentMillTab(77, false), 0);
    tables.millTabs = {77};
    EXPECT_EQ(env.SetCurrentMillTab(77, false), 77);
    EXPECT_FALSE(env.SetNcDialect(6));
    EXPECT_TRUE(env.SetNcDialect(4));
    EXPECT_TRUE(env.IsSiebMeyerDialect());
    EXPECT_FALSE(env.IsNotSiebMeyerDialect());
}

TEST_F(EnvTest, CommandNamesAndPartColours)
{
    CEnvironment& env = GetEnvironment();
    // Without a shell to ask, every number has this placeholder name; with one, it still serves
    // for unknown numbers.
    EXPECT_EQ(env.GetCommandName(9999), "<NotAssigned>");
    EXPECT_FALSE(env.IsInteractiveCommandRunning());
    apptest::FakeShellCommands shell;
    shell.commands[1880] = "FileOpen";
    EXPECT_EQ(env.GetCommandName(1880), "FileOpen");
    EXPECT_EQ(env.GetCommandName(9999), "<NotAssigned>");
    shell.active = true;
    EXPECT_TRUE(env.IsInteractiveCommandRunning());
    tagDESIGNENV& d = env.Design();
    // The five values are the mode, an unused layer mask of 0 here, and colours for the part
    // kinds. Scheme 0 serves the top side, scheme 1 the bottom and scheme 2 through-hole parts.
    d.PartColors[0] = {kPartColorByKind, 0, 11, 12, 13};
    d.PartColors[1] = {kPartColorByDevice, 0, 0, 0, 0};
    // Top-side layer type 6 (bit 0x40): first scheme, a conductor kind.
    EXPECT_EQ(env.GetPartColor(false, 6, 50, 60), 11);
    // Bottom-side layer type 8 (bit 0x100): second scheme, by device.
    EXPECT_EQ(env.GetPartColor(false, 8, 50, 60), 50);
    // Through-hole parts: third scheme, by layer.
    EXPECT_EQ(env.GetPartColor(true, 6, 50, 60), 60);
}

// The reset makes the record new but must not cut the links to the design tables and the
// listeners, which were set up before it and are not registered again.
TEST_F(EnvTest, SessionResetGivesAFreshRecordAndKeepsTheWiring)
{
    apptest::FakeDesignTables tables;
    tables.layers = 10;
    apptest::CountingListener listener;
    // The record is fetched anew through GetDesignEnv after the reset as well; no reference is
    // held across it.
    GetDesignEnv().CurrentDcode = 99;
    ResetSession();
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 0);
    EXPECT_EQ(GetEnvironment().PickBoxSize, 10);
    // The new record still reaches the design's tables and the listeners.
    EXPECT_EQ(GetEnvironment().SetActiveLayer(5, true), 0);
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 5);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"colorbar", "layerbar"}));
}

// Both listeners must hear the same events in the same order. A layer change tells the colour bar
// and then the layer bar, while a D-code or tool change tells the layer bar alone.
TEST_F(EnvTest, ChangesOfTheCurrentItemsTellTheBarsWhenAskedTo)
{
    CEnvironment& env = GetEnvironment();
    apptest::FakeDesignTables tables;
    tables.layers = 4;
    tables.dcodes = {11};
    tables.tools = {3};
    apptest::CountingListener first, second;
    env.SetActiveLayer(1, false);
    env.SetCurrentDcode(11, false);
    EXPECT_TRUE(first.events.empty());
    env.SetActiveLayer(2, true);
    // 11 has been the current D-code since the call above, and the bars are still told: the event
    // follows from an accepted call, not from a changed value.
    env.SetCurrentDcode(11, true);
    env.SetCurrentTool(3, true);
    env.SetCurrentDcode(12, true);  // undefined: nothing changes, nobody is told
    const std::vector<std::string> want{"colorbar", "layerbar", "layerbar", "layerbar"};
    EXPECT_EQ(first.events, want);
    EXPECT_EQ(second.events, want);
}

// NewDesign leaves the import and export formats and the command settings to their owners, formats
// first, and asks the colour table for the background by name.
TEST_F(EnvTest, NewDesignAsksTheOwnersOfItsParts)
{
    apptest::FakeCommandSettings settings;
    apptest::FakeColorTable colors;
    colors.names["navy"] = 17;
    apptest::CountingListener listener;
    CEnvironment& env = GetEnvironment();
    env.BgColorSetting = "navy";
    env.NewDesign();
    EXPECT_EQ(settings.calls, (std::vector<std::string>{"formats", "commands"}));
    EXPECT_EQ(env.Design().BkColor, 17);
    EXPECT_EQ(listener.Count("newdesign"), 1);
    // A name the table does not know gives colour 0, and the 17 from the design before is not
    // kept.
    env.BgColorSetting = "no such colour";
    env.NewDesign();
    EXPECT_EQ(env.Design().BkColor, 0);
}

}  // namespace

namespace {

class EnvServicesTest : public AppTest {};

// The marker goes into the glyph of 'A' as its point count, so a test can tell by one number which
// font a glyph came from.
tagSTROKEFONT Font(const char* name, int marker)
{
    tagSTROKEFONT f;
    f.Name = StringId(name);
    f.Chars['A'].Count = marker;
    return f;
}

TEST_F(EnvServicesTest, StrokeFonts)
{
    CEnvironment& env = GetEnvironment();
    EXPECT_EQ(env.GetGlyph('A'), nullptr);
    EXPECT_FALSE(env.SelectStrokeFont(0));
    env.AddStrokeFont(Font("Stroke-Dimension", 2));
    env.AddStrokeFont(Font("Stroke-Standard", 1));
    // The names come in load order, not sorted by importance: the standard font was loaded second
    // and is listed second.
    EXPECT_EQ(env.GetStrokeFontNames(),
              (std::vector<STRID>{StringId("Stroke-Dimension"), StringId("Stroke-Standard")}));
    EXPECT_EQ(env.GetGlyph('A')->Count, 2);  // none selected: the first loaded
    // Id 0 asks for the standard font, wherever it stands in the load order. It is the second one
    // here, so the glyph count changes from 2 to 1.
    EXPECT_TRUE(env.SelectStrokeFont(0));  // the standard font
    EXPECT_EQ(env.GetGlyph('A')->Count, 1);
    EXPECT_TRUE(env.HasStrokeFont("Stroke-Dimension"));
    EXPECT_FALSE(env.HasStrokeFont("Stroke-Other"));
    EXPECT_FALSE(env.SelectStrokeFont(StringId("Stroke-Other")));
    // Codes outside the glyph table, above or below, give null and do not index into it.
    EXPECT_EQ(env.GetGlyph(256), nullptr);
    EXPECT_EQ(env.GetGlyph(-1), nullptr);
}

TEST_F(EnvServicesTest, DesignInformationLines)
{
    CEnvironment& env = GetEnvironment();
    env.ProgramVersion = {16, 9, 140, 0};
    // The id is shown in hexadecimal without a prefix, so 0xabc appears as "abc".
    env.DesignID = 0xabc;
    env.Design().DesignName = "board.prdx";
    env.Design().PanelCount = 2;
    env.Design().Units = kUnitInch;
    // Inches with two decimals turn the extents 2540000 and 1270000 into "1.00" and "0.50".
    env.Design().Precision = 2;
    env.AnalysisResults.NextEntry = 7;
    env.DesignProperties = {{"Customer", "ACME"}, {"$$UID", "12"}};
    tagDESIGNFIGURES g;
    g.DbMajor = 16;
    g.DbMinor = 9;
    g.FirstDrillSetValid = true;
    g.LayersNonEmpty = 6;
    g.LayersConductor = 4;
    g.LayersNc = 1;
    g.HasExtents = true;
    g.ExtentsX2 = 2540000;
    g.ExtentsY2 = 1270000;
    g.AperturesUsed = 3;
    g.AperturesDefined = 5;
    auto lines = env.GetDesignInfo(g);
    // Has to be an ASSERT, because the lines are read by index below.
    ASSERT_GE(lines.size(), 27u);
    // Each line is a title and a value joined by a line break; the version leaves out its fourth
    // number.
    EXPECT_EQ(lines[0], "Pradelix\n16.9.140");
    EXPECT_EQ(lines[1], "Design\nboard.prdx");
    EXPECT_EQ(lines[2], "Unique ID\nabc");
    EXPECT_EQ(lines[3], "DB version\n16.9");
    EXPECT_EQ(lines[4], "Created/Modified\n<not saved>");
    EXPECT_EQ(lines[5], "Technology\nBlind/Buried vias");  // no source format line for a native design
    EXPECT_EQ(lines[7], "Virtual panels defined\n2");
    EXPECT_EQ(lines[8], "Layers total/cond/NC\n6/4/1");
    EXPECT_EQ(lines[10], "Db extents\n0.00, 0.00, 1.00, 0.50");
    EXPECT_EQ(lines[12], "Border Layer\n<not defined>");
    EXPECT_EQ(lines[19], "Analysis entries\n7");
    EXPECT_EQ(lines[20], "Apertures used/defined\n3/5");
    EXPECT_EQ(lines.back(), "Customer\nACME");
    g.SourceFormat = "ODB++";
    // The first drill set is still valid too, but MCM/LTCC takes precedence over blind and buried
    // vias. The source format line now present moves the technology from index 5 to 6.
    g.McmLtccValid = true;
    lines = env.GetDesignInfo(g);
    EXPECT_EQ(lines[5], "Source Format\nODB++");
    EXPECT_EQ(lines[6], "Technology\nMCM/LTCC");
}

// Accepts a filled dialog, then a bad value, then a cancelled file question. In the last two cases
// the stored settings must stay exactly as the first call left them.
TEST_F(EnvServicesTest, DavaziDialogOk)
{
    CEnvironment& env = GetEnvironment();
    tagDESIGNENV& d = env.Design();
    d.Units = kUnitMil;
    d.Davazi.Append = 1;
    tagDAVAZIDIALOG dlg;
    dlg.ReportFile = Folder() + "/davazi.rep";
    dlg.FromLayer = "1,3";
    dlg.Dcodes = "10";
    dlg.ToLayer = "4";
    dlg.PadToPad = "6";
    dlg.PadToTrace = "5";
    dlg.Offset = "-5";
    dlg.MinPercent = "60";
    dlg.MaxPercent = "80";
    dlg.Window = true;
    // The range readers are supplied by the caller. This one ignores the text and returns {0, 2},
    // the layers "1,3" counted from 0.
    dlg.ReadLayerRange = [](const std::string&, std::vector<int>& l) {
        l = {0, 2};
        return true;
    };
    // The reader only adds to the set, so the set it gets must start empty: otherwise D-code 11
    // would still be selected, as it is by default.
    dlg.ReadDcodeRange = [](const std::string& t, std::vector<bool>& set) {
        if (t != "10")
            return false;
        set[10] = true;
        return true;
    };
    ASSERT_TRUE(env.AcceptDavaziDialog(dlg));
    EXPECT_EQ(d.Davazi.ReportFile, Folder() + "/davazi.rep");
    EXPECT_EQ(d.Davazi.Filter.Layers, (std::vector<int>{0, 2}));
    EXPECT_TRUE(d.Davazi.Filter.Dcodes[10]);
    EXPECT_FALSE(d.Davazi.Filter.Dcodes[11]);
    // Layer "4" as typed counts from 1, the stored one from 0.
    EXPECT_EQ(d.Davazi.DestLayer, 3);
    // The units are mil, so "6" becomes 6 * 2540 = 15240 and the offset "-5" becomes -12700. The
    // percentages are stored as fractions, 60 as 0.6.
    EXPECT_EQ(d.Davazi.PadToPad, 15240);
    EXPECT_EQ(d.Davazi.HostOffset, -12700);
    EXPECT_DOUBLE_EQ(d.Davazi.MinPercent, 0.6);
    EXPECT_EQ(d.Davazi.Window, 1);
    EXPECT_EQ(d.Davazi.Append, 1);

    // A bad value is named and nothing changes.
    dlg.PadToPad = "six";
    EXPECT_FALSE(env.AcceptDavaziDialog(dlg));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "\"six\" is not a valid value for Pad/Pad:");
    EXPECT_EQ(d.Davazi.PadToPad, 15240);

    // An existing report that the user will not replace, with the Save As cancelled.
    dlg.PadToPad = "7";
    {
        // The unnamed stream is closed at the end of this statement, so the report exists on disk
        // before the dialog looks for it.
        std::ofstream(dlg.ReportFile) << "x";
    }
    // The answers are taken in the order of the questions: first No to replacing the file, then a
    // Save As without a name.
    HeadlessUiPort().PushAnswer(IdNo);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(env.AcceptDavaziDialog(dlg));
    // Accepting "7" would have stored 17780, so 15240 shows that the values are not written until
    // the file question is settled.
    EXPECT_EQ(d.Davazi.PadToPad, 15240);
}

}  // namespace

// A panel is active if its number is from 1 to 99, it is in use, both counts are positive with
// more than one image in all, and at least one image offset is not 0.
TEST_F(EnvTest, AVirtualPanelIsActiveWhenPanelizedWithCopiesAndAStep)
{
    const struct {
        const char* name;
        int panel;
        int inUse, columns, rows, x, y;
        bool active;
    } cases[] = {
        {"two by three, step in X", 1, 1, 2, 3, 1000, 0, true},
        {"step in Y only", 99, 1, 1, 2, 0, 1000, true},
        {"1 x 5 with both offsets 0", 1, 1, 1, 5, 0, 0, false},
        {"active flag clear", 1, 0, 2, 3, 1000, 2000, false},
        {"one image", 1, 1, 1, 1, 1000, 1000, false},
        {"no rows", 1, 1, 3, 0, 1000, 1000, false},
        {"negative counts", 1, 1, -2, -3, 1000, 1000, false},
        {"the standard panel", 0, 1, 2, 3, 1000, 2000, false},
        {"past the table", 100, 1, 2, 3, 1000, 2000, false},
        {"negative number", -1, 1, 2, 3, 1000, 2000, false},
    };
    for (const auto& c : cases) {
        auto env = std::make_unique<tagDESIGNENV>();
        // Every panel gets the same values, so for the numbers 0, 100 and -1 it is the number
        // alone that makes the answer false.
        for (tagPANEL& p : env->Panels) {
            p.InUse = c.inUse;
            p.Columns = c.columns;
            p.Rows = c.rows;
            p.ImageOffsetX = c.x;
            p.ImageOffsetY = c.y;
        }
        EXPECT_EQ(IsVirtualPanelActive(*env, c.panel), c.active) << c.name;
    }
    // The minimum spacing is no step.
    auto env = std::make_unique<tagDESIGNENV>();
    tagPANEL& p = env->Panels[1];
    p.InUse = 1;
    p.Columns = 2;
    p.Rows = 3;
    // The offsets stay 0 and only the spacing is set, so 2 by 3 images still have no step between
    // them.
    p.ImageSpacingX = p.ImageSpacingY = 1000;
    EXPECT_FALSE(IsVirtualPanelActive(*env, 1));
}
