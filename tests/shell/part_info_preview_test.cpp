// The main view as "Part Information" moves it: centred on a box, zoomed by 2 about its centre
// either way, panned by a quarter of its width or height.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "core/Transform.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "shell/PartInfoPreviewPort.h"
#include "view/BlockDraw.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewWindow.h"

namespace {

// The base SetUp runs first, then the view becomes 400000 wide and 200000 high. Unequal sides let
// a test tell a pan by width from a pan by height: a quarter is 100000 in x but 50000 in y.
class PartInfoPreviewTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetViewWindowRect(TRct<int>(0, 0, 400000, 200000));
    }
    // Normalizing puts the corners in a fixed order, so the comparisons below don't depend on
    // which way round the view keeps them.
    static TRct<int> Window() { return NormalizedRect(ViewWindow()); }
};

TEST_F(PartInfoPreviewTest, TheViewButtonsZoomAndPanAboutTheViewCentre)
{
    CPartInfoPreviewPort& port = ProgramPartInfoPreview();
    // Expected windows, all starting from (0, 0, 400000, 200000). A pan moves both edges by a
    // quarter and keeps the size. ZoomIn halves the size about the centre (200000, 100000), so x
    // runs from 200000 - 100000 to 200000 + 100000; ZoomOut doubles it, giving -200000 to 600000.
    struct Case {
        PartInfoView step;
        TRct<int> expected;
    } cases[] = {
        {PartInfoView::PanRight, TRct<int>(100000, 0, 500000, 200000)},
        {PartInfoView::PanLeft, TRct<int>(-100000, 0, 300000, 200000)},
        {PartInfoView::PanUp, TRct<int>(0, 50000, 400000, 250000)},
        {PartInfoView::PanDown, TRct<int>(0, -50000, 400000, 150000)},
        {PartInfoView::ZoomIn, TRct<int>(100000, 50000, 300000, 150000)},
        {PartInfoView::ZoomOut, TRct<int>(-200000, -100000, 600000, 300000)},
    };
    for (const Case& c : cases) {
        // Each step starts from the same window; without this reset the moves would add up and the
        // expected values would depend on the row order.
        SetViewWindowRect(TRct<int>(0, 0, 400000, 200000));
        port.Move(c.step);
        EXPECT_EQ(Window(), c.expected) << static_cast<int>(c.step);
    }
    SetViewWindowRect(TRct<int>(0, 0, 400000, 200000));
    // The box's centre is (1050000, 1050000) and the window keeps its size, so the edges lie
    // 200000 away in x and 100000 away in y.
    port.CentreOn(TRct<int>(1000000, 1000000, 1100000, 1100000));
    EXPECT_EQ(Window(), TRct<int>(850000, 950000, 1250000, 1150000));
}

// What the preview asks the part drawing for: the part, where, and whether its footprint was
// held mirrored at that moment.
struct RecordingPartDrawing final : IBlockDrawing {
    // Calls for a single layer leave no record; the test only looks at whole parts drawn through
    // DrawPart.
    void DrawBlockLayer(const CDbInstance&, CDrawPort&, int, const TPt<int>&, int, const CTransform*) override {}
    void DrawPart(CBlock& part, CDrawPort&, const TPt<int>& offset, const CTransform& t, int colour) override
    {
        parts.push_back(&part);
        offsets.push_back(offset);
        identity.push_back(t.IsIdentity());
        colours.push_back(colour);
        // The mirror state has to be sampled inside the call, because the port mirrors the
        // footprint again before DrawOverRedraw returns. A null footprint records false.
        mirroredWhileDrawn.push_back(footprint && footprint->mirrored != 0);
    }
    const CFootPrint* footprint = nullptr;
    std::vector<const CBlock*> parts;
    std::vector<TPt<int>> offsets;
    // The vectors run in parallel: each DrawPart call adds one entry to each, so the back() of all
    // of them describes the same call.
    std::vector<bool> identity, mirroredWhileDrawn;
    std::vector<int> colours;
};

TEST_F(PartInfoPreviewTest, TheCandidateIsDrawnOverEveryRedrawFromItsUnmirroredFootprintUntilCleared)
{
    CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
    auto made = std::make_unique<CFootPrint>(&library);
    made->name = "CHIP";
    std::vector<CPin> pins(2);
    pins[0].name = StringId("1");
    pins[0].location = TPt<int>(-5000, 0);
    pins[1].name = StringId("2");
    pins[1].location = TPt<int>(5000, 0);
    made->SetPins(std::move(pins));
    // The library takes over the footprint and made is empty from here on, so the test goes on
    // with the returned pointer. The candidate refers to the footprint by its number, which is
    // read after the add.
    CFootPrint* fp = library.AddFootPrint(std::move(made));
    CPartBlock candidate(m_table.get());
    candidate.FootPrintId = static_cast<uint32_t>(fp->number);
    candidate.Location = TPt<int>(30000, 40000);
    RecordingPartDrawing drawing;
    drawing.footprint = fp;
    // The program's own part drawing comes back at the end: later tests draw panels with it.
    IBlockDrawing& installed = BlockDrawing();
    // The recorder is a local object, so the installed drawing must be put back before it goes out
    // of scope.
    SetBlockDrawing(&drawing);
    CRecordingDrawPort dc;
    CPartInfoPreviewPort& port = ProgramPartInfoPreview();
    // A bottom-side question holds the footprint mirrored.
    fp->MirrorPins(true);
    port.ShowCandidate(&candidate);
    // The same address comes back, so the port refers to the caller's part instead of a copy; the
    // candidate has to outlive its time in the preview.
    EXPECT_EQ(port.Candidate(), &candidate);
    port.DrawOverRedraw(dc);
    ASSERT_FALSE(drawing.parts.empty());
    EXPECT_EQ(drawing.parts.back(), &candidate);
    EXPECT_EQ(drawing.offsets.back(), candidate.Location);
    EXPECT_TRUE(drawing.identity.back());
    EXPECT_EQ(drawing.colours.back(), -1);
    EXPECT_FALSE(drawing.mirroredWhileDrawn.back()) << "drawn from the footprint as the library holds it";
    EXPECT_NE(fp->mirrored, 0) << "and mirrored again afterwards";
    // Entries stay in the recorder after the candidate is cleared, so the proof that nothing more
    // is drawn is an unchanged count after another redraw.
    const size_t drawn = drawing.parts.size();
    port.ShowCandidate(nullptr);
    port.DrawOverRedraw(dc);
    EXPECT_EQ(drawing.parts.size(), drawn);
    fp->MirrorPins(false);
    SetBlockDrawing(&installed);
}

}  // namespace
