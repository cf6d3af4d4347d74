// Tools > Create Border: the dialog's OK runs the path it chose, the pick of an existing outline
// with its hint at the third miss in a row, and the pick refused without its parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "layers/Layer.h"
#include "commands/edit/Undo.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "panel/tooling/ToolingSets.h"
#include "panel/tooling/CreateBorder.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/CreateBorderCommand.h"
#include "shell/Dispatcher.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr int kBorderCmdMm = 100000;

struct BorderDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowCreateBorder(CCreateBorderDlg& dialog) override
    {
        ++shown;
        if (pick)
            dialog.SetSelectExistingOutline(true);
        return dialog.OnOK();
    }
    int shown = 0;
    bool pick = false;
};

// Layer 0 (Top) holds a 100 x 80 mm rectangle polyline of D10 and a smaller one inside it.
class CreateBorderCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterCreateBorderCommand();
        SetWindowDialogs(&dialogs);
        for (int i = 1; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_UNDEFINED;
        Rectangle(0, 0, 100 * kBorderCmdMm, 80 * kBorderCmdMm);
        Rectangle(40 * kBorderCmdMm, 30 * kBorderCmdMm, 60 * kBorderCmdMm, 50 * kBorderCmdMm);
        // Outside a macro only visible layers offer their outlines.
        m_table->GetLayer(0)->SetVisible(1, false);
        GetDesignEnv().CurrentDcode = 10;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    void Rectangle(int x1, int y1, int x2, int y2)
    {
        CDbPoly poly(x1, y1, x2, y2);  // the layer adds a copy
        poly.SetDCode(10);
        poly.SetRaster(false);
        ASSERT_TRUE(m_table->GetLayer(0)->AddItem(&poly, 0, false, false));
        m_table->GetLayer(0)->GetExtents(true);
    }
    int BorderLayer() const { return m_table->FindLayerNumberByType(LT_BORDER); }
    size_t Count(int layer)
    {
        size_t n = 0;
        CLayer* l = m_table->GetLayer(layer);
        for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
            if (CItemSlot* s = l->GetSlot(k); s && s->IsLive())
                ++n;
        return n;
    }

    // The lines as the body of macro Main; the macro error's text, empty when it ran through.
    std::string RunMacro(const std::string& lines)
    {
        LoadMacroText("MACRO Main\n" + lines + "ENDMACRO\n", m_folder / "border.mac");
        RunMacroByName("Main");
        GetDesignEnv().MacroRunning = 0;
        return LastMacroError() == 0 ? std::string() : LastMacroErrorMessage();
    }
    size_t Drills()
    {
        size_t n = 0;
        CLayer* l = m_table->GetLayer(2);
        for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
            if (CItemSlot* s = l->GetSlot(k); s && s->IsLive() && s->item->GetType() == ITEM_DRILL)
                ++n;
        return n;
    }

    BorderDialogs dialogs;
};

}  // namespace

