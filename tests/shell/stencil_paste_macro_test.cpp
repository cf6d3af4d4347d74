// The paste and stencil keywords on a real job: the parallella buddy board's ODB++ archive gets a
// shape set from a file, paste generated from its parts, the paste summed and the stepped-stencil
// files written, all from one macro. Skipped when the shared test data is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "shell/Document.h"
#include "shell/ProgramFixture.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"

namespace {

class StencilPasteMacroTest : public shelltest::ProgramTest {
protected:
    StencilPasteMacroTest() : shelltest::ProgramTest("stencilpastemacro") {}
    static double Global(const std::string& name)
    {
        const int i = FindMacroVariable(name);
        EXPECT_GE(i, 0) << name;
        return i < 0 ? -999 : GetNumericVariable(i);
    }
};

TEST_F(StencilPasteMacroTest, ShapeSetFilePasteGenerationVolumeAndSteppedFiles)
{
    const std::string board = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!std::filesystem::exists(board))
        GTEST_SKIP() << board << " is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(board, *GetLayerTable()), DocumentOpen::Opened);

    // A shape set whose only shape no pin uses: every pin copies its pad.
    StencilShapeSets sets;
    sets.push_back(std::make_unique<CStencilShapeSet>("Board"));
    CStencilShape unused;
    unused.SetKindDefaults(kShapeRound, false, true, true);
    unused.name = StringId("Unused");
    sets.back()->AddOrUpdateShape(unused, true);
    const std::string shapes = Path("board.shp");
    ASSERT_TRUE(ExportShapeSet(sets, shapes, "Board"));
    const std::string out = Path("stencils");
    std::filesystem::create_directories(out);

    LoadMacroText("MACRO Main\n"
                  "LOADSHAPESET \"" + shapes + "\"\n"
                  "SETGLOBAL $loaded = $$STATUS\n"
                  "GETSTENCILSHAPESETNAMES\n"
                  "SETGLOBAL $sets = $$STATUS\n"
                  "GENERATEPASTE\nSHAPESET \"Board\"\nBOTTOM $$NO\nUSEPINSHAPE $$YES\nUPDATE $$YES\nGO\nEND\n"
                  "SETGLOBAL $generated = $$STATUS\n"
                  "SETGLOBAL $v = 0\nSETGLOBAL $r = 0\nSETGLOBAL $q = 0\n"
                  "GETPASTELAYERINFO 0, 0.005, $v, $r, $q\n"
                  "PASTETOPASTE 0.0001, 0.0001, 0\n"
                  "SETGLOBAL $close = $$STATUS\n"
                  "EXPORTSTEPPEDSTENCILS\nDIRECTORY \"" + out + "\"\nBASEFILENAME \"buddy\"\nGO\nEND\n"
                  "SETGLOBAL $files = $$STATUS\n"
                  "ENDMACRO\n",
                  Path("stencil.mac"));
    ASSERT_EQ(RunMacroByName("Main"), 1);
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Global("loaded"), 1);
    EXPECT_EQ(Global("sets"), 1);
    EXPECT_EQ(Global("generated"), 1);
    EXPECT_GT(Global("q"), 100);
    EXPECT_GT(Global("v"), 0);
    EXPECT_GT(Global("r"), 0);
    EXPECT_GE(Global("close"), 0);
    EXPECT_GE(Global("files"), 1);
    int written = 0;
    for (const auto& e : std::filesystem::directory_iterator(out))
        written += e.path().filename().string().rfind("buddy", 0) == 0;
    EXPECT_EQ(written, static_cast<int>(Global("files")));
}

// The paste mask command on the same board, generation and then optimization of the top side.
TEST_F(StencilPasteMacroTest, PasteMaskGeneratesAndOptimizesTheTopSide)
{
    const std::string board = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!std::filesystem::exists(board))
        GTEST_SKIP() << board << " is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(board, *GetLayerTable()), DocumentOpen::Opened);
    LoadMacroText("MACRO Main\nPASTEMASK\nTOPMASK $$YES\nBOTTOMMASK $$NO\nMAXERRORS 100\nGO $$PMGENERATE\nGO $$PMOPTIMIZE\n"
                  "END\nSETGLOBAL $after = 1\nENDMACRO\n",
                  Path("mask.mac"));
    ASSERT_EQ(RunMacroByName("Main"), 1);
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Global("after"), 1);
}

}  // namespace
