// The input format sniffer on Gerber and drill files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "io/gerber/Sniffer.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Runs the sniffer on text held in memory. A clean session for each test keeps log entries and
// message boxes of one test out of the next.
class SnifferTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    std::unique_ptr<tagFILEFORMAT> Sniff(const std::string& text, int kind = 0, bool verbose = false)
    {
        // Kept in the fixture because the factory below captures just this. Each call of the
        // factory makes a new source over the same text, so reading can begin again at the first
        // byte.
        m_text = text;
        return SniffFormat([this] { return std::make_unique<CMemoryByteSource>(m_text); }, "test.gbr", kind, verbose,
                           nullptr);
    }
    // Returns the texts of all boxes recorded since the last Clear. Tests compare the whole list,
    // so an unexpected extra box fails them too.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    pxtest::TempFolder m_folder{"sniff"};
    std::string m_text;
};

TEST_F(SnifferTest, StatedFormatIsTakenAsStated)
{
    auto f =
        Sniff("G04 a board*\r\n%FSLAX24Y24*%\r\n%MOIN*%\r\n%ADD10C,0.01*%\r\nD10*\r\nX10000Y-5000D03*\r\nM02*\r\n");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, 0);
    EXPECT_EQ(f->dialect, kDialectRS274X);
    // The L of FSLAX says leading zeros are omitted, the A that coordinates are absolute, and 24
    // stands for two integer and four decimal digits.
    EXPECT_EQ(f->zeroSuppression, kZeroLeading);
    EXPECT_EQ(f->mode, kModeAbsolute);
    EXPECT_EQ(f->integerDigits, 2);
    EXPECT_EQ(f->decimalDigits, 4);
    EXPECT_EQ(f->metric, 0);
    EXPECT_FALSE(f->HasFlag(kFmtNotDetermined));
    // The terminator is the star together with the line end that follows it, as the file writes
    // them.
    EXPECT_EQ(f->Terminator(), "*\r\n");

    auto mm = Sniff("%FSTIX35Y35*%\n%MOMM*%\nG04 x*\nX1Y1D03*\n");
    ASSERT_TRUE(mm);
    EXPECT_EQ(mm->zeroSuppression, kZeroTrailing);
    EXPECT_EQ(mm->mode, kModeIncremental);
    EXPECT_EQ(mm->integerDigits, 3);
    EXPECT_EQ(mm->decimalDigits, 5);
    EXPECT_EQ(mm->metric, 1);
    EXPECT_EQ(mm->Terminator(), "*\n");

    // G90 and G91 override the FS mode.
    auto g91 = Sniff("%FSLAX24Y24*%\nG91*\nX1Y1D03*\n");
    // The A in the FS statement says absolute, yet the later G91 wins.
    EXPECT_EQ(g91->mode, kModeIncremental);
}

TEST_F(SnifferTest, DialectsAndTheirHeaders)
{
    // This dialect states its format inside G04 comments. MODE, UNIT, FORM and ZERO supply the
    // values checked below, so nothing is left undetermined.
    auto fire = Sniff("G04%PAR.*\nG04MODE=A;UNIT=M;FORM=3.3;ZERO=T;EOP.*\nX1Y1D03*\n");
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->dialect, kDialectFire9000);
    EXPECT_EQ(fire->mode, kModeAbsolute);
    EXPECT_EQ(fire->metric, 1);
    EXPECT_EQ(fire->zeroSuppression, kZeroTrailing);
    EXPECT_EQ(fire->integerDigits, 3);
    EXPECT_EQ(fire->decimalDigits, 3);
    EXPECT_FALSE(fire->HasFlag(kFmtNotDetermined));

    // The DF statement packs everything into 24LAE: digits 2.4, leading zeros omitted, absolute,
    // and inch units.
    auto eie = Sniff("%DF24LAE%\n%LAD10C0.01%\nX1Y1D03*\n");
    ASSERT_TRUE(eie);
    EXPECT_EQ(eie->dialect, kDialectEIE);
    EXPECT_EQ(eie->integerDigits, 2);
    EXPECT_EQ(eie->decimalDigits, 4);
    EXPECT_EQ(eie->zeroSuppression, kZeroLeading);
    EXPECT_EQ(eie->mode, kModeAbsolute);
    EXPECT_EQ(eie->metric, 0);

    // With no header of the other dialects, plain D-codes and coordinates come out as RS-274-D.
    auto d = Sniff("G54D10*\nX15000Y20000D02*\nX25000Y5000D01*\nX35000Y30000D01*\nX5000Y25000D01*\nM02*\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->dialect, kDialectRS274D);
}

