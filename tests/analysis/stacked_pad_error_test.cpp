// The stacked pad finding (181): its kinds, its stored and readable records, and its fix.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "model/Browse.h"
#include "model/DbItem.h"

namespace {

using StackedPadErrorTest = AnalysisTest;

// Hands out fix frames that write their calls into one shared log, so a test can compare the exact
// order of recording calls. The frames hold a reference to that log, so this object must outlive
// them.
class CStackedFixFrames : public IAnalysisFixUndo {
public:
    class Frame : public IAnalysisFixFrame {
    public:
        explicit Frame(std::vector<std::string>& log) : m_log(log) {}
        void BeginRecording() override { m_log.push_back("begin"); }
        void EndRecording(const std::string& caption) override { m_log.push_back("end " + caption); }
        void Undo() override { m_log.push_back("undo"); }

    private:
        std::vector<std::string>& m_log;
    };
    std::unique_ptr<IAnalysisFixFrame> NewFrame() override { return std::make_unique<Frame>(log); }
    std::vector<std::string> log;
};

TEST_F(StackedPadErrorTest, KindsNameTheFindingAndOnlyAnOverlapCannotBeFixed)
{
    // The finding takes its tolerance from this design setting when it is constructed, so the
    // setting has to be in place before the loop builds the first one.
    GetDesignEnv().PadRemoval.Tolerance = 5080;
    struct Case {
        int kind;
        const char* name;
        int fixState;
    } cases[] = {
        {1, "Stacked Duplicate", 1},
        {2, "Buried Diminutive Size", 1},
        {3, "Buried Dissimilar Size and/or Shape", 1},
        {4, "Overlapped", 0},
        {0, "Not valid", 1},
        {5, "Not valid", 1},
        {-1, "Not valid", 1},
    };
    // The values 0, 5 and -1 probe both sides of the named range 1 to 4. They fall back to "Not
    // valid" but still report fix state 1, so a fix state of 0 comes from the overlap kind and not
    // from an unknown one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CStackedPadError e(Flash(1, 100, 200), c.kind);
        EXPECT_EQ(e.GetType(), 181);
        EXPECT_EQ(e.GetDescription(0), c.name);
        EXPECT_EQ(e.GetFixState(), c.fixState);
        EXPECT_EQ(e.tolerance, 5080);
        EXPECT_EQ(e.GetRuleText(), "Tolerance: " + FormatCoord(5080));
        EXPECT_NE(ResolveItemReference(e.item), nullptr);
    }
}

TEST_F(StackedPadErrorTest, RecordsRoundTripByLayerIdAndItemId)
{
    CDbItem* pad = Flash(2, 100, 200);
    CStackedPadError e(pad, 3);
    // Replaces what the constructor took from the design, so the second field of the record is
    // known: 2540 is 9ec in hex.
    e.tolerance = 2540;
    const std::string stored = e.FormatData(true);
    char expected[80];
    std::snprintf(expected, sizeof expected, "3, 9ec, %x, %x", static_cast<unsigned>(e.item.layerId),
                  static_cast<unsigned>(e.item.itemId));
    EXPECT_EQ(stored, expected);
    // The readable form gives the tolerance as a formatted coordinate, the layer as its index plus
    // one (layer 2 shows as 3) and the item id in decimal instead of hex.
    EXPECT_EQ(e.FormatData(false), "3, " + FormatCoord(2540) + ", 3, " + std::to_string(e.item.itemId));

    CStackedPadError back;
    back.ReadData(stored.c_str());
    EXPECT_EQ(back.kind, 3);
    EXPECT_EQ(back.tolerance, 2540);
    EXPECT_EQ(ResolveItemReference(back.item), pad);
    EXPECT_EQ(back.FormatData(true), stored);
}

