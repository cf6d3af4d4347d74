#include "FakePorts.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"

#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class ShellUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsPath(dir + "/Pradelix 16.9.ini");
        ResetSession();
    }
    void TearDown() override
    {
        ResetSession();
        SetSettingsPath({});
    }
    pxtest::TempFolder folder{"shell"};
    std::string dir = folder.Path();
};

TEST(SplitPath, Cases)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\", "C:\\", "", ""},
        {"C:\\jobs\\top.gbr", "C:\\jobs", "top", "gbr"},
        {"/home/u/board.tar.gz", "/home/u", "board.tar", "gz"},
        {"/top", "/", "top", ""},
        {"name", "", "name", ""},
        {"dir\\sub\\", "dir\\sub", "", ""},
        {"D:file.txt", "D:", "file", "txt"},
    };
    for (const auto& c : cases) {
        std::string f = "x", n = "x", e = "x";
        ASSERT_TRUE(SplitFilePath(c.path, &f, &n, &e)) << c.path;
        EXPECT_EQ(f, c.folder) << c.path;
        EXPECT_EQ(n, c.name) << c.path;
        EXPECT_EQ(e, c.ext) << c.path;
    }
    std::string f = "untouched";
    EXPECT_FALSE(SplitFilePath(std::string(5000, 'a'), &f, nullptr, nullptr));
    EXPECT_EQ(f, "untouched");

    std::string folder, file;
    SplitFileName("C:\\jobs\\top.gbr", &folder, &file);
    EXPECT_EQ(file, "top.gbr");
    SplitFileName("/jobs/README", nullptr, &file);
    EXPECT_EQ(file, "README");

    std::string stem, ext;
    SplitExtension("C:\\jobs\\top.gbr", &stem, &ext);
    EXPECT_EQ(stem, "C:\\jobs\\top");
    EXPECT_EQ(ext, "gbr");
    SplitExtension("Makefile", &stem, &ext);
    EXPECT_EQ(stem, "Makefile");
    EXPECT_EQ(ext, "");
    SplitExtension("/a.b/c", &stem, &ext);
    EXPECT_EQ(stem, "/a.b/c");
    EXPECT_EQ(ext, "");
}

TEST(TextHelpers, CompareAndAbsolute)
{
    EXPECT_EQ(CompareText("abc", "abd"), -1);
    EXPECT_EQ(CompareText("abc", "abc"), 0);
    EXPECT_EQ(CompareText("\xE9", "z"), 1);  // unsigned bytes
    EXPECT_EQ(CompareText("ab", "abc"), -1);
    EXPECT_TRUE(SameTextNoCase("Top.GBR", "top.gbr"));
    EXPECT_FALSE(SameTextNoCase("top", "top "));
    EXPECT_TRUE(IsAbsolutePath("\\x"));
    EXPECT_TRUE(IsAbsolutePath("C:x"));
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
}

TEST_F(ShellUtilsTest, SamePathAndFullPath)
{
    fs::create_directories(dir + "/Job");
    std::ofstream(dir + "/Job/Top.GBR") << "x";
    fs::create_symlink(dir + "/Job", dir + "/link");
    EXPECT_TRUE(SamePath(dir + "/Job/Top.GBR", dir + "/link/../Job/./Top.GBR"));
    EXPECT_TRUE(SamePath(dir + "/link/Top.GBR", dir + "/job/top.gbr"));  // case-insensitive lookup
    EXPECT_FALSE(SamePath(dir + "/Job/Top.GBR", dir + "/Job"));
    EXPECT_TRUE(SamePath(dir + "/none/a", dir + "/none/./a"));

    std::string saved = fs::current_path().string();
    ASSERT_TRUE(SetWorkingDir(dir.c_str()));
    EXPECT_TRUE(SamePath("", dir));
    EXPECT_EQ(FullPathOf("Job/Sub/../Top.GBR"), dir + "/Job/Top.GBR");
    EXPECT_EQ(FullPathOf("Job\\"), dir + "/Job");
    char buf[8];
    EXPECT_EQ(GetWorkingDir(buf, sizeof buf), nullptr);  // does not fit
    EXPECT_EQ(GetWorkingDir(nullptr, 4096), nullptr);  // no buffer of its own to hand out
    EXPECT_EQ(GetWorkingDir(), fs::current_path().string());
    std::vector<char> big(4096);
    EXPECT_EQ(std::string(GetWorkingDir(big.data(), big.size())), fs::current_path().string());
    Options().optionWord = kOptionLowerCasePaths;
    EXPECT_EQ(FullPathOf("Job/Top.GBR"), dir + "/Job/Top.GBR");  // never lower-cased
    fs::current_path(saved);
}

