// Scale D-Code: items get scaled copies of their apertures at free D-codes, one copy per D-code
// in a run, the old apertures untouched; the dialog's fields in the form the settings keep.
#include <string>
#include <vector>

#include "UndoFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Units.h"
#include "commands/edit/DcodeScale.h"
#include "layers/Layer.h"
#include "model/DbItem.h"

namespace {

// Adds two apertures to the undo fixture: D-code 10 is round, 10000 across, and D-code 11 is a
// square of 20000. The tests tell a copy from its source by these sizes, so changing them changes
// the expected widths.
class DcodeScaleTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(Apertures().SetShape(10, ApShapeRound, 10000, 10000, 0, -1));
        ASSERT_TRUE(Apertures().SetShape(11, ApShapeSquare, 20000, 20000, 0, -1));
    }
    // Places flash i at x = i * 100000 and reads it back by index i. The indexes match only while
    // layer 0 is empty, so call this once, before anything else is added.
    std::vector<CDbItem*> Flashes(const std::vector<int>& dcodes)
    {
        std::vector<CDbItem*> items;
        for (size_t i = 0; i < dcodes.size(); ++i) {
            EXPECT_TRUE(Layer(0)->AddFlash(TPt<int>(static_cast<int>(i) * 100000, 0), dcodes[i], 0, 0, 0, true));
            items.push_back(Layer(0)->GetItem(static_cast<int64_t>(i)));
        }
        return items;
    }
    int DcodeOf(int64_t i) { return Layer(0)->GetItem(i)->GetDCodeValue(); }
};

TEST_F(DcodeScaleTest, FlashesOfOneDCodeShareOneScaledCopy)
{
    tagDSCALE& s = GetDesignEnv().DcodeScale;
    s.Fixed = 0;
    // A factor is stored with 2540000 standing for 1, so this is a factor of 2 in both axes.
    s.ScaleX = s.ScaleY = 2 * 2540000;
    const std::vector<CDbItem*> items = Flashes({10, 10, 11});
    const int undos = GetUndoCount();
    EXPECT_EQ(ScaleDcodeItems(*m_table, items, "Dcode Scale Window"), 3);
    const int a = DcodeOf(0), b = DcodeOf(2);
    // Flashes 0 and 1 share D-code 10, so the first makes the copy and the second must reuse it.
    // The flash with D-code 11 gets a copy of its own.
    EXPECT_EQ(DcodeOf(1), a);
    EXPECT_NE(a, 10);
    EXPECT_NE(b, 11);
    EXPECT_NE(a, b);
    EXPECT_EQ(Apertures().GetWidth(a), 20000);
    EXPECT_EQ(Apertures().GetShape(a), ApShapeRound);
    EXPECT_EQ(Apertures().GetWidth(b), 40000);
    EXPECT_EQ(Apertures().GetUseCount(a), 2);
    // the old apertures stay, unused
    EXPECT_EQ(Apertures().GetWidth(10), 10000);
    EXPECT_EQ(Apertures().GetUseCount(10), 0);
    // One frame covers all three items. The count taken before the run is therefore the index of
    // the new frame, which the next line reads.
    ASSERT_EQ(GetUndoCount(), undos + 1);
    EXPECT_EQ(GetUndoCaption(undos), "Dcode Scale Window");
    UndoLast(true);
    EXPECT_EQ(DcodeOf(0), 10);
    EXPECT_EQ(DcodeOf(2), 11);
    EXPECT_EQ(Apertures().GetUseCount(10), 2);
    // Undo removes the copies as well as putting the old D-codes back, and redo must define them
    // again under the same numbers.
    EXPECT_FALSE(Apertures().IsDefined(a));
    EXPECT_FALSE(Apertures().IsDefined(b));
    RedoNext(true);
    EXPECT_EQ(DcodeOf(1), a);
    EXPECT_EQ(Apertures().GetWidth(a), 20000);
}

TEST_F(DcodeScaleTest, FixedSizesMakeACopyOfThoseSizes)
{
    tagDSCALE& s = GetDesignEnv().DcodeScale;
    // With Fixed set, ScaleX and ScaleY are the new sizes themselves and not factors: the round
    // 10000 aperture becomes 127000 by 50800.
    s.Fixed = 1;
    s.ScaleX = 127000;  // 0.05 inch
    s.ScaleY = 50800;  // 0.02 inch
    const std::vector<CDbItem*> items = Flashes({10});
    ASSERT_EQ(ScaleDcodeItems(*m_table, items, "Dcode Scale Layer"), 1);
    const int d = DcodeOf(0);
    EXPECT_EQ(Apertures().GetWidth(d), 127000);
    EXPECT_EQ(Apertures().GetHeight(d), 50800);
}

TEST_F(DcodeScaleTest, ItemsWithoutADefinedUserDCodeAreLeftAlone)
{
    GetDesignEnv().DcodeScale = tagDSCALE();
    GetDesignEnv().DcodeScale.ScaleX = GetDesignEnv().DcodeScale.ScaleY = 2540000;
    // a hidden D-code
    ASSERT_TRUE(Apertures().SetShape(10000, ApShapeRound, 1000, 1000, 0, -1));
    ASSERT_TRUE(Layer(0)->AddFlash(TPt<int>(0, 0), 10000, 0, 0, 0, true));
    std::vector<CDbItem*> items = {Layer(0)->GetItem(0)};
    EXPECT_EQ(ScaleDcodeItems(*m_table, items, "Dcode Scale Window"), 0);
    EXPECT_EQ(DcodeOf(0), 10000);
    // 12 is the first number after the fixture's two D-codes. It stays undefined, so the refused
    // item left no stray copy behind.
    EXPECT_FALSE(Apertures().IsDefined(12));
    std::vector<int> map;
    // D-code 5 was never defined. The answer is -1, which cannot be mistaken for a D-code.
    EXPECT_EQ(ScaledDCode(Apertures(), map, 5, 2540000, 2540000, false), -1);
}

TEST_F(DcodeScaleTest, TheDialogKeepsFactorsAsInchesAndFixedSizesAsLengths)
{
    tagDSCALE& s = GetDesignEnv().DcodeScale;
    s.Fixed = 0;
    s.ScaleX = 2540000 / 2;
    s.ScaleY = 3 * 2540000;
    CDcodeScaleDialog dlg;
    dlg.Open();
    EXPECT_EQ(dlg.xText, "0.5");
    EXPECT_EQ(dlg.yText, "3");
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The leading number is kept and the rest dropped: "2x" gives 2, and "abc" has no number and
    // gives 0.
    const Case cases[] = {{"1.25", "1.25"}, {"abc", "0"}, {"2x", "2"}};
    for (const Case& c : cases) {
        dlg.xText = c.typed;
        dlg.LeaveEdit(0);
        EXPECT_EQ(dlg.xText, c.shown) << c.typed;
    }
    dlg.xText = "1.5";
    dlg.Accept();
    // 1.5 * 2540000 = 3810000. The Y factor was not edited and must come back unchanged from its
    // text "3".
    EXPECT_EQ(s.ScaleX, 3810000);
    EXPECT_EQ(s.ScaleY, 3 * 2540000);
    s.Fixed = 1;
    s.ScaleX = 127000;
    dlg.Open();
    EXPECT_TRUE(dlg.fixed);
    // The same edit now shows a length in the current units, and accepting it untouched must not
    // round the stored 127000.
    EXPECT_EQ(dlg.xText, FormatCoord(127000));
    dlg.Accept();
    EXPECT_EQ(s.ScaleX, 127000);
}

}  // namespace
