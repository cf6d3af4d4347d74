// The Gerber block reader: blocks, terminators, the parameter mode, character sets, Ctrl-Z and
// include files.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Hands out its text a few bytes at a time, and can fail after a number of bytes.
class TrickleSource final : public IByteSource {
public:
    // A negative failAfter, the default, means that no read fails.
    TrickleSource(std::string text, std::size_t step, long failAfter = -1)
        : m_text(std::move(text)), m_step(step), m_failAfter(failAfter)
    {}
    long Read(char* buffer, std::size_t size) override
    {
        // The limit is tested against the bytes already handed out, before a read and not within
        // it: with step 3 and failAfter 6, two reads give three bytes each and the third fails.
        if (m_failAfter >= 0 && static_cast<long>(m_pos) >= m_failAfter)
            return -1;
        // At the end of the text this comes to 0, which tells the reader that the data is over.
        const std::size_t n = std::min({size, m_step, m_text.size() - m_pos});
        m_text.copy(buffer, n, m_pos);
        m_pos += n;
        return static_cast<long>(n);
    }

private:
    std::string m_text;
    std::size_t m_step;
    std::size_t m_pos = 0;
    long m_failAfter;
};

class BlockReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_format = EnvFormats().Input(0);
    }
    void TearDown() override { ResetSession(); }

    // Set up as the reader does: both switches on, the format's character set, terminator
    // detection.
    void Prepare(CGerberBlockReader& r)
    {
        // The reader gets the address of the fixture's format, so a test changes m_format before
        // it calls Prepare. Switches that Prepare sets itself, such as the dropping of spaces,
        // have to be changed after it.
        r.SetFormat(&m_format);
        r.ResetBlockReader();
        r.SetCharacterSet(m_format.characterSet);
        r.SetRs274xAware(true);
        r.SetDropSpaces(true);
        r.DetectBlockTerminators(m_format);
    }
    std::vector<std::string> Blocks(CGerberBlockReader& r)
    {
        std::vector<std::string> out;
        std::string block;
        while (r.ReadGerberBlock(block) > 0) {
            EXPECT_EQ(block.c_str()[block.size()], '\0');
            out.push_back(block);
            // No test expects this many blocks, so a reader that never reports the end fails its
            // comparison instead of hanging the run.
            if (out.size() > 1000)
                break;
        }
        return out;
    }
    // Each call cuts the text with a new source and a new reader, so changes to m_format take
    // effect and no state is carried over from the call before.
    std::vector<std::string> Blocks(const std::string& text)
    {
        CMemoryByteSource src(text);
        CGerberBlockReader r(src);
        Prepare(r);
        return Blocks(r);
    }
    // Returns copies of the texts, which stay valid when the log is reset for a second run.
    std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        for (const auto& e : LogEntries())
            out.push_back(e.text);
        return out;
    }

    using V = std::vector<std::string>;
    pxtest::TempFolder m_folder{"blocks"};
    tagFILEFORMAT m_format;
};

TEST_F(BlockReaderTest, CommentsKeepTheirSpacesAndPercentSigns)
{
    CMemoryByteSource src("G04 A%B*X1*");
    CGerberBlockReader r(src);
    Prepare(r);
    std::string block;
    ASSERT_GT(r.ReadGerberBlock(block), 0u);
    EXPECT_EQ(block, "G04 A%B");
    EXPECT_EQ(r.ParameterMode(), 0);

    // G41 keeps the space but not the percent sign, which steps the parameter mode.
    CMemoryByteSource src41("G41 A%B*");
    CGerberBlockReader r41(src41);
    Prepare(r41);
    ASSERT_GT(r41.ReadGerberBlock(block), 0u);
    EXPECT_EQ(block, "G41 AB");
    EXPECT_EQ(r41.ParameterMode(), 1);

    // The short form G4 counts as a comment just as G04 does, so the percent sign stays in the
    // text.
    EXPECT_EQ(Blocks("G4 x%y*"), (V{"G4 x%y"}));
}

