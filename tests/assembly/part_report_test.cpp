// The part report (filters, titles, sorting, the text report) and its centroid file export.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/CentroidExport.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartReport.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/ShownTexts.h"

namespace {

// Checks the part list a design yields and the two texts made from it, the character-column report
// and the centroid file. The fixture builds a table with three layers and three footprints, and
// each test adds parts. A report model is then set up, filled and read through its rows, title or
// report text. Fill has to run before rows are read, sorted or exported, since a model that was
// not filled has nothing to give. The centroid formatting tests skip the table and pass handmade
// rows, with a fixed clock time so that the date line can be compared exactly.
std::tm ReportTime()
{
    std::tm t{};
    // Years count from 1900, so 127 is 2027. Month and weekday keep the zeros of the braces,
    // January and Sunday, and that is right for 3 January 2027; another date would need tm_wday
    // set as well.
    t.tm_year = 127;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Reads in binary mode so that CR LF stays visible to the comparison. A file that cannot be opened
// gives an empty string, not an error.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test the same small library, whose numbers are kept in members because AddPart refers
// to footprints and devices by number.
class PartReportTest : public assemblytest::PartDesignTest {
protected:
    PartReportTest() : PartDesignTest("part_report", {.geometry = false, .catalog = false}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        // The position in this list is the number the tests type in the layer field: "1" is top,
        // "2" bottom and "3" the inner layer.
        TypeLayers({LT_TOP, LT_BOTTOM, LT_INNER});
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        CFootPrint* r = library.NewFootPrint();
        r->name = "R0603";
        m_resistor = r->number;
        // This device has every text filled in, so that the description, value and tolerance cells
        // can be checked. The next one has just a name and a part number, and gives R0603 its
        // second device.
        m_res10k = r->NewDevice("RES_10K", "PN-10", {}, -1, "Resistor, 10 k", "10k", "1%")->number;
        m_res22k = r->NewDevice("RES_22K", "PN-22")->number;
        CFootPrint* c = library.NewFootPrint();
        c->name = "C0805";
        m_capacitor = c->number;
        // The part number text is what matters here: a part of this device is left out of the
        // list.
        m_cap = c->NewDevice("CAP", "<no BOM entry>")->number;
        CFootPrint* u = library.NewFootPrint();
        u->name = "SOIC8";
        m_soic = u->number;
        m_opamp = u->NewDevice("OPAMP", "PN-8")->number;
    }
    // Makes a part with the next free id and hands its ownership to the base fixture through Keep.
    // The pointer returned does not own the part. No pins are set, which is why the pin column of
    // the text report reads 0.
    CPartBlock* AddPart(const std::string& refDes, int footprint, int device, bool top = true,
                        int mount = PART_MOUNT_SMT)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        part->FootPrintId = static_cast<uint32_t>(footprint);
        part->DeviceId = static_cast<uint32_t>(device);
        part->Top = top;
        part->MountType = mount;
        return Keep(std::move(part));
    }
    // Takes one column out of the rows in their present order, so one comparison checks both which
    // parts are listed and how they are sorted.
    std::vector<std::string> Column(const CPartReportModel& m, int column)
    {
        std::vector<std::string> out;
        for (const PartReportRow& r : m.Rows())
            out.push_back(r.cells[column]);
        return out;
    }

    int m_resistor = 0, m_res10k = 0, m_res22k = 0, m_capacitor = 0, m_cap = 0, m_soic = 0, m_opamp = 0;
};

}  // namespace

// With no parts at all the note is a general one and does not depend on the side or kind filter.
TEST_F(PartReportTest, ADesignWithoutPartsSaysSo)
{
    CPartReportModel m(*m_table);
    EXPECT_EQ(m.Fill(), "No parts in this design!");
    EXPECT_TRUE(m.Rows().empty());
}

