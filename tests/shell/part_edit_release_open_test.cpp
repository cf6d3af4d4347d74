// Real CAD jobs after their parts were associated on opening: moving every item of the design
// and changing the origin take every part along with the same pads, and erasing one pad releases
// only its part.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/Erase.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "shell/Document.h"

namespace {

class PartEditReleaseOpenTest : public shelltest::ProgramTest {
protected:
    PartEditReleaseOpenTest() : shelltest::ProgramTest("parteditreleaseopen") {}

    struct Placed {
        TPt<int> location;
        std::vector<tagPARTPIN> pins;
    };
    static std::map<int32_t, Placed> Parts(const CLayerTable& design)
    {
        std::map<int32_t, Placed> parts;
        for (const CPartBlock* part : design.GetPartBlocks())
            parts[part->Id] = Placed{part->Location, part->GetPins()};
        return parts;
    }
    // Every live item of the design's layers (part instances are left out by the move itself).
    static std::vector<CDbItem*> AllItems(CLayerTable& design)
    {
        std::vector<CDbItem*> items;
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* layer = design.GetLayer(n);
            if (!layer || !layer->HasStorage())
                continue;
            for (int64_t i = 0, c = layer->GetSlotCount(); i < c; ++i)
                if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
                    items.push_back(s->item);
        }
        return items;
    }
    static bool HoldsPads(const Placed& placed)
    {
        for (const tagPARTPIN& pin : placed.pins)
            if (PinHoldsPads(pin))
                return true;
        return false;
    }
    static bool SameIds(const std::vector<tagPARTPIN>& a, const std::vector<tagPARTPIN>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].uid != b[i].uid)
                return false;
        return true;
    }
};

TEST_F(PartEditReleaseOpenTest, MovingAJobTakesItsPartsAlongAndErasingAPadReleasesOnlyItsPart)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    const std::vector<std::string> jobs = {
        root + "/gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad",
        root + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip",
    };
    for (const std::string& path : jobs) {
        SCOPED_TRACE(path);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is not in the shared test data";
        SetSavePrompt(false);
        ASSERT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
        CLayerTable& design = *GetLayerTable();
        const std::map<int32_t, Placed> before = Parts(design);
        ASSERT_FALSE(before.empty());
        for (const auto& [id, placed] : before)
            ASSERT_FALSE(design.FindPartBlock(id)->Unassociated) << design.FindPartBlock(id)->RefDes;

        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(IdYes);
        MoveSelectedItems(AllItems(design), TPt<int>(1000, 0), -1, false, false);
        // One question, no warning: every part followed.
        ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Confirm");
        EXPECT_TRUE(PartsReleasedByEdits().empty());
        std::string wrong;
        for (const auto& [id, placed] : before) {
            const CPartBlock* part = design.FindPartBlock(id);
            // A part whose pins found no pad on opening has nothing to follow and stays.
            const TPt<int> expected = HoldsPads(placed) ? placed.location + TPt<int>(1000, 0) : placed.location;
            if (part->Unassociated || part->Location != expected || !SameIds(part->GetPins(), placed.pins))
                wrong += part->RefDes + " ";
        }
        EXPECT_EQ(wrong, "");

        // A change of origin takes them all back where they were.
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(IdYes);
        ChangeOrigin(&design, TPt<int>(-1000, 0), true);
        EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
        for (const auto& [id, placed] : before) {
            const CPartBlock* part = design.FindPartBlock(id);
            // The origin moves the parts bound to nothing as well (the move above did not).
            const TPt<int> expected = HoldsPads(placed) ? placed.location : placed.location - TPt<int>(1000, 0);
            if (part->Unassociated || part->Location != expected || !SameIds(part->GetPins(), placed.pins))
                wrong += part->RefDes + " ";
        }
        EXPECT_EQ(wrong, "");

        // Erasing pin 1's own-side copper pad of one part releases that part alone.
        CPartBlock* victim = nullptr;
        for (CPartBlock* part : design.GetPartBlocks())
            if (!victim && !part->GetPins().empty() && part->GetPins()[0].uid[part->Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM])
                victim = part;
        ASSERT_NE(victim, nullptr);
        const int slot = victim->Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM;
        CLayer* layer = victim->Top ? design.GetTopLayer() : design.GetBottomLayer();
        ASSERT_NE(layer, nullptr);
        const int index = layer->FindItemByUID(static_cast<int>(victim->GetPins().at(0).uid[static_cast<size_t>(slot)]));
        ASSERT_GE(index, 0);
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(IdOk);
        ASSERT_TRUE(DeleteOneItem(*layer, *layer->GetSlot(index)->item));
        EXPECT_TRUE(victim->Unassociated);
        int associated = 0;
        for (const CPartBlock* part : design.GetPartBlocks())
            associated += part->Unassociated ? 0 : 1;
        EXPECT_EQ(associated, static_cast<int>(before.size()) - 1);
        EXPECT_EQ(PartsReleasedByEdits(), std::vector<int32_t>{victim->Id});
        PartsReleasedByEdits().clear();
    }
}

}  // namespace
