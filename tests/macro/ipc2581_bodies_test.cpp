// IMPORTSTACKUP hands its file to the shell; the IMPORTIPC2581 block's FILE and STEP fill its
// record and GO imports, counts or lists the file's steps through the shell. SAVESTACKUP writes
// the stack-up file itself.
#include <fstream>
#include <sstream>

#include "MacroFixture.h"
#include "core/StringTable.h"
#include "layers/Stackup.h"
#include "layers/StackupSections.h"
#include "macro/MacroShell.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Stands in for the application so that the stack-up and IPC-2581 keywords can run without opening
// a file. The macro calls the shell's import and step functions, which record their arguments and
// give fixed answers, and the tests compare those records with $$STATUS and the macro's variables.
// The fixture installs the shell after the base set-up and removes it before the base tear-down.
// SAVESTACKUP is the exception: its tests read a real file from the test folder.
class CIpc2581Shell : public IMacroShell {
public:
    std::string DesignPath() override { return designPath; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool ImportFile(int kind, const std::string& path, int) override
    {
        files.emplace_back(kind, path);
        return true;
    }
    // A successful import swaps the extension to make the new design path, so "/in/board.xml"
    // gives "/in/board.prdx". A failed one is still recorded but leaves designPath alone.
    bool ImportIpc2581(const std::string& path, const std::string& step) override
    {
        imports.emplace_back(path, step);
        if (opens)
            designPath = path.substr(0, path.rfind('.')) + ".prdx";
        return opens;
    }
    // The second name holds a space and brackets, so the tests also show that a step name reaches
    // the macro unchanged.
    std::vector<std::string> Ipc2581Steps(const std::string& path) override
    {
        listed.push_back(path);
        return {"pcb", "pnl [panel]"};
    }
    std::vector<std::pair<int, std::string>> files;
    std::vector<std::pair<std::string, std::string>> imports;
    std::vector<std::string> listed;
    // The result of the next ImportIpc2581 call; a test sets it to false to play a failed import.
    bool opens = true;
    std::string designPath;
};

class Ipc2581BodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        SetMacroShell(&shell);
    }
    // The macro code holds the address of a fixture member, so it has to be taken back before the
    // fixture is destroyed.
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    CIpc2581Shell shell;
};

}  // namespace

