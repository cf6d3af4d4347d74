// The Gerber writer over real layers and apertures: the file's exact lines, the block output's
// codes and coordinates, custom-aperture macros, nets, polarity, and files read back by the reader.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "ReaderFixture.h"
#include "apertures/ApListFile.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "io/gerber/Fire9000Writer.h"
#include "io/gerber/GerberOutput.h"
#include "io/gerber/GerberWriter.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "support/Units.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string LogText()
{
    std::string all;
    for (const tagBXLOG& e : LogEntries())
        all += e.text + "\n";
    return all;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The area layer n of the design covers, flattened as the program flattens a layer (square
// database units).
double FlatArea(CLayerTable& design, int n)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    std::unique_ptr<CZandroPolyList> flat = MakePolyList(*design.GetLayer(n), PolyListMode{}, true, 0);
    SetItemPolygons(nullptr);
    SetDesignLayers(nullptr);
    return flat ? std::fabs(flat->Area()) : 0.0;
}

// The D-codes the text selects ("G54Dnn*" or "Dnn*" lines) that it does not define ("%ADDnn").
std::vector<int> UndefinedSelections(const std::string& text)
{
    std::vector<int> undefined;
    const std::regex selection("^(G54)?D([0-9]+)\\*\r?$");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, selection))
            continue;
        if (!std::regex_search(text, std::regex("%ADD" + m[2].str() + "[^0-9]")))
            undefined.push_back(std::stoi(m[2].str()));
    }
    return undefined;
}

// The text with every region (G36 to G37) left out.
std::string OutsideRegions(std::string text)
{
    for (size_t at = text.find("G36*"); at != std::string::npos; at = text.find("G36*", at)) {
        const size_t end = text.find("G37*", at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 4 - at);
    }
    return text;
}

class GerberWriterTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        out = PlainOutputFormat();
        Layer(0)->LyrName.clear();
    }

    // Writes layer n with the test's format; the file's text ("" when the write failed).
    std::string WriteLayer(int n = 0)
    {
        const std::string path = Folder() + "/out" + std::to_string(++m_files) + ".gbr";
        CGerberWriter writer(out);
        if (!writer.WriteGerberLayer(Design(), n, path))
            return {};
        return Slurp(path);
    }

    // Reads the written text into layer target as a new reader would, in the test's format; the
    // reader's result.
    int ReadBack(const std::string& text, int target = 1)
    {
        CGerberReader fresh;
        CLayer* back = Layer(target);
        back->importFormat = format;
        back->SetFile((Folder() + "/back.gbr").c_str());
        CMemoryByteSource source(text);
        return fresh.Read(source, back, nullptr, false, 0, back->File);
    }

    // The blocks that the lambda writes through a writer set on a file of its own.
    template <class F>
    std::string Blocks(F&& body)
    {
        const std::string path = Folder() + "/blocks" + std::to_string(++m_files) + ".gbr";
        CAtomicFile file(path);
        CGerberWriter writer(out);
        writer.SetTarget(&file, &Apertures());
        body(writer);
        EXPECT_TRUE(writer.Flush());
        EXPECT_TRUE(file.Commit());
        return Slurp(path);
    }

    tagFILEFORMAT out;

private:
    int m_files = 0;
};

TEST_F(GerberWriterTest, EmptyUnnamedLayerWritesTheMinimalFile)
{
    struct Case {
        int zeros;
        const char* expected;
    } cases[] = {
        {kZeroLeading, "*\r\n%LPD*%\r\n%FSLAX24Y24*%\r\n%MOIN*%\r\n%SRX1Y1I0.0J0.0*%\r\nM2*\r\n"},
        {kZeroTrailing, "*\r\n%LPD*%\r\n%FSTAX24Y24*%\r\n%MOIN*%\r\n%SRX1Y1I0.0J0.0*%\r\nM02*\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeros);
        out.zeroSuppression = c.zeros;
        EXPECT_EQ(c.expected, WriteLayer());
    }
}

TEST_F(GerberWriterTest, AuthorCommentTakesTheProgramClock)
{
    CFixedClock clock(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7));
    SetClock(&clock);
    out.comments = 1;
    const std::string text = WriteLayer();
    SetClock(nullptr);
    EXPECT_NE(std::string::npos, text.find("G4_C Author: Pradelix(tm) ")) << text;
    EXPECT_NE(std::string::npos, text.find(" Wed Mar  4 05:06:07 2026*\r\n")) << text;
}

