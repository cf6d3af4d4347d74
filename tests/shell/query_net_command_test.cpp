// Query > Net, Query > User Data and Query > Extents through the dispatcher: their dialogs open
// with the command and close with it, a click picks a net, Esc first clears and then ends, and the
// dialogs' buttons reach the searches.
#include "ShellFixture.h"

#include "appsvc/AbortCheck.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/WindowPlacement.h"
#include "commands/edit/SelectionPick.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/Highlights.h"
#include "shell/Dispatcher.h"
#include "shell/QueryNetCommand.h"
#include "shell/WindowDialogs.h"
#include "view/NetQuery.h"
#include "view/QueryDialogs.h"
#include "view/ViewWindow.h"

namespace {

using shelltest::ShellTest;

// Runs the net, user data and extents queries against a recorder that takes the place of the
// window side. A dispatched command creates its dialog model and hands it to the recorder; events
// and model calls then drive the search, and the tests read the model, the highlight rings and the
// message boxes. Ending a command calls back into the recorder, so it must stay installed until
// then. Lengths use 2540000 units to the inch, which makes this constant 0.1 inch.
constexpr int kTenthInch = 254000;

// The window side: what was opened and closed, and the row a choice takes.
struct RecordingWindows final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    void OpenQueryNet(CQueryNetDialog& d) override
    {
        // The model is only borrowed: the pointer is good from this call until CloseQueryNet,
        // which resets it.
        net = &d;
        ++opened;
    }
    void CloseQueryNet() override
    {
        // Needs an earlier OpenQueryNet, as net is used unchecked. The position goes into the
        // model while it still exists, and 40, 50 is what the position test later finds in the
        // settings.
        net->SavePosition(40, 50);
        net = nullptr;
        ++closed;
    }
    void OpenQueryUserData(CQueryUserDataDialog& d) override { userData = &d; }
    void CloseQueryUserData() override { userData = nullptr; }
    // Only the row count is kept, so nothing refers to the model after the call.
    void ShowQueryExtents(CQueryExtentsDialog& d) override { extentsRows = d.Rows().size(); }
    bool ShowSelectionPick(CSelectionPickModel& d) override
    {
        // Counted before the Cancel check, so a test can read how many rows were offered even when
        // a negative pickRow refuses them all.
        pickRows = d.Rows().size();
        if (pickRow < 0)
            return false;
        d.Select(pickRow);
        return true;
    }
    CQueryNetDialog* net = nullptr;
    CQueryUserDataDialog* userData = nullptr;
    int opened = 0, closed = 0;
    size_t extentsRows = 0, pickRows = 0;
    int pickRow = 0;
};

class QueryNetCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Aperture 40 becomes a round 0.1 inch, so a flash at the origin reaches from -127000 to
        // 127000 on both axes.
        m_apertures->SetShape(40, ApShapeRound, kTenthInch, kTenthInch, 0, 0);
        Top()->Visibility = 1;
        m_table->GetLayer(1)->Visibility = 1;
        m_gnd = StringId("GND");
        m_vcc = StringId("VCC");
        CurrentSelectFilter().Reset();
        CurrentSelectFilter().SetLayers({0, -1});
        // The view shows the whole board: nothing zooms.
        SetViewWindowRect(TRct<int>(-kTenthInch, -kTenthInch, kTenthInch, kTenthInch));
        SetWindowDialogs(&m_windows);
    }
    void TearDown() override
    {
        // The command ends while the recorder is still installed, because closing its dialog calls
        // the recorder. The global pointer is then cleared, since m_windows goes away with the
        // fixture.
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    CLayer* Top() const { return m_table->GetLayer(0); }
    static int Send(int message, int key = 0)
    {
        return CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1});
    }
    static void Typed(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        Send(kMsgTypedPoint);
    }
    RecordingWindows m_windows;
    uint64_t m_gnd = 0, m_vcc = 0;
};

}  // namespace

