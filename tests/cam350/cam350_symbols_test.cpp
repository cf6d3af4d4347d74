// CAM350 symbols, symbol instances and the files of a panelised database: the symbol file names,
// the image, symbol and panel design files and what happens when they cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "Cam350Fixture.h"
#include "analysis/AnalysisSetup.h"
#include "appsvc/RecentFiles.h"
#include "io/cam350/Cam350Import.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "platform/UiPort.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "model/GerberItems.h"
#include "model/TextItem.h"
#include "support/TempFolder.h"
#include "appsvc/Env.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "panel/PanelFlatten.h"
#include "panel/PanelLayerSet.h"
#include "support/GerberLayerFile.h"

namespace {

// Layers 0 top (kind 0), 1 border-free other (kind 21), 3 a drill layer; a symbol "A/B:C" of type
// 4 with an outline, a pad on every Top layer and a variable text; two instances of it, one with a
// drill path on CAM350 layer 3.
const char* const kLayers = "*LAYERSWID\n0 top 0 1 2 0\n1 spare 21 1 2 0\n3 drill 9 1 2 0\n*END_LAYERS\n";
// The outline of 5000 by 2500 fifths becomes 1000 by 500 units, and the anchor at 0, 0 keeps
// positions unshifted. The pad and the graphic both use selector kind 3. The name is quoted here
// but bare in the instances, and the two must still match.
const char* const kLibrary = "*SYMBOL_LIBRARY\n*SYMBOL \"A/B:C\"\nTYPE 4\nANCHOR 0 0\nSYMBOL_OUTLINE 0 0 5000 2500\n"
                             "*SYMBOL_PADS 1\n500 500 11 3 0 0\n*END_SYMBOLPADS\n"
                             "*GRAPHIC\nSYMBOL_LAYER_DES 3\nSYM_LAYER 0 0\nLINE 2 0 0 1000 0 0\n"
                             "*END_GRAPHIC\n*END_SYMBOL\n*END_SYMBOL_LIBRARY\n";
// Only the first instance has a drill path, on layer 3 which kLayers declares. That difference
// makes one symbol produce two symbol files, one with the suffix _L3.
const char* const kInstances = "*SYMBOLINSTS\n*SYMBOLINST A/B:C\nSYMBOLINST_LOC 10000 10000\nSYMBOLINST_ANGLE 90\n"
                               "*NC_PATHS\nPLATED_DRILL_PATH1 3 1 0 0 0 1 0 0 0\nNC_LOC HIT 100 100\nEND_NC_LOCS\n"
                               "*END_NC_PATHS\n*END_SYMBOLINST\n"
                               "*SYMBOLINST A/B:C\nSYMBOLINST_LOC 20000 10000\n*END_SYMBOLINST\n*END_SYMBOLINSTS\n";

// Loads panelised databases into a temporary folder and looks at both results: the symbols, images
// and panel table held by the reader, and the image, panel and symbol files written beside the
// input. Layers must be declared before the library, and the library before the instances, since
// later blocks refer to earlier ones by number or name. Positions are fifths of a database unit,
// angles are kept in thousandths of a degree.
class Cam350Symbols : public Cam350Test {
protected:
    // Makes a fresh reader for each load, so symbols and panel data of an earlier load do not
    // carry over; the layer table stays the fixture's. The text is passed directly, and the path
    // serves to name the output files and their default folder.
    bool ReadIn(const std::string& folder, const std::string& text)
    {
        m_reader = std::make_unique<cam350::CCam350Reader>(*m_table);
        return m_reader->OpenText(folder + "/board.cam", text);
    }
    static std::string Panelised() { return Header() + kLayers + kLibrary + kInstances; }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // Reads the whole file in binary, so comparisons see the exact bytes including line ends. A
    // file that cannot be opened gives an empty string, which makes a search for expected text
    // fail.
    static std::string Text(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// A plain test without the fixture: the file name is derived from the symbol, the instance and the
// folder alone, with no table or reader.
TEST(Cam350SymbolNames, EscapedAndReducedToABareName)
{
    struct Case {
        const char* name;
        int type;
        int drillLayer;  // -1: no drill path
        const char* file;
    };
    // Characters unfit for file names are spelt out: a slash becomes fs and a colon cn, so A/B:C
    // gives AfsBcnC. Control characters vanish, leading dots are dropped, and a name with nothing
    // left gives an empty path. The type picks the extension, with sym for types outside 1 to 4.
    // The literal with the control character is split in two because a hex escape would otherwise
    // take the following b as another digit.
    const Case cases[] = {
        {"A/B:C", 4, -1, "f/AfsBcnC.fid"},
        {"A/B:C", 4, 3, "f/AfsBcnC_L3.fid"},
        {"?\"\\<>*|$", 1, -1, "f/qmdqbsltgtasbrds.cpn"},
        {"T", 2, -1, "f/T.tbk"},
        {"P", 3, -1, "f/P.pin"},
        {"S", 9, -1, "f/S.sym"},
        {"../up", 1, -1, "f/fsup.cpn"},  // the slash is spelt out, the leading dots go
        {"..", 1, -1, ""},
        {"a\x01" "b", 1, -1, "f/ab.cpn"},
    };
    for (const Case& c : cases) {
        cam350::CSymbol symbol;
        symbol.name = c.name;
        symbol.type = c.type;
        cam350::C350Instance instance;
        // With -1 the instance keeps no drill path and the name gets no suffix; with layer 3 the
        // name ends in _L3.
        if (c.drillLayer >= 0) {
            instance.drillPaths.push_back(std::make_unique<cam350::C350InstDrillPath>());
            instance.drillPaths.back()->head.layer = c.drillLayer;
        }
        EXPECT_EQ(cam350::SymbolFileName("f", symbol, instance), c.file) << c.name;
    }
}

TEST_F(Cam350Symbols, LibraryAndInstancesAreRead)
{
    pxtest::TempFolder folder("cam350-symbols");
    // A variable text block with an empty value follows the instances, so the load also has to get
    // past that block.
    ASSERT_TRUE(ReadIn(folder.Path(), Panelised() + "*VARIABLETEXT\nVARTEXTENTRY \"none\" \"\"\n*END_VARIABLETEXT\n"));
    ASSERT_EQ(m_reader->Symbols().size(), 1u);
    const cam350::CSymbol& s = *m_reader->Symbols()[0];
    EXPECT_EQ(s.type, 4);
    EXPECT_EQ(s.outline, TRct<int>(0, 0, 1000, 500));
    ASSERT_EQ(s.pads.size(), 1u);
    EXPECT_EQ(s.pads[0].selector.kind, 3);
    ASSERT_EQ(s.graphics.size(), 1u);
    EXPECT_EQ(s.graphics[0].selector.kind, 3);
    ASSERT_EQ(s.instances.size(), 2u);
    // 10000 fifths are 2000 units.
    EXPECT_EQ(s.instances[0]->at, TPt<int>(2000, 2000));
    // The file's 90 degrees are held as 90000.
    EXPECT_EQ(s.instances[0]->angle, 90000);
    ASSERT_EQ(s.instances[0]->drillPaths.size(), 1u);
    EXPECT_EQ(s.instances[0]->drillPaths[0]->hits.size(), 1u);
    // Drill paths belong to an instance and not to the symbol, so the second placement of the same
    // symbol has none.
    EXPECT_TRUE(s.instances[1]->drillPaths.empty());
}

TEST_F(Cam350Symbols, SymbolTextsLoseTheStylesMirror)
{
    pxtest::TempFolder folder("cam350-symbol-text");
    const std::string fonts = "*FONTS\nFONTHEADER2 4 1 0 0 0 w simple.efn \"\"\n*END_FONTS\n"
                              "TEXTSTYLE3 1 100 0 0 0.0 0.0 0.5 33 1 simple.efn\n";
    // This text repeats the style, position and size values of the one placed on layer 0 in the
    // load below, so any difference between the two comes from being inside a symbol.
    const std::string library = "*SYMBOL_LIBRARY\n*SYMBOL \"T\"\nTYPE 2\nANCHOR 100 200\n*GRAPHIC\n"
                                "SYMBOL_LAYER_DES 3\nSYM_LAYER 0 0\nTEXT2 1 600 700 0 0 \"abc\" 0\n"
                                "*END_GRAPHIC\n*END_SYMBOL\n*END_SYMBOL_LIBRARY\n";
    ASSERT_TRUE(ReadIn(folder.Path(), Header() + kLayers + fonts + "LAYER 0\nTEXT2 1 600 700 0 0 \"top\" 0\n" +
                                          library));
    // The same style at the top level keeps its mirror.
    const CDbText* top = nullptr;
    // The search does not assume which table layer received the text; both loops stop as soon as a
    // text is found.
    for (int l = 0; l < m_table->GetCount() && !top; ++l)
        for (int i = 0; i < m_table->GetLayer(l)->CountItems(false, ITEM_LIST_END) && !top; ++i)
            top = dynamic_cast<const CDbText*>(m_table->GetLayer(l)->GetItem(i));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetMirror(), 1);
    ASSERT_EQ(m_reader->Symbols().size(), 1u);
    ASSERT_EQ(m_reader->Symbols()[0]->graphics.size(), 1u);
    const auto* text = dynamic_cast<const CDbText*>(m_reader->Symbols()[0]->graphics[0].item.get());
    ASSERT_NE(text, nullptr);
    // The top-level text has mirror 1 from the shared style, the symbol's copy 0.
    EXPECT_EQ(text->GetMirror(), 0);
    EXPECT_EQ(text->GetSlant(), 0);
    const TPt<int> anchor = m_reader->Symbols()[0]->anchor;
    // The anchor 100, 200 becomes 20, 40. Were it zero, the location check below would hold even
    // if the anchor were never subtracted.
    EXPECT_NE(anchor, TPt<int>(0, 0));
    // Items of a symbol are stored relative to its anchor, so the same file position differs from
    // the top-level text by exactly that offset.
    EXPECT_EQ(text->GetLocation(), TPt<int>(top->GetLocation().x - anchor.x, top->GetLocation().y - anchor.y));
}

TEST_F(Cam350Symbols, ANonRasterPolygonEndsTheSymbolGraphics)
{
    pxtest::TempFolder folder("cam350-symbol-polygon");
    // POLYTYPE 1 after the polygon is what stops the graphics. The LINE behind it must not be
    // added, while ANCHOR and the unknown WIGGLE after the block must still be read.
    ASSERT_TRUE(ReadIn(folder.Path(), Header() + kLayers +
                                          "*SYMBOL_LIBRARY\n*SYMBOL \"P\"\n*GRAPHIC\nPOLYGON 4 0 0 100 0 100 100 0 100 0\n"
                                          "POLYTYPE 1\nLINE 2 0 0 5 5 0\n*END_GRAPHIC\nANCHOR 10 10\nWIGGLE 3\n*END_SYMBOL\n"
                                          "*END_SYMBOL_LIBRARY\n"));
    EXPECT_TRUE(Logged("Non-raster polygon symbol graphics, skipping remaining graphics."));
    EXPECT_TRUE(Logged("Unknown Format, Id 35, Buffer: WIGGLE"));
    ASSERT_EQ(m_reader->Symbols().size(), 1u);
    const cam350::CSymbol& s = *m_reader->Symbols()[0];
    EXPECT_EQ(s.graphics.size(), 1u);  // the polygon's outline alone
    // ANCHOR 10 10 in fifths; it stands after the aborted graphics, so a value other than the
    // default shows that reading resumed at the right line.
    EXPECT_EQ(s.anchor, TPt<int>(2, 2));  // the symbol goes on after the graphics
    EXPECT_FALSE(m_reader->Panelised());  // a library without instances
}

TEST_F(Cam350Symbols, PanelisedDatabaseWritesImagePanelAndSymbolFiles)
{
    pxtest::TempFolder folder("cam350-panel");
    // A new design's id is the tick count when it is made and its layer ids count on from it: both
    // loads go into a design made with one id.
    const auto freshDesign = [this] {
        // Fixes the ids that would otherwise follow the clock, so that both loads can write the
        // same ids.
        GetEnvironment().SetDesignId(0x4414B21);
        GetEnvironment().SetUniqueIdCounter(0);
        // The fixture's pointer and the current table must move together, since ReadIn builds its
        // reader on the former.
        m_table = &NewTable();
        SetCurrentLayerTable(m_table);
    };
    freshDesign();
    ASSERT_TRUE(ReadIn(folder.Path(), Panelised()));
    // Headless the folder chooser is cancelled: the input's folder takes the files.
    for (const char* name : {"board.cam_Image.prdx", "board.cam_Panel.prdx", "AfsBcnC.fid", "AfsBcnC_L3.fid"})
        EXPECT_TRUE(Exists(folder / name)) << name;
    EXPECT_TRUE(Logged("Created Image File: " + (folder / "board.cam_Image.prdx")));
    EXPECT_TRUE(Logged("Created Panel File: " + (folder / "board.cam_Panel.prdx")));
    // One symbol with two instances, but two files, because only one instance has a drill path.
    EXPECT_EQ(CountLogged("Created Symbol File: "), 2);
    // Two loads give the same files but for their Created lines.
    auto withoutCreated = [](std::string t) {
        std::string out;
        std::size_t from = 0;
        while (from < t.size()) {
            std::size_t end = t.find('\n', from);
            // Steps past the newline so the line keeps it; a last line without one ends at the
            // text's size, which also ends the loop.
            end = end == std::string::npos ? t.size() : end + 1;
            const std::string line = t.substr(from, end - from);
            if (line.find("Created") == std::string::npos)
                out += line;
            from = end;
        }
        return out;
    };
    // The texts are kept in memory because the second load writes to the same names and replaces
    // the files.
    std::vector<std::string> first;
    const char* const files[] = {"board.cam_Image.prdx", "board.cam_Panel.prdx", "AfsBcnC.fid", "AfsBcnC_L3.fid"};
    for (const char* name : files)
        first.push_back(withoutCreated(Text(folder / name)));
    // a new session: the same load again
    TearDown();
    // Set-up and tear-down are called by hand to start a new session inside one test; the folder
    // is a local object and survives, so both loads use the same paths.
    SetUp();
    freshDesign();
    ASSERT_TRUE(ReadIn(folder.Path(), Panelised()));
    // Compares by position, so the files array must keep the order in which first was filled.
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(withoutCreated(Text(folder / files[i])), first[i]) << files[i];
}

TEST_F(Cam350Symbols, PanelRecordsAndImagesGoToThePanelDesign)
{
    pxtest::TempFolder folder("cam350-begin-panel");
    // The same LAYER 0 is drawn on twice, once between BEGIN_PANEL and END_PANEL and once after,
    // to see that the two lines go to different tables.
    ASSERT_TRUE(ReadIn(folder.Path(), Header() + kLayers + "APERID 10\n*BEGIN_PANEL\nLAYER 0\nLINE 2 0 0 5 5 1\n"
                                      "*PE_IMAGES\n*PE_IMAGE 1\nIMAGELOC 500 1000\nIMAGEANGLE 90\nIMAGEMIRROR 1\n"
                                      "IMAGEBBOX 50 50 0 0\nWIGGLE 1\n*END_PE_IMAGE\n*END_PE_IMAGES\n*END_PANEL\n"
                                      "LAYER 0\nLINE 2 0 0 50 0 1\n"));
    // Only the line after END_PANEL belongs to the board.
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    ASSERT_NE(m_reader->PanelTable(), nullptr);
    // The line inside the panel block is the panel's single item on this layer.
    EXPECT_EQ(m_reader->PanelTable()->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    ASSERT_EQ(m_reader->PanelImages().size(), 1u);
    const cam350::C350Image& image = m_reader->PanelImages()[0];
    EXPECT_EQ(image.number, 1);
    EXPECT_EQ(image.at, TPt<int>(100, 200));
    EXPECT_EQ(image.angle, 90000);
    EXPECT_TRUE(image.mirror);
    // The box was written with its larger corner first; it is stored with the corners in order, 50
    // fifths becoming 10.
    EXPECT_EQ(image.box, TRct<int>(0, 0, 10, 10));
    EXPECT_TRUE(Logged("Unknown Format, Id 43, Buffer: WIGGLE"));
    // There is no symbol in this file, so the panel block alone is enough to have a panel file
    // written.
    EXPECT_TRUE(Exists(folder / "board.cam_Panel.prdx"));
}

TEST_F(Cam350Symbols, PanelBorderIsDrawnFromThePanelSize)
{
    pxtest::TempFolder folder("cam350-panel-border");
    // 100 by 50 mm (fifths of a database unit in the file).
    ASSERT_TRUE(ReadIn(folder.Path(), Header() + kLayers + "*PE_SETTINGS\nPANELDIMENSION 50000000 25000000\n"
                                      "*END_PE_SETTINGS\n*BEGIN_PANEL\n*PE_IMAGES\n*PE_IMAGE 1\nIMAGELOC 0 0\n"
                                      "*END_PE_IMAGE\n*END_PE_IMAGES\n*END_PANEL\n"));
    // The panel record of the panel file gives the panel's size.
    const std::string text = Text(folder / "board.cam_Panel.prdx");
    // The sizes are written in hexadecimal: 989680 is 10000000 and 4c4b40 is 5000000, the file's
    // 50000000 and 25000000 divided by five.
    EXPECT_NE(text.find("$PanelData\n\tSize\t989680, 4c4b40\n"), std::string::npos);
    // The board is the panel's image, placed once.
    EXPECT_NE(text.find("$PanelBlock"), std::string::npos);
    EXPECT_NE(text.find(folder / "board.cam_Image.prdx"), std::string::npos);
    EXPECT_NE(text.find("$Instance"), std::string::npos);
    // Each file reopens and saves again the same but for its Created line. The panel's image
    // record takes what its loaded image design says at the first reopen (the design's Created
    // text and extents; loading it also advances the design's id counter), then stays.
    auto lines = [](const std::string& t, bool panel) {
        std::string out;
        std::size_t from = 0;
        while (from < t.size()) {
            std::size_t end = t.find('\n', from);
            end = end == std::string::npos ? t.size() : end + 1;
            if (t.compare(from, 9, "\tCreated\t") != 0 && (!panel || t.compare(from, 8, "\tUniqID\t") != 0))
                out += t.substr(from, end - from);
            from = end;
        }
        return out;
    };
    for (const char* name : {"board.cam_Panel.prdx", "board.cam_Image.prdx"}) {
        const bool panel = std::string(name) == "board.cam_Panel.prdx";
        // Starts as the file written by the load and then becomes the copy just saved, so the next
        // pass reopens the result of the previous one.
        std::string source = folder / name;
        // The panel file gets a pass 0 whose result is not compared, because its image record
        // changes at the first reopen. The image file starts at pass 1 and is compared at once.
        for (int pass = panel ? 0 : 1; pass < 2; ++pass) {
            CLayerTable& again = NewTable();
            // Made current before reading, so that the load and the save below work with this new
            // table and not the one of the previous pass.
            SetCurrentLayerTable(&again);
            ASSERT_EQ(ReadDesignFile(NewContext(again), source), 1) << name;
            const std::string copy = folder / (std::to_string(pass) + "again_" + name);
            ASSERT_TRUE(SaveDesignFile(NewContext(again), copy)) << name;
            // By pass 1 the panel's record has settled, so the source and its copy must now agree.
            if (pass == 1) {
                EXPECT_EQ(lines(Text(copy), panel), lines(Text(source), panel)) << name;
            }
            source = copy;
        }
    }
    // Read from the second copy, so the panel block has survived two round trips through load and
    // save.
    EXPECT_NE(Text(folder / "1again_board.cam_Panel.prdx").find("$PanelBlock"), std::string::npos);
    CLayerTable* panel = m_reader->PanelTable();
    ASSERT_NE(panel, nullptr);
    CLayer* border = panel->FindLayerByType(LT_BORDER);
    ASSERT_NE(border, nullptr);
    // The border is four separate draws, one for each side of the panel.
    ASSERT_EQ(border->CountItems(false, ITEM_LIST_END), 4);
    const auto* first = dynamic_cast<const CDbDraw*>(border->GetItem(0));
    ASSERT_NE(first, nullptr);
    // The first side runs at y 5000000 over the full width of 10000000, the size given by
    // PANELDIMENSION.
    EXPECT_EQ(first->GetSegmentLine().p1, TPt<int>(0, 5000000));
    EXPECT_EQ(first->GetSegmentLine().p2, TPt<int>(10000000, 5000000));
}

TEST_F(Cam350Symbols, AnAutoCalculatedPanelStepsItsImageAndAPlacedOneKeepsItsPlaces)
{
    struct Case {
        const char* name;
        const char* parameters;
        int type;
    };
    // Both cases load the same board and image. Only the panel parameters differ, so the layout
    // type must follow from AUTOCALCULATE and not from the image record.
    const Case cases[] = {
        {"placed", "", LAYOUT_MANUAL},
        {"stepped", "*PE_PARAMETERS\nAUTOCALCULATE 1\nIMAGESPACING 1000000 1000000\nIMAGECOPIES 2 2\n"
                    "*END_PE_PARAMETERS\n",
         LAYOUT_OFFSET},
    };
    for (const Case& c : cases) {
        // Starts each case in a new session, so the panel and settings of the placed case cannot
        // reach the stepped one.
        TearDown();
        SetUp();
        pxtest::TempFolder folder("cam350-step-repeat");
        // A board on a 500 by 250 mm panel, margins of 1 mm.
        ASSERT_TRUE(ReadIn(folder.Path(),
                           Header() + kLayers + "APERID 10\nLAYER 0\nLINE 2 0 0 5000000 2500000 1\n" +
                               "*PE_SETTINGS\nPANELDIMENSION 250000000 125000000\n"
                               "BORDERSPACING 500000 500000 500000 500000\n*END_PE_SETTINGS\n" +
                               c.parameters +
                               "*BEGIN_PANEL\n*PE_IMAGES\n*PE_IMAGE 1\nIMAGELOC 1000000 1000000\n"
                               "*END_PE_IMAGE\n*END_PE_IMAGES\n*END_PANEL\n"))
            << c.name;
        CLayerTable* panel = m_reader->PanelTable();
        ASSERT_NE(panel, nullptr) << c.name;
        const CPanelData* record = GetPanelData(*panel);
        ASSERT_NE(record, nullptr) << c.name;
        // 250000000 fifths are 50000000 units, which is 500 mm.
        EXPECT_EQ(record->sizeX, 50000000) << c.name;
        EXPECT_EQ(record->sizeY, 25000000) << c.name;
        ASSERT_EQ(record->images->size(), 1u) << c.name;
        const CPanelImage& image = *record->images->front();
        ASSERT_NE(image.Block, nullptr) << c.name;
        EXPECT_EQ(image.FileName, folder / "board.cam_Image.prdx") << c.name;
        EXPECT_EQ(image.Layout.Type, c.type) << c.name;
        EXPECT_FALSE(image.Layout.MarginEdge) << c.name;
        // The margin of 500000 fifths is 100000 units, or 1 mm.
        EXPECT_EQ(image.Layout.MarginMinSpace, 100000) << c.name;
        const std::size_t copies = image.Block->GetInstances().size();
        // The layout's places and the block's instances are two lists of the same copies and must
        // have the same length.
        EXPECT_EQ(copies, image.Layout.Locations.size()) << c.name;
        if (c.type == LAYOUT_MANUAL) {
            ASSERT_EQ(copies, 1u) << c.name;
            EXPECT_EQ(image.Anchor, ANCHOR_CENTER) << c.name;
            // IMAGELOC 1000000 divided by five; a placed image stays where the file put it.
            EXPECT_EQ(image.Block->GetInstances()[0]->GetLocation(), TPt<int>(200000, 200000)) << c.name;
        } else {
            // Offset steps fill the panel inside its margins.
            EXPECT_GT(copies, 4u) << c.name;
            EXPECT_EQ(image.Anchor, ANCHOR_LOWER_LEFT) << c.name;
            for (const tagImageLoc& l : image.Layout.Locations) {
                EXPECT_GE(l.x, 100000) << c.name;
                // The panel is 50000000 wide and the margin takes 100000, so a copy may not lie
                // beyond 49900000.
                EXPECT_LE(l.x, 49900000) << c.name;
            }
        }
        const std::string text = Text(folder / "board.cam_Panel.prdx");
        EXPECT_NE(text.find("$PanelBlock"), std::string::npos) << c.name;
    }
}

// The vents of a panelised database become the panel's layer sets, generated on the panel design
// and saved with it; what a set cannot keep is logged and told once.
TEST_F(Cam350Symbols, VentsBecomePanelLayerSetsOnThePanelDesign)
{
    pxtest::TempFolder folder("cam350-vents");
    // The first vent is a solid pattern with an edge offset and one layer. The second has two dot
    // rows of different size, 50000 and 60000, which a layer set cannot hold, so it provokes the
    // message checked below.
    const std::string vents = "*PE_VENTS\n*PE_VENT solid\nVENTPANELOFFSET 5000000\n*PE_VENTLAYERS\nVENTLAYER 1\n"
                              "*END_PE_VENTLAYERS\n*END_PE_VENT\n*PE_VENT dots\nVENTPATTERN 1\nVENTNOPARTIALS 1\n"
                              "VENTDOTPATLINE 1 1 Round 50000 100000 0 0\nVENTDOTPATLINE 2 1 Round 60000 100000 0 0\n"
                              "*END_PE_VENT\n*END_PEVENTS\n";
    // Empties the message list, so the count of warnings below covers this load alone.
    HeadlessUiPort().Clear();
    ASSERT_TRUE(ReadIn(folder.Path(), Header() + kLayers + "APERID 10\nLAYER 0\nLINE 2 0 0 5000000 2500000 1\n" +
                                          "*PE_SETTINGS\nPANELDIMENSION 250000000 125000000\n*END_PE_SETTINGS\n" + vents +
                                          "*BEGIN_PANEL\n*PE_IMAGES\n*PE_IMAGE 1\nIMAGELOC 1000000 1000000\n"
                                          "*END_PE_IMAGE\n*END_PE_IMAGES\n*END_PANEL\n"));
    CLayerTable* panel = m_reader->PanelTable();
    ASSERT_NE(panel, nullptr);
    const CPanelData* record = GetPanelData(*panel);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->layerSets);
    ASSERT_EQ(record->layerSets->GetCount(), 2);
    const CPanelLyrSet& solid = *record->layerSets->GetAt(0);
    EXPECT_EQ(solid.GetName(), "solid");
    EXPECT_EQ(solid.GetPatternType(), kPatternSolid);
    // VENTPANELOFFSET 5000000 in fifths.
    EXPECT_EQ(solid.edgeClearance, 1000000);
    // VENTLAYER 1 refers to the first layer, which has index 0 in the table.
    ASSERT_EQ(solid.Layers(), (std::vector<int>{0}));
    int generated = 0;
    const CLayer* top = panel->GetLayer(0);
    // Walks the raw slots and not the item list, so it has to skip layers without storage, empty
    // slots and slots without a live item before reading the flags.
    for (int64_t k = 0; top && top->HasStorage() && k < top->GetSlotCount(); ++k)
        if (const CItemSlot* slot = top->GetSlot(k); slot && slot->HasLiveItem() &&
                                                     (slot->item->GetFlags() & kPanelGeneratedFlag))
            ++generated;
    // At least one item on the top layer carries the generated flag, so the set was not only
    // stored but also drawn on the panel.
    EXPECT_GT(generated, 0);
    EXPECT_TRUE(Logged("\"dots\": Dot pattern rows have different sizes, the first size is used."));
    EXPECT_EQ(CountLogged("was kept but not converted"), 0);
    // The warning is counted by its exact text, since other messages may be in the list as well.
    int warnings = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        warnings += m.request.text ==
                    "Cam350 Vent definitions contained unsupported feature(s), review log for specific problems!";
    EXPECT_EQ(warnings, 1);
    const std::string text = Text(folder / "board.cam_Panel.prdx");
    // The set is in the saved file too, so reopening the panel can find its definition and not
    // only the drawn items.
    EXPECT_NE(text.find("\t\t\tName\t\"solid\"\n"), std::string::npos);
}

// The panel's symbol instances: a fiducial placed twice (once a quarter turn), a title block ten
// times; each symbol file is one placed image of the panel, and its pad stands at every instance
// in the panel's Gerber and when the panel is flattened.
TEST_F(Cam350Symbols, SymbolInstancesStandAtTheirPlacesOnThePanel)
{
    pxtest::TempFolder folder("cam350-symbol-places");
    // Fifths of a database unit: the fiducial's 1 mm pad lies 1 mm right of its anchor.
    std::string text = Header() + kLayers + "*APERTURES2 1\n11 Round d:500000\n*END_APERTURES\n" +
                       "*SYMBOL_LIBRARY\n*SYMBOL \"F\"\nTYPE 4\nANCHOR 0 0\n*SYMBOL_PADS 1\n500000 0 11 3 0 0\n"
                       "*END_SYMBOLPADS\n*END_SYMBOL\n*SYMBOL \"T\"\nTYPE 2\nANCHOR 0 0\n*SYMBOL_PADS 1\n0 0 11 3 0 0\n"
                       "*END_SYMBOLPADS\n*END_SYMBOL\n*END_SYMBOL_LIBRARY\n*SYMBOLINSTS\n"
                       "*SYMBOLINST F\nSYMBOLINST_LOC 50000000 25000000\nSYMBOLINST_ANGLE 90\n*END_SYMBOLINST\n"
                       "*SYMBOLINST F\nSYMBOLINST_LOC 100000000 25000000\n*END_SYMBOLINST\n";
    // The fiducial's pad lies 500000 / 5 = 100000 right of the anchor. A quarter turn puts it
    // above, so the anchor 10000000, 5000000 gives 10000000, 5100000; unturned it gives 20100000,
    // 5000000.
    std::set<std::pair<int, int>> expected = {{10000000, 5100000}, {20100000, 5000000}};
    for (int k = 1; k <= 10; ++k) {
        text += "*SYMBOLINST T\nSYMBOLINST_LOC " + std::to_string(10000000 * k) + " 100000000\n*END_SYMBOLINST\n";
        // The title block's pad sits on its anchor, so the expected flash is the instance's place
        // itself: for k = 3, 30000000 / 5 = 6000000.
        expected.insert({2000000 * k, 20000000});
    }
    text += "*END_SYMBOLINSTS\n*BEGIN_PANEL\n*PE_IMAGES\n*PE_IMAGE 1\nIMAGELOC 0 0\n*END_PE_IMAGE\n*END_PE_IMAGES\n"
            "*END_PANEL\n";
    ASSERT_TRUE(ReadIn(folder.Path(), text));
    CLayerTable* panel = m_reader->PanelTable();
    ASSERT_NE(panel, nullptr);
    const CPanelData* record = GetPanelData(*panel);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->images->size(), 3u);  // the board, then one per symbol file
    // The symbol images follow the board in the order in which the library and the instances name
    // them, F before T.
    const CPanelImage& fiducial = *(*record->images)[1];
    const CPanelImage& title = *(*record->images)[2];
    EXPECT_EQ(fiducial.FileName, folder / "F.fid");
    EXPECT_EQ(title.FileName, folder / "T.tbk");
    ASSERT_NE(fiducial.Block, nullptr);
    ASSERT_NE(title.Block, nullptr);
    ASSERT_EQ(fiducial.Block->GetInstances().size(), 2u);
    // An instance is placed by its anchor; the pad's offset of 100000 appears only in the flashes.
    EXPECT_EQ(fiducial.Block->GetInstances()[0]->GetLocation(), TPt<int>(10000000, 5000000));
    EXPECT_EQ(title.Block->GetInstances().size(), 10u);
    EXPECT_EQ(title.Layout.Locations.size(), 10u);
    EXPECT_FALSE(title.Optimize);
    // The saved panel file names both symbol files as panel blocks.
    const std::string saved = Text(folder / "board.cam_Panel.prdx");
    EXPECT_NE(saved.find(folder / "F.fid"), std::string::npos);
    EXPECT_NE(saved.find(folder / "T.tbk"), std::string::npos);

