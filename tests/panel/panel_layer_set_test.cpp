// Panel layer sets: their records written and read back (optional lines left out, broken records),
// saved layers matched to the design's layers, the list operations, the robber-bar strips and
// the generation of bars, clearances and patterns with keep-out layers, CAM350 vents, and the
// services of the macro keywords.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerOrder.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "core/Transform.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "panel/VTPattern.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FakeImageDesigns.h"
#include "support/TempFolder.h"

namespace {

// Database units in one mil, so the tests can state sizes in mils: 100 mil is 254000 units, which
// is the 3e030 that the hexadecimal records below use for the same length.
constexpr int kSetMil = 2540;

// Each test runs on a fresh table whose first five layers have the fixed types given in SetUp.
// Tests name layers by position and use 5, 6 and 7 as ordinary drawing layers that they may rename
// or retype, so the table must hold at least eight layers.
class PanelLayerSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clean session comes first, so that settings stored by an earlier test cannot change
        // the defaults that new sets take from the registry.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(true);
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        // D-code 10 is a round aperture of 0.010 inch, and the flashes in the tests are drawn with
        // it; this is where the radius of 5 mil in their distances comes from. A failed ASSERT in
        // SetUp keeps the test body from running without the aperture.
        ASSERT_EQ(m_apertures->DefineGerberAperture("ADD10C,0.010", true, true), 10);
        // 0 Top, 1 Other, 2 Bottom, 3 Other, 4 Plane Neg; the rest drawings.
        const int types[] = {LT_TOP, LT_UNDEFINED, LT_BOTTOM, LT_UNDEFINED, LT_PLANE_NEG};
        // Two Other layers, at 1 and 3, are needed by the matching test: it fills first one, then
        // the next, then finds none left. The single Top and the single Bottom make "first of the
        // type" unambiguous.
        for (int i = 0; i < m_design->GetCount(); ++i)
            m_design->GetLayer(i)->Type = i < 5 ? types[i] : LT_DRAWING;
        // Emptied last, because several tests compare the whole log and lines from the set-up
        // would count as theirs.
        ResetLogList();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the table is destroyed, so that code reaching for
        // the current table during or after the destruction finds null and not a dead object.
        SetCurrentLayerTable(nullptr);
        m_design.reset();
        SetImageDesigns(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
        // The port is shared by the tests of the process, so message boxes recorded by one test
        // would otherwise be counted by the next.
        HeadlessUiPort().Clear();
    }
    // Neither the number nor the pointer is checked, so the caller must pass a number inside the
    // table.
    CLayer& L(int n) { return *m_design->GetLayer(n); }
    // Collects the live items whose generated flag equals the argument: true gives what Generate
    // made, false gives the layer's own data. The pointers still belong to the layer and go stale
    // when its generated items are deleted.
    std::vector<CDbItem*> Generated(int n, bool generated = true)
    {
        std::vector<CDbItem*> out;
        CLayer& l = L(n);
        // Storage is tested before the slot count is asked for. A slot can be null or hold no live
        // item any more, so both are tested before the flags are read.
        for (int64_t k = 0; l.HasStorage() && k < l.GetSlotCount(); ++k)
            if (CItemSlot* s = l.GetSlot(k); s && s->HasLiveItem() &&
                                             ((s->item->GetFlags() & kPanelGeneratedFlag) != 0) == generated)
                out.push_back(s->item);
        return out;
    }
    // Whether the layer's generated items cover the point.
    bool Covers(int n, int x, int y)
    {
        std::vector<CDbItem*> items = Generated(n);
        // A layer without generated items counts as not covered. EXPECT_FALSE on Covers therefore
        // also holds on an empty layer, which is why the tests pair it with a point of the same
        // layer that must be covered.
        if (items.empty())
            return false;
        std::unique_ptr<CZandroPolyList> polys = ItemListToPolyList(items, false);
        return polys && polys->PointInPoly(CZandroPt(x, y), nullptr);
    }
    // The table supplies the type names for the layers of the set, such as "Bottom" for layer 2.
    // Null serves for sets that hold no matched layers yet: new ones and ones just read.
    static std::string Text(const CPanelLyrSet& set, const CLayerTable* table)
    {
        std::string out;
        set.Write(out, table);
        return out;
    }
    // The body of a written record: its lines between "$PanelLayerSet" and the closing "$End".
    static std::string Body(const std::string& record)
    {
        const std::size_t start = record.find('\n') + 1;
        // Searched from the back because the pattern blocks and the layer list close with $End as
        // well, and their deeper indented lines contain this text too. The last match is the
        // record's own end.
        const std::size_t end = record.rfind("\t\t$End\n");
        return record.substr(start, end - start);
    }
    // Removes the first occurrence only. A line that is not found fails the test through EXPECT,
    // so a change in the written format cannot leave a test running unnoticed on an unaltered
    // record.
    static std::string Without(std::string text, const std::string& line)
    {
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos)
            text.erase(at, line.size());
        return text;
    }
    // A board image of 100 x 100 mil whose Top layer maps onto panel layer 0, one instance with
    // its lower left corner at the point.
    CPanelBlock* PlaceImage(const TPt<int>& at)
    {
        // Layers count from one in the record: the map row 1, 1 ties the image's first layer to
        // panel layer 0. The instance is read at the origin and moved to the wanted point further
        // down.
        const std::string text =
            "\t$PanelBlock\n\t\t$Image\n\t\t\tFileName\t\"board.prdx\"\n\t\t\tAnchor\tLowerLeft\n"
            "\t\t\tExtents\t0, 0, 3e030, 3e030\n\t\t\t$LayerMap\n"
            "\t\t\t\t$ImageLayer\n\t\t\t\t\tNumber\t1\n\t\t\t\t\tType\t\"Top\"\n\t\t\t\t\tName\t\"top\"\n"
            "\t\t\t\t\tExtents\t0, 0, 3e030, 3e030\n\t\t\t\t$End\n"
            "\t\t\t\t$LayerMapTable\n\t\t\t\t\t1, 1, \"Top\"\n\t\t\t\t$End\n"
            "\t\t\t\t$Flipped\tNo\n\t\t\t$End\n\t\t$End\n\t\tBorder\t0, 0\n"
            "\t\t$Instance\n\t\t\tLocation\t0, 0\n\t\t\tTransform\t0, 0, 0, 0, 0\n\t\t$End\n\t$End\n$End\n";
        std::vector<std::string> lines;
        // Relies on the text ending in a newline. Without it, find would return npos on the last
        // line, b + 1 would wrap to 0 and the loop would start over without end.
        for (size_t a = 0; a < text.size();) {
            const size_t b = text.find('\n', a);
            lines.push_back(text.substr(a, b - a));
            a = b + 1;
        }
        // The design behind the image: an empty table that gets a square outline of 254000 units,
        // or 100 mil, on its last layer. It is declared before the fake that points to it, so it
        // is destroyed after it.
        CLayerTable standIn(m_apertures.get());
        standIn.Reset(0);
        standIn.InitAllLayers(false);
        CPolygon square;
        for (const TPt<int>& p : {TPt<int>(0, 0), TPt<int>(0x3e030, 0), TPt<int>(0x3e030, 0x3e030), TPt<int>(0, 0x3e030)})
            square.AddCrn(p);
        square.SetFlagBits(0x4, true);
        CDbPoly outline(square);
        EXPECT_TRUE(standIn.GetLayer(standIn.GetCount() - 1)->AddItem(&outline, 0, false, false));
        CFakeImageDesigns images;
        images.table = &standIn;
        SetImageDesigns(&images);
        std::size_t next = 0;
        // Feeds the record one line per call. Returning false tells the reader that the input has
        // ended, so a record shorter than it expects cannot run past the vector.
        m_design->ReadBlocks([&](std::string& line) {
            if (next >= lines.size())
                return false;
            line = lines[next++];
            return true;
        });
        // Stays null when reading produced no panel block, and the caller has to check for that.
        // The block comes from the design's own list and must not be deleted by the test.
        CPanelBlock* block = nullptr;
        for (CBlock* b : m_design->GetBlocks())
            if (b->GetKind() == BLOCK_PANEL)
                block = static_cast<CPanelBlock*>(b);
        if (block) {
            CLayerTable image(m_apertures.get());
            image.Reset(0);
            EXPECT_TRUE(images.LoadInto(*block, image));
            block->SetAnchorOffset(ANCHOR_LOWER_LEFT);
            // A plain shift of the lower left corner: (0, 300 mil) puts the image at 0 to 100 mil
            // across and 300 to 400 mil up.
            if (!block->GetInstances().empty())
                block->GetInstances()[0]->SetTransform(CTransform::Translation(at.x, at.y));
        }
        // The fake is a local object, so it has to be unregistered before the function returns;
        // otherwise the global pointer would outlive it.
        SetImageDesigns(nullptr);
        return block;
    }
    // Copies of the log texts in the order they were logged, so a test can compare them as a whole
    // or keep them past a reset.
    std::vector<std::string> Logged()
    {
        std::vector<std::string> out;
        for (const tagBXLOG& e : LogEntries())
            out.push_back(e.text);
        return out;
    }

    pxtest::TempFolder m_folder;
    // Declared before the table, which was built with a pointer to this list. Members are
    // destroyed in reverse order, so the list outlives the table even if TearDown did not run to
    // its end.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

