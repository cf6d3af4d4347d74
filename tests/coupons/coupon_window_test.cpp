// The Coupon Setup window's model on a four-layer board: its tabs from the stored coupons, Add,
// Delete, rename and Clear, the thru-hole drill layer choice, and what OK and Cancel leave.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CouponFixture.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Options.h"
#include "io/native/StackupFile.h"
#include "layers/Stackup.h"
#include "layers/StackupSections.h"
#include "panel/coupons/CitcCoupon.h"
#include "panel/coupons/CouponWindow.h"
#include "panel/coupons/DCoupon.h"
#include "panel/coupons/ImpedanceCoupon.h"
#include "panel/coupons/ImpedanceElement.h"
#include "panel/coupons/CouponExportDialog.h"
#include "panel/coupons/CouponPageDialogs.h"
#include "panel/coupons/ZCouponPage.h"
#include "platform/UiPort.h"
#include "pxdb/stackup/ReqSet.h"
#include "pxdb/stackup/StackupModel.h"
#include "core/StringTable.h"

namespace {

using coupontest::CouponTest;

// Both readers fit the readStackup field of the window's setup. This one really parses the text
// with ReadStackupText, while ReadNothing reports failure for any text, which lets a test reach
// the path where the saved stack-up copy cannot be read back.
bool ReadNative(std::string_view text, CStackupLoadModel& model) { return ReadStackupText(text, model); }
bool ReadNothing(std::string_view, CStackupLoadModel&) { return false; }

// Holds one window at a time, built on the fixture's board. The requirement sets, the default
// records, the profile settings and the UI port are reached through free functions and not through
// the window, so they outlive it and a second window can be opened on what the first one left.
class CouponWindowTest : public CouponTest {
protected:
    void SetUp() override
    {
        CouponTest::SetUp();
        MakeBoard(4);
    }
    void TearDown() override
    {
        // The window goes first, while the board and the sets it was opened on still exist. The
        // sets are emptied next, so the following test does not find this one's coupons.
        window.reset();
        DesignReqSets().DeleteAllObjects();
        CouponTest::TearDown();
    }
    CCouponWindow& OpenWindow(StackupTextReader reader = ReadNative)
    {
        SCouponWindowSetup setup;
        setup.board = board;
        setup.boardDrillLayer = boardDrillLayer;
        setup.readStackup = reader;
        // The new window is constructed before the assignment destroys the old one, so tests that
        // open a second window call window.reset() first. A reference returned earlier is dead
        // from that moment.
        window = std::make_unique<CCouponWindow>(setup);
        window->Open();
        return *window;
    }
    // Stored sets written by coupons made on a design of their own, as an earlier OK left them.
    void StoreCoupons(const std::vector<int>& types)
    {
        Prepare();
        for (size_t i = 0; i < types.size(); ++i) {
            // Numbers follow the position in the list and not the type: {kCouponCitc, kCouponD} is
            // stored as "CITC Coupon 1" and "D Coupon 2". AddCoupon counts per type instead.
            std::unique_ptr<CCoupon> c(CouponFactory(types[i]).create(static_cast<int>(i) + 1, coupon.get()));
            ASSERT_NE(c, nullptr);
            c->WriteSpec(DesignReqSets());
        }
        // Only the written sets stay behind for the window to find. Each c has already ended with
        // its pass of the loop, so none outlives the object it was created on.
        coupon.reset();
    }
    std::vector<std::string> Tabs() const
    {
        std::vector<std::string> t;
        for (int i = 0; i < window->TabCount(); ++i)
            t.push_back(window->TabText(i));
        return t;
    }
    std::vector<std::string> ReqSetNames()
    {
        std::vector<std::string> names;
        // Names come in list order, and the tests compare that order too, which shows where OK
        // puts the sets it writes.
        for (auto it = DesignReqSets().GetFirst(); it; ++it)
            names.emplace_back(StringPtr((*it)->name));
        return names;
    }
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    static bool DesignEmpty(CLayerTable& t)
    {
        // One layer with content is enough for false, and a table without layers counts as empty.
        for (int n = 0; n < t.GetCount(); ++n)
            if (!t.GetLayer(n)->IsEmpty(true))
                return false;
        return true;
    }
    // A set whose first entry is a general entry that names no coupon type.
    static pxdb::CReqSet* NotesSet()
    {
        // The caller must pass the result on to DesignReqSets().AddTail; TearDown then clears it
        // away with the other sets.
        auto* set = new pxdb::CReqSet(StringId("Notes"));
        set->AddEntry(pxdb::kReqSetGeneral, StringId("Something Else"));
        return set;
    }
    // Null until OpenWindow. Tabs() dereferences it unchecked, so it may be called only while a
    // window exists.
    std::unique_ptr<CCouponWindow> window;
};

TEST_F(CouponWindowTest, StoredCouponsOpenAsTabsInSpecOrderSkippingOtherSets)
{
    StoreCoupons({kCouponCitc, kCouponD});
    // A set whose first entry names no coupon type is left alone and gives no tab.
    DesignReqSets().AddTail(NotesSet());
    CCouponWindow& w = OpenWindow();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"CITC Coupon 1", "D Coupon 2"}));
    EXPECT_EQ(w.CurrentTab(), 0);
    // Neither stored coupon is an impedance coupon, so there is nothing for Clear to work on.
    EXPECT_FALSE(w.ClearButtonEnabled());
    EXPECT_EQ(w.ClearButtonText(), "Clear Coupon");
}