TEST_F(GerberWriterTest, OutputUnitsAndZeroSuppression)
{
    EXPECT_EQ(10000, ToOutputUnits(2540000, false, 4));
    EXPECT_EQ(125000, ToOutputUnits(125000, true, 5));
    EXPECT_EQ(-3, ToOutputUnits(-2500, true, 2));  // -2.5 rounds away from zero
    EXPECT_EQ(1000000, ToOutputUnits(100000, true, 6));
    // Digits outside 0-6 are an internal error, clamped.
    const long assumed = GetLogAssumeCount();
    EXPECT_EQ(ToOutputUnits(2540000, false, 6), ToOutputUnits(2540000, false, 9));
    EXPECT_EQ(ToOutputUnits(-2540000, true, 0), ToOutputUnits(-2540000, true, -2));
    EXPECT_EQ(assumed + 2, GetLogAssumeCount());
    struct Case {
        const char* digits;
        int mode;
        const char* expected;
    } cases[] = {
        {"-000120", kZeroLeading, "-120"}, {"0000", kZeroLeading, "0"},        {"-001250", kZeroLeading, "-1250"},
        {"012500", kZeroTrailing, "0125"}, {"-003000", kZeroTrailing, "-003"}, {"0000", kZeroTrailing, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SuppressZeros(c.digits, c.mode)) << c.digits;
}

// Coordinates as blocks carry them: padded to the format's digits ("%0*lld") and then suppressed,
// for every suppression, width and sign, including values wider than the digits.
TEST_F(GerberWriterTest, BlockCoordinatesAreThePaddedDigitsSuppressed)
{
    const long long values[] = {0,      1,      -1,     7,        10,        -10,        100,          1200,
                                -1200,  120000, 123456, -123456, 1000000,   -1000000,   123456789012, -9000000000000000000LL,
                                9000000000000000000LL, 99, -99, 999999, 10000000, 1000000000000000000LL,
                                999999999999999999LL, 9, 11, 101, 909, 1001, 9999, 10000, 10001, 12345, 99999,
                                100000, 100001, 1000001, 9999999, 12345678, 87654321, 10203040, 99999999,
                                -99999999, 100000000, -100000000, 100000001, 987654321, 4294967295LL, 4294967296LL};
    out.gCommands = 0;
    // RS-274-D: RS-274-X would take Leading in place of None.
    out.dialect = kDialectRS274D;
    for (int mode : {kZeroNone, kZeroLeading, kZeroTrailing})
        for (auto [integer, decimal] : {std::pair{2, 4}, std::pair{3, 5}, std::pair{2, 6}, std::pair{1, 0}}) {
            out.zeroSuppression = mode;
            out.integerDigits = integer;
            out.decimalDigits = decimal;
            for (long long v : values) {
                // With trailing zeros suppressed a value of more digits would read back smaller.
                const unsigned long long magnitude = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
                if (mode == kZeroTrailing && magnitude >= 1 &&
                    std::to_string(magnitude).size() > static_cast<size_t>(integer + decimal)) {
                    const std::string text = Blocks([&](CGerberWriter& w) {
                        tagGERBEROUTREC rec;
                        rec.flags = kRecLinear | kRecFlash;
                        rec.x = v;
                        EXPECT_THROW(w.WriteGerberBlock(rec, false), CCommandAbortException) << v;
                    });
                    EXPECT_EQ("", text) << v;
                    continue;
                }
                char padded[48];
                std::snprintf(padded, sizeof padded, "%0*lld", v < 0 ? integer + decimal + 1 : integer + decimal, v);
                const std::string expected = mode == kZeroNone ? std::string(padded) : SuppressZeros(padded, mode);
                const std::string text = Blocks([&](CGerberWriter& w) {
                    tagGERBEROUTREC rec;
                    rec.flags = kRecLinear | kRecFlash;
                    rec.x = v;
                    rec.y = -v;
                    w.WriteGerberBlock(rec, false);
                });
                char d[8];
                std::snprintf(d, sizeof d, mode == kZeroLeading ? "%d" : "%02d", 3);
                std::snprintf(padded, sizeof padded, "%0*lld", -v < 0 ? integer + decimal + 1 : integer + decimal, -v);
                const std::string expectedY = mode == kZeroNone ? std::string(padded) : SuppressZeros(padded, mode);
                EXPECT_EQ("X" + expected + "Y" + expectedY + "D" + d + "*\r\n", text)
                    << mode << " " << integer << "." << decimal << " " << v;
            }
        }
}

TEST_F(GerberWriterTest, EscapedTextsReadBackByTheInverse)
{
    EXPECT_EQ("A\\0x2aB", EscapeGerberText("A*B", '*'));
    EXPECT_EQ("-1", EscapeGerberText("", '*'));
    for (std::string text : {"A*B", "50%", "x$y", "two\r\nlines", "back\\0x41slash", "plain"}) {
        const std::string escaped = EscapeGerberText(text, '*');
        EXPECT_EQ(std::string::npos, escaped.find_first_of("*%$\r\n")) << text;
        EXPECT_EQ(text, UnescapeGerberText(escaped));
    }
    // Texts written before the escape read as they are.
    EXPECT_EQ("C:\\path\\0xZZ", UnescapeGerberText("C:\\path\\0xZZ"));
}

TEST_F(GerberWriterTest, BlockCodesAndCoordinates)
{
    struct Case {
        const char* name;
        int zeros;
        int gCommands;
        uint32_t flags;
        long long x, y;
        const char* expected;
    } cases[] = {
        {"draw none", kZeroNone, 1, kRecDraw | kRecLinear, 12500, -3000, "G01X012500Y-003000D01*\r\n"},
        {"draw trailing", kZeroTrailing, 1, kRecDraw | kRecLinear, 12500, -3000, "G01X0125Y-003D01*\r\n"},
        {"move leading", kZeroLeading, 0, kRecLinear, 12500, 30000, "X12500Y30000D2*\r\n"},
        {"flash leading", kZeroLeading, 1, kRecFlash | kRecLinear, -1250, 0, "G1X-1250Y0D3*\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.dialect = kDialectRS274D;
        out.zeroSuppression = c.zeros;
        out.gCommands = c.gCommands;
        const std::string text = Blocks([&](CGerberWriter& w) {
            tagGERBEROUTREC rec;
            rec.flags = c.flags;
            rec.x = c.x;
            rec.y = c.y;
            w.WriteGerberBlock(rec, false);
        });
        EXPECT_EQ(c.expected, text);
    }
}

TEST_F(GerberWriterTest, BlocksEndWithTheWholeTerminatorOfAnyLength)
{
    for (const std::string& terminator : {std::string("*"), std::string("*\r\n"), std::string("*\r\n\r\n\r\n\r\n"),
                                         "*" + std::string(kTerminatorMax - 1, '\n')}) {
        SCOPED_TRACE(terminator.size());
        out.dialect = kDialectRS274D;
        out.zeroSuppression = kZeroLeading;
        out.gCommands = 0;
        ASSERT_TRUE(out.SetTerminator(terminator));
        const std::string text = Blocks([&](CGerberWriter& w) {
            for (long long x : {1250, 98765432}) {
                tagGERBEROUTREC rec;
                rec.flags = kRecLinear | kRecFlash;
                rec.x = x;
                rec.y = -40;
                w.WriteGerberBlock(rec, false);
            }
        });
        EXPECT_EQ("X1250Y-40D3" + terminator + "X98765432Y-40D3" + terminator, text);
    }
}

TEST_F(GerberWriterTest, ModalOutputLeavesOutWhatStays)
{
    out.dialect = kDialectRS274D;
    out.zeroSuppression = kZeroLeading;
    out.modal = 1;
    const std::string text = Blocks([&](CGerberWriter& w) {
        for (long long x : {1000, 2000, 3000}) {
            tagGERBEROUTREC rec;
            rec.flags = kRecDraw | kRecLinear;
            rec.x = x;
            rec.y = 500;
            w.WriteGerberBlock(rec, false);
        }
    });
    EXPECT_EQ("G1X1000Y500D1*\r\nX2000*\r\nX3000*\r\n", text);
}

TEST_F(GerberWriterTest, NoZeroSuppressionInRs274xSwitchesToLeadingOnce)
{
    out.zeroSuppression = kZeroNone;
    const std::string first = WriteLayer();
    const std::string second = WriteLayer();
    EXPECT_EQ(kZeroLeading, out.zeroSuppression);
    EXPECT_NE(std::string::npos, first.find("%FSLAX24Y24*%"));
    EXPECT_EQ(first, second);
    int boxes = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        if (m.request.text == "274-X requires zero suppression.\nSwitching to Leading zero suppresssion.")
            ++boxes;
    EXPECT_EQ(1, boxes);
}

TEST_F(GerberWriterTest, RotatedCustomAperturesGetMacrosOfTheirOwn)
{
    CGraphic g;
    auto* disc = new tagADCIRCLE;
    disc->diameter = kInch / 10;
    g.Append(disc);
    auto* bar = new tagADLINE;
    bar->width = kInch / 50;
    bar->x2 = kInch / 5;
    g.Append(bar);
    const int def = Apertures().AddCustomAp("PAD", g);
    ASSERT_GE(def, 0);
    ASSERT_TRUE(Apertures().SetAperture(11, new CApCustom(def, ApTypeThruHole, &Apertures(), 45000)));
    ASSERT_TRUE(Apertures().SetAperture(12, new CApCustom(def, ApTypeThruHole, &Apertures(), 45000)));
    ASSERT_TRUE(Apertures().SetAperture(13, new CApCustom(def, ApTypeThruHole, &Apertures(), 0)));
    for (int d : {11, 12, 13})
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(d * 1000, 0), d, 0, 0, 0, false));
    const std::string text = WriteLayer();
    EXPECT_EQ(1, Count(text, "%AMPAD*")) << text;
    EXPECT_EQ(1, Count(text, "%AMPAD_R45MN*")) << text;
    EXPECT_EQ(1, Count(text, "%AMPAD_R45MNN1*")) << text;
    EXPECT_NE(std::string::npos, text.find("%ADD11PAD_R45MN*%"));
    EXPECT_NE(std::string::npos, text.find("%ADD12PAD_R45MNN1*%"));
    EXPECT_NE(std::string::npos, text.find("%ADD13PAD*%"));
}

