// "Part Information" without a window: the rotations a footprint's symmetry offers, the
// candidate turned and back, the designator refused while another part has it, the device list
// and the prefix it proposes, the three buttons without Skip, the answers and their pad marks, and
// the headless run ending on Cancel instead of asking again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartInfoDialog.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

// The two D-codes differ in width alone, and that difference is what separates ODD from CHIP: with
// it a half turn no longer lays each pad on one of its own shape.
constexpr int kPadD = 11;  // 0.6 x 0.7 mm
constexpr int kWidePadD = 12;  // 0.8 x 0.7 mm

// Dialogs here are built directly from a footprint, a device and real flashes, and the tests call
// the handlers a window would call. Whatever a test puts on layer 0 or into the block list is what
// its dialogs see, so a test that needs a taken designator or a second set of pads adds these
// first.
class PartInfoDialogTest : public assemblytest::PartDesignTest {
protected:
    PartInfoDialogTest() : PartDesignTest("part_info_dialog") {}
    void SetUp() override
    {
        // The base goes first because the aperture list, the layer table and AddFootprint used
        // below come from it.
        PartDesignTest::SetUp();
        // Lengths are in hundred-thousandths of a millimetre: 0.6 mm is 60000 and 0.7 mm is 70000.
        ASSERT_TRUE(m_apertures.SetShape(kPadD, ApShapeRectangle, 60000, 70000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(kWidePadD, ApShapeRectangle, 80000, 70000, 0, 0));
        // Pads() puts its flashes on layer 0, so that layer has to count as a top copper layer
        // before a part is made from them.
        m_table->GetLayer(0)->Type = LT_TOP;
        // The pins lie 1 mm left and right of the origin. A half turn therefore carries pin 1 onto
        // pin 2 and back, while a quarter turn would put both where no pad is.
        m_chip = AddFootprint("CHIP", {{-100000, 0}, {100000, 0}}, {kPadD, kPadD});
        m_odd = AddFootprint("ODD", {{-100000, 0}, {100000, 0}}, {kPadD, kWidePadD});
        // RES is made before CAP, yet the device list is expected to show CAP first. The prefixes
        // "R" and "C" are what the proposed designators start with.
        m_res = m_chip->NewDevice("RES", "", "R");
        m_cap = m_chip->NewDevice("CAP", "", "C");
        // The port keeps the messages it was given, so it is emptied here and the tests can
        // compare the complete list with what they caused themselves.
        HeadlessUiPort().Clear();
    }
    // Tests register window objects that live on their own stack. Taking the pointers out here,
    // which also happens after a failed ASSERT, keeps the next test from calling an object that is
    // gone, and gives the headless test a run without a window.
    void TearDown() override
    {
        SetDeviceInfoWindow(nullptr);
        SetPartInfoWindow(nullptr);
        PartDesignTest::TearDown();
    }
    // Flashes the footprint's pins on layer 0, moved by x, and returns them in pin order. A test
    // that builds a second dialog passes another x, such as 1000000 (10 mm), so that the new
    // flashes do not lie on the old ones.
    std::vector<CDbFlash*> Pads(const CFootPrint& fp, int x)
    {
        std::vector<CDbFlash*> out;
        CLayer* top = m_table->GetLayer(0);
        for (const CPin& pin : fp.pins) {
            EXPECT_TRUE(top->AddFlash(TPt<int>(x + pin.location.x, pin.location.y), pin.aperture, 0, 0, 0, false));
            // The flash just added is taken from the last slot, which holds as long as AddFlash
            // appends. The cast relies on that slot holding a flash.
            out.push_back(static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item));
        }
        return out;
    }
    // Registers a part that has a number and a designator but no pins, footprint or device,
    // because the name checks in these tests need nothing more.
    void ExistingPart(const char* name)
    {
        auto* part = new CPartBlock(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = name;
        m_table->RegisterBlock(part);
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    // SetUp fills these anew for each test, since gtest builds a fresh fixture object every time.
    CFootPrint* m_chip = nullptr;
    CFootPrint* m_odd = nullptr;
    CDevice* m_res = nullptr;
    CDevice* m_cap = nullptr;
};

TEST_F(PartInfoDialogTest, EqualPadsOfferAHalfTurnAndUnequalOnesOnlyZero)
{
    CPartInfoDlg chip(*m_table, *m_chip, m_res, Pads(*m_chip, 0), 0, "R1", true, true, 2540);
    ASSERT_TRUE(chip.HasCandidate());
    // The choices are texts in whole degrees, whereas ChooseRotation and ExtraRotation use
    // thousandths of a degree: "180" here is 180000 there.
    EXPECT_EQ(chip.RotationChoices(), (std::vector<std::string>{"0", "180"}));
    EXPECT_TRUE(chip.RotationListEnabled());
    CPartInfoDlg odd(*m_table, *m_odd, nullptr, Pads(*m_odd, 1000000), 0, "U1", false, true, 2540);
    EXPECT_EQ(odd.RotationChoices(), (std::vector<std::string>{"0"}));
    EXPECT_FALSE(odd.RotationListEnabled());
    // A turn that is not in the list is refused by the call itself, not just by the disabled
    // control, and the extra rotation stays 0.
    EXPECT_FALSE(odd.ChooseRotation(180000));
    EXPECT_EQ(odd.ExtraRotation(), 0);
}

TEST_F(PartInfoDialogTest, AHalfTurnAndBackReturnsTheCandidateToItsFirstOrientation)
{
    CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, 0), 0, "R1", true, true, 2540);
    ASSERT_TRUE(dialog.HasCandidate());
    // The first angle is remembered instead of assumed, so the test holds whatever orientation the
    // candidate is given when it is built.
    const int first = dialog.Candidate()->GetAngle();
    ASSERT_TRUE(dialog.ChooseRotation(180000));
    EXPECT_EQ(dialog.ExtraRotation(), 180000);
    EXPECT_NE(dialog.Candidate()->GetAngle(), first);
    EXPECT_FALSE(dialog.ChooseRotation(90000)) << "not offered";
    // The argument is the whole extra turn and not a step to add. After 180000 a choice of 0 turns
    // the candidate back, where adding 0 would leave it as it was.
    ASSERT_TRUE(dialog.ChooseRotation(0));
    EXPECT_EQ(dialog.ExtraRotation(), 0);
    EXPECT_EQ(dialog.Candidate()->GetAngle(), first);
}

