// The program's wiring of the polygon operations on items: a polygon item's clean-up goes
// through the real polygon library, and the Gerber reader merges regions with it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace {

// Runs polygon clean-up with the ports that InstallProgramPorts sets, first directly on items and
// then through the Gerber reader. The helpers write region text to a file, open it into the design
// and collect the polygons from the layer that was filled. The tests then compare how many
// polygons came out, with their extents, areas and voids. The ports have to be installed before
// anything is read or cleaned.
class ItemPolygonPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The design goes before the session is reset. It also points at m_apertures, which as a
        // member lives on until the fixture itself is destroyed.
        m_design.reset();
        ResetSession();
    }

    // Reads Gerber text onto the design's first free layer.
    CLayer* Read(const std::string& text, bool merge)
    {
        // The option is global and is set on every read, so a merged read does not affect a plain
        // one after it.
        EnvFormats().Input(kFormatKindGerber).mergePolys = merge;
        const std::string path = m_folder / (merge ? "merge.gbr" : "plain.gbr");
        std::ofstream(path, std::ios::binary) << "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*" << text << "M02*";
        const OpenResult r = FileFormats().OpenWithFirstMatch(path, *m_design);
        EXPECT_TRUE(r) << r.message;
        // Relies on each read filling exactly one layer, in order: the first file is found on
        // layer 0, the second on layer 1.
        return m_design->GetLayer(m_layerCount++);
    }
    static std::vector<const CDbPoly*> Polys(CLayer* l)
    {
        std::vector<const CDbPoly*> out;
        // A slot may be empty, so the pointer is tested before its type. The result points at
        // items the layer owns and must not be used after the layer changes.
        for (int i = 0; i < l->GetSlotCount(); ++i)
            if (CDbItem* it = l->GetItem(i); it && it->GetType() == ITEM_POLY)
                out.push_back(static_cast<const CDbPoly*>(it));
        return out;
    }

    pxtest::TempFolder m_folder{"itempolys"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_design;
    int m_layerCount = 0;
};

// Corners as Gerber coordinates (2.4 inch) of one G36 region.
std::string Region(std::initializer_list<std::pair<int, int>> pts)
{
    std::string s = "G36*";
    bool first = true;
    for (auto [x, y] : pts) {
        // The first corner is a move (D02) and the rest are draws (D01): {2000, 2000}, {4000,
        // 2000} gives X2000Y2000D02*X4000Y2000D01*. The outline is not closed here, so the caller
        // repeats the first corner at the end.
        s += "X" + std::to_string(x) + "Y" + std::to_string(y) + (first ? "D02*" : "D01*");
        first = false;
    }
    return s + "G37*";
}

const std::string kSquareA = Region({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}});
const std::string kSquareB = Region({{5000, 5000}, {15000, 5000}, {15000, 15000}, {5000, 15000}, {5000, 5000}});
const std::string kHole = Region({{2000, 2000}, {4000, 2000}, {4000, 4000}, {2000, 4000}, {2000, 2000}});
// The two diagonals cross at 5000, 5000, which leaves a left and a right triangle that meet in
// that point.
const std::string kBowTie = Region({{0, 0}, {10000, 10000}, {10000, 0}, {0, 10000}, {0, 0}});

}  // namespace

TEST_F(ItemPolygonPortsTest, TheProgramInstallsTheRoundTrip)
{
    CDbPoly square(0, 0, 1000, 1000);
    std::vector<std::unique_ptr<CDbItem>> out;
    ASSERT_TRUE(ItemPolygons().PolyItemRoundTrip(&square, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetExtents(), TRct<int>(0, 0, 1000, 1000));

    // A stroked bow-tie cleaned on its layer: two stroked triangles.
    CLayer* l = m_design->GetLayer(0);
    CDbPoly tie;
    for (TPt<int> p : {TPt<int>(0, 0), {10000, 10000}, {10000, 0}, {0, 10000}, {0, 0}})
        tie.AddCorner(p, false, false);
    // Makes the outline stroked, a property that both triangles must still have after the
    // clean-up.
    tie.SetRaster(false);
    ASSERT_TRUE(l->AddItem(&tie, 0, false, false));
    // The clean-up is called on the item the layer holds, not on the local tie.
    auto* stored = static_cast<CDbPoly*>(l->GetLastItem());
    ASSERT_TRUE(stored->Normalize(true));
    const std::vector<const CDbPoly*> polys = Polys(l);
    ASSERT_EQ(polys.size(), 2u);
    for (const CDbPoly* p : polys)
        EXPECT_FALSE(p->IsRaster());
}

TEST_F(ItemPolygonPortsTest, ReadRegionsAreCleanedThroughThePolygonLibrary)
{
    // A self-crossing region becomes its two triangles.
    CLayer* l = Read(kBowTie, false);
    const std::vector<const CDbPoly*> polys = Polys(l);
    ASSERT_EQ(polys.size(), 2u);
    TRct<int> both = polys[0]->GetExtents();
    both.Union(polys[1]->GetExtents());
    EXPECT_EQ(both, TRct<int>(0, 0, kInch, kInch));
    for (const CDbPoly* p : polys) {
        const TRct<int> e = p->GetExtents();
        EXPECT_EQ(e.x2 - e.x1, kInch / 2) << "a half of the tie";
        EXPECT_EQ(e.y2 - e.y1, kInch) << "a half of the tie";
        // Each triangle has a side of one inch and a height of half an inch, so its area is 0.25
        // square inch. The tolerance leaves room for rounding.
        EXPECT_NEAR(p->GetArea(), 0.25 * kInch * static_cast<double>(kInch), 1e9);
    }
}

TEST_F(ItemPolygonPortsTest, MergingRegionsOfARead)
{
    struct Case {
        const char* name;
        std::string text;
        size_t polys;
        TRct<int> extents;  // of the first polygon
        int voids;
    } cases[] = {
        {"overlapping dark regions become one", kSquareA + kSquareB, 1, TRct<int>(0, 0, kInch * 3 / 2, kInch * 3 / 2),
         0},
        {"a clear region inside the dark one becomes its void", kSquareA + "%LPC*%" + kHole, 1,
         TRct<int>(0, 0, kInch, kInch), 1},
        {"a self-crossing region is split", kBowTie, 2, TRct<int>(), 0},
        {"apart, each its own", kHole + Region({{20000, 0}, {21000, 0}, {21000, 1000}, {20000, 0}}), 2,
         TRct<int>(kInch / 5, kInch / 5, kInch * 2 / 5, kInch * 2 / 5), 0},
    };
    for (const Case& c : cases) {
        // The cases share one file name, but each read lands on the next layer, so polygons of
        // earlier cases are not counted.
        CLayer* l = Read(c.text, true);
        const std::vector<const CDbPoly*> polys = Polys(l);
        ASSERT_EQ(polys.size(), c.polys) << c.name;
        // A zero rectangle means that the extents are not compared, as for the split bow-tie,
        // where either half may come first.
        if (!c.extents.IsZero()) {
            // The squares span 0 to 1 inch and 0.5 to 1.5 inches, so merged they reach from 0 to
            // 1.5. In the last case the first polygon is the small square, 0.2 to 0.4 inch.
            EXPECT_EQ(polys[0]->GetExtents(), c.extents) << c.name;
        }
        EXPECT_EQ(polys[0]->GetVoidCount(), c.voids) << c.name;
        // The clear region must end up as a void of the dark polygon and not come first as an item
        // of its own.
        EXPECT_FALSE(polys[0]->IsClear()) << c.name;
    }
}
