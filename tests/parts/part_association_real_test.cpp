// Real imported jobs: after the import every part is associated with its pads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartRecord.h"
#include "io/import/cad/EdaImport.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "ImportHost.h"
#include "native/DesignTableFixture.h"

namespace {

// Gives the parts a geometry provider for the length of each test and reads the import's log for
// the outcome message.
class RealPartAssociation : public partstest::CadImportTest {
protected:
    RealPartAssociation() : CadImportTest("real-part-association") {}
    void SetUp() override
    {
        CadImportTest::SetUp();
        // The provider is a member and only its address is passed, so it is withdrawn in TearDown
        // while it still exists.
        SetPartGeometry(&m_geometry);
    }
    void TearDown() override
    {
        SetPartGeometry(nullptr);
        CadImportTest::TearDown();
    }
    // Matches a whole log entry, not a piece of one; a longer message containing the text does not
    // count.
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
    static std::string Log()
    {
        std::string out;
        for (const tagBXLOG& e : LogEntries())
            out += e.text + "\n";
        return out;
    }

    CPartGeometryProvider m_geometry;
};

TEST_F(RealPartAssociation, Ipc2581Testcase3EveryPartAssociated)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not in the shared test data";
    const std::string source = (std::filesystem::path(m_folder.Path()) / "testcase3.xml").string();
    std::filesystem::copy_file(path, source);
    CImportOffspring importer(source, false);
    ASSERT_TRUE(importer.Execute()) << Log();
    const std::vector<CPartBlock*> parts = m_table->GetPartBlocks();
    ASSERT_FALSE(parts.empty());
    // Counted before the association, both to show that the import leaves work to do and to have a
    // figure for its return value.
    int unassociated = 0;
    for (const CPartBlock* part : parts)
        unassociated += part->Unassociated ? 1 : 0;
    ASSERT_GT(unassociated, 0);
    const int associated = AssociateImportedParts(*m_table);
    // The footprints were fitted to the pads: each placed pin lies on its pad but for the rounding
    // of an offset turned by the part's angle (the file's pads lie up to 1,560 units off).
    int worst = 0;
    // Measures how far each placed pin lies from the centre of its associated pad and keeps the
    // largest offset in the design.
    for (const CPartBlock* part : parts) {
        const CFootPrint* fp = PartFootprint(*part);
        // The pin index must stay inside both the part's records and the footprint's pins, whose
        // counts may differ. A part without a footprint ends the loop at once.
        for (int pin = 0; fp && pin < part->GetPinRecordCount() && pin < fp->GetPinCount(); ++pin)
            if (const CDbItem* pad = PartPinItem(*part, pin)) {
                const TPt<int> at = PlaceFootprintPoint(*part, fp->pins[pin].GetLocation(true));
                const TPt<int> c = PartItemCentre(*pad);
                // The larger of the two axis offsets counts, so a pin off by 1 in x and by 1 in y
                // still measures 1 and passes.
                worst = std::max(worst, std::max(std::abs(at.x - c.x), std::abs(at.y - c.y)));
            }
    }
    // Pins without a pad are skipped in the measurement, so this limit alone would hold if none
    // were found. The last loop closes that gap by asking for a pad on every pin record.
    EXPECT_LE(worst, 1);
    // The return value must equal the number of parts that were open before, so none may be left
    // out or counted twice.
    EXPECT_EQ(associated, unassociated);
    EXPECT_TRUE(Logged("All parts successfully associated with layer pads(flashes).")) << Log();
    for (const CPartBlock* part : parts) {
        EXPECT_FALSE(part->Unassociated) << part->RefDes;
        // Every pin with a footprint position found its pad.
        for (int pin = 0; pin < part->GetPinRecordCount(); ++pin)
            EXPECT_NE(PartPinItem(*part, pin), nullptr) << part->RefDes << " pin " << pin + 1;
    }
}

}  // namespace
