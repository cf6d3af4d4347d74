// Fiducial marking (names proposed, prefixes, what may be marked) and the fiducial report (titles,
// fixed columns, read back, sorting, printed text, the temporary file).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "PartDesignFixture.h"
#include "appsvc/Env.h"
#include "assembly/parts/FiducialMarking.h"
#include "assembly/parts/FiducialReport.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "support/ShownTexts.h"

namespace {

// tm_year counts from 1900 and tm_mon from 0, so the month left at zero is the first one. A fixed
// time keeps the printed text independent of the clock.
std::tm ReportTime()
{
    std::tm t{};
    t.tm_year = 127;
    t.tm_mday = 3;
    t.tm_hour = 9;
    return t;
}

class FiducialTest : public assemblytest::PartDesignTest {
protected:
    FiducialTest() : PartDesignTest("fiducials", {.geometry = false, .catalog = false}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        TypeLayers({LT_TOP, LT_BOTTOM, LT_INNER});
        // The prefix is shared state behind a reference, and marking a board fiducial moves it.
        // Without this reset a test that left "FID" behind would change the names proposed in the
        // next one.
        BoardFiducialPrefix() = "BRD_";
        GetDesignEnv().DesignName = "/boards/fid.pxd";
        // The result is dropped on purpose: taking the texts empties the record, so a test
        // compares only the messages it caused itself.
        pxtest::TakeShownTexts();
    }
    CDbFlash* Board(int layer, const std::string& name, const TPt<int>& at = {0, 0})
    {
        CDbFlash* f = Flash(layer, at, 10);
        f->SetBoardFiducial(name.c_str());
        return f;
    }
    CDbFlash* PartFid(int layer, const std::string& refDes, const TPt<int>& at = {0, 0})
    {
        CDbFlash* f = Flash(layer, at, 10);
        f->SetPartFiducial(refDes.c_str());
        return f;
    }
    // Cells are copied in row order, so one comparison checks both which rows are there and how
    // they are sorted.
    static std::vector<std::string> Column(const CFiducialReportModel& m, int column)
    {
        std::vector<std::string> out;
        for (const FiducialReportCells& r : m.Rows())
            out.push_back(r[column]);
        return out;
    }
};

}  // namespace

TEST(FiducialNames, HighestNumberCountsOnlyDigitsAfterThePrefix)
{
    // The prefix must match exactly and at the start, so brd_9 and XBRD_4 give 0, as do a bare
    // BRD_ and BRD_x. An empty prefix gives 0 even when a name holds digits. FID03 reads as 3. A
    // number too long for an int stops at 2147483646, which leaves room for the one that a
    // proposed name adds.
    struct Case {
        std::vector<std::string> names;
        const char* prefix;
        int highest;
    } cases[] = {
        {{"BRD_1", "BRD_7", "BRD_7a"}, "BRD_", 7},
        {{"BRD_", "brd_9", "XBRD_4", "BRD_x"}, "BRD_", 0},
        {{"BRD_12"}, "", 0},
        {{"FID3", "FID03", "BRD_40"}, "FID", 3},
        {{"BRD_99999999999999"}, "BRD_", 2147483646},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HighestBoardFiducialNumber(c.names, c.prefix), c.highest) << c.prefix << c.names.front();
}