TEST_F(BlockReaderTest, AParameterWithoutItsStarStillEnds)
{
    CMemoryByteSource src("%FSLAX24Y24%");
    CGerberBlockReader r(src);
    Prepare(r);
    std::string block;
    ASSERT_GT(r.ReadGerberBlock(block), 0u);
    EXPECT_EQ(block, "FSLAX24Y24");
    // The second percent sign has already ended the block, yet the mode still answers 1: after a
    // read it tells the mode the block belongs to.
    EXPECT_EQ(r.ParameterMode(), 1);
    const V logs = LogTexts();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "Missing '*' line terminator inside '%' delimited RS-274X parameter block: \"FSLAX24Y24\"");

    // Without messages nothing is logged; the block ends all the same.
    ResetLogList();
    CMemoryByteSource quiet("%MOIN%");
    CGerberBlockReader q(quiet);
    Prepare(q);
    q.SetMessages(false);
    ASSERT_GT(q.ReadGerberBlock(block), 0u);
    EXPECT_EQ(block, "MOIN");
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(BlockReaderTest, TheParameterModeFollowsThePercentSigns)
{
    CMemoryByteSource src("%FSLAX24Y24*MOIN*%X1Y1D03*%LPC*%");
    CGerberBlockReader r(src);
    Prepare(r);
    std::string block;
    std::vector<std::pair<std::string, int>> seen;
    while (r.ReadGerberBlock(block) > 0)
        seen.emplace_back(block, r.ParameterMode());
    // The first '%' steps the mode to 1 for both FSLAX24Y24 and MOIN, the next one back to 0 for
    // X1Y1D03, and the third to 1 again for LPC. The last '%' has no block after it and shows only
    // in the mode after the loop.
    const std::vector<std::pair<std::string, int>> want{{"FSLAX24Y24", 1}, {"MOIN", 1}, {"X1Y1D03", 0}, {"LPC", 1}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(r.ParameterMode(), 0);
}

TEST_F(BlockReaderTest, SpacesAreDroppedOutsideCommentsAndMacroComments)
{
    EXPECT_EQ(Blocks("X100 Y200*"), (V{"X100Y200"}));
    // Inside a parameter a block beginning with 0 is a macro comment and keeps its spaces. One
    // pair of percent signs spans all three blocks here.
    EXPECT_EQ(Blocks("%AMBOX*0 a comment*1,1,0.5,0,0*%"), (V{"AMBOX", "0 a comment", "1,1,0.5,0,0"}));
    // A leading space is never kept.
    EXPECT_EQ(Blocks(" G04 x*"), (V{"G04 x"}));
    // Outside a parameter a block beginning with 0 loses its spaces.
    EXPECT_EQ(Blocks("0 1*"), (V{"01"}));

    CMemoryByteSource src("X1 Y2*");
    CGerberBlockReader r(src);
    Prepare(r);
    // Has to follow Prepare, which turns the dropping of spaces on.
    r.SetDropSpaces(false);
    std::string block;
    r.ReadGerberBlock(block);
    EXPECT_EQ(block, "X1 Y2");
}

TEST_F(BlockReaderTest, LineEndsSplitOnlyWithoutTerminators)
{
    // With '*' in the file, line ends are dropped and counted.
    CMemoryByteSource src("X1\r\nY2*\nX3*\n");
    CGerberBlockReader r(src);
    Prepare(r);
    EXPECT_TRUE(r.TerminatorsPresent());
    EXPECT_EQ(Blocks(r), (V{"X1Y2", "X3"}));
    // The three line feeds are counted; the carriage return before the first one adds nothing.
    EXPECT_EQ(r.Line(), 3);

    // Without any, line ends end blocks and the line counter stays.
    CMemoryByteSource plain("X1Y1D02\r\n\r\nX2Y2D01\nX3\r");
    CGerberBlockReader p(plain);
    Prepare(p);
    EXPECT_FALSE(p.TerminatorsPresent());
    // The doubled CR LF yields no empty block, and a lone carriage return at the end of the data
    // ends X3 as well as a line feed would.
    EXPECT_EQ(Blocks(p), (V{"X1Y1D02", "X2Y2D01", "X3"}));
    EXPECT_EQ(p.Line(), 0);

    // honorCrLf: line ends split even with terminators in the file.
    m_format.honorCrLf = 1;
    // Here both the line feed and the '*' end blocks, so X1 and Y2 stay apart, while without the
    // switch a line end inside a block is dropped and its two halves are joined.
    EXPECT_EQ(Blocks("X1\nY2*X3\n"), (V{"X1", "Y2", "X3"}));
    m_format.honorCrLf = 0;

    // A '*' after the first 2,048 bytes is not seen by the detection.
    const std::string late = std::string(2100, 'X') + "*\nY1\n";
    const V blocks = Blocks(late);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1], "Y1");
}

