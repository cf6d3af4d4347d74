// The embedded-passive errors on a small design: a passive layer (3) over the copper layer 0 that
// its record names, one resistor flash linked to two bars.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisView.h"
#include "analysis/EPFix.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "apertures/ApShapes.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

using ErrorPtr = std::unique_ptr<CAnalysisError>;

// Registers highlight lists and counts what is asked of it.
class RecordingView : public CNullAnalysisView {
public:
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return TPt<int>(800, 800); }
    // The rectangle is kept, so a later GetViewRect returns the zoomed window as a real view
    // would.
    void SetViewWindow(const TRct<int>& r) override
    {
        view = r;
        ++zooms;
    }
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        // The slot number is the index in the vector. The list is stored as a bare pointer and
        // stays the property of the error that registered it.
        slots.push_back(items);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int, int, int, int) override { ++drawn; }
    bool RemoveHighlightProc(int slot) override
    {
        if (!IsHighlightProcData(slot, slots[static_cast<size_t>(slot)]) || !slots[static_cast<size_t>(slot)])
            return false;
        // The entry is emptied, not erased, because erasing would shift the slot numbers that
        // other errors still hold.
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    // The starting view is very large compared with the test errors, so a first highlight has a
    // reason to zoom.
    TRct<int> view{0, 0, 1000000, 1000000};
    std::vector<const CDbSelectedList*> slots;
    int zooms = 0, drawn = 0;
};

class EPErrorTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // The view is registered globally although it is a member of the fixture. TearDown
        // therefore unregisters it before the fixture is destroyed.
        SetAnalysisView(&m_view);
        m_apertures->SetShape(20, ApShapeRectangle, 300, 100, 0, -1);  // resistor
        m_apertures->SetShape(21, ApShapeRectangle, 50, 200, 0, -1);  // bars
        copper = Layer(0);
        passive = Layer(3);
        passive->SetType(LT_PASSIVE_SUB, false);
        // Records copper as the conductive layer of the passive layer. The errors get their second
        // layer from this record.
        passive->SetPassiveCondLayerFrom(*copper);
        passive->SetPassiveMatConst(100.0);
        // The bars are centred on the resistor's two ends, at half its width of 300. The resistor
        // spans x 9850 to 10150 and the first bar, 50 wide, spans 9825 to 9875, so they overlap by
        // 25.
        CDbItem* b1 = Flash(0, 10000 - 150, 20000, 21);
        CDbItem* b2 = Flash(0, 10000 + 150, 20000, 21);
        CDbItem* r = Flash(3, 10000, 20000, 20);
        ASSERT_TRUE(LinkResistor(r, b1, b2, "R1"));
        // Fetched from the layer after linking, so the tests use the item the layer holds at that
        // point.
        resistor = passive->GetLastItem();
    }
    void TearDown() override
    {
        SetAnalysisView(nullptr);
        AnalysisTest::TearDown();
    }

    RecordingView m_view;
    CLayer* copper = nullptr;
    CLayer* passive = nullptr;
    CDbItem* resistor = nullptr;
};

