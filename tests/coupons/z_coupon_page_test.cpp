// The impedance coupon's page: a row per slot, the cells' texts, the transmission and structure
// choices, the visibility of a layer pair, the unit and centre menus, and filling an empty slot
// from an impedance definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZCouponFixture.h"
#include "layers/StackupEditor.h"
#include "layers/StackupEditorData.h"
#include "layers/SUEValue.h"
#include "appsvc/DefaultRecords.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/CouponPreview.h"
#include "panel/coupons/ImpedanceDefs.h"
#include "panel/coupons/ZCouponPage.h"
#include "platform/UiPort.h"

namespace {

// Stands in for the coupon window and lets a test tell two kinds of refresh apart. UpdatePreview
// adds to regenerations when asked to regenerate and to redraws otherwise. The other answers are
// constants: every view toggle is on, the window is past its initialising stage and the
// through-hole layer is -1. The preview is built on the design's layer table, so a window has to
// be destroyed before that design is.
class CFakeWindow final : public ICouponWindow {
public:
    explicit CFakeWindow(CLayerTable& design) : preview(design) {}
    void UpdatePreview(bool regenerate) override { (regenerate ? regenerations : redraws)++; }
    int GetViewToggle(int) const override { return 1; }
    CCouponPreview& Preview() override { return preview; }
    bool IsInitialising() const override { return false; }
    int ThruHoleLayer() const override { return -1; }
    CCouponPreview preview;
    int redraws = 0;
    int regenerations = 0;
};

// Opens a real page over the fake window and drives it both through its list, as the view would,
// and through its own methods. Tests address a slot as Slot(layer, band), with layers counted from
// 0 and band 1 the upper one, so Slot(1, 1) is the upper slot of L2.
class ZCouponPageTest : public ZCouponTest {
protected:
    void SetUp() override
    {
        ZCouponTest::SetUp();
        // ZCouponSettings() is reached through a global function and two of the tests below end
        // with this value true. Setting it here lets each test start with "Edge-Edge" in the
        // spacing head, whatever ran before it.
        ZCouponSettings().centreToCentre = false;
    }
    void TearDown() override
    {
        // The page was created with a reference to the window, and the window's preview with one
        // to the design's layers, so they go in that order. Waiting for the members' own
        // destructors would be too late, since the base TearDown runs before them.
        page.reset();
        window.reset();
        ZCouponTest::TearDown();
    }
    // Builds a design with the given number of signal layers, adds a new coupon and opens its
    // page. The fixture holds one page at a time: a second call destroys the first page and
    // window, so a reference from an earlier call must not be used afterwards.
    CZCouponPage& Open(int signals)
    {
        page.reset();  // before the coupon and design it shows
        window.reset();
        MakeDesign(signals);
        CZCoupon& z = NewCoupon();
        window = std::make_unique<CFakeWindow>(m_design->Layers());
        page = CreateCouponPage(*window, z);
        auto* zp = dynamic_cast<CZCouponPage*>(page.get());
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns a reference.
        EXPECT_NE(nullptr, zp);
        return *zp;
    }
    // Reads the text through the list and not from the element, so the tests check what the page
    // gives the view to show.
    static std::string Cell(CZCouponPage& p, int row, int column) { return p.List()->CellText(row, column); }
    // Chooses an entry of the cell's choice list as the view would.
    static void Choose(CZCouponPage& p, int row, int column, const std::string& entry)
    {
        CCouponList& list = *p.List();
        list.Click(row, column);
        ASSERT_TRUE(list.IsChoiceOpen());
        const auto& items = list.ChoiceItems();
        const auto it = std::find(items.begin(), items.end(), entry);
        ASSERT_NE(items.end(), it) << entry;
        list.SetChoiceSelection(static_cast<int>(it - items.begin()));
        list.ChoiceFinished();
    }
    std::unique_ptr<CFakeWindow> window;
    std::unique_ptr<CCouponPage> page;
};

TEST_F(ZCouponPageTest, ARowPerSlotWithTheTableOfColumns)
{
    CZCouponPage& p = Open(3);
    // Three signal layers with two bands each make six rows. The two rows of a layer are
    // neighbours, so rows 0 and 1 both read L1 and row 2 is the first of L2.
    EXPECT_EQ(6, p.List()->RowCount());
    ASSERT_EQ(kZColumnCount, p.List()->ColumnCount());
    EXPECT_EQ("Line\nWidth\nMM", p.List()->Columns()[kZColLineWidth].title);
    EXPECT_EQ("Diff Pair\nEdge-Edge\nMM", p.List()->Columns()[kZColSpacing].title);
    EXPECT_EQ(175, p.List()->Columns()[kZColLabels].width);
    EXPECT_EQ(kZColLabels, p.List()->GetStretchColumn());
    EXPECT_EQ("L1", Cell(p, 0, kZColLayer));
    EXPECT_EQ("L1", Cell(p, 1, kZColLayer));
    EXPECT_EQ("L2", Cell(p, 2, kZColLayer));
    // Empty slots show nothing but their layer.
    for (int c = kZColTransmission; c < kZColumnCount; ++c)
        EXPECT_EQ("", Cell(p, 0, c)) << c;
    EXPECT_EQ("Z Coupon 1", p.GetTitle());
}

TEST_F(ZCouponPageTest, TheTransmissionChoiceOffersWhatTheSlotCanTake)
{
    CZCouponPage& p = Open(3);
    // L2 is still empty here and has neighbours on both sides, so all three kinds are offered,
    // without "<Remove>".
    EXPECT_EQ((std::vector<std::string>{"SINGLE_ENDED", "EDGE_COUPLED", "BROADSIDE_COUPLED"}),
              p.TransmissionEntries(Slot(1, 1)));
    // A new trace gets its other cells filled at once: it is visible, has a structure and starts
    // without radius corners.
    Choose(p, Slot(0, 1), kZColTransmission, "SINGLE_ENDED");
    EXPECT_EQ("SINGLE_ENDED", Cell(p, Slot(0, 1), kZColTransmission));
    EXPECT_EQ("On", Cell(p, Slot(0, 1), kZColVisible));
    EXPECT_NE("", Cell(p, Slot(0, 1), kZColStructure));
    EXPECT_EQ("No", Cell(p, Slot(0, 1), kZColRadius));
    // A trace element offers its removal first.
    EXPECT_EQ("<Remove>", p.TransmissionEntries(Slot(0, 1)).front());
    // L1 and L3 now both hold a trace in the upper band, with L2 between them to serve as plane
    // for the two.
    Choose(p, Slot(2, 1), kZColTransmission, "SINGLE_ENDED");
    // L2's upper slot is now the reference plane of both traces: its type cannot be chosen, and
    // the lower band is still free for every kind.
    ASSERT_TRUE(p.Element(Slot(1, 1))->HasRefPlaneUsers());
    EXPECT_TRUE(p.TransmissionEntries(Slot(1, 1)).empty());
    EXPECT_EQ("Ref Plane", Cell(p, Slot(1, 1), kZColTransmission));
    EXPECT_EQ(3u, p.TransmissionEntries(Slot(1, 0)).size());

    Choose(p, Slot(0, 1), kZColTransmission, "<Remove>");
    EXPECT_EQ("", Cell(p, Slot(0, 1), kZColVisible));
    // Removing a trace does not remove its row. The slot goes on having an element, a dummy one,
    // so Element() can still be dereferenced for it.
    EXPECT_TRUE(p.Element(Slot(0, 1))->IsDummy());
    // The result tells whether the coupon changed, so a removal from an empty slot and an unknown
    // kind both give false.
    EXPECT_FALSE(p.ApplyTransmission(Slot(0, 1), "<Remove>"));  // already empty
    EXPECT_FALSE(p.ApplyTransmission(Slot(0, 1), "NOT_A_KIND"));
}

TEST_F(ZCouponPageTest, RemovingOneBandKeepsTheOtherBandsVisibility)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 0), "SINGLE_ENDED"));
    // The two bands of a layer share one visible state, shown in the upper row while that row
    // holds a trace. The toggle is made on the lower slot, yet the upper cell turns from "On" to
    // "Off" and the lower one stays blank.
    p.ToggleVisible(Slot(0, 0));  // the pair's state, taken from the upper trace
    EXPECT_EQ("Off", Cell(p, Slot(0, 1), kZColVisible));
    EXPECT_EQ("", Cell(p, Slot(0, 0), kZColVisible));
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "<Remove>"));
    // The lower band's trace holds the cell now, its state kept.
    EXPECT_EQ("Off", Cell(p, Slot(0, 0), kZColVisible));
    p.SetAllVisible(true);
    EXPECT_EQ("On", Cell(p, Slot(0, 0), kZColVisible));
}