    int top = -1;
    // Takes the first layer of type top by searching, since the panel table's order is not
    // assumed.
    for (int n = 0; n < panel->GetCount() && top < 0; ++n)
        if (panel->GetLayer(n) && panel->GetLayer(n)->Type == LT_TOP)
            top = n;
    ASSERT_GE(top, 0);
    // Collects flash positions in a set, which makes the comparison independent of item order.
    // Items other than flashes are passed over.
    const auto flashesOf = [](const CLayer& layer) {
        std::set<std::pair<int, int>> at;
        for (int i = 0; i < layer.CountItems(false, ITEM_LIST_END); ++i)
            if (const auto* flash = dynamic_cast<const CDbFlash*>(layer.GetItem(i)))
                at.insert({flash->GetPoint().x, flash->GetPoint().y});
        return at;
    };
    // The Gerber of the panel's top layer, read back with its step and repeat flattened.
    tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
    // These changes go to a copy of the output format, so the shared setting stays as it was.
    out.dialect = kDialectRS274X;
    out.metric = 1;
    out.integerDigits = 4;
    // A unit is a hundred-thousandth of a millimetre, so six decimals write each coordinate
    // exactly, and four integer digits hold the 201 mm of the farthest fiducial pad. With fewer
    // decimals the flashes read back could be rounded and miss the expected places.
    out.decimalDigits = 6;
    const std::string gerber = folder / "panel-top.gbr";
    {
        // The inner scope ends the writer's life before the file is read back.
        CGerberWriter writer(out);
        ASSERT_TRUE(writer.WriteGerberLayer(*panel, top, gerber));
    }
    // This is a reference to the shared input format, unlike the output copy above, so the flags
    // are saved before the change.
    tagFILEFORMAT& in = EnvFormats().Input(kFormatKindGerber);
    const std::uint32_t flags = in.formatFlags;
    // Step and repeat must be expanded into single flashes; kept as custom apertures, the repeated
    // pads would not show up as separate flashes.
    in.formatFlags = (flags | kFmtFlattenSR) & ~kFmtSRToCustoms;
    CLayerTable& readBack = NewTable();
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerber, readBack.GetLayer(0)));
    // Restored as soon as the load is done, so the changed flags do not reach later loads.
    in.formatFlags = flags;
    EXPECT_EQ(flashesOf(*readBack.GetLayer(0)), expected);
    // Flattened as Panel > Flatten does: the same places on the panel layer itself.
    CPanelBlock* const blocks[] = {fiducial.Block, title.Block};
    // Only the two symbol blocks are flattened. The board's own block is left out, as the pads
    // under test come from the symbols.
    for (CPanelBlock* block : blocks)
        ASSERT_TRUE(FlattenPanelBlock(*block, panel));
    // After flattening, the flashes are items of the panel layer itself and must match both the
    // list worked out by hand and the Gerber read back.
    EXPECT_EQ(flashesOf(*panel->GetLayer(top)), expected);
}

