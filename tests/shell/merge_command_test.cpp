// File > Merge Design and Edit > Paste under the program's own wiring: the file asked for, the
// refusal of designs before 16.9, the interactive command that merges at each point given, one
// undo step per merge, the anchor button, and clipboard text that is or is not a design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "commands/add/PointEntry.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/MergeCommand.h"
#include "commands/edit/RubberBands.h"
#include "commands/edit/Undo.h"
#include "io/native/DesignMerge.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewWindow.h"

namespace {

// Flashes at (0, 0) and (side, side) inches.
std::string MergeGerber(double side)
{
    const long long s = static_cast<long long>(side * 10000);
    return "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX" + std::to_string(s) + "Y" +
        std::to_string(s) + "D03*\nM02*\n";
}

class ClipboardWindow : public IWindowSide {
public:
    void CloseSplash() override {}
    bool DrawingWindowExists() const override { return false; }
    void EraseCrossHair() override {}
    void EraseRubberBands() override {}
    void StopBusyLight() override {}
    void RestoreBusy() override {}
    int DesktopWidth() const override { return 0; }
    std::string ClipboardText() override { return text; }
    bool SetClipboardText(const std::string& t) override
    {
        text = t;
        return true;
    }
    void ShowLogAlert(LOGENTRYTYPE) override {}
    std::string text;
};

class MergeCommandTest : public shelltest::ProgramTest {
protected:
    MergeCommandTest() : shelltest::ProgramTest("merge-command") {}
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowSide(nullptr);
        ProgramTest::TearDown();
    }
    static bool Shown(const std::string& text)
    {
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }
    static bool Logged(const std::string& text, LOGENTRYTYPE type)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.type == type && e.text == text)
                return true;
        return false;
    }
    static CLayerTable& Design() { return *GetLayerTable(); }
    static std::vector<TPt<int>> Flashes(int layer)
    {
        std::vector<TPt<int>> out;
        CLayer* l = Design().GetLayer(layer);
        for (int64_t i = 0; l && i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item->GetLocation());
        return out;
    }
    static int TypePoint(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        return CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }

    // A saved design of one MergeGerber layer, then a new design of another MergeGerber file.
    std::string TwoDesigns()
    {
        EXPECT_EQ(OpenDocument(File("a.gbr", MergeGerber(1)), Design()), DocumentOpen::Opened);
        const std::string saved = m_folder / "a.prdx";
        EXPECT_EQ(SaveDesignAs(Design(), saved), DocumentSave::Saved);
        EXPECT_TRUE(NewDocument(Design()));
        EXPECT_EQ(OpenDocument(File("b.gbr", MergeGerber(2)), Design()), DocumentOpen::AddedLayer);
        EXPECT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
        return saved;
    }
};

}  // namespace

