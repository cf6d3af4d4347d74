// Advanced poly smoothing of the DXF import: the settings dialog's checks and the repair run on
// the mapped layers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "io/dxf/read/DxfSmoothPolyDialog.h"
#include "io/dxf/read/ImportDxf.h"
#include "layers/LayerFixture.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

TEST(DxfSmoothPolyDialogTest, EditsAreCheckedAndOkStoresAllSix)
{
    tagDXFIMPORT s;
    CDXFSmoothPolyDlg dialog(s);
    // The settings hold points while the dialog shows segments, one less. The conversion runs both
    // ways, so a change on one side needs the same on the other.
    EXPECT_EQ(dialog.arcSegments, "4");  // the 5 points less one
    EXPECT_EQ(dialog.filletMax, "30.00");
    EXPECT_EQ(dialog.joinTolerance, FormatCoord(100));
    const size_t before = HeadlessUiPort().Messages().size();
    // Each row names the field to check and, through a pointer to member, the edit text that
    // belongs to it. The limits are tried from both sides: a tolerance of 0 passes, -1 does not.
    const struct {
        CDXFSmoothPolyDlg::Field field;
        std::string CDXFSmoothPolyDlg::*edit;
        const char* text;
        const char* warning;  // null: accepted
    } cases[] = {
        {CDXFSmoothPolyDlg::JoinTolerance, &CDXFSmoothPolyDlg::joinTolerance, "-1", "Polyline tolerance must be in positive."},
        {CDXFSmoothPolyDlg::JoinTolerance, &CDXFSmoothPolyDlg::joinTolerance, "0", nullptr},
        {CDXFSmoothPolyDlg::ArcDeviation, &CDXFSmoothPolyDlg::arcDeviation, "x", "Segmented arc tolerance must be in positive."},
        {CDXFSmoothPolyDlg::ArcSegments, &CDXFSmoothPolyDlg::arcSegments, "2",
         "Segmented arc minimum number of points must be at least 3."},
        {CDXFSmoothPolyDlg::FilletMin, &CDXFSmoothPolyDlg::filletMin, "181",
         "Minimum difference must be in the range of 0 to 180 degrees."},
        {CDXFSmoothPolyDlg::FilletMax, &CDXFSmoothPolyDlg::filletMax, "0.5",
         "Maximum difference must be in the range of 1 to 180 degrees,\n180 degrees will include all corners, 0 none."},
        {CDXFSmoothPolyDlg::FilletMax, &CDXFSmoothPolyDlg::filletMax, "180", nullptr},
    };
    size_t shown = before;
    for (const auto& c : cases) {
        // A new dialog for each row keeps a rejected edit from reaching the next one.
        CDXFSmoothPolyDlg d(s);
        d.*c.edit = c.text;
        EXPECT_EQ(d.CheckField(c.field), c.warning == nullptr) << c.text;
        if (c.warning) {
            // The count rises only for rows with a warning, so a box shown by the accepted "0"
            // would make the next row fail.
            ASSERT_EQ(HeadlessUiPort().Messages().size(), ++shown);
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, c.warning);
            EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
        }
    }
    // 2 segments keep the old value; 5 store 6 points and show 5.
    dialog.arcSegments = "2";
    EXPECT_FALSE(dialog.CheckField(CDXFSmoothPolyDlg::ArcSegments));
    // A refused edit is put back to the text of the stored value.
    EXPECT_EQ(dialog.arcSegments, "4");
    dialog.arcSegments = "5";
    EXPECT_TRUE(dialog.CheckField(CDXFSmoothPolyDlg::ArcSegments));
    EXPECT_EQ(dialog.arcSegments, "5");
    // A radius of 0 is not taken and shows no message; a range that is not rising is refused on OK.
    const size_t boxes = HeadlessUiPort().Messages().size();
    dialog.filletRadius = "0";
    EXPECT_TRUE(dialog.CheckField(CDXFSmoothPolyDlg::FilletRadius));
    // The old radius of 5000 units returns to the edit, although CheckField reports success.
    EXPECT_EQ(dialog.filletRadius, FormatCoord(5000));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), boxes);
    dialog.filletMin = "30";
    // Both ends are now 30, and equal ends are refused: the minimum has to be less than the
    // maximum.
    EXPECT_FALSE(dialog.Ok(s));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text,
              "Invalid transition range, minimum difference must be less than maximum difference.");
    // A refused OK leaves the caller's settings as they were.
    EXPECT_EQ(s.FilletMinAngle, 0.6);
    dialog.filletMin = "10";
    dialog.joinTolerance = "0.001";
    dialog.arcSegments = "7";
    dialog.arcDeviation = "0.002";
    dialog.filletMax = "45";
    dialog.filletRadius = "0.01";
    ASSERT_TRUE(dialog.Ok(s)) << HeadlessUiPort().Messages().back().request.text;
    EXPECT_EQ(s.JoinTolerance, UserToDbUnits(0.001, false));
    // 7 segments are stored as 8 points.
    EXPECT_EQ(s.ArcMinPoints, 8);
    EXPECT_EQ(s.ArcDeviation, UserToDbUnits(0.002, false));
    EXPECT_EQ(s.FilletMinAngle, 10);
    EXPECT_EQ(s.FilletMaxAngle, 45);
    EXPECT_EQ(s.FilletRadius, UserToDbUnits(0.01, false));
}