// Side from the layer field, kind from the mount type (PRESSFIT is other), each with its note
// when nothing passes, and the title of the list.
TEST_F(PartReportTest, SideAndKindFilterThePartsWithTheirNotesAndTitles)
{
    // The three parts leave gaps on purpose: no through-hole part on top, and neither an SMT nor
    // an other part on the bottom. Those gaps are what the last three cases ask for.
    AddPart("R1", m_resistor, m_res10k, true, PART_MOUNT_SMT);
    AddPart("U1", m_soic, m_opamp, false, PART_MOUNT_THRU2);
    AddPart("J1", m_soic, m_opamp, true, PART_MOUNT_PRESSFIT);
    // The note is empty exactly in the cases that list a part. The title follows the filters even
    // when the list is empty.
    const struct {
        const char* layer;
        int kind;
        std::vector<std::string> refDes;
        const char* note;
        const char* title;
    } cases[] = {
        {"All", kPartKindAll, {"R1", "U1", "J1"}, "", "Part Report - Bill of Materials (Read Only)"},
        {"1", kPartKindAll, {"R1", "J1"}, "", "Part Report - Top Layer Bill of Materials (Read Only)"},
        {"2", kPartKindAll, {"U1"}, "", "Part Report - Bottom Layer Bill of Materials (Read Only)"},
        // An inner layer lists both sides.
        {"3", kPartKindAll, {"R1", "U1", "J1"}, "", "Part Report - Bill of Materials (Read Only)"},
        {"All", kPartKindThruHole, {"U1"}, "", "ThruHole Part Report - Bill of Materials (Read Only)"},
        {"All", kPartKindOther, {"J1"}, "",
         "Non-SMT and Non-ThruHole Part Report - Bill of Materials (Read Only)"},
        {"1", kPartKindThruHole, {}, "No ThruHole parts on the top layer of this design!",
         "ThruHole Part Report - Top Layer Bill of Materials (Read Only)"},
        {"2", kPartKindSmt, {}, "No SMT parts on the bottom layer of this design!",
         "SMT Part Report - Bottom Layer Bill of Materials (Read Only)"},
        {"2", kPartKindOther, {}, "No non-SMT and non-ThruHole parts on the bottom layer of this design!",
         "Non-SMT and Non-ThruHole Part Report - Bottom Layer Bill of Materials (Read Only)"},
    };
    for (const auto& c : cases) {
        // A new model for each case keeps filters and rows of the case before from carrying over.
        CPartReportModel m(*m_table);
        m.layerField = c.layer;
        m.kind = c.kind;
        // Fill applies the filters and returns the note, so it comes before the rows are compared.
        // The streamed layer and kind tell which case failed.
        EXPECT_EQ(m.Fill(), c.note) << c.layer << " " << c.kind;
        EXPECT_EQ(Column(m, 0), c.refDes) << c.layer << " " << c.kind;
        EXPECT_EQ(m.Title(), c.title);
    }
}

