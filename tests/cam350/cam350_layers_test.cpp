// CAM350 layer records, layer sets and the free-layer search.
#include <gtest/gtest.h>

#include "Cam350Fixture.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

// Each test feeds the reader a text made of Header() and some blocks. It then checks m_reader for
// how CAM350 layer numbers are mapped and m_table for the layers that result.
class Cam350Layers : public Cam350Test {
protected:
    // Builds one record with six fields and its newline, so blocks can be joined without
    // separators: Record(5, "a") gives "5 a 0 1 2 0". Only the number, name and kind vary. The
    // default kind 0 makes a top layer.
    static std::string Record(int number, const char* name, int kind = 0)
    {
        return std::to_string(number) + " " + name + " " + std::to_string(kind) + " 1 2 0\n";
    }
};

TEST_F(Cam350Layers, NumbersBelowTheTableSizeAreTheirOwnIndex)
{
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n" + Record(0, "a") + Record(1, "b") + Record(2, "c") + "*END_LAYERS\n"));
    EXPECT_EQ(m_reader->MapLayer(2), 2);
    // None of these numbers fits a table of three records, so the position of the record counts
    // instead: 40 stands second and maps to index 1.
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n" + Record(5, "a") + Record(40, "b") + Record(41, "c") +
                     "*END_LAYERS\n"));
    EXPECT_EQ(m_reader->MapLayer(5), 0);
    EXPECT_EQ(m_reader->MapLayer(40), 1);
    EXPECT_EQ(m_reader->MapLayer(41), 2);
    // The mapping and the filled table must agree: index 1, which number 40 maps to, carries the
    // name from record 40.
    EXPECT_STREQ(m_table->GetLayer(1)->GetName(), "b");
    EXPECT_EQ(m_reader->MapLayer(7), 7);  // no record: itself
}

TEST_F(Cam350Layers, FortyRecordsGrowTheTable)
{
    std::string text = Header() + "*LAYERSWID\n";
    // The records are numbered 0 to 39, and kind 3 makes each a bottom layer. Checking the last
    // one shows that both its name and its type were stored after the growth.
    for (int i = 0; i < 40; ++i)
        text += Record(i, ("L" + std::to_string(i)).c_str(), 3);
    ASSERT_TRUE(Read(text + "*END_LAYERS\n"));
    ASSERT_GE(m_table->GetCount(), 40);
    EXPECT_STREQ(m_table->GetLayer(39)->GetName(), "L39");
    EXPECT_EQ(m_table->GetLayer(39)->Type, LT_BOTTOM);
}

TEST_F(Cam350Layers, KindsBecomeLayerTypes)
{
    // Several kinds share one type: 9, 10, 15 and 21 all become LT_NC. The kind therefore can't be
    // recovered from the type, and code that must tell drill, mill and test layers apart needs the
    // kind itself.
    const std::pair<int, int> cases[] = {{0, LT_TOP},        {1, LT_INNER},     {2, LT_PLANE_NEG}, {3, LT_BOTTOM},
                                         {6, LT_BORDER},     {7, LT_SILK_TOP},  {8, LT_SILK_BOT},  {9, LT_NC},
                                         {10, LT_NC},        {11, LT_MASK_TOP}, {12, LT_MASK_BOT}, {14, LT_PLANE_POS},
                                         {15, LT_NC},        {18, LT_INSULATOR}, {19, LT_PASTE_TOP}, {20, LT_PASTE_BOT},
                                         {21, LT_NC},        {4, LT_UNDEFINED}, {-1, LT_UNDEFINED}};
    for (const auto& [kind, type] : cases)
        EXPECT_EQ(cam350::LayerTypeOfKind(kind), type) << kind;
}

TEST_F(Cam350Layers, ColourNumbers)
{
    EXPECT_STREQ(cam350::Cam350ColourName(0), "red");
    EXPECT_STREQ(cam350::Cam350ColourName(14), "DarkTurquoise");
    EXPECT_STREQ(cam350::Cam350ColourName(15), "MediumTurquoise");
    // A number below the range still yields a usable name, the same one as 15, and not a null
    // pointer.
    EXPECT_STREQ(cam350::Cam350ColourName(-1), "MediumTurquoise");
}

