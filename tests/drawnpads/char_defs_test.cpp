// Character sets: definitions made from strokes, equal definitions refused, the turned readings,
// the order of identification and the character-set file.
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include "DrawnTextFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Units.h"

namespace {

// Binary mode keeps every "\r\n" in the returned text, which the tests compare byte for byte. A
// file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an error here.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode stops the library from turning "\n" into "\r\n" on Windows, so a case reaches the
// reader with exactly the line ends it spells out. Truncation matters because the table-driven
// tests write case after case to the same path.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Looks for the part anywhere in an entry's text and goes through the whole list, so an entry
// logged by an earlier step counts as well.
bool LogHas(const std::string& part)
{
    for (const auto& e : LogEntries())
        if (e.text.find(part) != std::string::npos)
            return true;
    return false;
}

class CharDefsTest : public DrawnTextTest {
protected:
    std::string Path(const char* name) { return m_folder.Path() + "/" + name; }
};

TEST_F(CharDefsTest, NamesAndPermittedCharacters)
{
    // The codes 33 to 126 inclusive give 126 - 33 + 1 = 94 characters; the loop below checks the
    // same range one by one.
    EXPECT_EQ(PermittedChars().size(), 94u);
    EXPECT_EQ(GetCharName('A'), "A");
    EXPECT_EQ(GetCharName('7'), "7");
    EXPECT_EQ(GetCharName('&'), "Ampersand");
    EXPECT_EQ(GetCharName('`'), "Apostrophe");
    EXPECT_EQ(GetCharName('|'), "Bar");
    EXPECT_EQ(GetCharName(' '), "Unknown");
    // The space is code 32, one below the first permitted code.
    EXPECT_FALSE(IsPermittedChar(' '));
    for (int c = 33; c <= 126; ++c)
        EXPECT_TRUE(IsPermittedChar(static_cast<char>(c))) << c;
}

TEST_F(CharDefsTest, AddingMakesOneApertureAndRefusesTheSameStrokes)
{
    CCharDefs set(*table);
    const auto strokes = Char(*layer, 'L', 0, 0);
    EXPECT_TRUE(set.AddCharDef('L', strokes, false, 0));
    EXPECT_TRUE(set.IsModified());
    const CCharDef* def = set.GetCharDef('L', 0);
    ASSERT_NE(def, nullptr);
    // Gerber apertures are numbered from D10 up; the lower codes are drawing operations and must
    // not be handed out.
    EXPECT_GE(def->dcode, 10);
    EXPECT_TRUE(def->ownsAperture);
    ASSERT_NE(Apertures().GetCustomAp(def->dcode), nullptr);
    EXPECT_EQ(Apertures().GetCustomAp(def->dcode)->name, "D2TChar_L");
    // the same strokes elsewhere are the same drawing
    const auto again = Char(*layer, 'L', 50000, 0);
    EXPECT_FALSE(set.AddCharDef('L', again, false, 0));
    EXPECT_EQ(set.GetCharDefCount(), 1);
    // a space is not permitted and makes no aperture
    const int free = Apertures().GetFreeDCode();
    EXPECT_FALSE(set.AddCharDef(' ', again, false, 0));
    EXPECT_EQ(Apertures().GetFreeDCode(), free);
}

TEST_F(CharDefsTest, DeletingTheWidestShrinksTheMaximum)
{
    CCharDefs set(*table);
    ASSERT_TRUE(set.AddCharDef('L', Char(*layer, 'L', 0, 0), false, 0));
    ASSERT_TRUE(set.AddCharDef('-', Strokes(*layer, {{0, 0, 9, 0}}, 0, 20000), false, 0));
    // The maximum is taken for each axis by itself, so its two parts may come from different
    // characters. Here the width is the hyphen's and the height is the L's, 6 units and the pen.
    const TPt<int> both = set.GetMaxCharSize();
    EXPECT_EQ(both.x, 10000);  // 9 units and the pen
    EXPECT_EQ(both.y, 7000);
    // The number is copied out first because the definition it is read from is gone after the
    // deletion.
    const int dcode = set.GetCharDef('-', 0)->dcode;
    set.DeleteCharDef('-', 0);
    EXPECT_FALSE(Apertures().IsDefined(dcode));
    // With the hyphen gone the L is the widest again: 4 units of 1000 and the pen make 5000. A
    // maximum that could only grow would still say 10000.
    EXPECT_EQ(set.GetMaxCharSize().x, 5000);
    set.DeleteCharDef('-', 3);  // nothing there
    EXPECT_EQ(set.GetCharDefCount(), 1);
}

TEST_F(CharDefsTest, ReassignMovesToTheEndOfTheNewList)
{
    CCharDefs set(*table);
    ASSERT_TRUE(set.AddCharDef('E', Char(*layer, 'E', 0, 0), false, 0));
    ASSERT_TRUE(set.AddCharDef('F', Char(*layer, 'F', 20000, 0), false, 0));
    // Adding has set the flag. It is cleared here so that the check at the end can only pass if
    // the reassignment sets it again.
    set.SetModified(false);
    // The result is the index in the new character's list. F already has a definition at index 0,
    // so the former E lands at 1 and the list of E becomes empty.
    EXPECT_EQ(set.ReassignCharDef('F', set.GetCharDef('E', 0)), 1);
    EXPECT_EQ(set.GetCharDefCount('E'), 0);
    EXPECT_EQ(set.GetCharDef('F', 1)->character, 'F');
    EXPECT_TRUE(set.IsModified());
}

TEST_F(CharDefsTest, SortingTriesMoreStrokesAndLargerDrawingsFirst)
{
    // The definitions are added in an order that differs from the expected one, so a list left in
    // order of insertion would fail.
    CCharDefs set(*table);
    ASSERT_TRUE(set.AddCharDef('L', Char(*layer, 'L', 0, 0), false, 0));
    ASSERT_TRUE(set.AddCharDef('-', Strokes(*layer, {{0, 0, 2, 0}}, 0, 20000), false, 0));
    ASSERT_TRUE(set.AddCharDef('_', Strokes(*layer, {{0, 0, 4, 0}}, 0, 30000), false, 0));
    ASSERT_TRUE(set.AddCharDef('E', Char(*layer, 'E', 20000, 0), false, 0));
    const std::vector<CCharDef*> sorted = set.GetSortedCharDefs();
    ASSERT_EQ(sorted.size(), 4u);
    // E has four strokes and L has two, so the stroke count alone decides the first two places.
    // The underscore and the hyphen have one stroke each and are told apart by width, 4 units
    // against 2.
    EXPECT_EQ(sorted[0]->character, 'E');
    EXPECT_EQ(sorted[1]->character, 'L');
    EXPECT_EQ(sorted[2]->character, '_');  // wider than the hyphen, as tall
    EXPECT_EQ(sorted[3]->character, '-');
}

TEST_F(CharDefsTest, TurnedReadings)
{
    CCharDefs set(*table);
    // an o drawn as a circle reads as itself at every quarter turn
    ASSERT_TRUE(layer->AddArc(TPt<int>(4000, 2000), TPt<int>(2000, 2000), TPt<int>(4000, 2000), false, pen, 0, 0, 0,
                              false));
    // The last item is the arc just added, so this has to run before anything else is drawn on the
    // layer.
    ASSERT_TRUE(set.AddCharDef('o', {layer->GetLastItem()}, false, 0));
    // a 6 turned by a half turn is the 9
    ASSERT_TRUE(set.AddCharDef('6', Char(*layer, '6', 20000, 0), false, 0));
    ASSERT_TRUE(set.AddCharDef('9', Char(*layer, '9', 40000, 0), false, 0));
    // an L has no partner
    ASSERT_TRUE(set.AddCharDef('L', Char(*layer, 'L', 60000, 0), false, 0));
    // Runs after all four are added, because a reading such as 6 as 9 can only be found when both
    // definitions are in the set.
    set.ComputeEquivalents();
    const auto& o = set.GetCharDef('o', 0)->equivalents;
    // Angles are in thousandths of a degree and listed in ascending order. The unturned reading is
    // not among them, which leaves three quarter turns for the circle.
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].angle, 90000);
    EXPECT_EQ(o[1].angle, 180000);
    EXPECT_EQ(o[2].angle, 270000);
    EXPECT_EQ(o[0].character, 'o');
    const auto& six = set.GetCharDef('6', 0)->equivalents;
    // A single entry: the 6 matches the 9 at a half turn and nothing at 90000 or 270000.
    ASSERT_EQ(six.size(), 1u);
    EXPECT_EQ(six[0].character, '9');
    EXPECT_EQ(six[0].angle, 180000);
    EXPECT_TRUE(set.GetCharDef('L', 0)->equivalents.empty());
}

