// The printed page of an analysis error: a text-only page for an error without a layer, the layer
// and rule rows, one row per non-empty description line, the item rows cut at twelve lines, and
// the printed type names.
#include <gtest/gtest.h>

#include <algorithm>

#include "AnalysisFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisPrintPage.h"
#include "layers/Layer.h"

namespace {

// An error whose layers, items and texts the test gives.
class CPrintPageError final : public CAnalysisError {
public:
    // Passes only the error type on. Id, extents and the texts are set by each test afterwards.
    explicit CPrintPageError(int type) : CAnalysisError(type) {}
    // Copies the type alone, so a clone starts again with no layers or positions and the default
    // description.
    CAnalysisError* Clone() const override { return new CPrintPageError(m_type); }
    // The item count follows layers, so an error with an empty layers vector has no items and its
    // page gets neither layer nor item rows.
    int GetItemCount() const override { return static_cast<int>(layers.size()); }
    // Positions may be shorter than layers. An item without an entry answers -1, meaning no
    // position.
    int GetItemPosition(int i) override { return i < static_cast<int>(positions.size()) ? positions[i] : -1; }
    int GetLayerIndex(int i) override { return i < static_cast<int>(layers.size()) ? layers[i] : -1; }
    std::string GetRuleText() const override { return "Spacing 0.008"; }
    std::string GetDescription(int) override { return description; }

    std::vector<int> layers, positions;
    std::string description = "Too close";
};

std::string PrintRowText(const tagANALYSISPRINTPAGE& page, int row, int column = 1)
{
    for (const tagANALYSISPRINTLINE& l : page.lines)
        if (l.row == row && l.column == column)
            return l.text;
    return "<none>";
}

// rfind with position 0 can match only at the very start, so this is a prefix test and does not
// search the rest of the line.
bool PrintPageHas(const tagANALYSISPRINTPAGE& page, const std::string& start)
{
    return std::any_of(page.lines.begin(), page.lines.end(),
                       [&](const tagANALYSISPRINTLINE& l) { return l.text.rfind(start, 0) == 0; });
}

class AnalysisPrintPageTest : public AnalysisTest {};

}  // namespace

TEST_F(AnalysisPrintPageTest, AnErrorWithoutALayerPrintsTextOnly)
{
    CPrintPageError error(31);
    error.SetId(17);
    // With 0.1 inch being 254000 units, the range 0 to 1000 grows to -254000 to 255000 on both
    // axes.
    error.SetExtents(TRct<int>(0, 0, 1000, 1000));
    // The design is given as a full path, but row 2 prints only its last part, board.pxd.
    const tagANALYSISPRINTPAGE page = BuildAnalysisPrintPage(error, *m_table, 0, "/jobs/board.pxd");
    EXPECT_EQ(page.layer1, -1);
    EXPECT_EQ(PrintRowText(page, 2), "Design File: board.pxd");
    EXPECT_EQ(PrintRowText(page, 7), "Error Id:    17");
    EXPECT_EQ(PrintRowText(page, 8), "Error Type:  Pad to Pad Spacing");
    EXPECT_FALSE(PrintPageHas(page, "Layer"));
    // With no layer rows the rule moves up to row 9, directly below the type in row 8.
    EXPECT_EQ(PrintRowText(page, 9), "Rule:        Spacing 0.008");
    EXPECT_EQ(PrintRowText(page, 10), "Description: Too close");
    EXPECT_FALSE(PrintPageHas(page, "Item"));
    // The picture shows the extents grown by 0.1 inch.
    EXPECT_EQ(page.view, TRct<int>(-254000, -254000, 255000, 255000));
}

TEST_F(AnalysisPrintPageTest, LayersRulesAndDescriptionRows)
{
    Flash(0, 0, 0);
    Flash(1, 0, 0);
    CPrintPageError error(33);
    error.layers = {0, 1};
    error.positions = {0, 0};
    // The empty middle part and the trailing line break must both leave no row behind.
    error.description = "First\n\nSecond\n";
    const tagANALYSISPRINTPAGE page = BuildAnalysisPrintPage(error, *m_table, 0, "board");
    EXPECT_EQ(page.layer1, 0);
    EXPECT_EQ(page.layer2, 1);
    EXPECT_EQ(PrintRowText(page, 9), "Layer 1:     " + Layer(0)->GetLabel());
    EXPECT_EQ(PrintRowText(page, 10), "Layer 2:     " + Layer(1)->GetLabel());
    EXPECT_EQ(PrintRowText(page, 11), "Rule:        Spacing 0.008");
    // Blank description lines are skipped; the next ones line up under the first.
    EXPECT_EQ(PrintRowText(page, 12), "Description: First");
    // The 13 spaces equal the length of "Description: ", which is also the width the Layer and
    // Rule labels are padded to.
    EXPECT_EQ(PrintRowText(page, 13), std::string(13, ' ') + "Second");
    EXPECT_EQ(PrintRowText(page, 14), "Item 1 Info:");
    // Two items share a row: the second one's heading stands in row 14 too, but in column 2.
    EXPECT_EQ(PrintRowText(page, 14, 2), "Item 2 Info:");

    // With a single layer the label loses its number and reads "Layer:".
    CPrintPageError one(33);
    one.layers = {0};
    one.positions = {0};
    const tagANALYSISPRINTPAGE single = BuildAnalysisPrintPage(one, *m_table, 0, "board");
    EXPECT_EQ(PrintRowText(single, 9), "Layer:       " + Layer(0)->GetLabel());
}

TEST(AnalysisPrintItems, TwelveLinesOfEachItemAtMost)
{
    std::string longText;
    for (int k = 1; k <= 15; ++k)
        longText += "line " + std::to_string(k) + "\n";
    // An empty second text means one item, so the heading is "Item Info:" without a number.
    const std::vector<tagANALYSISPRINTLINE> rows = AnalysisPrintItemRows(20, longText, "");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().text, "Item Info:");
    EXPECT_TRUE(rows.front().header);
    // One heading plus twelve of the fifteen lines makes 13 rows. The heading takes row 20 and the
    // lines rows 21 to 32.
    EXPECT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows.back().text, "line 12");
    EXPECT_EQ(rows.back().row, 32);
    // With no text for either item even the heading is left out.
    EXPECT_TRUE(AnalysisPrintItemRows(20, "", "").empty());
}

TEST(AnalysisPrintItems, PrintedTypeNames)
{
    EXPECT_EQ(AnalysisPrintTypeText(46), "Drill/Top Mask Annular Ring");
    EXPECT_EQ(AnalysisPrintTypeText(47), "Pad/Bottom Mask Annular Ring");
    EXPECT_EQ(AnalysisPrintTypeText(40), "Pad/Drill Annular Ring");
    EXPECT_EQ(AnalysisPrintTypeText(9999), "Unknown");
}