TEST(QueryDialogSettings, PositionsRectanglesAndWidthsReadBoundedOrNotAtAll)
{
    EXPECT_EQ(ParseQueryDialogPosition("120 80"), std::make_pair(120, 80));
    EXPECT_EQ(ParseQueryDialogPosition("-5,7"), std::make_pair(-5, 7));
    // Exactly two whole numbers are wanted: one or three fail, as do trailing letters (\"1 2x\")
    // and a value beyond a 32-bit int.
    for (const char* bad : {"", "12", "1 2 3", "x y", "1 99999999999", "1 2x"})
        EXPECT_FALSE(ParseQueryDialogPosition(bad)) << bad;

    EXPECT_EQ(ParseDialogRect("10 20 300 200"), (std::array<int, 4>{10, 20, 300, 200}));
    // Two numbers move the window and keep its size (0 width and height).
    EXPECT_EQ(ParseDialogRect("10 20"), (std::array<int, 4>{10, 20, 0, 0}));
    // The third number is a width and may not be negative. One number or five do not read either.
    for (const char* bad : {"10", "1 2 -3 4", "1 2 3 4 5", "a b c d"})
        EXPECT_FALSE(ParseDialogRect(bad)) << bad;
    EXPECT_EQ(FormatDialogRect({1, -2, 3, 4}), "1 -2 3 4");

    // The second argument is the most columns allowed: three widths pass with 5, six do not. The
    // trailing blank must be accepted because the formatter below writes one.
    EXPECT_EQ(ParseColumnWidths("80 60,60 ", 5), (std::vector<int>{80, 60, 60}));
    EXPECT_FALSE(ParseColumnWidths("1 2 3 4 5 6", 5));
    EXPECT_FALSE(ParseColumnWidths("10 -1", 5));
    EXPECT_EQ(FormatQueryColumnWidths({80, 60, 60}), "80 60 60 ");
}

TEST_F(QueryNetCommandTest, TheDialogComesAndGoesWithTheCommandAndKeepsItsPosition)
{
    ASSERT_EQ(DispatchCommand(2180), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 2180);
    EXPECT_EQ(GetPromptCommand(), "Query Net");
    EXPECT_EQ(GetPrompt(), "select net...");
    ASSERT_NE(QueryNetDialog(), nullptr);
    EXPECT_EQ(m_windows.net, QueryNetDialog());

    // "&Close" ends the command and the dialog; the window left its position behind.
    QueryNetDialog()->Close();
    // Close on the model ends the command, which drops the model in turn. A pointer taken earlier
    // is stale from here on, so the tests ask QueryNetDialog() again.
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(QueryNetDialog(), nullptr);
    EXPECT_EQ(m_windows.closed, 1);
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(ProfileGetString("Settings", "QueryNetPos"), "40 50");

    ASSERT_EQ(DispatchCommand(2180), 1);
    // This is a new model, so the position can only have come through the settings entry checked
    // above.
    EXPECT_EQ(QueryNetDialog()->StoredPosition(), std::make_pair(40, 50));
}

TEST_F(QueryNetCommandTest, AClickHighlightsTheNetAndEscClearsBeforeItEnds)
{
    // The fourth argument is the net and the fifth the user data; both are string ids.
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_gnd, 0, false));
    ASSERT_EQ(DispatchCommand(2180), 1);
    Typed(0, 0);
    EXPECT_TRUE(NetRing().highlighted);
    EXPECT_EQ(QueryNetDialog()->Search(), "GND");
    EXPECT_EQ(QueryNetDialog()->Status().substr(0, 16), "Pads: 1, Segs: 0");
    // The area is pi x 0.05 x 0.05 = 0.00785 square inch, shown as 0.01 with two decimals.
    EXPECT_NE(QueryNetDialog()->Status().find("Cu: 0.01 sq.in."), std::string::npos);

    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_FALSE(NetRing().highlighted);
    // A slot of -1 marks a ring entry that holds no highlight any more.
    EXPECT_EQ(NetRing().entries[0].slot, -1);
    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(m_windows.closed, 1);
}

TEST_F(QueryNetCommandTest, TwoNetsUnderTheCursorAreChosenAmongAndCancelPicksNone)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_gnd, 0, false));
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_vcc, 0, false));
    // Only 100 units off the origin and so well within the flash radius of 127000: the pick at 0,
    // 0 hits all three items.
    ASSERT_TRUE(Top()->AddFlash({100, 0}, 40, 0, m_vcc, 0, false));
    ASSERT_EQ(DispatchCommand(2180), 1);
    m_windows.pickRow = -1;
    Typed(0, 0);
    // Three items, two nets: two rows; Cancel highlights nothing.
    EXPECT_EQ(m_windows.pickRows, 2u);
    EXPECT_FALSE(NetRing().highlighted);
    // Picks again with the given row and returns the net of the first item in the current ring
    // entry, or 0 when nothing was highlighted.
    const auto pickedNet = [&](int row) -> uint64_t {
        m_windows.pickRow = row;
        Typed(0, 0);
        if (!NetRing().highlighted)
            return 0;
        const tagNETRINGENTRY& e = NetRing().entries[NetRing().index];
        return e.items.empty() ? 0 : e.items[0].GetItem()->GetNet();
    };
    // The initialisers run left to right, so row 1 is the later pick and the search text checked
    // below must be its net. Which net comes in which row is left open; the rows only have to give
    // different ones.
    const uint64_t first = pickedNet(0), second = pickedNet(1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == m_gnd || first == m_vcc);
    EXPECT_TRUE(second == m_gnd || second == m_vcc);
    EXPECT_EQ(QueryNetDialog()->Search(), StringPtr(static_cast<STRID>(second)));
}

