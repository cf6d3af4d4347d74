// Design blocks: another design file read into a table and list of a context's own, beside the
// current design, whose state stays as it was; files that are no block fail with their log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DesignTableFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "panel/PanelData.h"
#include "platform/UiPort.h"
#include "support/StatusBarFakes.h"

namespace {

// Compares whole entries, not parts. The wanted text may end in a line break that the stored entry
// lacks, so "header.\n" also finds "header.". The kind of entry has to agree too.
bool BlockLogHas(const std::string& text, int type)
{
    for (const auto& e : LogEntries())
        if ((e.text == text || e.text + "\n" == text) && static_cast<int>(e.type) == type)
            return true;
    return false;
}

// Counts message boxes with exactly this text since the port was last cleared, so a caller that
// expects one box also notices a second.
int BlockBoxes(const std::string& text)
{
    int n = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        n += m.request.text == text ? 1 : 0;
    return n;
}

// A recorder that does nothing but keep notes: whether recording is on, and how many records
// arrived. A load that switches recording off must put it back through the value returned here.
class CCountingUndo final : public CNullUndoRecorder {
public:
    bool SetUndoRecording(bool on) override
    {
        const bool was = recording;
        recording = on;
        return was;
    }
    // Counts without looking at the recording flag, so a count of 0 means that no record was sent
    // at all, even while recording was off. The record itself is dropped at the end of the call.
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override { ++recorded; }
    bool recording = true;
    int recorded = 0;
};

class DesignBlockTest : public DesignTableFixture {
protected:
    DesignBlockTest() : DesignTableFixture("design-block") {}
    // Writes in binary so the text reaches the disk unchanged. The stream is a temporary and
    // closes at the end of its statement, so the file is complete before its path is handed out. A
    // name used twice is overwritten.
    std::string File(const char* name, const std::string& text)
    {
        const std::string path = m_folder.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Counts slots that hold a live item, since a slot can be there without one. A null layer
    // counts as 0. The casts are needed because the slot functions are called on a const layer.
    static int64_t Items(const CLayer* layer)
    {
        int64_t n = 0;
        for (int64_t i = 0; layer && i < const_cast<CLayer*>(layer)->GetSlotCount(); ++i)
            if (CItemSlot* s = const_cast<CLayer*>(layer)->GetSlot(i); s && s->HasLiveItem())
                ++n;
        return n;
    }
};

TEST_F(DesignBlockTest, ABlockHoldsTheFilesLayersItemsAndApertures)
{
    CLayerTable& source = NewTable();
    CApertureList& list = *source.GetApertureList();
    // The two apertures differ in shape and size, so a mix-up of their codes in the block would
    // show in the shape check below.
    list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    list.SetAperture(25, list.CreateAperture(ApShapeSquare, 2000, 2000, 0, -1));
    source.GetLayer(0)->Type = LT_TOP;
    source.GetLayer(0)->LyrName = "Top";
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(source.GetLayer(0)->AddFlash({i * 1000, 0}, 25, 0, 0, 0, false));
    // Layer 3 leaves a gap behind layer 0, which shows that items go to the layer named in the
    // file and not to the next free one.
    source.GetLayer(3)->Type = LT_BOTTOM;
    ASSERT_TRUE(source.GetLayer(3)->AddDraw({0, 0}, {100, 100}, 10, 0, 0, 0, false));
    const std::string path = File("block.prdx", DesignFileText(NewContext(source)));

    // The current design: modified, with an undo history that must stay.
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    // Both marks are set to something other than 0 before the load, so a load that cleared them
    // would be noticed.
    GetEnvironment().Design().Modified = 1;
    GetEnvironment().Design().DesignLoaded = 1;
    CCountingUndo undo;
    SetUndoRecorder(&undo);
    const std::string envBefore = GetEnvironment().Design().DesignName;

    CDesignFileContext block(&current);
    ASSERT_TRUE(LoadDesignBlock(block, path, true));
    CLayerTable& t = block.Table();
    // The block gets a table and an aperture list of its own. Sharing either would put the block's
    // items or D-codes straight into the design that is open.
    EXPECT_NE(&t, &current);
    EXPECT_NE(t.GetApertureList(), current.GetApertureList());
    EXPECT_EQ(t.GetLayer(0)->Type, LT_TOP);
    EXPECT_EQ(t.GetLayer(0)->LyrName, "Top");
    EXPECT_EQ(Items(t.GetLayer(0)), 5);
    EXPECT_EQ(t.GetLayer(3)->Type, LT_BOTTOM);
    EXPECT_EQ(Items(t.GetLayer(3)), 1);
    ASSERT_TRUE(t.GetApertureList()->IsDefined(25));
    EXPECT_EQ(t.GetApertureList()->GetAt(25)->GetShapeType(), ApShapeSquare);
    EXPECT_TRUE(t.GetApertureList()->IsDefined(10));
    EXPECT_TRUE(BlockLogHas("Loading \"ApertureData\" section.\n", LOG_INFORMATION));
    EXPECT_TRUE(BlockLogHas("Load Design Block: " + path + " - Successful.", LOG_INFORMATION));

    // From here on the checks concern the open design: its marks, name and items, and the undo
    // recorder, must be as they were before the load.
    EXPECT_EQ(GetEnvironment().Design().Modified, 1);
    EXPECT_EQ(GetEnvironment().Design().DesignLoaded, 1);
    EXPECT_EQ(GetEnvironment().Design().DesignName, envBefore);
    EXPECT_TRUE(undo.recording);
    EXPECT_EQ(undo.recorded, 0);
    EXPECT_EQ(Items(current.GetLayer(0)), 0);
    EXPECT_FALSE(block.busy);
    // Sections can be read through another reader for a while. After the load the context must be
    // back at its main one.
    EXPECT_EQ(&block.GetReader(), &block.MainReader());
    // The recorder is a local object, so it has to be taken out before the function returns and it
    // goes away.
    SetUndoRecorder(nullptr);
}

TEST_F(DesignBlockTest, FilesThatAreNoBlockFailWithTheirLogLines)
{
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        const char* log;
        int type;
        const char* box;
    };
    // Kept as a named string because the cases below store its c_str(), which must stay valid
    // until the loop is done.
    const std::string convert =
        "Design file created with an earlier version of Pradelix.\nConvert to 16.9 format and try again.";
    // An empty text stands for a file that does not exist. The brace form and version 15.2 both
    // end in the same warning and box, while the last two files fail with an error as their header
    // cannot be read.
    const std::vector<Case> cases = {
        {"a missing file", "", "Can't open ", LOG_ERROR, nullptr},
        {"the brace form", "{Program Gerbtool\n  {Version 2.0}\n}\n{Layer 1 {File top.gbr}}\n",
         "Design file created with an earlier version.", LOG_WARNING, convert.c_str()},
        {"a version before 16", "$Header\n$Program\tPradelix\n\tVersion\t15.2\n$End\n$EndHeader\n$LayerData\n$End\n",
         "Design file created with an earlier version.", LOG_WARNING, convert.c_str()},
        {"a header that never ends", "$Header\n$Program\tPradelix\n", "Can't read design file header.\n", LOG_ERROR,
         nullptr},
        {"a Gerber file", "G04 x*\n%FSLAX24Y24*%\nX0Y0D02*\nM02*\n", "Can't read design file header.\n", LOG_ERROR,
         nullptr},
    };
    // Undo recording and the loaded state come back on every way out.
    CCountingUndo undo;
    SetUndoRecorder(&undo);
    GetEnvironment().Design().DesignLoaded = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and boxes are emptied for each case. The same messages occur in more than one case,
        // so one left from before could satisfy the check.
        RestartLog();
        HeadlessUiPort().Clear();
        const std::string path = c.text.empty() ? m_folder.Path() + "/absent.prdx" : File("bad.prdx", c.text);
        CDesignFileContext block(&current);
        EXPECT_FALSE(LoadDesignBlock(block, path, true));
        EXPECT_TRUE(undo.recording);
        EXPECT_EQ(GetEnvironment().Design().DesignLoaded, 1);
        // The message for the missing file ends with its path, which is not known when the table
        // of cases is built, so it is added here: "Can't open " + path + a line break.
        const std::string expected = std::string(c.log) + (c.text.empty() ? path + "\n" : "");
        EXPECT_TRUE(BlockLogHas(expected, c.type)) << expected;
        if (c.box) {
            EXPECT_EQ(BlockBoxes(c.box), 1);
        }
        EXPECT_FALSE(block.busy);
        EXPECT_EQ(Items(current.GetLayer(0)), 0);
    }
    SetUndoRecorder(nullptr);
}