TEST(FiducialNames, APrefixIsTheTextBeforeAFirstDigitThatIsNotFirst)
{
    // FID12 is cut before its first digit, which gives FID, and F1D2 gives F because the later
    // digit is not looked at. A name that starts with a digit, has none or is empty yields no
    // prefix, so the one passed in comes back.
    struct Case {
        const char* name;
        const char* prefix;
    } cases[] = {
        {"FID12", "FID"}, {"12FID", "BRD_"}, {"FIDX", "BRD_"}, {"F1D2", "F"}, {"", "BRD_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrefixAfterBoardName(c.name, "BRD_"), c.prefix) << c.name;
}

TEST_F(FiducialTest, TheProposedNameFollowsTheHighestBoardFiducial)
{
    Board(0, "BRD_1");
    Board(1, "BRD_7");
    Board(0, "BRD_7a");
    PartFid(0, "BRD_9");  // a part fiducial's designator is no board name
    // Both layers are searched: BRD_7 on layer 1 beats BRD_1 on layer 0, and 7 + 1 gives BRD_8.
    // Counting the part fiducial would have given BRD_10.
    EXPECT_EQ(ProposedBoardFiducialName(*m_table), "BRD_8");
}

TEST_F(FiducialTest, MarkingTakesTopAndBottomFlashesButNoPins)
{
    CDbFlash* top = Flash(0, {0, 0}, 10);
    EXPECT_EQ(MarkFiducial(*m_layers[0], *top, true, "FID12"), FiducialMark::Marked);
    // The kind of fiducial is kept in the part id, the same field that ties a pad to its part.
    // That is why a flash cannot be a pin and a fiducial at once.
    EXPECT_EQ(top->GetPartId(), CDbFlash::kBoardFiducial);
    EXPECT_STREQ(top->GetFiducialName(), "FID12");
    // Marking with FID12 also moves the shared prefix to FID, so the next proposal counts the FID
    // names and arrives at 12 + 1.
    EXPECT_EQ(BoardFiducialPrefix(), "FID");
    EXPECT_EQ(ProposedBoardFiducialName(*m_table), "FID13");

    CDbFlash* bottom = Flash(1, {0, 0}, 10);
    EXPECT_EQ(MarkFiducial(*m_layers[1], *bottom, true, "12FID"), FiducialMark::Marked);
    // 12FID is accepted as a name, but it starts with a digit and so has no prefix to give; the
    // earlier one stays.
    EXPECT_EQ(BoardFiducialPrefix(), "FID");
    CDbFlash* part = Flash(1, {0, 0}, 10);
    EXPECT_EQ(MarkFiducial(*m_layers[1], *part, false, "U3"), FiducialMark::Marked);
    EXPECT_EQ(part->GetPartId(), CDbFlash::kPartFiducial);
    EXPECT_STREQ(part->GetFiducialName(), "U3");
    part->ClearFiducial();
    // A cleared flash answers with a null pointer and not with an empty string, so callers must
    // test for null before they read the name.
    EXPECT_EQ(part->GetFiducialName(), nullptr);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());

    CDbFlash* inner = Flash(2, {0, 0}, 10);
    // The inner layer is refused without a message: the next texts taken hold only the one about
    // part pins.
    EXPECT_EQ(MarkFiducial(*m_layers[2], *inner, true, "BRD_1"), FiducialMark::NotCopper);
    EXPECT_FALSE(inner->IsFiducial());

    CDbFlash* pin = Flash(0, {0, 0}, 10);
    pin->SetPartId(4);
    EXPECT_EQ(MarkFiducial(*m_layers[0], *pin, true, "BRD_1"), FiducialMark::PartPin);
    // A refused pin must keep its id, or the pad would no longer be tied to part 4.
    EXPECT_EQ(pin->GetPartId(), 4);
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Part pins may not be defined as fiducials!"});

    CDbFlash* unnamed = Flash(0, {0, 0}, 10);
    // An empty name is refused for both kinds, each with its own message, and the flash stays
    // unmarked.
    EXPECT_EQ(MarkFiducial(*m_layers[0], *unnamed, true, ""), FiducialMark::NoName);
    EXPECT_EQ(MarkFiducial(*m_layers[0], *unnamed, false, ""), FiducialMark::NoName);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Board fiducial name must be specified!",
                                        "Part fiducial reference designator must be selected!"}));
    EXPECT_FALSE(unnamed->IsFiducial());
}

TEST(FiducialReportText, TitlesByTypeAndSide)
{
    // Type 0 means both kinds, 1 board and 2 part; side 0 means both sides, 1 top and 2 bottom.
    // Values out of range, such as 7 and 7, read as 0.
    struct Case {
        int type, side;
        const char* title;
    } cases[] = {
        {1, 0, "Board Fiducials on Top and Bottom"}, {2, 1, "Part Fiducials on Top"},
        {0, 2, "Fiducials on Bottom"},               {7, 7, "Fiducials on Top and Bottom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FiducialReportTitle(c.type, c.side), c.title);
}

TEST(FiducialReportText, ColumnsAreCutToTheirWidthsAndReadBack)
{
    // Twenty characters just fill the name column. One more is cut, while FID1 is padded with 17
    // blanks so that the type starts at offset 21 in each line.
    const std::string name20 = "ABCDEFGHIJKLMNOPQRST";
    struct Case {
        std::string name;
        std::string kept;
    } cases[] = {{name20, name20}, {name20 + "U", name20}, {"FID1", "FID1"}};
    for (const Case& c : cases) {
        const std::string line = FiducialReportLine({c.name, "Board", "Top", "1.000:2.000"});
        EXPECT_EQ(line, c.kept + std::string(21 - c.kept.size(), ' ') + "Board      Top        1.000:2.000");
        // Splitting goes by column position, so a cut name comes back cut: the 21st character is
        // lost for good.
        const FiducialReportCells back = SplitFiducialReportLine(line);
        EXPECT_EQ(back, (FiducialReportCells{c.kept, "Board", "Top", "1.000:2.000"}));
    }
    // Empty cells at the end leave no blanks behind, so the line stops after U1.
    EXPECT_EQ(FiducialReportLine({"U1", "", "", ""}), "U1");
}

TEST_F(FiducialTest, AnEmptyDesignSaysSoAndKeepsTheUntitledCaption)
{
    CFiducialReportModel m(*m_table);
    // Finding nothing is no failure: Refresh still returns true, and only the shown text and the
    // empty rows tell.
    EXPECT_TRUE(m.Refresh());
    EXPECT_TRUE(m.Rows().empty());
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"No fiducials in this design."});
    EXPECT_EQ(m.Caption(), "Fiducial Report - : /boards/fid.pxd");

    Board(0, "BRD_1");
    // The design now has a board fiducial, but type 2 asks for part fiducials. The message
    // therefore blames the criteria and not the design.
    m.type = 2;
    EXPECT_TRUE(m.Refresh());
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"No fiducials matching this criteria in this design."});
}

