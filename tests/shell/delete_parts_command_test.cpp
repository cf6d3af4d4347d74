// Assembly > Parts > Delete through scripted view events: a pick asks "Delete selected part?" and
// No keeps the part, a window with prompts off deletes every part in it once (a part with two
// instances too), the second corner waits for the click delay, and the deleted count is the macro
// status at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/KeptPorts.h"
#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "geom/Polygon.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/Block.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"
#include "shell/DeletePartsCommand.h"
#include "shell/Dispatcher.h"
#include "view/ViewInput.h"
#include "view/ViewWindow.h"

namespace {

// Every test runs on a fixed clock and a fixed view rectangle, with one two-pin footprint for its
// parts. Clicks go through the current view handler, and the questions asked are read back from
// the headless UI port.
class DeletePartsCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The installed provider has to be kept before it is replaced, or Restore would bring back
        // m_geometry, which dies with the fixture.
        m_kept.Keep(PartGeometry, SetPartGeometry);
        SetPartGeometry(&m_geometry);
        // Time moves only through AdvanceMs, so the click delay can be tested to the millisecond.
        SetClock(&clock);
        side.drawingWindow = true;
        SetViewWindowRect(TRct<int>(-2 * kInch, -2 * kInch, 6 * kInch, 2 * kInch));
        GetDesignEnv().ViewTopParts = GetDesignEnv().ViewBottomParts = 1;
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        CurrentSelectFilter().Reset();
        // The switch that turns prompts off is offered only while undo is on, and the undo test
        // needs the frames.
        ASSERT_TRUE(SetUndoEnabled(true));
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "R2";
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        fp->SetPins(std::move(pins));
        // Instances are found by their outline.
        for (const TPt<int>& p : {TPt<int>(-6000, -2000), TPt<int>(6000, -2000), TPt<int>(6000, 2000),
                                  TPt<int>(-6000, 2000), TPt<int>(-6000, -2000)})
            fp->outline.AddCrn(p);
        // Parts refer to their footprint by number, so the number is kept once the library has
        // taken the object over.
        m_footprint = library.AddFootPrint(std::move(fp))->number;
        // Drops whatever the setup left in the port, so Questions starts empty in each test.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with its command still running; it is ended while the
        // clock and geometry it may use are still installed.
        if (IsCommandActive())
            EndActiveCommand();
        // The switch outlives the command, so it is set back here or the next test would start
        // without questions.
        DeletePartsPromptsOff() = false;
        SetClock(nullptr);
        m_kept.Restore();
        ShellTest::TearDown();
    }
    // An unassociated part at the point with one instance (or two).
    CPartBlock* Part(int id, const TPt<int>& at, int instances = 1)
    {
        auto* part = new CPartBlock(m_table.get());
        part->Id = id;
        part->FootPrintId = static_cast<uint32_t>(m_footprint);
        part->RefDes = "R" + std::to_string(id);
        part->Location = at;
        part->Unassociated = true;
        m_table->RegisterBlock(part);
        // The instances belong to one block. With instances = 2 the part can be met twice in a
        // window but still counts as one part.
        for (int i = 0; i < instances; ++i) {
            CDbInstance instance(part);
            EXPECT_NE(m_table->AddInstanceItem(part, instance), nullptr);
        }
        return part;
    }
    // Counts blocks, not instances.
    size_t Parts() const { return m_table->GetPartBlocks().size(); }
    // Gives each box as "caption: text". The boxes pile up until the port is cleared, so counts
    // cover all questions since the last Clear.
    std::vector<std::string> Questions()
    {
        std::vector<std::string> out;
        for (const auto& m : Boxes())
            out.push_back(m.request.caption + ": " + m.request.text);
        return out;
    }
    // Sends one press or one release, which lets a test put time between them. View events carry
    // pixels, so the world point is converted through the view rectangle set in SetUp.
    void Mouse(int message, int x, int y)
    {
        const CPoint p = WorldToPixel(TPt<int>(x, y));
        CurrentViewInputHandler()(tagVIEWEVENT{message, 0, 0, p.x, p.y, 1});
    }
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    apptest::FakeWindowSide side;
    pxtest::CKeptPorts m_kept;
    CPartGeometryProvider m_geometry;
    int m_footprint = 0;
};

}  // namespace