// Rectangles and obrounds with a hole are read as custom apertures named after the shape and
// D-code ("R-D11"); they are written as macros of names the standard allows, unique among the
// definitions, and read back covering the same area.
TEST_F(GerberWriterTest, CustomMacroNamesAreLegalUniqueAndReadBack)
{
    CGraphic g;
    auto* disc = new tagADCIRCLE;
    disc->diameter = kInch / 10;
    g.Append(disc);
    const int def = Apertures().AddCustomAp("R_D11", g);
    ASSERT_GE(def, 0);
    ASSERT_TRUE(Apertures().SetAperture(13, new CApCustom(def, ApTypeThruHole, &Apertures(), 0)));
    ASSERT_EQ(1,
              Read("%FSLAX24Y24*%%MOIN*%%ADD11R,0.100X0.050X0.020*%%ADD12O,0.100X0.050X0.020*%"
                   "D11*X0Y0D03*D12*X0Y10000D03*D13*X0Y20000D03*M02*"));
    const double area = FlatArea(Design(), 0);
    ASSERT_GT(area, 0);
    const std::string text = WriteLayer();
    ASSERT_FALSE(text.empty());
    const std::regex am("%AM([^*]*)\\*");
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), am), end; it != end; ++it) {
        const std::string name = (*it)[1].str();
        EXPECT_TRUE(std::regex_match(name, std::regex("[A-Za-z_.$][A-Za-z0-9_.$]*"))) << name;
        EXPECT_EQ(0, std::count(names.begin(), names.end(), name)) << name;
        EXPECT_NE(std::string::npos, text.find(name + "*%")) << name;
        names.push_back(name);
    }
    EXPECT_EQ(3u, names.size()) << text;

    ASSERT_EQ(1, ReadBack(text)) << LogText();
    EXPECT_NEAR(area, FlatArea(Design(), 1), area * 1e-3) << text;
}

// A flash of an aperture with a hole is the flash of its macro: the hole clears nothing of the
// copper beneath it (no clear polarity, no regions), and the flashes read back as flashes.
TEST_F(GerberWriterTest, HoledFlashesAreFlashesOfTheirMacro)
{
    for (const char* shape : {"R,0.100X0.050X0.020", "O,0.100X0.050X0.020", "P,0.100X6X0X0.020"}) {
        SCOPED_TRACE(shape);
        TearDown();
        SetUp();
        // A large disc, and the holed pad on it: its hole lies over the disc's copper.
        ASSERT_EQ(1, Read(std::string("%FSLAX24Y24*%%MOIN*%%ADD10C,0.300*%%ADD11") + shape +
                          "*%D10*X0Y0D03*D11*X0Y0D03*M02*"));
        const double area = FlatArea(Design(), 0);
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        EXPECT_EQ(0, Count(text, "%LPC")) << text;
        EXPECT_EQ(0, Count(text, "G36")) << text;
        EXPECT_EQ(2, Count(text, "D3*")) << text;
        EXPECT_EQ(1, Count(text, "%AM")) << text;
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        const auto items = Items(1);
        ASSERT_EQ(2u, items.size()) << text;
        for (const CDbItem* item : items)
            EXPECT_EQ(ITEM_FLASH, item->GetType());
        EXPECT_NEAR(area, FlatArea(Design(), 1), area * 1e-4) << text;
    }
}

// A draw or arc whose aperture the standard does not let stroke (a macro, a hole, an obround) is
// written as regions of the area the program gives it; the aperture strokes nothing.
TEST_F(GerberWriterTest, DrawsWithApertureThatCannotStrokeAreWrittenAsRegions)
{
    struct Case {
        const char* aperture;
        const char* draw;
    };
    for (const Case& c : {Case{"R,0.075X0.050X0.025", "X0Y0D02*X10000Y5000D01*"},
                          Case{"O,0.075X0.050X0.025", "X0Y0D02*X0Y10000D01*"},
                          Case{"O,0.075X0.050", "X0Y0D02*X10000Y0D01*"},
                          Case{"R,0.075X0.050X0.025", "G75*X0Y0D02*G03X10000Y0I5000J0D01*"},
                          Case{"C,0.050X0.025", "G75*X0Y0D02*G03X0Y0I5000J0D01*"}}) {
        SCOPED_TRACE(std::string(c.aperture) + " " + c.draw);
        TearDown();
        SetUp();
        ASSERT_EQ(1, Read(std::string("%FSLAX24Y24*%%MOIN*%%ADD11") + c.aperture + "*%D11*" + c.draw + "M02*"));
        const double area = FlatArea(Design(), 0);
        ASSERT_GT(area, 0);
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        // One region, or the pieces of a ring cut around its hole.
        EXPECT_LE(1, Count(text, "G36*")) << text;
        EXPECT_EQ(0, Count(OutsideRegions(text), "D1*")) << text;
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        // The outline's points lie on the output grid of 0.0001 inch.
        EXPECT_NEAR(area, FlatArea(Design(), 1), area * 2e-3) << text;
    }
    // A plain rectangle and a circle still stroke.
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD11R,0.075X0.050*%%ADD12C,0.050*%D11*X0Y0D02*X10000Y5000D01*"
                      "D12*X0Y10000D02*X10000Y10000D01*M02*",
                      2));
    const std::string text = WriteLayer(2);
    EXPECT_EQ(0, Count(text, "G36*")) << text;
    EXPECT_EQ(2, Count(text, "D1*")) << text;
}

// An outline (a polygon not filled) drawn with an aperture that cannot stroke is written as the
// regions its strokes sweep, its voids' outlines too (as a stroking aperture draws them).
TEST_F(GerberWriterTest, OutlinesWithApertureThatCannotStrokeAreWrittenAsRegions)
{
    auto square = [](CPolygon& p, int x1, int y1, int x2, int y2) {
        p.AddCrn(TPt<int>(x1, y1));
        p.AddCrn(TPt<int>(x2, y1));
        p.AddCrn(TPt<int>(x2, y2));
        p.AddCrn(TPt<int>(x1, y2));
        p.AddCrn(TPt<int>(x1, y1));
        p.Close(false);
    };
    for (bool withVoid : {false, true}) {
        SCOPED_TRACE(withVoid);
        TearDown();
        SetUp();
        ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD11O,0.020X0.010*%D11*X50000Y50000D03*M02*"));
        Layer(0)->Clear(false);
        auto poly = std::make_unique<CDbPoly>(0, 0, kInch, kInch);
        if (withVoid)
            square(*poly->AddVoid(), kInch / 4, kInch / 4, kInch * 3 / 4, kInch * 3 / 4);
        poly->SetRaster(false);
        poly->SetDCode(11);
        ASSERT_TRUE(Layer(0)->AddItem(poly.get(), 0, false, false));
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        EXPECT_LE(withVoid ? 8 : 4, Count(text, "G36*")) << text;
        EXPECT_EQ(0, Count(OutsideRegions(text), "D1*")) << text;
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        if (!withVoid) {
            // The outline's four strokes, round and as wide as the aperture.
            const double area = FlatArea(Design(), 0);
            ASSERT_GT(area, 0);
            EXPECT_NEAR(area, FlatArea(Design(), 1), area * 2e-3) << text;
        }
    }
}

