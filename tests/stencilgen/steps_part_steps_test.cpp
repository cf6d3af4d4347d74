// Part steps: the step polygons of a part's device (or footprint) placed on its side's paste
// layer about the footprint's first pin, and the command's dialog model.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/StepArea.h"
#include "assembly/parts/PartRecord.h"
#include "commands/edit/Undo.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/PartBlock.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "shell/StencilStepCommands.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/steps/PartStepDialog.h"
#include "stencil/steps/PartSteps.h"
#include "stencil/steps/StepMarks.h"

namespace {

// Places parts of a small footprint, generates step areas from the polygon its device holds for
// the shape set "Fine", and compares the boxes found on the paste layers. Footprint() fills the
// library and Part() builds a part of whatever footprint m_fp points to, so a test changes m_fp
// first to get parts of another one. Other tests reach the same generator through the dialog hook,
// the menu command and a recorded macro line. The last test marks copper pads by the step areas
// lying over them. Dialog hook and macro recorder are shared state, which the tests that use them
// set and reset themselves.
std::string Hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

}  // namespace

class PartStepsTest : public StepsTest {
protected:
    void SetUp() override
    {
        StepsTest::SetUp();
        Steps() = {NewStepThickness(15240)};
        GetFootPrintLibrary(*m_table).shapeSets.push_back(std::make_unique<CStencilShapeSet>("Fine"));
        // Has to come last: Footprint() takes the Id of the first thickness and fills step data
        // for the set added just above.
        m_fp = Footprint();
    }
    // Two pins at (-5000, 0) and (5000, 0); the device's step polygon for "Fine" covers
    // x -7000..-4000, y 0..500 (asymmetric, so turns and mirrors show).
    CFootPrint* Footprint(int thicknessId = -2)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "R0805";
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        for (CPin& p : pins)
            p.mountType = PIN_MOUNT_SURFACE;
        fp->SetPins(std::move(pins));
        CDevice* device = fp->NewDevice("RDEV");
        CStepData* step = GetDeviceStepData(*device, StringId("Fine"), false, true);
        // -2 stands for the first thickness of the list. Other values are stored as they are, so
        // 999 gives step data whose thickness cannot be found.
        step->thicknessId = thicknessId == -2 ? Steps()[0].Id : thicknessId;
        auto poly = std::make_unique<CDbPoly>(-7000, 0, -4000, 500);
        poly->SetRaster(true);
        step->polygons.push_back(std::move(poly));
        // fp is moved into the library, so the pointer to keep is the one AddFootPrint() returns.
        return library.AddFootPrint(std::move(fp));
    }
    // Feeds the block's own reader with text lines instead of setting its fields one by one, then
    // binds a copper pad to each of the two pins and registers the block with the table.
    CPartBlock* Part(int id, int x, bool top, int angle = 0)
    {
        auto* part = new CPartBlock(m_table.get());
        // The location is written in hexadecimal: x = 20000 becomes 4E20.
        const std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId " + std::to_string(m_fp->number),
                                                "RefDes U" + std::to_string(id), "Location " + Hex(x) + " 0",
                                                std::string("Top ") + (top ? "Y" : "N"), "Unassociated N", "$End"};
        std::size_t next = 0;
        EXPECT_TRUE(part->Read([&](std::string& line) {
            // Returning false tells the reader that there are no more lines.
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        // Side and angle are set on the block after reading; the angle does not appear in the
        // lines at all.
        part->Top = top;
        part->SetAngle(angle);
        std::vector<tagPARTPIN> pins(2);
        for (int k = 0; k < 2; ++k) {
            // The pads lie along x whatever the angle is. Pin 1 of a part at 40000 is therefore at
            // (35000, 0) even when the part is turned by 90 degrees.
            CDbItem* pad = Flash(top ? kTop : kBottom, x + (k == 0 ? -5000 : 5000), 0);
            BindPinSlotAs(pins[static_cast<std::size_t>(k)], *pad, top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, id);
        }
        // The pins are moved into the part only after both slots are bound, as the binding writes
        // to the local vector.
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        return part;
    }
    // Boxes come in slot order, which lets the tests compare them by index. Other items on the
    // layer, such as flashes, do not pass IsStepArea().
    std::vector<TRct<int>> StepBoxes(int layer)
    {
        std::vector<TRct<int>> boxes;
        for (int64_t i = 0; i < Layer(layer)->GetSlotCount(); ++i) {
            CItemSlot* slot = Layer(layer)->GetSlot(i);
            if (slot->HasLiveItem() && IsStepArea(*slot->item, Steps()))
                boxes.push_back(slot->item->GetExtents());
        }
        return boxes;
    }
    CFootPrint* m_fp = nullptr;
};

TEST_F(PartStepsTest, ATopPartsPolygonMovesOntoItsFirstPin)
{
    Part(1, 20000, true);
    const PartStepResult r = GeneratePartSteps(*m_table, StringId("Fine"), true, true);
    EXPECT_EQ(r.parts, 1);
    EXPECT_EQ(r.text, "Generated step areas for 1 parts.");
    ASSERT_EQ(StepBoxes(kPasteTop).size(), 1u);
    // Pin 1 of the part is at 15000. Seen from pin 1 of the footprint the polygon spans
    // -2000..1000, which gives 13000..16000.
    EXPECT_EQ(StepBoxes(kPasteTop)[0], TRct<int>(13000, 0, 16000, 500));
    EXPECT_TRUE(StepBoxes(kPasteBot).empty());
}

TEST_F(PartStepsTest, ABottomPartAt90IsTurnedAboutTheFirstPinMirroredAndMoved)
{
    // Angles count thousandths of a degree, so 90000 is a quarter turn.
    Part(1, 40000, false, 90000);
    ASSERT_EQ(GeneratePartSteps(*m_table, StringId("Fine"), false, true).parts, 1);
    const std::vector<TRct<int>> boxes = StepBoxes(kPasteBot);
    ASSERT_EQ(boxes.size(), 1u);
    // About pin 1 the polygon spans x -2000..1000, y 0..500; turned by 90 degrees x -500..0,
    // y -2000..1000; mirrored x 0..500; then pin 1 (35000, 0) takes the reference's place.
    EXPECT_EQ(boxes[0], TRct<int>(35000, -2000, 35500, 1000));
}

TEST_F(PartStepsTest, RunningTwiceLeavesNoDuplicatesAndANeighboursNewAreaStays)
{
    Part(1, 20000, true);
    Part(2, 17000, true);  // its pads (12000, 22000) span part 1's new area (13000..16000)
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // A second run has to take away each part's earlier area first, or four boxes would be
        // found instead of two.
        ASSERT_EQ(GeneratePartSteps(*m_table, StringId("Fine"), true, false).parts, 2);
        const std::vector<TRct<int>> boxes = StepBoxes(kPasteTop);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], TRct<int>(13000, 0, 16000, 500));
        // Pin 1 of part 2 is at 12000, so its area is 10000..13000. It touches part 1's area at x
        // 13000, and the two still have to stay separate items.
        EXPECT_EQ(boxes[1], TRct<int>(10000, 0, 13000, 500));
    }
}

