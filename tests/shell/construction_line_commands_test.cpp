// The construction-line commands through their numbers and scripted view events: Add takes two
// points per line after its dialog, Delete and Modify pick the nearest line; the design file's
// section gives each line read a fresh aperture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "appsvc/PromptLine.h"
#include "commands/add/ConstructionLines.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/CoordinateList.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "shell/CommandState.h"
#include "shell/ConstructionLineCommands.h"
#include "shell/ConstructionLineSection.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

// Answers the construction-line dialog without a window. It counts the call and notes the caption
// before deciding anything, so a cancelled dialog is recorded too, and it puts the test's type
// into the dialog before Accept runs.
struct LineDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowConstructionLine(CConstructionLineDialog& d) override
    {
        ++shown;
        captions.push_back(d.caption);
        d.type = type;
        // With ok false the && skips Accept altogether, which is how Cancel is played.
        return ok && d.Accept();
    }
    int shown = 0;
    bool ok = true;
    int type = 3;
    std::vector<std::string> captions;
};

class ConstructionLineCommandsTest : public shelltest::ShellTest {
protected:
    // The base set-up runs first because L0() reads m_table. The lines and their settings live
    // outside the fixture, so both are reset here; otherwise a line or type left by one test would
    // change the counts of the next.
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        SetWindowDialogs(&dialogs);
        ClearConstructionLines();
        ConstructionLineSettings() = tagCONSTRUCTIONSETTINGS();
        // The tests count the flashes of layer 0, so it is made a drawing layer and also the
        // active one.
        ASSERT_TRUE(L0().SetType(LT_DRAWING, false));
        GetDesignEnv().ActiveLayer = 0;
        ASSERT_TRUE(SetUndoEnabled(true));
    }
    // An active command is ended while the fake dialogs and clock are still installed. Both are
    // members of this fixture, so the program's pointers to them must be dropped before the
    // fixture is destroyed.
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        GetDesignEnv().MacroRunning = 0;
        ClearConstructionLines();
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // Enters one point and then lets waitMs pass. The default of 600 ms is long enough for the
    // next point to count as a separate one; tests pass 100 to stay inside the interval.
    void Type(int x, int y, int waitMs = 600)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        // The event's own position fields stay zero: a typed point is taken from AbsCoords, which
        // is why that is filled in first.
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        clock.AdvanceMs(waitMs);
    }
    CLayer& L0() { return *m_table->GetLayer(0); }
    CApertureList& List() { return *m_table->GetApertureList(); }

    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    LineDialogs dialogs;
};

}  // namespace

// The clock decides which points count. The first comes at 0 ms, the next at 100 ms and the
// repeated first point at 200 ms; neither of these two gives a line. The repeat then lets 600 ms
// pass, so the point at 2 inches arrives at 800 ms and completes the line.
TEST_F(ConstructionLineCommandsTest, AddTakesTwoPointsPerLineAndStaysActive)
{
    ASSERT_TRUE(RunCommandOperation(kCmdAddConstructionLine, 0));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ("Add Construction Line", dialogs.captions.back());
    EXPECT_EQ("Add Construction Line", GetPromptCommand());
    EXPECT_EQ("select first point...", GetPrompt());
    Type(0, 0, 100);
    EXPECT_EQ("select second point...", GetPrompt());
    Type(kInch, 0, 100);  // too soon after the first
    Type(0, 0);  // the first point again
    EXPECT_TRUE(ConstructionLines().lines.empty());
    Type(2 * kInch, 0);
    ASSERT_EQ(1u, ConstructionLines().lines.size());
    const tagCONSTRUCTIONLINE& line = ConstructionLines().lines[0];
    // 3 is the type the fake dialog put in, so the dialog's answer reached the line.
    EXPECT_EQ(3, line.type);
    EXPECT_EQ(TPt<int>(2 * kInch, 0), line.second);
    // A line is drawn by a single flash on the layer, and the line record leads back to it.
    EXPECT_EQ(1u, LiveItemsOf(L0()).size());
    EXPECT_NE(nullptr, ConstructionLineFlash(*m_table, line));
    // The prompt is back at the first point, ready for another line, until the command is ended
    // from outside.
    EXPECT_EQ("select first point...", GetPrompt());
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();
    // -1 means that no command is current.
    EXPECT_EQ(-1, CurrentCommand());
}

