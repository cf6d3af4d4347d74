// The paste layer report over a loaded design: the paste layers found by type, every flash a pad,
// a pad inside a step area reported at the step's thickness, and an area ratio limit checked
// against the aperture list's figures; pads bound to parts of a known device make footprint rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StepsFixture.h"
#include "apertures/ApShapes.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/StringTable.h"
#include "model/PartBlock.h"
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

// D-code rows measure the aperture across the pitch: a 30,000 x 60,000 rectangle in a row along x
// is 30,000 wide, in a column along y 60,000; a single pad has none (-1).
TEST_F(StepsTest, PasteReportWidthsAcrossThePitch)
{
    const int rect = m_apertures->FindOrAddShape(ApShapeRectangle, 30000, 60000, 0, 0, true);
    struct Case {
        const char* what;
        std::vector<TPt<int>> at;
        int width;
    };
    const Case cases[] = {
        {"row along x", {{0, 0}, {50000, 0}}, 30000},
        {"column along y", {{0, 0}, {0, 80000}}, 60000},
        {"single pad", {{0, 0}}, -1},
    };
    for (const Case& c : cases) {
        Layer(kPasteTop)->Clear(false);
        for (const TPt<int>& p : c.at)
            ASSERT_TRUE(Layer(kPasteTop)->AddFlash(p, rect, 0, 0, 0, false));
        PasteReportDesignData data;
        LoadPasteReportDesign(*m_table, data);
        PasteReportSession() = PasteReportState{};
        PasteReportSession().Layer = kPasteTop;
        const PitchRuleList rules;
        CPasteLayerReportDlg report(data.Design, true, &rules);
        report.OnInitDialog(1000);
        ASSERT_EQ(report.Items().size(), 1u) << c.what;
        EXPECT_EQ(report.Items()[0].Row->Width(), c.width) << c.what;
    }
}

// A square turned within a degree of 45 is measured turned back: its side, not its diagonal; at
// 43 degrees it is not, and the box across x is wider than the side.
TEST_F(StepsTest, PasteReportWidthOfASquareTurnedNearFortyFiveDegrees)
{
    const int square = m_apertures->FindOrAddShape(ApShapeRectangle, 100000, 100000, 0, 0, true);
    struct Case {
        int rotation;  // thousandths of a degree
        double width;
    };
    const double at43 = 100000.0 * (std::cos(43.0 * M_PI / 180.0) + std::sin(43.0 * M_PI / 180.0));
    const Case cases[] = {{0, 100000}, {45000, 100000}, {44000, 100000}, {46000, 100000}, {135000, 100000},
                          {43000, at43}, {47000, at43}};
    for (const Case& c : cases) {
        m_apertures->GetAperture(square)->SetRotation(c.rotation);
        Layer(kPasteTop)->Clear(false);
        for (int x : {0, 150000})
            ASSERT_TRUE(Layer(kPasteTop)->AddFlash({x, 0}, square, 0, 0, 0, false));
        PasteReportDesignData data;
        LoadPasteReportDesign(*m_table, data);
        const std::vector<ReportPad>& pads = data.Pads[kPasteTop];
        ASSERT_EQ(pads.size(), 2u);
        EXPECT_NEAR(data.Design.Width(pads[0], pads[1]), c.width, 2.0) << c.rotation;
    }
}

namespace {

std::string Hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

}  // namespace

class PasteReportPartsTest : public StepsTest {
protected:
    // Three pins in a row 10,000 apart; device "RDEV".
    void SetUp() override
    {
        StepsTest::SetUp();
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "SOT3";
        std::vector<CPin> pins(3);
        for (int k = 0; k < 3; ++k) {
            pins[std::size_t(k)].name = StringId(std::to_string(k + 1).c_str());
            pins[std::size_t(k)].location = TPt<int>(-10000 + 10000 * k, 0);
            pins[std::size_t(k)].mountType = PIN_MOUNT_SURFACE;
        }
        fp->SetPins(std::move(pins));
        fp->NewDevice("RDEV");
        m_fp = library.AddFootPrint(std::move(fp));
    }
    // A top part whose pins in `used` have a paste pad on the top paste layer.
    CPartBlock* Part(int id, int x, int angle, const std::vector<int>& used)
    {
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId " + std::to_string(m_fp->number),
                                                "RefDes U" + std::to_string(id), "Location " + Hex(x) + " 0", "Top Y",
                                                "Unassociated N", "$End"};
        std::size_t next = 0;
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->SetAngle(angle);
        std::vector<tagPARTPIN> pins(3);
        for (int k : used) {
            CDbItem* pad = Flash(kPasteTop, x - 10000 + 10000 * k, 0);
            BindPinSlotAs(pins[std::size_t(k)], *pad, PIN_SLOT_PASTE_TOP, id);
        }
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        return part;
    }
    CFootPrint* m_fp = nullptr;
};

