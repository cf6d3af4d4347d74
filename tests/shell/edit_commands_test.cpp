// The edit commands through their command numbers and scripted view events, as the menus and the
// macro executor start them: Rotate, Scale, Segment Arcs, Transcode, Scale D-Code, Polarity, Change Origin, Add
// Array, Delete Vertex, Delete Segment and Edit Item, each with its dialog accepted by a window
// stand-in or taking the stored settings while a macro runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/Units.h"

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "commands/edit/DcodeScale.h"
#include "commands/edit/DeleteVertex.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Erase.h"
#include "commands/edit/ItemEditor.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Scale.h"
#include "commands/edit/SegmentArcs.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Transcode.h"
#include "commands/edit/Undo.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "macro/CoordinateList.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/EditCommands.h"
#include "shell/EditItemCommand.h"
#include "shell/HotKeyActions.h"
#include "shell/WindowDialogs.h"
#include "view/ViewSession.h"

namespace {

// The window's dialogs: each accepted as opened, after the test's edit of the model.
struct EditDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // Common end of the dialogs that are accepted: counts the showing, lets the model store its
    // values through Accept, then gives the answer in ok. A test that changes a field has to do so
    // before this call, or Accept would store the old value.
    template <class D>
    bool Take(D& d)
    {
        ++shown;
        d.Accept();
        return ok;
    }
    bool ShowRotate(CRotateDialog& d) override
    {
        // Left empty, the angle is the one the model opened with; the pivot below is overwritten
        // each time.
        if (!degrees.empty())
            d.degreesText = degrees;
        d.pivot = pivot;
        return Take(d);
    }
    bool ShowScale(CScaleDialog& d) override
    {
        d.factorX = factorX;
        return Take(d);
    }
    bool ShowSegmentArcs(CSegmentArcsDialog& d) override { return Take(d); }
    bool ShowTranscode(CTranscodeDialog& d) override { return Take(d); }
    bool ShowDcodeScale(CDcodeScaleDialog& d) override { return Take(d); }
    bool ShowPolarity(CPolarityDialog& d) override
    {
        d.clear = true;
        return Take(d);
    }
    bool ShowAddArray(CAddArrayDialog& d) override { return Take(d); }
    // The assignment is also the result, so opening succeeds and is remembered until
    // CloseItemEditor resets it.
    bool OpenItemEditor(CItemEditor&) override { return opened = true; }
    void CloseItemEditor() override { opened = false; }

    int shown = 0;
    bool ok = true;
    bool opened = false;
    std::string degrees;
    int pivot = 0;
    std::string factorX = "1.000000";
};

// Counts the dimension deletions (no dimension model is installed otherwise).
struct CountingDimensions final : CNullDimensions {
    void DeleteItemDimensions(CDbItem*) override { ++deleted; }
    int deleted = 0;
};

// Records what is highlighted, and how many message boxes had been shown by then.
struct RecordingHighlights final : CNullHighlights {
    // Does no drawing. It is only a non-null address for StandardProc to hand out and
    // AddHighlightProc to accept; the events are recorded in CallHighlightProc.
    static void Proc(void*, int, int, int) {}
    int AddHighlightProc(HighlightProc proc, void* data, int*) override
    {
        // StandardProc returns null for the kinds other than a list of item pointers, so a
        // highlight of such a kind ends here without a slot.
        if (!proc)
            return -1;
        // Points at the caller's own list, which is not copied. It is dropped again in
        // RemoveHighlightProc.
        m_data = static_cast<std::vector<CDbItem*>*>(data);
        events.push_back("add " + std::to_string(m_data->size()) + " at " + Shown());
        // Any slot number would do, but the expected event strings name 7.
        return 7;
    }
    bool IsHighlightProcData(int slot, const void* data) override { return slot == 7 && data == m_data; }
    void CallHighlightProc(int slot, int colour, int, int) override
    {
        // The items' own colour means drawing the highlight; any other colour is taken as drawing
        // it away.
        events.push_back(std::string(colour == kHighlightOwnColour ? "on " : "off ") + std::to_string(slot) + " at " +
                         Shown());
    }
    void RemoveHighlightProc(int slot) override
    {
        events.push_back("remove " + std::to_string(slot));
        m_data = nullptr;
    }
    HighlightProc StandardProc(HighlightKind kind) override
    {
        return kind == HighlightKind::ItemPtrList ? Proc : nullptr;
    }
    // The number of message boxes so far, which places each event before or after the question.
    static std::string Shown() { return std::to_string(HeadlessUiPort().Messages().size()); }
    std::vector<std::string> events;

private:
    std::vector<CDbItem*>* m_data = nullptr;
};

class EditCommandsTest : public shelltest::CommandTest<EditDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Points typed one after another are clicks of one gesture: Window moves the clock itself.
        typeAdvanceMs = 0;
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        // A test may have installed a dimension model that lives in its own body, so the global
        // must not keep pointing at it.
        SetDimensions(nullptr);
        CommandTest::TearDown();
    }
    // Types two opposite corners with 600 ms between them. The clock stands still otherwise, and a
    // second corner that comes too soon, such as the one after 100 ms in the D-code test, is not
    // accepted as a window.
    void Window(int x1, int y1, int x2, int y2)
    {
        Type(x1, y1);
        clock.AdvanceMs(600);
        Type(x2, y2);
    }

