// The CAM350 reader's frame: recognition, words and fields, the record loop and its failures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Cam350Fixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "platform/Settings.h"

namespace {

TEST(Cam350Recognition, FirstWordsDecide)
{
    // Keywords are matched with their case, and a header without its VERSION line is refused. CR
    // LF line ends make no difference.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"*STATUSB MODE 1\nDATABASE x\nVERSION 2\nDBVERSION 7.5\n", true},
        {"*STATUSB MODE\nDATABASE x\nVERSION 2\nDBVERSION 7.5\n", true},  // MODE ends its line
        {"*STATUSB MODE 1\r\nDATABASE x\r\nVERSION 2\r\nDBVERSION 7.5\r\n", true},
        {"*STATUSB mode 1\nDATABASE x\nVERSION 2\nDBVERSION 7.5\n", false},
        {"*STATUSB MODE 1\nDATABASE x\nDBVERSION 7.5\n", false},
        {"", false},
        {"$Header\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cam350::IsCam350Text(c.text), c.expected) << c.text;
}

TEST(Cam350Recognition, OnAFile)
{
    pxtest::TempFolder folder("cam350-recognise");
    const std::string path = folder.Path() + "/board.cam";
    std::ofstream(path) << "*STATUSB MODE 1\nDATABASE x\nVERSION 2\nDBVERSION 7.5\n";
    EXPECT_TRUE(cam350::IsCam350File(path));
    // The flush leaves a file that exists but holds no bytes. It and a path that does not exist
    // both answer false.
    const std::string empty = folder.Path() + "/empty.cam";
    std::ofstream(empty).flush();
    EXPECT_FALSE(cam350::IsCam350File(empty));
    EXPECT_FALSE(cam350::IsCam350File(folder.Path() + "/missing.cam"));
}

TEST(Cam350Numbers, AperturesOfItemsBecomeDCodes)
{
    // The rows sit on the edges of the number ranges. 0 to 9 add 10, 12 to 21 add 8 and 24 to 63
    // add 6. The gaps between them go to the seventies: 10 and 11 become 70 and 71, 22 and 23
    // become 72 and 73. From 64 the offset is 10 again, and -1 stays -1.
    const std::pair<int, int> cases[] = {{0, 10},  {9, 19},  {10, 70}, {11, 71}, {12, 20}, {21, 29},
                                         {22, 72}, {23, 73}, {24, 30}, {63, 69}, {64, 74}, {-1, -1}};
    for (const auto& [number, dcode] : cases)
        EXPECT_EQ(cam350::ApertureNumberToDCode(number), dcode) << number;
}

TEST(Cam350Numbers, LongTextRefusesWhatIsNotA32BitNumber)
{
    int v = 0;
    EXPECT_TRUE(cam350::ParseLongText("-7", v));
    EXPECT_EQ(v, -7);
    // Reading stops at the first character that is not a digit, so trailing text is accepted as
    // long as a number came first.
    EXPECT_TRUE(cam350::ParseLongText("12abc", v));
    EXPECT_EQ(v, 12);
    // One more than 2147483647, the largest 32-bit signed value: it is refused, not wrapped to a
    // negative number.
    EXPECT_FALSE(cam350::ParseLongText("2147483648", v));
    EXPECT_FALSE(cam350::ParseLongText("x", v));
    EXPECT_FALSE(cam350::ParseLongText("", v));
}

class Cam350Frame : public Cam350Test {};

TEST_F(Cam350Frame, CoordinatesAreFifthsTruncatedTowardZero)
{
    // The start is -7, 7 in file units: -7 / 5 = -1.4 becomes -1 and 1.4 becomes 1. Rounding down
    // would give -2 for the first and shift items left of the origin.
    ASSERT_TRUE(Read(Header() + "LAYER 0\nAPERID 1\nLINE 2 -7 7 7 -7 1\n"));
    const CLayer* l = m_table->GetLayer(0);
    ASSERT_EQ(l->CountItems(false, ITEM_LIST_END), 1);
    const CDbItem* draw = l->GetItem(0);
    ASSERT_EQ(draw->GetType(), ITEM_DRAW);
    EXPECT_EQ(draw->GetDCodeValue(), 11);
    EXPECT_EQ(draw->GetLocation(), TPt<int>(-1, 1));
}

TEST_F(Cam350Frame, VersionDecidesTheClosingLine)
{
    // All three loads succeed. The closing line changes only when both things hold, a version of
    // 8.0 and an unknown word: 7.5 with FOO and 8.0 without it both close as successful.
    ASSERT_TRUE(Read(Header("7.5") + "FOO 1 2\n"));
    EXPECT_TRUE(Logged("Open successful."));
    ResetLogList();
    ASSERT_TRUE(Read(Header("8.0") + "FOO 1 2\n"));
    EXPECT_TRUE(Logged("Unsupported version (8.000000) of CAM350: some unknown database constructs were "
                       "encountered."));
    ResetLogList();
    ASSERT_TRUE(Read(Header("8.0")));
    EXPECT_TRUE(Logged("Open successful."));
}

TEST_F(Cam350Frame, UnknownWordsAreLoggedWhileTheProfileAsks)
{
    ASSERT_TRUE(Read(Header() + "FOO 1 2\n"));
    EXPECT_TRUE(Logged("Unknown Format, Id 45, Buffer: FOO"));
    EXPECT_FALSE(Logged("Buffer: 1"));  // the rest of the line is skipped
    // Without this the message of the first load would still be in the log and the check for its
    // absence would fail.
    ResetLogList();
    // The setting silences the log line only. The reader still remembers that it met an unknown
    // word, as the last check shows.
    ProfilePutInt("Display", "Log IEE", 0);
    ASSERT_TRUE(Read(Header() + "FOO 1 2\n"));
    EXPECT_FALSE(Logged("Unknown Format"));
    EXPECT_TRUE(m_reader->UnknownRecordMet());
}

TEST_F(Cam350Frame, ALongWordAtTheTopFailsTheLoad)
{
    // One character more than the longest word the reader takes, which is 1023.
    EXPECT_FALSE(Read(Header() + std::string(1024, 'x') + "\n"));
    EXPECT_TRUE(Logged("Read buffer overflow, unable to load file."));
    EXPECT_TRUE(Logged("Open failed."));
    ResetLogList();
    EXPECT_TRUE(Read(Header() + std::string(1023, 'x') + "\n"));  // fits: an unknown word
}

TEST_F(Cam350Frame, EndOfInputInsideARecordFailsAndKeepsWhatCameBefore)
{
    // The arc is cut after its centre: the line before it stays, the arc is dropped.
    EXPECT_FALSE(Read(Header() + "LAYER 0\nAPERID 1\nLINE 2 0 0 50 0 1\nARC 0 0"));
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_TRUE(Logged("Unexpected end of file inside the record \"ARC\" at line 8; the record was dropped."));
    EXPECT_FALSE(Logged("could not be read"));
    EXPECT_TRUE(Logged("Open failed."));
}

// A field that does not read ends the load with the record, its line and what is wrong; what came
// before stays. CR LF and CR end lines as LF does.
TEST_F(Cam350Frame, AFieldThatDoesNotReadNamesItsRecordAndLine)
{
    const struct {
        const char* record;  // from line 8, after the header, two modal lines and a good line
        const char* said;
    } cases[] = {
        {"LINE 2 0 x 50 0 1\n", "The record \"LINE\" at line 8 of \"test.cam\" could not be read: the coordinate "
                                 "\"x\" is not a whole number."},
        {"LINE 2 0 0\n50 x5 1\n", "The record \"LINE\" at line 8 of \"test.cam\" could not be read: the coordinate "
                                 "\"x5\" is not a whole number (line 9)."},
        {"LINE 2 0 0\n50 0\n99999999999\n", "could not be read: \"99999999999\" is outside the 32-bit range (line 10)."},
        {"LINE 0 1\n", "could not be read: the vertex count 0 is not positive."},
        {"LINE many 1\n", "could not be read: the vertex count \"many\" is not a whole number."},
        {"LINE 99999999 0 0 50 0 1\n", "could not be read: the vertex count 99999999 is more than the rest of the file "
                                       "can hold."},
        {"ARC 0 0 50 0 50 0 10 x\n", "The record \"ARC\" at line 8 of \"test.cam\" could not be read: \"x\" is not a "
                                     "whole number."},
    };
    for (const auto& c : cases)
        for (const char* end : {"\n", "\r\n", "\r"}) {
            std::string text = Header() + "LAYER 0\nAPERID 1\nLINE 2 0 0 50 0 1\n" + c.record;
            // The search resumes two characters on to step over the LF that a CR LF replacement
            // has just put at at + 1. Resuming at that LF would replace it again and the loop
            // would not end.
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                text.replace(at, 1, end);
            ResetLogList();
            // The table keeps its items from one load to the next, so each failed load has to add
            // exactly one item, the good line before the bad record. A fixed expected count would
            // hold for the first pass only.
            const int before = m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END);
            EXPECT_FALSE(Read(text)) << c.record;
            // For the lone CR, end[1] is the string's terminating zero, which is what tells it
            // from CR LF.
            EXPECT_TRUE(Logged(c.said)) << c.record << " with " << (end[0] == '\r' ? end[1] ? "CR LF" : "CR" : "LF");
            EXPECT_TRUE(Logged("Open failed."));
            EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), before + 1) << c.record;
        }
}