TEST_F(SnifferTest, DigitsOutsideTheFieldAreRefused)
{
    // Seven and nine digits are too many, so the FS digits are dropped and the result is marked as
    // not determined, although the file is still sniffed.
    auto f = Sniff("%FSLAX79Y79*%\n%MOIN*%\nX1Y1D03*\n");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->integerDigits, 2) << "the guess from the coordinates";
    EXPECT_TRUE(f->HasFlag(kFmtNotDetermined));
    bool logged = false;
    // The refused digits must be named in the log, written as 7.9.
    for (const auto& e : LogEntries())
        logged = logged || e.text.find("7.9") != std::string::npos;
    EXPECT_TRUE(logged);

    auto fire = Sniff("G04%PAR.*\nG04FORM=12.99;EOP.*\nX1Y1D03*\n");
    ASSERT_TRUE(fire);
    // Just the upper bound is checked here, not which digits replace the refused 12.99.
    EXPECT_LE(fire->decimalDigits, 6);
    EXPECT_LE(fire->integerDigits, 6);
}

TEST_F(SnifferTest, UnstatedFormatIsGuessedFromTheCoordinates)
{
    auto f = Sniff("G54D10*\nX15000Y20000D02*\nX25000Y5000D01*\nX35000Y30000D01*\nX5000Y25000D01*\nM02*\n");
    ASSERT_TRUE(f);
    // No number starts with a zero and they differ in length (5000 beside 15000), which fits
    // omitted leading zeros. With 2.4 digits X35000 is 3.5 inches.
    EXPECT_EQ(f->zeroSuppression, kZeroLeading);
    EXPECT_EQ(f->mode, kModeAbsolute);
    EXPECT_EQ(f->integerDigits, 2);
    EXPECT_EQ(f->decimalDigits, 4);
    EXPECT_TRUE(f->HasFlag(kFmtNotDetermined)) << "guessed, not stated";

    // Leading zeros written: trailing zeros omitted.
    auto t = Sniff("X015Y02D02*\nX025Y005D01*\nX035Y03D01*\nX005Y025D01*\nX0125Y0175D01*\n");
    ASSERT_TRUE(t);
    // X015 and X0125 start with a zero and none ends in one. Read from the left with two integer
    // digits they are 1.5 and 1.25.
    EXPECT_EQ(t->zeroSuppression, kZeroTrailing);
}

TEST_F(SnifferTest, BlockEndsWithoutStars)
{
    // Without stars the line end alone closes a block; a dollar sign before it becomes part of the
    // terminator.
    auto f = Sniff("G54D10\r\nX15000Y20000D02\r\nX25000Y5000D01\r\nM02\r\n");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Terminator(), "\r\n");
    auto dollar = Sniff("G54D10$\nX15000Y20000D02$\nX25000Y5000D01$\n");
    ASSERT_TRUE(dollar);
    EXPECT_EQ(dollar->Terminator(), "$\n");
}

TEST_F(SnifferTest, NoCoordinatesMeansNothingDetermined)
{
    // A file without coordinates still yields a descriptor, so callers must look at the flag and
    // not just at the pointer.
    auto quiet = Sniff("G04 nothing here*\nM02*\n", 0, false);
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->HasFlag(kFmtNotDetermined));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(quiet->integerDigits, 2) << "the base keeps what the file does not state";

    // Verbose adds the message box; a descriptor is returned all the same.
    auto verbose = Sniff("G04 nothing here*\nM02*\n", 0, true);
    ASSERT_TRUE(verbose);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Filesize too small to determine format."}));
}

