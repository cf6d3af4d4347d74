// The NC item property dialogs as models and the item changes the property commands make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NcTableFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "model/DrillItems.h"
#include "model/MillItems.h"
#include "nc/NcItemProperties.h"
#include "nc/NcPropertyDialogs.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace {

// Runs the NC property dialogs as plain objects: a test fills the text and check fields, calls
// OnOK or a handler, and reads back the parsed members and the messages kept by the headless UI
// port. The later tests leave the dialogs out and work on layer items: a property record is read
// from an item, changed and handed to the matching Apply function, or a path is doubled,
// compensated or given another start. View units and NC dialect are reached through global
// accessors, so a test that changes them relies on SetUp to set them again for the next one.
class PropertyDialogsTest : public NcTableTest<COuterUndoFrames> {
protected:
    PropertyDialogsTest() : NcTableTest("nc-property-dialogs") {}
    void SetUp() override
    {
        NcTableTest::SetUp();
        m_layer = m_table->GetLayer(2);
        m_tools = NcLayerWithTools(m_layer, "A", {{1, 10000}, {2, 20000}, {3, 30000}});
        ASSERT_NE(m_tools, nullptr);
        // Tools 2 and 3 fix the plating of their holes, while tool 1 keeps the usage it was made
        // with, which leaves the choice to the item. The plating test needs all three kinds.
        m_tools->FindTool(2)->usage = NC_USAGE_PLATED;
        m_tools->FindTool(3)->usage = NC_USAGE_NONPLATED;
        // Lengths typed in the tests are therefore millimetres, at 100000 units each: "2.5" is
        // read as 250000.
        GetDesignEnv().ViewMetric = 1;
        GetEnvironment().SetNcDialect(kNcExcellon);
    }
    // Returns everything recorded since the port was last cleared, so a check on the number of
    // messages needs a Clear before it.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // Builds a closed path of four segments: the constructor makes the first, and each AddLine
    // starts where the one before ended, the last returning to the origin. The pointer returned is
    // to the item in the layer, not to the local p, which ends with this function.
    CDbMillPath* Square(int side = 400000)
    {
        CDbMillPath p(TPt<int>(0, 0), TPt<int>(side, 0), 1);
        p.AddLine(TPt<int>(side, 0), TPt<int>(side, side), false);
        p.AddLine(TPt<int>(side, side), TPt<int>(0, side), false);
        p.AddLine(TPt<int>(0, side), TPt<int>(0, 0), false);
        // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(m_layer->AddItem(&p, 0, false, false));
        return static_cast<CDbMillPath*>(m_layer->GetLastItem());
    }
    CLayer* m_layer = nullptr;
    CNCToolTable* m_tools = nullptr;
};

TEST_F(PropertyDialogsTest, PlungeAngleIsNormalisedAndBounded)
{
    struct Case {
        const char* length;
        const char* angle;
        bool accepted;
        int stored;
    };
    // Angles are stored in thousandths of a degree after being brought into the half turn either
    // side of zero: 350 becomes -10 and passes, 200 becomes -160 and is refused. The limit itself,
    // -135, is allowed. With plunge length 0 the angle is neither checked nor brought into range,
    // so 200 stays 200000. Further decimals are cut, not rounded: 12.3456 gives 12345.
    const Case cases[] = {
        {"1", "350", true, -10000},
        {"1", "200", false, 0},
        {"0", "200", true, 200000},
        {"1", "12.3456", true, 12345},
        {"1", "-135", true, -135000},
        {"1", "abc", false, 0},
    };
    for (const Case& c : cases) {
        // Clearing for each case lets the check below demand exactly one message for a refusal.
        HeadlessUiPort().Clear();
        CNCMillPathPropertiesDlg dlg(m_layer, NCMillPathProperties{});
        dlg.Open();
        dlg.plungeLengthText = c.length;
        dlg.plungeAngleText = c.angle;
        EXPECT_EQ(dlg.OnOK(), c.accepted) << c.angle;
        if (c.accepted)
            EXPECT_EQ(dlg.plungeAngle, c.stored) << c.angle;
        else
            EXPECT_EQ(Texts().size(), 1u);
    }
    HeadlessUiPort().Clear();
    CNCMillPathPropertiesDlg dlg(m_layer, NCMillPathProperties{});
    dlg.Open();
    dlg.plungeLengthText = "1";
    dlg.plungeAngleText = "200";
    EXPECT_FALSE(dlg.OnOK());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
              "Plunge line angle must be between +135.0 and -135.0 degrees!");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
}

