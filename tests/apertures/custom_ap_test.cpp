// Custom-aperture definitions of a list and their "$CustomApertureData" text.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PolygonPortFake.h"
#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"
#include "aplist_items.h"
#include "support/TempFolder.h"

namespace {

// Splits through CApTextFile itself, so text with "\r\n" ends and text with "\n" ends give equal
// vectors. The round-trip test relies on this, because it compares written CRLF output with an LF
// literal.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    CApTextFile f(text);
    std::string l;
    while (f.ReadLine(l))
        out.push_back(l);
    return out;
}

// The primitive is made with new and handed to the graphic; nothing in this file deletes it.
// Exposure is left at its default, so a test that needs a clear circle has to set it to 0 itself.
CGraphic Circle(int d, int x = 0, int y = 0)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    c->x = x;
    c->y = y;
    return CGraphic(c);
}

class CustomApTest : public ApListTest {
protected:
    // The drill table and the recogniser are locals of the test bodies and are already gone when
    // this runs. Clearing the global hooks keeps the next test from calling into a dead object,
    // and lets a test count on starting with no hook set.
    void TearDown() override
    {
        SetDrillTools(nullptr);
        SetShapeRecogniser(nullptr);
        SetTextStroker(nullptr);
        ApListTest::TearDown();
    }
};

// The design's drill tool table (above this library): tool 8 is 0.02 inch.
class CFakeDrillTools : public IDrillTools {
public:
    // Sizes are in units of 2540000 to the inch, so 0.02 inch is 50800. A tool other than 8 gives
    // no value, which is different from a size of 0.
    std::optional<int> DrillToolSize(int tool) override
    {
        if (tool == 8)
            return 50800;
        return std::nullopt;
    }
};

// Recognises every graphic as a round of its width.
class CRoundRecogniser : public IShapeRecogniser {
public:
    // The aperture is made with new and handed to the caller. The count lets a test prove that a
    // definition was passed over before recognition, and not merely left unrecognised.
    CAperture* RecogniseStandardShape(const CGraphic& g) override
    {
        ++calls;
        return new CApRound(g.width);
    }
    int calls = 0;
};

// A plain TEST, since it needs neither a list nor the hooks that the fixture clears.
TEST(CustomApTextFile, OpensAFileWholeAndNothingElse)
{
    // Read whole past a read's chunk: the lines of its bytes in memory, NUL bytes kept. A missing
    // file and a folder give nothing, so that the shipped file is tried in their place.
    pxtest::TempFolder folder("aptext");
    std::string bytes;
    // NUL wins over CR, and CR over LF: byte 77 divides by both 7 and 11 and becomes NUL. Lone
    // breaks occur (CR at 11, LF at 13) and so does a touching pair (CR at 220, LF at 221), so a
    // pair split between two reads would show up as an extra line.
    for (int i = 0; i < 40000; ++i)
        bytes += static_cast<char>(i % 7 == 0 ? '\0' : (i % 11 == 0 ? '\r' : (i % 13 == 0 ? '\n' : 'a' + i % 26)));
    // The last line has no line end after it, so the reader must still hand it out when the data
    // runs out.
    bytes += "\r\nlast line";
    const std::string path = folder / "intrins.xam";
    // Binary mode matters: text mode on Windows would turn every LF into CR LF, and the file would
    // no longer hold the bytes it is compared with.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
    std::optional<CApTextFile> file = CApTextFile::Open(path);
    ASSERT_TRUE(file.has_value());
    std::string line;
    // The reference is the same reader over the bytes in memory, so the comparison tests the
    // loading of the file and not the rules for splitting lines.
    CApTextFile whole(bytes);
    std::vector<std::string> expected;
    while (whole.ReadLine(line))
        expected.push_back(line);
    std::vector<std::string> read;
    while (file->ReadLine(line))
        read.push_back(line);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.back(), "last line");
    EXPECT_FALSE(CApTextFile::Open(folder / "missing.xam").has_value());
    EXPECT_FALSE(CApTextFile::Open(folder.Path()).has_value());
}