TEST_F(PartStepsTest, ResultTextsForErrorsPartsAndNone)
{
    // With both sides off nothing is generated.
    EXPECT_EQ(GeneratePartSteps(*m_table, StringId("Fine"), false, false).parts, 0);
    EXPECT_EQ(GeneratePartSteps(*m_table, StringId("Fine"), true, true).text, "No step areas generated for parts.");
    // Three parts with a valid thickness, far enough apart that their areas do not meet.
    for (int i = 0; i < 3; ++i)
        Part(i + 1, 40000 * i, true);
    // Only parts made from here on refer to the new footprint; the three above keep the number of
    // the first.
    m_fp = Footprint(999);  // a thickness the list lacks
    Part(10, 200000, true);
    Part(11, 240000, true);
    const PartStepResult r = GeneratePartSteps(*m_table, StringId("Fine"), true, true);
    // The two failing parts are counted as errors and do not stop the others, which is why the
    // text gives both figures.
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(r.text, "There were 2 errors when generating step areas, see log for details. Generated step areas "
                      "for 3 parts.");
}

TEST_F(PartStepsTest, AMissingPasteLayerIsMade)
{
    // Changing the type takes the paste layer out of the lookup by type, while its items and its
    // place in the table stay.
    Layer(kPasteTop)->Type = LT_DRAWING;
    Part(1, 20000, true);
    ASSERT_EQ(GeneratePartSteps(*m_table, StringId("Fine"), true, false).parts, 1);
    // The lookup goes by type, because kPasteTop still names the layer that was turned into a
    // drawing.
    CLayer* made = m_table->FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->LyrName, "GeneratedTopPaste");
}