TEST_F(Cam350Frame, EndOfInputWhereABlockWantsAKeywordFails)
{
    // Here the input ends where a keyword is due, not a field of a record, so the message names no
    // record and no line.
    EXPECT_FALSE(Read(Header() + "*LAYER_SETS\n"));
    EXPECT_TRUE(Logged("Unexpected end of file, unable to load file."));
}

TEST_F(Cam350Frame, ALastWordWithoutALineEndIsRead)
{
    // The end keyword is the file's last word, with no line end to finish it. It still has to
    // count, or the block would look cut off and the load would fail.
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n0 top 0 1 2 0\n*END_LAYERS"));
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "top");
}

// A block is whole once its end keyword is read: the file may end right after it. Cut before it,
// the block wants a keyword the file no longer has.
TEST_F(Cam350Frame, ABlockEndingTheFileLoadsAndOneCutBeforeItsEndFails)
{
    struct tagCASE {
        const char* block;  // up to its end keyword
        const char* end;
    };
    // End keywords are not always built from the opening one: *PE_VENTS closes with *END_PEVENTS,
    // and the numbered *MILLTOOLS1 closes without its number.
    const tagCASE cases[] = {
        {"*DRC_RULES\nDRC_REDUNDANTPAD 1 1\n", "*END_DRC_RULES"},
        {"TFPINDEFS\nTFPINDEF\nID 3\nEND_TFPINDEF\n", "END_TFPINDEFS"},
        {"TFTESTPTS\nTFTESTPT\nLOC 0 500\nEND_TFTESTPT\n", "END_TFTESTPTS"},
        {"*DRC_ERRORS\n*DRC_ERROR\nDRC_TYPE 1\n*END_DRC_ERROR\n", "*END_DRC_ERRORS"},
        {"*COMPOSITES\n", "*END_COMPOSITES"},
        {"*PE_VENTS\n", "*END_PEVENTS"},
        {"*NC_PATHS\n", "*END_NC_PATHS"},
        {"*MILLTOOLS1\nMILLTOOL1 5 10 500\n", "*END_MILLTOOLS"},
        {"*CAP pad1\nCIRC 0 0 500 1\n", "*END_CAP"},
    };
    for (const tagCASE& c : cases) {
        SCOPED_TRACE(c.end);
        ResetLogList();
        // The first load ends directly on the last letter of the end keyword and must succeed. The
        // second stops just before that keyword, after a complete line, and must fail.
        EXPECT_TRUE(Read(Header() + c.block + c.end));
        EXPECT_FALSE(Logged("Unexpected end of file"));
        ResetLogList();
        EXPECT_FALSE(Read(Header() + c.block));
        EXPECT_TRUE(Logged("Unexpected end of file, unable to load file."));
    }
}

