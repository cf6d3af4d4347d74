// Over/undersize of filled polygon items: the per-edge amount of each basis, the sizing of items
// with their voids and polarity, implosions and their report, the settings and the dialog.
#include <optional>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "fab/PolyOverUnder.h"
#include "geom/Polygon.h"
#include "layers/LayerFixture.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// The sizing functions read their settings from one shared record, so the tests assign
// PolyOverUnderSettings() before they call them. The helpers build such records and find the
// polygons again afterwards.
class PolyOverUnderTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // Undo frames are recorded so that a test can check the name under which an edit was
        // filed.
        SetUndoRecorder(&undo);
        m_table = NewTable();
        m_layer = m_table->GetLayer(0);
    }
    // The polygon is built locally and the pointer returned is the layer's item, read back after
    // the add. An optional hole becomes one void, with its first corner repeated to close it.
    CDbItem* AddRect(TRct<int> r, bool clear = false, std::optional<TRct<int>> hole = std::nullopt)
    {
        CDbPoly poly(r.x1, r.y1, r.x2, r.y2);
        poly.SetOwner(m_table);
        poly.SetRaster(true);
        if (hole) {
            CPolygon* v = poly.AddVoid();
            v->AddCrn({hole->x1, hole->y1});
            v->AddCrn({hole->x1, hole->y2});
            v->AddCrn({hole->x2, hole->y2});
            v->AddCrn({hole->x2, hole->y1});
            v->AddCrn({hole->x1, hole->y1});
        }
        if (clear)
            poly.SetPolarityFrom(uint32_t(IF_CLEAR));
        EXPECT_TRUE(m_layer->AddItem(&poly, 0, false, false));
        return m_layer->GetLastItem();
    }
    // Slots can be empty or hold an item that is no longer live, so both are checked before the
    // type is read. The type test is also what makes the cast valid.
    std::vector<CDbPoly*> Polys() const
    {
        std::vector<CDbPoly*> out;
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i) {
            CItemSlot* s = m_layer->GetSlot(i);
            if (s && s->HasLiveItem() && s->item->GetType() == ITEM_POLY)
                out.push_back(static_cast<CDbPoly*>(s->item));
        }
        return out;
    }
    // The amount is the change in the whole width; each edge moves by half of it. The mode stays
    // at the record's default, which is by amount.
    static tagPOLYOVERUNDER ByAmount(bool grow, int amount)
    {
        tagPOLYOVERUNDER s;
        s.outerOversize = grow;
        s.amount = amount;
        return s;
    }
    // The basis is 0 for the area, 1 for the minimum extent and 2 for the maximum extent. The mode
    // must be switched explicitly, or the percentage would be ignored.
    static tagPOLYOVERUNDER ByPercent(bool grow, double percent, int basis)
    {
        tagPOLYOVERUNDER s;
        s.outerOversize = grow;
        s.byAmount = 0;
        s.percent = percent;
        s.basis = basis;
        return s;
    }

    CLayerTable* m_table = nullptr;
    CLayer* m_layer = nullptr;
};

}  // namespace

// A negative result moves the edges outwards and a positive one inwards. An amount is halved,
// 25400 giving 12700, but a percentage of an extent is used in full per edge: 10 percent of 1000
// is 100. For 1005 it is 100.5, which rounds to 101. Taking away the whole area or more gives 0.
TEST_F(PolyOverUnderTest, EdgeAmountOfEachBasis)
{
    struct Case {
        const char* name;
        tagPOLYOVERUNDER settings;
        int w, h;
        int amount;
    } cases[] = {
        {"amount grows", ByAmount(true, 25400), 1000, 1000, -12700},
        {"amount shrinks", ByAmount(false, 25400), 1000, 1000, 12700},
        {"minimum extent", ByPercent(false, 10, 1), 1000, 3000, 100},
        {"maximum extent", ByPercent(true, 10, 2), 1000, 3000, -300},
        {"rounded half away", ByPercent(false, 10, 1), 1005, 3000, 101},
        {"area, all of it", ByPercent(false, 100, 0), 1000, 1000, 0},
        {"area, more than all", ByPercent(false, 150, 0), 1000, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolyOverUnderEdgeAmount(c.settings, c.w, c.h), c.amount) << c.name;

    // 1.21 times the area of a square: 100 more on each side, 50 on each edge, to the halving's
    // step.
    const std::optional<int> grown = PolyOverUnderEdgeAmount(ByPercent(true, 21, 0), 1000, 1000);
    // The optional must hold a value before it is dereferenced in the checks below.
    ASSERT_TRUE(grown);
    EXPECT_LE(*grown, -47);
    EXPECT_GE(*grown, -50);
    // Taking 19 percent off leaves 0.81 of the area, so a side of 0.9 * 1000 = 900 and 50 off each
    // edge. The range allows for the search stopping close to that.
    const std::optional<int> shrunk = PolyOverUnderEdgeAmount(ByPercent(false, 19, 0), 1000, 1000);
    ASSERT_TRUE(shrunk);
    EXPECT_GE(*shrunk, 47);
    EXPECT_LE(*shrunk, 53);
}

TEST_F(PolyOverUnderTest, AreaBasisOfAFlatPolygonHasNoAmount)
{
    // With one extent at 0 there is no area to scale, and the answer is an empty optional rather
    // than 0.
    EXPECT_FALSE(PolyOverUnderEdgeAmount(ByPercent(true, 10, 0), 0, 1000));
    EXPECT_FALSE(PolyOverUnderEdgeAmount(ByPercent(false, 10, 0), 1000, 0));

    CDbItem* flat = AddRect({0, 0, 1000, 0});
    PolyOverUnderSettings() = ByPercent(true, 10, 0);
    ResetLogList();
    // False does not by itself mean that nothing was done, since a polygon that was sized also
    // gives false in the voids test below. The unchanged item pointer and the warning tell the two
    // apart.
    EXPECT_FALSE(SizePolygonItemByRecord(*flat));
    ASSERT_EQ(Polys().size(), 1u);
    EXPECT_EQ(Polys()[0], flat);
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().type, LOG_WARNING);
}