// A footprint of one device shows it alone and disabled; of several, "All" first; the cells of a
// part; a part whose device is of no BOM entry is not listed.
TEST_F(PartReportTest, FootprintAndDeviceChoicesNarrowTheList)
{
    AddPart("R1", m_resistor, m_res10k);
    AddPart("R2", m_resistor, m_res22k);
    AddPart("U1", m_soic, m_opamp);
    AddPart("C1", m_capacitor, m_cap);
    CPartReportModel m(*m_table);
    // The choices are sorted by name, not by order of creation, after a leading "All". C0805 is
    // offered although its one part, C1, is never listed.
    EXPECT_EQ(m.footprints, (std::vector<std::string>{"All", "C0805", "R0603", "SOIC8"}));
    EXPECT_EQ(m.Fill(), "");
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"R1", "R2", "U1"}));
    // This refers into the model's own rows, so its cells are checked before the model is filled
    // again.
    const PartReportCells& r1 = m.Rows()[0].cells;
    EXPECT_EQ(r1[1], "RES_10K");
    EXPECT_EQ(r1[2], "R0603");
    EXPECT_EQ(r1[3], "Top");
    EXPECT_EQ(r1[7], "PN-10");
    EXPECT_EQ(r1[11], "10k");
    EXPECT_EQ(r1[12], "1%");
    EXPECT_EQ(r1[14], "SMT");
    EXPECT_EQ(r1[15], "true");
    EXPECT_EQ(r1[16], "Resistor, 10 k");
    // The location is checked just for the colon that joins x and y; its numbers are not part of
    // this test.
    EXPECT_NE(r1[8].find(':'), std::string::npos);

    m.footprint = 3;  // SOIC8: one device
    // The device choices belong to the chosen footprint, so they are refilled after each change of
    // footprint and before the next Fill.
    m.FillDevices();
    EXPECT_EQ(m.devices, std::vector<std::string>{"OPAMP"});
    EXPECT_FALSE(m.devicesEnabled);
    m.Fill();
    EXPECT_EQ(Column(m, 0), std::vector<std::string>{"U1"});
    // With a single device the title names the device and not the footprint, though the footprint
    // was what was picked.
    EXPECT_EQ(m.Title(), "Part Report - Bill of Materials for Device \"OPAMP\" (Read Only)");

    m.footprint = 2;  // R0603: two devices
    m.FillDevices();
    EXPECT_EQ(m.devices, (std::vector<std::string>{"All", "RES_10K", "RES_22K"}));
    EXPECT_TRUE(m.devicesEnabled);
    m.Fill();
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(m.Title(), "Part Report - Bill of Materials for Footprint \"R0603\" (Read Only)");
    // Index 2 counts the leading "All", so it means RES_22K, and of R1 and R2 just R2 remains.
    m.device = 2;
    m.Fill();
    EXPECT_EQ(Column(m, 0), std::vector<std::string>{"R2"});
}

// Pins and angles by value, locations by x then y, everything else in natural order; a second
// click turns the direction.
TEST_F(PartReportTest, ColumnsSortByTheirKindOfValue)
{
    // The pairs are chosen so that plain text order would fail: as text "10" sorts before "9" and
    // "180.0" before "90.0". "45.0" and "45.00" differ as text yet compare equal by value.
    const struct {
        int column;
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {kPartColumnPins, "9", "10", -1},   {kPartColumnPins, "10", "10", 0}, {0, "R9", "R10", -1},
        {0, "R10", "R9", 1},                {kPartColumnAngle, "90.0", "180.0", -1},
        {kPartColumnAngle, "45.0", "45.00", 0}, {8, "1.0000:2.0000", "1.0000:3.0000", -1},
        {8, "2.0000:0.0000", "10.0000:0.0000", -1}, {8, "-1.0000:5.0000", "-2.0000:5.0000", 1},
    };
    for (const auto& c : cases) {
        const int got = ComparePartReportCells(c.column, c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the sign is what counts and not the size of the
        // number.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.column << " " << c.a << " " << c.b;
    }
    // Added in neither ascending nor descending order, so that both sorts below have to move rows.
    AddPart("R10", m_resistor, m_res10k);
    AddPart("R9", m_resistor, m_res10k);
    AddPart("R1", m_resistor, m_res10k);
    CPartReportModel m(*m_table);
    m.Fill();
    m.SortBy(0);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"R1", "R9", "R10"}));
    m.SortBy(0);
    EXPECT_EQ(Column(m, 0), (std::vector<std::string>{"R10", "R9", "R1"}));
    m.SortBy(1);  // another column keeps the direction
    EXPECT_TRUE(m.descending);
}