TEST_F(PropertyDialogsTest, MillPathDialogShowsAndReadsItsFields)
{
    NCMillPathProperties rec;
    rec.tool = 1;
    rec.plungeLength = 150000;
    rec.plungeAngle = 45500;
    rec.overshoot = 20000;
    // Zero stands for the default feed: it is shown as the word "Default", and OnOK reads that
    // word back as 0.
    rec.feedRate = 0;
    rec.compensation = 1;
    CNCMillPathPropertiesDlg dlg(m_layer, rec, "Combined Mill Path Properties");
    dlg.Open();
    EXPECT_EQ(dlg.caption, "Combined Mill Path Properties");
    EXPECT_EQ(dlg.toolText, "1");
    EXPECT_EQ(dlg.plungeAngleText, "45.500");
    EXPECT_EQ(dlg.feedText, "Default");
    // No index table in use: the note instead of the combo box, which stays empty.
    EXPECT_FALSE(dlg.indexShown);
    EXPECT_TRUE(dlg.noteShown);
    EXPECT_TRUE(dlg.noteEnabled);
    EXPECT_TRUE(dlg.indexItems.empty());
    // Direction 0 switches compensation off, so the note no longer applies and OnOK stores
    // compensation 0 in place of the record's 1.
    dlg.SetDirection(0);
    EXPECT_FALSE(dlg.noteEnabled);
    dlg.plungeLengthText = "2.5";
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.plungeLength, 250000);
    EXPECT_EQ(dlg.compensation, 0);
    EXPECT_EQ(dlg.compensationIndex, -1);
    EXPECT_EQ(dlg.feedRate, 0.0);

    // Filling the compensation table puts it in use, and the next dialog then shows the combo box
    // instead of the note.
    m_tools->InitCompensationFromTools();
    m_tools->SetCompensation(4, 12000);
    CNCMillPathPropertiesDlg indexed(m_layer, rec);
    // The index has to be set before Open, which turns it into the selection of the combo box.
    indexed.compensationIndex = 4;
    indexed.Open();
    EXPECT_EQ(indexed.caption, "Mill Path Properties");
    ASSERT_TRUE(m_tools->IsCompensationInUse());
    ASSERT_EQ(indexed.indexItems.size(), 100u);
    // Entry 0 is the choice of no index, so the other entries stand at the position of their own
    // index and selection 4 means index 4.
    EXPECT_EQ(indexed.indexItems[0], "Tool Number");
    EXPECT_EQ(indexed.indexItems[4], "4:" + FormatCoord(12000));
    EXPECT_EQ(indexed.indexSelection, 4);
    EXPECT_TRUE(indexed.indexEnabled);
    EXPECT_FALSE(indexed.noteShown);
    // Choosing "Tool Number" is stored as -1, not as the position 0.
    indexed.indexSelection = 0;
    ASSERT_TRUE(indexed.OnOK());
    EXPECT_EQ(indexed.compensationIndex, -1);
}

