// SAVEFOOTPRINTLIBRARY and LOADFOOTPRINTLIBRARY: a round trip through a file, the conflict
// answers, paths used as written, bad values and files.
#include "MacroFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "assembly/footprints/FootPrintLibrary.h"

namespace {

class FootPrintLibraryBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    // The results the macros leave, declared first as globals must be.
    static std::string Body(const std::string& lines)
    {
        return Wrap("SETGLOBAL $st = -1\nSETGLOBAL $saved = -1\nSETGLOBAL $a = -1\n" + lines);
    }
    static CFootPrintLibrary& Library() { return GetFootPrintLibrary(*GetLayerTable()); }
    static std::string Load(const std::string& path, const char* merge, int fp, int dev)
    {
        return "LOADFOOTPRINTLIBRARY\nNAME \"" + path + "\"\nMERGE " + merge +
               "\nFOOTPRINT_CONFLICTS " + std::to_string(fp) + "\nDEVICE_CONFLICTS " + std::to_string(dev) +
               "\nGO\nEND\nSET $st = $$STATUS\n";
    }
};

TEST_F(FootPrintLibraryBodiesTest, SavedLibraryLoadsBackMatchedOrIntoAnEmptyLibrary)
{
    CFootPrint* fp = Library().NewFootPrint();
    fp->name = "Chip";
    CPin a, b;
    b.location = TPt<int>(100000, 0);
    fp->SetPins({a, b});
    fp->NewDevice("R_1K", "1K", "R");
    const std::string path = m_folder / "Mixed.Case.fpl";  // the case is kept
    Run(Body("SAVEFOOTPRINTLIBRARY \"" + path + "\"\nSET $saved = $$STATUS\n" +
             Load(path, "$$YES", 0, 0)));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("saved"), 1);
    EXPECT_EQ(Number("st"), 1);
    // Merged onto itself: matched, nothing added.
    ASSERT_EQ(Library().GetCount(), 1u);
    EXPECT_EQ(Library().GetAt(0)->CountDevices(), 1);

    Run(Body(Load(path, "$$NO", 0, 0)));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_EQ(Library().GetCount(), 1u);
    EXPECT_EQ(Library().GetAt(0)->name, "Chip");
    EXPECT_EQ(Library().GetAt(0)->GetPinCount(), 2);
    ASSERT_NE(Library().FindDeviceByName("R_1K"), nullptr);
    EXPECT_EQ(Library().FindDeviceByName("R_1K")->refDesPrefix, "R");
}

TEST_F(FootPrintLibraryBodiesTest, FailedLoadsAndSavesReportZeroAndKeepWhatWasThere)
{
    Library().NewFootPrint()->name = "Keep";
    const std::string bad = m_folder / "bad.fpl";
    std::ofstream(bad) << "not a library\n";
    Run(Body(Load(bad, "$$NO", 0, 0) + "SET $a = $st\n" + Load(m_folder / "none.fpl", "$$NO", 0, 0)));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("st"), 0);
    ASSERT_EQ(Library().GetCount(), 1u);

    // A save into a folder that is not there: 0, nothing written.
    const std::string target = m_folder / "no/such/folder/lib.fpl";
    Run(Body("SAVEFOOTPRINTLIBRARY \"" + target + "\"\nSET $saved = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("saved"), 0);
    EXPECT_FALSE(std::filesystem::exists(target));

    // An old file stays whole when a save over it fails half way is the atomic writer's; here the
    // old file is kept when the new one cannot even begin.
    const std::string old = m_folder / "old.fpl";
    std::ofstream(old) << "old";
    std::filesystem::permissions(m_folder.Path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    Run(Body("SAVEFOOTPRINTLIBRARY \"" + old + "\"\nSET $saved = $$STATUS\n"));
    std::filesystem::permissions(m_folder.Path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_EQ(Number("saved"), 0);
        std::ifstream in(old);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), "old");
    }
}

TEST_F(FootPrintLibraryBodiesTest, ConflictAnswersOutsideTheirRangeStopTheMacro)
{
    struct Case {
        const char* line;
        int error;
    };
    const Case cases[] = {
        {"DEVICE_CONFLICTS 3", 0},
        {"DEVICE_CONFLICTS 4", kMacroSyntax},
        {"DEVICE_CONFLICTS -1", kMacroSyntax},
        {"FOOTPRINT_CONFLICTS 1", 0},
        {"FOOTPRINT_CONFLICTS 2", kMacroSyntax},
    };
    for (const Case& c : cases) {
        Run(Wrap(std::string("LOADFOOTPRINTLIBRARY\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), c.error) << c.line;
    }
}

}  // namespace
