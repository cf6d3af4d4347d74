// BOM and centroid records: what the converter engine writes for a list and what the loaders make
// of it, and record files that are no records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "assembly/bom/BomRecords.h"
#include "assembly/bom/CentroidRecords.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

// Named: the test programs are built in unity batches.
namespace asmrec {

std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string H(const std::string& text) { return Hex(text.empty() ? "$NOT_SET$" : text); }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record lines of a record file, without the engine's comment lines.
std::string Records(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text[start] != '#' && text[start] != '%')
            out += text.substr(start, end - start);
        start = end;
    }
    return out;
}

std::string LogText()
{
    std::string all;
    for (const tagBXLOG& e : LogEntries())
        all += e.text + "\n";
    return all;
}

std::string CentroidConverter(const std::string& units, const std::string& header, const std::string& formats)
{
    return "# Custom centroid converter\n\nNAME test.acr\nVERSION 1.0\nCUSTOM $$NO\n\nDEFAULT_UNITS " + units +
           "\n\nHEADER " + header + "\n\n" + formats;
}

class AssemblyRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ResetLogList();
    }
    void TearDown() override { AcrShutdown(); }

    // The record file of one conversion; "" when the engine converted nothing.
    std::string Convert(const std::string& converter, const std::string& listPath, int kind)
    {
        WriteText(m_folder / "conv.acr", converter);
        if (AcrLoadConverter(m_folder / "conv.acr", m_folder / "acr.log", 1, kind) <= 0)
            return "";
        const int converted = AcrConvertFile(listPath, Map(), "", m_folder / "acr.log", 0, 1, kind);
        return converted > 0 ? ReadText(Map()) : "";
    }
    std::string ConvertText(const std::string& converter, const std::string& list, int kind)
    {
        WriteText(m_folder / "list.txt", list);
        return Convert(converter, m_folder / "list.txt", kind);
    }
    std::string Map() const { return m_folder / "out.map"; }

    pxtest::TempFolder m_folder{"assembly_records"};
};

// ---- BOM records ------------------------------------------------------------------------------

// The engine's BOM record: six upper-case hex fields, one blank between, CR LF; a field the
// statement does not capture is "$NOT_SET$"; a blank inside a field survives, the blank at its end
// does not.
TEST_F(AssemblyRecordsTest, BomRecordsAreUpperCaseHexFieldsThatReadBack)
{
    const std::string converter = "# Custom BOM converter\n\nNAME b.acr\nVERSION 1.0\nCUSTOM $$NO\n\n"
                                  "DEFAULT_UNITS $$INCH\n\nHEADER 0\nMODAL_FORMAT 0\n\n"
                                  "FORMAT_TOP:$refdes{3}$devname{4}$value{6}\n";
    const std::string records = Records(ConvertText(converter, "C7 cap 10 uF \n", kAcrBomList));
    const std::string line = Hex("C7") + " " + Hex("cap") + " " + Hex("$NOT_SET$") + " " + Hex("$NOT_SET$") + " " +
                             Hex("10 uF") + " " + Hex("$NOT_SET$") + "\r\n";
    ASSERT_EQ(records, line);
    EXPECT_EQ(records.find_first_of("abcdef"), std::string::npos);

    std::vector<CBOMPart> entries;
    ASSERT_EQ(LoadBomRecords(entries, Map(), false), 1);
    EXPECT_EQ(entries[0], (CBOMPart{"C7", "cap", "", "", "10 uF", ""}));
}

// Bytes above 127 in a record field (a micro sign) come back as they were; lower-case hex reads too.
TEST_F(AssemblyRecordsTest, BomRecordFieldsKeepBytesAbove127)
{
    const std::string micro = "10 \xC2\xB5" "F";
    WriteText(Map(), Hex("C7") + " 636170 " + H("") + " " + H("") + " 313020c2b546 " + H("") + "\r\n");
    std::vector<CBOMPart> entries;
    ASSERT_EQ(LoadBomRecords(entries, Map(), false), 1);
    EXPECT_EQ(entries[0].value, micro);
    EXPECT_EQ(entries[0].deviceName, "cap");
}