// A square or rectangle turned off the axes or with treated corners is written as a macro: its
// draws and arcs go out as the regions of the swept shape the program draws.
TEST_F(GerberWriterTest, DrawsWithMacroRectanglesAreWrittenAsRegions)
{
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "rounded corners" : "turned square");
        TearDown();
        SetUp();
        if (k == 0)
            ASSERT_TRUE(Apertures().SetAperture(
                11, new CApRectangle(kInch / 10, kInch / 20, AP_CORNER_ROUNDED, 0xF, kInch / 100)));
        else
            ASSERT_TRUE(Apertures().SetAperture(11, new CApSquare(kInch / 20, ApTypeThruHole, 30000)));
        ASSERT_TRUE(Layer()->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, kInch / 2), 11, 0, 0, 0, false));
        ASSERT_TRUE(Layer()->AddArc(TPt<int>(0, kInch), TPt<int>(kInch / 2, kInch), TPt<int>(kInch, kInch), true, 11,
                                    0, 0, 0, false));
        const double area = FlatArea(Design(), 0);
        ASSERT_GT(area, 0);
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        EXPECT_EQ(2, Count(text, "G36*")) << text;
        EXPECT_EQ(0, Count(OutsideRegions(text), "D1*")) << text;
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        EXPECT_NEAR(area, FlatArea(Design(), 1), area * 2e-3) << text;
    }
}

// A clear line of a macro (a thermal's gaps, a square hole) is written as a centre line (21),
// which readers clear, not as a clear vector line (20), which some draw dark; it reads back the same.
TEST_F(GerberWriterTest, ClearMacroLinesAreWrittenAsCentreLines)
{
    for (const char* def : {"%AMTHERM*7,0,0,0.100,0.070,0.020,0*%%ADD11THERM*%", "%AMTHERM*7,0,0,0.100,0.070,0.020,30*%%ADD11THERM*%",
                            "%ADD11C,0.100X0.030X0.040*%"}) {
        SCOPED_TRACE(def);
        TearDown();
        SetUp();
        ASSERT_EQ(1, Read(std::string("%FSLAX24Y24*%%MOIN*%") + def + "D11*X0Y0D03*M02*"));
        const double area = FlatArea(Design(), 0);
        ASSERT_GT(area, 0);
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        EXPECT_EQ(0, Count(text, "20,0,")) << text;
        EXPECT_LE(1, Count(text, "21,0,")) << text;
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        EXPECT_NEAR(area, FlatArea(Design(), 1), area * 1e-4) << text;
    }
}

TEST_F(GerberWriterTest, NetStampAndEscapedNetNames)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    out.nets = 1;
    GetDesignEnv().NetID = 0x2a;
    Layer()->NetID = 0x2a;
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(0, 0), 10, 0, StringId("A*B"), 0, false));
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    const std::string text = WriteLayer();
    EXPECT_NE(std::string::npos, text.find("G4_NETID=0x2a*\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("G4_NA\\0x2aB*\r\n")) << text;
    // Back to no net before the second flash.
    EXPECT_NE(std::string::npos, text.find("G4_N-1*\r\n")) << text;
}

TEST_F(GerberWriterTest, DarkThenClearItemsChangePolarityOnce)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(k * kInch, 0), 10, 0, 0, 0, false));
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(k * kInch, kInch), 10, IF_CLEAR, 0, 0, false));
    const std::string text = WriteLayer();
    EXPECT_EQ(1, Count(text, "%LPC*%")) << text;
    EXPECT_EQ(1, Count(text, "%LPD*%")) << text;
    EXPECT_LT(text.find("%LPC*%"), text.rfind("D3*"));
}

TEST_F(GerberWriterTest, ScratchingFlashesWriteTheirHolesClear)
{
    // A dark disc of 0.1 inch with a clear hole of 0.05 inch that scratches what lies below.
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear flash" : "dark flash");
        auto* donut = new CApDonut(kInch / 10, kInch / 20, ApShapeRound);
        donut->SetNegDrawMode(AP_DRAW_SCRATCH);
        Apertures().SetAperture(11, donut);
        const int n = clear ? 1 : 0;
        Layer(n)->LyrName.clear();
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(0, 0), 11, clear ? uint32_t(IF_CLEAR) : 0u, 0, 0, false));
        for (bool optimize : {true, false}) {
            SCOPED_TRACE(optimize ? "optimized" : "as it stands");
            out.formatFlags = optimize ? kFmtOptimizePolarity : 0;
            // The optimisation builds the graphic it asks about; the plain walk asks only a graphic
            // already built (as drawing the flash builds it).
            if (optimize)
                ASSERT_EQ(donut->PeekGraphic(), nullptr);
            else
                ASSERT_NE(donut->GetGraphic(), nullptr);
            const std::string text = WriteLayer(n);
            // The disc and the hole as two regions, in opposite polarities; no flash.
            EXPECT_EQ(2, Count(text, "G36*")) << text;
            EXPECT_EQ(0, Count(text, "D3*")) << text;
            const size_t first = text.find("G36*"), second = text.rfind("G36*");
            if (!clear) {
                EXPECT_EQ(1, Count(text, "%LPD*%")) << text;
                ASSERT_EQ(1, Count(text, "%LPC*%")) << text;
                EXPECT_LT(first, text.find("%LPC*%")) << text;
                EXPECT_LT(text.find("%LPC*%"), second) << text;
            } else {
                EXPECT_EQ(2, Count(text, "%LPD*%")) << text;
                ASSERT_EQ(1, Count(text, "%LPC*%")) << text;
                EXPECT_LT(text.find("%LPC*%"), first) << text;
                EXPECT_LT(first, text.rfind("%LPD*%")) << text;
                EXPECT_LT(text.rfind("%LPD*%"), second) << text;
            }
        }
    }
}

// A macro's clear part clears only within its own flash: a holed pad on a pour leaves the pour whole,
// read and after the way through the writer.
TEST_F(GerberWriterTest, MacroClearPartsClearOnlyWithinTheirFlash)
{
    const std::string head = "%FSLAX24Y24*%%MOIN*%%AMHOLED*1,1,0.1,0,0*1,0,0.05,0,0*%%ADD11HOLED*%";
    ASSERT_EQ(1, Read(head + "G36*X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y10000D01*X0Y0D01*G37*"
                             "D11*X5000Y5000D03*M02*"));
    const double pour = static_cast<double>(kInch) * kInch;
    EXPECT_NEAR(pour, FlatArea(Design(), 0), pour * 1e-6);
    const std::string text = WriteLayer();
    ASSERT_FALSE(text.empty()) << LogText();
    ASSERT_EQ(1, ReadBack(text)) << LogText();
    EXPECT_NEAR(pour, FlatArea(Design(), 1), pour * 1e-6) << text;
    // Alone, the flash still shows its hole.
    ASSERT_EQ(1, Read(head + "D11*X5000Y5000D03*M02*", 2));
    const double ring = 3.14159265358979 * (0.05 * 0.05 - 0.025 * 0.025) * pour;
    EXPECT_NEAR(ring, FlatArea(Design(), 2), ring * 2e-3);
}

