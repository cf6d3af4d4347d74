// A panel built from an IDF panel file: the tools its holes take, the layers it finds or makes,
// fiducials, panel text, V-scores, the board placed at the placements, the IDF drills the boards
// drill themselves removed, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/idf/IdfPanel.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/ImageDesignPort.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/PanelBlock.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "panel/PanelData.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// Frames nest into the outermost one, as the program's undo stack keeps them.
struct IdfPanelRecorder final : IUndoRecorder {
    // The depth must return to 0 after a run; a value left over means a frame was opened and not
    // closed.
    void BeginUndoFrame() override { ++open; }
    void EndUndoFrame(const char* label) override
    {
        // Labels of inner frames are dropped, so the number of captions equals the number of undo
        // steps a user would see. A null label is kept as an empty caption.
        if (--open == 0)
            captions.push_back(label ? label : "");
    }
    // Records are discarded, since the tests look at how frames are grouped and not at undoing
    // them.
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override {}
    void AddActionUndoRecord(int, std::unique_ptr<IUndoAction>) override {}
    void ResetUndo() override {}
    bool SetUndoRecording(bool) override { return true; }
    int open = 0;
    std::vector<std::string> captions;
};

// Millimetres. The panel outline 0..100 x 0..80; holes 2.601 mm at (5, 5) and 2.61 mm at (95, 5),
// and one at (20, 20) on the first board's drill; two text regions, a fiducial mark about (50, 75), a
// V-score strip across the middle; the board at (20, 20) and (60, 20).
std::string PanelFile()
{
    // A closed loop of 10 x 4 mm. Its first point is repeated at the end, and the fields of a row
    // are loop label, x, y and angle.
    const std::string square = "0 0 0 0\n0 10 0 0\n0 10 4 0\n0 0 4 0\n0 0 0 0\n";
    // Design coordinates have 100000 units to the millimetre, so the hole of 2.601 becomes 260100
    // and the placement at 20 becomes 2000000.
    return ".HEADER\nPANEL_FILE 3.0 \"mcad\" 2027/01/03 1\npanel MM\n.END_HEADER\n"
           ".PANEL_OUTLINE MCAD\n1.6\n0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n.END_PANEL_OUTLINE\n"
           ".DRILLED_HOLES MCAD\n2.601 5 5 NPTH PANEL TOOL MCAD\n2.61 95 5 NPTH PANEL TOOL MCAD\n"
           "0.8 20 20 PTH PANEL PIN MCAD\n.END_DRILLED_HOLES\n"
           ".PLACE_REGION MCAD\nBOTH ID_Text\n" + square + ".END_PLACE_REGION\n"
           ".PLACE_REGION MCAD\nTOP ID_Text\n" + square + ".END_PLACE_REGION\n"
           ".PLACE_REGION MCAD\nBOTH LOCATION_REFERENCE_MARK\n0 49 74 0\n0 51 74 0\n0 51 76 0\n0 49 76 0\n0 49 74 0\n"
           ".END_PLACE_REGION\n"
           ".PLACE_REGION MCAD\nBOTH VSCORE\n0 0 39 0\n0 100 39 0\n0 100 41 0\n0 0 41 0\n0 0 39 0\n.END_PLACE_REGION\n"
           ".PLACEMENT\nboard board B1\n20 20 0 0 TOP MCAD\nboard board B2\n60 20 0 90 TOP MCAD\n.END_PLACEMENT\n";
}