TEST_F(PolyOverUnderTest, ItemsAreReplacedBySizedPolygons)
{
    struct Case {
        const char* name;
        tagPOLYOVERUNDER settings;
        bool clear;
        TRct<int> extents;
    } cases[] = {
        {"amount grows every edge by half", ByAmount(true, 25400), false, {-12700, -12700, 13700, 13700}},
        {"ten percent of the minimum extent", ByPercent(false, 10, 1), false, {100, 100, 900, 900}},
        {"clear stays clear", ByAmount(false, 200), true, {100, 100, 900, 900}},
    };
    for (const Case& c : cases) {
        // The item is replaced by the sizing, so this pointer is not used afterwards and the
        // result is looked up again through Polys().
        CDbItem* item = AddRect({0, 0, 1000, 1000}, c.clear);
        PolyOverUnderSettings() = c.settings;
        // Frames from the add and from earlier cases are dropped, so the last frame has to come
        // from this call.
        undo.frames.clear();
        const PolyOverUnderCounts counts = SizePolygonItems({item}, "Poly Over/Undersize Item");
        EXPECT_EQ(counts.imploded, 0) << c.name;
        ASSERT_EQ(Polys().size(), 1u) << c.name;
        CDbPoly* sized = Polys()[0];
        // An amount of 25400 moves each edge by 12700, taking 0 to -12700 and 1000 to 13700. The
        // amount of 200 moves each edge in by 100, to 100 and 900.
        EXPECT_EQ(sized->GetExtents(), c.extents) << c.name;
        EXPECT_EQ(sized->IsClear(), c.clear) << c.name;
        EXPECT_TRUE(sized->IsRasterPoly()) << c.name;
        ASSERT_FALSE(undo.frames.empty());
        EXPECT_EQ(undo.frames.back(), "Poly Over/Undersize Item");
        // The layer must be empty of live polygons again, as the next case expects exactly one.
        m_layer->DeleteItem(sized, false, false, true);
    }
}

// The outline grows in both rounds while the void's direction changes. The amount of 100 moves
// edges by 50, so a hole from 300 to 700 becomes 250 to 750 when it grows and 350 to 650 when it
// shrinks.
TEST_F(PolyOverUnderTest, VoidsFollowTheirOwnChoice)
{
    for (const bool growVoids : {true, false}) {
        CDbItem* item = AddRect({0, 0, 1000, 1000}, false, TRct<int>(300, 300, 700, 700));
        tagPOLYOVERUNDER s = ByAmount(true, 100);
        s.voidOversize = growVoids;
        PolyOverUnderSettings() = s;
        EXPECT_FALSE(SizePolygonItemByRecord(*item));
        ASSERT_EQ(Polys().size(), 1u);
        CDbPoly* sized = Polys()[0];
        EXPECT_EQ(sized->GetExtents(), TRct<int>(-50, -50, 1050, 1050));
        ASSERT_EQ(sized->GetVoidCount(), 1);
        const TRct<int> hole = (*sized->GetVoids())[0]->GetExtents();
        const TRct<int> expected = growVoids ? TRct<int>(250, 250, 750, 750) : TRct<int>(350, 350, 650, 650);
        EXPECT_EQ(hole, expected) << growVoids;
        m_layer->DeleteItem(sized, false, false, true);
    }
}