TEST_F(ZCouponPageTest, RadiusCornersAndStructureChoices)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(1, 1), "EDGE_COUPLED"));
    // Taken after the transmission was applied, so that redraws made for that step are not
    // credited to the click below.
    const int redraws = window->redraws;
    p.List()->Click(Slot(1, 1), kZColRadius);
    EXPECT_EQ("Yes", Cell(p, Slot(1, 1), kZColRadius));
    EXPECT_GT(window->redraws, redraws);
    // This count is absolute, as the window is new with the page: neither the applied transmission
    // nor the click asked for a regeneration. A change of corners needs a redraw and no more.
    EXPECT_EQ(0, window->regenerations);
    const std::vector<std::string> structures = p.StructureEntries(Slot(1, 1));
    ASSERT_FALSE(structures.empty());
    // The entry comes from the page's own list, so the test holds whatever structures a slot of
    // this kind is offered.
    Choose(p, Slot(1, 1), kZColStructure, structures.back());
    EXPECT_EQ(structures.back(), Cell(p, Slot(1, 1), kZColStructure));
    // Clicks on an empty slot outside the transmission and definition columns do nothing.
    p.List()->Click(Slot(2, 1), kZColRadius);
    p.List()->Click(Slot(2, 1), kZColStructure);
    EXPECT_FALSE(p.List()->IsChoiceOpen());
    EXPECT_EQ("", Cell(p, Slot(2, 1), kZColRadius));
}

