// Panel image designs: a moved file is found in the remembered or the named folder, a cancelled
// search tells the user, and a found file loads apart from the current design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DesignTableFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "io/native/DesignFile.h"
#include "io/native/ImageDesigns.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "geom/Polygon.h"
#include "model/GerberItems.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

namespace {

// Follows panel image designs through saving, moving, losing and changing their files. The tests
// write small designs below a temporary folder, and the panel tests place them as blocks on a
// panel, turn that panel into text, alter the image files, and read the text back. What comes back
// is judged by the blocks, their instances and maps, the message boxes and the log. The headless
// UI port, the log, the remembered image folder and the registered image loader are shared state,
// so dialog replies have to be queued before the read or search that uses them.
class ImageDesignsTest : public DesignTableFixture {
protected:
    ImageDesignsTest() : DesignTableFixture("image-designs") { HeadlessUiPort().Clear(); }
    std::string Design(const std::string& folder, const char* name)
    {
        CLayerTable& source = NewTable();
        source.GetLayer(0)->Type = LT_TOP;
        source.GetLayer(0)->LyrName = "ImageTop";
        std::filesystem::create_directories(m_folder.Path() + "/" + folder);
        const std::string path = m_folder.Path() + "/" + folder + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << DesignFileText(NewContext(source));
        return path;
    }
    static int Boxes(const std::string& text)
    {
        int n = 0;
        // Counts exact matches of the whole text, so a box with a longer or shorter wording does
        // not add to the result.
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text == text ? 1 : 0;
        return n;
    }
    CNativeImageDesigns m_designs;
};

// A square polygon without aperture on the layer: the layer's extents are the square.
void AddSquare(CLayer* layer, int x1, int y1, int x2, int y2)
{
    CPolygon poly;
    // The four corners run around the square and the first is not repeated.
    for (const TPt<int>& p : {TPt<int>(x1, y1), TPt<int>(x2, y1), TPt<int>(x2, y2), TPt<int>(x1, y2)})
        poly.AddCrn(p);
    poly.SetFlagBits(0x4, true);
    CDbPoly item(poly);
    // A failed assertion in this free function leaves only the function; the calling test goes on.
    ASSERT_TRUE(layer->AddItem(&item, 0, false, false));
}

// Panels of saved image designs: saved, moved, cancelled, changed, read back.
class PanelImageFileTest : public ImageDesignsTest {
protected:
    void SetUp() override
    {
        ImageDesignsTest::SetUp();
        // Reading a panel loads its images through this registered object, so it has to be set
        // before a test places or reads a block.
        SetImageDesigns(&m_designs);
        // As after the program opened a design: extents with the apertures' sizes.
        SetTrueSizeExtents(true);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture and must be cleared before the
        // fixture is destroyed.
        SetImageDesigns(nullptr);
        ImageDesignsTest::TearDown();
    }
    // An image design with a 1 x 2 inch board on its top layer and an NC layer, saved.
    // With a bottom layer too, or written as a CAD import writes its designs, when asked.
    std::string Image(const std::string& folder, const char* name, int width = 2540000, bool bottom = false,
                      bool imported = false)
    {
        CLayerTable& source = NewTable();
        source.GetLayer(0)->Type = LT_TOP;
        source.GetLayer(0)->LyrName = "ImageTop";
        source.GetLayer(1)->Type = LT_NC;
        source.GetLayer(1)->LyrName = "ImageDrill";
        // Width and height are in units of 2540000 to the inch, so the default board is 2540000 by
        // 5080000. The tests for changed images pass another width.
        AddSquare(source.GetLayer(0), 0, 0, width, 5080000);
        if (bottom) {
            source.GetLayer(2)->Type = LT_BOTTOM;
            source.GetLayer(2)->LyrName = "ImageBottom";
            AddSquare(source.GetLayer(2), 0, 0, width, 5080000);
        }
        std::filesystem::create_directories(m_folder.Path() + "/" + folder);
        const std::string path = m_folder.Path() + "/" + folder + "/" + name;
        std::string text = DesignFileText(NewContext(source));
        // Changes only the program line of the text. The layer structure test relies on this to
        // have the same design taken for a CAD import.
        if (imported)
            text = Replace(text, "$Program\tPradelix ", "$Program\tPradelix Importer ");
        // Opening the stream truncates an existing file, so a second call with the same folder and
        // name replaces the image that a saved panel already refers to.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A block of the image placed at the points, its top layer on panel layer 1 and its NC layer
    // on panel layer 2 with a tool map.
    CPanelBlock* Place(CLayerTable& panel, const std::string& path, std::initializer_list<TPt<int>> at)
    {
        auto* block = new CPanelBlock(&panel);
        // The block is allocated here and registered with the panel at once; nothing in these
        // tests deletes it.
        panel.RegisterBlock(block);
        // The design has to be loaded first, because its creation stamp and its layers are copied
        // into the image data below.
        EXPECT_TRUE(block->LoadDesign(path));
        CPanelImage& image = block->GetImage();
        image.FileName = path;
        image.Created = block->DesignCreated();
        image.Anchor = ANCHOR_LOWER_LEFT;
        CLayerTable* design = block->GetImageDesign();
        // Only image layers 0 and 1 go into the map, each tied to the panel layer with the same
        // index. A layer that a test adds to the image file later is therefore unknown to the
        // saved panel.
        for (int n = 0; n < 2; ++n) {
            CImageLyr l;
            l.number = n;
            l.type = design->GetLayer(n)->Type;
            l.name = design->GetLayer(n)->LyrName;
            // These extents are saved with the panel; the test with a changed image finds them
            // replaced by those of the new file.
            l.extents = design->GetLayer(n)->GetExtents(false);
            image.LayerMap.Add(l);
            image.LayerMap.MapLayer(&panel, n, n);
        }
        // Tool 1 is paired with 3 and tool 2 with 4. The map belongs to image layer 1, the NC
        // layer, and survives a read only while that layer is mapped.
        CNCToolMap map({{1, 3}, {2, 4}});
        map.SetImageLayer(1);
        block->SetNCToolMap(map);
        // The image extents are refreshed after both layers are in the map and before the anchor
        // offset is set.
        image.UpdateExtents();
        block->SetAnchorOffset(image.Anchor);
        for (const TPt<int>& p : at) {
            // The point is given twice, as the translation and as the location of the instance;
            // the round trip test checks the location.
            CDbInstance instance(block, CTransform::Translation(p.x, p.y), p);
            EXPECT_NE(panel.AddInstanceItem(block, instance), nullptr);
        }
        // The layout is taken from the instances, so it can only be set once they have all been
        // placed.
        image.Layout.SetFromInstances(*block);
        return block;
    }
    CLayerTable& Panel()
    {
        // The types of layers 0 and 1 match those of the image layers with the same index, which
        // is what the mapping in the placing helper expects.
        CLayerTable& panel = NewTable();
        panel.GetLayer(0)->Type = LT_TOP;
        panel.GetLayer(1)->Type = LT_NC;
        return panel;
    }
    std::vector<CPanelBlock*> Blocks(CLayerTable& table)
    {
        std::vector<CPanelBlock*> out;
        for (CBlock* b : table.GetBlocks())
            if (b->GetKind() == BLOCK_PANEL)
                out.push_back(static_cast<CPanelBlock*>(b));
        return out;
    }
    CLayerTable& Reread(const std::string& text)
    {
        CLayerTable& again = NewTable();
        // A negative result means the read failed. The table is returned in either case, so
        // callers check the blocks themselves.
        EXPECT_GE(ReadDesignText(NewContext(again), text), 0);
        return again;
    }
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        // The search resumes behind the inserted text, which matters when the replacement contains
        // the searched text, as it does for the program line of an import: starting again at the
        // same place would never end. The searched text must not be empty.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    }
    // The panel blocks of a design's text.
    static std::string PanelSection(const std::string& text)
    {
        const size_t from = text.find("\t$PanelBlock");
        // Cuts from the first panel block up to the next end mark at the start of a line. Ends of
        // nested blocks are indented and do not stop it. Without such a mark the rest of the text
        // is returned, as substr limits the length, and without a panel block the result is empty.
        return from == std::string::npos ? std::string() : text.substr(from, text.find("\n$End", from) - from);
    }
    // The extents of a saved image design's top layer as a read gives them.
    static TRct<int> ReadExtents(const std::string& path)
    {
        // Expected extents come from a load of the file and not from the numbers it was drawn
        // with, because true size extents can reach past the corners of the square. A file that
        // does not load gives the empty rectangle.
        std::unique_ptr<CImageDesign> design = CNativeImageDesigns().Load(path);
        return design ? design->Table().GetLayer(0)->GetExtents(false) : TRct<int>::Empty();
    }
    // Block instances are counted on the work layer, apart from the items on the panel's own
    // layers.
    int Instances(CLayerTable& table) { return static_cast<int>(table.GetWorkLayer()->CountItems(false, ITEM_LIST_END)); }
};

TEST_F(PanelImageFileTest, ASavedPanelReadsBackWithItsImageDesignsInstancesAndToolMaps)
{
    const std::string board = Image("here", "board.prdx");
    const std::string other = Image("here", "other.prdx");
    CLayerTable& panel = Panel();
    // Two copies of one image and one of the other make two blocks but three instances.
    Place(panel, board, {{0, 0}, {0, 10000000}});
    Place(panel, other, {{5000000, 0}});
    const std::string text = DesignFileText(NewContext(panel));

    CLayerTable& again = Reread(text);
    // Both files are still where the panel says, so no box may appear.
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    const std::vector<CPanelBlock*> blocks = Blocks(again);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->GetImage().FileName, board);
    EXPECT_EQ(blocks[1]->GetImage().FileName, other);
    ASSERT_NE(blocks[0]->GetImageDesign(), nullptr);
    EXPECT_EQ(blocks[0]->GetImageDesign()->GetLayer(0)->LyrName, "ImageTop");
    EXPECT_EQ(blocks[0]->GetInstances().size(), 2u);
    EXPECT_EQ(blocks[0]->GetInstances()[1]->GetLocation(), TPt<int>(0, 10000000));
    // Anchored at the lower left of its outline.
    EXPECT_EQ(blocks[0]->GetOutlineOffset(), TPt<int>(-ReadExtents(board).x1, -ReadExtents(board).y1));
    EXPECT_EQ(blocks[0]->GetImage().Extents, ReadExtents(board));
    EXPECT_EQ(blocks[0]->FindImageLayer(1), blocks[0]->GetImageDesign()->GetLayer(1));
    EXPECT_TRUE(blocks[0]->HasMappedLayerOfType(LT_TOP));
    EXPECT_FALSE(blocks[0]->HasMappedLayerOfType(LT_BORDER));
    ASSERT_NE(blocks[1]->GetNCToolMap(1), nullptr);
    EXPECT_EQ(blocks[1]->GetNCToolMap(1)->SecondOf(2), 4);
    // The tool map points to a layer by its ID, so it has to match the layer in the table just
    // read, not the one in the panel that was saved.
    EXPECT_EQ(blocks[1]->GetNCToolMap(1)->PanelLayerId(), static_cast<int32_t>(again.GetLayer(1)->ID));
    EXPECT_EQ(Instances(again), 3);
    // What is read writes the same again.
    ASSERT_FALSE(PanelSection(text).empty());
    EXPECT_EQ(PanelSection(DesignFileText(NewContext(again))), PanelSection(text));

