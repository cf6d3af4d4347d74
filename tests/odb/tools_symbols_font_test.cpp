// Drill tools, symbols and the stroke font.
#include "OdbTestSupport.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbSymbols.h"
#include "libs/odb/OdbTools.h"

using namespace odbtest;
using namespace quenby;

namespace {

// manager and domain last for a whole test while each Read makes a new features file, so tool
// numbers and log messages carry on from one Read to the next.
class ToolsTest : public OdbTest {
protected:
    COdbManager manager{"/job", true, true};
    pxdb::CPcbDomain domain{StringId("pcb")};
    std::unique_ptr<CLayerFeaturesFile> Read(const std::string& text)
    {
        // Must come before the parsing: the tests look for the parser's messages in this domain's
        // log.
        manager.SetDomain(&domain);
        auto file = std::make_unique<CLayerFeaturesFile>(&manager);
        file->SetLayerName(StringId("drill"));
        file->SetLayerType(10);
        // The parser gets a bare pointer and is gone when Read returns; the caller then owns the
        // file with the tools in it.
        COdbToolsParser p(&manager, file.get());
        // Nothing is read from disk. The path serves as a label, and it shows up in front of
        // warnings, as FinishedSizeMinusOneIsNotGiven checks.
        p.LoadBuffer("/job/steps/pcb/layers/drill/tools", text);
        // This holds for the faulty text of BadRecords too: bad records are reported in the log
        // and do not make ReadTools return false.
        EXPECT_TRUE(p.ReadTools());
        return file;
    }
    std::string Tools = "UNITS=INCH\nTHICKNESS=62\nUSER_PARAMS=x\nTOOLS {\nNUM=1\nTYPE=VIA\nDRILL_SIZE=10\n}\n"
                        "TOOLS {\nNUM=2\nTYPE=NON_PLATED\nMIN_TOL=1\nFINISH_SIZE=8\n}\nTOOLS {\nNUM=3\n}\n";
};

TEST_F(ToolsTest, TwoLayersAreNumberedAcrossTheJob)
{
    // Both texts number their tools 1 to 3. The first file keeps these numbers, the second gets 4
    // to 6, and the job's counter ends at 7.
    auto a = Read(Tools);
    auto b = Read(Tools);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_NE(a->GetDrillTools()->GetTool(n), nullptr);
        EXPECT_NE(b->GetDrillTools()->GetTool(n + 3), nullptr);
    }
    // Slots are indexed by tool number and slot 0 counts as well, so tools 1 to 3 make four slots.
    EXPECT_EQ(a->GetDrillTools()->GetSlotCount(), 4);
    EXPECT_EQ(manager.nextDrillTool, 7);
    pxdb::CDrillTool* t1 = a->GetDrillTools()->GetTool(1);
    EXPECT_FALSE(t1->IsNonPlated());
    // With inch units, sizes are given in mils and one mil is 2540 internal units: 10 * 2540 =
    // 25400. The thickness follows the same rule, 62 * 2540 = 157480.
    EXPECT_EQ(t1->GetDrillSize(), 25400);
    pxdb::CDrillTool* t2 = a->GetDrillTools()->GetTool(2);
    EXPECT_TRUE(t2->IsNonPlated());
    EXPECT_EQ(t2->GetMinTol(), 2540);
    EXPECT_EQ(t2->GetFinishedSize(), 20320);
    EXPECT_EQ(a->GetDrillTools()->thickness, 157480);
    EXPECT_EQ(manager.errorCount, 0);
}

TEST_F(ToolsTest, MetricSizesAndInchTolerances)
{
    // UNITS=MM changes the drill size, where 10 microns become 10 * 100 = 1000, but not the
    // tolerance, which is still taken in mils: 1 * 2540.
    auto a = Read("UNITS=MM\nTOOLS {\nNUM=1\nDRILL_SIZE=10\nMIN_TOL=1\n}\n");
    EXPECT_EQ(a->GetDrillTools()->GetTool(1)->GetDrillSize(), 1000);
    EXPECT_EQ(a->GetDrillTools()->GetTool(1)->GetMinTol(), 2540);
}