TEST_F(QueryNetCommandTest, FindWantsATextAndSearchesByNameOrUserData)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, m_gnd, StringId("R12"), false));
    ASSERT_EQ(DispatchCommand(2180), 1);
    CQueryNetDialog& d = *QueryNetDialog();
    const size_t boxes = Boxes().size();
    // False means that no search was made. A search that finds nothing still returns true, as the
    // 45-letter text below shows.
    EXPECT_FALSE(d.Find());
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back().request.caption, "Warning");
    EXPECT_EQ(Boxes().back().request.text, "You must enter a search string.");

    d.SetSearch("GND");
    EXPECT_TRUE(d.Find());
    EXPECT_TRUE(NetRing().highlighted);
    d.ClearHighlights();
    EXPECT_FALSE(NetRing().highlighted);
    EXPECT_EQ(GetPrompt(), "select net...");

    d.SetMode(NetSearchMode::UserData);
    EXPECT_FALSE(d.AddUserDataEnabled());
    // Part of the text is enough: \"R1\" finds the item whose user data is \"R12\".
    d.SetSearch("R1");
    EXPECT_TRUE(d.Find());
    EXPECT_TRUE(NetRing().highlighted);
    // The note quotes at most 40 characters and then adds dots, so 45 letters come back as 40.
    d.SetSearch(std::string(45, 'Q'));
    EXPECT_TRUE(d.Find());
    EXPECT_EQ(Boxes().back().request.caption, "Note");
    EXPECT_EQ(Boxes().back().request.text, "UserData \"" + std::string(40, 'Q') + "...\" not found");

    // Texts are bounded.
    d.SetSearch(std::string(400, 'x'));
    EXPECT_EQ(d.Search().size(), CQueryNetDialog::kSearchLimit);
    d.SetStatus(std::string(400, 's'));
    EXPECT_EQ(d.Status().size(), CQueryNetDialog::kStatusLimit);

    // "Zoom to Net" is the environment's flag at once.
    d.SetZoom(false);
    EXPECT_EQ(GetDesignEnv().ZoomToNet, 0);
}

TEST_F(QueryNetCommandTest, ANetOutsideTheViewIsZoomedToOnlyWithZoomToNet)
{
    // The flash sits at 5 inches while the view ends at 0.1 inch, so it can be seen only if the
    // view moves.
    ASSERT_TRUE(Top()->AddFlash({50 * kTenthInch, 0}, 40, 0, m_gnd, 0, false));
    GetDesignEnv().ZoomToNet = 0;
    ASSERT_EQ(HighlightNet(m_gnd, {}, false), 1);
    EXPECT_EQ(ViewWindow(), TRct<int>(-kTenthInch, -kTenthInch, kTenthInch, kTenthInch));
    GetDesignEnv().ZoomToNet = 1;
    ASSERT_EQ(HighlightNet(m_gnd, {}, false), 1);
    const TRct<int> v = NormalizedRect(ViewWindow());
    // The flash covers 49.5 to 50.5 tenths of an inch. Asking for 49 to 51 also demands a margin
    // of at least half a tenth on both sides.
    EXPECT_LE(v.x1, 49 * kTenthInch);
    EXPECT_GE(v.x2, 51 * kTenthInch);
}

TEST_F(QueryNetCommandTest, UserDataDialogFindsAndClearsAndEndsWithItsCommand)
{
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, 0, StringId("R12"), false));
    ASSERT_TRUE(Top()->AddDraw({0, 0}, {1000, 0}, 40, 0, 0, StringId("R12"), false));
    ASSERT_EQ(DispatchCommand(2190), 1);
    EXPECT_EQ(CurrentCommand(), 2190);
    EXPECT_EQ(GetPromptCommand(), "Query User Data");
    ASSERT_NE(m_windows.userData, nullptr);
    CQueryUserDataDialog& d = *QueryUserDataDialog();
    d.SetSearch("R1");
    d.Find();
    EXPECT_EQ(d.Status(), "Pads: 1, Segs: 1");
    EXPECT_TRUE(UserDataRing().highlighted);
    // At 41 characters this is the shortest text that gets cut to 40 with dots.
    d.SetSearch(std::string(41, 'Z'));
    d.Find();
    EXPECT_EQ(Boxes().back().request.text, "UserData: " + std::string(40, 'Z') + "... not found");
    d.ClearHighlights();
    EXPECT_FALSE(UserDataRing().highlighted);
    // d refers to a model that goes away with this call and must not be used after it.
    d.Close();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(QueryUserDataDialog(), nullptr);
    EXPECT_EQ(m_windows.userData, nullptr);
}