TEST_F(ShellUtilsTest, EnvironmentText)
{
    unsetenv("PX_SHELL_PROBE");
    EXPECT_EQ(SetEnvironmentText("PX_SHELL_PROBE", "one", false), 0);
    SetEnvironmentText("PX_SHELL_PROBE", "two", false);
    EXPECT_STREQ(std::getenv("PX_SHELL_PROBE"), "one");
    SetEnvironmentText("PX_SHELL_PROBE", "two", true);
    EXPECT_STREQ(std::getenv("PX_SHELL_PROBE"), "two");
    unsetenv("PX_SHELL_PROBE");
}

TEST_F(ShellUtilsTest, MaxLayersNextStart)
{
    // Without a design table the settings' count stands for the current one.
    EXPECT_EQ(GetMaxLayersNextStart(), 60);
    apptest::FakeDesignTables tables;
    tables.layers = 60;
    EXPECT_EQ(GetMaxLayersNextStart(), 60);
    SetMaxLayersNextStart(20, true);
    EXPECT_EQ(GetMaxLayersNextStart(), 32);
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, "Note");
    EXPECT_EQ(boxes[0].request.text, "Max layers will not be changed until you restart Pradelix.");
    EXPECT_EQ(boxes[0].request.icon, MsgIcon::Information);
    SetMaxLayersNextStart(60, true);  // same as now: no note
    SetMaxLayersNextStart(5000, false);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(GetMaxLayersNextStart(), 999);
}

TEST_F(ShellUtilsTest, OptionWordText)
{
    struct Case {
        const char* text;
        unsigned word;
    };
    for (Case c : {Case{"0x20000", 0x20000u}, Case{"010", 8u}, Case{"42", 42u}, Case{" 0X40000", 0x40000u}}) {
        ASSERT_TRUE(SetOptionWordText(c.text)) << c.text;
        EXPECT_EQ(Options().optionWord, c.word) << c.text;
        EXPECT_EQ(Options().general.Int("Flags"), static_cast<int>(c.word));
    }
    SetOptionWordText("0x20000");
    EXPECT_TRUE(Options().optionWord & kOptionNoExtentsWarning);
    EXPECT_EQ(GetOptionWordText(), "0x20000");
    EXPECT_FALSE(SetOptionWordText("junk"));
    EXPECT_EQ(Options().optionWord, 0x20000u);
    SetOptionWordText("0");
    EXPECT_EQ(GetOptionWordText(), "0");
}

TEST_F(ShellUtilsTest, EnvironmentValues)
{
    SetLineSnapAngle(45);
    EXPECT_EQ(GetLineSnapAngle(), 45);
    SetLineSnapAngle(30.9);
    EXPECT_EQ(GetLineSnapAngle(), 30);
    SetChordAngle(7);
    EXPECT_EQ(GetChordAngle(), 7);
    EXPECT_EQ(GetDesignEnv().SegmentArcs.ChordAngle, 7);  // the arc-segmenting settings follow
    SetZoomLimitAndEndCap(0.01, 1);  // a new design's units are inches
    EXPECT_EQ(Options().general.Int("Zoom Limit"), 25400);
    // Millimetres, in the settings and so in the record they fill.
    Options().general.SetInt("Units", kUnitMillimetre);
    Options().general.SetInt("Metric", 1);
    CopyOptionsToEnvironment(Options());
    SetZoomLimitAndEndCap(0.5, 2);
    double zoom = 0;
    int cap = 0;
    GetZoomLimitAndEndCap(zoom, cap);
    EXPECT_DOUBLE_EQ(zoom, 0.5);
    EXPECT_EQ(cap, 2);
    EXPECT_EQ(Options().general.Int("Zoom Limit"), 50000);
    SetCrosshairSize(5, 6);
    int x = 0, y = 0;
    GetCrosshairSize(x, y);
    EXPECT_EQ(x + y, 11);
    SetMinimizeRedraws(true);
    EXPECT_TRUE(GetMinimizeRedraws());
    EXPECT_FALSE(GetUndo());
    Options().general.SetInt("Undo", 1);
    EXPECT_TRUE(GetUndo());
}

