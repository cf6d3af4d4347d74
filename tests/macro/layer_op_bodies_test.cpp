// The layer keywords that describe a layer and change the layer table: GETLAYER, the comment
// keywords, CREATELAYER, COPYLAYER, MOVELAYER, DELETELAYER, the temporary layers and SETLAYERORDER.
#include <fstream>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "analysis/ErrorClasses.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerOrder.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "nc/tools/NCToolTable.h"

namespace {

// Drives the layer keywords with macro text and compares $STATUS, the macro's variables and the
// layer table afterwards. The helpers fill the table directly, a macro run through Wrap then
// changes or reads it, and Number and Text fetch the SETGLOBAL and STRSETGLOBAL variables once the
// run is over. Helpers and C++ checks count layers from 0, macro lines from 1, so the two differ
// by one throughout. A refusal shows in one of two ways: $STATUS 0 while the run goes on, or a
// macro error that ends it.
class LayerOpBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        GetDesignEnv().DesignLoaded = 1;
        // This hands out the address of a fixture member, so it has to be withdrawn before the
        // fixture is destroyed.
        SetNcTools(&m_tools);
    }
    void TearDown() override
    {
        // The base tear-down runs while the tool library is still set; the pointer is cleared
        // after it, before m_tools goes away.
        MacroTest::TearDown();
        SetNcTools(nullptr);
    }
    CNcToolLibrary m_tools;
    static CLayerTable& Table() { return *GetLayerTable(); }
    static CLayer* Layer(int n) { return Table().GetLayer(n); }
    // Converts inches at 2540000 units to the inch. The cast cuts towards zero, so half a unit is
    // added with the sign of the value to round to the nearest: 0.5 inch gives 1270000.5 and then
    // 1270000.
    static int Db(double inches) { return static_cast<int>(inches * 2540000 + (inches < 0 ? -0.5 : 0.5)); }
    static void Name(int n, const char* name) { Layer(n)->SetLyrName(name); }
    // Makes the layer an NC layer before adding the drill. A failed ASSERT_TRUE in this helper or
    // in Draw leaves only the helper, and the calling test goes on.
    static void Drill(int n, double x, double y)
    {
        Layer(n)->SetType(LT_NC, false);
        ASSERT_TRUE(Layer(n)->AddDrill(TPt<int>(Db(x), Db(y)), 1, 1, 0, 0, 0, false));
    }
    static void Draw(int n, double x1, double y1, double x2, double y2)
    {
        ASSERT_TRUE(Layer(n)->AddDraw(TPt<int>(Db(x1), Db(y1)), TPt<int>(Db(x2), Db(y2)), 10, 0, 0, 0, false));
    }
    static std::vector<std::string> Names(int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(Layer(i)->GetName());
        return names;
    }
    // Members are indexes from 0, unlike the layer numbers in macro text.
    static CLayerSet* AddSet(const char* name, std::vector<int> members)
    {
        CLayerSet* set = Table().GetLayerSets()->Create(LSK_NORMAL, name);
        for (int m : members)
            set->AddLayer(m);
        return set;
    }
    // The array of SETLAYERORDER: the first entries given, every further layer 0.
    static std::string OrderArray(const std::vector<int>& first)
    {
        // The array is as long as the layer table because SETLAYERORDER stops on any other size.
        // Its entries count from 1: {2, 1, 3} writes $o(1) = 2, $o(2) = 1 and $o(3) = 3.
        std::string text = "ARRAY $o(" + std::to_string(Table().GetCount()) + ")\n";
        for (size_t i = 0; i < first.size(); ++i)
            text += "SET $o(" + std::to_string(i + 1) + ") = " + std::to_string(first[i]) + "\n";
        return text;
    }
};

}  // namespace

