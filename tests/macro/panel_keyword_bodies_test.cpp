// The panel keywords on small panels: the tooling-hole and fiducial sets filled line by line and
// placed at GO, the tooling-hole command's settings, the image queries, copying and promoting
// image layers, the advanced panel's parameters and layer sets, venting and thieving, and a panel
// built from an IDF file; bad values stop the macro with the command's text.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "io/idf/IdfPanel.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "macro/KeywordInfo.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ImageDesignPort.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/PanelBlock.h"
#include "model/PanelFlattenPort.h"
#include "nc/NcItemKinds.h"
#include "nc/ToolingHoles.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/PanelData.h"
#include "panel/PanelFlatten.h"
#include "panel/PanelLayerSet.h"
#include "panel/tooling/ToolingSets.h"
#include "support/FakeImageDesigns.h"
#include "support/Units.h"

namespace {

// Runs the panel keywords on small designs and checks the records they fill, the items they place
// and the texts they stop with. The tooling fixture gives a bordered board with mask, plane and NC
// layers; the image fixture gives a panel whose blocks show a small image; the IDF fixture writes
// a panel file to disk. In each, SetUp hooks up the program's ports and TearDown unhooks them,
// because many point at fixture members. Expected lengths are rounded to the nearest database
// unit, halves away from zero.
int Inches(double v) { return static_cast<int>(v * kInch + (v < 0 ? -0.5 : 0.5)); }

// The live items of the type on the layer.
int CountItems(const CLayer& layer, int type)
{
    int n = 0;
    // A layer without storage is skipped before its slots are counted and gives 0.
    for (int64_t k = 0; layer.HasStorage() && k < layer.GetSlotCount(); ++k)
        if (const CItemSlot* slot = layer.GetSlot(k); slot && slot->IsLive() && slot->item->GetType() == type)
            ++n;
    return n;
}

// The macro's stop text as the log shows it.
std::string SyntaxStop(int line, const std::string& text)
{
    return "Syntax error at line: " + std::to_string(line) + " - " + text;
}

// Layers: 0 Border (a 4 x 3 inch outline), 1 NC (active), 2 Top, 3 Mask Top, 4 Plane Neg, 5 Drawing.
class PanelToolingKeywordsTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        Prepare();
    }
    void TearDown() override
    {
        SetNcTools(nullptr);
        MacroTest::TearDown();
    }
    // Kept apart from SetUp so that a test which calls Restart between cases can build the same
    // layers again.
    void Prepare()
    {
        SetNcTools(&m_tools);
        UseDesign();
        CLayerTable& d = *GetLayerTable();
        const int dcode = d.GetApertureList()->DefineGerberAperture("ADD10C,0.010", true, true);
        // A fatal assertion leaves only the function it stands in, so Prepare returns here and its
        // caller carries on.
        ASSERT_GT(dcode, 0);
        const int types[] = {LT_BORDER, LT_NC, LT_TOP, LT_MASK_TOP, LT_PLANE_NEG, LT_DRAWING};
        for (int i = 0; i < 6; ++i)
            d.GetLayer(i)->Type = types[i];
        // Five points give four draws, the last one back to the start, so the border is a closed
        // outline.
        const TPt<int> c[] = {{0, 0}, {4 * kInch, 0}, {4 * kInch, 3 * kInch}, {0, 3 * kInch}, {0, 0}};
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(d.GetLayer(0)->AddDraw(c[k], c[k + 1], dcode, 0, 0, 0, false));
        d.GetLayer(0)->GetExtents(true);
        // The tooling commands look for their tool on the active layer, so the NC layer gets a
        // tool table and is made active.
        d.GetLayer(1)->SetNCToolTable(d.NewNCToolTable("Drills", 0));
        GetDesignEnv().ActiveLayer = 1;
    }
    static CLayer& L(int n) { return *GetLayerTable()->GetLayer(n); }
    // Holds the opener and the values a placement needs, but no GO or END, so a test can add lines
    // of its own before closing the block.
    static const char* HoleSet()
    {
        return "ADDPANELTOOLINGHOLESET\nTOOLSIZE 0.125\nMASKCLEARANCE 0.01\nPLANECLEARANCE 0.02\nWIDTH 0.6\n"
               "HEIGHT 0.6\nGRID 0.04\n";
    }
    CNcToolLibrary m_tools;
};

}  // namespace

