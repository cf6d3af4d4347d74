// The centroid part's markers: drawn once on a shared temporary layer, registered once, carried
// along when the part moves in its array, never by a copy, and gone with the part; showing the part
// switches its side's copper layer on or draws the highlight at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/AnalysisView.h"
#include "analysis/CentroidMarks.h"
#include "apertures/ApertureList.h"
#include "assembly/bom/CentroidPart.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/Browse.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Records registrations, highlight calls and redraws.
class MarkerView : public CNullAnalysisView {
public:
    struct Call {
        int slot, colour, mode, rop;
        bool operator==(const Call&) const = default;
    };
    void AutoRedraw() override { ++redraws; }
    int AddHighlightProc(const CDbSelectedList* items, int* colour) override
    {
        // The slot handed out is an index into slots, so the first registration gets 0. Removal
        // blanks an entry instead of erasing it, which keeps every later slot number valid.
        slots.push_back(items);
        // A null colour pointer is recorded as -100, so the colour check also shows whether a
        // colour was passed at all.
        colours.push_back(colour ? *colour : -100);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        // The range check comes first, because a part that is not registered holds slot -1 and the
        // cast would turn that into a huge index.
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int slot, int colour, int mode, int rop) override
    {
        calls.push_back({slot, colour, mode, rop});
    }
    bool RemoveHighlightProc(int slot) override
    {
        if (!IsHighlightProcData(slot, slots[static_cast<size_t>(slot)]) || !slots[static_cast<size_t>(slot)])
            return false;
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    // Counts the registrations not yet removed; slots.size() counts all that were ever made. The
    // tests need both numbers, one for leaks and one for repeated registration.
    int Live() const
    {
        int n = 0;
        for (const CDbSelectedList* s : slots)
            n += s != nullptr;
        return n;
    }
    std::vector<const CDbSelectedList*> slots;
    std::vector<int> colours;
    std::vector<Call> calls;
    int redraws = 0;
};

// Sets up a session whose current layer table has layer 0 as top copper and layer 1 as bottom,
// with the recording view installed as the analysis view.
class CentroidMarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        SetCurrentLayerTable(m_table.get());
        SetAnalysisView(&m_view);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, so each is cleared before its object goes:
        // the view first, then the current table ahead of m_table.reset().
        SetAnalysisView(nullptr);
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }
    static CCentroidPart TwoPinPart()
    {
        CCentroidPart part;
        part.refDes = "R1";
        part.location = TPt<int>(1000, 2000);
        part.side = CENTROID_SIDE_TOP;
        // The pins lie 1000 to the left and right of the location at the same y, so each expected
        // marker coordinate below can be told apart by its x.
        part.pins = {{"1", TPt<int>(0, 2000)}, {"2", TPt<int>(2000, 2000)}};
        return part;
    }

    pxtest::TempFolder m_folder{"centroid-markers"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    MarkerView m_view;
};

}  // namespace

TEST_F(CentroidMarkerTest, HighlightDrawsTheMarkersOnceAndRegistersOnce)
{
    CCentroidPart part = TwoPinPart();
    // Creating a part makes no layer; the first Highlight() does.
    EXPECT_EQ(CentroidMarkerLayer(), nullptr);
    const int slot = part.Highlight();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(part.Highlight(), slot);
    EXPECT_EQ(m_view.slots.size(), 1u);
    EXPECT_EQ(m_view.colours, (std::vector<int>{QueryHighlightColor()}));
    // A circle of two arcs and a cross about the location, a cross about each pin.
    const std::vector<CDbItem*>& items = part.MarkerItems();
    // Two arcs, two strokes for the cross at the location and two for each of the two pins make 2
    // + 2 + 4 = 8. Items 0 and 1 are the arcs, 2 and 3 the centre cross, 4 and 5 pin 1, 6 and 7
    // pin 2.
    ASSERT_EQ(items.size(), 8u);
    ASSERT_NE(CentroidMarkerLayer(), nullptr);
    EXPECT_STREQ(CentroidMarkerLayer()->GetName(), "CentroidPartShow");
    const auto* first = dynamic_cast<const CDbArc*>(items[0]);
    const auto* second = dynamic_cast<const CDbArc*>(items[1]);
    ASSERT_TRUE(first && second);
    // The circle has a radius of 317500. Its first arc runs from the top point to the bottom one,
    // and the second starts where the first ends.
    EXPECT_EQ(first->GetSegment().p1, TPt<int>(1000, 2000 + 317500));
    EXPECT_EQ(first->GetSegment().p2, TPt<int>(1000, 2000 - 317500));
    EXPECT_EQ(second->GetSegment().p1, TPt<int>(1000, 2000 - 317500));
    EXPECT_EQ(first->GetCentre(), TPt<int>(1000, 2000));
    // In each cross the vertical stroke, from top to bottom, comes before the horizontal one, from
    // left to right. The arms reach 635000 from the location but only 317500 from a pin, so item 7
    // runs from 2000 - 317500 to 2000 + 317500.
    const struct {
        size_t item;
        TPt<int> start, end;
    } draws[] = {
        {2, {1000, 2000 + 635000}, {1000, 2000 - 635000}},
        {3, {1000 - 635000, 2000}, {1000 + 635000, 2000}},
        {4, {0, 2000 + 317500}, {0, 2000 - 317500}},
        {7, {2000 - 317500, 2000}, {2000 + 317500, 2000}},
    };
    for (const auto& d : draws) {
        const auto* draw = dynamic_cast<const CDbDraw*>(items[d.item]);
        ASSERT_NE(draw, nullptr) << d.item;
        EXPECT_EQ(draw->GetStart(), d.start) << d.item;
        EXPECT_EQ(draw->GetEnd(), d.end) << d.item;
        EXPECT_EQ(draw->GetDCodeValue(), 0) << d.item;
    }

    // Unhighlighted the slot goes; a second highlight reuses the markers.
    part.Unhighlight(true);
    EXPECT_EQ(part.HighlightSlot(), -1);
    EXPECT_EQ(m_view.Live(), 0);
    EXPECT_EQ(m_view.redraws, 1);
    part.Unhighlight(true);
    EXPECT_EQ(m_view.redraws, 1) << "nothing registered, nothing redrawn";
    part.Highlight();
    // Drawing the markers afresh on top of the old ones would give 16 here.
    EXPECT_EQ(part.MarkerItems().size(), 8u);
}