TEST_F(ZCouponPageTest, UnitsAndTheCentreSettingChangeTheHeadsNotTheLengths)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(1, 1), "EDGE_COUPLED"));
    CZCouponBaseElement* e = p.Element(Slot(1, 1));
    // The width is kept in database units, independent of the unit on display. It is compared
    // again after the switch to mils to show that just the texts were converted.
    const int width = e->GetLineWidth();
    // The argument adds the centre choices, which concern the spacing column alone. The empty
    // string between the two groups stands for a separator, which gives 2 + 1 + 5 = 8 entries
    // against five without them.
    EXPECT_EQ((std::vector<std::string>{"Center to Center", "Edge to Edge", "", "MM", "Mils", "Microns", "CM", "Inches"}),
              p.LengthMenu(true));
    EXPECT_EQ(5u, p.LengthMenu(false).size());

    // ChooseMenuEntry reports a change, not a valid entry: the unit already in use gives false,
    // just as the unknown "Furlongs" does further down.
    EXPECT_FALSE(p.ChooseMenuEntry("MM"));  // the current unit
    ASSERT_TRUE(p.ChooseMenuEntry("Mils"));
    EXPECT_EQ("Line\nWidth\nMils", p.List()->Columns()[kZColLineWidth].title);
    EXPECT_EQ("Diff Pair\nEdge-Edge\nMils", p.List()->Columns()[kZColSpacing].title);
    EXPECT_EQ(width, e->GetLineWidth());
    // The expected text is built with the same value class, from database units with mils as the
    // unit to show. At 100000 units to the millimetre a mil is 2540 units, so a width of 25400
    // would read as 10 mils. A width of zero is not compared.
    if (width > 0) {
        SUEValue v({SUE_MILS}, false);
        v.SetValue(width, SUE_MILS);
        EXPECT_EQ(v.ValueText(), Cell(p, Slot(1, 1), kZColLineWidth));
    }

    EXPECT_FALSE(p.ChooseMenuEntry("Edge to Edge"));  // already so
    ASSERT_TRUE(p.ChooseMenuEntry("Center to Center"));
    EXPECT_TRUE(ZCouponSettings().centreToCentre);
    EXPECT_EQ("Diff Pair\nCtr-Ctr\nMils", p.List()->Columns()[kZColSpacing].title);
    EXPECT_FALSE(p.ChooseMenuEntry("Furlongs"));
}

