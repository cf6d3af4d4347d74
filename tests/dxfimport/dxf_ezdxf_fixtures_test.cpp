// Drawings another writer made (scripts/make-ezdxf-dxf-fixtures, Debian's python3-ezdxf): one
// small file per converted entity kind, in R12 where that release has the kind and in R2000, each
// with the items the import makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "io/dxf/read/ImportDxf.h"
#include "layers/LayerFixture.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"

namespace {

class DxfEzdxfFixturesTest : public LayerTest {
protected:
    // The items of the file on layer 1, by kind.
    std::map<int, std::vector<CDbItem*>> Import(const std::string& name)
    {
        CLayerTable* table = NewTable();
        tagDXFIMPORT s;
        s.PlaceAtOrigin = 0;
        const std::string path = std::string(PRADELIX_TEST_DATA) + "/dxf/ezdxf/" + name;
        EXPECT_TRUE(ImportDxfFile(*table, 0, path, s)) << name;
        std::map<int, std::vector<CDbItem*>> out;
        CLayer* l = table->GetLayer(0);
        l->ResetBrowser(false);
        for (CDbItem* i = l->BrowseNext(); i; i = l->BrowseNext())
            out[i->GetType()].push_back(i);
        return out;
    }
};

constexpr int kInch = 2540000;

}  // namespace

TEST_F(DxfEzdxfFixturesTest, EachKindGivesItsItems)
{
    const struct {
        const char* file;
        std::map<int, int> counts;  // item kind: how many
    } cases[] = {
        {"bulged-polyline-R12.dxf", {{ITEM_ARC, 1}, {ITEM_DRAW, 1}}},
        {"bulged-polyline-R2000.dxf", {{ITEM_ARC, 1}, {ITEM_DRAW, 1}}},
        {"hatch-polyline-path-R2000.dxf", {{ITEM_POLY, 1}}},
        {"hatch-edge-path-R2000.dxf", {{ITEM_POLY, 1}}},
        {"inserts-R12.dxf", {{ITEM_DRAW, 8}}},
        {"inserts-R2000.dxf", {{ITEM_DRAW, 8}}},
        {"solid-R12.dxf", {{ITEM_POLY, 1}}},
        {"solid-R2000.dxf", {{ITEM_POLY, 1}}},
        {"mtext-R2000.dxf", {}},  // no SHX font here: a text draws nothing
        {"ellipse-R2000.dxf", {{ITEM_FLASH, 1}, {ITEM_POLY, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto items = Import(c.file);
        std::map<int, int> counts;
        for (const auto& [kind, list] : items)
            counts[kind] = static_cast<int>(list.size());
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(DxfEzdxfFixturesTest, GeometryOfTheKinds)
{
    for (const char* file : {"bulged-polyline-R12.dxf", "bulged-polyline-R2000.dxf"}) {
        SCOPED_TRACE(file);
        auto items = Import(file);
        ASSERT_EQ(items[ITEM_ARC].size(), 1u);
        // Bulge 1 from (0,0) to (2,0): the half circle about (1,0).
        EXPECT_EQ(static_cast<CDbArc*>(items[ITEM_ARC][0])->GetCentre(), TPt<int>(kInch, 0));
        ASSERT_EQ(items[ITEM_DRAW].size(), 1u);
        EXPECT_EQ(items[ITEM_DRAW][0]->GetSegment().p2, TPt<int>(2 * kInch, kInch));
    }
    {
        auto items = Import("hatch-polyline-path-R2000.dxf");
        ASSERT_EQ(items[ITEM_POLY].size(), 1u);
        auto* p = static_cast<CDbPoly*>(items[ITEM_POLY][0]);
        EXPECT_EQ(p->GetVoidCount(), 1);
        EXPECT_EQ(p->GetOutline()->GetExtents(), TRct<int>(0, 0, 2 * kInch, 2 * kInch));
    }
    {
        auto items = Import("hatch-edge-path-R2000.dxf");
        ASSERT_EQ(items[ITEM_POLY].size(), 1u);
        const TRct<int> box = static_cast<CDbPoly*>(items[ITEM_POLY][0])->GetOutline()->GetExtents();
        EXPECT_NEAR(box.x2, 2 * kInch, 10) << "the half circle reaches x = 2";
        EXPECT_EQ(box.y2, 2 * kInch);
    }
    {
        // The clamped cubic through its ends, in about 1,000 draws.
        auto items = Import("spline-R2000.dxf");
        const auto& draws = items[ITEM_DRAW];
        ASSERT_GT(draws.size(), 100u);
        EXPECT_EQ(draws.front()->GetSegment().p1, TPt<int>(0, 0));
        EXPECT_EQ(draws.back()->GetSegment().p2, TPt<int>(3 * kInch, 0));
    }
    {
        // The whole ellipse a flash, the quarter a polyline from (7,0) to (5,1), a corner every 5
        // degrees.
        auto items = Import("ellipse-R2000.dxf");
        ASSERT_EQ(items[ITEM_FLASH].size(), 1u);
        EXPECT_EQ(items[ITEM_FLASH][0]->GetLocation(), TPt<int>(0, 0));
        ASSERT_EQ(items[ITEM_POLY].size(), 1u);
        const CPolygon& quarter = *static_cast<CDbPoly*>(items[ITEM_POLY][0])->GetOutline();
        EXPECT_FALSE(quarter.IsClosed());
        EXPECT_GE(quarter.GetCount(), 18);
        EXPECT_EQ(quarter.GetCrn(0).Loc(), TPt<int>(7 * kInch, 0));
        const TPt<int> end = quarter.GetCrn(quarter.GetCount() - 1).Loc();
        EXPECT_NEAR(end.x, 5 * kInch, 2);
        EXPECT_NEAR(end.y, kInch, 2);
    }
    for (const char* file : {"inserts-R12.dxf", "inserts-R2000.dxf"}) {
        // The pair at (10,10) and (10,11); the array's six cells a column and a row apart.
        SCOPED_TRACE(file);
        auto items = Import(file);
        std::vector<TPt<int>> starts;
        for (CDbItem* d : items[ITEM_DRAW])
            starts.push_back(d->GetSegment().p1);
        for (const TPt<int> at : {TPt<int>(10 * kInch, 10 * kInch), TPt<int>(10 * kInch, 11 * kInch),
                                  TPt<int>(0, 0), TPt<int>(2 * kInch, 0), TPt<int>(2 * kInch, kInch)})
            EXPECT_NE(std::find(starts.begin(), starts.end(), at), starts.end()) << at.x << "," << at.y;
    }
}
