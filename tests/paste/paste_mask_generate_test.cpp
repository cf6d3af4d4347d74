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

namespace {

TEST_F(PasteMaskGenerateTest, EachPadOfAFinePitchRowIsUndersizedAcrossAndAlongTheRow)
{
    // Five pads 15,000 wide in x, 60,000 tall, 30,000 apart: a row along x.
    const int pin = SmtRect(15000, 60000);
    for (int i = 0; i < 5; ++i)
        Flash(0, i * 30000, 0, pin);
    CPasteMask s = PmgSettings();
    s.DetectFinePitch = true;
    s.FinePitchSpacing = 30000;
    CPasteMaskTool tool(s, m_table.get());
    tool.GeneratePasteMask(*Layer(0));
    CLayer* paste = m_table->FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(paste, nullptr);
    const std::vector<CDbItem*> flashes = Items(paste->GetNumber());
    ASSERT_EQ(flashes.size(), 5u);
    for (const CDbItem* f : flashes) {
        ASSERT_NE(ApertureOf(f), nullptr);
        const TRct<int> box = ApertureOf(f)->GetOutlineExtents();
        // Along the row less the parallel undersize, across it less the perpendicular one.
        EXPECT_EQ(box.x2 - box.x1, 15000 - 7620);
        EXPECT_EQ(box.y2 - box.y1, 60000 - 15240);
    }
    // Generated as its own check expects it.
    EXPECT_EQ(tool.errorList, nullptr);
}

TEST_F(PasteMaskGenerateTest, AnOldPasteLayerIsClearedInTheSameUndoStepOrLeftAlone)
{
    Layer(3)->Type = LT_PASTE_TOP;
    const int pad = SmtRect(50000, 30000);
    Flash(3, 5 * kMaskInch, 0, pad);
    Flash(0, 0, 0, pad);
    const struct {
        int answer;
        TPt<int> after;
    } cases[] = {{IdNo, {5 * kMaskInch, 0}}, {IdYes, {0, 0}}};
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        CPasteMaskTool tool(PmgSettings(), m_table.get());
        tool.GeneratePasteMask(*Layer(0));
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes()[0], "Confirm: The Top Paste mask layer already exists and is not empty.\nAll data will be "
                              "deleted before generating the mask layer!\n\nContinue?");
        ASSERT_EQ(Items(3).size(), 1u) << c.answer;
        EXPECT_EQ(Items(3)[0]->GetLocation(), c.after) << c.answer;
    }
    EXPECT_EQ(GetUndoCaption(0), "Mask Flash Generation");
    UndoLast(false);
    ASSERT_EQ(Items(3).size(), 1u);
    EXPECT_EQ(Items(3)[0]->GetLocation(), TPt<int>(5 * kMaskInch, 0));
}

TEST_F(PasteMaskGenerateTest, APadTheUndersizeConsumesGetsNoFlashAndIsReportedMissing)
{
    Flash(0, 0, 0, SmtRect(15240, 40000));
    Flash(0, kMaskInch, 0, SmtRect(15241, 40000));
    CPasteMask s = PmgSettings();
    s.FixErrors = false;
    CPasteMaskTool tool(s, m_table.get());
    tool.GeneratePasteMask(*Layer(0));
    CLayer* paste = m_table->FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(paste, nullptr);
    const std::vector<CDbItem*> flashes = Items(paste->GetNumber());
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->GetLocation(), TPt<int>(kMaskInch, 0));
    ASSERT_NE(tool.errorList, nullptr);
    ASSERT_EQ(tool.errorList->GetCount(), 1);
    EXPECT_EQ(tool.errorList->Errors()[0]->GetType(), 128);
    delete tool.errorList;
    tool.errorList = nullptr;
}

}  // namespace