    // A tool map for a layer the image does not map is dropped.
    const std::string unmapped =
        Replace(text, "\t\t\t\t\t2, 2, \"NC\"\n", "");
    // Shows that the mapping line was really found and removed; otherwise the third read would
    // only repeat the second.
    ASSERT_NE(unmapped, text);
    CLayerTable& third = Reread(unmapped);
    ASSERT_EQ(Blocks(third).size(), 2u);
    EXPECT_EQ(Blocks(third)[1]->GetNCToolMap(1), nullptr);
}

TEST_F(PanelImageFileTest, MovedImagesAreFoundInTheFolderChosenOnceForEveryBlock)
{
    const std::string board = Image("here", "board.prdx");
    const std::string other = Image("here", "other.prdx");
    CLayerTable& panel = Panel();
    Place(panel, board, {{0, 0}});
    Place(panel, other, {{5000000, 0}});
    const std::string text = DesignFileText(NewContext(panel));
    // The folder is renamed after the panel's text was made, so both stored paths now lead
    // nowhere.
    std::filesystem::rename(m_folder.Path() + "/here", m_folder.Path() + "/moved");

    FileDialogReply chosen;
    chosen.ok = true;
    chosen.acceptedFolder = m_folder.Path() + "/moved";
    // A single reply is queued for two missing images. The second block has to be found in the
    // folder chosen for the first, without another box.
    HeadlessUiPort().PushFileDialogReply(chosen);
    CLayerTable& again = Reread(text);
    EXPECT_EQ(Boxes("Can't locate image file: board.prdx\n\nPlease identify containing folder."), 1);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    const std::vector<CPanelBlock*> blocks = Blocks(again);
    ASSERT_EQ(blocks.size(), 2u);
    // The block keeps the path where the file was found, not the one stored in the text.
    EXPECT_EQ(blocks[0]->GetImage().FileName, m_folder.Path() + "/moved/board.prdx");
    EXPECT_EQ(blocks[1]->GetImage().FileName, m_folder.Path() + "/moved/other.prdx");
    EXPECT_NE(blocks[1]->GetImageDesign(), nullptr);
    EXPECT_EQ(Instances(again), 2);
}

TEST_F(PanelImageFileTest, ALostImageIsDeletedWithItsInstancesAndTheUserIsTold)
{
    const std::string board = Image("here", "board.prdx");
    CLayerTable& panel = Panel();
    Place(panel, board, {{0, 0}, {0, 10000000}});
    // The panel's own data, written after the blocks.
    AddSquare(panel.GetLayer(0), 0, 0, 1000, 1000);
    const std::string text = DesignFileText(NewContext(panel));
    std::filesystem::remove(board);
    // Gives the wrong folder something to hold: it exists and contains a design, but none with the
    // wanted name.
    Image("elsewhere", "unrelated.prdx");

    struct Case {
        const char* name;
        FileDialogReply reply;
        std::vector<std::string> boxes;
    };
    FileDialogReply wrong;
    wrong.ok = true;
    wrong.acceptedFolder = m_folder.Path() + "/elsewhere";
    // A cancelled search ends in two deletion messages, one with the bare name and one with the
    // full path. A chosen folder without the file gives only the message with the bare name.
    const Case cases[] = {
        {"cancelled", FileDialogReply{},
         {"Can't locate image file: board.prdx\n\nPlease identify containing folder.",
          "Can't open board.prdx!\nImage will be deleted.", "Can't locate " + board + "!\nImage will be deleted."}},
        {"a folder without it", wrong,
         {"Can't locate image file: board.prdx\n\nPlease identify containing folder.",
          "Can't locate board.prdx!\nImage will be deleted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes left from the previous case would spoil the comparison below, which checks the
        // whole list and its order.
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushFileDialogReply(c.reply);
        CLayerTable& again = Reread(text);
        std::vector<std::string> boxes;
        for (const auto& m : HeadlessUiPort().Messages())
            boxes.push_back(m.request.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_TRUE(Blocks(again).empty());
        EXPECT_EQ(Instances(again), 0);
        // The rest of the file reads as it stands.
        EXPECT_EQ(again.GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
    }

    // A file there that is no design.
    std::ofstream(board, std::ios::binary) << "no design here\n";
    HeadlessUiPort().Clear();
    CLayerTable& again = Reread(text);
    EXPECT_EQ(Boxes("Can't open " + board + "!\nImage will be deleted."), 1);
    EXPECT_TRUE(Blocks(again).empty());
}

TEST_F(PanelImageFileTest, AnImageWhoseExtentsChangedWarnsAndTakesTheNewExtents)
{
    const std::string board = Image("here", "board.prdx");
    CLayerTable& panel = Panel();
    Place(panel, board, {{0, 0}});
    const std::string text = DesignFileText(NewContext(panel));
    // Replaces the image after the panel was saved: the width grows from 2540000 to 3810000, which
    // is 1.5 inches, while the height stays.
    Image("here", "board.prdx", 3810000);

    CLayerTable& again = Reread(text);
    EXPECT_EQ(Boxes("\"" + board + "\": This design's extents have changed, check image layout."), 1);
    ASSERT_EQ(Blocks(again).size(), 1u);
    const CPanelBlock& block = *Blocks(again)[0];
    const TRct<int> wider = ReadExtents(board);
    EXPECT_GT(wider.x2, 3810000);
    EXPECT_EQ(block.GetImage().Extents, wider);
    // The new extents must reach both the image as a whole and the entry of its first layer.
    EXPECT_EQ(block.GetImage().LayerMap.All()[0]->extents, wider);
    // Anchored at its lower left: the outline moves to the origin.
    TRct<int> r;
    ASSERT_TRUE(block.GetExtents(r));
    // With the lower left corner at the origin, the far corner equals the width and height of the
    // new extents.
    EXPECT_EQ(r, TRct<int>(0, 0, wider.x2 - wider.x1, wider.y2 - wider.y1));

    // Reloaded after another change: no question; the new design is there (the layer map keeps
    // its extents until it is refreshed).
    Image("here", "board.prdx", 1270000);
    HeadlessUiPort().Clear();
    ASSERT_TRUE(Blocks(again)[0]->ReloadDesign());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(Blocks(again)[0]->GetImageDesign()->GetLayer(0)->GetExtents(false), ReadExtents(board));
    EXPECT_LT(ReadExtents(board).x2, 2540000);
    // Gone: false, with the error line, and no design.
    std::filesystem::remove(board);
    // A failed reload does not fall back on the design loaded before; the block is left without
    // one.
    EXPECT_FALSE(Blocks(again)[0]->ReloadDesign());
    EXPECT_FALSE(Blocks(again)[0]->HasDesign());
}

TEST_F(ImageDesignsTest, AFileWhereStoredLoadsApart)
{
    const std::string path = Design("here", "board.prdx");
    // A file that exists at the given path is returned as it is, without a search or a question.
    EXPECT_EQ(m_designs.Locate(path).path, path);
    auto design = m_designs.Load(path);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->Table().GetLayer(0)->LyrName, "ImageTop");
    EXPECT_FALSE(design->FromImport());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(ImageDesignsTest, AMovedFileIsFoundInTheNamedFolderWhichServesTheNextBlocks)
{
    const std::string moved = Design("moved", "board.prdx");
    const std::string other = Design("moved", "other.prdx");
    FileDialogReply chosen;
    chosen.ok = true;
    chosen.acceptedFolder = m_folder.Path() + "/moved";
    HeadlessUiPort().PushFileDialogReply(chosen);
    // The stored path uses backslashes and the next one uses slashes. The bare name is taken from
    // both, as the box text and the folder search show.
    EXPECT_EQ(m_designs.Locate("C:\\gone\\board.prdx").path, moved);
    EXPECT_EQ(Boxes("Can't locate image file: board.prdx\n\nPlease identify containing folder."), 1);
    // The folder chosen once: no further question.
    HeadlessUiPort().Clear();
    EXPECT_EQ(m_designs.Locate("/gone/other.prdx").path, other);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(ImageDesignsTest, ACancelledOrWrongFolderFindsNothing)
{
    // Starts a new log so that the line looked for below comes from this search.
    RestartLog();
    HeadlessUiPort().PushFileDialogReply(FileDialogReply{});
    const tagImageLocation none = m_designs.Locate("/gone/board.prdx");
    // A cancelled search and a wrong folder both give an empty path; the two flags tell them
    // apart.
    EXPECT_EQ(none.path, "");
    EXPECT_TRUE(none.cancelled);
    const std::string cancelled = "Can't open board.prdx!\nImage will be deleted.";
    EXPECT_EQ(Boxes(cancelled), 1);
    // The log keeps the line without its first line break.
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || (e.text == "Can't open board.prdx!Image will be deleted." && e.type == LOG_ERROR);
    EXPECT_TRUE(logged);

    Design("empty", "unrelated.prdx");
    FileDialogReply wrong;
    wrong.ok = true;
    wrong.acceptedFolder = m_folder.Path() + "/empty";
    HeadlessUiPort().PushFileDialogReply(wrong);
    const tagImageLocation missed = m_designs.Locate("/gone/board.prdx");
    EXPECT_EQ(missed.path, "");
    EXPECT_TRUE(missed.folderChosen);
    EXPECT_EQ(missed.bareName, "board.prdx");
    // The chosen folder is remembered even though the wanted file was not in it.
    EXPECT_EQ(RememberedImageFolder(), m_folder.Path() + "/empty");
}

TEST_F(ImageDesignsTest, AFileThatIsNoDesignDoesNotLoad)
{
    const std::string path = m_folder.Path() + "/junk.prdx";
    std::ofstream(path, std::ios::binary) << "no design here\n";
    // Content that is no design and a file that does not exist both give a null result.
    EXPECT_EQ(m_designs.Load(path), nullptr);
    EXPECT_EQ(m_designs.Load(m_folder.Path() + "/absent.prdx"), nullptr);
}

}  // namespace

namespace {

TEST_F(PanelImageFileTest, APanelThatIsItsOwnImageEndsAtTheNestingBound)
{
    const std::string board = Image("here", "board.prdx");
    CLayerTable& panel = Panel();
    Place(panel, board, {{0, 0}});
    const std::string self = m_folder.Path() + "/here/self.prdx";
    // Swaps the image path in the panel's text for the path of the file being written, so the
    // saved panel names itself as its image and each load leads to another.
    std::ofstream(self, std::ios::binary) << Replace(DesignFileText(NewContext(panel)), board, self);

    RestartLog();
    CLayerTable& again = NewTable();
    // Reaching the bound does not fail the read of the outermost design; it leaves one line in the
    // log.
    ASSERT_EQ(ReadDesignFile(NewContext(again), self), 1);
    int deep = 0;
    for (const auto& e : LogEntries())
        deep += e.text.find("is nested too deep in its own images.") != std::string::npos ? 1 : 0;
    EXPECT_EQ(deep, 1);
    // The design and the images of its images, as deep as the bound lets them go.
    int levels = 0;
    // Follows the first block of each table to its image design and counts the tables, ending
    // where there is no block or no design. The outermost design counts as well, hence the bound
    // plus one.
    for (CLayerTable* t = &again; t; ++levels) {
        const std::vector<CPanelBlock*> blocks = Blocks(*t);
        t = blocks.empty() ? nullptr : blocks[0]->GetImageDesign();
    }
    EXPECT_EQ(levels, CNativeImageDesigns::kMaxImageNesting + 1);
}

TEST_F(PanelImageFileTest, AnImageNamedByItsBareNameIsFoundBesideTheDesign)
{
    const std::string board = Image("here", "board.prdx");
    CLayerTable& panel = Panel();
    Place(panel, board, {{0, 0}});
    const std::string path = m_folder.Path() + "/here/panel.prdx";
    // The quotes are part of the searched text, so the whole stored path is replaced by the bare
    // name.
    std::ofstream(path, std::ios::binary) << Replace(DesignFileText(NewContext(panel)), "\"" + board + "\"",
                                                     "\"board.prdx\"");
    CLayerTable& again = NewTable();
    // Read from a file and not from text, so that there is a folder to look in for the bare name.
    ASSERT_EQ(ReadDesignFile(NewContext(again), path), 1);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_EQ(Blocks(again).size(), 1u);
    EXPECT_EQ(Blocks(again)[0]->GetImage().FileName, board);
}

}  // namespace

namespace {

TEST_F(PanelImageFileTest, AChangedLayerStructureIsLoggedAndShownUnlessTheImageCameFromACadImport)
{
    const std::string board = Image("here", "board.prdx");
    CLayerTable& panel = Panel();
    Place(panel, board, {{0, 0}});
    const std::string path = m_folder.Path() + "/panel.prdx";
    std::ofstream(path, std::ios::binary) << DesignFileText(NewContext(panel));
    const std::string changed = "The layer structure in image file \"" + board + "\" has changed.";

    struct Case {
        const char* name;
        bool imported;
        bool macro;
        int logged, boxes;
    } const cases[] = {
        {"a saved design", false, false, 1, 1},
        {"while a macro runs", false, true, 1, 0},
        {"a CAD import", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adds a bottom layer as the third layer and keeps the width, so it is the layer structure
        // that differs from what the panel stored.
        Image("here", "board.prdx", 2540000, true, c.imported);
        HeadlessUiPort().Clear();
        ResetLogList();
        // The flag is shared by the whole program, so it is set for the read and cleared after it,
        // before the next case starts.
        GetDesignEnv().MacroRunning = c.macro ? 1 : 0;
        CLayerTable& again = NewTable();
        ASSERT_EQ(ReadDesignFile(NewContext(again), path), 1);
        GetDesignEnv().MacroRunning = 0;
        int logged = 0;
        for (const auto& e : LogEntries())
            logged += e.text == changed && e.type == LOG_WARNING ? 1 : 0;
        EXPECT_EQ(logged, c.logged);
        // The box carries the logged text with one more sentence, so the two counts can differ:
        // while a macro runs the line is logged but no box is shown.
        EXPECT_EQ(Boxes(changed + " Verify layer mapping is correct."), c.boxes);
        ASSERT_EQ(Blocks(again).size(), 1u);
        // The map knows the new layer: unmapped (the mapping dialog answered Cancel), but mapped
        // by its type while a macro runs.
        const CImageLyrMap& map = Blocks(again)[0]->GetImage().LayerMap;
        // Layer number 2 is the added bottom layer. It is entered in the map in all three cases,
        // also for the import that reports nothing.
        ASSERT_NE(map.FindByNumber(2), nullptr);
        EXPECT_EQ(map.FindByNumber(2)->panelLayerId != CImageLyr::kUnmapped, c.macro);
    }
    // Unchanged: nothing to say.
    Image("here", "board.prdx");
    HeadlessUiPort().Clear();
    CLayerTable& same = NewTable();
    ASSERT_EQ(ReadDesignFile(NewContext(same), path), 1);
    EXPECT_EQ(Boxes(changed + " Verify layer mapping is correct."), 0);
}

}  // namespace
