// The IMPORTODB block against a shell whose "archives" (names ending in ".tgz") unpack into a real
// folder of the session, and whose other paths are job folders as they stand.
#include <filesystem>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "macro/MacroShell.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// Checks how the IMPORTODB block turns its lines into calls on the shell and when it gives back an
// unpacked job folder. FILE is resolved to a job folder, GO 0 and GO 1 ask the shell for the
// steps, and GO or GO 2 imports with the job, step, level and net flag gathered so far. The shell
// records each of these calls in order, and the tests compare the records with the macro's
// variables. It also makes and removes real folders, so the clean-up can be seen on disk.
struct tagODBCALL {
    std::string job, step;
    int level = -1;
    bool assign = false;
};

class COdbShell : public IMacroShell {
public:
    std::string DesignPath() override { return design; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    // The result is the job folder, or empty when the path is neither kind, which the macro
    // reports as a data error. A filled unpacked tells the caller that it has a folder to delete;
    // it is cleared first so that a plain job folder leaves nothing to delete.
    std::string ResolveOdbJob(const std::string& path, std::string& unpacked) override
    {
        unpacked.clear();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (path.rfind("/jobs/", 0) == 0)
            return path;
        if (path.size() > 4 && path.substr(path.size() - 4) == ".tgz") {
            // The counter numbers the folders odb1, odb2 and so on and runs on through all macros
            // of one test, which lets a test predict the names.
            unpacked = (fs::path(SessionFolder()) / ("odb" + std::to_string(++made))).string();
            fs::create_directories(unpacked);
            // The job lies one level below the unpacked folder, so deleting the job path alone
            // would leave its parent behind.
            return unpacked + "/job";
        }
        return {};
    }
    std::vector<std::string> OdbSteps(const std::string& job) override
    {
        listed.push_back(job);
        return {"pcb", "panel"};
    }
    bool ImportOdb(const std::string& job, const std::string& step, int level, bool assign) override
    {
        imports.push_back({job, step, level, assign});
        // Sets the design path as an import would, so that the macro's $DSNNAME can be seen to
        // follow it.
        design = "/out/board.prdx";
        return true;
    }
    void DeleteOdbFolder(const std::string& folder) override
    {
        deleted.push_back(folder);
        // With an error code, remove_all reports a failure there and doesn't throw into the macro
        // run.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    int made = 0;
    std::string design;
    std::vector<std::string> listed, deleted;
    std::vector<tagODBCALL> imports;
};

class OdbImportBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        // The global shell pointer refers to a member of this fixture, so TearDown clears it
        // before the fixture is destroyed.
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    COdbShell shell;
};

}  // namespace

TEST_F(OdbImportBodiesTest, GoImportsWithTheBlocksSettingsAndCountsOrListsTheSteps)
{
    const std::string head = "IMPORTODB\nFILE \"/jobs/Board A\"\nSTEP \"pcb\"\nDATALEVEL 2\nASSIGNEXNETS $$YES\n";
    // The same head opens two blocks: the first GO 0 returns the step count, the second GO 1 fills
    // $names and a bare GO then imports.
    Run(Wrap("SETGLOBAL $count = -1\nSETGLOBAL $status = -1\nSTRSETGLOBAL $names, \"\"\n" + head +
             "GO 0\nEND\nSET $count = $$STATUS\n" + head + "GO 1, $names\nGO\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("count"), 2);
    EXPECT_EQ(Text("names"), "pcb, panel");
    EXPECT_EQ(Number("status"), 1);
    // GO 0 and GO 1 only list steps, so three GO lines lead to a single import.
    ASSERT_EQ(shell.imports.size(), 1u);
    EXPECT_EQ(shell.imports[0].job, "/jobs/Board A");
    EXPECT_EQ(shell.imports[0].step, "pcb");
    EXPECT_EQ(shell.imports[0].level, 2);
    EXPECT_TRUE(shell.imports[0].assign);
    EXPECT_EQ(Text("$DSNNAME"), "/out/board.prdx");
    // A job folder given as it is, however it is written, is never deleted.
    EXPECT_TRUE(shell.deleted.empty());

    // The opener starts from the defaults: EDA data, no external nets, the job's own step.
    Run(Wrap("IMPORTODB\nFILE \"/jobs/Board A/\"\nGO 2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.imports.size(), 2u);
    EXPECT_EQ(shell.imports[1].job, "/jobs/Board A/");
    EXPECT_EQ(shell.imports[1].step, "");
    EXPECT_EQ(shell.imports[1].level, 1);
    EXPECT_FALSE(shell.imports[1].assign);
    EXPECT_TRUE(shell.deleted.empty());
}

TEST_F(OdbImportBodiesTest, TheUnpackedFolderGoesAtEndAtTheNextFileOrWithTheRun)
{
    // The first archive unpacks to odb1 and is listed; the second FILE line drops odb1 and uses
    // odb2, which END removes after the import.
    Run(Wrap("IMPORTODB\nFILE \"a.tgz\"\nGO 0\nFILE \"b.tgz\"\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const std::string first = (fs::path(SessionFolder()) / "odb1").string();
    const std::string second = (fs::path(SessionFolder()) / "odb2").string();
    EXPECT_EQ(shell.listed, std::vector<std::string>{first + "/job"});
    ASSERT_EQ(shell.imports.size(), 1u);
    EXPECT_EQ(shell.imports[0].job, second + "/job");
    EXPECT_EQ(shell.deleted, (std::vector<std::string>{first, second}));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));

    // A run that stops inside the block still removes what it unpacked.
    shell.deleted.clear();
    Run(Wrap("IMPORTODB\nFILE \"c.tgz\"\nSTOP\nEND\n"));
    EXPECT_NE(LastMacroError(), 0);
    // The counter still stood at 2 after the first run, so this archive's folder is odb3.
    const std::string third = (fs::path(SessionFolder()) / "odb3").string();
    EXPECT_FALSE(fs::exists(third));
}

TEST_F(OdbImportBodiesTest, BadLinesStopWithTheirText)
{
    struct Case {
        const char* lines;
        int error;
        const char* stop;
    };
    // GO takes 0 to 2, and GO 1 needs exactly one variable for the names: none or an extra value
    // is a syntax error, like the number 3.
    for (const Case& c : {Case{"FILE \"/elsewhere/nothing\"", kMacroDataError, "Data error"},
                          Case{"DATALEVEL 3", kMacroSyntax, "IMPORTODB: Invalid 'DATALEVEL' value"},
                          Case{"DATALEVEL -1", kMacroSyntax, "IMPORTODB: Invalid 'DATALEVEL' value"},
                          Case{"GO 3", kMacroSyntax, "Syntax error"},
                          Case{"GO 1", kMacroSyntax, "Syntax error"},
                          Case{"GO 1, $n, 2", kMacroSyntax, "Syntax error"}}) {
        SCOPED_TRACE(c.lines);
        Restart();
        Run(Wrap(std::string("STRSETGLOBAL $n, \"\"\nIMPORTODB\n") + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.error);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        EXPECT_TRUE(shell.imports.empty());
    }
}