TEST_F(BlockReaderTest, DollarEndsBlocksOnlyWhereTheFormatSaysSo)
{
    m_format.dialect = kDialectRS274D;
    m_format.SetTerminator("$");
    EXPECT_EQ(Blocks("X1Y1D01$X2Y2D01$"), (V{"X1Y1D01", "X2Y2D01"}));
    m_format.dialect = kDialectRS274X;
    // In this dialect '$' is ordinary text even though the format still names it as terminator, so
    // the whole text is one block that ends with the data.
    EXPECT_EQ(Blocks("X1Y1D01$X2Y2D01$"), (V{"X1Y1D01$X2Y2D01$"}));
    m_format.dialect = kDialectRS274D;
    m_format.SetTerminator("*");
    // The dialect alone is not enough either: with '*' as the terminator the '$' stays inside the
    // block.
    EXPECT_EQ(Blocks("X1$Y1*"), (V{"X1$Y1"}));
}

TEST_F(BlockReaderTest, EieFormatStatementEndsAtItsPercentSign)
{
    m_format.dialect = kDialectEIE;
    CMemoryByteSource src("%FORMAT24%X1*");
    CGerberBlockReader r(src);
    Prepare(r);
    std::string block;
    r.ReadGerberBlock(block);
    // As with a parameter that lacks its star, the second percent sign ends the block, but in this
    // dialect that is regular and nothing is logged.
    EXPECT_EQ(block, "FORMAT24");
    EXPECT_EQ(r.ParameterMode(), 1);
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(BlockReaderTest, ControlCharactersAndNulsAreDropped)
{
    // The length is given because the text holds a NUL, at which a plain literal would end. The
    // literal is split because a hex escape takes in all hex digits that follow it, here the 1 and
    // the 2.
    const std::string text("X\x01"
                           "1\0Y\x7f"
                           "2*",
                           8);
    CMemoryByteSource src(text);
    CGerberBlockReader r(src);
    Prepare(r);
    EXPECT_EQ(Blocks(r), (V{"X1Y2"}));
    EXPECT_EQ(r.ControlCount(), 0) << "the state is reset at the end of the data";
    const std::string text2("X\x01\x02\0"
                            "1*Y",
                            8);
    CMemoryByteSource src2(text2);
    CGerberBlockReader r2(src2);
    Prepare(r2);
    std::string block;
    r2.ReadGerberBlock(block);
    EXPECT_EQ(block, "X1");
    // The bytes 0x01 and 0x02 are counted and the NUL is not. The count can still be read because
    // the data goes on after the '*', so the reset at its end has not happened yet.
    EXPECT_EQ(r2.ControlCount(), 2);
}

TEST_F(BlockReaderTest, CtrlZEndsTheData)
{
    // Ctrl-Z also ends the block being built: Y2 is handed out without its '*', and nothing after
    // it is read. Directly after a '*' it leaves no empty block behind.
    EXPECT_EQ(Blocks("X1*Y2\x1aX3*Y4*"), (V{"X1", "Y2"}));
    EXPECT_EQ(Blocks("X1*\x1aX3*Y4*"), (V{"X1"}));
}

TEST_F(BlockReaderTest, CharacterSetsAreTranslatedBeforeCutting)
{
    m_format.characterSet = kCharsetEia;
    // Cut before translation, 0x01 and 0x02 would be dropped as control characters, and no byte
    // here is an ASCII '*'. Translated first, they become digits and both blocks find their ends.
    EXPECT_EQ(Blocks("\x37\x01\x80\x38\x02\x80"), (V{"X1", "Y2"}));
    m_format.characterSet = kCharsetEbcdic;
    // "X1*" in EBCDIC.
    EXPECT_EQ(Blocks("\xE7\xF1\x5C\xE8\xF2\x5C"), (V{"X1", "Y2"}));
}

TEST_F(BlockReaderTest, ChunkBoundariesChangeNothing)
{
    const std::string text = "%FSLAX24Y24*%\r\nG04 a comment*\r\nX1 Y2D03*\r\n%LPC*%X3Y4D02*M02*";
    const V whole = Blocks(text);
    // Step 1 puts a boundary between any two characters, such as the CR and LF of a line end or a
    // '*' and the '%' after it; 4096 is longer than the text and gives it in one read.
    for (std::size_t step : {1u, 2u, 3u, 7u, 4096u}) {
        TrickleSource src(text, step);
        CGerberBlockReader r(src);
        Prepare(r);
        EXPECT_EQ(Blocks(r), whole) << step;
    }
    // The uncut result is checked against a written list too, since the loop alone would accept
    // blocks that are wrong in the same way at every step.
    EXPECT_EQ(whole, (V{"FSLAX24Y24", "G04 a comment", "X1Y2D03", "LPC", "X3Y4D02", "M02"}));
}

TEST_F(BlockReaderTest, AFailedReadEndsTheDataWithWhatWasRead)
{
    // Two reads deliver "X1*" and "Y2*"; the third fails, so X3 never reaches the reader.
    TrickleSource src("X1*Y2*X3*Y4*", 3, 6);
    CGerberBlockReader r(src);
    Prepare(r);
    EXPECT_EQ(Blocks(r), (V{"X1", "Y2"}));
}

TEST_F(BlockReaderTest, IncludeFilesReadInPlaceAndDoNotNest)
{
    CMemoryByteSource outer("A*%IFinc.gbr*%B*");
    CGerberBlockReader r(outer);
    Prepare(r);
    std::string block;
    V seen;
    while (r.ReadGerberBlock(block) > 0) {
        seen.push_back(block + "@" + std::to_string(r.ParameterMode()));
        // The reader hands out the IF block like any other and the caller opens the file, so the
        // next blocks come from the include before the rest of the outer text.
        if (block == "IFinc.gbr") {
            EXPECT_TRUE(r.OpenInclude(std::make_unique<CMemoryByteSource>("%MOIN*%C*D")));
            EXPECT_TRUE(r.IncludeOpen());
            EXPECT_FALSE(r.OpenInclude(std::make_unique<CMemoryByteSource>("E*"))) << "no nesting";
        }
    }
    // The include starts outside a parameter; afterwards the outer file's mode comes back.
    EXPECT_EQ(seen, (V{"A@0", "IFinc.gbr@1", "MOIN@1", "C@0", "D@0", "B@0"}));
    // The reader closes the include by itself once its data is used up.
    EXPECT_FALSE(r.IncludeOpen());
}

TEST_F(BlockReaderTest, CtrlZInAnIncludeEndsOnlyTheInclude)
{
    // Ctrl-Z stands once after a finished block and once inside one; in both cases C is handed
    // out, D is not, and the outer file goes on with B. The literals are split because D is a hex
    // digit and would join the escape.
    for (const char* inc : {"C*\x1a"
                            "D*",
                            "C\x1a"
                            "D*"}) {
        CMemoryByteSource outer("A*B*");
        CGerberBlockReader r(outer);
        Prepare(r);
        std::string block;
        V seen;
        while (r.ReadGerberBlock(block) > 0) {
            seen.push_back(block);
            if (block == "A")
                r.OpenInclude(std::make_unique<CMemoryByteSource>(inc));
        }
        EXPECT_EQ(seen, (V{"A", "C", "B"})) << inc;
    }
}

TEST_F(BlockReaderTest, SavedStateComesBack)
{
    CMemoryByteSource src("X1*Y2*");
    CGerberBlockReader r(src);
    Prepare(r);
    std::string block;
    r.ReadGerberBlock(block);
    // Saving with true also takes the state away from the reader, which the next check sees by the
    // detected terminators being gone. The place in the data is part of what is saved: after the
    // restore, reading goes on with Y2.
    auto saved = r.SaveBlockReaderState(true);
    EXPECT_FALSE(r.TerminatorsPresent());
    r.RestoreBlockReaderState(std::move(saved));
    // Restoring from null must leave the state just brought back as it is.
    r.RestoreBlockReaderState(nullptr);
    EXPECT_TRUE(r.TerminatorsPresent());
    r.ReadGerberBlock(block);
    EXPECT_EQ(block, "Y2");
}

TEST_F(BlockReaderTest, AppendedBlocksMatchReadBlocksAndKeepTheTextBefore)
{
    // Each case's decisions look back at the block being built (its first characters, comment
    // numbers, the FORMAT statement, the missing '*' message): built at the end of other text
    // they must come out the same.
    const char* cases[] = {
        "G04 A%B*X1*",
        "%AMBOX*0 a comment*1,1,0.5,0,0*%X100 Y200*",
        "%FSLAX24Y24%X1Y1D03*%MOIN%",
        "G41 A%B*G4 x%y*0 1*",
        "N12X1Y2D01*N*X3\x1aX4*",
        "X1Y1D02\r\n\r\nX2Y2D01\nX3\r",
    };
    for (const char* text : cases) {
        ResetLogList();
        // Blocks and log texts of the one-block reader are the reference. The log is reset before
        // the second run, or its entries would be added to those of the first.
        const V want = Blocks(text);
        const V wantLogs = LogTexts();
        ResetLogList();
        CMemoryByteSource src(text);
        CGerberBlockReader r(src);
        Prepare(r);
        // Text in front shows up a reader that looks at the start of the string where it means the
        // start of the block.
        std::string all = "before";
        V got;
        std::size_t n = 0;
        // The result is the length of the block just added, so the last n characters are the
        // block. The '|' put after it stands directly before the next block and must not influence
        // it.
        while ((n = r.AppendGerberBlock(all)) > 0) {
            got.push_back(all.substr(all.size() - n));
            all += '|';
        }
        EXPECT_EQ(got, want) << text;
        EXPECT_EQ(LogTexts(), wantLogs) << text;
        std::string joined = "before";
        for (const auto& b : want)
            joined += b + '|';
        // Comparing the whole string also shows that the earlier text and the separators were left
        // untouched.
        EXPECT_EQ(all, joined) << text;
    }
}

TEST_F(BlockReaderTest, PlainBlocksCutTogetherAsOneAtATime)
{
    // Read a byte at a time, every block is built character by character: cut in runs from the
    // whole text, the blocks, the line count after each and the parameter mode must be the same.
    std::vector<std::string> cases = {
        "X1Y1D02*\nX2Y2D01*\nX3Y3D03*\n",
        "G04 head*\n%FSLAX24Y24*%\r\nX1Y2D03*\r\n\r\nX3Y4D01*\nM02*\n",
        "X1D01**\n*X2D02*\nIPPOS*\nX3D03*N10X4D01*NX5*\n",
        "X1 Y2D03*\nX3Y4D03*\n%LPC*%\nX5Y6D03*\nX7\x01Y8D03*X9$Y1D03*\n",
        "D10*\nX1Y1D03*\nX2Y2",
        "X1D03*\nX2D03*\x1aX3D03*",
        "%ADD10C,0.01*ADD11R,1X2*%\nX1D03*\n\n\n\nX2D03*\r",
    };
    // Blocks of every length up to past 64 bytes, so that their ends fall at each place of the
    // bytes the cutter looks at together, plain and with a byte that needs a decision (or a high
    // byte, which does not) at each place within them.
    for (const char* odd : {"", " ", "$", "%", "\x7f", "\x01", "\t", "\x80", "\xff", "\r"}) {
        std::string text;
        for (int length = 1; length <= 90; ++length) {
            std::string block = "X";
            for (int i = 1; i < length; ++i)
                block += static_cast<char>('0' + i % 10);
            // The place runs from 0 to the length, so the byte can also come first or last. For
            // length 10 it is 70 % 11 = 4, which puts the byte between X123 and 456789.
            if (*odd)
                block.insert(static_cast<size_t>(length * 7 % (length + 1)), odd);
            text += block + (length % 3 ? "*\n" : "*\r\n");
        }
        cases.push_back(text);
    }
    for (const std::string& each : cases) {
        const char* text = each.c_str();
        struct Cut {
            std::string block;
            int line;
            int mode;
            bool operator==(const Cut&) const = default;
        };
        std::vector<Cut> want;
        {
            // The expected blocks come from single-byte reads, each with the line count and mode
            // right after it.
            TrickleSource src(text, 1);
            CGerberBlockReader r(src);
            Prepare(r);
            std::string block;
            while (r.ReadGerberBlock(block) > 0)
                want.push_back({block, r.Line(), r.ParameterMode()});
        }
        std::vector<Cut> got;
        CMemoryByteSource src(text);
        CGerberBlockReader r(src);
        Prepare(r);
        std::string all = "before";
        // Both arrays have room for the 4 blocks asked of CutPlainBlocks; the three numbers have
        // to change together.
        std::size_t starts[4];
        int lines[4];
        for (;;) {
            // The fast cutter is tried first each time. When it returns 0, one block is read the
            // ordinary way, which copes with whatever stopped the cutter, and then the cutter gets
            // its next try; only a 0 from both ends the loop.
            if (const std::size_t n = r.CutPlainBlocks(all, 4, 1000, starts, lines)) {
                // Blocks cut together lie in the string one after another, each ended by a NUL,
                // with starts holding their offsets. Each has its own line count, since r.Line()
                // is asked only after the whole run; the mode is shared, so a run must not reach
                // across a change of mode.
                for (std::size_t i = 0; i < n; ++i)
                    got.push_back({all.c_str() + starts[i], lines[i], r.ParameterMode()});
                EXPECT_EQ(all.back(), '\0') << text;
                continue;
            }
            const std::size_t n = r.AppendGerberBlock(all);
            if (n == 0)
                break;
            got.push_back({all.substr(all.size() - n), r.Line(), r.ParameterMode()});
            all += '|';
        }
        // Asserted, because the loop below indexes both lists by the length of one.
        ASSERT_EQ(got.size(), want.size()) << text;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].block, want[i].block) << text << " block " << i;
            EXPECT_EQ(got[i].line, want[i].line) << text << " block " << i;
            EXPECT_EQ(got[i].mode, want[i].mode) << text << " block " << i;
        }
        EXPECT_EQ(all.compare(0, 6, "before"), 0) << text;
    }
}