namespace {

// Imports with the smoothing switched on and two drawing layers, A and B, mapped to layers 1 and
// 2.
class DxfSmoothingRunTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_settings.PlaceAtOrigin = 0;
        m_settings.AdvancedSmoothing = 1;
        m_settings.FileName = m_folder.Path() + "/in.dxf";
        // The three lists of the map run in parallel, so each name needs a colour and a layer
        // entry at the same index.
        for (const char* name : {"A", "B"}) {
            m_settings.LayerMap.names.push_back(name);
            m_settings.LayerMap.colours.push_back(0);
            m_settings.LayerMap.layers.emplace_back();
        }
        // Assign takes the layer number counted from 1, while GetLayer counts from 0: A lands in
        // GetLayer(0) and B in GetLayer(1).
        m_settings.LayerMap.Assign(0, 1);
        m_settings.LayerMap.Assign(1, 2);
    }
    int Count(int layer)
    {
        int n = 0;
        CLayer* l = m_table->GetLayer(layer);
        // Browsing keeps its position in the layer, so it is reset before each count; BrowseNext
        // gives null after the last item.
        l->ResetBrowser(false);
        for (CDbItem* i = l->BrowseNext(); i; i = l->BrowseNext())
            ++n;
        return n;
    }
    CLayerTable* m_table = nullptr;
    tagDXFIMPORT m_settings;
};

// The two lines share the point (1,0), which is what lets them be joined. The section is left open
// so that each test can add entities before closing it.
const char kTwoLines[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n"
                         "0\nLINE\n8\nA\n10\n1\n20\n0\n11\n1\n21\n1\n";

}  // namespace

TEST_F(DxfSmoothingRunTest, LooseDrawsOfMappedLayersAreJoinedAfterASuccessfulImport)
{
    std::ofstream(m_settings.FileName) << kTwoLines << "0\nENDSEC\n0\nEOF\n";
    CImportDXF run(*m_table);
    run.Run(m_settings);
    ASSERT_TRUE(run.Succeeded());
    // Two lines went in, so a count of 1 shows that the repair ran on the layer.
    EXPECT_EQ(Count(0), 1);  // one polyline of both draws
    EXPECT_EQ(Count(1), 0);  // B mapped but empty: passed over

    // An import that aborts repairs nothing.
    m_table->GetLayer(0)->Clear(false);
    std::ofstream(m_settings.FileName) << kTwoLines << "0\nINSERT\n8\nA\n2\nNONE\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    CImportDXF failed(*m_table);
    failed.Run(m_settings);
    ASSERT_FALSE(failed.Succeeded());
    // The layer was cleared before this run, so both draws come from the failed import: they stay
    // on the layer, unjoined.
    EXPECT_EQ(Count(0), 2);
}
