// TEARDROPS: its settings lines into the design's teardrop settings (the report path as written,
// never lower-cased), GO over the whole layers or the GO window, $STATUS the failures.
#include <memory>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/tools/Teardrop.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"

namespace {

constexpr int kMil = 2540;

// A round pad aperture and a thin trace aperture on one Top layer are all the tests need; Run
// executes macro text, and results are read back from the design's teardrop settings and from
// layer 0's items.
class TeardropBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CApertureList* list = GetLayerTable()->GetApertureList();
        // D30 is a 60 mil round for the pads and D31 a 10 mil round for the traces, so each trace
        // is much narrower than the pad it ends in.
        list->SetShape(30, ApShapeRound, 60 * kMil, 60 * kMil, 0, -1);
        list->SetShape(31, ApShapeRound, 10 * kMil, 10 * kMil, 0, -1);
        for (int n = 0; n < GetLayerTable()->GetCount(); ++n)
            L(n).Type = LT_DRAWING;
        L(0).Type = LT_TOP;
        L(0).Visibility = 1;
        GetDesignEnv().Teardrop.Reset();
    }
    static CLayer& L(int n) { return *GetLayerTable()->GetLayer(n); }
    // Gives the layer table and layer 0 the same net id and clears the out-of-date mark, so the
    // two agree on the nets; repeated before each run that has a GO.
    static void Stamp()
    {
        CLayerTable& t = *GetLayerTable();
        t.netId = 3;
        t.netsOutOfDate = 0;
        L(0).NetID = 3;
    }
    // Counts live items only: an empty slot or one whose item is deleted is passed over, so a
    // teardrop that was removed drops out of the count.
    static int Marked()
    {
        int n = 0;
        for (int64_t i = 0; i < L(0).GetSlotCount(); ++i)
            if (CItemSlot* s = L(0).GetSlot(i); s && s->HasLiveItem() && s->item->HasFlag(kTeardropMark))
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(TeardropBodiesTest, SettingsLinesThenGoOverLayersAndWindow)
{
    // Two pad and trace pairs, nets 1 and 2, start at x = 0 and x = 2 inches. The window 1.9 to
    // 2.4 holds the second pair whole, its trace ending at 2.3, and none of the first.
    L(0).AddFlash(TPt<int>(0, 0), 30, 0, 1, 0, false);
    L(0).AddDraw(TPt<int>(0, 0), TPt<int>(300 * kMil, 0), 31, 0, 1, 0, false);
    L(0).AddFlash(TPt<int>(2000 * kMil, 0), 30, 0, 2, 0, false);
    L(0).AddDraw(TPt<int>(2000 * kMil, 0), TPt<int>(2300 * kMil, 0), 31, 0, 2, 0, false);
    Stamp();
    Run(Wrap("SETGLOBAL $st = -5\nTEARDROPS\nREPFILE \"\", 0\nPAD2TRACE 0.008\nTRACE2TRACE 0.007\nHOSTPERCENT 20\n"
             "LENGTHMULTIPLE 0.75\nWIDTHMULTIPLE 0.25\nLAYER \"1\"\nDCODE \"30:31\"\nWINDOWMODE $$YES\n"
             "GO 1.9, -0.1, 2.4, 0.1\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    const tagTEARDROP& s = GetDesignEnv().Teardrop;
    // Inches become database units: 0.008 * 2540000 = 20320, and 0.007 gives 17780.
    EXPECT_EQ(s.PadToTrace, 20320);
    EXPECT_EQ(s.TraceToTrace, 17780);
    EXPECT_DOUBLE_EQ(s.HostOffsetPercent, 0.2);
    EXPECT_DOUBLE_EQ(s.TeeLength, 0.75);
    EXPECT_DOUBLE_EQ(s.TeeWidth, 0.25);
    // The macro counts layers from 1, the filter from 0.
    EXPECT_EQ(s.Filter.Layers, std::vector<int>{0});
    EXPECT_TRUE(s.Filter.Dcodes[30] && s.Filter.Dcodes[31]);
    EXPECT_FALSE(s.Filter.Dcodes[29]);
    const int inWindow = Marked();
    EXPECT_GE(inWindow, 2);
    Stamp();
    Run(Wrap("TEARDROPS\nWINDOWMODE $$NO\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Without the window the first pair gets teardrops as well, so the count must grow.
    EXPECT_GT(Marked(), inWindow);
    Stamp();
    Run(Wrap("TEARDROPS\nDELETEEXISTING $$YES\nGO\nEND\n"));
    EXPECT_EQ(Marked(), 0);
}

TEST_F(TeardropBodiesTest, ReportPathIsKeptAsWrittenWithItsAppendFlag)
{
    Run(Wrap("TEARDROPS\nREPFILE \"/Tmp/Boards/TearDrop.REP\", 1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().Teardrop.ReportFile, "/Tmp/Boards/TearDrop.REP");
    EXPECT_EQ(GetDesignEnv().Teardrop.Append, 1);
    EXPECT_TRUE(GetDesignEnv().Teardrop.ReportConfirmed);
}
