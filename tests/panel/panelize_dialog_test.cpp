// The Panelize dialog's model over a real design: opening, validation, the set-up menu, OK and
// Cancel, with the message boxes answered by script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "core/Session.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/PanelizeDialog.h"
#include "panel/VirtualPanels.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Checks the Panelize dialog by setting its public fields as typed text, calling its methods and
// then reading the panel records in the session's design environment. Panel numbers index those
// records: 0 is the standard panel and virtual panels start at 1. Message boxes take their answers
// from a queue, so a test pushes an answer before the call that asks and afterwards collects the
// shown texts. OnOK returns -1 when the dialog must stay open, otherwise the number of the chosen
// panel.
class PanelizeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is global state, so each test starts from a clean one; the layer count has
        // to be set before the table is reset and its layers are initialised.
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        // D-code 10 is the one the vent tests name, so a different number here would make every
        // vent case fail on its D-code.
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
    }
    void TearDown() override
    {
        // The layer table holds a raw pointer to the aperture list, so it goes first, while the
        // list and the session still exist. Clearing the port keeps unused answers from reaching
        // the next test.
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }

    // Messages shown since the last call, their texts in order.
    std::vector<std::string> Shown() { return pxtest::TakeShownTexts(); }

    // A panelized virtual panel over layer 0, 2 x 3 with a step of (1, 2) inch.
    int AddVirtual(int columns = 2, int rows = 3, int x = 2540000, int y = 5080000)
    {
        // A panel with the same copies and step is found again rather than added, so callers
        // wanting several panels must vary an argument.
        const int n = FindOrAddVirtualPanel(*m_design, columns, rows, x, y, true);
        AddLayerToVirtualPanel(*m_design, n, 0);
        // The flag marks the panel as panelized; with it at 0 the dialog would open on the
        // standard panel instead.
        GetDesignEnv().Panels[static_cast<size_t>(n)].InUse = 1;
        return n;
    }

    CLayerTable& Design() { return *m_design; }

    // A standard dialog with the vent on and pitches typed.
    void Vent(CPanelizeDlg& dlg, const char* x, const char* y)
    {
        // Automatic copies pass whatever the column and row fields hold, so a refusal after this
        // comes from the vent fields.
        dlg.AutoCopies = true;
        dlg.AutoVent = true;
        dlg.VentLayer = "1";
        dlg.VentDcode = "10";
        dlg.VentPitchX = x;
        dlg.VentPitchY = y;
    }

private:
    pxtest::TempFolder m_folder;
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(PanelizeDialogTest, OpensOnTheCurrentPanelOnlyWhenItIsActive)
{
    const int n = AddVirtual();
    ASSERT_TRUE(IsVirtualPanelActive(n));
    {
        CPanelizeDlg dlg(Design(), n);
        EXPECT_TRUE(dlg.Virtual);
        EXPECT_EQ(dlg.Selected(), n);
        EXPECT_EQ(dlg.Cols, "2");
        EXPECT_EQ(dlg.Rows, "3");
        EXPECT_EQ(dlg.PanelNames(), std::vector<std::string>{"SR-1"});
    }
    // Only the flag is cleared. The record stays, so the list still names the panel, now with its
    // suffix, while the dialog falls back to panel 0 and disables the list.
    GetDesignEnv().Panels[static_cast<size_t>(n)].InUse = 0;
    CPanelizeDlg dlg(Design(), n);
    EXPECT_FALSE(dlg.Virtual);
    EXPECT_EQ(dlg.Selected(), 0);
    EXPECT_FALSE(dlg.PanelListEnabled());
    EXPECT_EQ(dlg.PanelNames(), std::vector<std::string>{"SR-1 (Inactive)"});
}