TEST_F(SnifferTest, FilesThatCannotBeSniffed)
{
    // A missing file gives null either way, and verbose decides whether the user is told.
    EXPECT_FALSE(SniffFileFormat(m_folder / "missing.gbr", 0, false, nullptr));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(SniffFileFormat(m_folder / "missing.gbr", 0, true, nullptr));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Can't open " + (m_folder / "missing.gbr")}));
    // Boxes pile up, and the next check expects a list with just its own message.
    HeadlessUiPort().Clear();

    EXPECT_FALSE(Sniff("", 0, true));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Can't read file test.gbr"}));
    HeadlessUiPort().Clear();
    // A file of zero bytes is refused without a box. The check after the next read proves it,
    // since it finds one box and that box is about terminators.
    EXPECT_FALSE(Sniff(std::string(100, '\0'), 0, false));

    // No line terminator is shown whatever verbose says.
    EXPECT_FALSE(Sniff("X1Y1D03", 0, false));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Can't find valid line terminators in file \"test.gbr\"."}));

    // A real file.
    const std::string path = m_folder / "board.gbr";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the sniffer opens the file.
    std::ofstream(path, std::ios::binary) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nX1Y1D03*\n";
    auto f = SniffFileFormat(path, 0, false, nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->dialect, kDialectRS274X);
    EXPECT_TRUE(IsRs274xFile(path));
    const std::string d = m_folder / "plain.gbr";
    std::ofstream(d, std::ios::binary) << "G54D10*\nX1Y1D03*\n";
    EXPECT_FALSE(IsRs274xFile(d));
    const std::string drill = m_folder / "drill.gbr";
    // Contains an ADD statement like a Gerber file, but the M48 on its first line makes it a drill
    // file, so the answer must be no.
    std::ofstream(drill, std::ios::binary) << "M48\nFMAT,2\n%\nX1Y1\n%ADD10C,1*%\n";
    EXPECT_FALSE(IsRs274xFile(drill));
    EXPECT_FALSE(IsRs274xFile(m_folder / "missing.gbr"));
}

TEST_F(SnifferTest, TheBaseDescriptorGivesTheCharacterSet)
{
    // "%FSLAX24Y24*%" then X1Y1D03* in EBCDIC.
    std::string ebcdic = "\x6C\xC6\xE2\xD3\xC1\xE7\xF2\xF4\xE8\xF2\xF4\x5C\x6C\x25\xE7\xF1\xE8\xF1\xC4\xF0\xF3\x5C\x25";
    // A copy, so the environment's own format keeps its character set.
    tagFILEFORMAT base = EnvFormats().Input(0);
    base.characterSet = kCharsetEbcdic;
    m_text = ebcdic;
    // Calls SniffFormat directly because the fixture's helper passes no base descriptor. The
    // character set comes from the base and must be kept in the result.
    auto f = SniffFormat([this] { return std::make_unique<CMemoryByteSource>(m_text); }, "e.gbr", 0, false, &base);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->integerDigits, 2);
    EXPECT_EQ(f->decimalDigits, 4);
    EXPECT_EQ(f->zeroSuppression, kZeroLeading);
    EXPECT_EQ(f->characterSet, kCharsetEbcdic);
}

// ---- Drill files ------------------------------------------------------------------------------

TEST_F(SnifferTest, AFirstLineM48IsADrillFile)
{
    // Gerber (kind 0) is asked for, yet the M48 turns the result into kind 1.
    auto f = Sniff("M48\nINCH,LZ,00.0000\nT01C0.035\n%\nT01\nX012500Y015000\nX022500Y035000\nM30\n", 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, 1);
    EXPECT_EQ(f->metric, 0);
    // In Excellon LZ means that leading zeros are kept, so it is the trailing ones that are
    // omitted.
    EXPECT_EQ(f->zeroSuppression, kZeroTrailing);
    EXPECT_EQ(f->integerDigits, 2);
    EXPECT_EQ(f->decimalDigits, 4);
    // The extents are ordered lowest X, highest X, lowest Y, highest Y. X012500 with 2.4 digits is
    // 1.25 inches and X022500 is 2.25.
    EXPECT_EQ(f->fileExtents[0], ToDbUnits(1.25, false, kUnitMillimetre));
    EXPECT_EQ(f->fileExtents[1], ToDbUnits(2.25, false, kUnitMillimetre));
    EXPECT_EQ(f->fileExtents[2], ToDbUnits(1.5, false, kUnitMillimetre));
    EXPECT_EQ(f->fileExtents[3], ToDbUnits(3.5, false, kUnitMillimetre));
}