TEST_F(CouponWindowTest, WithoutStoredCouponsImpedanceSetsOfTheStackupBecomeImpedanceCoupons)
{
    // One group, stack-up layer "L2" with a single-ended impedance set; the design owns both.
    auto* stackup = new pxdb::CStackup("Stackup", 0, 0, 0, pxdb::kMeasuredLaminate, "");
    auto* group = new pxdb::CStackupGroup("Group", 0, 0, 0, "");
    stackup->groups.AddTail(group);
    auto* layer = new pxdb::CStackupLayer("L2", 0, 0, 0, 1, "");
    group->layers.AddTail(layer);
    auto* set = new pxdb::CReqSet(StringId("Imp50"));
    // AddEntry makes the kind of entry its first argument names, and the cast to the impedance
    // entry relies on kReqSetImpedance being passed here.
    auto* entry = static_cast<pxdb::CImpedanceReqSetEntry*>(set->AddEntry(pxdb::kReqSetImpedance, 0));
    entry->transmission = StringId("SINGLE_ENDED");
    entry->structure = StringId("STRIPLINE");
    // One set object is put in two lists: the design's list of all sets, and the layer's list,
    // which ties it to "L2".
    DesignReqSets().AddTail(set);
    layer->reqSets.AddTail(set);
    SetDesignStackup(stackup);
    CCouponWindow& w = OpenWindow();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Z Coupon 1"}));
    auto* z = dynamic_cast<CZCouponPage*>(w.GetPage(0));
    ASSERT_NE(z, nullptr);
    int filled = 0;
    // Slots without an element or with a dummy one are passed over. The count must end at 1, so
    // the single set fills one slot and is not repeated in the others.
    for (int slot = 0; slot < z->Coupon().GetSlotCount(); ++slot)
        if (const CZCouponBaseElement* e = z->Element(slot); e && !e->IsDummy()) {
            ++filled;
            EXPECT_EQ(w.DesignLayers().GetLayer(e->GetSignalLayer())->LyrName, "L2");
            EXPECT_EQ(StringPtr(e->GetSetFrom()), std::string("Imp50"));
        }
    EXPECT_EQ(filled, 1);
    // The window is closed and destroyed before the stack-up it was opened on is taken away.
    ASSERT_TRUE(w.Cancel());
    window.reset();
    ResetDesignStackup();
}

