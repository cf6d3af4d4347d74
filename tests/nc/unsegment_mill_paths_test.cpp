// Unsegment Arcs on an NC layer: a mill path whose quarter circle is cut as 10 chords is built
// again with one arc, its start, tool and settings kept; the preview lists the path and changes
// nothing; a path of several cuts is left alone; short segments attach inside a path.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "NcTableFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/Unsegment.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Puts mill paths on layer 0 of an NC table, fits arcs over the table with UnsegmentArcs or over
// one path with UnsegmentMillPath, and reads the layer back. The table-wide tests pass the
// fixture's own settings, preset in SetUp, while the last test fills the design environment's
// stored ones and checks that they survive. After a table-wide run the paths are fetched from the
// layer again, so no check rests on an item pointer taken before it.
constexpr double kMillTestPi = 3.14159265358979323846;

class UnsegmentMillPathsTest : public NcTableTest<CNullUndoRecorder> {
protected:
    UnsegmentMillPathsTest() : NcTableTest("unsegment-mill") {}
    void SetUp() override
    {
        NcTableTest::SetUp();
        m_layer = m_table->GetLayer(0);
        m_layer->Visibility = 1;
        // QuarterPath names tool 1, so the tool has to be there before a path is added. A failed
        // assertion here also keeps the test body from running.
        ASSERT_NE(NcLayerWithTools(m_layer, "Mill", {{1, 500}}), nullptr);
        settings.Layer = 0;
        // Attaching is off by default so that a changed segment count can come from arc fitting
        // alone; ShortSegmentsAttachInsideAPath turns it on.
        settings.AttachShortSegments = 0;
    }
    // A lead-in line, the quarter circle of radius 127,000 about the origin in 10 chords, and a
    // line out: one cut.
    CDbMillPath QuarterPath() const
    {
        const double r = 127000;
        // Rounding moves a chord end up to half a unit per axis off the true circle, so the fitted
        // centre need not be exactly (0, 0).
        const auto at = [&](double a) {
            return TPt<int>(static_cast<int>(std::lround(r * std::cos(a))),
                            static_cast<int>(std::lround(r * std::sin(a))));
        };
        // The constructor already makes the first segment, from (127000, -200000) to (127000, 0).
        // With ten chords and the line out the path has 12 segments.
        CDbMillPath path(TPt<int>(127000, -200000), at(0), 1);
        // Each chord spans 9 degrees. A chord's end and the next one's start come from the same
        // angle and rounding, so they meet exactly and the path stays one cut.
        for (int i = 0; i < 10; ++i)
            path.AddLine(at(i * kMillTestPi / 20), at((i + 1) * kMillTestPi / 20), false);
        path.AddLine(at(kMillTestPi / 2), TPt<int>(-200000, 127000), false);
        // 12.5 is exact in binary, so the test can compare the feed rate with EXPECT_EQ.
        path.SetFeedRate(12.5);
        return path;
    }
    CDbMillPath* Add(const CDbMillPath& path)
    {
        // Callers pass temporaries, so they must use the pointer returned here, taken from the
        // layer, and not the address of their argument.
        EXPECT_TRUE(m_layer->AddItem(const_cast<CDbMillPath*>(&path), 0x2, false, false));
        return static_cast<CDbMillPath*>(m_layer->GetLastItem());
    }
    std::vector<CDbMillPath*> Paths() const
    {
        std::vector<CDbMillPath*> out;
        for (CDbItem* item : LiveItemsOfType(m_layer, ITEM_MILL_PATH))
            out.push_back(static_cast<CDbMillPath*>(item));
        return out;
    }
    static int Arcs(const CDbMillPath& p)
    {
        int n = 0;
        // The flag itself is summed, so the count holds as long as arc is 0 or 1.
        for (const tagMILLMOVE& m : p.GetPath()->Moves())
            n += m.arc;
        return n;
    }

    CLayer* m_layer = nullptr;
    tagUNSEGMENT_ARCS settings;
};

}  // namespace