TEST_F(LayerOpBodiesTest, GetLayerReportsTheLayerInSixteenOrSeventeenVariables)
{
    Name(1, "Top copper");
    Layer(1)->SetType(LT_TOP, false);
    Draw(1, 1, 2, 3, 2.5);
    Layer(1)->NetID = 4;
    const std::string vars = "$n, $file, $name, $ap, $vis, $fc, $dc, $type, $pol, $key, $ft, $lx, $ly, $ux, $uy, $net";
    // Each checked variable starts with a value that differs from the expected one, so one that
    // GETLAYER leaves alone shows up. That is why $key starts at 0 while the others start at -1: a
    // layer without a key reports -1.
    Run(Wrap("SETGLOBAL $st = -1\nSETGLOBAL $n = 2\nSTRSETGLOBAL $name, \"\"\nSETGLOBAL $type = -1\n"
             "SETGLOBAL $pol = -1\nSETGLOBAL $key = 0\nSETGLOBAL $ft = -1\nSETGLOBAL $lx = -1\nSETGLOBAL $uy = -1\n"
             "SETGLOBAL $net = -1\nSTRSETGLOBAL $tt, \"x\"\nGETLAYER " + vars + "\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Text("name"), "Top copper");
    EXPECT_EQ(Number("type"), LT_TOP);
    EXPECT_EQ(Number("pol"), 1);
    EXPECT_EQ(Number("key"), -1);
    EXPECT_EQ(Number("ft"), 1);
    EXPECT_NEAR(Number("lx"), 1, 0.02);
    EXPECT_NEAR(Number("uy"), 2.5, 0.02);
    EXPECT_EQ(Number("net"), 4);

    // An NC layer's seventeenth variable names its tool table.
    Drill(3, 1, 1);
    // Layer 4 of the macro is the index 3 that Drill has just made an NC layer. The variable $tt
    // follows the sixteen others, and its "x" must be replaced by the table's name.
    Run(Wrap("SETGLOBAL $n = 4\nSTRSETGLOBAL $tt, \"x\"\nGETLAYER " + vars + ", $tt\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_TRUE(Layer(3)->GetToolTableEntry());
    EXPECT_EQ(Text("tt"), Layer(3)->GetToolTableEntry()->GetName());

    // A number naming no layer: $STATUS 0.
    Run(Wrap("SETGLOBAL $n = 0\nSETGLOBAL $st = -1\nGETLAYER " + vars + "\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(LayerOpBodiesTest, GetLayerWithTooFewOrTooManyVariablesOrANonVariableStops)
{
    const std::string fifteen = "$n, $file, $name, $ap, $vis, $fc, $dc, $type, $pol, $key, $ft, $lx, $ly, $ux, $uy";
    // The three argument lists hold fifteen variables, eighteen variables, and sixteen arguments
    // of which the last is the number 5 and so cannot receive a value.
    for (const std::string& args : {fifteen, fifteen + ", $net, $tt, $extra", fifteen + ", 5"}) {
        SCOPED_TRACE(args);
        Run(Wrap("SET $n = 1\nGETLAYER " + args + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << LastMacroErrorMessage();
    }
}

TEST_F(LayerOpBodiesTest, CommentsAreStoredLineByLineAndReadBackJoined)
{
    // The macro reads backslash and n as a line break, so the text has three lines of which the
    // middle one is empty. Empty lines are dropped, which leaves the two comments counted below.
    Run(Wrap("SETGLOBAL $st = -1\nSTRSETGLOBAL $c, \"\"\nPUTLAYERCOMMENTS 3, \"first\\n\\nthird \\\"q\\\"\"\n"
             "SET $st = $$STATUS\nGETLAYERCOMMENTS 3, $c\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_EQ(Layer(2)->GetComments().size(), 2u);
    EXPECT_EQ(Layer(2)->GetComments()[0], "first");
    EXPECT_EQ(Text("c"), Layer(2)->GetComments()[0] + "\n" + Layer(2)->GetComments()[1]);
    // A quote without a backslash before it gets one.
    Layer(4)->AddComment("say \"hi\"");
    EXPECT_EQ(Layer(4)->GetComments()[0], "say \\\"hi\\\"");

    // LAYERN's COMMENTS replaces the lines the same way.
    Run(Wrap("LAYERN 3\nCOMMENTS \"one\\ntwo\\n\"\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The break at the end of "one\ntwo\n" adds no third, empty comment, and the two lines stored
    // before are gone.
    EXPECT_EQ(Layer(2)->GetComments(), (std::vector<std::string>{"one", "two"}));

    // A layer number outside the table only gives $STATUS 0, whereas a wrong number of arguments,
    // as in the loop below, is a syntax error.
    Run(Wrap("SETGLOBAL $st = -1\nPUTLAYERCOMMENTS 100000, \"x\"\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    for (const char* line : {"PUTLAYERCOMMENTS 3", "GETLAYERCOMMENTS 3, $c, $d"}) {
        Run(Wrap(std::string(line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << line;
    }
}

TEST_F(LayerOpBodiesTest, CreateLayerFillsTheFirstEmptyLayerOrRefusesOneWithItems)
{
    Draw(0, 0, 0, 1, 0);
    Draw(1, 0, 0, 1, 0);
    // A variable holding 0 asks for the first empty layer. Layers 1 and 2 have just received a
    // line each, so number 3 comes back both in $l and in $STATUS.
    Run(Wrap("SETGLOBAL $l = 0\nSETGLOBAL $st = -1\nCREATELAYER $l, \"\", \"\"\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("l"), 3);
    EXPECT_EQ(Number("st"), 3);

    // Layer 2 holds an item, so naming it outright is refused and not answered with another layer.
    Run(Wrap("SETGLOBAL $st = -1\nCREATELAYER 2, \"\", \"\"\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    // A missing aperture list loads nothing.
    Run(Wrap("SETGLOBAL $st = -1\nCREATELAYER 5, \"a.gbr\", \"" + (m_folder / "none.apr") +
             "\"\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    // The file name came in the same line as the missing aperture list, so a failed call must not
    // leave it behind on the layer.
    EXPECT_EQ(Layer(4)->File, "");
    // Without a design nothing is made.
    GetDesignEnv().DesignLoaded = 0;
    Run(Wrap("SETGLOBAL $st = -1\nCREATELAYER 0, \"\", \"\"\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(LayerOpBodiesTest, MoveLayerClosesUpTheLayersBetweenAndTheSetsFollow)
{
    for (int i = 0; i < 6; ++i)
        Name(i, ("L" + std::to_string(i + 1)).c_str());
    Draw(1, 0, 0, 1, 1);
    // The set holds L2 and L3. Moving layer 2 to place 5 takes L2 to index 4 and lets L3 close up
    // from index 2 to 1, so the members become {4, 1}: each entry is renumbered where it stands
    // and the list is not sorted.
    CLayerSet* set = AddSet("pair", {1, 2});
    Run(Wrap("SETGLOBAL $st = -1\nMOVELAYER 2, 5\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Names(6), (std::vector<std::string>{"L1", "L3", "L4", "L5", "L2", "L6"}));
    EXPECT_EQ(set->Members(), (std::vector<int>{4, 1}));
    // The items went with their layer and carry its new number.
    EXPECT_EQ(Layer(4)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(Layer(4)->GetItem(0)->GetLayerNumber(), 4);
    EXPECT_TRUE(Layer(1)->IsEmpty(true));

    // And back up the table.
    ASSERT_TRUE(MoveLayerTo(Table(), 4, 1));
    EXPECT_EQ(Names(6), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5", "L6"}));
    EXPECT_EQ(set->Members(), (std::vector<int>{1, 2}));
    // MoveLayerTo counts from 0, so the layer count is one past the last valid target and is
    // refused.
    EXPECT_FALSE(MoveLayerTo(Table(), 0, Table().GetCount()));
}

TEST_F(LayerOpBodiesTest, CopyLayerCopiesOnlyWhereTheTypesAgree)
{
    Layer(0)->SetType(LT_TOP, false);
    Draw(0, 0, 0, 1, 0);
    Layer(1)->SetType(LT_INNER, false);
    Drill(2, 1, 1);
    struct Case {
        const char* line;
        int status;
    };
    // A top layer may be copied to an inner one, but the NC layer 3 may not be copied to the top
    // layer 1. A target outside the table gives 0 as well, and layer 10, which was given no type
    // here, can be copied to an NC layer.
    for (const Case& c : {Case{"COPYLAYER 1, 2", 1}, Case{"COPYLAYER 3, 1", 0}, Case{"COPYLAYER 1, 1000", 0},
                          Case{"COPYLAYER 10, 3", 1}}) {
        SCOPED_TRACE(c.line);
        Run(Wrap(std::string("SETGLOBAL $st = -1\n") + c.line + "\nSET $st = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), c.status);
    }
    // The accepted copy put one line on layer 2, and the refused copy from layer 3 added nothing
    // to layer 1.
    EXPECT_EQ(Layer(1)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_LIST_END), 1);
    Run(Wrap("COPYLAYER 1\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}

TEST_F(LayerOpBodiesTest, DeleteLayerEmptiesItButKeepsTheExternalNetsWhileCompareErrorsExist)
{
    // With no compare errors yet, the delete succeeds and takes the items with it.
    Draw(0, 0, 0, 1, 0);
    Run(Wrap("SETGLOBAL $st = -1\nDELETELAYER 1\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_TRUE(Layer(0)->IsEmpty(true));

    Layer(5)->SetType(LT_EXTERNAL_NET, false);
    Draw(5, 0, 0, 1, 0);
    // One list with one error is enough for DELETELAYER 6 to be refused with $STATUS 0. The layer
    // then keeps both its item and its external net type, and the run does not stop.
    auto* list = new CAnalysisErrorList;
    list->name = StringId("Compare");
    list->Append(CreateAnalysisError(104));
    AddAnalysisErrorList(AnalysisResults(), list);
    Run(Wrap("SETGLOBAL $st = -1\nDELETELAYER 6\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Layer(5)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(Layer(5)->Type, LT_EXTERNAL_NET);
}

TEST_F(LayerOpBodiesTest, TemporaryLayersAreFreedByTheKeywordAndAtTheEndOfTheRun)
{
    Draw(0, 0, 0, 1, 1);
    // Layer $t is freed by the keyword, while $u is filled and left, so only the end of the run
    // can empty it. FREETEMPLAYER 1 names an ordinary layer, which must give 0 and keep its items.
    // ISEMPTYLAYER has to come before the run ends, as it is the only proof that the copy reached
    // $u.
    Run(Wrap("SETGLOBAL $t = 0\nSETGLOBAL $u = 0\nSETGLOBAL $st = -1\nSETGLOBAL $plain = -1\n"
             "SETGLOBAL $filled = -1\nSETGLOBAL $freed = -1\nSTRSETGLOBAL $tab, \"Macro tools\"\n"
             "GETTEMPLAYER $t, 12, $tab\nGETTEMPLAYER $u\nFREETEMPLAYER 1\nSET $plain = $$STATUS\n"
             "COPYLAYER 1, $u\nISEMPTYLAYER $u\nSET $filled = $$STATUS\n"
             "FREETEMPLAYER $t\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The macro's numbers start at 1, hence the t - 1 and u - 1 below. They are checked to be at
    // least 1 first, so that neither index can become negative.
    const int t = static_cast<int>(Number("t"));
    const int u = static_cast<int>(Number("u"));
    ASSERT_GE(t, 1);
    ASSERT_GE(u, 1);
    // A temporary layer without a type is not handed out twice.
    EXPECT_NE(t, u);
    EXPECT_EQ(Number("plain"), 0);
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Number("filled"), 0);
    EXPECT_EQ(Text("tab"), "Macro tools");
    // The type 12 asked for arrives as LT_NC. It stays on the layer after FREETEMPLAYER and after
    // the run, as does the tool table entry named in the call.
    EXPECT_EQ(Layer(t - 1)->Type, LT_NC);
    ASSERT_TRUE(Table().FindToolTableEntry("Macro tools"));
    EXPECT_EQ(Layer(t - 1)->GetToolTableEntry(), Table().FindToolTableEntry("Macro tools"));
    // The run has ended: its temporary layers are empty and ordinary again.
    EXPECT_TRUE(Layer(u - 1)->IsEmpty(true));
    EXPECT_FALSE(Layer(u - 1)->flags & LF_MACRO_TEMP);
    EXPECT_FALSE(Layer(t - 1)->flags & LF_MACRO_TEMP);
    EXPECT_EQ(Layer(0)->CountItems(false, ITEM_LIST_END), 1);

    // Types 21 and -1 lie outside the accepted range; the other two lines have no variable and one
    // argument too many.
    for (const char* line : {"GETTEMPLAYER $a, 21", "GETTEMPLAYER $a, -1", "GETTEMPLAYER", "GETTEMPLAYER $a, 1, \"x\", 4"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string(line) + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(LayerOpBodiesTest, SetLayerOrderSwapsLayersAndTheSetsFollow)
{
    for (int i = 0; i < 4; ++i)
        Name(i, ("L" + std::to_string(i + 1)).c_str());
    Draw(0, 0, 0, 1, 1);
    CLayerSet* set = AddSet("first", {0, 2});
    // Layers 1 and 2 change places and layer 3 names itself. The zeros after them keep their
    // layers too, so $STATUS counts only the two that moved.
    Run(Wrap("SETGLOBAL $st = -1\n" + OrderArray({2, 1, 3}) + "SETLAYERORDER $o\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 2);
    EXPECT_EQ(Names(4), (std::vector<std::string>{"L2", "L1", "L3", "L4"}));
    EXPECT_EQ(Layer(1)->CountItems(false, ITEM_LIST_END), 1);
    EXPECT_EQ(Layer(1)->GetItem(0)->GetLayerNumber(), 1);
    // The set still holds the layers it held, now numbered 2 and 3.
    EXPECT_EQ(set->Members(), (std::vector<int>{1, 2}));

    // All zeros, or each its own number: nothing moves.
    Run(Wrap("SETGLOBAL $st = -1\n" + OrderArray({}) + "SETLAYERORDER $o\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    Run(Wrap("SETGLOBAL $st = -1\n" + OrderArray({1, 2, 3, 4}) + "SETLAYERORDER $o\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Names(4), (std::vector<std::string>{"L2", "L1", "L3", "L4"}));
    // A cycle of three.
    Run(Wrap("SETGLOBAL $st = -1\n" + OrderArray({3, 1, 2}) + "SETLAYERORDER $o\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 3);
    // Entry i names the layer that comes to place i. Before the run the names are L2, L1, L3, so
    // {3, 1, 2} fetches L3 to place 1, L2 to place 2 and L1 to place 3. Reading the entries as
    // targets would give L1, L3, L2 instead.
    EXPECT_EQ(Names(4), (std::vector<std::string>{"L3", "L2", "L1", "L4"}));
}

TEST_F(LayerOpBodiesTest, SetLayerOrderRefusesWhatIsNoOrder)
{
    struct Case {
        std::string setup;
        std::string message;
    };
    // Layers count from 1 in the array, so the count plus one is the first number past the table.
    const std::string big = std::to_string(Table().GetCount() + 1);
    // A zero stands for the layer's own number, which is why {0, 1} uses layer 1 twice. The value
    // 1e12 does not fit an int and is reported as the largest one, 2147483647.
    for (const Case& c :
         {Case{OrderArray({2, 2, 3}), "SetLayerOrder: destination layer 2 is used multiple times"},
          Case{OrderArray({1, 1}), "SetLayerOrder: destination layer 1 is used multiple times"},
          Case{OrderArray({0, 1}), "SetLayerOrder: destination layer 1 is used multiple times"},
          Case{OrderArray({std::stoi(big)}), "SetLayerOrder: destination layer " + big + " is invalid"},
          Case{OrderArray({}) + "SET $o(1) = 1e12\n", "SetLayerOrder: destination layer 2147483647 is invalid"},
          Case{"ARRAY $o(3)\n", "SetLayerOrder: array variable size does not match the number of layers"},
          Case{"SET $o = 1\n", "SetLayerOrder: variable is not an array"}}) {
        SCOPED_TRACE(c.message);
        Restart();
        UseDesign();
        Name(0, "L1");
        Run(Wrap(c.setup + "SETLAYERORDER $o\n"));
        // These refusals carry the keyword's own message and code, not the syntax error that wrong
        // arguments give elsewhere.
        EXPECT_EQ(LastMacroError(), kMacroMessage);
        EXPECT_NE(LastMacroErrorMessage().find(c.message), std::string::npos) << LastMacroErrorMessage();
        // In {2, 2, 3} the first entry alone would be a valid move, so an unchanged first layer
        // shows that the order is checked before anything is swapped.
        EXPECT_STREQ(Layer(0)->GetName(), "L1");
    }
}

TEST_F(LayerOpBodiesTest, MergeDesignPlacesTheFilesOriginAtTheOffset)
{
    // The incoming design gets its own aperture list and layer table, apart from the design in
    // use. The table keeps the list's address, so the list is declared first and destroyed last.
    CApertureList apertures(false);
    CLayerTable in(&apertures);
    in.Reset(0);
    in.InitAllLayers(false);
    in.GetLayer(0)->Type = LT_TOP;
    ASSERT_TRUE(apertures.SetAperture(11, apertures.CreateAperture(ApShapeRound, 30000, 30000, 0, -1)));
    ASSERT_TRUE(in.GetLayer(0)->AddFlash({0, 0}, 11, 0, 0, 0, false));
    in.RefreshAllLayers(true);
    const std::string path = m_folder / "incoming.prdx";
    {
        CDesignFileContext ctx(&in);
        // The unnamed stream ends with this statement, which writes out and closes the file before
        // MERGEDESIGN opens it.
        std::ofstream(path, std::ios::binary) << DesignFileText(ctx);
    }
    Run(Wrap("SETGLOBAL $st = -1\nMERGEDESIGN \"" + path + "\", 1, 0.5\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_EQ(Layer(0)->CountItems(false, ITEM_LIST_END), 1);
    // The flash was placed at 0, 0, so it must land on the offset itself: 1 and 0.5 inch are
    // 2540000 and 1270000 units.
    EXPECT_EQ(Layer(0)->GetItem(0)->GetLocation(), TPt<int>(Db(1), Db(0.5)));

    // A file that does not exist gives $STATUS 0 and the run goes on, but the offset 1e300 in the
    // next run is a syntax error.
    Run(Wrap("SETGLOBAL $st = -1\nMERGEDESIGN \"" + (m_folder / "none.prdx") + "\", 0, 0\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    Run(Wrap("MERGEDESIGN \"" + path + "\", 1e300, 0\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
}