TEST_F(CouponWindowTest, ImpedancePagesOfferTheWindowsDefinitionsAndACancelledExportWritesNothing)
{
    CCouponWindow& w = OpenWindow();
    ASSERT_NE(w.AddCoupon(kCouponZ), nullptr);
    ASSERT_NE(w.AddCoupon(kCouponD), nullptr);
    auto* z = dynamic_cast<CZCouponPage*>(w.GetPage(0));
    ASSERT_NE(z, nullptr);
    // Addresses are compared: the page works on the window's own definitions object and not on a
    // copy.
    EXPECT_EQ(z->definitions, &w.ImpedanceDefs());
    EXPECT_EQ(w.CouponList(), (std::vector<CCoupon*>{w.Coupon(0), w.Coupon(1)}));
    // The export dialog comes up with the window's coupons; Cancel ends it with nothing done.
    int shown = 0;
    // The callback stands in for showing the dialog, and its false is the user's Cancel. The
    // counter proves that the dialog was reached, since a false result alone could also come from
    // an earlier exit.
    EXPECT_FALSE(w.ExportGerberNc([&](CExportCouponGbrNCDlg&) {
        ++shown;
        return false;
    }));
    EXPECT_EQ(shown, 1);
}

TEST_F(CouponWindowTest, AddCouponOffersTheFourTypesAndNumbersAboveItsTypeCount)
{
    std::vector<std::string> menu;
    for (int type : CCouponWindow::kAddMenuTypes)
        menu.emplace_back(CouponTypeName(type));
    EXPECT_EQ(menu, (std::vector<std::string>{"D Coupon", "Propagated D Coupon", "Z Coupon", "CITC Coupon"}));

    CCouponWindow& w = OpenWindow();
    ASSERT_EQ(w.TabCount(), 0);
    w.AddCoupon(kCouponD);
    w.AddCoupon(kCouponCitc);
    w.AddCoupon(kCouponD);
    // The number is one above the coupons of the same type already present: the first D finds none
    // and gets 1, CITC finds none of its own and gets 1, the second D finds one and gets 2.
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"D Coupon 1", "CITC Coupon 1", "D Coupon 2"}));
    EXPECT_EQ(w.CurrentTab(), 2);
    EXPECT_EQ(w.CountCoupons(kCouponD), 2);
    // The D coupon drills on the window's thru-hole layer and drew into the design.
    EXPECT_FALSE(DesignEmpty(w.DesignLayers()));
}

TEST_F(CouponWindowTest, DeletingTheLastTabSelectsTheNewLastAndTheOnlyTabEmptiesThePreview)
{
    CCouponWindow& w = OpenWindow();
    w.AddCoupon(kCouponD);
    w.AddCoupon(kCouponCitc);
    w.AddCoupon(kCouponD);
    // Adding made tab 2 current, so this removes the last of three tabs and the selection falls
    // back to index 1.
    w.DeleteCoupon();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"D Coupon 1", "CITC Coupon 1"}));
    EXPECT_EQ(w.CurrentTab(), 1);
    w.SelectTab(0);
    // With tab 0 removed, the CITC coupon moves down to index 0 and the selection stays at 0.
    w.DeleteCoupon();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"CITC Coupon 1"}));
    EXPECT_EQ(w.CurrentTab(), 0);
    w.DeleteCoupon();
    EXPECT_EQ(w.TabCount(), 0);
    EXPECT_EQ(w.CurrentTab(), -1);
    EXPECT_TRUE(DesignEmpty(w.DesignLayers()));
    w.DeleteCoupon();  // nothing left: nothing happens
    EXPECT_EQ(w.TabCount(), 0);
}

TEST_F(CouponWindowTest, RenameToTheSameTrimmedTextDoesNothing)
{
    CCouponWindow& w = OpenWindow();
    w.AddCoupon(kCouponCitc);
    // The blanks and the tab character are trimmed before comparing, so this equals the present
    // name and counts as no change.
    HeadlessUiPort().PushStringAnswer(std::string("  CITC Coupon 1 \t"));
    EXPECT_FALSE(w.RenameTab(0));
    EXPECT_EQ(w.TabText(0), "CITC Coupon 1");
    // An empty optional is the user cancelling the name dialog.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_FALSE(w.RenameTab(0));
    HeadlessUiPort().PushStringAnswer(std::string(" Via Chain "));
    EXPECT_TRUE(w.RenameTab(0));
    EXPECT_EQ(w.TabText(0), "Via Chain");
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().prompt, CCouponWindow::kRenamePrompt);
    EXPECT_FALSE(w.RenameTab(5));  // no such tab
}