TEST_F(DesignBlockTest, CustomsOfOneNameAreKeptWithAWarning)
{
    const std::string customs = "$CustomApertureData\n";
    CLayerTable& a = NewTable();
    CApertureList& la = *a.GetApertureList();
    // The two customs have different shapes, a disc and a bar, so they are two separate
    // definitions and not one definition stored twice. The parts are handed to Append() and not
    // deleted here.
    CGraphic disc;
    auto* c = new tagADCIRCLE;
    c->diameter = 100000;
    disc.Append(c);
    la.AddCustomAp("PAD", disc);
    CGraphic bar;
    auto* l = new tagADLINE;
    l->width = 20000;
    l->x1 = -50000;
    l->x2 = 50000;
    bar.Append(l);
    la.AddCustomAp("OTHER", bar);
    std::string text = DesignFileText(NewContext(a));
    // The second definition takes the first one's name.
    const std::size_t other = text.find("OTHER");
    // replace() would throw on a name that was not found.
    ASSERT_NE(other, std::string::npos);
    // Both customs are saved under different names, and the clash is made in the finished text.
    // The 5 is the length of "OTHER".
    text.replace(other, 5, "PAD");
    const std::string path = File("customs.prdx", text);
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    CDesignFileContext block(&current);
    HeadlessUiPort().Clear();
    ASSERT_TRUE(LoadDesignBlock(block, path, false));
    EXPECT_EQ(BlockBoxes("Warning: Custom aperture with the same name not accessible: \"PAD\".\n"), 1);
    int pads = 0;
    // The list of definitions can have empty places, so the pointer is tested first. The clash is
    // reported once, yet both definitions named PAD stay in the list.
    for (const CCustomAp* def : block.Apertures()->Definitions())
        pads += def && def->name == "PAD" ? 1 : 0;
    EXPECT_EQ(pads, 2);
}