TEST_F(ZCouponPageTest, TheLengthHeadsOpenTheirMenusWithTheCurrentChoicesMarked)
{
    CZCouponPage& p = Open(3);
    CCouponList& list = *p.List();
    // The port keeps its popup requests in a global list, so earlier ones are dropped before the
    // sizes and indexes below are relied on.
    HeadlessUiPort().Clear();
    // A head without a menu does nothing.
    EXPECT_FALSE(list.OnHeaderClick(kZColLayer, CPoint{0, 0}));
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().empty());

    // The answer is queued before the click, because the menu opens and is answered within
    // OnHeaderClick.
    HeadlessUiPort().PushMenuAnswer("Mils");
    EXPECT_TRUE(list.OnHeaderClick(kZColLineWidth, CPoint{10, 20}));
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    // Copied, since the next menu adds to the list that this request sits in.
    const PopupMenuRequest units = HeadlessUiPort().PopupMenus()[0];
    EXPECT_EQ(units.Texts(), (std::vector<std::string>{"MM", "Mils", "Microns", "CM", "Inches"}));
    ASSERT_NE(units.FindText("MM"), nullptr);
    // The request records the marks as they were when the menu opened. MM is therefore still
    // checked here, although the answer has by now changed the heads to mils.
    EXPECT_TRUE(units.FindText("MM")->checked);
    EXPECT_EQ(units.at.x, 10);
    EXPECT_EQ("Line\nWidth\nMils", list.Columns()[kZColLineWidth].title);

    HeadlessUiPort().PushMenuAnswer("Center to Center");
    EXPECT_TRUE(list.OnHeaderClick(kZColSpacing, CPoint{0, 0}));
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 2u);
    const PopupMenuRequest pair = HeadlessUiPort().PopupMenus()[1];
    // The menu's empty entry reaches the port as a separator, which Texts() gives as "-".
    EXPECT_EQ(pair.Texts(), (std::vector<std::string>{"Center to Center", "Edge to Edge", "-", "MM", "Mils", "Microns",
                                                      "CM", "Inches"}));
    EXPECT_TRUE(pair.FindText("Edge to Edge")->checked);
    EXPECT_TRUE(pair.FindText("Mils")->checked);
    EXPECT_TRUE(ZCouponSettings().centreToCentre);
    // Dismissed: nothing changes.
    EXPECT_TRUE(list.OnHeaderClick(kZColSpacing, CPoint{0, 0}));
    EXPECT_TRUE(ZCouponSettings().centreToCentre);
}

