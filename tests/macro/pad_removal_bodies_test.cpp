// PADREMOVAL: the settings lines into the design's pad removal settings, THRUHOLELAYER into the
// netlist's setting, TYPE choosing the removal GO runs, and the window GO.
#include <optional>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

// Checks the PADREMOVAL block from its settings lines to the pads left on the layer. The lines
// fill the design's pad removal record, except for the through-hole layer, which goes to the
// netlist settings; GO then runs the removal that TYPE chose. The fixture puts stacked flashes on
// one top layer, and the tests count the live ones before and after. The shell plays the user who
// picks a window, where an empty pick is a cancel. Lengths are in database units, 2540 to a mil.
constexpr int kMil = 2540;

// Notes each prompt and answers with the preset window; a pick left empty plays the user
// cancelling.
class CPadRemovalShell : public CQuietMacroShell {
public:
    std::optional<TRct<int>> PickWindow(const std::string& prompt) override
    {
        prompts.push_back(prompt);
        return pick;
    }
    std::optional<TRct<int>> pick;
    std::vector<std::string> prompts;
};

class PadRemovalBodiesTest : public MacroShellTest<CPadRemovalShell> {
protected:
    void SetUp() override
    {
        MacroShellTest::SetUp();
        GetLayerTable()->GetApertureList()->SetShape(30, ApShapeRound, 50 * kMil, 50 * kMil, 0, -1);
        GetLayerTable()->GetApertureList()->SetShape(31, ApShapeRound, 20 * kMil, 20 * kMil, 0, -1);
        // Every layer is made a drawing layer first, so that the top layer set next is the one
        // copper layer a removal finds.
        for (int n = 0; n < GetLayerTable()->GetCount(); ++n)
            L(n).Type = LT_DRAWING;
        L(0).Type = LT_TOP;
        // The record is reset because the tests depend on which values a macro itself has written.
        GetDesignEnv().PadRemoval.Reset();
        SetUndoRecorder(&undo);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and must be unhooked before it goes away.
        SetUndoRecorder(nullptr);
        MacroShellTest::TearDown();
    }
    static CLayer& L(int n) { return *GetLayerTable()->GetLayer(n); }
    static int Flashes(int n)
    {
        int count = 0;
        // Removed pads are told from present ones by the live check, since a slot can outlast its
        // item.
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                ++count;
        return count;
    }
    // Two pads stacked at one place and one at another, one inch apart.
    static void StackedPads()
    {
        // Four flashes are added, two at the origin and two 1000 mils to the right. Clearing one
        // stack leaves 3, clearing both leaves 2.
        L(0).AddFlash(TPt<int>(0, 0), 30, 0, 0, 0, false);
        L(0).AddFlash(TPt<int>(0, 0), 30, 0, 0, 0, false);
        L(0).AddFlash(TPt<int>(1000 * kMil, 0), 30, 0, 0, 0, false);
        L(0).AddFlash(TPt<int>(1000 * kMil, 0), 30, 0, 0, 0, false);
    }
    CNullUndoRecorder undo;
};

}  // namespace

