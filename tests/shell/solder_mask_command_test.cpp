// Tools > Solder Mask > Generate... (2601) and Optimize... (2602) through the dispatcher with a
// scripted dialog: where the openings go, what each pad gets, the undo step, and the error lists
// the checks leave for the navigator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "commands/edit/Undo.h"
#include "fab/mask/SolderMaskDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/SolderMaskCommands.h"
#include "shell/WindowDialogs.h"

namespace {

// Drives the two solder mask commands through the dispatcher, as a menu pick would, on a layer
// table and aperture list that SetUp prepares. A test flashes pads or openings, may install an
// edit callback that changes the dialog while it is open, dispatches, and then reads back the mask
// layers, message boxes, undo captions or analysis lists. The settings live in
// DefaultRecords().SolderMask and outlast a run, so a value changed there before dispatching
// reaches the dialog. Coordinates and sizes are integers with 2540000 to the inch, which makes
// 100000 one millimetre.
constexpr int kSmcInch = 2540000;

// Only the solder mask dialog follows the script. The NC export dialog is refused, because the
// interface demands an answer for it.
struct SolderMaskDialogs final : IWindowDialogs, shelltest::DialogScript<CSolderMaskDlg> {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowSolderMask(CSolderMaskDlg& dialog) override { return Run(dialog); }
};

// A plain copy of a flash, so that a result read before an undo stays valid while the layer's own
// items change.
struct SmcFlash {
    int x, y, dcode;
};

class SolderMaskCommandTest : public shelltest::CommandTest<SolderMaskDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // A run ended with OK writes its settings back here. Without this reset the 25400 oversize
        // stored by one test would change the expected widths in the others.
        DefaultRecords().SolderMask = CSolderMask{};
        // Layer 0 is Top; 1 NC; 2 Bottom; the rest empty Other layers.
        m_table->GetLayer(2)->Type = LT_BOTTOM;
        // Generate takes its destination from empty layers of this type, so each layer from 3 up
        // is a candidate until a test fills or retypes it.
        for (int n = 3; n < m_table->GetCount(); ++n)
            m_table->GetLayer(n)->Type = LT_UNDEFINED;
        m_pad = m_apertures->FindOrAddShape(ApShapeRound, 100000, 0, 0, 0, true);
    }
    // Collects the flashes in browsing order and skips other item types, so an opening made as a
    // drawn line or polygon would not be counted.
    std::vector<SmcFlash> Flashes(const CLayer& layer)
    {
        std::vector<SmcFlash> out;
        // The browser wants a non-const layer. The cast is only for that, as the loop reads the
        // items and changes nothing.
        CDbBrowse browse(const_cast<CLayer*>(&layer), true);
        while (CDbItem* item = browse.GetNext())
            if (item->GetType() == ITEM_FLASH) {
                const TPt<int> c = item->GetLocation();
                out.push_back({c.x, c.y, item->GetDCodeValue()});
            }
        return out;
    }
    CAperture* ApertureOf(int dcode) { return m_apertures->GetAperture(dcode); }
    int m_pad = -1;
};

TEST_F(SolderMaskCommandTest, GenerateMakesBothMaskLayersOnEmptyOtherLayers)
{
    // The two pads differ in x, so the position of an opening shows which copper side it was made
    // from: 0 for the top, one inch for the bottom.
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    m_table->GetLayer(2)->AddFlash(TPt<int>(kSmcInch, 0), m_pad, 0, 0, 0, false);
    DispatchCommand(kCmdSolderMaskGenerate);
    EXPECT_EQ(dialogs.caption, "Generate Solder Mask");
    struct Expect {
        int type;
        const char* name;
        int x;
    };
    for (const Expect& e : {Expect{LT_MASK_TOP, "GenTopSolderMask", 0}, Expect{LT_MASK_BOT, "GenBotSolderMask", kSmcInch}}) {
        CLayer* mask = m_table->FindLayerByType(e.type);
        ASSERT_NE(mask, nullptr) << e.name;
        EXPECT_STREQ(mask->GetName(), e.name);
        EXPECT_EQ(mask->File, std::string(e.name) + ".gbr");
        const auto flashes = Flashes(*mask);
        ASSERT_EQ(flashes.size(), 1u) << e.name;
        EXPECT_EQ(flashes[0].x, e.x);
        ASSERT_NE(ApertureOf(flashes[0].dcode), nullptr);
        // The pad's shape grown by the desired oversize, 0.008 in in total.
        EXPECT_EQ(ApertureOf(flashes[0].dcode)->GetWidth(), 100000 + 20320);
    }
    EXPECT_EQ(GetUndoCaption(0), "Solder Mask Generation");
    EXPECT_NE(std::find(views.begin(), views.end(), ViewOp::Redraw), views.end());
}