TEST_F(FiducialTest, FiltersTitleTheCaptionAndPickTheRows)
{
    // The bottom fiducial is made first, so the expected rows cannot simply be in order of
    // creation.
    Board(1, "BRD_2");
    Board(0, "BRD_1");
    PartFid(0, "U3");
    PartFid(1, "U4");
    CFiducialReportModel m(*m_table);
    m.type = 1;
    ASSERT_TRUE(m.Refresh());
    EXPECT_EQ(m.Caption(), "Board Fiducials on Top and Bottom: /boards/fid.pxd");
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"BRD_1", "BRD_2"}));
    EXPECT_EQ(Column(m, 2), (std::vector<std::string>{"Top", "Bottom"}));
    // Type 0 lets both kinds through and side 2 keeps the bottom layer, which leaves BRD_2 and U4.
    m.type = 0;
    m.side = 2;
    ASSERT_TRUE(m.Refresh());
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"BRD_2", "U4"}));
    EXPECT_EQ(Column(m, 1), (std::vector<std::string>{"Board", "Part"}));
}

TEST_F(FiducialTest, SortingComparesPointsAndNamesByValue)
{
    CFiducialReportModel m(*m_table);
    // Rows start after the empty line, however many heading lines come before it; the second
    // report below has just one.
    m.ReadReport("Fiducials on Top and Bottom\nDesign: x\nDate:  d\nUnits: Inches\n\n" +
                 FiducialReportLine({"FID10", "Board", "Top", "10.5:2"}) + "\n" +
                 FiducialReportLine({"FID2", "Board", "Top", "9:30"}) + "\n" +
                 FiducialReportLine({"FID1", "Board", "Top", "9:4"}) + "\n");
    // As text 10.5 would go before 10.25; as a point it does not.
    m.SortBy(kFiducialColumnLocation);
    // The first sort is ascending and compares x, then y, as numbers: 9 goes before 10.5, and 4
    // before 30, although "30" comes before "4" as text.
    EXPECT_EQ(Column(m, 3), (std::vector<std::string>{"9:4", "9:30", "10.5:2"}));
    m.SortBy(kFiducialColumnLocation);
    EXPECT_EQ(Column(m, 3), (std::vector<std::string>{"10.5:2", "9:30", "9:4"}));

    CFiducialReportModel byPoint(*m_table);
    byPoint.ReadReport("Units: Inches\n\n" + FiducialReportLine({"A", "Part", "Top", "10.5:2"}) + "\n" +
                       FiducialReportLine({"B", "Part", "Top", "10.25:2"}) + "\n" +
                       FiducialReportLine({"C", "Part", "Top", "x"}) + "\n");
    byPoint.SortBy(kFiducialColumnLocation);
    // 10.25 goes before 10.5, and the cell that is no point goes after both.
    EXPECT_EQ(Column(byPoint, 0), (std::vector<std::string>{"B", "A", "C"}));
    // This report has no title line, so the caption stays the untitled one.
    EXPECT_EQ(byPoint.Caption(), "Fiducial Report - : /boards/fid.pxd");
    // Another column keeps the direction; its second click turns it.
    m.SortBy(0);
    // The second click on the location left the order descending, and the name column takes that
    // over. The digits count as a number; as text FID10 would stand between FID2 and FID1.
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"FID10", "FID2", "FID1"}));
    m.SortBy(0);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"FID1", "FID2", "FID10"}));

    // The printed text follows the sorted rows under the heading and rule lines.
    const std::string text = m.PrintText(ReportTime());
    // What stands before the first empty line, heading and time, is left out, so only the table is
    // compared.
    const std::string body = text.substr(text.find("\n\n") + 2);
    EXPECT_EQ(body, FiducialReportLine({"Ref Des/Name", "Type", "Side", "Location"}) + "\n" +
                  FiducialReportLine({std::string(20, '='), std::string(10, '='), std::string(10, '='),
                                      std::string(20, '=')}) +
                  "\n" + FiducialReportLine({"FID1", "Board", "Top", "9:4"}) + "\n" +
                  FiducialReportLine({"FID2", "Board", "Top", "9:30"}) + "\n" +
                  FiducialReportLine({"FID10", "Board", "Top", "10.5:2"}) + "\n");
}

