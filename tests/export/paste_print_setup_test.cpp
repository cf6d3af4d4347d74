// "Print Paste Layer Report Setup" without a window: the stored settings and their defaults, the
// two blocks and the 15 columns with their positions, the layer pages, the line texts kept with
// the design, the paste-to-paste lists offered and OK.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/export/plot/PastePrintSetup.h"
#include "io/export/plot/ReportPrintSetup.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Holds a design whose layers 0 and 1 are the top and bottom paste layers, the pair that Opened()
// hands to the dialog. The design is given a pointer to m_apertures, so the aperture list must be
// declared before it and outlive it. The settings the tests store go through the profile, which
// each test starts from a clean session.
class PastePrintSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        m_design->GetLayer(0)->SetLyrName("TOPPASTE");
        m_design->GetLayer(0)->Type = LT_PASTE_TOP;
        m_design->GetLayer(1)->SetLyrName("BOTPASTE");
        m_design->GetLayer(1)->Type = LT_PASTE_BOT;
        // Cleared last, so that a 1 seen later comes from the dialog's OK and not from the set-up
        // above.
        GetDesignEnv().Modified = 0;
    }
    void TearDown() override
    {
        // The current table is a bare pointer to m_design, so it is cleared before the design is
        // destroyed; the other order would leave it dangling.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // The dialog takes its values from the profile and the design while it opens, so a test must
    // store its settings before calling this.
    CPasteLayerReportPrintDlg Opened(std::vector<tagPASTEPRINTERRORLIST> lists = {})
    {
        CPasteLayerReportPrintDlg d({0, 1}, m_design.get());
        d.OnInitDialog({"Arial", "Courier", "@Vertical"}, std::move(lists));
        return d;
    }
    pxtest::TempFolder m_folder{"paste-print-setup"};
    CApertureList m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(PastePrintSetupTest, OpensWithTheDefaults)
{
    CPasteLayerReportPrintDlg d = Opened();
    EXPECT_EQ(CPasteLayerReportPrintDlg::kTemplate, 5576);
    EXPECT_EQ(d.title, "Paste Layer Report");
    EXPECT_EQ(d.label1, "Design Name");
    EXPECT_EQ(d.label2, "Design File");
    EXPECT_FALSE(d.embedLogo);  // no logo file
    EXPECT_EQ(d.fontName, "Arial");
    EXPECT_EQ(d.pointsText, "9");
    // The third name given by Opened(), "@Vertical", is not offered.
    EXPECT_EQ(d.fontNames, (std::vector<std::string>{"Arial", "Courier"}));
    // The index is the block (0 the table, 1 the layer pages) and the value its print position
    // from 0; -1 means not printed.
    EXPECT_EQ(d.blockOrder, (std::array<int, 2>{0, 1}));
    for (int c = 0; c < kPastePrintColumnCount; ++c) {
        EXPECT_EQ(d.columnOrder[std::size_t(c)], c);
        EXPECT_TRUE(d.columnChecked[std::size_t(c)]);
    }
    EXPECT_EQ(d.printIn, 1);  // "Black && White" is the stored default index
    EXPECT_TRUE(d.printBackground);
    EXPECT_TRUE(d.addBorder);
    EXPECT_EQ(d.LayerList(), (std::vector<int>{0, 1}));
    EXPECT_EQ(d.BorderCaption(), "Add border layer data to printed layers");
    EXPECT_FALSE(d.appendEnabled);
    EXPECT_FALSE(d.append);
}

TEST_F(PastePrintSetupTest, UncheckingTheTableWhenFirstMovesLayersFirstAndKeepsTheColumnPositions)
{
    // Keys count from 1 but values from 0: "Order Col 3" is columnOrder[2]. Giving it 7 and "Order
    // Col 8" the 2 swaps two default positions, so each position is still used once.
    ProfilePutInt(kPastePrintSection, "Order Col 3", 7);
    ProfilePutInt(kPastePrintSection, "Order Col 8", 2);
    CPasteLayerReportPrintDlg d = Opened();
    d.OnBlockClicked(0, false);
    EXPECT_EQ(d.blockOrder, (std::array<int, 2>{-1, 0}));
    // The inverse of blockOrder: position 0 holds block 1, and position 1 holds nothing.
    EXPECT_EQ(d.BlockPositions(), (std::vector<int>{1, -1}));
    EXPECT_FALSE(d.columnsEnabled);
    for (int c = 0; c < kPastePrintColumnCount; ++c)
        EXPECT_EQ(d.columnOrder[std::size_t(c)], -1);
    ASSERT_TRUE(d.OnOK());
    // The fallback 99 is neither a position nor -1, so reading it back would mean that the key was
    // never written.
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Block 1", 99), -1);
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Block 2", 99), 0);
    // The column positions are not written back.
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Col 3", 99), 7);
    // This key was never stored, so the 99 shows that OK wrote no column order while the table was
    // unchecked.
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Col 1", 99), 99);

    // Checked again: the table goes after the layers, its columns as stored.
    CPasteLayerReportPrintDlg again = Opened();
    EXPECT_FALSE(again.blockChecked[0]);
    again.OnBlockClicked(0, true);
    // A block checked again goes after the highest position in use: the layers have 0, so the
    // table gets 1.
    EXPECT_EQ(again.blockOrder, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(again.columnOrder[2], 7);
    EXPECT_EQ(again.columnOrder[7], 2);
}

TEST_F(PastePrintSetupTest, FourCheckedColumnsOfferOneToFourAndMoveBetweenThem)
{
    CPasteLayerReportPrintDlg d = Opened();
    // Unchecking from the last column down takes away the highest position each time, so columns 0
    // to 3 keep positions 0 to 3 and nothing shifts.
    for (int c = kPastePrintColumnCount - 1; c >= 4; --c)
        d.OnColumnClicked(c, false);
    EXPECT_EQ(d.ColumnOrderChoices(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(d.columnOrder[5], -1);
    // Column 3 (position 3) to the first position: 0, 1, 2 move one down.
    d.OnColumnOrderChange(3, 0);
    EXPECT_EQ((std::vector<int>(d.columnOrder.begin(), d.columnOrder.begin() + 4)), (std::vector<int>{1, 2, 3, 0}));
    // Checked again: after the highest.
    d.OnColumnClicked(9, true);
    EXPECT_EQ(d.columnOrder[9], 4);
    ASSERT_TRUE(d.OnOK());
    // With the table checked, OK does write the columns: column 3 as "Order Col 4" with its new 0,
    // column 9 as "Order Col 10", and the unchecked column 5 as "Order Col 6" with -1.
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Col 4", 99), 0);
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Col 10", 99), 4);
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Col 6", 99), -1);
}

TEST_F(PastePrintSetupTest, LayerPagesWithoutLayersAskBeforeOk)
{
    CPasteLayerReportPrintDlg d = Opened();
    d.layersText = "None";
    // The answer is queued first because OnOK asks and takes it within the same call. Cancel makes
    // OnOK return false, OK lets it go on.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(d.OnOK());
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, kNoReportLayersQuestion);
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(d.OnOK());

    // Unchecked layers: nothing asked, the page options not stored.
    ProfilePutInt(kPastePrintSection, "Print in Color", 0);
    CPasteLayerReportPrintDlg off = Opened();
    EXPECT_EQ(off.printIn, 0);
    off.OnBlockClicked(1, false);
    // Unchecking the layer pages blanks their options in the dialog; the two profile checks at the
    // end show that these blanks are not stored.
    EXPECT_EQ(off.printIn, -1);
    EXPECT_TRUE(off.layersText.empty());
    EXPECT_FALSE(off.printBackground);
    // Drops the question recorded for the first dialog, so that the check below sees only what
    // this one asks.
    HeadlessUiPort().Clear();
    EXPECT_TRUE(off.OnOK());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Print in Color", 9), 0);
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Print Background", 9), 1);
}

TEST_F(PastePrintSetupTest, LineTextsTravelWithTheDesign)
{
    CPasteLayerReportPrintDlg d = Opened();
    d.text1 = "Board 7";
    d.text2 = "/boards/board7.pdx";
    d.label1 = "Board";
    ASSERT_TRUE(d.OnOK());
    // The two texts are kept in the design, while the label goes to the profile. A missing text
    // reads as "" here and fails the comparison.
    EXPECT_EQ(DesignLineText("^PLR_Field1Txt").value_or(""), "Board 7");
    EXPECT_EQ(DesignLineText("^PLR_Field2Txt").value_or(""), "/boards/board7.pdx");
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    EXPECT_EQ(ProfileGetString(kPastePrintSection, "Field1Lbl"), "Board");
    // Back to 0, so that the second OK alone decides the last check: it writes the texts it was
    // opened with and must not mark the design as changed.
    GetDesignEnv().Modified = 0;
    CPasteLayerReportPrintDlg again = Opened();
    EXPECT_EQ(again.text1, "Board 7");
    EXPECT_EQ(again.label1, "Board");
    // The same texts again change nothing.
    ASSERT_TRUE(again.OnOK());
    EXPECT_EQ(GetDesignEnv().Modified, 0);
}

TEST_F(PastePrintSetupTest, TheLastPasteToPasteListIsChosenWhenAppending)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // Months count from 0, so 2 is March and the label reads 3/4/2026: month first and without
    // leading zeros, unlike the time.
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    // Lets mktime work out whether summer time applies, so that the local hour stays 9.
    t.tm_isdst = -1;
    const std::time_t made = std::mktime(&t);
    EXPECT_EQ(PasteErrorListLabel(made), "09:05:07 3/4/2026");

    CPasteLayerReportPrintDlg d = Opened({{made, 3}, {made + 60, 5}});
    EXPECT_TRUE(d.appendEnabled);
    EXPECT_TRUE(d.append);
    // The pick is an index into the lists, here the second of two, while ChosenErrorList() gives
    // that list's own number, 5.
    EXPECT_EQ(d.errorListPick, 1);
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.ChosenErrorList(), 5);
    d.append = false;
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(d.ChosenErrorList(), -1);
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Append Paste To Paste Errors", 9), 0);
    CPasteLayerReportPrintDlg again = Opened({{made, 3}});
    // The stored 0 wins over the list on offer: without it, a list at hand would switch appending
    // on as above.
    EXPECT_FALSE(again.append);
}

TEST_F(PastePrintSetupTest, WithoutAWindowTheDialogIsAcceptedAsItOpened)
{
    CPasteLayerReportPrintDlg d = Opened();
    EXPECT_TRUE(RunPastePrintSetup(d));
    // The default position of the second block is 1, and the fallback is 9, so the 1 shows that
    // the settings were stored as on OK.
    EXPECT_EQ(ProfileGetInt(kPastePrintSection, "Order Block 2", 9), 1);
}

}  // namespace