TEST_F(ZCouponPageTest, TypedLineWidthAndLabelsReachTheElement)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(1, 1), "SINGLE_ENDED"));
    CCouponList& list = *p.List();
    list.Click(Slot(1, 1), kZColLineWidth);
    ASSERT_TRUE(list.IsEditing());
    list.SetEditText("0.2");
    list.EndEdit();
    // The typed text is read in the current unit, here millimetres, and stored in database units:
    // 0.2 times 100000 is 20000.
    EXPECT_EQ(20000, p.Element(Slot(1, 1))->GetLineWidth());  // 0.2 mm
    // Text that is no number changes nothing.
    for (const char* typed : {"abc", "", "0.3mm", "1e999"}) {
        SCOPED_TRACE(typed);
        list.Click(Slot(1, 1), kZColLineWidth);
        list.SetEditText(typed);
        list.EndEdit();
        EXPECT_EQ(20000, p.Element(Slot(1, 1))->GetLineWidth());
    }
    list.Click(Slot(1, 1), kZColLineWidth);
    // Blanks around a number are accepted, unlike the trailing unit above, and 0.25 mm becomes
    // 25000.
    list.SetEditText(" 0.25 ");
    list.EndEdit();
    EXPECT_EQ(25000, p.Element(Slot(1, 1))->GetLineWidth());
    list.Click(Slot(1, 1), kZColLabels);
    list.SetEditText("A1, A2");
    list.EndEdit();
    EXPECT_EQ("A1, A2", Cell(p, Slot(1, 1), kZColLabels));
    // A single-ended trace has no spacing to edit.
    list.Click(Slot(1, 1), kZColSpacing);
    EXPECT_FALSE(list.IsEditing());
}

TEST_F(ZCouponPageTest, AnEmptySlotIsFilledFromAChosenDefinition)
{
    CZCouponPage& p = Open(3);
    CCouponImpedanceDefs defs;
    // The definition for the edge-coupled case fills each value that the page is expected to copy.
    // The second one sets no more than a name and a kind, which is enough for it to be offered.
    auto* edge = new CSUEImpDef();
    edge->name = StringId("E100");
    edge->transmission = kZElementEdgeCoupled;
    edge->structure = 4;  // MICROSTRIP_NO_MASK
    edge->impedance.SetValue(100, SUE_INTEGER);
    // At 100000 units to the millimetre this is a line of 0.15 mm, and the spacing below is 0.3
    // mm.
    edge->lineWidth.SetValue(15000, SUE_MM);  // database units, shown in mm
    edge->diffPairSpacing.SetValue(30000, SUE_MM);
    defs.List().push_back(edge);
    auto* broad = new CSUEImpDef();
    broad->name = StringId("B85");
    broad->transmission = kZElementBroadside;
    defs.List().push_back(broad);

    // Without the window's definitions, or with Cancel, nothing changes.
    EXPECT_FALSE(p.FillFromDefinition(Slot(0, 1)));
    // With definitions but no chooser installed the page behaves as if the user had cancelled, so
    // both members are needed before a slot can be filled.
    p.definitions = &defs;
    EXPECT_FALSE(p.FillFromDefinition(Slot(0, 1)));

    std::vector<std::string> offered;
    // Plays the user: notes the names on offer, picks the first row and presses OK. The row click
    // matters, since a true result alone does not select a definition.
    p.chooseDefinition = [&](CImpDefSelectionDlg& dlg) {
        offered.clear();
        for (const auto& r : dlg.rows)
            offered.push_back(r.texts[0]);
        dlg.ClickRow(0);
        return true;
    };
    p.List()->Click(Slot(0, 1), kZColDefinition);
    EXPECT_EQ((std::vector<std::string>{"E100", "B85"}), offered);
    EXPECT_EQ("EDGE_COUPLED", Cell(p, Slot(0, 1), kZColTransmission));
    EXPECT_EQ("On", Cell(p, Slot(0, 1), kZColVisible));
    // Every value the definition holds: its name, structure, impedance, line width and spacing.
    EXPECT_EQ("E100", Cell(p, Slot(0, 1), kZColDefinition));
    EXPECT_EQ("MICROSTRIP_NO_MASK", Cell(p, Slot(0, 1), kZColStructure));
    EXPECT_EQ("100", Cell(p, Slot(0, 1), kZColImpedance));
    EXPECT_EQ(15000, p.Element(Slot(0, 1))->GetLineWidth());
    EXPECT_EQ(30000, p.Element(Slot(0, 1))->GetSpacing());

    // A trace slot is not offered definitions.
    offered.clear();
    EXPECT_FALSE(p.FillFromDefinition(Slot(0, 1)));
    EXPECT_TRUE(offered.empty());

    // The chooser ends without a row: as Cancel.
    p.chooseDefinition = [](CImpDefSelectionDlg&) { return true; };
    EXPECT_FALSE(p.FillFromDefinition(Slot(2, 1)));
    EXPECT_TRUE(p.Element(Slot(2, 1))->IsDummy());
}

