// The paste and stencil keywords: the paste checks, PASTEMASK, GENERATEPASTE, stencil shapes and
// shape sets, the stencil settings and thickness, GETPASTELAYERINFO and EXPORTSTEPPEDSTENCILS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "layers/StencilSteps.h"
#include "macro/MacroBodies.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

using ::testing::HasSubstr;

// Layer 1 paste top, 2 paste bottom, 3 top copper, 4 NC, 5 mask top; the rest drawings.
class StencilPasteBodiesTest : public MacroTest {
protected:
    // Layer() counts from 0 while macro text counts from 1, so Layer(3), set to NC below, is the
    // layer that "PASTEONDRILL 4" names, and Layer(5) is the "6" of the later tests.
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        GetDesignEnv().DesignLoaded = 1;
        // These four pointers are shared by the whole program and TearDown sets each back to null.
        // The tool library is a member of the fixture, so its pointer must not stay registered
        // after the test.
        SetNcTools(&m_tools);
        SetNcItems(&ProgramNcItemKinds());
        SetMillRouts(&ProgramMillRouts());
        SetDesignLayers(&LayerTableDesignLayers());
        // Each layer gets a known type before the five special ones are set. Otherwise a leftover
        // paste layer could add to the counts that the tests expect.
        for (int i = 0; i < GetLayerTable()->GetCount(); ++i)
            Layer(i)->Type = LT_DRAWING;
        Layer(0)->Type = LT_PASTE_TOP;
        Layer(1)->Type = LT_PASTE_BOT;
        Layer(2)->Type = LT_TOP;
        Layer(3)->SetType(LT_NC, false);
        Layer(4)->Type = LT_MASK_TOP;
    }
    void TearDown() override
    {
        // The base fixture is taken down first, while the four pointers are still set. They are
        // then cleared in the reverse of the order in which SetUp set them.
        MacroTest::TearDown();
        SetDesignLayers(nullptr);
        SetMillRouts(nullptr);
        SetNcItems(nullptr);
        SetNcTools(nullptr);
    }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    // Converts inches to database units, 2540000 to the inch: 0.01 becomes 25400. Rounding
    // matters, because a product such as 0.055 x 2540000 may come out just below the whole number
    // and a plain cast would lose a unit. The int result holds up to about 845 inches.
    static int Db(double inches) { return static_cast<int>(std::lround(inches * 2540000)); }
    static int Round(double inches)
    {
        // Returns the D-code of a round aperture, which Flash takes as its last argument. Only one
        // size is passed, the diameter; the unused sizes are 0.
        return GetLayerTable()->GetApertureList()->FindOrAddShape(ApShapeRound, Db(inches), 0, 0, 0, true);
    }
    static int Square(double inches)
    {
        return GetLayerTable()->GetApertureList()->FindOrAddShape(ApShapeRectangle, Db(inches), Db(inches), 0, 0, true);
    }
    static void Flash(int layer, double x, double y, int dcode)
    {
        // ASSERT_TRUE returns from this helper only, so after a failed flash the test is marked as
        // failed but still runs on. It also needs a function that returns void.
        ASSERT_TRUE(Layer(layer)->AddFlash(TPt<int>(Db(x), Db(y)), dcode, 0, 0, 0, false));
    }
    static CFootPrintLibrary& Library() { return GetFootPrintLibrary(*GetLayerTable()); }
    // A set of the library, made the current one when asked.
    static CStencilShapeSet& AddSet(const std::string& name, bool current = true)
    {
        // The set is held by a unique_ptr, so the returned reference stays valid when more sets
        // are added. It ends when shapeSets is cleared, as some tests do. With current true, the
        // profile entry names this set, which is how keywords without a set argument find it.
        Library().shapeSets.push_back(std::make_unique<CStencilShapeSet>(name));
        if (current)
            ProfilePutString("Settings", "Stencil Shape Set:", name);
        return *Library().shapeSets.back();
    }
    static CStencilShape Shape(const std::string& name, StencilShapeKind kind)
    {
        // Only the name and kind are set; the rest keeps the defaults of CStencilShape. Names are
        // stored as string ids, so FindShape must also be given a StringId.
        CStencilShape s;
        s.name = StringId(name.c_str());
        s.kind = kind;
        return s;
    }
    // Runs the lines; $st holds the status afterwards.
    void Lines(const std::string& body) { Run(Wrap("SETGLOBAL $st = -1\n" + body + "SET $st = $$STATUS\n")); }
    std::string Error() const { return LastMacroErrorMessage(); }

    // Registered by SetUp and owned here, so each test begins with a new tool library.
    CNcToolLibrary m_tools;
};

// ---- Paste checks -----------------------------------------------------------------------------

