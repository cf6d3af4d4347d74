// File > Export > GenCAD (command 1678): the netlist question, the file dialog and its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GenCADFixture.h"
#include "appsvc/Options.h"
#include "netlist/NetlistCheck.h"
#include "shell/Dispatcher.h"

namespace {

using namespace gencadtest;

// Runs the export command through the dispatcher against a headless UI port, which hands out
// queued answers and records the dialogs asked for. Answers must be queued before the dispatch.
// The design is two pads an inch apart joined by a track; the tests that should reach the file
// dialog generate a netlist first, the other declines to.
class GenCADCommandTest : public GenCADTest {
protected:
    void SetUp() override
    {
        GenCADTest::SetUp();
        Flash(kTop, 0, 0, Round(50000));
        Flash(kTop, kInch, 0, Round(50000));
        ASSERT_TRUE(Layer(kTop).AddDraw({0, 0}, {kInch, 0}, Round(10000), 0, 0, 0, false));
    }
    std::string Out(const std::string& name) const { return m_folder.Path() + "/" + name; }
};

TEST_F(GenCADCommandTest, DecliningTheNetlistAsksNothingMoreAndWritesNothing)
{
    HeadlessUiPort().PushAnswer(IdNo);
    DispatchCommand(1678);
    for (const auto& m : HeadlessUiPort().Messages())
        EXPECT_EQ(m.request.text.find("Export GenCAD"), std::string::npos);
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().empty());
}

TEST_F(GenCADCommandTest, CancelInTheFileDialogWritesNothing)
{
    ASSERT_TRUE(ToolsNetlistGenerate(Table(), 2540));
    // Drops what the netlist run left in the port, so the dialogs counted below are the command's
    // own.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    // A cancelled export must leave the aperture list as it was, so the last D-code is compared
    // before and after.
    const int before = Apertures().UpdateLastDCode();
    DispatchCommand(1678);
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Export GenCAD Design");
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].defaultExtension, "cad");
    EXPECT_TRUE(HeadlessUiPort().FileDialogs()[0].save);
    EXPECT_EQ(Apertures().UpdateLastDCode(), before);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
        EXPECT_NE(entry.path().extension(), ".cad") << entry.path();
}

TEST_F(GenCADCommandTest, TheChosenFileIsWrittenAndItsFolderRemembered)
{
    ASSERT_TRUE(ToolsNetlistGenerate(Table(), 2540));
    HeadlessUiPort().Clear();
    // The folder is made beforehand, so the test does not depend on the export creating it.
    std::filesystem::create_directory(Out("jobs"));
    HeadlessUiPort().PushFileAnswer(Out("jobs/board.cad"));
    DispatchCommand(1678);
    ASSERT_TRUE(std::filesystem::exists(Out("jobs/board.cad")));
    const auto lines = SplitLines(Read(Out("jobs/board.cad")));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "$HEADER");
    EXPECT_EQ(lines[1], "GENCAD 1.4");
    EXPECT_EQ(lines.back(), "$ENDCHANGES");
    // The folder alone is remembered, without the file name.
    EXPECT_EQ(Options().paths.Text("Export GenCAD"), Out("jobs"));
}

}  // namespace