TEST_F(PolyOverUnderTest, ImplodedPolygonsAreGoneAndReported)
{
    CDbItem* small = AddRect({0, 0, 100, 100});
    CDbItem* big = AddRect({5000, 0, 9000, 4000});
    // Each edge moves in by 200. The polygon of 100 across has nothing left, while the one from
    // 5000 to 9000 keeps 5200 to 8800.
    PolyOverUnderSettings() = ByAmount(false, 400);
    ResetLogList();
    const PolyOverUnderCounts counts = SizePolygonItems({small, big}, "Poly Over/Undersize Window");
    // The selected count includes the polygons that vanished.
    EXPECT_EQ(counts.selected, 2);
    EXPECT_EQ(counts.imploded, 1);
    ASSERT_EQ(Polys().size(), 1u);
    EXPECT_EQ(Polys()[0]->GetExtents(), TRct<int>(5200, 200, 8800, 3800));
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().text, "1 of the 2 selected polygons imploded.");
    // The number imploded comes first and the number selected second. A selection of one has its
    // own wording without figures.
    EXPECT_EQ(ImplosionReport(1, 1), "The selected polygon imploded.");
    EXPECT_EQ(ImplosionReport(3, 7), "3 of the 7 selected polygons imploded.");
}

TEST_F(PolyOverUnderTest, BasisWordsReadByTheirFirstThreeLetters)
{
    // Case does not matter and letters after the third are ignored, so MAXX reads as maximum.
    // Words that are too short or unknown fall back to the area basis. The byte 0xff checks that a
    // character outside ASCII is handled as merely unknown.
    struct Case {
        const char* word;
        int basis;
    } cases[] = {{"MAXIMUM", 2}, {"max", 2}, {"Minimum", 1}, {"mIn", 1},   {"Area", 0},
                 {"MA", 0},      {"", 0},    {"MAXX", 2},    {"M\xffX", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PolyOverUnderBasisFromWord(c.word), c.basis) << c.word;
    // The words written for the three bases must read back as the same numbers.
    for (int basis : {0, 1, 2})
        EXPECT_EQ(PolyOverUnderBasisFromWord(PolyOverUnderBasisWord(basis)), basis);
}

TEST_F(PolyOverUnderTest, SettingsReadBoundedAndWriteThousandths)
{
    // With nothing stored yet, the defaults come out: 25400 and 10 percent.
    LoadPolyOverUnderSettings();
    EXPECT_EQ(PolyOverUnderSettings().amount, 25400);
    EXPECT_EQ(PolyOverUnderSettings().percent, 10.0);
    const char* section = "Polygon Oversize/Undersize Parameters";
    // Each stored value is out of range. The basis falls back to 0, the amount and the percentage
    // to their defaults, and the flag of 9 reads as 1.
    ProfilePutInt(section, "Basis", 7);
    ProfilePutInt(section, "Amount", -5);
    ProfilePutInt(section, "Percent", 0);
    ProfilePutInt(section, "Oversize", 9);
    LoadPolyOverUnderSettings();
    EXPECT_EQ(PolyOverUnderSettings().basis, 0);
    EXPECT_EQ(PolyOverUnderSettings().amount, 25400);
    EXPECT_EQ(PolyOverUnderSettings().percent, 10.0);
    EXPECT_EQ(PolyOverUnderSettings().outerOversize, 1);

    // This value is exact in binary, so the product is a true half and shows that it rounds up to
    // 12313. The setting therefore comes back as 12.313, not as it was.
    PolyOverUnderSettings().percent = 12.3125;  // 12312.5 thousandths
    PolyOverUnderSettings().basis = 2;
    SavePolyOverUnderSettings();
    EXPECT_EQ(ProfileGetInt(section, "Percent", 0), 12313);
    LoadPolyOverUnderSettings();
    EXPECT_EQ(PolyOverUnderSettings().percent, 12.313);
    EXPECT_EQ(PolyOverUnderSettings().basis, 2);
}

TEST_F(PolyOverUnderTest, DialogRefusesValuesNotAboveZero)
{
    tagPOLYOVERUNDER s = ByAmount(false, 2540);
    CPolyOverUnderDlg dlg(s);
    // The title follows the direction flag, so it changes as soon as that flag does, without the
    // dialog being accepted.
    EXPECT_EQ(dlg.GroupTitle(), "Undersize by");
    EXPECT_TRUE(dlg.AmountEnabled());
    EXPECT_FALSE(dlg.PercentEnabled());
    // The text is kept for comparison instead of being written out here, so the test does not
    // depend on how the dialog formats an amount.
    const std::string shown = dlg.amountText;
    dlg.amountText = "-5";
    // Leaving a field with a value not above zero is refused and puts the last good text back.
    EXPECT_FALSE(dlg.LeaveAmount());
    EXPECT_EQ(dlg.amountText, shown);
    dlg.percentText = "0";
    EXPECT_FALSE(dlg.LeavePercent());
    EXPECT_EQ(dlg.percentText, "10");
    dlg.outerOversize = 1;
    EXPECT_EQ(dlg.GroupTitle(), "Oversize by");
    dlg.percentText = "12.5";
    // A basis outside 0 to 2 is taken as 0 on accepting.
    dlg.basis = 5;
    const tagPOLYOVERUNDER taken = dlg.Accept();
    // The amount has been through the text field and must come back without loss.
    EXPECT_EQ(taken.amount, 2540);
    EXPECT_EQ(taken.percent, 12.5);
    EXPECT_EQ(taken.basis, 0);
    EXPECT_EQ(taken.outerOversize, 1);
}
