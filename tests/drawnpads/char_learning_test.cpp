// Learning definitions: groups offered once per shape and of character size, the confirmation
// dialog's angle handling, and the manual selection.
#include <array>

#include "DrawnTextFixture.h"
#include "fab/drawn/CharLearning.h"
#include "support/ShownTexts.h"

namespace {

class CharLearningTest : public DrawnTextTest {
protected:
    // The port holds a pointer to this fixture, so it is removed before the fixture is taken down.
    void TearDown() override
    {
        SetCharConfirmPort(nullptr);
        DrawnTextTest::TearDown();
    }
    // Names every offered group by the next letter of the script and notes its size and angle.
    void Script(const std::string& names)
    {
        // The names are captured by value because the function runs long after Script has
        // returned.
        SetCharConfirmPort([this, names](CD2TCharConfirmDlg& dlg) {
            offered.push_back(dlg.Definition().GetSize());
            // The angle counts only when the rotate box is set; otherwise 0 is noted.
            rotated.push_back(dlg.rotate ? dlg.angle : 0);
            const size_t k = offered.size() - 1;
            // A group beyond the end of the script aborts the learning. It has already been noted
            // by then, so the tests see it as one offer too many.
            if (k >= names.size())
                return static_cast<int>(CD2TCharConfirmDlg::kIdAbort);
            EXPECT_TRUE(dlg.OnOk(std::string(1, names[k])));
            return static_cast<int>(CD2TCharConfirmDlg::kIdOk);
        });
    }
    // Holds one entry for each offer, in step with the list of angles below.
    std::vector<TPt<int>> offered;
    std::vector<int> rotated;
};

TEST_F(CharLearningTest, RepeatedShapesAreOfferedOnce)
{
    for (int i = 0; i < 3; ++i)
        Char(*layer, 'A', i * 6000, 0);
    Char(*layer, 'B', 24000, 0);
    // Names go by order of offer and not by shape: the first group becomes B and the second A,
    // whichever drawing it is. The counts below hold either way.
    Script("BA");
    CCharDefs set(*table);
    // The sizes include the pen: 4 and 6 units of 1000 plus 1000 give 5000 by 7000.
    EXPECT_EQ(IdentifyAutomatically(set, 0, 5000, 7000, false), 2);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(set.GetCharDefCount('A'), 1);
    EXPECT_EQ(set.GetCharDefCount('B'), 1);
}

TEST_F(CharLearningTest, LearningKeepsTheItemsNets)
{
    const auto a = Char(*layer, 'A', 0, 0);
    // Only the first stroke gets a net, so the checks show both that learning does not clear it
    // and that it does not spread to the neighbouring stroke.
    a[0]->SetNet(7);
    Script("A");
    CCharDefs set(*table);
    EXPECT_EQ(IdentifyAutomatically(set, 0, 5000, 7000, false), 1);
    EXPECT_EQ(a[0]->GetNet(), 7u);
    EXPECT_EQ(a[1]->GetNet(), 0u);
}

TEST_F(CharLearningTest, OutlinesAndDotsAreNotOffered)
{
    Char(*layer, 'L', 0, 0);
    Strokes(*layer, {{0, 0, 100, 0}}, 0, -20000);  // an outline far longer than a character
    Strokes(*layer, {{0, 0, 0, 0}}, 30000, 30000);    // a dot
    Script("L");
    CCharDefs set(*table);
    EXPECT_EQ(IdentifyAutomatically(set, 0, 5000, 7000, false), 1);
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_EQ(set.GetCharDefCount('L'), 1);
    // an empty or missing layer offers nothing
    EXPECT_EQ(IdentifyAutomatically(set, 5, 5000, 7000, false), 0);
    // No layer has the index 999; the call returns 0 and does not open the dialog.
    EXPECT_EQ(IdentifyAutomatically(set, 999, 5000, 7000, false), 0);
}

TEST_F(CharLearningTest, CharacterOnItsSideIsOfferedTurned)
{
    // an L lying on its side: 7 wide, 5 tall
    Strokes(*layer, {{0, 0, 6, 0}, {0, 0, 0, 4}}, 0, 0);
    Script("L");
    CCharDefs set(*table);
    // The width limit is raised to 7000, or the drawing lying on its side would be too wide to be
    // offered.
    EXPECT_EQ(IdentifyAutomatically(set, 0, 7000, 7000, false), 1);
    ASSERT_EQ(rotated.size(), 1u);
    // The dialog opens with the turn already proposed, in whole degrees, and the definition
    // already turned by it. That is why the offered size is narrower than tall.
    EXPECT_EQ(rotated[0], -90);
    EXPECT_LT(offered[0].x, offered[0].y);
    const TPt<int> stored = set.GetCharDef('L', 0)->GetSize();
    EXPECT_LT(stored.x, stored.y);
}

TEST_F(CharLearningTest, AngleEditAndFlip)
{
    // The space stands for a character not yet named.
    CCharDef def(*table, ' ', Char(*layer, 'L', 0, 0));
    const TPt<int> before = def.GetSize();
    CD2TCharConfirmDlg dlg(def);
    EXPECT_EQ(CD2TCharConfirmDlg::NormalizeAngle(450), 90);
    // Full turns are dropped and the sign is kept: -450 becomes -90 and not 270.
    EXPECT_EQ(CD2TCharConfirmDlg::NormalizeAngle(-450), -90);
    EXPECT_EQ(CD2TCharConfirmDlg::NormalizeAngle(359), 359);
    EXPECT_EQ(CD2TCharConfirmDlg::NormalizeAngle(360), 0);
    EXPECT_EQ(dlg.OnAngleEdited(450), 90);
    EXPECT_EQ(dlg.angle, 0);  // not rotated: the value is only written back
    dlg.OnFlip();
    EXPECT_TRUE(dlg.rotate);
    EXPECT_EQ(dlg.angle, 180);
    // 180 and 180 make 360, which is brought back to 0, while the rotate box stays set.
    dlg.OnFlip();
    EXPECT_EQ(dlg.angle, 0);
    EXPECT_TRUE(dlg.rotate);
    EXPECT_EQ(def.GetSize(), before);
    CCharDefs set(*table);
    // Two half turns must restore the drawing itself and not just its size, so the strokes are
    // exploded onto a layer of their own and compared with a fresh L at a tolerance of 0.
    std::unique_ptr<CLayer> own = NewCharScratchLayer(*table);
    ASSERT_TRUE(def.ExplodeOnto(*own));
    CCharDef original(*table, 'L', Char(*layer, 'L', 20000, 0));
    EXPECT_TRUE(original.MatchesLayer(*own, 0));
    // a quarter turn typed while Rotate is set turns the drawing
    EXPECT_EQ(dlg.OnAngleEdited(-450), -90);
    EXPECT_EQ(dlg.angle, -90);
    // Width and height change places after a quarter turn.
    EXPECT_EQ(def.GetSize(), TPt<int>(before.y, before.x));
}

TEST_F(CharLearningTest, ConfirmationRefusesBadCharacters)
{
    CCharDef def(*table, ' ', Char(*layer, 'L', 0, 0));
    CD2TCharConfirmDlg dlg(def);
    pxtest::TakeShownTexts();
    EXPECT_FALSE(dlg.OnOk("LL"));
    // Spaces around the entry are cut off first, so a lone space leaves no character, while " L "
    // further down is accepted.
    EXPECT_FALSE(dlg.OnOk(" "));
    EXPECT_EQ(pxtest::TakeShownTexts().front(), "The character must be a single character!");
    EXPECT_TRUE(dlg.OnOk(" L "));
    EXPECT_EQ(dlg.character, 'L');
    EXPECT_STREQ(dlg.SecondButtonText(), "Ignore");
    dlg.cancelCaption = true;
    EXPECT_STREQ(dlg.SecondButtonText(), "Cancel");
}

TEST_F(CharLearningTest, ManualSelection)
{
    CCharDefs set(*table);
    CManualCharIdentify manual(set);
    const auto l = Char(*layer, 'L', 0, 0);
    const auto other = Char(*table->GetLayer(1), 'L', 0, 0);
    // The first pick decides the layer; an item from another one is ignored from then on.
    manual.Pick(l[0]);
    manual.Pick(other[0]);  // another layer: nothing
    EXPECT_EQ(manual.Selection().size(), 1u);
    manual.Pick(l[0]);  // again: deselected
    EXPECT_TRUE(manual.Selection().empty());
    const auto e = Char(*layer, 'E', 10000, 0);
    manual.Pick(e[0]);
    manual.Pick(e[1]);
    manual.Pick(e[2]);
    // three selected, two new: the three go
    manual.Window({e[0], e[1], e[2], l[0], l[1]});
    EXPECT_TRUE(manual.Selection().empty());
    // Nothing is selected now, so all items in the window are new and get added.
    manual.Window({l[0], l[1]});
    EXPECT_EQ(manual.Selection().size(), 2u);
    // Finish opens the confirmation dialog, so the answer has to be in place before it.
    Script("L");
    bool added = false;
    EXPECT_TRUE(manual.Finish(&added));
    EXPECT_TRUE(added);
    EXPECT_EQ(set.GetCharDefCount('L'), 1);
    // Finishing has used up the selection, so a second Finish has nothing to define and Cancel has
    // nothing to drop.
    EXPECT_FALSE(manual.Finish());
    EXPECT_FALSE(manual.Cancel());
}

}  // namespace
