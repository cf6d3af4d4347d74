// The IMPORTAP block reading a list file in the program's own format into the design's list.
#include <filesystem>
#include <string>

#include "MacroFixture.h"
#include "apertures/ApListFile.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/LayerTable.h"

namespace fs = std::filesystem;

namespace {

class ApertureListBodiesTest : public MacroTest {
protected:
    // A list of two rounds written under the folder "Lists" as "Board A.apr".
    void WriteList()
    {
        CApertureList list;
        list.SetAperture(10, new CApRound(25400));
        list.SetAperture(11, new CApRound(50800));
        fs::create_directories(fs::path(m_folder.Path()) / "Lists");
        ASSERT_TRUE(WriteApertureListFile((fs::path(m_folder.Path()) / "Lists" / "Board A.apr").string(), list));
    }
    static int Diameter(int d)
    {
        const CAperture* ap = GetLayerTable()->GetApertureList()->GetAt(d);
        return ap ? ap->GetWidth() : -1;
    }
};

}  // namespace

TEST_F(ApertureListBodiesTest, GoReadsTheFileOfTheFolderIntoTheDesign)
{
    UseDesign();
    WriteList();
    const std::string folder = (fs::path(m_folder.Path()) / "Lists").string();
    Run(Wrap("SETGLOBAL $s = -1\nIMPORTAP\nFOLDER \"" + folder +
             "\"\nFILE \"Board A.apr\"\nCONVERTER -2\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 1);
    EXPECT_EQ(Diameter(10), 25400);
    EXPECT_EQ(Diameter(11), 50800);
    // The settings keep the names as written, for the import and the next block.
    EXPECT_EQ(ApertureListImportSettings().folder, folder);
    EXPECT_EQ(ApertureListImportSettings().file, "Board A.apr");

    // MERGEAP is the same block; a file given with its folder stands as given, and a name in
    // another case is another file.
    Run(Wrap("SETGLOBAL $s = -1\nMERGEAP\nFILE \"" + (fs::path(m_folder.Path()) / "Lists" / "Board A.apr").string() +
             "\"\nGO\nFILE \"board a.apr\"\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 0);
}

TEST_F(ApertureListBodiesTest, BadLinesStopWithTheirText)
{
    struct Case {
        const char* lines;
        const char* stop;
    };
    for (const Case& c : {Case{"GO", "Aperture list file not specified"},
                          Case{"FILE 12", "parameter 1 is not of the required type"},
                          Case{"FOLDER", "1 parameters required, only 0 parameters provided"},
                          Case{"CONVERTER -3", "Invalid CONVERTER parameter"},
                          Case{"CONVERTER \"a\"", "Invalid CONVERTER parameter"}}) {
        SCOPED_TRACE(c.lines);
        Restart();
        UseDesign();
        Run(Wrap(std::string("IMPORTAP\n") + c.lines + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_NE(LastMacroErrorMessage().find(c.stop), std::string::npos) << LastMacroErrorMessage();
        EXPECT_EQ(ApertureListImportSettings().converter, kApListOwnFormat);
    }
}
