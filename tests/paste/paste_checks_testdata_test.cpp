// The paste checks on real boards (skipped when absent): every error they list is confirmed by a
// distance measured here on the items' polygons, independently of the checks' own measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "PasteCheckFixture.h"
#include "analysis/ErrorClasses.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "gerber/GerberTestdata.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemPolygons.h"
#include "stencil/paste/PasteChecks.h"
#include "support/GerberLayerFile.h"

namespace fs = std::filesystem;

namespace {

// Polygons approximate arcs: a measure may differ by this much from the exact one.
constexpr int kFacetTolerance = 100;

// Adds to the base fixture what real boards need: items turned into polygons by the program's own
// converter, a drill file loader, and two gap measures that return -1 for an item without
// polygons.
class PasteTestdataTest : public PasteCheckTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last in TearDown, so the polygon
        // converter is registered only while the base is in place.
        PasteCheckTest::SetUp();
        SetItemPolygons(&ProgramItemPolygons());
        GetDesignEnv().MacroRunning = 1;  // no boxes
    }
    void TearDown() override
    {
        // The converter is a global setting, so it is taken back for the tests that follow.
        SetItemPolygons(nullptr);
        PasteCheckTest::TearDown();
    }
    // A KiCad Excellon file (inch, decimal points) onto the NC layer.
    bool LoadDrill(const fs::path& p)
    {
        // Opened as binary so that the line ends reach the importer exactly as they are in the
        // file.
        std::ifstream in(p, std::ios::binary);
        if (!in)
            return false;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of the program's drill input format. The fields set below change this copy only.
        tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
        format.dialect = kNcExcellon2;
        format.integerDigits = 2;
        format.decimalDigits = 4;
        format.zeroSuppression = kZeroLeading;
        format.metric = 0;
        tagNCIMPORTOPTIONS options;
        // An aborted import becomes a plain false, so the caller's ASSERT_TRUE reports it as a
        // failed load.
        try {
            ImportNCData(text, p.filename().string(), *Layer(kDrills), format, true, nullptr, true, false, options);
        } catch (const CCommandAbortException&) {
            return false;
        }
        return true;
    }
    // The edge-to-edge distance of two items' polygons: 0 when they meet.
    static double PolygonGap(const CDbItem& a, const CDbItem& b)
    {
        std::unique_ptr<CZandroPolyList> pa = MakeItemPolyList(&a, false);
        std::unique_ptr<CZandroPolyList> pb = MakeItemPolyList(&b, false);
        // A real gap is 0 or more, so -1 cannot be mistaken for one and the callers' ASSERT_GE
        // stops on it.
        if (!pa || !pb || pa->IsEmpty() || pb->IsEmpty())
            return -1;
        // Overlap is settled before any distance is taken, because two outlines can lie apart
        // while one shape sits wholly inside the other.
        std::unique_ptr<CZandroPolyList> common(pa->Intersection(pb.get(), 6));
        if (common && !common->IsEmpty())
            return 0;
        CZandroPt onA, onB;
        return pa->DDist(*pb, onA, onB);
    }
    // A drill's gap to a flash: from the drill's centre to the flash's polygons less its radius.
    static double DrillGap(const CDbItem& flash, const CDbItem& drill)
    {
        std::unique_ptr<CZandroPolyList> pads = MakeItemPolyList(&flash, false);
        if (!pads || pads->IsEmpty())
            return -1;
        const TPt<int> c = drill.GetLocation();
        const CZandroPt centre(c.x, c.y);
        CZandroPoly* inside = nullptr;
        // A centre inside the pad is a hit whatever the drill's size. Its distance to the pad's
        // edge could be larger than the radius and would look like a gap.
        if (pads->PointInPoly(centre, &inside))
            return 0;
        CZandroPt nearest;
        // A centre 30,000 from the pad with a drill of 50,000 leaves 5,000. A centre closer than
        // the radius would go below zero and is held at 0, as the check reports it. Only the flash
        // is approximated by a polygon; the drill counts as an exact circle.
        return std::max(0.0, pads->DDist(centre, nearest, nullptr) - drill.GetWidth() / 2.0);
    }
};