TEST_F(UnsegmentMillPathsTest, ChordsOfAPathBecomeOneArcAboutTheCentre)
{
    Add(QuarterPath());
    ASSERT_EQ(Paths().size(), 1u);
    ASSERT_EQ(Paths()[0]->GetSegmentCount(), 12);

    // The last argument asks for a preview: it reports the arc and the path's own pointer, and the
    // path still has 12 segments afterwards.
    const UnsegmentResult preview = UnsegmentArcs(*m_table, settings, true);
    EXPECT_EQ(preview.arcs, 1);
    ASSERT_EQ(preview.found.size(), 1u);
    EXPECT_EQ(preview.found[0], Paths()[0]);
    EXPECT_EQ(Paths()[0]->GetSegmentCount(), 12);

    const UnsegmentResult done = UnsegmentArcs(*m_table, settings, false);
    EXPECT_EQ(done.arcs, 1);
    const std::vector<CDbMillPath*> paths = Paths();
    ASSERT_EQ(paths.size(), 1u);
    const CDbMillPath& p = *paths[0];
    // Lead-in, one arc for the ten chords, line out: 12 segments become 3.
    EXPECT_EQ(p.GetSegmentCount(), 3);
    EXPECT_EQ(Arcs(p), 1);
    for (const tagMILLMOVE& m : p.GetPath()->Moves())
        if (m.arc) {
            // Two units of slack cover the rounded chord ends the arc was fitted to.
            EXPECT_LE(std::abs(m.centre.x), 2);
            EXPECT_LE(std::abs(m.centre.y), 2);
        }
    EXPECT_EQ(p.GetPathStartPoint(), TPt<int>(127000, -200000));
    EXPECT_EQ(p.GetPathEndPoint(), TPt<int>(-200000, 127000));
    EXPECT_EQ(p.GetTool(), 1);
    EXPECT_EQ(p.GetFeedRate(), 12.5);
}

TEST_F(UnsegmentMillPathsTest, PathsOfSeveralCutsStay)
{
    CDbMillPath path = QuarterPath();
    // The path ended at (-200000, 127000), so this line starts away from it and opens the second
    // cut.
    path.AddLine(TPt<int>(500000, 500000), TPt<int>(600000, 500000), false);  // a second cut
    Add(path);
    const int before = Paths()[0]->GetSegmentCount();
    const UnsegmentResult done = UnsegmentArcs(*m_table, settings, false);
    EXPECT_EQ(done.arcs, 0);
    ASSERT_EQ(Paths().size(), 1u);
    EXPECT_EQ(Paths()[0]->GetSegmentCount(), before);
}

TEST_F(UnsegmentMillPathsTest, ShortSegmentsAttachInsideAPath)
{
    CDbMillPath path(TPt<int>(0, 0), TPt<int>(100000, 0), 1);
    // Two pieces of 500 units carry on the first line to (101000, 0), where the path turns
    // upwards. Attaching takes the four segments to two without moving either end.
    path.AddLine(TPt<int>(100000, 0), TPt<int>(100500, 0), false);
    path.AddLine(TPt<int>(100500, 0), TPt<int>(101000, 0), false);
    path.AddLine(TPt<int>(101000, 0), TPt<int>(101000, 100000), false);
    Add(path);
    settings.AttachShortSegments = 1;
    settings.ShortSegmentLength = 0.001;
    const UnsegmentResult done = UnsegmentArcs(*m_table, settings, false);
    EXPECT_EQ(done.lines, 1);
    ASSERT_EQ(Paths().size(), 1u);
    EXPECT_EQ(Paths()[0]->GetSegmentCount(), 2);
    EXPECT_EQ(Paths()[0]->GetPathStartPoint(), TPt<int>(0, 0));
    EXPECT_EQ(Paths()[0]->GetPathEndPoint(), TPt<int>(101000, 100000));
}

TEST_F(UnsegmentMillPathsTest, OnePathForTheMillToolsKeepsTheUsersSettings)
{
    // This is a reference to the stored settings, not a copy, so the checks below see what the
    // call leaves in them. Layer 7 is not the path's layer, yet the path must still be fitted.
    tagUNSEGMENT_ARCS& stored = GetDesignEnv().UnsegmentArcs;
    stored.ReportFile = m_folder.Path() + "/mine.txt";
    stored.Layer = 7;
    stored.AttachShortSegments = 1;
    CDbMillPath* path = Add(QuarterPath());
    // The path is changed in place: the same pointer is read afterwards.
    ASSERT_TRUE(UnsegmentMillPath(*path));
    EXPECT_EQ(path->GetSegmentCount(), 3);
    EXPECT_EQ(Arcs(*path), 1);
    EXPECT_EQ(path->GetPathStartPoint(), TPt<int>(127000, -200000));
    EXPECT_EQ(stored.ReportFile, m_folder.Path() + "/mine.txt");
    EXPECT_EQ(stored.Layer, 7);
    EXPECT_EQ(stored.AttachShortSegments, 1);
    EXPECT_FALSE(std::filesystem::exists(stored.ReportFile));
    // Nothing left to fit: false, the path as it is.
    EXPECT_FALSE(UnsegmentMillPath(*path));
    EXPECT_EQ(path->GetSegmentCount(), 3);
}