TEST_F(StencilPasteBodiesTest, PasteToPasteSideChoosesTopBottomOrBoth)
{
    // One close pair on the top paste, two on the bottom: the count tells the sides apart.
    const int d = Round(0.05);
    // Pads 0.05 wide with centres 0.055 apart leave a gap of 0.005, which is below the spacing of
    // 0.01 and so an error. On the bottom only neighbours count: the outer two are 0.110 apart and
    // leave 0.06.
    Flash(0, 0, 0, d);
    Flash(0, 0.055, 0, d);
    Flash(1, 0, 0, d);
    Flash(1, 0.055, 0, d);
    Flash(1, 0.110, 0, d);
    // Side 0 gives the one top error, 1 the two bottom errors and 2 their sum of 3. An omitted
    // side and the unlisted value 7 both act like 2.
    struct Case {
        const char* side;
        double errors;
    } cases[] = {{", 0", 1}, {", 1", 2}, {", 2", 3}, {", 7", 3}, {"", 3}};
    for (const Case& c : cases) {
        // The keyword hands its error count to the macro as $$STATUS, which Lines copies to $st.
        // The error code stays 0 even when paste errors are found.
        Lines(std::string("PASTETOPASTE 0.01, 0.01") + c.side + "\n");
        ASSERT_EQ(LastMacroError(), 0) << c.side << Error();
        EXPECT_EQ(Number("st"), c.errors) << c.side;
    }
    // A spacing below the gap finds nothing.
    Lines("PASTETOPASTE 0.004, 0.004\n");
    // 0.004 is less than the 0.005 gap, so even the default of both sides reports no pair.
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(StencilPasteBodiesTest, PasteChecksRefuseAWrongCount)
{
    // Besides wrong counts, the table holds a negative clearance and a length of 1e9, which is far
    // too large for database units. The texts differ in form: some put " - " after the keyword and
    // the length error puts ": ", so each is spelled out.
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"PASTETOPASTE 0.01", "PASTETOPASTE - Invalid parameter list, 2 or 3 parameters required, 1 parameters provided"},
        {"PASTETOPASTE 0.01, 0.01, 1, 2",
         "PASTETOPASTE - Invalid parameter list, 2 or 3 parameters required, 4 parameters provided"},
        {"PASTEONDRILL 4", "PASTEONDRILL - Invalid parameter list, 2 or 3 parameters required, 1 parameters provided"},
        {"PASTETOMASK 0.01, 1, 2", "PASTETOMASK - Invalid parameter list, 1 or 2 parameters required, 3 parameters provided"},
        {"PASTETOMASK", "PASTETOMASK - Invalid parameter list, 1 or 2 parameters required, 0 parameters provided"},
        {"PASTETOMASK -0.01", "PASTETOMASK - Invalid clearance specified"},
        {"PASTETOPASTE 1e9, 0.01", "PASTETOPASTE: Invalid length value"},
    };
    for (const Case& c : cases) {
        Lines(std::string(c.line) + "\n");
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.line;
        EXPECT_THAT(Error(), HasSubstr(c.text)) << c.line;
        // A refused line ends the run before the SET that Lines appends, so $st keeps the -1 it
        // was given at the start. A 0 here would look like a check that found no errors.
        EXPECT_EQ(Number("st"), -1) << c.line;
    }
}