TEST_F(CreateBorderCommandTest, OKBuildsTheBorderFromTheProposedOutline)
{
    ASSERT_TRUE(RunCommandOperation(kCmdToolsCreateBorder, 0));
    EXPECT_EQ(1, dialogs.shown);
    // The first free layer: the border and the cut-out.
    ASSERT_EQ(1, BorderLayer());
    EXPECT_EQ(2u, Count(1));
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(CreateBorderCommandTest, OneUndoTakesTheBorderAndTheRetypeBack)
{
    ASSERT_TRUE(SetUndoEnabled(true));
    m_table->GetLayer(3)->Type = LT_BORDER;  // an old, empty Border layer
    HeadlessUiPort().PushAnswer(IdOk);  // the retype question
    dialogs.pick = false;
    ASSERT_TRUE(RunCommandOperation(kCmdToolsCreateBorder, 0));
    // The old Border layer is the destination the window proposes: nothing to retype.
    ASSERT_EQ(3, BorderLayer());
    ClearUndo();
    // Into a new layer: the old Border layer becomes Other in the same step.
    CCreateBorderDlg dialog(*m_table);
    dialog.DestinationText = "New";
    HeadlessUiPort().PushAnswer(IdOk);
    ASSERT_TRUE(dialog.OnOK());
    ASSERT_TRUE(CreateBorderFromOutline(*m_table, *dialog.Outline(), 0, -1, 10));
    EXPECT_EQ(LT_UNDEFINED, m_table->GetLayer(3)->Type);
    ASSERT_EQ(1, BorderLayer());
    EXPECT_EQ(1, GetUndoCount());
    UndoLast(false);
    EXPECT_EQ(LT_BORDER, m_table->GetLayer(3)->Type);
    EXPECT_NE(LT_BORDER, m_table->GetLayer(1)->Type);
    EXPECT_EQ(0u, Count(1));
    RedoNext(false);
    EXPECT_EQ(LT_UNDEFINED, m_table->GetLayer(3)->Type);
    EXPECT_EQ(LT_BORDER, m_table->GetLayer(1)->Type);
}

TEST_F(CreateBorderCommandTest, ThePickHintsAtTheThirdMissInARow)
{
    dialogs.pick = true;
    ASSERT_TRUE(RunCommandOperation(kCmdToolsCreateBorder, 0));
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ("Create Border", GetPromptCommand());
    const std::string hint =
        "The existing outline must be a closed polyline.\nHint: Use \"Convert->Consolidate Vectored Items\" to create "
        "polylines from arcs and draws.";
    // Points on no polygon item: two misses say nothing, the third shows the hint and starts over.
    for (int round = 0; round < 2; ++round) {
        for (int miss = 0; miss < kCreateBorderMissesBeforeHint; ++miss) {
            EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << round << " " << miss;
            Type(200 * kBorderCmdMm, 200 * kBorderCmdMm);
        }
        ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
        EXPECT_EQ(hint, HeadlessUiPort().Messages()[0].request.text);
        HeadlessUiPort().Clear();
    }
    EXPECT_EQ(-1, BorderLayer());
    // On the outer rectangle's edge: the border is built and the pick ends.
    Type(0, 40 * kBorderCmdMm);
    EXPECT_FALSE(IsCommandActive());
    ASSERT_EQ(1, BorderLayer());
    EXPECT_EQ(2u, Count(1));
}

TEST_F(CreateBorderCommandTest, ThePickNeedsASourceLayerAndADcode)
{
    CreateBorderParams() = tagCREATEBORDERPARAMS();
    EXPECT_FALSE(StartSelectOutline());
    CreateBorderParams().sourceLayer = 0;
    EXPECT_FALSE(StartSelectOutline());
    EXPECT_FALSE(IsCommandActive());
    CreateBorderParams().dcode = 10;
    EXPECT_TRUE(StartSelectOutline());
    EXPECT_TRUE(IsCommandActive());
}

TEST_F(CreateBorderCommandTest, TheMacroBlocksBuildTheBorderAndPlaceTheToolingHoles)
{
    // 40 mm up the outer rectangle's left edge, in inches: the border on the first free layer.
    EXPECT_EQ("", RunMacro("CREATEBORDER\nSOURCELAYER 1\nDCODE 10\nGO 0, 1.5748031\nEND\n"));
    ASSERT_EQ(1, BorderLayer());
    EXPECT_EQ(2u, Count(1));
    // Four corners and four centres on the NC layer.
    m_table->GetLayer(2)->Type = LT_NC;
    GetDesignEnv().ActiveLayer = 2;
    EXPECT_EQ("", RunMacro("ADDPANELTOOLINGHOLESET\nTOOLSIZE 0.125\nCLEARANCE 0.04\nWIDTH 0.6\nHEIGHT 0.6\n"
                           "GRID 0.04\nGO\nEND\n"));
    EXPECT_EQ(8u, Drills()) << ToolingHoleSet().message;
    EXPECT_TRUE(ToolingHoleSet().message.empty()) << ToolingHoleSet().message;
}

TEST_F(CreateBorderCommandTest, TheMacroBlocksStopOnWhatTheyCannotUse)
{
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"CREATEBORDER\nSOURCELAYER 5\nEND\n", "empty source layer"},
        {"CREATEBORDER\nSRCLAYER 999\nEND\n", "invalid source layer"},
        {"CREATEBORDER\nDESTLAYER 999\nEND\n", "invalid destination layer"},
        {"CREATEBORDER\nDCODE 99\nEND\n", "invalid dcode"},
        {"CREATEBORDER\nDCODE 10\nGO 0, 0\nEND\n", "Create Border - source layer not set"},
        {"CREATEBORDER\nSOURCELAYER 1\nGO 0, 0\nEND\n", "Create Border - dcode not set"},
        {"ADDPANELTOOLINGHOLESET\nGO\nEND\n", "Invalid parameters, have all required parameters been set?"},
        {"ADDPANELFIDUCIALSET\nGO\nEND\n", "Invalid paramter settings: minimum horizontal offset"},
        {"ADDPANELFIDUCIALSET\nMASKSHAPE 3\nEND\n", "AddPanelFiducialSet: Invalid mask shape specified."},
    };
    for (const auto& c : cases) {
        const std::string error = RunMacro(c.lines);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.lines << "\n" << error;
    }
}