// A column of 100 pixels is 20 characters, of 99 pixels 19; a title longer than its column is cut;
// right-aligned columns end at their field's end; the order is the display order.
TEST_F(PartReportTest, TheTextReportLaysOutTheColumnsInCharacters)
{
    AddPart("R1", m_resistor, m_res10k);
    CPartReportModel m(*m_table);
    m.Fill();
    // A width of zero leaves a column out of the text, so the report shows just the three columns
    // given a width below.
    for (int c = 0; c < kPartReportColumnCount; ++c)
        m.widths[c] = 0;
    // Moves column 5 to the front and keeps the others in sequence. The widths stay indexed by
    // column number, not by display position.
    m.order = {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    m.widths[0] = 100;
    m.widths[5] = 30;  // "# of Pins" cut to 6
    m.widths[1] = 99;
    GetDesignEnv().DesignName = "/jobs/board.prdx";
    // At five pixels to a character, rounded down, 30 pixels give 6 characters, 99 give 19 and 100
    // give 20.
    const std::string text = m.ReportText(ReportTime());
    const std::string head = "Parts Bill of Materials\nDesign: /jobs/board.prdx\nDate:  Sun Jan  3 09:05:07 2027\n";
    ASSERT_TRUE(text.starts_with(head)) << text;
    std::vector<std::string> lines;
    // Splits at each line feed, so a last line without one would not be counted.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // Three heading lines and two that are not compared come first, then the titles, the rule and
    // one row for R1.
    ASSERT_EQ(lines.size(), 8u) << text;
    // One blank separates the columns. "Ref Des" is filled up to 20 characters, while the last
    // column gets no trailing blanks.
    EXPECT_EQ(lines[5], "# of P Ref Des              Device");
    EXPECT_EQ(lines[6], "====== ==================== ===================");
    EXPECT_EQ(lines[7], "     0 R1                   RES_10K");
}

// The report goes into the session folder's "_bxrep_.tmp", and saved to a file with CR LF.
TEST_F(PartReportTest, TheReportIsWrittenToTheSessionFolderAndSaved)
{
    AddPart("R1", m_resistor, m_res10k);
    CPartReportModel m(*m_table);
    m.Fill();
    const std::string temp = m.WriteReportFile();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(std::filesystem::path(temp).filename(), "_bxrep_.tmp");
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::path(SessionFolder()));
    const std::string saved = m_folder / "bom.rep";
    ASSERT_TRUE(m.SaveReport(saved));
    // Searching for CR LF works because FileText does no newline translation.
    EXPECT_NE(FileText(saved).find("Parts Bill of Materials\r\n"), std::string::npos);
    EXPECT_EQ(GetDesignEnv().ApReport.SavedPath, saved);
    // Empties the list of shown messages, so that the next call returns just what the failed save
    // shows.
    pxtest::TakeShownTexts();
    // The folder "missing" does not exist, so opening the file fails; the save does not create
    // folders.
    EXPECT_FALSE(m.SaveReport(m_folder / "missing/bom.rep"));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Can't open report file."});
}

// ---- The centroid file ---------------------------------------------------------------------------

namespace {

// Builds a report row without a design. Cells that are not set here stay empty, so a test that
// includes another column would get empty fields.
PartReportRow Row(const std::string& refDes, const std::string& side, const std::string& centroid,
                  const std::string& angle, const std::string& partNumber = "PN", const std::string& description = "")
{
    PartReportRow r;
    r.cells[0] = refDes;
    r.cells[3] = side;
    r.cells[kPartColumnAngle] = angle;
    r.cells[7] = partNumber;
    r.cells[8] = centroid;
    r.cells[16] = description;
    return r;
}

// Display order equal to column order, so that a position and a column number mean the same in the
// tests using it.
std::array<int, kPartReportColumnCount> Identity()
{
    std::array<int, kPartReportColumnCount> order{};
    for (int i = 0; i < kPartReportColumnCount; ++i)
        order[i] = i;
    return order;
}

// Switches on columns by display position, which is a column number just under Identity. Format 0
// is blank-separated and 1 comma-separated.
CentroidExportOptions Only(std::initializer_list<int> positions, int format, bool title)
{
    CentroidExportOptions o;
    o.format = format;
    o.title = title;
    for (int p : positions)
        o.include[p] = true;
    return o;
}

}  // namespace