TEST_F(PartInfoDialogTest, ADesignatorInUseIsRefusedWithItsNameAndTheEditShowsTheCandidatesAgain)
{
    ExistingPart("R7");
    CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, 0), 0, "R1", true, true, 2540);
    EXPECT_EQ(dialog.refDesText, "R1");
    dialog.refDesText = "R7";
    // A refusal does three things: it reports the name, puts the candidate's own designator back
    // into the edit, and leaves the name counted as not typed by the user, so a later change of
    // device may still propose one.
    EXPECT_FALSE(dialog.CommitRefDes());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The reference designator \"R7\" is already used!"}));
    EXPECT_EQ(dialog.refDesText, "R1");
    EXPECT_FALSE(dialog.RefDesChangedByUser());
    dialog.refDesText = "R8";
    EXPECT_TRUE(dialog.CommitRefDes());
    EXPECT_EQ(dialog.Candidate()->RefDes, "R8");
    EXPECT_TRUE(dialog.RefDesChangedByUser());
    // Yes tests the final name too: typed and not left, it is refused and the dialog stays.
    dialog.refDesText = "R7";
    // False means that the dialog stays open. The refusal has again restored the candidate's name,
    // now R8, which is why the second OnYes succeeds without the test typing anything in between.
    EXPECT_FALSE(dialog.OnYes());
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(dialog.OnYes());
    EXPECT_EQ(dialog.Answer(), PartInfoAnswer::Yes);
    EXPECT_EQ(dialog.FinalRefDes(), "R8");
}

