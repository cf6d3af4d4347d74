// The aperture use report counted from the items of a design's layers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "io/convert/ApUseReport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds a small two-layer design, writes its aperture use report to a test folder and compares
// the text. SetUp places flashes and draws with known D-codes on layers 0 and 1, and env carries
// the request: the layer, the report file, the design name and the active layer.
// WriteApertureUseReport reads all of these and returns 1 when it wrote a report, 0 when it did
// not. The expected rows depend on the items placed in SetUp, so a change there shifts the counts
// in the tests.
class UseReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        table = std::make_unique<CLayerTable>(&list);
        table->Reset(0);
        table->InitAllLayers(false);
        // Sizes are in units of 2540000 to the inch: 25400 is printed as 0.010000 and 50800 as
        // 0.020000.
        list.SetAperture(10, new CApRound(25400));
        list.SetAperture(11, new CApRectangle(50800, 25400));
        list.SetAperture(12, new CApDonut(50800, 25400, ApShapeRound));
        // Defined but used by no item, so D13 must not show up in a report.
        list.SetAperture(13, new CApSquare(1000));
        CLayer* top = table->GetLayer(0);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(top->AddFlash(TPt<int>(i * 1000, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(top->AddDraw(TPt<int>(0, 0), TPt<int>(5000, 0), 11, 0, 0, 0, false));
        ASSERT_TRUE(top->AddFlash(TPt<int>(9000, 0), 11, IF_DIMENSION_GRAPHIC, 0, 0, false));  // not counted
        CLayer* bottom = table->GetLayer(1);
        ASSERT_TRUE(bottom->AddFlash(TPt<int>(0, 0), 12, 0, 0, 0, false));
        ASSERT_TRUE(bottom->AddDraw(TPt<int>(0, 0), TPt<int>(0, 500), 10, 0, 0, 0, false));
        ASSERT_TRUE(bottom->AddFlash(TPt<int>(0, 0), 20, 0, 0, 0, false));  // undefined: marked
        env.DesignName = "board";
        env.ActiveLayer = 0;
    }
    void TearDown() override
    {
        // The table was built on the address of list and goes while the session and the list still
        // exist.
        table.reset();
        SetDesignLayers(nullptr);
        ResetSession();
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The rows of a report: from the column line up to the totals.
    static std::string Rows(const std::string& text)
    {
        // What stands above the column line includes a date that changes from run to run, so the
        // exact comparison starts here. A text without that line gives an empty string and fails
        // the comparison.
        const size_t from = text.find("Dcode  Shape");
        return from == std::string::npos ? std::string() : text.substr(from);
    }

    pxtest::TempFolder m_folder{"use-report"};
    CApertureList list{false};
    std::unique_ptr<CLayerTable> table;
    tagDESIGNENV env;
};

TEST_F(UseReportTest, CountsFlashesAndOtherItemsPerLayerOrAll)
{
    struct Case {
        int layer;
        const char* head;
        const char* rows;
    };
    // Layer -1 combines the layers: D10 has 3 flashes on layer 0 and 1 draw on layer 1, and the
    // flashes add up to 3 + 1 + 1 = 5. Layer index 1 is printed as "Layer 2", and its totals leave
    // out the three flashes and the D11 draw of layer 0.
    const Case cases[] = {
        {-1, "Combined Aperture Use Report\nboard\n",
         "Dcode  Shape               Width x   Height  Flash    Draw\n"
         "D10    Round            0.010000 x 0.010000      3       1\n"
         "D11    Rectangle        0.020000 x 0.010000      0       1\n"
         "D12    Donut            0.020000 x 0.010000      1       0\n"
         "D20   ?Undefined        0.100000 x 0.100000      1       0\n"
         "\n                                    TOTALS:      5       2\n"},
        {1, "Aperture Use Report\nLayer 2: ",
         "Dcode  Shape               Width x   Height  Flash    Draw\n"
         "D10    Round            0.010000 x 0.010000      0       1\n"
         "D12    Donut            0.020000 x 0.010000      1       0\n"
         "D20   ?Undefined        0.100000 x 0.100000      1       0\n"
         "\n                                    TOTALS:      2       1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        env.ApReport.Layer = c.layer;
        // Has to be set in each round, since writing the report empties the name.
        env.ApReport.ReportFile = m_folder / "report.txt";
        std::string path;
        ASSERT_EQ(WriteApertureUseReport(*table, list, env, &path), 1);
        EXPECT_EQ(path, m_folder / "report.txt");
        EXPECT_TRUE(env.ApReport.ReportFile.empty());  // a macro names it again for the next report
        const std::string text = Read(path);
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test.
        EXPECT_EQ(text.rfind(c.head, 0), 0u) << text;
        EXPECT_NE(text.find("\nDate:  "), std::string::npos);
        EXPECT_EQ(Rows(text), c.rows) << text;
    }
}

TEST_F(UseReportTest, NothingToReport)
{
    // Nothing on the layer: a note, an empty file, nothing to open.
    env.ApReport.Layer = 5;
    env.ApReport.ReportFile = m_folder / "empty.txt";
    EXPECT_EQ(WriteApertureUseReport(*table, list, env, nullptr), 0);
    EXPECT_EQ(Read(m_folder / "empty.txt"), "");
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "No aperture data found on layer(s) specified.");
    // No report file named without dialogs: nothing happens.
    HeadlessUiPort().Clear();
    // The combined layers do hold data, so the 0 below comes from the missing file name. This
    // relies on the call for layer 5 having emptied ReportFile although it found nothing to
    // report.
    env.ApReport.Layer = -1;
    EXPECT_EQ(WriteApertureUseReport(*table, list, env, nullptr), 0);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    // An NC current layer writes nothing.
    table->GetLayer(0)->Type = LT_NC;
    // A file is named and the layers hold data, which leaves the type of layer 0, the active layer
    // in env, as the reason for the refusal. Unlike the empty layer above, this must not even
    // create the file.
    env.ApReport.ReportFile = m_folder / "nc.txt";
    EXPECT_EQ(WriteApertureUseReport(*table, list, env, nullptr), 0);
    EXPECT_FALSE(std::ifstream(m_folder / "nc.txt").good());
}

}  // namespace
