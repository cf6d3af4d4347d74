// The footprint library as text: what the writer puts in the section and the library file, what
// the reader makes of it, and how a section that does not read leaves the library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "assembly/footprints/DeviceColor.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/StencilText.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A footprint record of one pin, with what goes before its pin and after it.
std::string OnePinFootPrint(const std::string& keys, const std::string& pinKeys = "", const std::string& after = "")
{
    // The record has Id 7 and Name R1, and closes its pin and itself but not the section, so
    // callers append the section's own "$End". Text in keys must be indented by two tabs and
    // pinKeys by three, each ending in a newline. The pin keys start on the record's sixth line,
    // after $FootPrint, Id, Name, $Pin and Location, which the test of line bounds relies on.
    return "\t$FootPrint\n\t\tId\t7\n\t\tName\t\"R1\"\n" + keys + "\t\t$Pin\t\"1\"\n\t\t\tLocation\t0 0\n" + pinKeys +
        "\t\t$End\n" + after + "\t$End\n";
}

// Each test gets a fresh fixture with an empty library, its own aperture list, a clock that stands
// still and a small colour table. The reader and writer reach the last three through program-wide
// settings, so SetUp points those at the fixture's members and TearDown takes them back.
class FootPrintFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clean session comes first, and the clock, colour table and aperture list are then
        // set on top of it.
        pxtest::StartCleanSession(m_folder);
        SetClock(&m_clock);
        SetColorTable(&ProgramColorTablePort());
        // Pads read from a section become D-codes of this list, so tests can look up in
        // m_apertures what a pin's aperture number refers to.
        SetDesignApertureList(&m_apertures);
        // Two mid-tone colours, 5 in palette slot 1 and 6 in slot 2; every other slot black.
        CColorTable& colours = ProgramColors();
        // Both the defined mark and a colour that shows are set, because the tests of device
        // colours expect 5 and 6 to count as usable.
        colours.entries[5].defined = colours.entries[6].defined = true;
        colours.entries[5].rgb = MakeRGB(0, 128, 0);
        colours.entries[6].rgb = MakeRGB(128, 0, 0);
        // The loop clears the whole palette first, so that only the two slots filled after it can
        // offer a colour.
        for (int& slot : colours.palette)
            slot = 0;
        colours.palette[1] = 5;
        colours.palette[2] = 6;
    }
    void TearDown() override
    {
        // The settings hold pointers to members of this fixture or to program tables, so they are
        // cleared before the members are destroyed. They go in the reverse of the order in which
        // SetUp made them.
        SetDesignApertureList(nullptr);
        SetColorTable(nullptr);
        SetClock(nullptr);
        ResetSession();
    }

    // The section body (its first line dropped when it is "$FootPrintLibrary").
    tagFPREADRESULT Read(CFootPrintLibrary& library, const std::string& text)
    {
        CApTextFile file(text.rfind("$FootPrintLibrary\n", 0) == 0 ? text.substr(18) : text);
        return ReadFootPrintLibrarySection(library, file);
    }
    tagFPREADRESULT Read(const std::string& text) { return Read(m_library, text); }
    // The false leaves off the three lines of the library file's header, so the text starts at
    // "$FootPrintLibrary" and can go straight back into Read.
    std::string Write(CFootPrintLibrary& library)
    {
        std::string out;
        WriteFootPrintLibrary(library, out, false);
        return out;
    }
    std::string Write() { return Write(m_library); }
    // Written, read into a new library, and that one written.
    std::string WrittenAgain(CFootPrintLibrary& library)
    {
        // A second library takes the text, so anything the first one holds but the writer drops
        // cannot leak into the second writing. EXPECT is used because ASSERT cannot return from a
        // function with a value; on a failed read the comparison by the caller fails as well.
        CFootPrintLibrary again;
        const tagFPREADRESULT r = Read(again, Write(library));
        EXPECT_TRUE(r.ok) << r.line << ": " << r.why;
        return Write(again);
    }
    CFootPrint& Only()
    {
        // The check reports a wrong count but does not stop the test, so callers first ASSERT that
        // their read succeeded.
        EXPECT_EQ(m_library.footprints.size(), 1u);
        return *m_library.footprints.front();
    }
    // A pad aperture among the hidden D-codes.
    int Pad(int shape, int width, int height)
    {
        return m_apertures.FindOrAddHiddenShape(shape, width, height, 0, 0, true, false);
    }
    // A match on any part of an entry is enough, so tests quote only the words they depend on. The
    // whole log is searched, including entries from earlier reads in the same test.
    bool Logged(const std::string& part) const
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Members are destroyed from the last to the first, so the library goes before the aperture
    // list its pins' D-codes refer to, and the folder goes last.
    pxtest::TempFolder m_folder{"fpfile"};
    // A clock that does not move lets the header's Created line be compared as exact text.
    CFixedClock m_clock{CFixedClock::MakeTime(2026, 12, 17, 10, 0, 0)};
    CApertureList m_apertures;
    CFootPrintLibrary m_library;
};

TEST_F(FootPrintFileTest, ALibraryFileOpensWithItsThreeHeaderLines)
{
    std::string out;
    WriteFootPrintLibrary(m_library, out, true);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with these lines.
    EXPECT_EQ(out.rfind("Footprint Library:\tPradelix(tm) 16.9\nVersion\t16.9\nCreated\tThu Dec 17 10:00:00 2026\n\n"
                        "$FootPrintLibrary\n",
                        0),
              0u)
        << out;
    // The file has no trailer of its own: its last line is the "$End" that closes the section.
    EXPECT_EQ(out.substr(out.size() - 5), "$End\n");
    std::string section;
    WriteFootPrintLibrary(m_library, section, false);
    EXPECT_EQ(section.rfind("$FootPrintLibrary\n", 0), 0u);
}