TEST_F(PanelizeDialogTest, CopiesOfOneOnlyPassWithAutomaticCopies)
{
    CPanelizeDlg dlg(Design(), 0);
    dlg.Cols = dlg.Rows = "1";
    dlg.AutoCopies = true;
    EXPECT_TRUE(dlg.Validate());
    EXPECT_TRUE(dlg.CopiesEnabled() == false && dlg.SpacingEnabled());
    dlg.AutoCopies = false;
    EXPECT_FALSE(dlg.Validate());
    // Reading the texts also empties them, so this has to come before OnOK, which validates again.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Copies calculated to be less than or equal to 1."});
    EXPECT_EQ(dlg.OnOK(), -1);
}

TEST_F(PanelizeDialogTest, VentChecksRefuseBadPitchesLayersAndDcodes)
{
    // The table below keeps bare pointers into this string, so it must outlive the loop.
    const std::string zero =
        "Vent spacing not valid.\nSpacing of zero in either axis will result in an infinite number of flashes.";
    const struct {
        const char* name;
        const char* x;
        const char* y;
        const char* layer;
        const char* dcode;
        const char* message;
    } cases[] = {
        {"zero X pitch", "0", "0.05", "1", "10", zero.c_str()},
        {"zero Y pitch", "0.05", "0", "1", "10", zero.c_str()},
        {"negative pitch", "-0.05", "0.05", "1", "10", zero.c_str()},
        {"layer 0", "0.05", "0.05", "0", "10", "Vent layer specified is not valid.\nPlease choose another."},
        {"layer past the design", "0.05", "0.05", "999", "10",
         "Vent layer specified is not valid.\nPlease choose another."},
        {"undefined D-code", "0.05", "0.05", "1", "11", "Vent dcode specified is not valid.\nPlease choose another."},
    };
    // Each case spoils one field of a set that otherwise passes (0.05 by 0.05, layer 1, D-code
    // 10), so the single message shows which check refused. A negative pitch gets the same text as
    // a zero one.
    for (const auto& c : cases) {
        CPanelizeDlg dlg(Design(), 0);
        Vent(dlg, c.x, c.y);
        dlg.VentLayer = c.layer;
        dlg.VentDcode = c.dcode;
        EXPECT_FALSE(dlg.Validate()) << c.name;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.name;
    }
}

TEST_F(PanelizeDialogTest, DenseVentsAskFirst)
{
    const struct {
        // Selects the unit of the typed pitch, inches or millimetres. The density counts whole
        // pitches in an inch: 1 mm fits 25 times into 25.4 mm, so 25 x 25 = 625 flashes per square
        // inch, which divided by 6.4516 is 96.88 per square centimetre.
        bool metric;
        const char* pitch;
        // The two units have different limits: 400 per square inch passes with inches, yet 418
        // still passes in metric, where the limit lies between 64.79 and 65.10 per square
        // centimetre.
        const char* question;  // null: no question
        const char* pitchY = nullptr;  // null: the same as pitch
    } cases[] = {
        {false, "0.05", nullptr},
        {false, "0.04", "Vent Spacings of 0.04 and 0.04 \n will result in 625.00 flashes per square inch.\n Continue?"},
        // 20 x 21 whole pitches: over the 400 per square inch
        {false, "0.05", "Vent Spacings of 0.05 and 0.0476 \n will result in 420.00 flashes per square inch.\n Continue?",
         "0.0476"},
        {true, "1", "Vent Spacings of 1 and 1 \n will result in 96.88 flashes per square centimeter.\n Continue?"},
        // 19 x 22 = 418 is 64.79 per square centimetre, 20 x 21 = 420 is 65.10
        {true, "1.3", nullptr, "1.15"},
        {true, "1.25", "Vent Spacings of 1.25 and 1.2 \n will result in 65.10 flashes per square centimeter.\n Continue?", "1.2"},
    };
    for (const auto& c : cases) {
        GetDesignEnv().ViewMetric = c.metric ? 1 : 0;
        // Both answers run for each case: a question makes the result follow the answer, while
        // without one Validate passes even when No is queued.
        for (const int answer : {IdYes, IdNo}) {
            CPanelizeDlg dlg(Design(), 0);
            Vent(dlg, c.pitch, c.pitchY ? c.pitchY : c.pitch);
            HeadlessUiPort().PushAnswer(answer);
            const bool passed = dlg.Validate();
            const std::vector<std::string> shown = Shown();
            if (!c.question) {
                EXPECT_TRUE(passed) << c.pitch;
                EXPECT_TRUE(shown.empty()) << c.pitch;
                continue;
            }
            EXPECT_EQ(passed, answer == IdYes) << c.pitch;
            EXPECT_EQ(shown, std::vector<std::string>{c.question}) << c.pitch;
        }
    }
}