TEST_F(GerberWriterTest, OptimizedPolarityGroupsItemsThatDoNotTouch)
{
    // Dark A, clear B over A, dark C apart from B.
    Apertures().SetShape(10, ApShapeRound, kInch / 10, kInch / 10, ApTypeThruHole, -1);
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(kInch / 20, 0), 10, IF_CLEAR, 0, 0, false));
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    const std::string plain = WriteLayer();
    EXPECT_EQ(2, Count(plain, "%LPD*%")) << plain;
    out.formatFlags = kFmtOptimizePolarity;
    const std::string text = WriteLayer();
    EXPECT_EQ(1, Count(text, "%LPD*%")) << text;
    ASSERT_EQ(1, Count(text, "%LPC*%")) << text;
    EXPECT_EQ(3, Count(text, "D3*")) << text;
    // C, written before the change, at X1 inch.
    EXPECT_LT(text.find("X10000Y0D3*"), text.find("%LPC*%")) << text;
}

TEST_F(GerberWriterTest, DeletedItemsAreNotWritten)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(Layer()->DeleteItem(Items().front(), false, false, true));
    const std::string text = WriteLayer();
    EXPECT_EQ(1, Count(text, "D3*")) << text;
    EXPECT_NE(std::string::npos, text.find("X10000Y0D3*")) << text;
}

TEST_F(GerberWriterTest, LayerNamesAreEscaped)
{
    Layer()->LyrName = "TOP*%LPC";
    const std::string text = WriteLayer();
    EXPECT_NE(std::string::npos, text.find("%LNTOP\\0x2a\\0x25LPC*%")) << text;
    EXPECT_EQ(0, Count(text, "%LPC*%"));
}

TEST_F(GerberWriterTest, UnwritableFolderKeepsNothingAndSaysWhy)
{
    CGerberWriter writer(out);
    EXPECT_FALSE(writer.WriteGerberLayer(Design(), 0, Folder() + "/missing/folder/out.gbr"));
    bool said = false;
    for (const auto& m : HeadlessUiPort().Messages())
        said = said || m.request.text.rfind("Can't open ", 0) == 0;
    EXPECT_TRUE(said);
}

// What is written reads back as the same items.
// The reader moves a region arc's centre onto the bisector of its ends as read: the centre is
// written so that this lands on the arc's own centre again, not only near it on the grid.
TEST_F(GerberWriterTest, RegionArcCentresReadBackWhereTheyWere)
{
    struct Corner {
        int x, y;
        bool arc, cw;
    };
    struct Case {
        int integerDigits, decimalDigits;
        std::vector<Corner> corners;
    };
    const Case cases[] = {
        // A pad outline of rounded lobes (read from a board's 2.5 inch file).
        {4, 5, {{2336698, 4142511, false, false}, {2311411, 4140187, true, true},  {2320696, 4163822, false, false},
                {2324436, 4173276, true, false},  {2334514, 4174617, false, false}, {2362200, 4178300, true, true},
                {2334514, 4181983, false, false}, {2324436, 4183324, true, false},  {2320696, 4192778, false, false},
                {2311411, 4216413, true, true},   {2336698, 4214089, false, false}, {2346814, 4213144, true, false},
                {2350922, 4203852, false, false}, {2362200, 4178300, true, true},   {2350922, 4152748, false, false},
                {2346813, 4143457, true, false},  {2336698, 4142511, false, false}}},
        // Half circles, whose ends fix the centre least (a 2.6 inch file).
        {2, 6, {{2217471, 2962097, false, false}, {2349454, 2786951, false, false}, {2237129, 2702115, true, true},
                {2124537, 2617635, false, false}, {1992564, 2792771, false, false}, {2104809, 2877711, true, true},
                {2217471, 2962097, false, false}}},
    };
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    int target = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimalDigits);
        out.integerDigits = c.integerDigits;
        out.decimalDigits = c.decimalDigits;
        Layer(0)->Clear(false);
        auto outline = std::make_unique<CPolygon>();
        for (const Corner& k : c.corners)
            outline->AddCrn(TPt<int>(k.x, k.y), k.arc, k.cw);
        outline->Close(false);
        const CPolygon written = *outline;
        auto poly = std::make_unique<CDbPoly>(std::move(outline));
        poly->SetRaster(true);
        poly->SetDCode(10);
        ASSERT_TRUE(Layer()->AddItem(poly.get(), 0, false, false));
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty());

        ++target;
        format->integerDigits = c.integerDigits;
        format->decimalDigits = c.decimalDigits;
        ASSERT_EQ(1, ReadBack(text, target)) << LogText();
        auto items = Items(target);
        ASSERT_EQ(1u, items.size()) << text;
        const CPolygon* read = static_cast<CDbPoly*>(items[0])->GetOutline();
        ASSERT_EQ(written.GetCount(), read->GetCount()) << text;
        const int unit = static_cast<int>(std::ceil(OutputResolution(false, c.decimalDigits)));
        // The extents take the arcs' bulges: a centre moved along the bisector changes the radius too.
        const TRct<int> was = written.GetExtents(), is = read->GetExtents();
        EXPECT_LE(std::abs(was.x1 - is.x1), unit);
        EXPECT_LE(std::abs(was.y1 - is.y1), unit);
        EXPECT_LE(std::abs(was.x2 - is.x2), unit);
        EXPECT_LE(std::abs(was.y2 - is.y2), unit);
        for (int k = 0; k < written.GetCount(); ++k) {
            const TPt<int> a = written.GetCrn(k).Loc(), b = read->GetCrn(k).Loc();
            EXPECT_EQ(written.GetCrn(k).IsArc(), read->GetCrn(k).IsArc()) << k;
            EXPECT_LE(std::abs(a.x - b.x), unit) << k << " " << b.x << "," << b.y;
            EXPECT_LE(std::abs(a.y - b.y), unit) << k << " " << b.x << "," << b.y;
        }
    }
}

TEST_F(GerberWriterTest, ItemsReadBackAsWritten)
{
    int target = 0;
    for (int zeros : {kZeroLeading, kZeroTrailing}) {
        SCOPED_TRACE(zeros);
        ++target;
        Layer(0)->Clear(false);
        out.zeroSuppression = zeros;
        Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        Apertures().SetShape(11, ApShapeRectangle, kInch / 20, kInch / 40, ApTypeThruHole, -1);
        CLayer* l = Layer();
        ASSERT_TRUE(l->AddFlash(TPt<int>(kInch, -kInch / 2), 11, 0, 0, 0, false));
        ASSERT_TRUE(l->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, kInch / 4), 10, 0, 0, 0, false));
        ASSERT_TRUE(l->AddArc(TPt<int>(kInch, kInch / 4), TPt<int>(kInch, 0), TPt<int>(kInch / 4 * 5, 0), true, 10, 0,
                              0, 0, false));
        auto poly = std::make_unique<CDbPoly>(0, 0, kInch / 2, kInch / 2);
        poly->SetRaster(true);
        poly->SetDCode(10);
        ASSERT_TRUE(l->AddItem(poly.get(), 0, false, false));
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty());

        l->Clear(false);
        ASSERT_EQ(1, ReadBack(text, target)) << LogText();
        auto items = Items(target);
        ASSERT_EQ(4u, items.size()) << text;
        EXPECT_EQ(ITEM_FLASH, items[0]->GetType());
        EXPECT_EQ(TPt<int>(kInch, -kInch / 2), items[0]->GetLocation());
        EXPECT_EQ(ITEM_DRAW, items[1]->GetType());
        EXPECT_EQ(TPt<int>(kInch, kInch / 4), items[1]->GetSegment().p2);
        EXPECT_EQ(ITEM_ARC, items[2]->GetType());
        EXPECT_EQ(TPt<int>(kInch, 0), GetBaseArc(items[2])->GetCentre());
        EXPECT_TRUE(GetBaseArc(items[2])->IsClockwise());
        EXPECT_EQ(ITEM_POLY, items[3]->GetType());
        EXPECT_TRUE(static_cast<CDbPoly*>(items[3])->IsRaster());
        EXPECT_EQ(TRct<int>(0, 0, kInch / 2, kInch / 2), items[3]->GetExtents());
    }
}