TEST_F(Cam350Symbols, TheAnswerChoosesTheFileThatOpensAndTheOtherIsRecent)
{
    // Stands in for the part that opens a design after the load and merely records the path it was
    // asked to open.
    struct CRecorded final : ICam350Opening {
        std::string path;
        void OpenAfterLoad(const std::string& p) override { path = p; }
    } opening;
    // Registers a local object with a global hook; it has to be taken out again before the test
    // ends, as the hook would otherwise point to a dead object.
    SetCam350Opening(&opening);
    pxtest::TempFolder input("cam350-answer-in");
    pxtest::TempFolder chosen("cam350-answer-out");
    struct Case {
        int answer;
        const char* opened;
        const char* recent;
    };
    // Yes opens the panel and No the image; the file that is not opened must head the recent list
    // in both cases.
    for (const Case& c : {Case{IdYes, "_Panel.prdx", "_Image.prdx"}, Case{IdNo, "_Image.prdx", "_Panel.prdx"}}) {
        FileDialogReply reply;
        reply.acceptedFolder = chosen.Path();  // "Accept Folder"

        // The replies are queued in the order the load asks for them: Ok to the first message,
        // then the folder dialog, then Yes or No on which file to open. An extra or missing push
        // would shift the later answers.
        HeadlessUiPort().PushAnswer(IdOk);
        HeadlessUiPort().PushFileDialogReply(reply);
        HeadlessUiPort().PushAnswer(c.answer);
        ASSERT_TRUE(ReadIn(input.Path(), Panelised()));
        EXPECT_EQ(opening.path, chosen / (std::string("board.cam") + c.opened));
        const std::vector<std::string> recent = RecentFileList();
        ASSERT_FALSE(recent.empty());
        EXPECT_EQ(recent.front(), chosen / (std::string("board.cam") + c.recent));
        // With a folder chosen, nothing may be written beside the input file.
        EXPECT_FALSE(Exists(input / "board.cam_Image.prdx"));
    }
    SetCam350Opening(nullptr);
    // The folder belongs to one load: each of the two asked.
    int asked = 0;
    for (const FileDialogRequest& r : HeadlessUiPort().FileDialogs())
        asked += r.title == "Select Image and Symbol File Save Folder" ? 1 : 0;
    // Two loads and two folder requests: the folder accepted in the first load is not reused in
    // the second.
    EXPECT_EQ(asked, 2);
}