TEST_F(EPErrorTest, MadeFromTheFlashWithExtentsGrownByAnEighth)
{
    // The flash's extents (its aperture's box with true-size extents, else its location), grown by
    // the larger aperture size / 8 = 300 / 8 = 37 on every side.
    SetTrueSizeExtents(true);
    CEPAlignmentError sized(resistor, 2540, 3000);
    // 300 / 8 is 37 in whole numbers. The box of 300 by 100 around (10000, 20000) becomes 9813 to
    // 10187 in x and 19913 to 20087 in y.
    EXPECT_EQ(sized.StoredExtents(),
              TRct<int>(10000 - 150 - 37, 20000 - 50 - 37, 10000 + 150 + 37, 20000 + 50 + 37));
    SetTrueSizeExtents(false);
    CEPAlignmentError e(resistor, 2540, 3000);
    EXPECT_EQ(e.StoredExtents(), TRct<int>(10000 - 37, 20000 - 37, 10000 + 37, 20000 + 37));
    EXPECT_EQ(e.GetFixState(), 1);
    EXPECT_EQ(e.GetResistor(), resistor);
    ASSERT_NE(e.GetBar1(), nullptr);
    EXPECT_EQ(e.GetBar1()->GetLocation(), TPt<int>(10000 - 150, 20000));
    // The resistor and its bars are reached through GetResistor and GetBar1. The general item
    // interface reports none, even for a valid error.
    EXPECT_EQ(e.GetItemCount(), 0);
    EXPECT_EQ(e.GetItem(0), nullptr);
    EXPECT_EQ(e.GetLayerCount(), 2);
    EXPECT_EQ(e.GetLayer(0), passive);
    EXPECT_EQ(e.GetLayer(1), copper);  // the conductive layer of the passive layer's record
    EXPECT_EQ(e.GetLayerIndex(1), 0);
    EXPECT_TRUE(e.IsValid());
    // DropLayer answers whether the error depends on the given layer: true for the conductive
    // layer it names, false for a layer it has nothing to do with.
    EXPECT_TRUE(e.DropLayer(copper));
    EXPECT_FALSE(e.DropLayer(Layer(1)));

    // The statuses each class starts with.
    CEPMinSizeError small(resistor, 10, 5, 10, 5);
    CEPToCopperError near(resistor, 100, 50, TPt<int>(0, 0), TPt<int>(0, 0));
    CEPTBarOverEtchError etched(resistor, 25400, 0);
    EXPECT_EQ(small.GetFixState(), 0);
    EXPECT_EQ(near.GetFixState(), 0);
    EXPECT_EQ(etched.GetFixState(), 0);
    EXPECT_EQ(etched.GetRuleText(), "N/A");
    EXPECT_EQ(etched.GetDescription(0), "Location: " + FormatCoord(10000) + ", " + FormatCoord(20000));
}

TEST_F(EPErrorTest, ABrokenLinkOrAGoneFlashIsNoLongerValid)
{
    CEPTBarWidthError e(resistor, 15240, 50);
    // Just the links go; the flash stays on its layer. The resistor is still found but its bars
    // are not, and that alone makes the error invalid.
    ClearBarLinks(resistor);
    EXPECT_FALSE(e.IsValid());
    EXPECT_NE(e.GetResistor(), nullptr);
    EXPECT_EQ(e.GetBar1(), nullptr);
    // The fix finds no bars: not fixable.
    EXPECT_EQ(e.Fix(), 0);
    EXPECT_EQ(e.GetFixState(), 0);
    // A layer that is not a passive one names no conductive layer.
    CEPError onCopper(111, copper->GetLastItem());
    EXPECT_EQ(onCopper.GetLayer(0), copper);
    EXPECT_EQ(onCopper.GetLayer(1), nullptr);
}