TEST_F(PasteReportPartsTest, PadsOfPartsCarryDeviceRotationAndPin)
{
    Part(1, 100000, 90000, {0, 2});
    Flash(kPasteTop, 900000, 0);  // no part
    PasteReportDesignData data;
    LoadPasteReportDesign(*m_table, data);
    const std::vector<ReportPad>& pads = data.Pads[kPasteTop];
    ASSERT_EQ(pads.size(), 3u);
    EXPECT_EQ(pads[0].Device, 0);
    EXPECT_EQ(pads[0].Rotation, 90000);
    EXPECT_EQ(pads[0].Pin, 0);
    EXPECT_EQ(pads[1].Pin, 2);
    EXPECT_EQ(pads[0].PinCount, 3);
    EXPECT_EQ(pads[2].Device, -1);
    EXPECT_EQ(pads[2].Pin, -1);

    ASSERT_TRUE(data.Design.Device);
    const ReportDevice d = data.Design.Device(0);
    EXPECT_TRUE(d.Found);
    EXPECT_EQ(d.Name, "RDEV");
    EXPECT_EQ(d.PinCount, 3);
    // A device number the design does not know is a vanished one.
    EXPECT_FALSE(data.Design.Device(1).Found);
    EXPECT_FALSE(data.Design.Device(-1).Found);
    ASSERT_TRUE(data.Design.FootprintPins);
    const std::vector<FootprintPin>* pins = data.Design.FootprintPins(0);
    ASSERT_NE(pins, nullptr);
    ASSERT_EQ(pins->size(), 3u);
    EXPECT_EQ((*pins)[2].X, 10000);
    EXPECT_EQ(data.Design.FootprintPins(1), nullptr);
}

// Two parts of one device at 0 and 90 degrees on the same pins give one footprint row; a part at
// 180 degrees on other pins its own; the loose pad a D-code row.
TEST_F(PasteReportPartsTest, PartsMakeFootprintRows)
{
    Part(1, 100000, 0, {0, 1, 2});
    Part(2, 300000, 90000, {0, 1, 2});
    Part(3, 500000, 180000, {0, 2});
    Flash(kPasteTop, 900000, 0);
    PasteReportDesignData data;
    LoadPasteReportDesign(*m_table, data);
    PasteReportSession() = PasteReportState{};
    const PitchRuleList rules;
    CPasteLayerReportDlg report(data.Design, true, &rules);
    report.OnInitDialog(1000);
    ASSERT_EQ(report.Items().size(), 3u);
    int footprintRows = 0;
    for (const PasteReportItem& item : report.Items()) {
        if (!item.Row->IsFootprintRow()) {
            EXPECT_EQ(item.Cells[ColDevice], "");
            EXPECT_EQ(item.Quantity, 1);
            continue;
        }
        ++footprintRows;
        EXPECT_EQ(item.Cells[ColDevice], "RDEV");
        EXPECT_EQ(item.Row->Pitch(), 10000);
        EXPECT_EQ(item.Row->Width(), 10000);  // the round pad's diameter
        if (item.Cells[ColPins] == "1-3")
            EXPECT_EQ(item.Quantity, 6);
        else {
            EXPECT_EQ(item.Cells[ColPins], "1, 3");
            EXPECT_EQ(item.Quantity, 2);
        }
    }
    EXPECT_EQ(footprintRows, 2);
}