// A set with a value of its own in every field.
void FillEverySetField(CPanelLyrSet& s)
{
    // The quotes inside the name make the record use its escapes: it is written as "Vent \"A\""
    // with a backslash before each inner quote.
    s.SetName("Vent \"A\"");
    s.dot.size = 0x1234;
    s.hatched.lines[1].spacing = 0x4321;
    s.starBurst.number = 12;
    s.SetPatternType(kPatternStarBurst);
    s.edgeClearance = 0x11;
    // The clearances of both groups are given in the order data, NC, V-score. All six differ, so a
    // value read into the wrong group or the wrong field shows at once.
    s.clearances = {0x22, 0x33, 0x44};
    s.robberBar = true;
    s.rbWidth = 0x55;
    s.rbClearance = 0x66;
    s.rbClearances = {0x77, 0x88, 0x99};
    // Two sides off and two left on, so that a record which swaps left with right or top with
    // bottom does not read back the same.
    s.left = false;
    s.top = false;
    // A negative value checks the sign through the hexadecimal form: -0x100 is written as the
    // 32-bit pattern ffffff00 and must come back as -256, not as a large positive number.
    s.negPlaneClearance = -0x100;
    s.genNegPlaneClearance = true;
    // Added in descending order on purpose: the set has to keep the order of adding, in the record
    // and after reading, and not sort its layers.
    s.AddLayer(2);
    s.AddLayer(0);
}

}  // namespace

// Without stored settings the built-in values apply; in mils they are 200 for the edge clearance,
// 300 for the pattern and plane clearances, 500 for the bar width, 250 for the bar clearance and
// 100 for the three robber bar data clearances.
TEST_F(PanelLayerSetTest, ANewSetTakesTheRegistryDefaults)
{
    const CPanelLyrSet fresh;
    EXPECT_EQ(fresh.GetName(), "UnNamed");
    EXPECT_EQ(fresh.GetPatternType(), kPatternNone);
    EXPECT_EQ(fresh.edgeClearance, 508000);
    EXPECT_EQ(fresh.clearances.data, 762000);
    EXPECT_EQ(fresh.clearances.nc, 762000);
    EXPECT_EQ(fresh.clearances.vscore, 762000);
    EXPECT_EQ(fresh.negPlaneClearance, 762000);
    EXPECT_EQ(fresh.rbWidth, 1270000);
    EXPECT_EQ(fresh.rbClearance, 635000);
    EXPECT_EQ(fresh.rbClearances.data, 254000);
    EXPECT_EQ(fresh.rbClearances.nc, 254000);
    EXPECT_EQ(fresh.rbClearances.vscore, 254000);
    EXPECT_FALSE(fresh.robberBar);
    EXPECT_FALSE(fresh.genNegPlaneClearance);
    EXPECT_TRUE(fresh.left && fresh.right && fresh.top && fresh.bottom);

    // The settings are read when a set is constructed, so they are stored before the second set is
    // made. The edge setting is a bit mask: 2 | 8 turns right and bottom on and leaves left and
    // top off.
    AppSettings().PutInt("Advanced Panel", "RB Edges", 2 | 8);
    AppSettings().PutInt("Advanced Panel", "VT Edge Clearance", 1000);
    const CPanelLyrSet set("Mine");
    EXPECT_EQ(set.GetName(), "Mine");
    EXPECT_EQ(set.edgeClearance, 1000);
    EXPECT_FALSE(set.left);
    EXPECT_TRUE(set.right);
    EXPECT_FALSE(set.top);
    EXPECT_TRUE(set.bottom);
}

// DataClearance and NCClearance occur twice in a record under the same keywords. The position
// alone tells the groups apart: those before the robber bar switch belong to the pattern, those
// after it to the bars.
TEST_F(PanelLayerSetTest, ARecordReadsBackToTheSameSetWithTheTwoDataClearancesInOrder)
{
    CPanelLyrSet set;
    FillEverySetField(set);
    const std::string text = Text(set, m_design.get());
    EXPECT_NE(text.find("\t\t\tName\t\"Vent \\\"A\\\"\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\tDataClearance\t22\n\t\t\tNCClearance\t33\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\tDataClearance\t77\n\t\t\tNCClearance\t88\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\tNegPlaneClearance\tffffff00\n"), std::string::npos) << text;
    // Rows carry the layer's position plus one and its type name, in the order of the set: layer 2
    // becomes 3, "Bottom" and layer 0 becomes 1, "Top".
    EXPECT_NE(text.find("\t\t\t\tLayer\t3, \"Bottom\"\n\t\t\t\tLayer\t1, \"Top\"\n"), std::string::npos) << text;

    CPatternLineReader in(Body(text) + "\t\t$End\n");
    CPanelLyrSet back;
    std::string error;
    ASSERT_TRUE(back.Read(in, m_apertures.get(), &error)) << error;
    // Read only stores the rows as saved; this step turns them into layer positions of the design.
    // Until it has run, Layers() cannot give {2, 0}.
    back.ResolveSavedLayers(*m_design);
    EXPECT_EQ(back.GetName(), "Vent \"A\"");
    EXPECT_EQ(back.clearances.data, 0x22);
    EXPECT_EQ(back.rbClearances.data, 0x77);
    EXPECT_EQ(back.negPlaneClearance, -0x100);
    EXPECT_EQ(back.GetPatternType(), kPatternStarBurst);
    EXPECT_EQ(back.Layers(), (std::vector<int>{2, 0}));
    // Writing the set again and comparing the whole text covers the fields that have no check of
    // their own above, such as the V-score clearances, the sides and the hatch line.
    EXPECT_EQ(Text(back, m_design.get()), text);
}