TEST_F(PartStepsTest, TheDialogEnablesOnlySidesWithDataAndTheCommandReports)
{
    Part(1, 20000, true);
    CPartStepDialogModel model;
    model.Open(*m_table);
    ASSERT_EQ(model.entries.size(), 1u);
    EXPECT_EQ(model.entries[0].text, "Fine");
    EXPECT_TRUE(model.topEnabled && model.top);
    // The only part is on the top side, so the bottom is neither enabled nor ticked.
    EXPECT_FALSE(model.bottomEnabled || model.bottom);

    // The device holds step data for "Fine" only, so the new set has nothing for either side.
    GetFootPrintLibrary(*m_table).shapeSets.push_back(std::make_unique<CStencilShapeSet>("Coarse"));
    model.Open(*m_table);
    model.selected = 1;
    // Setting selected does not touch the side flags; SelectionChanged() works them out again for
    // the set now chosen.
    model.SelectionChanged(*m_table);
    EXPECT_FALSE(model.topEnabled || model.top);
    SetPartStepDialog([](CPartStepDialogModel& m, const CLayerTable& t) {
        m.selected = 1;
        m.SelectionChanged(t);
        return true;
    });
    HeadlessUiPort().Clear();
    GeneratePartStepsCommand(*m_table);
    SetPartStepDialog(nullptr);
    EXPECT_EQ(pxtest::TakeShownTexts(), (std::vector<std::string>{"No step areas generated for parts."}));
    // The chosen set is remembered even though the run made no areas.
    EXPECT_EQ(ProfileGetString("Settings", "Stencil Shape Set:", ""), "Coarse");
    EXPECT_EQ(ProfileGetInt("Paste Generation", "Paste Top", 7), 7);  // disabled: not stored
}

// The command tells what it ran with (what a recorded line replays), and false when the dialog
// was closed or no set exists.
TEST_F(PartStepsTest, TheCommandTellsTheSetAndSidesItRanWith)
{
    Part(1, 20000, true);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Static, so that the lambda can read it without a capture.
        static bool answer;
        answer = ok;
        SetPartStepDialog([](CPartStepDialogModel& m, const CLayerTable&) {
            // The bottom is switched off by the dialog, so chosen.bottom is false after OK too.
            m.bottom = false;
            return answer;
        });
        HeadlessUiPort().Clear();
        PartStepChoice chosen;
        EXPECT_EQ(GeneratePartStepsCommand(*m_table, &chosen), ok);
        SetPartStepDialog(nullptr);
        // After Cancel the choice keeps its initial values: no shape set and no sides.
        EXPECT_EQ(chosen.shapeSet, ok ? StringId("Fine") : STRID(0));
        EXPECT_EQ(chosen.top, ok);
        EXPECT_FALSE(chosen.bottom);
    }
    GetFootPrintLibrary(*m_table).shapeSets.clear();
    HeadlessUiPort().Clear();
    EXPECT_FALSE(GeneratePartStepsCommand(*m_table));
}

