// The DAVAZI block: its lines into the design's settings (the report path as written), GO making
// the netlist and the heads, and the status: the heads too small.
#include <string>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Paths.h"

namespace {

// The fixture lays out one small board for the DAVAZI block: a D10 flash and a half-inch D11 draw
// on the top layer, with the bottom layer left empty to receive the heads. Sizes are in database
// units, 2540000 to the inch. D12 is the head: its 121920 is exactly 80 percent of the pad's
// 152400, and both tests of the percent limits rest on that ratio.
class DavaziBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CApertureList* list = GetLayerTable()->GetApertureList();
        list->SetShape(10, ApShapeRound, 152400, 152400, 0, -1);
        list->SetShape(11, ApShapeRound, 25400, 25400, 0, -1);
        list->SetShape(12, ApShapeRound, 121920, 121920, 0, -1);
        L(0).Type = LT_TOP;
        L(0).Visibility = 1;
        L(1).Type = LT_BOTTOM;
        L(0).AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false);
        L(0).AddDraw(TPt<int>(0, 0), TPt<int>(508000, 0), 11, 0, 0, 0, false);
        // The block's lines write into this record of the design environment, so it starts from
        // its reset state and the values checked later come from the macro's lines.
        GetDesignEnv().Davazi.Reset();
    }
    static CLayer& L(int n) { return *GetLayerTable()->GetLayer(n); }
    // Counts the live items on D-code 12, so the pad and the draw that SetUp places never count as
    // heads. A slot may be null or hold no live item, so both are tested before the item is read.
    static int Heads(int n)
    {
        int count = 0;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem() && s->item->GetDCodeValue() == 12)
                ++count;
        return count;
    }
};

}  // namespace

TEST_F(DavaziBodiesTest, TheLinesSetTheSettingsAndGoMakesTheHeads)
{
    const std::string report = m_folder / "Heads.REP";
    Run(Wrap("SETGLOBAL $st = -1\nDAVAZI\nREPFILE \"" + report +
             "\", 0\nPAD2PAD 0.005\nPAD2TRACE 0.007\nOFFSET -0.004\nMINPERCENT 50\nMAXPERCENT 80\n"
             "FROMLAYER \"1\"\nTOLAYER 2\nDCODE \"10:11\"\nWINDOWMODE $$NO\nGO\nEND\nSET $st = $$STATUS\n"));
    // $st was preset to -1, a value GO does not leave, so the 0 read next shows that the status
    // was really written.
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    const tagDAVAZI& s = GetDesignEnv().Davazi;
    EXPECT_EQ(s.ReportFile, report);  // never lower-cased
    // Inches become database units: 0.005 * 2540000 = 12700, 0.007 gives 17780, and the negative
    // offset keeps its sign.
    EXPECT_EQ(s.PadToPad, 12700);
    EXPECT_EQ(s.PadToTrace, 17780);
    EXPECT_EQ(s.HostOffset, -10160);
    EXPECT_DOUBLE_EQ(s.MinPercent, 0.5);
    EXPECT_DOUBLE_EQ(s.MaxPercent, 0.8);
    // Macro layers count from 1 and stored ones from 0. FROMLAYER also takes its number as text.
    EXPECT_EQ(s.Filter.Layers, std::vector<int>{0});
    EXPECT_EQ(s.DestLayer, 1);
    EXPECT_EQ(s.Filter.DcodesText(), "10:11");
    EXPECT_EQ(s.Window & 1, 0);
    EXPECT_TRUE(FileExists(report));
    // The D12 head is 80 percent of the pad, just inside MAXPERCENT 80.
    EXPECT_EQ(Heads(1), 1);

    // A minimum above the head: one failure, the status 1, no head.
    Run(Wrap("SETGLOBAL $st = -1\nDAVAZI\nMINPERCENT 81\nTOLAYER 1\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The head's 80 percent lies below the 81 asked for. Such a failure shows in the status and
    // the macro runs on, which is why the error above is still 0.
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Heads(0), 0);
}

TEST_F(DavaziBodiesTest, BadRangesStopTheMacro)
{
    // A D-code that is no number, a layer below the first one, and text where a percentage
    // belongs.
    for (const char* line : {"DCODE \"ten\"", "FROMLAYER \"0\"", "MINPERCENT \"x\""}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("DAVAZI\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}
