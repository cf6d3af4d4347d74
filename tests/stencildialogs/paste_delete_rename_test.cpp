// The Paste page's "Delete/Rename..." headless: the used marks it sets first, the window opening on
// the working set, and the new names and deletions carried into the footprint's assignments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "core/StringTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PasteShapeSets.h"
#include "stencil/ShapeSetDialogs.h"

namespace {

// Runs the panel's DeleteRename without a real window and checks what reaches the library and one
// footprint. ScriptedSetupWindow is registered as the setup window, so when DeleteRename opens its
// dialog, Run lets the test's script edit it and then confirms or cancels. The fixture builds two
// shape sets and a two-pin footprint before each test and points the settings at a temporary file.
// The registered window, the questions, the messages and the settings path outlive a fixture, so
// TearDown puts them back.
class ScriptedSetupWindow : public IPasteShapeSetupWindow {
public:
    // A missing script, or one that returns false, skips Ok and makes Run return false, which is
    // how a test cancels the dialog.
    bool Run(CStencilShapeSetupDialog& dialog) override
    {
        // Read before the script runs, because the script may select another set.
        opened = dialog.ShapesLabel();
        if (!script || !script(dialog))
            return false;
        dialog.Ok(0, 0, 0, 0);
        return true;
    }
    std::function<bool(CStencilShapeSetupDialog&)> script;
    std::string opened;
};

class ShapeSetSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldSettings = SettingsPath();
        // The process id in the name keeps test processes that run side by side from sharing one
        // settings file.
        m_settings = std::filesystem::temp_directory_path() / ("deleterename-" + std::to_string(getpid()) + ".ini");
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        HeadlessUiPort().Clear();
        ResetShapeQuestions();
        // The fixture keeps ownership of the window, so TearDown has to unregister it before
        // m_window is destroyed.
        SetPasteShapeSetupWindow(&m_window);
        MakeSet("ONE", {"A", "B"});
        MakeSet("TWO", {"C"});
        m_fp = m_library.NewFootPrint();
        std::vector<CPin> pins(2);
        for (int i = 0; i < 2; ++i) {
            pins[static_cast<size_t>(i)].location = TPt<int>(i * 50000, 0);
            pins[static_cast<size_t>(i)].aperture = 10;
        }
        m_fp->SetPins(std::move(pins));
        m_fp->Rename("FP");
        // A pin holds one shape per set: pin 0 ends up with A in ONE and C in TWO, pin 1 with B in
        // ONE and nothing in TWO.
        SetFootPrintPinShape(*m_fp, 0, StringId("ONE"), StringId("A"));
        SetFootPrintPinShape(*m_fp, 1, StringId("ONE"), StringId("B"));
        SetFootPrintPinShape(*m_fp, 0, StringId("TWO"), StringId("C"));
    }
    void TearDown() override
    {
        SetPasteShapeSetupWindow(nullptr);
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
    }
    // Sets are appended, so the order of the calls fixes the indexes the tests use: ONE is 0 and
    // TWO is 1.
    void MakeSet(const std::string& name, std::vector<std::string> shapes)
    {
        auto set = std::make_unique<CStencilShapeSet>(name);
        for (const std::string& s : shapes) {
            auto shape = std::make_unique<CStencilShape>();
            shape->name = StringId(s);
            shape->SetKindDefaults(kShapeRectangle, true, true, true);
            set->shapes.push_back(std::move(shape));
        }
        m_library.shapeSets.push_back(std::move(set));
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    std::filesystem::path m_settings;
    std::string m_oldSettings;
    CFootPrintLibrary m_library;
    CFootPrint* m_fp = nullptr;
    ScriptedSetupWindow m_window;
};

TEST_F(ShapeSetSetupTest, TheUsedMarksCountTheFootPrintsAssignments)
{
    // Shape 0 takes the assignment away, so B loses its mark while A on pin 0 keeps ONE marked.
    SetFootPrintPinShape(*m_fp, 1, StringId("ONE"), 0);
    MarkUsedShapeSets(m_library);
    EXPECT_EQ(m_library.shapeSets[0]->usedMark, 1);
    EXPECT_EQ(m_library.shapeSets[0]->shapes[0]->usedMark, 1);
    EXPECT_EQ(m_library.shapeSets[0]->shapes[1]->usedMark, 0);
    SetFootPrintPinShape(*m_fp, 0, StringId("TWO"), 0);
    // Marking again must also bring a mark down: C on pin 0 was TWO's one assignment and has just
    // been removed.
    MarkUsedShapeSets(m_library);
    EXPECT_EQ(m_library.shapeSets[1]->usedMark, 0);
}

TEST_F(ShapeSetSetupTest, DeleteRenameCarriesNamesAndDeletionsIntoTheAssignments)
{
    CPasteShapePanel panel(m_library);
    panel.SetWorkingSet(StringId("ONE"));
    panel.SetCurrent(m_fp, nullptr);
    // The panel is left on TWO, the set the script deletes, so that it has to find a new working
    // set.
    panel.SetWorkingSet(StringId("TWO"));
    m_window.script = [](CStencilShapeSetupDialog& d) {
        d.SelectSet(0);
        d.RenameSet(0, "FIRST");
        d.RenameShape(0, "A2");
        // Index 1 is B, the shape pin 1 uses, so its deletion has to show in the footprint.
        d.SelectShapes({1});
        d.ToggleShapeDeletion();
        d.SelectSet(1);
        d.ToggleSetDeletion();
        return true;
    };
    ASSERT_TRUE(panel.DeleteRename());
    EXPECT_EQ(m_window.opened, "TWO Shapes") << "the window opens on the working set";
    ASSERT_EQ(m_library.shapeSets.size(), 1u);
    EXPECT_EQ(m_library.shapeSets[0]->name, "FIRST");
    ASSERT_EQ(m_library.shapeSets[0]->shapes.size(), 1u);
    EXPECT_EQ(m_library.shapeSets[0]->shapes[0]->name, StringId("A2"));
    // The entries follow the edits: ONE/A on pin 0 is now FIRST/A2, while B on pin 1 and C in TWO
    // read back as 0, no assignment.
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("FIRST")), StringId("A2"));
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 1, StringId("FIRST")), 0u);
    EXPECT_EQ(LookupPinShape(m_fp->pasteShapes, 0, StringId("TWO")), 0u);
    EXPECT_EQ(panel.WorkingSetName(), StringId("FIRST")) << "the working set went: the first set";

    // Cancel changes nothing; deleting every set leaves no working set.
    m_window.script = [](CStencilShapeSetupDialog&) { return false; };
    EXPECT_FALSE(panel.DeleteRename());
    m_window.script = [](CStencilShapeSetupDialog& d) {
        // No SelectSet is needed, as the dialog opens on the working set, FIRST, the one set left.
        d.ToggleSetDeletion();
        return true;
    };
    ASSERT_TRUE(panel.DeleteRename());
    EXPECT_TRUE(m_library.shapeSets.empty());
    EXPECT_EQ(panel.WorkingSet(), nullptr);
    EXPECT_EQ(panel.EditShape().kind, kShapeUndefined);
}

}  // namespace