TEST_F(ToolsTest, BadRecords)
{
    // Five records with braces: one with an unknown type and no number, two that share number 1,
    // one negative and one too large for a 32-bit int. An unknown field and a TOOLS line without a
    // brace follow, and these add no tool.
    auto a = Read("TOOLS {\nTYPE=X\n}\nTOOLS {\nNUM=1\n}\nTOOLS {\nNUM=1\n}\nTOOLS {\nNUM=-5\n}\n"
                  "TOOLS {\nNUM=99999999999\n}\nBOGUS=1\nTOOLS x\n");
    const auto log = LogOf(&domain);
    EXPECT_TRUE(Contains(log, "TYPE must be PLATED, NON_PLATED, or VIA."));
    EXPECT_TRUE(Contains(log, "Tool number is missing or invalid."));
    EXPECT_TRUE(Contains(log, "Redundant tool number."));
    EXPECT_TRUE(Contains(log, "Tool number must be greater than 0."));
    EXPECT_TRUE(Contains(log, "Number out of range."));
    EXPECT_TRUE(Contains(log, "Unrecognized data in tools."));
    EXPECT_TRUE(Contains(log, "Expected start-of-record '{' not found."));
    // Faulty records still add their tools; a number below 1 stays out of the slots.
    EXPECT_EQ(a->GetDrillTools()->GetTools().size(), 5u);
    // Slots 0 and 1: number 1 is the highest that got a slot, so the oversized number did not
    // stretch the list.
    EXPECT_EQ(a->GetDrillTools()->GetSlotCount(), 2);
}

// A finished size of -1 is how writers say they do not know it: no error, no size.
TEST_F(ToolsTest, FinishedSizeMinusOneIsNotGiven)
{
    // The expected size is in internal units, and a null warning means that the read must log
    // nothing at all. The value is compared as a number, so "-1.0" is treated like "-1", while
    // -2.5 draws a warning.
    struct Case {
        const char* value;
        int finished;
        const char* warning;
    } cases[] = {
        {"-1", 0, nullptr},
        {"-1.0", 0, nullptr},
        {"-2.5", 0, "FINISH_SIZE below 0, taken as not given."},
        {"12", 30480, nullptr},
    };
    for (const Case& c : cases) {
        // The domain's log grows over the cases, so only the messages added after this point
        // belong to the current one.
        const std::size_t before = LogOf(&domain).size();
        manager.errorCount = 0;
        auto a = Read(std::string("TOOLS {\nNUM=1\nDRILL_SIZE=13\nFINISH_SIZE=") + c.value + "\n}\n");
        const std::vector<std::string> all = LogOf(&domain);
        const std::vector<std::string> log(all.begin() + (long)before, all.end());
        ASSERT_EQ(a->GetDrillTools()->GetTools().size(), 1u) << c.value;
        // Taken by position and not by number, because the numbering runs on across reads: NUM=1
        // becomes tool 2 in the second case.
        const pxdb::CDrillTool* t = a->GetDrillTools()->GetTools()[0].get();
        EXPECT_EQ(t->GetFinishedSize(), c.finished) << c.value;
        EXPECT_EQ(t->GetDrillSize(), 33020) << c.value;
        EXPECT_EQ(manager.errorCount, 0) << c.value << ::testing::PrintToString(log);
        if (c.warning) {
            ASSERT_EQ(log.size(), 1u) << c.value;
            EXPECT_TRUE(Contains(log, c.warning)) << c.value;
            // FINISH_SIZE is on the fourth line of the text, after "TOOLS {", NUM and DRILL_SIZE.
            EXPECT_TRUE(Contains(log, "/job/steps/pcb/layers/drill/tools: Warning on line 4")) << log[0];
        } else {
            EXPECT_TRUE(log.empty()) << c.value << ::testing::PrintToString(log);
        }
    }
}