TEST_F(DesignBlockTest, ALayerPastTheCountGrowsTheBlock)
{
    // The spare table supplies the count that a new table starts with, so the file can name a
    // layer that lies beyond it whatever that count is.
    CLayerTable& probe = NewTable();
    const int count = probe.GetCount();
    // The file counts layers from 1, so with 16 layers L19 is the layer at index 18 and the table
    // has to grow to 19. Sizes are hexadecimal: 3e8 is 1000.
    const std::string path =
        File("far.prdx",
             "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n$ApertureData\n10\n#\nD10 "
             "\tRound\t3e8\t3e8\tStandard\t0\tN\tTransparent\t\n$End\n$LayerData\nL" +
                 std::to_string(count + 3) + "\nI0\nN0\nF0\nA10\nD1\n0 0\n$End\n");
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    CDesignFileContext block(&current);
    ASSERT_TRUE(LoadDesignBlock(block, path, false));
    ASSERT_GE(block.Table().GetCount(), count + 3);
    EXPECT_EQ(Items(block.Table().GetLayer(count + 2)), 1);
}

namespace {

// These pieces are put together to small files whose sections stand in a chosen order. The layer
// piece uses D-code 10, which the aperture piece defines, and adds one item to the first layer.
const char* const kBlockHead = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n";
const char* const kBlockApertures =
    "$ApertureData\n10\n#\nD10 \tRound\t3e8\t3e8\tStandard\t0\tN\tTransparent\t\n$End\n";
const char* const kBlockLayer = "$LayerData\nL1\nI0\nN0\nF0\nA10\nD1\n0 0\n$End\n";

// The kept text may be missing altogether when a table has nothing to keep, so the pointer is
// tested before the name is looked up.
bool BlockKeeps(const CLayerTable& t, const char* name) { return t.keptText && t.keptText->sections.count(name) != 0; }

}  // namespace

