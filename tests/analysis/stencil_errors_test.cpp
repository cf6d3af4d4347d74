/*
 * Checks the paste findings and the stencil conversion records through their text forms,
 * descriptions and highlights. The usual path is to put items on the paste, mask or drill layer,
 * build an error from them, write it with FormatData, read that text into a fresh object and
 * compare the two. Stored text is mostly hex and refers to layers by id, while the readable form
 * shows the layer index plus one. Highlights go to a recording view that the fixture registers
 * globally, so it must be set before an error is shown and cleared before the fixture ends. The
 * last test follows the marker layer that highlighted stencil records share.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

using ErrorPtr = std::unique_ptr<CAnalysisError>;
// Coordinate units in one inch, so the 2540 used as a required value in many tests is a thousandth
// of an inch.
constexpr int kInch = 2540000;

// Records what the errors ask of the view.
class RecordingView : public IAnalysisView {
public:
    TRct<int> GetViewRect() override { return view; }
    TPt<int> GetClientSize() override { return TPt<int>(800, 800); }
    // Notes the window without changing the reported view, so a test that needs the zoomed state
    // has to assign the view itself.
    void SetViewWindow(const TRct<int>& r) override { zooms.push_back(r); }
    void AutoRedraw() override { ++redraws; }
    void InvalidateRect(const TRct<int>&) override {}
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        slots.push_back(items);
        return static_cast<int>(slots.size()) - 1;
    }
    bool IsHighlightProcData(int slot, const void* data) override
    {
        // The bounds are checked first, so an unknown or negative slot answers false and is never
        // used as an index.
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<size_t>(slot)] == data;
    }
    void CallHighlightProc(int slot, int colour, int mode, int) override { draws.push_back({slot, colour, mode}); }
    bool RemoveHighlightProc(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)])
            return false;
        // Keeps the entry as null so the other slot numbers stay valid; removing the same slot
        // twice returns false the second time.
        slots[static_cast<size_t>(slot)] = nullptr;
        return true;
    }
    void Beep() override { ++beeps; }

    struct Draw {
        int slot, colour, mode;
    };
    // Two inches a side, 5,080,000 units, over 800 pixels makes 6350 units to a pixel, so the pads
    // in these tests are small on screen.
    TRct<int> view{0, 0, 2 * kInch, 2 * kInch};
    std::vector<const CDbSelectedList*> slots;
    std::vector<Draw> draws;
    std::vector<TRct<int>> zooms;
    int redraws = 0, beeps = 0;
};

// Names kind 3 alone, which is the kind that Shape() puts into its records, so the readable texts
// can be told from the numeric ones.
class KindNames : public IStencilKindNames {
public:
    std::string KindName(int kind) override { return kind == 3 ? "Home Plate" : "Other"; }
};

class StencilErrorsTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the apertures and layers used below come from
        // it.
        AnalysisTest::SetUp();
        SetAnalysisView(&m_view);
        m_apertures->SetAperture(10, new CApRound(100000));
        m_apertures->SetAperture(11, new CApRectangle(50000, 30000));
        // Every layer starts visible, so a test that wants to see a highlight switch one on must
        // hide it itself.
        for (int n = 0; n < m_table->GetCount(); ++n)
            Layer(n)->Visibility = 1;
        // The types matter as well as the positions: the mask check orders its two items and heads
        // its description lines by them.
        Layer(kPaste)->Type = LT_PASTE_TOP;
        Layer(kMask)->Type = LT_MASK_TOP;
        Layer(kDrill)->Type = LT_NC;
    }
    void TearDown() override
    {
        // Tests register a KindNames object that is local to their body, so the pointer must be
        // dropped here before a later test could use it.
        SetStencilKindNames(nullptr);
        SetAnalysisView(nullptr);
        AnalysisTest::TearDown();
    }
    // These are layer indexes, not the ids that go into stored records; the readable records show
    // them plus one.
    static constexpr int kPaste = 1, kMask = 2, kDrill = 3;
    RecordingView m_view;
};

// ---------------------------------------------------------------------------------------
// paste checks

TEST_F(StencilErrorsTest, PasteRecordsRoundTripTheirFiveOrSixFields)
{
    CDbItem* paste = Flash(kPaste, 1000, 2000);
    CDbItem* other = Flash(kPaste, 9000, 2000);
    // Type 182 stores the required value but not the actual one; the other two types add the
    // actual value as a sixth field.
    struct Case {
        int type;
        bool sixth;
    } cases[] = {{182, false}, {183, true}, {184, true}};
    for (const Case& c : cases) {
        auto* e = dynamic_cast<CPasteAnalysisError*>(CreateAnalysisError(c.type));
        // The factory returns a raw pointer that the caller has to delete, so a unique_ptr takes
        // it over at once.
        ErrorPtr own(e);
        ASSERT_NE(e, nullptr);
        e->SetItems(paste, other);
        e->required = 2540;
        e->actual = 7100;
        const std::string file = e->FormatData(true);
        char head[96];
        // The ids are written in hex, as are the values: 9ec is 2540 and, in the sixth field, 1bbc
        // is 7100.
        std::snprintf(head, sizeof head, "%x, %x, %x, %x, 9ec", static_cast<unsigned>(e->item1.layerId),
                      static_cast<unsigned>(e->item1.itemId), static_cast<unsigned>(e->item2.layerId),
                      static_cast<unsigned>(e->item2.itemId));
        std::string expected = head;
        if (c.sixth)
            expected += ", 1bbc";
        EXPECT_EQ(file, expected) << c.type;

        auto* back = dynamic_cast<CPasteAnalysisError*>(CreateAnalysisError(c.type));
        ErrorPtr ownBack(back);
        back->ReadData(file.c_str());
        EXPECT_TRUE(back->item1.SameItem(e->item1)) << c.type;
        EXPECT_TRUE(back->item2.SameItem(e->item2)) << c.type;
        // The record holds ids only. The positions 0 and 1 are found again from them and match the
        // order in which the two pads were flashed.
        EXPECT_EQ(back->item1.itemIndex, 0) << c.type;
        EXPECT_EQ(back->item2.itemIndex, 1) << c.type;
        EXPECT_EQ(back->required, 2540) << c.type;
        // For type 182 the 7100 set above is lost in the stored form, so the reader leaves the
        // default 0.
        EXPECT_EQ(back->actual, c.sixth ? 7100 : 0) << c.type;
        EXPECT_EQ(back->FormatData(true), file) << c.type;

        // The readable form shows the layer index plus one and the item's position where the
        // stored form has ids: paste layer 1 gives 2, with items 0 and 1.
        std::string shown = "2, 0, 2, 1, " + FormatCoord(2540);
        if (c.sixth)
            shown += ", " + FormatCoord(7100);
        EXPECT_EQ(e->FormatData(false), shown) << c.type;
    }
}

TEST_F(StencilErrorsTest, PasteRecordsReadBounded)
{
    CDbItem* paste = Flash(kPaste, 1000, 2000);
    const int layerId = static_cast<int>(Layer(kPaste)->ID);
    CPasteOnDrillError e;
    e.SetItems(paste, nullptr);
    const unsigned uid = static_cast<unsigned>(e.item1.itemId);
    char text[128];

    struct Case {
        std::string record;
        bool resolves;
        int required, actual;
    };
    // Only the first item's two ids, which is enough to resolve it.
    std::snprintf(text, sizeof text, "%x, %x", layerId, uid);
    const std::string shortRecord = text;
    // The pair 0, 0 stands for an absent second item. The last values are hex, so 10 is expected
    // as 16, and 77 is the surplus field.
    std::snprintf(text, sizeof text, "%x, %x, 0, 0, 9ec, 10, 77", layerId, uid);
    const std::string extra = text;
    // The item id is real but the layer id is not, so the item cannot resolve while both values
    // are still read.
    std::snprintf(text, sizeof text, "%x, %x, 0, 0, 9ec, 10", 0x7777, uid);
    const std::string noLayer = text;
    const Case cases[] = {
        {"", false, 0, 0},
        {"zz", false, 0, 0},
        {shortRecord, true, 0, 0},  // the values keep their defaults
        {extra, true, 2540, 16},  // one field too many is ignored
        {noLayer, false, 2540, 16},
    };
    for (const Case& c : cases) {
        CPasteOnDrillError back;
        back.ReadData(c.record.c_str());
        EXPECT_EQ(ResolveItemReference(back.item1) != nullptr, c.resolves) << c.record;
        EXPECT_EQ(back.required, c.required) << c.record;
        EXPECT_EQ(back.actual, c.actual) << c.record;
        EXPECT_TRUE(back.item2.IsEmpty()) << c.record;
    }
    CPasteOnDrillError gone;
    gone.ReadData(noLayer.c_str());
    EXPECT_EQ(gone.item1.layerIndex, -1);
    EXPECT_FALSE(gone.IsValid());
    // Each item shows layer 0, which is index -1 plus one, and item position -1, whether its layer
    // was not found or the item was empty from the start.
    EXPECT_EQ(gone.FormatData(false), "0, -1, 0, -1, " + FormatCoord(2540) + ", " + FormatCoord(16));
}

TEST_F(StencilErrorsTest, TheMaskItemAlwaysGoesSecond)
{
    SetTrueSizeExtents(true);  // the boxes with the aperture sizes, as the error takes them
    CDbItem* mask = Flash(kMask, 0, 0, 11);
    CDbItem* paste = Flash(kPaste, 100, 0, 11);
    CPasteToMaskError e;
    // Passed in the wrong order on purpose: SetItems puts the paste item first by looking at the
    // layers.
    e.SetItems(mask, paste);
    EXPECT_EQ(ResolveItemReference(e.item1), paste);
    EXPECT_EQ(ResolveItemReference(e.item2), mask);
    // The stored extents are the union of both boxes. Two pads 50,000 wide and 100 apart give a
    // box 50,100 wide.
    TRct<int> box = mask->GetExtents();
    box.Cover(paste->GetExtents());
    EXPECT_EQ(e.StoredExtents(), box);

    CPasteToMaskError alone;
    alone.SetItems(paste, nullptr);
    EXPECT_TRUE(alone.item2.IsEmpty());
    EXPECT_EQ(alone.StoredExtents(), paste->GetExtents());
    // Searching for the pair of zeros cuts off the first item's ids, which vary. What remains is
    // the empty second item and a required value of 0, with no sixth field for this type.
    EXPECT_EQ(alone.FormatData(true).substr(alone.FormatData(true).find(", 0, 0,")), ", 0, 0, 0");
}

TEST_F(StencilErrorsTest, PasteTextsNameTheRuleAndTheItems)
{
    // The cast is needed because the part id is set through CDbFlash, not through the CDbItem that
    // Flash returns.
    CDbFlash* a = dynamic_cast<CDbFlash*>(Flash(kPaste, 0, 0));
    CDbFlash* b = dynamic_cast<CDbFlash*>(Flash(kPaste, 200000, 0));
    CDbItem* mask = Flash(kMask, 0, 0, 11);
    ASSERT_TRUE(Layer(kDrill)->AddDrill(TPt<int>(100000, 0), 1, 1, 0, 0, 0, false));
    CDbItem* drill = Layer(kDrill)->GetLastItem();
    const auto at = [](int x, int y) { return " at (" + FormatCoord(x) + ", " + FormatCoord(y) + ")"; };

    CPasteToPasteError pair;
    pair.SetItems(a, b);
    pair.required = 10160;
    pair.actual = 100000;
    EXPECT_EQ(pair.GetRuleText(), "Required Within Spacing: " + FormatCoord(10160));  // both in no part
    // One pad in part 4 and one in no part counts as between parts. Once both have id 4 the text
    // returns to within, so the rule text is worked out from the items at each call and not kept
    // from SetItems.
    b->SetPartId(4);
    EXPECT_EQ(pair.GetRuleText(), "Required Between Spacing: " + FormatCoord(10160));
    a->SetPartId(4);
    EXPECT_EQ(pair.GetRuleText(), "Required Within Spacing: " + FormatCoord(10160));
    EXPECT_EQ(pair.GetDescription(0), "Actual spacing: " + FormatCoord(100000) + "\nFlash" + at(0, 0) + "\nFlash" +
                                          at(200000, 0));

    CPasteOnDrillError onDrill;
    onDrill.SetItems(a, drill);
    onDrill.required = 2540;
    onDrill.actual = 0;
    EXPECT_EQ(onDrill.GetRuleText(), "Required Clearance: " + FormatCoord(2540));
    EXPECT_EQ(onDrill.GetDescription(0),
              "Actual clearance: " + FormatCoord(0) + "\nFlash" + at(0, 0) + "\n" + drill->GetTypeName() +
                  at(100000, 0));

    CPasteToMaskError toMask;
    toMask.SetItems(a, mask);
    toMask.required = 2540;
    EXPECT_EQ(toMask.GetRuleText(), "Required Clearance: " + FormatCoord(2540));
    // The mask check heads its lines with the layer type and gives no actual value, unlike the two
    // checks above.
    EXPECT_EQ(toMask.GetDescription(0), "Paste Top: Flash" + at(0, 0) + "\nMask Top: Flash" + at(0, 0));
    // Deleting the mask item must drop its line from the text without making the finding invalid.
    ASSERT_TRUE(Layer(kMask)->DeleteItem(mask, false, false, true));
    EXPECT_EQ(toMask.GetDescription(0), "Paste Top: Flash" + at(0, 0));
    EXPECT_TRUE(toMask.IsValid());  // the paste item is enough
}

TEST_F(StencilErrorsTest, PasteHighlightShowsTheLayersAndZoomsToSmallErrors)
{
    CDbItem* paste = Flash(kPaste, 1000, 1000);
    CDbItem* mask = Flash(kMask, 1000, 1000, 11);
    Layer(kMask)->Visibility = 0;
    CPasteToMaskError e;
    e.SetItems(paste, mask);
    const TRct<int> shown = e.Highlight();
    EXPECT_EQ(shown, e.GetExtents());
    EXPECT_NE(Layer(kMask)->Visibility, 0);
    ASSERT_EQ(m_view.zooms.size(), 1u);
    TRct<int> window = e.GetExtents();
    // The zoom window is the error's extents grown by 254,000, a tenth of an inch, on every side.
    window.Inflate(254000);
    EXPECT_EQ(m_view.zooms[0], window);
    EXPECT_TRUE(e.IsHighlighted());

    // Large enough to fill the view: drawn in place.
    m_view.view = window;
    m_view.zooms.clear();
    // Takes the first highlight down, so the next call starts from an unhighlighted error with the
    // view already at the zoom window.
    e.Unhighlight();
    e.Highlight();
    EXPECT_TRUE(m_view.zooms.empty());
    ASSERT_FALSE(m_view.draws.empty());
    EXPECT_EQ(m_view.draws.back().colour, 0);
    EXPECT_EQ(m_view.draws.back().mode, 13);

    ASSERT_TRUE(Layer(kPaste)->DeleteItem(paste, false, false, true));
    CPasteToMaskError gone;
    // Only the reference to the deleted paste item is copied and the second item stays empty, so
    // nothing can be shown: a zero rectangle and one beep.
    gone.item1 = e.item1;
    EXPECT_EQ(gone.Highlight(), TRct<int>(0, 0, 0, 0));
    EXPECT_EQ(m_view.beeps, 1);
}

TEST_F(StencilErrorsTest, PasteExtentsComeFromTheItemsWhenNoneAreStored)
{
    CDbItem* a = Flash(kPaste, 0, 0);
    CDbItem* b = Flash(kPaste, 300000, 0);
    CPasteToPasteError e;
    e.SetItems(a, b);
    const TRct<int> both = e.StoredExtents();
    // A zero rectangle counts as no stored extents, so GetExtents works them out from the two live
    // items and arrives at the same union.
    e.SetExtents(TRct<int>(0, 0, 0, 0));
    EXPECT_EQ(e.GetExtents(), both);
    ASSERT_TRUE(Layer(kPaste)->DeleteItem(a, false, false, true));
    ASSERT_TRUE(Layer(kPaste)->DeleteItem(b, false, false, true));
    // The empty rectangle is treated the same way, but with both items deleted there is nothing to
    // measure and the result is the zero rectangle.
    e.SetExtents(TRct<int>::Empty());
    EXPECT_EQ(e.GetExtents(), TRct<int>(0, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------
// stencil conversion records

tagSTENCILINFOSHAPE Shape(const std::string& name) { return tagSTENCILINFOSHAPE{name, 3, -40000, 20000}; }

TEST_F(StencilErrorsTest, SingleRecordRoundTripsItsInternalForm)
{
    CDbItem* pad = Flash(kPaste, 500000, 600000, 11);
    CStencilInfoSingle e(Shape("HP 40"), kPaste, pad, 12, 87.6);
    EXPECT_EQ(e.width, 40000);  // the modifier's absolute value
    const std::string file = e.FormatData(true);
    char head[160];
    const TRct<int> box = pad->GetExtents();
    // The layer id and the four box coordinates are in hex, followed by the count as 12 and the
    // area change with six decimals.
    std::snprintf(head, sizeof head, "%x, %x, %x, %x, %x, 12, 87.600000 ", Layer(kPaste)->ID, box.x1, box.y1,
                  box.x2, box.y2);
    // The shape part holds the quoted name, the kind, then 40000 and 20000 in hex. The item part
    // describes the replaced pad: kind 2, 50000 by 30000, and two zeros because it is a flash and
    // not a draw.
    EXPECT_EQ(file, std::string(head) + "_Shape_(\"HP 40\" 3 9c40 4e20) _Item_(2 c350 7530 0 0)");

    CStencilInfoSingle back;
    back.ReadData(file.c_str());
    // The record carries the layer's id; Refresh looks up the index that belongs to it in the
    // current design.
    EXPECT_EQ(back.layer.Refresh(), kPaste);
    EXPECT_EQ(back.StoredExtents(), box);
    EXPECT_EQ(back.converted, 12);
    EXPECT_DOUBLE_EQ(back.areaChange, 87.6);
    EXPECT_EQ(back.shapeName, "HP 40");  // read whole, the blank and all
    EXPECT_EQ(back.shapeKind, 3);
    EXPECT_EQ(back.width, 40000);
    EXPECT_EQ(back.height, 20000);
    EXPECT_EQ(back.replaced.shapeKind, 2);
    EXPECT_EQ(back.replaced.width, 50000);
    EXPECT_EQ(back.replaced.height, 30000);
    EXPECT_EQ(back.replaced.draw, 0);
    EXPECT_EQ(back.FormatData(true), file);
}

TEST_F(StencilErrorsTest, ShapeNamesReadBackWhole)
{
    // Inner quotes, backslashes and blanks could end a name too early, and an empty name could be
    // taken for a missing one, so each has to survive writing and reading.
    const char* const names[] = {"HP 40", "a \"quoted\" one", "back\\slash", "it's", "  ", ""};
    for (const char* name : names) {
        CStencilInfoSingle e(Shape(name), kPaste, Flash(kPaste, 0, 0), 1, 100);
        CStencilInfoSingle back;
        // The temporary string lives until the end of this statement, so the pointer stays valid
        // while ReadData uses it.
        back.ReadData(e.FormatData(true).c_str());
        EXPECT_EQ(back.shapeName, name);
        EXPECT_EQ(back.replaced.shapeKind, 0) << name;
    }
    // Records written without quotes still read, up to the blank.
    CStencilInfoSingle older;
    older.ReadData("0, 0, 0, 0, 0, 1, 100.000000 _Shape_(HP 3 10 20) _Item_(0 10 10 0 0)");
    EXPECT_EQ(older.shapeName, "HP");
}

TEST_F(StencilErrorsTest, ReadableFormShowsTheLayerFromOneAndTheNames)
{
    KindNames names;
    SetStencilKindNames(&names);
    CDbItem* pad = Flash(kPaste, -30000, -40000, 11);
    ASSERT_TRUE(Layer(kPaste)->AddDraw(TPt<int>(0, 0), TPt<int>(30000, 40000), 10, 0, 0, 0, false));
    CDbItem* draw = Layer(kPaste)->GetLastItem();
    // The pad lies at (-30000, -40000) and the draw starts at the origin, so the spacing is the
    // long side of a 3-4-5 triangle, 50,000. Measured to the draw's far end it would be 100,000.
    CStencilInfoDouble e(Shape("P"), kPaste, pad, draw, 2, 50);  // a draw is located at its start
    EXPECT_EQ(e.spacing, 50000);
    const std::string shown = e.FormatData(false);
    EXPECT_EQ(shown.substr(0, 3), "2, ");
    EXPECT_NE(shown.find("_Shape_(\"P\" Home Plate 9c40 4e20)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("_Item1_(Rectangle c350 7530 0 0)"), std::string::npos) << shown;
    // The round aperture gives 186a0, 100,000, for both sizes. The 1 marks a draw and c350 is its
    // length, again 50,000; the pad above has zeros in both places.
    EXPECT_NE(shown.find("_Item2_(Round 186a0 186a0 1 c350)"), std::string::npos) << shown;
    // A record of two items carries its spacing just before the area change.
    EXPECT_NE(shown.find(", c350, 50.000000 "), std::string::npos) << shown;
}

TEST_F(StencilErrorsTest, DescriptionsGiveCountAreaShapeAndItems)
{
    KindNames names;
    SetStencilKindNames(&names);
    CStencilInfoSingle single(Shape("HP"), kPaste, Flash(kPaste, 0, 0, 11), 4, 87.6);
    // The area change of 87.6 is rounded to a whole percent, 88, here; the stored record keeps the
    // decimals.
    EXPECT_EQ(single.GetDescription(0), "Number of items converted: 4\nArea change per conversion: 88%\n"
                                        "Stencil shape: HP: Home Plate " +
                                            FormatCoord(40000) + " X " + FormatCoord(20000) +
                                            "\nReplaced data:\n     Flash: Rectangle " + FormatCoord(50000) + " X " +
                                            FormatCoord(30000) + "\n");
    // The draw is 70,000 long and the flash sits at 90,000 on the same line. The spacing is
    // 90,000, counted from the draw's start, not the 20,000 that separates the flash from its end.
    ASSERT_TRUE(Layer(kPaste)->AddDraw(TPt<int>(0, 0), TPt<int>(0, 70000), 10, 0, 0, 0, false));
    CDbItem* draw = Layer(kPaste)->GetLastItem();
    CStencilInfoDouble pair(Shape("HP"), kPaste, draw, Flash(kPaste, 0, 90000, 10), 2, 100);
    const std::string text = pair.GetDescription(0);
    EXPECT_NE(text.find("Replaced data (Spacing = " + FormatCoord(90000) + "):\n"), std::string::npos) << text;
    EXPECT_NE(text.find("     Draw: Length = " + FormatCoord(70000) + ", Aperture = Round " + FormatCoord(100000) +
                        " X " + FormatCoord(100000) + "\n     Flash: Round "),
              std::string::npos)
        << text;
    EXPECT_EQ(single.GetRuleText(), "No rule for Stencil Information");
}

TEST_F(StencilErrorsTest, StencilRecordsReadBounded)
{
    // The sixth number is the count of 5. Shape and item sizes are hex, so a replaced width of c
    // is expected as 12.
    const std::string good = "0, 1, 2, 3, 4, 5, 60.500000 _Shape_(\"S\" 3 a b) _Item_(1 c d 1 e)";
    // Reading goes in stages. The seven leading numbers must all be usable, and nan is refused
    // like a missing one. The shape is then taken only if it is complete and an item part follows,
    // and the item only if it is complete too. A failure keeps what the earlier stages read: a cut
    // item still leaves the name S.
    struct Case {
        std::string record;
        int converted;
        const char* name;
        int itemWidth;
    } cases[] = {
        {"", 0, "", 0},
        {"0, 1, 2, 3, 4, 5", 0, "", 0},  // six numbers of seven: nothing read
        {"0, 1, 2, 3, 4, 5, 60.5", 5, "", 0},  // no markers: shape and items unread
        {"0, 1, 2, 3, 4, 5, 60.5 _Shape_(\"S\" 3 a b)", 5, "", 0},
        {"0, 1, 2, 3, 4, 5, 60.5 _Shape_(\"S\" 3 a) _Item_(1 c d 1 e)", 5, "", 0},
        {"0, 1, 2, 3, 4, 5, 60.5 _Shape_(\"S\" 3 a b) _Item_(1 c)", 5, "S", 0},
        {good, 5, "S", 12},
        {"0, 1, 2, 3, 4, 5, nan _Shape_(\"S\" 3 a b) _Item_(1 c d 1 e)", 0, "", 0},
    };
    for (const Case& c : cases) {
        CStencilInfoSingle e;
        e.ReadData(c.record.c_str());
        EXPECT_EQ(e.converted, c.converted) << c.record;
        EXPECT_EQ(e.shapeName, c.name) << c.record;
        EXPECT_EQ(e.replaced.width, c.itemWidth) << c.record;
    }
    // A layer id the design lacks: no layer and no highlight.
    CStencilInfoSingle e;
    // Dropping the first three characters removes the leading "0, ", so the unknown id takes the
    // place of the layer field and the rest stays well formed.
    e.ReadData(("7777, " + good.substr(3)).c_str());
    EXPECT_EQ(e.layer.index, -1);
    // The unknown id is not kept but reset to 0, and without a layer the highlight makes neither a
    // marker nor a slot.
    EXPECT_EQ(e.layer.id, 0);
    EXPECT_EQ(e.Highlight(), TRct<int>::Empty());
    EXPECT_EQ(StencilInfoMarkerLayer(), nullptr);
    EXPECT_TRUE(m_view.slots.empty());
}

TEST_F(StencilErrorsTest, RecordMarkersShareOneLayerThatGoesWithTheLast)
{
    CStencilInfoSingle a(Shape("A"), kPaste, Flash(kPaste, 0, 0), 1, 100);
    CStencilInfoSingle b(Shape("B"), kPaste, Flash(kPaste, 900000, 0), 1, 100);
    // Building records creates no marker layer; the first highlight does.
    EXPECT_EQ(StencilInfoMarkerLayer(), nullptr);
    a.Highlight();
    const CLayer* shared = StencilInfoMarkerLayer();
    ASSERT_NE(shared, nullptr);
    b.Highlight();
    EXPECT_EQ(StencilInfoMarkerLayer(), shared);
    ASSERT_EQ(m_view.slots.size(), 2u);
    // The marker covers the extents grown by 25,400 on every side.
    const CDbSelectedList* list = m_view.slots[0];
    ASSERT_EQ(list->size(), 1u);
    TRct<int> expected = a.StoredExtents();
    expected.Inflate(25400);
    // The first marker on the shared layer belongs to the first record, because that one was
    // highlighted first.
    EXPECT_EQ(shared->GetItem(0)->GetExtents(), expected);

    a.Unhighlight();  // the marker stays for the next showing
    EXPECT_EQ(StencilInfoMarkerLayer(), shared);
    // Releasing takes away this record's marker, but the other record still has one, so the layer
    // must stay. The second release leaves it without markers and it goes.
    a.ReleaseItems();
    EXPECT_EQ(StencilInfoMarkerLayer(), shared);
    b.ReleaseItems();
    EXPECT_EQ(StencilInfoMarkerLayer(), nullptr);
    {
        // This record is never released by hand: leaving the block has to remove its marker and,
        // as it is the last, the layer too.
        CStencilInfoSingle c(Shape("C"), kPaste, Flash(kPaste, 0, 0), 1, 100);
        c.Highlight();
        EXPECT_NE(StencilInfoMarkerLayer(), nullptr);
    }
    EXPECT_EQ(StencilInfoMarkerLayer(), nullptr);  // destroyed with its record
}

}  // namespace