// A footprint as the CAD imports write it: pads in both aperture forms, an arc corner, a marking
// and a device with its own paste shape.
TEST_F(FootPrintFileTest, AFootPrintWithItsPinsDrawingsAndDevice)
{
    // Lengths and positions are hexadecimal, with negative ones as 32-bit two's complement: 9ec is
    // 2540, c350 is 50000 and ffff3cb0 is -50000. The angle in Transform is decimal, so 90000
    // there stays 90000.
    const std::string text =
        "\t$FootPrint\n\t\tId\t1\n\t\tName\t\"R0603\"\n\t\tSMD\tY\n\t\tTolerance\t9ec\n\t\tCentroid\t0 0\n"
        "\t\tInsertLoc\t0 0\n\t\tRefDesLoc\t0 0\n\t\tOffsetOutline\t0\n\t\tOutline 5\n\t\t\tffff3cb0 ffff9e58\n"
        "\t\t\tc350 ffff9e58\n\t\t\tc350 61a8\n\t\t\tffff3cb0 61a8\n\t\t\tffff3cb0 ffff9e58\n"
        "\t\t$Pin\t\"1\"\n\t\t\tLocation\tffff63c0 0\n\t\t\tTransform\t0 0 90000 1\n\t\t\tDrillSize\t0\n"
        "\t\t\tAperture\tRound\t9c40 9c40\tSMT\t0\t9c40\n\t\t\tMountType\tSURFACE\n\t\t$End\n"
        "\t\t$Pin\t\"2\"\n\t\t\tLocation\t9c40 0\n\t\t\tDrillSize\t0\n"
        "\t\t\tAperture\tApFormat1\tRectangle\t9c40\tc350\tSMT\t0\tN\tScratch\t9c40 c350 1 0 0\n\t\t$End\n"
        "\t\t$AssemblyDrawing\n\t\t\tOutline 3\n\t\t\t\t0 0\n\t\t\t\t10 0 Y Y\n\t\t\t\t10 10\n"
        "\t\t\t$Marking\n\t\t\t\tUsage\t\"PIN_ONE\"\n\t\t\t\tLocation\t0 0\n\t\t\t\tTransform\t0 0 0 0\n"
        "\t\t\t\tOutline 2\n\t\t\t\t\t0 0\n\t\t\t\t\t5 5\n\t\t\t$End\n\t\t$End\n\t\t$SilkScreen\n\t\t$End\n"
        "\t\t$Device\n\t\t\tId\t7\n\t\t\tName\t\"R0603_Device\"\n\t\t\tColor\t6\n\t\t\tPasteShapes\t2\t1\n"
        "\t\t\t\tShape\t0, \"S\", \"A\"\n\t\t$End\n\t$End\n$End\n";
    const tagFPREADRESULT r = Read(text);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.why;
    const CFootPrint& fp = Only();
    EXPECT_EQ(fp.number, 1);
    EXPECT_EQ(fp.name, "R0603");
    EXPECT_EQ(fp.tolerance, 2540);
    // The rectangle has four corners and the fifth repeats the first to close it; the count in the
    // text includes that closing point.
    ASSERT_EQ(fp.outline.GetCount(), 5);
    EXPECT_EQ(fp.outline.GetCrn(0).Loc(), TPt<int>(-50000, -25000));
    EXPECT_EQ(fp.outline.GetCrn(2).Loc(), TPt<int>(50000, 25000));
    ASSERT_EQ(fp.pins.size(), 2u);
    EXPECT_EQ(fp.pins[0].GetName(), "1");
    EXPECT_EQ(fp.pins[0].location, TPt<int>(-40000, 0));
    EXPECT_EQ(fp.pins[0].transform.GetAngle(), 90000);
    // The last number of the Transform line is the mirror flag, here 1.
    EXPECT_TRUE(fp.pins[0].transform.IsMirrored());
    EXPECT_EQ(fp.pins[0].mountType, PIN_MOUNT_SURFACE);
    // The second pin has no MountType line, and its aperture's SMT word does not fill the mount
    // type in.
    EXPECT_EQ(fp.pins[1].mountType, PIN_MOUNT_UNKNOWN);
    for (const CPin& pin : fp.pins) {
        // Pads from a library must not take visible D-codes of the design, so both the pad as
        // written and the pad as placed have to lie in the hidden range.
        EXPECT_GE(pin.aperture, kFirstHiddenDCode);
        EXPECT_GE(pin.placedAperture, kFirstHiddenDCode);
    }
    EXPECT_EQ(fp.pins[0].placedAperture, fp.pins[0].aperture) << "a round pad turned and mirrored is itself";
    // This pin has no Transform, so nothing is turned and both numbers are the same.
    EXPECT_EQ(fp.pins[1].placedAperture, fp.pins[1].aperture);
    // The largest size is the rectangle's height, c350 or 50000. The smallest is 40000, which is
    // both the round pad's diameter and the rectangle's width.
    EXPECT_EQ(fp.largestApertureSize, 50000);
    EXPECT_EQ(fp.smallestApertureSize, 40000);
    ASSERT_EQ(fp.assembly.outlines.size(), 1u);
    EXPECT_EQ(fp.assembly.outlines[0]->GetCount(), 3);
    // The two Y marks after the point "10 0" make this corner an arc and a clockwise one; corners
    // without marks are plain.
    EXPECT_TRUE(fp.assembly.outlines[0]->GetCrn(1).IsArc());
    EXPECT_TRUE(fp.assembly.outlines[0]->GetCrn(1).IsCW());
    ASSERT_EQ(fp.assembly.markings.size(), 1u);
    EXPECT_EQ(fp.assembly.markings[0].usage, PMU_PIN_ONE);
    // The $SilkScreen record is present but empty, so it must read without adding a marking, and
    // the one of the assembly drawing must not show up here.
    EXPECT_TRUE(fp.silkscreen.markings.empty());
    ASSERT_EQ(fp.devices.size(), 1u);
    EXPECT_EQ(fp.devices[0]->number, 7);
    EXPECT_EQ(fp.devices[0]->colour, 6);
    EXPECT_EQ(fp.devices[0]->pasteShapes.GetShape(0, StringId("S")), StringId("A"));
    // The device's table points to the table of its own footprint, which is where it looks for a
    // pin it has no shape for. A wrong pointer here would give the device another footprint's
    // shapes or none.
    EXPECT_EQ(fp.devices[0]->pasteShapes.parent, &fp.pasteShapes);
    EXPECT_EQ(m_library.FindFootPrintById(1), &fp);
    EXPECT_EQ(m_library.FindFootPrintById(2), nullptr);
    EXPECT_FALSE(fp.singleColumn) << "two pins";
    EXPECT_EQ(fp.refDesLocation, TPt<int>(0, 0)) << "the pins' middle";
}

// Three pins share one rectangular pad text: the first lies as written, the other two are turned
// by a quarter. The turned pad needs a D-code of its own, and the two turned pins must share it
// instead of adding one each.
TEST_F(FootPrintFileTest, ATurnedRectangularPadIsPlacedAsAPadOfItsOwn)
{
    const std::string pad = "\t\t\tAperture\tApFormat1\tRectangle\t9c40\tc350\tSMT\t0\tN\tScratch\t9c40 c350 1 0 0\n";
    ASSERT_TRUE(Read("\t$FootPrint\n\t\t$Pin\t\"1\"\n\t\t\tLocation\t0 0\n" + pad +
                     "\t\t$End\n\t\t$Pin\t\"2\"\n\t\t\tLocation\t0 0\n\t\t\tTransform\t0 0 90000 0\n" + pad +
                     "\t\t$End\n\t\t$Pin\t\"3\"\n\t\t\tLocation\t0 0\n\t\t\tTransform\t0 0 90000 0\n" + pad +
                     "\t\t$End\n\t$End\n$End\n")
                    .ok);
    const auto& pins = Only().pins;
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].aperture, pins[1].aperture) << "one pad text, one D-code";
    EXPECT_EQ(pins[0].placedAperture, pins[0].aperture);
    // A rectangle of 40000 by 50000 turned by 90000 is not the same shape, unlike the round pad,
    // so the placed number has to differ from the one written.
    EXPECT_NE(pins[1].placedAperture, pins[1].aperture);
    EXPECT_EQ(pins[2].placedAperture, pins[1].placedAperture);
    const CAperture* placed = m_apertures.GetAt(pins[1].placedAperture);
    ASSERT_NE(placed, nullptr);
    // Turned by a quarter, the 40,000 x 50,000 rectangle lies 50,000 wide.
    EXPECT_EQ(const_cast<CAperture*>(placed)->GetOutlineExtents().Width(), 50000);
}