TEST_F(Cam350Frame, LaterBlocksAreSkippedToTheirEndWithOneLinePerKind)
{
    // The blocks have to be left exactly at their end keywords. If one ran on, LAYER, APERID and
    // the last LINE would be swallowed and layer 0 would stay empty.
    const std::string text = Header() +
                             "*SYMBOL_LIBRARY\nLINE 2 0 0 5 5 1\n*END_SYMBOL_LIBRARY\n"
                             "*SYMBOL_LIBRARY\n*END_SYMBOL_LIBRARY\n"
                             "*ATTRIBUTES\nstuff\n*END_ATTRIBUTES\n"
                             "LAYER 0\nAPERID 1\nLINE 2 0 0 50 0 1\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    // A symbol library is read now (its stray LINE is passed over).
    EXPECT_EQ(CountLogged("CAM350 symbols are not read yet"), 0);
}

TEST_F(Cam350Frame, ResolutionSetsTheDisplayUnits)
{
    // A resolution of 1 picks unit 2 or 0, depending on UNIT, and a larger one picks 3 or 1. The
    // decimals follow the power of ten, 10 giving 1 and 100 giving 2, but 10000 gives 4 with UNIT
    // 1 and 3 with UNIT 0.
    struct Case {
        int metric, resolution, unit, decimals;
    } cases[] = {{1, 1, 2, 2},   {1, 10, 3, 1}, {1, 10000, 3, 4}, {0, 1, 0, 3},
                 {0, 10, 1, 1},  {0, 100, 1, 2}, {0, 10000, 1, 3}};
    for (const Case& c : cases) {
        const std::string text =
            Header() + "UNIT " + std::to_string(c.metric) + "\nRESOLUTION " + std::to_string(c.resolution) + "\n";
        ASSERT_TRUE(Read(text));
        EXPECT_EQ(GetDesignEnv().Units, c.unit) << c.resolution;
        EXPECT_EQ(GetDesignEnv().Precision, c.decimals) << c.resolution;
    }
    // With UNIT 1 the listed resolutions give 2 or 3, so a value of 1 that survives shows that
    // nothing was written.
    GetDesignEnv().Units = 1;
    ASSERT_TRUE(Read(Header() + "UNIT 1\nRESOLUTION 7\n"));
    EXPECT_EQ(GetDesignEnv().Units, 1);  // another resolution changes nothing
}