TEST_F(SolderMaskCommandTest, SmallPadsUpToTheIgnoreSizeGetNoOpening)
{
    // The two sizes straddle the limit by a single unit. 63500 is 0.025 in and still gets no
    // opening, while 63501 gets one, so the limit itself counts as small.
    const int atLimit = 30, above = 31;
    m_apertures->SetAperture(atLimit, new CApRound(63500));
    m_apertures->SetAperture(above, new CApRound(63501));
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), atLimit, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(kSmcInch, 0), above, 0, 0, 0, false);
    // With the bottom side switched off, only the top mask may appear. The last check relies on
    // this to show that an unchecked side creates no layer.
    dialogs.edit = [](CSolderMaskDlg& d) { d.SetChecked(CSolderMaskDlg::kBottomMask, false); };
    DispatchCommand(kCmdSolderMaskGenerate);
    CLayer* mask = m_table->FindLayerByType(LT_MASK_TOP);
    ASSERT_NE(mask, nullptr);
    const auto flashes = Flashes(*mask);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].x, kSmcInch);
    EXPECT_EQ(m_table->FindLayerByType(LT_MASK_BOT), nullptr);
}

TEST_F(SolderMaskCommandTest, AFinePitchRowGetsOneRowOpening)
{
    // The pads are 30000 wide at a pitch of 50000, which leaves gaps of 20000. Grown one by one by
    // 20320 they would be 50320 wide and overlap their neighbours by 320.
    const int pin = m_apertures->FindOrAddShape(ApShapeRectangle, 30000, 150000, 0, 0, true);
    for (int i = 0; i < 8; ++i)
        m_table->GetLayer(0)->AddFlash(TPt<int>(i * 50000, 0), pin, 0, 0, 0, false);
    dialogs.edit = [](CSolderMaskDlg& d) { d.SetChecked(CSolderMaskDlg::kBottomMask, false); };
    DispatchCommand(kCmdSolderMaskGenerate);
    CLayer* mask = m_table->FindLayerByType(LT_MASK_TOP);
    ASSERT_NE(mask, nullptr);
    const auto flashes = Flashes(*mask);
    ASSERT_EQ(flashes.size(), 1u);
    // The pad centres run from 0 to 350000, so the single opening must sit halfway, at 175000.
    EXPECT_EQ(flashes[0].x, 7 * 50000 / 2);
    ASSERT_NE(ApertureOf(flashes[0].dcode), nullptr);
    // The row's outline grown by the desired oversize: along the row from the first pad's far
    // edge to the last one's, across it the pad's length.
    CAperture& row = *ApertureOf(flashes[0].dcode);
    // 350000 between the outer centres, plus half a pad at each end (30000 together), plus the
    // oversize gives 400320.
    EXPECT_EQ(row.GetWidth(), 7 * 50000 + 30000 + 20320);
    EXPECT_EQ(row.GetHeight(), 150000 + 20320);
}

TEST_F(SolderMaskCommandTest, ANonEmptyMaskLayerIsClearedInTheSameUndoStep)
{
    CLayer& old = *m_table->GetLayer(3);
    old.Type = LT_MASK_TOP;
    // The old opening lies five inches away from the pad, so its x tells it apart from the
    // generated one at 0.
    old.AddFlash(TPt<int>(5 * kSmcInch, 0), m_pad, 0, 0, 0, false);
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    dialogs.edit = [](CSolderMaskDlg& d) { d.SetChecked(CSolderMaskDlg::kBottomMask, false); };
    // Clearing a mask layer that holds data is confirmed first. The Yes is queued before
    // dispatching, since the command runs to its end inside that call.
    dialogs.answers = {IdYes};
    DispatchCommand(kCmdSolderMaskGenerate);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].request.caption, "Confirm");
    auto flashes = Flashes(old);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].x, 0);
    // One undo must remove the new opening and also bring the old one back. If clearing and
    // generating were separate steps, the layer would be empty here.
    UndoLast(false);
    flashes = Flashes(old);
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].x, 5 * kSmcInch);
    EXPECT_EQ(flashes[0].dcode, m_pad);
}

