// The test-point errors: their records both ways, item texts and matching, with the points found
// again by id in the design's external nets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ExternalNetFixture.h"
#include "analysis/AnalysisView.h"
#include "analysis/DftTestPoints.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Units.h"
#include "netlist/external/DftTestPointSource.h"

namespace {

// A view that lists highlights and keeps its window.
class DftFakeView : public IAnalysisView {
public:
    // The window is plain stored state: SetViewWindow writes it and this returns it, so a zoom can
    // be followed without a real window.
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return {800, 800}; }
    void SetViewWindow(const TRct<int>& r) override { view = r; }
    void AutoRedraw() override {}
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        // The position in the vector is the slot number handed to the caller, so entries must
        // never be moved.
        slots.push_back(items);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        // The range is tested before the cast, because a slot of -1 would turn into a huge index.
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int, int, int, int) override {}
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()))
            return false;
        // The entry is cleared and not erased, which keeps the numbers of the later slots valid.
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    void Beep() override {}
    TRct<int> view{0, 0, 1000000, 1000000};
    std::vector<const CDbSelectedList*> slots;
};

// The errors under test store ids and find their points again through the external nets, so those
// are created for each test. TearDown takes the view back before the fixture, which owns m_view,
// is destroyed.
class DftErrorTest : public ExternalNetTest {
protected:
    void SetUp() override
    {
        ExternalNetTest::SetUp();
        SetDftTestPoints(&ProgramDftTestPoints());
        SetAnalysisView(&m_view);
        m_nets = CreateExternalNets();
        ASSERT_NE(m_nets, nullptr);
    }
    void TearDown() override
    {
        SetAnalysisView(nullptr);
        SetDftTestPoints(nullptr);
        ExternalNetTest::TearDown();
    }
    // Adds a bottom side point to the named net. The nets take over the point, and the returned
    // pointer serves to read its id or change it later. A height of 0 is enough for round pads,
    // whose width alone describes them.
    CExternalNetPt* Point(const char* net, int x, int y, int shape = ApShapeRound, int w = 5000, int h = 0)
    {
        auto p = std::make_unique<CExternalNetPt>();
        p->location = {x, y};
        p->side = ExNetBottom;
        p->padShape = shape;
        p->padWidth = w;
        p->padHeight = h;
        return m_nets->AddPt(std::move(p), StringId(net));
    }
    CExternalNets* m_nets = nullptr;
    DftFakeView m_view;
};

// Writes the error in its record form and reads that into a new object. FormatData(true) is the
// form ReadData understands; with false it gives a text for display.
template <class Error>
std::unique_ptr<Error> ReadBack(const Error& e)
{
    auto out = std::make_unique<Error>();
    out->ReadData(e.FormatData(true).c_str());
    return out;
}

TEST_F(DftErrorTest, RecordsReadBackTheSame)
{
    CExternalNetPt* a = Point("GND", 10000, 20000);
    CExternalNetPt* b = Point("GND", 30000, 20000);

    CDftTp2SolderMaskError mask;
    mask.actual = -1500;
    mask.required = 990;
    mask.testPointId = a->GetUniqueId();
    mask.otherLayer.SetIndex(0);
    mask.side = 3;
    const std::string maskText = mask.FormatData(true);
    // Numbers are written in hexadecimal, negative ones as 32-bit two's complement: 1500 is 5dc,
    // so -1500 becomes fffffa24 and must come back as a signed value.
    EXPECT_EQ(maskText.substr(0, 8), "fffffa24");
    auto maskBack = ReadBack(mask);
    EXPECT_EQ(maskBack->actual, -1500);
    EXPECT_EQ(maskBack->FormatData(true), maskText);
    EXPECT_EQ(maskBack->otherLayer.index, 0);

    CDftTp2ComponentError part;
    part.testPointId = b->GetUniqueId();
    part.componentName = "U7";
    part.side = 3;
    const std::string partText = part.FormatData(true);
    // The last 12 characters are compared because the fields before them include an id that the
    // test does not fix. Side 3 is written as the word Bottom and must read back as 3.
    EXPECT_EQ(partText.substr(partText.size() - 12), ", U7, Bottom") << partText;
    auto partBack = ReadBack(part);
    EXPECT_EQ(partBack->componentName, "U7");
    EXPECT_EQ(partBack->side, 3);

    CDftTp2TpError pair;
    pair.actual = 400;
    pair.required = 990;
    pair.testPointId = a->GetUniqueId();
    pair.otherTestPointId = b->GetUniqueId();
    pair.side = 1;
    auto pairBack = ReadBack(pair);
    EXPECT_EQ(pairBack->FormatData(true), pair.FormatData(true));
    EXPECT_EQ(pairBack->otherTestPointId, b->GetUniqueId());
    EXPECT_EQ(pairBack->side, 1);

    CDftTpMissingError missing;
    // Here testPointId holds the id of a net and not of a point, which is why the display text
    // below is the net name. Both points were added to GND, so it is the first net.
    missing.testPointId = m_nets->Nets()[0]->GetId();
    missing.side = 3;
    EXPECT_EQ(missing.FormatData(true).substr(missing.FormatData(true).size() - 6), "Bottom");
    auto missingBack = ReadBack(missing);
    EXPECT_EQ(missingBack->side, 3);
    EXPECT_EQ(missingBack->testPointId, missing.testPointId);
    EXPECT_EQ(missingBack->FormatData(false), "GND");
    EXPECT_TRUE(missingBack->IsValid());
}

