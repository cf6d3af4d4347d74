// Column layouts, the fixed-column text reports and the saved column widths.
#include "AppFixture.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Options.h"

namespace {

class ColumnTablesTest : public AppTest {};

TEST(ColumnTables, FiducialReportLinesReadBack)
{
    const std::string line = FiducialReportLine({"FID1", "Global", "Top", "1.2500:3.5000"});
    EXPECT_EQ(line.substr(0, 4), "FID1");
    EXPECT_EQ(line.substr(21, 6), "Global");
    EXPECT_EQ(line.substr(43), "1.2500:3.5000");
    const auto back = ReadFiducialReportLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[1], "Global");
    EXPECT_EQ((*back)[3], "1.2500:3.5000");
    // A text longer than its field is cut; tabs and blanks are trimmed on reading.
    const std::string cut = FiducialReportLine({std::string(30, 'R'), "T"});
    EXPECT_EQ(cut.substr(0, 21), std::string(20, 'R') + " ");
    EXPECT_EQ((*ReadFiducialReportLine("\tA\t" + std::string(19, ' ') + "B"))[0], "A");
    // Lines whose first column is empty hold no data.
    EXPECT_FALSE(ReadFiducialReportLine(std::string(25, ' ') + "Type"));
    EXPECT_FALSE(ReadFiducialReportLine(""));
    EXPECT_EQ(FiducialReportHeader(), FiducialReportLine({"Ref Des/Name", "Type", "Side", "Location"}));
    EXPECT_EQ(FiducialReportSeparator(),
              std::string(20, '=') + " " + std::string(10, '=') + " " + std::string(10, '=') + " " +
                  std::string(20, '='));
}

TEST(ColumnTables, PartReportFieldsFollowTheScreenOrder)
{
    std::vector<std::string> cells(17);
    cells[0] = "U1";
    cells[4] = "1.0:2.0";  // right-aligned, 16 wide
    cells[16] = "Description";
    // Screen order: Pin 1 Loc first, then Ref Des, then Description.
    const std::string line = PartReportLine(cells, {4, 0, 16});
    EXPECT_EQ(line.substr(0, 16), std::string(9, ' ') + "1.0:2.0");
    EXPECT_EQ(line.substr(17, 2), "U1");
    EXPECT_EQ(line.substr(38), "Description");
    EXPECT_EQ(PartReportHeader({0, 3}), "Ref Des              Side");
    EXPECT_EQ(PartReportSeparator({3}), std::string(10, '='));
    EXPECT_EQ(PartReportLine(cells, {99, -1, 0}), "U1");  // unknown columns are left out
    EXPECT_EQ(SplitLocation("1.5:-2", true), (std::pair<std::string, std::string>{"-1.5", "-2"}));
    EXPECT_EQ(SplitLocation("7", false), (std::pair<std::string, std::string>{"7", ""}));
}

TEST(ColumnTables, TablesAndCaptions)
{
    EXPECT_EQ(ListColumns(ListTable::CouponZStructures).size(), 13u);
    EXPECT_EQ(ReportColumns(ReportTable::PasteLayerReport).size(), 15u);
    EXPECT_EQ(ReportColumns(ReportTable::StepFootprints)[2].textWidth, 13);
    EXPECT_EQ(PartReportColumns().size(), 17u);
    EXPECT_TRUE(PartReportColumns()[8].location);
    EXPECT_EQ(std::string(PanelReportCaptions()[9]), "Panel Edge Clearance");
    EXPECT_EQ(ZCouponLineWidthCaption("mil"), "Line\nWidth\nmil");
    EXPECT_EQ(ZCouponDiffPairCaption("mm", "Edge-Edge"), "Diff Pair\nmm\nEdge-Edge");
    EXPECT_EQ(StepCheckRows()[3].edit, 3875);
    EXPECT_EQ(PartIdLayerRows()[6].layerType, 12);
}

TEST(ColumnTables, PartIdentificationLayerTexts)
{
    struct Case {
        const char* text;
        int index;
    } cases[] = {{"New", -1}, {"None", -1}, {"0", -1}, {"1", 0},  {"12", 11},
                 {"13", -1},  {"x", -1},    {"", -1},  {"-3", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PartIdLayerIndex(c.text, 12), c.index) << c.text;
}

TEST_F(ColumnTablesTest, SavedWidths)
{
    // An empty entry: every column (client width / 8) - 2.
    EXPECT_EQ(NcToolReportWidths(400), std::vector<int>(8, 48));
    ProfilePutString("Settings", "NCToolReportDialogColWidths", std::string_view("10, 20 30,40 50 60 70 80"));
    EXPECT_EQ(NcToolReportWidths(400), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
    ProfilePutString("Settings", "NCToolReportDialogColWidths", std::string_view("10 20 x"));
    EXPECT_EQ(NcToolReportWidths(800), std::vector<int>(8, 98));
    ProfilePutString("Settings", "FPLM Col Info", std::string_view("30,110"));
    EXPECT_EQ(FootprintMergeWidths(), (std::vector<int>{30, 110, 100, 130, 130, 50}));

    struct Case {
        const char* text;
        bool ok;
        size_t count;
    } cases[] = {{"1 2 3", true, 3}, {" , 1,,2 ", true, 2}, {"", false, 0},           {"1 2 3 4", false, 0},
                 {"-1", false, 0},   {"10001", false, 0},   {"99999999999", false, 0}};
    for (const Case& c : cases) {
        auto parsed = ParseColumnWidths(c.text, 3);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->size(), c.count) << c.text;
        }
    }
}

}  // namespace