// Uses a literal text instead of the output of Write, so that a matching change in both Write and
// Read cannot hide that stored records no longer load. It also lacks the NC and V-score lines and
// ends with the layer list, without the record's closing $End.
TEST_F(PanelLayerSetTest, ARecordAsStoredDesignsHoldItReads)
{
    const std::string text =
        "\t\t\tName\t\"Dots\"\n"
        "\t\t\t$Pattern\n\t\t\t\tType\tDot\n\t\t\t\tShape\tSquare, \"\"\n\t\t\t\tSize\t1f018\n"
        "\t\t\t\tOffsets\t0, 3e030, 3e030, 3e030\n\t\t\t\tMeasureToEdge\tNo\n\t\t\t\tPolarity\tNeg\n\t\t\t$End\n"
        "\t\t\t$Pattern\n\t\t\t\tType\tHatched\n\t\t\t\tLine\t0, 1, c670, 7c060, 0\n\t\t\t\tLine\t1, 0, c670, 7c060, 45\n"
        "\t\t\t\tLine\t2, 1, c670, 7c060, 90\n\t\t\t\tPolarity\tPos\n\t\t\t$End\n"
        "\t\t\t$Pattern\n\t\t\t\tType\tStarburst\n\t\t\t\tNumber\t24\n\t\t\t\tSize\t3a2290\n\t\t\t\tAngle\t0\n"
        "\t\t\t\tPolarity\tPos\n\t\t\t$End\n"
        "\t\t\t$Pattern\n\t\t\t\tType\tSolid\n\t\t\t$End\n"
        "\t\t\tPatternType\tDot\n\t\t\tEdgeClearance\t7c07c\n\t\t\tDataClearance\tba0b8\n"
        "\t\t\tRobbarBar\tYes\n\t\t\tWidth\t136126\n\t\t\tClearance\t9b08b\n\t\t\tDataClearance\t3e030\n"
        "\t\t\tLeft\tYes\n\t\t\tRight\tNo\n\t\t\tTop\tYes\n\t\t\tBottom\tYes\n"
        "\t\t\tNegPlaneClearance\tfff45f48\n\t\t\tGenNegPlaneClearance\tYes\n"
        "\t\t\t$LayerSetLayers\n\t\t\t\tLayer\t1, \"Top\"\n\t\t\t\tLayer\t5, \"Plane Neg\"\n\t\t\t$End\n";
    CPatternLineReader in(text);
    CPanelLyrSet set;
    std::string error;
    ASSERT_TRUE(set.Read(in, m_apertures.get(), &error)) << error;
    set.ResolveSavedLayers(*m_design);
    EXPECT_EQ(set.GetName(), "Dots");
    EXPECT_EQ(set.GetPatternType(), kPatternDot);
    EXPECT_EQ(set.dot.size, 0x1f018);
    EXPECT_FALSE(set.dot.positive);
    // The second number of a Line row is the switch: row 1 reads 1, 0 and is off, while rows 0 and
    // 2 have a 1 there.
    EXPECT_FALSE(set.hatched.lines[1].enabled);
    EXPECT_EQ(set.edgeClearance, 0x7c07c);
    EXPECT_EQ(set.clearances.data, 0xba0b8);
    // The record has no NCClearance, so the value a new set starts with must remain.
    EXPECT_EQ(set.clearances.nc, CPanelLyrSet().clearances.nc);
    EXPECT_TRUE(set.robberBar);
    EXPECT_EQ(set.rbWidth, 0x136126);
    EXPECT_EQ(set.rbClearance, 0x9b08b);
    EXPECT_EQ(set.rbClearances.data, 0x3e030);
    EXPECT_TRUE(set.left && set.top && set.bottom);
    EXPECT_FALSE(set.right);
    // fff45f48 is the 32-bit two's complement of ba0b8: the two add up to 100000000.
    EXPECT_EQ(set.negPlaneClearance, -0xba0b8);
    EXPECT_TRUE(set.genNegPlaneClearance);
    // Row 1, "Top" lands on layer 0 and row 5, "Plane Neg" on layer 4; both find their type at
    // their own number.
    EXPECT_EQ(set.Layers(), (std::vector<int>{0, 4}));
}

// An optional line that is missing must neither fail the read nor reset the field. The drop list
// of a case also tells the checks below what to expect, so a new case needs a look at the
// conditions on c.drop and c.what.
TEST_F(PanelLayerSetTest, OptionalLinesLeftOutKeepTheFieldsAsTheyWere)
{
    CPanelLyrSet set;
    FillEverySetField(set);
    const std::string body = Body(Text(set, m_design.get()));
    const struct {
        const char* what;
        std::vector<std::string> drop;
    } cases[] = {
        {"no NC or V-score clearance in either group",
         {"\t\t\tNCClearance\t33\n", "\t\t\tVScoreClearance\t44\n", "\t\t\tNCClearance\t88\n",
          "\t\t\tVScoreClearance\t99\n"}},
        {"no robber bar data clearance", {"\t\t\tDataClearance\t77\n"}},
        {"no negative-plane clearance", {"\t\t\tNegPlaneClearance\tffffff00\n\t\t\tGenNegPlaneClearance\tYes\n"}},
    };
    for (const auto& c : cases) {
        std::string text = body;
        for (const std::string& line : c.drop)
            text = Without(text, line);
        CPatternLineReader in(text);
        CPanelLyrSet back;
        // Values that a new set does not have are put in first. If Read reset the two fields when
        // their lines are missing, the 5 would be lost and the switch would go off.
        back.genNegPlaneClearance = true;
        back.negPlaneClearance = 5;
        std::string error;
        ASSERT_TRUE(back.Read(in, nullptr, &error)) << c.what << ": " << error;
        const CPanelLyrSet fresh;
        // The case with four dropped lines is recognised by their number alone; another case of
        // four lines would be mistaken for it.
        const bool ncGone = c.drop.size() == 4;
        EXPECT_EQ(back.clearances.data, 0x22) << c.what;
        EXPECT_EQ(back.clearances.nc, ncGone ? fresh.clearances.nc : 0x33) << c.what;
        EXPECT_EQ(back.clearances.vscore, ncGone ? fresh.clearances.vscore : 0x44) << c.what;
        // The second and the third case both have a single entry in drop, so the text "77" is
        // needed to tell the robber bar data clearance from the negative-plane pair.
        EXPECT_EQ(back.rbClearances.data, c.drop.size() == 1 && c.drop[0].find("77") != std::string::npos
                                              ? fresh.rbClearances.data
                                              : 0x77)
            << c.what;
        EXPECT_EQ(back.rbClearances.nc, ncGone ? fresh.rbClearances.nc : 0x88) << c.what;
        EXPECT_EQ(back.rbClearances.vscore, ncGone ? fresh.rbClearances.vscore : 0x99) << c.what;
        const bool negGone = std::string(c.what) == "no negative-plane clearance";
        EXPECT_EQ(back.negPlaneClearance, negGone ? 5 : -0x100) << c.what;
        // True in all cases: either the record says Yes or the value set before the read is kept.
        EXPECT_TRUE(back.genNegPlaneClearance) << c.what;
        // The layers were never matched here, so the two rows are still waiting as saved rows.
        EXPECT_EQ(back.SavedLayers().size(), 2u) << c.what;
    }
}