// The text has no Tolerance and no RefDesLoc, so the default tolerance of 2540 and the computed
// label position apply. With pins at heights 0, 100000 and 200000 and 12700 added at both ends,
// the height is 225400; a quarter of it is 56350, so the label lies at 156350. Its x is 1270 for
// both spreads, as 2541 / 2 rounds down.
TEST_F(FootPrintFileTest, ThreePinsInAColumnWithinTheToleranceAreOneColumn)
{
    // 2540 is exactly the tolerance and still counts as one column; 2541 is one past it and does
    // not.
    for (const int spread : {2540, 2541}) {
        SCOPED_TRACE(spread);
        // The library is shared by both rounds, and Only() expects a single footprint, so the
        // earlier one has to go first.
        m_library.Clear();
        std::string text = "\t$FootPrint\n";
        for (const TPt<int>& at : {TPt<int>(0, 0), TPt<int>(spread, 100000), TPt<int>(0, 200000)})
            text += "\t\t$Pin\t\"P\"\n\t\t\tLocation\t" + PointToHexText(at) + "\n\t\t$End\n";
        ASSERT_TRUE(Read(text + "\t$End\n$End\n").ok);
        EXPECT_EQ(Only().singleColumn, spread == 2540 ? 1 : 0);
        // The middle of the pins, where the middle pin's pad (12,700 each side without an aperture)
        // lies: pushed up by a quarter of the height.
        EXPECT_EQ(Only().refDesLocation, TPt<int>(spread / 2, 100000 + (200000 + 2 * 12700) / 4));
    }
}

TEST_F(FootPrintFileTest, NegativeValuesAreWrittenAsTheirTwosComplement)
{
    CFootPrint* fp = m_library.NewFootPrint();
    // -5000 is ffffec78 in 32 bits: 10000 less ec78 is 1388 in hexadecimal, which is 5000.
    fp->centroid = TPt<int>(-5000, 0);
    fp->tolerance = 1;
    const std::string out = Write();
    EXPECT_NE(out.find("\t\tCentroid\tffffec78 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\t\tTolerance\t1\n"), std::string::npos) << out;
    // Emptying the library before reading its own text back makes sure the value checked comes
    // from the text.
    m_library.Clear();
    ASSERT_TRUE(Read(out).ok);
    EXPECT_EQ(Only().centroid, TPt<int>(-5000, 0));
}