TEST_F(CentroidMarkerTest, CopiesHaveNoMarkersAndTheLastPartTakesTheLayer)
{
    // Held by pointer so that the moved-from part can be destroyed while the part it was moved
    // into lives on.
    auto kept = std::make_unique<CCentroidPart>(TwoPinPart());
    kept->Highlight();
    CCentroidPart copy(*kept);
    EXPECT_TRUE(copy.MarkerItems().empty());
    EXPECT_EQ(copy.HighlightSlot(), -1);
    CCentroidPart assigned;
    assigned = *kept;
    EXPECT_TRUE(assigned.MarkerItems().empty());

    // Moved in its array the part keeps its markers and its registration.
    std::vector<CCentroidPart> parts;
    parts.push_back(std::move(*kept));
    // Destroying the moved-from part must neither delete the markers nor remove the registration,
    // which now belong to parts[0].
    kept.reset();
    // Growing to nine parts normally makes the vector reallocate. It moves its elements only if
    // the move constructor is noexcept or copying is impossible; otherwise it copies them, and
    // parts[0] would lose its markers.
    for (int i = 0; i < 8; ++i)
        parts.push_back(TwoPinPart());
    ASSERT_EQ(parts[0].MarkerItems().size(), 8u);
    EXPECT_EQ(parts[0].Highlight(), 0) << "still the registered slot";
    EXPECT_EQ(m_view.slots.size(), 1u);

    // Two parts with markers share the layer; it goes with the last.
    parts[1].Highlight();
    const CLayer* shared = CentroidMarkerLayer();
    // Erasing the front move-assigns each later part one place down. The highlighted second part
    // lands in place 0 with its markers, while those of the erased part are released.
    parts.erase(parts.begin());
    EXPECT_EQ(CentroidMarkerLayer(), shared);
    parts.clear();
    EXPECT_EQ(CentroidMarkerLayer(), nullptr);
    // Both registrations are gone too, so no slot still points at the item list of a destroyed
    // part.
    EXPECT_EQ(m_view.Live(), 0);
}

TEST_F(CentroidMarkerTest, ShowSwitchesTheSideOnOrDrawsAtOnce)
{
    CCentroidPart part = TwoPinPart();
    CLayer* top = m_table->GetLayer(0);
    // With the copper layer hidden, Show() makes it visible and asks for one redraw, with no
    // direct highlight call. With the layer already visible, the second Show() calls the highlight
    // of slot 0 directly.
    top->Visibility = 0;
    part.Show(m_table.get());
    EXPECT_EQ(top->Visibility, 1);
    EXPECT_EQ(m_view.redraws, 1);
    EXPECT_TRUE(m_view.calls.empty());
    part.Show(m_table.get());
    EXPECT_EQ(m_view.calls, (std::vector<MarkerView::Call>{{0, kHighlightOwnColour, 1, kHighlightCopyRop}}));

    // A bottom part (any side but top) without a bottom layer: nothing at all.
    CCentroidPart bottom = TwoPinPart();
    bottom.side = CENTROID_SIDE_UNDEFINED;
    // Takes away the table's only bottom layer, so the lookup for this part finds nothing.
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    bottom.Show(m_table.get());
    EXPECT_EQ(bottom.HighlightSlot(), -1);
    EXPECT_TRUE(bottom.MarkerItems().empty());
}
