// IMPORTDXF under the program's wiring: GO imports the file onto the design with the block's layer
// map, or maps the file's layers sequentially or by colour first; a failed import gives $STATUS 0.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "macro/Macro.h"

namespace {

class DxfMacroImportTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        const std::string layers = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n3\n"
                                   "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                                   "0\nLAYER\n2\nEDGE\n70\n0\n62\n1\n6\nCONTINUOUS\n"
                                   "0\nLAYER\n2\nHOLES\n70\n0\n62\n3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
        const std::string entities = "0\nSECTION\n2\nENTITIES\n"
                                     "0\nLINE\n8\nEDGE\n62\n1\n10\n0\n20\n0\n11\n1\n21\n0\n"
                                     "0\nLINE\n8\nEDGE\n62\n1\n10\n1\n20\n0\n11\n1\n21\n1\n"
                                     "0\nCIRCLE\n8\nHOLES\n62\n3\n10\n0.5\n20\n0.5\n40\n0.05\n0\nENDSEC\n0\nEOF\n";
        m_dxf = m_folder / "board.dxf";
        std::ofstream(m_dxf, std::ios::binary) << layers << entities;
        GetDesignEnv().DxfImport = tagDXFIMPORT();
    }
    double RunMain(const std::string& body)
    {
        const std::string path = m_folder / "dxf.mac";
        std::ofstream(path) << "MACRO Main\nSETGLOBAL $s = -1\nIMPORTDXF\nFILE \"" + m_dxf + "\"\n" + body +
                "GO\nEND\nSET $s = $$STATUS\nENDMACRO\n";
        // The program's own library, under the fixture's stand-in.
        macros.previous->LoadMacroFile(path);
        EXPECT_TRUE(macros.previous->RunMacro("Main"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        const int i = FindMacroVariable("s");
        return i < 0 ? -1 : MacroVariableAt(i).real;
    }
    int Count(int layer) { return static_cast<int>(m_table->GetLayer(layer)->CountItems(false, ITEM_LIST_END)); }
    std::string m_dxf;
};

}  // namespace

TEST_F(DxfMacroImportTest, GoImportsWithTheBlocksLayerMap)
{
    EXPECT_EQ(RunMain("MAPLAYERTO \"EDGE\", 3\nMAPLAYERTO \"HOLES\", 4\nPLACEATORIGIN $$NO\n"), 1);
    EXPECT_EQ(Count(2), 2);
    EXPECT_EQ(Count(3), 1);
    EXPECT_EQ(Count(0), 0);
}

TEST_F(DxfMacroImportTest, SequentialAndColourMappingTakeTheFilesLayers)
{
    // From layer 5, without layer "0": EDGE on 5, HOLES on 6.
    EXPECT_EQ(RunMain("MAPLAYERSBY 1\nFIRSTSEQLAYER 5\nINCLAYERZERO $$NO\n"), 1);
    EXPECT_EQ(Count(4), 2);
    EXPECT_EQ(Count(5), 1);
    for (int l = 4; l < 6; ++l)
        m_table->GetLayer(l)->Clear(false);
    // By colour: colour 1 on layer 1, colour 3 on layer 3.
    EXPECT_EQ(RunMain("CLEARLAYERMAP $$YES\nMAPLAYERSBY 2\n"), 1);
    EXPECT_EQ(Count(0), 2);
    EXPECT_EQ(Count(2), 1);
}

TEST_F(DxfMacroImportTest, AFileThatDoesNotImportGivesStatusZero)
{
    m_dxf = m_folder / "missing.dxf";
    EXPECT_EQ(RunMain("MAPLAYERTO \"EDGE\", 3\n"), 0);
    EXPECT_EQ(Count(2), 0);
}