// Reads two definitions, checks a few decoded fields, then writes the list and compares it with
// the source line by line. A field that is lost, reordered or printed in another base fails the
// last comparison.
TEST_F(CustomApTest, SectionReadsAndWritesBackLineForLine)
{
    // Numbers are hexadecimal: 3e030 is 254000, and ffffffff is read as the signed value -1. A
    // definition is a header line, a count of records and the records. The polygon record with
    // count 3 is followed by four points, the last repeating the first.
    const std::string text = "$CustomApertureData\n"
                             "PAD 3e030 3e030 1 0\n"
                             "1\n"
                             "14 1 3e030 0 0 0\n"
                             "RING 7bfc0 7bfc0 2 0\n"
                             "4\n"
                             "14 0 3e030 ffffffff 0 0\n"
                             "1e 1 2710 fffe7960 0 186a0 0 0\n"
                             "28 1 3 0\n"
                             "0 0\n"
                             "186a0 0\n"
                             "0 186a0\n"
                             "0 0\n"
                             "32 1 0 384 186a0 2710 0 0 186a0 0 ffff3cb0 0 0\n"
                             "$End\n";
    CApertureList list(true);
    CApTextFile f(text);
    // The 1 means success and is not a count, as the section holds two definitions.
    ASSERT_EQ(ReadCustomApertures(f, list), 1);
    int k = list.FindCustomAp("PAD");
    ASSERT_GE(k, 0);
    CCustomAp* pad = list.GetCustomApAt(k);
    ASSERT_NE(pad->graphic, nullptr);
    EXPECT_EQ(pad->graphic->GetCount(), 1);
    auto* c = static_cast<tagADCIRCLE*>(pad->graphic->Head());
    EXPECT_EQ(c->diameter, 254000);
    EXPECT_EQ(pad->graphic->width, 254000);
    EXPECT_EQ(pad->drawMode, 1);
    CCustomAp* ring = list.GetCustomApAt(list.FindCustomAp("RING"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(static_cast<tagADCIRCLE*>(ring->graphic->Head())->x, -1);
    EXPECT_EQ(ring->drawMode, 2);  // starts clear

    // The writer adds just the definitions to the string, so the test supplies the section's
    // opening line and its "$End".
    std::string out = "$CustomApertureData\r\n";
    ASSERT_TRUE(WriteCustomApertures(list, out));
    out += "$End\r\n";
    EXPECT_EQ(Lines(out), Lines(text));
}

// The list already holds an "A" and the section brings two more. Existing entries keep their name
// and the newcomers are numbered, AN1 and then AN2, since the second one also has to avoid the
// first.
TEST_F(CustomApTest, NameClashesAreRenamedWithANote)
{
    CApertureList list(true);
    list.AddCustomAp("A", Circle(100), -1);
    // The "#" line is skipped, and the "$Other" line does not end the section: the definition
    // after it is still read, which is why AN2 exists. 64 and c8 are the diameters 100 and 200.
    CApTextFile f("$CustomApertureData\n# two of them\nA 64 64 1 0\n1\n14 1 64 0 0 0\n$Other\nA c8 c8 1 0\n1\n14 1 c8 "
                  "0 0 0\n$End\n");
    ASSERT_EQ(ReadCustomApertures(f, list), 1);
    EXPECT_GE(list.FindCustomAp("AN1"), 0);
    EXPECT_GE(list.FindCustomAp("AN2"), 0);
    auto msgs = HeadlessUiPort().Messages();
    // One note for each rename, in reading order, so the user can trace both changes.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].request.caption, "Note");
    EXPECT_EQ(msgs[0].request.text, "\"A\" renamed to \"AN1\" due to naming conflict.");
    EXPECT_EQ(msgs[1].request.text, "\"A\" renamed to \"AN2\" due to naming conflict.");
}

// Covers picking one definition by position, a definition with no records, and lookups that find
// nothing.
TEST_F(CustomApTest, PositionsEmptyBodiesAndMissingSections)
{
    const std::string text = "$CustomApertureData\nFIRST 10 20 1 0\n0\nSECOND 64 64 1 8\n1\n14 1 64 0 0 0\n$End\n";
    CApertureList list(true);
    CApTextFile f(text);
    std::string name;
    // Positions count from 1. The name of the definition that was read comes back through the last
    // argument.
    ASSERT_EQ(ReadCustomApertures(f, list, 1, &name), 1);
    EXPECT_EQ(name, "FIRST");
    CCustomAp* first = list.GetCustomApAt(list.FindCustomAp("FIRST"));
    // A count of 0 is valid: the graphic exists but is empty, and takes its size from the header,
    // where 10 and 20 are hexadecimal for 16 and 32.
    ASSERT_NE(first->graphic, nullptr);
    EXPECT_EQ(first->graphic->GetCount(), 0);
    EXPECT_EQ(first->graphic->width, 16);
    EXPECT_EQ(first->graphic->height, 32);
    // Past the last of the two definitions the result is 0. The same file object serves this call
    // and the searches below without being rewound here, so each of them has to start from the top
    // of the text by itself.
    EXPECT_EQ(ReadCustomApertures(f, list, 3), 0);
    // The match ignores case, and the result is a position from 1 that fits the reader's position
    // argument. No match gives -1, not 0.
    EXPECT_EQ(FindCustomDefinition(f, "second"), 2);
    EXPECT_EQ(FindCustomDefinition(f, "third"), -1);
    CApTextFile none("no section here\n");
    EXPECT_EQ(ReadCustomApertures(none, list), 0);
}

// The same text is read twice, first with no drill table and then with one. The table's size
// replaces the file's diameter only when a table is there to answer.
TEST_F(CustomApTest, ToolCodesTakeTheDrillToolSize)
{
    const std::string text = "$CustomApertureData\nH 3e030 3e030 1 0\n1\n14 1 3e030 0 0 107\n$End\n";
    {
        CApertureList list(true);
        CApTextFile f(text);
        // Without a table the diameter in the record stands: 3e030 is 254000.
        ASSERT_EQ(ReadCustomApertures(f, list), 1);
        EXPECT_EQ(static_cast<tagADCIRCLE*>(list.GetCustomApAt(0)->graphic->Head())->diameter, 254000);
    }
    CFakeDrillTools tools;
    // The table has to be in place before the read, because the circle's size is looked up by
    // then. The record's last field, 107, reaches the table as tool 8, which the resulting 50800
    // shows.
    SetDrillTools(&tools);
    CApertureList list(true);
    CApTextFile f(text);
    ASSERT_EQ(ReadCustomApertures(f, list), 1);
    EXPECT_EQ(static_cast<tagADCIRCLE*>(list.GetCustomApAt(0)->graphic->Head())->diameter, 50800);
}

// A damaged body must give 0 and also leave no entry behind. A half-read "X" left in the list
// could be picked up by name later.
TEST_F(CustomApTest, BrokenBodiesAreRefused)
{
    // Counts are checked against the data before they are relied on. A polygon of 7fffffff points
    // plus its closing point would not even fit a signed 32-bit int.
    const char* broken[] = {
        "$CustomApertureData\nX 1 1 1 0\n2\n14 1 64 0 0 0\n",  // ends inside the records
        "$CustomApertureData\nX 1 1 1 0\n1\n28 1 7fffffff 0\n0 0\n",  // polygon too large
        "$CustomApertureData\nX 1 1 1 0\n99999999999\n",  // count out of range
        "$CustomApertureData\nX 1 1 1 0\n1\n28 1 3 0\n0 0\n1 1\n",  // polygon points missing
    };
    for (const char* t : broken) {
        CApertureList list(true);
        CApTextFile f(t);
        EXPECT_EQ(ReadCustomApertures(f, list), 0) << t;
        EXPECT_LT(list.FindCustomAp("X"), 0) << t;
    }
}

// A name that needs telling apart gets its D-code first and a number after that: "C" for D12
// becomes "C-D12", and the second one "C-D12N1". With -1 there is no D-code to add, so a repeated
// "Round" goes straight to "RoundN1".
TEST_F(CustomApTest, ReservedNamesAndDCodes)
{
    CApertureList list(true);
    EXPECT_EQ(list.GetCustomApAt(list.AddCustomAp("C", Circle(100), 12))->name, "C-D12");
    EXPECT_EQ(list.GetCustomApAt(list.AddCustomAp("C", Circle(100), 12))->name, "C-D12N1");
    EXPECT_EQ(list.GetCustomApAt(list.AddCustomAp("Round", Circle(100), -1))->name, "Round");
    EXPECT_EQ(list.GetCustomApAt(list.AddCustomAp("Round", Circle(100), -1))->name, "RoundN1");
    // names travel as one word
    EXPECT_EQ(list.GetCustomApAt(list.AddCustomAp("My Pad 1", Circle(100), -1))->name, "My_Pad_1");
}

TEST_F(CustomApTest, RenameChainsAndPacking)
{
    CApertureList list(true);
    int a = list.AddCustomAp("A", Circle(100), -1);
    int b = list.AddCustomAp("B", Circle(200), -1);
    // A lookup by the old name follows renamedTo to the entry that replaced it, so "A" now yields
    // B's index.
    list.GetCustomApAt(a)->renamedTo = "B";
    EXPECT_EQ(list.FindCustomAp("A"), b);
    // With A pointing to B and B back to A there is no final entry. The search has to notice that
    // and give -1 instead of running on.
    list.GetCustomApAt(b)->renamedTo = "A";  // a loop ends
    EXPECT_EQ(list.FindCustomAp("A"), -1);

    CApertureList p(true);
    int i0 = p.AddCustomAp("P0", Circle(100), -1);
    int i1 = p.AddCustomAp("P1", Circle(200), -1);
    int i2 = p.AddCustomAp("P2", Circle(300), -1);
    int i3 = p.AddCustomAp("P3", Circle(400), -1);
    // D10 refers to the definition by its index, 3. Packing moves definitions down, so it must
    // also rewrite the index inside each aperture that uses them.
    p.SetShape(10, ApShapeCustom, 400, 400, 0, i3);
    p.ReleaseCustomAp(i1);
    p.ReleaseCustomAp(i2);
    // Slots 1 and 2 are free, so P3 moves from 3 to 1 while P0 stays. Indices taken before this
    // call, such as i3, no longer hold.
    p.PackCustomAps();
    EXPECT_EQ(p.FindCustomAp("P0"), i0);
    EXPECT_EQ(p.FindCustomAp("P3"), 1);
    EXPECT_EQ(dynamic_cast<CApCustom*>(p.GetAt(10))->GetDefinitionIndex(), 1);
    EXPECT_EQ(p.CountCustomAps(true), 2);
    // The move must carry the use count along: D10 is still the one user.
    EXPECT_EQ(p.GetCustomApAt(1)->useCount, 1u);
    std::vector<int> users;
    p.DCodesUsingCustomAp(users, 1);
    EXPECT_EQ(users, std::vector<int>{10});
}

// Matching goes by the graphic and not by the name: the same circle offered as "Y" returns the
// entry named "X". One unit of diameter, 101 against 100, is enough for a new entry. With the last
// argument false nothing is added and the result is -1.
TEST_F(CustomApTest, FindOrAddByGraphic)
{
    CApertureList list(true);
    int a = list.FindOrAddCustomAp(Circle(100), "X", true);
    EXPECT_EQ(list.FindOrAddCustomAp(Circle(100), "Y", true), a);
    EXPECT_NE(list.FindOrAddCustomAp(Circle(101), "Y", true), a);
    EXPECT_EQ(list.FindOrAddCustomAp(Circle(102), "Z", false), -1);
}

TEST_F(CustomApTest, CentringMovesDefinitionsAndItems)
{
    CApertureList list(true);
    // The two offsets differ by one unit in y, 5 against 6, and the limit for a correction lies
    // between them: the first definition is left alone, the second is moved to the origin.
    int k = list.AddCustomAp("OFF", Circle(100, 15, 5), -1);
    int j = list.AddCustomAp("OFF2", Circle(100, 15, 6), -1);
    list.SetShape(10, ApShapeCustom, 0, 0, 0, k);
    list.SetShape(11, ApShapeCustom, 0, 0, 0, j);
    FakeItemSource items;
    items.Add(10);
    items.Add(11);
    // True means that at least one definition was moved. The items that use it take over the
    // offset, here (15, 6), so what is drawn stays where it was.
    EXPECT_TRUE(list.CenterCustomAps(&items, false));
    EXPECT_EQ(static_cast<tagADCIRCLE*>(list.GetCustomApAt(k)->graphic->Head())->x, 15);
    EXPECT_EQ(static_cast<tagADCIRCLE*>(list.GetCustomApAt(j)->graphic->Head())->x, 0);
    EXPECT_EQ(items.items[0].x, 0);
    EXPECT_EQ(items.items[1].x, 15);
    EXPECT_EQ(items.items[1].y, 6);
    EXPECT_TRUE(Logged("Custom aperture origin correction applied to \"OFF2\" and all items that reference it."));
}

// The same definition is tried in draw mode 2 and then in mode 1, so the mode alone decides the
// outcome.
TEST_F(CustomApTest, ScratchDefinitionsAreNotConverted)
{
    CApertureList list(true);
    int k = list.AddCustomAp("DISC", Circle(1000), -1);
    list.SetShape(10, ApShapeCustom, 1000, 1000, 0, k);
    list.GetAt(10)->SetNegDrawMode(2);
    CRoundRecogniser recogniser;
    SetShapeRecogniser(&recogniser);
    EXPECT_FALSE(list.ConvertCustomsToIntrinsics());
    // Zero calls show that the scratch aperture was skipped before recognition. The false result
    // alone could also mean that the shape was not recognised.
    EXPECT_EQ(recogniser.calls, 0);
    list.GetAt(10)->SetNegDrawMode(1);
    EXPECT_TRUE(list.ConvertCustomsToIntrinsics());
    EXPECT_EQ(list.GetShape(10), ApShapeRound);
    EXPECT_TRUE(Logged("DCode 10 converted from custom \"DISC\" to an intrinsic aperture."));
    EXPECT_TRUE(Logged("Converted 1 custom apertures to intrinsics."));
}

// The standard aperture takes the custom's place with its flags and export marks.
TEST_F(CustomApTest, ConversionKeepsTheFlagsAndExportBits)
{
    CApertureList list(true);
    const int k = list.AddCustomAp("DISC", Circle(1000), -1);
    list.SetShape(10, ApShapeCustom, 1000, 1000, 0, k);
    list.GetAt(10)->SetFlag(AP_FLAG_GERBER_MACRO);
    list.GetAt(10)->SetFlag(0x10);
    list.GetAt(10)->SetExportBits(3);
    // Taken before the conversion, which puts another aperture object at D10. The checks
    // afterwards fetch it again with GetAt(10), since a pointer kept from before may no longer be
    // valid.
    const uint32_t flags = list.GetAt(10)->GetFlags();
    CRoundRecogniser recogniser;
    SetShapeRecogniser(&recogniser);
    ASSERT_TRUE(list.ConvertCustomsToIntrinsics());
    ASSERT_EQ(list.GetShape(10), ApShapeRound);
    EXPECT_EQ(list.GetAt(10)->GetFlags(), flags);
    EXPECT_EQ(list.GetAt(10)->GetExportBits(), 3);
}

TEST_F(CustomApTest, GraphicFromAFile)
{
    std::string path = SessionTempPath("graphic_test.pxlb");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("$CustomApertureData\r\nG 64 64 1 0\r\n1\r\n14 1 64 0 0 0\r\n$End\r\n", f);
        std::fclose(f);
    }
    // This constructor takes a path and loads a definition from the file into the graphic.
    CGraphic g(path.c_str());
    EXPECT_EQ(g.GetCount(), 1);
    std::remove(path.c_str());
    // A file that cannot be opened does not throw: the graphic is left empty and the failure goes
    // to the user interface port, whose last message is checked below.
    CGraphic none("/nonexistent/file.pxlb");
    EXPECT_EQ(none.GetCount(), 0);
    auto msgs = HeadlessUiPort().Messages();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().request.text, "Can't open /nonexistent/file.pxlb");
}

}  // namespace