// Generate Part Steps (3157) while recording writes its GENERATEPARTSTEPS line; replayed on the
// design without the steps it places the same step areas. A closed dialog records nothing.
TEST_F(PartStepsTest, TheCommandIsRecordedAndTheLineReplaysIt)
{
    // DispatchCommand() below needs the command's handler registered.
    RegisterStencilStepCommands();
    ASSERT_TRUE(SetUndoEnabled(true));
    Part(1, 20000, true);
    static bool answer;
    answer = true;
    SetPartStepDialog([](CPartStepDialogModel&, const CLayerTable&) { return answer; });
    // Counts all polygons on the layer rather than step areas alone, which is enough to compare
    // the state before, after and replayed.
    const auto polygons = [this] {
        int n = 0;
        CDbBrowse browse(Layer(kPasteTop), true);
        while (CDbItem* item = browse.GetNext())
            n += item->GetType() == ITEM_POLY ? 1 : 0;
        return n;
    };
    const int before = polygons();
    HeadlessUiPort().Clear();
    // The recorder's text is emptied first, so the comparison below sees nothing but this
    // command's line.
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(kCmdGeneratePartSteps);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    // The line holds the set's name and then the sides: 1 for the top, 0 for the bottom, which has
    // no part.
    EXPECT_EQ(recorded, "GENERATEPARTSTEPS\t\t\"Fine\", 1, 0\n");
    const int made = polygons();
    EXPECT_GT(made, before);

    // The steps must be gone before the replay. A rerun replaces existing areas, so with them
    // still there an equal count would prove nothing.
    UndoLast(false);
    ASSERT_EQ(polygons(), before);
    // A recorded line has no name of its own; wrapped in MACRO and ENDMACRO it can be run as
    // "Steps".
    LoadMacroText("MACRO Steps\n" + recorded + "ENDMACRO\n", m_folder.Path() + "/steps.mac");
    EXPECT_EQ(RunMacroByName("Steps"), 1);
    // The flag is put back by hand, so that the second recording starts outside a macro.
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(polygons(), made);

    // The same static now makes the hook answer like Cancel.
    answer = false;
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(kCmdGeneratePartSteps);
    SetMacroRecording(false);
    EXPECT_EQ(MacroRecorderState().text, "");
    SetPartStepDialog(nullptr);
}

TEST_F(PartStepsTest, WithoutShapeSetsTheCommandAsksAndEnds)
{
    GetFootPrintLibrary(*m_table).shapeSets.clear();
    GeneratePartStepsCommand(*m_table);
    // The shown text holds both the reason and the question whether to define sets now.
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"Stencil Shape Sets must be defined before part steps can be generated.\n\n"
                                        "Define Shape Sets now?"}));
}

TEST_F(PartStepsTest, CopperPadsOfPartsUnderAStepOfAnotherShapeSetTakeItsRecord)
{
    // These two come after the fixture's own thickness, so they have the indexes 1 and 2. Each
    // names a shape set, which the fixture's does not.
    Steps().push_back(NewStepThickness(10160, true, -1, -1, StringId("Fine")));
    Steps().push_back(NewStepThickness(20000, true, -1, -1, StringId("Base")));
    const int fine = Steps()[1].Id, base = Steps()[2].Id;
    Part(1, 20000, true);  // pads at (15000, 0) and (25000, 0)
    CDbItem* loose = Flash(kTop, 15000, 3000);
    // Covers both the part's pad at (15000, 0) and the loose flash at (15000, 3000), so only the
    // binding to a part tells them apart.
    Area(kPasteTop, 14000, -1000, 16000, 4000, fine);
    Area(kPasteTop, 24000, -1000, 26000, 1000, base);
    // Finds a pad by its exact location among the live copper items and gives null when there is
    // none.
    auto padAt = [&](int x) -> CDbItem* {
        for (int64_t i = 0; i < Layer(kTop)->GetSlotCount(); ++i)
            if (CItemSlot* s = Layer(kTop)->GetSlot(i);
                s->HasLiveItem() && s->item != loose && s->item->GetLocation() == TPt<int>(x, 0))
                return s->item;
        return nullptr;
    };
    ASSERT_NE(padAt(15000), nullptr);
    loose->SetStepIndex(fine);  // an old mark goes
    // "Base" is passed as the default set, so pads under a step of that set need no mark.
    AssignStepShapeSetsToCopperPads(*m_table, StringId("Base"));
    EXPECT_EQ(padAt(15000)->GetStepIndex(), fine);
    EXPECT_EQ(padAt(25000)->GetStepIndex(), -1);  // the default shape set's step
    EXPECT_EQ(loose->GetStepIndex(), -1);  // no part's pad
    ClearCopperStepMarks(*m_table);
    // Clearing removes the mark that the assignment had just set.
    EXPECT_EQ(padAt(15000)->GetStepIndex(), -1);
}