TEST_F(SnifferTest, DrillDialects)
{
    struct Case {
        const char* text;
        int dialect;
    } cases[] = {
        {"M48\nFMAT,1\nINCH\n%\nX1Y1\n", kNcExcellon},      {"M48\nFMAT,2\nINCH\n%\nX1Y1\n", kNcExcellon2},
        {"M48\nINCH,TZ\n%\nT1\nM06\nX1Y1\n", kNcExcellon2}, {"M48\nINCH,TZ\n%\nT1\nX1Y1\n", kNcExcellon},
        {"%%3000\nX1000Y2000\n", kNcSiebMeyer3000},         {"%%1000\nX1000Y2000\n", kNcSiebMeyer1000},
    };
    // FMAT picks the Excellon dialect when present. Without it, an M06 after the tool selection
    // gives the second dialect and its absence the first. The number after the two percent signs
    // tells the Sieb & Meyer dialects apart.
    for (const Case& c : cases) {
        auto f = Sniff(c.text, 1);
        ASSERT_TRUE(f) << c.text;
        EXPECT_EQ(f->dialect, c.dialect) << c.text;
        EXPECT_EQ(f->kind, 1);
    }
    auto sieb = Sniff("%%3000\nX1000Y2000\n", 1);
    // The text names no units, so metric comes with the dialect.
    EXPECT_EQ(sieb->metric, 1);
}

TEST_F(SnifferTest, ExcellonHeaderWithoutDigits)
{
    auto f = Sniff("M48\nINCH,TZ\nT01C0.035\n%\nT01\nX12500Y15000\nX22500Y35000\nX1250Y8000\nM30\n", 1);
    ASSERT_TRUE(f);
    // TZ keeps trailing zeros, so the leading ones are omitted: the reverse of the LZ header
    // above.
    EXPECT_EQ(f->zeroSuppression, kZeroLeading);
    EXPECT_EQ(f->metric, 0);
    EXPECT_GE(f->integerDigits, 2);
    EXPECT_FALSE(f->decimalPoint);
}

TEST_F(SnifferTest, DecimalPointsInDrillCoordinates)
{
    auto f = Sniff("M48\nMETRIC\n%\nT01\nX12.5Y15.0\nX22.75Y35.125\nX1.5Y8.0\nM30\n", 1);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->decimalPoint);
    // With a written decimal point no zeros need to be filled in, so neither end counts as
    // suppressed.
    EXPECT_EQ(f->zeroSuppression, kZeroNone);
    EXPECT_EQ(f->metric, 1);
    // Taken from the longest fraction in the file, the three decimals of 35.125.
    EXPECT_EQ(f->decimalDigits, 3);
    EXPECT_EQ(f->fileExtents[0], ToDbUnits(1.5, true, kUnitMillimetre));
    EXPECT_EQ(f->fileExtents[3], ToDbUnits(35.125, true, kUnitMillimetre));
}

