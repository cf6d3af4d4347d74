// A CAM350 database opens through the program's open chain as a design, saves as a design file
// and reopens with the same layers, apertures and items.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Each test builds its own aperture list and layer table, resets the table and makes it the
// current one before a file is opened into it.
class Cam350OpenTest : public shelltest::ProgramPortsTest {
protected:
    Cam350OpenTest() : ProgramPortsTest("cam350-open") {}
    void SetUp() override
    {
        ProgramPortsTest::SetUp();
        SetDefaultLayerCount(kMinDefaultLayers);
    }
    void TearDown() override
    {
        // The tables are locals of the test bodies and are already destroyed here, so the current
        // pointer is cleared before the base class tears down the rest.
        SetCurrentLayerTable(nullptr);
        ProgramPortsTest::TearDown();
    }
    // The layer number counts from 0, and the layer has to exist because the pointer is used
    // without a check.
    static int Items(const CLayerTable& t, int n) { return t.GetLayer(n)->CountItems(false, ITEM_LIST_END); }
};

TEST_F(Cam350OpenTest, FixtureOpensSavesAndReopens)
{
    const std::string path = PRADELIX_TEST_DATA "/cam350/board.cam";
    // Declared before the table that gets its address, so the list is destroyed after the table.
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design);
    ASSERT_TRUE(r) << r.message;
    // The database is taken by the same reader as the program's own design files; the
    // cameFromCam350 flag is what tells the two origins apart.
    EXPECT_EQ(r.reader->Name(), "Pradelix Design");
    EXPECT_TRUE(DocumentDesignContext(design).cameFromCam350);
    EXPECT_STREQ(design.GetLayer(0)->GetName(), "TOP");
    EXPECT_EQ(design.GetLayer(1)->Type, LT_BOTTOM);
    EXPECT_EQ(design.GetLayer(4)->Type, LT_NC);
    EXPECT_EQ(design.GetLayer(0)->File, "top.gbr");
    EXPECT_EQ(Items(design, 0), 3);
    EXPECT_EQ(Items(design, 1), 1);
    EXPECT_EQ(Items(design, 3), 1);
    for (int d : {10, 11, 12, 13})
        EXPECT_TRUE(apertures.IsShapeDefined(d)) << d;

    const std::string saved = m_folder / "board.prdx";
    ASSERT_TRUE(FileFormats().Export("Pradelix Design", design, WriteRequest{saved, {}}));
    // A second, separate list: the apertures compared below can then only have come from the saved
    // file, not from the first open.
    CApertureList other(false);
    CLayerTable reopened(&other);
    reopened.Reset(0);
    reopened.InitAllLayers(false);
    // The current table has to follow the one being read into. The first design stays alive beside
    // it for the comparison.
    SetCurrentLayerTable(&reopened);
    const OpenResult again = FileFormats().OpenWithFirstMatch(saved, reopened);
    ASSERT_TRUE(again) << again.message;
    for (int n = 0; n < 5; ++n) {
        EXPECT_STREQ(reopened.GetLayer(n)->GetName(), design.GetLayer(n)->GetName()) << n;
        EXPECT_EQ(reopened.GetLayer(n)->Type, design.GetLayer(n)->Type) << n;
        EXPECT_EQ(Items(reopened, n), Items(design, n)) << n;
    }
    for (int d : {10, 11, 12, 13}) {
        // The shape and size are compared only once the code is known to be defined in the
        // reopened list.
        ASSERT_TRUE(other.IsShapeDefined(d)) << d;
        EXPECT_EQ(other.GetShape(d), apertures.GetShape(d)) << d;
        EXPECT_EQ(other.GetSize(d), apertures.GetSize(d)) << d;
    }
}

// The text has its header lines but ends right after *LAYER_SETS. The status is checked as well as
// the result, so an open refused with some other status does not pass.
TEST_F(Cam350OpenTest, ACutDatabaseFailsTheOpen)
{
    const std::string path = m_folder / "cut.cam";
    std::ofstream(path, std::ios::binary) << "*STATUSB MODE 1\nDATABASE 1\nVERSION 1\nDBVERSION 7.5\n*LAYER_SETS\n";
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.status, OpenStatus::Failed);
}

