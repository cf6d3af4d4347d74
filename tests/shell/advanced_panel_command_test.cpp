// Tools > Panelize > Advanced... and Promote Image Data... through the dispatcher: the one-up
// question and its answers, OK leaving a record and Cancel none, the refusal of a design that is no
// panel, the undo frame of a promotion; real boards (skipped when the shared test data is absent)
// taken for one-up or not, a border outline within the Edge_Cuts extents, the set-up walked with
// OK and with Cancel over a two-image panel, and the arena board from the set-up to the file and
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ShellFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "geom/Polygon.h"
#include "io/gerber/BlockReader.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/ImageDesignPort.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelDataDlg.h"
#include "panel/PanelPreview.h"
#include "panel/PanelGenerate.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelOptimizePage.h"
#include "panel/optimize/PanelOptimizer.h"
#include "panel/PanelSetupDlg.h"
#include "panel/PromoteImageData.h"
#include "panel/VTPattern.h"
#include "platform/UiPort.h"
#include "shell/AdvancedPanelCommands.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "support/FakeImageDesigns.h"

namespace fs = std::filesystem;

namespace {

// Plays the user for the windows the commands open: each panel dialog is counted, handed to an
// optional script, and then answered according to ok. A test sets the script and ok before it runs
// the command, and reads the counters afterwards.
struct AdvancedPanelDialogs : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowPanelSetup(CPanelSetupDlg& dialog) override
    {
        ++setups;
        if (steps)
            steps(dialog);
        // With ok false the short circuit skips OnOK, so the set-up is left the way Cancel leaves
        // it. With ok true the dialog can still refuse through OnOK's own result.
        return ok && dialog.OnOK();
    }
    bool ShowPromoteImageData(CPromoteImageDataDlg& dialog) override
    {
        ++promotes;
        if (promote)
            promote(dialog);
        // OnOK runs even when the answer is Cancel, so here the returned ok alone tells the
        // command whether to promote.
        dialog.OnOK();
        return ok;
    }
    // Both scripts may stay empty. They are tested before the call, since calling an empty
    // std::function throws.
    std::function<void(CPanelSetupDlg&)> steps;
    std::function<void(CPromoteImageDataDlg&)> promote;
    bool ok = true;
    int setups = 0;
    int promotes = 0;
};

class AdvancedPanelCommandTest : public shelltest::CommandTest<AdvancedPanelDialogs> {
protected:
    // Puts count flashes and count draws on the layer in columns 1000 units apart, so 200 gives
    // 400 items. A failed ASSERT leaves this helper but not the test that called it.
    void FillSide(int layer, int count)
    {
        CLayer* l = m_table->GetLayer(layer);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(l->AddFlash({i * 1000, 0}, 10, 0, 0, 0, false));
            ASSERT_TRUE(l->AddDraw({i * 1000, 5000}, {i * 1000, 9000}, 10, 0, 0, 0, false));
        }
    }
    // Fills two sides with 400 items each, enough for the design to be taken for a one-up.
    void MakeOneUp()
    {
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        FillSide(0, 200);
        FillSide(1, 200);
    }
    // Counts the live items with the generated flag over all layers of the design. A slot may be
    // null or hold no live item, so both are tested before the flags are read.
    int Generated() const
    {
        int n = 0;
        for (int i = 0; i < m_table->GetCount(); ++i) {
            CLayer* l = m_table->GetLayer(i);
            // HasStorage stands in the loop condition, so a layer without storage is passed over
            // before its slot count is asked for.
            for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
                if (CItemSlot* s = l->GetSlot(k); s && s->HasLiveItem() && (s->item->GetFlags() & kPanelGeneratedFlag))
                    ++n;
        }
        return n;
    }
};

TEST_F(AdvancedPanelCommandTest, TheOneUpQuestionGuardsTheSetUp)
{
    MakeOneUp();
    struct Case {
        const char* what;
        // The question has its own button texts, but the answers keep the port's slot names:
        // YesToAllYes presses the first button, YesToAllAll the second.
        int answer;  // by button slot: Continue, Cancel
        int setups;
    };
    const Case cases[] = {{"Cancel", YesToAllAll, 0}, {"Continue", YesToAllYes, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the box of the case before, so that the check for exactly one box holds in each
        // round.
        HeadlessUiPort().Clear();
        dialogs.setups = 0;
        // The answer has to be queued before the command runs, because the question is asked and
        // answered inside that call.
        HeadlessUiPort().PushAnswer(c.answer);
        // The operation reports true for Cancel as well; whether the set-up opened shows only in
        // the dialog count.
        ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].request.caption, "Confirm");
        EXPECT_EQ(Boxes()[0].request.text,
                  "The current design appears to be a one-up design. If so and you\n"
                  "wish to panelize it, save the design and start with an empty design.");
        EXPECT_EQ(Boxes()[0].request.ButtonTexts(), (std::vector<std::string>{"Continue", "Cancel"}));
        EXPECT_EQ(dialogs.setups, c.setups);
    }
}