namespace {

// A closed outline: n counts four corners while pts holds five, the last equal to the first.
// Halves are whole numbers, so an odd 1001 would come out 1000 wide; the tests pass even sizes.
CGraphic Rect(int w, int h)
{
    auto* q = new tagADPOLYGON;
    q->n = 4;
    q->pts = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}};
    return CGraphic(q);
}

TEST_F(CustomApTest, EquivalentHiddenDefinitionsAreShared)
{
    CFakeAperturePolygons polygons;
    CApertureList list(true);
    // The same pad a quarter turn apart, and one that differs by more than the tolerance.
    int user = list.AddCustomAp("PAD", Rect(2000, 1000), -1);
    // Turned a quarter, this is 2010 by 1010 against 2000 by 1000, 5 units out on each side and so
    // within the tolerance of 100. "WIDE" is 400 longer, 200 on each side, and matches neither.
    int hidden = list.AddCustomAp("HPAD", Rect(1010, 2010), -1);
    int other = list.AddCustomAp("WIDE", Rect(2400, 1000), -1);
    list.GetCustomApAt(hidden)->flags |= CCustomAp::FLAG_HIDDEN;
    EXPECT_NEAR(list.GetCustomApAt(user)->GetPerimeter(), 6000, 1);
    int r = 0;
    EXPECT_EQ(list.FindEquivalentCustomAp(user, r, 100, true), hidden);
    // The turn between the two definitions, in thousandths of a degree.
    EXPECT_EQ(r, 90000);
    // With the last argument false hidden definitions are left out, so the one that matched above
    // is not found.
    EXPECT_EQ(list.FindEquivalentCustomAp(user, r, 100, false), -1);
    EXPECT_EQ(list.FindEquivalentCustomAp(other, r, 100, false), -1);
    list.SetShape(10, ApShapeCustom, 2000, 1000, 0, user);
    // The hidden aperture gets D-code 10000 and points at the existing "HPAD" instead of a fresh
    // copy. Asking again gives the same D-code, and the count stays at three definitions.
    int d = list.FindOrAddHidden(*list.GetAt(10), true, true);
    ASSERT_EQ(d, 10000);
    auto* c = dynamic_cast<CApCustom*>(list.GetAt(d));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetDefinitionIndex(), hidden);
    EXPECT_EQ(list.FindOrAddHidden(*list.GetAt(10), true, true), d);
    EXPECT_EQ(list.CountCustomAps(false), 3);
    int found = 0;
    // The graphic is 1000 by 1990, the visible pad a quarter turn away and 10 short, so the pad is
    // found along with its turn.
    EXPECT_EQ(list.FindCustomByGraphic(Rect(1000, 1990), found, 100, false), user);
    EXPECT_EQ(found, 90000);
    // A graphic that gives no polygons finds nothing.
    EXPECT_EQ(list.FindCustomByGraphic(Circle(8), found, 100, false), -1);
}