// Works with two layer tables: the session's table receives the panel, and m_board stands for the
// board file, handed over through the fake image port. No board file is written, so boardFile is
// only a path in the settings.
class IdfPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session comes first, since the calls below install services and change the layer
        // table and environment it provides.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_tools);
        SetUndoRecorder(&m_recorder);
        SetImageDesigns(&m_images);
        Design().Reset(0);
        Design().InitAllLayers(false);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        // The panel code puts fiducials on the Top layer and hole pads on the top mask, so the
        // design needs one of each before the run.
        Design().GetLayer(0)->Type = LT_TOP;
        Design().GetLayer(1)->Type = LT_MASK_TOP;

        // The board: a drill of 0.8 mm at its origin.
        m_board = std::make_unique<CLayerTable>(&m_boardApertures);
        m_board->Reset(0);
        m_board->InitAllLayers(false);
        m_board->GetLayer(0)->Type = LT_NC;
        CNCToolTable* tools = m_board->NewNCToolTable("BoardDrills", 0);
        // 80000 units are the 0.8 mm of the third hole in the panel file. With the drill at the
        // board's origin, the placement at (20, 20) lands it exactly on that hole.
        tools->AddSimpleTool(1, NC_TOOL_DRILL, 80000, NC_USAGE_PLATED, 0);
        m_board->GetLayer(0)->SetNCToolTable(tools);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a board
        // without its drill.
        ASSERT_TRUE(m_board->GetLayer(0)->AddDrill(TPt<int>(0, 0), 1, 1, 0, 0, 0, false));
        // A plain pointer: m_board keeps the ownership and must stay alive while the port can be
        // asked for the design.
        m_images.table = m_board.get();

        // Starts from the default switches, under which V-scores are generated and redundant
        // drills removed.
        m_settings = tagPANELFROMIDF();
        m_settings.idfFile = m_folder.Path() + "/panel.emn";
        m_settings.boardFile = m_folder.Path() + "/board.pxd";
        m_settings.maskClearance = 50000;
        m_settings.planeClearance = 100000;
        std::ofstream(m_settings.idfFile) << PanelFile();
    }
    void TearDown() override
    {
        Design().DeleteAllBlocks(0);
        // The port, recorder and tool library are members of this fixture and die with it, so the
        // global pointers to them are cleared before that.
        SetImageDesigns(nullptr);
        SetUndoRecorder(nullptr);
        SetNcTools(nullptr);
        HeadlessUiPort().Clear();
        ResetSession();
    }
    // Looked up on every call instead of being kept, so the helpers follow the session's current
    // table.
    static CLayerTable& Design() { return *GetLayerTable(); }
    // Returns the first layer of that name, or null, which the tests use as proof that a layer was
    // not made.
    CLayer* Named(const char* name) const
    {
        for (int i = 0; i < Design().GetCount(); ++i)
            if (Design().GetLayer(i)->LyrName == name)
                return Design().GetLayer(i);
        return nullptr;
    }
    // The live items of the type.
    static std::vector<const CDbItem*> Items(const CLayer& layer, int type)
    {
        // Items come in slot order, which the tests rely on when they compare tool lists or take
        // the first flash. The pointers belong to the layer.
        std::vector<const CDbItem*> out;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            if (const CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem() && slot->item->GetType() == type)
                out.push_back(slot->item);
        return out;
    }
    // Named stops at the first match and would hide a second layer of the same name, so duplicates
    // are counted here.
    int LayersOfName(const char* name) const
    {
        int n = 0;
        for (int i = 0; i < Design().GetCount(); ++i)
            n += Design().GetLayer(i)->LyrName == name;
        return n;
    }

    pxtest::TempFolder m_folder{"idf-panel"};
    CNcToolLibrary m_tools;
    IdfPanelRecorder m_recorder;
    CFakeImageDesigns m_images;
    // m_board holds a pointer to this list. Members are destroyed in reverse order, so the list
    // has to be declared before the table.
    CApertureList m_boardApertures{true};
    std::unique_ptr<CLayerTable> m_board;
    tagPANELFROMIDF m_settings;
};

}  // namespace

TEST(IdfPanelTools, StandardToolsTakeHolesUpTo200UnitsAboveThem)
{
    struct Case {
        int diameter, size, tolerance;
    };
    // 260200 is exactly 200 above and still takes 260000, while 260201 keeps its own size. 259999
    // does too: a hole below a standard size is not rounded up to it. Tolerance follows the chosen
    // tool, so 320200 gets 8000 with the 320000 tool, but 320201 falls back to 5000.
    for (const Case c : {Case{260000, 260000, 5000}, Case{260100, 260000, 5000}, Case{260200, 260000, 5000},
                         Case{260201, 260201, 5000}, Case{259999, 259999, 5000}, Case{261000, 261000, 5000},
                         Case{320000, 320000, 8000}, Case{320200, 320000, 8000}, Case{320201, 320201, 5000},
                         Case{100000, 100000, 5000}}) {
        SCOPED_TRACE(c.diameter);
        const tagIDFHOLETOOL t = IdfHoleTool(c.diameter);
        EXPECT_EQ(t.size, c.size);
        EXPECT_EQ(t.tolerance, c.tolerance);
    }
}