TEST_F(PasteTestdataTest, PasteOnDrillOverTheArenaBoardIsConfirmedDrillByDrill)
{
    const fs::path board = GerberTestdataRoot() / "kicad8-g4-arena-top";
    const fs::path drills = GerberTestdataRoot().parent_path() / "drill" / "kicad8-g4-arena-top";
    if (!fs::is_directory(board) || !fs::is_directory(drills))
        GTEST_SKIP() << "no shared test data at " << board;
    // The copper as the paste layer: its through-hole pads sit on the drills.
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(board / "arena_top_12-12-F_Cu.gtl", Layer(kPasteTop)));
    // Set after the load, so that the layer counts as top paste whatever type it had until then.
    Layer(kPasteTop)->Type = LT_PASTE_TOP;
    ASSERT_TRUE(LoadDrill(drills / "arena_top_12-12-PTH.drl"));
    // Makes sure that a good number of drills was really read, before anything is concluded from
    // the run.
    ASSERT_GT(CollectPasteDrills(*Layer(kDrills)).size(), 100u);
    Layer(kPasteBot)->Type = LT_DRAWING;
    const int clearance = 25400;
    const tagPASTERESULT r = PasteOnDrillRun(*m_table, kDrills, clearance, true, false);
    // Without errors the loop below would confirm nothing and the test would still pass.
    ASSERT_GT(r.count, 0) << r.text;
    CAnalysisErrorList* list = Results("Paste On Drill");
    ASSERT_NE(list, nullptr);
    for (CAnalysisError* error : list->Errors()) {
        auto* e = dynamic_cast<CPasteOnDrillError*>(error);
        ASSERT_NE(e, nullptr);
        CDbItem* flash = ResolveItemReference(e->item1);
        CDbItem* drill = ResolveItemReference(e->item2);
        ASSERT_TRUE(flash && drill) << e->FormatData(false);
        ASSERT_EQ(flash->GetType(), ITEM_FLASH);
        const double gap = DrillGap(*flash, *drill);
        ASSERT_GE(gap, 0) << e->FormatData(false);
        // The polygon measure may lie up to 100 above the limit, so a gap of 25,500 is still
        // accepted.
        EXPECT_LE(gap, clearance + kFacetTolerance) << e->FormatData(false);
        // The distance stored in the error has to agree with the one measured here, not just stay
        // under the limit.
        EXPECT_NEAR(gap, e->actual, kFacetTolerance) << e->FormatData(false);
    }
}

TEST_F(PasteTestdataTest, PasteToPasteOnTheLimeSdrPanelIsConfirmedPairByPair)
{
    const fs::path board = GerberTestdataRoot() / "altium-limesdr-mini-panel";
    if (!fs::is_directory(board))
        GTEST_SKIP() << "no shared test data at " << board;
    ASSERT_TRUE(pxtest::LoadGerberLayerFile(board / "LimeSDR_Mini_1v2_Rounded_panel.GTP", Layer(kPasteTop)));
    Layer(kPasteTop)->Type = LT_PASTE_TOP;
    const int spacing = 25400;
    // Both spacings are the same, so the part ids of the pads make no difference to the limit.
    tagPASTETOPASTE p = MacroPasteToPaste(spacing, spacing, 0);
    const tagPASTERESULT r = PasteToPasteRun(*m_table, p);
    ASSERT_GT(r.count, 0) << r.text;
    CAnalysisErrorList* list = Results("Paste To Paste");
    ASSERT_NE(list, nullptr);
    for (CAnalysisError* error : list->Errors()) {
        auto* e = dynamic_cast<CPasteToPasteError*>(error);
        ASSERT_NE(e, nullptr);
        CDbItem* a = ResolveItemReference(e->item1);
        CDbItem* b = ResolveItemReference(e->item2);
        // A flash paired with itself would measure 0 and pass the checks on the gap, so the two
        // items must differ.
        ASSERT_TRUE(a && b && a != b) << e->FormatData(false);
        const double gap = PolygonGap(*a, *b);
        ASSERT_GE(gap, 0) << e->FormatData(false);
        EXPECT_LE(gap, spacing + kFacetTolerance) << e->FormatData(false);
        EXPECT_NEAR(gap, e->actual, kFacetTolerance) << e->FormatData(false);
    }
}

}  // namespace