TEST_F(QueryNetCommandTest, ExtentsListTheLayersThatHoldItemsThenOverall)
{
    GetDesignEnv().Precision = 3;
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 40, 0, 0, 0, false));
    CQueryExtentsDialog d;
    d.Fill();
    // One row for layer 0 and one for the whole design; layer 1 is visible but empty and gets
    // none.
    ASSERT_EQ(d.Rows().size(), 2u);
    EXPECT_EQ(d.Rows()[0].label.substr(0, 3), "L1:");
    EXPECT_EQ(d.Rows()[1].label, "Overall:");
    EXPECT_EQ(d.Rows()[1].layerType, -1);
    // Each row names its icon: the layer type's, the design-wide one for the last.
    EXPECT_EQ(d.Rows()[0].icon, LayerTypeIconIndex(Top()->Type));
    EXPECT_EQ(d.Rows()[1].icon, kRasterPointIcon);
    // A round flash of 0.1 inch: -0.05 .. 0.05 inch, nine characters each.
    EXPECT_EQ(d.Rows()[0].bounds[0], "   -0.050");
    // The bounds run min X, min Y, max X, max Y, as in the clipboard heading, so index 2 is max X
    // and index 3 max Y.
    EXPECT_EQ(d.Rows()[0].bounds[2], "    0.050");
    EXPECT_EQ(d.Rows()[1].bounds[3], "    0.050");
    EXPECT_EQ(d.ClipboardText().substr(0, 31), "Layer\tMin X\tMin Y\tMax X\tMax Y\r\n");
    // Off true size a flash is its point.
    d.SetTrueSize(false);
    // SetTrueSize recomputes the rows itself, with no second Fill.
    EXPECT_EQ(d.Rows()[0].bounds[0], "    0.000");
    EXPECT_FALSE(d.VirtualPanelsEnabled());

    // Save is static, so position and widths can be stored with no dialog at hand and are read
    // back from the settings.
    CQueryExtentsDialog::Save({1, 2, 300, 200}, {90, 60, 60, 60, 60});
    EXPECT_EQ(CQueryExtentsDialog::StoredRect(), (std::array<int, 4>{1, 2, 300, 200}));
    EXPECT_EQ(CQueryExtentsDialog::StoredColumnWidths(), (std::vector<int>{90, 60, 60, 60, 60}));
    EXPECT_EQ(ProfileGetString("Settings", "QueryExtents Columns"), "90 60 60 60 60 ");

    ASSERT_EQ(DispatchCommand(2120), 1);
    EXPECT_EQ(m_windows.extentsRows, 2u);
}

TEST_F(QueryNetCommandTest, AnEmptyDesignShowsOverallZeros)
{
    CQueryExtentsDialog d;
    d.Fill();
    ASSERT_EQ(d.Rows().size(), 1u);
    EXPECT_EQ(d.Rows()[0].label, "Overall:");
    // The first character that is not a blank must also be the first zero. This rules out a minus
    // sign or a leftover limit value without fixing the number of decimals.
    EXPECT_EQ(d.Rows()[0].bounds[0].find_first_not_of(' '), d.Rows()[0].bounds[0].find('0'));
}

TEST_F(QueryNetCommandTest, APickOnOverlappingItemsAsksWhichWithoutAWindowToo)
{
    // With no window side the choice falls back to the list dialog of the UI port.
    SetWindowDialogs(nullptr);
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(Top()->AddFlash({0, 0}, 11, 0, 0, 0, false));
    // The flashes were put straight onto the layer, so the grids are refreshed before the scan.
    RefreshAllGrids(m_table.get());
    const auto pick = [&] {
        CDbBrowse browse(CurrentSelectFilter());
        browse.owner = m_table.get();
        const int n = browse.PickScan({0, 0}, nullptr, false);
        // Gives the D code of the picked item, or else the scan's own result, which is how a
        // cancelled choice shows up as -1.
        return n > 0 && browse.GetPickedItem() ? browse.GetPickedItem()->GetDCodeValue() : n;
    };
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    EXPECT_EQ(pick(), 11);
    const auto asked = HeadlessUiPort().ListDialogs();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().caption, "Choose Selection");
    ASSERT_EQ(asked.back().entries.size(), 2u);
    EXPECT_EQ(asked.back().entries[0].substr(0, 5), "D10: ");
    EXPECT_EQ(asked.back().entries[1].substr(0, 5), "D11: ");
    // Cancel: nothing picked.
    EXPECT_EQ(pick(), -1);
    // The window's choice when there is one.
    SetWindowDialogs(&m_windows);
    m_windows.pickRow = 0;
    // No list answer is queued here, so D10 can only come from row 0 of the recorder: the window
    // side goes before the list dialog.
    EXPECT_EQ(pick(), 10);
}