public:
    // Public because the table of macro cases reaches these through an EditCommandsTest reference,
    // and C++ does not let a derived test class use protected members that way.
    CLayer& L0() { return *m_table->GetLayer(0); }
    CApertureList& Apertures() { return *m_apertures; }
    int Count(int type) { return L0().CountItems(false, type); }

protected:
    CDbItem* AddOutline(std::initializer_list<TPt<int>> pts, bool closed, bool filled)
    {
        CPolygon p;
        for (const TPt<int>& q : pts)
            p.AddCrn(q);
        // Closing adds a corner that repeats the first: a square given by four points counts five
        // corners afterwards.
        if (closed)
            p.Close(true);
        if (filled)
            p.SetFlagBits(POLY_RASTER, true);
        CDbPoly poly(p);
        poly.SetDCode(10);
        EXPECT_TRUE(L0().AddItem(&poly, SLOT_INDEXED, false, false));
        // The polygon above is a local that ends with this call, so the caller is given the
        // layer's last item instead.
        return L0().GetLastItem();
    }
};

TEST_F(EditCommandsTest, RotateAWindowAboutItsCentreFromTheMenu)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(2 * kInch, 0), 10, 0, 0, 0, false));
    dialogs.degrees = "90";
    // The filter's mode is read when the command starts, so it is set before the operation. It
    // decides between item, window, layer and group, and with that the name in the prompt.
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(kCmdEditRotate, 0));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ("Rotate Window", GetPromptCommand());
    const int frames = GetUndoCount();
    Window(-kInch, -kInch, 3 * kInch, kInch);
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Rotate Window", GetUndoCaption(GetUndoCount() - 1));
    // The window from (-1, -1) to (3, 1) inches has its centre at (1, 0). Turned 90 degrees
    // counterclockwise about it, the flash at (0, 0) goes to (1, -1) and the one at (2, 0) to (1,
    // 1).
    EXPECT_EQ(TPt<int>(kInch, -kInch), L0().GetItem(0)->GetLocation());
    EXPECT_EQ(TPt<int>(kInch, kInch), L0().GetItem(1)->GetLocation());
}

TEST_F(EditCommandsTest, RotateFromAMacroTakesTheStoredSettingsAndItsPoints)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    GetDesignEnv().Rotate.Degrees = 90;
    // With pivot 1 the command asks for a point to turn about, which is why the macro passes six
    // numbers: four for the window and two for the pivot.
    GetDesignEnv().Rotate.Pivot = 1;
    CurrentSelectFilter().mode = kSelectWindowXing;
    GetDesignEnv().MacroRunning = 1;
    // The window, then the pivot at the origin.
    RunInteractiveFromMacro(kCmdEditRotate, "0.5, -0.5, 1.5, 0.5, 0, 0", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(0, dialogs.shown);
    // Turned 90 degrees about the origin, (1, 0) inch becomes (0, 1) inch.
    EXPECT_EQ(TPt<int>(0, kInch), L0().GetItem(0)->GetLocation());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(EditCommandsTest, ScaleLayerScopeFromAMacroAsksAndScales)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    GetDesignEnv().Scale = tagSCALE();
    // Only X is changed from the defaults, so the flash at (1, 1) inch moves to (2, 1).
    GetDesignEnv().Scale.ScaleX = 2.0;
    CurrentSelectFilter().mode = kSelectLayer;
    CurrentSelectFilter().SetLayers({0});
    GetDesignEnv().MacroRunning = 1;
    // Queued before the command starts, since in layer mode the question comes within the
    // operation itself, with no points to wait for.
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(RunCommandOperation(kCmdEditScale, 0));
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(TPt<int>(2 * kInch, kInch), L0().GetItem(0)->GetLocation());
    EXPECT_EQ("Confirm:: Scale selected items?", Texts().back());
    // The mask looks at two mode bits together: the layer bit has to be gone and the window bit
    // set, so the next round works by windows.
    EXPECT_EQ(kSelectWindowXing, CurrentSelectFilter().mode & (kSelectLayer | kSelectWindowXing));
}

TEST_F(EditCommandsTest, CtrlYWithoutADesignSetsTheHpglScaleAndLeavesTheItems)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    GetDesignEnv().HpglIn = tagHPGLIN();
    dialogs.factorX = "2.5";
    // The flash stays on the layer while the design is marked as not loaded, which lets the test
    // prove that the key changes only the HPGL import scale.
    GetDesignEnv().DesignLoaded = 0;
    // Ctrl+Y arrives as the control character 25, Y being the 25th letter. A result of 1 means the
    // key was taken.
    EXPECT_EQ(1, OnViewKey(true, kMsgChar, 25, kModCtrl));
    GetDesignEnv().DesignLoaded = 1;
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_DOUBLE_EQ(2.5, GetDesignEnv().HpglIn.ScaleX);
    EXPECT_DOUBLE_EQ(1.0, GetDesignEnv().HpglIn.ScaleY);
    EXPECT_EQ(TPt<int>(kInch, kInch), L0().GetItem(0)->GetLocation());
    EXPECT_FALSE(IsCommandActive());
    // With a design the key is not taken and no dialog opens.
    EXPECT_EQ(0, OnViewKey(true, kMsgChar, 25, kModCtrl));
    EXPECT_EQ(1, dialogs.shown);
}

