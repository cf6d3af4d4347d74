// Paste mask generation on one side: where the flashes go, what aperture each gets, which pads are
// left out, the one undo step, and the checks that follow it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "appsvc/DefaultRecords.h"
#include "commands/edit/Undo.h"
#include "mask/MaskFixture.h"
#include "stencil/paste/PasteMask.h"

namespace {

// The run's settings as the dialog leaves them for a generation: fix errors on.
CPasteMask PmgSettings()
{
    CPasteMask s;
    s.Generate = true;
    s.FixErrors = true;
    return s;
}

class PasteMaskGenerateTest : public MaskTest {
protected:
    void SetUp() override
    {
        MaskTest::SetUp();
        // Every layer but the copper and drill layers is free for the new paste layer.
        for (int n = 3; n < m_table->GetCount(); ++n)
            Layer(n)->Type = LT_UNDEFINED;
    }
    // An SMT rectangle: without a thru-hole drill layer only SMT pads get paste.
    int SmtRect(int w, int h)
    {
        const int d = Rect(w, h);
        Apertures().GetAperture(d)->SetType(ApTypeSMT);
        return d;
    }
    CAperture* ApertureOf(const CDbItem* item) { return Apertures().GetAperture(item->GetDCodeValue()); }
};

TEST_F(PasteMaskGenerateTest, APadGetsItsApertureUndersizedOnANewTopPasteLayer)
{
    Flash(0, 0, 0, SmtRect(50000, 30000));
    CPasteMaskTool tool(PmgSettings(), m_table.get());
    ASSERT_EQ(tool.undersize, 15240);
    tool.GeneratePasteMask(*Layer(0));
    CLayer* paste = m_table->FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(paste, nullptr);
    EXPECT_STREQ(paste->GetName(), "GenTopPasteMask");
    EXPECT_EQ(paste->File, "GenTopPasteMask.gbr");
    const std::vector<CDbItem*> flashes = Items(paste->GetNumber());
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(0, 0));
    ASSERT_NE(ApertureOf(flashes[0]), nullptr);
    EXPECT_EQ(ApertureOf(flashes[0])->GetWidth(), 34760);
    EXPECT_EQ(ApertureOf(flashes[0])->GetHeight(), 14760);
    EXPECT_EQ(GetUndoCaption(0), "Mask Flash Generation");
    // The new layer passes its own check: no error list is left.
    EXPECT_EQ(tool.errorList, nullptr);
}

TEST_F(PasteMaskGenerateTest, OnlyOuterCopperLayersGetPaste)
{
    Layer(4)->Type = LT_INNER;
    Flash(4, 0, 0, SmtRect(50000, 30000));
    CPasteMaskTool tool(PmgSettings(), m_table.get());
    tool.GeneratePasteMask(*Layer(4));
    EXPECT_EQ(m_table->FindLayerByType(LT_PASTE_TOP), nullptr);
    EXPECT_EQ(m_table->FindLayerByType(LT_PASTE_BOT), nullptr);
}

}  // namespace
