// The program's aperture-list files: written and read back, the records of both versions, the
// refusals, foreign lists through the converter port, and the design file's aperture section.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "apertures/ApListFile.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "aplist_fixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

// Binary mode keeps the \r\n of the test records as typed; a text-mode stream on Windows would
// turn each into \r\r\n. The stream is a temporary, so the file is flushed and closed before the
// function returns and can be read at once.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ApListFileTest : public ApListTest {
protected:
    // Goes through a real file, so the test covers opening as well as parsing. The text always
    // lands in list.map and the result in m_list, so a later call in the same test overwrites the
    // file but works on the same list object.
    int Read(const std::string& text, int* count = nullptr)
    {
        WriteText(m_folder / "list.map", text);
        // The return value is a status, 1 for a list that was read and 0 for a refusal. The number
        // of apertures comes back separately through count, which may be null.
        return ReadApertureListInto(m_list, m_folder / "list.map", kApListOwnFormat, kApListPathAsGiven, count);
    }
    std::string LastBoxText() const
    {
        // Takes its own copy of the messages and guards back(), which is undefined on an empty
        // vector. With no box shown the result is an empty string, so a comparison with an
        // expected text fails plainly.
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.empty() ? std::string() : boxes.back().request.text;
    }
    pxtest::TempFolder m_folder{"aplist-file"};
    CApertureList m_list{false};
};

TEST_F(ApListFileTest, RecordsOfBothVersions)
{
    int count = 0;
    EXPECT_EQ(Read("%METRIC, 16.9\r\nD10 ROUND 0.254000 0.254000 ThruHole N Transparent D0 0 0 6338\r\n", &count), 1);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(m_list.IsDefined(10));
    EXPECT_EQ(m_list.GetShape(10), ApShapeRound);
    // Under a %METRIC heading one millimetre is 100000 units: 0.254 x 100000 = 25400.
    EXPECT_EQ(m_list.GetWidth(10), 25400);

    CApertureList older(false);
    // The record is the same text as above, so the different width can come from the heading
    // alone: 0.254 x 2540000 units per inch = 645160.
    WriteText(m_folder / "old.map",
              "%IMPERIAL, 15.1\r\nD10 ROUND 0.254000 0.254000 ThruHole N Transparent D0 0 0 6338\r\n");
    EXPECT_EQ(ReadApertureListInto(older, m_folder / "old.map", kApListOwnFormat, kApListPathAsGiven), 1);
    EXPECT_EQ(older.GetWidth(10), 645160);  // 0.254 inch

    // A converted list: its "v5.0" keeps the 15.1 record form.
    CApertureList converted(false);
    WriteText(m_folder / "conv.map",
              "# Format, Version\r\n%METRIC, v5.0\r\n#\r\n"
              "D12  Round     1.27000 1.27000   TH      0    0.0000      D12       0  0\r\n");
    EXPECT_EQ(ReadApertureListInto(converted, m_folder / "conv.map", kApListOwnFormat, kApListPathAsGiven), 1);
    // The heading is metric here as well: 1.27 x 100000 = 127000.
    EXPECT_EQ(converted.GetWidth(12), 127000);
}