TEST_F(PartInfoDialogTest, TheDeviceListStartsWithNewAndAnotherPrefixProposesItsNextFreeName)
{
    ExistingPart("C1");
    CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, 0), 0, "R1", true, true, 2540);
    // "<New>" takes index 0, which moves the devices up by one: CAP is 1 and RES is 2. RES was
    // passed to the constructor, hence the selection of 2.
    EXPECT_EQ(dialog.DeviceEntries(), (std::vector<std::string>{"<New>", "CAP", "RES"}));
    EXPECT_EQ(dialog.SelectedDevice(), 2);
    EXPECT_EQ(dialog.Question(), "Add selected pins as instance of \"RES\"?");
    dialog.SelectDevice(0);
    EXPECT_EQ(dialog.Question(), "Add selected pins as instance of a new device?");
    EXPECT_EQ(dialog.refDesText, "R1") << "<New> proposes nothing";
    dialog.SelectDevice(1);
    EXPECT_EQ(dialog.Question(), "Add selected pins as instance of \"CAP\"?");
    // CAP has the prefix "C" where RES has "R", so the designator is proposed afresh. C1 is taken
    // by the existing part, which makes C2 the next free name, and the candidate receives it
    // together with the edit.
    EXPECT_EQ(dialog.refDesText, "C2");
    EXPECT_EQ(dialog.Candidate()->RefDes, "C2");
    EXPECT_FALSE(dialog.RefDesChangedByUser()) << "proposed, not typed";
    // Once the user typed a name, a device changes only the question.
    dialog.refDesText = "X5";
    ASSERT_TRUE(dialog.CommitRefDes());
    // RES would normally bring back a name starting with "R". The typed X5 survives because
    // CommitRefDes has marked the designator as the user's.
    dialog.SelectDevice(2);
    EXPECT_EQ(dialog.refDesText, "X5");
    ASSERT_TRUE(dialog.OnYes());
    EXPECT_EQ(dialog.FinalDevice(), m_res);
}

TEST_F(PartInfoDialogTest, WithoutADeviceChoiceTheListHoldsOnlyTheDevice)
{
    // With both flags false the device list is disabled and Skip is hidden. "<New>" is missing as
    // well, so index 0 now means CAP itself, and selecting it must ask about CAP and not about a
    // new device.
    CPartInfoDlg dialog(*m_table, *m_chip, m_cap, Pads(*m_chip, 0), 0, "C1", false, false, 2540);
    EXPECT_EQ(dialog.DeviceEntries(), (std::vector<std::string>{"CAP"}));
    EXPECT_FALSE(dialog.DeviceListEnabled());
    EXPECT_FALSE(dialog.SkipShown());
    dialog.SelectDevice(0);
    EXPECT_EQ(dialog.Question(), "Add selected pins as instance of \"CAP\"?");
}

TEST(PartInfoButtons, WithoutSkipTheThreeButtonsSpreadOverTheWidth)
{
    // Each pair is a left edge and a width. Three buttons of 100 leave 100 of the 400 free, which
    // makes four gaps of 25: the buttons start at 25, at 25 + 100 + 25 = 150 and at 275, and the
    // last ends 25 before the right edge.
    const auto places = CPartInfoDlg::ThreeButtonPlaces(400);
    EXPECT_EQ(places[0], (std::array<int, 2>{25, 100}));
    EXPECT_EQ(places[1], (std::array<int, 2>{150, 100}));
    EXPECT_EQ(places[2], (std::array<int, 2>{275, 100}));
}

TEST_F(PartInfoDialogTest, NoSkipAndCancelClearThePadsPartMarks)
{
    // These are the answers that leave no part behind. Yes is not among them, because the pads
    // then belong to the accepted part.
    for (const PartInfoAnswer answer : {PartInfoAnswer::No, PartInfoAnswer::Skip, PartInfoAnswer::Cancel}) {
        const std::vector<CDbFlash*> pads = Pads(*m_chip, 0);
        CPartInfoDlg dialog(*m_table, *m_chip, m_res, pads, 0, "R1", true, true, 2540);
        // OnClose is called directly, so the test reaches the release of the pads without the name
        // check that OnYes makes first. A mark of -1 means that a pad belongs to no part.
        dialog.OnClose(answer);
        EXPECT_EQ(dialog.Answer(), answer);
        for (CDbFlash* pad : pads)
            EXPECT_EQ(pad->GetPartId(), -1) << static_cast<int>(answer);
    }
}