TEST_F(PropertyDialogsTest, FeedRateCheck)
{
    struct Case {
        int metric;
        const char* text;
        const char* message;  // null passes
    };
    // "Default" and "0" pass although 0 is below either minimum, since both ask for the default
    // feed.
    const Case cases[] = {
        {1, "Default", nullptr},
        {1, "0", nullptr},
        {1, "10", nullptr},
        {1, "1", "The feed rate is less than the minimum of 4 MM/Sec!"},
        {0, "5", "The feed rate is less than the minimum of 10 Inch/Min!"},
        {0, "200", "The feed rate is greater than the maximum of 150 Inch/Min!"},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        // The view unit chooses both the limits and the unit named in the message, so it is set
        // before the dialog is made.
        GetDesignEnv().ViewMetric = c.metric;
        CNCMillCircPropertiesDlg dlg(m_layer, NCMillCircleProperties{});
        dlg.Open();
        dlg.feedText = c.text;
        EXPECT_EQ(dlg.OnFeedKillFocus(), c.message == nullptr) << c.text;
        if (c.message) {
            ASSERT_EQ(Texts().size(), 1u);
            EXPECT_EQ(Texts()[0], c.message);
            // A refused value is replaced by "Default", so the field never keeps a rate outside
            // the limits; an accepted text stays exactly as typed.
            EXPECT_EQ(dlg.feedText, "Default");
        } else {
            EXPECT_EQ(dlg.feedText, c.text);
        }
    }
}

TEST_F(PropertyDialogsTest, PlatingFollowsTheToolUsage)
{
    NCDrillProperties rec;
    rec.tool = 3;  // NonPlated
    // The record asks for plating but tool 3 is nonplated. The usage of the tool wins, and the
    // buttons are locked so that the two cannot disagree.
    rec.plated = true;
    CNCDrillPropertiesDlg dlg(m_layer, rec);
    dlg.Open();
    EXPECT_FALSE(dlg.platedYes);
    EXPECT_FALSE(dlg.platedEnabled);
    EXPECT_FALSE(dlg.siebMeyerEnabled);
    dlg.OnToolPicked(2);  // Plated
    EXPECT_EQ(dlg.toolText, "2");
    EXPECT_TRUE(dlg.platedYes);
    EXPECT_FALSE(dlg.platedEnabled);
    dlg.OnToolPicked(1);  // Both: the record's flag again
    EXPECT_FALSE(dlg.platedYes);
    EXPECT_TRUE(dlg.platedEnabled);
    dlg.OnToolPicked(3);
    EXPECT_FALSE(dlg.platedYes);
    EXPECT_FALSE(dlg.platedEnabled);
    // A tool the table lacks is taken as typed, the buttons free.
    dlg.toolText = "42";
    dlg.peckChecked = true;
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.tool, 42);
    EXPECT_TRUE(dlg.peckDrilled);
    // Plating counts as free for a tool number the table does not know, as no usage is there to
    // fix it.
    EXPECT_TRUE(m_layer->IsPlatingFree(42));
    dlg.toolText = "x";
    EXPECT_FALSE(dlg.OnOK());
    // The dialog above was opened under Excellon and had its Sieb & Meyer button disabled; a new
    // one is opened to see the changed dialect.
    GetEnvironment().SetNcDialect(kNcSiebMeyer3000);
    CNCDrillPropertiesDlg sm(m_layer, rec);
    sm.Open();
    EXPECT_TRUE(sm.siebMeyerEnabled);
}