// Each case spoils a valid record in a single place, so a failure can be put down to that place.
// Besides returning false, Read has to leave a message for the caller.
TEST_F(PanelLayerSetTest, ARecordOutOfOrderOrMalformedFails)
{
    CPanelLyrSet set;
    FillEverySetField(set);
    const std::string body = Body(Text(set, m_design.get()));
    // Changes the first occurrence only. As in Without, a text that is not found fails the test
    // instead of passing on an unchanged record.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = body;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty name", replaced("\"Vent \\\"A\\\"\"", "\"\"")},
        {"name without quotes", replaced("\"Vent \\\"A\\\"\"", "Vent")},
        {"no edge clearance", Without(body, "\t\t\tEdgeClearance\t11\n")},
        {"edge clearance not hexadecimal", replaced("EdgeClearance\t11", "EdgeClearance\t1g")},
        {"edge clearance of nine digits", replaced("EdgeClearance\t11", "EdgeClearance\t111111111")},
        {"no robber bar switch", Without(body, "\t\t\tRobbarBar\tYes\n")},
        {"sides out of order", replaced("\t\t\tLeft\tNo\n\t\t\tRight\tYes\n", "\t\t\tRight\tYes\n\t\t\tLeft\tNo\n")},
        {"negative-plane clearance without its switch", Without(body, "\t\t\tGenNegPlaneClearance\tYes\n")},
        {"a pattern block missing", Without(body, "\t\t\t$Pattern\n\t\t\t\tType\tSolid\n\t\t\t$End\n")},
        {"pattern type of two words", replaced("PatternType\tStarburst", "PatternType\tStar burst")},
        {"layer row without a comma", replaced("Layer\t3, \"Bottom\"", "Layer\t3 \"Bottom\"")},
        {"layer row with a word for a number", replaced("Layer\t3, \"Bottom\"", "Layer\tx, \"Bottom\"")},
        {"layer row beyond 32 bits", replaced("Layer\t3, \"Bottom\"", "Layer\t99999999999, \"Bottom\"")},
        {"the record ends in its layer list", body.substr(0, body.rfind("\t\t\t$End\n"))},
    };
    // A new reader and a new set per case, so that nothing left by one failed read can influence
    // the next.
    for (const auto& c : cases) {
        CPatternLineReader in(c.text);
        CPanelLyrSet back;
        std::string error;
        EXPECT_FALSE(back.Read(in, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Tests the limit from both sides: exactly kMaxPanelLayerSetRows rows are read, one more makes the
// record fail.
TEST_F(PanelLayerSetTest, TheLayerRowsAreBoundedPerRecord)
{
    CPanelLyrSet set;
    const std::string head = Body(Text(set, nullptr));
    for (const std::size_t rows : {kMaxPanelLayerSetRows, kMaxPanelLayerSetRows + 1}) {
        std::string list;
        for (std::size_t i = 0; i < rows; ++i)
            list += "\t\t\t\tLayer\t1, \"Top\"\n";
        std::string text = head;
        // The last $End with three tabs closes the layer list, so the rows inserted before it are
        // inside that list.
        text.insert(text.rfind("\t\t\t$End\n"), list);
        CPatternLineReader in(text);
        CPanelLyrSet back;
        std::string error;
        EXPECT_EQ(back.Read(in, nullptr, &error), rows == kMaxPanelLayerSetRows) << rows << " " << error;
    }
}

// Reading stops at the first bad set but keeps the complete ones before it. The count in the log
// must agree with the number kept: with a broken third set, the list holds 2 and the line says
// that the 2 before it were kept.
TEST_F(PanelLayerSetTest, AListThatFailsKeepsTheSetsBeforeItAndSaysSo)
{
    CPanelLyrSet a("A"), b("B");
    std::string good;
    a.Write(good, m_design.get());
    b.Write(good, m_design.get());
    const struct {
        const char* what;
        std::string text;
        bool ok;
        int count;
    } cases[] = {
        {"two sets", good, true, 2},
        {"an empty list", "", true, 0},
        {"a closing end in the text", good + "\t$End\n\t\t$PanelLayerSet\n", true, 2},
        {"a broken third set", good + "\t\t$PanelLayerSet\n\t\t\tName\t\"\"\n\t\t$End\n", false, 2},
        {"a stray line", "\t\tSomething\n" + good, false, 0},
        {"a set without its end", good.substr(0, good.rfind("\t\t$End\n")), false, 1},
    };
    for (const auto& c : cases) {
        ResetLogList();
        CPanelLyrSetList list;
        // The list is not empty before the read. The expected counts, above all the 0 for an empty
        // text, show that Read replaces the old content and does not append to it.
        list.AppendNew();
        EXPECT_EQ(list.Read(c.text, nullptr), c.ok) << c.what;
        EXPECT_EQ(list.GetCount(), c.count) << c.what;
        const std::vector<std::string> log = Logged();
        if (c.ok) {
            EXPECT_TRUE(log.empty()) << c.what;
        } else {
            ASSERT_EQ(log.size(), 1u) << c.what;
            EXPECT_NE(log[0].find("were left out, the " + std::to_string(c.count) + " before it were kept"),
                      std::string::npos)
                << log[0];
        }
    }
}

// At the limit the read succeeds. With one set more it reports failure and still keeps the first
// kMaxPanelLayerSets sets, hence the same expected count in both rounds.
TEST_F(PanelLayerSetTest, TheSetsOfAFileAreBounded)
{
    std::string one;
    CPanelLyrSet().Write(one, nullptr);
    for (const std::size_t count : {kMaxPanelLayerSets, kMaxPanelLayerSets + 1}) {
        std::string text;
        text.reserve(one.size() * count);
        for (std::size_t i = 0; i < count; ++i)
            text += one;
        CPanelLyrSetList list;
        EXPECT_EQ(list.Read(text, nullptr), count == kMaxPanelLayerSets) << count;
        EXPECT_EQ(static_cast<std::size_t>(list.GetCount()), kMaxPanelLayerSets) << count;
    }
}

// The order of the choices: the own number if the type fits, the first layer of the type not yet
// in the set, the own number if it is an Other layer, the first free Other layer, and last -1.
// Number 3 saved as Top gives 0 when Top is free and 3 when Top is taken, although Other layer 1
// comes earlier.
TEST_F(PanelLayerSetTest, SavedLayersLandOnTheLayerOfTheirNumberOrTypeOrOnAnOtherLayer)
{
    // 0 Top, 1 Other, 2 Bottom, 3 Other, 4 Plane Neg, 5... drawings.
    const struct {
        const char* what;
        std::vector<int> already;
        int number, type, expected;
    } cases[] = {
        {"own number of the saved type", {}, 2, LT_BOTTOM, 2},
        {"own number now another type: first of the type", {}, 3, LT_TOP, 0},
        {"first of the type already in the set: own Other", {0}, 3, LT_TOP, 3},
        {"own number neither: first free Other", {0}, 2, LT_TOP, 1},
        {"first Other taken: the next", {0, 1}, 2, LT_TOP, 3},
        {"no Other left: dropped", {0, 1, 3}, 2, LT_TOP, -1},
        {"number beyond the table", {0}, 99, LT_TOP, 1},
        {"negative number", {0}, -5, LT_TOP, 1},
    };
    for (const auto& c : cases) {
        CPanelLyrSet set;
        for (int n : c.already)
            set.AddLayer(n);
        // ResolveLayer takes the position counted from zero, while the rows of a record count from
        // one. A number outside the table, such as 99 or -5, simply skips the choices that look at
        // the own number.
        EXPECT_EQ(set.ResolveLayer(*m_design, c.number, c.type), c.expected) << c.what;
    }

    // The rows in turn: Top on its own number; the Bottom number saved as Top goes to the free
    // Other layers, then nowhere, and each row left out says so in the log.
    std::string text = Body(Text(CPanelLyrSet(), m_design.get()));
    // Five rows: the first takes layer 0. Number 3 is position 2, a Bottom layer, and Top is
    // already used, so the next two rows take the Other layers 1 and 3 and the last two find
    // nothing. That leaves three layers and two log lines.
    text.insert(text.rfind("\t\t\t$End\n"), "\t\t\t\tLayer\t1, \"Top\"\n\t\t\t\tLayer\t3, \"Top\"\n"
                                            "\t\t\t\tLayer\t3, \"Top\"\n\t\t\t\tLayer\t3, \"Top\"\n"
                                            "\t\t\t\tLayer\t3, \"Top\"\n");
    CPatternLineReader in(text);
    CPanelLyrSet back;
    ASSERT_TRUE(back.Read(in, nullptr, nullptr));
    // Emptied after the read, so that the two expected lines can only come from the matching.
    ResetLogList();
    back.ResolveSavedLayers(*m_design);
    EXPECT_EQ(back.Layers(), (std::vector<int>{0, 1, 3}));
    ASSERT_EQ(Logged().size(), 2u);
    // The message gives the number as the record has it, counted from one, and the saved type
    // name.
    EXPECT_NE(Logged()[0].find("saved layer 3 (Top) matches no layer of the design"), std::string::npos);
}

// ResolveSavedLayers is deliberately not called. A set loaded and saved without having met a
// design must keep its rows, numbers and type names unchanged, or the layers would be lost by
// saving.
TEST_F(PanelLayerSetTest, RowsNeverMatchedAreWrittenBackAsRead)
{
    const std::string rows = "\t\t\t\tLayer\t40, \"Silk Top\"\n\t\t\t\tLayer\t2, \"Inner\"\n";
    std::string text = Body(Text(CPanelLyrSet(), nullptr));
    text.insert(text.rfind("\t\t\t$End\n"), rows);
    CPatternLineReader in(text);
    CPanelLyrSet back;
    ASSERT_TRUE(back.Read(in, nullptr, nullptr));
    EXPECT_NE(Text(back, nullptr).find(rows), std::string::npos);
}

TEST_F(PanelLayerSetTest, TheListCopiesFindsAndKeepsOneCurrentSet)
{
    CPanelLyrSetList list;
    FillEverySetField(list.AppendNew());
    // The list takes ownership and hands back a reference, which stays usable while other sets are
    // added or removed, until this set itself leaves the list.
    CPanelLyrSet& second = list.Append(std::make_unique<CPanelLyrSet>("Bars"));
    list.SetCurrent(&second);
    second.GetPreviewLayer();

    CPanelLyrSetList copy;
    // A set already in the target shows that CopyTo replaces the content: two sets remain, not
    // three.
    copy.AppendNew();
    list.CopyTo(copy);
    ASSERT_EQ(copy.GetCount(), 2);
    // The comparison ignores which set is current: in the source it is the second, in the copy
    // none, and the lists still count as the same.
    EXPECT_TRUE(copy.SameAs(list));
    EXPECT_EQ(copy.GetCurrent(), nullptr);
    EXPECT_EQ(copy.GetAt(0)->GetPatternType(), kPatternStarBurst);
    EXPECT_EQ(copy.GetAt(0)->Layers(), (std::vector<int>{2, 0}));

    // Names are compared without regard to case but over their whole length, so "bars" finds
    // "Bars" and "bar" does not.
    EXPECT_EQ(list.FindByName("bars"), &second);
    EXPECT_EQ(list.FindByName("bar"), nullptr);
    EXPECT_EQ(list.GetCurrent(), &second);
    // Making another set current takes the mark off the previous one, so at most one set carries
    // it. Null takes it off altogether.
    list.SetCurrent(list.GetAt(0));
    EXPECT_FALSE(second.current);
    list.SetCurrent(nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);

    // The removed set is not destroyed but handed to the caller, so the reference second stays
    // valid as long as taken holds it.
    std::unique_ptr<CPanelLyrSet> taken = list.RemoveByName("BARS");
    EXPECT_EQ(taken.get(), &second);
    EXPECT_EQ(list.GetCount(), 1);
    CPanelLyrSetList target;
    copy.MoveTo(target);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(target.GetCount(), 2);
}

// A kind outside 1 to 4 is stored as kPatternNone and not kept as it came, so GetActivePattern
// returns null for 0, 5 and -1 and a pattern for the rest.
TEST_F(PanelLayerSetTest, TheActivePatternFollowsItsKind)
{
    CPanelLyrSet set;
    const struct {
        int kind, active;
    } cases[] = {{1, kPatternDot}, {2, kPatternHatched}, {3, kPatternStarBurst}, {4, kPatternSolid}, {0, kPatternNone},
                 {5, kPatternNone}, {-1, kPatternNone}};
    for (const auto& c : cases) {
        set.SetPatternType(c.kind);
        EXPECT_EQ(set.GetPatternType(), c.active) << c.kind;
        EXPECT_EQ(set.GetActivePattern() ? set.GetActivePattern()->GetType() : 0, c.active) << c.kind;
    }
    CVTPatternHatched hatched;
    hatched.border = 77;
    // Copies the pattern into the member for its type and makes that type the active one in the
    // same step.
    set.SetPattern(hatched);
    EXPECT_EQ(set.GetPatternType(), kPatternHatched);
    EXPECT_EQ(set.hatched.border, 77);
}

// The name must begin with the word, in any case, and may go on after it. A shorter name, the word
// further inside, an empty name and a null layer do not count.
TEST_F(PanelLayerSetTest, KeepOutLayersAreNamedSo)
{
    const struct {
        const char* name;
        bool keepOut;
    } cases[] = {{"KeepOut", true},  {"KEEPOUTx", true}, {"keepout_top", true},
                 {"KeepOu", false},  {"MyKeepOut", false}, {"", false}};
    for (const auto& c : cases) {
        L(5).SetLyrName(c.name);
        EXPECT_EQ(IsKeepOutLayer(&L(5)), c.keepOut) << c.name;
    }
    EXPECT_FALSE(IsKeepOutLayer(nullptr));
}

// The strips come in the order left, right, top, bottom, with y growing upwards. On a panel of
// 1000 x 800 the left strip runs from 10 to 10 + 50 = 60, the right one from 1000 - 10 - 50 = 940
// to 990, and the top one starts at 800 - 60 = 740. They overlap in the corners.
TEST_F(PanelLayerSetTest, RobberBarStripsLieInsideThePanelByTheClearance)
{
    CPanelLyrSet set;
    set.rbClearance = 10;
    set.rbWidth = 50;
    TRct<int> s[4];
    // With the robber bar switched off there is nothing to return, so the array must not be read
    // after a false result.
    EXPECT_FALSE(set.GetRobberBarStrips(TRct<int>(0, 0, 1000, 800), s));
    set.robberBar = true;
    ASSERT_TRUE(set.GetRobberBarStrips(TRct<int>(0, 0, 1000, 800), s));
    EXPECT_EQ(s[0], TRct<int>(10, 10, 60, 790));
    EXPECT_EQ(s[1], TRct<int>(940, 10, 990, 790));
    EXPECT_EQ(s[2], TRct<int>(10, 740, 990, 790));
    EXPECT_EQ(s[3], TRct<int>(10, 10, 990, 60));
}

TEST_F(PanelLayerSetTest, RobberBarsFormAFrameOrAStripAndKeepClearOfKeepOutAndNCData)
{
    const TRct<int> panel(0, 0, 1000 * kSetMil, 800 * kSetMil);
    // Makes the bars anew on layers 0, 5 and 7, with all four sides or the left one only. Old
    // generated items are removed first, or the second call would be judged by the bars of the
    // first. The generated items stay in the design when the list goes out of scope.
    const auto bars = [&](bool allSides) {
        m_design->DeleteGeneratedItems();
        CPanelLyrSetList list;
        CPanelLyrSet& set = list.AppendNew();
        set.robberBar = true;
        set.rbClearance = 10 * kSetMil;
        set.rbWidth = 50 * kSetMil;
        // Data keeps 5 mil away, NC 20 mil; the distances checked further down follow from these
        // two values.
        set.rbClearances = {5 * kSetMil, 20 * kSetMil, 0};
        set.left = true;
        set.right = set.top = set.bottom = allSides;
        set.AddLayer(0);
        set.AddLayer(5);
        set.AddLayer(7);
        std::unique_ptr<CPolygon> outline = RectToPolygon(panel);
        list.Generate(panel, outline.get(), *m_design);
    };
    bars(true);
    // One closed frame: the corners are merged, the middle is open.
    EXPECT_EQ(Generated(0).size(), 1u);
    // In mils the left bar spans 10 to 60 across and the top bar 740 to 790 up. (970, 20) lies in
    // the corner of the right and bottom bars, and (5, 400) in the 10 mil margin outside the
    // frame.
    EXPECT_TRUE(Covers(0, 30 * kSetMil, 400 * kSetMil));
    EXPECT_TRUE(Covers(0, 500 * kSetMil, 770 * kSetMil));
    EXPECT_TRUE(Covers(0, 970 * kSetMil, 20 * kSetMil));
    EXPECT_FALSE(Covers(0, 500 * kSetMil, 400 * kSetMil));
    EXPECT_FALSE(Covers(0, 5 * kSetMil, 400 * kSetMil));
    bars(false);
    // With the left side alone the bar still reaches into both corners, from 10 to 790 mil up,
    // while the place of the bottom bar stays empty.
    EXPECT_TRUE(Covers(0, 30 * kSetMil, 15 * kSetMil));
    EXPECT_TRUE(Covers(0, 30 * kSetMil, 785 * kSetMil));
    EXPECT_FALSE(Covers(0, 500 * kSetMil, 20 * kSetMil));

    // A keep-out layer of the set gets no bars; the others keep clear of its data, and of every
    // NC layer's data whether or not it is in the set.
    L(5).SetLyrName("KEEPOUTx");
    ASSERT_TRUE(L(5).AddFlash(TPt<int>(30 * kSetMil, 400 * kSetMil), 10, 0, 0, 0, false));
    // Layer 6 is not in the set on purpose: NC data must push the bars back all the same.
    L(6).Type = LT_NC;
    ASSERT_TRUE(L(6).AddFlash(TPt<int>(30 * kSetMil, 200 * kSetMil), 10, 0, 0, 0, false));
    // The first layer's own data: only its own bars keep clear of it.
    ASSERT_TRUE(L(0).AddFlash(TPt<int>(30 * kSetMil, 600 * kSetMil), 10, 0, 0, 0, false));
    bars(false);
    EXPECT_FALSE(Covers(0, 30 * kSetMil, 600 * kSetMil));
    EXPECT_TRUE(Covers(7, 30 * kSetMil, 600 * kSetMil));
    EXPECT_TRUE(Generated(5).empty());
    EXPECT_FALSE(Covers(0, 30 * kSetMil, 400 * kSetMil));
    // The point is 9 mil from the centre of the flash; its radius of 5 plus the clearance of 5
    // opens the bar up to 10 mil.
    EXPECT_FALSE(Covers(0, 30 * kSetMil + 5 * kSetMil + 4 * kSetMil, 400 * kSetMil));  // within 5 mil of the 10 mil flash
    EXPECT_TRUE(Covers(0, 30 * kSetMil, 450 * kSetMil));
    // Here the opening reaches 5 + 20 = 25 mil from the centre and the point is 20 mil away. With
    // the data clearance of 5 mil it would be covered, so this also tells the two clearances
    // apart.
    EXPECT_FALSE(Covers(0, 30 * kSetMil, 200 * kSetMil + 5 * kSetMil + 15 * kSetMil));  // within 20 mil of the NC flash
    EXPECT_TRUE(Covers(0, 30 * kSetMil, 260 * kSetMil));
    // Every layer of the set keeps the same clearances, not only the first.
    EXPECT_FALSE(Covers(7, 30 * kSetMil, 400 * kSetMil));
    EXPECT_FALSE(Covers(7, 30 * kSetMil, 200 * kSetMil));
    EXPECT_TRUE(Covers(7, 30 * kSetMil, 260 * kSetMil));
}

// The board images placed on the panel: the negative-plane clearance leaves out those mapped onto
// the plane, the robber bars keep clear of those near the frame.
TEST_F(PanelLayerSetTest, BoardImagesAreLeftOutOfClearancesAndBars)
{
    const TRct<int> panel(0, 0, 1000 * kSetMil, 800 * kSetMil);
    // The image covers 0 to 100 mil across and 300 to 400 mil up, so it lies across the left bar,
    // which runs from 10 to 60 mil.
    CPanelBlock* block = PlaceImage(TPt<int>(0, 300 * kSetMil));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetInstances().size(), 1u);
    CPanelLyrSetList list;
    CPanelLyrSet& set = list.AppendNew();
    set.robberBar = true;
    set.rbClearance = 10 * kSetMil;
    set.rbWidth = 50 * kSetMil;
    set.rbClearances.data = 20 * kSetMil;
    set.left = true;
    set.right = set.top = set.bottom = false;
    set.genNegPlaneClearance = true;
    set.negPlaneClearance = 5 * kSetMil;
    set.AddLayer(0);
    set.AddLayer(4);
    set.AddLayer(7);
    std::unique_ptr<CPolygon> outline = RectToPolygon(panel);
    list.Generate(panel, outline.get(), *m_design);
    // Layer 0 takes the image's Top: its bar stops 20 mil short of the image, the others run on.
    EXPECT_FALSE(Covers(0, 30 * kSetMil, 350 * kSetMil));
    // With 20 mil clearance the bar is open from 280 to 420 mil: 410 falls inside the opening, 430
    // outside.
    EXPECT_FALSE(Covers(0, 30 * kSetMil, 410 * kSetMil));
    EXPECT_TRUE(Covers(0, 30 * kSetMil, 430 * kSetMil));
    // No image layer is mapped onto layer 7, so the image does not interrupt the bar there.
    EXPECT_TRUE(Covers(7, 30 * kSetMil, 350 * kSetMil));
    // The plane's clearance covers the image once the image's Top maps onto the plane.
    EXPECT_TRUE(Covers(4, 50 * kSetMil, 350 * kSetMil));
    // Generate is called again on the same list, so what it made before has to go first; otherwise
    // the old clearance would still cover the point tested next.
    m_design->DeleteGeneratedItems();
    block->SetLayerMapping(4, 0);
    list.Generate(panel, outline.get(), *m_design);
    // With the image's Top on the plane, the new clearance is open over the image and still covers
    // the panel away from it, as the next point shows.
    EXPECT_FALSE(Covers(4, 50 * kSetMil, 350 * kSetMil));
    EXPECT_TRUE(Covers(4, 500 * kSetMil, 350 * kSetMil));
}

TEST_F(PanelLayerSetTest, RobberBarsThatDoNotFitThePanelAreLeftOutWithALogLine)
{
    // Opposite bars of a 1000 x 800 mil panel meet once clearance and width reach 400 mil.
    const TRct<int> panel(0, 0, 1000 * kSetMil, 800 * kSetMil);
    // The shorter side decides. 389 + 10 = 399 mil leaves a gap between the bottom and top bars,
    // 390 + 10 = 400 leaves none. Exchanging width and clearance gives the same limit, and a width
    // of zero or less never makes a bar.
    const struct {
        int width, clearance;
        bool made;
    } cases[] = {{50, 10, true}, {0, 10, false}, {-5, 10, false}, {389, 10, true}, {390, 10, false},
                 {10, 389, true}, {10, 390, false}};
    for (const auto& c : cases) {
        m_design->DeleteGeneratedItems();
        ResetLogList();
        CPanelLyrSetList list;
        CPanelLyrSet& set = list.AppendNew();
        set.robberBar = true;
        set.rbWidth = c.width * kSetMil;
        set.rbClearance = c.clearance * kSetMil;
        set.AddLayer(0);
        std::unique_ptr<CPolygon> outline = RectToPolygon(panel);
        list.Generate(panel, outline.get(), *m_design);
        EXPECT_EQ(!Generated(0).empty(), c.made) << c.width << " " << c.clearance;
        // The log must be empty exactly when bars were made, so both a missing message and a
        // needless one fail the test.
        EXPECT_EQ(Logged().empty(), c.made) << c.width << " " << c.clearance;
    }
}

TEST_F(PanelLayerSetTest, NegativePlanesGetTheClearanceBeforeTheirOwnItems)
{
    const TRct<int> panel(0, 0, 1000 * kSetMil, 800 * kSetMil);
    // Placed before the generation, so that the order of the items can be checked afterwards: the
    // clearance has to be put in front of data the layer already had.
    ASSERT_TRUE(L(4).AddFlash(TPt<int>(500 * kSetMil, 400 * kSetMil), 10, 0, 0, 0, false));
    CPanelLyrSetList list;
    CPanelLyrSet& set = list.AppendNew();
    set.genNegPlaneClearance = true;
    set.negPlaneClearance = 100 * kSetMil;
    set.AddLayer(4);
    set.AddLayer(0);  // not a negative plane: no clearance
    std::unique_ptr<CPolygon> outline = RectToPolygon(panel);
    list.Generate(panel, outline.get(), *m_design);
    EXPECT_TRUE(Generated(0).empty());
    ASSERT_FALSE(Generated(4).empty());
    // Drawn in by 100 mil, the outline covers 100 to 900 mil across: the centre is inside it, the
    // point at 50 mil is not.
    EXPECT_TRUE(Covers(4, 500 * kSetMil, 400 * kSetMil));
    EXPECT_FALSE(Covers(4, 50 * kSetMil, 400 * kSetMil));
    // The layer's own flash now comes after the generated clearance.
    const CDbItem* last = L(4).GetLastItem();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetFlags() & kPanelGeneratedFlag, 0u);
    EXPECT_EQ(Generated(4, false).size(), 1u);

    // The switch off, or an outline that the clearance swallows: nothing.
    m_design->DeleteGeneratedItems();
    // 600 mil from each side is more than the height of 800 mil can give, so nothing remains of
    // the outline and no item is made.
    set.negPlaneClearance = 600 * kSetMil;
    list.Generate(panel, outline.get(), *m_design);
    EXPECT_TRUE(Generated(4).empty());
    set.negPlaneClearance = 100 * kSetMil;
    set.genNegPlaneClearance = false;
    list.Generate(panel, outline.get(), *m_design);
    EXPECT_TRUE(Generated(4).empty());
}

TEST_F(PanelLayerSetTest, VentingGoesOnEveryLayerButTheKeepOutsAndRegeneratesOnce)
{
    // The record belongs to the design from here on, and the reference is valid only as long as
    // the design keeps it.
    CPanelData& record = SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
    record.sizeX = 1000 * kSetMil;
    record.sizeY = 800 * kSetMil;
    record.createBorder = false;
    CPanelLyrSet& set = record.layerSets->AppendNew();
    set.SetPatternType(kPatternSolid);
    set.edgeClearance = 100 * kSetMil;
    set.AddLayer(0);
    set.AddLayer(5);
    L(5).SetLyrName("KeepOut");
    ASSERT_TRUE(GenerateVentingThieving(*m_design));
    const std::size_t first = Generated(0).size();
    EXPECT_GT(first, 0u);
    EXPECT_TRUE(Generated(5).empty());
    EXPECT_TRUE(Covers(0, 500 * kSetMil, 400 * kSetMil));
    EXPECT_FALSE(Covers(0, 50 * kSetMil, 400 * kSetMil));
    // A second run must remove its earlier items before it makes new ones; otherwise the number on
    // layer 0 would grow with every run.
    ASSERT_TRUE(GenerateVentingThieving(*m_design));
    EXPECT_EQ(Generated(0).size(), first);
    // Checked after a successful run: the busy state has been ended and the prompt line shows its
    // idle text again.
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(GetPromptLine(), kIdlePromptText);

    // Destroys the sets, so the reference set must not be used from here on, and after panelData
    // is reset the same goes for record. Without sets, or without any panel record, the call
    // returns false.
    record.layerSets.reset();
    EXPECT_FALSE(GenerateVentingThieving(*m_design));
    m_design->panelData.reset();
    EXPECT_FALSE(GenerateVentingThieving(*m_design));
}

TEST_F(PanelLayerSetTest, Cam350VentsBecomeSetsAndReportWhatTheyCannotKeep)
{
    tagCAM350VENT dots;
    dots.name = "V1";
    dots.kind = 1;
    dots.wholeDots = true;
    dots.dotRows[0] = {true, 0, 1000, 3000, 100};
    dots.dotRows[1] = {true, 0, 2000, 3000, 200};
    dots.rowDistance = 4000;
    dots.imageOffset = dots.symbolOffset = 700;
    // Both offsets are equal, so this vent brings no line about offsets; the differing dot sizes,
    // 1000 and 2000, are what it has to report.
    dots.edgeClearance = 900;
    dots.layers = {2, 0};
    tagCAM350VENT border;
    border.name = "Frame";
    border.border = true;
    border.robberBarWidth = 5000;
    // The two offsets differ, and a set has room for one data clearance. The larger, 800, is
    // taken, so that neither distance falls below what the vent asked for.
    border.imageOffset = 300;
    border.symbolOffset = 800;
    const struct {
        const char* what;
        std::vector<tagCAM350VENT> vents;
        std::vector<std::string> logged;
        int boxes;
    } cases[] = {
        {"dot rows of two sizes",
         {dots},
         {"\"V1\": Dot pattern rows have different sizes, the first size is used."},
         1},
        {"a border vent with two offsets",
         {border},
         {"\"Frame\" Specifies different offsets from image and symbols, the maximum offset is used."},
         1},
        {"both: one box after the last",
         {dots, border},
         {"\"V1\": Dot pattern rows have different sizes, the first size is used.",
          "\"Frame\" Specifies different offsets from image and symbols, the maximum offset is used."},
         1},
    };
    // The lines are logged per vent, but the box is shown once for the whole call: two vents with
    // a line each still give a single box.
    for (const auto& c : cases) {
        ResetLogList();
        HeadlessUiPort().Clear();
        CPanelLyrSetList list;
        list.AddCam350Vents(c.vents);
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.vents.size())) << c.what;
        EXPECT_EQ(Logged(), c.logged) << c.what;
        // An ASSERT, because the next check reads element 0 and would go past the end of an empty
        // list.
        ASSERT_EQ(static_cast<int>(HeadlessUiPort().Messages().size()), c.boxes) << c.what;
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
                  "Cam350 Vent definitions contained unsupported feature(s), review log for specific problems!");
    }

    CPanelLyrSet a, b;
    // From two rows the size and the column spacing come from the first, 1000 and 3000, and the
    // row offset from the second, 200. The row distance of 4000 is taken over as it is.
    a.FromCam350Vent(dots);
    EXPECT_EQ(a.GetName(), "V1");
    EXPECT_EQ(a.GetPatternType(), kPatternDot);
    EXPECT_EQ(a.dot.size, 1000);
    EXPECT_EQ(a.dot.columnSpacing, 3000);
    EXPECT_EQ(a.dot.rowSpacing, 4000);
    EXPECT_EQ(a.dot.row2Offset, 200);
    EXPECT_EQ(a.edgeClearance, 900);
    EXPECT_EQ(a.clearances.data, 700);
    EXPECT_FALSE(a.robberBar);
    EXPECT_EQ(a.Layers(), (std::vector<int>{2, 0}));
    // A border vent gives no pattern but a robber bar on all four sides; its offset therefore goes
    // to the clearances of the bars and not to those of the pattern.
    b.FromCam350Vent(border);
    EXPECT_EQ(b.GetPatternType(), kPatternNone);
    EXPECT_TRUE(b.robberBar && b.left && b.right && b.top && b.bottom);
    EXPECT_EQ(b.rbWidth, 5000);
    EXPECT_EQ(b.rbClearances.data, 800);

    // A clean vent: no line, no box; one row: twice the row distance, the first row's offset.
    tagCAM350VENT clean = dots;
    // Clearing the second row switches it off. There are then no sizes to differ, and with one row
    // the spacing doubles to 2 x 4000 = 8000, with the first row's offset of 100.
    clean.dotRows[1] = {};
    ResetLogList();
    HeadlessUiPort().Clear();
    CPanelLyrSetList list;
    list.AddCam350Vents({clean});
    EXPECT_TRUE(Logged().empty());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(list.GetAt(0)->dot.rowSpacing, 8000);
    EXPECT_EQ(list.GetAt(0)->dot.row2Offset, 100);
}