// job is declared before manager because manager's initializer calls job.Path(). User symbols are
// looked up below that folder, so a test writes their files there before it asks for the symbol.
class SymbolsTest : public OdbTest {
protected:
    Job job;
    COdbManager manager{job.Path(), true, true};
    pxdb::CPcbDomain domain{StringId("pcb")};
    // Feeds def to the features parser as a "$0" line and returns the aperture registered under
    // its name. The name ends at the first space, so "r10 M" is looked up as "r10". The features
    // file dies on return, so the aperture found must not depend on it.
    pxdb::CAperture* Symbol(const std::string& def, bool mm = false)
    {
        manager.SetDomain(&domain);
        CLayerFeaturesFile file(&manager);
        file.SetLayerName(StringId("top"));
        COdbFeatureParser p(&manager, &file);
        p.LoadBuffer("/job/features", std::string(mm ? "U MM\n" : "") + "$0 " + def + "\n");
        p.ReadFeatures();
        std::string name = def.substr(0, def.find(' '));
        return manager.FindAperture(StringId(name));
    }
    // Gives null unless the aperture's entity is a primitive; checking the class first is what
    // makes the cast valid.
    static pxdb::CPrimitive* Prim(pxdb::CAperture* a)
    {
        return a && a->GetEntity() && a->GetEntity()->GetClass() == pxdb::DBC_PRIMITIVE
            ? static_cast<pxdb::CPrimitive*>(a->GetEntity())
            : nullptr;
    }
    // The counterpart of Prim for user symbols. A non-null result shows that the name was not
    // taken as a standard symbol, but the shape may still be the placeholder.
    static pxdb::CShape* Shape(pxdb::CAperture* a)
    {
        return a && a->GetEntity() && a->GetEntity()->GetClass() == pxdb::DBC_SHAPE
            ? static_cast<pxdb::CShape*>(a->GetEntity())
            : nullptr;
    }
};

TEST_F(SymbolsTest, Grammar)
{
    // type 0 stands for no match, and count is the number of parameters found. The ending decides
    // between relatives: "rect10x20xr2" is type 3, "rect10x20xc2" type 4 and "rect10x20" type 5.
    // The whole name must fit, so "r10x" fails, and so does the sign in "r-5". Exponents are
    // accepted: "el1e2x3" holds the two numbers 1e2 and 3.
    struct Case {
        const char* name;
        int type;
        int count;
    } cases[] = {{"r10", 1, 1},
                 {"s5", 2, 1},
                 {"rect10x20xr2", 3, 3},
                 {"rect10x20xr2x13", 3, 4},
                 {"rect10x20xc2", 4, 3},
                 {"rect10x20", 5, 2},
                 {"oval1x2", 6, 2},
                 {"donut_r10x5", 9, 2},
                 {"hex_s30x20x5", 15, 3},
                 {"thr50x30x45x4x8", 20, 5},
                 {"s_ths1x2x3x4x5xr6x7", 22, 7},
                 {"moire1x2x3x4x5x6", 29, 6},
                 {"null", 31, 0},
                 {"null5", 31, 1},
                 {"r.5", 1, 1},
                 {"rect10", 0, 0},
                 {"r-5", 0, 0},
                 {"r10x", 0, 0},
                 {"el1e2x3", 28, 2}};
    for (const Case& c : cases) {
        SymbolExpression e;
        e.name = c.name;
        EXPECT_EQ(MatchStandardSymbol(e), c.type != 0) << c.name;
        EXPECT_EQ(e.type, c.type) << c.name;
        EXPECT_EQ(e.count, c.count) << c.name;
    }
}

