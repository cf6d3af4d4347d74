// Stencil generation over a real job: the parallella buddy board's ODB++ archive with an empty
// shape set, so that every pin copies its pad. Skipped when the shared test data is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "shell/Document.h"
#include "shell/ProgramFixture.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/generation/StencilGeneration.h"

namespace {

class StencilTestDataTest : public shelltest::ProgramTest {
protected:
    StencilTestDataTest() : shelltest::ProgramTest("stencilgendata") {}
    // The walk uses the browse position kept in the layer itself, so it is reset first; a count
    // taken inside another walk of the same layer would disturb that walk.
    static int PasteFlashes(CLayer* layer)
    {
        int n = 0;
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            n += item->GetType() == ITEM_FLASH;
        return n;
    }
};

TEST_F(StencilTestDataTest, EveryTopPinWithAPadGetsOneCopyOfIt)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    // The test leaves here before any document is opened, so a skipped run has loaded no design.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not in the shared test data";
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(path, *GetLayerTable()), DocumentOpen::Opened);
    CLayerTable& design = *GetLayerTable();
    // The set is added after the document is open, because it goes into the library that belongs
    // to the loaded table. Its name must match options.ShapeSet below.
    GetFootPrintLibrary(design).shapeSets.push_back(std::make_unique<CStencilShapeSet>("Empty"));

    tagPASTEGENERATION options;
    options.ShapeSet = StringId("Empty");
    options.PasteBot = false;
    options.UsePinShape = true;
    options.Update = true;
    ASSERT_TRUE(GenerateStencils(design, options));
    CLayer* paste = GetPasteDestinationLayer(design, true);
    ASSERT_NE(paste, nullptr);

    int pins = 0;
    std::string wrong;
    std::vector<uint32_t> uids;
    // The loop after the second generation repeats this filter. Change both together, or the two
    // uid lists will no longer cover the same pins.
    for (const CPartBlock* part : design.GetPartBlocks()) {
        if (!part->Top || !part->Populate || !PartDevice(*part) || !PartFootprint(*part))
            continue;
        for (int pin = 0; pin < part->GetPinRecordCount(); ++pin) {
            const CDbItem* pad = PartPinPad(*part, pin, true);
            if (!pad)
                continue;
            ++pins;
            const CDbItem* opening = PartPinPastePad(*part, pin);
            // An opening counts as a copy when it lies on the top paste layer, at the pad's
            // centre, with the pad's own D-code. Pin indexes start at 0, so index 4 of U1 is
            // reported as "U1.5".
            if (!opening || opening->GetLayer() != paste || opening->GetLocation() != PartItemCentre(*pad) ||
                opening->GetDCodeValue() != pad->GetDCodeValue())
                wrong += part->RefDes + "." + std::to_string(pin + 1) + " ";
            // The uid is kept for a wrong pin too, so the list has one entry for each counted pin.
            uids.push_back(part->GetPins()[static_cast<std::size_t>(pin)].uid[PIN_SLOT_PASTE_TOP]);
        }
    }
    // Without this floor, a job that loaded no pins would leave "wrong" empty and pass.
    EXPECT_GT(pins, 100);
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(LastStencilGeneration().errorParts, 0u);

    // Again with Update off: every pin has its paste item, none is added or replaced.
    const int before = PasteFlashes(paste);
    options.Update = false;
    ASSERT_TRUE(GenerateStencils(design, options));
    // The count shows added or lost flashes; a flash replaced one for one would leave it unchanged
    // and shows up in the uid comparison below.
    EXPECT_EQ(PasteFlashes(paste), before);
    std::vector<uint32_t> again;
    for (const CPartBlock* part : design.GetPartBlocks()) {
        if (!part->Top || !part->Populate || !PartDevice(*part) || !PartFootprint(*part))
            continue;
        for (int pin = 0; pin < part->GetPinRecordCount(); ++pin)
            if (PartPinPad(*part, pin, true))
                again.push_back(part->GetPins()[static_cast<std::size_t>(pin)].uid[PIN_SLOT_PASTE_TOP]);
    }
    EXPECT_EQ(again, uids);
}

}  // namespace
