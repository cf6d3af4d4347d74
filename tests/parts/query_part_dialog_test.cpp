/*
 * Searches parts by designator, part number, footprint and device, and checks the entries listed,
 * the number found, the highlights and the view. A small catalog stands in for the device data,
 * keyed by the device id that the fixture's helper writes into each part. The fixture installs the
 * catalog and the view's highlights once the base fixture is set up, and removes them before the
 * base is torn down. Highlights are looked up by part id, so the parts of a test need different
 * ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartsFixture.h"
#include "layers/PartCatalog.h"
#include "model/Highlights.h"
#include "parts/PartHighlight.h"
#include "parts/QueryPartDialog.h"
#include "view/Highlights.h"
#include "view/ViewWindow.h"

namespace {

// Devices by the part's device id: 1 "RES" part number "P-100" footprint "0402", 2 "CAP" with
// neither part number nor footprint.
class DeviceCatalog : public CNullPartCatalog {
public:
    bool GetDevice(const CPartBlock& part, std::string& name, std::string& number) override
    {
        if (part.DeviceId == 1) {
            name = "RES";
            number = "P-100";
            return true;
        }
        if (part.DeviceId == 2) {
            name = "CAP";
            // The device is known but has no number, so the answer is still true; clearing drops
            // whatever the caller's string held before.
            number.clear();
            return true;
        }
        return false;
    }
    // The name is written even when the answer is false, so a caller must go by the answer: a CAP
    // part is expected to list an empty footprint, not "0402".
    bool GetFootprint(const CPartBlock& part, std::string& name) override
    {
        name = "0402";
        return part.DeviceId == 1;
    }
};

class QueryPartTest : public PartsTest {
protected:
    void SetUp() override
    {
        PartsTest::SetUp();
        SetHighlights(&ViewHighlights());
        ViewHighlights().ClearHighlightProcs();
        SetPartCatalog(&m_catalog);
        // The key is read without a dialog object, so it outlasts any one dialog and has to be
        // saved and put back.
        m_saveKey = CQueryPartDialog::Key();
    }
    // Runs after a failed ASSERT too, so the shared settings are restored here and not at the end
    // of each test. The catalog pointer is reset before m_catalog goes away with the fixture.
    void TearDown() override
    {
        m_dialog.SetKey(m_saveKey);
        m_dialog.SetZoom(true);
        SetPartCatalog(nullptr);
        ViewHighlights().ClearHighlightProcs();
        SetHighlights(nullptr);
        PartsTest::TearDown();
    }
    // A part of the device at the location, with a designator and id of its own.
    CPartBlock* Add(int id, const std::string& refDes, uint32_t device, int x)
    {
        CPartBlock* part = AddPart("\tTop\tY\n\tLocation\t" + Hex(x) + " 7d00\n\tUnassociated\tY\n");
        part->Id = id;
        part->RefDes = refDes;
        part->DeviceId = device;
        return part;
    }
    // Digits without a 0x prefix, as the Location line takes them: 0x9c40 gives "9c40", which is
    // 40,000.
    static std::string Hex(int v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(v));
        return text;
    }
    DeviceCatalog m_catalog;
    CQueryPartDialog m_dialog;
    PartSearchKey m_saveKey = PartSearchKey::RefDes;
};

TEST_F(QueryPartTest, TheListHoldsTheKeysValuesWithoutRepeats)
{
    Add(1, "R2", 1, 0x7d00);
    Add(2, "C1", 2, 0x9c40);
    Add(3, "R1", 1, 0xbb80);
    Add(4, "C2", 2, 0xdac0);
    // Only repeated non-empty values are dropped. By part number R2 gives "P-100", C1 an empty
    // entry, R1 a repeat that is left out, and C2 a second empty entry.
    const struct {
        PartSearchKey key;
        std::vector<std::string> entries;
    } cases[] = {
        {PartSearchKey::RefDes, {"R2", "C1", "R1", "C2"}},
        {PartSearchKey::PartNumber, {"P-100", "", ""}},
        {PartSearchKey::Footprint, {"0402", "", ""}},
        {PartSearchKey::Device, {"RES", "CAP"}},
    };
    for (const auto& c : cases) {
        m_dialog.SetKey(c.key);
        EXPECT_EQ(m_dialog.Entries(), c.entries) << CQueryPartDialog::KeyName(c.key);
    }
}

TEST_F(QueryPartTest, FindingADesignatorShowsThatPartAlone)
{
    CPartBlock* r2 = Add(1, "R2", 1, 0x7d00);
    CPartBlock* c1 = Add(2, "C1", 2, 0x9c40);
    m_dialog.SetKey(PartSearchKey::RefDes);
    m_dialog.SetZoom(false);
    // "R" begins a designator but is not a whole one, so nothing is found.
    EXPECT_EQ(m_dialog.Find("R"), 0);
    EXPECT_EQ(m_dialog.Find("R2"), 1);
    EXPECT_GE(PartHighlights().SlotOf(r2->Id), 0);
    EXPECT_EQ(m_dialog.Find("C1"), 1);
    // A new search drops the highlight of the one before.
    EXPECT_EQ(PartHighlights().SlotOf(r2->Id), -1);
    EXPECT_GE(PartHighlights().SlotOf(c1->Id), 0);
    m_dialog.ClearHighlights();
    EXPECT_EQ(PartHighlights().SlotOf(c1->Id), -1);
}

TEST_F(QueryPartTest, FindingADeviceZoomsToAllItsParts)
{
    CPartBlock* a = Add(1, "R2", 1, 0x7d00);
    Add(2, "C1", 2, 0x9c40);
    // 0x1d4c0 is 120,000, far from R2 at 32,000; C1 at 40,000 lies between them and must stay
    // unhighlighted.
    CPartBlock* b = Add(3, "R1", 1, 0x1d4c0);
    m_dialog.SetKey(PartSearchKey::Device);
    m_dialog.SetZoom(true);
    EXPECT_EQ(m_dialog.Find("RES"), 2);
    EXPECT_GE(PartHighlights().SlotOf(a->Id), 0);
    EXPECT_GE(PartHighlights().SlotOf(b->Id), 0);
    EXPECT_EQ(PartHighlights().SlotOf(2), -1);
    TRct<int> boxA, boxB;
    ASSERT_TRUE(a->GetExtents(boxA));
    ASSERT_TRUE(b->GetExtents(boxB));
    boxA.Union(boxB);
    // The view must hold both boxes and this margin; a larger view passes too.
    boxA.Inflate(254000);
    const TRct<int> view = NormalizedRect(ViewWindow());
    EXPECT_LE(view.x1, boxA.x1);
    EXPECT_GE(view.x2, boxA.x2);
    EXPECT_LE(view.y1, boxA.y1);
    EXPECT_GE(view.y2, boxA.y2);
    m_dialog.ClearHighlights();
    EXPECT_EQ(PartHighlights().SlotOf(a->Id), -1);
}

}  // namespace