// Checks the order of events around the question: the highlight is added and drawn, the question
// is asked, then the highlight is drawn away and removed. No has to leave the items where they
// were.
TEST_F(EditCommandsTest, AWindowsItemsAreHighlightedWhileItsQuestionIsAsked)
{
    struct Case {
        int command;
        const char* question;
    };
    for (const Case& c : {Case{kCmdEditScale, "Confirm: Scale selected items?"},
                          Case{kCmdEditRotate, "Confirm: Rotate selected items?"}}) {
        SCOPED_TRACE(c.question);
        ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 10, 0, 0, 0, false));
        RecordingHighlights shown;
        // Kept so that it can be put back: the recorder is a local of this round, and the global
        // must not point at it once the round ends.
        IHighlights* const programHighlights = &Highlights();
        SetHighlights(&shown);
        HeadlessUiPort().Clear();
        // The rotation asks only while undo is off.
        GetDesignEnv().Undo = 0;
        // Only the rotation has a use for the angle; the scale round ignores it.
        dialogs.degrees = "90";
        CurrentSelectFilter().mode = kSelectWindowXing;
        ASSERT_TRUE(RunCommandOperation(c.command, 0));
        HeadlessUiPort().PushAnswer(IdNo);
        Window(-kInch, -kInch, 2 * kInch, kInch);
        GetDesignEnv().Undo = 1;
        SetHighlights(programHighlights);  // the program's, installed once per process
        if (IsCommandActive())
            EndActiveCommand();
        ASSERT_FALSE(Texts().empty());
        EXPECT_EQ(c.question, Texts().back());
        const size_t asked = Boxes().size();
        // The question is the last box shown, so events before it carry one less than the total.
        // With a single box, the highlight is drawn at 0 and drawn away at 1.
        const std::string before = std::to_string(asked - 1), after = std::to_string(asked);
        EXPECT_EQ((std::vector<std::string>{"add 2 at " + before, "on 7 at " + before, "off 7 at " + after,
                                            "remove 7"}),
                  shown.events);
        // No: nothing moved.
        const std::vector<CDbItem*> live = LiveItemsOf(L0());
        ASSERT_EQ(2u, live.size());
        EXPECT_EQ(TPt<int>(kInch, 0), live[1]->GetLocation());
        // Removed so that the next round again finds exactly two items in its window.
        for (CDbItem* item : live)
            ASSERT_TRUE(L0().DeleteItem(item, false, false, false));
    }
}

TEST_F(EditCommandsTest, SegmentArcsOfAWindowAfterTheDialog)
{
    ASSERT_TRUE(L0().AddArc(TPt<int>(kInch, 0), TPt<int>(0, 0), TPt<int>(-kInch, 0), false, 10, 0, 0, 0, false));
    // The arc is a half circle, so chords of 10 degrees replace it with 180 / 10 = 18 draws.
    GetDesignEnv().SegmentArcs.ChordAngle = 10;
    CurrentSelectFilter().mode = kSelectWindow;
    ASSERT_TRUE(RunCommandOperation(kCmdSegmentArcs, 0));
    EXPECT_EQ(1, dialogs.shown);
    HeadlessUiPort().PushAnswer(IdYes);
    // In plain window mode, the corners are chosen to enclose the whole arc, from (-1, 0) over (0,
    // 1) to (1, 0) inches.
    Window(-2 * kInch, -kInch, 2 * kInch, 2 * kInch);
    EXPECT_EQ(18, Count(ITEM_DRAW));
    EXPECT_EQ("Segment Arc Window", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(EditCommandsTest, TranscodeAndPolarityOfAPick)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // Stored before the command starts, because the dialog is accepted as it opens and nothing in
    // it sets the number.
    TranscodeState().newDcode = 11;
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdEditTranscode, 0));
    EXPECT_EQ("New D-Code...", StatusButtonText());
    Type(0, 0);
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ(11, L0().GetItem(0)->GetDCodeValue());
    EXPECT_EQ("Update Item", GetUndoCaption(GetUndoCount() - 1));
    // Transcode goes on after a pick, so it is ended before Polarity starts. The flash at the
    // origin then serves both commands.
    EndActiveCommand();

    ASSERT_TRUE(RunCommandOperation(kCmdEditPolarity, 0));
    Type(0, 0);
    EXPECT_TRUE(L0().GetItem(0)->IsClear());
    EXPECT_EQ("Polarity Change Item", GetUndoCaption(GetUndoCount() - 1));
}