TEST_F(PropertyDialogsTest, SiebMeyerPlanes)
{
    SiebMeyerItemData data;
    // Only H has a value, so only H opens checked. A plane without one holds -1 and shows an empty
    // text.
    data.h = 50000;
    CNCSiebMeyerPropertiesDlg dlg(data, false);
    dlg.Open();
    EXPECT_FALSE(dlg.z.checked);
    EXPECT_FALSE(dlg.z.enabled);
    EXPECT_EQ(dlg.z.text, "");
    EXPECT_TRUE(dlg.h.checked);
    EXPECT_EQ(dlg.h.text, FormatCoord(50000));
    dlg.CheckZ(true);
    // Z and K exclude each other: checking K clears and disables Z, which was checked just before
    // to make this visible.
    dlg.CheckK(true);
    EXPECT_TRUE(dlg.k.checked);
    EXPECT_TRUE(dlg.k.enabled);
    EXPECT_FALSE(dlg.z.checked);
    EXPECT_FALSE(dlg.z.enabled);
    // 0.2 mm becomes 20000 units, while the unchecked Z is written back as -1.
    dlg.k.text = "0.2";
    dlg.pinless = true;
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(data.k, 20000);
    EXPECT_EQ(data.z, -1);
    EXPECT_EQ(data.h, 50000);
    EXPECT_FALSE(data.pinlessRout);  // not shown, not stored

    SiebMeyerItemData other;
    CNCSiebMeyerPropertiesDlg refused(other, true);
    refused.Open();
    // H is checked here but no value is typed, so OnOK refuses. The same dialog can then be
    // corrected and accepted.
    refused.CheckH(true);
    EXPECT_FALSE(refused.OnOK());
    EXPECT_EQ(Texts().back(), "H value must be greater than 0.");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.icon, MsgIcon::Warning);
    refused.h.text = "1";
    refused.pinless = true;
    ASSERT_TRUE(refused.OnOK());
    EXPECT_TRUE(other.pinlessRout);
}