TEST_F(ConstructionLineCommandsTest, ACancelledDialogStartsNothing)
{
    dialogs.ok = false;
    RunCommandOperation(kCmdAddConstructionLine, 0);
    EXPECT_FALSE(IsCommandActive());
}

// New lines go in at the head of the list, so lines[0] is the one at y = 1 inch. The pick lies 100
// units from that line and almost an inch from the other, so the line at y = 0 must be the one
// left.
TEST_F(ConstructionLineCommandsTest, DeleteTakesTheNearestLineWithItsFlashAndAperture)
{
    RunCommandOperation(kCmdAddConstructionLine, 0);
    Type(0, 0);
    Type(2 * kInch, 0);
    Type(0, kInch);
    Type(2 * kInch, kInch);
    EndActiveCommand();
    ASSERT_EQ(2u, ConstructionLines().lines.size());
    // The D-code is kept by value because the line that holds it is about to be deleted.
    const int dcode = ConstructionLines().lines[0].dcode;  // the newer, at y = 1 inch
    ASSERT_NE(nullptr, List().GetAt(dcode));

    ASSERT_TRUE(RunCommandOperation(kCmdDeleteConstructionLine, 0));
    EXPECT_EQ("select item...", GetPrompt());
    Type(0, kInch - 100);
    ASSERT_EQ(1u, ConstructionLines().lines.size());
    EXPECT_EQ(0, ConstructionLines().lines[0].first.y);
    EXPECT_EQ(1u, LiveItemsOf(L0()).size());
    // The line had an aperture of its own, so its D-code is empty again once the line is gone.
    EXPECT_EQ(nullptr, List().GetAt(dcode));
    EXPECT_TRUE(IsCommandActive());
}

// The line is added with type 3 and only then is the fake's answer changed to 12. The pick is 10
// units off the line's second end. The line keeps its place in the list but gets another D-code,
// and the old aperture disappears.
TEST_F(ConstructionLineCommandsTest, ModifyGivesThePickedLineTheNewTypeUnderANewAperture)
{
    RunCommandOperation(kCmdAddConstructionLine, 0);
    Type(0, 0);
    Type(2 * kInch, 0);
    EndActiveCommand();
    const int old = ConstructionLines().lines[0].dcode;
    dialogs.type = 12;
    ASSERT_TRUE(RunCommandOperation(kCmdModifyConstructionLine, 0));
    Type(2 * kInch, 10);
    EXPECT_EQ("Modify Construction Line", dialogs.captions.back());
    const tagCONSTRUCTIONLINE& line = ConstructionLines().lines[0];
    EXPECT_EQ(12, line.type);
    EXPECT_NE(old, line.dcode);
    EXPECT_EQ(nullptr, List().GetAt(old));
    CDbItem* flash = ConstructionLineFlash(*m_table, line);
    ASSERT_NE(nullptr, flash);
    EXPECT_EQ(line.dcode, flash->GetDCodeValue());
    // Still one item: the new flash takes the place of the old one and is not laid on top of it.
    EXPECT_EQ(1u, LiveItemsOf(L0()).size());
}

