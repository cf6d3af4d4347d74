#include <gtest/gtest.h>

#include <string>

#include "FakePorts.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

namespace {

class CommandSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsPath(folder.Path() + "/cfg/Pradelix 16.9.ini");
        ResetSession();
    }
    void TearDown() override
    {
        ResetSession();
        SetSettingsPath({});
    }
    static void Put(const char* section, const char* key, const char* value)
    {
        ProfilePutString(section, key, std::string_view(value));
    }
    static std::string Get(const char* section, const char* key)
    {
        return AppSettings().Find(section, key).value_or("<missing>");
    }
    pxtest::TempFolder folder{"command-settings"};
    tagDESIGNENV design;
};

// The texts of "Add Polygon" are compared whole and with case; anything else is the fallback.
TEST_F(CommandSettingsTest, AddPolygonChoicesReadWholeAndWithCase)
{
    struct Case {
        const char* key;
        const char* stored;  // nullptr: missing
        int tagAP_POUR::*field;
        int expected;
    } cases[] = {
        {"Pattern", "hatch", &tagAP_POUR::VectorPattern, 0},  // outline
        {"Pattern", "Hatch", &tagAP_POUR::VectorPattern, 2},  {"Pattern", "Solid", &tagAP_POUR::VectorPattern, 1},
        {"Pattern", "Dotted", &tagAP_POUR::VectorPattern, 0}, {"Pattern", nullptr, &tagAP_POUR::VectorPattern, 1},
        {"Type", "vector", &tagAP_POUR::FillType, 1},         {"Type", "Raster", &tagAP_POUR::FillType, 0},
        {"Type", "raster", &tagAP_POUR::FillType, 1},         {"Type", nullptr, &tagAP_POUR::FillType, 0},
        {"Border", "Select", &tagAP_POUR::BorderSource, 1},   {"Border", "select", &tagAP_POUR::BorderSource, 0},
        {"Method", "Pour", &tagAP_POUR::FillMethod, 1},       {"Method", nullptr, &tagAP_POUR::FillMethod, 0},
        {"Fill Style", "Inset", &tagAP_POUR::FillStyle, 1},   {"Fill Style", "INSET", &tagAP_POUR::FillStyle, 0},
    };
    for (const Case& c : cases) {
        AppSettings().DeleteSection("Add Polygon");
        if (c.stored)
            Put("Add Polygon", c.key, c.stored);
        tagDESIGNENV d;
        LoadCommandSettings(d);
        EXPECT_EQ(d.ApPour.*c.field, c.expected) << c.key << " = " << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(CommandSettingsTest, AddPolygonDefaultsAndWrittenForms)
{
    LoadCommandSettings(design);
    const tagAP_POUR& p = design.ApPour;
    EXPECT_EQ(p.DestLayer, -1);
    EXPECT_EQ(p.FlashClearance, 50800);
    EXPECT_EQ(p.MinimumSize, 10160);
    EXPECT_TRUE(p.Smooth);
    EXPECT_DOUBLE_EQ(p.Hatch[0].Angle, 0.0);
    EXPECT_DOUBLE_EQ(p.Hatch[1].Angle, 90.0);
    EXPECT_DOUBLE_EQ(p.Hatch[2].Angle, 45.0);

    design.ApPour.VectorPattern = 0;
    design.ApPour.FillType = 1;
    design.ApPour.Hatch[2].Angle = 30.5;
    ASSERT_TRUE(SaveCommandSettings(design));
    EXPECT_EQ(Get("Add Polygon", "Pattern"), "Outline");
    EXPECT_EQ(Get("Add Polygon", "Type"), "Vector");
    EXPECT_EQ(Get("Add Polygon", "Border"), "Draw");
    EXPECT_EQ(Get("Add Polygon", "Hatch3 Angle"), "30.500000");
    tagDESIGNENV again;
    LoadCommandSettings(again);
    EXPECT_EQ(again.ApPour.VectorPattern, 0);
    EXPECT_EQ(again.ApPour.FillType, 1);
    EXPECT_DOUBLE_EQ(again.ApPour.Hatch[2].Angle, 30.5);
}

TEST_F(CommandSettingsTest, StoredFormsAndConversions)
{
    Put("DXF", "Import Smooth Minimum Difference", "2500");
    Put("DXF", "Import Scale Factor", "2,5");  // the C conversion: the comma ends the number
    Put("Unsegment Arcs", "Maximum Segment Length", "1e400");  // not finite: the default
    Put("Page Setup", "Color", "yes");
    Put("Page Setup", "Center", "Yes");
    Put("Page Setup", "Sketch", "No");
    Put("Page Setup", "Border", "y");
    Put("Test Probes", "Probe2", "  100 +20 300");
    Put("Test Probes", "Probe3", "100 abc");
    Put("Drill", "Optimize Layer", "70000");  // does not fit its 16-bit field
    Put("Lloyd Doyle AOT", "Camera Resolution", "1250");
    LoadCommandSettings(design);
    const tagCOMMANDSETTINGS& r = CommandSettingsRecords();

    EXPECT_DOUBLE_EQ(r.Dxf.ImportSmoothMinimumDifference, 2.5);
    EXPECT_DOUBLE_EQ(r.Dxf.ImportScaleFactor, 2.0);
    EXPECT_DOUBLE_EQ(design.UnsegmentArcs.MaximumLength, 0.01);
    EXPECT_DOUBLE_EQ(design.UnsegmentArcs.AngleTolerance, 5.0);
    EXPECT_EQ(r.PageSetup.Flags, kPageColor | kPageCenter);
    EXPECT_EQ(r.PageSetup.Border, 1u);
    EXPECT_EQ(r.PageSetup.BorderText, "$DESIGN, $LAYERNAME, $TIME, $DATE, $PROG");
    tagPROBEENTRY probe2, probe3;
    ASSERT_TRUE(r.Probes.GetProbeEntry(2, probe2));
    ASSERT_TRUE(r.Probes.GetProbeEntry(3, probe3));
    EXPECT_TRUE(probe2.Defined);
    EXPECT_EQ(probe2.MaxDeflection, 20);
    EXPECT_FALSE(probe3.Defined);
    EXPECT_EQ(design.NcInfo.Layer, 0);
    // A first AOT export without stored settings: series 6000, basic output; stored values win.
    EXPECT_EQ(r.Aot.MachineSeries, 6);
    EXPECT_TRUE(r.Aot.Basic);
    EXPECT_EQ(r.Aot.ToolHoleX, -1);
    EXPECT_EQ(r.Aot.CameraResolution, 1250);
    EXPECT_EQ(design.VCut.Angle, 30000);
    EXPECT_EQ(design.VCut.Web, 30480);
    EXPECT_EQ(design.VCut.Offset, 2540);
    bool warned = false;
    for (const auto& e : PendingLogEntries())
        warned = warned || e.text.find("Probe3") != std::string::npos;
    EXPECT_TRUE(warned);

    CommandSettingsRecords().Dxf.ImportSmoothMaximumDifference = 1.2349;
    design.UnsegmentArcs.ShortSegmentLength = 0.0006;
    ASSERT_TRUE(SaveCommandSettings(design));
    EXPECT_EQ(Get("DXF", "Import Smooth Maximum Difference"), "1234");
    EXPECT_EQ(Get("Unsegment Arcs", "Maximum Short Segment Length"), "0.0006");
    EXPECT_EQ(Get("Page Setup", "Sketch"), "No");
    EXPECT_EQ(Get("Page Setup", "Color"), "Yes");
    EXPECT_EQ(Get("Test Probes", "Probe2"), "100 20 300");
    EXPECT_EQ(Get("Test Probes", "Probe0"), "<missing>");  // only defined probes are written
    // The end-of-run set leaves "Preserve Net Types" to the netlist dialog.
    EXPECT_EQ(Get("Netlist", "Preserve Net Names"), "0");
    EXPECT_EQ(Get("Netlist", "Preserve Net Types"), "<missing>");
    ASSERT_TRUE(SaveNetlistFlags(kNetlistPreserveTypes));
    EXPECT_EQ(Get("Netlist", "Preserve Net Types"), "1");
    EXPECT_EQ(Get("Netlist", "Include Single Point Nets"), "0");
}

TEST_F(CommandSettingsTest, PartColoursComeFromTheirPaletteNames)
{
    apptest::FakeColorTable colors;
    colors.names = {{"blue", 4}, {"green", 2}, {"red", 1}, {"white", 7}};
    Put("Part Settings", "Bot Pad Paste Color", "9");
    LoadCommandSettings(design);
    const tagPARTSETTINGS& p = CommandSettingsRecords().Parts;
    EXPECT_EQ(p.Elements[0].Name, "Top Pad");
    EXPECT_EQ(p.Elements[0].CustomColor, 4);
    EXPECT_EQ(p.Elements[1].PasteColor, 9);
    EXPECT_EQ(p.Elements[1].MaskColor, 2);
    EXPECT_EQ(p.Elements[12].Name, "SilkScreen Markers");
    EXPECT_EQ(p.Elements[12].CustomColor, 7);
    EXPECT_EQ(p.Elements[12].PasteColor, 7);  // no colours of its own: the custom colour
    EXPECT_EQ(p.Elements[3].Display, 1);
}

TEST_F(CommandSettingsTest, NewDesignReloadsNcMillAndCompareSettings)
{
    Put("Drill", "Optimization Level", "75");
    Put("Mill", "Tool", "12");
    Put("Mill Unsegment Arcs", "Layer", "3");
    Put("NLC", "Shorts", "0");
    Put("NLC", "Top Layer", "4");
    Put("V-Cut", "Angle", "45000");  // not one of the reloaded sections
    tagDESIGNENV d;
    ReloadCommandSettings(d);
    EXPECT_EQ(d.NcInfo.OptimizationLevel, 75);
    EXPECT_EQ(d.Milling.Tool, 12);
    EXPECT_EQ(d.UnsegmentArcs2.Layer, 3);
    EXPECT_EQ(d.VCut.Angle, 30000);
    EXPECT_FALSE(CommandSettingsRecords().NetlistCompare.Shorts);
    EXPECT_TRUE(CommandSettingsRecords().NetlistCompare.Opens);
    EXPECT_EQ(CommandSettingsRecords().NetlistCompare.TopLayer, 4);
}

// A new design takes the netlist options of the settings: single-point nets unless the settings
// say no, the other three only when they say yes; the design's other option bits stay.
TEST_F(CommandSettingsTest, NewDesignTakesTheNetlistOptionsOfTheSettings)
{
    struct Case {
        const char* single;  // nullptr: not in the settings
        const char* preserveNames;
        std::uint32_t flags;
    } cases[] = {{nullptr, nullptr, kNetlistSinglePointNets},
                 {"0", nullptr, 0},
                 {"1", "1", kNetlistSinglePointNets | kNetlistPreserveNames},
                 {"0", "1", kNetlistPreserveNames}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.single ? c.single : "none");
        AppSettings().DeleteEntry("Netlist", "Include Single Point Nets");
        AppSettings().DeleteEntry("Netlist", "Preserve Net Names");
        if (c.single)
            Put("Netlist", "Include Single Point Nets", c.single);
        if (c.preserveNames)
            Put("Netlist", "Preserve Net Names", c.preserveNames);
        tagDESIGNENV d;
        d.Netlists[0].Flags = kFlagNetlistBit | kNetlistIgnoreSelectGroup;
        ReloadCommandSettings(d);
        EXPECT_EQ(d.Netlists[0].Flags, kFlagNetlistBit | c.flags);
        tagDESIGNENV loaded;
        LoadCommandSettings(loaded);
        EXPECT_EQ(loaded.Netlists[0].Flags, c.flags);
    }
}

TEST_F(CommandSettingsTest, IpcExportSectionsOfTheirDialog)
{
    tagIPCEXPORTSETTINGS s;
    s.Metric = 1;
    s.IncludeProbePoints = 1;
    ASSERT_TRUE(SaveIpcExportSettings(s, true));
    ASSERT_TRUE(SaveIpcExportSettings(s, false));
    EXPECT_EQ(Get("IPC Export Test Point", "Include Probe Points"), "1");
    // The file-export section holds the four probe values as 0.
    for (const char* key :
         {"Include Probe Points", "Top Layer Probe Points", "Bottom Layer Probe Points", "Probe Points Only"})
        EXPECT_EQ(Get("IPC Export", key), "0") << key;
    tagIPCEXPORTSETTINGS plain;
    plain.IncludeProbePoints = 1;
    LoadIpcExportSettings(plain, false);
    EXPECT_EQ(plain.Metric, 1);
    EXPECT_EQ(plain.IncludeProbePoints, 0);  // off for the plain section
    EXPECT_EQ(plain.Format, 1);
}

TEST(ProbeEntries, ReadAndWrite)
{
    struct Case {
        const char* text;
        bool ok;
        int diameter, deflection, length;
    } cases[] = {
        // A refused text leaves the entry at its default sizes.
        {"1 2 3", true, 1, 2, 3},
        {"\t-4   5 6 trailing", true, -4, 5, 6},
        {"1 2", false, 58420, 330200, 7620000},
        {"", false, 58420, 330200, 7620000},
        {"99999999999 1 1", false, 58420, 330200, 7620000},
        {"1,2,3", false, 58420, 330200, 7620000},
    };
    for (const Case& c : cases) {
        tagPROBEENTRY e;
        EXPECT_EQ(ReadProbeEntry(c.text, e), c.ok) << c.text;
        EXPECT_EQ(e.Diameter, c.diameter) << c.text;
        EXPECT_EQ(e.MaxDeflection, c.deflection) << c.text;
        EXPECT_EQ(e.Length, c.length) << c.text;
        if (c.ok) {
            tagPROBEENTRY back;
            EXPECT_TRUE(ReadProbeEntry(WriteProbeEntry(e), back));
            EXPECT_EQ(back.Length, e.Length);
        }
    }
}

}  // namespace