TEST_F(ShellUtilsTest, MenuStates)
{
    tagDESIGNENV& d = GetDesignEnv();
    d.Grid.GridVisible = 1;
    d.ViewVirtualPanels = 1;
    d.ViewBottomParts = 1;
    EXPECT_EQ(MenuSwitchState(32774), 2);  // no design
    d.DesignLoaded = 1;
    EXPECT_EQ(MenuSwitchState(32774), 1);
    EXPECT_EQ(MenuSwitchState(32783), 0);
    EXPECT_EQ(MenuSwitchState(33254, 2), 1);  // bottom side asked
    EXPECT_EQ(MenuSwitchState(33254, 1), 0);
    EXPECT_EQ(MenuSwitchState(12345), 2);
    // No panel definitions: the switch is cleared; it reads unchecked once, then indeterminate.
    EXPECT_EQ(MenuSwitchState(32828), 0);
    EXPECT_EQ(d.ViewVirtualPanels, 0);
    EXPECT_EQ(MenuSwitchState(32828), 2);
    d.PanelCount = 1;
    d.ViewVirtualPanels = 1;
    EXPECT_EQ(MenuSwitchState(32828), 1);
}

TEST_F(ShellUtilsTest, EachMenuSwitchIsItsRecordField)
{
    struct Case {
        int command;
        int tagDESIGNENV::*field;
    };
    const Case cases[] = {{32773, &tagDESIGNENV::InterpolatedArcs}, {32772, &tagDESIGNENV::OverlayMode},
                          {32783, &tagDESIGNENV::SketchMode},       {32776, &tagDESIGNENV::ViewComposites},
                          {32830, &tagDESIGNENV::Selections},       {33333, &tagDESIGNENV::ViewSteps},
                          {32829, &tagDESIGNENV::Highlights},       {33254, &tagDESIGNENV::ViewTopParts},
                          {33335, &tagDESIGNENV::ViewBottomParts}};
    tagDESIGNENV& d = GetDesignEnv();
    d.DesignLoaded = 1;
    for (const Case& c : cases) {
        d.*c.field = 0;
        EXPECT_EQ(MenuSwitchState(c.command), 0) << c.command;
        d.*c.field = 1;
        EXPECT_EQ(MenuSwitchState(c.command), 1) << c.command;
    }
    d.Grid.GridSnap = 1;
    EXPECT_EQ(MenuSwitchState(32784), 1);
    d.Ortho.OrthoSnap = 1;
    EXPECT_EQ(MenuSwitchState(32777), 1);
    SetEnvSwitch(EnvSwitch::OrthoSnap, false);
    EXPECT_EQ(d.Ortho.OrthoSnap, 0);
}

TEST_F(ShellUtilsTest, DesignReadersAskTheTablesOnlyWithADesign)
{
    apptest::FakeDesignTables tables;
    tables.layers = 40;
    tables.ncLayers = {3};
    tables.millTabs = {9};
    tables.unsaved = true;
    apptest::FakeWindowSide window;
    EXPECT_EQ(DesignLayerCount(), 0);
    EXPECT_FALSE(HasNCLayer());
    EXPECT_FALSE(HasMillTabs());
    EXPECT_FALSE(ModifiedPaneState());
    GetDesignEnv().DesignLoaded = 1;
    EXPECT_EQ(DesignLayerCount(), 40);
    EXPECT_TRUE(HasNCLayer());
    EXPECT_TRUE(HasMillTabs());
    EXPECT_TRUE(ModifiedPaneState());
    tables.unsaved = false;
    EXPECT_FALSE(ModifiedPaneState());

    EXPECT_FALSE(ClipboardHasDesign());
    window.clipboard = "$Header\r\n";
    EXPECT_TRUE(ClipboardHasDesign());
    window.clipboard = " $Header";
    EXPECT_FALSE(ClipboardHasDesign());

    EXPECT_EQ(GetDesignPath(), "");
    GetDesignEnv().DesignName = "/jobs/board.prdx";
    EXPECT_EQ(GetDesignPath(), "/jobs/board.prdx");
}

TEST_F(ShellUtilsTest, BackgroundColourByNameOrNumber)
{
    SetBackgroundColor(7);  // no colour table: kept by number
    EXPECT_EQ(Options().display.Text("Bg Color"), "7");
    EXPECT_EQ(GetBackgroundColor(), 7);
    apptest::FakeColorTable colors;
    colors.names = {{"black", 0}, {"navy", 5}};
    SetBackgroundColor(5);
    EXPECT_EQ(Options().display.Text("Bg Color"), "navy");
    EXPECT_EQ(GetBackgroundColor(), 5);
    EXPECT_EQ(GetDesignEnv().BkColor, 5);  // the environment took the setting
    SetBackgroundColor(9);  // a palette entry without a name
    EXPECT_EQ(GetBackgroundColor(), 9);
}