// Angles take the offset brought into a turn; the mirror negates bottom X in both formats.
TEST_F(PartReportTest, CentroidAnglesTakeTheOffsetAndBottomXIsMirrored)
{
    const std::vector<PartReportRow> rows = {Row("R1", "Top", "1.2500:2.0000", "350.0"),
                                             Row("R2", "Bottom", "1.2500:2.0000", "45.5"),
                                             Row("R3", "Bottom", "-0.5000:3.0000", "0.0")};
    CentroidExportOptions o = Only({0, 6, 8}, 1, false);
    // Thousandths of a degree, so this is 20 degrees: 350.0 becomes 370.0 and is written as 10.0,
    // and 45.5 becomes 65.5.
    o.rotation = 20000;
    o.mirror = true;
    // R1 is on top and keeps its X. R3 shows that the mirror flips the sign rather than forcing a
    // minus, as -0.5000 turns into 0.5000. The location cell yields two fields, split at its
    // colon.
    EXPECT_EQ(CentroidFileText(rows, Identity(), o, "", ReportTime()).text,
              "R1,10.0,1.2500,2.0000\r\nR2,65.5,-1.2500,2.0000\r\nR3,20.0,0.5000,3.0000\r\n");
    o.rotation = 0;
    o.mirror = false;
    EXPECT_EQ(CentroidFileText(rows, Identity(), o, "", ReportTime()).text,
              "R1,350.0,1.2500,2.0000\r\nR2,45.5,1.2500,2.0000\r\nR3,0.0,-0.5000,3.0000\r\n");
    // Blank-separated: the X field starts after "R1" and three blanks, the Y field 14 + 3 later (the
    // longest location text is 14 characters); the sign stands in the place before each X.
    CentroidExportOptions b = Only({0, 8}, 0, false);
    b.mirror = true;
    // Counted from zero, the sign of X stands at 5, its digits start at 6, and Y starts at 6 + 17
    // = 23. Rows with and without a minus therefore stay aligned.
    EXPECT_EQ(CentroidFileText(rows, Identity(), b, "", ReportTime()).text,
              "R1    1.2500           2.0000\r\nR2   -1.2500           2.0000\r\nR3    0.5000           3.0000\r\n");
}

