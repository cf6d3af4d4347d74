// The ODB++ surfaces' polygon order: islands each followed by their own holes, as the program's
// polygon library resolves them; and the ODB++ import hands the function to the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "io/odb/read/OdbImport.h"
#include "io/import/cad/PolygonOrder.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "native/DesignTableFixture.h"
#include "pxdb/Geometry.h"
#include "pxdb/Props.h"

namespace {

// The first two tests pass hand-made polygon lists to OrderSurfacePolygons, which rearranges the
// list in place, and look at the order and the hole flags it leaves. MakeSurfacePolygon allocates
// the polygons and their corners, and DeleteSurfacePolygons frees whatever the list holds after
// the ordering. The last test takes the same shape through the import: it writes a small ODB++
// job, runs CImportODB on it, reads the design file that comes out and counts the voids of each
// polygon.
pxdb::CPolygon* MakeSurfacePolygon(const std::vector<TPt<int>>& points, bool hole)
{
    auto* p = new pxdb::CPolygon;
    pxdb::VARIABLE v = pxdb::VARIABLE::Bool(hole);
    p->Do(pxdb::DoAction::Set, pxdb::PropId::Cutout, v);
    for (const TPt<int>& at : points)
        p->AddCorner(new pxdb::CPolyCrn(at));
    // The first point is added again to close the outline, so callers list each corner once: a
    // square is four points and five corners. The point list must not be empty, as front() needs
    // an element.
    p->AddCorner(new pxdb::CPolyCrn(points.front()));
    return p;
}

// Frees the corners before the polygon that leads to them, then empties the list so that no dead
// pointers stay in it.
void DeleteSurfacePolygons(TList<pxdb::CPolygon*>& list)
{
    for (auto it = list.GetFirst(); it; ++it) {
        for (auto c = (*it)->GetFirstCrn(); c; ++c)
            delete *c;
        delete *it;
    }
    list.RemoveAll();
}

// An L-shaped island whose box holds a square island with a hole; the hole comes last.
void AddLAndSquareWithHole(TList<pxdb::CPolygon*>& list)
{
    // The arms of the L are 200 wide, so the hole at 600 to 800 lies within its box of 0 to 1000
    // but outside its area. A search by box alone could pick the L as the owner.
    list.AddTail(MakeSurfacePolygon({{0, 0}, {1000, 0}, {1000, 200}, {200, 200}, {200, 1000}, {0, 1000}}, false));
    list.AddTail(MakeSurfacePolygon({{500, 500}, {900, 500}, {900, 900}, {500, 900}}, false));
    list.AddTail(MakeSurfacePolygon({{600, 600}, {800, 600}, {800, 800}, {600, 800}}, true));
}

TRct<int> BoundsOf(const pxdb::CPolygon& p)
{
    TRct<int> b;
    p.GetBounds(b);
    return b;
}

TEST(PolygonOrder, EachHoleFollowsTheIslandThatHoldsIt)
{
    TList<pxdb::CPolygon*> list;
    AddLAndSquareWithHole(list);
    ASSERT_TRUE(OrderSurfacePolygons(list, false));
    // Both L, square, hole and square, hole, L pass the checks below; the order of the islands
    // themselves is left open.
    std::vector<pxdb::CPolygon*> got;
    for (auto it = list.GetFirst(); it; ++it)
        got.push_back(*it);
    ASSERT_EQ(got.size(), 3u);
    int islands = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!got[i]->IsCutout()) {
            ++islands;
            continue;
        }
        // A hole in first place would have no island, and got[i - 1] would reach before the start
        // of the vector.
        ASSERT_GT(i, 0u);
        // The island right before it is the square, not the L whose box also covers the hole.
        EXPECT_FALSE(got[i - 1]->IsCutout());
        EXPECT_EQ(BoundsOf(*got[i - 1]), TRct<int>(500, 500, 900, 900));
        EXPECT_EQ(BoundsOf(*got[i]), TRct<int>(600, 600, 800, 800));
    }
    EXPECT_EQ(islands, 2);
    for (pxdb::CPolygon* p : got)
        EXPECT_TRUE(p->IsClosed());
    DeleteSurfacePolygons(list);
}