TEST_F(EPErrorTest, RecordsGoRoundInFileFormAndShowTheLayerNumberInDisplayForm)
{
    CEPMaxSizeError e(resistor, 50000, 40000, 10000, 12000);
    e.SetExtents(TRct<int>(1, 2, 3, 4));
    const std::string uid = DrcPrinted("%x", resistor->GetUniqueId());
    const std::string layerId = DrcPrinted("%x", passive->ID);
    // In each pair the actual value is written before the required one, the reverse of the
    // constructor's order: 40000 is 9c40, 50000 is c350, 12000 is 2ee0 and 10000 is 2710.
    EXPECT_EQ(e.FormatData(true), layerId + ", " + uid + ", 1, 2, 3, 4, 9c40, c350, 2ee0, 2710");
    const std::string index = DrcPrinted("%x", passive->FindItemByUID(static_cast<int>(resistor->GetUniqueId())));
    // Layer 3 is shown as 4, and the unique id gives way to the item's index in the layer. The
    // other fields are the same in both forms.
    EXPECT_EQ(e.FormatData(false), "4, " + index + ", 1, 2, 3, 4, 9c40, c350, 2ee0, 2710");

    // The number of values differs by type, from one for 113 to six for 118. Negative values are
    // written as 32-bit two's complement: ffffff9c is -100 and fffffffe is -2.
    struct Case {
        int type;
        std::string values;
    } cases[] = {
        {111, "10, 9ec"}, {112, "ffffff9c, 6338"}, {113, "6338"}, {114, "0, 4a6a"}, {115, "5, 3b88"},
        {116, "1, 2, 3, 4"}, {117, "1, 2, 3, 4"}, {118, "1, 2, fffffffe, 4, 5, 6"},
    };
    for (const Case& c : cases) {
        const std::string text = layerId + ", " + uid + ", a, b, c, d, " + c.values;
        ErrorPtr read(CreateAnalysisError(c.type));
        ASSERT_TRUE(read) << c.type;
        read->ReadData(text.c_str());
        EXPECT_EQ(read->FormatData(true), text) << c.type;
        EXPECT_EQ(read->StoredExtents(), TRct<int>(10, 11, 12, 13)) << c.type;
        auto* ep = dynamic_cast<CEPError*>(read.get());
        ASSERT_NE(ep, nullptr) << c.type;
        EXPECT_EQ(ep->GetResistor(), resistor) << c.type;
        // The clone has to carry the type's own values as well as the shared fields, or its record
        // would differ from the text.
        ErrorPtr copy(read->Clone());
        EXPECT_EQ(copy->FormatData(true), text) << c.type;
    }
}

TEST_F(EPErrorTest, AShortRecordKeepsWhatItDoesNotHoldAndNothingIsReadPastIt)
{
    CEPToCopperError e;
    e.ReadData("0, 0, 1, 2");
    // Four fields were given, so the layer, the resistor and the first two extents are set, and
    // the remaining eight keep their initial 0.
    EXPECT_EQ(e.FormatData(true), "0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0");
    e.ReadData("zz");
    // The first field is already unreadable, so the values of the previous read all stay.
    EXPECT_EQ(e.FormatData(true), "0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0");
    e.ReadData("0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, a, b, c, d, e");  // more fields than the record
    // The record has twelve fields. Sixteen were given, and the last four, b to e, are ignored.
    EXPECT_EQ(e.FormatData(true), "0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, a");
    // Nine digits do not fit a field: the record ends there.
    e.ReadData("0, 0, 123456789, 5");
    // Reading stops at the third field, which keeps its 1. The 5 after it is not taken either, so
    // the fourth field is still 2.
    EXPECT_EQ(e.FormatData(true), "0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, a");
}

TEST_F(EPErrorTest, TheDisplayRecordOfADeletedFlashShowsTheLayerAndNoPosition)
{
    CEPAlignmentError e(resistor, 2540, 3000);
    ASSERT_TRUE(passive->DeleteItem(resistor, false, true, true));
    const std::string shown = e.FormatData(false);
    // The index of an item that is not found is -1, which prints as ffffffff in hex. The layer is
    // still there and shows as 4.
    EXPECT_EQ(shown.rfind("4, ffffffff, ", 0), 0u) << shown;
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.Fix(), 0);
    // The layer gone too: layer 0 in both forms, no zoom, nothing highlighted.
    const TRct<int> box = e.StoredExtents();
    const uint32_t id = passive->ID;
    // Changing the id makes the lookup by layer id fail without removing the layer. The old id is
    // put back at the end, so the design is whole again for the teardown.
    passive->ID = 0x7ffffff0;
    EXPECT_EQ(e.FormatData(false).rfind("0, ffffffff, ", 0), 0u);
    EXPECT_EQ(e.FormatData(true).rfind("0, ", 0), 0u);
    EXPECT_EQ(e.Highlight(), TRct<int>::Empty());
    EXPECT_EQ(PassiveHighlightLayer(), nullptr);
    EXPECT_EQ(e.StoredExtents(), box);
    // The description still has the measured value, since that is stored in the error and does not
    // need the layer or the flash.
    EXPECT_NE(e.GetDescription(0).find(FormatCoord(3000)), std::string::npos);
    passive->ID = id;
}

