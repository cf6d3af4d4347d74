// Aperture and NC tool records from macros: GETAPINFO / PUTAPINFO, GETTOOLINFO / PUTTOOLINFO,
// the NC tool export data and ADDNCTOOLTABLE.
#include <optional>
#include <string>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/ServicePorts.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "nc/tools/NCToolTable.h"

namespace {

// One colour name the shell's table would know.
class ProgramNames final : public IColorTable {
public:
    void LoadPalette() override {}
    std::optional<int> IndexFromName(const std::string& name) const override
    {
        return name == "Teal" ? std::optional<int>(3) : std::nullopt;
    }
    std::string NameFromIndex(int index) const override { return index == 3 ? "Teal" : ""; }
};

class ApToolDataBodiesTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        GetDesignEnv().DesignLoaded = 1;
        SetNcTools(&m_tools);
        SetColorTable(&m_colors);
    }
    void TearDown() override
    {
        MacroTest::TearDown();
        SetNcTools(nullptr);
        SetColorTable(nullptr);
    }
    CNcToolLibrary m_tools;
    ProgramNames m_colors;
    static CApertureList& List() { return *GetLayerTable()->GetApertureList(); }
    static int Db(double inches) { return static_cast<int>(inches * 2540000 + 0.5); }
    // Layer 4 (index 3) an NC layer and the active one.
    static CNCToolTable& NcTools()
    {
        CLayer* layer = GetLayerTable()->GetLayer(3);
        layer->SetType(LT_NC, false);
        GetDesignEnv().ActiveLayer = 3;
        return *layer->GetNCToolTable();
    }
    // Runs the body with $st holding the status afterwards; the error code of the run.
    int Body(const std::string& body)
    {
        Run(Wrap("SETGLOBAL $st = -1\n" + body + "SET $st = $$STATUS\n"));
        return LastMacroError();
    }
};

}  // namespace