TEST(BlockTextTest, CommentBlocksAndSequenceNumbers)
{
    // A comment is G04, or G4 with anything after it: G40 and G400 therefore count, while G004
    // does not. This is why G41 keeps its spaces when blocks are read.
    struct Case {
        const char* block;
        bool comment;
    } comments[] = {{"G04", true},  {"G4", true},   {"G40", true},  {"G49X", true}, {"G4x", true},  {"G", false},
                    {"G03", false}, {"G50", false}, {"G400", true}, {"X04", false}, {"G004", false}};
    for (const Case& c : comments)
        EXPECT_EQ(IsCommentBlock(c.block), c.comment) << c.block;
    // The result is the number of characters to skip, the N and its digits: 4 for N123. A lone N
    // is skipped as well, and a block without N gives 0.
    EXPECT_EQ(SkipSequenceNumber("N123X1"), 4u);
    EXPECT_EQ(SkipSequenceNumber("N"), 1u);
    EXPECT_EQ(SkipSequenceNumber("X1"), 0u);
    EXPECT_EQ(SkipSequenceNumber(""), 0u);
}

}  // namespace

TEST_F(BlockReaderTest, ByteSourcesTellTheirSize)
{
    const std::string path = m_folder / "sized.gbr";
    {
        // Binary mode keeps each line end a single byte on every platform: 11 + 9 + 5 = 25. In
        // text mode Windows would write 28.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("G04 sized*\nX1Y2D03*\nM02*\n", f);
        // Closing first makes sure that the buffered text is in the file before it is opened for
        // its size.
        ASSERT_EQ(std::fclose(f), 0);
    }
    std::unique_ptr<CFileByteSource> file = CFileByteSource::Open(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 25);
    // Reading does not change what the whole source holds.
    char buffer[8];
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 8);
    EXPECT_EQ(file->Size(), 25);
    CMemoryByteSource memory("X1Y2D03*");
    EXPECT_EQ(memory.Size(), 8);
    // A source that cannot tell answers -1.
    struct CUnsized final : IByteSource {
        // Only Read is overridden, so Size gives the answer of the interface itself.
        long Read(char*, std::size_t) override { return 0; }
    } unsized;
    EXPECT_EQ(unsized.Size(), -1);
}

