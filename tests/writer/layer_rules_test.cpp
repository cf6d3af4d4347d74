// Layer lookups by type, the mirror map, the through drill layer and drill layer sets.
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

// One top, four inner and one bottom signal layer take the numbers 1 to 6, and the drawing layer,
// number 7, lies outside the stack. The last argument of each mirror call is the count of inner
// layers.
TEST_F(WriterTest, MirroringTurnsTheInnerStackOverAndSwapsSides)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "L1", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    for (int i = 0; i < 4; ++i)
        AddLayer(d, "In", pxdb::LU_SIGNAL, pxdb::SURF_INTERNAL);
    AddLayer(d, "L6", pxdb::LU_SIGNAL, pxdb::SURF_BOTTOM);
    AddLayer(d, "Notes", pxdb::LU_DOCUMENT, pxdb::SURF_TOP);
    ASSERT_TRUE(EmitBXD(&d, Path("stack.prdx").c_str(), nullptr));  // types the layers
    EXPECT_EQ(InnerLayerCount(d), 4);
    EXPECT_EQ(InnerLayerOrdinal(d, 3), 2);
    // Layer 3 is the second of four inner layers. Turned over it becomes inner layer 4 - 2 + 1 =
    // 3, which is layer 4 because the inner ones start at 2.
    EXPECT_EQ(MirrorLayerNumber(d, 3, "Inner", 4), 4);
    EXPECT_EQ(MirrorLayerNumber(d, 1, "Top", 4), 6);
    EXPECT_EQ(MirrorLayerNumber(d, 6, "Bottom", 4), 1);
    EXPECT_EQ(MirrorLayerNumber(d, 7, "Drawing", 4), 7);
    // The type text decides the counterpart: layer 1 gives 6 as "Top", but as "Mask Top" it finds
    // no mask layer on the other side and gives -1.
    EXPECT_EQ(MirrorLayerNumber(d, 1, "Mask Top", 4), -1);
    EXPECT_EQ(InnerLayerOrdinal(d, 1), -1);
}

TEST_F(WriterTest, TheThroughDrillLayerNeedsTopAndBottomAcrossTheSets)
{
    pxdb::CPcbDomain d;
    pxdb::CSingleLayer* top = AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    pxdb::CSingleLayer* bottom = AddLayer(d, "Bottom", pxdb::LU_SIGNAL, pxdb::SURF_BOTTOM);
    AddLayer(d, "Drill 1", pxdb::LU_DRILL, pxdb::SURF_TOP);
    AddLayer(d, "Drill 2", pxdb::LU_DRILL, pxdb::SURF_TOP);
    // Neither set holds both outer layers: the top is in the first, the bottom in the second. The
    // expected answer, 4, is the drill layer of the set that completes the pair.
    auto* first = new pxdb::CDrillLayerSet(0, StringId("first"));
    first->SetDrillLayer(3);
    first->AddChild(top);
    ASSERT_GT(d.AddLayer(first), 0);
    auto* second = new pxdb::CDrillLayerSet(0, StringId("second"));
    second->SetDrillLayer(4);
    second->AddChild(bottom);
    ASSERT_GT(d.AddLayer(second), 0);
    // A set without drill layer or children must not disturb the search. The section expected
    // below ends right after Set 2, so this one is not written either.
    auto* empty = new pxdb::CDrillLayerSet(0, StringId("empty"));
    ASSERT_GT(d.AddLayer(empty), 0);
    EXPECT_EQ(FindThroughDrillLayer(d), 4);

    const std::string path = Path("drills.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("$DrillLayerSets\n\tSet 1 first 3 1 1\n\tSet 2 second 4 1 2\n$End\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\tDrillLayer\t4\n"), std::string::npos);
    EXPECT_NE(text.find("L3\nZ\"DrillTools\"\nF0\n"), std::string::npos) << text;
    CLayerTable& back = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
}

TEST_F(WriterTest, WithoutSetsTheFirstFreeDrillLayerIsTheThroughLayer)
{
    pxdb::CPcbDomain d;
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    EXPECT_EQ(FindThroughDrillLayer(d), -1);
    AddLayer(d, "Holes", pxdb::LU_DRILL, pxdb::SURF_TOP);
    EXPECT_EQ(FindThroughDrillLayer(d), 2);
    EXPECT_EQ(FindDrillTool(d, 3), nullptr);
    pxdb::CDrillTool* t = AddTool(d, 3, false, 1000);
    EXPECT_EQ(FindDrillTool(d, 3), t);
    EXPECT_EQ(CountDrillTools(d), 1);
}