TEST_F(CouponWindowTest, ClearAsksWithSeveralImpedanceCouponsAndRemembersTheAnswer)
{
    CCouponWindow& w = OpenWindow();
    for (int i = 0; i < 3; ++i)
        w.AddCoupon(kCouponZ);
    EXPECT_EQ(w.ClearButtonText(), "Clear Coupons...");
    EXPECT_TRUE(w.ClearButtonEnabled());

    // Cancel: nothing asked is remembered.
    HeadlessUiPort().PushAnswer(2, true);
    w.ClearCoupon(false);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Clear Coupon Ask", 0), 0);
    // "All" with the check box: remembered, the next Clear asks nothing unless Shift is held.
    HeadlessUiPort().PushAnswer(6, true);
    w.ClearCoupon(false);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Clear Coupon Ask", 0), 1);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Clear Coupon Answer", 0), 1);
    // The count is taken after the answer was remembered, so an unchanged count after the next
    // Clear proves that no question came up.
    const size_t asked = HeadlessUiPort().Messages().size();
    w.ClearCoupon(false);
    EXPECT_EQ(HeadlessUiPort().Messages().size(), asked);
    HeadlessUiPort().PushAnswer(7, false);
    // True means that Shift is held, which brings the question back although an answer is
    // remembered.
    w.ClearCoupon(true);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), asked + 1);
    EXPECT_EQ(Messages().back(), CCouponWindow::kClearQuestion);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.customButtons,
              (std::vector<std::string>{"All", "Current", "Cancel"}));
    // "All" was stored as 1 and "Current" replaces it with 0. The default passed is 1, so a
    // missing key could not pass for the expected 0.
    EXPECT_EQ(ProfileGetInt("Create Coupon", "Clear Coupon Answer", 1), 0);
}

TEST_F(CouponWindowTest, ClearOnOtherTypes)
{
    CCouponWindow& w = OpenWindow();
    w.AddCoupon(kCouponD);
    // No impedance coupon: nothing happens, nothing is said.
    w.ClearCoupon(false);
    EXPECT_TRUE(Messages().empty());
    // One impedance coupon and the D coupon's tab current: the warning.
    w.AddCoupon(kCouponZ);
    // Adding made the impedance coupon current, so the D tab has to be selected again. With just
    // one impedance coupon the current tab decides: the button is disabled, and calling Clear
    // anyway gives the warning.
    w.SelectTab(0);
    EXPECT_EQ(w.ClearButtonText(), "Clear Coupon");
    EXPECT_FALSE(w.ClearButtonEnabled());
    w.ClearCoupon(false);
    EXPECT_EQ(Messages(), (std::vector<std::string>{CCouponWindow::kOnlyZCleared}));
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Warning");
}

TEST_F(CouponWindowTest, ThruHoleLayerChoice)
{
    CCouponWindow& w = OpenWindow();
    w.AddCoupon(kCouponD);
    CLayerTable& t = w.DesignLayers();
    // A new layer: the name asked, an NC layer made.
    HeadlessUiPort().PushStringAnswer(std::string("Holes"));
    // A layer number of -1 asks for a new layer instead of choosing an existing one.
    w.ChooseThruHoleLayer(-1);
    const int made = w.ThruHoleLayer();
    ASSERT_GE(made, 0);
    EXPECT_EQ(t.GetLayer(made)->LyrName, "Holes");
    EXPECT_EQ(t.GetLayer(made)->Type, LT_NC);
    // No free layer left: the warning, the layer stays.
    for (CLayer* l = t.GetFreeLayer(false); l; l = t.GetFreeLayer(false)) {
        l->Type = LT_DRAWING;
        l->LyrName = "full";
    }
    w.ChooseThruHoleLayer(-1);
    EXPECT_EQ(Messages().back(), CCouponWindow::kNoFreeLayer);
    EXPECT_EQ(w.ThruHoleLayer(), made);
}