TEST_F(PartInfoDialogTest, NewDeviceAtYesComesFromDeviceInformationAndItsCancelCancels)
{
    // Plays the user of the device window: it notes the prefix the dialog was opened with, types a
    // name, and returns whether the window was confirmed.
    struct InfoWindow final : IDeviceInfoWindow {
        bool ShowDeviceInfo(CDeviceInfoDlg& d) override
        {
            prefix = d.prefix;
            d.name = "NEWDEV";
            return answer;
        }
        std::string prefix;
        // Starts as false, so the first run is the cancelled one.
        bool answer = false;
    } info;
    SetDeviceInfoWindow(&info);
    {
        CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, 0), 0, "R1", true, true, 2540);
        dialog.SelectDevice(0);
        // True says that the dialog is finished, not that the part was accepted: cancelling the
        // device window closes this dialog too, with Cancel as its answer. Callers have to read
        // Answer() and not the return value.
        EXPECT_TRUE(dialog.OnYes());
        EXPECT_EQ(dialog.Answer(), PartInfoAnswer::Cancel);
        // "<New>" is selected and has no prefix of its own, so the one proposed is taken from RES,
        // the device the candidate was built with.
        EXPECT_EQ(info.prefix, "R") << "the prefix of the candidate's device";
    }
    // The first dialog is gone by now, as its block has ended. The second run differs in the
    // confirmed window and in pads 10 mm away.
    info.answer = true;
    CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, 1000000), 0, "R1", true, true, 2540);
    dialog.SelectDevice(0);
    ASSERT_TRUE(dialog.OnYes());
    EXPECT_EQ(dialog.Answer(), PartInfoAnswer::Yes);
    ASSERT_NE(dialog.FinalDevice(), nullptr);
    EXPECT_EQ(dialog.FinalDevice()->name, "NEWDEV");
}

TEST_F(PartInfoDialogTest, HeadlessARefusedDesignatorEndsOnCancelAndAGoodOneOnYes)
{
    ExistingPart("R1");
    CPartInfoDlg refused(*m_table, *m_chip, m_res, Pads(*m_chip, 0), 0, "R2", true, true, 2540);
    refused.refDesText = "R1";
    // The refusal puts R2 back into the edit, so a second attempt would go through. Without a
    // window nobody has seen the message, and the run has to end on Cancel instead of accepting a
    // name that was not asked for.
    EXPECT_EQ(RunPartInfoDialog(refused), PartInfoAnswer::Cancel);

    CPartInfoDlg good(*m_table, *m_chip, m_res, Pads(*m_chip, 1000000), 0, "R2", true, true, 2540);
    EXPECT_EQ(RunPartInfoDialog(good), PartInfoAnswer::Yes);
    EXPECT_EQ(good.FinalRefDes(), "R2");
}

TEST_F(PartInfoDialogTest, TheQuestionOfARunProposesTheNextFreeNameAndAddsTheChosenTurn)
{
    ExistingPart("R1");
    // Answers from inside ShowPartInfo as a user would, turning the candidate first and then
    // pressing Yes. The proposal is copied beforehand, since it is the text the user would have
    // found in the edit.
    struct Window final : IPartInfoWindow {
        void ShowPartInfo(CPartInfoDlg& d) override
        {
            proposed = d.refDesText;
            d.ChooseRotation(180000);
            d.OnYes();
        }
        std::string proposed;
    } window;
    SetPartInfoWindow(&window);
    const PartQuestion ask = PartInfoQuestion(*m_table, true, true, 2540);
    const std::vector<CDbFlash*> pads = Pads(*m_chip, 0);
    // Rotation, device and designator are handed over and changed in place. The designator goes in
    // empty, so the question has to find one: R1 is taken and R2 comes back.
    int rotation = 0;
    CDevice* device = m_res;
    std::string refDes;
    EXPECT_EQ(ask(pads, rotation, device, refDes), PartAnswer::Ok);
    EXPECT_EQ(window.proposed, "R2");
    EXPECT_EQ(refDes, "R2");
    // The turn chosen in the dialog is added to the rotation passed in: 0 + 180000.
    EXPECT_EQ(rotation, 180000);
    EXPECT_EQ(device, m_res);
    // Without a device there is nothing to ask about.
    CDevice* none = nullptr;
    EXPECT_EQ(ask(pads, rotation, none, refDes), PartAnswer::Ok);
}

}  // namespace