TEST_F(CustomApTest, FlatteningKeepsOnlyDarkPrimitives)
{
    // Creating the fake is enough to install it; the end of the test takes it out again with
    // SetAperturePolygons(nullptr).
    CFakeAperturePolygons polygons;
    CApertureList list(true);
    CGraphic ring = Circle(1000);
    // Detach takes the primitive out of the temporary graphic, which is destroyed at the end of
    // this statement and must not take the circle with it.
    ring.Append(Circle(400).Detach());
    // Clear parts erase what was drawn before them, so the small circle has to come after the
    // large one. The appended primitive is the tail.
    static_cast<tagADCIRCLE*>(ring.Tail())->exposure = 0;
    int k = list.AddCustomAp("RING", ring, -1);
    CCustomAp* def = list.GetCustomApAt(k);
    ASSERT_TRUE(def->Flatten(list));
    EXPECT_EQ(polygons.macroGraphics, 1);
    ASSERT_NE(def->graphic, nullptr);
    double area = 0;
    for (const tagADPRIM* p = def->graphic->Head(); p; p = p->next) {
        ASSERT_EQ(p->type, ADP_POLYGON);
        EXPECT_EQ(static_cast<const tagADPOLARITY*>(p)->exposure, 1);
    }
    std::unique_ptr<CZandroPolyList> polys(def->graphic->MakePolyList());
    area = polys->Area();
    // The disc of radius 500 less the hole of radius 200 is about 659700. Without the hole it
    // would be 785400, far outside the 1% allowed for circles made of straight edges.
    const double expected = 3.14159265 * (500.0 * 500.0 - 200.0 * 200.0);
    EXPECT_NEAR(area, expected, expected * 0.01);
    // No polygon conversion installed: the definition stays as it is.
    SetAperturePolygons(nullptr);
    EXPECT_FALSE(def->Flatten(list));
}

}  // namespace