TEST_F(DeletePartsCommandTest, NoToTheQuestionKeepsThePartAndYesDeletesIt)
{
    Part(1, TPt<int>(0, 0));
    Part(2, TPt<int>(kInch, 0));
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    EXPECT_EQ(GetPromptCommand(), "Delete Item");
    EXPECT_EQ(GetPrompt(), "select item...");
    EXPECT_EQ(StatusButtonText(), "Disable Prompts");
    // The answer is queued before the click, because the question is asked and answered inside
    // that one call.
    HeadlessUiPort().PushAnswer(IdNo);
    Type(0, 0);
    EXPECT_EQ(Parts(), 2u);
    EXPECT_EQ(DeletedPartCount(), 0);
    HeadlessUiPort().PushAnswer(IdYes);
    Type(kInch, 0);
    EXPECT_EQ(Parts(), 1u);
    EXPECT_EQ(m_table->FindPartBlock(2), nullptr);
    // Both picks asked, the refused one included.
    EXPECT_EQ(Questions(), (std::vector<std::string>(2, "Confirm: Delete selected part?")));
    // A click on nothing asks nothing.
    Type(5 * kInch, 5 * kInch);
    EXPECT_EQ(Questions().size(), 2u);
    EndActiveCommand();
    // Two picks were made but one was refused, so the status is 1: it counts deletions, not
    // questions.
    EXPECT_EQ(MacroStatus(), 1);
    EXPECT_TRUE(StatusButtonText().empty());
    EXPECT_EQ(CurrentCommand(), -1);
}

TEST_F(DeletePartsCommandTest, TheSwitchTurnsTheQuestionOffAndWithoutUndoEveryDeletionAsks)
{
    Part(1, TPt<int>(0, 0));
    Part(2, TPt<int>(kInch, 0));
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    PressStatusButton();
    // The caption names what the next press would do, so it reads "Enable Prompts" while they are
    // off.
    EXPECT_EQ(StatusButtonText(), "Enable Prompts");
    EXPECT_TRUE(DeletePartsPromptsOff());
    Type(0, 0);
    EXPECT_EQ(Parts(), 1u);
    EXPECT_TRUE(Questions().empty());
    EndActiveCommand();

    // The switch stays off, but without undo there is no switch and the question comes back.
    // The deletion can be undone, so switching undo off asks first.
    HeadlessUiPort().PushAnswer(IdYes);
    // The result is the state undo ends up in, not success: Yes to the warning switches it off and
    // gives false.
    ASSERT_FALSE(SetUndoEnabled(false));
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Warning: Destroy current UNDO information?"}));
    // Removes the undo warning from the list, so the last check sees only the deletion question.
    HeadlessUiPort().Clear();
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    EXPECT_TRUE(StatusButtonText().empty());
    HeadlessUiPort().PushAnswer(IdNo);
    Type(kInch, 0);
    // Part 1 went in the first run; the No keeps part 2.
    EXPECT_EQ(Parts(), 1u);
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Confirm: Delete selected part?"}));
}