TEST_F(ApToolDataBodiesTest, ApInfoReadsAndDefinesUserDCodes)
{
    List().SetAperture(10, new CApRectangle(Db(0.02), Db(0.03)));
    ASSERT_EQ(Body("SETGLOBAL $a1 = 0\nSETGLOBAL $a2 = 0\nSETGLOBAL $a3 = 0\nSETGLOBAL $a4 = 0\n"
                   "GETAPINFO 1, 10, $a1, $a2, $a3, $a4, $a5, $a6, $a7\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Number("a1"), ApShapeRectangle);
    EXPECT_NEAR(Number("a2"), 0.02, 1e-9);
    EXPECT_NEAR(Number("a3"), 0.03, 1e-9);

    // The short form reuses the value variables of the full call in the same run.
    ASSERT_EQ(Body("SETGLOBAL $v1 = 3\nSETGLOBAL $v2 = 0.05\nSETGLOBAL $v3 = 0.01\nSETGLOBAL $v4 = 0\n"
                   "PUTAPINFO 1, 20, $v1, $v2, $v3, $v4, $v5, $v6, $v7\nSET $v2 = 0.06\nEDITAP 1, 21\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_TRUE(List().IsDefined(20));
    EXPECT_EQ(List().GetShape(20), ApShapeOblong);
    EXPECT_EQ(List().GetWidth(20), Db(0.05));
    EXPECT_EQ(List().GetWidth(21), Db(0.06));
}

TEST_F(ApToolDataBodiesTest, ApInfoRefusals)
{
    struct Case {
        const char* body;
        int error;
        double status;
    };
    const Case cases[] = {
        // Beyond the user D-codes nothing is defined.
        {"PUTAPINFO 1, 12000, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n", 0, 0},
        {"GETAPINFO 1, 30, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n", 0, 0},
        {"PUTAPINFO 0, 30, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n", 0, 0},
        {"PUTAPINFO 1e12, 30, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n", 0, 0},
        // Short calls need a full one in this run.
        {"GETAPINFO 1, 10\n", kMacroSyntax, -1},
        {"GETAPINFO\n", kMacroSyntax, -1},
        {"GETAPINFO 1, 10, $v1\n", kMacroSyntax, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body(std::string("SET $v2 = 0.01\n") + c.body), c.error) << c.body << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), c.status) << c.body;
    }
    EXPECT_FALSE(List().IsDefined(30));
    // A full call of an earlier run does not carry into the next.
    ASSERT_EQ(Body("GETAPINFO 1, 10, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n"), 0);
    EXPECT_EQ(Body("GETAPINFO 1, 10\n"), kMacroSyntax);
}

TEST_F(ApToolDataBodiesTest, UnknownCustomNameGivesARoundAndAWarning)
{
    EXPECT_EQ(Body("SET $v1 = 14\nSET $v2 = 0.02\nSET $v3 = 0.02\n"
                   "PUTAPINFO 1, 40, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n"),
              kMacroUndefined);
    EXPECT_EQ(Body("SET $APINFOCUSTOMAPNAME = 3\nSET $v1 = 14\n"
                   "PUTAPINFO 1, 40, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n"),
              kMacroSyntax);
    ASSERT_EQ(Body("STRSET $APINFOCUSTOMAPNAME, \"nosuch\"\nSET $v1 = 14\nSET $v2 = 0.02\nSET $v3 = 0.02\n"
                   "PUTAPINFO 1, 40, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(List().GetShape(40), ApShapeRound);
    EXPECT_EQ(List().GetWidth(40), Db(0.02));
    EXPECT_TRUE(Logged("Custom aperture nosuch not found."));
}

TEST_F(ApToolDataBodiesTest, ToolInfoOfTheActiveLayersTable)
{
    EXPECT_EQ(Body("GETTOOLINFO 1, $s, $t, $l, $c\n"), kMacroMessage) << "no NC layer active";
    CNCToolTable& tools = NcTools();
    EXPECT_EQ(Body("GETTOOLINFO 1000, $s, $t, $l, $c\n"), kMacroDataError);
    EXPECT_EQ(Body("GETTOOLINFO 0, $s, $t, $l, $c\n"), kMacroDataError);
    EXPECT_EQ(Body("GETTOOLINFO 5, $s, $t\n"), kMacroSyntax);
    ASSERT_EQ(Body("STRSETGLOBAL $c, \"Teal\"\nSETGLOBAL $s = 0.04\nSETGLOBAL $t = 1\nSETGLOBAL $l = 5\nPUTTOOLINFO 5, $s, $t, $l, $c\n"
                   "SET $s = 0\nSET $t = 0\nGETTOOLINFO 5\n"),
              0)
        << LastMacroErrorMessage();
    const CNCTool* tool = tools.FindTool(5);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->size, Db(0.04));
    EXPECT_EQ(tool->usage, NC_USAGE_NONPLATED);
    EXPECT_EQ(tool->color, 3);
    EXPECT_TRUE(tools.IsChanged());
    EXPECT_NEAR(Number("s"), 0.04, 1e-9);
    EXPECT_EQ(Number("t"), 1);
    EXPECT_EQ(Number("l"), 0);
    EXPECT_EQ(Text("c"), ColorName(3));
    // A missing tool reads as an empty one.
    ASSERT_EQ(Body("GETTOOLINFO 7, $s, $t, $l, $c\n"), 0);
    EXPECT_EQ(Number("s"), 0);
    EXPECT_EQ(Number("t"), 0);
}

TEST_F(ApToolDataBodiesTest, ExportRatesAreStoredPerSecond)
{
    CNCToolTable& tools = NcTools();
    ASSERT_EQ(Body("SETGLOBAL $f = 60\nSETGLOBAL $rpm = 12000\nSETGLOBAL $k = 3\nSET $p = 30\nSET $r = 100\nSET $d = 0.01\n"
                   "SET $m = 500\nPUTNCTOOLEXPORTDATA 2, $p, $r, $f, $rpm, $d, $m, $k\n"
                   "SET $f = 0\nSET $rpm = 0\nGETNCTOOLEXPORTDATA 2\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const CNCTool* tool = tools.FindTool(2);
    ASSERT_NE(tool, nullptr);
    EXPECT_NEAR(tool->feedRate, 2540000, 1e-6);
    EXPECT_EQ(tool->rpm, 12000);
    EXPECT_EQ(tool->depthOffset, Db(0.01));
    EXPECT_NEAR(Number("f"), 60, 1e-9);
    EXPECT_EQ(Number("rpm"), 12000);
    EXPECT_EQ(Number("k"), 3);
    // A missing tool is no read; a short call without a full one in this run is refused.
    EXPECT_EQ(Body("GETNCTOOLEXPORTDATA 9, $p, $r, $f, $rpm, $d, $m, $k\n"), 0);
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Body("GETNCTOOLEXPORTDATA 2\n"), kMacroSyntax);
    EXPECT_EQ(Body("GETNCTOOLEXPORTDATA 2, $p, $r\n"), kMacroSyntax);
}

TEST_F(ApToolDataBodiesTest, AddToolTableMakesAUniqueNameForAVariable)
{
    ASSERT_EQ(Body("ADDNCTOOLTABLE \"Drills\"\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_NE(GetLayerTable()->FindNCToolTable("Drills"), nullptr);
    const size_t count = GetLayerTable()->ToolTables().size();
    ASSERT_EQ(Body("ADDNCTOOLTABLE \"Drills\"\n"), 0);
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(GetLayerTable()->ToolTables().size(), count);
    ASSERT_EQ(Body("STRSETGLOBAL $n, \"Drills\"\nADDNCTOOLTABLE $n\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NE(Text("n"), "Drills");
    EXPECT_NE(GetLayerTable()->FindNCToolTable(Text("n").c_str()), nullptr);
    EXPECT_EQ(GetLayerTable()->ToolTables().size(), count + 1);
}