// Scale D-Code from the menu in window mode: the dialog, then windows one after another; a second
// corner at the first, or too soon after it, is no window.
TEST_F(EditCommandsTest, ScaleDCodeOfWindowsGivesTheirItemsScaledCopies)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch / 10, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(3 * kInch, 0), 11, 0, 0, 0, false));
    GetDesignEnv().DcodeScale = tagDSCALE();
    // The scale is held in units of kInch: 2 * kInch leads to a width of 2000 below, and kInch / 2
    // to 500 in the group test.
    GetDesignEnv().DcodeScale.ScaleX = GetDesignEnv().DcodeScale.ScaleY = 2 * kInch;
    CurrentSelectFilter().mode = kSelectWindowXing;
    ASSERT_TRUE(RunCommandOperation(kCmdEditDcodeScale, 0));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ("Scale D-Code", GetPromptCommand());
    EXPECT_TRUE(IsCommandActive());
    const int frames = GetUndoCount();
    // a corner within the click delay, then one at the first point: still no window
    Type(-kInch, -kInch);
    clock.AdvanceMs(100);
    Type(kInch, kInch);
    clock.AdvanceMs(600);
    Type(-kInch, -kInch);
    EXPECT_EQ(frames, GetUndoCount());
    // No time passes before this point, yet it completes the window. The two refused points
    // neither replaced the first corner nor restarted its delay, so that corner is already 700 ms
    // old.
    Type(kInch, kInch);
    ASSERT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Dcode Scale Window", GetUndoCaption(GetUndoCount() - 1));
    const int d = L0().GetItem(0)->GetDCodeValue();
    EXPECT_NE(10, d);
    // Both flashes had D-code 10 and lie in the window, so they share one scaled copy. The third,
    // at 3 inches, is outside and keeps 11.
    EXPECT_EQ(d, L0().GetItem(1)->GetDCodeValue());
    EXPECT_EQ(2000, m_apertures->GetWidth(d));
    EXPECT_EQ(11, L0().GetItem(2)->GetDCodeValue());
    // the command stays for the next window, which gets a copy of its own
    EXPECT_TRUE(IsCommandActive());
    Window(2 * kInch, -kInch, 4 * kInch, kInch);
    const int e = L0().GetItem(2)->GetDCodeValue();
    EXPECT_NE(11, e);
    // A second window does not reuse the first one's copy, although the scale is the same.
    EXPECT_NE(d, e);
}

TEST_F(EditCommandsTest, ScaleDCodeOfALayerAsksOnlyWhileUndoIsOff)
{
    struct Case {
        int undo;
        int answer;
        bool scaled;
        bool asked;
    };
    // With undo on, the layer is scaled without a question. With it off, the user has to agree: No
    // leaves D-code 10 in place and Yes scales it.
    for (const Case& c : {Case{1, 0, true, false}, Case{0, IdNo, false, true}, Case{0, IdYes, true, true}}) {
        // Folds the row into one number for a failure message: undo on without an answer gives 10,
        // undo off gives the answer's own value.
        SCOPED_TRACE(c.undo * 10 + c.answer);
        L0().Clear(false);
        ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        GetDesignEnv().DcodeScale = tagDSCALE();
        GetDesignEnv().DcodeScale.ScaleX = GetDesignEnv().DcodeScale.ScaleY = 3 * kInch;
        GetDesignEnv().Undo = c.undo;
        CurrentSelectFilter().mode = kSelectLayer;
        CurrentSelectFilter().SetLayers({0});
        HeadlessUiPort().Clear();
        // An answer of 0 marks the row that expects no question, so none is queued for it.
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        RunDCodeScale(0);
        GetDesignEnv().Undo = 1;
        EXPECT_EQ(c.scaled, L0().GetItem(0)->GetDCodeValue() != 10);
        EXPECT_EQ(c.asked, !Texts().empty() && Texts().back() == "Confirm:: Scale selected items?");
        // the layer is done: the windows follow
        EXPECT_EQ(kSelectWindowXing, CurrentSelectFilter().mode & (kSelectLayer | kSelectWindowXing));
        EXPECT_TRUE(IsCommandActive());
        EndActiveCommand();
    }
}

// The select group is scaled at once, then the command goes on by windows; a macro's GO in
// layer mode scales the layer and ends.
TEST_F(EditCommandsTest, ScaleDCodeOfTheGroupHandsOverToWindowsAndAMacroEnds)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddFlash(TPt<int>(kInch, 0), 20, 0, 0, 0, false));
    // Only the first flash joins the select group; the second keeps D-code 20 until the macro
    // scales the whole layer.
    L0().SetItemFlag(L0().GetItem(0), true, SLOT_SELECTED, true);
    GetDesignEnv().DcodeScale = tagDSCALE();
    GetDesignEnv().DcodeScale.ScaleX = GetDesignEnv().DcodeScale.ScaleY = kInch / 2;
    CurrentSelectFilter().mode = kSelectGroup;
    RunDCodeScale(0);
    EXPECT_EQ("Dcode Scale Group", GetUndoCaption(GetUndoCount() - 1));
    EXPECT_EQ(500, m_apertures->GetWidth(L0().GetItem(0)->GetDCodeValue()));
    EXPECT_EQ(20, L0().GetItem(1)->GetDCodeValue());
    EXPECT_EQ(kSelectWindowXing, CurrentSelectFilter().mode & (kSelectGroup | kSelectWindowXing));
    EXPECT_TRUE(IsCommandActive());
    EndActiveCommand();

    CurrentSelectFilter().mode = kSelectLayer;
    CurrentSelectFilter().SetLayers({0});
    GetDesignEnv().MacroRunning = 1;
    const int shown = dialogs.shown;
    // A layer needs no corners, so the point string is empty. Unlike the menu's run, the macro's
    // does not go on by windows but ends once the layer is done.
    RunInteractiveFromMacro(kCmdEditDcodeScale, "", false);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(shown, dialogs.shown);
    EXPECT_FALSE(IsCommandActive());
    // The scale of kInch / 2 is still stored from the group's run, and the macro applies it
    // without showing the dialog.
    EXPECT_EQ(500, m_apertures->GetWidth(L0().GetItem(1)->GetDCodeValue()));
}