TEST_F(EPErrorTest, HighlightedErrorsShareOneLayerUntilTheLastLetsGo)
{
    // Held by pointer so that the test can choose when each error is destroyed. Creating them does
    // not make the shared layer yet; the first Highlight does.
    auto first = std::make_unique<CEPAlignmentError>(resistor, 2540, 3000);
    auto second = std::make_unique<CEPTBarOverlapError>(resistor, 25400, 100);
    EXPECT_EQ(PassiveHighlightLayer(), nullptr);
    first->Highlight();
    const CLayer* shared = PassiveHighlightLayer();
    ASSERT_NE(shared, nullptr);
    second->Highlight();
    EXPECT_EQ(PassiveHighlightLayer(), shared);
    ASSERT_EQ(first->Marks().size(), 1u);
    ASSERT_EQ(second->Marks().size(), 1u);
    EXPECT_EQ(first->Marks()[0]->GetExtents(), first->StoredExtents());
    // Highlighting again reuses the slot and the marks.
    const int slot = first->GetHighlightSlot();
    first->Highlight();
    EXPECT_EQ(first->GetHighlightSlot(), slot);
    EXPECT_EQ(first->Marks().size(), 1u);

    first->ReleaseItems();
    EXPECT_EQ(PassiveHighlightLayer(), shared);  // the second's mark is still shown
    // The view identifies a slot by the address of the error's list, so this shows that releasing
    // the first error left the second's registration alone.
    EXPECT_TRUE(m_view.IsHighlightProcData(second->GetHighlightSlot(), &second->ResolvedItems()));
    second.reset();  // its destructor lets go
    EXPECT_EQ(PassiveHighlightLayer(), nullptr);
}

TEST_F(EPErrorTest, AZoomDrawsAtOnceWhenTheErrorFillsTheViewElseZoomsTo)
{
    CEPAlignmentError e(resistor, 2540, 3000);
    // Hidden first, so that the check below can tell that Highlight itself turned the layer on.
    passive->Visibility = 0;
    const TRct<int> shown = e.Highlight();  // a small error in a large view
    EXPECT_EQ(m_view.zooms, 1);
    EXPECT_EQ(shown, m_view.view);
    EXPECT_NE(passive->Visibility, 0);  // the passive layer is shown
    EXPECT_TRUE(e.IsHighlighted());
    e.Unhighlight();
    // The view now equals the error's extents, so the error fills it. The zoom count stays at 1
    // and the highlight is drawn directly instead.
    m_view.view = e.StoredExtents();
    e.Highlight();
    EXPECT_EQ(m_view.zooms, 1);
    EXPECT_EQ(m_view.drawn, 1);
}

