// "Device Spacing Analysis" driven through its model: the check list, the part trees of the current
// check, max errors, and what Run, Close and Cancel keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssemblyCheckFixture.h"
#include "analysis/assembly/AssemblyDialog.h"
#include "analysis/assembly/AssemblySetup.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "platform/UiPort.h"

namespace {

// Drives the dialog's model directly, with the headless UI port standing in for the user. Every
// test builds a CAASetup and a dialog over it and the fixture's m_table, then works on the
// dialog's own copy of the checks; the setup changes when the dialog writes back, as Close does.
// Answers to prompts, questions and file dialogs have to be queued on the port before the call
// that asks for them, because that call runs to its end before returning. What was shown is read
// back from the port afterwards.
class AssemblyDialogTest : public assemblychecktest::AssemblyCheckTest {
protected:
    // Gathers the texts from the port's whole message list in the order they were shown, so an
    // index or back() also counts messages from earlier steps of the same test.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const auto& m : HeadlessUiPort().Messages())
            t.push_back(m.request.text);
        return t;
    }
};

TEST_F(AssemblyDialogTest, ValidateDisablesTheCheckerTree)
{
    CAASetup setup;
    setup.AddCheck("Check_1", AA_PIN_TO_PIN, 50800);
    CAssemblyAnalysisDlg dialog(setup, *m_table);
    EXPECT_TRUE(dialog.CheckerTreeEnabled());
    // Type changes act on the current check at once: Validate switches the checker tree off, and
    // going back to a spacing type switches it on again.
    dialog.SetType(0, AA_VALIDATE);
    EXPECT_FALSE(dialog.CheckerTreeEnabled());
    EXPECT_EQ(dialog.Rows()[0].type, "Validate");
    dialog.SetType(0, AA_OUTLINE_TO_OUTLINE);
    EXPECT_TRUE(dialog.CheckerTreeEnabled());
}

TEST_F(AssemblyDialogTest, AddTakesANameWithoutBlanksAndRefusesEmptyOrUsedOnes)
{
    CAASetup setup;
    setup.AddCheck("Check_1", AA_PIN_TO_PIN, 50800);
    CAssemblyAnalysisDlg dialog(setup, *m_table);
    // One Add call uses up these three answers, asking again after each refusal. Blanks are taken
    // out before the checks: the first answer becomes empty, "Check _1" becomes the used
    // "Check_1", and "My Check 2" passes as "MyCheck2".
    HeadlessUiPort().PushStringAnswer(std::string("   "));
    HeadlessUiPort().PushStringAnswer(std::string("Check _1"));
    HeadlessUiPort().PushStringAnswer(std::string("My Check 2"));
    ASSERT_TRUE(dialog.Add());
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "The name of the check must be specified!");
    EXPECT_EQ(texts[1], "The name of the check must be unique!");
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[1].name, "MyCheck2");
    // The added check becomes the current row, so the tree and spacing calls that follow would act
    // on it.
    EXPECT_EQ(dialog.CurrentRow(), 1);
    EXPECT_EQ(dialog.Current()->spacing, 50800);
    // The proposal is the first free number; a headless Cancel ends the prompt.
    EXPECT_FALSE(dialog.Add());
    const auto prompts = HeadlessUiPort().StringDialogs();
    ASSERT_FALSE(prompts.empty());
    // "Check_1" is taken, so 2 is the first free number; "MyCheck2" does not use it up because the
    // whole name is compared.
    EXPECT_EQ(prompts.back().initial, "Check_2");
}

