// The check keywords beside DRC on small layers: the clearance check's areas and argument checks,
// the design-compare list its nested layer compares build, the SMD-to-thru-hole sides, the netlist
// status, part association, deleting errors, the rule file and the pad-to-pad block.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/LayerCompare.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "macro/DrcRecord.h"
#include "model/PartBlock.h"

namespace {

// A round aperture of 0.02 inch as D10.
void CheckAperture()
{
    // At 2540000 units to the inch, 0.02 inch is 50800, the diameter; the pad's radius is
    // therefore 25400, or 0.01 inch. The gaps in the tests below are worked out from that radius.
    GetLayerTable()->GetApertureList()->SetAperture(10, new CApRound(50800));
}

uint32_t CheckFlash(int layer, int x, int y)
{
    // Layers are numbered from 0 here but from 1 in macro text, so layer 1 in this call is LAYER 2
    // in a macro. D10 must already be defined.
    EXPECT_TRUE(GetLayerTable()->GetLayer(layer)->AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
    // AddFlash only reports success, so the id is read from the item just appended. Part needs it
    // to tie a pin to its pad.
    return GetLayerTable()->GetLayer(layer)->GetLastItem()->GetUniqueId();
}

constexpr int kCheckInch = 2540000;

class ClearanceCheckTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CheckAperture();
        // A pad of radius 25400 at (1 inch, 1 inch) on layer 2.
        CheckFlash(1, kCheckInch, kCheckInch);
    }
    double Status(const std::string& block)
    {
        // The block must bring its own END, because the line appended here has to run after it.
        // $$STATUS is copied to a global since globals can still be read once the run is over. For
        // the clearance check 1 means the area is free and 0 that something lies too close.
        Run(Wrap(block + "SETGLOBAL $s = $$STATUS\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        return Number("s");
    }
};

TEST_F(ClearanceCheckTest, TheCircleAndTheWindowAroundThePad)
{
    struct Case {
        const char* go;
        double status;
    };
    const Case cases[] = {
        // The pad's edge lies 0.01 inch from its centre, 0.06 from (1.07, 1) and 0.03 from (1.04, 1).
        {"GO 1.07, 1\n", 1},
        {"GO 1.04, 1\n", 0},
        {"GO 0.9, 0.9, 1.1, 1.1\n", 0},
        // Upper corner first: the same area, put in order.
        {"GO 1.1, 1.1, 0.9, 0.9\n", 0},
        {"GO 0.9, 1.1, 1.1, 0.9\n", 0},
        {"GO 1.2, 1.2, 1.5, 1.5\n", 1},
        {"GO 1.5, 1.5, 1.2, 1.2\n", 1},
    };
    // With 0.05 inch required, the gap of 0.06 passes and the one of 0.03 does not. Two numbers
    // after GO give a point, four give the opposite corners of a window; the window from 0.9 to
    // 1.1 contains the pad, while the one from 1.2 starts 0.19 inch beyond its edge.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        EXPECT_EQ(Status(std::string("CLEARANCECHECK\nLAYER 2\nCLEARANCE 0.05\n") + c.go + "END\n"), c.status);
        // Restart throws away the design with its aperture and pad, so they are set up again in
        // the order SetUp uses: layers, aperture, then the flash that refers to it.
        Restart();
        UseDesign();
        CheckAperture();
        CheckFlash(1, kCheckInch, kCheckInch);
    }
}

TEST_F(ClearanceCheckTest, TheLayersOfTheList)
{
    // Layer 1 is empty; 0 takes every layer that holds data; the type of layer 2 takes it too.
    EXPECT_EQ(Status("CLEARANCECHECK\nLAYER 1\nCLEARANCE 0.05\nGO 1, 1\nEND\n"), 1);
    EXPECT_EQ(Status("CLEARANCECHECK\nLAYER 0\nCLEARANCE 0.05\nGO 1, 1\nEND\n"), 0);
    // The number after LAYERTYPE is a type, not a layer, so the pad's layer needs the matching
    // type before the block can pick it.
    GetLayerTable()->GetLayer(1)->Type = LT_BOTTOM;
    EXPECT_EQ(Status("CLEARANCECHECK\nLAYERTYPE 2\nCLEARANCE 0.05\nGO 1, 1\nEND\n"), 0);
    // A new block starts with no layers: then every layer with data but planes, drawings and the like.
    EXPECT_EQ(Status("CLEARANCECHECK\nCLEARANCE 0.05\nGO 1, 1\nEND\n"), 0);
    // Pad, clearance and point stay the same and only the type changes, so the result turning from
    // 0 to 1 comes from the choice of layers alone.
    GetLayerTable()->GetLayer(1)->Type = LT_DRAWING;
    EXPECT_EQ(Status("CLEARANCECHECK\nCLEARANCE 0.05\nGO 1, 1\nEND\n"), 1);
}

TEST_F(ClearanceCheckTest, BadLinesStopWithTheirTexts)
{
    struct Case {
        const char* line;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"GO 1, 1, 1\n", kMacroSyntax, "Two or four parameters must be specfied on the GO command"},
        {"GO 1\n", kMacroSyntax, "Two or four parameters must be specfied on the GO command"},
        {"GO 1, 1, 2, 2, 3\n", kMacroSyntax, "Two or four parameters must be specfied on the GO command"},
        // One database unit is 1 / 2540000 inch: 0.0000002 rounds to 1, 0.0000001 to 0.
        {"CLEARANCE 0.0000001\n", kMacroSyntax, "Unable to set clearance, is the clearance greater than 0?"},
        {"CLEARANCE -1\n", kMacroSyntax, "Unable to set clearance, is the clearance greater than 0?"},
        {"LAYER \"1\"\n", kMacroSyntax, "Invalid layer number paramater - parameter must be numeric"},
        {"LAYER 1, 0\n", kMacroDataError, "Invalid layer number"},
        {"LAYER 1000\n", kMacroDataError, "Invalid layer number"},
        {"LAYERTYPE \"Top\"\n", kMacroSyntax, "Invalid layer type paramater - parameter must be numeric"},
        {"LAYERTYPE 21\n", kMacroDataError, "Invalid layer type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The assignment after the block serves as a marker: if the bad line stops the run, the
        // variable never comes into being. No case gets as far as creating it, so the cases can
        // share one session.
        Run(Wrap(std::string("CLEARANCECHECK\n") + c.line + "END\nSETGLOBAL $after = 1\n"));
        EXPECT_EQ(LastMacroError(), c.code);
        // A data error's message is its line alone.
        if (c.code == kMacroSyntax) {
            // The text is searched for, not compared whole, because the message may carry more
            // than this sentence.
            EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
        }
        EXPECT_EQ(FindMacroVariable("after"), -1);
    }
    // The smallest clearance that is accepted: 0.0000002 inch is 0.508 units and rounds to 1,
    // while the refused 0.0000001 is 0.254 and rounds to 0.
    Run(Wrap("CLEARANCECHECK\nCLEARANCE 0.0000002\nGO 0, 0\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
}

// The design compare as the macro hands it over.
class CCheckRecordedCompare final : public IDesignCompareRun {
public:
    bool Run(const std::string* path, const CLayerComparisonEntries* entries) override
    {
        // A null path is recorded as "<ask>", which keeps it apart from an empty name. A null list
        // becomes an empty one. Each run overwrites both, so a test sees the last run and the
        // number of runs.
        file = path ? *path : "<ask>";
        list = entries ? *entries : CLayerComparisonEntries();
        ++runs;
        return true;
    }
    std::string file;
    CLayerComparisonEntries list;
    int runs = 0;
};

class DesignCompareTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CheckAperture();
        SetDesignCompareRun(&compare);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so the global pointer to it is cleared before
        // the fixture goes away.
        SetDesignCompareRun(nullptr);
        MacroTest::TearDown();
    }
    CCheckRecordedCompare compare;
};

TEST_F(DesignCompareTest, SourceLayerZeroGivesOneEntryPerLayerWithData)
{
    // Data on every other layer only: the empty layers in between must not appear in the list.
    CheckFlash(0, 0, 0);
    CheckFlash(2, 0, 0);
    CheckFlash(4, 0, 0);
    Run(Wrap("DESIGNCOMPARE\nFILENAME \"other.pxd\"\nLAYERCOMPARE\nSOURCELAYER 0\nTOLERANCE 0.001\nMAXERRORS 50\n"
             "END\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(compare.runs, 1);
    EXPECT_EQ(compare.file, "other.pxd");
    // An entry holds source layer, compare layer, tolerance in database units and maximum errors,
    // with layers counted from 0. The tolerance is 0.001 * 2540000 = 2540. With source 0 and no
    // compare layer, each layer is paired with its own number.
    const CLayerComparisonEntries expected = {{0, 0, 2540, 50}, {2, 2, 2540, 50}, {4, 4, 2540, 50}};
    EXPECT_EQ(compare.list, expected);
}

TEST_F(DesignCompareTest, EachNestedBlockAddsItsPairAndGoEmptiesTheList)
{
    Run(Wrap("DESIGNCOMPARE\nFILENAME \"a.pxd\"\nFILENAME \"\"\n"
             "LAYERCOMPARE\nSOURCELAYER 2\nCOMPARELAYER 3\nTOLERANCE 0\nMAXERRORS 7\nGO\nEND\n"
             "LAYERCOMPARE\nCOMPARELAYER 5\nEND\nGO\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Three GO lines but two runs: the one inside the nested block does not start a design
    // compare.
    ASSERT_EQ(compare.runs, 2);
    // The empty FILENAME left the first; the second GO found the list emptied by the first.
    EXPECT_EQ(compare.file, "a.pxd");
    EXPECT_TRUE(compare.list.empty());
    // Only one outer GO this time, so the recorder still holds the list that the two blocks built.
    // SOURCELAYER 2 becomes index 1, and compare layers 3 and 5 become 2 and 4.
    Run(Wrap("DESIGNCOMPARE\nLAYERCOMPARE\nSOURCELAYER 2\nCOMPARELAYER 3\nTOLERANCE 0\nMAXERRORS 7\nEND\n"
             "LAYERCOMPARE\nCOMPARELAYER 5\nEND\nGO\nEND\n"));
    // The second block keeps the settings the first left, but its own compare layer.
    const CLayerComparisonEntries expected = {{1, 2, 0, 7}, {1, 4, 0, 7}};
    EXPECT_EQ(compare.list, expected);
}

TEST_F(DesignCompareTest, CompareSettingsAreBounded)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // Zero is refused for the compare layer but is missing here for the source layer, where it
    // stands for all layers with data.
    const Case cases[] = {
        {"SOURCELAYER -1\n", "Invalid layer specified."},  {"SOURCELAYER 1000\n", "Invalid layer specified."},
        {"COMPARELAYER 0\n", "Invalid layer specified."},  {"MAXERRORS 0\n", "Invalid maximum error count specified."},
        {"TOLERANCE -0.1\n", "Invalid tolerance specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string("LAYERCOMPARE\n") + c.line + "END\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
    }
    // The largest source layer and the smallest compare layer and error count that are accepted.
    // Layer 999 is stored as index 998, and without a GO the settings are kept but nothing is
    // compared.
    Run(Wrap("LAYERCOMPARE\nSOURCELAYER 999\nCOMPARELAYER 1\nMAXERRORS 1\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(GetDesignEnv().LayerCompare.Layer1, 998);
    EXPECT_EQ(GetDesignEnv().LayerCompare.Value, 1);
    EXPECT_EQ(compare.runs, 0);
}

// The layer compare as a plain block hands its pair over.
class CCheckCountingCompare final : public ILayerCompare {
public:
    int CompareLayers(CLayer& first, CLayer& second, int tolerance, int&, int maximumErrors, bool, bool,
                      const TRct<int>*, bool, std::vector<CAnalysisErrorList*>*, const std::string&) override
    {
        // Nothing is compared; the call is noted in the same form as a design-compare entry, so
        // both kinds of test can check against the same list type. The return value 0 reports no
        // errors.
        calls.push_back({first.GetNumber(), second.GetNumber(), tolerance, maximumErrors});
        return 0;
    }
    CLayerComparisonEntries calls;
};

TEST_F(DesignCompareTest, APlainLayerCompareComparesAtEachGo)
{
    CCheckCountingCompare layers;
    SetLayerCompare(&layers);
    // The settings stay in force from one GO to the next: the second changes only the compare
    // layer and keeps the tolerance, 0.002 * 2540000 = 5080, and the limit of 9.
    Run(Wrap("LAYERCOMPARE\nSOURCELAYER 1\nCOMPARELAYER 2\nTOLERANCE 0.002\nMAXERRORS 9\nGO\nCOMPARELAYER 3\nGO\n"
             "END\n"));
    // Taken back before the first assertion that can leave the test, because the counter is a
    // local object.
    SetLayerCompare(nullptr);
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const CLayerComparisonEntries expected = {{0, 1, 5080, 9}, {0, 2, 5080, 9}};
    EXPECT_EQ(layers.calls, expected);
    EXPECT_EQ(compare.runs, 0);
}

// Parts whose names begin with U are surface-mount.
class CCheckRefDesCatalog final : public CNullPartCatalog {
public:
    // The test for an empty name guards the access to its first character; a part without a name
    // counts as thru-hole.
    bool IsNotThruHole(const CPartBlock& part) override { return !part.RefDes.empty() && part.RefDes[0] == 'U'; }
};

class CheckKeywordTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        CheckAperture();
        // The check tells the sides apart, so the two layers holding the pads are marked as top
        // and bottom, matching the side each part is given.
        GetLayerTable()->GetLayer(0)->Type = LT_TOP;
        GetLayerTable()->GetLayer(1)->Type = LT_BOTTOM;
        SetPartCatalog(&catalog);
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        MacroTest::TearDown();
    }
    // A part with one pin record per pad id.
    static void Part(int id, const char* refDes, bool top, std::initializer_list<uint32_t> pads)
    {
        // The part is written as a text block and read in through the layer table's own reader, so
        // its pin records are tied to the pads by id as the reader does it.
        std::string text = "$PartBlock\n\tId\t" + std::to_string(id) + "\n\tTop\t" + (top ? "Y" : "N") +
                           "\n\tRefDes\t" + refDes + "\n\tNumPinPads\t" + std::to_string(pads.size()) + "\n";
        for (uint32_t uid : pads) {
            char line[96];
            // A pin record has one id field for the top and one for the bottom, in hexadecimal. A
            // top part fills the first and leaves the second 0, a bottom part the other way round.
            std::snprintf(line, sizeof line, "\tPinPad\t%x, %x, 0, 0, 0, 0, 0\n", top ? uid : 0u, top ? 0u : uid);
            text += line;
        }
        text += "$End\n$End\n";
        std::deque<std::string> lines;
        size_t start = 0;
        // The text has to end with a line break. Then the last search succeeds and start arrives
        // exactly at the end; without it the search would return npos, npos + 1 would wrap to 0
        // and the splitting would start over.
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The reader pulls one line per call and takes false as the end of the input. The lambda
        // refers to the local queue, which is enough because it is used only during this call.
        GetLayerTable()->ReadBlocks([&lines](std::string& line) {
            if (lines.empty())
                return false;
            line = lines.front();
            lines.pop_front();
            return true;
        });
    }
    CCheckRefDesCatalog catalog;
};

TEST_F(CheckKeywordTest, SmdThruHoleSpacingChecksTheSidesItIsGiven)
{
    // 0.003 inch between the pads' edges, 0.004 required: one violation on the top, two on the
    // bottom.
    Part(1, "J1", true, {CheckFlash(0, 0, 0)});
    // The centres are 58420 units apart, or 0.023 inch; taking off two radii of 0.01 leaves the
    // gap of 0.003.
    Part(2, "U1", true, {CheckFlash(0, 0, 58420)});
    Part(3, "J2", false, {CheckFlash(1, 0, 0)});
    Part(4, "U2", false, {CheckFlash(1, 0, 58420)});
    // J2 is the one thru-hole part on the bottom, with U2 above it and U3 to its right, each at
    // the same gap. That makes two violations, since U2 and U3 are both surface-mount and do not
    // count against each other.
    Part(5, "U3", false, {CheckFlash(1, 58420, 0)});
    struct Case {
        int side;
        double errors;
    };
    // Side 1 is the top only, 2 the bottom only; 0 (and anything else) both.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{0, 3}, Case{3, 3}}) {
        SCOPED_TRACE(c.side);
        Run(Wrap("SMDTHRUHOLESPACINGCHECK " + std::to_string(c.side) + ", 0.004\nSETGLOBAL $s = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("s"), c.errors);
        ASSERT_FALSE(AnalysisResults().lists.empty());
        // The cases share a session, so the result list of the latest run is the last one, and its
        // length must agree with $$STATUS.
        EXPECT_EQ(AnalysisResults().lists.back()->GetCount(), static_cast<int>(c.errors));
    }
    // Below the gap nothing is found.
    Run(Wrap("SMDTHRUHOLESPACINGCHECK 0, 0.002\nSETGLOBAL $s = $$STATUS\n"));
    EXPECT_EQ(Number("s"), 0);
    // Converted to database units, 1e30 inch is far beyond what an int holds; the run has to end
    // with a data error instead of checking with an overflowed spacing.
    Run(Wrap("SMDTHRUHOLESPACINGCHECK 0, 1e30\n"));
    EXPECT_EQ(LastMacroError(), kMacroDataError);
}

TEST_F(CheckKeywordTest, NetlistStatusTakesOneVariableAtMost)
{
    Run(Wrap("GETNETLISTSTATUS $a, $b\n"));
    EXPECT_EQ(LastMacroError(), kMacroTableFull);
    // With a variable the result goes there and not into $$STATUS.
    Run(Wrap("SETGLOBAL $v = 5\nGETNETLISTSTATUS\nSETGLOBAL $t = $$STATUS\nGETNETLISTSTATUS $v\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(Number("t") == 0 || Number("t") == 1);
    EXPECT_EQ(Number("v"), Number("t"));
}

TEST_F(CheckKeywordTest, AssociatePartsFillsItsThreeCounts)
{
    // The design has no parts, so every count must be 0; starting at 9 tells a count that was
    // written from one that was left alone.
    Run(Wrap("SETGLOBAL $a = 9\nSETGLOBAL $u = 9\nSETGLOBAL $x = 9\nASSOCIATEPARTS $a, $u, $x\n"
             "SETGLOBAL $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("u"), 0);
    EXPECT_EQ(Number("x"), 0);
    EXPECT_EQ(Number("s"), 0);
    // Unlike the netlist status, this keyword does not accept a shorter list: two of its three
    // variables are a syntax error.
    Run(Wrap("ASSOCIATEPARTS $a, $u\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(CheckKeywordTest, DeleteAnalysisErrorsEmptiesTheResults)
{
    Part(1, "J1", true, {CheckFlash(0, 0, 0)});
    Part(2, "U1", true, {CheckFlash(0, 0, 58420)});
    // The flag is lowered after the parts are in place, so finding it raised later must come from
    // the macro run.
    SetAnalysisResultsChanged(false);
    Run(Wrap("SMDTHRUHOLESPACINGCHECK 0, 0.004\nDELETEANALYSISERRORS\n"
             "SETGLOBAL $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_TRUE(AnalysisResults().lists.empty());
    EXPECT_TRUE(AnalysisResults().runs.empty());
    EXPECT_TRUE(AnalysisResultsChanged());
    // $$STATUS is the check's, untouched.
    EXPECT_EQ(Number("s"), 1);
}

// The rule file the shell is asked to load.
class CCheckRuleShell : public CQuietMacroShell {
public:
    bool LoadDrcRuleFile(const std::string& path) override
    {
        // The path is noted before it is judged, so refused files are in the list too, in the
        // order they were asked for.
        asked.push_back(path);
        return path == "good.drc";
    }
    std::vector<std::string> asked;
};

using RuleFileTest = MacroShellTest<CCheckRuleShell>;

TEST_F(RuleFileTest, AFileThatDoesNotLoadEndsTheRun)
{
    for (const char* file : {"\"\"", "\"bad.drc\""}) {
        SCOPED_TRACE(file);
        Run(Wrap(std::string("LOADDRCRULEFILE ") + file + "\nSETGLOBAL $after = 1\n"));
        // A failed load ends the run without an error code, so the missing variable is the only
        // sign that the following line was not reached.
        EXPECT_EQ(LastMacroError(), 0);
        EXPECT_EQ(FindMacroVariable("after"), -1);
    }
    Run(Wrap("LOADDRCRULEFILE \"" + std::string(261, 'a') + "\"\nSETGLOBAL $after = 1\n"));
    EXPECT_EQ(FindMacroVariable("after"), -1);
    // This case has to come last: once it has created $after, the checks for its absence could no
    // longer hold.
    Run(Wrap("LOADDRCRULEFILE \"good.drc\"\nSETGLOBAL $after = 1\n"));
    EXPECT_EQ(Number("after"), 1);
    // The empty and the too long names never reach the shell.
    EXPECT_EQ(shell.asked, (std::vector<std::string>{"bad.drc", "good.drc"}));
}

TEST_F(CheckKeywordTest, PadToPadStartsFromAFreshRecordWithItsOneCheck)
{
    // The DRC block first fills the shared record with three layers, another check and a limit of
    // 5. None of that may show up after PAD2PAD, which returns the limit to 100 and leaves one
    // rule.
    Run(Wrap("DRC\nLAYER 1, 2, 3\nPAD2TRACE 0.01\nMAXERRORS 5\nEND\nPAD2PAD\nSPACING 0.005\nLAYER 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagMACDRCRECORD& r = MacroDrcRecord();
    EXPECT_TRUE(r.padToPad);
    EXPECT_EQ(r.maxErrors, 100);
    EXPECT_EQ(r.runName, "DEFAULT");
    EXPECT_EQ(r.errorListName, "MACRO_Main");
    EXPECT_EQ(r.rules[0].layer, 1);
    // A layer of -1 marks a rule that is not in use, so LAYER 2 left index 1 in the first rule and
    // nothing from the earlier list of three.
    EXPECT_EQ(r.rules[1].layer, -1);
    for (const tagMACDRCCHECK& c : r.rules[0].checks)
        EXPECT_EQ(c.enabled, c.type == 0x20) << c.type;
    // The spacing in database units: 0.005 * 2540000 = 12700.
    EXPECT_EQ(r.rules[0].checks[0].value, 12700);
    // A DRC block after it is an ordinary run again.
    Run(Wrap("DRC\nEND\n"));
    EXPECT_FALSE(MacroDrcRecord().padToPad);
}

}  // namespace