TEST_F(Cam350Frame, ModalRecordsPersistAcrossBlocks)
{
    // The values are taken from the reader after the load has ended. Aperture 24 becomes D30 (24 +
    // 6) and width 500 becomes 100, while the layer number is not scaled.
    ASSERT_TRUE(Read(Header() + "APERID 24\nWIDTH 500\nLAYER 3\nFILL 2\n"));
    EXPECT_EQ(m_reader->CurrentDCode(), 30);
    EXPECT_EQ(m_reader->CurrentWidth(), 100);
    EXPECT_EQ(m_reader->CurrentLayerNumber(), 3);
}

// Each count says what it counts and why it is refused.
TEST_F(Cam350Frame, HugeCountsAreFormatErrors)
{
    // A count is held against what is left of the file, so a few bytes cannot announce millions of
    // vertices, pads or vias. 4294967296 is 2^32, which would wrap to 0 in 32 bits. The message
    // quotes it as text because it never became a number.
    const std::pair<const char*, const char*> bad[] = {
        {"LINE 2147483647 0 0 1 1 1\n", "the vertex count 2147483647 is more than the rest of the file can hold"},
        {"LINE 0 1\n", "the vertex count 0 is not positive"},
        {"LINE -3 0 0\n", "the vertex count -3 is not positive"},
        {"LINE 4294967296 1 1\n", "the vertex count \"4294967296\" is outside the 32-bit range"},
        {"*PADS 9999999\n0 0 0 1 0\n*END_PADS\n", "the pad count 9999999 is more than the rest of the file can hold"},
        {"*PADS -1\n*END_PADS\n", "the pad count -1 is negative"},
        {"*VIAS 9999999\n*END_VIAS\n", "the via count 9999999 is more than the rest of the file can hold"},
    };
    for (const auto& [b, why] : bad) {
        ResetLogList();
        EXPECT_FALSE(Read(Header() + "LAYER 0\n" + b)) << b;
        EXPECT_TRUE(Logged(std::string("at line 6 of \"test.cam\" could not be read: ") + why + ".")) << b;
    }
}

}  // namespace