TEST_F(AssemblyDialogTest, CloseKeepsRunNeedsAnEnabledCheckCancelDrops)
{
    CAASetup setup;
    setup.AddCheck("Check_1", AA_PIN_TO_PIN, 50800);
    {
        CAssemblyAnalysisDlg dialog(setup, *m_table);
        // This turns off the one check there is, which leaves Run nothing to do, so it refuses and
        // the dialog stays usable.
        dialog.ToggleEnabled(0);
        EXPECT_FALSE(dialog.Run());
        EXPECT_EQ(Texts().back(), "At least one check must be selected to run!");
        EXPECT_TRUE(setup.GetFirstCheck()->enabled);  // nothing written back yet
        // Close writes the working copy back even though Run was refused, and marks the design as
        // modified.
        dialog.Close();
    }
    EXPECT_FALSE(setup.GetFirstCheck()->enabled);
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    {
        CAssemblyAnalysisDlg dialog(setup, *m_table);
        dialog.ToggleEnabled(0);
        // Delete asks for confirmation, so the Yes must be waiting before the call.
        HeadlessUiPort().PushAnswer(IdYes);
        ASSERT_TRUE(dialog.Delete());
        // With its last check gone the dialog has no current check; callers of Current() must
        // expect null here.
        EXPECT_EQ(dialog.Current(), nullptr);
        // Cancel: the dialog goes without writing back.
    }
    // The toggle and the deletion both happened in the working copy, which went away with the
    // dialog, so the setup still holds its check.
    EXPECT_EQ(setup.CheckCount(), 1);
}

TEST_F(AssemblyDialogTest, MaxErrorsTextAndNoLimit)
{
    CAASetup setup;
    CAssemblyAnalysisDlg dialog(setup, *m_table);
    EXPECT_EQ(dialog.MaxErrorsText(), "100");
    // No limit shows as "None" and locks the edit. The earlier number is remembered, so the second
    // toggle brings back 100.
    dialog.ToggleNoLimit();
    EXPECT_EQ(dialog.MaxErrorsText(), "None");
    EXPECT_FALSE(dialog.MaxErrorsEditable());
    dialog.ToggleNoLimit();
    EXPECT_EQ(dialog.Working().maxErrors, 100);
    // "None" maps to the largest 32-bit int. Other texts are read as leading digits: "7abc" stops
    // at the letter and gives 7, while "x12" has no digit in front and gives 0 instead of an
    // error.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"None", 2147483647}, {"250", 250}, {"x12", 0}, {"", 0}, {"7abc", 7}};
    for (const auto& c : cases) {
        dialog.SetMaxErrorsText(c.text);
        EXPECT_EQ(dialog.Working().maxErrors, c.value) << c.text;
    }
}