TEST_F(ZCouponPageTest, ReferenceChoosersWalkTheBandUntilATraceOrAnotherElementsPlane)
{
    // Five layers leave room for planes between the two traces: L1 takes L2 below it, while L4
    // lies between L3 and L5 and takes a plane on each side.
    CZCouponPage& p = Open(5);
    // Upper band: a microstrip on L1 (one reference, below) and a stripline on L4 (both).
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    ASSERT_TRUE(p.ApplyTransmission(Slot(3, 1), "SINGLE_ENDED"));
    ASSERT_FALSE(p.Element(Slot(0, 1))->NeedsBothReferences());
    ASSERT_TRUE(p.Element(Slot(3, 1))->NeedsBothReferences());
    EXPECT_EQ("L2", Cell(p, Slot(0, 1), kZColBottomRef));
    EXPECT_EQ("L3", Cell(p, Slot(3, 1), kZColTopRef));

    std::string selected;
    // L1 looks down over L2 and L3 and stops at L4's trace; the removal is offered.
    EXPECT_EQ((std::vector<std::string>{"<Remove>", "L2", "L3"}), p.ReferenceEntries(Slot(0, 1), false, &selected));
    EXPECT_EQ("L2", selected);
    // L4 needs both: no removal; looking up it takes L3, then L2, the plane of L1, and stops there.
    EXPECT_EQ((std::vector<std::string>{"L3", "L2"}), p.ReferenceEntries(Slot(3, 1), true, &selected));
    EXPECT_EQ("L3", selected);
    // Nothing above the top layer but the removal.
    EXPECT_EQ((std::vector<std::string>{"<Remove>"}), p.ReferenceEntries(Slot(0, 1), true));
    // An empty slot has no reference chooser.
    EXPECT_TRUE(p.ReferenceEntries(Slot(4, 1), true).empty());

    // Choosing a layer moves the reference there.
    Choose(p, Slot(0, 1), kZColBottomRef, "L3");
    EXPECT_EQ("L3", Cell(p, Slot(0, 1), kZColBottomRef));
    // A name that matches no layer is refused, and the reference chosen before it is kept.
    EXPECT_FALSE(p.ApplyReference(Slot(0, 1), false, "NoSuchLayer"));
    EXPECT_EQ("L3", Cell(p, Slot(0, 1), kZColBottomRef));
}