namespace {

// Appends each call to a list, which lets the tests check number and order as well as the last
// state. A null entry among the candidates is the moment the part is taken off the view.
struct RecordingPreview final : IPartInfoPreview {
    void CentreOn(const TRct<int>& box) override { centred.push_back(box); }
    void Move(PartInfoView step) override { moves.push_back(step); }
    void Redraw() override { ++redraws; }
    void ShowCandidate(const CPartBlock* candidate) override { candidates.push_back(candidate); }
    std::vector<TRct<int>> centred;
    std::vector<PartInfoView> moves;
    std::vector<const CPartBlock*> candidates;
    int redraws = 0;
};

// The candidate is drawn over its pads from the first preview on, again after each view step, and
// taken off the view by every answer (and by a dialog that goes without one).
TEST_F(PartInfoDialogTest, TheCandidateIsShownOverItsPadsUntilTheAnswer)
{
    RecordingPreview preview;
    SetPartInfoPreview(&preview);
    struct Case {
        const char* what;
        int answer;  // 0 Yes, 1 No, 2 none (the dialog just goes)
    } cases[] = {{"Yes", 0}, {"No", 1}, {"no answer", 2}};
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        preview.candidates.clear();
        const CPartBlock* shown = nullptr;
        {
            // The name is built from x before x moves on, giving R1, R1000001 and R2000001. The
            // cases thus share neither pads nor designators, and the part accepted under Yes
            // cannot make a later name a duplicate.
            CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, x), 0, "R" + std::to_string(x + 1), true, true,
                                2540);
            x += 1000000;
            ASSERT_TRUE(dialog.HasCandidate());
            shown = dialog.Candidate();
            dialog.ShowPreview(true);
            dialog.MoveView(PartInfoView::ZoomIn);
            EXPECT_EQ(preview.candidates, (std::vector<const CPartBlock*>{shown, shown}));
            if (c.answer == 0)
                EXPECT_TRUE(dialog.OnYes());
            else if (c.answer == 1)
                dialog.OnClose(PartInfoAnswer::No);
            if (c.answer != 2) {
                EXPECT_EQ(preview.candidates.back(), nullptr);
            }
        }
        // Checked after the block, when the dialog has been destroyed. Exactly one null is
        // expected: the destructor must send it if there was no answer and must not repeat it if
        // there was. The pointer is compared by address alone, as the candidate may no longer
        // exist.
        EXPECT_EQ(preview.candidates, (std::vector<const CPartBlock*>{shown, shown, nullptr}));
    }
    // The preview is a local object and the fixture's TearDown resets just the two windows, so it
    // is taken out here.
    SetPartInfoPreview(nullptr);
}

TEST_F(PartInfoDialogTest, ThePreviewCentresOnThePadsAndTheViewButtonsMoveTheView)
{
    RecordingPreview preview;
    SetPartInfoPreview(&preview);
    const std::vector<CDbFlash*> pads = Pads(*m_chip, 0);
    CPartInfoDlg dialog(*m_table, *m_chip, m_res, pads, 0, "R1", true, true, 2540);
    dialog.ShowPreview(true);
    ASSERT_EQ(preview.centred.size(), 1u);
    // The union of the two pads, about the origin.
    TRct<int> both = TRct<int>::Empty();
    for (CDbFlash* pad : pads)
        both.Union(pad->GetExtents());
    EXPECT_EQ(preview.centred[0], both);
    // The pads lie at -100000 and 100000 with equal sizes, so the middle of their common box is
    // the origin.
    EXPECT_EQ(preview.centred[0].GetCenter(), TPt<int>(0, 0));
    dialog.MoveView(PartInfoView::ZoomIn);
    dialog.MoveView(PartInfoView::PanLeft);
    EXPECT_EQ(preview.moves, (std::vector<PartInfoView>{PartInfoView::ZoomIn, PartInfoView::PanLeft}));
    EXPECT_EQ(preview.centred.size(), 1u) << "only the opening centres";
    // The back side turns over, unless the squeegee view keeps it off.
    EXPECT_FALSE(dialog.Backside());
    dialog.ToggleBackside();
    EXPECT_TRUE(dialog.Backside());
    dialog.ToggleBackside();
    EXPECT_FALSE(dialog.Backside());
    // This switch belongs to the shared environment and not to the dialog, so it has to be put
    // back below or it would reach the tests that follow.
    GetEnvironment().SqueegeeView = true;
    dialog.ToggleBackside();
    EXPECT_FALSE(dialog.Backside());
    GetEnvironment().SqueegeeView = false;
    // The count covers the whole test: three toggles, the opening and two view steps come to three
    // redraws.
    EXPECT_EQ(preview.redraws, 3);
    SetPartInfoPreview(nullptr);
}

}  // namespace