TEST_F(FootPrintFileTest, OnlyATurnedOrMirroredPinWritesItsTransformAndReadsBackMirrored)
{
    CFootPrint* fp = m_library.NewFootPrint();
    std::vector<CPin> pins(2);
    pins[0].name = StringId("1");
    pins[1].name = StringId("2");
    pins[1].location = TPt<int>(10000, 0);
    // Only the second pin gets a turn and a mirror; the first keeps its default transform, for
    // which no line may be written.
    pins[1].transform.SetAngle(90000);
    pins[1].transform.SetMirrorX(true);
    fp->SetPins(pins);
    const std::string out = Write();
    size_t count = 0;
    // The search goes on one character after each hit, so every Transform in the text is counted,
    // not just the first.
    for (size_t at = out.find("Transform"); at != std::string::npos; at = out.find("Transform", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << out;
    EXPECT_NE(out.find("\t\t\tTransform\t0 0 90000 1\n"), std::string::npos) << out;
    CFootPrintLibrary back;
    ASSERT_TRUE(Read(back, out).ok);
    ASSERT_EQ(back.footprints.size(), 1u);
    const CFootPrint& read = *back.footprints.front();
    ASSERT_EQ(read.pins.size(), 2u);
    // A pin without a Transform line has to come back unmirrored; the transform of its neighbour
    // must not carry over.
    EXPECT_FALSE(read.pins[0].transform.IsMirrored());
    EXPECT_TRUE(read.pins[1].transform.IsMirrored());
    EXPECT_EQ(read.pins[1].transform.GetAngle(), 90000);
}

// Three reads check the default, a single value and a pair of values. The library is emptied
// between them so that Only() finds the footprint just read.
TEST_F(FootPrintFileTest, RecordValuesReadAsTheirKeysSay)
{
    ASSERT_TRUE(Read("$FootPrintLibrary\n" + OnePinFootPrint("") + "$End\n").ok);
    EXPECT_EQ(Only().tolerance, 2540) << "no Tolerance";
    EXPECT_EQ(Only().number, 7);
    EXPECT_EQ(Only().name, "R1");

    m_library.Clear();
    // The tolerance is hexadecimal, so "a" is 10, and the "x" after it on the line is ignored.
    // Created is decimal: 1000 stays 1000 and is not taken as 4096.
    ASSERT_TRUE(Read(OnePinFootPrint("\t\tCreated\t1000\n\t\tTolerance\ta  x\n") + "$End\n").ok);
    EXPECT_EQ(Only().createdTime, 1000);
    EXPECT_EQ(Only().modifiedTime, 1000) << "a single time is both";
    EXPECT_EQ(Only().tolerance, 10);

    m_library.Clear();
    // Times may be negative, and a second number on the Created line is the modified time.
    // PinLocation gives the pin's side, not its position, which has its own Location key.
    ASSERT_TRUE(Read(OnePinFootPrint("\t\tCreated\t-5 6\n\t\tSMD\tY\n",
                                     "\t\t\tMountType\tSMT\n\t\t\tTitle\t\"GND\"\n\t\t\tPinLocation\t2\n") +
                     "$End\n")
                    .ok);
    EXPECT_EQ(Only().createdTime, -5);
    EXPECT_EQ(Only().modifiedTime, 6);
    // SMT is accepted as another word for the SURFACE used in the larger test above.
    EXPECT_EQ(Only().pins[0].mountType, PIN_MOUNT_SURFACE);
    EXPECT_EQ(Only().pins[0].side, 2);
    EXPECT_STREQ(StringPtr(Only().pins[0].title), "GND");
}

TEST_F(FootPrintFileTest, MarkingUsagesReadByTheirExactWords)
{
    // The numbers are spelled out instead of the PMU names, so a change in the order of those
    // names shows up here. The last two rows give an unknown word and a word in lower case; both
    // read as 0 and do not fail the section.
    struct Case {
        const char* word;
        int usage;
    } cases[] = {{"NONE", 0},    {"REFDES", 1},           {"PARTNAME", 2},
                 {"TARGET", 3},  {"POLARITY_MARKING", 4}, {"ATTRIBUTE_GRAPHICS", 5},
                 {"PIN_ONE", 6}, {"pin_one", 0},          {"OTHER", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        m_library.Clear();
        // The marking has an outline of no corners, so only the usage word differs between the
        // rounds.
        const std::string drawing = std::string("\t\t$SilkScreen\n\t\t\t$Marking\n\t\t\t\tUsage\t\"") + c.word +
            "\"\n\t\t\t\tLocation\t0 0\n\t\t\t\tTransform\t0 0 0 0\n\t\t\t\tOutline\t0\n\t\t\t$End\n\t\t$End\n";
        ASSERT_TRUE(Read(OnePinFootPrint("", "", drawing) + "$End\n").ok);
        ASSERT_EQ(Only().silkscreen.markings.size(), 1u);
        EXPECT_EQ(Only().silkscreen.markings[0].usage, c.usage);
        EXPECT_TRUE(Only().assembly.markings.empty());
    }
}

// One marking goes to each drawing, with different usages, so a writer or reader that swapped the
// two drawings would be noticed. One marking has an outline and no aperture, the other an aperture
// and no outline.
TEST_F(FootPrintFileTest, TheSilkscreenRecordHoldsTheSilkscreensMarkings)
{
    CFootPrint* fp = m_library.NewFootPrint();
    CPackageMarking pinOne;
    pinOne.usage = PMU_PIN_ONE;
    pinOne.outline = std::make_unique<CPolygon>();
    fp->silkscreen.markings.push_back(std::move(pinOne));
    CPackageMarking refdes;
    refdes.usage = PMU_REFDES;
    refdes.aperture = Pad(ApShapeRound, 100, 100);
    fp->assembly.markings.push_back(std::move(refdes));
    const std::string out = Write();
    // The silkscreen record follows the assembly drawing in the text, so searching from here to
    // the end must find PIN_ONE and must not find REFDES.
    const size_t silk = out.find("$SilkScreen");
    ASSERT_NE(silk, std::string::npos);
    EXPECT_NE(out.find("\"PIN_ONE\"", silk), std::string::npos);
    EXPECT_EQ(out.find("\"REFDES\"", silk), std::string::npos);
    CFootPrintLibrary back;
    ASSERT_TRUE(Read(back, out).ok);
    ASSERT_EQ(back.footprints[0]->silkscreen.markings.size(), 1u);
    EXPECT_EQ(back.footprints[0]->silkscreen.markings[0].usage, 6);
    ASSERT_EQ(back.footprints[0]->assembly.markings.size(), 1u);
    EXPECT_EQ(back.footprints[0]->assembly.markings[0].usage, 1);
    // The marking's aperture is written as a shape and found again on reading, so it is checked by
    // its range and not by a fixed number.
    EXPECT_GE(back.footprints[0]->assembly.markings[0].aperture, kFirstHiddenDCode);
}

// Records that fail the section, and their neighbours that do not.
TEST_F(FootPrintFileTest, RecordsThatDoNotReadFailTheSection)
{
    // A Shape line gives the pin's index from 0, the shape set and the shape. Pin 0 is the only
    // index that a table of one pin allows.
    const std::string shape = "\t\t\tShape\t0, \"Set\", \"Round\"\n";
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // Many failing texts stand beside one that differs in a single point and reads, which shows
    // what the failure is due to. An unknown key fails in a footprint or a device but is skipped
    // in a pin. PasteShapes gives the number of pins and then of shapes, and comes before the $Pin
    // record here, so index 1 is refused by the table's own size of 1.
    const std::vector<Case> cases = {
        {"three paste shapes announced, two given",
         OnePinFootPrint("\t\tPasteShapes\t1\t3\n" + shape + shape) + "$End\n", false},
        {"three paste shapes announced, three given",
         OnePinFootPrint("\t\tPasteShapes\t1\t3\n" + shape + shape + shape) + "$End\n", true},
        {"a paste shape of a pin outside the table",
         OnePinFootPrint("\t\tPasteShapes\t1\t1\n\t\t\tShape\t1, \"Set\", \"Round\"\n") + "$End\n", false},
        {"a paste shape of a negative pin",
         OnePinFootPrint("\t\tPasteShapes\t1\t1\n\t\t\tShape\t-1, \"Set\", \"Round\"\n") + "$End\n", false},
        {"an unknown footprint key", OnePinFootPrint("\t\tMystery\t1\n") + "$End\n", false},
        {"the same key inside a pin", OnePinFootPrint("", "\t\t\tMystery\t1\n") + "$End\n", true},
        {"an unknown device key",
         OnePinFootPrint("", "", "\t\t$Device\n\t\t\tId\t3\n\t\t\tMystery\t1\n\t\t$End\n") + "$End\n", false},
        {"an empty string property", OnePinFootPrint("\t\t$Properties\n\t\t\tP S \"Name\" \"\"\n\t\t$End\n") + "$End\n",
         false},
        {"a string property", OnePinFootPrint("\t\t$Properties\n\t\t\tP S \"Name\" \"v\"\n\t\t$End\n") + "$End\n",
         true},
        {"a property without a name", OnePinFootPrint("\t\t$Properties\n\t\t\tP I \"\" 1\n\t\t$End\n") + "$End\n",
         false},
        {"a property of unknown type", OnePinFootPrint("\t\t$Properties\n\t\t\tP X \"N\" 1\n\t\t$End\n") + "$End\n",
         false},
        {"a property line not opened by P",
         OnePinFootPrint("\t\t$Properties\n\t\t\tQ I \"N\" 1\n\t\t$End\n") + "$End\n", false},
        {"a pin location that does not read", OnePinFootPrint("", "\t\t\tLocation\tzz 0\n") + "$End\n", false},
        {"a pin aperture that does not read", OnePinFootPrint("", "\t\t\tAperture\tNoSuchShape\t1\t1\n") + "$End\n",
         false},
        {"a footprint number that is negative", "\t$FootPrint\n\t\tId\t-1\n\t$End\n$End\n", false},
        {"a stray word between records", OnePinFootPrint("") + "Stray\n$End\n", false},
        {"the end of the text inside the section", OnePinFootPrint(""), false},
        {"the end of the text inside a footprint", "\t$FootPrint\n\t\tId\t1\n", false},
        {"a step record without its numbers",
         OnePinFootPrint("\t\t$StepDataList\n\t\t\t$StepData \"S\" 1 2\n\t\t\t$End\n\t\t$End\n") + "$End\n", false},
        {"a step polygon without its outline",
         OnePinFootPrint("\t\t$StepDataList\n\t\t\t$StepData \"S\" 1 2 3 4 5 6\n\t\t\t\t$Polygon\n\t\t\t\t$End\n"
                         "\t\t\t$End\n\t\t$End\n") +
             "$End\n",
         false},
        {"a corner without its point", OnePinFootPrint("\t\tOutline\t1\n\t\t\tzz\n") + "$End\n", false},
        {"an empty section", "$End\n", true},
        {"CR LF lines", "\t$FootPrint\r\n\t\tId\t4\r\n\t$End\r\n$End\r\n", true},
        {"an outline shorter than its count", "\t$FootPrint\n\t\tId\t4\n\t\tOutline 3\n\t\t\t0 0\n\t$End\n$End\n",
         false},
        {"a record of no meaning inside a footprint",
         "\t$FootPrint\n\t\t$Other\n\t\t\t$Inner\n\t\t\t$End\n\t\t$End\n\t$End\n$End\n", false},
        {"a definition of a size alone", "$CustomApertureData\nQ1 64 64\n1\n14 1 64 0 0 0\n$End\n$End\n", true},
        {"a definition without its height", "$CustomApertureData\nQ2 64\n1\n14 1 64 0 0 0\n$End\n$End\n", false},
        {"a definition of unreadable flags", "$CustomApertureData\nQ3 64 64 1 zz\n1\n14 1 64 0 0 0\n$End\n$End\n",
         false},
        {"another section inside the definitions", "$CustomApertureData\n$Other\n$End\n$End\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reads into an empty library of its own, so an earlier case cannot affect the
        // count checked after a failure.
        CFootPrintLibrary library;
        const tagFPREADRESULT r = Read(library, c.text);
        EXPECT_EQ(r.ok, c.ok) << r.why;
        // A reason is given exactly when the read fails, so callers may show it without looking at
        // more than ok.
        EXPECT_EQ(r.why.empty(), c.ok) << r.why;
        if (!c.ok) {
            // The text may hold a good footprint before the bad line, and that one must not be
            // left behind either.
            EXPECT_TRUE(library.footprints.empty()) << "a failed section leaves the library as it was";
        }
    }
}

// A word of 255 characters reads, one of 256 fails; a value read to the end of its line fails
// at 255; a line of 1024 characters is refused and said.
TEST_F(FootPrintFileTest, WordsValuesAndLinesAreBoundedOnBothSides)
{
    struct Case {
        const char* what;
        std::string text;
        bool ok;
    };
    // Quotes count towards the length of a text: 252 characters and two quotes make 254 and read,
    // 253 and two make 255 and fail. A bare text of 253 fails too, because it is written back with
    // quotes. The key and tabs before the long value take 14 characters, so 1009 more make a line
    // of 1023; the blank put at position 100 replaces one character and leaves the length alone.
    const std::vector<Case> cases = {
        {"a key word of 255", OnePinFootPrint("", "\t\t\t" + std::string(255, 'k') + "\n") + "$End\n", true},
        {"a key word of 256", OnePinFootPrint("", "\t\t\t" + std::string(256, 'k') + "\n") + "$End\n", false},
        // Texts are measured as the writer writes them back, quotes and escapes included.
        {"a text of 254 written", OnePinFootPrint("\t\tComment\t\"" + std::string(252, 'c') + "\"\n") + "$End\n", true},
        {"a text of 255 written", OnePinFootPrint("\t\tComment\t\"" + std::string(253, 'c') + "\"\n") + "$End\n",
         false},
        {"a bare text of 253, 255 written", OnePinFootPrint("\t\tComment\t" + std::string(253, 'c') + "\n") + "$End\n",
         false},
        {"a text of 252 whose escapes make it longer",
         OnePinFootPrint("\t\tComment\t\"" + std::string(200, 'c') + std::string(52, '\x03') + "\"\n") + "$End\n",
         false},
        {"a property line that would be written too long",
         OnePinFootPrint("\t\t$Properties\n\t\t\tP S \"N\" \"" + std::string(300, '\x03') + "\"\n\t\t$End\n") +
             "$End\n",
         false},
        {"a line of 1023",
         OnePinFootPrint("", "\t\t\tUnknownKey\t" + std::string(1023 - 14, 'x').replace(100, 1, " ") + "\n") + "$End\n",
         true},
        {"a line of 1024",
         OnePinFootPrint("", "\t\t\tUnknownKey\t" + std::string(1024 - 14, 'x').replace(100, 1, " ") + "\n") + "$End\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFootPrintLibrary library;
        const tagFPREADRESULT r = Read(library, c.text);
        EXPECT_EQ(r.ok, c.ok) << r.why;
    }
    CFootPrintLibrary library;
    // This takes the last row of the table, so the line of 1024 characters has to stay last there.
    const tagFPREADRESULT r = Read(library, cases.back().text);
    EXPECT_NE(r.why.find("1023"), std::string::npos) << r.why;
    EXPECT_EQ(r.line, 6) << "the line of the pin's key";
}

// Counts read from the text are bounded before anything is made of them.
TEST_F(FootPrintFileTest, HostileCountsFailWithoutTakingMemory)
{
    // The first count would size a table for two billion pins. 4294967296 is two to the 32nd, so a
    // decimal reader that kept only 32 bits would see 0 and accept an empty outline. The other
    // rows are negative, or promise a million corners and give one.
    for (const std::string& keys :
         {std::string("\t\tPasteShapes\t2000000000\t0\n"), std::string("\t\tPasteShapes\t1\t-1\n"),
          std::string("\t\tOutline\t4294967296\n"), std::string("\t\tOutline\t1000000\n\t\t\t0 0\n"),
          std::string("\t\tOutline\t-3\n")}) {
        SCOPED_TRACE(keys);
        CFootPrintLibrary library;
        EXPECT_FALSE(Read(library, OnePinFootPrint(keys) + "$End\n").ok);
    }
}

// A count may reach what a section of its size can hold, one item to two bytes, and no further.
TEST_F(FootPrintFileTest, CountsAreBoundedByTheSectionsSize)
{
    // 516 is half of the 1000 bytes and 16 more. A size of 0 gives the fixed bound instead of one
    // close to nothing.
    EXPECT_EQ(FootPrintCountBound(1000), 516u);
    EXPECT_EQ(FootPrintCountBound(0), kFootPrintCountBound);
    // 516 is the last count allowed for a size of 1000, and 517 the first one refused.
    for (const long long pins : {516LL, 517LL}) {
        SCOPED_TRACE(pins);
        CFootPrintLibrary library;
        CApTextFile file(OnePinFootPrint("\t\tPasteShapes\t" + std::to_string(pins) + "\t0\n") + "$End\n");
        // The size is passed in and need not be the length of the text, so the bound can be tested
        // with a short text.
        const tagFPREADRESULT r = ReadFootPrintLibrarySection(library, file, 1000);
        EXPECT_EQ(r.ok, pins == 516) << r.why;
    }
    // A count within the bound is still checked against the footprint itself. It has one pin, so
    // the table for 516 is dropped with a log entry while the read succeeds.
    EXPECT_TRUE(Logged("the paste shapes of the footprint name 516 pins where it has 1; they were dropped"));
}

TEST_F(FootPrintFileTest, AFixedGapNamingAMissingPinIsDroppedAndSaid)
{
    // Of the three lines, the first names pin 0 twice and is kept, the second names pin 5 of a
    // footprint with one pin, and the third has no numbers. Bad gaps are left out one by one and
    // do not fail the section.
    ASSERT_TRUE(Read(OnePinFootPrint("", "",
                                     "\t\t$FixedGaps\n\t\t\t\"Set A\" 64 0 0\n\t\t\t\"Set A\" 64 0 5\n"
                                     "\t\t\tnot numbers\n\t\t$End\n") +
                     "$End\n")
                    .ok);
    ASSERT_EQ(Only().fixedGaps.size(), 1u);
    EXPECT_STREQ(StringPtr(Only().fixedGaps[0].shapeSet), "Set A");
    // The gap is hexadecimal, so 64 is 100.
    EXPECT_EQ(Only().fixedGaps[0].gap, 100);
    EXPECT_TRUE(Logged("2 fixed paste gaps")) << "one unreadable, one past the pins";
}

TEST_F(FootPrintFileTest, ADeviceColourThatShowsIsKeptAndOneThatDoesNotTakesAPaletteColour)
{
    const int usable = 6;
    // Were 6 also the colour chosen for seed 6, a colour kept and a colour replaced could look the
    // same, so the test first makes sure that they differ.
    ASSERT_NE(DeviceColorFromSeed(usable), usable);
    for (const int colour : {0, usable}) {
        SCOPED_TRACE(colour);
        m_library.Clear();
        ASSERT_TRUE(
            Read(OnePinFootPrint("", "",
                                 "\t\t$Device\n\t\t\tId\t3\n\t\t\tColor\t" + std::to_string(colour) + "\n\t\t$End\n") +
                 "$End\n")
                .ok);
        ASSERT_EQ(Only().devices.size(), 1u);
        // The colour 0 does not show, so the device takes 5, the colour in palette slot 1. The
        // colour 6 is defined and shows, so it comes back unchanged.
        EXPECT_EQ(Only().devices[0]->colour, colour == 0 ? 5 : usable) << "slot 0 is black, slot 1 shows";
        EXPECT_EQ(Only().devices[0]->number, 3);
    }
    // A seed of 0 points at a slot that is black here, and must still lead to a colour that shows.
    EXPECT_TRUE(IsUsableDeviceColor(DeviceColorFromSeed(0)));
}

TEST_F(FootPrintFileTest, AFootPrintWithoutDevicesGetsOne)
{
    // The text has no $Device record, so the reader makes a device, named after the footprint and
    // coloured by the footprint's number 7. Its own number comes from the counter, so the test
    // asks only that it is positive.
    ASSERT_TRUE(Read(OnePinFootPrint("") + "$End\n").ok);
    ASSERT_EQ(Only().devices.size(), 1u);
    EXPECT_EQ(Only().devices[0]->name, "R1_Device");
    EXPECT_EQ(Only().devices[0]->colour, DeviceColorFromSeed(7));
    EXPECT_GT(Only().devices[0]->number, 0);
}

TEST_F(FootPrintFileTest, ReadingNumbersRaisesTheCounters)
{
    // New numbers go on from the highest one read, 40 to 41 and 90 to 91. Otherwise a new
    // footprint or device could take a number that a read one already has.
    ASSERT_TRUE(Read("\t$FootPrint\n\t\tId\t40\n\t\t$Device\n\t\t\tId\t90\n\t\t$End\n\t$End\n$End\n").ok);
    EXPECT_EQ(m_library.NewFootPrint()->number, 41);
    EXPECT_EQ(NextDeviceNumber(), 91);
}

TEST_F(FootPrintFileTest, AStepRecordOfASetWhoseNameHoldsBlanksReadsBackWhole)
{
    // After the quoted name come the flags, the thickness number and four lengths. The lengths are
    // hexadecimal, so a, b, c and d read as 10 to 13. The quotes keep the blanks of the name from
    // being taken for the start of the numbers.
    const std::string text =
        OnePinFootPrint("\t\t$StepDataList\n\t\t\t$StepData \"Fine Pitch Set\" 3 4 a b c d\n"
                        "\t\t\t\t$Polygon\n\t\t\t\t\tOutline\t3\n\t\t\t\t\t\t0 0 N\n\t\t\t\t\t\t64 0 N\n"
                        "\t\t\t\t\t\t64 64 N\n\t\t\t\t\t\tOutline\t3\n\t\t\t\t\t\t\t1 1 N\n"
                        "\t\t\t\t\t\t\t2 1 N\n\t\t\t\t\t\t\t2 2 N\n\t\t\t\t$End\n\t\t\t$End\n\t\t$End\n") +
        "$End\n";
    ASSERT_TRUE(Read(text).ok);
    ASSERT_EQ(Only().stepData.size(), 1u);
    const CStepData& s = *Only().stepData[0];
    EXPECT_STREQ(StringPtr(s.shapeSet), "Fine Pitch Set");
    EXPECT_EQ(s.flags, 3u);
    EXPECT_EQ(s.thicknessId, 4);
    EXPECT_EQ(s.pasteClearance, 10);
    EXPECT_EQ(s.electricalClearance, 11);
    EXPECT_EQ(s.outlineClearance, 12);
    EXPECT_EQ(s.cornerRadius, 13);
    ASSERT_EQ(s.polygons.size(), 1u);
    EXPECT_EQ(s.polygons[0]->GetOutline()->GetCount(), 3);
    // The second Outline, nested in the polygon's first, is read as a hole in it and not as a
    // second polygon.
    EXPECT_EQ(s.polygons[0]->GetVoidCount(), 1);
    EXPECT_EQ(WrittenAgain(m_library), Write());
}

// Definitions named as one of the design's: a visible one (or an unequal hidden one) keeps the
// design's, and the file's comes in under the first free numbered name, which its pins follow;
// an equal hidden one serves as it is.
TEST_F(FootPrintFileTest, CustomDefinitionsOfATakenNameComeInRenamed)
{
    // The file's definition is 100 wide, 64 in hexadecimal, and the design's is 200, or c8. The
    // size thus tells which of the two a pin ended up with, even though both came in as PAD1.
    const std::string small = "PAD1 64 64 1 0\n1\n14 1 64 0 0 0\n";
    const std::string large = "PAD1 c8 c8 1 0\n1\n14 1 c8 0 0 0\n";
    // The pin refers to its definition by name, so when the definition is renamed on reading, this
    // reference has to follow it.
    const std::string pin = "\t\t\tAperture\tApFormat1\tPAD1\t64\t64\tSMT\t0\tN\tTransparent\tPAD1\n";
    struct Case {
        const char* what;
        std::string design;  // the design's definitions
        bool hidden;  // the design's PAD1 is hidden
        const char* pinDefinition;  // the definition the pin's aperture uses
        int definitions;  // the design's count after the read
    };
    // A free name is kept. If PAD1 is taken, the first free number is used: PAD1_1, or PAD1_2 when
    // PAD1_1 is taken too. A hidden definition equal to the file's is shared, so the count stays
    // at 1 in the last row.
    const std::vector<Case> cases = {
        {"none of that name", "", false, "PAD1", 1},
        {"a visible one", large, false, "PAD1_1", 2},
        {"a visible one and PAD1_1", large + "PAD1_1 c8 c8 1 0\n1\n14 1 c8 0 0 0\n", false, "PAD1_2", 3},
        {"a hidden unequal one", large, true, "PAD1_1", 2},
        {"a hidden equal one", small, true, "PAD1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is new for each case and declared before the library, so it outlives the
        // library whose pins refer to its D-codes.
        CApertureList list;
        SetDesignApertureList(&list);
        if (!c.design.empty()) {
            CApTextFile design("$CustomApertureData\n" + c.design + "$End\n");
            ASSERT_GT(ReadCustomApertures(design, list), 0);
            // The flag is set after reading, so that the same design text can serve as a visible
            // and as a hidden definition.
            if (c.hidden)
                list.GetCustomApAt(list.FindCustomAp("PAD1"))->flags |= CCustomAp::FLAG_HIDDEN;
        }
        CFootPrintLibrary library;
        const tagFPREADRESULT r =
            Read(library, "$CustomApertureData\n" + small + "$End\n" + OnePinFootPrint("", pin) + "$End\n");
        ASSERT_TRUE(r.ok) << r.why;
        EXPECT_EQ(list.GetCustomApCount(), c.definitions);
        const int index = list.FindCustomAp(c.pinDefinition);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(list.GetCustomApAt(index)->IsHidden()) << "library definitions are hidden";
        const CPin& p = library.footprints[0]->pins[0];
        ASSERT_GE(p.aperture, kFirstHiddenDCode);
        // The pin must lead to the definition that came with the file; finding the design's PAD1
        // here would silently change the pad's size from 100 to 200.
        EXPECT_EQ(list.GetCustomAp(p.aperture), list.GetCustomApAt(index));
        // Written, the definition goes with the section as a visible one.
        const std::string out = Write(library);
        // The definition is written under its new name and with the file's size of 64. Its flags
        // are written as 0, so being hidden is not carried into the text.
        EXPECT_NE(out.find(std::string("$CustomApertureData\n") + c.pinDefinition + " 64 64 1 0\n"), std::string::npos)
            << out;
    }
    // The list of the last case is gone by now, so the setting is put back to the fixture's list.
    // If an ASSERT leaves the loop early, TearDown clears the setting.
    SetDesignApertureList(&m_apertures);
}

// Everything the section carries, written, read and written again, gives the same text.
TEST_F(FootPrintFileTest, WriteReadWriteGivesTheSameText)
{
    // Most values differ from their defaults and many hold quotes, blanks, backslashes or a line
    // break, because a key that is not written, or a text not escaped, would go unseen with plain
    // values.
    CFootPrint* fp = m_library.NewFootPrint();
    fp->name = "QFP \"4\"";
    fp->pinOneName = " 1";
    fp->pinOneOrientation = "Upper \"Left\"";
    fp->comment = "Line one\nline two";
    fp->height = 5000;
    fp->outlineOffset = -100;
    fp->refDesLocation = TPt<int>(1, 2);
    fp->insertionPoint = TPt<int>(-3, 4);
    fp->outline.AddCrn(TPt<int>(0, 0));
    // The two arc corners differ in their last flag, so that both directions of an arc go through
    // the text.
    fp->outline.AddCrn(TPt<int>(100, 0), true, true);
    fp->outline.AddCrn(TPt<int>(100, 100), true, false);
    fp->outline.AddCrn(TPt<int>(0, 100));
    fp->outline.Close(false);
    // The property list has to exist before properties are added to it. One property of each kind
    // follows: text, whole number, real number and yes or no.
    fp->EnsurePropertyList();
    fp->AddProp(std::make_unique<CUserProp>(StringId("Say \"hi\""), "C:\\parts\\it's"));
    fp->AddProp(std::make_unique<CUserProp>(StringId("Count"), static_cast<int32_t>(-7)));
    fp->AddProp(std::make_unique<CUserProp>(StringId("Ratio"), 0.1));
    fp->AddProp(std::make_unique<CUserProp>(CUserProp::MakeBoolean(StringId("Flag"), 1)));
    std::vector<CPin> pins(3);
    // The index also serves as mount type and side, so each pin has different values, and pin 0
    // has the zero ones. Only pin 1 is drilled and only pin 2 is rectangular.
    for (int i = 0; i < 3; ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(i * 1000, 0);
        pins[i].aperture = Pad(i == 2 ? ApShapeRectangle : ApShapeRound, 500, 300);
        pins[i].drillSize = i == 1 ? 200 : 0;
        pins[i].mountType = i;
        pins[i].side = i;
    }
    pins[1].pasteJustification = 3;
    pins[1].pasteOffset = TPt<int>(5, -5);
    pins[2].title = StringId("GND");
    pins[2].padStackRef = StringId("PS \"1\"");
    pins[2].transform = CTransform(TPt<int>(10, 20), 45000, true);
    // The pins are set before the paste shapes and the fixed gap, which name them by index: pins 0
    // and 2 in the table, pins 0 and 1 in the gap.
    fp->SetPins(pins);
    fp->pasteShapes.SetShape(0, StringId("Set A"), StringId("Home \"Plate\""));
    fp->pasteShapes.SetShape(2, StringId("Set A"), StringId("NoPaste"));
    auto step = std::make_unique<CStepData>(StringId("Set A"));
    step->polygons.push_back(std::make_unique<CDbPoly>(0, 0, 100, 100));
    fp->stepData.push_back(std::move(step));
    fp->SetFixedGap(StringId("Set A"), 300, 0, 1);
    CPackageMarking m;
    m.usage = PMU_POLARITY_MARKING;
    m.location = TPt<int>(7, 8);
    m.transform = CTransform(TPt<int>(1, 1), 90000);
    m.outline = std::make_unique<CPolygon>();
    m.outline->AddCrn(TPt<int>(0, 0));
    m.outline->AddCrn(TPt<int>(5, 5));
    // The marking is copied here and moved below, so the silkscreen gets the same marking with an
    // aperture added, and both forms are written.
    fp->assembly.markings.push_back(m);
    m.aperture = Pad(ApShapeRound, 50, 50);
    fp->silkscreen.markings.push_back(std::move(m));
    auto outline = std::make_unique<CPolygon>();
    outline->AddCrn(TPt<int>(0, 0));
    outline->AddCrn(TPt<int>(10, 0));
    outline->AddCrn(TPt<int>(10, 10));
    fp->silkscreen.outlines.push_back(std::move(outline));
    CDevice* d = fp->NewDevice("DEV \"A\"", "PN-1", "U", 5, "desc", "10k", "5%");
    d->category = StringId("Cat");
    d->deviceClass = StringId("Class 1");
    // The device's table is given the footprint's three pins but a shape for pin 1 only. For pin 0
    // it has none, so the footprint's shape must show through after reading.
    d->pasteShapes.Resize(3);
    d->pasteShapes.SetShape(1, StringId("Set A"), StringId("Round"));
    d->stepData.push_back(std::make_unique<CStepData>(StringId("Set B")));
    // A footprint is made before it has its name, so it has to be sorted again once the name is
    // set.
    m_library.Resort(fp);
    // R10 is made before R9, yet R9 must come first: names are ordered by the value of their
    // digits and not character by character.
    for (const char* name : {"R10", "R9"}) {
        CFootPrint* r = m_library.NewFootPrint();
        r->name = name;
        r->NewDevice(std::string(name) + "_Device");
        m_library.Resort(r);
    }

    const std::string first = Write();
    const std::string second = WrittenAgain(m_library);
    EXPECT_EQ(second, first);
    // Two equal texts would also result if the writer left something out both times, so a few
    // lines are looked for directly. They show escaped quotes, a kept leading blank, the line
    // break as \x0a, and a device table of three pins with only its own one shape.
    for (const char* part : {"\t\tName\t\"QFP \\\"4\\\"\"\n", "\t\tPinOne\t\" 1\"\n", "\t\t\tP S \"Say \\\"hi\\\"\" ",
                             "\t\tComment\t\"Line one\\x0aline two\"\n", "\t\t\tPasteShapes\t3\t1\n\t\t\t\tShape\t1, "})
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
    CFootPrintLibrary back;
    ASSERT_TRUE(Read(back, first).ok);
    ASSERT_EQ(back.footprints.size(), 3u);
    EXPECT_EQ(back.footprints[0]->name, "QFP \"4\"");
    EXPECT_EQ(back.footprints[1]->name, "R9");
    EXPECT_EQ(back.footprints[2]->name, "R10");
    const CFootPrint& q = *back.footprints[0];
    EXPECT_EQ(q.comment, "Line one\nline two");
    EXPECT_EQ(q.pinOneName, " 1");
    ASSERT_NE(q.GetPropertyList(), nullptr);
    EXPECT_STREQ(StringPtr(q.GetPropertyList()->GetAt(0)->GetString()), "C:\\parts\\it's");
    EXPECT_EQ(q.GetPropertyList()->GetAt(1)->GetInteger(), -7);
    // 0.1 has no exact binary form, so this shows that enough digits are written to get the same
    // number back.
    EXPECT_DOUBLE_EQ(q.GetPropertyList()->GetAt(2)->GetReal(), 0.1);
    EXPECT_TRUE(q.GetPropertyList()->GetAt(3)->GetBoolean());
    EXPECT_EQ(q.pins[2].transform.GetAngle(), 45000);
    EXPECT_EQ(q.pins[1].pasteOffset, TPt<int>(5, -5));
    EXPECT_EQ(q.pasteShapes.GetShape(0, StringId("Set A")), StringId("Home \"Plate\""));
    ASSERT_EQ(q.devices.size(), 1u);
    EXPECT_EQ(q.devices[0]->pasteShapes.GetShape(1, StringId("Set A")), StringId("Round"));
    // The lookup falls back to the footprint's table, yet that shape was not written as the
    // device's own, so a later change in the footprint still reaches the device.
    EXPECT_EQ(q.devices[0]->pasteShapes.GetShape(0, StringId("Set A")), StringId("Home \"Plate\""))
        << "the device shows the footprint's shape where it has none";
    EXPECT_EQ(q.devices[0]->colour, 5);
    EXPECT_EQ(q.fixedGaps.size(), 1u);
}

// Shape sets belong to the library and not to a footprint. The quotes in the set's name have to be
// escaped in its opening line for the name to read back whole.
TEST_F(FootPrintFileTest, TheShapeSetsGoWithTheSection)
{
    auto set = std::make_unique<CStencilShapeSet>(std::string("Fine \"Pitch\""));
    auto shape = std::make_unique<CStencilShape>();
    shape->name = StringId("Home Plate 1");
    shape->kind = 0;
    set->shapes.push_back(std::move(shape));
    m_library.shapeSets.push_back(std::move(set));
    m_library.NewFootPrint()->NewDevice();
    const std::string first = Write();
    EXPECT_NE(first.find("\t$StencilShapeSets\n\t\t$StencilShapeSet \"Fine \\\"Pitch\\\"\"\n"), std::string::npos)
        << first;
    CFootPrintLibrary back;
    ASSERT_TRUE(Read(back, first).ok);
    ASSERT_EQ(back.shapeSets.size(), 1u);
    EXPECT_EQ(back.shapeSets[0]->name, "Fine \"Pitch\"");
    ASSERT_EQ(back.shapeSets[0]->shapes.size(), 1u);
    EXPECT_EQ(back.shapeSets[0]->shapes[0]->name, StringId("Home Plate 1"));
    // The shape's record is the shape-set reader's: it gives the bare shape its kind's defaults once.
    const std::string second = Write(back);
    EXPECT_EQ(WrittenAgain(back), second);
}

// Property texts of older files, written without escapes, still read.
TEST_F(FootPrintFileTest, UnescapedPropertyTextsOfOlderFilesStillRead)
{
    // The text holds single backslashes before "l" and "p". These do not form escapes, so the
    // backslashes are kept as they stand.
    ASSERT_TRUE(
        Read(OnePinFootPrint("\t\t$Properties\n\t\t\tP S \"Path\" \"C:\\lib\\parts\"\n\t\t$End\n") + "$End\n").ok);
    ASSERT_NE(Only().GetPropertyList(), nullptr);
    EXPECT_STREQ(StringPtr(Only().GetPropertyList()->GetAt(0)->GetString()), "C:\\lib\\parts");
}

TEST_F(FootPrintFileTest, ALibraryFileIsWrittenWholeAndReadBack)
{
    m_library.NewFootPrint()->name = "SOIC8";
    const std::string path = m_folder.Path() + "/lib.fpl";
    std::string error;
    ASSERT_TRUE(WriteFootPrintLibraryFile(m_library, path, &error)) << error;
    CFootPrintLibrary back;
    ASSERT_TRUE(ReadFootPrintLibraryFile(back, path, &error)) << error;
    ASSERT_EQ(back.footprints.size(), 1u);
    EXPECT_EQ(back.footprints[0]->name, "SOIC8");
    // A path with no file behind it is reported as a failure by the return value.
    EXPECT_FALSE(ReadFootPrintLibraryFile(back, m_folder.Path() + "/none.fpl", &error));
    std::string text;
    WriteFootPrintLibrary(m_library, text, false);
    // The section itself is good and reads through Read; as a library file it is refused because
    // the header lines are not there.
    ASSERT_TRUE(WriteFileAtomically(path, text));
    EXPECT_FALSE(ReadFootPrintLibraryFile(back, path, &error)) << "no header";
    // Two failed reads have gone into this library by now, and it still holds the one footprint
    // read before them.
    EXPECT_EQ(back.footprints.size(), 1u);
}

TEST_F(FootPrintFileTest, ACapturedSectionEndsAtItsEndWhateverItsShapeSetsHold)
{
    // The $Shape2 line opens with a dollar sign but has no "$End" of its own. Counting every such
    // line as a record would leave one open at the section's last "$End" and carry the capture on
    // into $Blocks.
    const std::string section = "$FootPrintLibrary\n$CustomApertureData\nA 64 64 1 0\n1\n14 1 64 0 0 0\n$End\n" +
        OnePinFootPrint("") +
        "\t$StencilShapeSets\n\t\t$StencilShapeSet \"S\"\n\t\t\t$Shape2 \"R\"\n\t\t\t\t8 1 2\n"
        "\t\t$End\n\t$End\n$End\n";
    CApTextFile file(section + "$Blocks\n$End\n");
    // The caller has already read the opening line to recognise the section, so it is handed to
    // the capture, which puts it back at the front of the text.
    std::string first;
    ASSERT_TRUE(file.ReadLine(first));
    bool closed = false;
    EXPECT_EQ(CaptureFootPrintLibrarySection(file, first, &closed), section);
    EXPECT_TRUE(closed);
    CApTextFile cut("$FootPrintLibrary\n\t$FootPrint\n");
    ASSERT_TRUE(cut.ReadLine(first));
    // The text stops with the footprint and the section both open, so two "$End" lines are added
    // to close them. The captured text is balanced, and the closed flag tells the caller that the
    // end was not in the file.
    EXPECT_EQ(CaptureFootPrintLibrarySection(cut, first, &closed), "$FootPrintLibrary\n\t$FootPrint\n$End\n$End\n");
    EXPECT_FALSE(closed);
}

}  // namespace