TEST_F(EditCommandsTest, AddArrayCountsWhileMovingAndPlacesNineFlashes)
{
    // With a spacing of 500, a move from 0 to 1000 spans two steps, which means three places each
    // way: 3 X 3, nine flashes.
    GetDesignEnv().ArraySpacing[0] = GetDesignEnv().ArraySpacing[1] = 500;
    GetDesignEnv().CurrentDcode = 10;
    GetDesignEnv().ActiveLayer = 0;
    ASSERT_TRUE(RunCommandOperation(kCmdAddArray, 0));
    EXPECT_EQ("Add Array", GetPromptCommand());
    Type(0, 0);
    GetDesignEnv().AbsCoords.x = 1000;
    GetDesignEnv().AbsCoords.y = 1000;
    // The event carries no position of its own; the handler takes the cursor from AbsCoords, set
    // just above.
    CurrentViewInputHandler()(tagVIEWEVENT{1109, 0, 0, 0, 0, 1});
    EXPECT_EQ("3 X 3 (9)", GetPrompt());
    // Without this pause, the second corner would come in the same instant as the first, because
    // the clock does not run by itself.
    clock.AdvanceMs(600);
    Type(1000, 1000);
    EXPECT_EQ(9, Count(ITEM_FLASH));
    EXPECT_EQ("Add Array", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(EditCommandsTest, ChangeOriginTwiceMovesByTheSumInTwoFrames)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(5000, 5000), 10, 0, 0, 0, false));
    ASSERT_TRUE(RunCommandOperation(kCmdEditOrigin, 0));
    const int frames = GetUndoCount();
    Type(1000, 2000);
    Type(300, 400);
    // Each point is measured from the origin in force when it is typed, so the moves add up: 5000
    // - 1000 - 300 = 3700 and 5000 - 2000 - 400 = 2600.
    EXPECT_EQ(TPt<int>(3700, 2600), L0().GetItem(0)->GetLocation());
    EXPECT_EQ(frames + 2, GetUndoCount());
    EXPECT_EQ("enter new origin...", GetPrompt());
}

TEST_F(EditCommandsTest, DeleteSegmentRefusesAFilledPolygon)
{
    AddOutline({{0, 0}, {kInch, 0}, {kInch, kInch}, {0, kInch}}, true, true);
    // With the confirmation off, the refusal is the box that the test finds last.
    ErasePrompts().prompts = false;
    ASSERT_TRUE(RunCommandOperation(kCmdEditSegmentDelete, 0));
    EXPECT_EQ("Delete Segment", GetPromptCommand());
    Type(kInch / 2, 0);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(std::string("Warning: ") + kSegmentOfPolygon, Texts().back());
    EXPECT_EQ(1, Count(ITEM_POLY));
}

TEST_F(EditCommandsTest, DeleteVertexAsksBeforeTheDimensionsGo)
{
    CountingDimensions dims;
    SetDimensions(&dims);
    CDbItem* poly = AddOutline({{0, 0}, {kInch, 0}, {kInch, kInch}, {0, kInch}}, true, true);
    // Marks the polygon as an item that dimensions are attached to, so that its change concerns
    // the dimension model.
    poly->SetFlags(poly->GetFlags() | IF_DIMENSION_ANCHOR);
    ErasePrompts().prompts = true;
    ASSERT_TRUE(RunCommandOperation(kCmdEditVertexDelete, 0));
    HeadlessUiPort().PushAnswer(IdNo);
    // Ten units off the corner at (0, 0), close enough to pick that vertex.
    Type(10, 10);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ("Confirm: Delete selected vertex?", Texts().back());
    EXPECT_EQ(0, dims.deleted);
    // Four corners and the closing one that repeats the first. After Yes, one corner fewer leaves
    // 4, and the outline has been closed again on its new first corner.
    EXPECT_EQ(5, static_cast<CDbPoly*>(L0().GetItem(0))->GetOutline()->GetCount());
    HeadlessUiPort().PushAnswer(IdYes);
    Type(10, 10);
    EXPECT_EQ(1, dims.deleted);
    // The first corner went; the outline stays closed and filled.
    const CPolygon& out = *static_cast<CDbPoly*>(L0().GetItem(0))->GetOutline();
    EXPECT_EQ(4, out.GetCount());
    EXPECT_TRUE(out.IsClosed());
    EXPECT_EQ("Delete Vertex", GetUndoCaption(GetUndoCount() - 1));
}

