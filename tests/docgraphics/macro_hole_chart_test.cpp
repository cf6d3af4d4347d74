// ADDHOLECHART through the program's macro shell: the chart drawn at the GO point on the block's
// drawing layer (or on a layer made for it), its size and layer in the block's variables.
#include <string>

#include "HoleChartFixture.h"
#include "docgraphics/DocText.h"
#include "macro/Macro.h"
#include "macro/MacroShell.h"
#include "shell/MacroShellPort.h"
#include "support/KeptPorts.h"

namespace {

using namespace hctest;

class MacroHoleChartTest : public HoleChartTest {
protected:
    void SetUp() override
    {
        HoleChartTest::SetUp();
        m_kept.Keep(MacroShell, SetMacroShell);
        SetMacroShell(&m_shell);
        for (int t : {1, 2}) {
            AddTool(t, 25400 * t);
            Hit(t, t * 200000, 0);
        }
    }
    void TearDown() override
    {
        m_kept.Restore();
        HoleChartTest::TearDown();
    }
    void Run(const std::string& body)
    {
        LoadMacroText("MACRO Main\n" + body + "ENDMACRO\n", m_folder / "chart.mac");
        ASSERT_EQ(RunMacroByName("Main"), 1);
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    }
    static double Value(const char* name)
    {
        const int v = FindMacroVariable(name);
        return v < 0 ? -999 : MacroVariableAt(v).real;
    }
    CProgramMacroShell m_shell;
    pxtest::CKeptPorts m_kept;
};

TEST_F(MacroHoleChartTest, TheChartLandsWithItsCornerAtThePoint)
{
    Run("SETGLOBAL $w = 0\nSETGLOBAL $h = 0\nSETGLOBAL $layer = 2\nSETGLOBAL $s = -1\nADDHOLECHART\nNCLAYER 1\n"
        "DRAWINGLAYER $layer\nTITLE \"Drill Chart\"\nSIZEX $w\nSIZEY $h\nJUSTIFICATION 3\nGO 1, 2\nEND\n"
        "SET $s = $$STATUS\n");
    EXPECT_EQ(Value("s"), 1);
    EXPECT_GT(Value("w"), 0);
    EXPECT_GT(Value("h"), 0);
    EXPECT_EQ(Value("layer"), 2);
    // The picture flash on the drawing layer, its lower left corner at (1, 2) inches.
    bool found = false;
    for (CDbItem* f : Flashes(Drawing())) {
        const TRct<int> e = DocItemExtents(*f);
        if (e.x1 == kInch && e.y1 == 2 * kInch) {
            found = true;
            EXPECT_NEAR(e.x2 - e.x1, Value("w") * kInch, 1);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(HoleChartList().empty()) << "a macro's chart is not linked";
}

TEST_F(MacroHoleChartTest, WithoutADrawingLayerOneIsMadeAndTheNextBlockUsesIt)
{
    Run("SETGLOBAL $layer = -1\nSETGLOBAL $s = -1\nADDHOLECHART\nNCLAYER 1\nDRAWINGLAYER $layer\nGO 0, 0\nEND\n"
        "ADDHOLECHART\nNCLAYER 1\nGO 3, 0\nEND\nSET $s = $$STATUS\n");
    EXPECT_EQ(Value("s"), 1);
    const int made = static_cast<int>(Value("layer")) - 1;
    ASSERT_GE(made, 2);
    EXPECT_EQ(Table().GetLayer(made)->Type, LT_DRAWING);
    // Two pictures on the made layer, none on layer 2.
    int pictures = 0;
    for (CDbItem* f : Flashes(*Table().GetLayer(made)))
        pictures += DocItemExtents(*f).y2 - DocItemExtents(*f).y1 > 400000 ? 1 : 0;
    EXPECT_EQ(pictures, 2);
}

}  // namespace