TEST_F(MergeCommandTest, EachPointMergesTheDesignOnceAsOneUndoStep)
{
    const std::string saved = TwoDesigns();
    ASSERT_EQ(Flashes(0), (std::vector<TPt<int>>{{0, 0}, {5080000, 5080000}}));
    const int undoBefore = GetUndoCount();

    HeadlessUiPort().PushFileAnswer(saved);
    MergeDesignCommand(Design());
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Merge Design");
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(StatusButtonText(), "Anchor At Center");
    EXPECT_EQ(RubberBandCount(), 1);

    TypePoint(100000, 200000);
    EXPECT_EQ(Flashes(0), (std::vector<TPt<int>>{{0, 0}, {5080000, 5080000}, {100000, 200000}, {2640000, 2740000}}));
    EXPECT_TRUE(IsCommandActive()) << "the command waits for the next point";
    ASSERT_EQ(GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Merge Design");

    TypePoint(0, -100000);
    EXPECT_EQ(Flashes(0).size(), 6u);
    EXPECT_EQ(GetUndoCount(), undoBefore + 2);

    // One undo takes back one whole merge.
    UndoLast(false);
    EXPECT_EQ(Flashes(0), (std::vector<TPt<int>>{{0, 0}, {5080000, 5080000}, {100000, 200000}, {2640000, 2740000}}));

    // The anchor button: the incoming centre is the point from now on, and the choice is kept.
    PressStatusButton();
    EXPECT_EQ(StatusButtonText(), "Anchor At Origin");
    EXPECT_TRUE(MergeAnchorCenter());

    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(RubberBandCount(), 0);
    EXPECT_EQ(StatusButtonText(), "");
    EXPECT_EQ(AppSettings().GetInt("General", "Design Merge Anchor Center", 0), 1);
}

TEST_F(MergeCommandTest, DesignsBeforeSixteenNineAreRefused)
{
    TwoDesigns();
    const std::vector<std::pair<std::string, const char*>> files = {
        {"$Header\n$Program\tPradelix\n\tVersion\t16.8\n$End\n$EndHeader\n", "16.8"},
        {"$Header\n$Program\tPradelix\n\tVersion\t15.2\n$End\n$EndHeader\n", "15.2"},
        // The earliest form counts as version 8.
        {"{Program Gerbtool\n  {Version 2.0}\n}\n", "8.0"},
    };
    for (const auto& [text, version] : files) {
        SCOPED_TRACE(version);
        HeadlessUiPort().Clear();
        const std::string old = File("old.prdx", text);
        HeadlessUiPort().PushFileAnswer(old);
        MergeDesignCommand(Design());
        EXPECT_TRUE(Shown("\"" + old + "\" is a database version " + version +
                          " design file.\nOpen this design and re-save before attempting to merge."));
        EXPECT_TRUE(Logged("Can't merge older version " + std::string(version) + " design file: \"" + old + "\"",
                           LOG_WARNING));
        EXPECT_FALSE(IsCommandActive());
    }
}

TEST_F(MergeCommandTest, AFileThatCannotBeOpenedStartsNoCommand)
{
    TwoDesigns();
    const std::string missing = m_folder / "gone.prdx";
    HeadlessUiPort().PushFileAnswer(missing);
    MergeDesignCommand(Design());
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(Logged("Can't open \"" + missing + "\".", LOG_ERROR));
    EXPECT_TRUE(Logged("Merge Design failed.", LOG_WARNING));

    // Cancelling the file dialog does nothing at all.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    MergeDesignCommand(Design());
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(MergeCommandTest, ClipboardTextIsPastedOnlyWhenItIsADesign)
{
    const std::string saved = TwoDesigns();
    ClipboardWindow window;
    SetWindowSide(&window);
    window.text = "some words";
    PasteDesignFromClipboard();
    EXPECT_FALSE(IsCommandActive());

    std::ifstream in(saved, std::ios::binary);
    std::string design((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    window.text = design;
    PasteDesignFromClipboard();
    ASSERT_TRUE(IsCommandActive());
    TypePoint(0, 0);
    EXPECT_EQ(Flashes(0).size(), 4u);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Paste Design");
}

TEST_F(MergeCommandTest, TheIncomingExtentsFollowTheCursorAsAnXorRectangle)
{
    const std::string saved = TwoDesigns();
    HeadlessUiPort().PushFileAnswer(saved);
    MergeDesignCommand(Design());
    ASSERT_TRUE(IsCommandActive());
    CRecordingDrawPort port(400, 300, 0);
    // The rectangle is drawn with its anchor (the incoming origin) under the cursor.
    DrawRubberBands(&port, 100, 150, kRubberFollow);
    ASSERT_EQ(port.Calls().size(), 1u);
    const DrawCall first = port.Calls()[0];
    EXPECT_EQ(first.kind, DrawCallKind::Polyline);
    ASSERT_EQ(first.points.size(), 5u);
    EXPECT_EQ(first.points.front(), first.points.back());
    EXPECT_EQ(first.state.rop, RopXorPen);
    // The incoming origin lies at the extents' lower left corner, a flash's half size (0.005 in,
    // a pixel a unit without a view) away on each axis: the extents of what is read hold the
    // apertures.
    int nearest = 1 << 30;
    for (const CPoint& p : first.points)
        nearest = std::min(nearest, std::abs(p.x - 100) + std::abs(p.y - 150));
    EXPECT_LE(nearest, 2 * 12700 + 2) << "the anchor lies under the cursor";
    // The same pixel draws nothing; another erases the old rectangle and draws the new one.
    DrawRubberBands(&port, 100, 150, kRubberFollow);
    EXPECT_EQ(port.Calls().size(), 1u);
    DrawRubberBands(&port, 110, 150, kRubberFollow);
    ASSERT_EQ(port.Calls().size(), 3u);
    EXPECT_EQ(port.Calls()[1].points, first.points);
    EXPECT_EQ(port.Calls()[2].points[0].x, first.points[0].x + 10);
}

TEST_F(MergeCommandTest, AClickMergesOnlyAfterAPress)
{
    const std::string saved = TwoDesigns();
    HeadlessUiPort().PushFileAnswer(saved);
    MergeDesignCommand(Design());
    ASSERT_TRUE(IsCommandActive());
    // Typed coordinates reach the command as they reach every other.
    EXPECT_TRUE(IsPointEntryEnabled());
    const auto handler = CurrentViewInputHandler();
    // A release without its press (the click that chose the menu item) merges nothing.
    handler(tagVIEWEVENT{kMsgLButtonUp, 0, 0, 40, 40, 1});
    EXPECT_EQ(Flashes(0).size(), 2u);
    handler(tagVIEWEVENT{kMsgLButtonDown, 0, 0, 40, 40, 1});
    handler(tagVIEWEVENT{kMsgLButtonUp, 0, 0, 40, 40, 1});
    const auto flashes = Flashes(0);
    ASSERT_EQ(flashes.size(), 4u);
    // The incoming origin lands on the point under the cursor.
    const TPt<int> at = PixelToWorld(40, 40, true);
    EXPECT_EQ(flashes[2], at);
    EXPECT_EQ(GetDesignEnv().AbsCoords.x, at.x) << "the point is the reference of relative entry";
    EXPECT_EQ(GetDesignEnv().AbsCoords.y, at.y);
}

TEST_F(MergeCommandTest, AMergeThatFailsEndsTheCommand)
{
    const std::string saved = TwoDesigns();
    HeadlessUiPort().PushFileAnswer(saved);
    MergeDesignCommand(Design());
    ASSERT_TRUE(IsCommandActive());
    std::remove(saved.c_str());
    TypePoint(0, 0);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(Logged("Can't open " + saved, LOG_ERROR));
    EXPECT_TRUE(Logged("Merge Design failed.", LOG_WARNING));
    EXPECT_EQ(Flashes(0).size(), 2u);
    EXPECT_EQ(RubberBandCount(), 0);
}
