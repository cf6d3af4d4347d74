// A real layer plotted by the HP-GL writer in Fill mode and read back by the HP-GL import:
// flattened, the read-back stays within a pen width of the layer along its outline, and the
// layer's pours come back filled, not as their outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "fab/LayerPolys.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/HpglWriter.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/BatchImport.h"
#include "io/hpgl/HpglImport.h"
#include "layers/Layer.h"
#include "layers/LayerFixture.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

std::vector<CDbItem*> LiveItems(CLayer& layer)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0; layer.HasStorage() && i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            out.push_back(s->item);
    return out;
}

TRct<int> ItemsExtents(CLayer& layer)
{
    TRct<int> r = TRct<int>::Empty();
    for (CDbItem* item : LiveItems(layer)) {
        const TRct<int> e = item->GetExtents();
        r = r.IsEmptyValue() ? e
                             : TRct<int>(std::min(r.x1, e.x1), std::min(r.y1, e.y1), std::max(r.x2, e.x2),
                                         std::max(r.y2, e.y2));
    }
    return r;
}

class HpglPlotReadBackTest : public LayerTest {};

TEST_F(HpglPlotReadBackTest, MinnowBoardTopCopperReadsBackWithinAPenWidth)
{
    CLayerTable* table = NewTable();
    ImportFileMap map;
    map.folder = std::string(PRADELIX_SHARED_TESTDATA) + "/gerber/allegro-minnowboard-max";
    if (!std::filesystem::is_regular_file(map.folder + "/MinnowMax_lyr1_GAF.art"))
        GTEST_SKIP() << "no shared test data at " << map.folder;
    ImportFileRecord r;
    r.name = "MinnowMax_lyr1_GAF.art";  // pads, traces and 804 pours with their cutouts
    r.format.kind = kImportGerber;
    r.format.dialect = kDialectRS274X;
    r.selected = true;
    r.loadOrder = 0;
    map.Add(r);
    ASSERT_TRUE(RunBatchImport(*table, map));
    CLayer* source = nullptr;
    for (int n = 0; n < table->GetCount(); ++n) {
        CLayer* layer = table->GetLayer(n);
        layer->Visibility = layer->File == r.name ? 1 : 0;
        if (layer->File == r.name)
            source = layer;
    }
    ASSERT_TRUE(source);

    tagPLOT& plot = GetDesignEnv().Plots[kPlotHpgl];
    plot.ResetHpgl();
    plot.Options = kPlotFill;
    plot.OutFile = m_folder.Path() + "/layer.plt";
    GetDesignEnv().ResizePlotLayerTables(kPlotHpgl, table->GetCount(), 0);
    ASSERT_TRUE(HpglPlot(*table, plot));

    CLayer* back = table->GetLayer(source == table->GetLayer(0) ? 1 : 0);
    back->Clear(false);
    tagHPGLIN in;
    in.PenSizes.fill(plot.PenWidth);
    HeadlessUiPort().Clear();
    CHpglImport run(*table, *back, in);
    ASSERT_TRUE(run.Run(plot.OutFile));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // The import places the plot at the origin: put it back over the layer.
    const TRct<int> ea = ItemsExtents(*source), eb = ItemsExtents(*back);
    back->OffsetItems(TPt<int>(ea.x1 - eb.x1, ea.y1 - eb.y1));

    const std::unique_ptr<CZandroPolyList> a = ItemListToPolyList(LiveItems(*source), false);
    const std::unique_ptr<CZandroPolyList> b = ItemListToPolyList(LiveItems(*back), false);
    ASSERT_TRUE(a && b && !a->IsEmpty() && !b->IsEmpty());
    const std::unique_ptr<CZandroPolyList> x(a->XOR(b.get(), 3));
    EXPECT_LE(x ? x->Area() : 0.0, a->Perimeter(true) * plot.PenWidth);
    // Traces finer than the pen come back a pen wide, so the plot may cover more than the layer,
    // but hardly any of the layer is left uncovered (41 % was, with pours plotted as outlines).
    const std::unique_ptr<CZandroPolyList> uncovered(a->Subtract(b.get(), 3));
    EXPECT_LE(uncovered ? uncovered->Area() : 0.0, a->Area() * 0.05);
}

}  // namespace