TEST(GerberBlockReader, PlainRunEndsAtEachCharacterThatEndsPlainText)
{
    // Every byte at every place of a run longer than the sixteen taken at a time, and runs that
    // start inside the text or end short of it.
    const auto ends = [](unsigned char c) {
        // Bytes from 0x80 up do not end a run. The parameter has to be unsigned: as negative chars
        // they would pass the test for less than 0x20.
        return c < 0x20 || c == 0x7f || c == ' ' || c == '*' || c == '$' || c == '%';
    };
    for (int b = 0; b < 256; ++b) {
        for (std::size_t at = 0; at < 40; ++at) {
            std::string text(48, 'X');
            for (std::size_t i = 0; i < text.size(); ++i)
                text[i] = "0123456789XYD-+.G"[i % 17];
            text[at] = static_cast<char>(b);
            const bool stops = ends(static_cast<unsigned char>(b));
            EXPECT_EQ(stops ? at : text.size(), PlainRunEnd(text.data(), 0, text.size())) << b << " at " << at;
            for (std::size_t from : {std::size_t{1}, std::size_t{5}, std::size_t{17}}) {
                // A byte before the start must not be seen, one exactly at the start must. With
                // '*' at 5, starts 1 and 5 both give 5, and start 17 runs to the end at 48.
                const std::size_t expected = from > at || !stops ? text.size() : at;
                EXPECT_EQ(expected, PlainRunEnd(text.data(), from, text.size()))
                    << b << " at " << at << " from " << from;
            }
            // Two steps of sixteen and one byte over. An ending byte at 33 to 39 lies in the
            // buffer but past the given end, so the answer must stay 33.
            const std::size_t len = 33;
            EXPECT_EQ(stops && at < len ? at : len, PlainRunEnd(text.data(), 0, len)) << b << " at " << at;
        }
    }
    EXPECT_EQ(0u, PlainRunEnd("", 0, 0));
}