// Empty, short, overlong and non-numeric records must be read without failing. No points are added
// in this test, so even the ids of a well formed start lead nowhere and the pair stays invalid.
// Calls with a discarded result only have to return.
TEST_F(DftErrorTest, BrokenRecordsReadAsFarAsTheyGo)
{
    const char* texts[] = {"", ",,,,", "zz, 12, 123456789, 1", "1, 2, 3", "1, 2, 3, 4, Bottom, extra",
                           "ffffffffff, 1, 1, 1, B"};
    for (const char* text : texts) {
        CDftTp2TpError pair;
        pair.ReadData(text);
        CDftTp2ComponentError part;
        part.ReadData(text);
        CDftTp2RoutError rout;
        rout.ReadData(text);
        CDftTp2BorderError border;
        border.ReadData(text);
        CDftTpMissingError missing;
        missing.ReadData(text);
        EXPECT_FALSE(pair.IsValid()) << text;
        // In none of these texts does the reader find a layer, so the index must keep its -1 and
        // not end up at layer 0.
        EXPECT_EQ(border.otherLayer.index, -1) << text;
        (void)pair.FormatData(false);
        (void)part.GetItemsText();
        (void)rout.FormatData(false);
        (void)missing.GetItemsText();
    }
}

// All three errors name the same two points and differ at most in the measured value, so Matches
// has to compare the values as well as the ids.
TEST_F(DftErrorTest, SamePairWithOtherValuesIsAnotherError)
{
    CExternalNetPt* a = Point("N1", 0, 0);
    CExternalNetPt* b = Point("N2", 8000, 0);
    auto make = [&](int actual) {
        auto e = std::make_unique<CDftTp2TpError>();
        e->required = 990;
        e->actual = actual;
        e->testPointId = a->GetUniqueId();
        e->otherTestPointId = b->GetUniqueId();
        e->GetExtents();
        return e;
    };
    auto first = make(300), same = make(300), other = make(500);
    EXPECT_TRUE(first->Matches(*same));
    EXPECT_FALSE(first->Matches(*other));
    EXPECT_TRUE(first->IsValid());
    // The extents join both pads.
    const TRct<int> r = first->GetExtents();
    // Both pads are 5000 wide, at x 0 and 8000, so the joined box runs from 0 - 2500 to 8000 +
    // 2500.
    EXPECT_EQ(r.x1, -2500);
    EXPECT_EQ(r.x2, 10500);
}

TEST_F(DftErrorTest, ItemTextsShowThePointsAsTheyAreNow)
{
    CExternalNetPt* rect = Point("VCC", 0, 0, ApShapeRectangle, 10000, 5000);
    CExternalNetPt* round = Point("VCC", 50000, 0, ApShapeRound, 6000);
    round->numberA = 1;
    round->accessFlag2 = true;
    round->flagA = true;
    round->textA = StringId("probe here");
    CDftTp2TpError pair;
    pair.testPointId = rect->GetUniqueId();
    pair.otherTestPointId = round->GetUniqueId();
    const std::string text = pair.GetItemsText();
    const std::string rectLine =
        std::string(CApertureList::ShapeName(ApShapeRectangle)) + ": " + FormatCoord(10000) + " x " + FormatCoord(5000);
    const std::string roundLine = std::string(CApertureList::ShapeName(ApShapeRound)) + ": " + FormatCoord(6000) + "\n";
    // Only parts of the text are searched for, each long enough to fix the order of its lines:
    // side, item number, net name. The rectangle shows width and height, the round pad its width
    // alone.
    EXPECT_NE(text.find("Side: Bottom\nItem 1\nVCC\n"), std::string::npos) << text;
    EXPECT_NE(text.find(rectLine), std::string::npos) << text;
    EXPECT_NE(text.find("\n\nItem 2\nVCC\n"), std::string::npos) << text;
    EXPECT_NE(text.find(roundLine), std::string::npos) << text;
    // The exposure, mid-point and via flags and the comment the netlist gave each point.
    EXPECT_NE(text.find(rectLine + "\nCOVERED\n"), std::string::npos) << text;
    EXPECT_NE(text.find(roundLine + "EXPOSED\nMid Point\nVia\nprobe here"), std::string::npos) << text;

    const TRct<int> shown = pair.Highlight();
    // A box of four zeros is the answer for nothing to show, so a successful highlight must differ
    // from it.
    EXPECT_FALSE(shown.x1 == 0 && shown.y1 == 0 && shown.x2 == 0 && shown.y2 == 0);
    pair.Unhighlight();
    pair.ReleaseItems();

    // Gone with the nets: no longer valid, nothing to zoom to.
    DeleteExternalNets();
    // The nets are gone, so the pointer is cleared. The pointers rect and round are dead as well
    // from here on, while the pair holds ids that simply no longer lead to a point.
    m_nets = nullptr;
    EXPECT_FALSE(pair.IsValid());
    const TRct<int> none = pair.Highlight();
    EXPECT_TRUE(none.x1 == 0 && none.y1 == 0 && none.x2 == 0 && none.y2 == 0);
}

}  // namespace