TEST_F(Cam350Layers, LaterFormsReadTheirExtraFields)
{
    // The two blocks use different record forms in one text. The second adds layer 1 and leaves
    // layer 0 from the first in place. In the LAYERSWID3 record the final 4 is the tool table
    // number.
    const std::string text = Header() + "*LAYERSWID3\n0 drill 15 1 2 1 1 4\n*END_LAYERS\n" +
                             "*LAYERSWID5\n1 top 0 1 2 0 0 -1 0 7 8 1.5\n*END_LAYERS\n";
    ASSERT_TRUE(Read(text));
    const cam350::CLyrInfo& drill = m_reader->Layers().at(0);
    EXPECT_TRUE(drill.test);
    EXPECT_EQ(drill.toolTable, 4);
    EXPECT_FALSE(drill.visible);
    EXPECT_EQ(m_table->GetLayer(0)->Type, LT_NC);
    EXPECT_STREQ(m_table->GetLayer(1)->GetName(), "top");
}

TEST_F(Cam350Layers, AStarWordThatIsNoSkipBlockFailsTheBlock)
{
    // An unexpected star word makes the whole read fail, even though the block is properly closed.
    // The *ATTRIBUTES block below is passed over up to its end word, and the record after it is
    // still read.
    EXPECT_FALSE(Read(Header() + "*LAYERSWID\n*CMP\n*END_LAYERS\n"));
    EXPECT_TRUE(Read(Header() + "*LAYERSWID\n*ATTRIBUTES x *END_ATTRIBUTES\n" + Record(0, "a") + "*END_LAYERS\n"));
}

TEST_F(Cam350Layers, LayerSetsTakeTheirPositionsInOrder)
{
    // The first number of LAYER_OF_LSET is the position and the second the layer. The core set
    // lists position 3 (layer 2) before position 1 (layer 0), so its members come out as 0, 2. The
    // unused position 2 leaves no gap.
    const std::string text = Header() + "*LAYERSWID\n" + Record(0, "a") + Record(1, "b") + Record(2, "c") +
                             "*END_LAYERS\n*LAYER_SETS\n"
                             "LAYER_SET 1 0 -1 core\nLAYER_OF_LSET 3 2\nLAYER_OF_LSET 1 0\nEND_LAYER_SET\n"
                             "LAYER_SET 2 1 2 drills\nLAYER_OF_LSET 1 1\nEND_LAYER_SET\n"
                             "LAYER_SET 3 7 -1 odd\nLAYER_OF_LSET 1 1\nEND_LAYER_SET\n"
                             "*END_LAYER_SETS\n";
    ASSERT_TRUE(Read(text));
    CLayerSetList* sets = m_table->GetLayerSets();
    // A set of type 0 is stored with the prefix MCM_, while the type 1 set below keeps its name
    // unchanged. Lookups by name have to allow for this.
    const CLayerSet* core = sets->FindByName("MCM_core");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->kind, LSK_NORMAL);
    EXPECT_EQ(core->Members(), (std::vector<int>{0, 2}));
    // The cast checks two things at once: that the set exists and that type 1 created the drill
    // variant. Its drill layer is the third field of the LAYER_SET record, here 2.
    const auto* drills = dynamic_cast<const CDrillLayerSet*>(sets->FindByName("drills"));
    ASSERT_NE(drills, nullptr);
    EXPECT_EQ(drills->drillLayer, 2);
    // An unknown type costs only that set. Its member lines are consumed with it, and the read as
    // a whole still succeeds.
    EXPECT_EQ(sets->FindByName("odd"), nullptr);
    EXPECT_TRUE(Logged("CAM350 layer set \"odd\" of unknown type 7 skipped."));
}

TEST_F(Cam350Layers, NumbersOutsideTheTableDropTheirRecordsOnce)
{
    // Both lines after LAYER 500 are dropped with a single message. LAYER 0 then makes the
    // following line count again, which leaves exactly one item there.
    ASSERT_TRUE(Read(Header() + "APERID 1\nLAYER 500\nLINE 2 0 0 5 5 1\nLINE 2 0 0 5 5 1\nLAYER 0\nLINE 2 0 0 5 5 1\n"));
    EXPECT_EQ(CountLogged("CAM350 layer 500 is not a layer of the design"), 1);
    EXPECT_EQ(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 1);
}

