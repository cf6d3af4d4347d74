// Block instances in NC programs: each instance's NC items written between its comments from a
// layer of their own, placed by the instance, filtered by kind and by the tool of its order
// entry, in NC order among the layer's items, and consecutive plain placements of one block
// written once with repetitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include "NcReaderFixture.h"
#include "io/nc/NcExport.h"
#include "model/Block.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "support/Units.h"

namespace {

// A block that drills and mills on one layer number of the design: its items in its own
// coordinates, placed by each instance.
class CNcContentBlock : public CBlock {
public:
    CNcContentBlock(CLayerTable* owner, std::string name, int layer)
        : CBlock(owner), m_name(std::move(name)), m_on(layer)
    {}
    // Writing and reading a block as text play no part in these tests, so both are stubs.
    void Write(std::string&) const override {}
    bool Read(const BlockLineReader&) override { return false; }
    // The extents are a fixed square of one inch and do not follow the items.
    bool GetExtents(TRct<int>& out) const override
    {
        out = TRct<int>(0, 0, kInch, kInch);
        return true;
    }
    std::string GetName() const override { return m_name; }
    // Tells whether the block has anything to write for a layer, kind, group and tool. It has to
    // agree with CopyNCItems, as a block that claims items and then copies none would not fit what
    // the tests expect of its comments.
    bool HasNCItem(int layer, int kind, int group, int tool) const override
    {
        if (layer != m_on)
            return false;
        return std::any_of(items.begin(), items.end(), [&](const std::unique_ptr<CDbItem>& i) {
            // The cast is unchecked, so every item put into the block must be an NC item.
            return static_cast<const CDbNC&>(*i).MatchesNCFilter(kind, group, tool);
        });
    }
    // The block picks no items itself beyond the layer number. It hands the whole list to the
    // instance, which filters by kind and tool and moves each item to its place. The list holds
    // plain pointers; the items stay owned by the block.
    void CopyNCItems(int layer, CLayer* target, int kind, int tool, const CDbInstance& instance) const override
    {
        if (layer != m_on)
            return;
        std::vector<const CDbItem*> list;
        for (const auto& i : items)
            list.push_back(i.get());
        instance.PlaceNCItems(list, target, kind, tool);
    }

    std::vector<std::unique_ptr<CDbItem>> items;

private:
    std::string m_name;
    int m_on;
};

// An item reduced to what a program can carry, so that items read back can be compared with
// expected ones. The equality takes in all three fields.
struct tagHIT {
    int type;
    int tool;
    TPt<int> at;
    bool operator==(const tagHIT&) const = default;
};

// Lets the test framework print a readable list when two vectors of these differ.
std::ostream& operator<<(std::ostream& os, const tagHIT& h)
{
    return os << "{type " << h.type << ", T" << h.tool << ", " << h.at.x << "," << h.at.y << "}";
}

class NcBlockExportTest : public NcReaderTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the layer, design and format used below are its
        // work.
        NcReaderTest::SetUp();
        format.zeroSuppression = kZeroTrailing;
        // Tools 1 (drill), 2 (drill) and 3 (mill) on the layer's table, and a hit of tool 1.
        Read("T1C0.01\nT2C0.02\nT3C0.0625\nT1\nX0Y0\n");
        ASSERT_NE(m_design->GetWorkLayer(), nullptr);
        m_block = new CNcContentBlock(m_design, "Coupon", m_layer->GetNumber());
        m_block->items.push_back(std::make_unique<CDbDrill>(TPt<int>(0, 0), 2));
        m_block->items.push_back(std::make_unique<CDbDrill>(TPt<int>(kInch / 10, 0), 2));
        m_block->items.push_back(std::make_unique<CDbMillPath>(TPt<int>(0, 0), TPt<int>(0, kInch / 2), 3));
        m_design->RegisterBlock(m_block);
    }
    // The angle is in thousandths of a degree, 90000 being a quarter turn. The same point serves
    // as the transform's offset and as the instance's position.
    CDbInstance* Place(int x, int y, int angle = 0, bool mirror = false)
    {
        return m_design->AddInstance(m_block, CTransform(x, y, angle, mirror, false), TPt<int>(x, y));
    }
    std::string Write(const tagFILEFORMAT& f, const tagNCEXPORTOPTIONS& o = {})
    {
        std::string text;
        // A helper that returns a value cannot use the fatal ASSERT macros, so a failed export is
        // recorded and whatever text there is goes on to the caller.
        EXPECT_TRUE(ExportNCLayerText(f, *m_layer, o, text));
        return text;
    }
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // A carriage return at the end is dropped, so the lines compare equal whichever line
            // ending the writer uses.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // The program read back onto another layer: its hits and paths (a path by its start).
    std::vector<tagHIT> ReadBack(const std::string& text, const tagFILEFORMAT& f)
    {
        // Reading back onto layer 1 leaves m_layer, the source of the export, untouched. The layer
        // is emptied first, as some tests call this once per case.
        CLayer* again = m_design->GetLayer(1);
        again->Clear(false);
        again->Init(false);
        // The reader may write to the format record it is given, so it works on a copy and the
        // caller's record stays as it was for the export.
        tagFILEFORMAT in = f;
        ImportNCData(text, "again.drl", *again, in, true, nullptr, true, false, options);
        std::vector<tagHIT> out;
        // Slots can be empty, so each pointer is checked before use.
        for (int64_t k = 0; k < again->GetSlotCount(); ++k)
            if (CDbItem* it = again->GetItem(static_cast<int>(k)))
                out.push_back({it->GetType(), it->GetTool(), Rounded(it->GetLocation())});
        return out;
    }
    // To a thousandth of an inch, the writers' 2.4 grid being finer.
    static TPt<int> Rounded(const TPt<int>& p)
    {
        const int mil = kInch / 1000;
        return TPt<int>(static_cast<int>(std::lround(double(p.x) / mil)) * mil,
                        static_cast<int>(std::lround(double(p.y) / mil)) * mil);
    }
    // The conversion to int cuts off the fraction, so a product just below a whole number comes
    // out one unit low. Rounding to the mil afterwards removes that difference and puts expected
    // and read points on the same grid.
    static TPt<int> In(double x, double y) { return Rounded(TPt<int>(int(x * kInch), int(y * kInch))); }

    CNcContentBlock* m_block = nullptr;
};

