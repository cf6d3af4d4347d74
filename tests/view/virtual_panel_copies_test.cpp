// A layer on the first and one on the last virtual panel of a design give the same copies in the
// extents, the view, the Gerber file and the NC program.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "ViewFixture.h"
#include "appsvc/Env.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcImport.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "view/LayerDraw.h"

using namespace viewtest;

namespace {

// Fixture that registers the tool library, mill routs and item kinds the NC code works with, and
// keeps one inch format, 2.4 digits and absolute, for both reading and exporting. Sharing that
// format is what lets exported text be read back to the same hits.
class VirtualPanelCopiesTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        SetNcTools(&m_library);
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        m_nc = EnvFormats().Input(kFormatKindDrill);
        m_nc.dialect = kNcExcellon2;
        m_nc.integerDigits = 2;
        m_nc.decimalDigits = 4;
        m_nc.zeroSuppression = kZeroLeading;
        m_nc.metric = 0;
        m_nc.mode = kModeAbsolute;
    }
    // The base class is taken down while the tool library is still registered. Its pointer must be
    // cleared afterwards, because the library is a member and dies with the fixture.
    void TearDown() override
    {
        ViewTest::TearDown();
        SetMillRouts(nullptr);
        SetNcTools(nullptr);
    }
    void ReadNc(CLayer& layer, const std::string& text)
    {
        // The import works on a copy, so m_nc stays as SetUp left it for the later export and the
        // second read.
        tagFILEFORMAT f = m_nc;
        ImportNCData(text, "copies.drl", layer, f, true, nullptr, true, false, tagNCIMPORTOPTIONS{});
    }
    // Collects the drill hits only, passing over null slots and slots without a live item. Sorting
    // by y and then x makes the result independent of the order in which the hits were stored.
    static std::vector<TPt<int>> Hits(CLayer& layer)
    {
        std::vector<TPt<int>> out;
        for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
            if (CItemSlot* s = layer.GetSlot(k); s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILL)
                out.push_back(s->item->GetLocation());
        std::sort(out.begin(), out.end(),
                  [](const TPt<int>& a, const TPt<int>& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        return out;
    }
    std::string GerberText(int layer)
    {
        tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
        out.dialect = kDialectRS274X;
        out.integerDigits = 2;
        out.decimalDigits = 4;
        out.metric = 0;
        out.mode = kModeAbsolute;
        out.zeroSuppression = kZeroLeading;
        out.comments = 0;
        out.SetTerminator("*\n");
        // The counter gives each call its own file, so one panel's output can't be mistaken for
        // the other's.
        const std::string path = m_folder.Path() + "/copies" + std::to_string(++m_files) + ".gbr";
        CGerberWriter writer(out);
        EXPECT_TRUE(writer.WriteGerberLayer(*m_table, layer, path));
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Red copies of the flash at (5000, 5000) stepped 0.008 in across and 0.012 in up (20 and 30 pixels).
    int ViewCopies()
    {
        Port().Fill(0);
        PaintView(m_table.get(), Port(), nullptr);
        int copies = 0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                copies += Port().Pixel(5 + 20 * c, 63 - 5 - 30 * r) == kRed;
        return copies;
    }

    // Steps that the NC format's 2.4 inches hold exactly.
    static constexpr int kStepX = 20320, kStepY = 30480;
    CNcToolLibrary m_library;
    tagFILEFORMAT m_nc;
    int m_files = 0;
};

// One panel after the other is given the same 2 by 3 steps, and both layers are pointed at it. The
// extents, the painted pixels, the Gerber text and the NC text must then agree for the lowest and
// the highest panel number.
TEST_F(VirtualPanelCopiesTest, TheFirstAndTheLastPanelGiveTheSameCopiesEverywhere)
{
    Define(12, ApShapeSquare, 4000);
    CLayer* gerber = Layer(1, kIndexRed);
    ASSERT_TRUE(gerber->AddFlash(TPt<int>(5000, 5000), 12, 0, 0, 0, false));
    gerber->GetExtents(true);
    CLayer* nc = m_table->GetLayer(2);
    ReadNc(*nc, "T1C0.01\nX0Y0\n");
    nc->Type = LT_NC;
    ASSERT_EQ(Hits(*nc).size(), 1u);
    GetDesignEnv().ActiveLayer = 5;
    GetDesignEnv().ViewVirtualPanels = 1;

    tagDESIGNENV& env = GetDesignEnv();
    env.PanelCount = kMaxPanels - 1;
    std::vector<TPt<int>> expectedHits;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            expectedHits.emplace_back(kStepX * c, kStepY * r);
    std::string firstGerber, firstNc;
    for (const int panel : {1, kMaxPanels - 1}) {
        SCOPED_TRACE(panel);
        tagPANEL& p = env.Panels[static_cast<size_t>(panel)];
        p.Rows = 2;
        p.Columns = 3;
        p.ImageOffsetX = kStepX;
        p.InUse = 1;
        p.ImageOffsetY = kStepY;
        gerber->Virtual = nc->Virtual = panel;

        // The extents run over flash centres: 5,000 + 2 * 20,320 = 45,640 across and 5,000 +
        // 30,480 = 35,480 up, without the 2,000 of half the aperture.
        EXPECT_EQ(GetDesignExtents(m_table.get(), 1, true), TRct<int>(5000, 5000, 5000 + 2 * kStepX, 5000 + kStepY));
        EXPECT_EQ(ViewCopies(), 6);
        const std::string g = GerberText(1);
        // The steps in inches are 20,320 / 2,540,000 = 0.008 and 30,480 / 2,540,000 = 0.012, with
        // the three columns under X and the two rows under Y.
        EXPECT_NE(g.find("%SRX3Y2I0.00800J0.01200*%"), std::string::npos) << g;
        std::string text;
        ASSERT_TRUE(ExportNCLayerText(m_nc, *nc, tagNCEXPORTOPTIONS{}, text));
        CLayer* again = m_table->GetLayer(3);
        // Layer 3 is used in both rounds; without the clearing, the first round's hits would be
        // counted again in the second.
        again->Clear(false);
        again->Init(false);
        ReadNc(*again, text);
        EXPECT_EQ(Hits(*again), expectedHits) << text;
        if (firstGerber.empty()) {
            firstGerber = g, firstNc = text;
        } else {
            EXPECT_EQ(g, firstGerber);
            EXPECT_EQ(text, firstNc);
        }
        // Empties the panel, so the last one can't pass by way of steps left in the first.
        p = tagPANEL();
    }
}

}  // namespace