TEST_F(StackedPadErrorTest, BadRecordsLeaveDefaultsOrNameNoLayer)
{
    CStackedPadError shortRecord;
    // Three fields of four: nothing is taken over, not even the leading 2 that could have been
    // read as the kind.
    shortRecord.ReadData("2, 9ec, 5");
    EXPECT_EQ(shortRecord.kind, 0);
    EXPECT_EQ(shortRecord.tolerance, 0);
    EXPECT_TRUE(shortRecord.item.IsEmpty());
    // Two of these begin with a readable 1, so a kind of 0 shows that a later bad field or a wrong
    // separator rejects the whole record.
    for (const char* junk : {"", "x", "1, zz, 1, 1", "1; 2; 3; 4"}) {
        CStackedPadError e;
        e.ReadData(junk);
        EXPECT_EQ(e.kind, 0) << junk;
        EXPECT_TRUE(e.item.IsEmpty()) << junk;
    }
    // A layer id the design lacks: no layer, nothing to fix, the record keeps reading back alike.
    CStackedPadError missing;
    missing.ReadData("1, 9ec, 7777, 12");
    EXPECT_EQ(missing.kind, 1);
    EXPECT_EQ(missing.item.layerIndex, -1);
    EXPECT_EQ(ResolveItemReference(missing.item), nullptr);
    EXPECT_FALSE(missing.CanFix());
    EXPECT_EQ(missing.Fix(), 0);
    const std::string stored = missing.FormatData(true);
    // The unknown layer id is written back as 0, not as 7777, so the comparison further down
    // starts from this rewritten text. Calling rfind with position 0 tests for a prefix.
    EXPECT_EQ(stored.rfind("1, 9ec, 0, ", 0), 0u) << stored;
    CStackedPadError again;
    again.ReadData(stored.c_str());
    EXPECT_EQ(again.FormatData(true), stored);
    EXPECT_EQ(missing.FormatData(false).rfind("1, " + FormatCoord(2540) + ", 0, ", 0), 0u);
}

TEST_F(StackedPadErrorTest, FixDeletesThePadInItsOwnFrameOnce)
{
    CStackedFixFrames frames;
    // The registered pointer refers to a local object, so it has to be cleared again before the
    // test returns.
    SetAnalysisFixUndo(&frames);
    CDbItem* pad = Flash(1, 100, 200);
    CStackedPadError e(pad, 1);
    EXPECT_TRUE(e.CanFix());
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(ResolveItemReference(e.item), nullptr);
    EXPECT_EQ(frames.log, (std::vector<std::string>{"begin", "end Fix Stacked Pad"}));
    // Its twin names the same pad, which is gone now.
    CStackedPadError twin;
    // Copying the reference gives a second finding on the deleted pad. Its fix must return 0
    // without opening a recording, which is why the log still holds two entries.
    twin.item = e.item;
    EXPECT_FALSE(twin.CanFix());
    EXPECT_EQ(twin.Fix(), 0);
    EXPECT_EQ(frames.log.size(), 2u);
    SetAnalysisFixUndo(nullptr);
}

// Records the highlight slots and the zooms.
class CStackedView : public CNullAnalysisView {
public:
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return TPt<int>(800, 800); }
    void SetViewWindow(const TRct<int>& r) override
    {
        view = r;
        ++zooms;
    }
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        slots.push_back(items);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)])
            return false;
        // The slot is nulled and not erased, because slot numbers are indexes into the vector and
        // erasing would shift the later ones.
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    void Beep() override { ++beeps; }
    TRct<int> view{0, 0, 100000000, 100000000};
    std::vector<const CDbSelectedList*> slots;
    int zooms = 0, beeps = 0;
};

TEST_F(StackedPadErrorTest, HighlightShowsThePadAndBeepsOnceItIsGone)
{
    CStackedView view;
    SetAnalysisView(&view);
    // A round pad of 5000 is tiny against the view's side of 100,000,000, which is what makes the
    // highlight zoom.
    m_apertures->SetShape(10, ApShapeRound, 5000, 0, 0, -1);
    CDbItem* pad = Flash(1, 100000, 200000);
    // Hidden first, so the visibility check below can pass only if the highlight turns the layer
    // on.
    Layer(1)->Visibility = 0;
    {
        // The inner block destroys the finding while the view is still registered and alive.
        CStackedPadError e(pad, CStackedPadError::kDuplicate);
        const TRct<int> shown = e.Highlight();
        EXPECT_EQ(view.zooms, 1);  // a small pad in a large view is zoomed to
        EXPECT_TRUE(shown.Contains(pad->GetExtents()));
        EXPECT_NE(Layer(1)->Visibility, 0);
        ASSERT_EQ(view.slots.size(), 1u);
        ASSERT_NE(view.slots[0], nullptr);
        ASSERT_EQ(view.slots[0]->size(), 1u);
        e.Unhighlight();
        EXPECT_EQ(view.slots[0], nullptr);
        // With the pad deleted the reference no longer resolves: the highlight gives a zero
        // rectangle and one beep.
        ASSERT_TRUE(Layer(1)->DeleteItem(pad, false, false, true));
        EXPECT_EQ(e.Highlight(), TRct<int>(0, 0, 0, 0));
        EXPECT_EQ(view.beeps, 1);
    }
    SetAnalysisView(nullptr);
}

}  // namespace
