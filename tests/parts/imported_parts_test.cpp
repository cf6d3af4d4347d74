// Parts of a real design imported from IPC-2581 land on their pads: each part's first pin, placed
// by the part from its footprint, stands on a flash of the design.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "io/import/cad/EdaImport.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "ImportHost.h"
#include "native/DesignTableFixture.h"
#include "parts/PartShapes.h"

namespace {

// Joins the log into one text, so a failed import shows its reasons in the assertion message.
std::string PartsImportLog()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        out += e.text + "\n";
    return out;
}

// Adds two things to the import fixture: a geometry provider for the parts, and a search for the
// flash nearest a point.
class ImportedParts : public partstest::CadImportTest {
protected:
    ImportedParts() : CadImportTest("imported-parts") {}
    void SetUp() override
    {
        CadImportTest::SetUp();
        // Only the address of the member is handed over, so TearDown has to clear it before the
        // fixture and its provider are destroyed.
        SetPartGeometry(&m_geometry);
    }
    void TearDown() override
    {
        SetPartGeometry(nullptr);
        CadImportTest::TearDown();
    }
    // The nearest flash of any layer to the point, as a distance (-1: none).
    double NearestFlash(const TPt<int>& at) const
    {
        // A negative value marks that nothing has been found yet, since no real distance is below
        // 0.
        double best = -1;
        for (int n = 0; n < m_table->GetCount(); ++n) {
            CLayer* l = m_table->GetLayer(n);
            // The work layer is left out, so a flash there cannot stand in for a pad.
            if (!l || l == m_table->GetWorkLayer() || !l->HasStorage())
                continue;
            for (int64_t i = 0, c = l->GetSlotCount(); i < c; ++i) {
                CItemSlot* slot = l->GetSlot(i);
                // Slots can be empty or hold an item that is no longer live; both are passed over
                // before the type is asked.
                if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                    continue;
                const TPt<int> p = slot->item->GetLocation();
                // The coordinates become double before the subtraction, so points far apart cannot
                // overflow an int.
                const double d = std::hypot(static_cast<double>(p.x) - at.x, static_cast<double>(p.y) - at.y);
                if (best < 0 || d < best)
                    best = d;
            }
        }
        return best;
    }

    CPartGeometryProvider m_geometry;
};

}  // namespace

TEST_F(ImportedParts, Testcase11PartsStandOnTheirPads)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not in the shared test data";
    // The importer is given a copy in the test's own folder, not the file in the shared data.
    const std::string source = (std::filesystem::path(m_folder.Path()) / "testcase11.xml").string();
    std::filesystem::copy_file(path, source);
    CImportOffspring importer(source, false);
    ASSERT_TRUE(importer.Execute()) << PartsImportLog();
    ASSERT_FALSE(m_table->GetPartBlocks().empty());
    size_t placed = 0, onPads = 0;
    for (CPartBlock* part : m_table->GetPartBlocks()) {
        // Parts without a footprint or without pins have no first pin to place, so they count in
        // neither total.
        const CFootPrint* fp = PartFootprint(*part);
        if (!fp || fp->pins.empty())
            continue;
        ++placed;
        TRct<int> box;
        EXPECT_TRUE(part->GetExtents(box)) << part->RefDes;
        const TPt<int> pin1 = PlaceFootprintPoint(*part, fp->pins.front().GetLocation(true));
        // The distance can be -1 when the design has no flash at all. That would pass the upper
        // limit, so the check below also asks for 0 or more.
        const double d = NearestFlash(pin1);
        // Within a thousandth of an inch.
        if (d >= 0 && d <= 2540)
            ++onPads;
    }
    // If no part had a footprint, both totals would be 0 and the comparison below would pass
    // without testing anything.
    ASSERT_GT(placed, 0u);
    EXPECT_EQ(onPads, placed);
}