// What a drill file states about its numbers is taken before any guess; the Excellon defaults
// (inch 2.4, metric 3.3) stand in for digits that stated units leave out.
TEST_F(SnifferTest, StatedDrillFormats)
{
    // Here m and n are the integer and decimal digits expected, and guessed refers to the flag for
    // guessed digits, which is separate from the not-determined flag used for Gerber.
    struct Case {
        const char* name;
        const char* text;
        int metric, zeros, m, n;
        bool guessed;
    } cases[] = {
        {"Eagle: leading %, M72 and a comment",
         "%\nM48\nM72\n;FILE_FORMAT=2:4\nINCH,TZ\nT01C0.0240\n%\nT01\nX16910Y10810\nX15010Y12410\nM30\n", 0,
         kZeroLeading, 2, 4, false},
        {"Altium: comment after the units", "M48\nINCH,TZ\n;FILE_FORMAT=2:3\n%\nT01\nX1691Y1081\nX1501Y1241\nM30\n", 0,
         kZeroLeading, 2, 3, false},
        {"Altium metric", "M48\n;FILE_FORMAT=4:4\nMETRIC,LZ\n%\nT01\nX00123Y0045\nX0022Y0031\nM30\n", 1, kZeroTrailing,
         4, 4, false},
        {"malformed comments are ignored",
         "M48\n;FILE_FORMAT  4:4\n;FILE_FORMAT = 4 : f\nMETRIC,LZ\n%\nX00123Y0045\nX0022Y0031\n", 1, kZeroTrailing, 3,
         3, false},
        {"KiCad",
         "M48\n;FORMAT={2:4/ absolute / inch / suppress leading zeros}\nFMAT,2\nINCH\n%\nX16910Y10810\nX1501Y1241\n", 0,
         kZeroLeading, 2, 4, false},
        {"explicit digits", "M48\nMETRIC,TZ,000.000\n%\nX16910Y10810\nX15010Y12410\n", 1, kZeroLeading, 3, 3, false},
        {"inch default", "M48\nINCH,TZ\n%\nX16910Y10810\nX15010Y12410\n", 0, kZeroLeading, 2, 4, false},
        {"metric default", "M48\nMETRIC,LZ\n%\nX01691Y01081\nX0150Y0124\n", 1, kZeroTrailing, 3, 3, false},
        {"M71 after the header", "M48\n%\nM71\nX40500Y6270\nX37000Y8960\nY14040\n", 1, kZeroLeading, 3, 3, false},
        {"M71,TZ", "M48\nM71,TZ\nFMAT,2\n%\nX40500Y6270\nY3730\n", 1, kZeroLeading, 3, 3, false},
        {"M72 before M48", "M72\nM48\nT1C0.012\n%\nT1\nX16910Y10810\nX1501Y1241\nX250Y12410\n", 0, kZeroLeading, 2, 4,
         false},
    };
    // The digits matter as much as the zeros. In the 2:3 case X1691 is 1.691 inches, while 2.4
    // digits would make it 0.1691. In the 4:4 case X00123 fills up from the left to 0012.3, or
    // 12.3 mm. The malformed comments leave METRIC alone to decide, hence 3.3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Sniff(c.text, 1);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->kind, 1);
        EXPECT_EQ(f->metric, c.metric);
        EXPECT_EQ(f->zeroSuppression, c.zeros);
        EXPECT_EQ(f->integerDigits, c.m);
        EXPECT_EQ(f->decimalDigits, c.n);
        EXPECT_EQ(f->HasFlag(kFmtDigitsGuessed), c.guessed);
    }
    // A 1.7 by 1.2 inch board that states its format reads at its true size.
    auto uno = Sniff(cases[0].text, 1);
    // X16910 with four decimals is 1.691 inches, the highest X in the file.
    EXPECT_EQ(uno->fileExtents[1], ToDbUnits(1.691, false, kUnitMillimetre));
    // Nothing stated: the digits are a guess, and marked as one.
    auto blind = Sniff("%\nT1C0.012\nX16910Y10810\nX15010Y12410\nM30\n", 1);
    ASSERT_TRUE(blind);
    EXPECT_TRUE(blind->HasFlag(kFmtDigitsGuessed));
    // Units alone, and numbers that keep every zero and are wider than the units' defaults: the
    // defaults do not stand for their digits, which are guessed.
    auto wide = Sniff("M48\nINCH\nT1C000.02756\n%\nT1\nX00275648Y00041663\nX00018148Y00050600\nM30\n", 1);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->HasFlag(kFmtDigitsGuessed));
    EXPECT_EQ(wide->zeroSuppression, kZeroNone);
    // X00275648 has eight digits, more than the six of the inch default 2.4. How the eight are
    // split is left open; only their sum is fixed.
    EXPECT_EQ(wide->integerDigits + wide->decimalDigits, 8);
}

}  // namespace