namespace {

constexpr int kClearanceMm = 100000;

// The clearance checks with the program's item polygons: edge distances, not centre distances.
class ToolingClearanceTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_apertures->SetShape(12, ApShapeRound, 200000, 200000, 0, -1);
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_UNDEFINED;
        m_table->GetLayer(5)->Type = LT_SILK_TOP;
    }
    CLayer& Lyr(int n) { return *m_table->GetLayer(n); }
};

}  // namespace

TEST_F(ToolingClearanceTest, ClearanceCountsToTheScoreLineOnAVScoreLayer)
{
    // The same stroke (D12, about 2 mm wide) along y = 0 on a silk and on a V-Score layer: the silk
    // one counts from its edge, the score from its centre line.
    Lyr(6).Type = LT_VSCORE;
    for (const int layer : {5, 6})
        ASSERT_TRUE(Lyr(layer).AddDraw(TPt<int>(0, 0), TPt<int>(100 * kClearanceMm, 0), 12, 0, 0, 0, false));
    const int r = 2 * kClearanceMm;
    const int half = m_apertures->GetWidth(12) / 2;
    ASSERT_GT(half, kClearanceMm / 2);
    const struct {
        int layer, y;
        bool clear;
    } cases[] = {{6, r + 1, true},        {6, r - 1, false},    {5, r + 1, false},
                 {5, r + half + 1, true}, {5, r + half - 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.clear, CheckClearanceAtPoint(*m_table, TPt<int>(50 * kClearanceMm, c.y), r, {&Lyr(c.layer)}))
            << c.layer << " " << c.y;
}

TEST_F(ToolingClearanceTest, ClearanceAroundARectangle)
{
    ASSERT_TRUE(Lyr(5).AddFlash(TPt<int>(40 * kClearanceMm, 15 * kClearanceMm), 10, 0, 0, 0, false));
    const TRct<int> rect(10 * kClearanceMm, 10 * kClearanceMm, 20 * kClearanceMm, 20 * kClearanceMm);
    const struct {
        int radius;
        bool clear;
    } cases[] = {{kClearanceMm, true}, {25 * kClearanceMm, false}};
    const int freeHidden = m_apertures->GetFreeHiddenDCode();
    for (const auto& c : cases)
        EXPECT_EQ(c.clear, CheckClearanceAroundRect(*m_table, rect, c.radius, {&Lyr(5)})) << c.radius;
    // The hidden aperture of the check is gone again.
    EXPECT_EQ(freeHidden, m_apertures->GetFreeHiddenDCode());
}