// Comma-separated fields are quoted as RFC 4180 does; an empty first value still takes its place.
TEST_F(PartReportTest, CommaSeparatedFieldsAreQuotedWhereTheyMustBe)
{
    // A comma, a quote, a line feed or a leading blank brings quotes, and a quote inside is
    // doubled. An empty value stays bare.
    const struct {
        const char* value;
        const char* field;
    } cases[] = {
        {"plain", "plain"},     {"10 k, 1%", "\"10 k, 1%\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"", ""},       {" padded", "\" padded\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.value), c.field) << c.value;

    const std::vector<PartReportRow> rows = {Row("R1", "Top", "1.0000:2.0000", "0.0", "", "Resistor, 10 k")};
    std::array<int, kPartReportColumnCount> order = Identity();
    // Position 0 now shows column 7 and position 7 shows column 0, so including 0, 7 and 16 writes
    // part number, reference designator and description.
    std::swap(order[0], order[7]);  // "Part Number" first
    const CentroidText t = CentroidFileText(rows, order, Only({0, 7, 16}, 1, true), "/jobs/b.prdx", ReportTime());
    // The data row starts with a comma because the part number is empty; without it R1 would slide
    // under "Part Number".
    EXPECT_EQ(t.text, "Centroid File\r\nDesign: /jobs/b.prdx\r\nDate:  Sun Jan  3 09:05:07 2027\r\nUnits: Inches\r\n\r\n"
                      "Part Number,Ref Des,Description\r\n,R1,\"Resistor, 10 k\"\r\n");
}

// The blank-separated line limit: 1,022 characters are written, 1,023 refused before the file is
// touched, with the words of the box; no rows, no file.
TEST_F(PartReportTest, ALineOfTheLimitIsRefusedAndTheOldFileStays)
{
    // One column of width w takes w + 3 characters.
    for (const std::size_t width : {kCentroidMaxLine - 4, kCentroidMaxLine - 3}) {
        // The two widths are 1,019 and 1,020, which with the three blanks make 1,022 and 1,023
        // characters.
        const std::vector<PartReportRow> rows = {Row(std::string(width, 'R'), "Top", "0:0", "0.0")};
        const CentroidText t = CentroidFileText(rows, Identity(), Only({0}, 0, false), "", ReportTime());
        if (width + 3 < kCentroidMaxLine) {
            EXPECT_TRUE(t.error.empty());
            // The three blanks count towards the limit but are not written at the end of the line.
            EXPECT_EQ(t.text, std::string(width, 'R') + "\r\n");
        } else {
            EXPECT_EQ(t.error, "Required line length exceeds maximum line length of 1022 characters permitted.");
            EXPECT_TRUE(t.text.empty());
        }
    }
    // Comma-separated lines have no limit.
    EXPECT_TRUE(CentroidFileText({Row(std::string(2000, 'R'), "Top", "0:0", "0.0")}, Identity(), Only({0}, 1, false),
                                 "", ReportTime())
                    .error.empty());

    // The reference designator alone takes 1,100 + 3 characters, well past the limit, so the
    // export of the filled model must fail.
    AddPart(std::string(1100, 'R'), m_resistor, m_res10k);
    CPartReportModel m(*m_table);
    m.Fill();
    const std::string path = m_folder / "board.txt";
    {
        // The unnamed stream is closed at the end of this statement, so the old contents are on
        // disk before the export is tried.
        std::ofstream(path, std::ios::binary) << "old\n";
    }
    pxtest::TakeShownTexts();
    EXPECT_FALSE(ExportCentroidFile(m, Only({0}, 0, true), path));
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"Required line length exceeds maximum line length of 1022 characters permitted."});
    EXPECT_EQ(FileText(path), "old\n");

    // This model is never filled, so it has no rows although the design holds a part.
    CPartReportModel none(*m_table);
    EXPECT_FALSE(ExportCentroidFile(none, Only({0}, 0, true), path));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"No data to export to centroid file."});
}

// The options keep the columns by display position; the default file follows the format.
TEST_F(PartReportTest, CentroidOptionsAreKeptByPosition)
{
    // Nothing has been saved yet, so these are the defaults: every column, blank-separated, with
    // the title.
    CentroidExportOptions o = LoadCentroidExportOptions();
    for (bool on : o.include)
        EXPECT_TRUE(on);
    EXPECT_EQ(o.format, 0);
    EXPECT_TRUE(o.title);
    o.include = {};
    // Two positions far apart, the last one among them, show that the whole array is stored.
    o.include[2] = o.include[16] = true;
    o.format = 1;
    o.rotation = -90000;
    SaveCentroidExportOptions(o);
    const CentroidExportOptions back = LoadCentroidExportOptions();
    EXPECT_EQ(back.include, o.include);
    EXPECT_EQ(back.format, 1);
    EXPECT_EQ(back.rotation, -90000);
    // The dot in the folder name must survive: just the extension of the file name is replaced.
    GetDesignEnv().DesignName = "/jobs/v1.2/board.prdx";
    EXPECT_EQ(DefaultCentroidFile(1), "/jobs/v1.2/board.csv");
    EXPECT_EQ(DefaultCentroidFile(0), "/jobs/v1.2/board.txt");
    int rotation = 0;
    ASSERT_TRUE(ParseRotationText("12.3456", rotation));
    // The fourth decimal is dropped and not rounded: 12.3456 gives 12345 thousandths, where
    // rounding would give 12346. The text form then shows one decimal.
    EXPECT_EQ(rotation, 12345);
    EXPECT_EQ(RotationText(rotation), "12.3");
    EXPECT_FALSE(ParseRotationText("north", rotation));
}