TEST_F(SolderMaskCommandTest, NoDestinationLayerEndsSilently)
{
    // One flash on each spare layer is enough to rule them all out as destinations.
    for (int n = 3; n < m_table->GetCount(); ++n)
        m_table->GetLayer(n)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    // The top side does have a pad, so the missing mask can only come from the lack of a free
    // layer and not from a lack of work.
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    DispatchCommand(kCmdSolderMaskGenerate);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_table->FindLayerByType(LT_MASK_TOP), nullptr);
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(SolderMaskCommandTest, CancelChangesNothing)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    dialogs.ok = false;
    // The edit happens before the dialog is cancelled. A stored oversize of 1 would mean that the
    // dialog had been working on the kept record and not on its own settings.
    dialogs.edit = [](CSolderMaskDlg& d) { d.settings.DesiredOversize = 1; };
    DispatchCommand(kCmdSolderMaskGenerate);
    EXPECT_EQ(m_table->FindLayerByType(LT_MASK_TOP), nullptr);
    EXPECT_EQ(DefaultRecords().SolderMask.DesiredOversize, 20320);
}

TEST_F(SolderMaskCommandTest, OkKeepsTheSettingsForTheNextRun)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    dialogs.edit = [](CSolderMaskDlg& d) {
        d.SetText(CSolderMaskDlg::kDesired, "0.01");
        // The field is left after typing, as a user would do. 0.01 in times 2540000 gives the
        // 25400 checked below.
        d.KillFocus(CSolderMaskDlg::kDesired);
    };
    DispatchCommand(kCmdSolderMaskGenerate);
    EXPECT_EQ(DefaultRecords().SolderMask.DesiredOversize, 25400);
}

TEST_F(SolderMaskCommandTest, OptimizeListsAnOpeningFarFromEveryPad)
{
    // The opening has the size Generate would give this pad, 100000 + 20320. Together with the
    // pad's 100000 this makes the 220320 on which the cases turn.
    const int opening = m_apertures->FindOrAddShape(ApShapeRound, 120320, 0, 0, 0, true);
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    // With fixing off, Optimize only reports, so the openings stay where the test put them.
    DefaultRecords().SolderMask.FixErrors = false;
    // The nearest pass pairs only below the two sizes together (220,320): at them the opening
    // has no pad.
    const struct {
        int distance;
        int missing;
    } cases[] = {{220320, 1}, {220319, 0}};
    int maskLayer = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The mask of the previous case loses its type, so that the search for the top mask finds
        // the new layer. The old flash may stay, as its layer is no longer a mask.
        if (maskLayer > 3)
            m_table->GetLayer(maskLayer - 1)->Type = LT_UNDEFINED;
        CLayer& mask = *m_table->GetLayer(maskLayer++);
        mask.Type = LT_MASK_TOP;
        mask.AddFlash(TPt<int>(c.distance, 0), opening, 0, 0, 0, false);
        // Result lists pile up from run to run. Counting starts at the old size, or the error of
        // the first case would be counted again in the second.
        const size_t before = AnalysisResults().lists.size();
        DispatchCommand(kCmdSolderMaskOptimize);
        EXPECT_EQ(dialogs.caption, "Optimize Solder Mask");
        int missing = 0;
        for (size_t i = before; i < AnalysisResults().lists.size(); ++i) {
            const CAnalysisErrorList& list = *AnalysisResults().lists[i];
            EXPECT_EQ(std::string(list.GetName()).rfind("Top Solder Mask: ", 0), 0u) << list.GetName();
            for (const CAnalysisError* e : list.Errors())
                missing += e->GetType() == 122 ? 1 : 0;
        }
        EXPECT_EQ(missing, c.missing);
    }
    // Nothing was fixed: Optimize leaves the view as it was.
    EXPECT_EQ(std::find(views.begin(), views.end(), ViewOp::Redraw), views.end());
}

TEST_F(SolderMaskCommandTest, OnEqualDistancesTheEarlierOpeningTakesThePad)
{
    CLayer& mask = *m_table->GetLayer(3);
    mask.Type = LT_MASK_TOP;
    // There is one pad for two openings. Both lie 150000 away, below the two widths together
    // (200000), so both could pair with it and exactly one is left without a pad.
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    // Both 0.15 in from the pad, within the two sizes (0.2 in); the later one is left over.
    mask.AddFlash(TPt<int>(150000, 0), m_pad, 0, 0, 0, false);
    mask.AddFlash(TPt<int>(-150000, 0), m_pad, 0, 0, 0, false);
    DefaultRecords().SolderMask.FixErrors = false;
    DispatchCommand(kCmdSolderMaskOptimize);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    int missing = 0;
    // The list can also hold errors of other types, which are passed over before the count.
    for (CAnalysisError* e : AnalysisResults().lists[0]->Errors()) {
        if (e->GetType() != 122)
            continue;
        ++missing;
        ASSERT_NE(e->GetItem(0), nullptr);
        EXPECT_EQ(e->GetItem(0)->GetLocation().x, 150000);
    }
    EXPECT_EQ(missing, 1);
}

