// Random and hostile text through the block reader, the sniffer, the EIE statements and the
// FIRE9000 header: each ends with a clear result, never reads past its input, and keeps the bounds
// of what it hands on (blocks without terminators, digits 0-6).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/Fire9000.h"
#include "io/gerber/Sniffer.h"
#include "io/gerber/eie/EieStatements.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override
    {
        ResetSession();
        // Messages gathered by the port would otherwise still be there for the next test.
        HeadlessUiPort().Clear();
    }

    // Texts made mostly of the characters these formats care about, now and then any byte.
    std::string RandomText(std::size_t maxLength)
    {
        // A hex escape takes in every hex digit that follows it, so the character after \x1a must
        // not be one.
        static const std::string alphabet = "%*$XYDGMN0123456789.,-+\r\n FSLTAIEMOINADCRPOLQUVBW=;:\x1a\"'";
        std::uniform_int_distribution<std::size_t> length(0, maxLength);
        std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
        std::uniform_int_distribution<int> any(0, 255);
        // One character in twenty is any byte at all, NUL and values above 127 included.
        std::uniform_int_distribution<int> coin(0, 19);
        // Both ends of the range count, so an empty text can come up too.
        std::string text(length(m_random), '\0');
        for (char& c : text)
            c = coin(m_random) == 0 ? static_cast<char>(any(m_random))
                                    : alphabet[static_cast<std::size_t>(pick(m_random))];
        return text;
    }

    pxtest::TempFolder m_folder{"hostile"};
    // The seed is fixed and each test has its own fixture, so a failing round comes back with the
    // same text under the same standard library, whichever tests ran before.
    std::mt19937 m_random{20261217};
};

TEST_F(HostileInputTest, BlockReaderInEveryCharacterSet)
{
    tagFILEFORMAT format = EnvFormats().Input(0);
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomText(600);
        // The settings change at different intervals, so that they meet in many combinations.
        // Round 35, for one, has character set 2, RS-274D, the "*" terminator, CR LF honoured and
        // spaces kept.
        format.characterSet = round % 3;
        format.dialect = round % 2 ? kDialectRS274D : kDialectEIE;
        format.SetTerminator(round % 4 ? "*" : "$");
        format.honorCrLf = round % 5 == 0;
        CMemoryByteSource src(text);
        CGerberBlockReader r(src);
        r.SetFormat(&format);
        r.SetMessages(round % 2 == 0);
        r.SetCharacterSet(format.characterSet);
        r.SetRs274xAware(true);
        r.SetDropSpaces(round % 7 != 0);
        r.DetectBlockTerminators(format);
        std::string block;
        std::size_t blocks = 0, bytes = 0;
        while (r.ReadGerberBlock(block) > 0) {
            // An ASSERT, because it also bounds the loop: a reader that stops moving forward would
            // otherwise hand out blocks for ever.
            ASSERT_LE(++blocks, text.size()) << "more blocks than bytes";
            bytes += block.size();
            // Holds in the rounds with "$" as the terminator as well, so later stages never see a
            // "*" inside a block.
            EXPECT_EQ(block.find('*'), std::string::npos);
            EXPECT_EQ(block.find('\0'), std::string::npos);
            // Dropping spaces keeps them only in comments and macro comment lines.
            if (round % 7 != 0) {
                // block[0] is looked at only after a space was found, so the block can't be empty
                // there.
                EXPECT_TRUE(block.find(' ') == std::string::npos || IsCommentBlock(block) || block[0] == '0') << block;
            }
        }
        EXPECT_LE(bytes, text.size());
        EXPECT_TRUE(r.ParameterMode() == 0 || r.ParameterMode() == 1);
    }
}

TEST_F(HostileInputTest, SnifferOnRandomFiles)
{
    for (int round = 0; round < 200; ++round) {
        // Every tenth round allows up to 70000 characters, the others 800, so long files are tried
        // without slowing every round.
        const std::string text = RandomText(round % 10 == 0 ? 70000 : 800);
        tagFILEFORMAT base = EnvFormats().Input(round % 2);
        base.characterSet = round % 3;
        for (int kind : {0, 1}) {
            // The sniffer gets a way to open the file rather than an open one: each call gives a
            // new source that starts at the first byte.
            auto f = SniffFormat([&text] { return std::make_unique<CMemoryByteSource>(text); }, "random", kind,
                                 round % 4 == 0, &base);
            // Random text need not be recognised as any format. Only a descriptor that is handed
            // back has to keep the bounds.
            if (!f)
                continue;
            EXPECT_GE(f->integerDigits, 0);
            EXPECT_LE(f->integerDigits, kMaxFormatDigits);
            EXPECT_GE(f->decimalDigits, 0);
            EXPECT_LE(f->decimalDigits, kMaxFormatDigits);
            EXPECT_LE(f->Terminator().size(), kTerminatorMax);
        }
    }
}

TEST_F(HostileInputTest, EieStatements)
{
    // The list and the D-code table are kept through all rounds, so later statements meet the
    // entries of earlier ones. The format is new in each round.
    CApertureList list(false);
    auto table = NewEIEDcodeTable();
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomText(40);
        tagFILEFORMAT f;
        // The keyword goes in front because random text would hardly ever start with it, and the
        // code behind it would not be reached.
        ParseEIEFormat("DF" + text, f);
        ParseEIEFormatOptions("FO" + text, f);
        EXPECT_LE(f.integerDigits, kMaxFormatDigits);
        EXPECT_LE(f.decimalDigits, kMaxFormatDigits);
        ParseEIEAperture("LAD" + text, list, *table);
        tagEIESTEPREPEAT sr;
        // The counts mean something only when the statement was accepted, and then there is at
        // least one copy each way.
        if (ParseEIEStepRepeat("SR" + text, sr)) {
            EXPECT_GE(sr.xCount, 1);
            EXPECT_GE(sr.yCount, 1);
        }
    }
    // Looking a code up must not change the answer for the next lookup of the same code.
    EXPECT_EQ(table->Translate(5000), table->Translate(5000));
}

TEST_F(HostileInputTest, Fire9000Fragments)
{
    CApertureList apertures(false);
    CLayerTable layers(&apertures);
    layers.Reset(0);
    layers.InitAllLayers(false);
    tagFILEFORMAT f = EnvFormats().Input(0);
    // One header and one format serve all 400 fragments, so a section left open by one round is
    // still open when the next fragment arrives.
    CFire9000Header header;
    static const char* const starts[] = {"PAR.", "APR.", "APR,7.", "A10:", "CIR,", "POL,X1,Y1,", "NEXT=", ""};
    // The start repeats every 8 rounds, the added full stop every 3 and preview every 5. These
    // have no common factor, so each combination has come up after 120 rounds.
    for (int round = 0; round < 400; ++round) {
        std::string fragment = starts[round % 8] + RandomText(60);
        // The full stop ends a section's text, so at least a third of the fragments are acted on
        // and not just collected.
        if (round % 3 == 0)
            fragment += '.';
        const int result = header.ReadFire9000Header(*layers.GetLayer(0), f, fragment, round % 5 == 0);
        EXPECT_GE(result, -2);
        EXPECT_LE(result, 1);
        EXPECT_LE(f.integerDigits, kMaxFormatDigits);
        EXPECT_LE(f.decimalDigits, kMaxFormatDigits);
        // Sizes are divided by this number, so a random "APR," must never leave it at zero or
        // below.
        EXPECT_GT(header.Divisor(), 0);
    }
}

}  // namespace