TEST_F(DesignBlockTest, SectionsAreTakenInTheFilesOrder)
{
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    struct Case {
        const char* what;
        std::string text;
        const char* section;  // a kept section to look for
        bool kept;
        bool items;  // the layer data was read
        int footprints = -1;  // the footprints the block's library holds after it (-1: not asked)
    };
    const std::string foot = "$FootPrintLibrary\n\t$FootPrint\n\t\tId\t1\n\t$End\n$End\n";
    // A section has three possible fates here: it is read, kept as text for a later save, or
    // passed over. The footprint library shows how the place decides: ahead of $Blocks its one
    // footprint is read, behind $Blocks it is skipped, and in neither case is it kept as text.
    const std::vector<Case> cases = {
        {"no tool tables", std::string(kBlockHead) + kBlockApertures + kBlockLayer + "$Dimensions\n0\n$End\n",
         "$Dimensions", true, true},
        {"test-point tools before the apertures",
         std::string(kBlockHead) + "$TestPointToolData\n1\n$End\n" + kBlockApertures + kBlockLayer, nullptr, false,
         true},
        {"a footprint library right after the panels",
         std::string(kBlockHead) + kBlockApertures + foot + "$Blocks\n$End\n" + kBlockLayer, "$FootPrintLibrary", false,
         true, 1},
        {"a footprint library after the blocks",
         std::string(kBlockHead) + kBlockApertures + "$Blocks\n$End\n" + foot + kBlockLayer, "$FootPrintLibrary", false,
         true, 0},
        {"redlining after the layer data is passed over",
         std::string(kBlockHead) + kBlockApertures + kBlockLayer + "$Redlining\nx\n$End\n$NetList\n$End\n",
         "$Redlining", false, true},
        {"a net list after passed-over sections",
         std::string(kBlockHead) + kBlockApertures + kBlockLayer + "$Redlining\nx\n$End\n$NetList\n$End\n", "$NetList",
         true, true},
        {"a layer data section that ends at the next section",
         std::string(kBlockHead) + kBlockApertures + "$LayerData\nL1\nI0\nN0\nF0\nA10\nD1\n0 0\n$Dimensions\n0\n$End\n",
         "$Dimensions", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("order.prdx", c.text);
        CDesignFileContext block(&current);
        ASSERT_TRUE(LoadDesignBlock(block, path, false));
        EXPECT_TRUE(block.Apertures()->IsDefined(10));
        // The layer data has to be found whatever stands in front of it or follows it, also where
        // the next section begins without an $End before it.
        EXPECT_EQ(Items(block.Table().GetLayer(0)), c.items ? 1 : 0);
        // A case without a section name asks just for the apertures and the items.
        if (c.section) {
            EXPECT_EQ(BlockKeeps(block.Table(), c.section), c.kept);
        }
        if (c.footprints >= 0) {
            const CFootPrintLibrary* library = FindFootPrintLibrary(block.Table());
            // A block without a library counts as 0 footprints, the same as one with an empty
            // library.
            EXPECT_EQ(library ? static_cast<int>(library->footprints.size()) : 0, c.footprints);
        }
    }
}

TEST_F(DesignBlockTest, PropertiesGoToTheLastItemOrTheBlocksDesign)
{
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    // Two properties stand ahead of the first item and five behind it. The position decides the
    // owner, so the first two must end up on the design and the others on the item.
    const std::string path =
        File("props.prdx",
             std::string(kBlockHead) + kBlockApertures +
                 "$LayerData\nL1\nP S \"Before\" \"design\"\nP S \"^TOOLS\" \"x\"\nI0\nN0\nF0\nA10\nD1\n0 0\n"
                 "P I \"^TOOLINGHOLE\" 1\nP I \"^NoEmitParts\" 1\nP I \"dazTEXT\" 1\nP I \"^VIA\" 1\nP S \"Own\" "
                 "\"v\"\n$End\n");
    CDesignFileContext block(&current);
    ASSERT_TRUE(LoadDesignBlock(block, path, false));
    CLayerTable& t = block.Table();
    CDbItem* item = t.GetLayer(0)->GetLastItem();
    ASSERT_NE(item, nullptr);
    // Only the via mark acts; the other special names are stored as they are.
    EXPECT_NE(item->GetFlags() & IF_HIGH, 0u);
    // The tooling hole mark has the form of a special name, but in a block it must not set its
    // flag.
    EXPECT_EQ(item->GetFlags() & IF_TOOLING_HOLE, 0u);
    // The mask covers two bits, 0x4000000 and 0x800, and neither may be set by the names stored
    // with this item.
    EXPECT_EQ(item->GetFlags() & 0x4000800u, 0u);
    const CPropertyList* own = item->GetPropertyList();
    ASSERT_NE(own, nullptr);
    for (const char* name : {"^TOOLINGHOLE", "^NoEmitParts", "dazTEXT", "Own"})
        EXPECT_NE(own->Find(StringId(name)), nullptr) << name;
    // The via mark is used up when it is read: it sets a flag on the item and leaves no property
    // behind.
    EXPECT_EQ(own->Find(StringId("^VIA")), nullptr);
    // Before the layer's first item: the block's design, not the layer.
    const CPropertyList* design = t.GetPropertyList();
    ASSERT_NE(design, nullptr);
    EXPECT_NE(design->Find(StringId("Before")), nullptr);
    EXPECT_NE(design->Find(StringId("^TOOLS")), nullptr);
    // The two early properties must not be kept as layer text as well, or they would exist twice.
    // No kept text at all is also fine.
    EXPECT_TRUE(!t.keptText || t.keptText->layerProperties.empty());
}

TEST_F(DesignBlockTest, ABlockShowsItsLoadingOnTheProgressBar)
{
    CLayerTable& source = NewTable();
    source.GetApertureList()->SetAperture(10,
                                          source.GetApertureList()->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    // 400 items make the layer section long enough for the bar to move many times while it is
    // read.
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(source.GetLayer(0)->AddFlash({i * 1000, 0}, 10, 0, 0, 0, false));
    const std::string path = File("shown.prdx", DesignFileText(NewContext(source)));
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    pxtest::ProgressRecorder bar;
    SetStatusBar(&bar);
    CDesignFileContext block(&current);
    // The result is stored and checked later, so that the bar, a local object, is taken out first.
    // A failing ASSERT before that would return and leave the application pointing at an object
    // that is gone.
    const bool loaded = LoadDesignBlock(block, path, false);
    SetStatusBar(nullptr);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(bar.labels.size(), 1u);
    EXPECT_NE(bar.labels[0].find("Loading shown.prdx"), std::string::npos) << bar.labels[0];
    // Inside the layer data too, every (length / 200) lines, up to the end.
    EXPECT_GT(bar.positions.size(), 10u);
    // Positions may repeat but must not go back.
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
    ASSERT_FALSE(bar.positions.empty());
    EXPECT_EQ(bar.positions.back(), 100);
    // Progress and the busy state are opened during a load and have to be closed again, or later
    // work would appear as part of this one.
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_FALSE(IsBusy());
}

// Every file of the shared test data is refused as a block, without a crash.
TEST_F(DesignBlockTest, TestDataFilesAreNoBlocks)
{
    const std::filesystem::path root(PRADELIX_SHARED_TESTDATA);
    if (!std::filesystem::exists(root))
        GTEST_SKIP() << "no shared test data";
    // Set once for the whole run: blocks have their own tables, so this one serves as the open
    // design for all the files.
    CLayerTable& current = NewTable();
    SetCurrentLayerTable(&current);
    int files = 0;
    for (const char* folder : {"gerber", "drill", "odb", "ipc2581"}) {
        // A folder that is absent is skipped, as walking it would throw.
        if (!std::filesystem::exists(root / folder))
            continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!e.is_regular_file())
                continue;
            ++files;
            CDesignFileContext block(&current);
            EXPECT_FALSE(LoadDesignBlock(block, e.path().string(), false)) << e.path();
        }
    }
    // With no file found the loop would have proved nothing, so that counts as a failure.
    EXPECT_GT(files, 0);
}

}  // namespace