// A modal fixed-width converter: a line of only a reference designator takes the other fields of
// the full line above when fill-down is on, and stays bare when it is off.
TEST_F(AssemblyRecordsTest, ModalFixedWidthLinesFillDownFromTheLineAbove)
{
    const std::string converter = "# Custom BOM converter\n\nNAME b.acr\nVERSION 1.0\nCUSTOM $$NO\n\n"
                                  "DEFAULT_UNITS $$INCH\n\nHEADER 0\nMODAL_FORMAT 1\n\n"
                                  "FORMAT_TOP:$refdes{4}$devname{6}$value{4}\n";
    ASSERT_FALSE(ConvertText(converter, "R1  RES   10k \nR2\n", kAcrBomList).empty());
    // Copied out: the engine's settings record is packed.
    const int modal = AcrState().settings.modalFormat;
    ASSERT_NE(modal, 0);
    std::vector<CBOMPart> entries;
    ASSERT_EQ(LoadBomRecords(entries, Map(), true), 2);
    EXPECT_EQ(entries[1], (CBOMPart{"R2", "RES", "", "", "10k", ""}));
    ASSERT_EQ(LoadBomRecords(entries, Map(), false), 2);
    EXPECT_EQ(entries[1], (CBOMPart{"R2", "", "", "", "", ""}));
}

// ---- Centroid records: the loader ------------------------------------------------------------

// Side words, the rotation setting, pins to the part above, a pin before any part dropped and
// told, comments passed over.
TEST_F(AssemblyRecordsTest, CentroidRecordsGiveSidesRotationsAndPins)
{
    struct Case {
        const char* setting;
        const char* side;
        const char* rotation;
        int wantSide;
        int wantRotation;
    } cases[] = {
        {"CCW", "TOP", "90", CENTROID_SIDE_TOP, 90000},
        {"CW", "TOP", "90", CENTROID_SIDE_TOP, 270000},
        {"CW", "BOTTOM", "0", CENTROID_SIDE_BOTTOM, 0},
        {"CW (clockwise)", "BOTTOM", "359.9995", CENTROID_SIDE_BOTTOM, 0},
        {"CCW", "UNDEFINED_SIDE", "359.9995", CENTROID_SIDE_UNDEFINED, 359999},
        {"CCW", "top", "-90", CENTROID_SIDE_UNDEFINED, 270000},
        {"C", "TOP", "45.0009", CENTROID_SIDE_TOP, 45000},
    };
    for (const Case& c : cases) {
        AppSettings().PutString("Centroids", "Rotation", c.setting);
        WriteText(Map(), std::string("# comment\r\n") + "PIN " + H("0") + " 1 2\r\n" + c.side + " " + H("U1") + " " +
                             H("SOIC") + " " + H("") + " 1.00000 -2.50000 " + c.rotation + "\r\n% other\r\nPIN " +
                             H("1") + " 0.5 0.25\r\nPIN " + H("2") + " -0.5 0.25\r\n");
        ResetLogList();
        std::vector<CCentroidPart> parts;
        ASSERT_EQ(LoadCentroidRecords(parts, Map()), 1) << c.side;
        EXPECT_EQ(parts[0].side, c.wantSide) << c.side;
        EXPECT_EQ(parts[0].rotation, c.wantRotation) << c.setting << " " << c.rotation;
        EXPECT_EQ(parts[0].refDes, "U1");
        EXPECT_EQ(parts[0].deviceName, "SOIC");
        EXPECT_EQ(parts[0].partNumber, "");
        EXPECT_EQ(parts[0].location, TPt<int>(100000, -250000));
        ASSERT_EQ(parts[0].pins.size(), 2u);
        EXPECT_EQ(parts[0].pins[0].name, "1");
        EXPECT_EQ(parts[0].pins[0].location, TPt<int>(50000, 25000));
        EXPECT_EQ(parts[0].pins[1].name, "2");
        EXPECT_EQ(parts[0].pins[1].location, TPt<int>(-50000, 25000));
        EXPECT_NE(LogText().find("1 pin record(s) of '" + Map() + "' belong to no part and were dropped."),
                  std::string::npos)
            << LogText();
    }
}