TEST_F(SymbolsTest, StandardSymbolProperties)
{
    // Has to be the first symbol requested, since the last check of this test expects it to have
    // D-code 10.
    pxdb::CPrimitive* r = Prim(Symbol("rect10x20xr2"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetRectCornerStyle(), 2);
    // The corners stay the file's digit list; the design's aperture reads them as corners.
    EXPECT_EQ(r->GetRectCorners(), 1234);
    // 2 mils * 2540. The radius is the third number of the name, and an optional fourth one lists
    // the corners; without it all four are set, as 1234.
    EXPECT_EQ(r->GetRectRadius(), 5080);
    EXPECT_EQ(Prim(Symbol("rect10x20xr2x13"))->GetRectCorners(), 13);
    pxdb::CPrimitive* plain = Prim(Symbol("rect10x20"));
    EXPECT_EQ(plain->GetRectCornerStyle(), 1);
    EXPECT_EQ(plain->GetRectRadius(), 0);
    // Registers r10 in mils, 10 * 2540 = 25400. The later request for "r10 M" relies on this one
    // coming first; read as microns it would be 1000.
    pxdb::CPrimitive* round = Prim(Symbol("r10"));
    EXPECT_EQ(round->GetWidth(), 25400);
    EXPECT_EQ(round->GetHeight(), 25400);
    EXPECT_EQ(round->GetShape(), pxdb::CPrimitive::PS_CIRCLE);
    // The M after the name makes the number microns: 20 * 100 = 2000.
    EXPECT_EQ(Prim(Symbol("r20 M"))->GetWidth(), 2000);
    EXPECT_EQ(Prim(Symbol("hex_s30x20x5"))->GetAngle(), 90000);
    EXPECT_EQ(Prim(Symbol("hex_l30x20x5"))->GetAngle(), 0);
    EXPECT_EQ(Prim(Symbol("null"))->GetWidth(), 0);
    // The parameter of "null5" is accepted but gives no size; the width stays 0 as for plain
    // "null".
    EXPECT_EQ(Prim(Symbol("null5"))->GetWidth(), 0);
    // The first definition in the job wins, whatever its units.
    EXPECT_EQ(Prim(Symbol("r10 M"))->GetWidth(), 25400);
    // D-codes in the order of registration.
    EXPECT_EQ(Symbol("rect10x20xr2")->GetDCode(), 10);
}

TEST_F(SymbolsTest, UndefinedUserSymbolIsThePlaceholder)
{
    // One dimension is too few for the rect patterns, so the name is treated as a user symbol, and
    // the job folder has no file for it.
    pxdb::CAperture* a = Symbol("rect10");
    pxdb::CShape* s = Shape(a);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetChildList().GetCount(), 11);
    EXPECT_STREQ(StringPtr((*s->GetChildList().begin())->GetName()), "UndefCustomPoly_1");
    EXPECT_TRUE(Contains(LogOf(&domain),
                         "Undefined custom generated, custom symbol file not found: '" +
                             (job / "symbols/rect10/features") + "'."));
    // A missing symbol file is reported in the log but does not count as an error.
    EXPECT_EQ(manager.errorCount, 0);
}

TEST_F(SymbolsTest, UserSymbolFromItsFeatures)
{
    // Must be written before Symbol runs, because the file is read during that call. The symbol
    // has its own "$" table, so its "P 0" refers to r10 here and not to the "$0" line that Symbol
    // feeds in.
    job.Write("symbols/mine/features",
              "$0 r10\n$1 thr50x30x45x4x8\nP 1 0 0 P 0 0\nP 0 0 1 P 0 0\n"
              "L 0 0 1 1 0 P 0\nS P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nSE\n"
              "T 0 0 f P 1 0.1 0.1 1 x\n");
    pxdb::CShape* s = Shape(Symbol("mine"));
    ASSERT_NE(s, nullptr);
    std::vector<pxdb::DbClass> classes;
    for (const pxdb::CDbObj* c : s->GetChildList())
        classes.push_back(c->GetClass());
    // A round pad, the thermal's primitive (the builder's graphic), the line, the surface, the text.
    EXPECT_EQ(classes,
              (std::vector<pxdb::DbClass>{pxdb::DBC_PRIMITIVE, pxdb::DBC_PRIMITIVE, pxdb::DBC_POLYGON,
                                          pxdb::DBC_POLYGON, pxdb::DBC_TEXT}));
    auto it = s->GetChildList().begin();
    auto* pad = static_cast<const pxdb::CPrimitive*>(*it);
    // Positions are in inches, and one inch is 1000 * 2540 = 2540000 units.
    EXPECT_EQ(pad->GetLoc().GetX(), 2540000);
    auto* thermal = static_cast<const pxdb::CPrimitive*>(*++it);
    EXPECT_EQ(thermal->GetShape(), pxdb::CPrimitive::PS_GRAPHIC);
    EXPECT_NE(thermal->GetGraphic(), nullptr);
    EXPECT_STREQ(StringPtr((*++it)->GetName()), "Line_0");
    // Steps onto the surface, which gets no check of its own; the next increment reaches the text.
    ++it;
    auto* text = static_cast<const pxdb::CText*>(*++it);
    // 0.1 inch * 2540000 = 254000.
    EXPECT_EQ(text->GetTextWidth(), 254000);
    EXPECT_EQ(text->GetTextHeight(), 254000);
    EXPECT_EQ(manager.errorCount, 0) << ::testing::PrintToString(LogOf(&domain));
}