TEST_F(ZCouponPageTest, APartnerChoiceNeedsTwoCandidates)
{
    CZCouponPage& p = Open(3);
    // A broadside pair on L2 without planes: L1 and L3 are both candidates, L1 taken.
    ASSERT_TRUE(p.ApplyTransmission(Slot(1, 1), "BROADSIDE_COUPLED"));
    // The partner is filled in by itself when the kind is applied. With candidates on either side
    // the one above, L1, is taken, and the list then allows a change to L3.
    EXPECT_EQ("L1", Cell(p, Slot(1, 1), kZColPartner));
    std::string selected;
    EXPECT_EQ((std::vector<std::string>{"L1", "L3"}), p.PartnerEntries(Slot(1, 1), &selected));
    EXPECT_EQ("L1", selected);
    Choose(p, Slot(1, 1), kZColPartner, "L3");
    EXPECT_EQ("L3", Cell(p, Slot(1, 1), kZColPartner));
    // Two layers only: one candidate, no list.
    CZCouponPage& two = Open(2);
    ASSERT_TRUE(two.ApplyTransmission(Slot(0, 1), "BROADSIDE_COUPLED"));
    EXPECT_TRUE(two.PartnerEntries(Slot(0, 1)).empty());
    // Not a broadside element: no chooser.
    ASSERT_TRUE(two.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    EXPECT_TRUE(two.PartnerEntries(Slot(0, 1)).empty());
}

// Types a value into "Set Impedance Value" and presses OK, or cancels.
class CTypedValue final : public IStackupEditorWindow {
public:
    bool ShowStackupEditor(CStackupEditorDlg&) override { return false; }
    bool ShowSetValue(CStackupEditorSetValueDlg& dialog) override
    {
        // Noted before the cancel check, so a test can tell that the dialog was shown even when it
        // was cancelled.
        title = dialog.Title();
        if (typed.empty())
            return false;
        dialog.valueText = typed;
        // The focus leaves the field before OK is pressed, in the order a user's click on the
        // button would cause.
        dialog.OnValueKillFocus();
        dialog.OnOK();
        return true;
    }
    std::string typed;
    std::string title;
};

TEST_F(ZCouponPageTest, TheImpedanceIsSetThroughTheValueDialog)
{
    CTypedValue typed;
    SetStackupEditorWindow(&typed);
    // Clears the global pointer on every way out, including the early return of a failed ASSERT.
    // It is declared after typed and so destroyed before it, which keeps the pointer from
    // outliving its object.
    struct Uninstall {
        ~Uninstall() { SetStackupEditorWindow(nullptr); }
    } uninstall;
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(1, 1), "SINGLE_ENDED"));
    const std::string before = Cell(p, Slot(1, 1), kZColImpedance);
    p.List()->Click(Slot(1, 1), kZColImpedance);  // cancelled
    EXPECT_EQ("Set Impedance Value", typed.title);
    EXPECT_EQ(before, Cell(p, Slot(1, 1), kZColImpedance));
    typed.typed = "75";
    EXPECT_TRUE(p.EditImpedance(Slot(1, 1)));
    EXPECT_EQ("75", Cell(p, Slot(1, 1), kZColImpedance));
    // The dialog is confirmed again with "75", but the result tells whether the value changed, so
    // it is false.
    EXPECT_FALSE(p.EditImpedance(Slot(1, 1)));  // the same value again
    EXPECT_FALSE(p.EditImpedance(Slot(2, 1)));  // an empty slot
}

TEST_F(ZCouponPageTest, RowsServingTheSelectedElementAreMarked)
{
    CZCouponPage& p = Open(3);
    EXPECT_EQ((SZRowColour{230, 230, 230}), CZCouponPage::RowBackground(0));
    EXPECT_EQ((SZRowColour{200, 200, 200}), CZCouponPage::RowBackground(1));
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    ASSERT_EQ("L2", Cell(p, Slot(0, 1), kZColBottomRef));
    SZRowColour c;
    // L2 is already the plane of L1 at this point. The marks follow the selected row, so without a
    // selection there are none.
    EXPECT_FALSE(p.TransmissionMark(Slot(1, 1), true, c));  // nothing selected
    p.List()->SelectRow(Slot(0, 1));
    // The return value tells whether the row is marked and the colour comes back in c. The flag
    // chooses between the strong green and the pale one for the same row.
    ASSERT_TRUE(p.TransmissionMark(Slot(1, 1), true, c));
    EXPECT_EQ((SZRowColour{0, 255, 0}), c);
    ASSERT_TRUE(p.TransmissionMark(Slot(1, 1), false, c));
    EXPECT_EQ((SZRowColour{200, 251, 152}), c);
    EXPECT_FALSE(p.TransmissionMark(Slot(2, 1), true, c));
    EXPECT_FALSE(p.TransmissionMark(Slot(0, 1), true, c));  // the element itself

    // A broadside pair marks its partner's row cyan.
    CZCouponPage& q = Open(3);
    ASSERT_TRUE(q.ApplyTransmission(Slot(1, 1), "BROADSIDE_COUPLED"));
    ASSERT_EQ("L1", Cell(q, Slot(1, 1), kZColPartner));
    q.List()->SelectRow(Slot(1, 1));
    ASSERT_TRUE(q.TransmissionMark(Slot(0, 1), true, c));
    EXPECT_EQ((SZRowColour{0, 255, 255}), c);
    ASSERT_TRUE(q.TransmissionMark(Slot(0, 1), false, c));
    EXPECT_EQ((SZRowColour{200, 255, 255}), c);
}

