// The CITC, D and propagated D coupons written as Gerber and NC files and read back by our own
// readers: every written layer gives the same number of items of each kind, and a stored export
// folder that climbs out stays inside the chosen folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "apertures/ApertureList.h"
#include "coupons/CouponSpecTools.h"
#include "coupons/DrilledCouponFixture.h"
#include "io/gerber/FileFormat.h"
#include "io/nc/NcImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "geom/Polygon.h"
#include "model/DbItem.h"
#include "model/PolyItem.h"
#include "nc/tools/NCToolTable.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/PropDCoupon.h"
#include "support/GerberLayerFile.h"

namespace {

namespace fs = std::filesystem;

// Compares item counts per kind between a coupon layer and its file read back. Positions and sizes
// are not compared.
class DrilledExportTest : public pxtest::DrilledCouponTest {
protected:
    // Items by kind on a layer, as Gerber can say them: a stroked polyline is its draws.
    static std::map<int, size_t> Kinds(const CLayer* layer)
    {
        std::map<int, size_t> out;
        for (CDbItem* item : pxtest::ItemsOf(layer, 19)) {
            const auto* poly = dynamic_cast<const CDbPoly*>(item);
            // An outline of n points is written as n - 1 strokes, so a polyline of 3 points counts
            // as 2 draws. Raster polygons stay counted under their own type.
            if (poly && !poly->IsRaster() && poly->GetOutline())
                out[ITEM_DRAW] += static_cast<size_t>(poly->GetOutline()->GetCount() - 1);
            else
                ++out[item->GetType()];
        }
        return out;
    }

    // Exports the coupon into the test folder and reads every non-empty layer's file back.
    void ExportAndReadBack(CCoupon& coupon, const char* what)
    {
        const std::string parent = (fs::path(folder.Path()) / "out").string();
        fs::create_directories(parent);
        std::string error;
        // A failed ASSERT leaves only this helper, so the test goes on to the next coupon type;
        // `what` tells which one failed.
        ASSERT_TRUE(coupon.ExportGerberNC(parent, EnvFormats().Output(kFormatKindGerber),
                                          EnvFormats().Output(kFormatKindDrill), &error))
            << what << ": " << error;
        // The export goes into a subfolder named by the coupon, not into `parent` itself.
        const fs::path target = fs::path(parent) / coupon.exportFolder;
        ASSERT_TRUE(fs::is_directory(target)) << what;
        CLayerTable& t = coupon.Layers();
        int files = 0;
        for (int n = 0; n < t.GetCount(); ++n) {
            CLayer* layer = t.GetLayer(n);
            // An empty layer needs no file, while a layer with items must have one.
            if (!layer || layer->IsEmpty(true))
                continue;
            const fs::path file = target / layer->File;
            ASSERT_TRUE(fs::exists(file)) << what << ": " << file;
            ++files;
            // Declared before the table that uses it, so it is destroyed after it.
            CApertureList apertures(true);
            CLayerTable readBack(&apertures);
            readBack.Reset(0);
            readBack.InitAllLayers(false);
            CLayer* into = readBack.GetLayer(0);
            if (layer->IsNCLayer()) {
                // A fresh tool table, separate from the coupon's, so the tools must come from the
                // file.
                CNCToolTable tools("Read Back");
                into->SetType(LT_NC, false);
                into->SetNCToolTable(&tools);
                // A copy, so nothing done to the format during the import reaches the shared
                // settings.
                tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
                ASSERT_TRUE(ImportNCFile(file.string(), *into, format, true, &tools, true, true)) << what << ": " << file;
                EXPECT_EQ(Kinds(into), Kinds(layer)) << what << ": " << layer->GetName();
                // The layer outlives this block's tool table, so its drills are cleared while the
                // table still exists.
                readBack.GetLayer(0)->Clear(false);
            } else {
                ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, into)) << what << ": " << file;
                EXPECT_EQ(Kinds(into), Kinds(layer)) << what << ": " << layer->GetName();
            }
        }
        // Without this, a coupon that drew nothing would pass, as the loop would skip every layer.
        // At least four files must have been checked.
        EXPECT_GT(files, 3) << what;
    }
};

// Each block ends its coupon before the next Make sets up another design, so no coupon is left
// pointing at an earlier one.
TEST_F(DrilledExportTest, EachTypesFilesReadBackWithTheSameItems)
{
    {
        CCouponDesign& d = Make(6, {2});
        CCITCCoupon c(1, &d);
        ExportAndReadBack(c, "CITC");
    }
    {
        CCouponDesign& d = Make(4);
        CDCoupon c(1, &d, d.thruDrillLayer);
        ExportAndReadBack(c, "D");
    }
    {
        CCouponDesign& d = Make(4, {1});
        CPDCoupon c(1, &d);
        ExportAndReadBack(c, "propagated D");
    }
}

TEST_F(DrilledExportTest, AClimbingExportFolderStaysInsideTheChosenFolder)
{
    CCouponDesign& d = Make(4);
    CCITCCoupon c(1, &d);
    // Taken literally from "chosen", this path leads to "x" beside it, which is the folder tested
    // for below.
    c.exportFolder = "../x";
    const fs::path parent = fs::path(folder.Path()) / "chosen";
    fs::create_directories(parent);
    // The result is ignored on purpose: refusing the export and writing elsewhere inside "chosen"
    // both pass. Only where files end up matters.
    c.ExportGerberNC(parent.string(), EnvFormats().Output(kFormatKindGerber), EnvFormats().Output(kFormatKindDrill));
    EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "x"));
    // Walks the whole test folder, not just "chosen", so a file written anywhere beside it is
    // found. Only .ini files are exempt.
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file() && entry.path().extension() != ".ini") {
            // rfind with position 0 matches only at the start, so this tests that the path begins
            // with the chosen folder.
            EXPECT_EQ(entry.path().string().rfind(parent.string(), 0), 0u) << entry.path();
        }
}

}  // namespace
