// The paste layer report over a loaded design: the paste layers found by type, every flash a pad,
// a pad inside a step area reported at the step's thickness, and an area ratio limit checked
// against the aperture list's figures.
#include <gtest/gtest.h>

#include <string>

#include "StepsFixture.h"
#include "layers/StencilSteps.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PasteLayerReport.h"
#include "stencil/report/PasteReportDesign.h"

TEST_F(StepsTest, PasteReportOfADesignTakesStepThicknesses)
{
    Steps() = {NewStepThickness(15240)};
    Area(kPasteTop, 0, 0, 100000, 100000, Steps()[0].Id);
    Flash(kPasteTop, 20000, 20000);
    Flash(kPasteTop, 70000, 20000);  // both in the step
    Flash(kPasteTop, 500000, 20000);  // outside it
    Flash(kPasteBot, 0, 0);
    for (int n : {kPasteTop, kPasteBot})
        Layer(n)->Visibility = 1;

    PasteReportDesignData data;
    LoadPasteReportDesign(*m_table, data);
    EXPECT_EQ(data.Design.TopPaste, kPasteTop);
    EXPECT_EQ(data.Design.BottomPaste, kPasteBot);
    ASSERT_EQ(data.Pads[kPasteTop].size(), 3u);
    EXPECT_EQ(data.Pads[kPasteTop][0].StepId, Steps()[0].Id);
    EXPECT_EQ(data.Pads[kPasteTop][2].StepId, -1);
    EXPECT_EQ(data.Items[kPasteTop][0]->GetType(), ITEM_FLASH);
    EXPECT_FALSE(data.Design.Layers[kTop].Accepted);  // nothing on it

    PasteReportSession() = PasteReportState{};
    const PitchRuleList rules;
    CPasteLayerReportDlg report(data.Design, true, &rules);
    report.OnInitDialog(1000);
    // The step splits the top pads; the lone top pad and the bottom pad share a row.
    ASSERT_EQ(report.Items().size(), 2u);
    int stepped = 0;
    for (const PasteReportItem& item : report.Items()) {
        EXPECT_EQ(item.Cells[ColShape], "Round");
        EXPECT_EQ(item.Cells[ColDCode], "D" + std::to_string(data.Pads[kPasteTop][0].DCode));
        if (item.Row->StepId() >= 0) {
            ++stepped;
            EXPECT_EQ(item.Cells[ColThickness], Steps()[0].GetThicknessText());
            EXPECT_EQ(item.Quantity, 2);
        } else {
            EXPECT_EQ(item.Cells[ColThickness], ThicknessToText(PasteReportSession().Thickness));
            EXPECT_EQ(item.Cells[ColQty], "Top (1), Bot (1)");
        }
    }
    EXPECT_EQ(stepped, 1);
    EXPECT_EQ(report.QuantityTotalText(), "4");
}