// A second part line starts a new pin list; a refused part line keeps its pins from the part above;
// each refused line is counted and the first named; none of them becomes two parts.
TEST_F(AssemblyRecordsTest, MalformedCentroidLinesAreRefusedAndNamed)
{
    AppSettings().PutString("Centroids", "Rotation", "CCW");
    const std::string good = "TOP " + H("R1") + " " + H("") + " " + H("") + " 0 0 0\r\n";
    const std::string lines[] = {
        "TOP " + H("R2") + " " + H("") + " " + H("") + " 0 0\r\n",                    // six fields
        "TOP " + H("R2") + " " + H("") + " " + H("") + " 0 0 0 TOP\r\n",              // eight
        "TOP 5A2 " + H("") + " " + H("") + " 0 0 0\r\n",                              // odd hex
        "TOP " + H("R2") + " " + H("") + " " + H("") + " 1e30 0 0\r\n",               // beyond the unit range
        "TOP " + H("R2") + " " + H("") + " " + H("") + " 0 0 nan\r\n",                // no number
        "TOP " + H("R2") + " " + H("") + " " + H("") + " 0,5 0 0\r\n",                // no number
        "TOP " + std::string(kCentroidRecordMaxLine, 'A') + " " + H("") + " " + H("") + " 0 0 0\r\n",  // too long
    };
    for (const std::string& bad : lines) {
        WriteText(Map(), good + "PIN " + H("1") + " 0 0\r\n" + bad + "PIN " + H("9") + " 1 1\r\nPIN x 1\r\n" + good +
                             "PIN " + H("2") + " 0 0\r\n");
        ResetLogList();
        std::vector<CCentroidPart> parts;
        ASSERT_EQ(LoadCentroidRecords(parts, Map()), 2) << bad;
        ASSERT_EQ(parts[0].pins.size(), 1u) << bad;
        EXPECT_EQ(parts[0].pins[0].name, "1");
        ASSERT_EQ(parts[1].pins.size(), 1u) << bad;
        EXPECT_EQ(parts[1].pins[0].name, "2");
        EXPECT_NE(LogText().find("2 line(s) of centroid records '" + Map() +
                                 "' are no records and were skipped (the first is line 3)."),
                  std::string::npos)
            << LogText();
    }

    // One short of the bound still reads.
    std::string longest = "TOP " + H("R1") + " " + H("") + " " + H("") + " 0 0 0";
    longest.insert(4, kCentroidRecordMaxLine - 1 - longest.size(), ' ');
    WriteText(Map(), longest + "\r\n");
    std::vector<CCentroidPart> parts;
    EXPECT_EQ(LoadCentroidRecords(parts, Map()), 1);

    WriteText(Map(), "");
    EXPECT_EQ(LoadCentroidRecords(parts, Map()), 0);
    pxtest::TakeShownTexts();
    EXPECT_EQ(LoadCentroidRecords(parts, m_folder / "missing.map"), 0);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"Cannot open centroid file '" + (m_folder / "missing.map") + "'"});
}

// ---- Centroid records: engine and loader -----------------------------------------------------

