// The import's name conflict: the rename's checks, the remembered choices, the window asked through
// the import, and the remembered answer without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/StringTable.h"
#include "platform/UiPort.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace shape_set_dialogs_test {

class ShapeSetDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        SetShapeSetConflictWindow(nullptr);
        ResetSession();
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    pxtest::TempFolder m_folder{"shape-set-dialogs"};
};

// ---- the name conflict

TEST_F(ShapeSetDialogsTest, ARenameNeedsANewNameThatDiffersInMoreThanCase)
{
    CShapeSetConflictDialog d("Stencil Shape Set Name Conflict", "Fine", "Fine1");
    EXPECT_EQ(d.newName, "Fine1");
    EXPECT_EQ(d.action, CShapeSetConflictDialog::ReplaceSet);
    EXPECT_FALSE(d.NewNameEnabled());
    EXPECT_FALSE(d.MergeModesEnabled());
    d.action = CShapeSetConflictDialog::RenameSet;
    EXPECT_TRUE(d.NewNameEnabled());
    struct Case {
        const char* name;
        bool ok;
        const char* warning;
    };
    const Case cases[] = {
        {"", false, "New shape set name must be specified."},
        {"fINE", false, "New shape set name must be different from origianl shape set name."},
        {"Fine", false, "New shape set name must be different from origianl shape set name."},
        {"Fine2", true, nullptr},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        d.newName = c.name;
        EXPECT_EQ(d.Ok(), c.ok) << c.name;
        EXPECT_EQ(Texts(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.name;
    }
    // Replace and Merge take any name.
    d.newName.clear();
    d.action = CShapeSetConflictDialog::MergeSets;
    EXPECT_TRUE(d.MergeModesEnabled());
    EXPECT_TRUE(d.Ok());
    d.mergeMode = 2;
    const tagSHAPESETCONFLICT a = d.Answer();
    EXPECT_EQ(a.action, tagSHAPESETCONFLICT::Merge);
    EXPECT_EQ(a.mergeMode, 2);
}

TEST_F(ShapeSetDialogsTest, TheDialogStartsFromTheRunsRememberedChoices)
{
    RememberedShapeSetConflict().action = tagSHAPESETCONFLICT::Merge;
    RememberedShapeSetConflict().mergeMode = 1;
    CShapeSetConflictDialog d("c", "A", "A1");
    EXPECT_EQ(d.action, CShapeSetConflictDialog::MergeSets);
    EXPECT_EQ(d.mergeMode, 1);
}

TEST_F(ShapeSetDialogsTest, AnImportAsksTheInstalledWindowAndKeepsItsChoice)
{
    static std::string asked;
    static bool answerOk = true;
    SetShapeSetConflictWindow([](CShapeSetConflictDialog& d) {
        asked = d.caption + ": " + d.originalName + " -> " + d.newName;
        d.action = CShapeSetConflictDialog::RenameSet;
        d.newName = "Renamed";
        return answerOk && d.Ok();
    });
    tagSHAPESETCONFLICT answer;
    ASSERT_TRUE(AskShapeSetConflict("Fine", "Fine1", answer));
    EXPECT_EQ(asked, "Stencil Shape Set Name Conflict: Fine -> Fine1");
    EXPECT_EQ(answer.action, tagSHAPESETCONFLICT::Rename);
    EXPECT_EQ(answer.newName, "Renamed");

    // Through the import of a stencil information file named like an existing set.
    CStencilFile info;
    CStencilShape pad;
    pad.SetKindDefaults(kShapeSquare, true, true, true);
    pad.name = StringId("Pad");
    info.shapes.push_back(pad);
    const std::string path = m_folder / "Fine.ini";
    ASSERT_TRUE(info.Save(path));
    StencilShapeSets sets;
    sets.push_back(std::make_unique<CStencilShapeSet>("Fine"));
    ASSERT_NE(ImportStencilFile(sets, path), nullptr);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1]->name, "Renamed");
    EXPECT_EQ(RememberedShapeSetConflict().action, tagSHAPESETCONFLICT::Rename);

    // Cancel: nothing added.
    answerOk = false;
    EXPECT_EQ(ImportStencilFile(sets, path), nullptr);
    EXPECT_EQ(sets.size(), 2u);
    answerOk = true;
}

TEST_F(ShapeSetDialogsTest, WithoutAWindowTheRememberedChoiceAnswers)
{
    tagSHAPESETCONFLICT answer;
    ASSERT_TRUE(AskShapeSetConflict("Fine", "Fine1", answer));
    EXPECT_EQ(answer.action, tagSHAPESETCONFLICT::Replace);
    EXPECT_EQ(answer.newName, "Fine1");
    EXPECT_TRUE(Texts().empty());
}

}  // namespace shape_set_dialogs_test