// A broken panel record in a block is passed over to its section's end: the blocks after it are
// still read (a broken optimiser block used to end the record at its own "$End", and the section's
// end then hid the block list from the reader).
TEST_F(DesignBlockTest, ABrokenPanelRecordLeavesTheBlocksAfterIt)
{
    const std::string saved = DesignFileText(NewContext(NewTable()));
    // An empty design writes these two sections directly after each other, and the exact text is
    // needed to swap in the broken record. If the writer changes this form, the test stops here
    // and does not go on with an unchanged file.
    const std::size_t at = saved.find("$PanelData\n$End\n$Blocks\n$End\n");
    ASSERT_NE(at, std::string::npos);
    // Both records hold a block nested in the panel record, with its own $End, and a line after
    // it. Skipping must count the nested ends: stopping at the first one would leave the Origin
    // line and the section's own $End for the next reader.
    for (const char* record :
         {"\t$PanelOptParms\n\t\tSymmetric\tYes 0\n\t\tMargin\t1, 2, 3, 4\n\t$End\n\tOrigin\tCenter\n",
          "\tSize\tnot a pair\n\t$PanelLayerSets\n\t\t$PanelLayerSet\n\t\t$End\n\t$End\n\tOrigin\tCenter\n"}) {
        std::string text = saved;
        // $Blocks now holds one part block, so the count of 1 below shows that reading picked up
        // again at the right place.
        text.replace(at, std::string("$PanelData\n$End\n$Blocks\n$End\n").size(),
                     std::string("$PanelData\n") + record + "$End\n$Blocks\n$PartBlock\n\tId\t7\n$End\n$End\n");
        const std::string path = File("broken-panel.prdx", text);
        CDesignFileContext block(&NewTable());
        ASSERT_TRUE(LoadDesignBlock(block, path, false)) << record;
        EXPECT_EQ(block.Table().GetBlocks().size(), 1u) << record;
        ASSERT_NE(GetPanelData(block.Table()), nullptr);
        // Settings from an optimiser block that could not be read in full must not count as set,
        // even if some of its values were good.
        EXPECT_FALSE(GetPanelData(block.Table())->optParms.set);
    }
}