TEST_F(Cam350Symbols, AnalysisResultsGoIntoTheImageFileOnly)
{
    pxtest::TempFolder folder("cam350-panel-analysis");
    // The analysis setup is shared by the whole program, so passes left there by an earlier test
    // would spoil the count of zero below.
    AnalysisSetup().Clear();
    // Adds one layer comparison and one rule pass to a panelised database, so there are results
    // and rules that have to be assigned to one of the written files.
    ASSERT_TRUE(ReadIn(folder.Path(), Panelised() + "*LYR_COMPARE1\nLYR_COMPARE 0 7 0 0 0 0 500 500 0 0\n"
                                                    "*END_LYR_COMPARE\n*DRC_RULES1\nDRC_PASS \"SecondPass\"\n"
                                                    "DRC_TRK2TRK 1 1000\n*END_DRC_RULES\n"));
    EXPECT_NE(Text(folder / "board.cam_Image.prdx").find("Cam350 Layer Compare Errors"), std::string::npos);
    EXPECT_EQ(Text(folder / "board.cam_Panel.prdx").find("Cam350 Layer Compare Errors"), std::string::npos);
    // The rule set's passes go with the image too.
    EXPECT_NE(Text(folder / "board.cam_Image.prdx").find("SecondPass"), std::string::npos);
    EXPECT_EQ(Text(folder / "board.cam_Panel.prdx").find("SecondPass"), std::string::npos);
    // The passes were saved with the image and must not stay behind in the program's current
    // setup.
    EXPECT_EQ(AnalysisSetup().GetPassCount(), 0);
    EXPECT_EQ(Text(folder / "AfsBcnC.fid").find("Cam350 Layer Compare Errors"), std::string::npos);
}