TEST_F(IdfPanelTest, ThePanelFileBuildsThePanelInOneUndoStep)
{
    ASSERT_TRUE(CreatePanelFromIdf(Design(), m_settings));
    // Frames opened during the build are closed again, and the single caption shows they were
    // nested in one outer frame.
    EXPECT_EQ(m_recorder.open, 0);
    EXPECT_EQ(m_recorder.captions, std::vector<std::string>{"Create Panel From IDF"});

    CLayer* profile = Named("PanelProfile");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Type, LT_BORDER);
    EXPECT_EQ(Items(*profile, ITEM_POLY).size(), 1u);

    // The 2.601 mm hole takes the 2.6 mm tool, the 2.61 mm one its own.
    CLayer* drills = Named("IDF Drills");
    ASSERT_NE(drills, nullptr);
    ASSERT_TRUE(drills->IsNCLayer());
    std::vector<std::pair<int, int>> tools;
    for (const CDbItem* d : Items(*drills, ITEM_DRILL)) {
        // The cast is valid because Items returned only ITEM_DRILL items. A drill holds a tool
        // number, which has to be resolved in its own layer's table.
        const CNCTool* tool = drills->GetNCToolTable()->GetTool(static_cast<const CDbDrill*>(d)->GetTool());
        ASSERT_NE(tool, nullptr);
        tools.emplace_back(tool->size, tool->tolPlus);
    }
    // The hole on the board's drill at (20, 20) is gone.
    EXPECT_EQ(tools, (std::vector<std::pair<int, int>>{{260000, 5000}, {261000, 5000}}));
    // A mask pad for every hole (the board drills the removed one, its pad stays) and the
    // fiducial's.
    EXPECT_EQ(Items(*Design().GetLayer(1), ITEM_FLASH).size(), 3u + 1u);

    // Both text regions on one "Panel Text" layer.
    EXPECT_EQ(LayersOfName("Panel Text"), 1);
    EXPECT_EQ(Items(*Named("Panel Text"), ITEM_POLY).size(), 2u);

    // The fiducial: a ring and a dot on Top at the mark's centre.
    const std::vector<const CDbItem*> top = Items(*Design().GetLayer(0), ITEM_FLASH);
    ASSERT_EQ(top.size(), 2u);
    // The mark's corners run from 49 to 51 and from 74 to 76 mm; their middle, (50, 75), is
    // (5000000, 7500000) in design units.
    EXPECT_EQ(top[0]->GetLocation(), TPt<int>(5000000, 7500000));

    CLayer* vscore = Named("VScore");
    ASSERT_NE(vscore, nullptr);
    // The strip of 100 x 2 mm becomes a single line, not the four edges of its outline.
    EXPECT_EQ(Items(*vscore, ITEM_DRAW).size(), 1u);

    // The board at both placements, its origin on each.
    CPanelData* panel = GetPanelData(Design());
    ASSERT_NE(panel, nullptr);
    // Both placements name the same board, so they share one image and its block. The list itself
    // may be null, which counts as no images.
    ASSERT_EQ(panel->Images() ? panel->Images()->size() : 0u, 1u);
    const CPanelImage& image = *panel->Images()->front();
    ASSERT_NE(image.Block, nullptr);
    std::vector<TPt<int>> at;
    // Only positions are compared; the second placement is also turned by 90 degrees.
    for (const CDbInstance* i : image.Block->GetInstances())
        at.push_back(i->GetLocation());
    EXPECT_EQ(at, (std::vector<TPt<int>>{{2000000, 2000000}, {6000000, 2000000}}));
    EXPECT_NE(Named("BoardProfile"), nullptr);
}