// A user symbol that names itself (or A, B, A) ends as the placeholder instead of recursing.
TEST_F(SymbolsTest, SelfReferenceEnds)
{
    // a and b form a loop over two files, while self needs just one. The message names the symbol
    // met for the second time: starting from a, the way leads to b and back to a.
    job.Write("symbols/a/features", "$0 b\nP 0 0 0 P 0 0\n");
    job.Write("symbols/b/features", "$0 a\nP 0 0 0 P 0 0\n");
    job.Write("symbols/self/features", "$0 self\nP 0 0 0 P 0 0\n");
    EXPECT_NE(Shape(Symbol("self")), nullptr);
    EXPECT_TRUE(Contains(LogOf(&domain), "Symbol 'self' is defined through itself."));
    EXPECT_NE(Shape(Symbol("a")), nullptr);
    EXPECT_TRUE(Contains(LogOf(&domain), "Symbol 'a' is defined through itself."));
}

TEST_F(SymbolsTest, FailedParameterCheckFallsBackToAUserSymbol)
{
    EXPECT_NE(Shape(Symbol("null5x6x7")), nullptr);  // no pattern: a user symbol
    // The start fits "s5", but the trailing x leaves no full match, so this name also ends as a
    // shape and not as a primitive.
    pxdb::CAperture* a = Symbol("s5x");
    EXPECT_NE(Shape(a), nullptr);
}

// font is a member, so successive reads in a test add to the same font, although each uses a new
// parser.
class FontTest : public OdbTest {
protected:
    COdbManager manager{"/job", true, true};
    pxdb::CPcbDomain domain{StringId("pcb")};
    COdbFont font{StringId("standard")};
    bool Read(const std::string& text)
    {
        manager.SetDomain(&domain);
        COdbFontParser p(&manager);
        p.LoadBuffer("/job/fonts/standard", text);
        return p.ReadFont(font);
    }
};

TEST_F(FontTest, SizesAndCharacters)
{
    EXPECT_TRUE(Read("XSIZE 0.1\nYSIZE 0.12\n"));
    // Sizes are in inches: 0.1 * 2540000 = 254000 and 0.12 * 2540000 = 304800. A text with sizes
    // and no characters is still a successful read.
    EXPECT_EQ(font.size, TPt<int>(254000, 304800));
    EXPECT_EQ(font.GetCharacterCount(), 0);
    EXPECT_TRUE(Read("CHAR A\nLINE 0 0 1 1 P R 0.01\nECHAR\nCHAR A\nLINE 0 0 1 1 P R 0.01\nLINE 1 1 2 2 P R 0.01\n"
                     "ECHAR\n"));
    ASSERT_NE(font.GetCharacter('A'), nullptr);
    // The second definition of A replaces the first. If the strokes were added up, there would be
    // three.
    EXPECT_EQ(font.GetCharacter('A')->strokes.size(), 2u);
    EXPECT_EQ(font.GetCharacter('A')->strokes[0].lead, 25400);
}

TEST_F(FontTest, BadLinesAndMissingEnd)
{
    // The read fails, yet the faulty line still leaves a stroke, with its end point at 0, 0.
    EXPECT_FALSE(Read("CHAR B\nLINE 0 0 x\nECHAR\n"));
    ASSERT_EQ(font.GetCharacter('B')->strokes.size(), 1u);
    EXPECT_EQ(font.GetCharacter('B')->strokes[0].p2, TPt<int>(0, 0));
    EXPECT_TRUE(Contains(LogOf(&domain), "Failed to extract end point."));
    // Without ECHAR the read fails, but the strokes gathered so far stay with the character.
    EXPECT_FALSE(Read("CHAR C\nLINE 0 0 1 1 P R 0.01\n"));
    EXPECT_EQ(font.GetCharacter('C')->strokes.size(), 1u);
    EXPECT_FALSE(Read("BOGUS\n"));
    // A character above code 127 has no slot: its strokes are read and dropped.
    const int before = font.GetCharacterCount();
    // The byte 0xC3 is code 195. The read still succeeds, and the number of characters stays as it
    // was.
    EXPECT_TRUE(Read("CHAR \xc3\nLINE 0 0 1 1 P R 0.01\nECHAR\n"));
    EXPECT_EQ(font.GetCharacterCount(), before);
}

}  // namespace