namespace {

// A highlight table of one slot: what it holds and how often it was drawn.
struct OneSlotHighlights final : CNullHighlights {
    // Does nothing and is there for its address: StandardProc has to return a non-null function
    // before anything can be registered.
    static void Proc(void*, int, int, int) {}
    // Accepts one registration, always as slot 0, and answers -1 without a function or a colour.
    // The pointers are stored as they come, so a test reads the dialog's live list and colour
    // through them.
    int AddHighlightProc(HighlightProc proc, void* d, int* c) override
    {
        if (!proc || !c)
            return -1;
        data = d;
        colour = c;
        return 0;
    }
    // Whatever the slot, a null data pointer is the sign the test looks for that the pads were
    // released. The colour pointer stays and must not be read afterwards.
    void RemoveHighlightProc(int) override { data = nullptr; }
    bool IsHighlightProcData(int slot, const void* d) override { return slot == 0 && d && d == data; }
    void CallHighlightProc(int, int c, int, int) override { calls.push_back(c); }
    HighlightProc StandardProc(HighlightKind kind) override
    {
        return kind == HighlightKind::ItemPtrList ? &Proc : nullptr;
    }
    void* data = nullptr;
    int* colour = nullptr;
    std::vector<int> calls;
};

TEST_F(PartInfoDialogTest, ThePadsAreHighlightedWhileTheQuestionIsShownAndReleasedByItsAnswer)
{
    OneSlotHighlights table;
    SetHighlights(&table);
    RecordingPreview preview;
    SetPartInfoPreview(&preview);
    const std::vector<CDbFlash*> pads = Pads(*m_chip, 0);
    {
        CPartInfoDlg dialog(*m_table, *m_chip, m_res, pads, 0, "R1", true, true, 2540);
        dialog.ShowPreview(true);
        ASSERT_NE(table.data, nullptr);
        // The table holds an untyped pointer. The cast is right for the ItemPtrList kind, the one
        // kind for which StandardProc returns a function, and the list must have one entry for
        // each of the two pads.
        const auto* items = static_cast<const std::vector<CDbItem*>*>(table.data);
        EXPECT_EQ(items->size(), 2u);
        EXPECT_EQ(*table.colour, 13);
        dialog.MoveView(PartInfoView::PanUp);
        // One draw comes from opening the preview and one from the view step, since a moved view
        // has to show the highlight again.
        EXPECT_EQ(table.calls, (std::vector<int>{kHighlightOwnColour, kHighlightOwnColour}));
        dialog.OnClose(PartInfoAnswer::No);
        EXPECT_EQ(table.data, nullptr) << "No releases the pads";
        // The last draw gives the pads their own colours back. Dropping the registration alone
        // would leave them painted as highlighted.
        EXPECT_EQ(table.calls.back(), kHighlightItemColours);
    }
    {
        // A dialog that goes without an answer releases them too.
        CPartInfoDlg dialog(*m_table, *m_chip, m_res, Pads(*m_chip, 1000000), 0, "R1", true, true, 2540);
        dialog.ShowPreview(true);
        EXPECT_NE(table.data, nullptr);
    }
    EXPECT_EQ(table.data, nullptr);
    SetPartInfoPreview(nullptr);
    SetHighlights(nullptr);
}

}  // namespace