// A filled polygon with voids is written as regions around its voids and reads back covering the
// same area; an outline with voids draws the voids' outlines too.
TEST_F(GerberWriterTest, PolygonsWithVoidsAreWrittenWhole)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    auto square = [](CPolygon& p, int x1, int y1, int x2, int y2) {
        p.AddCrn(TPt<int>(x1, y1));
        p.AddCrn(TPt<int>(x2, y1));
        p.AddCrn(TPt<int>(x2, y2));
        p.AddCrn(TPt<int>(x1, y2));
        p.AddCrn(TPt<int>(x1, y1));
        p.Close(false);
    };
    for (bool filled : {true, false}) {
        SCOPED_TRACE(filled);
        Layer(0)->Clear(false);
        auto poly = std::make_unique<CDbPoly>(0, 0, kInch, kInch);
        square(*poly->AddVoid(), kInch / 10, kInch / 10, kInch * 3 / 10, kInch * 3 / 10);
        square(*poly->AddVoid(), kInch * 6 / 10, kInch * 6 / 10, kInch * 8 / 10, kInch * 8 / 10);
        poly->SetRaster(filled);
        poly->SetDCode(10);
        ASSERT_TRUE(Layer()->AddItem(poly.get(), 0, false, false));
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        ASSERT_EQ(1, ReadBack(text, filled ? 1 : 2)) << LogText();
        if (filled) {
            const double expected = static_cast<double>(kInch) * kInch * (1 - 2 * 0.04);
            EXPECT_NEAR(expected, FlatArea(Design(), 1), expected * 1e-6) << text;
        } else {
            // Three closed outlines: a move to each start.
            EXPECT_EQ(3, Count(text, "D02*") + Count(text, "D2*")) << text;
            EXPECT_EQ(0, Count(text, "G36")) << text;
        }
    }
}

// A ground pour of real size (KiCad's hold 1,000 to 1,400 voids) is written whole: 1,200 via
// clearances of 0.005 inch on a board of 4 by 7.3 inches, in a grid turned a little so that
// each lies at a height of its own.
TEST_F(GerberWriterTest, PoursWithOverAThousandVoidsAreWritten)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    const int voids = 1200, cols = 40, side = kInch / 200, rise = kInch * 6 / 1000;
    const int width = kInch * 4 + kInch / 10, height = voids * rise + kInch / 10;
    auto poly = std::make_unique<CDbPoly>(0, 0, width, height);
    for (int i = 0; i < voids; ++i) {
        const int x = kInch / 20 + (i % cols) * (kInch / 10), y = kInch / 20 + i * rise;
        CPolygon& v = *poly->AddVoid();
        v.AddCrn(TPt<int>(x, y));
        v.AddCrn(TPt<int>(x + side, y));
        v.AddCrn(TPt<int>(x + side, y + side));
        v.AddCrn(TPt<int>(x, y + side));
        v.AddCrn(TPt<int>(x, y));
        v.Close(false);
    }
    poly->SetRaster(true);
    poly->SetDCode(10);
    ASSERT_TRUE(Layer()->AddItem(poly.get(), 0, false, false));
    const std::string text = WriteLayer();
    ASSERT_FALSE(text.empty()) << LogText();
    ASSERT_EQ(1, ReadBack(text)) << LogText();
    const double expected = static_cast<double>(width) * height - static_cast<double>(voids) * side * side;
    EXPECT_NEAR(expected, FlatArea(Design(), 1), expected * 1e-5);
}

// With trailing zeros suppressed a coordinate needs all its integer digits: the format statement
// takes more of them, or (RS-274-D, whose format travels apart) the write is refused.
TEST_F(GerberWriterTest, CoordinatesWiderThanTheFormatWidenItOrAreRefused)
{
    Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
    Layer()->LyrName = "far";
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(100 * kInch, 0), 10, 0, 0, 0, false));
    out.zeroSuppression = kZeroTrailing;
    const std::string text = WriteLayer();
    EXPECT_NE(std::string::npos, text.find("%FSTAX34Y34*%")) << text;
    EXPECT_EQ(2, out.integerDigits);  // the descriptor keeps its own digits
    EXPECT_EQ(1, LogCount("coordinates up to 1000000 output units need 3 integer digits")) << LogText();
    format->zeroSuppression = kZeroTrailing;
    ASSERT_EQ(1, Read(text, 1)) << LogText();
    auto items = Items(1);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(TPt<int>(100 * kInch, 0), items[0]->GetLocation());

    out.dialect = kDialectRS274D;
    EXPECT_EQ("", WriteLayer());
    EXPECT_EQ(1,
              LogCount("Layer \"far\": the coordinate 100.0000 in does not fit the format 2.4 with trailing zeros "
                       "suppressed."))
        << LogText();
}

// A negative image's background region has no aperture of its own: the file selects only D-codes
// it defines.
TEST_F(GerberWriterTest, NegativeImageSelectsOnlyDefinedApertures)
{
    ASSERT_EQ(1, Read("%FSLAX24Y24*%\n%MOIN*%\n%IPNEG*%\n%ADD11C,0.0100*%\nD11*\nX10000Y10000D03*\nM02*\n"));
    const std::string text = WriteLayer();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::vector<int>{}, UndefinedSelections(text)) << text;
    EXPECT_NE(std::string::npos, text.find("G36*")) << text;
    EXPECT_NE(std::string::npos, text.find("D11*")) << text;
}

// A code read without a definition flashes nothing here and strokes as a round as wide as the
// fallback aperture: the file defines it as a circle of no size and writes its draws as regions.
TEST_F(GerberWriterTest, UndefinedAperturesAreDefinedAsTheyAreDrawn)
{
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*X0Y0D03*D11*X10000Y0D03*"
                      "X0Y10000D02*X10000Y10000D01*G75*X0Y20000D02*G03X10000Y20000I5000J0D01*M02*"));
    ASSERT_EQ(ApShapeUndef, Apertures().GetAt(11)->GetShapeType());
    const double area = FlatArea(Design(), 0);
    ASSERT_GT(area, 0);
    const std::string text = WriteLayer();
    ASSERT_FALSE(text.empty()) << LogText();
    EXPECT_EQ(std::vector<int>{}, UndefinedSelections(text)) << text;
    EXPECT_EQ(1, Count(text, "%ADD11C,0*%")) << text;
    EXPECT_EQ(2, Count(text, "D3*")) << text;
    EXPECT_EQ(2, Count(text, "G36*")) << text;
    EXPECT_EQ(1, LogCount("D11 is undefined: written as a circle of zero size")) << LogText();
    ASSERT_EQ(1, ReadBack(text)) << LogText();
    int flashes = 0;
    for (const CDbItem* item : Items(1))
        flashes += item->GetType() == ITEM_FLASH;
    EXPECT_EQ(2, flashes) << text;
    EXPECT_NEAR(area, FlatArea(Design(), 1), area * 2e-3) << text;
}