// 1.5 inch is "38.10000" in the record and 3,810,000 in the part; the side text picks the
// statement and so the side; a pin line follows its part.
TEST_F(AssemblyRecordsTest, CentroidListsConvertToPartsOfTheirSide)
{
    AppSettings().PutString("Centroids", "Rotation", "CCW");
    const std::string converter =
        CentroidConverter("$$INCH", "1",
                          "FORMAT_TOP:[\t ]*$refdes[\t ]+$devname[\t ]+$rot[\t ]+T[\t ]+$centroidx[\t ]+$centroidy\n"
                          "FORMAT_BOTTOM:[\t ]*$refdes[\t ]+$devname[\t ]+$rot[\t ]+B[\t ]+$centroidx[\t ]+$centroidy\n"
                          "FORMAT_PIN:[\t ]*PIN[\t ]+$pinname[\t ]+$pinx[\t ]+$piny\n");
    const std::string records = Records(ConvertText(converter,
                                            "RefDes Device Rot Side X Y\n"
                                            "U1 SOIC8 90 T 1.5 -0.25\n"
                                            "PIN 1 1.4 0.1\n"
                                            "R2 0603 450 B 0.1 2\n",
                                            kAcrCentroidList));
    ASSERT_EQ(records, "TOP " + Hex("U1") + " " + Hex("SOIC8") + " " + Hex("$NOT_SET$") +
                           " 38.10000 -6.35000 90\r\nPIN " + Hex("1") + " 35.56000 2.54000\r\nBOTTOM " + Hex("R2") +
                           " " + Hex("0603") + " " + Hex("$NOT_SET$") + " 2.54000 50.80000 90\r\n");
    std::vector<CCentroidPart> parts;
    ASSERT_EQ(LoadCentroidRecords(parts, Map()), 2);
    EXPECT_EQ(parts[0].location, TPt<int>(3810000, -635000));
    EXPECT_EQ(parts[0].side, CENTROID_SIDE_TOP);
    EXPECT_EQ(parts[0].rotation, 90000);
    ASSERT_EQ(parts[0].pins.size(), 1u);
    EXPECT_EQ(parts[0].pins[0].location, TPt<int>(3556000, 254000));
    EXPECT_EQ(parts[1].side, CENTROID_SIDE_BOTTOM);
    EXPECT_EQ(parts[1].refDes, "R2");
    EXPECT_TRUE(parts[1].pins.empty());
}

// ---- Real lists ------------------------------------------------------------------------------

// The shared test data: PRADELIX_SHARED_TESTDATA when set, else beside the source tree; "" when
// the file is absent.
std::string TestData(const std::string& relative)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::string path = std::string(env && *env ? env : PRADELIX_SHARED_TESTDATA) + "/bom-centroid/" + relative;
    return std::filesystem::exists(path) ? path : "";
}

TEST_F(AssemblyRecordsTest, KicadPositionsAreBottomPartsInMillimetres)
{
    const std::string list = TestData("kicad9-g4-arena-top/positions.csv");
    if (list.empty())
        GTEST_SKIP() << "no test data";
    AppSettings().PutString("Centroids", "Rotation", "CCW");
    const std::string converter = CentroidConverter(
        "$$MM", "1",
        "FORMAT_TOP:$refdes\\,+$centroidx\\,+$centroidy\\,+$rot\\,+top\n"
        "FORMAT_BOTTOM:$refdes\\,+$centroidx\\,+$centroidy\\,+$rot\\,+bottom\n");
    ASSERT_FALSE(Convert(converter, list, kAcrCentroidList).empty());
    std::vector<CCentroidPart> parts;
    ASSERT_EQ(LoadCentroidRecords(parts, Map()), 37);
    for (const CCentroidPart& p : parts)
        EXPECT_EQ(p.side, CENTROID_SIDE_BOTTOM) << p.refDes;
    EXPECT_EQ(parts[0].refDes, "C1");
    EXPECT_EQ(parts[0].location, TPt<int>(27207820, -16126280));
    EXPECT_EQ(parts[0].rotation, 270000);
}

TEST_F(AssemblyRecordsTest, AllegroPickPlaceIsInMicrons)
{
    const std::string list = TestData("allegro-parallella-parasdr/parasdr_pickplace.txt");
    if (list.empty())
        GTEST_SKIP() << "no test data";
    AppSettings().PutString("Centroids", "Rotation", "CCW");
    const std::string converter = CentroidConverter(
        "$$MICRON", "0",
        "FORMAT_UNDEFINED_SIDE:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+$partnum\n");
    ASSERT_FALSE(Convert(converter, list, kAcrCentroidList).empty());
    std::vector<CCentroidPart> parts;
    ASSERT_GT(LoadCentroidRecords(parts, Map()), 0);
    EXPECT_EQ(parts[0].refDes, "V1");
    EXPECT_EQ(parts[0].location, TPt<int>(7500000, 850000));
    EXPECT_EQ(parts[0].partNumber, "501-BYZ10902-387");
    EXPECT_EQ(parts[0].side, CENTROID_SIDE_UNDEFINED);
}

}  // namespace asmrec
