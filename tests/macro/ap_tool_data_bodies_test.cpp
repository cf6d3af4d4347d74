// Aperture and NC tool records from macros: GETAPINFO / PUTAPINFO, GETTOOLINFO / PUTTOOLINFO,
// the NC tool export data and ADDNCTOOLTABLE.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "appsvc/ServicePorts.h"
#include "apertures/ApServices.h"
#include "layers/ApertureItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "fab/PolyItemConvert.h"
#include "model/NcItem.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/tools/NCToolTable.h"

namespace {

// One colour name the shell's table would know.
class ProgramNames final : public IColorTable {
public:
    void LoadPalette() override {}
    // Teal and 3 map to each other, which lets a test write a colour by name and check the stored
    // index; another name gives no index.
    std::optional<int> IndexFromName(const std::string& name) const override
    {
        return name == "Teal" ? std::optional<int>(3) : std::nullopt;
    }
    std::string NameFromIndex(int index) const override { return index == 3 ? "Teal" : ""; }
};

// Fixture for the aperture and tool commands. It owns a tool library and a colour table and
// installs both as program-wide services, so the pointers must be cleared before the fixture and
// its members go away.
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
    // The base class tears down first, while both services are still installed; the pointers are
    // cleared after that.
    void TearDown() override
    {
        MacroTest::TearDown();
        SetNcTools(nullptr);
        SetColorTable(nullptr);
    }
    CNcToolLibrary m_tools;
    ProgramNames m_colors;
    static CApertureList& List() { return *GetLayerTable()->GetApertureList(); }
    // Converts inches to database units and rounds to the nearest one: 0.02 gives 50800. Adding
    // 0.5 before the cast rounds correctly for sizes from zero up, which is what the tests pass.
    static int Db(double inches) { return static_cast<int>(inches * 2540000 + 0.5); }
    // Layer 4 (index 3) an NC layer and the active one.
    static CNCToolTable& NcTools()
    {
        CLayer* layer = GetLayerTable()->GetLayer(3);
        layer->SetType(LT_NC, false);
        // The tool commands work on the table of the active layer, so a test that wants the
        // refusal without an NC layer must run it before calling this helper.
        GetDesignEnv().ActiveLayer = 3;
        return *layer->GetNCToolTable();
    }
    // Runs the body with $st holding the status afterwards; the error code of the run.
    int Body(const std::string& body)
    {
        // $st starts at -1 and takes the status after the body. A body that stops with an error
        // does not reach that last line, so -1 together with an error code means the macro ended
        // early.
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
    // The first value variable receives the shape code, the next two the sizes, converted from
    // database units back to inches.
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
    // The two-argument EDITAP reads the variables named by the PUTAPINFO before it, with the
    // values they hold at that moment. D-code 21 therefore gets the changed 0.06 while 20 keeps
    // 0.05.
    EXPECT_EQ(List().GetWidth(21), Db(0.06));
}

TEST_F(ApToolDataBodiesTest, ApInfoRefusals)
{
    struct Case {
        const char* body;
        int error;
        double status;
    };
    // Two kinds of refusal: a D-code or layer that can't be served lets the macro go on with
    // status 0, while a wrong argument count is a syntax error and leaves $st at -1. The layer
    // 1e12 is larger than an int can hold and is refused like layer 0.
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
    // D-code 30 was the target of the puts with layers 0 and 1e12, so this shows that neither of
    // them defined it.
    EXPECT_FALSE(List().IsDefined(30));
    // A full call of an earlier run does not carry into the next.
    ASSERT_EQ(Body("GETAPINFO 1, 10, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n"), 0);
    EXPECT_EQ(Body("GETAPINFO 1, 10\n"), kMacroSyntax);
}

TEST_F(ApToolDataBodiesTest, UnknownCustomNameGivesARoundAndAWarning)
{
    // Shape 14 is the custom shape and takes its name from $APINFOCUSTOMAPNAME. Without that
    // variable the put fails as undefined, with a number in it as a syntax error, and with a name
    // that is not in the list it falls back to a round of the given size.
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
    // This has to run before NcTools() makes layer 4 an NC layer and activates it.
    EXPECT_EQ(Body("GETTOOLINFO 1, $s, $t, $l, $c\n"), kMacroMessage) << "no NC layer active";
    CNCToolTable& tools = NcTools();
    EXPECT_EQ(Body("GETTOOLINFO 1000, $s, $t, $l, $c\n"), kMacroDataError);
    EXPECT_EQ(Body("GETTOOLINFO 0, $s, $t, $l, $c\n"), kMacroDataError);
    EXPECT_EQ(Body("GETTOOLINFO 5, $s, $t\n"), kMacroSyntax);
    // The variables are cleared after the put, and the short GETTOOLINFO fills them again through
    // the names the put gave. The 0.04 and 1 checked below have thus passed through the tool
    // table.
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
    // The 5 given to the put is not stored: the new tool has no hits, and the read gives 0.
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
    // $f and $rpm are zeroed between put and get, so the values checked afterwards must have been
    // read from the tool.
    ASSERT_EQ(Body("SETGLOBAL $f = 60\nSETGLOBAL $rpm = 12000\nSETGLOBAL $k = 3\nSET $p = 30\nSET $r = 100\nSET $d = 0.01\n"
                   "SET $m = 500\nPUTNCTOOLEXPORTDATA 2, $p, $r, $f, $rpm, $d, $m, $k\n"
                   "SET $f = 0\nSET $rpm = 0\nGETNCTOOLEXPORTDATA 2\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const CNCTool* tool = tools.FindTool(2);
    ASSERT_NE(tool, nullptr);
    // The macro gives 60 inches a minute, which is 1 inch or 2540000 units a second. The get
    // multiplies back to 60, and the spindle speed is stored as given.
    EXPECT_NEAR(tool->feedRate, 2540000, 1e-6);
    EXPECT_EQ(tool->rpm, 12000);
    EXPECT_EQ(tool->depthOffset, Db(0.01));
    EXPECT_NEAR(Number("f"), 60, 1e-9);
    EXPECT_EQ(Number("rpm"), 12000);
    EXPECT_EQ(Number("k"), 3);
    // A missing tool is no read; a short call without a full one in this run is refused.
    EXPECT_EQ(Body("GETNCTOOLEXPORTDATA 9, $p, $r, $f, $rpm, $d, $m, $k\n"), 0);
    EXPECT_EQ(Number("st"), 0);
    // The full call two lines up was in another run, so its variables are gone and the short form
    // has none to fill.
    EXPECT_EQ(Body("GETNCTOOLEXPORTDATA 2\n"), kMacroSyntax);
    EXPECT_EQ(Body("GETNCTOOLEXPORTDATA 2, $p, $r\n"), kMacroSyntax);
}

TEST_F(ApToolDataBodiesTest, AddToolTableMakesAUniqueNameForAVariable)
{
    ASSERT_EQ(Body("ADDNCTOOLTABLE \"Drills\"\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    ASSERT_NE(GetLayerTable()->FindNCToolTable("Drills"), nullptr);
    const size_t count = GetLayerTable()->ToolTables().size();
    // A literal name can't carry a changed name back to the macro, so a duplicate is refused with
    // status 0 and no table is added. Given a variable, the command makes up a free name, creates
    // the table and writes the name into the variable.
    ASSERT_EQ(Body("ADDNCTOOLTABLE \"Drills\"\n"), 0);
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(GetLayerTable()->ToolTables().size(), count);
    ASSERT_EQ(Body("STRSETGLOBAL $n, \"Drills\"\nADDNCTOOLTABLE $n\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_NE(Text("n"), "Drills");
    EXPECT_NE(GetLayerTable()->FindNCToolTable(Text("n").c_str()), nullptr);
    EXPECT_EQ(GetLayerTable()->ToolTables().size(), count + 1);
}

namespace {

// Builds a disc crossed by a longer bar. The bar's ends lie 300000 units apart, about 0.12 inch,
// which is far from the 0.5 inch that the custom aperture test passes as sizes.
CGraphic Pad()
{
    CGraphic g;
    auto* disc = new tagADCIRCLE;
    disc->diameter = 100000;
    g.Append(disc);
    auto* bar = new tagADLINE;
    bar->width = 20000;
    bar->x1 = -150000;
    bar->x2 = 150000;
    g.Append(bar);
    return g;
}

// The counts in the two names include the D-code that goes in front: eight variables here and nine
// in kTen. The ninth argument is $n9 here, whereas kTen splits it into $ro for the rotation and
// $sc for the scratch value.
const char* const kNine = "$sh, $cu, $x, $y, $ty, $us, $fl, $n9";
const char* const kTen = "$sh, $cu, $x, $y, $ty, $us, $fl, $ro, $sc";

}  // namespace

TEST_F(ApToolDataBodiesTest, DCodeInfoTakesTheRotationFormFromTheFirstTenArgumentCall)
{
    const std::string globals = "SETGLOBAL $sh = 0\nSETGLOBAL $x = 0\nSETGLOBAL $us = 0\nSETGLOBAL $ro = 0\n"
                                "SETGLOBAL $sc = 0\nSETGLOBAL $n9 = 0\n";
    EXPECT_EQ(Body(globals + "GETDCODEINFO 10\n"), kMacroSyntax);
    EXPECT_EQ(Body(globals + "GETDCODEINFO\n"), kMacroSyntax);
    EXPECT_EQ(Body(globals + "GETDCODEINFO 10, $sh, $x\n"), kMacroSyntax);

    auto* turned = new CApSquare(Db(0.02));
    // Rotations are stored in thousandths of a degree, so this is 30 degrees.
    turned->SetRotation(30000);
    List().SetAperture(10, turned);
    ASSERT_TRUE(GetLayerTable()->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // Nine arguments before the form: the ninth is the scratch value; a put resets the rotation.
    ASSERT_EQ(Body(globals + "SET $n9 = 70000\nPUTDCODEINFO 11, " + kNine + "\nGETDCODEINFO 10, " + kNine + "\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Number("sh"), ApShapeSquare);
    EXPECT_NEAR(Number("x"), 0.02, 1e-9);
    // $n9 went in as 70000 for D-code 11 and then received the scratch value of D-code 10, which
    // is 0 and not the 30 degrees of its rotation.
    EXPECT_EQ(Number("n9"), 0);
    ASSERT_TRUE(List().IsDefined(11));
    EXPECT_EQ(List().GetAt(11)->GetRotation(), 0);
    // The scratch value is kept in a 16-bit word: 70000 - 65536 leaves 4464.
    EXPECT_EQ(List().GetAt(11)->GetWord(0), 70000 & 0xFFFF);

    // Ten arguments read the rotation; later nine-argument calls read their ninth as the
    // rotation and keep the ten-argument call's scratch variable.
    ASSERT_EQ(Body(globals + "GETDCODEINFO 10, " + kTen + "\nSET $ro = 45\nSET $sc = 7\nPUTDCODEINFO 12, " + kTen +
                   "\nSET $n9 = 30\nSET $sc = 9\nPUTDCODEINFO 13, " + kNine + "\nGETDCODEINFO 12\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(List().GetAt(12)->GetRotation(), 45000);
    // The nine-argument put came after a ten-argument call, so its $n9 of 30 was taken as degrees
    // and the scratch value came from $sc, then 9.
    EXPECT_EQ(List().GetAt(13)->GetRotation(), 30000);
    EXPECT_EQ(List().GetAt(13)->GetWord(0), 9U);
    EXPECT_EQ(Number("ro"), 45);
    // $sc held 9 before the last short get. Reading 7 shows that the get fetched the word of
    // D-code 12 into the variable of the ten-argument call.
    EXPECT_EQ(Number("sc"), 7);

    // Beyond the user range, and undefined ones.
    ASSERT_EQ(Body(globals + "PUTDCODEINFO 10000, " + kNine + "\n"), 0);
    EXPECT_EQ(Number("st"), 0);
    ASSERT_EQ(Body(globals + "GETDCODEINFO 40, " + kNine + "\n"), 0);
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(ApToolDataBodiesTest, DCodeUseCountsFlashesAndDrawsButNotRasterFills)
{
    List().SetAperture(10, new CApRound(Db(0.01)));
    CLayer* one = GetLayerTable()->GetLayer(0);
    CLayer* two = GetLayerTable()->GetLayer(1);
    ASSERT_TRUE(one->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(one->AddDraw(TPt<int>(0, 0), TPt<int>(1000, 0), 10, 0, 0, 0, false));
    ASSERT_TRUE(two->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    TRct<int> outline(0, 0, 5000, 5000);
    ASSERT_TRUE(two->AddRectangle(outline, 10, 0, 0, 0, false));
    TRct<int> fill(0, 0, 5000, 5000);
    ASSERT_TRUE(two->AddRectangle(fill, 10, 0, 0, 0, false));
    // Slot 0 of this layer is the flash, slot 1 the outline and slot 2 the fill. The raster flag
    // is all that tells the two rectangles apart.
    dynamic_cast<CDbPoly*>(two->GetItem(1))->GetOutline()->SetFlagBits(POLY_RASTER, false);
    dynamic_cast<CDbPoly*>(two->GetItem(2))->GetOutline()->SetFlagBits(POLY_RASTER, true);
    struct Case {
        const char* args;
        double status, shape, flashes, draws;
    };
    // Layer 0 stands for all layers. Its two draws are the line on the first layer and the outline
    // rectangle on the second; the raster fill would make it three. Numbers in quotes are accepted
    // too, and an undefined D-code gives shape -1 with zero counts.
    const Case cases[] = {
        {"0, 10", 1, ApShapeRound, 2, 2},
        {"1, 10", 1, ApShapeRound, 1, 1},
        {"\"2\", \"10\"", 1, ApShapeRound, 1, 1},
        {"0, 11", 0, -1, 0, 0},
        {"0, 10000", 0, -1, 0, 0},
    };
    // The variables start at 9, a value no case expects, so a zero in the checks must have been
    // written by the command.
    const std::string globals = "SETGLOBAL $sh = 9\nSETGLOBAL $x = 9\nSETGLOBAL $f = 9\nSETGLOBAL $d = 9\n";
    for (const Case& c : cases) {
        ASSERT_EQ(Body(globals + "GETDCODEUSE " + c.args + ", $sh, $x, $y, $f, $d\n"), 0)
            << c.args << LastMacroErrorMessage();
        EXPECT_EQ(Number("st"), c.status) << c.args;
        EXPECT_EQ(Number("sh"), c.shape) << c.args;
        EXPECT_EQ(Number("f"), c.flashes) << c.args;
        EXPECT_EQ(Number("d"), c.draws) << c.args;
    }
    EXPECT_NEAR(Number("x"), 0, 1e-12);
    EXPECT_EQ(Body("GETDCODEUSE 99, 10, $sh, $x, $y, $f, $d\n"), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("GetDCodeUse invalid layer number: 99"), std::string::npos)
        << LastMacroErrorMessage();
    // A number far beyond the int range must be refused as a layer as well, and the message
    // repeats it as the macro wrote it.
    EXPECT_EQ(Body("GETDCODEUSE 1e20, 10, $sh, $x, $y, $f, $d\n"), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("GetDCodeUse invalid layer number: 1e20"), std::string::npos)
        << LastMacroErrorMessage();
}

TEST_F(ApToolDataBodiesTest, CustomAperturesLoadByNameAndServeShapeFourteen)
{
    CApertureList source;
    ASSERT_GE(source.AddCustomAp("PAD", Pad()), 0);
    // WriteCustomApertures is given the inside of the section, so the test puts the opening and
    // closing lines around it to make a complete file.
    std::string text = "$CustomApertureData\r\n";
    ASSERT_TRUE(WriteCustomApertures(source, text));
    text += "$EndCustomApertureData\r\n";
    const std::string path = m_folder / "pads.cus";
    {
        // Binary mode keeps the line ends as built; text mode on Windows would turn each \r\n into
        // \r\r\n.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    struct Case {
        std::string args;
        int error;
        double status;
    };
    // A missing file and a name the file lacks both give status 0 without stopping the macro;
    // leaving out the file name is a syntax error.
    const Case cases[] = {
        {"", kMacroSyntax, -1},
        {"\"" + path + ".missing\"", 0, 0},
        {"\"" + path + "\", \"NOPE\"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Body("LOADCUSTOMAP " + c.args + "\n"), c.error) << c.args;
        EXPECT_EQ(Number("st"), c.status) << c.args;
    }
    // The NOPE case did open the file, so this makes sure that a name that isn't found brings in
    // none of the file's other definitions.
    EXPECT_LT(List().FindCustomAp("PAD"), 0);
    ASSERT_EQ(Body("LOADCUSTOMAP \"" + path + "\", \"PAD\"\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const int definition = List().FindCustomAp("PAD");
    ASSERT_GE(definition, 0);

    // A found definition gives its graphic's sizes, not the values'.
    ASSERT_EQ(Body("STRSET $APINFOCUSTOMAPNAME, \"PAD\"\nSET $v1 = 14\nSET $v2 = 0.5\nSET $v3 = 0.5\n"
                   "PUTAPINFO 1, 50, $v1, $v2, $v3, $v4, $v5, $v6, $v7\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(List().GetShape(50), ApShapeCustom);
    EXPECT_EQ(List().GetWidth(50), List().GetCustomApAt(definition)->GetWidth());
    EXPECT_NE(List().GetWidth(50), Db(0.5));
}

TEST_F(ApToolDataBodiesTest, DesignDataFillsANewToolAndTellsTheNetlist)
{
    CNCToolTable& tools = NcTools();
    const std::string globals = "SETGLOBAL $s = 0.03\nSETGLOBAL $ty = 1\nSETGLOBAL $u = 2\nSETGLOBAL $m = 0.04\n"
                                "SETGLOBAL $fh = 0.028\nSETGLOBAL $cnt = -1\nSTRSETGLOBAL $lg, \"ABC\"\n"
                                "STRSETGLOBAL $co, \"Teal\"\nSTRSETGLOBAL $pn, \"\"\n";
    // With the tool number in front these nine variables make the shortest accepted call. The
    // finished size and the variables after it are optional additions at the end.
    const std::string vars = "$s, $ty, $u, $lg, $m, $p, $o, $co, $pn";
    EXPECT_EQ(Body(globals + "GETNCTOOLDESIGNDATA 3, $s\n"), kMacroSyntax);
    EXPECT_EQ(Body(globals + "GETNCTOOLDESIGNDATA 1000, " + vars + "\n"), kMacroDataError);
    ASSERT_EQ(Body(globals + "PUTNCTOOLDESIGNDATA 3, " + vars + ", $fh\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    const CNCTool* tool = tools.FindTool(3);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->size, Db(0.03));
    EXPECT_EQ(tool->type, NC_TOOL_DRILL);
    // Here 2 means non-plated, whereas PUTTOOLINFO takes 1 for the same usage, so the two commands
    // can't share a usage variable.
    EXPECT_EQ(tool->usage, NC_USAGE_NONPLATED);
    // The legend holds two characters, so ABC is cut to AB.
    EXPECT_EQ(tool->GetLegendText(), "AB");
    EXPECT_EQ(tool->maskSize, Db(0.04));
    EXPECT_EQ(tool->finishedSize, Db(0.028));
    EXPECT_EQ(tool->color, 3);
    EXPECT_TRUE(tools.IsChanged());

    // A new size marks the netlist out of date only for a tool with hits.
    GetLayerTable()->netsOutOfDate = 0;
    ASSERT_EQ(Body(globals + "SET $s = 0.05\nPUTNCTOOLDESIGNDATA 3, " + vars + "\n"), 0);
    EXPECT_EQ(GetLayerTable()->netsOutOfDate, 0);
    // The next body sets $s back to 0.03 through the globals, so its put changes the size again,
    // from 0.05, but now for a tool with four hits.
    tools.FindTool(3)->hitCount = 4;
    ASSERT_EQ(Body(globals + "PUTNCTOOLDESIGNDATA 3, " + vars + "\n"), 0);
    EXPECT_EQ(GetLayerTable()->netsOutOfDate, 1);

    ASSERT_EQ(Body(globals + "SET $s = 0\nSET $cnt = 0\nGETNCTOOLDESIGNDATA 3, " + vars +
                   ", $fh, $pl, $mi, $cnt\n"),
              0)
        << LastMacroErrorMessage();
    EXPECT_NEAR(Number("s"), 0.03, 1e-9);
    EXPECT_EQ(Text("lg"), "AB");
    // The count comes from the tool's hits, set to 4 above; $cnt was 0 before the call.
    EXPECT_EQ(Number("cnt"), 4);
    EXPECT_NEAR(Number("fh"), 0.028, 1e-9);
}

TEST_F(ApToolDataBodiesTest, LastAndFreeDCodes)
{
    List().SetAperture(10, new CApRound(Db(0.01)));
    List().SetAperture(11, new CApRound(Db(0.01)));
    List().SetAperture(25, new CApRound(Db(0.01)));
    ASSERT_EQ(Body("SETGLOBAL $last = 0\nSETGLOBAL $free = 0\nGETLASTDCODE $last\nGETFREEDCODE $free\n"), 0)
        << LastMacroErrorMessage();
    EXPECT_EQ(Number("last"), 25);
    // The free D-code is the lowest gap, 12 after 10 and 11, and not the one after the last, 26.
    EXPECT_EQ(Number("free"), 12);
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(Body("GETFREEDCODE $nosuch\n"), kMacroUndefined);
    // Fills the whole user range from 10 to 9999, so that no D-code is left to offer. The command
    // then writes 0 over the 5 and reports status 0.
    for (int d = 10; d <= 9999; ++d)
        if (!List().IsDefined(d))
            List().SetAperture(d, new CApRound(Db(0.01)));
    ASSERT_EQ(Body("SETGLOBAL $free = 5\nGETFREEDCODE $free\n"), 0);
    EXPECT_EQ(Number("free"), 0);
    EXPECT_EQ(Number("st"), 0);
}

TEST_F(ApToolDataBodiesTest, ToolsAndTablesGoOnlyWhenUnused)
{
    EXPECT_EQ(Body("DELETENCTOOL 1\n"), kMacroMessage);
    CNCToolTable& tools = NcTools();
    CLayer* nc = GetLayerTable()->GetLayer(3);
    ASSERT_NE(tools.AddDefaultTool(1), nullptr);
    ASSERT_NE(tools.AddDefaultTool(2), nullptr);
    ASSERT_NE(tools.AddDefaultTool(3), nullptr);
    // One drill hit puts tool 1 in use; tools 2 and 3 stay unused and may be deleted.
    ASSERT_TRUE(nc->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
    EXPECT_EQ(Body("DELETENCTOOL 1000\n"), kMacroDataError);
    ASSERT_EQ(Body("DELETENCTOOL 1\n"), 0) << LastMacroErrorMessage();
    // A tool in use is kept and reported with status 0, not with a macro error.
    EXPECT_EQ(Number("st"), 0);
    EXPECT_NE(tools.FindTool(1), nullptr);
    ASSERT_EQ(Body("DELETENCTOOL 2\n"), 0);
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(tools.FindTool(2), nullptr);
    ASSERT_EQ(Body("DELETEUNUSEDNCTOOLS\n"), 0);
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(tools.FindTool(3), nullptr);
    EXPECT_NE(tools.FindTool(1), nullptr);

    ASSERT_NE(GetLayerTable()->NewNCToolTable("Spare", NC_TOOL_BOTH), nullptr);
    ASSERT_EQ(Body("DELETENCTOOLTABLE \"Nope\"\n"), 0);
    EXPECT_EQ(Number("st"), 0);
    ASSERT_EQ(Body("DELETENCTOOLTABLE \"Spare\"\n"), 0);
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(GetLayerTable()->FindNCToolTable("Spare"), nullptr);
    ASSERT_NE(GetLayerTable()->NewNCToolTable("Spare", NC_TOOL_BOTH), nullptr);
    ASSERT_EQ(Body("DELETEUNUSEDNCTOOLTABLES\n"), 0);
    // The status is checked as at least 1 because other unused tables may go together with Spare.
    // The NC layer's own table is in use and must remain.
    EXPECT_GE(Number("st"), 1);
    EXPECT_EQ(GetLayerTable()->FindNCToolTable("Spare"), nullptr);
    EXPECT_NE(nc->GetNCToolTable(), nullptr);
}

TEST_F(ApToolDataBodiesTest, FlattenCustomByNameOrAll)
{
    const int definition = List().AddCustomAp("PAD", Pad());
    ASSERT_GE(definition, 0);
    ASSERT_EQ(Body("FLATTENCUSTOM \"NOPE\"\nFLATTENCUSTOM \"PAD\"\nFLATTENCUSTOM\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Body("FLATTENCUSTOM \"A\", \"B\"\n"), kMacroSyntax);
    // Flattening works on the definition in place: PAD can still be found by name afterwards. The
    // unknown name before it raised no error.
    EXPECT_GE(List().FindCustomAp("PAD"), 0);
}

TEST_F(ApToolDataBodiesTest, ACalledMacroDoesNotReuseItsCallersVariables)
{
    List().SetAperture(10, new CApRound(Db(0.01)));
    // Two macros are needed, so the text goes to Run directly instead of through Body. Sub makes a
    // short call after Main made the full one, and the syntax error shows that the remembered
    // variables belong to the macro that named them.
    Run("MACRO Main\nGETAPINFO 1, 10, $v1, $v2, $v3, $v4, $v5, $v6, $v7\nCALLMACRO Sub\nENDMACRO\n"
        "MACRO Sub\nGETAPINFO 1, 10\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), kMacroSyntax) << LastMacroErrorMessage();
    Run("MACRO Main\nGETDCODEINFO 10, $sh, $cu, $x, $y, $ty, $us, $fl, $sc\nCALLMACRO Sub\nENDMACRO\n"
        "MACRO Sub\nGETDCODEINFO\nENDMACRO\n");
    EXPECT_EQ(LastMacroError(), kMacroSyntax) << LastMacroErrorMessage();
}

TEST_F(ApToolDataBodiesTest, CompactingTheListRenumbersTheItems)
{
    CDesignApertureItems items(GetLayerTable());
    // Compaction has to renumber the D-codes held by the items and reaches them through this
    // source. It points to a local object, so it is cleared again once the macro has run.
    apsvc::SetCurrentItemSource(&items);
    List().SetAperture(10, new CApRound(Db(0.01)));
    List().SetAperture(20, new CApRound(Db(0.02)));
    CLayer* layer = GetLayerTable()->GetLayer(0);
    ASSERT_TRUE(layer->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false));
    ASSERT_EQ(Body("COMPACTAPLIST 1\n"), 0) << LastMacroErrorMessage();
    apsvc::SetCurrentItemSource(nullptr);
    ASSERT_TRUE(List().IsDefined(10));
    // The argument 1 also drops unused apertures. D-code 10 had no items and went, then 20 moved
    // into its place, so 10 now has the width 0.02 and the flash follows it.
    EXPECT_EQ(List().GetWidth(10), Db(0.02));
    EXPECT_FALSE(List().IsDefined(20));
    EXPECT_EQ(dynamic_cast<const CDbGerber*>(layer->GetItem(0))->GetDCode(), 10);
    EXPECT_EQ(List().GetLastDCode(), 10);
}

TEST_F(ApToolDataBodiesTest, CompactingTheToolTableClosesTheGapsAndTheItemsFollow)
{
    EXPECT_EQ(Body("COMPACTNCTOOLTABLE 0\n"), kMacroMessage);
    CNCToolTable& tools = NcTools();
    CLayer* nc = GetLayerTable()->GetLayer(3);
    // 2 and 3 are a chain (3 goes to 2 while 2 goes to 1); 5 is unused; 7 pilots with 3.
    for (int number : {2, 3, 5, 7})
        ASSERT_NE(tools.AddDefaultTool(number), nullptr);
    // A pilot is stored as a tool number, so it has to be renumbered together with the items.
    tools.FindTool(7)->pilotTool = 3;
    for (int tool : {2, 3, 7, 3})
        ASSERT_TRUE(nc->AddDrill(TPt<int>(tool * 1000, 0), tool, 1, 0, 0, 0, false));
    auto toolsOfItems = [nc] {
        std::vector<int> v;
        for (int64_t i = 0; i < 4; ++i)
            v.push_back(dynamic_cast<const CDbNC*>(nc->GetItem(i))->GetTool());
        return v;
    };
    // Adding the tools may already have marked the table as changed, so the mark is cleared to
    // show that compaction sets it.
    tools.SetChanged(false);
    SetNcItems(&ProgramNcItemKinds());
    ASSERT_EQ(Body("COMPACTNCTOOLTABLE 0\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(tools.ToolNumbers(), (std::vector<int>{1, 2, 3, 4}));
    // The map is 2 to 1, 3 to 2, 5 to 3 and 7 to 4. An item must be moved once from its old
    // number: one on 3 that went to 2 and then followed the step from 2 to 1 would end up as 1.
    EXPECT_EQ(toolsOfItems(), (std::vector<int>{1, 2, 4, 2}));
    EXPECT_EQ(tools.FindTool(4)->pilotTool, 2);
    EXPECT_TRUE(tools.IsChanged());

    // Yes drops the unused tool (old 5, now 3) first; a second run finds no gap.
    ASSERT_EQ(Body("COMPACTNCTOOLTABLE $$YES\n"), 0) << LastMacroErrorMessage();
    // With the unused tool gone, the tool now numbered 4 moves to 3, and the third item goes with
    // it.
    EXPECT_EQ(tools.ToolNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(toolsOfItems(), (std::vector<int>{1, 2, 3, 2}));
    ASSERT_EQ(Body("COMPACTNCTOOLTABLE 1\n"), 0);
    EXPECT_EQ(Number("st"), 1);
    EXPECT_EQ(toolsOfItems(), (std::vector<int>{1, 2, 3, 2}));
    SetNcItems(nullptr);
}

TEST_F(ApToolDataBodiesTest, FlattenDCodeMakesOneOrEveryApertureACustom)
{
    // Flattening needs the outline of an aperture, which this service provides; it is removed
    // again at the end of the test.
    SetAperturePolygons(&ProgramAperturePolygons());
    List().SetAperture(10, new CApRound(Db(0.01)));
    List().SetAperture(11, new CApSquare(Db(0.02)));
    List().SetAperture(12, new CApSquare(Db(0.03)));
    // Out of range, a fraction and an undefined D-code flatten nothing.
    ASSERT_EQ(Body("FLATTENDCODE 12000\nFLATTENDCODE 10.5\nFLATTENDCODE 20\nFLATTENDCODE -1\n"), 0)
        << LastMacroErrorMessage();
    for (int d : {10, 11, 12})
        EXPECT_NE(List().GetAperture(d)->GetShapeType(), ApShapeCustom) << d;
    EXPECT_EQ(Body("FLATTENDCODE 10, 11\n"), kMacroSyntax);

    ASSERT_EQ(Body("FLATTENDCODE 11\n"), 0) << LastMacroErrorMessage();
    EXPECT_EQ(List().GetAperture(11)->GetShapeType(), ApShapeCustom);
    // The custom shape must still cover the square's area, 50800 by 50800 units, to within one
    // percent.
    EXPECT_NEAR(List().GetAperture(11)->GetArea(), Db(0.02) * double(Db(0.02)), Db(0.02) * double(Db(0.02)) / 100);
    EXPECT_EQ(List().GetAperture(10)->GetShapeType(), ApShapeRound);
    // Without an argument the command takes the whole list, including 11, which is already custom
    // and must stay so.
    ASSERT_EQ(Body("FLATTENDCODE\n"), 0) << LastMacroErrorMessage();
    for (int d : {10, 11, 12})
        EXPECT_EQ(List().GetAperture(d)->GetShapeType(), ApShapeCustom) << d;
    SetAperturePolygons(nullptr);
}