TEST_F(EPErrorTest, ToCopperMarksAreTheRectangleAndCrossesOrOneX)
{
    const TPt<int> at(10100, 20000);
    // The arm is the larger resistor size / 16: 300 / 16 = 18.
    const int d = 18;
    // Three marks are the rectangle and the two strokes of an X. Six are the rectangle, the
    // connecting line and two crosses of two strokes each. Between 25 and 65 degrees the crosses
    // stand upright, since a stroke of an X would run nearly along such a line.
    struct Case {
        const char* name;
        TPt<int> resistorPoint, copperPoint;
        int marks;
        bool upright;
    } cases[] = {
        {"coinciding points: one X", at, at, 3, false},
        {"a level line: X crosses", at, TPt<int>(10400, 20000), 1 + 1 + 4, false},
        {"a 45-degree line: upright crosses", at, TPt<int>(10300, 20200), 1 + 1 + 4, true},
        {"a 20-degree line (x 1000, y 364): X crosses", at, TPt<int>(11100, 20364), 1 + 1 + 4, false},
        // Either side of 25 and 65 degrees.
        {"23.99 degrees: X crosses", at, TPt<int>(11100, 20445), 1 + 1 + 4, false},
        {"26.01 degrees: upright crosses", at, TPt<int>(11100, 20488), 1 + 1 + 4, true},
        {"63.99 degrees: upright crosses", at, TPt<int>(11100, 22050), 1 + 1 + 4, true},
        {"65.99 degrees: X crosses", at, TPt<int>(11100, 22246), 1 + 1 + 4, false},
    };
    for (const Case& c : cases) {
        CEPToCopperError e(resistor, 12700, 0, c.resistorPoint, c.copperPoint);
        // Called directly, so the marks are made without going through Highlight and its zoom.
        e.CreateHighlight();
        ASSERT_EQ(static_cast<int>(e.Marks().size()), c.marks) << c.name;
        EXPECT_EQ(e.Marks()[0]->GetExtents(), e.StoredExtents()) << c.name;
        // The cross arms at the resistor point: the last two marks of the X, or of the first cross.
        const size_t arm = c.marks == 3 ? 1 : 2;
        const TRct<int> armBox = e.Marks()[arm]->GetExtents();
        // The first stroke of an upright cross is level, so its box has no height; a stroke of an
        // X is diagonal and has some. Both are 2 * 18 = 36 wide.
        if (c.upright)
            EXPECT_EQ(armBox.y2 - armBox.y1, 0) << c.name;
        else
            EXPECT_NE(armBox.y2 - armBox.y1, 0) << c.name;
        EXPECT_EQ(armBox.x2 - armBox.x1, 2 * d) << c.name;
        e.ReleaseItems();
        EXPECT_EQ(PassiveHighlightLayer(), nullptr) << c.name;
    }
}

// A fix port that reports what it was given.
class CountingFix : public IEPFix {
public:
    int Fix(CEPError& error) override
    {
        ++fixes;
        // State 2 means fixed here and is given to type 111 alone. For other types the port hands
        // back the state the error already had.
        return error.GetType() == 111 ? 2 : error.GetFixState();
    }
    void FixUndone(CEPError&) override { ++undone; }
    int fixes = 0, undone = 0;
};

TEST_F(EPErrorTest, FixableErrorsGoThroughThePortOthersKeepTheirState)
{
    CountingFix port;
    // The port is a local object registered globally, so it has to be unregistered before the test
    // returns.
    SetEPFix(&port);
    CEPAlignmentError align(resistor, 2540, 3000);
    EXPECT_EQ(align.Fix(), 2);
    EXPECT_EQ(align.Fix(), 2);  // a fixed error is not fixed again
    CEPMinSizeError small(resistor, 10, 5, 10, 5);
    EXPECT_EQ(small.Fix(), 0);
    CEPTBarExtensionError round(resistor, 19050, 0, 0);  // not measurable: not fixable
    EXPECT_EQ(round.Fix(), 0);
    // Four Fix calls were made, but just the first reached the port: the second found state 2, and
    // the other two errors are in state 0.
    EXPECT_EQ(port.fixes, 1);
    CEPTBarWidthError width(resistor, 15240, 50);
    EXPECT_EQ(width.Unfix(), 1);  // nothing recorded: the state stays
    EXPECT_EQ(port.undone, 0);
    SetEPFix(nullptr);
    CEPAlignmentError unported(resistor, 2540, 3000);
    // Without a port the error stays fixable in state 1, and is not marked as fixed or as failed.
    EXPECT_EQ(unported.Fix(), 1);
}

}  // namespace