// Each of the two instances brings its own pair of comments, so every comment line is expected
// twice. The items read back are the layer's own hit and three items for each instance, 1 + 2 * 3
// = 7.
TEST_F(NcBlockExportTest, InstancesWriteTheirItemsPlacedBetweenComments)
{
    struct Case {
        const char* name;
        int dialect;
        const char* start;
        const char* end;
    } const cases[] = {
        {"excellon 2", kNcExcellon2, "; Start Data Block for \"Coupon\" for all tools.",
         "; End Data Block for \"Coupon\" for all tools."},
        {"sieb & meyer 3000", kNcSiebMeyer3000, "   (Start Data Block for \"Coupon\" for all tools.)",
         "   (End Data Block for \"Coupon\" for all tools.)"},
    };
    // One plain placement and one turned by 90 degrees: (0.1, 0) of the block lands at (0, 0.1).
    Place(kInch, kInch);
    Place(3 * kInch, kInch, 90000);
    const std::vector<tagHIT> expected = {
        {ITEM_DRILL, 1, In(0, 0)},     {ITEM_DRILL, 2, In(1, 1)}, {ITEM_DRILL, 2, In(1.1, 1)},
        {ITEM_MILL_PATH, 3, In(1, 1)}, {ITEM_DRILL, 2, In(3, 1)}, {ITEM_DRILL, 2, In(3, 1.1)},
        {ITEM_MILL_PATH, 3, In(3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagFILEFORMAT out = format;
        out.dialect = c.dialect;
        // This dialect is written in millimetres with all zeros kept. Three integer digits are
        // enough: the farthest point, 3 inches, is 76.2 mm.
        if (c.dialect == kNcSiebMeyer3000) {
            out.metric = 1;
            out.zeroSuppression = kZeroNone;
            out.integerDigits = 3;
            out.decimalDigits = 3;
        }
        const std::string text = Write(out);
        const auto lines = Lines(text);
        EXPECT_EQ(Count(lines, c.start), 2) << text;
        EXPECT_EQ(Count(lines, c.end), 2) << text;
        std::vector<tagHIT> got = ReadBack(text, out);
        std::vector<tagHIT> want = expected;
        const auto byPlace = [](const tagHIT& a, const tagHIT& b) {
            return std::tie(a.type, a.tool, a.at.x, a.at.y) < std::tie(b.type, b.tool, b.at.x, b.at.y);
        };
        // The order in the program is not the subject here, so both lists are sorted by the same
        // key before they are compared.
        std::sort(got.begin(), got.end(), byPlace);
        std::sort(want.begin(), want.end(), byPlace);
        EXPECT_EQ(got, want) << text;
    }
}

// The layer's own hit counts as a drill, so "drills" gives 1 + 2 items and "mills" gives the path
// of each block. A block left out leaves no comments either, which the zero for "Slots" checks.
// "Coupon" holds both kinds and appears in all cases, each time with the items that pass.
TEST_F(NcBlockExportTest, KindOfDataDecidesWhatABlockWrites)
{
    // A block holding only a mill path is left out of a drills-only program.
    auto* mills = new CNcContentBlock(m_design, "Slots", m_layer->GetNumber());
    mills->items.push_back(std::make_unique<CDbMillPath>(TPt<int>(0, 0), TPt<int>(kInch, 0), 3));
    m_design->RegisterBlock(mills);
    Place(kInch, kInch);
    m_design->AddInstance(mills, CTransform(2 * kInch, 0), TPt<int>(2 * kInch, 0));
    struct Case {
        const char* name;
        bool drills, mills;
        int couponBlocks, slotBlocks;
        std::vector<int> types;
    } const cases[] = {
        {"both", true, true, 1, 1, {ITEM_DRILL, ITEM_DRILL, ITEM_DRILL, ITEM_MILL_PATH, ITEM_MILL_PATH}},
        {"drills", true, false, 1, 0, {ITEM_DRILL, ITEM_DRILL, ITEM_DRILL}},
        {"mills", false, true, 1, 1, {ITEM_MILL_PATH, ITEM_MILL_PATH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagNCEXPORTOPTIONS o;
        o.drillData = c.drills;
        o.millData = c.mills;
        const std::string text = Write(format, o);
        const auto lines = Lines(text);
        EXPECT_EQ(Count(lines, "; Start Data Block for \"Coupon\" for all tools."), c.couponBlocks) << text;
        EXPECT_EQ(Count(lines, "; Start Data Block for \"Slots\" for all tools."), c.slotBlocks) << text;
        std::vector<int> types;
        for (const tagHIT& h : ReadBack(text, format))
            types.push_back(h.type);
        // The expected lists are written in ascending order of the type codes, so the types found
        // are sorted to match.
        std::sort(types.begin(), types.end());
        EXPECT_EQ(types, c.types) << text;
    }
}

// The instance has an order entry for tool 2 alone, and the order still counts as up to date. The
// entry makes one step in the walk, carrying the tool with it, and the export then names that tool
// in the comments in place of "all tools".
TEST_F(NcBlockExportTest, OrderEntriesPlaceAToolRunOfABlockAmongTheItems)
{
    // Items of order 0 and 2 around the instance's entry of sequence 1 for tool 2.
    CDbItem* first = m_layer->GetItem(0);
    ASSERT_NE(first, nullptr);
    first->SetNCValue(0);
    // A second program read onto the same layer adds its hit at the end and uses the tool 1
    // already defined there. The hit gets order 2, which leaves 1 free for the instance.
    ASSERT_EQ(Read("T1\nX2.0Y0\n"), "");
    CDbItem* last = m_layer->GetLastItem();
    ASSERT_NE(last, nullptr);
    last->SetNCValue(2);
    CDbInstance* placed = Place(kInch, kInch);
    ASSERT_NE(placed, nullptr);
    m_layer->AddNCOrder(*placed, 1, 2);
    EXPECT_FALSE(NcOrderOutOfDate(*m_layer));

    const auto walk = NcExportOrder(*m_layer);
    ASSERT_EQ(walk.size(), 3u);
    EXPECT_EQ(walk[0].item, first);
    EXPECT_EQ(walk[1].item, placed);
    EXPECT_EQ(walk[1].tool, 2);
    EXPECT_EQ(walk[2].item, last);

    const std::string text = Write(format);
    const auto lines = Lines(text);
    const auto start = std::find(lines.begin(), lines.end(), "; Start Data Block for \"Coupon\" for tool 2.");
    const auto end = std::find(lines.begin(), lines.end(), "; End Data Block for \"Coupon\" for tool 2.");
    ASSERT_NE(start, lines.end()) << text;
    ASSERT_NE(end, lines.end()) << text;
    // The hit at the origin comes before the block, the one at 2 inches after it; the block's
    // mill path (tool 3) is not part of its tool-2 run.
    const auto endsWith = [](const char* tail) {
        // Only the end of the line is compared, as a tool command may stand before the
        // coordinates. With trailing zeros dropped, 2 inches in 2.4 is 020000 written as 02, and
        // zero is written as 0.
        return [tail](const std::string& l) { return l.size() >= std::strlen(tail) && l.ends_with(tail); };
    };
    // Searching only the part before the start comment, and then the part from the end comment on,
    // checks the order and not just that the lines exist.
    EXPECT_NE(std::find_if(lines.begin(), start, endsWith("X0Y0")), start) << text;
    EXPECT_NE(std::find_if(end, lines.end(), endsWith("X02Y0")), lines.end()) << text;
    const std::vector<tagHIT> hits = ReadBack(text, format);
    // Two hits of the layer's own and the two drills of the block.
    EXPECT_EQ(hits.size(), 4u) << text;
    EXPECT_EQ(std::count_if(hits.begin(), hits.end(), [](const tagHIT& h) { return h.type == ITEM_MILL_PATH; }), 0);
}

// An item or instance without an order number makes the order out of date. The walk still includes
// an unordered instance, after the numbered items, with -1 for its order and -1 for its tool,
// meaning all tools.
TEST_F(NcBlockExportTest, UnorderedInstancesFollowTheItemsAndMakeTheOrderOutOfDate)
{
    EXPECT_TRUE(NcOrderOutOfDate(*m_layer));  // the read hit has no order number
    m_layer->GetItem(0)->SetNCValue(0);
    EXPECT_FALSE(NcOrderOutOfDate(*m_layer));
    // An instance of a block with nothing for this layer changes nothing.
    auto* elsewhere = new CNcContentBlock(m_design, "Other", m_layer->GetNumber() + 1);
    elsewhere->items.push_back(std::make_unique<CDbDrill>(TPt<int>(0, 0), 2));
    m_design->AddInstance(elsewhere, CTransform(), TPt<int>(0, 0));
    EXPECT_FALSE(NcOrderOutOfDate(*m_layer));
    // The instance without content for this layer is not in the walk either, which leaves the one
    // hit.
    EXPECT_EQ(NcExportOrder(*m_layer).size(), 1u);
    CDbInstance* placed = Place(kInch, 0);
    EXPECT_TRUE(NcOrderOutOfDate(*m_layer));
    const auto walk = NcExportOrder(*m_layer);
    ASSERT_EQ(walk.size(), 2u);
    EXPECT_EQ(walk[1].item, placed);
    EXPECT_EQ(walk[1].order, -1);
    EXPECT_EQ(walk[1].tool, -1);
}

// A run needs placements that follow each other and differ only in position. Three plain ones make
// one unit and two repeats. If the third is turned, the first two make a unit with one repeat and
// the third is written in full as a data block. With the option off, all three are data blocks.
TEST_F(NcBlockExportTest, PlainPlacementsOfOneBlockAreRepeats)
{
    struct Case {
        const char* name;
        bool stepAndRepeat;
        int thirdAngle;
        int repeatBlocks, dataBlocks;
        int repeats;  // "M02X01" lines, one inch apart
    } const cases[] = {
        {"three plain placements", true, 0, 1, 0, 2},
        {"the turned third breaks the run", true, 90000, 1, 1, 1},
        {"without step and repeat", false, 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The instances of the case before are removed first. The loop runs over a copy of the
        // list, since deleting an instance may change the block's own list while it is being
        // walked.
        for (CDbInstance* i : std::vector<CDbInstance*>(m_block->GetInstances()))
            m_design->GetWorkLayer()->DeleteItem(i, false, false, true);
        Place(kInch, kInch);
        Place(2 * kInch, kInch);
        Place(3 * kInch, kInch, c.thirdAngle);
        tagNCEXPORTOPTIONS o;
        o.stepAndRepeat = c.stepAndRepeat;
        const std::string text = Write(format, o);
        const auto lines = Lines(text);
        EXPECT_EQ(Count(lines, "; Start Step & Repeat Block for \"Coupon\" for all tools."), c.repeatBlocks) << text;
        EXPECT_EQ(Count(lines, "; Start Data Block for \"Coupon\" for all tools."), c.dataBlocks) << text;
        EXPECT_EQ(Count(lines, "M02X01"), c.repeats) << text;
        // The tool table lists the blocks' tools.
        EXPECT_EQ(Count(lines, "T02C.02"), 1) << text;
        EXPECT_EQ(Count(lines, "T03C.0625"), 1) << text;
        if (c.repeats == 0) {
            // Read back, every placement drills its two holes.
            const std::vector<tagHIT> hits = ReadBack(text, format);
            for (double x : {1.0, 2.0, 3.0})
                EXPECT_EQ(std::count(hits.begin(), hits.end(), tagHIT{ITEM_DRILL, 2, In(x, 1)}), 1) << x << text;
            // Two holes for each of the three placements and the layer's own hit, 3 * 2 + 1 = 7.
            EXPECT_EQ(std::count_if(hits.begin(), hits.end(), [](const tagHIT& h) { return h.type == ITEM_DRILL; }), 7)
                << text;
        } else {
            // The repeated unit is defined once, its repetitions follow its end.
            const auto end =
                std::find(lines.begin(), lines.end(), "; End Step & Repeat Block for \"Coupon\" for all tools.");
            ASSERT_NE(end, lines.end());
            // The two lines after the comment must exist before they are read through the
            // iterator.
            ASSERT_LT(end + 2, lines.end());
            // M01 closes the recorded unit, so it has to come before the first M02. X01 is 010000
            // with its trailing zeros dropped, a step of one inch from the instance before.
            EXPECT_EQ(*(end + 1), "M01");
            EXPECT_EQ(*(end + 2), "M02X01");
        }
    }
}

TEST_F(NcBlockExportTest, SiebMeyerRepeatMarksTheFirstItemLineOfTheUnit)
{
    Place(kInch, kInch);
    Place(2 * kInch, kInch);
    Place(3 * kInch, kInch);
    tagFILEFORMAT out = format;
    out.dialect = kNcSiebMeyer1000;
    out.metric = 1;
    out.zeroSuppression = kZeroNone;
    tagNCEXPORTOPTIONS o;
    o.stepAndRepeat = true;
    const std::string text = Write(out, o);
    const auto lines = Lines(text);
    const auto start =
        std::find(lines.begin(), lines.end(), "   (Start Step & Repeat Block for \"Coupon\" for all tools.)");
    ASSERT_NE(start, lines.end()) << text;
    // The comment is a line of its own; the unit's first hit carries the mark.
    ASSERT_LT(start + 1, lines.end());
    // The unit is written at the place of the first instance, one inch or 25.40 mm in both axes.
    // Its first hit also selects the tool, and M31 marks where the repeated part begins.
    EXPECT_EQ(*(start + 1), "X02540Y02540T2M31") << text;
    EXPECT_EQ(Count(lines, "X00000Y00000M50"), 1) << text;
    EXPECT_EQ(Count(lines, "X02540Y00000M50"), 1) << text;
    EXPECT_EQ(Count(lines, "X05080Y00000M50M30"), 1) << text;
}

// Kind 0 takes everything, 1 the drills and 2 the mills; tool -1 takes any tool. Both conditions
// have to hold, so mills of tool 2 give nothing, as the only path uses tool 3. The returned count
// must equal the number of items added to the emptied target.
TEST_F(NcBlockExportTest, InstancePlacesOnlyTheItemsOfItsKindAndTool)
{
    struct Case {
        const char* name;
        int kind, tool;
        int added;
    } const cases[] = {
        {"all", 0, -1, 3}, {"drills", 1, -1, 2}, {"mills", 2, -1, 1}, {"tool 2", 0, 2, 2}, {"mills of tool 2", 2, 2, 0},
    };
    CDbInstance* placed = Place(kInch, 0, 0, true);
    ASSERT_NE(placed, nullptr);
    std::vector<const CDbItem*> list;
    for (const auto& i : m_block->items)
        list.push_back(i.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayer* target = m_design->GetLayer(2);
        target->Clear(false);
        target->Init(false);
        EXPECT_EQ(placed->PlaceNCItems(list, target, c.kind, c.tool), c.added);
        EXPECT_EQ(target->GetSlotCount(), c.added);
    }
    // Mirrored about the origin, then moved: (0.1, 0) lands at 0.9 inch.
    CLayer* target = m_design->GetLayer(2);
    target->Clear(false);
    target->Init(false);
    placed->PlaceNCItems({m_block->items[1].get()}, target, 0, -1);
    ASSERT_NE(target->GetItem(0), nullptr);
    // The mirror is applied before the move: 254000 becomes -254000, and adding the inch gives
    // 2286000. In the other order the hole would not land inside the inch.
    EXPECT_EQ(target->GetItem(0)->GetLocation(), TPt<int>(kInch - kInch / 10, 0));
}

}  // namespace