TEST_F(SolderMaskCommandTest, OptimizeWithoutAMaskLayerOffersNoSide)
{
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    // Starts as true so that the test fails if the dialog never opens and the callback does not
    // run.
    bool top = true;
    // Looks at the dialog while it is open. A top side that is either selectable or preset to on
    // would count as offered.
    dialogs.edit = [&](CSolderMaskDlg& d) { top = d.IsEnabled(CSolderMaskDlg::kTopMask) || d.top; };
    DispatchCommand(kCmdSolderMaskOptimize);
    EXPECT_FALSE(top);
    EXPECT_TRUE(AnalysisResults().lists.empty());
}

TEST_F(SolderMaskCommandTest, MaximumErrorsZeroStopsAtTheFirstError)
{
    CLayer& mask = *m_table->GetLayer(3);
    mask.Type = LT_MASK_TOP;
    // Three openings and no copper pad at all, so more than one error is there to be found and the
    // stop after the first can be seen.
    for (int i = 0; i < 3; ++i)
        mask.AddFlash(TPt<int>(i * kSmcInch, 0), m_pad, 0, 0, 0, false);
    DefaultRecords().SolderMask.FixErrors = false;
    dialogs.edit = [](CSolderMaskDlg& d) {
        // An emptied field turns into 0 when it loses the focus, which is the number the message
        // quotes.
        d.SetText(CSolderMaskDlg::kMaxErrors, "");
        d.KillFocus(CSolderMaskDlg::kMaxErrors);
    };
    DispatchCommand(kCmdSolderMaskOptimize);
    ASSERT_EQ(AnalysisResults().lists.size(), 1u);
    // The error that breaks the limit is still recorded before the run stops, so a maximum of 0
    // leaves one entry and not none.
    EXPECT_EQ(AnalysisResults().lists[0]->GetCount(), 1);
    bool said = false;
    for (const auto& box : Boxes())
        said = said || box.request.text == "The maximum error count of 0 has been exceeded!";
    EXPECT_TRUE(said);
}

TEST_F(SolderMaskCommandTest, ANonPlatedHoleGetsARoundOpeningWithoutACopperPad)
{
    CLayer& nc = *m_table->GetLayer(1);
    nc.GetNCToolTable()->AddSimpleTool(1, NC_TOOL_DRILL, 50000, NC_USAGE_NONPLATED, 0);
    ASSERT_TRUE(nc.AddDrill(TPt<int>(kSmcInch, kSmcInch), 1, 0, 0, 0, 0, false));
    // Names layer 1 as the drill layer of the first netlist, which connects the hole just added
    // with the design.
    GetEnvironment().Design().Netlists[0].DrillLayer = 1;
    m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_pad, 0, 0, 0, false);
    dialogs.edit = [](CSolderMaskDlg& d) { d.SetChecked(CSolderMaskDlg::kBottomMask, false); };
    DispatchCommand(kCmdSolderMaskGenerate);
    CLayer* mask = m_table->FindLayerByType(LT_MASK_TOP);
    ASSERT_NE(mask, nullptr);
    const auto flashes = Flashes(*mask);
    ASSERT_EQ(flashes.size(), 2u);
    // The order of the two openings is not assumed. The one at x of one inch belongs to the hole,
    // the other to the pad at the origin.
    const SmcFlash& hole = flashes[0].x == kSmcInch ? flashes[0] : flashes[1];
    EXPECT_EQ(hole.y, kSmcInch);
    ASSERT_NE(ApertureOf(hole.dcode), nullptr);
    // The opening is the drill size plus the usual oversize, 50000 + 20320 = 70320.
    EXPECT_EQ(ApertureOf(hole.dcode)->GetWidth(), 50000 + 20320);
}

TEST_F(SolderMaskCommandTest, BothCommandsAreRegistered)
{
    EXPECT_TRUE(HasCommandOperation(kCmdSolderMaskGenerate));
    EXPECT_TRUE(HasCommandOperation(kCmdSolderMaskOptimize));
}

}  // namespace