TEST_F(CharDefsTest, FileStartsWithItsTitleAndReadsBack)
{
    CCharDefs set(*table);
    ASSERT_TRUE(set.AddCharDef('E', Char(*layer, 'E', 0, 0), false, 0));
    // The ampersand is given the strokes of an L. Its shape does not matter here; what counts is
    // that its aperture name is spelled out and that its code sorts before E.
    ASSERT_TRUE(set.AddCharDef('&', Char(*layer, 'L', 20000, 0), false, 0));
    const std::string path = Path("set.csd");
    ASSERT_TRUE(set.WriteCharSetFile(path));
    // A successful write clears the modified flag and makes the path the set's own.
    EXPECT_FALSE(set.IsModified());
    EXPECT_EQ(set.GetFilePath(), path);
    const std::string text = ReadAll(path);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test; a title further down would give npos.
    EXPECT_EQ(text.rfind("Pradelix(tm) Character Definition File\r\nVersion 1.0\r\nTolerance\t0.0005 inch\r\n\r\n", 0),
              0u);
    // The heading line carries the character itself, while the aperture name uses the word for it.
    EXPECT_NE(text.find("Character &\r\n\tD2TChar_Ampersand "), std::string::npos);
    // '&' is 38 and 'E' is 69, so the ampersand comes first in the file although E was added
    // first.
    EXPECT_LT(text.find("Character &"), text.find("Character E"));  // code order

    CCharDefs back(*table);
    EXPECT_EQ(back.ReadCharSetFile(path), kCsdLoaded);
    EXPECT_EQ(back.GetCharDefCount(), 2);
    // There are 2,540,000 database units to the inch, so 0.0005 inch is 1270.
    EXPECT_EQ(back.GetTolerance(), 1270);
    // the names were taken: the copies read get "_1"
    const CCharDef* e = back.GetCharDef('E', 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Apertures().GetCustomAp(e->dcode)->name, "D2TChar_E_1");
    // Compares the strokes with a tolerance of 0; the differing aperture names and D-codes must
    // not count.
    EXPECT_TRUE(e->IsSameAs(*set.GetCharDef('E', 0), 0));
    EXPECT_EQ(back.GetMaxCharSize().x, set.GetMaxCharSize().x);
    // what is read writes the same text, up to the names
    bool ok = false;
    std::string again = back.CharSetText(ok);
    EXPECT_TRUE(ok);
    for (const char* n : {"D2TChar_E_1", "D2TChar_Ampersand_1"}) {
        const size_t at = again.find(n);
        ASSERT_NE(at, std::string::npos);
        // Removes the two characters "_1" at the end of the name. "D2TChar_E_1" is 11 characters
        // long, so the cut starts 9 characters after the match and leaves "D2TChar_E".
        again.erase(at + std::strlen(n) - 2, 2);
    }
    EXPECT_EQ(again, text);
}