TEST_F(DeletePartsCommandTest, AWindowWithPromptsOffDeletesEveryPartInItOnceAfterTheClickDelay)
{
    Part(1, TPt<int>(0, 0), 2);
    Part(2, TPt<int>(kInch, 0));
    Part(3, TPt<int>(4 * kInch, 0));
    DeletePartsPromptsOff() = true;
    // kSelectGroup is added only so that the start of the command can be seen to remove it.
    CurrentSelectFilter().mode = kSelectWindow | kSelectGroup;
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    EXPECT_EQ(CurrentSelectFilter().mode & kSelectGroup, 0u) << "only the window modes stay";
    EXPECT_EQ(GetPromptCommand(), "Delete Window");
    EXPECT_EQ(GetPrompt(), "enter first point...");
    // The delay counts from this press. The far corner is pressed at 300 ms and released at 499
    // ms, both too early. At 500 ms a release on the first corner is refused for its place, and a
    // press on the far corner is taken.
    Mouse(kMsgLButtonDown, -kInch / 2, -kInch / 2);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    // The second corner pressed and released within 500 ms: the same click, no window.
    clock.AdvanceMs(300);
    Mouse(kMsgLButtonDown, kInch + kInch / 2, kInch / 2);
    clock.AdvanceMs(199);
    Mouse(kMsgLButtonUp, kInch + kInch / 2, kInch / 2);
    EXPECT_EQ(Parts(), 3u);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    clock.AdvanceMs(1);
    // At the first corner: no window either.
    Mouse(kMsgLButtonUp, -kInch / 2, -kInch / 2);
    EXPECT_EQ(Parts(), 3u);
    // The next press, 500 ms after the first corner, closes it.
    Mouse(kMsgLButtonDown, kInch + kInch / 2, kInch / 2);
    // The window spans x from -0.5 to 1.5 inches, so it takes the parts at 0 and 1 inch and leaves
    // part 3 at 4 inches.
    EXPECT_EQ(Parts(), 1u);
    EXPECT_NE(m_table->FindPartBlock(3), nullptr);
    EXPECT_TRUE(Questions().empty());
    // Part 1 has two instances but adds one to the count, and part 2 adds the other.
    EXPECT_EQ(DeletedPartCount(), 2);
    // The command stays active and waits for the next window.
    EXPECT_EQ(GetPrompt(), "enter first point...");
    EndActiveCommand();
    EXPECT_EQ(MacroStatus(), 2);
}

TEST_F(DeletePartsCommandTest, NoToTheWindowQuestionDeletesNothingAndEscapeDropsTheCorner)
{
    Part(1, TPt<int>(0, 0));
    Part(2, TPt<int>(kInch, 0));
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    Type(-kInch / 2, -kInch / 2);
    // Past the 500 ms click delay, so the second point closes the window instead of counting as
    // the same click.
    clock.AdvanceMs(600);
    HeadlessUiPort().PushAnswer(IdNo);
    Type(kInch + kInch / 2, kInch / 2);
    EXPECT_EQ(Parts(), 2u);
    // One question, in the plural, covers the whole window, though two parts lie in it.
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Confirm: Delete selected parts?"}));
    EXPECT_EQ(DeletedPartCount(), 0);
    // Escape with a corner drops it; with none it ends the command.
    Type(-kInch / 2, -kInch / 2);
    EXPECT_EQ(GetPrompt(), "enter second point...");
    Escape();
    EXPECT_EQ(GetPrompt(), "enter first point...");
    EXPECT_TRUE(IsCommandActive());
    Escape();
    EXPECT_FALSE(IsCommandActive());
    // Ending by Escape sets the macro status too, here to 0 because the only window was refused.
    EXPECT_EQ(MacroStatus(), 0);
}

TEST_F(DeletePartsCommandTest, DeletePartOfNothingIsFalseAndADesignPartGoesWithoutAQuestionWhenTold)
{
    CPartBlock* part = Part(1, TPt<int>(0, 0));
    // DeletePart is called directly, with no command running. A null part gives false and leaves
    // the design as it is.
    EXPECT_FALSE(DeletePart(*m_table, nullptr, true, false, false));
    // No answer is queued, and the check on Questions shows that none was needed.
    EXPECT_TRUE(DeletePart(*m_table, part, true, false, true));
    EXPECT_EQ(Parts(), 0u);
    EXPECT_TRUE(Questions().empty());
}