TEST_F(Cam350Symbols, AnOldSymbolFileIsReplacedButALinkIsNotFollowed)
{
    pxtest::TempFolder folder("cam350-link");
    const std::string target = folder / "elsewhere.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made and the load runs.
    std::ofstream(target) << "keep me";
    // The link has the name of a symbol file that the load is going to write.
    ASSERT_EQ(::symlink(target.c_str(), (folder / "AfsBcnC.fid").c_str()), 0);
    ASSERT_TRUE(ReadIn(folder.Path(), Panelised()));
    // Writing through the link would have replaced this text.
    EXPECT_EQ(Text(target), "keep me");
    struct stat st {};
    // Uses lstat because stat would follow a link and report on its target, which is a regular
    // file in either case.
    ASSERT_EQ(::lstat((folder / "AfsBcnC.fid").c_str(), &st), 0);
    // The link itself is gone and a regular file has taken its name.
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(Cam350Symbols, BadSymbolBlocksFailTheLoad)
{
    pxtest::TempFolder folder("cam350-bad-symbols");
    // In order: an instance of a symbol that the library lacks, a pad block without its end word,
    // a drill path on layer 7 which kLayers does not declare, a drill hit of the unknown kind
    // PLUNGE, and a pad count of 2147483647 with no pads behind it.
    const std::string bad[] = {
        "*SYMBOLINSTS\n*SYMBOLINST Missing\n*END_SYMBOLINST\n*END_SYMBOLINSTS\n",
        "*SYMBOL_LIBRARY\n*SYMBOL \"P\"\n*SYMBOL_PADS 1\n0 0 11 3 0 0\n*END_SYMBOL\n",
        std::string("*SYMBOL_LIBRARY\n*SYMBOL \"P\"\n*END_SYMBOL\n*END_SYMBOL_LIBRARY\n*SYMBOLINSTS\n*SYMBOLINST P\n") +
            "*NC_PATHS\nPLATED_DRILL_PATH1 7 1 0 0 0 1 0 0 0\nEND_NC_LOCS\n*END_NC_PATHS\n*END_SYMBOLINST\n"
            "*END_SYMBOLINSTS\n",
        std::string("*SYMBOL_LIBRARY\n*SYMBOL \"P\"\n*END_SYMBOL\n*END_SYMBOL_LIBRARY\n*SYMBOLINSTS\n*SYMBOLINST P\n") +
            "*NC_PATHS\nPLATED_DRILL_PATH1 3 1 0 0 0 1 0 0 0\nNC_LOC PLUNGE 0 0\nEND_NC_LOCS\n*END_NC_PATHS\n"
            "*END_SYMBOLINST\n*END_SYMBOLINSTS\n",
        "*SYMBOL_LIBRARY\n*SYMBOL \"P\"\n*SYMBOL_PADS 2147483647\n",
    };
    for (const std::string& b : bad)
        EXPECT_FALSE(ReadIn(folder.Path(), Header() + kLayers + b)) << b;
}

TEST_F(Cam350Symbols, AFileCutInsideASymbolBlockFailsTheLoad)
{
    pxtest::TempFolder folder("cam350-cut-symbols");
    const std::string whole = Panelised() + "*VARIABLETEXT\nVARTEXTENTRY \"a\" \"b\"\n*END_VARIABLETEXT\n";
    // The header and layer table stay whole in each cut text; the cuts begin with the symbol
    // blocks.
    const std::size_t blocks = (Header() + kLayers).size();
    // Cut inside every line of the symbol blocks (after its first word): each load fails.
    int cuts = 0;
    // Each step goes to the next line end, and the loop stops at the final newline, behind which
    // no line is left to cut.
    for (std::size_t at = whole.find('\n', blocks); at != std::string::npos && at + 1 < whole.size();
         at = whole.find('\n', at + 1)) {
        const std::size_t next = whole.find('\n', at + 1);
        const std::size_t space = whole.find(' ', at + 1);
        // If the next space lies beyond the line's end, the line is a single word and has no value
        // that could be cut off.
        if (space == std::string::npos || space > next)
            continue;  // a line of one word: cut after it, the next read meets the end
        // Keeps the text up to and including the space after the first word, for example a last
        // line of TYPE with its value missing.
        const std::string cut = whole.substr(0, space + 1);
        EXPECT_FALSE(ReadIn(folder.Path(), cut)) << cut.substr(blocks);
        ++cuts;
    }
    // Guards against a loop that skips all lines and would then pass without having tested a
    // single cut.
    EXPECT_GT(cuts, 10);  // the loop walked the blocks
}

TEST_F(Cam350Symbols, AnImageFileThatCannotBeWrittenFailsTheLoad)
{
    // A folder where the image file goes: the rename over it fails as a read-only folder would.
    pxtest::TempFolder folder("cam350-unwritable");
    std::filesystem::create_directory(folder / "board.cam_Image.prdx");
    // A file inside keeps the folder from being empty, so it cannot simply be removed or replaced
    // to make room for the image file.
    std::ofstream(folder / "board.cam_Image.prdx/inside") << "x";
    EXPECT_FALSE(ReadIn(folder.Path(), Panelised()));
    EXPECT_TRUE(Logged("Unable to write \"" + (folder / "board.cam_Image.prdx") + "\""));
    // The load stops at the failed image file, so no panel file is left that would refer to an
    // image that does not exist.
    EXPECT_FALSE(Exists(folder / "board.cam_Panel.prdx"));
}

}  // namespace