TEST_F(ApListFileTest, RefusalsAndRemapping)
{
    // One code the list has no room for refuses the read as a whole, with a box naming the file.
    EXPECT_EQ(Read("%METRIC, 16.9\r\nD12000 ROUND 1 1 ThruHole N Transparent D0 0 0\r\n"), 0);
    EXPECT_EQ(LastBoxText(), "Sorry, can't accommodate " + (m_folder / "list.map") + "\n");

    // Three records claim D10. The second equals the first and takes no code of its own; the third
    // has another shape and moves to D11, which is why 11 is a square and not a second circle. D5
    // is there to show that a low code still gets an entry.
    EXPECT_EQ(Read("%METRIC, 16.9\r\nD10 ROUND 1 1 ThruHole N Transparent D0 0 0\r\n"
                   "D10 ROUND 1 1 ThruHole N Transparent D0 0 0\r\n"
                   "D10 SQUARE 1 1 ThruHole N Transparent D0 0 0\r\n"
                   "D5 ROUND 2 2 ThruHole N Transparent D0 0 0\r\n"),
              1);
    EXPECT_EQ(m_list.GetShape(10), ApShapeRound);
    EXPECT_EQ(m_list.GetShape(11), ApShapeSquare);
    EXPECT_TRUE(LoggedContaining("Remapping: D10 to D11."));
    EXPECT_NE(m_list.GetAt(5), nullptr);

    // A negative size, read or among the exact sizes, would write a list that does not read again.
    for (const char* record : {"D11 ROUND -1 1 ThruHole N Transparent D0 0 0\r\n",
                               "D11 MOIRE 1 1 ThruHole N Transparent D0 0 0 2 27b0 ffffbf82 27b0 ffff7518\r\n"}) {
        // A fresh list for each record, so that D11 being undefined afterwards says something
        // about this read and not about the one before.
        CApertureList negative(false);
        WriteText(m_folder / "neg.map", std::string("%METRIC, 16.9\r\n") + record);
        // The moire record has positive sizes in its decimal fields; the sign hides in the
        // hexadecimal ones. Read as a 32-bit two's complement number, ffffbf82 is -16510 and
        // ffff7518 is -35560, so the check has to cover both groups.
        EXPECT_EQ(ReadApertureListInto(negative, m_folder / "neg.map", kApListOwnFormat, kApListPathAsGiven), 0)
            << record;
        EXPECT_FALSE(negative.IsDefined(11)) << record;
        // rfind with a start position of 0 can match only at the beginning, so this compares a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(LastBoxText().rfind("\"" + (m_folder / "neg.map") + "\" is not in Pradelix format or is corrupt.", 0),
                  0u);
    }

    // Not the program's format: the question to convert it, answered No headless.
    EXPECT_EQ(Read("%METRIC, 16.9\r\nnot a record\r\n"), 0);
    EXPECT_EQ(LastBoxText(),
              "Would you like to try converting \"" + (m_folder / "list.map") + "\" to Pradelix format?");

    // An unknown shape: continue on Yes, the record an undefined aperture.
    HeadlessUiPort().PushAnswer(IdYes);
    CApertureList other(false);
    WriteText(m_folder / "u.map", "%METRIC, 16.9\r\nD20 BLOB 1 1 ThruHole N Transparent D0 0 0\r\n");
    EXPECT_EQ(ReadApertureListInto(other, m_folder / "u.map", kApListOwnFormat, kApListPathAsGiven), 1);
    EXPECT_EQ(other.GetShape(20), ApShapeUndef);

    // A file that cannot be opened gives the same 0 as a refused one; the box text is what tells
    // them apart.
    EXPECT_EQ(ReadApertureListInto(other, m_folder / "missing.map", kApListOwnFormat, kApListPathAsGiven), 0);
    EXPECT_EQ(LastBoxText(), "Can't open aperture list: " + (m_folder / "missing.map"));
}