TEST_F(PropertyDialogsTest, DrillPropertiesChangeOnlyWhatDiffers)
{
    ASSERT_TRUE(m_layer->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    CDbItem* drill = m_layer->GetLastItem();
    NCDrillProperties rec = ReadDrillProperties(*drill);
    // Applying a record just read from the item returns false: the result tells whether anything
    // was changed.
    EXPECT_FALSE(ApplyDrillProperties(drill, rec));
    rec.peckDrilled = true;
    rec.tool = 2;
    rec.siebMeyer.z = 500;  // not a Sieb & Meyer dialect: ignored
    ASSERT_TRUE(ApplyDrillProperties(drill, rec));
    EXPECT_EQ(drill->GetTool(), 2);
    EXPECT_TRUE(IsPecked(*drill));
    EXPECT_EQ(GetDepthControlZ(*drill), -1);
    // The record still carries z = 500 from before. Tool and pecking already match the item, so
    // the depth is what makes this call return true.
    GetEnvironment().SetNcDialect(kNcSiebMeyer3000);
    ASSERT_TRUE(ApplyDrillProperties(drill, rec));
    EXPECT_EQ(GetDepthControlZ(*drill), 500);
    // -1 takes the depth control off the drill again.
    rec.siebMeyer.z = -1;
    rec.plated = false;
    ASSERT_TRUE(ApplyDrillProperties(drill, rec));
    EXPECT_EQ(GetDepthControlZ(*drill), -1);
    // A false plated flag in the record arrives in the item as plating value 2.
    EXPECT_EQ(static_cast<CDbNC*>(drill)->GetPlating(), 2);
}

TEST_F(PropertyDialogsTest, MillPathAndCircleProperties)
{
    CDbMillPath* path = Square();
    NCMillPathProperties rec = ReadMillPathProperties(*path);
    // As with drills, a record that matches the item changes nothing and gives false.
    EXPECT_FALSE(ApplyMillPathProperties(path, rec));
    rec.feedRate = 1000000;
    rec.overshoot = 300;
    ASSERT_TRUE(ApplyMillPathProperties(path, rec));
    EXPECT_EQ(path->GetOvershoot(), 300);
    EXPECT_EQ(path->GetFeedRate(), 1000000);

    ASSERT_TRUE(m_layer->AddMilledCircle(TPt<int>(0, 0), 100000, false, false, 1, 1, 0, 0, 0, false));
    auto* circle = static_cast<CDbMillCirc*>(m_layer->GetLastItem());
    NCMillCircleProperties c = ReadMillCircleProperties(*circle);
    EXPECT_FALSE(ApplyMillCircleProperties(circle, c));
    // Both flags are changed in one record, so one Apply has to carry them over together.
    c.cw = true;
    c.inside = true;
    ASSERT_TRUE(ApplyMillCircleProperties(circle, c));
    EXPECT_TRUE(circle->IsClockwise());
    EXPECT_TRUE(circle->IsInside());
}

TEST_F(PropertyDialogsTest, DoubleOnlyClosedPaths)
{
    // A single line does not end where it starts, so it cannot be run a second time without a
    // jump; the refusal must leave the layer with this one path.
    CDbMillPath open(TPt<int>(0, 0), TPt<int>(100000, 0), 1);
    ASSERT_TRUE(m_layer->AddItem(&open, 0, false, false));
    CDbItem* line = m_layer->GetLastItem();
    EXPECT_FALSE(DoubleMillPath(line));
    EXPECT_EQ(LiveItemsOfType(m_layer, ITEM_MILL_PATH).size(), 1u);

    CDbMillPath* square = Square();
    // The count is taken before the call, and square is not read afterwards.
    const int before = square->GetSegmentCount();
    ASSERT_TRUE(DoubleMillPath(square));
    const std::vector<CDbItem*> paths = LiveItemsOfType(m_layer, ITEM_MILL_PATH);
    // The open line and the doubled square make two, so the doubled path takes the place of the
    // old one instead of lying beside it. Its 4 segments have become 8.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(static_cast<CDbMillPath*>(paths.back())->GetSegmentCount(), 2 * before);
}

TEST_F(PropertyDialogsTest, ApplyCompensationNeedsASide)
{
    CDbMillPath* square = Square();
    // A new path has no compensation side, so there is no direction in which to move it.
    EXPECT_FALSE(ApplyCompensation(square));
    square->SetCompensation(1);
    ASSERT_TRUE(ApplyCompensation(square));
    const std::vector<CDbItem*> paths = LiveItemsOfType(m_layer, ITEM_MILL_PATH);
    ASSERT_EQ(paths.size(), 1u);
    auto* done = static_cast<CDbMillPath*>(paths[0]);
    // The offset is now part of the geometry, which is why the start has left the origin. The side
    // goes back to 0, as keeping it would ask for the same offset twice.
    EXPECT_EQ(done->GetCompensation(), 0);
    EXPECT_NE(done->GetPathStartPoint(), TPt<int>(0, 0));
}

TEST_F(PropertyDialogsTest, PlungePickMovesTheStart)
{
    CDbMillPath* square = Square();
    // Far from every segment: unchanged.
    EXPECT_EQ(ChangePlunge(square, TPt<int>(200000, 200000), 100), nullptr);
    // A pick that hits nothing leaves no undo frame behind. The centre is 200000 from each side,
    // far beyond the tolerance of 100.
    EXPECT_TRUE(m_undo.frames.empty());
    // On the second segment, away from its ends: a vertex there becomes the start.
    CDbItem* moved = ChangePlunge(square, TPt<int>(400000, 200000), 100);
    ASSERT_NE(moved, nullptr);
    auto* path = static_cast<CDbMillPath*>(moved);
    EXPECT_EQ(path->GetPathStartPoint(), TPt<int>(400000, 200000));
    // The new vertex cuts the right-hand side in two, so the four segments become five.
    EXPECT_EQ(path->GetSegmentCount(), 5);
    ASSERT_EQ(m_undo.frames.size(), 1u);
    EXPECT_EQ(m_undo.frames[0], "Change Mill Path Plunge");
    // Near a vertex: that vertex.
    CDbItem* again = ChangePlunge(path, TPt<int>(400000 - 50, 400000 + 50), 100);
    // The pick is 50 off the corner in x and in y, about 71 away and within the tolerance of 100,
    // so the start goes to the corner itself and not to the picked point.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<CDbMillPath*>(again)->GetPathStartPoint(), TPt<int>(400000, 400000));
}

}  // namespace
