// IPC-2581 files through the program: File > Open of a file with "<IPC-2581 " in its first lines,
// File > Import > IPC-2581 (1847) with a scripted file answer, and Import Stackup (1856) into the
// opened design.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "core/StringTable.h"
#include "io/FormatRegistry.h"
#include "layers/LayerTable.h"
#include "layers/Stackup.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/StackupModel.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"

namespace fs = std::filesystem;

namespace {

// Builds the path of a consortium test case, which the tests copy into their own folder and open
// through the format registry, the document functions or the dispatcher. File dialogs are answered
// from a queue in the headless port, so an answer has to be pushed before its command is
// dispatched. The outcome is read from the global design state: the stack-up, the requirement
// sets, the layer table and the design's name.
std::string Ipc2581Case(const char* name)
{
    return std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/" + name;
}

class Ipc2581CommandsTest : public shelltest::ProgramTest {
protected:
    Ipc2581CommandsTest() : shelltest::ProgramTest("ipc2581cmd") {}
    // Counts the layers in use by adding the negated flag as 0 or 1. Comparing this count before
    // and after an import keeps the test independent of how many layers the board brought along.
    int UsedLayers() const
    {
        const CLayerTable& t = *GetLayerTable();
        int n = 0;
        for (int i = 0; i < t.GetCount(); ++i)
            n += !t.GetLayer(i)->IsUnused();
        return n;
    }
};

}  // namespace

TEST_F(Ipc2581CommandsTest, FileOpenTakesAnIpc2581FileAndItsStackupImportsIntoIt)
{
    const std::string path = Ipc2581Case("testcase3-revc-full.xml");
    const std::string stackup = Ipc2581Case("testcase9-revc-stackup.xml");
    // The test data may be absent on a machine, and the test then reports itself as skipped
    // instead of failed.
    if (!fs::exists(path) || !fs::exists(stackup))
        GTEST_SKIP() << "the consortium test cases are not in the shared test data";
    const std::string source = m_folder / "testcase3.xml";
    fs::copy_file(path, source);
    FileProbe probe;
    ASSERT_TRUE(CFormatRegistry::Probe(source, probe));
    const std::vector<IFormatReader*> candidates = FileFormats().Candidates(probe);
    ASSERT_FALSE(candidates.empty());
    // Compares pointers: the first candidate has to be the very reader registered under that name,
    // ahead of other readers that might also take the file.
    EXPECT_EQ(candidates.front(), FileFormats().FindReader("IPC-2581"));

    ASSERT_EQ(OpenDocumentFile(source, *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_STREQ(StringPtr(DesignStackup()->name), "PRIMARY");
    EXPECT_EQ(DesignReqSets().GetCount(), 11);
    const int before = UsedLayers();

    // Import Stackup: the file dialog's answer, the stack-up's 15 layers on top.
    HeadlessUiPort().PushFileAnswer(stackup);
    DispatchCommand(1856);
    EXPECT_EQ(UsedLayers(), before + 15);
    // Fetched again after the import, so the thickness is read from the stack-up the design has
    // now.
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_EQ(DesignStackup()->thickness, 171660);
    EXPECT_STREQ(GetLayerTable()->GetLayer(0)->GetName(), "SOLDERMASK_TOP");
}

TEST_F(Ipc2581CommandsTest, ImportCommandOpensTheChosenFileAsTheDesign)
{
    const std::string path = Ipc2581Case("testcase3-revc-full.xml");
    if (!fs::exists(path))
        GTEST_SKIP() << "testcase3 is not in the shared test data";
    const std::string source = m_folder / "board.xml";
    fs::copy_file(path, source);
    HeadlessUiPort().PushFileAnswer(source);
    DispatchCommand(1847);
    // The design takes the folder and stem of the chosen file with its own extension: board.xml
    // gives board.prdx.
    EXPECT_EQ(GetDesignEnv().DesignName, m_folder / "board.prdx");
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_EQ(DesignReqSets().GetCount(), 11);

    // A cancelled file dialog imports nothing.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    // The name stays the same after the cancel, so the design opened before is still the current
    // one.
    DispatchCommand(1847);
    EXPECT_EQ(GetDesignEnv().DesignName, m_folder / "board.prdx");
}