// Undo puts deleted parts back, a window's parts in one step, each with its instances, its
// designator, its pads marked as its own and its fiducial named after it again; redo deletes them
// again.
TEST_F(DeletePartsCommandTest, UndoPutsDeletedPartsBackWithTheirPadsAndRedoDeletesThemAgain)
{
    CPartBlock* first = Part(1, TPt<int>(0, 0), 2);
    Part(2, TPt<int>(kInch, 0));
    Part(3, TPt<int>(4 * kInch, 0));
    // Part 1's pin 1 is bound to a pad of the first layer.
    CLayer* copper = m_table->GetLayer(0);
    copper->Type = LT_TOP;
    // Pin 1 sits at -5000, 0 in the footprint and the part is at the origin, so this pad lies
    // exactly on the pin.
    ASSERT_TRUE(copper->AddFlash(TPt<int>(-5000, 0), 10, 0, 0, 0, false));
    auto* pad = static_cast<CDbFlash*>(copper->GetLastItem());
    // And a fiducial named after it.
    ASSERT_TRUE(copper->AddFlash(TPt<int>(3 * kInch, 3 * kInch), 10, 0, 0, 0, false));
    auto* fiducial = static_cast<CDbFlash*>(copper->GetLastItem());
    // The fiducial lies at 3, 3 inches, outside the window used below, so only its name ties it to
    // part 1.
    fiducial->SetPartFiducial("R1");
    // The block needs a slot for each of the footprint's two pins before slot 0 can be bound.
    first->MutablePins().resize(2);
    BindPinSlotAs(first->MutablePins()[0], *pad, PIN_SLOT_TOP, first->Id);
    ASSERT_EQ(pad->GetPartId(), 1);
    // Taken after the setup, so the difference checked later comes from the deletions alone.
    const int framesBefore = GetUndoCount();

    // A pick deletes part 3 alone, then a window parts 1 and 2.
    DeletePartsPromptsOff() = true;
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    Type(4 * kInch, 0);
    EndActiveCommand();
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_TRUE(RunCommandOperation(kCmdDeleteParts, 0));
    Type(-kInch / 2, -kInch / 2);
    clock.AdvanceMs(600);
    Type(kInch + kInch / 2, kInch / 2);
    EndActiveCommand();
    ASSERT_EQ(Parts(), 0u);
    // The pad and the fiducial stay on the layer when the part goes. Only their tie to it is
    // cleared, which for the pad means part id -1.
    EXPECT_EQ(pad->GetPartId(), -1);
    EXPECT_FALSE(fiducial->IsFiducial());
    // One frame for the pick and one for the window, although the window deleted two parts.
    EXPECT_EQ(GetUndoCount(), framesBefore + 2);

    // Starts with no parts left. Undo takes the newest frame first, so the window's parts 1 and 2
    // return before the picked part 3, and redo runs the other way. The last step undoes a redone
    // deletion, which must restore as much as the first undo did.
    struct Step {
        const char* what;
        bool redo;
        std::vector<int32_t> present;
    } steps[] = {
        {"undo the window", false, {1, 2}},
        {"undo the pick", false, {1, 2, 3}},
        {"redo the pick", true, {1, 2}},
        {"redo the window", true, {}},
        {"undo the window again", false, {1, 2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.redo)
            RedoNext(false);
        else
            UndoLast(false);
        std::vector<int32_t> present;
        for (const CPartBlock* part : m_table->GetPartBlocks())
            present.push_back(part->Id);
        // Sorted because undo need not put the blocks back in the order they were made.
        std::sort(present.begin(), present.end());
        EXPECT_EQ(present, step.present);
        // Looked up by id at every step, so the checks do not rely on undo giving back the same
        // block object.
        const CPartBlock* back = m_table->FindPartBlock(1);
        EXPECT_EQ(pad->GetPartId(), back ? 1 : -1);
        // A part fiducial carries the constant kPartFiducial instead of the part's id, so which
        // part it belongs to shows only in the name checked below.
        EXPECT_EQ(fiducial->GetPartId(), back ? CDbFlash::kPartFiducial : -1);
        if (back) {
            ASSERT_NE(fiducial->GetFiducialName(), nullptr);
            EXPECT_STREQ(fiducial->GetFiducialName(), "R1");
        }
        if (back) {
            EXPECT_EQ(back->RefDes, "R1");
            EXPECT_EQ(back->GetInstances().size(), 2u);
            EXPECT_EQ(back->Location, TPt<int>(0, 0));
        }
    }
}