TEST_F(IdfPanelTest, SwitchesLeaveVScoresAndRedundantDrills)
{
    m_settings.generateVCuts = false;
    m_settings.deleteRedundantDrills = false;
    ASSERT_TRUE(CreatePanelFromIdf(Design(), m_settings));
    EXPECT_EQ(Named("VScore"), nullptr);
    ASSERT_NE(Named("IDF Drills"), nullptr);
    // All three holes of the file stay, including the one at (20, 20) that the board drills
    // itself.
    EXPECT_EQ(Items(*Named("IDF Drills"), ITEM_DRILL).size(), 3u);
}

TEST_F(IdfPanelTest, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        void (*change)(tagPANELFROMIDF&, CLayerTable&);
    };
    // Lambdas without captures convert to the plain function pointer in Case. The last case also
    // puts a flash into the design, so its place at the end keeps that from reaching the other
    // cases.
    const Case cases[] = {
        {"no IDF file", [](tagPANELFROMIDF& s, CLayerTable&) { s.idfFile.clear(); }},
        {"no board file", [](tagPANELFROMIDF& s, CLayerTable&) { s.boardFile.clear(); }},
        // The drill layer is the Top layer, which holds a flash.
        {"drill layer of another type in use",
         [](tagPANELFROMIDF& s, CLayerTable& d) {
             s.drillLayer = 0;
             d.GetApertureList()->FindOrAddRound(10000, true);
             d.GetLayer(0)->AddFlash(TPt<int>(0, 0), d.GetApertureList()->FindOrAddRound(10000, true), 0, 0, 0, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so a path cleared by one case is present again for the next.
        tagPANELFROMIDF s = m_settings;
        c.change(s, Design());
        // Counted after the case's change, so a difference can only come from the refused call.
        // Empty captions show that it closed no undo step either.
        const int layers = Design().GetCount();
        EXPECT_FALSE(CreatePanelFromIdf(Design(), s));
        EXPECT_EQ(Design().GetCount(), layers);
        EXPECT_TRUE(m_recorder.captions.empty());
        EXPECT_EQ(Named("PanelProfile"), nullptr);
    }
}

TEST_F(IdfPanelTest, AFileThatDoesNotReadIsShownAndChangesNothing)
{
    // Opening the stream truncates the panel file written by SetUp. The replacement has a valid
    // header, but its hole section holds no numbers and no end mark.
    std::ofstream(m_settings.idfFile) << ".HEADER\nPANEL_FILE 3.0 \"x\" d 1\np MM\n.END_HEADER\n.DRILLED_HOLES\nx\n";
    EXPECT_FALSE(CreatePanelFromIdf(Design(), m_settings));
    EXPECT_EQ(Named("PanelProfile"), nullptr);
    EXPECT_TRUE(m_recorder.captions.empty());
    // Unlike a plain false, a reading error must also reach the user as a message.
    EXPECT_FALSE(HeadlessUiPort().Messages().empty());
}

TEST_F(IdfPanelTest, TheGivenDrillLayerIsUsedWhenItIsNcOrUnused)
{
    struct Case {
        const char* name;
        bool makeNc;  // an NC layer without tools before the run
        const char* layerName;
    };
    for (const Case c : {Case{"an NC layer without tools", true, "Drills"}, Case{"an unused layer", false, "IDF Drills"}}) {
        SCOPED_TRACE(c.name);
        // Gives the second case a fresh design. gtest has already run SetUp and will run TearDown
        // at the end, so calling them in this order keeps the two paired.
        TearDown();
        SetUp();
        // Fetched after SetUp, which resets the layer table.
        CLayer* given = Design().GetLayer(5);
        // SetType alone gives the layer no tool table, so the run has to supply one, as checked
        // below.
        if (c.makeNc) {
            given->SetType(LT_NC, true);
            given->LyrName = "Drills";
        }
        m_settings.drillLayer = 5;
        ASSERT_TRUE(CreatePanelFromIdf(Design(), m_settings));
        EXPECT_TRUE(given->IsNCLayer());
        EXPECT_NE(given->GetNCToolTable(), nullptr);
        // A layer that is already NC keeps its name, while an unused one is renamed to "IDF
        // Drills".
        EXPECT_EQ(given->LyrName, c.layerName);
        // The one on the board's drill went.
        EXPECT_EQ(Items(*given, ITEM_DRILL).size(), 2u);
    }
}
