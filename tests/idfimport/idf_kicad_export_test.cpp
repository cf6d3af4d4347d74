// An IDF board file nobody here wrote: KiCad 6's IDFv3 export of a demo board, whose outline must
// match the same board's Edge.Cuts Gerber plot; its library file is refused by type.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fab/LayerPolys.h"
#include "geom/Polygon.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/BatchImport.h"
#include "io/idf/IdfReader.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

std::vector<CDbItem*> LiveItems(CLayer& layer)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0; layer.HasStorage() && i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            out.push_back(s->item);
    return out;
}

class IdfKiCadExportTest : public LayerTest {};

TEST_F(IdfKiCadExportTest, BoardOutlineMatchesTheEdgeCutsGerber)
{
    const std::string data = PRADELIX_TEST_DATA;
    CLayerTable* table = NewTable();
    ImportFileMap map;
    map.folder = data + "/dxf";
    ImportFileRecord r;
    r.name = "kicad6-pic_programmer-Edge_Cuts.gbr";
    r.format.kind = kImportGerber;
    r.format.dialect = kDialectRS274X;
    r.selected = true;
    r.loadOrder = 0;
    map.Add(r);
    ASSERT_TRUE(RunBatchImport(*table, map));
    CLayer* gerberLayer = nullptr;
    for (int n = 0; n < table->GetCount(); ++n)
        if (table->GetLayer(n)->File == r.name)
            gerberLayer = table->GetLayer(n);
    ASSERT_TRUE(gerberLayer);
    const std::vector<CDbItem*> gerber = LiveItems(*gerberLayer);
    ASSERT_FALSE(gerber.empty());
    const int dcode = gerber[0]->GetDCodeValue();

    CImportIDF idf(data + "/idf/kicad6-pic_programmer.emn");
    ASSERT_TRUE(idf.Read());
    EXPECT_EQ(idf.FileType(), "BOARD_FILE");
    const CImportIDF::tagIDFRecord* outline = idf.FindRecord("BOARD_OUTLINE");
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->polygons.size(), 1u);
    EXPECT_EQ(idf.Records().size(), 2u);  // the outline and the drilled holes
    const CPolygon& loop = *outline->polygons[0]->GetOutline();

    // The outline drawn with the plot's aperture along every edge, beside the plot's own draws:
    // flattened, the two differ by at most a strip of 2.54 units along the outline.
    CLayer* drawn = table->GetLayer(gerberLayer == table->GetLayer(0) ? 1 : 0);
    double perimeter = 0;
    const int n = loop.GetCount();
    ASSERT_GE(n, 4);
    for (int i = 0; i < n; ++i) {
        const CPolyCrn& a = loop.GetCrn(i);
        const CPolyCrn& b = loop.GetCrn((i + 1) % n);
        ASSERT_FALSE(b.IsArc()) << "the demo board's outline is straight";
        if (a.Loc() == b.Loc())
            continue;
        perimeter += std::hypot(double(b.Loc().x - a.Loc().x), double(b.Loc().y - a.Loc().y));
        ASSERT_TRUE(drawn->AddDraw(a.Loc(), b.Loc(), dcode, 0, 0, 0, false));
    }
    EXPECT_NEAR(perimeter, 2 * (233.68 - 73.66 + 139.70 - 40.64) / 25.4 * 2540000.0, 10.0);
    const std::unique_ptr<CZandroPolyList> g = ItemListToPolyList(gerber, false);
    const std::unique_ptr<CZandroPolyList> d = ItemListToPolyList(LiveItems(*drawn), false);
    ASSERT_TRUE(g && d && !g->IsEmpty() && !d->IsEmpty());
    const std::unique_ptr<CZandroPolyList> x(g->XOR(d.get(), 3));
    EXPECT_LE(x ? x->Area() : 0.0, perimeter * 2.54);
    // The measure sees an outline placed 500 units off.
    drawn->OffsetItems(TPt<int>(500, 0));
    const std::unique_ptr<CZandroPolyList> moved = ItemListToPolyList(LiveItems(*drawn), false);
    ASSERT_TRUE(moved);
    const std::unique_ptr<CZandroPolyList> off(g->XOR(moved.get(), 3));
    ASSERT_TRUE(off);
    EXPECT_GT(off->Area(), perimeter * 2.54);
}

TEST_F(IdfKiCadExportTest, LibraryFileIsRefused)
{
    CImportIDF idf(std::string(PRADELIX_TEST_DATA) + "/idf/kicad6-pic_programmer.emp");
    try {
        idf.Read();
        FAIL() << "the library file was read";
    } catch (const CIdfError& e) {
        EXPECT_STREQ(e.what(), "IDF file type LIBRARY_FILE not supported.");
    }
}

}  // namespace