TEST_F(PanelToolingKeywordsTest, ThePlanePadRadiusIsTheSameInEitherOrder)
{
    // Half of 0.125 inch is 158750 units and 0.02 inch is 50800, so the pad radius is 209550.
    const int expected = Inches(0.125) / 2 + Inches(0.02);
    // In the second order the clearance arrives before the tool size, so the radius has to be
    // worked out again when TOOLSIZE comes.
    for (const char* lines : {"TOOLSIZE 0.125\nPLANECLEARANCE 0.02\n", "PLANECLEARANCE 0.02\nTOOLSIZE 0.125\n"}) {
        SCOPED_TRACE(lines);
        Run(Wrap(std::string("ADDPANELTOOLINGHOLESET\n") + lines + "END\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(ToolingHoleSet().clearanceRadius, expected);
        EXPECT_EQ(ToolingHoleSet().toolSize, Inches(0.125));
    }
    // CLEARANCE sets both clearances and the radius from the tool size then stored.
    Run(Wrap("ADDPANELTOOLINGHOLESET\nTOOLSIZE 0.125\nCLEARANCE 0.03\nEND\n"));
    EXPECT_EQ(ToolingHoleSet().maskClearance, Inches(0.03));
    EXPECT_EQ(ToolingHoleSet().planeClearance, Inches(0.03));
    // 158750 units for half the tool and 76200 for the clearance make 234950.
    EXPECT_EQ(ToolingHoleSet().clearanceRadius, Inches(0.125) / 2 + Inches(0.03));
}

TEST_F(PanelToolingKeywordsTest, AHoleSetGoesInTheCornersAndItsFailuresReachTheVariable)
{
    Run(Wrap(std::string("STRSETGLOBAL $err, \"x\"\nSETGLOBAL $ok = 0\n") + HoleSet() +
             "ERRMSG $err\nGO\nEND\nSET $ok = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("ok"), 1);
    // $err started as "x", so the empty text shows that a successful GO writes to the ERRMSG
    // variable too.
    EXPECT_EQ(Text("err"), "");
    // Four corners and a centre hole between each two of them, each cleared on the plane and
    // opened on the mask.
    EXPECT_EQ(CountItems(L(1), ITEM_DRILL), 8);
    EXPECT_EQ(CountItems(L(3), ITEM_FLASH), 8);
    EXPECT_EQ(CountItems(L(4), ITEM_FLASH), 8);

    // A placement that cannot start does not stop the macro: the status and the text tell.
    GetDesignEnv().ActiveLayer = 2;
    Run(Wrap(std::string("STRSETGLOBAL $err, \"x\"\nSETGLOBAL $ok = 9\n") + HoleSet() +
             "ERRMSG $err\nGO\nEND\nSET $ok = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The status drops from 9 to 0 while the macro error stays 0, so a macro has to test $$STATUS
    // itself.
    EXPECT_EQ(Number("ok"), 0);
    EXPECT_EQ(Text("err"), "Active layer is not an NC layer");

    // ERRMSG makes its variable when the macro has none yet.
    Run(Wrap(std::string("STRSETGLOBAL $copy, \"\"\n") + HoleSet() + "ERRMSG $fresh\nGO\nEND\nSTRCPY $copy, $fresh\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // $fresh is never declared; the block's ERRMSG line creates it, and STRCPY moves its text into
    // the global read here.
    EXPECT_EQ(Text("copy"), "Active layer is not an NC layer");
}

TEST_F(PanelToolingKeywordsTest, AnIncompleteHoleSetStopsAtGo)
{
    // The log gives this one text for every incomplete set; what exactly is wrong is kept in the
    // set's own message.
    const std::string stop = "Invalid parameters, have all required parameters been set?";
    const struct {
        const char* what;
        std::string lines;
        const char* message;
    } cases[] = {
        {"all four corners off",
         std::string(HoleSet()) + "LOWERLEFT $$NO\nLOWERRIGHT $$NO\nUPPERLEFT $$NO\nUPPERRIGHT $$NO\n",
         "Invalid parameter settings: no corners are set"},
        {"no grid", "ADDPANELTOOLINGHOLESET\nTOOLSIZE 0.125\nMASKCLEARANCE 0.01\nPLANECLEARANCE 0.02\nWIDTH 0.6\n"
                    "HEIGHT 0.6\n", "Invalid paramter settings: grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // The layers, outline and tools are built again for each case, so a missing parameter is
        // the one reason for GO to stop.
        Prepare();
        Run(Wrap(c.lines + "GO\nEND\nSET $after = 1\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        const int goLine = 2 + static_cast<int>(std::count(c.lines.begin(), c.lines.end(), '\n'));
        EXPECT_TRUE(Logged(SyntaxStop(goLine, stop))) << ::testing::PrintToString(LogTexts());
        EXPECT_NE(ToolingHoleSet().message.find(c.message), std::string::npos) << ToolingHoleSet().message;
        EXPECT_EQ(CountItems(L(1), ITEM_DRILL), 0);
    }
    // One corner is enough.
    Restart();
    Prepare();
    Run(Wrap(std::string(HoleSet()) + "LOWERLEFT $$NO\nLOWERRIGHT $$NO\nUPPERLEFT $$NO\nGO\nEND\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // One corner gives one hole: a centre hole needs two corners to lie between.
    EXPECT_EQ(CountItems(L(1), ITEM_DRILL), 1);
}

TEST_F(PanelToolingKeywordsTest, FiducialShapesAndSizesAreCheckedAsTheyCome)
{
    // Each line is checked when it is read, so these blocks need no GO to be refused.
    const struct {
        const char* line;
        const char* stop;  // "" when taken
    } cases[] = {
        {"MASKSHAPE 2", "AddPanelFiducialSet: Invalid mask shape specified."},
        {"ELECSHAPE 3", "AddPanelFiducialSet: Invalid elec shape specified."},
        {"MASKSHAPE 0, 1, 4, 6, 8, 9", ""},
        {"ELECSHAPE $$ROUND, $$SQUARE, $$OCTAGON, $$DONUT, $$HEXAGON, $$BUTTERFLY", ""},
        // One database unit is 0.00000039 inch: below it a size is too small.
        {"MASKSIZE 0.0000001", "AddPanelFiducialSet: Mask size is too small."},
        {"ELECSIZE 0.1, 0.0000001", "AddPanelFiducialSet: Elec size is too small."},
        {"MASKSIZE 0.0000004", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Restart();
        Run(Wrap(std::string("ADDPANELFIDUCIALSET\n") + c.line + "\nEND\n"));
        // An empty stop text marks a line that must be taken.
        if (*c.stop) {
            EXPECT_EQ(LastMacroError(), kMacroSyntax);
            EXPECT_TRUE(Logged(SyntaxStop(3, c.stop))) << ::testing::PrintToString(LogTexts());
        } else {
            EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        }
    }
    // The record now holds the last case. 0.0000004 inch is 1.016 units and is stored as 1, while
    // 0.0000001 inch is about 0.25 and counts as too small.
    EXPECT_EQ(FiducialSet().maskSizes, std::vector<int>{1});
    EXPECT_TRUE(FiducialSet().elecSizes.empty()) << "a refused line appends nothing";
}

TEST_F(PanelToolingKeywordsTest, RangesAreStoredSmallerFirst)
{
    // HORIZRANGE and CLEARANCE come larger value first and VERTRANGE smaller first, so both orders
    // are tried.
    Run(Wrap("ADDPANELFIDUCIALSET\nHORIZRANGE 0.5, 0.2\nVERTRANGE 0.1, 0.3\nCLEARANCE 0.2, 0.1\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagFIDUCIALSET& f = FiducialSet();
    EXPECT_EQ(f.hMin, Inches(0.2));
    EXPECT_EQ(f.hMax, Inches(0.5));
    EXPECT_EQ(f.vMin, Inches(0.1));
    EXPECT_EQ(f.vMax, Inches(0.3));
    // For CLEARANCE the larger value goes to clearance and the smaller one to minClearance.
    EXPECT_EQ(f.clearance, Inches(0.2));
    EXPECT_EQ(f.minClearance, Inches(0.1));
    // The opener starts the record again.
    Run(Wrap("ADDPANELFIDUCIALSET\nEND\n"));
    // -1 marks a range that hasn't been given, and the size goes back to 250000 units, a little
    // under 0.1 inch.
    EXPECT_EQ(FiducialSet().hMin, -1);
    EXPECT_EQ(FiducialSet().size, 250000);
}

TEST_F(PanelToolingKeywordsTest, FiducialsArePlacedInTheCornersAndValidationStops)
{
    Run(Wrap("SETGLOBAL $n = -1\nADDPANELFIDUCIALSET\nSIZE 0.1\nHORIZRANGE 0.2, 0.4\nVERTRANGE 0.2, 0.4\n"
             "GRID 0.04\nGO\nEND\nSET $n = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Here $$STATUS is the number of fiducials placed, one in each corner, and not a plain 0 or 1.
    EXPECT_EQ(Number("n"), 4);
    EXPECT_EQ(CountItems(L(3), ITEM_FLASH), 4);

    // A size with shape lists: the validation's own text.
    Run(Wrap("ADDPANELFIDUCIALSET\nSIZE 0.1\nMASKSHAPE 0\nMASKSIZE 0.1\nELECSHAPE 0\nELECSIZE 0.05\n"
             "HORIZRANGE 0.2, 0.4\nVERTRANGE 0.2, 0.4\nGRID 0.04\nGO\nEND\n"));
    // SIZE and the shape lists are each valid by themselves; the conflict shows only when GO looks
    // at the whole set, so the stop is on GO's line, 11.
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_TRUE(Logged(SyntaxStop(11, "Invalid paramter settings: size may not be specified when size/shape parameters are used")))
        << ::testing::PrintToString(LogTexts());
    EXPECT_EQ(CountItems(L(3), ITEM_FLASH), 4) << "nothing more placed";
}

TEST_F(PanelToolingKeywordsTest, TheToolingHoleCommandTakesItsToolAndClearances)
{
    // CLEARANCE sets both clearances to 0.015 and the later MASKCLEARANCE replaces the mask's, so
    // the order of these lines matters.
    Run(Wrap("ADDPANELTOOLINGHOLE\nTOOLSIZE 0.125\nCLEARANCE 0.015\nMASKCLEARANCE 0.01\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    ASSERT_GT(GetToolingHoleTool(), 0);
    // The stored tool is a number in the active layer's tool table; the size is looked up through
    // it on layer 1.
    EXPECT_EQ(L(1).GetNCToolSize(GetToolingHoleTool()), Inches(0.125));
    EXPECT_EQ(GetDesignEnv().CurrentTool, GetToolingHoleTool());
    EXPECT_EQ(GetToolingHoleMaskClearance(), Inches(0.01));
    EXPECT_EQ(GetToolingHolePlaneClearance(), Inches(0.015));

    const struct {
        int active;
        const char* line;
        const char* stop;
    } cases[] = {
        {2, "TOOLSIZE 0.125", "Unable to set tooling hole tool, is the active layer an NC layer?"},
        {1, "MASKCLEARANCE -0.01", "Unable to set mask tooling hole clearance, is the clearance greater than 0?"},
        {1, "PLANECLEARANCE -0.01", "Unable to set plane tooling hole clearance, is the clearance greater than 0?"},
        // Both from one value, the mask first.
        {1, "CLEARANCE -0.01", "Unable to set mask tooling hole clearance, is the clearance greater than 0?"},
        {1, "TOOLSIZE 0", "AddPanelToolingHole: Invalid 'TOOLSIZE' value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Set for every case, because the first one leaves the top layer active and the others
        // need the NC layer.
        GetDesignEnv().ActiveLayer = c.active;
        Run(Wrap(std::string("ADDPANELTOOLINGHOLE\n") + c.line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(Logged(SyntaxStop(3, c.stop))) << ::testing::PrintToString(LogTexts());
    }
    // The refused values left the kept ones.
    EXPECT_EQ(GetToolingHoleMaskClearance(), Inches(0.01));
    EXPECT_EQ(GetToolingHolePlaneClearance(), Inches(0.015));
}

// ---- images

namespace {

// Panel layers: 0 Top, 1 Bottom, 2 Drawing. The image's layers 0 Top and 1 Bottom hold a flash each.
class PanelImageKeywordsTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        // The design layers, image designs and flattener are reached through global pointers, so
        // they have to be set before a macro reads or promotes an image.
        SetDesignLayers(&LayerTableDesignLayers());
        SetImageDesigns(&m_images);
        SetPanelFlatten(&m_flattener);
        CLayerTable& d = *GetLayerTable();
        d.GetLayer(0)->Type = LT_TOP;
        d.GetLayer(1)->Type = LT_BOTTOM;
        d.GetLayer(2)->Type = LT_DRAWING;
        // The image has a layer table and an aperture list of its own, apart from the panel's, as
        // a design loaded from a file would.
        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        m_image->GetLayer(0)->Type = LT_TOP;
        m_image->GetLayer(1)->Type = LT_BOTTOM;
        // Aperture 10 is defined before the flashes below refer to it.
        ASSERT_TRUE(m_imageApertures.SetShape(10, ApShapeRound, 10000, 10000, ApTypeThruHole, -1));
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(100, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_image->GetLayer(1)->AddFlash(TPt<int>(0, 100), 10, 0, 0, 0, false));
    }
    void TearDown() override
    {
        // The blocks go first, while the image and the ports they were built with still exist; the
        // pointers are cleared afterwards, before the members they refer to are destroyed.
        GetLayerTable()->DeleteAllBlocks(0);
        m_image.reset();
        SetPanelFlatten(nullptr);
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        MacroTest::TearDown();
    }
    // Not part of SetUp, because some tests need a design without panel data to see what a keyword
    // does then.
    void MakePanel() { SetPanelData(*GetLayerTable(), std::make_unique<CPanelData>(GetLayerTable())); }
    // A block of the file, its image layers on the panel layers given (-1 none), an instance at each point.
    void AddBlock(const std::string& file, std::vector<int> panelLayers, const std::vector<TPt<int>>& at)
    {
        CLayerTable& d = *GetLayerTable();
        // The new block is handed to the layer table by RegisterBlock, and this function doesn't
        // delete it.
        auto* block = new CPanelBlock(&d);
        block->GetImage().FileName = file;
        d.RegisterBlock(block);
        ASSERT_TRUE(m_images.LoadInto(*block, *m_image));
        // Both image layers enter the block's layer map even when panelLayers holds -1. The -1
        // only skips the link to a panel layer, so such a layer can still be copied by its image
        // number.
        for (int n = 0; n < 2; ++n) {
            CImageLyr l;
            l.number = n;
            l.type = m_image->GetLayer(n)->Type;
            block->GetImage().LayerMap.Add(l);
            if (panelLayers[static_cast<std::size_t>(n)] >= 0)
                block->SetLayerMapping(panelLayers[static_cast<std::size_t>(n)], n);
        }
        for (const TPt<int>& p : at)
            d.AddInstance(block, CTransform(p, 0), p);
    }
    static int Flashes(int layer) { return CountItems(*GetLayerTable()->GetLayer(layer), ITEM_FLASH); }

    // Declared ahead of m_image, which is built on its address, so that it is destroyed after that
    // table.
    CApertureList m_imageApertures{false};
    CFakeImageDesigns m_images;
    CPanelFlattener m_flattener;
    std::unique_ptr<CLayerTable> m_image;
};

}  // namespace

TEST_F(PanelImageKeywordsTest, TheQueriesCountImagesAndInstances)
{
    // No panel: no images.
    Run(Wrap("SETGLOBAL $n = 5\nSETGLOBAL $s = 5\nGETIMAGECOUNT $n\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // Both variables start at 5, so the zeros show that the keyword writes them even without a
    // panel.
    EXPECT_EQ(Number("n"), 0);
    EXPECT_EQ(Number("s"), 0);

    MakePanel();
    // The first name carries folders and the second doesn't, which lets the queries below try both
    // spellings.
    AddBlock("C:\\jobs\\alpha.pxd", {0, 1}, {{0, 0}, {5000000, 0}, {0, 5000000}});
    AddBlock("beta.pxd", {0, -1}, {{9000000, 0}});
    // $names has three elements for two images: an array may be larger than needed. The doubled
    // backslashes left in the macro text each stand for one in the file name.
    Run(Wrap("SETGLOBAL $n = -1\nSETGLOBAL $s = -1\nSETGLOBAL $s2 = -1\nSETGLOBAL $c = -1\nSETGLOBAL $cs = -1\n"
             "SETGLOBAL $none = -1\nSETGLOBAL $whole = -1\nSTRSETGLOBAL $first, \"\"\nSTRSETGLOBAL $second, \"\"\n"
             "GETIMAGECOUNT $n\nSET $s = $$STATUS\nSTRARRAY $names(3)\nGETIMAGENAMES $names\nSET $s2 = $$STATUS\n"
             "STRCPY $first, $names(1)\nSTRCPY $second, $names(2)\n"
             "GETINSTANCECOUNT \"ALPHA.PXD\", $c\nSET $cs = $$STATUS\n"
             "GETINSTANCECOUNT \"gamma.pxd\"\nSET $none = $$STATUS\n"
             "GETINSTANCECOUNT \"c:\\\\jobs\\\\ALPHA.pxd\"\nSET $whole = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("n"), 2);
    // The status says that there is a panel and stays 1 for two images; the count itself goes to
    // the variable.
    EXPECT_EQ(Number("s"), 1);
    EXPECT_EQ(Number("s2"), 1);
    EXPECT_EQ(Text("first"), "alpha.pxd");
    EXPECT_EQ(Text("second"), "beta.pxd");
    EXPECT_EQ(Number("c"), 3);
    // GETINSTANCECOUNT also returns the count as its status, so the variable can be left out, as
    // the two later calls do.
    EXPECT_EQ(Number("cs"), 3);
    EXPECT_EQ(Number("none"), 0);
    EXPECT_EQ(Number("whole"), 3) << "the name with its folders";
}

TEST_F(PanelImageKeywordsTest, BadQueryArgumentsStopTheMacro)
{
    MakePanel();
    // Two images are needed so that a one-element array is too small.
    AddBlock("alpha.pxd", {0, 1}, {{0, 0}});
    AddBlock("beta.pxd", {0, 1}, {{5000000, 0}});
    const struct {
        const char* lines;
        int code;
        const char* text;
    } cases[] = {
        {"SET $c = 0\nGETINSTANCECOUNT \"alpha.pxd\", $c, 3\n", kMacroSyntax, "Wrong number of parameters"},
        {"GETINSTANCECOUNT\n", kMacroSyntax, "Wrong number of parameters"},
        {"GETIMAGECOUNT count\n", kMacroSyntax, "argument not a variable"},
        {"SET $one = 1\nGETIMAGENAMES $one\n", kMacroSyntax, "argument not an array variable"},
        {"ARRAY $nums(4)\nGETIMAGENAMES $nums\n", kMacroSyntax, "argument not an array variable"},
        // One element for two images: stopped, nothing written.
        {"STRARRAY $small(1)\nGETIMAGENAMES $small\n", kMacroMessage, "Array variable not big enough"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The log is emptied for each case, or a text left by an earlier one could satisfy the
        // search.
        HeadlessUiPort().Clear();
        Run(Wrap(c.lines));
        EXPECT_EQ(LastMacroError(), c.code);
        bool found = false;
        for (const std::string& t : LogTexts())
            found = found || t.find(c.text) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(LogTexts());
    }
}

TEST_F(PanelImageKeywordsTest, CopyInstanceLayerCopiesEveryInstanceAndReportsFailures)
{
    MakePanel();
    AddBlock("board.pxd", {0, -1}, {{0, 0}, {5000000, 0}});
    // From the image layer mapped to panel layer 1, onto the drawing layer: one flash per instance.
    Run(Wrap("SETGLOBAL $s = -1\nSTRSETGLOBAL $err, \"untouched\"\nCOPYINSTANCELAYER\nIMAGENAME \"BOARD.pxd\"\n"
             "PANELLAYER 1\nDESTLAYER 3\nERRMSG $err\nGO\nEND\nSET $s = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 1);
    // Success leaves this block's ERRMSG variable as it was, unlike the tooling hole set, which
    // empties it.
    EXPECT_EQ(Text("err"), "untouched");
    // The image layer holds one flash and the image is placed twice, which gives two.
    EXPECT_EQ(Flashes(2), 2);
    // Straight from the image file's second layer, which no panel layer shows.
    Run(Wrap("COPYINSTANCELAYER\nIMAGENAME \"board.pxd\"\nIMAGELAYER 2\nDESTLAYER 3\nGO\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Flashes(2), 4);

    // These faults show up only at GO. They give status 0 and a text in the ERRMSG variable, and
    // the macro runs on to its last line.
    const struct {
        const char* lines;
        const char* message;
    } failures[] = {
        {"IMAGENAME \"board.pxd\"\nPANELLAYER 2\nDESTLAYER 3\n",
         "Parameter error: Panel layer 2 is not mapped to an image layer. Continue macro processing?"},
        {"IMAGENAME \"other.pxd\"\nPANELLAYER 1\nDESTLAYER 3\n",
         "Parameter error: Image \"other.pxd\" does not exist. Continue macro processing?"},
        {"IMAGENAME \"board.pxd\"\nPANELLAYER 1\n", "Parameter error: destination layer not set. Continue macro processing?"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.lines);
        Run(Wrap(std::string("SETGLOBAL $s = -1\nSTRSETGLOBAL $err, \"\"\nCOPYINSTANCELAYER\nERRMSG $err\n") + f.lines +
                 "GO\nEND\nSET $s = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("s"), 0);
        EXPECT_EQ(Text("err"), f.message);
    }
    // Still the four flashes of the two good copies: the failed ones added nothing.
    EXPECT_EQ(Flashes(2), 4);
}

TEST_F(PanelImageKeywordsTest, ASecondSourceLayerStopsTheBlock)
{
    MakePanel();
    AddBlock("board.pxd", {0, -1}, {{0, 0}});
    // A copy has one source, a panel layer or an image layer. The second of the two lines is
    // refused whichever comes first, and the text names the one already set.
    const struct {
        const char* lines;
        const char* stop;
    } cases[] = {
        {"PANELLAYER 3\nIMAGELAYER 1\n", "Source layer already set to panel layer 3"},
        {"IMAGELAYER 2\nPANELLAYER 1\n", "Source layer already set to image layer 2"},
        {"PANELLAYER 0\n", "CopyInstanceLayer: Invalid 'PANELLAYER' value"},
        {"DESTLAYER 1000\n", "CopyInstanceLayer: Invalid 'DESTLAYER' value"},
        {"IMAGENAME 5\n", "CopyInstanceLayer: Invalid 'IMAGENAME' value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Run(Wrap(std::string("COPYINSTANCELAYER\n") + c.lines + "GO\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        bool found = false;
        for (const std::string& t : LogTexts())
            found = found || t.find(c.stop) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(LogTexts());
    }
    // The macro stops at the bad line, so the GO that follows it is never reached.
    EXPECT_EQ(Flashes(2), 0);
}

TEST_F(PanelImageKeywordsTest, PromoteImageLayersMovesMappedDataIntoThePanel)
{
    // Each image layer holds one flash and there are two instances, so a promoted layer gains 2.
    // An empty layer list means every mapped layer, which is why LAYER 0 after LAYER 2 brings back
    // both.
    const struct {
        const char* what;
        const char* lines;
        int status, top, bottom;
    } cases[] = {
        {"every mapped layer", "", 1, 2, 2},
        {"one layer", "LAYER 2\n", 1, 0, 2},
        {"by type", "LAYERTYPE 0\n", 1, 2, 0},
        {"0 empties the list", "LAYER 2\nLAYER 0\n", 1, 2, 2},
        {"a layer the image does not map", "LAYER 3\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Blocks and promoted flashes of the case before are removed first; otherwise the counts
        // would add up from case to case.
        GetLayerTable()->DeleteAllBlocks(0);
        for (int layer : {0, 1})
            GetLayerTable()->GetLayer(layer)->DeleteGeneratedItems();
        UseDesign();
        // The types are set again after UseDesign, since the LAYERTYPE case selects by them.
        GetLayerTable()->GetLayer(0)->Type = LT_TOP;
        GetLayerTable()->GetLayer(1)->Type = LT_BOTTOM;
        GetLayerTable()->GetLayer(2)->Type = LT_DRAWING;
        MakePanel();
        // The block is stored as "Board.PXD" and asked for as "board.pxd", so names have to match
        // whatever their case.
        AddBlock("Board.PXD", {0, 1}, {{0, 0}, {5000000, 0}});
        Run(Wrap(std::string("SETGLOBAL $s = -1\nPROMOTEIMAGELAYERS\nIMAGE \"board.pxd\"\n") + c.lines +
                 "GO\nEND\nSET $s = $$STATUS\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(Number("s"), c.status);
        EXPECT_EQ(Flashes(0), c.top);
        EXPECT_EQ(Flashes(1), c.bottom);
    }
    for (const auto& [line, stop] : {std::pair{"LAYER 1000", "invalid layer"}, std::pair{"LAYER -1", "invalid layer"},
                                     std::pair{"LAYERTYPE 21", "invalid layer type"}}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("PROMOTEIMAGELAYERS\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
        EXPECT_TRUE(Logged(SyntaxStop(3, stop))) << ::testing::PrintToString(LogTexts());
    }
}

// ---- the advanced panel

TEST_F(PanelImageKeywordsTest, AdvancedPanelParametersGoIntoThePanelRecord)
{
    // Checked first so that the panel found after the run is known to be made by the block.
    ASSERT_EQ(GetPanelData(*GetLayerTable()), nullptr);
    Run(Wrap("SETADVPANELPARAMETERS\nSIZEX 12\nSIZEY 10.5\nPANELORIGIN 0\nCREATEBORDER $$NO\nEDGEOFFSETX 0.25\n"
             "EDGEOFFSETY -0.5\nTOOLINGOFFSETX 0.1\nTOOLINGOFFSETY 0.2\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const CPanelData* panel = GetPanelData(*GetLayerTable());
    ASSERT_NE(panel, nullptr) << "made when the design had none";
    EXPECT_EQ(panel->sizeX, 12 * kInch);
    EXPECT_EQ(panel->sizeY, Inches(10.5));
    // The origin is taken as a number, with 0 for the centre, or as a name such as "UpperRight";
    // numbers or names outside the list are refused below.
    EXPECT_EQ(panel->origin, kPanelCenter);
    EXPECT_FALSE(panel->createBorder);
    // An edge offset may be negative, while a size must be greater than 0.
    EXPECT_EQ(panel->borderOffset, TPt<int>(Inches(0.25), Inches(-0.5)));
    EXPECT_EQ(panel->toolingOffset, TPt<int>(Inches(0.1), Inches(0.2)));
    Run(Wrap("SETADVPANELPARAMETERS\nPANELORIGIN \"UpperRight\"\nEND\n"));
    EXPECT_EQ(GetPanelData(*GetLayerTable())->origin, kPanelUpperRight);

    // 1e10 inches would be 2.54e16 units, far more than an int holds, so the value is refused and
    // not cut.
    for (const char* line : {"SIZEX 0", "SIZEY -1", "PANELORIGIN 5", "PANELORIGIN \"Middle\"", "EDGEOFFSETX 1e10"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("SETADVPANELPARAMETERS\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
    EXPECT_EQ(GetPanelData(*GetLayerTable())->sizeX, 12 * kInch) << "a refused value leaves the record";
    EXPECT_EQ(GetPanelData(*GetLayerTable())->origin, kPanelUpperRight);
}

TEST_F(PanelImageKeywordsTest, ALayerSetIsDefinedLineByLineAndGenerated)
{
    // $$STATUS is copied after each step because the next command replaces it: $s keeps GO's
    // answer and $g that of GENERATEVENTINGTHIEVING.
    Run(Wrap("SETGLOBAL $s = -1\nSETGLOBAL $g = -1\nARRAY $layers(2)\nSET $layers(1) = 1\nSET $layers(2) = 2\n"
             "DEFINEADVPANELLAYERSET\nNAME \"Copper\"\nLAYER $layers\nLAYER 3\n"
             "ROBBERBAR 0.5\nRBEDGE 2\nRBEDGE 4\nRBPANELEDGECLEARANCE 0.25\nRBPANELIMAGEDATACLEARANCE 0.1\n"
             "RBPANELNCDATACLEARANCE 0.11\nRBPANELVSCORECLEARANCE 0.12\nVENTINGTHIEVING \"solid\"\n"
             "VTPANELEDGECLEARANCE 0.2\nVTPANELIMAGEDATACLEARANCE 0.3\nVTPANELNCDATACLEARANCE 0.31\n"
             "VTPANELVSCORECLEARANCE 0.32\nVTNEGATIVEPLANECLEARANCE 0.05\nGO\nEND\nSET $s = $$STATUS\n"
             "GENERATEVENTINGTHIEVING\nSET $g = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 1);
    EXPECT_EQ(Number("g"), 1);
    const CPanelData* panel = GetPanelData(*GetLayerTable());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->layerSets);
    const CPanelLyrSet* set = panel->layerSets->FindByName("Copper");
    ASSERT_NE(set, nullptr);
    // LAYER adds to the list and takes an array or a single number: 1 and 2 from $layers and then
    // 3 are stored as 0, 1 and 2.
    EXPECT_EQ(set->Layers(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(set->robberBar);
    EXPECT_EQ(set->rbWidth, Inches(0.5));
    // RBEDGE 2 and 4 switch on the right and bottom edges; naming an edge turns the others off,
    // though a robber bar has been asked for.
    EXPECT_FALSE(set->left);
    EXPECT_TRUE(set->right);
    EXPECT_FALSE(set->top);
    EXPECT_TRUE(set->bottom);
    EXPECT_EQ(set->rbClearance, Inches(0.25));
    EXPECT_EQ(set->rbClearances.data, Inches(0.1));
    EXPECT_EQ(set->rbClearances.nc, Inches(0.11));
    EXPECT_EQ(set->rbClearances.vscore, Inches(0.12));
    EXPECT_EQ(set->GetPatternType(), kPatternSolid);
    EXPECT_EQ(set->edgeClearance, Inches(0.2));
    EXPECT_EQ(set->clearances.data, Inches(0.3));
    EXPECT_EQ(set->clearances.nc, Inches(0.31));
    EXPECT_EQ(set->clearances.vscore, Inches(0.32));
    EXPECT_TRUE(set->genNegPlaneClearance);
    // The clearance is kept with a minus sign, -127000 units for 0.05 inch, and the line also
    // switches the generation on.
    EXPECT_EQ(set->negPlaneClearance, -Inches(0.05));

    // The same name again replaces the set; a second GO has no set left to add.
    Run(Wrap("SETGLOBAL $t = -1\nDEFINEADVPANELLAYERSET\nNAME \"Copper\"\nLAYERTYPE 2\nGO\nGO\nEND\n"
             "SET $t = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The first GO hands the finished set to the panel; the status read after END is that of the
    // second GO, which has nothing to add.
    EXPECT_EQ(Number("t"), 0);
    ASSERT_EQ(GetPanelData(*GetLayerTable())->layerSets->GetCount(), 1);
    // LAYERTYPE 2 picks the bottom layer, index 1. None of the old set's three layers are merged
    // in.
    EXPECT_EQ(GetPanelData(*GetLayerTable())->layerSets->FindByName("Copper")->Layers(), std::vector<int>{1});

    const char* refused[] = {"LAYER 0", "LAYER 1000", "LAYERTYPE 21", "RBEDGE 5", "ROBBERBAR -0.1",
                             "VENTINGTHIEVING \"no-such-pattern.vtp\"", "NAME 3"};
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("DEFINEADVPANELLAYERSET\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(PanelImageKeywordsTest, NoLayerSetsNothingToGenerate)
{
    // With no layer set defined the command isn't an error: it answers 0 and the macro goes on.
    Run(Wrap("SETGLOBAL $g = -1\nGENERATEVENTINGTHIEVING\nSET $g = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("g"), 0);
}

// ---- CREATEPANELFROMIDF

namespace {

// Millimetres: a 100 x 80 panel, one tooling hole, the board placed twice.
std::string IdfPanelFile()
{
    // Both placements name the same board, so the panel should get one image with two instances,
    // the second turned by 90 degrees.
    return ".HEADER\nPANEL_FILE 3.0 \"mcad\" 2027/01/03 1\npanel MM\n.END_HEADER\n"
           ".PANEL_OUTLINE MCAD\n1.6\n0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n.END_PANEL_OUTLINE\n"
           ".DRILLED_HOLES MCAD\n2.601 5 5 NPTH PANEL TOOL MCAD\n.END_DRILLED_HOLES\n"
           ".PLACEMENT\nboard board B1\n20 20 0 0 TOP MCAD\nboard board B2\n60 20 0 90 TOP MCAD\n.END_PLACEMENT\n";
}

class IdfKeywordsTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetDesignLayers(&LayerTableDesignLayers());
        // Building a panel from IDF reaches routs, NC items, tools and image designs through
        // global ports, so all of them are set here and cleared again in TearDown.
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_tools);
        SetImageDesigns(&m_images);
        GetDesignEnv().DesignLoaded = 1;
        GetLayerTable()->GetLayer(0)->Type = LT_TOP;
        GetLayerTable()->GetLayer(1)->Type = LT_MASK_TOP;
        m_board = std::make_unique<CLayerTable>(&m_boardApertures);
        m_board->Reset(0);
        m_board->InitAllLayers(false);
        m_board->GetLayer(0)->Type = LT_NC;
        // The fake image designs get a plain pointer to the board's table; the fixture keeps the
        // ownership.
        m_images.table = m_board.get();
        m_idf = m_folder / "panel.emn";
        m_boardFile = m_folder / "board.pxd";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a macro reads it.
        std::ofstream(m_idf) << IdfPanelFile();
    }
    void TearDown() override
    {
        // Blocks are removed while the ports are still set; the ports are then cleared in the
        // reverse of the order they were set in.
        GetLayerTable()->DeleteAllBlocks(0);
        SetImageDesigns(nullptr);
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
        MacroTest::TearDown();
    }

    CNcToolLibrary m_tools;
    CFakeImageDesigns m_images;
    CApertureList m_boardApertures{true};
    std::unique_ptr<CLayerTable> m_board;
    std::string m_idf, m_boardFile;
};

}  // namespace

TEST_F(IdfKeywordsTest, TheOpenerTakesTheToolingClearancesAndTheLinesTakeMagnitudes)
{
    // Two different values, so that a swap of mask and plane would show.
    ASSERT_TRUE(SetToolingHoleMaskClearance(12345));
    ASSERT_TRUE(SetToolingHolePlaneClearance(23456));
    Run(Wrap("CREATEPANELFROMIDF\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(PanelFromIdfSettings().maskClearance, 12345);
    EXPECT_EQ(PanelFromIdfSettings().planeClearance, 23456);
    // -1 means that no drill layer has been chosen.
    EXPECT_EQ(PanelFromIdfSettings().drillLayer, -1);
    EXPECT_TRUE(PanelFromIdfSettings().generateVCuts);
    EXPECT_TRUE(PanelFromIdfSettings().deleteRedundantDrills);

    // A minus sign is dropped here, while the tooling hole command refuses a negative clearance.
    // In the last case the mask is 12345 again, because each opener takes the tooling hole values
    // afresh and not those of the block before.
    const struct {
        const char* lines;
        int mask, plane;
    } cases[] = {
        {"CLEARANCE -0.01", Inches(0.01), Inches(0.01)},
        {"CLEARANCE 0.02\nMASKCLEARANCE -0.005", Inches(0.005), Inches(0.02)},
        {"PLANECLEARANCE -0.03", 12345, Inches(0.03)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Run(Wrap(std::string("CREATEPANELFROMIDF\n") + c.lines + "\nEND\n"));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(PanelFromIdfSettings().maskClearance, c.mask);
        EXPECT_EQ(PanelFromIdfSettings().planeClearance, c.plane);
    }
    Run(Wrap("CREATEPANELFROMIDF\nDRILLLAYER 4\nGENERATEVCUTS $$NO\nDELETEREDUNDANTDRILLS 0\nEND\n"));
    // DRILLLAYER 4 is stored as 3. The 0 that other blocks take for no layer is refused here.
    EXPECT_EQ(PanelFromIdfSettings().drillLayer, 3);
    EXPECT_FALSE(PanelFromIdfSettings().generateVCuts);
    EXPECT_FALSE(PanelFromIdfSettings().deleteRedundantDrills);
    for (const char* line : {"DRILLLAYER 0", "DRILLLAYER 1000", "IDFFILE 3", "CLEARANCE 1e12"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("CREATEPANELFROMIDF\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(IdfKeywordsTest, GoBuildsThePanelAndAFailureEndsTheRun)
{
    Run(Wrap("SETGLOBAL $s = -1\nSETGLOBAL $n = -1\nSETGLOBAL $c = -1\nCREATEPANELFROMIDF\nIDFFILE \"" + m_idf + "\"\nBOARDFILE \"" + m_boardFile +
             "\"\nCLEARANCE 0.01\nGO\nEND\nSET $s = $$STATUS\nGETIMAGECOUNT $n\n"
             "GETINSTANCECOUNT \"board.pxd\", $c\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("s"), 1);
    // The file places the same board twice: one image, two instances.
    EXPECT_EQ(Number("n"), 1);
    EXPECT_EQ(Number("c"), 2);

    // Without a board file nothing is built and the lines after GO do not run.
    Run(Wrap("SETGLOBAL $after = 0\nCREATEPANELFROMIDF\nIDFFILE \"" + m_idf + "\"\nGO\nEND\nSET $after = 1\n"));
    // This failure ends the run without a macro error, so the error code can't show it; the
    // untouched $after and the status 0 do.
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("after"), 0);
    EXPECT_EQ(MacroStatus(), 0);
}

// ---- VCUT

TEST_F(MacroTest, VCutPropertiesAreStoredInTheirUnits)
{
    UseDesign();
    // Each line gives a value, its plus tolerance and its minus tolerance; the signs are mixed to
    // show which of them are kept.
    Run(Wrap("VCUT\nANGLE 30.0009, -1.5, 2\nWEB 0.01, -0.002, 0.003\nOFFSET -0.02, 0.001, -0.001\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const tagVCUT_PROPERTIES& v = GetDesignEnv().VCut;
    // 30.0009 degrees are 30000.9 thousandths and are stored as 30000.
    EXPECT_EQ(v.Angle, 30000) << "thousandths, cut toward zero";
    // The angle's tolerances stay in degrees as doubles, and -1.5 loses its sign.
    EXPECT_DOUBLE_EQ(v.AnglePlus, 1.5);
    EXPECT_DOUBLE_EQ(v.AngleMinus, 2);
    EXPECT_EQ(v.Web, Inches(0.01));
    EXPECT_EQ(v.WebPlus, Inches(0.002));
    EXPECT_EQ(v.WebMinus, Inches(0.003));
    EXPECT_EQ(v.Offset, Inches(-0.02));
    EXPECT_EQ(v.OffsetPlus, Inches(0.001));
    // The minus tolerance of OFFSET keeps its sign, unlike the plus tolerances of ANGLE and WEB
    // above.
    EXPECT_EQ(v.OffsetMinus, Inches(-0.001));
    Run(Wrap("VCUT\nANGLE -30.0009\nEND\n"));
    // Cutting toward zero also holds below zero: rounding down would give -30001.
    EXPECT_EQ(GetDesignEnv().VCut.Angle, -30000);
    for (const char* line : {"ANGLE 361", "WEB -0.01", "OFFSET 1, 2, 3, 4", "ANGLE"}) {
        SCOPED_TRACE(line);
        Run(Wrap(std::string("VCUT\n") + line + "\nEND\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
    // The refused angles, 361 and the line with no value, left the last good one in place.
    EXPECT_EQ(GetDesignEnv().VCut.Angle, -30000);
}

// The keyword list describes the panel blocks in their own words.
TEST(PanelKeywordInfo, TheBlocksCarryTheirDescriptions)
{
    const struct {
        const char* keyword;
        const char* description;
    } rows[] = {
        {"ADDPANELTOOLINGHOLESET", "Add panel tooling holes in specified corners"},
        {"ADDPANELTOOLINGHOLE", "Add Panel Tooling Hole"},
        {"ADDPANELFIDUCIALSET", "Add panel fiducials in the specified corners"},
        {"COPYINSTANCELAYER", "Copy the data from all instances of a given image to a layer"},
        {"CREATEPANELFROMIDF", "Create advanced panel from IDF panel data"},
        {"DEFINEADVPANELLAYERSET", "Define a layer set for venting and thieving and or robber bars in an advanced panel"},
        {"VCUT", "Add VCut and/or set VCut properties"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.keyword);
        const int found = FindMacroKeywordInfo(r.keyword);
        // A keyword that isn't found gives a negative index, so the test ends here before using it
        // to read the list.
        ASSERT_GE(found, 0);
        EXPECT_STREQ(MacroKeywordInfoAt(found).description, r.description);
    }
}
