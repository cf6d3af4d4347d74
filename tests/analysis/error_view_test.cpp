/*
 * Checks how analysis errors show themselves: an error resolves its stored item references, or
 * draws markers on a layer outside the design, registers the list with the view and then draws,
 * redraws or zooms. A recording view stands in for the real one, so the tests compare the slots,
 * draw calls, zooms and repaints that were asked for. The global view pointer, layer visibility
 * and the marker layers of some error classes are shared state, so highlights have to be released
 * before their layers can go. The later tests also cover the text records: how errors are written,
 * read back, described and rechecked against the design.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/PartRecordText.h"
#include "apertures/ApShapes.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "layers/PartCatalog.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "support/Units.h"

namespace {

using ErrorPtrView = std::unique_ptr<CAnalysisError>;

// The view as the analysis sees it: a window, a client size, and a record of what was asked.
class FakeView : public IAnalysisView {
public:
    // Equality is defaulted so that whole call sequences can be compared as vectors.
    struct Call {
        int slot, colour, mode, rop;
        bool operator==(const Call&) const = default;
    };
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return client; }
    // The new window is stored as well as recorded, because errors ask for the view rectangle
    // again after zooming and several of them return it.
    void SetViewWindow(const TRct<int>& r) override
    {
        zooms.push_back(r);
        view = r;
    }
    void AutoRedraw() override { ++redraws; }
    void InvalidateRect(const TRct<int>& r) override { repaints.push_back(r); }
    // A slot number is the index in `slots`, and a freed slot is not reused, so a second highlight
    // on the same view gets slot 1 even after slot 0 was removed. The colour is read at
    // registration; -100 marks a null colour pointer.
    int AddHighlightProc(const CDbSelectedList* items, int* colour) override
    {
        slots.push_back(items);
        colours.push_back(colour ? *colour : -100);
        return static_cast<int>(slots.size()) - 1;
    }
    // Compares the address of the list, not its contents. A freed slot holds null and so stops
    // matching the list it had.
    bool IsHighlightProcData(int slot, const void* data) override
    {
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int slot, int colour, int mode, int rop) override
    {
        calls.push_back({slot, colour, mode, rop});
    }
    // Freeing sets the entry to null and keeps the vector's length, so the other slot numbers stay
    // true. A number out of range or freed before gives false.
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)])
            return false;
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    void Beep() override { ++beeps; }

    // Two inches on 800 pixels, or 6350 units to the pixel. The tests' positions and the decision
    // to zoom or not are worked out against this window, so changing it changes the expected
    // results.
    TRct<int> view{0, 0, 2 * kInch, 2 * kInch};
    TPt<int> client{800, 800};
    std::vector<const CDbSelectedList*> slots;
    std::vector<int> colours;
    std::vector<Call> calls;
    std::vector<TRct<int>> zooms;
    std::vector<TRct<int>> repaints;
    int redraws = 0, beeps = 0;
};

// Installs the recording view for each test. Tests replace m_view by assignment, which keeps its
// address, so the pointer handed over in SetUp stays good while the recorded slots and calls start
// empty.
class ErrorViewTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        SetAnalysisView(&m_view);
        // Pads flashed with this aperture are 254000 units across, which gives the extents that
        // the view decisions below depend on.
        m_apertures->SetAperture(10, new CApRound(kInch / 10));
        // All layers start visible because a hidden layer changes the outcome: it makes an error
        // switch layers on and redraw or zoom rather than just draw.
        for (int n = 0; n < m_table->GetCount(); ++n)
            Layer(n)->Visibility = 1;
    }
    void TearDown() override
    {
        // The pointer is global and must not outlive the fixture that holds the view, so it is
        // cleared before anything else is torn down.
        SetAnalysisView(nullptr);
        AnalysisTest::TearDown();
    }
    // A pad-to-pad error between a pad on layer 1 and one on layer 2.
    std::unique_ptr<CDrcPadToPadError> PadToPad(TPt<int> a, TPt<int> b)
    {
        auto e = std::make_unique<CDrcPadToPadError>();
        // The error keeps references that are resolved again when it is shown, which is why a pad
        // deleted later can be noticed.
        SetAnalysisItemRefFromItem(e->item, Flash(1, a.x, a.y));
        SetAnalysisItemRefFromItem(e->item2, Flash(2, b.x, b.y));
        return e;
    }

    FakeView m_view;
};

TEST_F(ErrorViewTest, RectFillsViewAsksTheView)
{
    struct Case {
        TRct<int> r;
        bool fills;
    } cases[] = {
        {TRct<int>(0, 0, 2 * kInch, 2 * kInch), true},
        {TRct<int>(0, 0, 2 * kInch + 1, 2 * kInch), false},
        {TRct<int>(kInch, kInch, kInch, kInch), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectFillsView(c.r, 40), c.fills) << c.r.x1 << "," << c.r.x2;
    // The same rectangle that filled the view a moment ago must now give false, since there is no
    // window to measure it against.
    SetAnalysisView(nullptr);  // no view: nothing fills it
    EXPECT_FALSE(RectFillsView(TRct<int>(0, 0, 2 * kInch, 2 * kInch), 40));
}

// The central rule for showing an error. With pads centred at 0.2 and 1.8 inch the pair spans
// about 1.7 of the view's 2 inches, so it is drawn in place. Two pads 1000 units apart cover a
// small part of the view, and a pair at 5 to 6 inches lies outside it, so both of those are zoomed
// to.
TEST_F(ErrorViewTest, ItemsThatFillTheViewAreHighlightedElseZoomedTo)
{
    struct Case {
        TPt<int> a, b;
        bool zooms;
    } cases[] = {
        {TPt<int>(kInch / 5, kInch / 5), TPt<int>(kInch * 9 / 5, kInch * 9 / 5), false},
        {TPt<int>(kInch / 2, kInch / 2), TPt<int>(kInch / 2 + 1000, kInch / 2), true},  // small in the view
        {TPt<int>(5 * kInch, 5 * kInch), TPt<int>(6 * kInch, 6 * kInch), true},  // outside it
    };
    for (const Case& c : cases) {
        // A fresh view for each case. The error of the case before has given up its slot and been
        // destroyed by now, so no registration is lost.
        m_view = FakeView();
        auto e = PadToPad(c.a, c.b);
        // The expected rectangle is built from the items themselves, before Highlight, so that it
        // does not depend on what the error works out.
        TRct<int> both = ResolveItemReference(e->item)->GetExtents();
        both.Union(ResolveItemReference(e->item2)->GetExtents());
        const TRct<int> shown = e->Highlight();
        EXPECT_TRUE(e->IsHighlighted());
        ASSERT_EQ(m_view.slots.size(), 1u);
        // The view keeps the address of the error's own list. That list must therefore stay in
        // place and outlive the registration.
        EXPECT_EQ(m_view.slots[0], &e->ResolvedItems());
        EXPECT_EQ(m_view.colours[0], AnalysisHighlightColor());
        EXPECT_EQ(e->GetHighlightSlot(), 0);
        EXPECT_EQ(e->ResolvedItems().size(), 2u);
        EXPECT_TRUE(GetEnvSwitch(EnvSwitch::Highlights));
        if (c.zooms) {
            TRct<int> grown = both;
            // The margin is 0.1 inch, or 254000 units, on each side.
            grown.Inflate(ToDbUnits(0.1, false, 0));
            EXPECT_EQ(shown, grown);
            ASSERT_EQ(m_view.zooms.size(), 1u);
            EXPECT_EQ(m_view.zooms[0], grown);
            // After a zoom no direct draw is asked for; the new window and the registered list are
            // enough.
            EXPECT_TRUE(m_view.calls.empty());
        } else {
            EXPECT_EQ(shown, both);
            EXPECT_TRUE(m_view.zooms.empty());
            // Colour -2 draws in the colour the slot was registered with, -1 draws the items
            // plainly. The one call here is the highlight itself.
            EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -2, 1, RopCopyPen}}));
        }

        // Taking the highlight off draws the items plainly once and frees the slot.
        m_view.calls.clear();
        // The plain draw has to come before the slot is freed, because it is made through that
        // slot number.
        e->Unhighlight();
        EXPECT_FALSE(e->IsHighlighted());
        EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -1, 1, RopCopyPen}}));
        EXPECT_EQ(m_view.slots[0], nullptr);
        EXPECT_EQ(e->GetHighlightSlot(), -1);
    }
}

// The pair fills the view, so it would normally be drawn in place. With layer 1 hidden, the
// error's two layers are switched on and the others off, and one full redraw takes the place of
// the direct draw, since the picture of the whole board has changed.
TEST_F(ErrorViewTest, HiddenLayerOfTheErrorIsShownAlone)
{
    auto e = PadToPad(TPt<int>(kInch / 5, kInch / 5), TPt<int>(kInch * 9 / 5, kInch * 9 / 5));
    // Hiding one of the two layers is enough to start the switch, even though layer 2 was visible.
    Layer(1)->Visibility = 0;
    e->Highlight();
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(Layer(n)->Visibility != 0, n == 1 || n == 2) << n;
    EXPECT_EQ(m_view.redraws, 1);  // the layers changed: a redraw shows the highlight
    EXPECT_TRUE(m_view.calls.empty());

    // Visible layers are left as they are.
    e->Unhighlight();
    // Replaced only after Unhighlight, so that the slot is freed in the view that issued it.
    m_view = FakeView();
    // Layer 0 does not belong to the error. It stays visible this time because both of the error's
    // layers already are, so no switch takes place.
    Layer(0)->Visibility = 1;
    e->Highlight();
    EXPECT_EQ(Layer(0)->Visibility, 1);
    EXPECT_EQ(m_view.redraws, 0);
}

TEST_F(ErrorViewTest, GoneItemBeepsAndShowsNothing)
{
    auto e = PadToPad(TPt<int>(0, 0), TPt<int>(kInch, 0));
    // Only the first of the two pads is deleted. One unresolved reference is enough for this error
    // to beep and register nothing, rather than show half a pair.
    Layer(1)->DeleteItem(Layer(1)->GetItem(0), false, false, true);
    EXPECT_EQ(e->Highlight(), TRct<int>(0, 0, 0, 0));
    EXPECT_EQ(m_view.beeps, 1);
    EXPECT_TRUE(m_view.slots.empty());
    EXPECT_FALSE(e->IsHighlighted());
}

TEST_F(ErrorViewTest, ShowingNoItemsOnlyEmptiesTheList)
{
    auto e = PadToPad(TPt<int>(0, 0), TPt<int>(kInch, 0));
    e->Highlight();
    ASSERT_EQ(e->ResolvedItems().size(), 2u);
    // With null items the list is emptied in place and the registration is kept: the slot still
    // points at the same list, which now draws nothing.
    EXPECT_EQ(ShowDrcErrorItems(*e, nullptr, nullptr, nullptr), TRct<int>(0, 0, 0, 0));
    EXPECT_TRUE(e->ResolvedItems().empty());
    EXPECT_EQ(m_view.slots[0], &e->ResolvedItems());  // still registered
}

TEST_F(ErrorViewTest, ReleasedOrDeletedErrorLeavesNoHighlight)
{
    auto e = PadToPad(TPt<int>(0, 0), TPt<int>(kInch, 0));
    e->Highlight();
    // Releasing must free the slot as well as empty the list, or the view would go on drawing from
    // a list whose items may be gone.
    e->ReleaseItems();
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_TRUE(e->ResolvedItems().empty());

    auto other = PadToPad(TPt<int>(0, 0), TPt<int>(kInch, 0));
    other->Highlight();
    ASSERT_EQ(m_view.slots.size(), 2u);
    // The destructor has to release the slot too, because the view holds a bare pointer to a
    // member of the error.
    other.reset();
    EXPECT_EQ(m_view.slots[1], nullptr);

    // A copy starts without the highlight of its source.
    auto source = PadToPad(TPt<int>(0, 0), TPt<int>(kInch, 0));
    source->Highlight();
    // The slot number must not be copied along: if two errors held the same slot, destroying the
    // copy would take the highlight away from the source.
    std::unique_ptr<CAnalysisError> copy(source->Clone());
    auto* drc = static_cast<CDrcError*>(copy.get());
    EXPECT_TRUE(drc->ResolvedItems().empty());
    EXPECT_EQ(drc->GetHighlightSlot(), -1);
    EXPECT_FALSE(drc->IsHighlighted());
}

// The analysis listens to the layer table. When the design is reset, the listener makes listed
// errors give up their highlights, since the items they point at are about to go. The errors
// themselves live on: `error` is still read after the reset.
TEST_F(ErrorViewTest, ResettingTheDesignReleasesTheHighlights)
{
    // Without this registration the reset would not reach the errors. It is undone below, as the
    // listener is shared with other tests.
    AddLayerTableListener(&AnalysisLayerListener());
    auto* list = new CAnalysisErrorList;
    auto* error = new CDrcPadToPadError;
    SetAnalysisItemRefFromItem(error->item, Flash(1, 0, 0));
    list->Append(error);
    AddAnalysisErrorList(AnalysisResults(), list);
    error->Highlight();
    ASSERT_EQ(m_view.slots.size(), 1u);
    // Drops the draw made by Highlight so that only calls caused by the reset are counted.
    m_view.calls.clear();
    m_table->Reset(0);
    RemoveLayerTableListener(&AnalysisLayerListener());
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_FALSE(error->IsHighlighted());
    // The items are gone: nothing of the old store is drawn.
    ASSERT_EQ(m_view.calls.size(), 1u);
    EXPECT_TRUE(error->ResolvedItems().empty());
}

TEST_F(ErrorViewTest, RedrawAndZoomTakeTheExtentsWithAMargin)
{
    // Both calls use the same grown rectangle and differ in what they ask of the view: Redraw
    // repaints it, ZoomTo makes it the window. With a margin of 254000, the left edge goes from
    // 1000 to -253000, so the margin is not cut off at zero.
    CGenericError e("one", 1, -1);
    e.SetExtents(TRct<int>(1000, 2000, 3000, 4000));
    const int m = ToDbUnits(0.1, false, 0);
    const TRct<int> grown(1000 - m, 2000 - m, 3000 + m, 4000 + m);
    e.Redraw();
    EXPECT_EQ(m_view.repaints, (std::vector<TRct<int>>{grown}));
    EXPECT_TRUE(m_view.zooms.empty());
    e.ZoomTo();
    EXPECT_EQ(m_view.zooms, (std::vector<TRct<int>>{grown}));
}

TEST(ItemPairs, SameTwoItemsInEitherOrder)
{
    // Only the second and fourth values identify an item. `aMoved` differs from `a` in the other
    // two and still counts as the same item, while `c` shares the 7 with `a` but has another
    // second value and does not match.
    const CAnalysisItemRef a{-1, 1, 4, 7}, b{2, 1, 9, 8}, c{-1, 2, -1, 7};
    const CAnalysisItemRef aMoved{5, 1, 0, 7};  // the caches play no part
    struct Case {
        CAnalysisItemRef a1, a2, b1, b2;
        // The last case guards against matching one item twice: the pair (a, a) is not the pair
        // (a, b), although both of its members occur there.
        bool same;
    } cases[] = {
        {a, b, a, b, true}, {a, b, b, aMoved, true}, {a, b, a, c, false}, {a, c, c, a, true}, {a, a, a, b, false},
    };
    for (const Case& x : cases)
        EXPECT_EQ(SameItemPair(x.a1, x.a2, x.b1, x.b2), x.same);
}

// Runs a solder mask error through the same cycle as the drill and pad errors: draw in place, show
// again, take off, zoom, destroy. The views have to agree on slots and colours whichever family
// the error comes from.
TEST_F(ErrorViewTest, OtherFamiliesHighlightTheirItemsThroughTheView)
{
    const TRct<int> none(0, 0, 0, 0);
    auto e = std::make_unique<CSMMisalignmentError>();
    // The first item is on layer 3 and the second on layer 1, far enough apart to fill most of the
    // view.
    SetAnalysisItemRefFromItem(e->item, Flash(3, kInch * 9 / 5, kInch * 9 / 5));
    SetAnalysisItemRefFromItem(e->item2, Flash(1, kInch / 5, kInch / 5));
    TRct<int> both = ResolveItemReference(e->item)->GetExtents();
    both.Union(ResolveItemReference(e->item2)->GetExtents());

    // Filling the view: drawn at once in the slot's colour.
    EXPECT_EQ(e->Highlight(), both);
    EXPECT_TRUE(e->IsHighlighted());
    ASSERT_EQ(m_view.slots.size(), 1u);
    EXPECT_EQ(m_view.slots[0], &e->ResolvedItems());
    EXPECT_EQ(e->ResolvedItems().size(), 2u);
    EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -2, 1, RopCopyPen}}));
    EXPECT_TRUE(m_view.zooms.empty());
    // Again: the registered slot is kept.
    e->Highlight();
    // A second registration would leave slot 0 pointing at the list after the error had freed only
    // slot 1.
    EXPECT_EQ(m_view.slots.size(), 1u);

    // Taking it off draws the items plainly and frees the slot.
    e->Unhighlight();
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_EQ(m_view.calls.back(), (FakeView::Call{0, -1, 1, RopCopyPen}));
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_EQ(e->GetHighlightSlot(), -1);

    // Small in the view: zoomed to with a margin.
    m_view = FakeView();
    // In a view of 20 inches the same pair covers under a tenth of the width, so it is zoomed to,
    // although it lies wholly inside the window.
    m_view.view = TRct<int>(0, 0, 20 * kInch, 20 * kInch);
    TRct<int> grown = both;
    grown.Inflate(ToDbUnits(0.1, false, 0));
    EXPECT_EQ(e->Highlight(), grown);
    EXPECT_EQ(m_view.zooms, (std::vector<TRct<int>>{grown}));

    // The error goes while highlighted: the view forgets its list.
    e.reset();
    // The error went while still highlighted, so this null comes from its destructor.
    EXPECT_EQ(m_view.slots[0], nullptr);

    // A pad that is gone cannot be shown.
    auto gone = std::make_unique<CMaskMissingElecPadError>();
    CDbItem* pad = Flash(1, 0, 0);
    // The reference is taken while the pad exists, then the pad is deleted, so resolving it fails
    // at the time of showing.
    SetAnalysisItemRefFromItem(gone->item, pad);
    ASSERT_TRUE(Layer(1)->DeleteItem(pad, false, false, true));
    m_view = FakeView();
    EXPECT_EQ(gone->Highlight(), none);
    EXPECT_EQ(m_view.beeps, 1);
    EXPECT_TRUE(m_view.slots.empty());
}

// For a mask error a hidden layer always leads to a zoom here, even if the items fill the view. A
// pad-to-pad error in the same position only asks for a redraw.
TEST_F(ErrorViewTest, AMaskErrorShowsItsHiddenLayersBeforeZoomingToThem)
{
    auto e = std::make_unique<CSMMisalignmentError>();
    SetAnalysisItemRefFromItem(e->item, Flash(3, kInch * 9 / 5, kInch * 9 / 5));
    SetAnalysisItemRefFromItem(e->item2, Flash(1, kInch / 5, kInch / 5));
    TRct<int> both = ResolveItemReference(e->item)->GetExtents();
    both.Union(ResolveItemReference(e->item2)->GetExtents());
    TRct<int> grown = both;
    // The margin as a plain number: 254000 units are 0.1 inch.
    grown.Inflate(254000);

    // They fill the view, but the opening's layer is hidden: it is shown and the view zooms.
    Layer(3)->Visibility = 0;
    EXPECT_EQ(e->Highlight(), grown);
    EXPECT_NE(Layer(3)->Visibility, 0);
    EXPECT_EQ(m_view.zooms, (std::vector<TRct<int>>{grown}));

    // Both visible and filling the view: only the highlight is drawn.
    m_view = FakeView();
    // Layer 3 was switched on by the first showing and stays on, so this second one finds both
    // layers visible and draws in place.
    e->Unhighlight();
    EXPECT_EQ(e->Highlight(), both);
    EXPECT_TRUE(m_view.zooms.empty());

    // Neither item left: a beep and the empty rectangle.
    ASSERT_TRUE(Layer(3)->DeleteItem(ResolveItemReference(e->item), false, false, true));
    // Both pads are gone at this point. The error still answers with a defined, all-zero
    // rectangle.
    ASSERT_TRUE(Layer(1)->DeleteItem(ResolveItemReference(e->item2), false, false, true));
    m_view = FakeView();
    EXPECT_EQ(e->Highlight(), TRct<int>(0, 0, 0, 0));
    EXPECT_EQ(m_view.beeps, 1);
}

// A generic error may have no items to point at, so it draws its extents on a scratch layer that
// does not belong to the design. Highlight gives back an empty rectangle even when it succeeds;
// IsHighlighted and the recorded calls are what tell success from failure.
TEST_F(ErrorViewTest, GenericErrorDrawsItsRectangleOnAScratchLayer)
{
    CGenericError e("Drill without Pad", 2, -1);
    e.SetExtents(TRct<int>(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5));
    Layer(2)->Visibility = 0;
    // A hidden layer is shown, and the error is zoomed to.
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    // The returned rectangle is empty in both outcomes, so this flag is the proof that something
    // was shown.
    EXPECT_TRUE(e.IsHighlighted());
    EXPECT_NE(Layer(2)->Visibility, 0);
    ASSERT_EQ(m_view.slots.size(), 1u);
    ASSERT_EQ(m_view.slots[0]->size(), 1u);
    const CDbItem* drawn = (*m_view.slots[0])[0].GetItem();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetExtents(), e.GetExtents());
    // If the marker were on a design layer, it would become part of the board's data.
    EXPECT_NE(drawn->GetLayer()->GetOwner(), m_table.get());  // not on the design
    TRct<int> grown = e.GetExtents();
    grown.Inflate(ToDbUnits(0.1, false, 0));
    EXPECT_EQ(m_view.zooms, (std::vector<TRct<int>>{grown}));
    EXPECT_TRUE(m_view.calls.empty());

    // Shown again on a visible layer that it fills: only drawn, in mode 13.
    e.ReleaseItems();
    EXPECT_FALSE(e.IsHighlighted());
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_EQ(e.GetHighlightSlot(), -1);
    m_view = FakeView();
    e.Highlight();
    // Mode 13 sets this marker apart from highlighted items, which are drawn in mode 1.
    EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -2, 13, RopCopyPen}}));
    EXPECT_TRUE(m_view.zooms.empty());

    // Two errors share the scratch layer; a copy draws its own rectangle.
    std::unique_ptr<CAnalysisError> copy(e.Clone());
    // The clone took over the extents but no slot or marker, so it draws a second rectangle on the
    // layer that is already there.
    copy->Highlight();
    ASSERT_EQ(m_view.slots.size(), 2u);
    EXPECT_NE((*m_view.slots[1])[0].GetItem(), (*m_view.slots[0])[0].GetItem());
    EXPECT_EQ((*m_view.slots[1])[0].GetItem()->GetLayer(), (*m_view.slots[0])[0].GetItem()->GetLayer());
    // The source lets go first while the clone is still shown. The shared layer has to survive
    // this, since the clone's marker is on it.
    e.ReleaseItems();
    copy.reset();
    EXPECT_EQ(m_view.slots[1], nullptr);

    // With items of its own those are drawn.
    CGenericError withItems("Redundant Pad", 1, -1);
    CDbItem* pad = Flash(1, kInch, kInch);
    withItems.items.resize(1);
    SetAnalysisItemRefFromItem(withItems.items[0], pad);
    // Extents are set as well, to show that real items take precedence over the rectangle.
    withItems.SetExtents(TRct<int>(0, 0, 2 * kInch, 2 * kInch));
    m_view = FakeView();
    withItems.Highlight();
    ASSERT_EQ(m_view.slots.size(), 1u);
    ASSERT_EQ(m_view.slots[0]->size(), 1u);
    // The listed item is the design's own pad, not a copy of it.
    EXPECT_EQ((*m_view.slots[0])[0].GetItem(), pad);
}

// Errors with live items list those items directly. What they list decides whether the view is
// left alone: two pads 1.6 inches apart fill it, the one pad of the starved thermal covers a
// twentieth of its width and is zoomed to.
TEST_F(ErrorViewTest, FabricationErrorsHighlightTheirOwnItems)
{
    CDbItem* a = Flash(1, kInch / 5, kInch / 5);
    CDbItem* b = Flash(1, kInch * 9 / 5, kInch * 9 / 5);
    CDbItem* mask = Flash(2, kInch, kInch);
    const TRct<int> box(kInch / 10, kInch / 10, kInch * 19 / 10, kInch * 19 / 10);
    auto smd = std::make_unique<CDFFSMDSpacingError>();
    // The two last values are plain measures and have no part in what is highlighted.
    smd->SetPads(a, b, 1000, 500);
    struct Case {
        const char* name;
        std::unique_ptr<CAnalysisError> error;
        std::vector<const CDbItem*> listed;
        // Drawing and zooming exclude each other, so the one flag gives both expected counts.
        bool fillsView;  // drawn at once, else zoomed to
    };
    Case cases[] = {
        {"smd", std::move(smd), {a, b}, true},
        {"bridge (no mask item)", std::make_unique<CDFFSldrBrdgError>(1, box, a, b, 20320, 0, 15000, 2, mask), {a, b},
         true},
        {"starved", std::make_unique<CDFFStrvdThermError>(a, 0.5, 0, 1), {a}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view = FakeView();
        const TRct<int> shown = c.error->Highlight();
        // These errors answer with the view's window after the showing, whether it was zoomed or
        // not, and not with their own extents.
        EXPECT_EQ(shown, m_view.view);
        ASSERT_EQ(m_view.slots.size(), 1u);
        std::vector<const CDbItem*> listed;
        // Order counts in the comparison below: first pad, then second. The mask pad handed to the
        // bridge error must not turn up in the list.
        for (const CDbSelectedItem& item : *m_view.slots[0])
            listed.push_back(item.GetItem());
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(m_view.calls.size(), c.fillsView ? 1u : 0u);
        EXPECT_EQ(m_view.zooms.size(), c.fillsView ? 0u : 1u);
    }
}

// Once their pads are deleted, the bridge and the starved thermal fall back to a box of their
// stored extents. The SMD pitch error has no such fallback and shows nothing.
TEST_F(ErrorViewTest, GoneItemsOfFabricationErrorsShowTheirExtents)
{
    CDbItem* a = Flash(1, kInch / 5, kInch / 5);
    CDbItem* b = Flash(1, kInch * 9 / 5, kInch * 9 / 5);
    CDbItem* mask = Flash(2, kInch, kInch);
    const TRct<int> box(kInch / 10, kInch / 10, kInch * 19 / 10, kInch * 19 / 10);
    CDFFSldrBrdgError bridge(1, box, a, b, 20320, 0, 15000, 2, mask);
    CDFFStrvdThermError starved(a, 0.5, 0, 1);
    CDFFSMDPitchError pitch;
    pitch.SetPads(a, b, 1000, 500);
    // Deleted after the errors were built, so extents taken from the pads earlier are still held
    // by the errors.
    ASSERT_TRUE(Layer(1)->DeleteItem(a, false, false, true));
    ASSERT_TRUE(Layer(1)->DeleteItem(b, false, false, true));
    for (CAnalysisError* e : std::initializer_list<CAnalysisError*>{&bridge, &starved}) {
        m_view = FakeView();
        e->Highlight();
        ASSERT_EQ(m_view.slots.size(), 1u);
        ASSERT_EQ(m_view.slots[0]->size(), 1u);
        const CDbItem* drawn = (*m_view.slots[0])[0].GetItem();
        EXPECT_EQ(drawn->GetExtents(), e->GetExtents());
        // A box put on a design layer would be new board data, so the fallback also uses a layer
        // outside the table.
        EXPECT_NE(drawn->GetLayer()->GetOwner(), m_table.get());
        // Released before the loop replaces the view, so the slot is freed where it was issued.
        e->ReleaseItems();
    }
    // Neither pad is there: nothing is shown.
    m_view = FakeView();
    // CreateHighlight answers -1 when nothing could be registered, and Highlight then leaves the
    // window alone.
    EXPECT_EQ(pitch.CreateHighlight(), -1);
    EXPECT_EQ(pitch.Highlight(), TRct<int>(0, 0, 0, 0));
    EXPECT_TRUE(m_view.slots.empty());
    EXPECT_TRUE(m_view.zooms.empty());
}

// Draws a copy of the isolated pad together with a second marker. With a connected pad, that
// marker is a line starting at the isolated one; with none, it is a polygon with the isolated
// pad's extents.
TEST_F(ErrorViewTest, AnIsolatedThermalDrawsACopyAndALineToItsConnectedOne)
{
    CDbItem* isolated = Flash(1, kInch / 5, kInch / 5);
    CDbItem* connected = Flash(1, kInch * 9 / 5, kInch * 9 / 5);
    // Hidden on purpose: the markers are copies on another layer, so the pad's layer need not be
    // switched on for them to be seen.
    Layer(1)->Visibility = 0;
    struct Case {
        CDbItem* connected;
        int secondType;
    };
    for (const Case c : {Case{connected, ITEM_DRAW}, Case{nullptr, ITEM_POLY}}) {
        m_view = FakeView();
        CDFFIsoThermError e(isolated, c.connected, 2540);
        e.Highlight();
        ASSERT_EQ(m_view.slots.size(), 1u);
        ASSERT_EQ(m_view.slots[0]->size(), 2u);
        const CDbItem* copy = (*m_view.slots[0])[0].GetItem();
        const CDbItem* second = (*m_view.slots[0])[1].GetItem();
        EXPECT_EQ(copy->GetType(), ITEM_FLASH);
        EXPECT_EQ(copy->GetExtents(), isolated->GetExtents());
        // The extents are equal but the object is not, which shows that the design's own pad was
        // left out of the list.
        EXPECT_NE(copy, isolated);
        EXPECT_EQ(second->GetType(), c.secondType);
        if (c.connected) {
            EXPECT_EQ(second->GetLocation(), isolated->GetLocation());
        } else {
            EXPECT_EQ(second->GetExtents(), isolated->GetExtents());
        }
        // Its layer's visibility is left as it is.
        EXPECT_EQ(Layer(1)->Visibility, 0);
    }
}

TEST_F(ErrorViewTest, AFabricationErrorShowsItsHiddenLayersAndZooms)
{
    CDbItem* a = Flash(1, kInch / 5, kInch / 5);
    CDbItem* b = Flash(1, kInch * 9 / 5, kInch * 9 / 5);
    CDbItem* mask = Flash(2, kInch, kInch);
    const TRct<int> box(kInch / 10, kInch / 10, kInch * 19 / 10, kInch * 19 / 10);
    // The mask pad on layer 2 is not among the highlighted items, but its layer still belongs to
    // the error and so has to be visible.
    CDFFSldrBrdgError bridge(1, box, a, b, 20320, 0, 15000, 2, mask);
    Layer(2)->Visibility = 0;
    // Because layer 2 had to be switched on, the view zooms although the pads fill it already.
    const TRct<int> shown = bridge.Highlight();
    EXPECT_EQ(Layer(1)->Visibility, 1);
    EXPECT_NE(Layer(2)->Visibility, 0);
    ASSERT_EQ(m_view.zooms.size(), 1u);
    EXPECT_EQ(shown, m_view.zooms[0]);
    // Cleared: the slot goes and the error's area is painted again.
    bridge.Unhighlight();
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_EQ(m_view.repaints.size(), 1u);

    // The SMD errors draw their pads plainly instead.
    m_view = FakeView();
    CDFFSMDSpacingError smd;
    smd.SetPads(a, b, 1000, 500);
    smd.Highlight();
    smd.Unhighlight();
    EXPECT_EQ(m_view.calls.back(), (FakeView::Call{0, -1, 1, RopCopyPen}));
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_TRUE(m_view.repaints.empty());
}

// Shows a copy of the checked pad and a line to the drill, not the two design items. Both layers
// are made visible, and the view zooms to the pair with twice the usual margin.
TEST_F(ErrorViewTest, ARegistrationErrorDrawsItsFlashAndALineToTheDrill)
{
    CDbItem* checked = Flash(1, kInch / 5, kInch / 5);
    CDbItem* drill = Flash(2, kInch * 9 / 5, kInch * 9 / 5);
    CDFFLyr2LyrRegError e(checked, 2, drill, 2540, 100, 1);
    // Only the drill's layer is hidden, which is enough to make the error switch layers on and
    // zoom.
    Layer(2)->Visibility = 0;
    const TRct<int> shown = e.Highlight();
    ASSERT_EQ(m_view.slots.size(), 1u);
    ASSERT_EQ(m_view.slots[0]->size(), 2u);
    const CDbItem* copy = (*m_view.slots[0])[0].GetItem();
    const CDbItem* line = (*m_view.slots[0])[1].GetItem();
    EXPECT_EQ(copy->GetExtents(), checked->GetExtents());
    EXPECT_NE(copy, checked);
    EXPECT_EQ(line->GetType(), ITEM_DRAW);
    // Both layers shown, the view zoomed to the pair.
    EXPECT_NE(Layer(2)->Visibility, 0);
    ASSERT_EQ(m_view.zooms.size(), 1u);
    EXPECT_EQ(shown, m_view.zooms[0]);
    TRct<int> grown = e.GetExtents();
    // The extents grow by 508000 units on each side, where most errors above use 254000.
    grown.Inflate(2 * 254000);  // 0.2 inch
    EXPECT_EQ(shown, grown);
    // The error names both layers as its own: dropping either one concerns it, dropping layer 0
    // does not.
    EXPECT_TRUE(e.DropLayer(Layer(1)));
    EXPECT_TRUE(e.DropLayer(Layer(2)));
    EXPECT_FALSE(e.DropLayer(Layer(0)));
}

TEST_F(ErrorViewTest, PolygonErrorsDrawABoxOfTheirExtentsOnTheScratchLayer)
{
    // Made by the factory from its type number, the way a stored error would be. The cast checks
    // that the number leads to the polygon class.
    ErrorPtrView e(CreateAnalysisError(80));
    auto* sliver = dynamic_cast<CDFFPolygonError*>(e.get());
    ASSERT_NE(sliver, nullptr);
    // Without its layer nothing is done.
    sliver->layer.SetIndex(-1);
    EXPECT_EQ(e->Highlight(), TRct<int>(0, 0, 0, 0));
    EXPECT_TRUE(m_view.slots.empty());
    sliver->layer.SetIndex(1);
    // Without an outline or extents there is nothing to show.
    EXPECT_EQ(e->Highlight(), TRct<int>(0, 0, 0, 0));
    EXPECT_TRUE(m_view.slots.empty());

    // The error takes ownership of the outline and its extents follow from it: 0.2 to 1.8 inch, or
    // 80 % of the view's width.
    sliver->SetPolygon(std::make_unique<CDbPoly>(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5));
    const TRct<int> outline = e->GetExtents();
    // It fills the view: drawn at once, the view's window answered.
    EXPECT_EQ(e->Highlight(), m_view.view);
    ASSERT_EQ(m_view.slots.size(), 1u);
    ASSERT_EQ(m_view.slots[0]->size(), 1u);
    const CDbItem* drawn = (*m_view.slots[0])[0].GetItem();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetExtents(), outline);
    // The marker is a separate object, so removing the highlight cannot destroy the outline that
    // the error owns.
    EXPECT_NE(drawn, sliver->GetPolygon());
    EXPECT_NE(drawn->GetLayer()->GetOwner(), m_table.get());
    EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -2, 1, RopCopyPen}}));

    // Taken off: the slot goes and the place is painted again.
    e->Unhighlight();
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_EQ(m_view.slots[0], nullptr);
    TRct<int> grown = outline;
    // The repainted area includes the 0.1 inch margin, so the edge of the marker is cleared as
    // well.
    grown.Inflate(254000);
    EXPECT_EQ(m_view.repaints, (std::vector<TRct<int>>{grown}));

    // Highlighted when it goes: the view forgets its list.
    m_view = FakeView();
    // The outline is 1.6 inches wide and takes up 8 % of this window, so the error zooms before it
    // is destroyed.
    m_view.view = TRct<int>(0, 0, 20 * kInch, 20 * kInch);
    e->Highlight();
    EXPECT_EQ(m_view.zooms.size(), 1u);
    e.reset();
    EXPECT_EQ(m_view.slots[0], nullptr);
}

TEST_F(ErrorViewTest, R2VDiffShowsAFilledBoxOnTheScratchLayer)
{
    // Extents without a layer are not enough for this error; the layer is set further down. It
    // answers with the empty rectangle in both cases, so the slots and the flag are what the test
    // relies on.
    CR2VDiffError e;
    e.SetExtents(TRct<int>(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5));
    // Without its layer nothing is shown.
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_TRUE(m_view.slots.empty());
    EXPECT_FALSE(e.IsHighlighted());

    e.layer.SetIndex(2);
    // The hidden layer makes the first showing zoom. It stays visible afterwards, so the second
    // showing can draw in place.
    Layer(2)->Visibility = 0;
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_NE(Layer(2)->Visibility, 0);
    ASSERT_EQ(m_view.slots.size(), 1u);
    ASSERT_EQ(m_view.slots[0]->size(), 1u);
    const CDbItem* box = (*m_view.slots[0])[0].GetItem();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetType(), ITEM_POLY);
    EXPECT_EQ(box->GetExtents(), e.GetExtents());
    EXPECT_NE(box->GetLayer()->GetOwner(), m_table.get());
    EXPECT_EQ(m_view.zooms.size(), 1u);

    // Taken off and shown again on a shown layer that it fills: the same marker, only drawn.
    e.Unhighlight();
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_FALSE(m_view.repaints.empty());
    m_view = FakeView();
    e.Highlight();
    ASSERT_EQ(m_view.slots.size(), 1u);
    // The same pointer as before: the marker was reused and not built anew.
    EXPECT_EQ((*m_view.slots[0])[0].GetItem(), box);
    EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -2, 13, RopCopyPen}}));
    EXPECT_TRUE(m_view.zooms.empty());
    e.ReleaseItems();
    EXPECT_EQ(m_view.slots[0], nullptr);
}

// The markers are four lines: two strokes of a cross at the corner, then the two polygon edges
// that meet there. The corner is the upper right one of a one inch square, so the edges are the
// right side and the top.
TEST_F(ErrorViewTest, PolyFilletMarksTheCornerWithACrossAndItsTwoEdges)
{
    CDbPoly rectangle(0, 0, kInch, kInch);
    ASSERT_TRUE(Layer(1)->AddItem(&rectangle, 0, false, false));
    // The error has to refer to the item as the layer holds it, so it is fetched from there and
    // the local polygon is not used.
    CDbItem* polygon = Layer(1)->GetLastItem();
    const int r = kInch / 2;
    {
        CPolyFilletError e(polygon, TPt<int>(kInch, kInch), r, 10, 170, 90);
        EXPECT_TRUE(e.Highlight().IsEmptyValue());
        ASSERT_EQ(m_view.slots.size(), 1u);
        const CDbSelectedList& markers = *m_view.slots[0];
        ASSERT_EQ(markers.size(), 4u);
        std::vector<TRct<int>> boxes;
        for (const CDbSelectedItem& m : markers) {
            ASSERT_NE(m.GetItem(), nullptr);
            EXPECT_EQ(m.GetItem()->GetType(), ITEM_DRAW);
            EXPECT_NE(m.GetItem()->GetLayer()->GetOwner(), m_table.get());
            const auto* d = static_cast<const CDbDraw*>(m.GetItem());
            // The ends are sorted so that the direction of a line does not matter. Both diagonals
            // of a cross therefore give the same box, which is why the first two expected boxes
            // are equal.
            boxes.push_back(
                TRct<int>(std::min(d->GetStart().x, d->GetEnd().x), std::min(d->GetStart().y, d->GetEnd().y),
                          std::max(d->GetStart().x, d->GetEnd().x), std::max(d->GetStart().y, d->GetEnd().y)));
        }
        // The radius is half an inch, so the cross reaches from 0.5 to 1.5 inches both ways.
        const TRct<int> cross(kInch - r, kInch - r, kInch + r, kInch + r);
        EXPECT_EQ(boxes[0], cross);
        EXPECT_EQ(boxes[1], cross);
        // The edges that end and start at the corner, one upright and one flat, in either order.
        const TRct<int> upright(kInch, 0, kInch, kInch), flat(0, kInch, kInch, kInch);
        EXPECT_TRUE((boxes[2] == upright && boxes[3] == flat) || (boxes[2] == flat && boxes[3] == upright));
        e.ReleaseItems();
        EXPECT_EQ(m_view.slots[0], nullptr);
    }

    // The polygon gone: nothing is shown, and the markers made are only the cross.
    m_view = FakeView();
    // Built while the polygon still exists, then orphaned by the deletion.
    CPolyFilletError orphan(polygon, TPt<int>(kInch, kInch), r, 10, 170, 90);
    Layer(1)->DeleteItem(polygon, false, false, true);
    EXPECT_TRUE(orphan.Highlight().IsEmptyValue());
    EXPECT_TRUE(m_view.slots.empty());
    // Highlight checks for the polygon first and gives up. CreateHighlight called alone still
    // makes the two strokes of the cross, which need only the corner point and radius.
    ASSERT_GE(orphan.CreateHighlight(), 0);
    EXPECT_EQ(m_view.slots[0]->size(), 2u);
}

}  // namespace

// Compares two layers, so both have to be visible for the difference to be drawn in place. The box
// runs from 0.2 to 1.8 inches and fills 80 % of the view. Like the polygon errors it marks its
// extents on a layer outside the design and answers with the view's window.
TEST_F(ErrorViewTest, LayerCompareShowsAFilledBoxOfTheDifference)
{
    auto e = std::make_unique<CMiscLyrCompare>();
    e->layer1.SetIndex(0);
    e->layer2.SetIndex(1);
    Layer(0)->Visibility = 1;
    Layer(1)->Visibility = 1;
    const TRct<int> box(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5);
    e->SetExtents(box);
    // It fills the view on shown layers: drawn at once.
    EXPECT_EQ(e->Highlight(), m_view.view);
    ASSERT_EQ(m_view.slots.size(), 1u);
    ASSERT_EQ(m_view.slots[0]->size(), 1u);
    const CDbItem* drawn = (*m_view.slots[0])[0].GetItem();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetExtents(), box);
    EXPECT_NE(drawn->GetLayer()->GetOwner(), m_table.get());
    EXPECT_EQ(m_view.calls, (std::vector<FakeView::Call>{{0, -2, 1, RopCopyPen}}));
    EXPECT_TRUE(m_view.zooms.empty());
    // Shown again: the same slot, the rectangle kept.
    EXPECT_EQ(e->CreateHighlight(), 0);
    e->Unhighlight();
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_EQ(e->GetHighlightSlot(), -1);

    // A hidden layer is shown and the view zooms to the difference grown by 0.2 inch.
    Layer(1)->Visibility = 0;
    e->Highlight();
    EXPECT_NE(Layer(1)->Visibility, 0);
    TRct<int> grown = box;
    // One fifth of an inch is 508000 units on each side.
    grown.Inflate(kInch / 5);
    EXPECT_EQ(m_view.zooms, (std::vector<TRct<int>>{grown}));
    e.reset();
    // The second showing was given slot 1, because freed slot numbers are not used again by the
    // recording view. The destructor has to free that one.
    EXPECT_EQ(m_view.slots[1], nullptr);
}

// ---- mill path errors: the marker layer of each class and the 40 % rule of Show

TEST_F(ErrorViewTest, MillErrorsMakeTheirMarkerLayerWithTheFirstHighlightAndDropItWithTheLast)
{
    // The two flashes become items 0 and 1 of layer 1, which is what the last constructor
    // arguments refer to.
    Flash(1, 0, 0);
    Flash(1, 1000, 0);
    CMillIntersectError a(TRct<int>(0, 0, 100, 100), 1, 0, 1);
    CMillIntersectError b(TRct<int>(500, 0, 600, 100), 1, 0, 1);
    // Also checks that no earlier test left a marker layer behind: the layer is static and would
    // carry over.
    ASSERT_EQ(CMillIntersectError::MarkerLayer(), nullptr);
    EXPECT_GE(a.CreateHighlight(), 0);
    CLayer* markers = CMillIntersectError::MarkerLayer();
    ASSERT_NE(markers, nullptr);
    EXPECT_FALSE(markers->IsEmpty(true));
    // A second call keeps the registered highlight and its one marker.
    const int slot = a.GetHighlightSlot();
    EXPECT_EQ(a.CreateHighlight(), slot);
    EXPECT_FALSE(markers->IsEmpty(true));
    EXPECT_GE(b.CreateHighlight(), 0);
    EXPECT_EQ(CMillIntersectError::MarkerLayer(), markers);
    // The other class keeps a layer of its own.
    EXPECT_EQ(CMillSelfIntersectError::MarkerLayer(), nullptr);
    a.ReleaseItems();
    // The other error still has a marker on the layer, so releasing the first must leave it alone.
    EXPECT_EQ(CMillIntersectError::MarkerLayer(), markers);
    EXPECT_EQ(a.GetHighlightSlot(), -1);
    b.ReleaseItems();
    EXPECT_EQ(CMillIntersectError::MarkerLayer(), nullptr);
    {
        // The destructor releases too.
        CMillSelfIntersectError self(TRct<int>(0, 0, 100, 100), 1, 0);
        // No explicit release follows; leaving the scope has to do it.
        self.CreateHighlight();
        EXPECT_NE(CMillSelfIntersectError::MarkerLayer(), nullptr);
    }
    EXPECT_EQ(CMillSelfIntersectError::MarkerLayer(), nullptr);
}

// Two conditions must hold for drawing in place: the overlap fills the view and the layer is
// visible. An overlap of 1.6 inches in a view of 2 passes, one of 100 units does not, and a hidden
// layer leads to a zoom whatever the size.
TEST_F(ErrorViewTest, ShowingAMillErrorZoomsUnlessItFillsTheViewOfAVisibleLayer)
{
    Flash(1, 0, 0);
    Flash(1, 1000, 0);
    const struct {
        const char* name;
        TRct<int> overlap;
        bool visible;
        bool zooms;
    } cases[] = {
        {"fills the view", TRct<int>(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5), true, false},
        {"small", TRct<int>(kInch, kInch, kInch + 100, kInch + 100), true, true},
        {"fills the view of a hidden layer", TRct<int>(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5), false, true},
    };
    for (const auto& c : cases) {
        m_view = FakeView();
        Layer(1)->Visibility = c.visible ? 1 : 0;
        // The error gets a new life in each round, after the visibility is set, so nothing is
        // carried over between cases.
        CMillIntersectError e(c.overlap, 1, 0, 1);
        const TRct<int> shown = e.Highlight();
        EXPECT_TRUE(e.IsHighlighted()) << c.name;
        EXPECT_EQ(m_view.zooms.size(), c.zooms ? 1u : 0u) << c.name;
        EXPECT_EQ(m_view.calls.size(), c.zooms ? 0u : 1u) << c.name;
        // Holds for both outcomes, because the recording view adopts the window it was told to
        // zoom to.
        EXPECT_EQ(shown, m_view.view) << c.name;
        EXPECT_NE(Layer(1)->Visibility, 0) << c.name;
        e.Unhighlight();
        EXPECT_FALSE(e.IsHighlighted()) << c.name;
        // The view must no longer know the list after Unhighlight, though the error and its list
        // are still alive.
        EXPECT_FALSE(m_view.IsHighlightProcData(0, &e.ResolvedItems())) << c.name;
        // Called while m_view still has this case's slots; the next round replaces them.
        e.ReleaseItems();
    }
}

TEST_F(ErrorViewTest, AMillErrorWhoseItemsAreGoneShowsNothing)
{
    CDbItem* first = Flash(1, 0, 0);
    Flash(1, 1000, 0);
    CMillIntersectError e(TRct<int>(0, 0, 100, 100), 1, 0, 1);
    // One of the two items is enough: the overlap marks a place where both are involved, and the
    // error is not shown for a single one.
    ASSERT_TRUE(Layer(1)->DeleteItem(first, false, false, true));
    m_view = FakeView();
    // An inverted rectangle, with its left edge above its right one, stands for empty here. The
    // pad errors above answer with zeros in the same situation, so callers cannot compare against
    // one fixed value.
    EXPECT_EQ(e.Highlight(), TRct<int>(2147483647, 2147483647, -2147483647, -2147483647));
    EXPECT_TRUE(m_view.zooms.empty());
    EXPECT_TRUE(m_view.slots.empty());
    EXPECT_FALSE(e.IsHighlighted());
    EXPECT_EQ(CMillIntersectError::MarkerLayer(), nullptr);
}

namespace {

// A definition as the layer table holds it: the three values a perforation error checks.
class FakePerfTab final : public INcMillTab {
public:
    FakePerfTab(const char* name, int size, int space, int offset)
        : m_name(StringId(name)), m_size(size), m_space(space), m_offset(offset)
    {}
    // Null, as there is no real mill tab object behind this definition.
    CMillTab* Self() override { return nullptr; }
    std::unique_ptr<INcMillTab> Clone() const override { return std::make_unique<FakePerfTab>(*this); }
    STRID GetName() const override { return m_name; }
    void SetName(STRID name) override { m_name = name; }
    STRID GetMergeName() const override { return 0; }
    void SetMergeName(STRID) override {}
    bool IsStitched() const override { return true; }
    int GetTabSize() const override { return m_size; }
    int GetPerfSpace() const override { return m_space; }
    int GetBorderOffset() const override { return m_offset; }
    // Definitions count as equal by name alone, so two with different sizes still match.
    bool IsEqual(const INcMillTab& o) const override { return o.GetName() == m_name; }

private:
    STRID m_name;
    int m_size, m_space, m_offset;
};

// Fills the fields directly, as the constructor takes nothing. The layer is set by its id, and the
// spacing and border offset keep their defaults until the test or a recheck sets them.
std::unique_ptr<CPerfSpaceError> PerfError(CLayer& layer, const char* name, int size, TRct<int> box)
{
    auto e = std::make_unique<CPerfSpaceError>();
    e->nameId = StringId(name);
    e->tabSize = size;
    e->layer.SetId(layer.ID);
    e->SetExtents(box);
    return e;
}

}  // namespace

TEST_F(ErrorViewTest, PerforationRecordsReadBackAndTheDisplayFormCountsLayersFromOne)
{
    // Easily told apart values, one of them negative, so that a swapped field or a lost sign shows
    // in the text.
    auto e = PerfError(*Layer(4), "Stitch", 0x2540, TRct<int>(-16, 32, 4096, 8192));
    e->perfSpacing = 0x100;
    e->borderOffset = 0x80;
    const std::string written = e->FormatData(true);
    char expected[128];
    // The stored form is hexadecimal: layer id, four extents, three measures, then the quoted
    // name. Negative numbers are written as 32-bit two's complement, so -16 becomes fffffff0, and
    // 4096 becomes 1000.
    std::snprintf(expected, sizeof expected, "%x, fffffff0, 20, 1000, 2000, 2540, 100, 80, \"Stitch\"",
                  static_cast<unsigned>(Layer(4)->ID));
    EXPECT_EQ(written, expected);
    // rfind from position 0 tests the start of the text: the layer has index 4 and is shown as 5.
    EXPECT_EQ(e->FormatData(false).rfind("5, ", 0), 0u) << e->FormatData(false);

    // Written, read and written again must give the same text, so nothing is lost or rounded on
    // the way.
    CPerfSpaceError back;
    back.ReadData(written.c_str());
    EXPECT_EQ(back.FormatData(true), written);
    EXPECT_EQ(back.nameId, StringId("Stitch"));
    EXPECT_EQ(back.layer.index, 4);

    // A layer id nobody has reads as none; bad texts change nothing.
    for (const char* bad : {"7fffffff, 1, 2, 3, 4, 5, 6, 7, \"X\"", "1, 2, 3, 4, 5, 6, 7", "1, 2, 3, 4, 5, 6, 7, 8, X",
                            ""}) {
        // The texts in turn have an unknown layer id, one number too few, a name without quotes,
        // and nothing at all. Each is read into a new error, which has to keep its defaults and
        // refuse to be shown.
        CPerfSpaceError r;
        r.ReadData(bad);
        EXPECT_EQ(r.layer.id, 0) << bad;
        EXPECT_EQ(r.layer.index, -1) << bad;
        EXPECT_FALSE(r.IsValid()) << bad;
        EXPECT_TRUE(r.Highlight().IsEmptyValue()) << bad;
    }
}

// A perforation error names its definition, and IsValid looks that up again in the layer table.
// The error stays valid only if the size is unchanged and both the spacing and the border offset
// are non-zero.
TEST_F(ErrorViewTest, ThePerforationReCheckFollowsTheDefinition)
{
    struct Case {
        int size, space, offset;
        bool valid;
    } cases[] = {
        {1000, 50, 20, true},
        {1001, 50, 20, false},  // the size changed since
        {1000, 50, 0, false},  // no border offset
        {1000, 0, 20, false},
    };
    for (const Case& c : cases) {
        // Emptied first, so that the definition of the case before is not found under the same
        // name.
        m_table->SetMillTabs({});
        m_table->AddMillTab(std::make_unique<FakePerfTab>("Stitch", c.size, c.space, c.offset));
        auto e = PerfError(*Layer(3), "Stitch", 1000, TRct<int>(0, 0, 100, 100));
        EXPECT_EQ(e->IsValid(), c.valid) << c.size << " " << c.offset;
        // IsValid also copies the offset from the definition into the error, and does so even when
        // it answers false for an offset of 0. It is a check with a side effect. The case with the
        // changed size is left out of this comparison.
        if (c.size == 1000) {
            EXPECT_EQ(e->borderOffset, c.offset);
        }
    }
    // The table still holds "Stitch" from the last round, so this fails for the name and not for
    // an empty table.
    auto unknown = PerfError(*Layer(3), "Other", 1000, TRct<int>(0, 0, 100, 100));
    EXPECT_FALSE(unknown->IsValid());
}

// Perforation markers share one temporary layer, which exists as long as at least one error is
// highlighted. Here Unhighlight alone is enough to drop it, while the mill errors above are
// released explicitly.
TEST_F(ErrorViewTest, TwoShownPerforationErrorsShareOneTemporaryLayer)
{
    auto a = PerfError(*Layer(3), "Stitch", 1000, TRct<int>(0, 0, kInch, kInch));
    auto b = PerfError(*Layer(3), "Stitch", 1000, TRct<int>(kInch / 2, 0, 2 * kInch, kInch));
    EXPECT_EQ(PerforationHighlightLayer(), nullptr);
    EXPECT_EQ(a->Highlight(), m_view.view);
    const CLayer* shared = PerforationHighlightLayer();
    ASSERT_NE(shared, nullptr);
    b->Highlight();
    EXPECT_EQ(PerforationHighlightLayer(), shared);
    int boxes = 0;
    // Counts slots that hold a live item, since a slot may be empty or its item deleted. The two
    // boxes overlap from 0.5 to 1 inch and must still be two items.
    for (int64_t i = 0; i < shared->GetSlotCount(); ++i)
        boxes += shared->GetSlot(i) && shared->GetSlot(i)->HasLiveItem();
    EXPECT_EQ(boxes, 2);
    a->Unhighlight();
    EXPECT_EQ(PerforationHighlightLayer(), shared);
    b->Unhighlight();
    EXPECT_EQ(PerforationHighlightLayer(), nullptr);
    EXPECT_EQ(a->GetHighlightSlot(), -1);
}

namespace {

// Parts of footprint 7 whose three pins sit on round pads 0.1 inch across.
class PinNameMarkerTest : public ErrorViewTest {
protected:
    void SetUp() override
    {
        ErrorViewTest::SetUp();
        // The side is found through the layer's type and not its number, so tests can take a side
        // away by changing the type.
        Layer(0)->Type = LT_TOP;
        Layer(1)->Type = LT_BOTTOM;
    }
    // A part of footprint 7 on the side, its pins on pads at (x, kInch / 2), x = 1, 2, 3 half inches.
    CPartBlock* AddPart(int id, bool top)
    {
        std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId 7",
                                          std::string("Top ") + (top ? "Y" : "N"), "RefDes U" + std::to_string(id),
                                          "PinIds 3"};
        // Pads are flashed first and named by their unique id, so the part finds existing items
        // when it reads the record.
        for (int pin = 0; pin < 3; ++pin)
            lines.push_back(std::to_string(Flash(top ? 0 : 1, (pin + 1) * kInch / 2, kInch / 2)->GetUniqueId()));
        lines.push_back("$End");
        auto* part = new CPartBlock(m_table.get());
        std::size_t next = 0;
        // Hands out one line per call and false at the end, like a reader that reaches the end of
        // a file.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        // Errors look parts up by id, so an unregistered part could not be found.
        m_table->RegisterBlock(part);
        return part;
    }
    // The drawn crosses' boxes, in order.
    static std::vector<TRct<int>> Boxes(const CDbSelectedList& markers)
    {
        std::vector<TRct<int>> boxes;
        for (const CDbSelectedItem& m : markers) {
            const auto* d = dynamic_cast<const CDbDraw*>(m.GetItem());
            if (!d)
                return {};
            boxes.push_back(
                TRct<int>(std::min(d->GetStart().x, d->GetEnd().x), std::min(d->GetStart().y, d->GetEnd().y),
                          std::max(d->GetStart().x, d->GetEnd().x), std::max(d->GetStart().y, d->GetEnd().y)));
        }
        return boxes;
    }
    static TRct<int> Cross(int x, int y)
    {
        // Three quarters of the pad's 254,000 units each way.
        constexpr int half = 190500;
        return TRct<int>(x - half, y - half, x + half, y + half);
    }
};

// Marks both pins of each conflicting pair on the parts that use the footprint. The crosses stay
// with the error until ReleaseItems, while the slot comes and goes with the highlight, and the
// layer is shared by the errors of this class.
TEST_F(PinNameMarkerTest, CrossesMarkThePairedPinsOnceOnASharedLayer)
{
    CFPUniquePinNameError e(7, 4, m_table.get());
    // Pins are given by index, so this pairs the first with the third and leaves the middle one
    // unmarked.
    e.AddPinPair(0, 2);
    // No part uses the footprint: nothing is drawn and no layer made.
    EXPECT_EQ(e.CreateHighlight(), -1);
    EXPECT_EQ(UniquePinNameMarkerLayer(), nullptr);
    EXPECT_FALSE(e.IsValid());

    AddPart(1, true);
    const int slot = e.CreateHighlight();
    ASSERT_GE(slot, 0);
    ASSERT_EQ(m_view.slots.size(), 1u);
    const CDbSelectedList* markers = m_view.slots[0];
    // The first pin is at x = 0.5 inch and the third at 1.5, both at y = 0.5.
    const TRct<int> first = Cross(kInch / 2, kInch / 2), third = Cross(3 * kInch / 2, kInch / 2);
    EXPECT_EQ(Boxes(*markers), (std::vector<TRct<int>>{first, first, third, third}));
    const CLayer* layer = UniquePinNameMarkerLayer();
    ASSERT_NE(layer, nullptr);
    // The layer is not part of the design and so is not switched on with it; it must be visible by
    // itself.
    EXPECT_NE(layer->Visibility, 0);
    EXPECT_NE(layer->GetOwner(), m_table.get());
    EXPECT_EQ((*markers)[0].GetItem()->GetLayer(), layer);
    // This class uses the query colour, where the pad errors use the analysis colour.
    EXPECT_EQ(m_view.colours[0], QueryHighlightColor());

    // Highlighted again: the same slot, no second set of crosses.
    const CDbItem* cross = (*markers)[0].GetItem();
    EXPECT_EQ(e.CreateHighlight(), slot);
    EXPECT_EQ(m_view.slots.size(), 1u);
    e.Unhighlight();
    EXPECT_EQ(m_view.slots[0], nullptr);
    EXPECT_EQ(e.GetHighlightSlot(), -1);
    // Gets slot 1, as slot 0 is spent. The size of 4 shows that the crosses were not added a
    // second time, and the equal pointer that they were kept and not redrawn.
    ASSERT_GE(e.CreateHighlight(), 0);
    ASSERT_EQ(m_view.slots.size(), 2u);
    EXPECT_EQ(m_view.slots[1]->size(), 4u);
    EXPECT_EQ((*m_view.slots[1])[0].GetItem(), cross);

    // A second error draws on the same layer; clearing the last one deletes it.
    CFPUniquePinNameError other(7, 4, m_table.get());
    // Another pair of the same part shares a pin with the first error, and still gets four strokes
    // of its own.
    other.AddPinPair(1, 2);
    ASSERT_GE(other.CreateHighlight(), 0);
    EXPECT_EQ(m_view.slots.back()->size(), 4u);
    EXPECT_EQ(UniquePinNameMarkerLayer(), layer);
    // The order shows the sharing: after the first release `other` still needs the layer, after
    // the second nobody does.
    e.ReleaseItems();
    EXPECT_EQ(UniquePinNameMarkerLayer(), layer);
    EXPECT_EQ(e.GetHighlightSlot(), -1);
    other.ReleaseItems();
    EXPECT_EQ(UniquePinNameMarkerLayer(), nullptr);
}

// Switches on the copper of the side where the parts are and then brings the error into view. A
// hidden layer with an error that fills the view costs one more redraw, and an error that is small
// or outside is zoomed to whether or not the layer was hidden.
TEST_F(PinNameMarkerTest, ShowingBringsThePartsSideIntoView)
{
    // A bottom part, so layer 1 is the one that matters and layer 0 has to stay as it is.
    AddPart(1, false);
    const TRct<int> fills(kInch / 5, kInch / 5, kInch * 9 / 5, kInch * 9 / 5);
    const struct {
        TRct<int> extents;
        bool hidden;
        bool zooms, redraws, draws;
    } cases[] = {
        {fills, false, false, false, true},
        {fills, true, false, true, false},
        {TRct<int>(kInch / 2, kInch / 2, kInch / 2 + 1000, kInch / 2 + 1000), false, true, false, false},
        {TRct<int>(5 * kInch, 5 * kInch, 6 * kInch, 6 * kInch), true, true, false, false},
    };
    for (const auto& c : cases) {
        m_view = FakeView();
        Layer(0)->Visibility = 0;
        Layer(1)->Visibility = c.hidden ? 0 : 1;
        CFPUniquePinNameError e(7, 2, m_table.get());
        e.AddPinPair(0, 1);
        // The extents are set by hand, apart from where the pins are, because they alone decide
        // between zooming and drawing.
        e.SetExtents(c.extents);
        const int redrawsBefore = m_view.redraws;
        EXPECT_TRUE(e.Highlight().IsEmptyValue());
        EXPECT_TRUE(e.IsHighlighted());
        // The bottom side's copper is shown; the top's stays hidden.
        EXPECT_NE(Layer(1)->Visibility, 0);
        EXPECT_EQ(Layer(0)->Visibility, 0);
        ASSERT_EQ(m_view.slots.size(), 1u);
        // The two paired pins give two strokes each, whatever the extents are.
        EXPECT_EQ(Boxes(*m_view.slots[0]).size(), 4u);
        EXPECT_EQ(m_view.zooms.size(), c.zooms ? 1u : 0u) << c.hidden;
        // One redraw is the highlight's own; showing a hidden layer that fills the view adds one.
        EXPECT_EQ(m_view.redraws - redrawsBefore, c.redraws ? 2 : 1) << c.hidden;
        EXPECT_EQ(m_view.calls.size(), c.draws ? 1u : 0u) << c.hidden;
        if (c.draws) {
            // Mode 13 again, as for the other errors that draw markers.
            EXPECT_EQ(m_view.calls[0], (FakeView::Call{0, -2, 13, RopCopyPen}));
        }
        e.Unhighlight();
        EXPECT_FALSE(e.IsHighlighted());
        TRct<int> grown = c.extents;
        // The repaint covers the error's extents and 254000 units around them, and is asked for in
        // all four cases.
        grown.Inflate(254000);
        EXPECT_EQ(m_view.repaints, (std::vector<TRct<int>>{grown}));
    }
    // The errors of the loop were destroyed at the end of their rounds, so the shared layer must
    // be gone without a call to ReleaseItems.
    EXPECT_EQ(UniquePinNameMarkerLayer(), nullptr);
}

}  // namespace

namespace {

// Footprint 7 names its three pins "A", "" and "C"; any other footprint is unknown.
class PinNamesCatalog : public CNullPartCatalog {
public:
    bool GetFootprintName(const CLayerTable&, int footprint, std::string& name) override
    {
        name = "SOT";
        return footprint == 7;
    }
    bool GetFootprintPinName(const CLayerTable&, int footprint, int pin, std::string& name) override
    {
        static const char* const names[] = {"A", "", "C"};
        // Three pins only, so index 3 and negative ones are refused before the array is read.
        if (footprint != 7 || pin < 0 || pin > 2)
            return false;
        name = names[pin];
        return true;
    }
};

// Records the parts it highlights and unhighlights.
class HighlightingCatalog : public PinNamesCatalog {
public:
    void ShowInView(CPartBlock& part, bool adjustView) override { shown.push_back({part.Id, adjustView}); }
    void Unhighlight(CPartBlock& part, bool redraw) override { hidden.push_back({part.Id, redraw}); }
    // An offset of 40 cannot come from the recording view by chance in these small tests: part 12
    // gives 52, so a returned 52 shows that the slot came from here.
    int Highlight(CPartBlock& part) override { return 40 + part.Id; }
    // An IPC pin finds the pad at its point when one is set there.
    CDbItem* FindComponentPad(const TPt<int>& at, bool, bool) override { return at == padAt ? pad : nullptr; }
    std::vector<std::pair<int, bool>> shown, hidden;
    // A pad is only found at exactly this point. The default pairs it with a null pad, so nothing
    // is found until a test sets both.
    TPt<int> padAt{-1, -1};
    CDbItem* pad = nullptr;
};

// Adds the recording catalog to the parts fixture. The catalog pointer is global, so it is set
// after the base is ready and cleared before the base is torn down.
class PartErrorTest : public PinNameMarkerTest {
protected:
    void SetUp() override
    {
        PinNameMarkerTest::SetUp();
        SetPartCatalog(&m_catalog);
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        PinNameMarkerTest::TearDown();
    }
    // The error read back through the factory from its own file form.
    static ErrorPtrView Reread(const CAnalysisError& e)
    {
        ErrorPtrView back(CreateAnalysisError(e.GetType()));
        EXPECT_NE(back, nullptr);
        if (back)
            back->ReadData(e.FormatData(true).c_str());
        return back;
    }
    HighlightingCatalog m_catalog;
};

std::string AssocPoint(int x, int y) { return FormatCoord(x) + ", " + FormatCoord(y); }

// Repeats the pad positions of AddPart as text: pin 2 is at 3 * 0.5 = 1.5 inches. If AddPart
// changes, this has to follow.
const std::string kPad(int pin) { return FormatCoord((pin + 1) * kInch / 2) + ", " + FormatCoord(kInch / 2); }

// The text depends only on which of the three kinds of flag are set, not on which pins. All eight
// combinations are tried, including none, and each is written, read back and compared again.
TEST_F(PartErrorTest, MissingPadsAndDrillsDescribeWhichFlagsAreSet)
{
    CPartBlock* part = AddPart(12, true);
    const struct {
        bool p, s, d;
        std::string text;
    } cases[] = {
        {true, true, true, "Part U12 missing drills and pads on the Top and Bottom layers\n"},
        {true, true, false, "Part U12 missing pads on the Top and Bottom layers\n"},
        {true, false, true, "Part U12 missing drills and pads on the Top layer\n"},
        {true, false, false, "Part U12 missing pads on the Top layer\n"},
        {false, true, true, "Part U12 missing drills and pads on the Bottom layer\n"},
        {false, true, false, "Part U12 missing pads on the Bottom layer\n"},
        {false, false, true, "Part U12 missing drills\n"},
        {false, false, false, "Part U12 - unknown error\n"},
    };
    for (const auto& c : cases) {
        // The pin count is taken from the part at construction, and the flags are sized by it.
        CAREMissingPadDrlError e(2540, *part);
        EXPECT_EQ(e.padCount, 3);
        if (c.p)
            e.Flag(CAREMissingPadDrlError::Primary, 0);
        if (c.s)
            e.Flag(CAREMissingPadDrlError::Secondary, 2);
        // Drill flags are set for all pins while the pads are flagged for one, to show that the
        // wording does not depend on how many there are.
        if (c.d)
            e.FlagAll(CAREMissingPadDrlError::Drill);
        EXPECT_EQ(e.GetDescription(0), c.text) << c.p << c.s << c.d;
        ErrorPtrView back = Reread(e);
        EXPECT_EQ(back->GetDescription(0), c.text) << e.FormatData(true);
        EXPECT_EQ(back->FormatData(true), e.FormatData(true));
        EXPECT_EQ(back->FormatData(false), e.FormatData(false));
    }

    // The bottom part's own side is the bottom.
    CPartBlock* bottom = AddPart(13, false);
    CAREMissingPadDrlError e(2540, *bottom);
    // Primary means the part's own side. The same flag that gave Top for U12 gives Bottom for this
    // part.
    e.Flag(CAREMissingPadDrlError::Primary, 1);
    EXPECT_EQ(e.GetDescription(0), "Part U13 missing pads on the Bottom layer\n");
    EXPECT_TRUE(e.IsValid());
    m_table->RemoveBlock(bottom);
    EXPECT_EQ(e.GetDescription(0), "Part ???\n");
    EXPECT_EQ(e.GetItemsText(), "Part ???\n");
    EXPECT_FALSE(e.IsValid());
}

// The record has the drill layer id, the part id, the pin count and the tolerance in hexadecimal,
// then three sublists, each opened by its name. In the stored text c is 12 and 9ec is 2540.
TEST_F(PartErrorTest, StoredSublistsReadBackIntoTheirFlags)
{
    CPartBlock* part = AddPart(12, true);
    CAREMissingPadDrlError e;
    // The three sublists empty: no flag set.
    e.ReadData("0, c, 3, 9ec, Primary, Secondary, Drill");
    EXPECT_EQ(e.partId, 12);
    EXPECT_EQ(e.padCount, 3);
    EXPECT_EQ(e.tolerance, 2540);
    EXPECT_EQ(e.padFlags, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(e.GetDescription(0), "Part U12 - unknown error\n");

    // Indexes beyond the pin count are ignored; the union takes every sublist.
    e.ReadData("0, c, 3, 9ec, Primary, 2, 7, Secondary, Drill, 0");
    EXPECT_EQ(e.perPad[0], (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(e.perPad[1], (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(e.perPad[2], (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(e.padFlags, (std::vector<uint8_t>{1, 0, 1}));
    // The 7 is not written again, so reading and writing drops an index that has no pin.
    EXPECT_EQ(e.FormatData(true), "0, c, 3, 9ec, Primary, 2, Secondary, Drill, 0");
    // The display form has the same fields in decimal: 12 for c and 2540 for 9ec.
    EXPECT_EQ(e.FormatData(false), "0, 12, 3, 2540, Primary, 2, Secondary, Drill, 0");
    EXPECT_EQ(e.GetItemsText(), "Missing pads on Top layer:\nPin C at " + kPad(2) + "\nMissing drills:\nPin A at " +
                                    kPad(0) + "\n");

    // A drill layer that is gone is none; one that exists is named by number from 1.
    e.SetDrillLayer(4);
    EXPECT_EQ(e.GetRuleText(), "Tolerance: " + FormatCoord(2540) + ", Drill Layer: 5");
    const std::string stored = e.FormatData(true);
    // Replaces everything before the first comma, which is the layer id, by an id that no layer
    // has. The rest of the record stays readable.
    e.ReadData(("7fff0000" + stored.substr(stored.find(','))).c_str());
    EXPECT_EQ(e.drillLayer.index, -1);
    EXPECT_EQ(e.GetRuleText(), "Tolerance: " + FormatCoord(2540) + ", Drill Layer: 0");
    (void)part;
}

// The count in the text decides how much memory the flags take, so it is checked before use. 186a0
// is 100000 and is just accepted; one more gives 0 pins, and so does ffffffff, which as a signed
// number would be -1.
TEST_F(PartErrorTest, StoredPinCountsAreBounded)
{
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"c, 186a0, 0, 1", CPartBlock::kMaxPins},
        {"c, 186a1, 0, 1", 0},
        {"c, ffffffff, 0, 1", 0},
    };
    for (const auto& c : cases) {
        CAREMissingPadError e;
        e.ReadData(c.text);
        EXPECT_EQ(e.padCount, c.count) << c.text;
        EXPECT_EQ(e.padFlags.size(), static_cast<std::size_t>(c.count)) << c.text;
    }
}

TEST_F(PartErrorTest, MissingPadAndDrillErrorsNameTheirPins)
{
    AddPart(12, true);
    CAREMissingPadError pads;
    // Part 12, three pins, tolerance 2540, then the indexes of the pins concerned: 1 and 2.
    pads.ReadData("c, 3, 9ec, 1, 2");
    EXPECT_EQ(pads.FormatData(false), "12, 3, 2540, 1, 2");
    EXPECT_EQ(pads.GetDescription(0), "Part U12 missing pads on the Top layer\n");
    // Pin 1 has no name: its index names it.
    EXPECT_EQ(pads.GetItemsText(), "Pin 1 at " + kPad(1) + "\nPin C at " + kPad(2) + "\n");
    EXPECT_TRUE(pads.IsValid());
    // -1 is no part's id, so the lookup fails and the error is no longer valid.
    pads.partId = -1;
    EXPECT_FALSE(pads.IsValid());

    CAREMissingDrlError drills;
    // Unlike the pad record, this one starts with the drill layer's id.
    drills.ReadData("0, c, 3, 9ec, 0");
    EXPECT_EQ(drills.FormatData(true), "0, c, 3, 9ec, 0");
    EXPECT_EQ(drills.FormatData(false), "0, 12, 3, 2540, 0");
    EXPECT_EQ(drills.GetDescription(0), "Part U12 missing drills\n");
    EXPECT_TRUE(drills.IsValid());
    // An id of 0 means that no drill layer was given and is accepted above. An id that was given
    // but cannot be found makes the error invalid.
    drills.drillLayer.id = 0x7fff0000;
    EXPECT_FALSE(drills.IsValid());
}

// The pins listed here are indexes that could not be associated, and both forms write them in
// decimal, so part 12 stays 12 even in the stored text. The highlight is the part's own, done by
// the catalog, and follows whether the part can still be found.
TEST_F(PartErrorTest, AssociationErrorsListTheirPinsInDecimal)
{
    CPartBlock* part = AddPart(12, true);
    CAREAssociatePartError e(12);
    TRct<int> box = TRct<int>::Empty();
    part->GetExtents(box);
    EXPECT_EQ(e.StoredExtents(), box);
    EXPECT_EQ(e.GetDescription(0), "Top Part U12: association failed\n");
    e.pins = {0, 3};
    EXPECT_EQ(e.FormatData(true), "12, 0, 3");
    EXPECT_EQ(e.FormatData(false), "12, 0, 3");
    // Pin 0 is listed by its name A, pin 1 by its index because its name is empty.
    e.pins = {0, 1};
    EXPECT_EQ(e.GetDescription(0), "Top Part U12: association failed, unable to associate pins:\n\tA\n\t1\n");
    ErrorPtrView back = Reread(e);
    EXPECT_EQ(back->GetDescription(0), e.GetDescription(0));
    EXPECT_EQ(static_cast<CAREAssociatePartError*>(back.get())->pins, (std::vector<int>{0, 1}));
    EXPECT_TRUE(e.IsValid());
    // Without a top copper layer the top part's error is not valid.
    for (int n = 0; n < m_table->GetCount(); ++n)
        if (Layer(n)->Type == LT_TOP)
            Layer(n)->Type = LT_UNDEFINED;
    // The part is still there; what the error lacks is the copper layer of the part's side.
    EXPECT_FALSE(e.IsValid());
    // Shown: the part highlighted and brought into the view; unhighlighted with a redraw.
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_TRUE(e.IsHighlighted());
    EXPECT_EQ(m_catalog.shown, (std::vector<std::pair<int, bool>>{{12, true}}));
    e.Unhighlight();
    EXPECT_FALSE(e.IsHighlighted());
    EXPECT_EQ(m_catalog.hidden, (std::vector<std::pair<int, bool>>{{12, true}}));
    m_table->RemoveBlock(part);
    EXPECT_EQ(e.GetDescription(0), "Unable to locate part block associated with this error.");
    // Cleared so that an empty record after the next Highlight proves that the catalog was not
    // called.
    m_catalog.shown.clear();
    e.Highlight();
    EXPECT_FALSE(e.IsHighlighted());
    EXPECT_TRUE(m_catalog.shown.empty());
}

// Each pin has up to three references: the pad on the part's own side, the pad on the other side
// and a drill. AddPin sorts the item into one of them by its layer, and a pin that occurs again is
// extended and not added twice.
TEST_F(PartErrorTest, PinAlignmentRecordsSortTheirItemsBySide)
{
    CPartBlock* part = AddPart(12, true);
    CDbItem* ownPad = Flash(0, 1000, 2000);
    CDbItem* otherPad = Flash(1, 1000, 2000);
    CAREPinAlignmentError e(2540, *part, 2, TPt<int>(900, 2100), ownPad);
    // The same pin again keeps its first point; a pad of the other side is the secondary one.
    e.AddPin(2, TPt<int>(5, 5), otherPad, true);
    ASSERT_EQ(e.pins.size(), 1u);
    EXPECT_EQ(e.pins[0].at, TPt<int>(900, 2100));
    EXPECT_FALSE(e.pins[0].primary.IsEmpty());
    EXPECT_FALSE(e.pins[0].secondary.IsEmpty());
    EXPECT_TRUE(e.pins[0].drill.IsEmpty());
    EXPECT_EQ(e.GetRuleText(), "Tolerance: " + FormatCoord(2540));
    EXPECT_EQ(e.GetDescription(0), "Part U12 pin alignment errors:\n\n  Pin C at " + FormatCoord(900) + ", " +
                                       FormatCoord(2100) + " misaligned with:\n    Pad at " + FormatCoord(1000) +
                                       ", " + FormatCoord(2000) + " on layer 1\n    Pad at " + FormatCoord(1000) +
                                       ", " + FormatCoord(2000) + " on layer 2\n");
    const std::string readable = e.FormatData(false);
    // The first ten characters are the part id and the tolerance, in decimal.
    EXPECT_EQ(readable.substr(0, 10), "12, 2540, ");
    // An empty reference is written as layer 0 and index -1, which closes the pin's group here
    // because the drill comes last.
    EXPECT_NE(readable.find(", 0, -1)"), std::string::npos);  // no drill
    ErrorPtrView back = Reread(e);
    EXPECT_EQ(back->FormatData(true), e.FormatData(true));
    EXPECT_EQ(back->GetDescription(0), e.GetDescription(0));
    EXPECT_TRUE(back->IsValid());

    // With its items gone it is no longer valid; without a footprint the pins are not listed.
    Layer(0)->DeleteItem(ownPad, false, false, true);
    // The error turns invalid only after both pads are deleted. The part is still present, so the
    // items are what counts.
    Layer(1)->DeleteItem(otherPad, false, false, true);
    EXPECT_FALSE(e.IsValid());
    part->FootPrintId = 8;
    EXPECT_EQ(e.GetDescription(0), "Part U12 pin alignment errors:\n\n???\n");
}

// The two errors flag different pins on different sides, so each has its own crosses, but they are
// drawn on one layer outside the design.
TEST_F(PartErrorTest, TwoHighlightedMissingPadErrorsShareOneMarkerLayer)
{
    CPartBlock* part = AddPart(12, true);
    CAREMissingPadDrlError a(2540, *part), b(2540, *part);
    // Primary on pin 0 gives a cross at x = 0.5 inch, Secondary on pin 2 one at 1.5 inches.
    a.Flag(CAREMissingPadDrlError::Primary, 0);
    b.Flag(CAREMissingPadDrlError::Secondary, 2);
    const int slotA = a.CreateHighlight();
    const int slotB = b.CreateHighlight();
    ASSERT_GE(slotA, 0);
    ASSERT_GE(slotB, 0);
    ASSERT_EQ(m_view.slots.size(), 2u);
    EXPECT_EQ(Boxes(*m_view.slots[0]), (std::vector<TRct<int>>{Cross(kInch / 2, kInch / 2), Cross(kInch / 2, kInch / 2)}));
    EXPECT_EQ(Boxes(*m_view.slots[1]),
              (std::vector<TRct<int>>{Cross(3 * kInch / 2, kInch / 2), Cross(3 * kInch / 2, kInch / 2)}));
    const CLayer* layer = (*m_view.slots[0])[0].GetItem()->GetLayer();
    EXPECT_EQ((*m_view.slots[1])[0].GetItem()->GetLayer(), layer);
    EXPECT_NE(layer->GetOwner(), m_table.get());
    // Highlighted again: the same slot and the same marks.
    EXPECT_EQ(a.CreateHighlight(), slotA);
    EXPECT_EQ(m_view.slots.size(), 2u);

    // A copy has no marks of its own.
    ErrorPtrView copy(a.Clone());
    EXPECT_EQ(copy->GetHighlightSlot(), -1);
    // The copy is destroyed while the source is highlighted. As it has no slot and no marks, that
    // must not disturb the source, which is released next.
    copy.reset();
    a.ReleaseItems();
    EXPECT_EQ(a.GetHighlightSlot(), -1);
    EXPECT_EQ(m_view.slots[0], nullptr);
    b.ReleaseItems();
    EXPECT_EQ(m_view.slots[1], nullptr);
}

// Shows the part and the layer of its side, here the bottom copper that was hidden. The part is
// only highlighted, because the window should follow the error and not the whole part.
TEST_F(PartErrorTest, ShowingAMissingPadErrorShowsThePartsSide)
{
    CPartBlock* part = AddPart(12, false);
    Layer(1)->Visibility = 0;
    CAREMissingPadDrlError e(2540, *part);
    e.Flag(CAREMissingPadDrlError::Primary, 1);
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_TRUE(e.IsHighlighted());
    // The part highlighted in place, the view left to the error.
    EXPECT_EQ(m_catalog.shown, (std::vector<std::pair<int, bool>>{{12, false}}));
    EXPECT_NE(Layer(1)->Visibility, 0);
    e.Unhighlight();
    EXPECT_FALSE(e.IsHighlighted());
    EXPECT_EQ(e.GetHighlightSlot(), -1);
    // Without the part there are no pin positions, so neither showing nor registering a marker is
    // possible.
    m_table->RemoveBlock(part);
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_EQ(e.CreateHighlight(), -1);
}

TEST_F(PartErrorTest, PinAlignmentMarksTheExpectedPointAndEachItem)
{
    CPartBlock* part = AddPart(12, true);
    CDbItem* pad = Flash(0, 10000, 0);
    // The pad is 10000 units to the right of where the pin is expected, far less than the marker
    // size, so the two crosses overlap but stay separate entries.
    CAREPinAlignmentError e(2540, *part, 0, TPt<int>(0, 0), pad);
    ASSERT_GE(e.CreateHighlight(), 0);
    ASSERT_EQ(m_view.slots.size(), 1u);
    // An X at the expected point, an X at the pad and a draw between them.
    constexpr int half = 190500;
    // Five lines: two strokes at the expected point, two at the pad and one joining them, in this
    // order.
    EXPECT_EQ(Boxes(*m_view.slots[0]),
              (std::vector<TRct<int>>{TRct<int>(-half, -half, half, half), TRct<int>(-half, -half, half, half),
                                      TRct<int>(10000 - half, -half, 10000 + half, half),
                                      TRct<int>(10000 - half, -half, 10000 + half, half), TRct<int>(0, 0, 10000, 0)}));
    e.ReleaseItems();
    EXPECT_EQ(m_view.slots[0], nullptr);
}

// One instance of each class with at least one pin filled in goes through its stored text and the
// factory. The texts, both forms and the validity must be the same afterwards, so a field that is
// lost in storage shows up in at least one of them.
TEST_F(PartErrorTest, EachClassReadBackThroughTheFactoryDescribesItselfTheSame)
{
    CPartBlock* part = AddPart(12, true);
    CAREMissingPadError pads;
    pads.ReadData("c, 3, 9ec, 0");
    CAREMissingDrlError drills;
    drills.ReadData("0, c, 3, 9ec, 2");
    CAREMissingPadDrlError both(2540, *part);
    both.Flag(CAREMissingPadDrlError::Secondary, 1);
    CAREPinAlignmentError align(2540, *part, 1, TPt<int>(5, 5), Flash(0, 7, 7));
    CAREAssociatePartError assoc(12);
    assoc.pins = {2};
    // The identification errors: a component with a pad found for one pin, a centroid part.
    m_catalog.pad = Flash(0, 300, 400);
    m_catalog.padAt = TPt<int>(300, 400);
    CPIIPCPinSide side;
    CPIIPCMissingPad missing;
    CPIIPCFPPinMissing fpPins;
    CPIIPCDupPinName dups;
    for (CPIIPC* e : std::initializer_list<CPIIPC*>{&side, &missing, &fpPins, &dups}) {
        // The quote in the name checks that it is escaped on writing and restored on reading;
        // unescaped it would end the quoted text early.
        e->component.name = "U\"7";
        // The second pin has a negative coordinate and the opposite flags, and both are named "1",
        // so that the duplicate-name error has something to report.
        e->component.pins = {{"1", 1, 300, 400, true, false}, {"1", 2, -5, 9, false, true}};
    }
    EXPECT_EQ(missing.GetDescription(0),
              "Part U\"7:\n\n  Pin 1 at " + AssocPoint(300, 400) + ": Pad exists\n  Pin 1 at " + AssocPoint(-5, 9) +
                  ": Pad is missing\n");
    CPICentroid centroid;
    centroid.value = 2540;
    centroid.layer.SetIndex(1);
    // The fields are the designator, two more texts, the location, the rotation, the side and the
    // pins.
    centroid.part = {"R1", "RES", "100k", TPt<int>(-1, 7), 90000, 1, {{"1", TPt<int>(5, 6)}}};
    for (CAnalysisError* e : std::initializer_list<CAnalysisError*>{&pads, &drills, &both, &align, &assoc, &side,
                                                                    &missing, &fpPins, &dups, &centroid}) {
        ErrorPtrView back = Reread(*e);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDescription(0), e->GetDescription(0)) << e->GetType();
        EXPECT_EQ(back->GetItemsText(), e->GetItemsText()) << e->GetType();
        EXPECT_EQ(back->GetRuleText(), e->GetRuleText()) << e->GetType();
        EXPECT_EQ(back->FormatData(true), e->FormatData(true)) << e->GetType();
        EXPECT_EQ(back->FormatData(false), e->FormatData(false)) << e->GetType();
        EXPECT_EQ(back->IsValid(), e->IsValid()) << e->GetType();
    }
}

// The IPC classes share one record: the quoted component name, its flags and numbers, then one
// group in brackets for each pin. Coordinates are hexadecimal in the stored and the display form
// alike.
TEST_F(PartErrorTest, IdentificationErrorsStoreTheirComponentsInBothForms)
{
    CPIIPCMissingPad ipc;
    ipc.component.name = "U1";
    // The coordinates are chosen for the hexadecimal form: -1 is written ffffffff, 16 is 10 and 32
    // is 20.
    ipc.component.pins = {{"A", 1, -1, 16, true, false}, {"", 2, 32, 0, false, true}};
    const std::string ipcText = "\"U1\", 1, 1, 0,(\"A\", 1, 1, 0, ffffffff, 10),(\"\", 2, 0, 1, 20, 0)";
    EXPECT_EQ(ipc.FormatData(true), ipcText);
    EXPECT_EQ(ipc.FormatData(false), ipcText);
    ErrorPtrView back = Reread(ipc);
    auto& read = static_cast<CPIIPC&>(*back);
    EXPECT_EQ(read.component.name, "U1");
    ASSERT_EQ(read.component.pins.size(), 2u);
    EXPECT_EQ(read.component.pins[0].x, -1);
    EXPECT_TRUE(read.component.pins[1].through);
    // The extents are not in the record; reading derives them from the pins: x from -1 to 32 and y
    // from 0 to 16.
    EXPECT_EQ(read.StoredExtents(), TRct<int>(-1, 0, 32, 16));
    // Valid while the outer layer of the component's side exists.
    EXPECT_TRUE(read.IsValid());
    read.component.top = false;
    EXPECT_TRUE(read.IsValid());
    // The component was moved to the bottom side just before, so removing the bottom copper now
    // makes it invalid.
    Layer(1)->Type = LT_UNDEFINED;
    EXPECT_FALSE(read.IsValid());
    // The missing-pad text has only its first line without that layer.
    EXPECT_EQ(read.GetDescription(0), "Part U1:\n\n");

    // The file form breaks long lines of pins; the display form does not; both read back.
    CPIIPCFPPinMissing many;
    // Sixty pins make the record long enough to be broken over several lines.
    for (int i = 0; i < 60; ++i)
        many.component.pins.push_back({"P" + std::to_string(i), i, i * 1000, 0, true, false});
    // A break is a backslash and a newline after the comma, followed by three tabs. The reader has
    // to skip all of it, which the comparison after reading back confirms.
    EXPECT_NE(many.FormatData(true).find(",\\\n\t\t\t("), std::string::npos);
    EXPECT_EQ(many.FormatData(false).find('\n'), std::string::npos);
    EXPECT_EQ(Reread(many)->FormatData(false), many.FormatData(false));

    CPICentroid centroid;
    centroid.value = 0x9ec;
    centroid.layer.SetIndex(2);
    centroid.part = {"R\"1", "RES", "", TPt<int>(-1, 7), 90000, 2, {{"1", TPt<int>(5, 6)}}};
    // Only the coordinates are hexadecimal here. The rotation of 90000 and the side of 2 are
    // decimal, and the quote in the name is escaped.
    const std::string part = "\"R\\\"1\", \"RES\", \"\", ffffffff, 7, 90000, 2,(\"1\", 5, 6)";
    char head[32];
    std::snprintf(head, sizeof head, "%x, 9ec, ", static_cast<unsigned>(centroid.layer.id));
    EXPECT_EQ(centroid.FormatData(true), head + part);
    // The display form only replaces the layer id by the number counted from 1. The value stays
    // 9ec.
    EXPECT_EQ(centroid.FormatData(false), "3, 9ec, " + part);
    ErrorPtrView again = Reread(centroid);
    auto& c = static_cast<CPICentroid&>(*again);
    EXPECT_EQ(c.part.refDes, "R\"1");
    EXPECT_EQ(c.part.location, TPt<int>(-1, 7));
    EXPECT_EQ(c.value, 0x9ec);
    EXPECT_EQ(c.layer.Refresh(), 2);
    // Location (-1, 7) and pin (5, 6) span -1 to 5 and 6 to 7, and 25400 units are added on each
    // side.
    EXPECT_EQ(c.StoredExtents(), TRct<int>(-1 - 25400, 6 - 25400, 5 + 25400, 7 + 25400));
    // A bottom part needs the bottom layer (switched off above) and the drill layer.
    EXPECT_FALSE(c.IsValid());
    // Side 1 is the top, whose copper still exists, so the error becomes valid again.
    c.part.side = 1;
    EXPECT_TRUE(c.IsValid());
    // Here an id of 0 makes the error invalid. The missing-drill error accepts the same 0 as no
    // layer, so the two checks must not be merged.
    c.layer.id = 0;
    EXPECT_FALSE(c.IsValid());
    // Head numbers that do not scan: a log line, nothing read.
    std::vector<std::string> logged;
    // The sink is global and writes into a local vector, so the old one has to be put back before
    // the test ends.
    const LogSink old = SetLogSink([&](LOGENTRYTYPE, const std::string& text) { logged.push_back(text); });
    CPICentroid bad;
    bad.ReadData("zz");
    SetLogSink(old);
    EXPECT_EQ(bad.part.refDes, "");
    EXPECT_EQ(logged, (std::vector<std::string>{"Centroid Part Id: stored data \"zz\" cannot be read."}));
}

// The marker size follows from the distance between pins, so crowded parts get smaller marks. Each
// pin gets an upright cross, and each class then adds its own sign where something is wrong: an X
// or a triangle.
TEST_F(PartErrorTest, IpcErrorsMarkEveryPinAndWhatIsWrongWithIt)
{
    // Pins half an inch apart: marker size a third of that, X markers 0.7 of it.
    const int h = kInch / 6, x = static_cast<int>(std::llround(0.7 * h));
    const int far = kInch / 2;
    m_catalog.pad = Flash(0, 0, 0);
    m_catalog.padAt = TPt<int>(0, 0);
    // Upright stroke first, then the flat one. Each box has no width or no height.
    const auto plus = [h](int px, int py) {
        return std::vector<TRct<int>>{TRct<int>(px, py - h, px, py + h), TRct<int>(px - h, py, px + h, py)};
    };
    const auto cross = [x](int px, int py) {
        return std::vector<TRct<int>>{TRct<int>(px - x, py - x, px + x, py + x),
                                      TRct<int>(px - x, py - x, px + x, py + x)};
    };
    // Joined in drawing order, which the comparison checks: the crosses of all pins come first,
    // then the extra signs.
    const auto join = [](std::initializer_list<std::vector<TRct<int>>> parts) {
        std::vector<TRct<int>> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    CPIIPCMissingPad missing;
    CPIIPCDupPinName dups;
    CPIIPCFPPinMissing fpPins;
    CPIIPCPinSide side;
    const struct {
        CPIIPC* e;
        std::vector<TRct<int>> boxes;
    } cases[] = {
        // The second pin has no pad.
        {&missing, join({plus(0, 0), plus(far, 0), cross(far, 0)})},
        // Both pins are named "1".
        {&dups, join({plus(0, 0), plus(far, 0), cross(0, 0), cross(far, 0)})},
        {&fpPins, join({plus(0, 0), plus(far, 0)})},
        // A triangle at the top pin whose pad is found: apex on the pin, base a marker size above.
        {&side,
         join({plus(0, 0), plus(far, 0), {TRct<int>(-h, 0, 0, h), TRct<int>(-h, h, h, h), TRct<int>(0, 0, h, h)}})},
    };
    for (const auto& c : cases) {
        c.e->component.name = "U1";
        // Both pins are named "1" and lie on the top side, and the pad at (0, 0) belongs to the
        // first only. One component thus gives all four classes something to show or to leave out.
        c.e->component.pins = {{"1", 1, 0, 0, true, false}, {"1", 2, far, 0, true, false}};
        // The pins were set directly, so the extents have to be brought up to date before the
        // error is highlighted.
        c.e->TakeComponentExtents();
        const int slot = c.e->CreateHighlight();
        ASSERT_GE(slot, 0) << c.e->GetType();
        EXPECT_EQ(c.e->CreateHighlight(), slot) << "registered once";
        // For the pin side error the last three boxes are the sides of the triangle: up to the
        // left corner, along the base at y = h, and back down from the right corner.
        EXPECT_EQ(Boxes(*m_view.slots[static_cast<size_t>(slot)]), c.boxes) << c.e->GetType();
        c.e->ReleaseItems();
        EXPECT_EQ(c.e->GetHighlightSlot(), -1);
    }
    // The pin side error switches both outer layers on, the others their component's side.
    Layer(0)->Visibility = 0;
    Layer(1)->Visibility = 0;
    side.Highlight();
    // The sum is 2 only if both are visible, with a visibility of 1 each.
    EXPECT_EQ(Layer(0)->Visibility + Layer(1)->Visibility, 2);
    Layer(0)->Visibility = 0;
    Layer(1)->Visibility = 0;
    // The component is on the top side, so only layer 0 is switched on.
    missing.Highlight();
    EXPECT_EQ(Layer(0)->Visibility, 1);
    EXPECT_EQ(Layer(1)->Visibility, 0);
    EXPECT_TRUE(missing.IsHighlighted());
    missing.Unhighlight();
    EXPECT_FALSE(missing.IsHighlighted());
}

TEST(CentroidPartExtentsTest, MarginsStopAtTheEndsOfTheRange)
{
    // Adding the margin to a coordinate near the end of the int range would overflow, which is
    // undefined for signed numbers. The result must stop at the largest or smallest int.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        TPt<int> at;
        std::vector<tagCENTROIDPIN> pins;
        TRct<int> want;
    };
    // Without pins the margin is 254000 about the location, with pins it is 25400 about location
    // and pins together. In the second case x2 stays at the largest int, as there is no room for a
    // margin, while x1 is moved by the full 254000.
    const Case cases[] = {
        {TPt<int>(0, 0), {}, TRct<int>(-254000, -254000, 254000, 254000)},
        {TPt<int>(kMax, kMin), {}, TRct<int>(kMax - 254000, kMin, kMax, kMin + 254000)},
        {TPt<int>(1, 1), {{"1", TPt<int>(kMax, kMax)}}, TRct<int>(1 - 25400, 1 - 25400, kMax, kMax)},
        {TPt<int>(1, 1), {{"1", TPt<int>(kMin, kMin)}}, TRct<int>(kMin, kMin, 1 + 25400, 1 + 25400)},
    };
    for (const Case& c : cases) {
        tagCENTROIDPART part;
        part.location = c.at;
        part.pins = c.pins;
        const TRct<int> got = CentroidPartExtents(part);
        // Compared edge by edge, so a failure names the edge that is wrong.
        EXPECT_EQ(got.x1, c.want.x1);
        EXPECT_EQ(got.y1, c.want.y1);
        EXPECT_EQ(got.x2, c.want.x2);
        EXPECT_EQ(got.y2, c.want.y2);
    }
}

// The markers live from the first showing until ReleaseItems, longer than the slot, which
// Unhighlight frees. They depend on the copper layer of the part's side, and without it neither
// slot nor marker layer is made.
TEST_F(PartErrorTest, CentroidErrorShowsItsPartsMarkers)
{
    CPICentroid e;
    // Side 2 is the bottom, so layer 1 is the one to be switched on.
    e.part = {"R1", "", "", TPt<int>(kInch, kInch), 0, 2, {{"1", TPt<int>(kInch / 2, kInch)}}};
    e.SetExtents(CentroidPartExtents(e.part));
    Layer(1)->Visibility = 0;
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_TRUE(e.IsHighlighted());
    // Its side's layer switched on; a circle and a cross about the part, a cross about its pin.
    EXPECT_EQ(Layer(1)->Visibility, 1);
    ASSERT_NE(CentroidMarkerLayer(), nullptr);
    const int slot = e.GetHighlightSlot();
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(m_view.IsHighlightProcData(slot, m_view.slots[static_cast<size_t>(slot)]));
    EXPECT_EQ(e.CreateHighlight(), slot) << "registered once";
    // The clone stays alive to the end of the test without a slot, so it must not keep the marker
    // layer from being deleted below.
    ErrorPtrView copy(e.Clone());
    EXPECT_EQ(copy->GetHighlightSlot(), -1);
    e.Unhighlight();
    EXPECT_FALSE(e.IsHighlighted());
    EXPECT_EQ(m_view.slots[static_cast<size_t>(slot)], nullptr);
    EXPECT_NE(CentroidMarkerLayer(), nullptr) << "kept for the next showing";
    e.ReleaseItems();
    EXPECT_EQ(CentroidMarkerLayer(), nullptr);
    // Without the bottom layer nothing is shown.
    Layer(1)->Type = LT_UNDEFINED;
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    EXPECT_FALSE(e.IsHighlighted());
    // The layer was dropped just before, and a showing that fails must not create it again.
    EXPECT_EQ(CentroidMarkerLayer(), nullptr);
}

TEST_F(PartErrorTest, AssociationErrorHighlightIsThePartsOwnSlot)
{
    CPartBlock* part = AddPart(12, true);
    CAREAssociatePartError e(12);
    // 40 + 12: the slot comes from the catalog for part 12, and the error registers no list of its
    // own with the view.
    EXPECT_EQ(e.CreateHighlight(), 52);
    m_table->RemoveBlock(part);
    EXPECT_EQ(e.CreateHighlight(), -1);
}

// Two designators clash if their first n characters are equal. "ABCD1" and "ABCD2" agree in four
// characters and differ in the fifth, so n = 4 gives one error for the pair and n = 5 none.
TEST_F(PartErrorTest, DesignatorsEqualInTheirFirstCharactersGiveOneError)
{
    CPartBlock* a = AddPart(1, true);
    CPartBlock* b = AddPart(2, false);
    a->RefDes = "ABCD1";
    b->RefDes = "ABCD2";
    const struct {
        int n;
        std::size_t errors;
    } cases[] = {{4, 1}, {5, 0}};
    for (const auto& c : cases) {
        std::vector<CUniqueRefDesError> found;
        // The check answers true when all designators are unique, so a result of true goes with an
        // empty list.
        EXPECT_EQ(m_table->CheckUniqueRefDes(found, c.n), c.errors == 0) << c.n;
        EXPECT_EQ(found.size(), c.errors) << c.n;
    }
    CUniqueRefDesAnalysisError e(*a, *b, 4);
    EXPECT_EQ(e.GetDescription(0), "Reference Designators not unique in first 4 characters:\n\n  ABCD1\n  ABCD2\n");
    // Only the two part ids and the number of characters are stored; designators and extents come
    // from the parts when needed.
    EXPECT_EQ(e.FormatData(true), "1, 2, 4");
    EXPECT_TRUE(e.IsValid());

    // Shown: both parts highlighted in place, the bottom part's hidden copper switched on.
    Layer(1)->Visibility = 0;
    EXPECT_TRUE(e.Highlight().IsEmptyValue());
    // The flag false leaves the window alone for both parts: moving it to each in turn would end
    // on the second only.
    EXPECT_EQ(m_catalog.shown, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    EXPECT_NE(Layer(1)->Visibility, 0);
    e.Unhighlight();
    EXPECT_EQ(m_catalog.hidden, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    // Not shown: nothing to take off.
    e.Unhighlight();
    EXPECT_EQ(m_catalog.hidden.size(), 2u);

    // One part gone: "???", not valid, only the other one shown.
    m_table->RemoveBlock(b);
    EXPECT_EQ(e.GetDescription(0), "???\n");
    EXPECT_FALSE(e.IsValid());
    m_catalog.shown.clear();
    e.Highlight();
    // The remaining part is still shown although the error is no longer valid.
    EXPECT_EQ(m_catalog.shown, (std::vector<std::pair<int, bool>>{{1, false}}));

    // Read back with both parts gone: empty extents.
    m_table->RemoveBlock(a);
    CUniqueRefDesAnalysisError back;
    // Set to something else beforehand, to prove that reading replaces the extents even when
    // neither part can be found.
    back.SetExtents(TRct<int>(1, 1, 2, 2));
    back.ReadData("1, 2, 4");
    EXPECT_TRUE(back.StoredExtents().IsEmptyValue());
    EXPECT_EQ(back.characters, 4);
}

// These errors point at silkscreen texts through a layer id and an item index. The undefined error
// has one text and a drill layer, the duplicate has its extents and any number of texts, each in
// brackets.
TEST_F(PartErrorTest, SilkscreenDesignatorErrorsStoreTheirTextsByIds)
{
    CDbItem* item = Flash(2, 1000, 1000);
    CPISSUndefined undefined;
    undefined.value = 2540;
    SetAnalysisItemRefFromItem(undefined.text, item);
    undefined.layer.SetIndex(3);
    // Layer indexes 2 and 3 appear as 3 and 4, counted from 1, while the item index is shown as it
    // is.
    const std::string readable = FormatCoord(2540) + ", 3, " + std::to_string(undefined.text.itemIndex) + ", 4";
    EXPECT_EQ(undefined.FormatData(false), readable);
    EXPECT_TRUE(undefined.IsValid());
    ErrorPtrView back = Reread(undefined);
    EXPECT_EQ(back->FormatData(true), undefined.FormatData(true));
    EXPECT_EQ(back->FormatData(false), readable);
    EXPECT_EQ(back->GetRuleText(), "Tolerance: " + FormatCoord(2540) + ", Drill Layer: 4");
    // Without its drill layer, or its text, it is no longer valid.
    undefined.layer = {};
    EXPECT_FALSE(undefined.IsValid());
    EXPECT_TRUE(back->IsValid());
    Layer(2)->DeleteItem(item, false, false, true);
    EXPECT_FALSE(back->IsValid());

    CPISSDuplicate duplicate;
    duplicate.texts.resize(2);
    SetAnalysisItemRefFromItem(duplicate.texts[0], Flash(1, 10, 10));
    SetAnalysisItemRefFromItem(duplicate.texts[1], Flash(2, 20, 20));
    duplicate.SetExtents(TRct<int>(-1, 10, 20, 20));
    // The number of texts, then the extents in hexadecimal: -1 is ffffffff, 10 is a and 20 is 14.
    // This holds even in the display form.
    EXPECT_EQ(duplicate.FormatData(false).substr(0, 24), "2, ffffffff, a, 14, 14, ");
    ErrorPtrView dupBack = Reread(duplicate);
    EXPECT_EQ(dupBack->FormatData(true), duplicate.FormatData(true));
    EXPECT_EQ(dupBack->StoredExtents(), TRct<int>(-1, 10, 20, 20));
    EXPECT_TRUE(dupBack->IsValid());

    // A "(" without ")" stops reading; a count beyond the groups present reads what is there.
    const struct {
        const char* text;
        std::size_t texts;
    } cases[] = {
        {"2, 0, 0, 1, 1, (3, 4), (5", 1},
        {"ffffffff, 0, 0, 1, 1, (3, 4)", 1},
        {"1, 0, 0, 1, 1, (3, 4), (5, 6)", 1},
        {"0, 0, 0, 1, 1, (3, 4)", 0},
    };
    for (const auto& c : cases) {
        CPISSDuplicate e;
        e.ReadData(c.text);
        // The references need not resolve to items; only the number of groups taken from the text
        // is checked.
        EXPECT_EQ(e.texts.size(), c.texts) << c.text;
    }
}

}  // namespace
