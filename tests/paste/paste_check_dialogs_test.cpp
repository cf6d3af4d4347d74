/*
 * Drives the three paste check dialogs without a window, from their first values through typed
 * text to what OK stores. Each test sets the layer types, builds a context from the layer table
 * and hands it to a dialog. Fields are then set directly or through SetText, and Stored looks up
 * what OnOK saved. Layer numbers in the text fields start at 1, the stored ones at 0. An answer to
 * a message box has to be queued before the OnOK that asks for it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PasteCheckFixture.h"
#include "appsvc/Units.h"
#include "platform/Settings.h"
#include "stencil/paste/PasteCheckDialogs.h"

namespace {

// Returns INT_MIN for a key that was never stored, a value that none of the settings saved in
// these tests takes.
int Stored(const char* key) { return AppSettings().GetInt(kPasteAnalysisSection, key, INT_MIN); }

TEST_F(PasteCheckTest, DialogsStartFromTheirSettings)
{
    const tagPASTECHECKCONTEXT context = tagPASTECHECKCONTEXT::Of(*m_table);
    EXPECT_EQ(context.ncLayers, std::vector<int>{kDrills});
    CPasteOnDrillDlg onDrill(context);
    EXPECT_TRUE(onDrill.top);
    EXPECT_TRUE(onDrill.bottom);
    EXPECT_EQ(onDrill.clearance, 2540);
    EXPECT_EQ(onDrill.drillLayer, kDrills);  // no stored layer: the first NC layer
    EXPECT_EQ(onDrill.Text(CPasteOnDrillDlg::kDrillLayer), std::to_string(kDrills + 1));
    CPasteToMaskDlg toMask(context);
    EXPECT_EQ(toMask.clearance, 2540);
    CPasteToPasteDlg toPaste(context);
    EXPECT_EQ(toPaste.within, 10160);
    EXPECT_EQ(toPaste.between, 10160);
    EXPECT_EQ(toPaste.maxErrors, -1);
    EXPECT_EQ(toPaste.Text(CPasteToPasteDlg::kMaxErrors), "-1");
}

TEST_F(PasteCheckTest, SidesWithoutTheirLayersAreUnavailable)
{
    Layer(kPasteBot)->Type = LT_DRAWING;
    // The drill check is left with its top side only. The mask check needs paste and mask on the
    // same side and now finds neither pair complete.
    Layer(kMaskTop)->Type = LT_DRAWING;
    const tagPASTECHECKCONTEXT context = tagPASTECHECKCONTEXT::Of(*m_table);
    CPasteOnDrillDlg onDrill(context);
    EXPECT_TRUE(onDrill.IsEnabled(CPasteOnDrillDlg::kTop));
    EXPECT_FALSE(onDrill.IsEnabled(CPasteOnDrillDlg::kBottom));
    EXPECT_FALSE(onDrill.bottom);
    CPasteToMaskDlg toMask(context);  // top lacks its mask, bottom its paste
    EXPECT_FALSE(toMask.IsEnabled(CPasteToMaskDlg::kTop));
    EXPECT_FALSE(toMask.IsEnabled(CPasteToMaskDlg::kBottom));
    EXPECT_FALSE(toMask.top || toMask.bottom);
    ASSERT_TRUE(toMask.OnOK());
    EXPECT_EQ(Stored("Paste To Mask Top"), INT_MIN);  // an unavailable side stores nothing
    EXPECT_EQ(Stored("Paste To Mask Clearance"), 2540);
}

TEST_F(PasteCheckTest, PasteOnDrillTakesOnlyNcLayers)
{
    Layer(5)->Type = LT_NC;
    CPasteOnDrillDlg dialog(tagPASTECHECKCONTEXT::Of(*m_table));
    struct Case {
        std::string text;
        bool taken;
        int layer;
    } cases[] = {
        {"6", true, 5}, {"1", false, 5}, {"0", false, 5}, {"99", false, 5}, {"x", false, 5}, {"3", true, kDrills},
    };
    // The cases build on each other: a refused text leaves the layer of the case before, so after
    // "6" it stays 5 until "3" names another NC layer.
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.SetText(CPasteOnDrillDlg::kDrillLayer, c.text), c.taken) << c.text;
        EXPECT_EQ(dialog.drillLayer, c.layer) << c.text;
    }
    EXPECT_FALSE(dialog.ChooseLayer(kPasteTop));
    EXPECT_TRUE(dialog.ChooseLayer(5));
    ASSERT_TRUE(dialog.OnOK());
    EXPECT_EQ(Stored("Paste On Drill Layer"), 5);
    // A stored layer that is no NC layer any more gives way to the first NC layer.
    Layer(5)->Type = LT_DRAWING;
    EXPECT_EQ(CPasteOnDrillDlg(tagPASTECHECKCONTEXT::Of(*m_table)).drillLayer, kDrills);
}

TEST_F(PasteCheckTest, PasteOnDrillWithoutADrillLayerStaysOpen)
{
    Layer(kDrills)->Type = LT_DRAWING;
    CPasteOnDrillDlg dialog(tagPASTECHECKCONTEXT::Of(*m_table));
    EXPECT_FALSE(dialog.IsEnabled(CPasteOnDrillDlg::kDrillLayer));
    EXPECT_FALSE(dialog.IsEnabled(CPasteOnDrillDlg::kLayerButton));
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Warning: Drill layer must be specified."});
    // The missing drill layer is noticed before the clearance is stored, so a refused OK saves no
    // part of the settings.
    EXPECT_EQ(Stored("Paste On Drill Clearance"), INT_MIN);
}

TEST_F(PasteCheckTest, LengthsAreTypedInDisplayUnits)
{
    CPasteToPasteDlg dialog(tagPASTECHECKCONTEXT::Of(*m_table));
    struct Case {
        std::string text;
        bool taken;
    } cases[] = {{"0.005", true}, {"0", true}, {"-0.001", false}, {"abc", false}, {"", false}, {"1e30", false}};
    for (const Case& c : cases) {
        // A marker value that a refused text must leave alone. Among the refused, "1e30" is a
        // number, but far too large for an int length.
        dialog.within = 777;
        EXPECT_EQ(dialog.SetText(CPasteToPasteDlg::kWithin, c.text), c.taken) << c.text;
        if (!c.taken) {
            EXPECT_EQ(dialog.within, 777) << c.text;
        }
    }
    ASSERT_TRUE(dialog.SetText(CPasteToPasteDlg::kBetween, FormatCoord(20320)));
    EXPECT_EQ(dialog.between, 20320);
    EXPECT_EQ(dialog.Text(CPasteToPasteDlg::kBetween), FormatCoord(20320));
}

TEST_F(PasteCheckTest, PasteToPasteParametersAndTheNoSidesQuestion)
{
    CPasteToPasteDlg dialog(tagPASTECHECKCONTEXT::Of(*m_table));
    dialog.within = 5000;
    dialog.between = 8000;
    struct Case {
        int maxErrors;
        int expected;
    } cases[] = {{-1, INT_MAX}, {-5, INT_MAX}, {0, 0}, {7, 7}};
    // A negative maximum means no limit and becomes INT_MAX, while 0 is kept as it is. The
    // remaining count starts out equal to the maximum.
    for (const Case& c : cases) {
        dialog.maxErrors = c.maxErrors;
        const tagPASTETOPASTE p = dialog.GetParameters();
        EXPECT_EQ(p.maxErrors, c.expected) << c.maxErrors;
        EXPECT_EQ(p.remainingErrors, c.expected) << c.maxErrors;
        // The search reaches 8,000, the greater of the two spacings set above.
        EXPECT_EQ(p.searchDistance, 8000);
    }
    dialog.top = dialog.bottom = false;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Paste to Paste Check: No paste layers selected, continue?"});
    // Answering No keeps the dialog open and leaves the settings unsaved; only the Yes below
    // stores them.
    EXPECT_EQ(Stored("Paste To Paste Within Spacing"), INT_MIN);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(Stored("Paste To Paste Within Spacing"), 5000);
    EXPECT_EQ(Stored("Paste To Paste Top"), 0);
    // The 7 is the field's value from the last case above, saved as typed.
    EXPECT_EQ(Stored("Paste To Paste Max Errors"), 7);
}

}  // namespace
