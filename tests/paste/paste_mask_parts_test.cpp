// After a paste mask generation the parts' pins find their pads again: an associated part's pins
// take the new paste flashes in their paste slots; an unassociated part is left alone.
#include <gtest/gtest.h>

#include "apertures/Aperture.h"
#include "appsvc/DefaultRecords.h"
#include "assembly/AssociationDesign.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/parts/PartAssociation.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "stencil/paste/PasteMask.h"

namespace {

class PasteMaskPartsTest : public assemblytest::AssociationDesignTest {
protected:
    PasteMaskPartsTest() : AssociationDesignTest("pastemaskparts") {}
    void SetUp() override
    {
        AssociationDesignTest::SetUp();
        SetPartCatalog(&FootPrintCatalog());
        // The fixture's pads as surface pads, so that they get paste without a drill layer.
        m_apertures.GetAperture(10)->SetType(ApTypeSMT);
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        AssociationDesignTest::TearDown();
    }
};

TEST_F(PasteMaskPartsTest, AssociatedPartsTakeTheGeneratedPasteFlashes)
{
    CLayer* top = Layer(0, LT_TOP);
    for (int n = 1; n < m_table->GetCount(); ++n)
        Layer(n, LT_UNDEFINED);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    CPartBlock* part = Part(1, Footprint()->number);
    ASSERT_EQ(AssociateImportedParts(*m_table), 1);
    ASSERT_EQ(part->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], 0u);

    CPasteMask s;
    s.Undersize = 100;  // the fixture's pads are 1,000 across
    CPasteMaskTool tool(s, m_table.get());
    tool.GeneratePasteMask(*top);
    CLayer* paste = m_table->FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(paste, nullptr);
    for (int pin = 0; pin < 2; ++pin) {
        CDbFlash* opening = FlashAt(paste, pin == 0 ? 45000 : 55000, 50000);
        ASSERT_NE(opening, nullptr) << pin;
        EXPECT_EQ(part->GetPins()[pin].uid[PIN_SLOT_PASTE_TOP], opening->GetUniqueId()) << pin;
        EXPECT_EQ(opening->GetPartId(), 1) << pin;
    }
}

}  // namespace