TEST_F(Cam350Layers, ImportFileNames)
{
    // Layer numbers in this block start at 1, so number 1 names the file of table index 0. Text
    // after the file name, such as the x, is ignored.
    ASSERT_TRUE(Read(Header() + "*FILES1\n1 top.gbr x\n2 bot.gbr\n*END_FILES\n"));
    EXPECT_EQ(m_table->GetLayer(0)->File, "top.gbr");
    EXPECT_EQ(m_table->GetLayer(1)->File, "bot.gbr");
    EXPECT_FALSE(Read(Header() + "*FILES1\n1 " + std::string(300, 'p') + "\n*END_FILES\n"));
    EXPECT_TRUE(Logged("Unable to read layer import file names, paths are too long."));
    // A file name holds 260 characters, the layer number's word 127.
    const struct {
        // Leading zeros lengthen the number's word without changing its value: 126 zeros and a 1
        // make 127 characters and still mean layer 1, while one more zero makes the read fail.
        std::string number, file;
        bool ok;
    } edges[] = {
        {"1", std::string(260, 'p'), true},
        {"1", std::string(261, 'p'), false},
        {std::string(126, '0') + "1", "top.gbr", true},
        {std::string(127, '0') + "1", "top.gbr", false},
    };
    for (const auto& e : edges) {
        // The 300-character name above has already logged this message. Without the reset, the
        // first case, which expects no message, would find the old one.
        ResetLogList();
        EXPECT_EQ(Read(Header() + "*FILES1\n" + e.number + " " + e.file + "\n*END_FILES\n"), e.ok)
            << e.number.size() << " " << e.file.size();
        EXPECT_EQ(Logged("Unable to read layer import file names, paths are too long."), !e.ok)
            << e.number.size() << " " << e.file.size();
        if (e.ok) {
            EXPECT_EQ(m_table->GetLayer(0)->File, e.file);
        }
    }
}

TEST_F(Cam350Layers, ALayerNameHoldsAHundredAndTwentySevenCharacters)
{
    // Checks both sides of the limit: 127 characters are kept whole, and one more fails the read,
    // so a name is not silently shortened.
    const std::string fits(127, 'n');
    ASSERT_TRUE(Read(Header() + "*LAYERSWID\n" + Record(0, fits.c_str()) + "*END_LAYERS\n"));
    EXPECT_EQ(m_table->GetLayer(0)->GetName(), fits);
    ResetLogList();
    EXPECT_FALSE(Read(Header() + "*LAYERSWID\n" + Record(0, (fits + "n").c_str()) + "*END_LAYERS\n"));
    EXPECT_TRUE(Logged("Open failed."));
}

TEST_F(Cam350Layers, FreeLayerIsAboveTheHighestUsedOne)
{
    // Every layer free: layer 0.
    ASSERT_TRUE(Read(Header()));
    EXPECT_EQ(m_reader->FindFreeLayer(), 0);
    std::string used = "APERID 1\n";
    // A layer counts as used once it holds an item, so each one gets a line. The single APERID
    // before the loop serves them all.
    for (int i = 0; i < 10; ++i)
        used += "LAYER " + std::to_string(i) + "\nLINE 2 0 0 5 5 1\n";
    ASSERT_TRUE(Read(Header() + used));
    EXPECT_EQ(m_reader->FindFreeLayer(), 10);
    ASSERT_TRUE(Read(Header() + used + "LAYER 31\nLINE 2 0 0 5 5 1\n"));
    // With layers 0 to 9 and 31 in use the result is 30, neither 32 nor the first gap at 10.
    EXPECT_EQ(m_reader->FindFreeLayer(), 30);
}

TEST_F(Cam350Layers, CurrentLayer)
{
    ASSERT_TRUE(Read(Header() + "CURRENT_LAYERID 3\n"));
    // The number lands in the shared design environment, not in the reader. It is taken as it
    // stands, unlike the numbers of the *FILES1 block, which start at 1.
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 3);
}

}  // namespace

namespace {

TEST_F(Cam350Layers, NcLayersTakeTheToolTableOfTheirKind)
{
    // The tables must exist before the read, because this text defines none and the layers can
    // only pick from what the design already holds.
    m_table->NewNCToolTable("DrillTools", 0);
    INcToolTable* test = m_table->NewNCToolTable("TestTools", 0);
    INcToolTable* mill = m_table->NewNCToolTable("MillTools", 1);
    // The kinds decide the choice: 9 takes DrillTools, 15 takes TestTools and 10 takes MillTools.
    // Layer 3 has kind 0, which is no NC kind, and so gets no table.
    const std::string text = Header() +
                             "*LAYERSWID2\n0 drill 9 1 2 0 0\n1 probes 15 1 2 0 1\n2 rout 10 1 2 0 0\n"
                             "3 top 0 1 2 0 0\n*END_LAYERS\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(m_table->GetLayer(0)->GetToolTableEntry(), m_table->FindToolTableEntry("DrillTools"));
    EXPECT_EQ(m_table->GetLayer(1)->GetToolTableEntry(), test);
    EXPECT_EQ(m_table->GetLayer(2)->GetToolTableEntry(), mill);
    EXPECT_EQ(m_table->GetLayer(3)->GetToolTableEntry(), nullptr);
}

}  // namespace