TEST_F(ZCouponPageTest, TextSettingsRedrawTheLabelsOnlyWhenChanged)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    EXPECT_FALSE(p.EditTextSettings());  // no dialog: Cancel
    p.showTextSettings = [](CCouponTextSettingsDlg&) { return true; };
    // OK alone does not count as a change: the values are compared with those the dialog started
    // with.
    EXPECT_FALSE(p.EditTextSettings());  // OK with the values it started with
    const int height = DefaultRecords().ZCouponText.Height;
    p.showTextSettings = [](CCouponTextSettingsDlg& dlg) {
        // The dialog holds its values as text. The test relies on the height in the default
        // records differing from the one that 0.1 gives, as an equal value would count as no
        // change.
        dlg.charHeight = "0.1";
        return true;
    };
    const int redraws = window->redraws;
    EXPECT_TRUE(p.EditTextSettings());
    EXPECT_NE(height, DefaultRecords().ZCouponText.Height);
    EXPECT_GT(window->redraws, redraws);
}

TEST_F(ZCouponPageTest, VisibleHeadSetsEveryPairAndLabelsHeadOpensTextSettings)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    ASSERT_TRUE(p.ApplyTransmission(Slot(1, 1), "SINGLE_ENDED"));
    CCouponList& list = *p.List();
    HeadlessUiPort().Clear();
    // One answer has to reach every trace, so the flags of two different layers are read
    // afterwards.
    HeadlessUiPort().PushMenuAnswer("All Off");
    EXPECT_TRUE(list.OnHeaderClick(kZColVisible, CPoint{0, 0}));
    EXPECT_EQ(HeadlessUiPort().PopupMenus()[0].Texts(), (std::vector<std::string>{"All On", "All Off"}));
    EXPECT_FALSE(p.Element(Slot(0, 1))->GetShowFlag());
    EXPECT_FALSE(p.Element(Slot(1, 1))->GetShowFlag());
    HeadlessUiPort().PushMenuAnswer("All On");
    EXPECT_TRUE(list.OnHeaderClick(kZColVisible, CPoint{0, 0}));
    EXPECT_TRUE(p.Element(Slot(0, 1))->GetShowFlag());
    int shown = 0;
    p.showTextSettings = [&shown](CCouponTextSettingsDlg&) {
        ++shown;
        // The head click returns true although the dialog is cancelled, since it reports that the
        // head was handled. The counter shows that the dialog opened exactly once.
        return false;
    };
    EXPECT_TRUE(list.OnHeaderClick(kZColLabels, CPoint{0, 0}));
    EXPECT_EQ(shown, 1);
}

TEST_F(ZCouponPageTest, ClearCouponEmptiesEveryTraceSlot)
{
    CZCouponPage& p = Open(3);
    ASSERT_TRUE(p.ApplyTransmission(Slot(0, 1), "SINGLE_ENDED"));
    // The two traces use different layers, bands and kinds, so clearing must go through the whole
    // list and not a single band.
    ASSERT_TRUE(p.ApplyTransmission(Slot(2, 0), "EDGE_COUPLED"));
    // Regenerated first, so that the clearing is tried on a coupon that has been generated and not
    // just filled in.
    p.RegenerateCoupon();
    p.ClearCoupon();
    // Every row is checked, including those that served as planes and those that were empty from
    // the start. The rows themselves stay, one for each slot.
    for (int row = 0; row < p.List()->RowCount(); ++row) {
        EXPECT_TRUE(p.Element(row)->IsDummy()) << row;
        EXPECT_EQ("", Cell(p, row, kZColVisible)) << row;
    }
}

}  // namespace