TEST_F(CharDefsTest, ToleranceUnits)
{
    // Units 3 with the metric flag 1 stands for the millimetre design, kInch with 0 for the inch
    // design. Every line describes the same length: 0.001 inch, 0.0254 mm and 1 mil are all 2540
    // database units.
    struct Case {
        const char* line;
        int units;
        int metric;
        int expected;
    } cases[] = {
        {"Tolerance\t0.001", kInch, 0, 2540},            // no unit: the design's units
        {"Tolerance\t0.0254", 3, 1, 2540},               // the same in a millimetre design
        {"Tolerance\t0.001 inch", 3, 1, 2540},           // a unit written is honoured
        {"Tolerance\t0.0254 mm", kInch, 0, 2540},
        {"Tolerance\t1 mils", 3, 1, 2540},
        {"Tolerance\t0.001 furlongs", kInch, 0, 2540},   // unknown word: logged, design's units
    };
    for (const Case& c : cases) {
        // The design's units are set before the file is read because a tolerance without a unit
        // takes its meaning from them at that moment.
        GetDesignEnv().Units = c.units;
        GetDesignEnv().ViewMetric = c.metric;
        const std::string path = Path("tol.csd");
        // These lines end in a bare "\n", unlike the files the set writes, so the reader has to
        // accept both line ends.
        WriteAll(path, std::string("Pradelix(tm) Character Definition File\nVersion 1.0\n") + c.line + "\n\n");
        CCharDefs set(*table);
        // The unknown unit loads with the same result code as the others; the log entry checked
        // after the loop is the only sign of it.
        EXPECT_EQ(set.ReadCharSetFile(path), kCsdLoaded) << c.line;
        EXPECT_EQ(set.GetTolerance(), c.expected) << c.line;
    }
    EXPECT_TRUE(LogHas("unknown unit"));
    // written in a millimetre design, read in an inch one: the same tolerance
    GetDesignEnv().Units = 3;
    GetDesignEnv().ViewMetric = 1;
    CCharDefs set(*table);
    // 2540 units are 0.001 inch, which a millimetre design writes as 0.0254 mm.
    set.SetTolerance(2540);
    ASSERT_TRUE(set.WriteCharSetFile(Path("mm.csd")));
    EXPECT_NE(ReadAll(Path("mm.csd")).find("Tolerance\t0.0254 mm\r\n"), std::string::npos);
    // The design is switched between writing and reading so that the written unit has to win.
    // Taken as inches, 0.0254 would become 64516 instead of 2540.
    GetDesignEnv().Units = kInch;
    GetDesignEnv().ViewMetric = 0;
    CCharDefs back(*table);
    ASSERT_EQ(back.ReadCharSetFile(Path("mm.csd")), kCsdLoaded);
    EXPECT_EQ(back.GetTolerance(), 2540);
}

