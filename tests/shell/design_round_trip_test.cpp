// Save, open, save under the program's own wiring: what the composition root installs takes no
// unique ids from a design while it is read, so the second save equals the first but for its date.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "shell/Document.h"
#include "shell/ImportCommands.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"

namespace {

class DesignRoundTripTest : public shelltest::ProgramTest {
protected:
    DesignRoundTripTest() : shelltest::ProgramTest("roundtrip") {}
    static std::string WithoutCreated(std::string text)
    {
        const std::size_t at = text.find("\tCreated\t");
        return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
    }
};

}  // namespace

TEST_F(DesignRoundTripTest, AGerberWithACommentMarkInItsNameSavesTheSameAfterReopening)
{
    const std::string gerber = Path("TOP#1.gbr");
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n";
    CLayerTable& design = *GetLayerTable();
    ASSERT_EQ(OpenDocumentFile(gerber, design), DocumentOpen::Opened);
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("a.prdx")), DocumentSave::Saved);
    const std::string first = Read(Path("a.prdx"));
    // Each save opened again and saved under a new name: every save is the first one.
    std::string previous = Path("a.prdx");
    for (const char* name : {"b.prdx", "c.prdx", "d.prdx"}) {
        ASSERT_EQ(OpenDocumentFile(previous, *GetLayerTable()), DocumentOpen::Opened);
        ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path(name)), DocumentSave::Saved);
        EXPECT_EQ(WithoutCreated(Read(Path(name))), WithoutCreated(first)) << name;
        previous = Path(name);
    }
    EXPECT_NE(first.find("TOP#1"), std::string::npos);
    EXPECT_EQ(GetLayerTable()->GetLayer(0)->LyrName.find("TOP#1"), 0u) << GetLayerTable()->GetLayer(0)->LyrName;
}

TEST_F(DesignRoundTripTest, AnImportedDesignSavesTheSameAfterReopeningInANewRun)
{
    // Pads of 0.1 inch at (0,0) and (1,1) inch: the layer's extents reach half a pad beyond the
    // centres, and a design opened in a run that read no Gerber keeps them so.
    const std::string gerber = Path("pads.gbr");
    std::ofstream(gerber) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.1000*%\nD10*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n";
    ASSERT_EQ(OpenDocumentFile(gerber, *GetLayerTable()), DocumentOpen::Opened);
    // A drill program beside it: its tools take the colours of palette slots 1 and 2.
    const std::string drill = Path("holes.drl");
    std::ofstream(drill) << "M48\nINCH\nT1C0.0315\nT2C0.0400\n%\nG90\nG05\nT1\nX0.5Y0.5\nT2\nX0.7Y0.5\nM30\n";
    ASSERT_TRUE(ImportFromMacro(*GetLayerTable(), 1, drill, 2));
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("imported.prdx")), DocumentSave::Saved);
    const std::string imported = Read(Path("imported.prdx"));
    EXPECT_NE(imported.find("\tExtents\t-0.050, -0.050, 1.050, 1.050"), std::string::npos) << imported.substr(0, 1500);
    EXPECT_NE(imported.find("T2 Drill"), std::string::npos);

    // A new run of the program: every session value back at its start.
    ResetSession();
    pxtest::StartCleanSession(m_folder);
    ASSERT_TRUE(InitializeProgram());
    ASSERT_EQ(OpenDocumentFile(Path("imported.prdx"), *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("reopened.prdx")), DocumentSave::Saved);
    EXPECT_EQ(WithoutCreated(Read(Path("reopened.prdx"))), WithoutCreated(imported));
}

// An IPC-2581 file opened through the open chain, saved, opened and saved again: the second save
// is the first but for its date (the tool tables are the design's, not added to the old ones).
TEST_F(DesignRoundTripTest, AnOpenedIpc2581DesignSavesTheSameAfterReopening)
{
    const std::string source =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml";
    if (!std::ifstream(source))
        GTEST_SKIP() << "no " << source;
    ASSERT_EQ(OpenDocumentFile(source, *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("a.prdx")), DocumentSave::Saved);
    const std::string first = Read(Path("a.prdx"));
    EXPECT_NE(first.find("\"DrillTools\""), std::string::npos);
    ASSERT_EQ(OpenDocumentFile(Path("a.prdx"), *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), Path("b.prdx")), DocumentSave::Saved);
    EXPECT_EQ(WithoutCreated(Read(Path("b.prdx"))), WithoutCreated(first));
}