TEST_F(Ipc2581BodiesTest, ImportStackupTakesItsFileAndGivesTheStatus)
{
    Run(Wrap("SETGLOBAL $status = -1\nIMPORTSTACKUP \"/in/stack.xml\"\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.files.size(), 1u);
    EXPECT_EQ(shell.files[0].first, kMacroImportStackup);
    EXPECT_EQ(shell.files[0].second, "/in/stack.xml");
    EXPECT_EQ(Number("status"), 1);
    // No file: nothing.
    Run(Wrap("IMPORTSTACKUP\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The count is still 1 from the first run: without a file name the shell is not called, and
    // the macro does not stop.
    EXPECT_EQ(shell.files.size(), 1u);
}

TEST_F(Ipc2581BodiesTest, GoImportsTheBlocksFileAndStep)
{
    Run(Wrap("SETGLOBAL $status = -1\nIMPORTIPC2581\nFILE \"/in/board.xml\"\nSTEP \"pcb\"\nGO\nEND\n"
             "SET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.imports.size(), 1u);
    EXPECT_EQ(shell.imports[0], std::make_pair(std::string("/in/board.xml"), std::string("pcb")));
    EXPECT_EQ(Number("status"), 1);

    // The opener resets the record; a failed import is status 0.
    shell.opens = false;
    // GO 2 imports just as a bare GO does. This block has no STEP line, so the empty step below
    // shows that "pcb" from the first run was not carried over.
    Run(Wrap("SETGLOBAL $status = -1\nIMPORTIPC2581\nFILE \"/in/other.xml\"\nGO 2\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_EQ(shell.imports.size(), 2u);
    EXPECT_EQ(shell.imports[1], std::make_pair(std::string("/in/other.xml"), std::string()));
    EXPECT_EQ(Number("status"), 0);
}

TEST_F(Ipc2581BodiesTest, GoCountsAndListsTheSteps)
{
    // GO 0 returns the number of steps in $$STATUS, here 2, and imports nothing.
    Run(Wrap("SETGLOBAL $status = -1\nIMPORTIPC2581\nFILE \"/in/board.xml\"\nGO 0\nEND\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("status"), 2);
    EXPECT_TRUE(shell.imports.empty());

    // GO 1 with a plain string variable joins the names with a comma and a space.
    Run(Wrap("STRSETGLOBAL $names, \"\"\nIMPORTIPC2581\nFILE \"/in/board.xml\"\nGO 1, $names\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Text("names"), "pcb, pnl [panel]");

    // Given an array, GO 1 writes one name to each element instead, starting at index 1.
    Run(Wrap("STRSETGLOBAL $first, \"\"\nSTRSETGLOBAL $second, \"\"\nSTRARRAY $s(2)\nIMPORTIPC2581\n"
             "FILE \"/in/board.xml\"\nGO 1, $s\nEND\nSTRCPY $first, $s(1)\nSTRCPY $second, $s(2)\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Text("first"), "pcb");
    EXPECT_EQ(Text("second"), "pnl [panel]");

    // Other modes and a third argument are syntax errors.
    for (const char* go : {"GO 3\n", "GO 1, $names, 2\n"}) {
        Run(Wrap(std::string("STRSETGLOBAL $names, \"\"\nIMPORTIPC2581\nFILE \"/in/b.xml\"\n") + go + "END\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax) << go;
    }
}

TEST_F(Ipc2581BodiesTest, TheImportedDesignsNameIsTheMacrosDesignName)
{
    // The design opened is named after the file; a failed import leaves the name of the one open.
    shell.designPath = "/jobs/old.prdx";
    // $$DSNNAME is read in the same run, right after GO, so the name has to change during the
    // macro and not only at the start of the next one.
    Run(Wrap("STRSETGLOBAL $name, \"\"\nIMPORTIPC2581\nFILE \"/in/board.xml\"\nGO\nEND\nSTRCPY $name, $$DSNNAME\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Text("name"), "/in/board.prdx");
    EXPECT_EQ(Text("$DSNNAME"), "/in/board.prdx");
    shell.opens = false;
    Run(Wrap("STRSETGLOBAL $name, \"\"\nIMPORTIPC2581\nFILE \"/in/other.xml\"\nGO\nEND\nSTRCPY $name, $$DSNNAME\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The failed import is no macro error, and the name is still that of the board opened by the
    // first run.
    EXPECT_EQ(Text("name"), "/in/board.prdx");
}

TEST_F(Ipc2581BodiesTest, SaveStackupWritesTheFileAndGivesTheStatus)
{
    // The named set puts a known word into the design's stack-up data, so the check for KEPT
    // proves that the saved text is more than empty sections. The data is global to the design,
    // hence the reset at the end of the test.
    auto* reqSet = new pxdb::CReqSet(StringId("KEPT"));
    DesignReqSets().AddTail(reqSet);
    const std::string path = m_folder / "saved.stk";
    Run(Wrap("SETGLOBAL $status = -1\nSAVESTACKUP \"" + path + "\"\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("status"), 1);
    // Binary mode keeps line endings as written, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), StackupSectionsText());
    EXPECT_NE(text.str().find("KEPT"), std::string::npos);
    // A folder that does not exist: 0.
    Run(Wrap("SETGLOBAL $status = -1\nSAVESTACKUP \"" + (m_folder / "no/such/folder.stk") + "\"\nSET $status = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // A file that cannot be written is reported through the status alone, and the macro runs on.
    EXPECT_EQ(Number("status"), 0);
    ResetDesignStackup();
}

TEST_F(Ipc2581BodiesTest, SaveStackupWithoutANameStops)
{
    // A missing name is a syntax error here, whereas IMPORTSTACKUP without a file is passed over.
    Run(Wrap("SAVESTACKUP\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("SAVESTACKUP - File Name not specified"), std::string::npos)
        << LastMacroErrorMessage();
}