TEST_F(ShellUtilsTest, KeptInstanceIsASessionValue)
{
    int instance = 0;
    KeepInstanceHandle(&instance, "pradelix -x");
    EXPECT_EQ(KeptInstanceHandle(), &instance);
    EXPECT_EQ(KeptCommandLine(), "pradelix -x");
    ResetSession();
    EXPECT_EQ(KeptInstanceHandle(), nullptr);
    EXPECT_EQ(KeptCommandLine(), "");
}

TEST_F(ShellUtilsTest, DialogPositions)
{
    WriteDialogPosition("Settings", "QueryItemPos", 120, -40);
    int x = 0, y = 0;
    ASSERT_TRUE(ReadDialogPosition("Settings", "QueryItemPos", x, y));
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, -40);
    ProfilePutString("Settings", "DrcDialogPos", "12");
    EXPECT_FALSE(ReadDialogPosition("Settings", "DrcDialogPos", x, y));
    WriteDialogPosition("Shape Setup Dialog", "ShapeSetupDlgPos", 1, 2);
    ClearDialogPositions();
    EXPECT_FALSE(ReadDialogPosition("Settings", "QueryItemPos", x, y));
    EXPECT_FALSE(ReadDialogPosition("Shape Setup Dialog", "ShapeSetupDlgPos", x, y));
    EXPECT_TRUE(AppSettings().HasEntry("Settings", "WindowPos"));
    EXPECT_EQ(AppSettings().EntryNames("Settings").size(), 54u);
    EXPECT_EQ(LogEntries().back().text, "Cleared Saved Dialog Positions");
}

struct FakeList {
    int n = 0;
};

TEST(PropertyList, MadeOnce)
{
    FakeList* list = nullptr;
    FakeList* made = EnsurePropertyList(list);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(EnsurePropertyList(list), made);
    delete list;
}

}  // namespace

TEST_F(ShellUtilsTest, DisplaySettersKeepTheDesignsGridAndUnits)
{
    // The design's own grid, film box and units differ from the stored defaults.
    tagDESIGNENV& d = GetDesignEnv();
    d.Grid.GridX = d.Grid.GridY = 63500;
    d.FilmBox.Width = 7 * kDbUnitsPerInch;
    d.Units = kUnitMil;
    SetCrosshairSize(30, 40);
    SetMinimizeRedraws(true);
    SetZoomLimitAndEndCap(0.01, 3);
    SetBackgroundColor(4);
    EXPECT_EQ(d.Grid.GridX, 63500);
    EXPECT_EQ(d.Grid.GridY, 63500);
    EXPECT_EQ(d.FilmBox.Width, 7 * kDbUnitsPerInch);
    EXPECT_EQ(d.Units, kUnitMil);
    EXPECT_EQ(d.CrossHair.xSize, 30);
    EXPECT_EQ(d.CrossHair.ySize, 40);
    EXPECT_EQ(d.MinimizeRedraws, 1);
    EXPECT_EQ(d.BkColor, 4);
}

TEST_F(ShellUtilsTest, AngleAndOptionWordSettersChangeOnlyTheirOwnSetting)
{
    // The design's own grid, film box and units differ from the stored defaults.
    tagDESIGNENV& d = GetDesignEnv();
    d.Grid.GridX = d.Grid.GridY = 63500;
    d.FilmBox.Width = 7 * kDbUnitsPerInch;
    d.Units = kUnitMil;
    SetChordAngle(12);
    SetLineSnapAngle(30);
    ASSERT_TRUE(SetOptionWordText("0x20000"));
    EXPECT_EQ(d.Grid.GridX, 63500);
    EXPECT_EQ(d.Grid.GridY, 63500);
    EXPECT_EQ(d.FilmBox.Width, 7 * kDbUnitsPerInch);
    EXPECT_EQ(d.Units, kUnitMil);
    // Each one's own value reaches the environment.
    EXPECT_EQ(GetEnvironment().ChordAngleSetting, 12);
    EXPECT_EQ(d.SegmentArcs.ChordAngle, 12);
    EXPECT_NEAR(d.Ortho.SnapAngle, 30 * M_PI / 180.0, 1e-12);
    EXPECT_EQ(GetEnvironment().FlagsSetting, 0x20000u);
}