TEST_F(FiducialTest, TheTemporaryFileIsPrivateAndReplacedEachRefresh)
{
    Board(0, std::string(24, 'N'));
    CFiducialReportModel m(*m_table);
    ASSERT_TRUE(m.Refresh());
    const std::string first = m.TempPath();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::filesystem::path(first).filename(), "_bxrep_.tmp");
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(first).parent_path().c_str(), &folder), 0);
    // The mask drops the file type bits. What is checked is the folder: 0700 lets its owner in and
    // nobody else.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(Column(m, 0), std::vector<std::string>{std::string(20, 'N')});

    const std::string printed = m.WritePrintFile();
    // The print file has the same path as the report that Refresh wrote, so printing replaces that
    // content.
    ASSERT_EQ(printed, first);
    std::ifstream in(printed);
    // The extra parentheses keep the line from being read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Ref Des/Name"), std::string::npos);
    EXPECT_NE(text.find(std::string(20, 'N') + " Board"), std::string::npos);
    // No run of 21 letters may appear, which shows that the name of 24 was cut in the file as well
    // as in the rows.
    EXPECT_EQ(text.find(std::string(21, 'N')), std::string::npos);
}

TEST_F(FiducialTest, TheIdentificationDialogOffersTheSidesPartsNearestFirst)
{
    auto part = [this](const char* refDes, bool top, const TPt<int>& at) {
        auto p = std::make_unique<CPartBlock>(m_table.get());
        p->Id = TakeNextPartId();
        p->RefDes = refDes;
        p->Top = top;
        p->Location = at;
        Keep(std::move(p));
    };
    part("U10", true, {1000, 0});
    part("U2", true, {5000, 0});
    part("U9", false, {0, 0});
    part("U1", true, {9000, 0});

    CDbFlash* flash = Flash(0, {4000, 0}, 10);
    // From x 4000 the top parts lie 3000 (U10), 1000 (U2) and 5000 (U1) away; U9 is on the other
    // side and drops out. The list is sorted by designator with its numbers read as values, and
    // the nearest part is only preselected: index 1 is U2.
    CFiducialIdModel dialog(*m_table, *m_layers[0], *flash);
    EXPECT_TRUE(dialog.part);
    EXPECT_EQ(dialog.refDes, (std::vector<std::string>{"U1", "U2", "U10"}));
    EXPECT_EQ(dialog.chosen, 1);
    EXPECT_STREQ(dialog.Label(), "Reference Designator:");
    // A board name is proposed even while the part type is chosen; with no board fiducial yet it
    // is 0 + 1.
    EXPECT_EQ(dialog.name, "BRD_1");
    ASSERT_TRUE(dialog.Ok());
    EXPECT_STREQ(flash->GetFiducialName(), "U2");
    EXPECT_EQ(flash->GetPartId(), CDbFlash::kPartFiducial);

    // The last type is remembered; a board name moves the prefix.
    dialog.part = false;
    dialog.name = "FID40";
    // The flash is already a part fiducial, and a second Ok may turn it into a board fiducial.
    ASSERT_TRUE(dialog.Ok());
    CDbFlash* next = Flash(1, {0, 0}, 10);
    CFiducialIdModel bottom(*m_table, *m_layers[1], *next);
    // U9 would allow a part fiducial here, so the type can only come from the last Ok. The name
    // follows FID40 on the other layer.
    EXPECT_FALSE(bottom.part);
    EXPECT_STREQ(bottom.Label(), "Fiducial Name:");
    EXPECT_EQ(bottom.refDes, std::vector<std::string>{"U9"});
    EXPECT_EQ(bottom.name, "FID41");
}

TEST_F(FiducialTest, WithNoPartOnTheSideOnlyBoardFiducialsAreOffered)
{
    CDbFlash* flash = Flash(1, {0, 0}, 10);
    CFiducialIdModel dialog(*m_table, *m_layers[1], *flash);
    EXPECT_FALSE(dialog.part);
    // With no designator to choose, the type is held at board and cannot be changed.
    EXPECT_FALSE(dialog.typeEnabled);
    dialog.name.clear();
    // Ok fails with the message that marking itself gives for an empty name, and the flash is left
    // as it was.
    EXPECT_FALSE(dialog.Ok());
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Board fiducial name must be specified!"});
    EXPECT_FALSE(flash->IsFiducial());
}