// A rectangle a quarter turned flashes turned, but its draws sweep it as it stands: they go out as
// regions, since the file's definition would sweep the turned one.
TEST_F(GerberWriterTest, QuarterTurnedRectangleDrawsReadBackAsDrawn)
{
    for (int rotation : {90000, 270000}) {
        SCOPED_TRACE(rotation);
        TearDown();
        SetUp();
        ASSERT_TRUE(Apertures().SetAperture(
            11, new CApRectangle(kInch / 10, kInch / 40, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rotation)));
        ASSERT_TRUE(Layer()->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 11, 0, 0, 0, false));
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(0, kInch), 11, 0, 0, 0, false));
        const double area = FlatArea(Design(), 0);
        ASSERT_GT(area, 0);
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        EXPECT_EQ(1, Count(text, "G36*")) << text;
        EXPECT_EQ(0, Count(OutsideRegions(text), "D1*")) << text;
        EXPECT_EQ(1, Count(text, "D3*")) << text;
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        EXPECT_NEAR(area, FlatArea(Design(), 1), area * 1e-3) << text;
    }
}

// Squares and rectangles come back from the written file to the unit, in inch and metric output
// of any digits and zero omission, plain, turned (a turned one is written as a macro) and
// mirrored. 0.12 mm and 0.35 mm are no whole number of millionths of an inch.
TEST_F(GerberWriterTest, SquaresComeBackToTheUnit)
{
    struct Shape {
        const char* what;
        int w, h, rotation;
        bool mirror;
    };
    const Shape shapes[] = {
        {"square 0.12 mm", 12000, 12000, 0, false},
        {"square 0.35 mm", 35000, 35000, 0, false},
        {"rectangle 0.12 x 0.35 mm", 12000, 35000, 0, false},
        {"square 0.12 mm turned a quarter", 12000, 12000, 90000, false},
        {"rectangle 0.35 x 0.12 mm turned a quarter, mirrored", 35000, 12000, 90000, true},
        {"square 0.12 mm turned 30 degrees", 12000, 12000, 30000, false},
        {"square 0.35 mm turned 45 degrees, mirrored", 35000, 35000, 45000, true},
    };
    struct Format {
        const char* what;
        int metric, integerDigits, decimalDigits, zeros;
    };
    const Format formats[] = {
        {"inch 2.4", 0, 2, 4, kZeroLeading},   {"inch 2.5 trailing", 0, 2, 5, kZeroTrailing},
        {"inch 2.6 none", 0, 2, 6, kZeroNone}, {"mm 3.3", 1, 3, 3, kZeroLeading},
        {"mm 4.4 trailing", 1, 4, 4, kZeroTrailing},
    };
    for (const Format& f : formats)
        for (const Shape& s : shapes) {
            SCOPED_TRACE(std::string(f.what) + ", " + s.what);
            TearDown();
            SetUp();
            out.metric = f.metric;
            out.integerDigits = f.integerDigits;
            out.decimalDigits = f.decimalDigits;
            out.zeroSuppression = f.zeros;
            CAperture* ap = s.w == s.h ? static_cast<CAperture*>(new CApSquare(s.w, ApTypeSMT, s.rotation, s.mirror))
                                       : new CApRectangle(s.w, s.h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, s.rotation);
            if (s.w != s.h)
                ap->SetMirror(s.mirror);
            ASSERT_TRUE(Apertures().SetAperture(11, ap));
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(Layer()->AddFlash(TPt<int>(k * kInch / 10, kInch / 10), 11, 0, 0, 0, false));
            // Off the quarter turns the corners are rounded to the unit: half a unit on each side.
            const bool square = s.rotation % 90000 == 0;
            const double area = 3.0 * s.w * s.h, slack = square ? 0.5 : 3.0 * (s.w + s.h);
            EXPECT_NEAR(FlatArea(Design(), 0), area, slack);
            const std::string text = WriteLayer();
            ASSERT_FALSE(text.empty()) << LogText();
            ASSERT_EQ(1, ReadBack(text)) << LogText();
            EXPECT_NEAR(FlatArea(Design(), 1), area, slack) << text;
        }
}

// Squares in a step-and-repeat block become custom apertures of the block; they cover their size
// to the unit as read, and again from the written file, in inch and metric output: flashes, and a
// draw with a square.
TEST_F(GerberWriterTest, SquaresInAStepAndRepeatComeBackToTheUnit)
{
    for (int metric : {0, 1}) {
        SCOPED_TRACE(metric);
        TearDown();
        SetUp();
        ASSERT_EQ(1, Read("%FSLAX46Y46*%%MOMM*%%ADD10R,0.12X0.12*%%ADD11R,0.35X0.12*%%SRX2Y2I5J5*%"
                          "D10*X0Y0D03*D11*X500000Y0D03*D10*X0Y1000000D02*X3000000Y1000000D01*%SR*%M02*"));
        ASSERT_EQ(4u, Items().size());
        ASSERT_TRUE(Apertures().GetAt(Items()[0]->GetDCodeValue())->IsCustom());
        // The draw sweeps the square from end to end: 3 mm and the square's width long.
        const double area = 4.0 * (12000.0 * 12000 + 35000.0 * 12000 + 312000.0 * 12000);
        EXPECT_NEAR(FlatArea(Design(), 0), area, 0.5);
        out.metric = metric;
        const std::string text = WriteLayer();
        ASSERT_FALSE(text.empty()) << LogText();
        ASSERT_EQ(1, ReadBack(text)) << LogText();
        EXPECT_NEAR(FlatArea(Design(), 1), area, 0.5) << text;
    }
}

// Files written before still carry "%AD*%" ahead of the definitions: it reads as nothing.
TEST_F(GerberWriterTest, AnAdWithoutADCodeReadsAsNothing)
{
    const std::string body = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX10000Y10000D03*\nM02*\n";
    ASSERT_EQ(1, Read("%AD*%\n" + body, 0));
    ASSERT_EQ(1, Read(body, 1));
    ASSERT_EQ(1u, Items(0).size());
    ASSERT_EQ(1u, Items(1).size());
    EXPECT_EQ(Items(1)[0]->GetLocation(), Items(0)[0]->GetLocation());
    EXPECT_EQ(0, LogCount("AD")) << LogText();
}

TEST_F(GerberWriterTest, Fire9000ApertureRecords)
{
    constexpr int mil = kInch / 1000;
    CApOblong oblong(10 * mil, 30 * mil);
    EXPECT_EQ("A12:REL,10000,X0,Y-10000,X0,Y10000.", Fire9000ApertureRecord(12, oblong));
    CApOblong wide(30 * mil, 10 * mil);
    EXPECT_EQ("A12:REL,10000,X-10000,Y0,X10000,Y0.", Fire9000ApertureRecord(12, wide));
    CApRound round(100000);  // 1 mm
    EXPECT_EQ("A10:CIR,39370,X0,Y0.", Fire9000ApertureRecord(10, round));
    CApDonut donut(60 * mil, 40 * mil, ApShapeRound);
    EXPECT_EQ("A14:REA,10000,X0,Y0,X25000,Y0.", Fire9000ApertureRecord(14, donut));
}

