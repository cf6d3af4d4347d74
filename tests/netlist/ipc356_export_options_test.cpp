// The IPC-D-356 export options: what the dialog enables by design and format, what OK stores in
// the record and the registry, and the current export settings.
#include <gtest/gtest.h>

#include <string>

#include "NetlistDesignFixture.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/Options.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "support/TempFolder.h"

namespace {

class Ipc356ExportOptionsTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        for (tagNETLIST_SETTINGS& s : GetDesignEnv().Netlists)
            s.OutFile = m_folder.Path() + "/board.ipc";
    }
    tagNETLIST_SETTINGS& Record(bool flying) { return GetDesignEnv().Netlists[flying ? 1 : 0]; }
    pxtest::TempFolder m_folder{"ipc356-options"};
};

TEST_F(Ipc356ExportOptionsTest, FileExportNeverOffersProbePoints)
{
    ProfilePutInt("IPC Export", "Include Probe Points", 1);
    Record(false).Ipc.IncludeProbePoints = 1;
    CExport356ADialog d(*m_table, Record(false), false);
    EXPECT_FALSE(d.probeGroupEnabled);
    EXPECT_FALSE(d.probePoints);
    EXPECT_FALSE(d.probePointsEnabled);
    EXPECT_FALSE(d.probePointsOnlyEnabled);
    ASSERT_TRUE(d.Ok());
    for (const char* key :
         {"Include Probe Points", "Top Layer Probe Points", "Bottom Layer Probe Points", "Probe Points Only"})
        EXPECT_EQ(ProfileGetInt("IPC Export", key, -1), 0) << key;
    EXPECT_EQ(Record(false).Ipc.IncludeProbePoints, 0);
}

TEST_F(Ipc356ExportOptionsTest, FlyingProbeBoxesFollowTheTestLayers)
{
    ProfilePutInt("IPC Export Test Point", "Include Probe Points", 1);
    ProfilePutInt("IPC Export Test Point", "Probe Points Only", 1);
    CExport356ADialog empty(*m_table, Record(true), true);
    EXPECT_TRUE(empty.probeGroupEnabled);
    EXPECT_FALSE(empty.probePoints);
    EXPECT_FALSE(empty.probePointsEnabled);
    EXPECT_FALSE(empty.probePointsOnly);
    EXPECT_FALSE(empty.probePointsOnlyEnabled);
    CExport356ADialog editing(*m_table, Record(true), true, true);
    EXPECT_TRUE(editing.probePoints && editing.probeTop && editing.probeBottom);
    editing.ClickProbePoints(false);
    EXPECT_FALSE(editing.probeTopEnabled || editing.probeBottomEnabled || editing.probePointsOnlyEnabled);
}

TEST_F(Ipc356ExportOptionsTest, FormatRules)
{
    CExport356ADialog d(*m_table, Record(false), false);
    ASSERT_EQ(d.format, 1);
    ASSERT_TRUE(d.innerLayers && d.conductors);
    d.SetFormat(0);
    EXPECT_FALSE(d.innerLayers || d.conductors);
    EXPECT_FALSE(d.innerLayersEnabled || d.conductorsEnabled || d.adjacencyEnabled || d.fillEnabled);
    d.SetFormat(1);
    // Back at IPC-D-356A the boxes are offered again but stay off.
    EXPECT_FALSE(d.innerLayers || d.conductors);
    EXPECT_TRUE(d.innerLayersEnabled && d.conductorsEnabled && d.adjacencyEnabled);
    d.ClickConductors(true);
    EXPECT_TRUE(d.fillEnabled);
    EXPECT_FALSE(d.fillSizeEnabled);
    d.ClickFill(true);
    EXPECT_TRUE(d.fillSizeEnabled);
    d.SetFormat(2);
    EXPECT_EQ(d.fillLabel, "Export Raster Polygons");
    EXPECT_FALSE(d.fillSizeShown || d.fillSizeEnabled);
    d.ClickAdjacency(false);
    EXPECT_FALSE(d.adjacencyDistanceEnabled);
    for (int given : {5, -1, 3}) {
        d.SetFormat(given);
        EXPECT_EQ(d.format, 1) << given;
    }
}

TEST_F(Ipc356ExportOptionsTest, SolderMaskOfferedOnlyWithMaskLayers)
{
    CExport356ADialog without(*m_table, Record(false), false);
    EXPECT_FALSE(without.solderMask);
    EXPECT_FALSE(without.solderMaskEnabled);
    CExport356ADialog editing(*m_table, Record(false), false, true);
    EXPECT_TRUE(editing.solderMaskEnabled);
    m_table->GetLayer(5)->Type = LT_MASK_TOP;
    CExport356ADialog with(*m_table, Record(false), false);
    EXPECT_TRUE(with.solderMaskEnabled);
    EXPECT_TRUE(with.solderMask);
}

TEST_F(Ipc356ExportOptionsTest, McmSetExportsWithoutDrillLayer)
{
    m_table->GetLayer(4)->Type = LT_INSULATOR;
    CLayerSet* mcm = m_table->GetLayerSets()->Create(LSK_MCM, "m");
    for (int n : {0, 4, 1})
        mcm->AddLayer(n);
    ASSERT_TRUE(mcm->IsValid());
    Record(false).DrillLayer = 3;
    CExport356ADialog d(*m_table, Record(false), false);
    EXPECT_EQ(d.drillLayerText, "None");
    EXPECT_FALSE(d.drillLayerEnabled);
    EXPECT_EQ(Record(false).DrillLayer, -1);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(Record(false).DrillLayer, -1);
}

TEST_F(Ipc356ExportOptionsTest, OkStoresFieldsAndLengths)
{
    CExport356ADialog d(*m_table, Record(false), false);
    EXPECT_EQ(d.drillLayerText, "4");
    d.drillLayerText = "None";
    d.adjacencyDistanceText = "0.05";
    d.fillSizeText = "not a number";
    d.path = m_folder.Path() + "/Mixed Case.IPC";
    d.SetFormat(2);
    ASSERT_TRUE(d.Ok());
    const tagNETLIST_SETTINGS& r = Record(false);
    EXPECT_EQ(r.OutFile, m_folder.Path() + "/Mixed Case.IPC");
    EXPECT_EQ(r.DrillLayer, -1);
    EXPECT_EQ(r.Ipc.Format, 2);
    EXPECT_EQ(r.Ipc.MaximumAdjacencyDistance, 127000);
    EXPECT_EQ(r.Ipc.VectorFillSize, 0);
    EXPECT_EQ(ProfileGetInt("IPC Export", "Format", -1), 2);
    EXPECT_EQ(ProfileGetInt("IPC Export", "Maximum Adjacency Distance", -1), 127000);
    // A path the replace question turns down (no other chosen) keeps the dialog open.
    d.path.clear();
    EXPECT_FALSE(d.Ok());
}

TEST_F(Ipc356ExportOptionsTest, CurrentSettingsFallBackToTheFileExportRecord)
{
    EXPECT_FALSE(HasCurrentExportSettings());
    EXPECT_EQ(&GetCurrentExportSettings(), &Record(false));
    SetCurrentExportSettings(Record(true));
    EXPECT_EQ(&GetCurrentExportSettings(), &Record(true));
    ClearCurrentExportSettings();
    EXPECT_EQ(&GetCurrentExportSettings(), &Record(false));
}

}  // namespace