// A crossed outline comes back from the polygon engine as two sound polygons.
TEST_F(Cam350OpenTest, CrossedRasterPolygonIsNormalised)
{
    const std::string path = m_folder / "bowtie.cam";
    // The outline runs (0,0), (500000,500000), (500000,0), (0,500000) and back to the start. Its
    // first and third edges cross at (250000,250000), which leaves one triangle on the left side
    // and one on the right, hence the two items expected below.
    std::ofstream(path, std::ios::binary) << "*STATUSB MODE 1\nDATABASE 1\nVERSION 1\nDBVERSION 7.5\nLAYER 0\n"
                                             "POLYGON 4 0 0 500000 500000 500000 0 0 500000 1\nPOLYTYPE 0\n";
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    ASSERT_TRUE(FileFormats().OpenWithFirstMatch(path, design));
    EXPECT_EQ(Items(design, 0), 2);
}

// The NC data of a database: tool tables, mill tabs, drills, mill paths and drilled items save
// and reopen the same.
TEST_F(Cam350OpenTest, NcFixtureOpensSavesAndReopens)
{
    const std::string path = PRADELIX_TEST_DATA "/cam350/nc-board.cam";
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    const OpenResult r = FileFormats().OpenWithFirstMatch(path, design);
    ASSERT_TRUE(r) << r.message;
    // These fixed counts also keep the item loop below from passing on empty layers.
    EXPECT_EQ(Items(design, 2), 8);
    EXPECT_EQ(Items(design, 3), 3);
    ASSERT_NE(design.FindNCToolTable("Board Drills"), nullptr);
    EXPECT_EQ(design.MillTabs().size(), 1u);

    const std::string saved = m_folder / "nc-board.prdx";
    ASSERT_TRUE(FileFormats().Export("Pradelix Design", design, WriteRequest{saved, {}}));
    CApertureList other(false);
    CLayerTable reopened(&other);
    reopened.Reset(0);
    reopened.InitAllLayers(false);
    SetCurrentLayerTable(&reopened);
    const OpenResult again = FileFormats().OpenWithFirstMatch(saved, reopened);
    ASSERT_TRUE(again) << again.message;
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(reopened.GetLayer(n)->Type, design.GetLayer(n)->Type) << n;
        // Stops the test when the counts differ, because the loop below uses the first design's
        // count to index into both layers.
        ASSERT_EQ(Items(reopened, n), Items(design, n)) << n;
        for (int i = 0; i < Items(design, n); ++i) {
            const CDbItem* a = design.GetLayer(n)->GetItem(i);
            const CDbItem* b = reopened.GetLayer(n)->GetItem(i);
            EXPECT_EQ(b->GetType(), a->GetType()) << n << " " << i;
            EXPECT_EQ(b->GetLocation(), a->GetLocation()) << n << " " << i;
            EXPECT_EQ(b->GetFlags(), a->GetFlags()) << n << " " << i;
            // Tools are compared only for drill and mill items; the other checks apply to whatever
            // the layer holds.
            if (a->IsDrill() || a->IsMill()) {
                EXPECT_EQ(b->GetTool(), a->GetTool()) << n << " " << i;
            }
        }
    }
    // The general item checks do not look inside a mill path, so the first item of layer 3 is
    // compared through its path data as well.
    const CMillPath* a = MillPathOf(design.GetLayer(3)->GetItem(0));
    const CMillPath* b = MillPathOf(reopened.GetLayer(3)->GetItem(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsEqual(*a));
    // Tables are looked up by name in both designs, so their order in the saved file does not
    // matter.
    for (const char* name : {"Board Drills", "Board Routs"}) {
        const CNCToolTable* t = design.FindNCToolTable(name);
        const CNCToolTable* u = reopened.FindNCToolTable(name);
        ASSERT_NE(u, nullptr) << name;
        EXPECT_TRUE(u->SameTools(*t)) << name;
    }
    // Beyond the table existing, the reopened layer has to be bound to it again.
    EXPECT_STREQ(reopened.GetLayer(3)->GetToolTableEntry()->GetName().c_str(), "Board Routs");
    EXPECT_EQ(reopened.MillTabs().size(), 1u);
}

}  // namespace