// The stored type is 5 while the fake dialog would answer 3, so the type of the new line shows
// where it came from. The four numbers are the two points, x before y.
TEST_F(ConstructionLineCommandsTest, AMacroAddsWithTheStoredSettings)
{
    ConstructionLineSettings().type = 5;
    GetDesignEnv().MacroRunning = 1;
    RunInteractiveFromMacro(kCmdAddConstructionLine, "0, 0, 2, 0", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(0, dialogs.shown);
    ASSERT_EQ(1u, ConstructionLines().lines.size());
    EXPECT_EQ(5, ConstructionLines().lines[0].type);
}

// Reads the written section back while the flash is still on the layer. Read replaces the list
// instead of adding to it, so one line remains. The counter stood at 1 after the one line added;
// the fresh aperture moves it to 2 and takes that number into its name.
TEST_F(ConstructionLineCommandsTest, EachLineReadFindsItsFlashAndTakesAFreshAperture)
{
    RunCommandOperation(kCmdAddConstructionLine, 0);
    Type(0, 0);
    Type(2 * kInch, 0);
    EndActiveCommand();
    CConstructionLineSection section;
    const std::string body = section.Write(*m_table);
    // Taken before Read, which rebuilds the list; a reference into the old list could not be
    // relied on afterwards.
    const int before = ConstructionLines().lines[0].dcode;
    // A second record whose D-code no flash has is dropped.
    section.Read(*m_table, body + "0 7530 0 0 100 0 3174\n", "t.pdx", 1);
    ASSERT_EQ(1u, ConstructionLines().lines.size());
    const tagCONSTRUCTIONLINE& line = ConstructionLines().lines[0];
    EXPECT_NE(before, line.dcode);
    EXPECT_EQ(2, ConstructionLines().nameCounter);
    auto* ap = List().GetAt(line.dcode);
    ASSERT_NE(nullptr, ap);
    // The static_cast below checks nothing at run time, so the kind of aperture has to be
    // established first.
    ASSERT_TRUE(ap->IsCustom());
    EXPECT_EQ("ConstructionLine2", static_cast<CApCustom*>(ap)->GetCustomAp()->name);
    CDbItem* flash = ConstructionLineFlash(*m_table, line);
    ASSERT_NE(nullptr, flash);
    EXPECT_EQ(line.dcode, flash->GetDCodeValue());
}

TEST_F(ConstructionLineCommandsTest, AFileBeforeVersion16LosesTheStoredAperture)
{
    // The lines of the first pass are not cleared before the second, so customs and records are
    // counted anew in each pass.
    for (int major : {15, 16}) {
        SCOPED_TRACE(major);
        RunCommandOperation(kCmdAddConstructionLine, 0);
        Type(0, 0);
        Type(2 * kInch, 0);
        EndActiveCommand();
        CConstructionLineSection section;
        const std::string body = section.Write(*m_table);
        const int customs = List().CountCustomAps(true);
        const int records = static_cast<int>(ConstructionLines().lines.size());
        // The version is changed only after Write, so it affects Read alone, and it is set to 16
        // again before the next pass adds and writes.
        m_table->versionMajor = major;
        section.Read(*m_table, body, "t.pdx", 1);
        m_table->versionMajor = 16;
        ASSERT_FALSE(ConstructionLines().lines.empty());
        // Each rebuilt line takes a new custom aperture; before version 16 the stored ones are gone.
        EXPECT_EQ(List().CountCustomAps(true), major >= 16 ? customs + records : customs);
    }
}

// The section as the design file writes it reads back without a word: the counter line, each
// record, and the frame's "$End", which is not a record. The design file keeps the lines of the
// program's design only.
TEST_F(ConstructionLineCommandsTest, AWrittenDesignReadsItsLinesBackWithoutAWarning)
{
    // This test works on the program's own layer table, not on the fixture's m_table, since only
    // that design's lines are written to the file.
    CLayerTable& design = *GetMainLayerTable();
    // With 0 the section is just its counter line; with 2 it has records as well.
    for (int added : {0, 2}) {
        SCOPED_TRACE(added);
        design.Reset(0);
        design.InitAllLayers(false);
        // SetUp prepared layer 0 of m_table, which is another table, so this one needs its own
        // drawing layer.
        ASSERT_TRUE(design.GetLayer(0)->SetType(LT_DRAWING, false));
        SetCurrentLayerTable(&design);
        ClearConstructionLines();
        RunCommandOperation(kCmdAddConstructionLine, 0);
        for (int i = 0; i < added; ++i) {
            Type(0, i * kInch);
            Type(2 * kInch, i * kInch);
        }
        EndActiveCommand();
        CDesignFileContext out(&design);
        const std::string text = DesignFileText(out);
        // The number under the heading is the counter. It equals the number of lines added because
        // the lines were cleared at the start of the pass.
        const std::size_t section = text.find("$ConstructionLines\n" + std::to_string(added) + "\n");
        ASSERT_NE(section, std::string::npos) << text;
        // Emptied after writing, so whatever the log holds later comes from reading.
        ResetLogList();
        CDesignFileContext in(&design);
        ASSERT_EQ(ReadDesignText(in, text), 1);
        EXPECT_FALSE(LogHas("Construction line")) << text.substr(section, 120);
        ASSERT_EQ(static_cast<std::size_t>(added), ConstructionLines().lines.size());
        if (added > 0) {
            EXPECT_EQ(kInch, ConstructionLines().lines[0].first.y);  // the newer stays at the head
            EXPECT_NE(nullptr, ConstructionLineFlash(design, ConstructionLines().lines[0]));
        }
    }
    SetCurrentLayerTable(m_table.get());
}