TEST_F(CharDefsTest, ResultCodesKeepWhatWasRead)
{
    CCharDefs source(*table);
    ASSERT_TRUE(source.AddCharDef('E', Char(*layer, 'E', 0, 0), false, 0));
    ASSERT_TRUE(source.AddCharDef('L', Char(*layer, 'L', 20000, 0), false, 0));
    bool ok = false;
    // The valid text is taken from the set without a file, and the faulty cases are cut from it.
    // That keeps them in step with the written format.
    const std::string good = source.CharSetText(ok);
    // The text before this offset holds the header and the complete block of E. Cases built on it
    // therefore keep one definition, whatever follows.
    const size_t second = good.find("Character L");
    ASSERT_NE(second, std::string::npos);
    // The title is compared with case, so a small "p" is not a character set, and a title without
    // a version line is not one either. Only a version line with another number gives the version
    // code.
    struct Case {
        std::string text;
        int code;
        int kept;
    } cases[] = {
        {"", kCsdNotCharSet, 0},
        {"pradelix(tm) Character Definition File\r\nVersion 1.0\r\n", kCsdNotCharSet, 0},
        {"Pradelix(tm) Character Definition File\r\n", kCsdNotCharSet, 0},
        {"Pradelix(tm) Character Definition File\r\nVersion 2.0\r\n", kCsdBadVersion, 0},
        {good.substr(0, second) + "Character LL\r\n", kCsdBadCharacter, 1},
        {good.substr(0, second) + "Character L\r\n", kCsdTruncated, 1},
        {good.substr(0, second) + "Character L\r\n\tD2TChar_L 1 2 1 0\r\n\t7\r\n\t30 1\r\n", kCsdTruncated, 1},
        {good, kCsdLoaded, 2},
    };
    for (const Case& c : cases) {
        const std::string path = Path("case.csd");
        WriteAll(path, c.text);
        // Each case gets an empty set, so the count afterwards is what this one file contributed.
        CCharDefs set(*table);
        EXPECT_EQ(set.ReadCharSetFile(path), c.code) << c.text;
        // A failed read does not undo itself: definitions completed before the fault stay in the
        // set.
        EXPECT_EQ(set.GetCharDefCount(), c.kept) << c.text;
    }
    CCharDefs none(*table);
    EXPECT_EQ(none.ReadCharSetFile(Path("missing.csd")), kCsdCannotOpen);
    EXPECT_EQ(ReportCharSetResult(kCsdBadVersion, "x.csd"),
              "File \"x.csd\" is an unsupported version character definition file!");
}

TEST_F(CharDefsTest, UnprintableCharacterIsSkippedAndFreed)
{
    CCharDefs source(*table);
    ASSERT_TRUE(source.AddCharDef('L', Char(*layer, 'L', 0, 0), false, 0));
    bool ok = false;
    std::string text = source.CharSetText(ok);
    // L is the only definition, so its block runs from here to the end of the text.
    const size_t at = text.find("Character L");
    // a hand-edited copy of the block under a character below "!"
    const std::string block = text.substr(at);
    // Code 127 lies just past the last permitted code, 126. Taking the length of "Character L" off
    // the block leaves its aperture lines, which now follow the new heading.
    text += std::string("Character \x7f") + block.substr(std::string("Character L").size());
    WriteAll(Path("odd.csd"), text);
    // Taken after the source set has made its aperture, so the loop below looks just at slots
    // added by the read.
    const int customs = Apertures().GetCustomApCount();
    CCharDefs set(*table);
    // The odd character does not fail the load; it is logged and left out.
    EXPECT_EQ(set.ReadCharSetFile(Path("odd.csd")), kCsdLoaded);
    EXPECT_EQ(set.GetCharDefCount(), 1);
    EXPECT_TRUE(LogHas("character code 127 is not printable"));
    // only the printable definition holds a definition slot
    int live = 0;
    // A slot may be empty or marked free, and neither counts as live. Two live slots would mean
    // that the aperture of the skipped definition was left behind.
    for (int i = customs; i < Apertures().GetCustomApCount(); ++i)
        if (Apertures().GetCustomApAt(i) && !Apertures().GetCustomApAt(i)->IsFree())
            ++live;
    EXPECT_EQ(live, 1);
}

TEST_F(CharDefsTest, FailedWriteKeepsTheOldFile)
{
    CCharDefs set(*table);
    ASSERT_TRUE(set.AddCharDef('L', Char(*layer, 'L', 0, 0), false, 0));
    // The parent folders do not exist, so the file cannot be created.
    EXPECT_FALSE(set.WriteCharSetFile(m_folder.Path() + "/no/such/folder/set.csd"));
    // The flag must survive a failed write, or the unsaved definitions would pass for saved ones.
    EXPECT_TRUE(set.IsModified());
}

}  // namespace