// The result is true when something could not be kept, which is exactly when a line is logged. The
// counterexamples matter as much: an offset flag with a zero offset, and an outline on a vent that
// is no hatch, stay silent.
TEST_F(PanelLayerSetTest, Cam350FeaturesWithoutAnEqualAreLogged)
{
    tagCAM350VENT v;
    v.name = "P";
    const struct {
        const char* what;
        int kind;
        bool wholeDots, outline, offsetSet;
        TPt<int> offset;
        const char* line;
    } cases[] = {
        {"pattern offset", 0, true, false, true, {5, 0}, "\"P\": Specified a pattern offset."},
        {"pattern offset flag with no offset", 0, true, false, true, {0, 0}, nullptr},
        {"partial dots", 1, false, false, false, {0, 0}, "\"P\": Permitted partial dots in the dot pattern."},
        {"outlined hatch", 2, true, true, false, {0, 0}, "\"P\": Specified outlining of the hatch pattern."},
        {"outline on a solid", 0, true, true, false, {0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        // The vent is reused, so every field that the cases vary has to be set each time, or a
        // value would carry over from the case before.
        v.kind = c.kind;
        v.wholeDots = c.wholeDots;
        v.outline = c.outline;
        v.patternOffsetSet = c.offsetSet;
        v.patternOffset = c.offset;
        ResetLogList();
        CPanelLyrSet set;
        EXPECT_EQ(set.FromCam350Vent(v), c.line != nullptr) << c.what;
        const std::vector<std::string> expected = c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(Logged(), expected) << c.what;
    }
}

TEST_F(PanelLayerSetTest, TheMacroDefinitionIsASessionValueHandedToThePanel)
{
    EXPECT_EQ(MacroLayerSetUnderDefinition(), nullptr);
    MacroLayerSetRobberBarEdge(2);  // nothing under definition: nothing happens
    EXPECT_FALSE(MacroLayerSetDefineGo(*m_design));

    // From here until DefineGo the returned set is the one that the macro calls below work on, so
    // the test can look at their effect through the reference.
    CPanelLyrSet& set = MacroLayerSetBegin();
    set.SetName("Vent");
    const struct {
        std::vector<int> calls;
        bool left, right, top, bottom;
    } edges[] = {
        {{2, 4}, false, true, false, true},
        {{7}, false, false, false, false},
        {{1, 1}, true, false, false, false},
    };
    for (const auto& c : edges) {
        // All four sides are on at the start of each case, as in a new set. The first side named
        // then leaves only itself on, and further ones are added: 2 and 4 give right and bottom.
        // Naming a side twice does not switch it off, and the unknown side 7 leaves none.
        set.left = set.right = set.top = set.bottom = true;
        for (int side : c.calls)
            MacroLayerSetRobberBarEdge(side);
        EXPECT_EQ(set.left, c.left);
        EXPECT_EQ(set.right, c.right);
        EXPECT_EQ(set.top, c.top);
        EXPECT_EQ(set.bottom, c.bottom);
    }
    MacroLayerSetAddLayer(*m_design, 2);
    MacroLayerSetAddLayer(*m_design, 2);
    MacroLayerSetAddLayer(*m_design, 999);
    MacroLayerSetAddLayerType(*m_design, LT_UNDEFINED);
    // Layer 2 is kept twice because adding does not look for duplicates. 999 is beyond the table
    // and left out, and the type adds the two Other layers, 1 and 3.
    EXPECT_EQ(set.Layers(), (std::vector<int>{2, 2, 1, 3}));
    MacroLayerSetNegPlaneClearance(3000);
    // Giving the clearance also switches it on; the macro needs no second call for that.
    EXPECT_TRUE(set.genNegPlaneClearance);
    EXPECT_EQ(set.negPlaneClearance, 3000);

    // A pattern file of the star burst kind: the dot, hatched and solid attempts fail first and
    // leave those patterns as they were.
    CVTPatternStarBurst star;
    star.number = 7;
    const std::string path = m_folder.Path() + "/star.pat";
    ASSERT_TRUE(star.SaveFile(path));
    const int dotSize = set.dot.size;
    EXPECT_TRUE(MacroLayerSetVentThieving(path, m_apertures.get()));
    EXPECT_EQ(set.GetPatternType(), kPatternStarBurst);
    EXPECT_EQ(set.starBurst.number, 7);
    EXPECT_EQ(set.dot.size, dotSize);
    // A file that cannot be read returns false and leaves the star burst of the successful call
    // before it active.
    EXPECT_FALSE(MacroLayerSetVentThieving(m_folder.Path() + "/none.pat", m_apertures.get()));
    EXPECT_EQ(set.GetPatternType(), kPatternStarBurst);
    // The word "solid" is accepted in place of a path, so no file is needed for this kind.
    EXPECT_TRUE(MacroLayerSetVentThieving("solid", m_apertures.get()));
    EXPECT_EQ(set.GetPatternType(), kPatternSolid);

    // The design gets a panel; a set of the same name (any case) is replaced.
    ASSERT_EQ(GetPanelData(*m_design), nullptr);
    // The set moves into the panel record, which is created when the design has none. After that
    // nothing is under definition, so a new Begin starts with a fresh set.
    ASSERT_TRUE(MacroLayerSetDefineGo(*m_design));
    EXPECT_EQ(MacroLayerSetUnderDefinition(), nullptr);
    CPanelData* record = GetPanelData(*m_design);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->layerSets->GetCount(), 1);
    MacroLayerSetBegin().SetName("VENT");
    ASSERT_TRUE(MacroLayerSetDefineGo(*m_design));
    // "VENT" has taken the place of "Vent": the count stays 1 and the name is the new one, so
    // running a macro again does not pile up sets.
    ASSERT_EQ(record->layerSets->GetCount(), 1);
    EXPECT_EQ(record->layerSets->GetAt(0)->GetName(), "VENT");

    // A definition never finished goes with the session.
    MacroLayerSetBegin();
    ResetSession();
    EXPECT_EQ(MacroLayerSetUnderDefinition(), nullptr);
}

TEST_F(PanelLayerSetTest, SetsFollowTheirLayersWhenTheTableMovesThem)
{
    // Sets hold layer positions, not the layers themselves. The listener has to be registered
    // before the move, or the set would keep 2 and 4 and then mean other layers.
    AddLayerTableListener(&PanelLayerSetRenumbering());
    CPanelData& record = SetPanelData(*m_design, std::make_unique<CPanelData>(m_design.get()));
    CPanelLyrSet& set = record.layerSets->AppendNew();
    set.AddLayer(2);
    set.AddLayer(4);
    // The IDs are noted before the move because they go with the layers, while positions change;
    // they prove that the set still means the same two layers.
    const uint32_t bottom = L(2).ID, plane = L(4).ID;
    // Moving layer 0 to position 4 shifts layers 1 to 4 down by one, so Bottom goes from 2 to 1
    // and the plane from 4 to 3.
    ASSERT_TRUE(MoveLayerTo(*m_design, 0, 4));
    ASSERT_EQ(set.Layers().size(), 2u);
    EXPECT_EQ(L(set.Layers()[0]).ID, bottom);
    EXPECT_EQ(L(set.Layers()[1]).ID, plane);
    EXPECT_EQ(set.Layers(), (std::vector<int>{1, 3}));
}