TEST_F(AdvancedPanelCommandTest, OkLeavesARecordAndCancelNone)
{
    dialogs.ok = false;
    ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
    EXPECT_EQ(dialogs.setups, 1) << "no one-up question for an empty design";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(GetPanelData(*m_table), nullptr) << "a record made for the dialog goes with its Cancel";

    dialogs.ok = true;
    // A flash marked as generated, as an earlier run would leave it. OK must clear it, and the
    // test defines no layer set that could put new items in its place, so the count has to come
    // down to 0.
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({1, 1}, 10, kPanelGeneratedFlag, 0, 0, false));
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
        ASSERT_NE(GetPanelData(*m_table), nullptr);
        EXPECT_EQ(Generated(), 0) << run;
        // A negative number means that no layer has the border type, so it is checked before it is
        // used as an index.
        const int border = m_table->FindLayerNumberByType(LT_BORDER);
        ASSERT_GE(border, 0);
        EXPECT_EQ(m_table->GetLayer(border)->CountItems(true, ITEM_POLY), 1)
            << "the second run takes the outline the first made as the design's border";
    }
    // An empty title shows that the command left no prompt open.
    EXPECT_EQ(HeadlessUiPort().PromptTitle(), "");
}

// The refusal comes before the dialog is opened, so promotes stays 0. The same call is then
// repeated with a macro running, after the first box has been cleared.
TEST_F(AdvancedPanelCommandTest, PromoteRefusesADesignThatIsNoPanel)
{
    ASSERT_TRUE(RunCommandOperation(kCmdPromoteImageData, 0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Warning: The design must be a panel to utilize this command."});
    EXPECT_EQ(dialogs.promotes, 0);
    HeadlessUiPort().Clear();
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(RunCommandOperation(kCmdPromoteImageData, 0));
    EXPECT_TRUE(Boxes().empty()) << "silent while a macro runs";
}

TEST_F(AdvancedPanelCommandTest, APromotionIsOneUndoFrame)
{
    // An image of one flash on Top, placed twice.
    CApertureList imageApertures(false);
    imageApertures.SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
    // The table works with the aperture list through a pointer, so the list is declared first and
    // outlives it.
    CLayerTable image(&imageApertures);
    image.Reset(0);
    image.InitAllLayers(false);
    image.GetLayer(0)->Type = LT_TOP;
    ASSERT_TRUE(image.GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    // The installed port is kept so that it can be put back at the end; the fake is a local and
    // must not stay installed after the test.
    IImageDesigns& program = ImageDesigns();
    CFakeImageDesigns fake;
    SetImageDesigns(&fake);
    // The block is registered with the table and taken away by DeleteAllBlocks; the test does not
    // delete it itself.
    auto* block = new CPanelBlock(m_table.get());
    block->GetImage().FileName = "board.pxd";
    m_table->RegisterBlock(block);
    ASSERT_TRUE(fake.LoadInto(*block, image));
    CImageLyr l;
    l.number = 0;
    l.type = LT_TOP;
    block->GetImage().LayerMap.Add(l);
    block->SetLayerMapping(0, 0);
    for (int x : {0, 3000000})
        m_table->AddInstance(block, CTransform(TPt<int>(x, 0), 0), TPt<int>(x, 0));
    SetPanelData(*m_table, std::make_unique<CPanelData>(m_table.get()));
    // Counted after the two placements, so a later difference comes from the promotion and not
    // from the instances.
    const int flashes = m_table->GetLayer(0)->CountItems(true, ITEM_FLASH);

    dialogs.promote = [](CPromoteImageDataDlg& d) {
        d.ClickImage(0);
        d.ClickLayer(0);
    };
    dialogs.ok = false;
    ASSERT_TRUE(RunCommandOperation(kCmdPromoteImageData, 0));
    // Taken after the cancelled run, so the + 1 below belongs to the OK run alone.
    const int before = GetUndoCount();
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(true, ITEM_FLASH), flashes) << "Cancel changes nothing";
    dialogs.ok = true;
    ASSERT_TRUE(RunCommandOperation(kCmdPromoteImageData, 0));
    EXPECT_EQ(dialogs.promotes, 2);
    // One flash in the image times two placements gives two new flashes on the layer.
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(true, ITEM_FLASH), flashes + 2);
    ASSERT_EQ(GetUndoCount(), before + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Promote Image Data");
    UndoLast(false);
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(true, ITEM_FLASH), flashes) << "one frame undoes the promotion";
    // The promotion also takes the layer out of the block's mapping, so undo has to bring back
    // that mapping together with the removal of the flashes.
    EXPECT_EQ(block->ImageLayerOf(0), 0) << "and maps the layer again";
    // The blocks go while the fake that loaded their images is still installed; only then is the
    // program's port put back.
    m_table->DeleteAllBlocks(0);
    SetImageDesigns(&program);
}

// A panel of two two-inch images, one placed copy each, walked through the set-up: the Panel
// page's size, three copies in a row for the left image, "Mirrored" on one of them, a
// mapping that retypes an Other layer and the blocks' anchors moved by the Image page. OK puts all
// of it into the design; Cancel leaves the design as it was.
class AdvancedPanelWalkTest : public AdvancedPanelCommandTest {
protected:
    void SetUp() override
    {
        // The base has to run first: the images below are registered with its m_table.
        AdvancedPanelCommandTest::SetUp();
        m_program = &ImageDesigns();
        SetImageDesigns(&m_fake);
        m_imageApertures.SetShape(10, ApShapeRound, 1000, 1000, 0, -1);
        m_image.Reset(0);
        m_image.InitAllLayers(false);
        m_image.GetLayer(0)->Type = LT_TOP;
        // The diagonal spans 2540000 units each way, one inch at the scale used in this file, with
        // the origin at its centre.
        ASSERT_TRUE(m_image.GetLayer(0)->AddDraw({-1270000, -1270000}, {1270000, 1270000}, 10, 0, 0, 0, false));
        m_left = AddImage("left.pxd", {{3000000, 3000000}}, LAYOUT_MANUAL);
        m_right = AddImage("right.pxd", {{20000000, 30000000}}, LAYOUT_MANUAL);
        SetPanelData(*m_table, std::make_unique<CPanelData>(m_table.get()));
    }
    void TearDown() override
    {
        // Blocks first, then the port, then the base: the blocks were loaded through m_fake, and
        // m_table must still be there to delete them.
        m_table->DeleteAllBlocks(0);
        SetImageDesigns(m_program);
        AdvancedPanelCommandTest::TearDown();
    }
    // Makes a block for the shared image and gives each point of at twice, once as a manual
    // location of the layout and once as a placed instance, so the record and the design agree
    // from the start. The table holds the block; the returned pointer is for looking at it.
    CPanelBlock* AddImage(const char* name, const std::vector<TPt<int>>& at, int layout)
    {
        auto* block = new CPanelBlock(m_table.get());
        block->GetImage().FileName = name;
        m_table->RegisterBlock(block);
        // An EXPECT, because the fatal ASSERT macros need a function that returns void.
        EXPECT_TRUE(m_fake.LoadInto(*block, m_image));
        CImageLyr l;
        l.number = 0;
        l.type = LT_TOP;
        l.extents = TRct<int>(-1270000, -1270000, 1270000, 1270000);
        block->GetImage().LayerMap.Add(l);
        block->SetLayerMapping(0, 0);
        // The layout is Manual while the locations are added, whatever the caller asked for; the
        // wanted type is set after the loop.
        block->GetImage().Layout.Type = LAYOUT_MANUAL;
        for (const TPt<int>& p : at) {
            block->GetImage().Layout.AddManualLocation(p, 0, false);
            m_table->AddInstance(block, CTransform(p, 0), p);
        }
        block->GetImage().Layout.Type = layout;
        return block;
    }
    // Gives the block's placed copies in a form that can be compared with ==. An instance counts
    // only if its slot still points back to it and is not deleted, so one that the block still
    // lists after its removal is left out. The third and fifth fields are constants, so two
    // results differ only in place, mirroring, count or order.
    static std::vector<tagImageLoc> Placed(const CPanelBlock& block)
    {
        std::vector<tagImageLoc> out;
        for (const CDbInstance* instance : block.GetInstances())
            if (const CItemSlot* s = instance->GetStoreSlot(); s && s->item == instance && !s->IsDeleted())
                out.push_back({instance->GetLocation().x, instance->GetLocation().y, 0,
                               instance->GetTransform().IsMirrored(), false});
        return out;
    }
    // What the user does in the set-up.
    void Walk(CPanelSetupDlg& d)
    {
        // The cast is unchecked and relies on the page kind; the page must exist, since the result
        // of FindPage is dereferenced at once.
        auto& panel = static_cast<CPanelDataDlg&>(*d.FindPage(kPageKindPanel));
        panel.texts[kPanelSizeX] = "12";
        // Leaving the field is what takes the typed text over as the panel size, as when the user
        // moves on to another field.
        panel.LeaveField(kPanelSizeX);
        d.OnIdle();
        CPanelImage* left = nullptr;
        // The image is looked up by file name in the record the dialog is working on, so the walk
        // does not depend on the order of the images.
        for (auto& image : *d.Working().Images())
            if (image->FileName == "left.pxd")
                left = image.get();
        ASSERT_NE(left, nullptr);
        // A false result is accepted if the image is already selected, since there is then nothing
        // to change.
        ASSERT_TRUE(d.SetCurrentImage(left) || left->Selected);
        // The Layout page: three copies in a row.
        left->Layout.Type = LAYOUT_NUM_COPIES;
        left->Layout.CopiesX = 3;
        left->Layout.CopiesY = 1;
        // The preview turns the copy counts into Locations; 3 across times 1 down must give three
        // of them.
        d.UpdatePreview();
        ASSERT_EQ(left->Layout.Locations.size(), 3u);
        // Index 1 is the second of the three copies. The menu is run at the centre of its box, so
        // the point falls on that copy and just one is mirrored.
        const TRct<int> box = left->GetLocationExtents(1);
        ASSERT_TRUE(d.Preview().RunMenu({(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2}, kPreviewMirrored));
        // Kept for the Cancel test: a failed ASSERT in here only leaves Walk, and an empty list
        // then shows that the walk stopped before this step.
        m_mirrored = left->Layout.ManualLocations;
        // A mapping retyped an Other layer; the Image page moved an anchor.
        m_table->GetLayer(5)->SetType(LT_SILK_TOP, false);
        left->Anchor = ANCHOR_LOWER_LEFT;
        left->ApplyAnchor();
    }

    CFakeImageDesigns m_fake;
    IImageDesigns* m_program = nullptr;
    // Declared before m_image, which holds a pointer to it: members are built in this order and
    // destroyed in reverse.
    CApertureList m_imageApertures{false};
    CLayerTable m_image{&m_imageApertures};
    CPanelBlock* m_left = nullptr;
    CPanelBlock* m_right = nullptr;
    std::vector<tagImageLoc> m_mirrored;
};

TEST_F(AdvancedPanelWalkTest, OkPutsTheWalkIntoTheDesign)
{
    dialogs.steps = [this](CPanelSetupDlg& d) { Walk(d); };
    ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
    // The 12 typed on the Panel page is in inches, stored at 2540000 units to the inch.
    EXPECT_EQ(GetPanelData(*m_table)->sizeX, 12 * 2540000);
    EXPECT_EQ(m_left->GetImage().Layout.Type, LAYOUT_MANUAL) << "the menu made the layout Manual";
    const std::vector<tagImageLoc> placed = Placed(*m_left);
    ASSERT_EQ(placed.size(), 3u);
    int mirrored = 0;
    // Three copies must be placed and exactly one of them mirrored, the one under the menu click.
    // The right image was not touched and keeps its single copy.
    for (const tagImageLoc& p : placed)
        mirrored += p.mirror ? 1 : 0;
    EXPECT_EQ(mirrored, 1);
    EXPECT_EQ(Placed(*m_right).size(), 1u);
    EXPECT_EQ(m_table->GetLayer(5)->Type, LT_SILK_TOP);
    EXPECT_EQ(m_left->GetImage().Anchor, ANCHOR_LOWER_LEFT);
}

// Takes a snapshot of everything the walk touches, runs the same Walk as the OK test, answers
// Cancel and compares. A new step in Walk needs a matching snapshot here.
TEST_F(AdvancedPanelWalkTest, CancelLeavesTheDesignAsItWas)
{
    const int sizeX = GetPanelData(*m_table)->sizeX;
    const std::vector<tagImageLoc> left = Placed(*m_left), right = Placed(*m_right);
    const TPt<int> offset = m_left->GetOutlineOffset();
    std::vector<int> types, codes;
    for (int i = 0; i < m_table->GetCount(); ++i)
        types.push_back(m_table->GetLayer(i)->Type);
    // The range goes up to and including the last hidden D-code, so that codes defined out of the
    // user's sight are compared too.
    for (int d = 0; d <= kLastHiddenDCode; ++d)
        if (m_table->GetApertureList()->IsDefined(d, true))
            codes.push_back(d);
    dialogs.ok = false;
    dialogs.steps = [this](CPanelSetupDlg& d) { Walk(d); };
    ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
    ASSERT_FALSE(m_mirrored.empty()) << "the walk ran";
    EXPECT_EQ(GetPanelData(*m_table)->sizeX, sizeX);
    EXPECT_EQ(m_left->GetImage().Layout.Type, LAYOUT_MANUAL);
    // One manual location is the one that AddImage gave; the walk had raised it to three.
    EXPECT_EQ(m_left->GetImage().Layout.ManualLocations.size(), 1u);
    EXPECT_EQ(Placed(*m_left), left);
    EXPECT_EQ(Placed(*m_right), right);
    // ApplyAnchor changed the anchor during the walk, so the offset has to be back at its old
    // value as well.
    EXPECT_EQ(m_left->GetOutlineOffset(), offset);
    for (int i = 0; i < m_table->GetCount(); ++i)
        EXPECT_EQ(m_table->GetLayer(i)->Type, types[static_cast<std::size_t>(i)]) << i;
    std::vector<int> after;
    for (int d = 0; d <= kLastHiddenDCode; ++d)
        if (m_table->GetApertureList()->IsDefined(d, true))
            after.push_back(d);
    EXPECT_EQ(after, codes) << "the preview's D-codes go with the set-up";
}

// ---------------------------------------------------------------------------------------
// real boards

fs::path SharedGerbers()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    // The environment variable wins; if it is unset or empty, the path compiled into the test is
    // used.
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber";
}

// Reads in binary mode, so line ends reach the reader unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds the reading of real Gerber files to the command fixture. The tests check that their files
// exist and skip themselves otherwise, so Load may treat a failed read as an error.
class AdvancedPanelBoardTest : public AdvancedPanelCommandTest {
protected:
    // The Gerber file read onto the layer, which takes the type.
    void Load(int layer, const fs::path& path, int type) { Load(*m_table, layer, path, type); }
    // Works on a given table, so that it can also fill an image design that is not the fixture's
    // own. The layer gets its type and its own copy of the environment's Gerber input format
    // before the reader runs.
    static void Load(CLayerTable& table, int layer, const fs::path& path, int type)
    {
        CLayer* l = table.GetLayer(layer);
        l->Type = type;
        l->importFormat = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        l->SetFile(path.string().c_str());
        const std::string text = FileText(path);
        CMemoryByteSource source(text);
        CGerberReader reader;
        ASSERT_GT(reader.Read(source, l, nullptr, false, 0, l->File), 0) << path;
    }
    void SetUp() override
    {
        AdvancedPanelCommandTest::SetUp();
        // Layer 1 starts without a type, so a test that needs a bottom side or a border has to say
        // so through Load.
        m_table->GetLayer(1)->Type = LT_UNDEFINED;
    }
};

TEST_F(AdvancedPanelBoardTest, RealBoardsTakenForOneUpOrNot)
{
    struct Case {
        const char* folder;
        const char* top;
        const char* bottom;
        bool oneUp;
    };
    const Case cases[] = {
        {"allegro-minnowboard-max", "MinnowMax_lyr1_GAF.art", "MinnowMax_lyr10_GAF.art", true},
        {"fritzing-gerberpanelizer-gyro", "combined.gtl", "combined.gbl", true},
        {"kicad8-g4-arena-top", "arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = SharedGerbers() / c.folder;
        if (!fs::exists(folder / c.top) || !fs::exists(folder / c.bottom)) {
            // The skip ends the whole test, so the first absent folder also leaves out the cases
            // after it.
            GTEST_SKIP() << "shared test data absent: " << folder;
        }
        // Empties the design between boards; otherwise the items of the previous one would count
        // towards the next decision.
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        Load(0, folder / c.top, LT_TOP);
        Load(1, folder / c.bottom, LT_BOTTOM);
        EXPECT_EQ(IsOneUpDesign(*m_table), c.oneUp);
    }
}

TEST_F(AdvancedPanelBoardTest, TheEdgeCutsGiveTheBorderOutline)
{
    const fs::path edge = SharedGerbers() / "kicad8-g4-arena-top" / "arena_top_12-12-Edge_Cuts.gm1";
    if (!fs::exists(edge))
        GTEST_SKIP() << "shared test data absent: " << edge;
    Load(0, SharedGerbers() / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl", LT_TOP);
    // Fixes what the reader makes of the front copper, 16 draws. This is the same file that the
    // test above expects not to be taken for a one-up.
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(true, ITEM_DRAW), 16);
    Load(2, edge, LT_BORDER);
    const TRct<int> edges = m_table->GetLayer(2)->GetExtents(true);
    // The record is made after the layers are loaded, because it decides on useBorder when it is
    // constructed.
    CPanelData record(m_table.get());
    ASSERT_TRUE(record.useBorder) << "the design's border outline is used";
    const std::unique_ptr<CPolygon> outline = record.GetPanelOutline(m_table.get());
    ASSERT_NE(outline, nullptr);
    const TRct<int> r = outline->GetExtents();
    EXPECT_GE(r.x1, edges.x1);
    EXPECT_GE(r.y1, edges.y1);
    EXPECT_LE(r.x2, edges.x2);
    EXPECT_LE(r.y2, edges.y2);
    // Lying within the extents would also hold for a small inner contour; more than half of the
    // width rules that out.
    EXPECT_GT(r.x2 - r.x1, (edges.x2 - edges.x1) / 2) << "the outline spans the board";
}

// The arena board as the image of an 18 x 24 inch panel with a dot and robber-bar set on Top: the
// generated items lie inside the panel and keep the data clearance from every placed outline, and
// a second OK gives the same items.
TEST_F(AdvancedPanelBoardTest, TheArenaBoardInAnEighteenByTwentyFourPanel)
{
    const fs::path folder = SharedGerbers() / "kicad8-g4-arena-top";
    if (!fs::exists(folder / "arena_top_12-12-F_Cu.gtl") || !fs::exists(folder / "arena_top_12-12-Edge_Cuts.gm1"))
        GTEST_SKIP() << "shared test data absent: " << folder;
    constexpr int kInch = 2540000;
    CApertureList imageApertures(true);
    CLayerTable image(&imageApertures);
    image.Reset(0);
    image.InitAllLayers(false);
    Load(image, 0, folder / "arena_top_12-12-F_Cu.gtl", LT_TOP);
    Load(image, 1, folder / "arena_top_12-12-Edge_Cuts.gm1", LT_BORDER);
    IImageDesigns& program = ImageDesigns();
    CFakeImageDesigns fake;
    SetImageDesigns(&fake);
    auto* block = new CPanelBlock(m_table.get());
    block->GetImage().FileName = "arena.pxd";
    m_table->RegisterBlock(block);
    ASSERT_TRUE(fake.LoadInto(*block, image));
    // Both image layers are described in the map, the copper and the border, but only the copper
    // is mapped to a design layer further down.
    for (int n : {0, 1}) {
        CImageLyr l;
        l.number = n;
        l.type = image.GetLayer(n)->Type;
        l.extents = image.GetLayer(n)->GetExtents(true);
        block->GetImage().LayerMap.Add(l);
    }
    m_table->GetLayer(0)->Type = LT_TOP;
    block->SetLayerMapping(0, 0);
    // The border choice comes before the rebuild, so that the outline is made from the image's
    // border layer.
    block->SetBorderChoice(true, false);
    block->RebuildOutline();
    block->SetAnchorOffset(ANCHOR_CENTER);
    // At a third and two thirds of 18 x 24 inches: (6, 8) and (12, 16).
    for (const TPt<int>& p : {TPt<int>(6 * kInch, 8 * kInch), TPt<int>(12 * kInch, 16 * kInch)})
        m_table->AddInstance(block, CTransform(p, 0), p);

    auto record = std::make_unique<CPanelData>(m_table.get());
    // OK is not to add a border outline of its own here.
    record->createBorder = false;
    CPanelLyrSet& set = record->layerSets->AppendNew();
    set.SetName("dots and bars");
    set.AddLayer(0);
    set.SetPatternType(kPatternDot);
    // In units: the dots are 127000 across and 635000 apart, with a data clearance of 254000. The
    // edge clearance is half an inch, the bar a quarter wide with an eighth of clearance.
    set.dot.size = kInch / 20;
    set.dot.columnSpacing = set.dot.rowSpacing = kInch / 4;
    set.clearances.data = kInch / 10;
    set.edgeClearance = kInch / 2;
    set.robberBar = true;
    set.rbWidth = kInch / 4;
    set.rbClearance = kInch / 8;
    // Copied out now, because set lives inside the record that the next line gives away.
    const int data = set.clearances.data;
    SetPanelData(*m_table, std::move(record));

    std::vector<TRct<int>> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
        // The test sets no size, so 18 x 24 inches is the size a new record starts with.
        const TRct<int> panel = GetPanelData(*m_table)->GetPanelRect();
        EXPECT_EQ(panel.x2 - panel.x1, 18 * kInch);
        EXPECT_EQ(panel.y2 - panel.y1, 24 * kInch);
        std::vector<std::unique_ptr<CPolygon>> outlines;
        // Fetched in each run, after OK, as the outlines of the instances where they stand at that
        // moment.
        for (const CDbInstance* instance : block->GetInstances())
            outlines.push_back(instance->GetInstanceOutline());
        ASSERT_EQ(outlines.size(), 2u) << "both instances kept";
        std::vector<TRct<int>> generated;
        CLayer* top = m_table->GetLayer(0);
        for (int64_t k = 0; k < top->GetSlotCount(); ++k) {
            CItemSlot* s = top->GetSlot(k);
            if (!s || !s->HasLiveItem() || !(s->item->GetFlags() & kPanelGeneratedFlag))
                continue;
            const TRct<int> r = s->item->GetExtents();
            generated.push_back(r);
            EXPECT_TRUE(r.x1 >= panel.x1 && r.y1 >= panel.y1 && r.x2 <= panel.x2 && r.y2 <= panel.y2);
            // Items other than flashes are checked for lying inside the panel but not for the
            // clearance.
            if (s->item->GetType() != ITEM_FLASH)
                continue;
            // The dot is measured by its bounding box. The box contains the dot, so its distance
            // to an outline is at most the real one, and the check is the stricter for it.
            const std::unique_ptr<CPolygon> dot = RectToPolygon(r);
            for (const auto& outline : outlines)
                EXPECT_GE(PolygonDistance(dot.get(), outline.get()), data - 10);
        }
        // Without a lower bound on the count, a run that generated nothing would pass the checks
        // in the loop.
        ASSERT_GT(generated.size(), 100u);
        if (run == 0)
            first = generated;
        else
            EXPECT_EQ(generated, first);
    }
    m_table->DeleteAllBlocks(0);
    SetImageDesigns(&program);
}

// The arena board saved as an image design and added through the Image page's service to an
// empty panel; the Layout page's Minimum Spacing, a dot and robber-bar set on Top; OK, save and
// open again: the instances stand where the preview placed the copies, and the panel record and
// the generated items read back the same.
TEST_F(AdvancedPanelBoardTest, TheArenaBoardFromTheSetUpToTheFileAndBack)
{
    const fs::path folder = SharedGerbers() / "kicad8-g4-arena-top";
    if (!fs::exists(folder / "arena_top_12-12-F_Cu.gtl") || !fs::exists(folder / "arena_top_12-12-Edge_Cuts.gm1"))
        GTEST_SKIP() << "shared test data absent: " << folder;
    constexpr int kInch = 2540000;
    const std::string imagePath = m_folder.Path() + "/arena.prdx";
    {
        // The image design lives only in this block, so the set-up has to get the board from the
        // saved file. The temporary stream closes at the end of its statement, which puts the
        // whole text on disk before the file is opened again.
        CApertureList imageApertures(true);
        CLayerTable image(&imageApertures);
        image.Reset(0);
        image.InitAllLayers(false);
        Load(image, 0, folder / "arena_top_12-12-F_Cu.gtl", LT_TOP);
        Load(image, 1, folder / "arena_top_12-12-Edge_Cuts.gm1", LT_BORDER);
        CDesignFileContext ctx(&image);
        std::ofstream(imagePath, std::ios::binary) << DesignFileText(ctx);
    }
    m_table->GetLayer(0)->Type = LT_TOP;
    std::vector<tagImageLoc> previewed;
    // The script runs inside RunCommandOperation, so it may capture locals by reference. An ASSERT
    // that fails in it leaves the script only, and the command goes on to OK.
    dialogs.steps = [&](CPanelSetupDlg& d) {
        d.OnIdle();
        CPageList list;
        // Takes the place of the file list on the Image page: one line, with index 0 selected.
        list.lines = {imagePath};
        list.selected = 0;
        d.OpenImageFile(list);
        CPanelImage* image = d.GetSelectedImage();
        ASSERT_NE(image, nullptr);
        image->Layout.Type = LAYOUT_MINIMUM_SPACE;
        CPanelLyrSet& set = d.Working().layerSets->AppendNew();
        set.SetName("dots and bars");
        set.AddLayer(0);
        set.SetPatternType(kPatternDot);
        set.dot.size = kInch / 20;
        set.dot.columnSpacing = set.dot.rowSpacing = kInch / 4;
        set.clearances.data = kInch / 10;
        set.robberBar = true;
        set.rbWidth = kInch / 4;
        set.rbClearance = kInch / 8;
        d.Working().layerSets->SetCurrent(&set);
        // The locations are computed here, after the layout type and the layer set are in place,
        // and then copied out for the comparison after the dialog is gone.
        d.UpdatePreview();
        previewed = image->Layout.Locations;
    };
    ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
    // Also catches a script that stopped early, since previewed is then still empty.
    ASSERT_GT(previewed.size(), 1u) << "Minimum Spacing fills the panel with copies";
    // Collects the places of the live instances over all panel blocks, sorted by x and then y,
    // because neither the preview nor the file promises the same order.
    auto instances = [](const CLayerTable& t) {
        std::vector<TPt<int>> at;
        for (CBlock* b : t.GetBlocks())
            if (b && b->GetKind() == BLOCK_PANEL)
                for (const CDbInstance* i : b->GetInstances())
                    if (const CItemSlot* s = i->GetStoreSlot(); s && s->item == i && !s->IsDeleted())
                        at.push_back(i->GetLocation());
        std::sort(at.begin(), at.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return at;
    };
    // Gives the extents of the generated items of every layer, sorted by all four edges, so that
    // lists from two tables can be compared whatever order the items were stored in.
    auto generated = [](const CLayerTable& t) {
        std::vector<TRct<int>> out;
        for (int n = 0; n < t.GetCount(); ++n) {
            CLayer* l = t.GetLayer(n);
            for (int64_t k = 0; l->HasStorage() && k < l->GetSlotCount(); ++k)
                if (CItemSlot* s = l->GetSlot(k); s && s->HasLiveItem() && (s->item->GetFlags() & kPanelGeneratedFlag))
                    out.push_back(s->item->GetExtents());
        }
        std::sort(out.begin(), out.end(), [](const TRct<int>& a, const TRct<int>& b) {
            return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
        });
        return out;
    };
    std::vector<TPt<int>> expected;
    for (const tagImageLoc& loc : previewed)
        expected.push_back(TPt<int>(loc.x, loc.y));
    std::sort(expected.begin(), expected.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(instances(*m_table), expected) << "the instances stand where the preview placed the copies";
    const std::vector<TRct<int>> items = generated(*m_table);
    ASSERT_GT(items.size(), 10u);

    // Cuts from the first occurrence of start up to the next line that begins with $End, whichever
    // section that line closes. It gives an empty string if start does not occur, and the rest of
    // the text if no end follows.
    auto section = [](const std::string& text, const std::string& start) {
        const std::size_t a = text.find(start);
        if (a == std::string::npos)
            return std::string();
        const std::size_t b = text.find("\n$End", a);
        return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
    };
    std::string saved;
    {
        CDesignFileContext ctx(m_table.get());
        saved = DesignFileText(ctx);
    }
    // Makes sure that a layer set was written at all before the file is read back.
    ASSERT_NE(section(saved, "$PanelLayerSet"), "");
    CApertureList apertures(false);
    CLayerTable reopened(&apertures);
    reopened.Reset(0);
    reopened.InitAllLayers(false);
    {
        CDesignFileContext ctx(&reopened);
        // The saved text goes into a table of its own, so nothing can carry over from the design
        // that wrote it.
        ASSERT_EQ(ReadDesignText(ctx, saved), 1);
        // The reopened design is written out again and the text of the two records compared, which
        // covers fields that the test does not name.
        EXPECT_EQ(section(DesignFileText(ctx), "$PanelData"), section(saved, "$PanelData"));
    }
    EXPECT_EQ(instances(reopened), expected);
    EXPECT_EQ(generated(reopened), items);
    // The instances go while the table and its apertures, both locals, still exist.
    reopened.DeleteAllBlocks(0);
}

// The arena board's image design optimised on the Optimize page: the run applies its first result
// at once (a manual layout), and OK places the instances at exactly those manual locations.
TEST_F(AdvancedPanelBoardTest, TheOptimizeRunsFirstResultIsWhereOkPlacesTheCopies)
{
    const fs::path folder = SharedGerbers() / "kicad8-g4-arena-top";
    if (!fs::exists(folder / "arena_top_12-12-F_Cu.gtl") || !fs::exists(folder / "arena_top_12-12-Edge_Cuts.gm1"))
        GTEST_SKIP() << "shared test data absent: " << folder;
    const std::string imagePath = m_folder.Path() + "/arena.prdx";
    {
        CApertureList imageApertures(true);
        CLayerTable image(&imageApertures);
        image.Reset(0);
        image.InitAllLayers(false);
        Load(image, 0, folder / "arena_top_12-12-F_Cu.gtl", LT_TOP);
        Load(image, 1, folder / "arena_top_12-12-Edge_Cuts.gm1", LT_BORDER);
        CDesignFileContext ctx(&image);
        std::ofstream(imagePath, std::ios::binary) << DesignFileText(ctx);
    }
    m_table->GetLayer(0)->Type = LT_TOP;
    std::vector<TPt<int>> optimised;
    int results = 0;
    dialogs.steps = [&](CPanelSetupDlg& d) {
        d.OnIdle();
        CPageList list;
        list.lines = {imagePath};
        list.selected = 0;
        d.OpenImageFile(list);
        CPanelImage* image = d.GetSelectedImage();
        ASSERT_NE(image, nullptr);
        // Marks the image for the optimiser before the page is opened and run.
        image->Optimize = true;
        // The cast gives null both when there is no such page and when it is of another class, so
        // one check covers both.
        auto* page = dynamic_cast<CPanelOptimizePage*>(d.FindPage(kPageKindOptimize));
        ASSERT_NE(page, nullptr);
        // Brings the page's tab to the front before the run, as the user would have to.
        for (int tab = 0; tab < d.GetPageCount(); ++tab)
            if (d.GetPage(tab) == page)
                d.SelectTab(tab);
        results = page->Optimize();
        ASSERT_GT(results, 0);
        EXPECT_EQ(image->Layout.Type, LAYOUT_MANUAL);
        // Row 0 is the result that the run applied by itself. The check that results is above 0
        // comes first, because the index needs at least one row.
        EXPECT_EQ(image->Layout.ManualCount, page->ResultRows()[0].result->GetImageCount());
        for (const tagImageLoc& loc : image->Layout.Locations)
            optimised.push_back(TPt<int>(loc.x, loc.y));
    };
    ASSERT_TRUE(RunCommandOperation(kCmdAdvancedPanelization, 0));
    // Repeated outside the script, where a failure ends the test; inside, it would only have ended
    // the script.
    ASSERT_GT(results, 0);
    ASSERT_GT(optimised.size(), 1u);
    std::vector<TPt<int>> placed;
    // Counts only instances whose slot still points back to them and is not deleted, so copies
    // removed during the set-up do not take part.
    for (CBlock* b : m_table->GetBlocks())
        if (b && b->GetKind() == BLOCK_PANEL)
            for (const CDbInstance* i : b->GetInstances())
                if (const CItemSlot* s = i->GetStoreSlot(); s && s->item == i && !s->IsDeleted())
                    placed.push_back(i->GetLocation());
    // Both lists are sorted the same way, because the order of placing is not part of the check;
    // the coordinates must match exactly, with no tolerance.
    auto byPlace = [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(placed.begin(), placed.end(), byPlace);
    std::sort(optimised.begin(), optimised.end(), byPlace);
    EXPECT_EQ(placed, optimised);
    m_table->DeleteAllBlocks(0);
}

}  // namespace