TEST_F(ApListFileTest, WrittenListsReadBack)
{
    CApertureList list(false);
    // The list takes raw pointers that the test never deletes. The three shapes differ in the
    // parameters they carry, so that reading back covers more than a width.
    list.SetAperture(10, new CApRound(25400));
    list.SetAperture(11, new CApRectangle(50800, 25400, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 90000, false));
    list.SetAperture(12, new CApThermal(100000, 80000, false, ApShapeRound, ApTypeThermal, 0));
    // Set before the write, since the text expected below is metric: 25400 units appear as
    // 0.254000.
    GetDesignEnv().ViewMetric = 1;
    ASSERT_TRUE(WriteApertureListFile(m_folder / "out.map", list));
    std::ifstream in(m_folder / "out.map", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(
        text.str().rfind("# Format, Version\r\n%METRIC, 16.9\r\n#\r\n# Units: MM\r\n# Author: Pradelix 16.9\r\n", 0),
        0u);
    // Pins the exact column widths and the tabs between the last fields, which the comparison
    // after reading back would not notice.
    EXPECT_NE(text.str().find("D10  Round     0.254000 0.254000   ThruHole N Transparent D0      0\t0\t"),
              std::string::npos)
        << text.str();
    CApertureList back(false);
    ASSERT_EQ(ReadApertureListInto(back, m_folder / "out.map", kApListOwnFormat, kApListPathAsGiven), 1);
    for (int d : {10, 11, 12}) {
        // ASSERT and not EXPECT, because the next line dereferences GetAt(d).
        ASSERT_TRUE(back.IsDefined(d)) << d;
        // IsEqual compares the whole aperture, so a parameter lost on the way out or in shows up
        // even when shape and width agree.
        EXPECT_TRUE(back.GetAt(d)->IsEqual(*list.GetAt(d))) << d;
    }
    // No user aperture: the header alone.
    CApertureList empty(false);
    ASSERT_TRUE(WriteApertureListFile(m_folder / "empty.map", empty));
    CApertureList none(false);
    // A file without records is a valid list: the status is 1 although nothing was defined.
    EXPECT_EQ(ReadApertureListInto(none, m_folder / "empty.map", kApListOwnFormat, kApListPathAsGiven), 1);
    EXPECT_FALSE(none.IsDefined(10));

    std::string section;
    // The design file's section holds the same apertures in a layout of its own: tab-separated
    // fields under another heading, appearing here in a string and not in a file.
    ASSERT_TRUE(WriteApertureSection(list, section));
    EXPECT_EQ(section.rfind("12\n# Dcode  Shape  Width  Height  Type  Rotation  Mirror  NegDrawMode Properties\n#\n"
                            "D10 \tRound\t6338\t6338\tThruHole\t0\tN\tTransparent\t",
                            0),
              0u)
        << section;
}

// An aperture of a negative size is left out of the list with a warning: the reader refuses such a
// record, and with it the whole list.
TEST_F(ApListFileTest, NegativeSizesAreLeftOutOfAWrittenList)
{
    CApertureList list(false);
    list.SetAperture(10, new CApRound(25400));
    list.SetAperture(11, new CApRound(-25400));
    // One negative side is enough to drop a rectangle. D13 differs from it in the sign of the
    // height alone and must survive, so the filter goes by sign and not by shape.
    list.SetAperture(12, new CApRectangle(50800, -25400, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
    list.SetAperture(13, new CApRectangle(50800, 25400, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
    ASSERT_TRUE(WriteApertureListFile(m_folder / "neg-out.map", list));
    CApertureList back(false);
    // The read has to succeed as a whole; a single negative record in the file would make it
    // return 0 and take D10 and D13 with it.
    ASSERT_EQ(ReadApertureListInto(back, m_folder / "neg-out.map", kApListOwnFormat, kApListPathAsGiven), 1);
    EXPECT_TRUE(back.IsDefined(10));
    EXPECT_FALSE(back.IsDefined(11));
    EXPECT_FALSE(back.IsDefined(12));
    EXPECT_TRUE(back.IsDefined(13));
    int warned = 0;
    for (const tagBXLOG& e : LogEntries())
        if (e.text == "Aperture D11 has a negative size and is not written to the aperture list." ||
            e.text == "Aperture D12 has a negative size and is not written to the aperture list.")
            ++warned;
    // Exactly two: one warning for each aperture left out, and no repeats.
    EXPECT_EQ(2, warned);
}

// The aperture list is the table of an RS-274-D file: a code the items select that the design
// never defined is listed as a circle of no size, which flashes nothing, as here; one no item
// selects is left out. The list reads back without a question.
TEST_F(ApListFileTest, UndefinedCodesTheItemsUseAreListedAsCirclesOfNoSize)
{
    CApertureList list(false);
    list.SetAperture(10, new CApRound(25400));
    list.SetAperture(11, new CApUndef(254000));
    list.SetAperture(12, new CApUndef(254000));
    // The use count is what separates D11 from D12, which are otherwise built alike. D11 must be
    // listed, D12 must not.
    list.GetAt(11)->SetUseCount(2);
    // The second argument of ApertureListText changes between the passes, and the expectations
    // hold for both values.
    for (int earlier : {0, 1}) {
        SCOPED_TRACE(earlier);
        // Without the reset the second pass would also count the warning of the first and find 2
        // where 1 is expected.
        ResetLogList();
        const std::string text = ApertureListText(list, earlier != 0, false);
        // The 254000 the undefined aperture was built with must not reach the file; the size is
        // written as zero.
        EXPECT_NE(text.find("D11  Round     0.000000 0.000000   ThruHole "), std::string::npos) << text;
        EXPECT_EQ(text.find("D12 "), std::string::npos) << text;
        EXPECT_EQ(text.find("Undefined"), std::string::npos) << text;
        int warned = 0;
        for (const tagBXLOG& e : LogEntries())
            warned += e.text == "D11 is undefined: written to the aperture list as a circle of zero size.";
        EXPECT_EQ(1, warned);

        // Clears the recorded boxes so that the check for an empty message list covers this read
        // alone.
        HeadlessUiPort().Clear();
        WriteText(m_folder / "undefined.map", text);
        CApertureList back(false);
        int count = 0;
        ASSERT_EQ(ReadApertureListInto(back, m_folder / "undefined.map", kApListOwnFormat, kApListPathAsGiven, &count),
                  1);
        EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << LastBoxText();
        // Two records, D10 and D11. D11 went out undefined and comes back as a defined circle of
        // width 0, so the round trip changes its state on purpose.
        EXPECT_EQ(count, 2);
        ASSERT_TRUE(back.IsDefined(11));
        EXPECT_EQ(back.GetShape(11), ApShapeRound);
        EXPECT_EQ(back.GetWidth(11), 0);
        EXPECT_FALSE(back.IsDefined(12));
    }
}

TEST_F(ApListFileTest, ExportCommandAsksForTheFile)
{
    GetDesignApertureList()->SetAperture(10, new CApRound(25400));
    // The file name has to be queued before the command runs, as the dialog takes its answer while
    // ExportApertureList is working.
    HeadlessUiPort().PushFileAnswer(m_folder / "export.map");
    ASSERT_TRUE(ExportApertureList());
    const auto dialogs = HeadlessUiPort().FileDialogs();
    // Stops here unless one dialog was shown, because dialogs[0] is read next.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Export Aperture List As");
    EXPECT_TRUE(dialogs[0].save);
    CApertureList back(false);
    EXPECT_EQ(ReadApertureListInto(back, m_folder / "export.map", kApListOwnFormat, kApListPathAsGiven), 1);
    EXPECT_TRUE(back.IsDefined(10));
    // Cancel writes nothing.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(ExportApertureList());
}

// A converter that turns any file into one fixed record.
class FixedConverter : public IApertureListConverter {
public:
    int FindConverter(const std::string&, const std::string&) override { return found; }
    bool ConvertApertureList(const std::string&, int converter, const std::string& mapPath, const std::string&) override
    {
        usedConverter = converter;
        // Writes a list in the program's own format to the path the caller chose; the reader then
        // picks it up from there like any converted list.
        WriteText(mapPath,
                  "%METRIC, v5.0\r\nD15  Square    1.00000 1.00000   TH      0    0.0000      D15       0  0\r\n");
        return true;
    }
    void Shutdown() override { ++shutdowns; }
    void CountUse(int converter) override { counted = converter; }
    int found = 3;
    // Starts at -5, a value FindConverter does not return here, so a call that never came cannot
    // pass for converter 3.
    int usedConverter = -5;
    int counted = -5;
    int shutdowns = 0;
};

TEST_F(ApListFileTest, ForeignListsGoThroughTheConverter)
{
    WriteText(m_folder / "foreign.rep", "whatever\n");
    // No converter is installed yet, so the search finds nothing and the read ends with a box.
    EXPECT_EQ(ReadApertureListInto(m_list, m_folder / "foreign.rep", kApListFindConverter, 0), 0);
    EXPECT_EQ(LastBoxText(), "No ACR converter found for \"" + (m_folder / "foreign.rep") + "\".");

    FixedConverter fake;
    // The port holds a plain pointer to a local object. It is reset to null right after the read,
    // and the read is checked with EXPECT so that a failure still reaches that reset.
    SetApertureListConverter(&fake);
    int count = 0;
    EXPECT_EQ(ReadApertureListInto(m_list, m_folder / "foreign.rep", kApListFindConverter, 0, &count), 1);
    SetApertureListConverter(nullptr);
    // The number 3 from FindConverter must travel unchanged into ConvertApertureList and then
    // CountUse, with one Shutdown for the whole read.
    EXPECT_EQ(fake.usedConverter, 3);
    EXPECT_EQ(fake.counted, 3);
    EXPECT_EQ(fake.shutdowns, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m_list.GetShape(15), ApShapeSquare);
    EXPECT_EQ(m_list.GetWidth(15), 100000);
}

}  // namespace