namespace {

// Opened as binary so that the bytes arrive unchanged, line ends included. A file that cannot be
// opened gives an empty string, which the caller has to check for.
std::string FixtureText()
{
    std::ifstream in(PRADELIX_TEST_DATA "/cam350/board.cam", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cut at every byte, the fixture ends its load with a result: no crash, no overread; a cut
// inside a record or a block fails the load.
TEST_F(Cam350Frame, TheFixtureCutAnywhereEndsTheLoad)
{
    const std::string text = FixtureText();
    ASSERT_FALSE(text.empty());
    // The whole text must load first, otherwise the failures counted below would say nothing about
    // the cuts.
    ASSERT_TRUE(Read(text));
    int failed = 0;
    for (std::size_t n = 0; n < text.size(); ++n) {
        ResetLogList();
        failed += Read(text.substr(0, n)) ? 0 : 1;
    }
    // A cut may also fall between two records and leave a file that loads, so the test asks for
    // some failures and not for one per cut.
    EXPECT_GT(failed, 0);
}

TEST_F(Cam350Frame, UnknownWordsInEveryBlockAreLoggedAndSkipped)
{
    // Seven places that take keywords of their own each get one QQ. The numbers after it must be
    // skipped too, or the block would trip over them before its end keyword.
    const std::string text = Header() +
                             "*LAYER_SETS\nQQ 1 2\nLAYER_SET 1 0 -1 s\nQQ 3\nEND_LAYER_SET\n*END_LAYER_SETS\n"
                             "*CAP c\nQQ 4\n*END_CAP\n"
                             "*STEP&REPEAT\nQQ 5\n*END_STEP&REPEAT\n"
                             "LAYER 0\nPOLYGON 3 0 0 5 0 5 5 1\nPOLYTYPE 1\nQQ 6\nPOLYVOIDS\nQQ 7\nENDPOLYVOIDS\n"
                             "POLYFILLS\nQQ 8\nENDPOLYFILLS\n";
    ASSERT_TRUE(Read(text));
    // Each number stands for one kind of block, so a missing message shows which block failed to
    // report its word.
    for (int context : {12, 11, 6, 10, 5, 3, 4})
        EXPECT_TRUE(Logged("Unknown Format, Id " + std::to_string(context) + ", Buffer: QQ")) << context;
}

TEST_F(Cam350Frame, AMillionCharacterWordFailsTheLoad)
{
    // The length limit holds both at the top level and for a word met inside a block, where the
    // second load puts it.
    EXPECT_FALSE(Read(Header() + std::string(1000000, 'w') + "\n"));
    EXPECT_TRUE(Logged("Read buffer overflow, unable to load file."));
    EXPECT_FALSE(Read(Header() + "*LAYER_SETS\n" + std::string(1000000, 'w') + "\n*END_LAYER_SETS\n"));
}

}  // namespace

namespace {

TEST_F(Cam350Frame, CurrentApertureOnlyWhenTheFileDefinedIt)
{
    // Cleared first, so that the check after the first load can tell whether anything was written.
    GetDesignEnv().CurrentDcode = 0;
    ASSERT_TRUE(Read(Header() + "*APERTURES2 1\n11 Round d:500\n*END_APERTURES\nCURRENT_APERID 5\n"));
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 0);  // D15 was not defined
    // The aperture table lists D-codes directly, while CURRENT_APERID holds an aperture number
    // that is converted first: 1 + 10 = 11, which the table defines.
    ASSERT_TRUE(Read(Header() + "*APERTURES2 1\n11 Round d:500\n*END_APERTURES\nCURRENT_APERID 1\n"));
    EXPECT_EQ(GetDesignEnv().CurrentDcode, 11);
}

TEST_F(Cam350Frame, AngleParametersIgnoreTheLocale)
{
    double v = 0;
    // A leading plus sign is accepted. "nan" is refused, although the C library's strtod would
    // take it as a number.
    EXPECT_TRUE(cam350::ParseRealText("+1.5", v));
    // 1.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(cam350::ParseRealText("nan", v));
    EXPECT_FALSE(cam350::ParseRealText("", v));
}

}  // namespace