TEST_F(PanelizeDialogTest, VirtualWithoutPanelsAsksToCloseAnyway)
{
    CPanelizeDlg dlg(Design(), 0);
    ASSERT_TRUE(dlg.SelectVirtual());
    EXPECT_TRUE(dlg.PanelNames().empty());
    EXPECT_FALSE(dlg.ParametersEnabled());
    HeadlessUiPort().PushAnswer(IdNo);
    // No keeps the dialog open; Yes closes it with 0, the standard panel's number, as there is no
    // virtual one to return.
    EXPECT_EQ(dlg.OnOK(), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"No virtual panels setup and/or selected.\n\nClose anyway?"});
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(dlg.OnOK(), 0);
}

TEST_F(PanelizeDialogTest, AVirtualPanelWithoutLayersIsRefused)
{
    CPanelizeDlg dlg(Design(), 0);
    ASSERT_TRUE(dlg.SelectVirtual());
    // Adding a panel with an empty layer list is allowed; the refusal only comes when the panel is
    // validated.
    ASSERT_TRUE(dlg.AddPanel("Empty", {}));
    // Two columns give more than one copy, so the copies check cannot answer before the one for
    // layers.
    dlg.Cols = "2";
    EXPECT_FALSE(dlg.Validate());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Virtual panel selected has no layers assigned."});
}

TEST_F(PanelizeDialogTest, DeletingAPanelMovesTheFollowingOnesDown)
{
    // The step differs by i, which makes three separate panels and lets the records be told apart
    // after the move.
    for (int i = 1; i <= 3; ++i)
        AddVirtual(2, 3, i * 2540000, 0);
    tagDESIGNENV& env = GetDesignEnv();
    // Marks the last record in fields the dialog has no part in typing, to show that the whole
    // record moves and not just its copies and step.
    env.Panels[3].SavedOffsetX = 111;
    env.Panels[3].SavedOffsetY = 222;
    CPanelizeDlg dlg(Design(), 2);
    ASSERT_EQ(dlg.Selected(), 2);
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(dlg.DeletePanel());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Delete Virtual Panel \"SR-2\"?"});
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(dlg.DeletePanel());
    EXPECT_EQ(env.PanelCount, 2);
    // Record 3 now sits in slot 2 with its 3 inch step, and the vacated slot 3 is back to a vent
    // layer of -1. Names do not follow the numbers: panel 2 is still called SR-3, because the name
    // belongs to its layer set.
    EXPECT_EQ(env.Panels[2].ImageOffsetX, 3 * 2540000);
    EXPECT_EQ(env.Panels[2].SavedOffsetX, 111);
    EXPECT_EQ(env.Panels[2].SavedOffsetY, 222);
    EXPECT_EQ(env.Panels[3].VentLayer, -1);
    EXPECT_EQ(dlg.PanelNames(), (std::vector<std::string>{"SR-1", "SR-3"}));
    EXPECT_EQ(Design().GetLayerSets()->FindByName("SR-2"), nullptr);
}