TEST(PolygonOrder, ExposedHolesOpenToTheOutsideAndDegenerateOnesGo)
{
    TList<pxdb::CPolygon*> list;
    AddLAndSquareWithHole(list);
    // All its corners are one point far from the other shapes, so a box that contains 5000,5000
    // can only come from this polygon.
    list.AddTail(MakeSurfacePolygon({{5000, 5000}, {5000, 5000}, {5000, 5000}}, false));
    ASSERT_TRUE(OrderSurfacePolygons(list, true));
    // On an empty list the loop below would pass without checking a thing.
    ASSERT_FALSE(list.IsEmpty());
    for (auto it = list.GetFirst(); it; ++it) {
        EXPECT_FALSE((*it)->IsCutout());
        EXPECT_FALSE(BoundsOf(**it).Contains(TPt<int>(5000, 5000)));
    }
    DeleteSurfacePolygons(list);
}

class OdbPolygonOrder : public DesignTableFixture {
protected:
    OdbPolygonOrder() : DesignTableFixture("odbpolyorder") {}
};

// The polygon items of the layer named, by the box of their outline: how many voids each has.
std::map<std::string, int> VoidsByOutline(CLayerTable& table, const char* layerName)
{
    std::map<std::string, int> out;
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || std::string(layer->GetName()) != layerName || !layer->HasStorage())
            continue;
        for (long long s = 0, n = layer->GetSlotCount(); s < n; ++s) {
            const CItemSlot* slot = layer->GetSlot(s);
            // The type test has to come before the cast below, which is unchecked and valid for
            // polygon items alone.
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_POLY)
                continue;
            const auto& poly = static_cast<const CDbPoly&>(*slot->item);
            const TRct<int> e = poly.GetOutline()->GetExtents();
            // The key is the box as x1,y1,x2,y2. Polygons with equal boxes share an entry and
            // their void counts add up.
            out[std::to_string(e.x1) + "," + std::to_string(e.y1) + "," + std::to_string(e.x2) + "," +
                std::to_string(e.y2)] += poly.GetVoidCount();
        }
    }
    return out;
}

TEST_F(OdbPolygonOrder, TheOdbImportGivesTheHoleToTheIslandThatHoldsIt)
{
    const std::string job = m_folder / "job";
    auto put = [&](const std::string& rel, const std::string& text) {
        const std::filesystem::path p = std::filesystem::path(job) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    };
    // The step and layer names here must match the folders of the features file below and the step
    // given to the importer.
    put("matrix/matrix",
        "STEP {\nCOL=1\nNAME=pcb\n}\nLAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\n"
        "POLARITY=POSITIVE\n}\n");
    // An L whose box covers a square island, and the square's hole last.
    put("steps/pcb/layers/top/features",
        "UNITS=INCH\n$0 r10\nS P 0\n"
        "OB 0 0 I\nOS 1 0\nOS 1 0.2\nOS 0.2 0.2\nOS 0.2 1\nOS 0 1\nOS 0 0\nOE\n"
        "OB 0.5 0.5 I\nOS 0.9 0.5\nOS 0.9 0.9\nOS 0.5 0.9\nOS 0.5 0.5\nOE\n"
        "OB 0.6 0.6 H\nOS 0.6 0.8\nOS 0.8 0.8\nOS 0.8 0.6\nOS 0.6 0.6\nOE\nSE\n");
    CImportODB importer(job, "pcb", false, false);
    ASSERT_TRUE(importer.Import());
    CLayerTable& table = NewTable();
    // The importer leaves its result as a design file at TempPath, which is read into a new table
    // and then deleted.
    ASSERT_EQ(ReadDesignFile(NewContext(table), importer.TempPath()), 1);
    std::filesystem::remove(importer.TempPath());
    const std::map<std::string, int> voids = VoidsByOutline(table, "top");
    // One inch is 2540000 units: 0.5 gives 1270000 and 0.9 gives 2286000 for the square, and the L
    // reaches from 0 to 2540000.
    const std::string square = "1270000,1270000,2286000,2286000", l = "0,0,2540000,2540000";
    // The key is checked first because at() throws on a missing one; the message prints the boxes
    // that were found.
    ASSERT_EQ(voids.count(square), 1u) << ::testing::PrintToString(voids);
    EXPECT_EQ(voids.at(square), 1);
    ASSERT_EQ(voids.count(l), 1u) << ::testing::PrintToString(voids);
    EXPECT_EQ(voids.at(l), 0);
}

}  // namespace