TEST_F(CouponWindowTest, ViewTogglesGovernTheirLayersAndAreKeptByOk)
{
    CCouponWindow& w = OpenWindow();
    EXPECT_EQ(w.GetViewToggle(LT_MASK_TOP), 1);
    EXPECT_EQ(w.GetViewToggle(LT_INNER), 0);
    const int mask = w.DesignLayers().FindLayerNumberByType(LT_MASK_TOP);
    ASSERT_GE(mask, 0);
    // A toggle changes two things that must agree: the window's flag for the layer type and the
    // Visibility of the layer itself.
    w.Toggle(kToggleTopMask);
    EXPECT_EQ(w.GetViewToggle(LT_MASK_TOP), 0);
    EXPECT_EQ(w.DesignLayers().GetLayer(mask)->Visibility, 0);
    w.Toggle(kToggleOverlay);
    EXPECT_FALSE(w.ToggleOn(kToggleOverlay));
    w.SetWindowRect({10, 20, 900, 700});
    EXPECT_FALSE(w.pairCentreToCentre);
    w.pairCentreToCentre = true;
    w.zText.Height = 254000;
    ASSERT_TRUE(w.Ok());
    // Each default passed is the opposite of the expected value, so a key that was never written
    // would fail. The drill toggle was not touched, which shows that OK stores unchanged toggles
    // as well.
    EXPECT_EQ(ProfileGetInt("Create Coupon", "CC View Top Mask", 1), 0);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "CC View Overlay", 1), 0);
    EXPECT_EQ(ProfileGetInt("Create Coupon", "CC View Drill", 0), 1);
    window.reset();
    DefaultRecords().ZCouponText = tagCOUPONTEXT();  // as in the next run: read from the settings
    CCouponWindow& again = OpenWindow();
    EXPECT_EQ(again.GetViewToggle(LT_MASK_TOP), 0);
    EXPECT_TRUE(again.pairCentreToCentre);
    EXPECT_EQ(again.zText.Height, 254000);
    // Only zText was changed, so the other text record must still have its built-in height.
    EXPECT_EQ(again.pdText.Height, tagCOUPONTEXT().Height);
    ASSERT_TRUE(again.StoredPosition());
    EXPECT_EQ(*again.StoredPosition(), (std::array<int, 4>{10, 20, 900, 700}));
}

TEST_F(CouponWindowTest, TextSettingsEditedOnTheImpedancePageAreStoredByOkOnly)
{
    const auto edit = [this](const char* height, bool ok) {
        CCouponWindow& w = OpenWindow();
        ASSERT_NE(w.AddCoupon(kCouponZ), nullptr);
        auto* z = dynamic_cast<CZCouponPage*>(w.GetPage(0));
        ASSERT_NE(z, nullptr);
        z->showTextSettings = [height](CCouponTextSettingsDlg& dlg) {
            dlg.charHeight = height;
            return true;
        };
        ASSERT_TRUE(z->EditTextSettings());
        // The labels are drawn with the edited record at once.
        EXPECT_EQ(w.zText.Height, DefaultRecords().ZCouponText.Height);
        ASSERT_TRUE(ok ? w.Ok() : w.Cancel());
        window.reset();
        // The edit has already changed the shared default record, even when Cancel follows.
        // Resetting it forces the next window to take its height from the stored settings.
        DefaultRecords().ZCouponText = tagCOUPONTEXT();
    };
    edit("0.1", true);
    EXPECT_EQ(OpenWindow().zText.Height, 254000);
    window.reset();
    edit("0.2", false);
    // "0.1" was stored as 254000 by the first round. Seeing that value again shows that the
    // cancelled "0.2" never reached the settings.
    EXPECT_EQ(OpenWindow().zText.Height, 254000);
}

TEST_F(CouponWindowTest, ABadStoredPositionReadsAsNone)
{
    // Words, four numbers with a negative one among them, and six numbers all give no position,
    // whereas the view toggle test reads four good numbers back.
    for (const char* stored : {"", "left top", "1 2 -5 7", "1 2 3 4 5 6"}) {
        ProfilePutString("Settings", "CreateCouponDialogPos", stored);
        CCouponWindow& w = OpenWindow();
        EXPECT_FALSE(w.StoredPosition()) << stored;
        window.reset();
    }
}