TEST_F(StencilPasteBodiesTest, PasteOnDrillNeedsAnNcLayer)
{
    // Layer 3 is copper and 1 is paste, so both exist but have the wrong type; 0 and 1000 name no
    // layer. The message repeats the number as the macro gave it, not the zero based index.
    const struct {
        const char* layer;
        const char* shown;
    } cases[] = {{"3", "3"}, {"0", "0"}, {"1000", "1000"}, {"1", "1"}};
    for (const auto& c : cases) {
        Lines(std::string("PASTEONDRILL ") + c.layer + ", 0.01\n");
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.layer;
        EXPECT_THAT(Error(), HasSubstr(std::string("PASTEONDRILL - Invalid drill layer number specifed: ") + c.shown));
    }
    // A paste pad over a drill hit of the NC layer: one error on the top side, none on the bottom.
    CNCTool* tool = Layer(3)->GetNCTool(1);
    // The pointer is used on the next line, so a missing tool has to stop the test here.
    ASSERT_NE(tool, nullptr);
    tool->size = Db(0.01);
    // The hit lies at the origin, in the middle of the 0.05 paste pad that is flashed next, so the
    // two overlap whatever the clearance.
    ASSERT_TRUE(Layer(3)->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    Flash(0, 0, 0, Round(0.05));
    // The third parameter is the side, with 0 for top and 1 for bottom. Only the top layer has
    // paste, so the second run has nothing to compare with the hole.
    Lines("PASTEONDRILL 4, 0.005, 0\n");
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(Number("st"), 1);
    Lines("PASTEONDRILL 4, 0.005, 1\n");
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(StencilPasteBodiesTest, PasteToMaskCountsPasteOutsideTheMask)
{
    Flash(0, 0, 0, Square(0.05));
    Flash(4, 0, 0, Square(0.07));
    // The opening is 0.01 larger all round.
    Lines("PASTETOMASK 0.004\n");
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(Number("st"), 0);
    // The paste edge lies 0.01 inside the opening, (0.07 - 0.05) / 2. A clearance of 0.004 fits
    // into that and 0.02 does not, so the pad counts once. The first call also shows that the
    // second parameter may be left out.
    Lines("PASTETOMASK 0.02, 0\n");
    EXPECT_EQ(Number("st"), 1);
}

// ---- PASTEMASK and GENERATEPASTE --------------------------------------------------------------

TEST_F(StencilPasteBodiesTest, PasteMaskLinesSetTheSettings)
{
    // The block has no GO line, so it only stores settings. Each line writes its value into the
    // shared PasteMask record, where the checks below read it.
    Run(Wrap("PASTEMASK\nTOPMASK $$NO\nMAXERRORS 25\nTHRUDRILLLAYER 4\nUNDERSIZE 0.004\nROUNDCORNERS $$YES\n"
             "PERCENT $$NO\nPERCENTVALUE 20\nAMOUNTVALUE 0.003\nALIGNMENTTOLERANCE 0.002\nFINEPITCHPADS $$YES\n"
             "EDGETOEDGE $$YES\nSPACING 0.01\nPERPENDICULAR 0.001\nPARALLEL 0.0005\nIGNORESMALLPADS $$YES\n"
             "SMALLPADTHRESHOLD 0.02\nIGNORESELECTGROUP $$YES\nCONVERTDRAWNMASKLAYER $$YES\nFIXERRORS $$YES\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << Error();
    const CPasteMask& m = DefaultRecords().PasteMask;
    EXPECT_FALSE(m.Top);
    // No line in the block names the bottom side, so turning off the top must leave this flag as
    // it was.
    EXPECT_TRUE(m.Bottom);
    EXPECT_EQ(m.MaximumErrors, 25);
    // The macro names layer 4 and the record holds the zero based index 3.
    EXPECT_EQ(m.ThruDrillLayer, 3);
    // Lengths are stored in database units, here 0.004 x 2540000 = 10160, while PERCENTVALUE below
    // stays the plain number 20.
    EXPECT_EQ(m.Undersize, Db(0.004));
    EXPECT_TRUE(m.RoundCorners);
    // PERCENT selects the method only. Both PERCENTVALUE and AMOUNTVALUE are stored, whichever
    // method is on.
    EXPECT_FALSE(m.Percent);
    EXPECT_EQ(m.PercentValue, 20);
    EXPECT_EQ(m.AmountValue, Db(0.003));
    EXPECT_EQ(m.AlignmentTolerance, Db(0.002));
    EXPECT_TRUE(m.DetectFinePitch);
    EXPECT_TRUE(m.FinePitchEdgeToEdge);
    EXPECT_EQ(m.FinePitchSpacing, Db(0.01));
    EXPECT_EQ(m.UndersizePerpindicular, Db(0.001));
    EXPECT_EQ(m.UndersizeParallel, Db(0.0005));
    EXPECT_TRUE(m.IgnoreSmallPads);
    EXPECT_EQ(m.IgnoreSize, Db(0.02));
    EXPECT_TRUE(m.IgnoreSelectGroup);
    EXPECT_TRUE(m.ConvertDrawnMask);
    EXPECT_TRUE(m.FixErrors);
}

TEST_F(StencilPasteBodiesTest, PasteMaskRefusesBadValuesAndKeepsEarlierOnes)
{
    // Each value is refused for its range: 0 errors is too few, 3e9 does not fit in a 32-bit int,
    // 101 is over one hundred percent, layer 1000 does not exist and an undersize may not be
    // negative.
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"MAXERRORS 0", "PASTEMASK: Invalid 'MAXERRORS' value"},
        {"MAXERRORS 3e9", "PASTEMASK: Invalid 'MAXERRORS' value"},
        {"PERCENTVALUE 101", "PASTEMASK: Invalid 'PERCENTVALUE' value"},
        {"THRUDRILLLAYER 1000", "PASTEMASK: Invalid 'THRUDRILLLAYER' value"},
        {"UNDERSIZE -0.001", "PASTEMASK: Invalid 'UNDERSIZE' value"},
    };
    for (const Case& c : cases) {
        Run(Wrap(std::string("PASTEMASK\nMAXERRORS 7\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.line;
        EXPECT_THAT(Error(), HasSubstr(c.text)) << c.line;
        // The 7 was set by the line before the bad one. Lines take effect one by one and a refused
        // line does not undo those before it. For the two MAXERRORS cases this also shows that the
        // bad value was not stored.
        EXPECT_EQ(DefaultRecords().PasteMask.MaximumErrors, 7) << c.line;
    }
    // Layer 0 leaves no thru-hole drill layer.
    Run(Wrap("PASTEMASK\nTHRUDRILLLAYER 0\nEND\n"));
    // The same step from macro number to index that turns 4 into 3 turns 0 into -1, which stands
    // for no layer. So 0 is accepted here, unlike 1000.
    EXPECT_EQ(DefaultRecords().PasteMask.ThruDrillLayer, -1);
}

TEST_F(StencilPasteBodiesTest, PasteMaskGoRunsWithoutPasteData)
{
    // An empty design: both methods run and end the line without an error.
    for (const char* go : {"$$PMGENERATE", "$$PMOPTIMIZE"}) {
        Run(Wrap(std::string("PASTEMASK\nGO ") + go + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), 0) << go << Error();
    }
}

TEST_F(StencilPasteBodiesTest, GeneratePasteWithoutAShapeSetStopsWithStatusZero)
{
    // Reference layer 6 is an existing drawing and 0 is accepted as well, so the lines pass and
    // the run gets as far as GO, where the shape set is looked up.
    Lines("GENERATEPASTE\nSHAPESET \"Missing\"\nTOP $$YES\nBOTTOM $$NO\nUSEPINSHAPE $$YES\nUPDATE $$YES\n"
          "TOPREFLYR 6\nBOTREFLYR 0\nGO\nEND\n");
    // A shape set that cannot be found is not a macro error: the run goes on, $$STATUS is 0 and
    // the user is told in a message box.
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(Number("st"), 0);
    bool shown = false;
    // All boxes are searched, so the test does not depend on how many are shown or in which order.
    for (const std::string& box : Boxes())
        shown = shown || box.find("Unable to get Shape Set!") != std::string::npos;
    EXPECT_TRUE(shown);
    // The layer number is checked when its line is read, so the block fails without a GO.
    Lines("GENERATEPASTE\nTOPREFLYR 1000\nEND\n");
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_THAT(Error(), HasSubstr("GENERATEPASTE: Invalid 'TOPREFLYR' value"));
}

// ---- Stencil shapes ---------------------------------------------------------------------------

TEST_F(StencilPasteBodiesTest, PutThenGetGivesTheShapeBack)
{
    // PUTSTENCILSHAPE and GETSTENCILSHAPE name a shape but no set. They work on the current one,
    // so a set has to be made current first.
    AddSet("Set1");
    struct Case {
        const char* values;  // type .. window pane
        std::vector<double> expected;
    } cases[] = {
        // The inner radius belongs to home plates and MELFs only.
        {"10, 0, 0.05, 0.04, 0.01, 0.005, 0.002, 1, 0, 1, 0", {10, 0, 0.05, 0.04, 0.01, 0.005, 0.002, 0, 0, 1, 0}},
        {"0, 1, 90, 80, 20, 10, 5, 1, 1, 0, 1", {0, 1, 90, 80, 20, 10, 5, 1, 1, 0, 1}},
        {"2, 0, 0.05, 0.04, 0.01, 0.005, 0.002, 1, 0, 0, 0", {2, 0, 0.05, 0.04, 0.01, 0.005, 0.002, 1, 0, 0, 0}},
    };
    // The order must match that of the keyword's parameters, since vars[i] is compared with
    // expected[i].
    const char* vars[] = {"t", "p", "h", "w", "l", "i", "r", "ir", "j", "rv", "wp"};
    for (const Case& c : cases) {
        std::string get = "GETSTENCILSHAPE \"HP\"";
        std::string set;
        for (const char* v : vars) {
            // Each variable starts at -1, a value that no case expects, so one that the keyword
            // failed to fill shows up as a mismatch.
            get += std::string(", $") + v;
            set += std::string("SETGLOBAL $") + v + " = -1\n";
        }
        Run(Wrap(set + "PUTSTENCILSHAPE \"HP\", " + c.values + "\n" + get + "\n"));
        ASSERT_EQ(LastMacroError(), 0) << c.values << Error();
        // Lengths come back from whole database units, about 0.0000004 inch each, so an exact
        // comparison could fail. The tolerance of 1e-6 covers about two and a half units.
        for (int i = 0; i < 11; ++i)
            EXPECT_NEAR(Number(vars[i]), c.expected[static_cast<size_t>(i)], 1e-6) << c.values << " " << vars[i];
    }
    // The second put replaced the first shape of that name.
    EXPECT_EQ(Library().shapeSets.front()->shapes.size(), 1u);
}

TEST_F(StencilPasteBodiesTest, GetOfAnUnknownNameLeavesItsElevenVariables)
{
    CStencilShapeSet& set = AddSet("Set1");
    // With one shape in the set, the lookup fails because of the name and not because the set is
    // empty.
    set.AddOrUpdateShape(Shape("Known", kShapeRound), true);
    std::string text, get = "GETSTENCILSHAPE \"Unknown\"";
    for (int i = 0; i < 11; ++i) {
        text += "SETGLOBAL $v" + std::to_string(i) + " = 7\n";
        get += ", $v" + std::to_string(i);
    }
    Run(Wrap(text + get + "\n"));
    // An unknown name is not an error. A macro can only notice it by giving the variables a value
    // beforehand and finding it unchanged, as the 7s show.
    ASSERT_EQ(LastMacroError(), 0) << Error();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(Number("v" + std::to_string(i)), 7) << i;
}

TEST_F(StencilPasteBodiesTest, ShapeKeywordsRefuseAWrongCount)
{
    AddSet("Set1");
    Run(Wrap("PUTSTENCILSHAPE \"HP\", 10, 0, 0.05\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    Run(Wrap("GETSTENCILSHAPE \"HP\", $a\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    // This line has the full count, a name and eleven values, so it passes the count check and is
    // refused for type 21.
    Run(Wrap("PUTSTENCILSHAPE \"HP\", 21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"));
    EXPECT_THAT(Error(), HasSubstr("PUTSTENCILSHAPE: Invalid shape type"));
    // None of the refused lines may leave a shape behind, not even an unfinished one.
    EXPECT_TRUE(Library().shapeSets.front()->shapes.empty());
}

TEST_F(StencilPasteBodiesTest, StencilShapeBlockStoresItsNamedShapeAtEnd)
{
    AddSet("Set1");
    // The lines fill one working shape and END puts it into the current set. For the size lines
    // the second value tells the unit: $$YES means percent and $$NO a length.
    Run(Wrap("STENCILSHAPE\nNAME \"Melf 1\"\nTYPE $$SSMELF\nHEIGHT 80, $$YES\nWIDTH 0.03, $$NO\nLENGTH 0.01, $$NO\n"
             "INSET 5, $$YES\nRADIUS 0.002, $$NO\nUSEINNERRADIUS $$YES\nJUSTIFICATION $$SJINWARD\nUSEJUSTIFICATION $$YES\n"
             "REVERSE $$YES\nWINDOWPANE $$YES\nWINDOWPANEBYPERCENT $$NO\nGAPSIZE 0.004, $$NO\nHORIZONTALGAPS 2\n"
             "VERTICALGAPS 3\nAREACHECK $$YES\nMINIMUMAREA 40, $$YES\nMAXIMUMAREA 90, $$YES\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << Error();
    const CStencilShape* s = Library().shapeSets.front()->FindShape(StringId("Melf 1"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, kShapeMelf);
    EXPECT_EQ(s->Mod(kModHeight).method, kModPercent);
    EXPECT_DOUBLE_EQ(s->Mod(kModHeight).percent, 80);
    // A length on a new shape's modifier changes the size by it (the modifier's own kind).
    EXPECT_EQ(s->Mod(kModWidth).method, kModAmount);
    EXPECT_EQ(s->Mod(kModWidth).amount, Db(0.03));
    // The macro words and the modifiers do not pair up by name: LENGTH goes to kModInset, while
    // INSET goes to kModInsetWidth, checked next.
    EXPECT_EQ(s->Mod(kModInset).amount, Db(0.01));
    EXPECT_DOUBLE_EQ(s->Mod(kModInsetWidth).percent, 5);
    EXPECT_EQ(s->Mod(kModCornerRadius).amount, Db(0.002));
    EXPECT_EQ(s->Mod(kModPaneGap).amount, Db(0.004));
    EXPECT_TRUE(s->GetInnerRadius());
    EXPECT_TRUE(s->justifyInward);
    EXPECT_TRUE(s->useJustification);
    EXPECT_TRUE(s->reverseDirection);
    EXPECT_TRUE(s->windowPane);
    EXPECT_FALSE(s->paneUsePercentSizes);
    EXPECT_EQ(s->horizontalGaps, 2);
    EXPECT_EQ(s->verticalGaps, 3);
    EXPECT_TRUE(s->areaCheck);
    EXPECT_TRUE(s->areaUsePercentSizes);
    // With areaUsePercentSizes on, the limits of 40 and 90 are kept in the percent fields and are
    // not converted to database units.
    EXPECT_EQ(s->areaMinPercent, 40);
    EXPECT_EQ(s->areaMaxPercent, 90);
    // The block's shape stays for the next block (and the recorder).
    EXPECT_EQ(MacroStencilShape().name, s->name);
    // The working shape must match the stored one in its values as well as in its name.
    EXPECT_TRUE(MacroStencilShape().IsSameGeometry(*s));
}

TEST_F(StencilPasteBodiesTest, StencilShapeLinesRefuseBadValues)
{
    AddSet("Set1");
    for (const char* line : {"TYPE 21", "TYPE -1", "HORIZONTALGAPS 1001", "JUSTIFICATION 2", "HEIGHT 1e9, $$NO",
                             "MINIMUMAREA -1, $$YES"}) {
        Run(Wrap(std::string("STENCILSHAPE\nNAME \"Bad\"\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << line;
        // The prefix and the word "Invalid" are checked apart because the rest of the text differs
        // with the keyword at fault.
        EXPECT_THAT(Error(), HasSubstr("STENCILSHAPE: ")) << line;
        EXPECT_THAT(Error(), HasSubstr("Invalid")) << line;
    }
    // A shape without a name is not stored.
    Run(Wrap("STENCILSHAPE\nNAME \"\"\nTYPE 8\nEND\n"));
    // The set was not cleared after the loop, so this also shows that none of the six refused
    // blocks stored its shape "Bad".
    EXPECT_EQ(Library().shapeSets.front()->shapes.size(), 0u);
}

TEST_F(StencilPasteBodiesTest, ConvertStencilsSharesTheShapeLines)
{
    // The last TYPE is refused and ends the run before END, but the lines ahead of it have already
    // reached the settings. The kind therefore stays round.
    Run(Wrap("CONVERTSTENCILS\nTYPE $$SSROUND\nWIDTH 75, $$YES\nREVERSE $$YES\nHORIZONTALGAPS 4\nTYPE 22\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_THAT(Error(), HasSubstr("CONVERTSTENCILS: Invalid 'TYPE' value"));
    // The shape lines are the same as in STENCILSHAPE but fill the shape inside the conversion
    // settings. No shape set is needed for this.
    const CStencilShape& s = GetStencilConversionSettings().shape;
    EXPECT_EQ(s.kind, kShapeRound);
    EXPECT_EQ(s.Mod(kModWidth).method, kModPercent);
    EXPECT_DOUBLE_EQ(s.Mod(kModWidth).percent, 75);
    EXPECT_TRUE(s.reverseDirection);
    EXPECT_EQ(s.horizontalGaps, 4);
}

// ---- Shape sets -------------------------------------------------------------------------------

TEST_F(StencilPasteBodiesTest, ShapeSetNamesCountAndFillAnArray)
{
    Lines("GETSTENCILSHAPESETNAMES\n");
    EXPECT_EQ(Number("st"), 0);
    // None of the three sets is made current: the keyword lists the whole library.
    AddSet("A", false);
    AddSet("B", false);
    AddSet("C", false);
    Lines("GETSTENCILSHAPESETNAMES\n");
    EXPECT_EQ(Number("st"), 3);
    // Two elements cannot hold three names. The keyword stops with an error and does not return a
    // shortened list.
    Run(Wrap("STRARRAY $small(2)\nGETSTENCILSHAPESETNAMES $small\n"));
    EXPECT_EQ(LastMacroError(), kMacroMessage);
    EXPECT_THAT(Error(), HasSubstr("Array variable size too small"));
    // A single string, a number and a numeric array are all refused. The numeric array has room
    // for three entries, so it fails for its type and not its size.
    for (const char* notArray : {"STRSET $one, \"x\"\nGETSTENCILSHAPESETNAMES $one\n",
                                 "SET $one = 1\nGETSTENCILSHAPESETNAMES $one\n",
                                 "ARRAY $one(3)\nGETSTENCILSHAPESETNAMES $one\n"}) {
        Run(Wrap(notArray));
        EXPECT_EQ(LastMacroError(), kMacroMessage) << notArray;
        EXPECT_THAT(Error(), HasSubstr("Expected array variable")) << notArray;
    }
    // Macro arrays count from 1, so $names(1) is "A" and $names(3) is "C". The names are copied to
    // global variables, which the test reads after the run.
    Run(Wrap("STRSETGLOBAL $n1, \"\"\nSTRSETGLOBAL $n3, \"\"\nSTRARRAY $names(3)\nGETSTENCILSHAPESETNAMES $names\n"
             "STRCPY $n1, $names(1)\nSTRCPY $n3, $names(3)\n"));
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(Text("n1"), "A");
    EXPECT_EQ(Text("n3"), "C");
}

TEST_F(StencilPasteBodiesTest, SaveThenLoadReadsTheSameSetBack)
{
    CStencilShapeSet& set = AddSet("Board");
    set.AddOrUpdateShape(Shape("R1", kShapeRound), true);
    set.AddOrUpdateShape(Shape("S1", kShapeSquare), true);
    const std::string path = (m_folder / "board.shp");
    Lines("SAVESHAPESET \"" + path + "\", \"Board\"\n");
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(Number("st"), 1);
    // The library is emptied so that whatever is found later must come from the file. This
    // destroys the set behind the reference above, which must not be used any more.
    Library().shapeSets.clear();
    Lines("LOADSHAPESET \"" + path + "\"\n");
    // Stops the test when the load failed, since the lines below read the first set of the
    // library.
    ASSERT_EQ(Number("st"), 1);
    ASSERT_EQ(Library().shapeSets.size(), 1u);
    const CStencilShapeSet& back = *Library().shapeSets.front();
    EXPECT_EQ(back.name, "Board");
    ASSERT_EQ(back.shapes.size(), 2u);
    EXPECT_EQ(back.FindShape(StringId("R1"))->kind, kShapeRound);
    EXPECT_EQ(back.FindShape(StringId("S1"))->kind, kShapeSquare);
    // A set the library does not have, and a file that is not there, give 0.
    Lines("SAVESHAPESET \"" + (m_folder / "none.shp") + "\", \"Nothing\"\n");
    EXPECT_EQ(Number("st"), 0);
    // A failed save must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "none.shp"));
    Lines("LOADSHAPESET \"" + (m_folder / "missing.shp") + "\"\n");
    EXPECT_EQ(Number("st"), 0);
    // An empty name is logged and gives status 0, and the run goes on. Leaving the argument out
    // altogether is a syntax error, as LoadShapeSetRefusesBadArguments shows.
    Lines("LOADSHAPESET \"\"\n");
    EXPECT_EQ(Number("st"), 0);
    EXPECT_TRUE(Logged("LOADSHAPESET: file name must be specified"));
    EXPECT_EQ(Library().shapeSets.size(), 1u);
}

TEST_F(StencilPasteBodiesTest, LoadShapeSetMergeFlagAndConflictRule)
{
    // The file's set "S" holds A as a square and B; the library's "S" holds A as a circle.
    StencilShapeSets fileSets;
    // These sets are local and never enter the library. They only serve to write the file that
    // each case loads.
    fileSets.push_back(std::make_unique<CStencilShapeSet>("S"));
    fileSets.back()->AddOrUpdateShape(Shape("A", kShapeSquare), true);
    fileSets.back()->AddOrUpdateShape(Shape("B", kShapeOblong), true);
    const std::string path = (m_folder / "s.shp");
    ASSERT_TRUE(ExportShapeSet(fileSets, path, "S"));
    // The arguments after the file name are the merge flag and the conflict rule. Merging A and B
    // into the library's A and C gives A, B and C, so 3 shapes. Rename keeps both versions of A
    // and gives 4, and the plain name "A" still finds the library's circle.
    struct Case {
        const char* args;
        StencilShapeKind a;  // what A is afterwards
        size_t shapes;
        bool keptOwn;  // the library's own shape C is still there
    } cases[] = {
        {"", kShapeSquare, 2, false},  // overwrite: the file's set as it is (conflict rule 0)
        {", 0, 1", kShapeSquare, 2, false},  // overwrite ignores the rule
        {", 1", kShapeSquare, 3, true},  // merge, rule 0: the file's A wins
        {", 1, 0", kShapeSquare, 3, true},
        {", 1, 1", kShapeRound, 3, true},  // ignore: the own A stays
        {", 1, 2", kShapeRound, 4, true},  // rename: both As
    };
    for (const Case& c : cases) {
        // Each load changes the library, so every case builds its own starting set again.
        Library().shapeSets.clear();
        CStencilShapeSet& own = AddSet("S");
        own.AddOrUpdateShape(Shape("A", kShapeRound), true);
        own.AddOrUpdateShape(Shape("C", kShapeDiamond), true);
        Lines("LOADSHAPESET \"" + path + "\"" + c.args + "\n");
        ASSERT_EQ(LastMacroError(), 0) << c.args << Error();
        EXPECT_EQ(Number("st"), 1) << c.args;
        ASSERT_EQ(Library().shapeSets.size(), 1u) << c.args;
        // The set is looked up again because an overwrite may have replaced the object that "own"
        // refers to.
        const CStencilShapeSet& s = *Library().shapeSets.front();
        EXPECT_EQ(s.shapes.size(), c.shapes) << c.args;
        ASSERT_NE(s.FindShape(StringId("A")), nullptr) << c.args;
        EXPECT_EQ(s.FindShape(StringId("A"))->kind, c.a) << c.args;
        EXPECT_EQ(s.FindShape(StringId("C")) != nullptr, c.keptOwn) << c.args;
    }
}

TEST_F(StencilPasteBodiesTest, LoadShapeSetRefusesBadArguments)
{
    // The arguments are checked before the file matters: x.shp is never written, yet the errors
    // speak of the parameters. The rule is checked on both sides of its range, with 3 and with -1.
    struct Case {
        const char* args;
        const char* text;
    } cases[] = {
        {"", "LOADSHAPESET: file name must be specified"},
        {" \"x.shp\", 1, 0, 4", "LOADSHAPESET: too many parameters specified"},
        {" \"x.shp\", 1, 3",
         "LOADSHAPESET: invalid shape conflict parameter, legal values are: 0 = overwrite, 1 = ignore, 2 = rename"},
        {" \"x.shp\", 1, -1",
         "LOADSHAPESET: invalid shape conflict parameter, legal values are: 0 = overwrite, 1 = ignore, 2 = rename"},
    };
    for (const Case& c : cases) {
        Lines(std::string("LOADSHAPESET") + c.args + "\n");
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << c.args;
        EXPECT_THAT(Error(), HasSubstr(c.text)) << c.args;
    }
}

// ---- Stencil settings and thickness -----------------------------------------------------------

TEST_F(StencilPasteBodiesTest, StencilSettingsSaveThenLoad)
{
    const std::string path = (m_folder / "rules.ini");
    GetMacroStencilFile().shapes.push_back(Shape("Kept", kShapeRound));
    Run(Wrap("SAVESTENCILSETTINGS \"" + path + "\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << Error();
    ASSERT_TRUE(std::filesystem::exists(path));
    // Clearing the shared list first makes sure that the shape found afterwards was read from the
    // file.
    GetMacroStencilFile().shapes.clear();
    Run(Wrap("LOADSTENCILSETTINGS \"" + path + "\"\n"));
    ASSERT_EQ(LastMacroError(), 0) << Error();
    ASSERT_EQ(GetMacroStencilFile().shapes.size(), 1u);
    EXPECT_EQ(GetMacroStencilFile().shapes.front().kind, kShapeRound);
    // A file that cannot be read is logged.
    Run(Wrap("LOADSTENCILSETTINGS \"" + (m_folder / "none.ini") + "\"\n"));
    // An unreadable file gives a log entry and no macro error, so the lines after it in a macro
    // would still run.
    EXPECT_EQ(LastMacroError(), 0);
    EXPECT_TRUE(Logged("LOADSTENCILSETTINGS: unable to read \"" + (m_folder / "none.ini") + "\"."));
}

TEST_F(StencilPasteBodiesTest, SetStencilThicknessWritesTheProfile)
{
    // The value comes through a variable, which shows that the keyword evaluates its argument. It
    // is stored in database units, 10160 for 0.004.
    Run(Wrap("SET $t = 0.004\nSETSTENCILTHICKNESS $t\n"));
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(GetReportThickness(), Db(0.004));
    for (const char* bad : {"0", "-0.001", "1e9"}) {
        Run(Wrap(std::string("SETSTENCILTHICKNESS ") + bad + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << bad;
        // Zero, a negative value and one that is too large are refused before anything is written,
        // so the earlier thickness stays.
        EXPECT_EQ(GetReportThickness(), Db(0.004)) << bad;
    }
}

// ---- GETPASTELAYERINFO ------------------------------------------------------------------------

TEST_F(StencilPasteBodiesTest, PasteLayerInfoSumsVolumeAndQuantity)
{
    const int d = GetLayerTable()->GetApertureList()->FindOrAddShape(ApShapeSquare, Db(0.02), Db(0.02), 0, 0, true);
    Flash(0, 0, 0, d);
    Flash(0, 0.1, 0, d);
    Flash(1, 0, 0, d);
    Flash(5, 0, 0, d);  // a drawing layer: only counted when named
    const std::string vars = "SETGLOBAL $v = -1\nSETGLOBAL $r = -1\nSETGLOBAL $q = -1\n";
    // Layer 1 has two pads. Layer 0 stands for all paste layers, here 2 on top and 1 on the
    // bottom, so 3. Layer 6 is a drawing with one pad, which the total leaves out.
    struct Case {
        const char* layer;
        double quantity;
    } cases[] = {{"1", 2}, {"0", 3}, {"6", 1}};
    for (const Case& c : cases) {
        Lines(vars + "GETPASTELAYERINFO " + c.layer + ", 0.005, $v, $r, $q\n");
        ASSERT_EQ(LastMacroError(), 0) << c.layer << Error();
        EXPECT_EQ(Number("st"), 1) << c.layer;
        EXPECT_EQ(Number("q"), c.quantity) << c.layer;
        // One pad holds 0.02 x 0.02 x 0.005 = 0.000002 cubic inches, so layer 1 gives 0.000004.
        // The ratio below does not grow with the count, as all pads are alike.
        EXPECT_NEAR(Number("v"), c.quantity * 0.02 * 0.02 * 0.005, 1e-12) << c.layer;
        // Area over wall area: 0.0004 / (0.08 x 0.005).
        EXPECT_NEAR(Number("r"), 1.0, 1e-9) << c.layer;
    }
    // Layer 3 exists but holds no pads. That is no error: the status is 0 and the ratio is the
    // largest 32-bit int, so it must not be read as a real ratio.
    Lines(vars + "GETPASTELAYERINFO 3, 0.005, $v, $r, $q\n");
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("r"), 2147483647);
    Lines(vars + "GETPASTELAYERINFO 1, 0.005, $v, $r\n");
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    Lines(vars + "GETPASTELAYERINFO 1000, 0.005, $v, $r, $q\n");
    EXPECT_THAT(Error(), HasSubstr("GETPASTELAYERINFO: Invalid layer specified."));
    Lines(vars + "GETPASTELAYERINFO 1, 0, $v, $r, $q\n");
    EXPECT_THAT(Error(), HasSubstr("GETPASTELAYERINFO: Invalid thickness"));
    // The outputs are written only after the arguments have passed, so a refused thickness leaves
    // the -1.
    EXPECT_EQ(Number("q"), -1);
}

// ---- EXPORTSTEPPEDSTENCILS --------------------------------------------------------------------

TEST_F(StencilPasteBodiesTest, SteppedExportWithoutPasteLayersWritesNothingAndEndsTheRun)
{
    // Turns both paste layers into drawings, so the export has no layer to work on.
    for (int i = 0; i < 2; ++i)
        Layer(i)->Type = LT_DRAWING;
    const std::filesystem::path out = m_folder / "steps";
    std::filesystem::create_directories(out);
    // $after and $st change only if the lines behind the block are reached. Both keep their first
    // values, which shows that the run stopped inside the block.
    Run(Wrap("SETGLOBAL $after = 0\nSETGLOBAL $st = -1\nEXPORTSTEPPEDSTENCILS\nDIRECTORY \"" + out.string() +
             "\"\nGO\nEND\nSET $st = $$STATUS\nSET $after = 1\n"));
    EXPECT_EQ(Number("after"), 0);
    EXPECT_EQ(Number("st"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(StencilPasteBodiesTest, SteppedExportWritesThePasteFileOfAMarkedSide)
{
    // Both sides have paste, so the single file found later is due to EXPORTBOTTOM $$NO and not to
    // an empty bottom layer.
    Flash(0, 0, 0, Round(0.05));
    Flash(1, 0, 0, Round(0.05));
    const std::filesystem::path out = m_folder / "steps";
    std::filesystem::create_directories(out);
    Lines("EXPORTSTEPPEDSTENCILS\nDIRECTORY \"" + out.string() +
          "\"\nEXPORTBOTTOM $$NO\nBASEFILENAME \"job\"\nTOPSUFFIX \"T\"\nCUTEXT \"gtp\"\nSTENCILTHICKNESS 0.005\n"
          "GO\nEND\n");
    ASSERT_EQ(LastMacroError(), 0) << Error();
    EXPECT_EQ(Number("st"), 1);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(out))
        files.push_back(e.path().filename().string());
    // The next line reads the first entry, so any other number of files has to stop the test here.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_THAT(files.front(), HasSubstr("job"));
    // The folder is remembered for the next export.
    EXPECT_EQ(ProfileGetString("Paths", "Export Stepped Stencils", ""), out.string());
    // Without a folder nothing is written and the run ends.
    ProfilePutString("Paths", "Export Stepped Stencils", "");
    Run(Wrap("SETGLOBAL $after = 0\nEXPORTSTEPPEDSTENCILS\nGO\nEND\nSET $after = 1\n"));
    EXPECT_EQ(Number("after"), 0);
    EXPECT_TRUE(Logged("EXPORTSTEPPEDSTENCILS: no folder is set for the stepped stencil files."));
    // The thickness is checked when its line is read, so the error comes without a GO and without
    // a folder.
    Lines("EXPORTSTEPPEDSTENCILS\nSTENCILTHICKNESS 0\nEND\n");
    EXPECT_THAT(Error(), HasSubstr("EXPORTSTEPPEDSTENCILS: Invalid 'STENCILTHICKNESS' value"));
}

}  // namespace