TEST_F(AssemblyDialogTest, TreesShowGroupsAndMarksOfTheCurrentCheck)
{
    CAASetup none;
    {
        CAssemblyAnalysisDlg empty(none, *m_table);
        EXPECT_TRUE(empty.Tree(0).empty());  // no parts: not even "Devices"
    }
    CFootPrint* smd = Footprint(false);
    CFootPrint* thd = Footprint(true);
    Part(1, smd, 0, true, "R10");
    Part(2, smd, 100000, true, "R9");
    Part(3, thd, 200000, true, "J1");
    CAASetup setup;
    // Part 2 is R9, so the current check starts with one of the three parts in the list that
    // Tree(0) shows.
    setup.AddCheck("Check_1", AA_PIN_TO_PIN, 50800)->checkees.AddId(2);
    CAssemblyAnalysisDlg dialog(setup, *m_table);
    std::vector<tagAATREENODE> tree = dialog.Tree(0);
    ASSERT_EQ(tree.size(), 1u);
    // The reference points into the local copy of the tree, so root stays as it was while the
    // dialog's marks change further down. Fresh marks have to come from a new Tree call.
    const tagAATREENODE& root = tree[0];
    EXPECT_EQ(root.text, "Devices");
    ASSERT_EQ(root.children.size(), 2u);
    const tagAATREENODE& smdNode = root.children[0];
    EXPECT_EQ(smdNode.text, "SMD");
    ASSERT_EQ(smdNode.children.size(), 2u);
    // Natural order: R9 before R10.
    EXPECT_EQ(smdNode.children[0].text, "R9");
    // A part's mark is 2 when it is listed and 1 when it is not: R9 has 2, R10 has 1.
    EXPECT_EQ(smdNode.children[0].image, 2);
    EXPECT_EQ(smdNode.children[1].image, 1);
    // Groups count differently from parts: 0 for no part listed, 1 for some, 2 for all. SMD has
    // one of two and gets 1, the second group has none and gets 0, and the root with one of three
    // gets 1.
    EXPECT_EQ(smdNode.image, 1);
    EXPECT_EQ(root.children[1].image, 0);
    EXPECT_EQ(root.image, 1);
    // Checking the second group adds J1, and toggling part 1 adds R10. With R9 from the start that
    // makes three of three, so the root turns to 2.
    dialog.TreeChoice(0, root.children[1], AA_CHECK_ALL);
    dialog.TogglePart(0, 1);
    EXPECT_EQ(dialog.Tree(0)[0].image, 2);
    dialog.TreeChoice(0, dialog.Tree(0)[0], AA_UNCHECK_ALL);
    EXPECT_EQ(dialog.Tree(0)[0].image, 0);
    // Sorted by device, the parts go under device nodes.
    dialog.TreeChoice(0, dialog.Tree(0)[0], AA_SORT_BY_DEVICE);
    // Copied out of the tree, so the node can still be handed to TreeChoice below.
    const tagAATREENODE byDevice = dialog.Tree(0)[0].children[0];
    ASSERT_EQ(byDevice.children.size(), 1u);
    EXPECT_EQ(byDevice.children[0].kind, tagAATREENODE::Device);
    EXPECT_EQ(byDevice.children[0].text, "RDEV");
    EXPECT_EQ(byDevice.children[0].children.size(), 2u);
    // A choice on a device node reaches the parts below it. R9 and R10 share RDEV, so this one
    // choice lists the whole SMD group; J1 is not needed for that.
    dialog.TreeChoice(0, byDevice.children[0], AA_CHECK_ALL);
    EXPECT_TRUE(dialog.Current()->checkees.HasAllSmdParts(*m_table));
}

TEST_F(AssemblyDialogTest, WithoutACheckTreesShowNothingListedAndClicksDoNothing)
{
    CFootPrint* smd = Footprint(false);
    Part(1, smd, 0);
    CAASetup setup;
    CAssemblyAnalysisDlg dialog(setup, *m_table);
    // The trees are built from the design's parts even when the setup has no check, so clicks can
    // arrive while Current() is null. They must be ignored rather than followed.
    dialog.TogglePart(0, 1);
    dialog.TreeChoice(0, dialog.Tree(0)[0], AA_CHECK_ALL);
    const tagAATREENODE root = dialog.Tree(0)[0];
    EXPECT_EQ(root.image, 0);
    // 1 is the mark of an unlisted part, though the same number on a group would mean partly
    // listed.
    EXPECT_EQ(root.children[0].children[0].image, 1);
    EXPECT_EQ(dialog.Current(), nullptr);
}

TEST_F(AssemblyDialogTest, SaveAndLoadThroughTheFileDialogKeepTheFolder)
{
    CAASetup setup;
    setup.AddCheck("Check_1", AA_PIN_TO_PIN, 50800);
    CAssemblyAnalysisDlg dialog(setup, *m_table);
    const std::string path = m_folder.Path() + "/checks.chk";
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(dialog.SaveWithDialog());
    // The folder is remembered without the file name, as the start for later file dialogs.
    EXPECT_EQ(ProfileGetString("Analysis", "Assembly Path", "."), m_folder.Path());
    HeadlessUiPort().PushFileAnswer(path);
    ASSERT_TRUE(dialog.LoadWithDialog());
    // Loading does not replace the list: the one check present plus the one saved from it make two
    // rows.
    EXPECT_EQ(dialog.Rows().size(), 2u);  // a loaded file adds its checks
    const auto asked = HeadlessUiPort().FileDialogs();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Load Assembly Analysis Check File");
    // Cancel changes nothing.
    EXPECT_FALSE(dialog.LoadWithDialog());
    EXPECT_EQ(dialog.Rows().size(), 2u);
}

}  // namespace