TEST_F(EditCommandsTest, EditItemFromThePopUpMenuFillsAndAppliesTheEditor)
{
    ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // The item is passed in directly, so the editor is filled without a pick in the view.
    EditItemOf(*L0().GetItem(0));
    EXPECT_TRUE(dialogs.opened);
    EXPECT_EQ("Edit Item", GetPromptCommand());
    CItemEditor& ed = ItemEditor();
    ASSERT_TRUE(ed.HasItem());
    // The editor shows the item's slot counted from 0 but the layer counted from 1, so layer index
    // 0 reads as 1.
    EXPECT_EQ("0", ed.seqNo);
    EXPECT_EQ("1", ed.layerText);
    // Changes only the editor's text. The item follows when the editor is applied, and the
    // editor's own undo puts D-code 10 back.
    ed.numberText = "11";
    EditItemApply();
    EXPECT_EQ(11, L0().GetItem(0)->GetDCodeValue());
    EXPECT_EQ("Edit Item Update", GetUndoCaption(GetUndoCount() - 1));
    EditItemUndo();
    EXPECT_EQ(10, L0().GetItem(0)->GetDCodeValue());
    EditItemClose();
    EXPECT_FALSE(dialogs.opened);
    EXPECT_FALSE(IsCommandActive());
}

// The macro's points are inches from the design's origin; every command takes the stored settings
// and asks nothing it would not ask a user while a macro runs.
TEST_F(EditCommandsTest, EachCommandRunsFromAMacroWithItsPoints)
{
    struct Case {
        const char* name;
        int command;
        std::uint32_t mode;
        const char* points;
        // Runs after the layer has been emptied and given one flash at the origin, and before the
        // macro starts; check runs when the macro is over. Both get the fixture so that they can
        // reach the layer and the apertures.
        std::function<void(EditCommandsTest&)> prepare;
        std::function<void(EditCommandsTest&)> check;
    };
    const std::vector<Case> cases = {
        {"transcode a window", kCmdEditTranscode, kSelectWindow, "-0.5, -0.5, 0.5, 0.5",
         [](EditCommandsTest&) { TranscodeState().newDcode = 11; },
         [](EditCommandsTest& t) {
             EXPECT_EQ(11, t.L0().GetItem(0)->GetDCodeValue());
             // The macro's run has left the prompt switched off, which is why it gets by without a
             // question.
             EXPECT_TRUE(TranscodeState().noPrompt);
         }},
        {"scale d-codes of a window", kCmdEditDcodeScale, kSelectWindow, "-0.5, -0.5, 0.5, 0.5",
         [](EditCommandsTest&) {
             GetDesignEnv().DcodeScale = tagDSCALE();
             GetDesignEnv().DcodeScale.ScaleX = GetDesignEnv().DcodeScale.ScaleY = 2 * kInch;
         },
         [](EditCommandsTest& t) {
             const int d = t.L0().GetItem(0)->GetDCodeValue();
             EXPECT_NE(10, d);
             EXPECT_EQ(2000, t.Apertures().GetWidth(d));
         }},
        {"polarity of a window", kCmdEditPolarity, kSelectWindow, "-0.5, -0.5, 0.5, 0.5",
         [](EditCommandsTest&) { TranscodeState().polarity = 128; },
         [](EditCommandsTest& t) { EXPECT_TRUE(t.L0().GetItem(0)->IsClear()); }},
        {"origin", kCmdEditOrigin, kSelectItem, "1, 0", [](EditCommandsTest&) {},
         [](EditCommandsTest& t) { EXPECT_EQ(TPt<int>(-kInch, 0), t.L0().GetItem(0)->GetLocation()); }},
        {"array", kCmdAddArray, kSelectItem, "0, 0, 0.1, 0.1",
         [](EditCommandsTest&) {
             // A spacing of 0.05 inch over a move of 0.1 inch gives three places each way, so nine
             // flashes join the one already at the origin.
             GetDesignEnv().ArraySpacing[0] = GetDesignEnv().ArraySpacing[1] = kInch / 20;
             GetDesignEnv().CurrentDcode = 10;
             GetDesignEnv().ActiveLayer = 0;
         },
         [](EditCommandsTest& t) { EXPECT_EQ(1 + 9, t.Count(ITEM_FLASH)); }},
        {"segment arcs of a window", kCmdSegmentArcs, kSelectWindow, "-2, -2, 2, 2",
         [](EditCommandsTest& t) {
             // Half a circle in chords of 45 degrees makes 180 / 45 = 4 draws. The flash at the
             // origin is inside the window too but is not an arc.
             GetDesignEnv().SegmentArcs.ChordAngle = 45;
             ASSERT_TRUE(
                 t.L0().AddArc(TPt<int>(kInch, 0), TPt<int>(0, 0), TPt<int>(-kInch, 0), false, 10, 0, 0, 0, false));
         },
         [](EditCommandsTest& t) { EXPECT_EQ(4, t.Count(ITEM_DRAW)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->GetLayer(0)->Clear(false);
        ASSERT_TRUE(L0().AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        CurrentSelectFilter().mode = c.mode;
        c.prepare(*this);
        // The count runs on through all the rows, so each one is compared with its own starting
        // value to show that no dialog opened.
        const int shown = dialogs.shown;
        GetDesignEnv().MacroRunning = 1;
        RunInteractiveFromMacro(c.command, c.points, false);
        GetDesignEnv().MacroRunning = 0;
        EXPECT_EQ(shown, dialogs.shown);
        EXPECT_FALSE(IsCommandActive());
        c.check(*this);
    }
}

}  // namespace

namespace {

// What the question of Delete Vertex or Delete Segment showed: each highlighted item as it was
// when it was drawn, and whether it was drawn away again.
struct EdgeHighlights final : CNullHighlights {
    // Everything is copied while the highlight is drawn, because the preview items and the
    // aperture made for them may be gone by the time the test looks.
    struct Shown {
        int type;
        TLine<int> segment;
        int dcode;
        CLayer* layer;
        int width;
    };
    static void Proc(void*, int, int, int) {}
    int AddHighlightProc(HighlightProc proc, void* data, int*) override
    {
        if (!proc)
            return -1;
        m_data = static_cast<std::vector<CDbItem*>*>(data);
        return 3;
    }
    bool IsHighlightProcData(int slot, const void* data) override { return slot == 3 && data == m_data; }
    void CallHighlightProc(int, int colour, int, int) override
    {
        // A draw in another colour only counts as drawn away and leaves the copied items for the
        // test to examine.
        if (colour != kHighlightOwnColour) {
            ++drawnAway;
            return;
        }
        // Starts afresh with each draw, so a test that runs two commands sees just the items of
        // the latest one.
        shown.clear();
        for (CDbItem* item : *m_data) {
            CLayer* layer = item->GetLayer();
            // The width is read through the item's own layer and its D-code. Without a layer, an
            // aperture list or an aperture, -1 is stored.
            const CAperture* ap = layer && layer->GetApertureList()
                ? layer->GetApertureList()->GetAt(item->GetDCodeValue())
                : nullptr;
            shown.push_back({item->GetType(), item->GetSegment(), item->GetDCodeValue(), layer,
                             ap ? ap->GetWidth() : -1});
        }
        // Taken during the draw: 0 proves that the edges were visible before the question came up.
        questionsSoFar = HeadlessUiPort().Messages().size();
    }
    void RemoveHighlightProc(int) override { m_data = nullptr; }
    HighlightProc StandardProc(HighlightKind kind) override
    {
        return kind == HighlightKind::ItemPtrList ? Proc : nullptr;
    }
    std::vector<Shown> shown;
    int drawnAway = 0;
    size_t questionsSoFar = 0;

private:
    std::vector<CDbItem*>* m_data = nullptr;
};

}  // namespace

TEST_F(EditCommandsTest, DeleteVertexAndSegmentShowTheEdgesWhileTheyAsk)
{
    const int k = kInch;
    struct Case {
        const char* name;
        int command;
        bool filled;  // else an open polyline
        TPt<int> pick;
        std::vector<TLine<int>> edges;
    };
    // The edges keep the direction of the outline. The closing edge therefore runs from the last
    // corner (0, k) back to (0, 0), and the comparison depends on that order.
    const TLine<int> bottom(TPt<int>(0, 0), TPt<int>(k, 0)), right(TPt<int>(k, 0), TPt<int>(k, k)),
        left(TPt<int>(0, k), TPt<int>(0, 0));
    // A corner inside an outline has two edges and an open end has one; deleting a segment shows
    // just that segment. Picks near a corner are 10 units off it, while the segment is picked at
    // its middle.
    for (const Case& c : {
             Case{"a filled polygon's corner: both edges, D-code 0", kCmdEditVertexDelete, true, {k - 10, 10}, {bottom, right}},
             Case{"the first corner: the closing edge and the first", kCmdEditVertexDelete, true, {10, 10}, {left, bottom}},
             Case{"a polyline's open end: its one edge", kCmdEditVertexDelete, false, {10, 0}, {bottom}},
             Case{"a polyline's segment", kCmdEditSegmentDelete, false, {k, k / 2}, {right}},
         }) {
        SCOPED_TRACE(c.name);
        for (CDbItem* old : LiveItemsOf(L0()))
            ASSERT_TRUE(L0().DeleteItem(old, false, false, false));
        if (c.filled)
            AddOutline({{0, 0}, {k, 0}, {k, k}, {0, k}}, true, true);
        else
            static_cast<CDbPoly*>(AddOutline({{0, 0}, {k, 0}, {k, k}}, false, false))->SetRaster(false);
        ASSERT_EQ(1u, LiveItemsOf(L0()).size());
        // Taken before the command so that the outline can be compared after No has been answered.
        const int corners = static_cast<CDbPoly*>(LiveItemsOf(L0()).front())->GetOutline()->GetCount();
        EdgeHighlights highlights;
        IHighlights* const programHighlights = &Highlights();
        SetHighlights(&highlights);
        HeadlessUiPort().Clear();
        ErasePrompts().prompts = true;
        ASSERT_TRUE(RunCommandOperation(c.command, 0));
        HeadlessUiPort().PushAnswer(IdNo);
        Type(c.pick.x, c.pick.y);
        EndActiveCommand();
        SetHighlights(programHighlights);  // the program's, installed once per process
        // Shown before the question, drawn away after it; No changes nothing.
        EXPECT_EQ(0u, highlights.questionsSoFar);
        ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
        EXPECT_EQ(1, highlights.drawnAway);
        ASSERT_EQ(c.edges.size(), highlights.shown.size());
        for (size_t i = 0; i < c.edges.size(); ++i) {
            EXPECT_EQ(ITEM_DRAW, highlights.shown[i].type);
            EXPECT_EQ(c.edges[i], highlights.shown[i].segment) << i;
            // A filled polygon's edges are shown with D-code 0, a polyline's with its own D-code
            // 10, although AddOutline gives both items D-code 10.
            EXPECT_EQ(c.filled ? 0 : 10, highlights.shown[i].dcode);
            EXPECT_EQ(&L0(), highlights.shown[i].layer);
        }
        ASSERT_EQ(1u, LiveItemsOf(L0()).size());
        EXPECT_EQ(corners, static_cast<CDbPoly*>(LiveItemsOf(L0()).front())->GetOutline()->GetCount());
    }
}

TEST_F(EditCommandsTest, DeleteVertexShowsAMillPathsSegmentAsWideAsItsTool)
{
    CLayer* nc = m_table->GetLayer(1);
    CNCToolTable* tools = m_table->NewNCToolTable("Mill", 0);
    ASSERT_NE(tools, nullptr);
    // Tool 1 is 5000 wide, and the mill path below is cut with it. The highlight has to show that
    // width, since the path has no D-code to take one from.
    tools->AddSimpleTool(1, 0, 5000, 0, 0);
    nc->SetNCToolTable(tools);
    CDbMillPath path(TPt<int>(0, kInch), TPt<int>(kInch, kInch), 1);
    ASSERT_TRUE(nc->AddItem(&path, 0x2, false, false));
    EdgeHighlights highlights;
    IHighlights* const programHighlights = &Highlights();
    SetHighlights(&highlights);
    ErasePrompts().prompts = true;
    for (int command : {kCmdEditVertexDelete, kCmdEditSegmentDelete}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(RunCommandOperation(command, 0));
        HeadlessUiPort().PushAnswer(IdNo);
        // Ten units short of the path's end. For the vertex command this picks the end point, for
        // the segment command the segment itself; the path has only one, so both show the same
        // draw.
        Type(kInch - 10, kInch);
        EndActiveCommand();
        ASSERT_EQ(1u, highlights.shown.size());
        EXPECT_EQ(ITEM_DRAW, highlights.shown[0].type);
        EXPECT_EQ(TLine<int>(TPt<int>(0, kInch), TPt<int>(kInch, kInch)), highlights.shown[0].segment);
        EXPECT_EQ(5000, highlights.shown[0].width);
        // The hidden aperture went with the preview.
        EXPECT_EQ(nullptr, m_apertures->GetAt(highlights.shown[0].dcode));
        // No was answered, so the path outlives both rounds, and the second command can pick it
        // again.
        EXPECT_EQ(1, nc->CountItems(false, ITEM_MILL_PATH));
    }
    SetHighlights(programHighlights);  // the program's, installed once per process
}

TEST_F(EditCommandsTest, DeleteVertexOfTwoDrawsHighlightsBoth)
{
    ASSERT_TRUE(L0().AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(L0().AddDraw(TPt<int>(kInch, 0), TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
    EdgeHighlights highlights;
    IHighlights* const programHighlights = &Highlights();
    SetHighlights(&highlights);
    ErasePrompts().prompts = true;
    ASSERT_TRUE(RunCommandOperation(kCmdEditVertexDelete, 0));
    HeadlessUiPort().PushAnswer(IdNo);
    // The two draws meet at (kInch, 0), so the picked vertex belongs to both, and both are shown
    // in the order they were added.
    Type(kInch - 10, 0);
    EndActiveCommand();
    SetHighlights(programHighlights);  // the program's, installed once per process
    ASSERT_EQ(2u, highlights.shown.size());
    EXPECT_EQ(TLine<int>(TPt<int>(0, 0), TPt<int>(kInch, 0)), highlights.shown[0].segment);
    EXPECT_EQ(TLine<int>(TPt<int>(kInch, 0), TPt<int>(kInch, kInch)), highlights.shown[1].segment);
    EXPECT_EQ(2, Count(ITEM_DRAW));
}

TEST_F(EditCommandsTest, SegmentArcsOfAPickHighlightsOnlyTheMarkedSegmentsUntilItEnds)
{
    ASSERT_TRUE(L0().AddArc(TPt<int>(kInch, 0), TPt<int>(0, 0), TPt<int>(-kInch, 0), false, 10, 0, 0, 0, false));
    GetDesignEnv().SegmentArcs.ChordAngle = 10;
    CurrentSelectFilter().mode = kSelectItem;
    ASSERT_TRUE(RunCommandOperation(kCmdSegmentArcs, 0));
    // Switched on as soon as the command starts, before anything is picked, and it has to be off
    // again once the command ends, or later highlights in the view would be limited too.
    EXPECT_TRUE(ViewSession().layerDraw.flaggedSegmentsOnly);
    HeadlessUiPort().PushAnswer(IdYes);
    // The top of the half circle, on the arc itself; its chords of 10 degrees again make 18 draws.
    Type(0, kInch);
    EXPECT_EQ(18, Count(ITEM_DRAW));
    // The pick's step restarts the command: still switched.
    EXPECT_TRUE(ViewSession().layerDraw.flaggedSegmentsOnly);
    EndActiveCommand();
    EXPECT_FALSE(ViewSession().layerDraw.flaggedSegmentsOnly);
}