TEST_F(PanelizeDialogTest, CancelRestoresEverything)
{
    AddVirtual();
    tagDESIGNENV& env = GetDesignEnv();
    // A copy, not a reference, since the dialog writes to the record itself while it is open.
    const tagPANEL before = env.Panels[1];
    const int sets = Design().GetLayerSets()->GetCount();
    {
        CPanelizeDlg dlg(Design(), 1);
        dlg.Cols = "5";
        // The change is stored before Add.
        HeadlessUiPort().PushAnswer(IdYes);
        ASSERT_TRUE(dlg.AddPanel("Second", {1}));
        EXPECT_EQ(env.Panels[1].Columns, 5);
        EXPECT_EQ(dlg.Selected(), 2);
        ASSERT_TRUE(dlg.SelectPanel(1));
        HeadlessUiPort().PushAnswer(IdYes);
        ASSERT_TRUE(dlg.DeletePanel());
        // By now panel 1 was changed and deleted and a second one added, so Cancel has to bring
        // back records, count, active flag and layer sets together.
        dlg.OnCancel();
    }
    EXPECT_EQ(env.PanelCount, 1);
    EXPECT_EQ(env.Panels[1].Columns, before.Columns);
    EXPECT_EQ(env.Panels[1].InUse, 1);
    EXPECT_EQ(Design().GetLayerSets()->GetCount(), sets);
    EXPECT_NE(Design().GetLayerSets()->FindByName("SR-1"), nullptr);
    EXPECT_EQ(Design().GetLayerSets()->FindByName("Second"), nullptr);
}

TEST_F(PanelizeDialogTest, ChangedSettingsAreOfferedAndClearTheActiveFlag)
{
    AddVirtual();
    AddVirtual(3, 3, 2540000, 0);
    tagDESIGNENV& env = GetDesignEnv();
    CPanelizeDlg dlg(Design(), 1);
    dlg.Cols = "4";
    // No drops the typed 4 and still lets the selection move on; the record keeps its 2 columns
    // and stays active.
    HeadlessUiPort().PushAnswer(IdNo);
    ASSERT_TRUE(dlg.SelectPanel(2));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Panel settings have been changed.\n\nSave new settings?"});
    EXPECT_EQ(env.Panels[1].Columns, 2);
    EXPECT_EQ(env.Panels[1].InUse, 1);
    // Saved but invalid: the selection stays.
    dlg.Cols = dlg.Rows = "1";
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_FALSE(dlg.SelectPanel(1));
    EXPECT_EQ(dlg.Selected(), 2);
    EXPECT_EQ(env.Panels[2].Columns, 3);
    Shown();
    // Rows still holds 1 from the refused attempt, but 5 x 1 is more than one copy and passes.
    // OnOK stores the change without asking and clears the active flag, since the panel was not
    // panelized with these settings.
    dlg.Cols = "5";
    EXPECT_EQ(dlg.OnOK(), 2);
    EXPECT_EQ(env.Panels[2].Columns, 5);
    EXPECT_EQ(env.Panels[2].InUse, 0);
    EXPECT_FALSE(IsVirtualPanelActive(2));
}

TEST_F(PanelizeDialogTest, TheHundredthVirtualPanelIsRefused)
{
    // Steps of 25400 units, 0.01 inch apart, make every panel new, so the numbers run from 1 up to
    // the limit.
    for (int i = 1; i <= kMaxVirtualPanelNumber; ++i)
        ASSERT_EQ(FindOrAddVirtualPanel(Design(), 2, 1, i * 25400, 0, true), i);
    // 0 reports that no number is left. A step already in the table is still found when it is
    // full, as the seventh shows.
    EXPECT_EQ(FindOrAddVirtualPanel(Design(), 2, 1, 100 * 25400, 0, true), 0);
    EXPECT_EQ(FindOrAddVirtualPanel(Design(), 2, 1, 7 * 25400, 0, true), 7);
    AddLayerToVirtualPanel(Design(), 1, 0);
    // Makes panel 1 active so that the dialog opens on a virtual panel, from which another can be
    // added.
    GetDesignEnv().Panels[1].InUse = 1;
    CPanelizeDlg dlg(Design(), 1);
    EXPECT_FALSE(dlg.AddPanel("One more", {0}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"No more virtual panels can be added: 99 are set up."});
    EXPECT_EQ(GetDesignEnv().PanelCount, kMaxVirtualPanelNumber);
}

}  // namespace