TEST_F(PadRemovalBodiesTest, SettingsLinesFillTheRecord)
{
    // Layer 4 is preset so that the result {0, 2} shows the old list replaced, not extended.
    GetDesignEnv().PadRemoval.Filter.Layers = {4};
    Run(Wrap("PADREMOVAL\nLAYER \"1, 3\"\nDCODE \"10:12, 20\"\nWINDOWMODE $$YES\nTOLERANCE 0.002\n"
             "DRILLEDPADSONLY $$YES\nTHRUHOLELAYER 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagPADREMV& s = GetDesignEnv().PadRemoval;
    EXPECT_EQ(s.Filter.Layers, (std::vector<int>{0, 2}));
    // "10:12" is a range with both ends included, so 10 and 12 are set while 13 is not.
    EXPECT_TRUE(s.Filter.Dcodes[10] && s.Filter.Dcodes[12] && s.Filter.Dcodes[20]);
    EXPECT_FALSE(s.Filter.Dcodes[13] || s.Filter.Dcodes[19]);
    EXPECT_EQ(s.Window & 0x1, 1);
    // 0.002 inch times 2540000 units is 5080.
    EXPECT_EQ(s.Tolerance, 5080);
    EXPECT_TRUE(s.DrilledOnly);
    EXPECT_EQ(GetDesignEnv().Netlists[0].DrillLayer, 1);
}

TEST_F(PadRemovalBodiesTest, TheOpenerClearsTheListsAndLayerNumbersChooseOneOrAll)
{
    struct Case {
        const char* lines;
        std::vector<int> layers;
    };
    const Case cases[] = {
        {"", {}},
        {"LAYER 2\n", {1}},
        {"LAYER 2\nLAYER 0\n", {}},
        {"LAYER \"2:3\"\n", {1, 2}},
        {"LAYER \"All\"\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Layer 5 is preset so that an empty list at the end proves the opener cleared it. An
        // empty list stands for all layers, which is what LAYER 0 and "All" produce.
        GetDesignEnv().PadRemoval.Filter.Layers = {5};
        // Clearing the flags keeps their number, and no flag set reads as "All" in DcodesText.
        GetDesignEnv().PadRemoval.Filter.Dcodes.assign(GetDesignEnv().PadRemoval.Filter.Dcodes.size(), false);
        Run(Wrap(std::string("PADREMOVAL\n") + c.lines + "END\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(GetDesignEnv().PadRemoval.Filter.Layers, c.layers);
        EXPECT_EQ(GetDesignEnv().PadRemoval.Filter.DcodesText(), "All");
    }
}

TEST_F(PadRemovalBodiesTest, BadLinesStopWithTheirTextAndKeepEarlierSettings)
{
    const int count = GetLayerTable()->GetCount();
    struct Case {
        std::string line;
        const char* text;
    };
    const Case cases[] = {
        {"LAYER " + std::to_string(count + 1), "Invalid layer specified."},
        {"LAYER -1", "Invalid layer specified."},
        {"LAYER \"x\"", "Invalid layer specified."},
        {"DCODE \"x\"", "DCODE: Invalid D-code specified"},
        {"TYPE \"Lonely\"", "PADREMOVAL: Invalid 'TYPE' value"},
        {"TYPE 1", "PADREMOVAL: Invalid 'TYPE' value"},
        {"TOLERANCE -0.001", "TOLERANCE: Value out of range"},
        {"TOLERANCE 900", "TOLERANCE: Value out of range"},
        {"THRUHOLELAYER " + std::to_string(count + 1), "Data error at line: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Wrap("PADREMOVAL\nTOLERANCE 0.003\nLAYER " + std::to_string(count) + "\n" + c.line + "\nEND\n"));
        EXPECT_NE(LastMacroError(), 0);
        EXPECT_NE(LastMacroErrorMessage().find(c.text), std::string::npos) << LastMacroErrorMessage();
        // 0.003 inch is 7620 units, stored by the line ahead of the failing one.
        EXPECT_EQ(GetDesignEnv().PadRemoval.Tolerance, 7620);
        EXPECT_EQ(GetDesignEnv().PadRemoval.Filter.Layers, std::vector<int>{count - 1});
    }
    // Both sides of the tolerance's top: a length the database holds is taken.
    Run(Wrap("PADREMOVAL\nTOLERANCE 845\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // 845 inches are 2146300000 units, just inside an int's 2147483647; 900 inches would be
    // 2286000000 and are refused above.
    EXPECT_EQ(GetDesignEnv().PadRemoval.Tolerance, 845 * 2540000);
}

TEST_F(PadRemovalBodiesTest, GoWithoutTypeRunsNothing)
{
    StackedPads();
    Run(Wrap("SETGLOBAL $st = -5\nPADREMOVAL\nGO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // $st starts at -5, so the 0 is the block's own answer. A missing TYPE is no error: the macro
    // goes on and all four pads stay.
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Flashes(0), 4);
}

TEST_F(PadRemovalBodiesTest, StackedRemovalOverTheWholeDesignOrTheGoWindow)
{
    StackedPads();
    // The window reaches 0.1 inch around the origin and takes in the first stack alone, so 4 pads
    // become 3. TYPE is matched without regard to case.
    Run(Wrap("SETGLOBAL $st = -5\nPADREMOVAL\nTYPE \"stacked\"\nWINDOWMODE $$YES\nGO -0.1, -0.1, 0.1, 0.1\nEND\n"
             "SET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Flashes(0), 3);
    // Values on the GO line are the window, so the user isn't asked.
    EXPECT_TRUE(shell.prompts.empty());
    // Without window mode the GO values are ignored and the whole design is worked on.
    Run(Wrap("PADREMOVAL\nTYPE \"Stacked\"\nWINDOWMODE $$NO\nGO -0.1, -0.1, 0.1, 0.1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Flashes(0), 2);
}

TEST_F(PadRemovalBodiesTest, TheWindowIsPickedWhenGoGivesNoneAndCancelStops)
{
    StackedPads();
    // The larger values come first in the picked window, and it must still take in the stack at
    // 1000 mils but not the one at the origin, leaving 3 pads.
    shell.pick = TRct<int>(1100 * kMil, 100 * kMil, 900 * kMil, -100 * kMil);
    Run(Wrap("PADREMOVAL\nTYPE \"Stacked\"\nWINDOWMODE $$YES\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(shell.prompts, std::vector<std::string>{"Pad Removal"});
    EXPECT_EQ(Flashes(0), 3);

    // With no pick, GO ends the macro as stopped by the user, and the pads are left alone.
    shell.pick.reset();
    Run(Wrap("PADREMOVAL\nTYPE \"Stacked\"\nWINDOWMODE $$YES\nGO\nEND\nSET $after = 1\n"));
    EXPECT_EQ(LastMacroError(), kMacroUserStopped);
    EXPECT_EQ(Flashes(0), 3);

    // A GO window has exactly four values; three or five stop the macro before any pad is removed.
    for (const char* go : {"GO 0, 0, 1", "GO 0, 0, 1, 1, 2"}) {
        SCOPED_TRACE(go);
        Run(Wrap(std::string("PADREMOVAL\nTYPE \"Stacked\"\nWINDOWMODE $$YES\n") + go + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_EQ(Flashes(0), 3);
    }
}

// The isolated removal runs with the block's layers and the through-hole layer the netlist keeps
// (its own tests cover which pads go); its failure leaves $STATUS 0 and the macro goes on.
TEST_F(PadRemovalBodiesTest, IsolatedRemovalRunsWithTheSharedThroughHoleLayer)
{
    // Index 1 becomes the inner layer that LAYER 2 names, and index 2 the NC layer that
    // THRUHOLELAYER 3 names.
    L(1).Type = LT_INNER;
    L(2).Type = LT_NC;
    L(1).AddFlash(TPt<int>(0, 0), 30, 0, 0, 0, false);
    Run(Wrap("SETGLOBAL $st = -5\nPADREMOVAL\nLAYER 2\nTHRUHOLELAYER 3\nTYPE \"Isolated\"\n"
             "GO\nEND\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1) << ::testing::PrintToString(LogTexts());
    EXPECT_TRUE(Logged("Begin Isolated Pad Removal."));
    EXPECT_TRUE(Logged("Layers: 2"));
    EXPECT_TRUE(Logged("Drilled Pads Only: No"));
    EXPECT_TRUE(Logged("Thru-Hole Drill Layer: " + L(2).GetLabel())) << ::testing::PrintToString(LogTexts());
    EXPECT_FALSE(Logged("Begin Stacked Pad Removal."));

    // The drill test reads the through-hole layer's tool table, which this layer has none of.
    Run(Wrap("SETGLOBAL $st = -5\nPADREMOVAL\nDRILLEDPADSONLY $$YES\nTYPE \"Isolated\"\nGO\nEND\n"
             "SET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // This block has no THRUHOLELAYER line: it uses the layer the run before left in the netlist
    // settings, and the failure shows as status 0 with a log line, not as a macro error.
    EXPECT_EQ(Number("st"), 0);
    EXPECT_TRUE(Logged("Invalid drill layer, no NC Tool Table assigned to layer."));
}