TEST_F(GerberWriterTest, Fire9000PrimitiveRecords)
{
    constexpr int mil = kInch / 1000;
    CGraphic capped;
    auto* line = new tagADLINE;
    line->width = 8 * mil;
    line->x2 = 50 * mil;
    capped.Append(line);
    for (int x : {0, 50 * mil}) {
        auto* cap = new tagADCIRCLE;
        cap->diameter = 8 * mil;
        cap->x = x;
        capped.Append(cap);
    }
    EXPECT_EQ(std::vector<std::string>{"A20:REL,8000,X0,Y0,X50000,Y0."}, Fire9000PrimitiveLines(20, capped));

    CGraphic many;
    auto* poly = new tagADPOLYGON;
    for (int k = 0; k <= 12; ++k)
        poly->pts.push_back(ADPoint{k * 100 * mil, (k % 2) * 100 * mil});
    poly->n = static_cast<int>(poly->pts.size()) - 1;
    many.Append(poly);
    const auto lines = Fire9000PrimitiveLines(21, many);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(0u, lines.front().rfind("A21:POL,X0,Y0", 0)) << lines.front();
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
        EXPECT_EQ(',', lines[k].back()) << lines[k];
        EXPECT_LT(lines[k].size(), 60u) << lines[k];
    }
    EXPECT_EQ('.', lines.back().back());
}

// A code the items select is in the FIRE9000 aperture table even when it was read undefined: a
// circle of no size, as RS-274-X defines it, its draws written as regions.
TEST_F(GerberWriterTest, Fire9000TablesHoldUndefinedCodesTheItemsUse)
{
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*X0Y0D03*D11*X10000Y0D03*"
                      "X0Y10000D02*X10000Y10000D01*M02*"));
    ASSERT_EQ(ApShapeUndef, Apertures().GetAt(11)->GetShapeType());
    out.dialect = kDialectFire9000;
    out.zeroSuppression = kZeroLeading;
    const std::string text = WriteLayer();
    ASSERT_FALSE(text.empty()) << LogText();
    EXPECT_NE(std::string::npos, text.find("G04%A10:CIR,10000,X0,Y0.%*")) << text;
    EXPECT_NE(std::string::npos, text.find("G04%A11:CIR,0,X0,Y0.%*")) << text;
    EXPECT_EQ(1, LogCount("D11 is undefined: written as a circle of zero size")) << LogText();
}

// An RS-274-D file's apertures travel in the aperture list: a code the items of a read file select
// without a definition is listed too, as a circle of no size.
TEST_F(GerberWriterTest, Rs274dApertureListHoldsUndefinedCodesTheItemsUse)
{
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*X0Y0D03*D11*X10000Y0D03*"
                      "X0Y10000D02*X10000Y10000D01*M02*"));
    ASSERT_EQ(ApShapeUndef, Apertures().GetAt(11)->GetShapeType());
    const std::string list = ApertureListText(Apertures(), false, false);
    EXPECT_NE(std::string::npos, list.find("D10  Round     0.010000 0.010000")) << list;
    EXPECT_NE(std::string::npos, list.find("D11  Round     0.000000 0.000000")) << list;
    EXPECT_EQ(1, LogCount("D11 is undefined: written to the aperture list as a circle of zero size.")) << LogText();
}

TEST_F(GerberWriterTest, Fire9000HeaderWrapsTheBlocks)
{
    constexpr int mil = kInch / 1000;
    out.dialect = kDialectFire9000;
    out.zeroSuppression = kZeroLeading;
    Apertures().SetShape(12, ApShapeOblong, 10 * mil, 30 * mil, ApTypeThruHole, -1);
    ASSERT_TRUE(Layer()->AddFlash(TPt<int>(kInch, kInch), 12, 0, 0, 0, false));
    const std::string text = WriteLayer();
    for (const char* line :
         {"G04%PAR.%*\r\n", "G04%IMTP=POSITIVE;%*\r\n", "G04%MODE=ABSOLUTE;%*\r\n", "G04%UNIT=INCHES;%*\r\n",
          "G04%ZERO=LEADING;%*\r\n", "G04%FORM=2.4;%*\r\n", "G04%EOP.%*\r\n", "G04%APR,1000000.%*\r\n",
          "G04%A12:REL,10000,X0,Y-10000,X0,Y10000.%*\r\n", "G04%EOA.%*\r\n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
    EXPECT_EQ(std::string::npos, text.find("%FSL"));
    EXPECT_NE(std::string::npos, text.find("X10000Y10000D3*"));
}

}  // namespace

namespace {

// A virtual panel repeats with its image offsets; the minimum spacing between images is no step,
// and a panel never panelized writes no repeat.
TEST_F(GerberWriterTest, AVirtualPanelWritesItsImageOffsetsAsTheStep)
{
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*X0Y0D03*M02*"));
    tagDESIGNENV& env = GetDesignEnv();
    env.PanelCount = 1;
    tagPANEL& p = env.Panels[1];
    // As a design's $Panelize leaves it: TabSize (1, 2) inch, ImageSpacing 0.1 inch.
    p.Columns = 2;
    p.Rows = 3;
    p.ImageOffsetX = 2540000;
    p.ImageOffsetY = 2 * 2540000;
    p.ImageSpacingX = p.ImageSpacingY = 254000;
    p.InUse = 1;
    Layer(0)->Virtual = 1;
    std::string text = WriteLayer();
    EXPECT_EQ(1, Count(text, "%SRX2Y3I1.00000J2.00000*%")) << text;
    p.InUse = 0;
    text = WriteLayer();
    EXPECT_EQ(0, Count(text, "%SRX2Y3")) << text;
    EXPECT_EQ(1, Count(text, "%SRX1Y1I0.0J0.0*%")) << text;
}

// A step and repeat read as a virtual panel is active with its step and is written back.
TEST_F(GerberWriterTest, AStepAndRepeatReadAsAVirtualPanelWritesBack)
{
    format->formatFlags = kFmtOwnCopy;
    ASSERT_EQ(1, Read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*%SRX2Y3I4J3*%X0Y0D03*%SR*%M02*"));
    const CLayer* read = nullptr;
    for (int n = 0; n < Design().GetCount(); ++n)
        if (Design().GetLayer(n)->Virtual != 0)
            read = Design().GetLayer(n);
    ASSERT_NE(nullptr, read);
    const tagPANEL& p = GetDesignEnv().Panels[static_cast<size_t>(read->Virtual)];
    EXPECT_EQ(4 * 2540000, p.ImageOffsetX);
    EXPECT_EQ(3 * 2540000, p.ImageOffsetY);
    EXPECT_TRUE(IsVirtualPanelActive(read->Virtual));
    const std::string text = WriteLayer(read->GetNumber());
    EXPECT_EQ(1, Count(text, "%SRX2Y3I4.00000J3.00000*%")) << text;
}

}  // namespace