TEST_F(CouponWindowTest, OkWalkRewritesEveryCouponSpecAndCopiesTheDefinedLayers)
{
    StoreCoupons({kCouponCitc});
    DesignReqSets().AddTail(NotesSet());
    const int boardLayersBefore = board->GetCount();
    CCouponWindow& w = OpenWindow();
    EXPECT_GT(w.Design().layersDefined, 0);  // the board had no mask, silk or border layers
    w.AddCoupon(kCouponD);
    HeadlessUiPort().PushStringAnswer(std::string("Chain"));
    ASSERT_TRUE(w.RenameTab(0));
    ASSERT_TRUE(w.Ok());
    EXPECT_TRUE(w.Closed());
    // The list was "CITC Coupon 1", "Notes" before. OK takes the coupon sets out and appends the
    // current ones in tab order, so "Notes" moves to the front, and the renamed coupon leaves no
    // set under its old name.
    EXPECT_EQ(ReqSetNames(), (std::vector<std::string>{"Notes", "Chain", "D Coupon 1"}));
    // The layers the coupons needed are now defined on the board too.
    EXPECT_GE(board->GetCount(), boardLayersBefore);
    // FindNamed gives a negative number when no layer has the name.
    EXPECT_GE(FindNamed(*board, "CouponBorder"), 0);

    // Opened again: the same tabs.
    window.reset();
    OpenWindow();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"Chain", "D Coupon 1"}));
}

TEST_F(CouponWindowTest, CancelWalkLeavesSpecsLayersAndStackupAsTheyWere)
{
    StoreCoupons({kCouponD});
    // Both snapshots are taken after the coupon is stored and before the window opens, so they
    // hold the state that Cancel has to bring back.
    const std::string before = StackupSectionsText();
    const std::vector<std::string> setsBefore = ReqSetNames();
    CCouponWindow& w = OpenWindow();
    w.AddCoupon(kCouponCitc);
    HeadlessUiPort().PushStringAnswer(std::string("Renamed"));
    w.RenameTab(0);
    // Something changes the stack-up's sets while the window is open.
    DesignReqSets().AddTail(new pxdb::CReqSet(StringId("Made Meanwhile")));
    ASSERT_TRUE(w.Cancel());
    // The set added behind the window's back is gone too: Cancel restores the stack-up as a whole
    // from its copy and does not merely undo the window's own edits.
    EXPECT_EQ(ReqSetNames(), setsBefore);
    EXPECT_EQ(StackupSectionsText(), before);
    EXPECT_LT(FindNamed(*board, "CouponBorder"), 0);
}

TEST_F(CouponWindowTest, EscapeNeverCloses)
{
    CCouponWindow& w = OpenWindow();
    // True marks the request as coming from the Escape key. It is refused and the window stays
    // open, while a plain Cancel() succeeds in the other tests.
    EXPECT_FALSE(w.Cancel(true));
    EXPECT_FALSE(w.Closed());
}

TEST_F(CouponWindowTest, AStackupCopyThatDoesNotReadKeepsTheCurrentOne)
{
    StoreCoupons({kCouponD});
    CCouponWindow& w = OpenWindow(ReadNothing);
    // The failed read is already known once the window is open, before Cancel is asked for.
    ASSERT_TRUE(w.StackupKept());
    DesignReqSets().AddTail(new pxdb::CReqSet(StringId("Made Meanwhile")));
    // Cancel still closes the window, but with no readable copy it leaves the sets alone, so "Made
    // Meanwhile" survives here, unlike in the ordinary Cancel walk.
    ASSERT_TRUE(w.Cancel());
    // Nothing was deleted for a copy that could not come back; the user is told.
    EXPECT_EQ(ReqSetNames(), (std::vector<std::string>{"D Coupon 1", "Made Meanwhile"}));
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("stack-up could not be restored"), std::string::npos);
}

}  // namespace
