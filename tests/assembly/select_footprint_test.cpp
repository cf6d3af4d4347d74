// A part identified from the pads the user picked: a new footprint (name, pin types, device) or the
// library's, the part on the picked pads, its further instances on both copper layers with the
// result text, picks on paste mapped to copper, the window selection, the macro form, and what an
// exception leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/HotKeys.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintInfoDialog.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/SelectFootprint.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/TPt.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"
#include "support/HeldModifierKeys.h"

namespace selectfp_test {

// Three pins, the third off the middle, so that no turn maps the pattern onto its mirror image.
const TPt<int> kPins[] = {{0, 0}, {190000, 0}, {60000, 220000}};
// Coordinates run at 100000 units to the millimetre, so the 60000 by 70000 that SetUp gives this
// D-code is the size named here. The sides differ, so a quarter turn changes the pad's outline and
// needs a D-code of its own.
constexpr int kPadD = 11;  // 0.6 x 0.7 mm
constexpr int kPadTurnedD = 12;  // the same pad a quarter turned
// Indexes into the layer table, in step with the order of the types SetUp passes to TypeLayers: 0
// is LT_TOP, 1 is LT_BOTTOM, 2 is LT_PASTE_TOP. Changing that list means changing these too.
constexpr int kTop = 0, kBottom = 1, kPasteTop = 2;

// True when an entry has exactly this text. On a miss it also adds a test failure for each entry
// in the log, to show what was written instead. So it suits EXPECT_TRUE only: asking for the
// absence of a line would fail the test by itself as soon as anything else is logged.
bool Logged(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text == text)
            return true;
    for (const auto& e : LogEntries())
        ADD_FAILURE() << "logged: " << e.text;
    return false;
}

// Each test gets a fresh design, and the tests that loop over cases call TearDown and SetUp
// themselves at the top of the loop. The calls still pair up: the framework's SetUp is closed by
// the first case's TearDown, and the last case's SetUp by the framework's TearDown.
class SelectFootprintTest : public assemblytest::PartDesignTest {
protected:
    SelectFootprintTest() : PartDesignTest("select_footprint", {.designApertures = true, .intrinsics = true}) {}
    void SetUp() override
    {
        // The base goes first because the shapes and layer types below are set on what it
        // prepares. In TearDown the order is reversed and the base goes last.
        PartDesignTest::SetUp();
        HeadlessUiPort().Clear();
        ASSERT_TRUE(m_apertures.SetShape(kPadD, ApShapeRectangle, 60000, 70000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(kPadTurnedD, ApShapeRectangle, 70000, 60000, 0, 0));
        TypeLayers({LT_TOP, LT_BOTTOM, LT_PASTE_TOP, LT_PASTE_BOT});
    }
    void TearDown() override
    {
        // Tests set this flag through GetDesignEnv(), not on a member of the fixture, so it is put
        // back here; otherwise a test that ran as a macro would leave the next one without message
        // boxes.
        GetDesignEnv().MacroRunning = 0;
        HeadlessUiPort().Clear();
        PartDesignTest::TearDown();
    }
    // The pattern's pads placed at the angle (mirrored in x first) around the point, in pin order.
    std::vector<CDbFlash*> Place(int layer, const TPt<int>& at, int angle, bool mirror)
    {
        // Angles are in thousandths of a degree, so 90000 is a quarter turn. Both D-codes are
        // handed over so that the pads can turn along with the pattern.
        return PlacePads(layer, {std::begin(kPins), std::end(kPins)}, at, angle, mirror, kPadD, kPadTurnedD);
    }
    CFootPrintLibrary& Library() { return GetFootPrintLibrary(*m_table); }
    std::vector<std::string> MessageTexts() const
    {
        // Joins caption and text of each box in the order shown, as in "Warning: Footprint name
        // must be specified.", so that one comparison checks the number of boxes, their order and
        // their wording.
        std::vector<std::string> texts;
        for (const auto& m : HeadlessUiPort().Messages())
            texts.push_back(m.request.caption + ": " + m.request.text);
        return texts;
    }
};

SelectFootprintSettings NoPrompts()
{
    // The other fields keep their defaults. Among these the instance search is on for both sides,
    // which is why tests that want just the one part switch findOnTop and findOnBottom off.
    SelectFootprintSettings s;
    s.noPrompts = true;
    return s;
}

TEST_F(SelectFootprintTest, NewFootprintWithoutPromptsAndItsInstancesOnBothSides)
{
    std::vector<CDbFlash*> picked = Place(kTop, TPt<int>(500000, 500000), 0, false);
    Place(kTop, TPt<int>(1500000, 500000), 90000, false);
    Place(kBottom, TPt<int>(2500000, 500000), 0, true);
    // The mirror image of the pattern on the top is another land pattern: not an instance.
    Place(kTop, TPt<int>(3500000, 500000), 0, true);
    CAnalysisErrorList errors;
    // The call takes the selection by reference and empties it on success, so it works on a copy;
    // picked is still needed below to compare with the first part's pins.
    std::vector<CDbFlash*> pads = picked;
    const FromPinsResult r = IdentifyPartFromPins(*m_table, pads, NoPrompts(), false, &errors);
    EXPECT_TRUE(r.partMade);
    EXPECT_TRUE(r.newFootprint);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(pads.empty()) << "the selection is emptied once the part is made";
    ASSERT_EQ(Library().GetCount(), 1u);
    const CFootPrint& fp = *Library().footprints.front();
    EXPECT_EQ(fp.name, "SMD3_1") << "the generated name";
    EXPECT_EQ(r.footprint, fp.name);
    for (const CPin& pin : fp.pins)
        EXPECT_EQ(pin.mountType, PIN_MOUNT_SURFACE);
    ASSERT_EQ(fp.devices.size(), 1u) << "a default device";
    EXPECT_EQ(fp.devices.front()->name, "RD_SMD3_1");
    EXPECT_EQ(r.additional, 2);
    EXPECT_EQ(r.message, "Found 2 additional instances of \"SMD3_1\".");
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Part Identification: Found 2 additional instances of \"SMD3_1\"."}));
    const std::vector<CPartBlock*> parts = Parts();
    // Three is the picked part plus the two additional instances: the quarter-turned one on top
    // and the mirrored one on the bottom. The ASSERT also guards the indexes 0 to 2 used below.
    ASSERT_EQ(parts.size(), 3u);
    std::vector<CDbFlash*> first;
    for (int pin = 0; pin < 3; ++pin)
        first.push_back(static_cast<CDbFlash*>(PartPinItem(*parts[0], pin)));
    // Both lists are sorted by address, so they are compared as sets: the pins need not be
    // numbered in the order of the picks.
    std::sort(first.begin(), first.end());
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(first, picked) << "the first part stands on the picked pads";
    EXPECT_TRUE(parts[1]->Top);
    EXPECT_FALSE(parts[2]->Top);
    // The difference is compared because the first part's own angle is not what is tested here. It
    // is normalised since a plain subtraction can leave the range of one turn, as 0 - 270000 does
    // for the same quarter turn.
    EXPECT_EQ(NormalisePartAngle(parts[1]->GetAngle() - parts[0]->GetAngle()), 90000);
}

TEST_F(SelectFootprintTest, NothingMoreFoundAndTheMacroShowsNoBox)
{
    struct Case {
        const char* what;
        bool macro;
        size_t boxes;
    } cases[] = {{"interactive", false, 1}, {"macro", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh design for each case: the expected text names "SMD3_1" both times, which needs a
        // library without the footprint of the case before.
        TearDown();
        SetUp();
        GetDesignEnv().MacroRunning = c.macro ? 1 : 0;
        std::vector<CDbFlash*> pads = Place(kTop, TPt<int>(500000, 500000), 0, false);
        const FromPinsResult r = IdentifyPartFromPins(*m_table, pads, NoPrompts(), false, nullptr);
        EXPECT_TRUE(r.partMade);
        // Zero means the search ran and found nothing. That differs from -1, which says there was
        // no search because both sides were off.
        EXPECT_EQ(r.additional, 0);
        EXPECT_EQ(r.message, "Found no additional instances of \"SMD3_1\".");
        EXPECT_EQ(HeadlessUiPort().Messages().size(), c.boxes);
        EXPECT_TRUE(Logged("Part Identification: Found no additional instances of \"SMD3_1\"."));
    }
}

TEST_F(SelectFootprintTest, LibraryFootprintThatFitsIsTakenAndKeepsTheRunsTolerance)
{
    // A first run makes the footprint; its tolerance is then set apart from the run's.
    std::vector<CDbFlash*> pads = Place(kTop, TPt<int>(500000, 500000), 0, false);
    SelectFootprintSettings once = NoPrompts();
    once.findOnTop = once.findOnBottom = false;
    IdentifyPartFromPins(*m_table, pads, once, false, nullptr);
    ASSERT_EQ(Library().GetCount(), 1u);
    CFootPrint& fp = *Library().footprints.front();
    // 900 differs from the 3000 that the second run passes, so reading 3000 at the end shows that
    // the run wrote its tolerance into the existing footprint. The reference fp stays usable for
    // that check because the run takes this footprint and makes no new one.
    fp.tolerance = 900;
    pads = Place(kTop, TPt<int>(1500000, 500000), 180000, false);
    SelectFootprintSettings run = NoPrompts();
    run.tolerance = 3000;
    run.findOnTop = run.findOnBottom = false;
    const FromPinsResult r = IdentifyPartFromPins(*m_table, pads, run, false, nullptr);
    EXPECT_TRUE(r.partMade);
    EXPECT_FALSE(r.newFootprint);
    EXPECT_EQ(r.additional, -1) << "no instance search with both sides off";
    EXPECT_EQ(Library().GetCount(), 1u);
    EXPECT_EQ(fp.tolerance, 3000);
    ASSERT_EQ(Parts().size(), 2u);
    EXPECT_EQ(NormalisePartAngle(Parts()[1]->GetAngle() - Parts()[0]->GetAngle()), 180000);
}

TEST_F(SelectFootprintTest, BadSelectionsMakeNothing)
{
    std::vector<CDbFlash*> none;
    // An empty selection is answered with a message box even though prompts are off. The refusals
    // further down are looked for in the log instead.
    IdentifyPartFromPins(*m_table, none, NoPrompts(), false, nullptr);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Warning: Pins must be selected before the footprint can be created!"}));
    // D-code 77 is given no shape in this fixture while kPadD has one, hence "1 of 2". One such
    // pad is enough to refuse the whole selection.
    std::vector<CDbFlash*> undefined = {Flash(kTop, TPt<int>(0, 0), 77), Flash(kTop, TPt<int>(100000, 0), kPadD)};
    const FromPinsResult r = IdentifyPartFromPins(*m_table, undefined, NoPrompts(), false, nullptr);
    EXPECT_FALSE(r.partMade);
    EXPECT_TRUE(Logged("Footprint Identification: 1 of 2 selected pads have no aperture; no footprint is made."));
    EXPECT_EQ(Library().GetCount(), 0u);
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(undefined.size(), 2u) << "the selection stays";
    // Pads stacked on one spot are no pins of one part; the macro's window over a stack of 10^5 of
    // them ends at once with the same line.
    std::vector<CDbFlash*> stacked = {Flash(kTop, TPt<int>(900000, 0), kPadD), Flash(kTop, TPt<int>(900000, 0), kPadD),
                                      Flash(kTop, TPt<int>(1000000, 0), kPadD)};
    // The line counts the pads beyond the first on each spot: three pads on two spots give 1, and
    // the 100000 pads on a single spot below give 99999.
    IdentifyPartFromPins(*m_table, stacked, NoPrompts(), false, nullptr);
    EXPECT_TRUE(Logged("Footprint Identification: 1 of 3 selected pads lie on another selected pad; no footprint is made."));
    for (int k = 0; k < 100000; ++k)
        m_layers[kBottom]->AddFlash(TPt<int>(5000000, 5000000), kPadD, 0, 0, 0, false);
    // The window reaches 100000 units to each side of the stack at 5000000, so it takes in the
    // stack and none of the pads placed earlier in this test.
    const FromPinsResult r2 = IdentifyPartAtPointMacro(*m_table, TPt<int>(4900000, 4900000), TPt<int>(5100000, 5100000));
    EXPECT_FALSE(r2.partMade);
    EXPECT_TRUE(Logged("Footprint Identification: 99999 of 100000 selected pads lie on another selected pad; no "
                       "footprint is made."));
    EXPECT_EQ(Library().GetCount(), 0u);
    EXPECT_TRUE(Parts().empty());
}

TEST_F(SelectFootprintTest, PinsOfAPartAreNotTakenForAnother)
{
    std::vector<CDbFlash*> first = Place(kTop, TPt<int>(500000, 500000), 0, false);
    const std::vector<CDbFlash*> other = Place(kTop, TPt<int>(1500000, 500000), 0, false);
    SelectFootprintSettings s = NoPrompts();
    // The search must be off here: other is the same pattern on the same side, so the first run
    // would make a part of it too and its pads would no longer be free for the second case.
    s.findOnTop = s.findOnBottom = false;
    std::vector<CDbFlash*> pads = first;
    ASSERT_TRUE(IdentifyPartFromPins(*m_table, pads, s, false, nullptr).partMade);
    ASSERT_EQ(Parts().size(), 1u);
    const int32_t owner = Parts().front()->Id;
    struct Case {
        const char* what;
        std::vector<CDbFlash*> picked;
        const char* line;
    } cases[] = {
        {"the part's pins again", first,
         "Footprint Identification: 3 of 3 selected pads are pins of a part already; no footprint is made."},
        {"free pads and one pin of the part", {other[0], other[1], first[2]},
         "Footprint Identification: 1 of 3 selected pads are pins of a part already; no footprint is made."},
    };
    // The cases share one design, without a new SetUp. A refusal must therefore leave parts,
    // library and pad ownership as they were, which the checks in the loop confirm each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CDbFlash*> picked = c.picked;
        const FromPinsResult r = IdentifyPartFromPins(*m_table, picked, s, false, nullptr);
        EXPECT_FALSE(r.partMade);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(picked.size(), 3u) << "the selection stays";
        EXPECT_EQ(Parts().size(), 1u);
        EXPECT_EQ(Library().GetCount(), 1u);
        for (const CDbFlash* pad : first)
            EXPECT_EQ(pad->GetPartId(), owner) << "the part keeps its pins";
        // A negative part id marks a pad that belongs to no part. In the mixed case this shows
        // that the two free pads were not claimed before the third was found to be taken.
        for (const CDbFlash* pad : other)
            EXPECT_LT(pad->GetPartId(), 0);
    }
    // Once the part is gone its pads are free to pick.
    ASSERT_TRUE(m_table->DeletePartBlockById(owner));
    pads = first;
    EXPECT_TRUE(IdentifyPartFromPins(*m_table, pads, s, false, nullptr).partMade);
    EXPECT_EQ(Parts().size(), 1u);
}

TEST_F(SelectFootprintTest, PastePicksBecomeTheCopperPadsUnder)
{
    // The call below passes a tolerance of 2540, so an offset of 1000 fits directly. At 15000 the
    // paste pad reaches 15000 + 30000 = 45000 from the copper pad's centre, within the 50000 half
    // width of D-code 13. At 20000 over an equal pad it reaches 50000, past the half width of
    // 30000, and the offset is above the tolerance.
    struct Case {
        const char* what;
        TPt<int> offset;  // of the third copper pad from its paste pad
        int dcode;  // of the third copper pad
        bool mapped;
    } cases[] = {{"within the tolerance", {1000, 0}, kPadD, true},
                 {"its box holds the paste pad's", {15000, 0}, 13, true},
                 {"beside it, beyond the tolerance", {20000, 0}, kPadD, false},
                 {"far off", {400000, 0}, kPadD, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(m_apertures.SetShape(13, ApShapeRectangle, 100000, 100000, 0, 0));
        std::vector<CDbFlash*> paste = Place(kPasteTop, TPt<int>(500000, 500000), 0, false);
        std::vector<CDbFlash*> copper;
        // The first two copper pads lie exactly under their paste pads; just the third varies, so
        // it alone decides the outcome of each case.
        for (size_t i = 0; i < paste.size(); ++i) {
            TPt<int> at = paste[i]->GetLocation();
            if (i == 2)
                at += c.offset;
            copper.push_back(Flash(kTop, at, i == 2 ? c.dcode : kPadD));
        }
        std::vector<CDbFlash*> pads = paste;
        EXPECT_EQ(MapPadsToCopper(*m_table, pads, 2540), c.mapped);
        // The mapping is all or nothing: when the third pad finds no copper, the selection keeps
        // its paste pads, including the two that did have a match.
        EXPECT_EQ(pads, c.mapped ? copper : paste);
    }
}

TEST_F(SelectFootprintTest, InsertAsksOnlyForThePrefixAndCancelDiscardsTheFootprint)
{
    struct Case {
        std::optional<std::string> answer;
        size_t footprints;
        size_t parts;
    } cases[] = {{std::string("Q"), 1, 1}, {std::nullopt, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("Cancel"));
        TearDown();
        SetUp();
        // The answer has to be queued before the call and after SetUp, which clears the port. An
        // empty optional plays the Cancel button.
        HeadlessUiPort().PushStringAnswer(c.answer);
        std::vector<CDbFlash*> pads = Place(kTop, TPt<int>(500000, 500000), 0, false);
        const size_t picked = pads.size();
        SelectFootprintSettings s = NoPrompts();
        s.findOnTop = s.findOnBottom = false;
        IdentifyPartFromPins(*m_table, pads, s, true, nullptr);
        const auto asked = HeadlessUiPort().StringDialogs();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Device Reference Designator Prefix");
        EXPECT_EQ(asked[0].initial, "RD");
        EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << "nothing else is asked";
        EXPECT_EQ(Library().GetCount(), c.footprints);
        EXPECT_EQ(Parts().size(), c.parts);
        EXPECT_EQ(pads.size(), c.parts ? 0u : picked) << "a cancel leaves the pads selected";
        if (c.parts) {
            // The typed "Q" replaces the proposed "RD", and as the design holds no part yet the
            // first free number is 1.
            EXPECT_EQ(Parts()[0]->RefDes, "Q1");
        }
    }
}

// "Footprint Information": an empty name and one the library has are refused with their warnings,
// the keep-order box counts only for pins picked in order.
TEST_F(SelectFootprintTest, TheFootprintInformationAnswersAreChecked)
{
    Library().NewFootPrint()->name = "TAKEN";
    // "taken" passes beside the existing "TAKEN": names that differ only in case count as
    // different. That row is also the one with pins not picked in order, where OnOK has to clear
    // the box.
    struct Case {
        const char* name;
        bool pickedInOrder;
        bool ok;
        const char* warning;
    } const cases[] = {
        {"", true, false, "Footprint name must be specified."},
        {"TAKEN", true, false, "Footprint name already exists, the name must be unique."},
        {"taken", false, true, nullptr},
        {"NEW", true, true, nullptr},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        CFootPrintInfoDlg dialog(&Library(), c.name, c.pickedInOrder, true, false);
        EXPECT_EQ(dialog.KeepOrderEnabled(), c.pickedInOrder) << c.name;
        EXPECT_EQ(dialog.keepOrder, c.pickedInOrder) << "unticked when disabled";
        // Ticked by hand even where the box is disabled, so that the check after OnOK shows it is
        // cleared again for pins not picked in order. Where OnOK refuses the name, the box is not
        // checked.
        dialog.keepOrder = true;
        EXPECT_EQ(dialog.OnOK(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(dialog.keepOrder, c.pickedInOrder) << c.name;
        }
        EXPECT_EQ(MessageTexts(), c.warning ? std::vector<std::string>{std::string("Warning: ") + c.warning}
                                            : std::vector<std::string>{})
            << c.name;
    }
}

namespace {

// A window that answers as told and records what it was shown.
struct ScriptedInfoWindow final : IFootprintInfoWindow {
    bool answer = true;
    std::string name;
    FootprintMount mount = FootprintMount::SurfaceMount;
    bool shiftOnly = false;
    std::vector<std::string> shown;
    bool ShowFootprintInfo(CFootPrintInfoDlg& dialog) override
    {
        // Recorded before the answer, so shown counts cancelled windows too and holds the name
        // proposed by the caller, not the one filled in below.
        shown.push_back(dialog.name);
        if (!answer)
            return false;
        dialog.name = name;
        dialog.mount = mount;
        dialog.shiftOnly = shiftOnly;
        // Goes through the dialog's own check, so a scripted name that is empty or already in the
        // library is refused here as it would be for a user.
        return dialog.OnOK();
    }
};

struct ScriptedDeviceWindows final : IDeviceChoiceWindows {
    int pick = -1;  // -1: Cancel
    int shown = 0;
    bool ShowSelectDevice(CDeviceSelectDlg& dialog) override
    {
        ++shown;
        if (pick < 0)
            return false;
        // The pick is an index into the footprint's devices: 0 is the default device and 1 the one
        // added by the test. It must be set before OnOK, which takes over the choice.
        dialog.selected = pick;
        dialog.OnOK();
        return true;
    }
    bool ShowDeviceReplacement(CDeviceReplacementDlg&) override { return false; }
};

}  // namespace

// With prompts a new footprint is named and typed in "Footprint Information"; Cancel there
// makes nothing; its shift-only choice, once kept, skips it.
TEST_F(SelectFootprintTest, PromptsAskTheNewFootprintsNameAndMount)
{
    ScriptedInfoWindow window;
    SetFootprintInfoWindow(&window);
    SelectFootprintSettings s;
    s.noPrompts = false;
    s.findOnTop = s.findOnBottom = false;
    // Accepts at once and leaves the arguments passed by reference as they are, so the outcome
    // depends on the footprint window and the prefix alone.
    const PartQuestion ok = [](const std::vector<CDbFlash*>&, int&, CDevice*&, std::string&) { return PartAnswer::Ok; };

    window.answer = false;
    // The fourth argument is true in this test's calls, so the prefix is asked for and each call
    // gets its own queued answer.
    HeadlessUiPort().PushStringAnswer(std::string("U"));
    std::vector<CDbFlash*> pads = Place(kTop, TPt<int>(500000, 500000), 0, false);
    FromPinsResult r = IdentifyPartFromPins(*m_table, pads, s, true, nullptr, ok);
    EXPECT_FALSE(r.partMade);
    EXPECT_EQ(window.shown, (std::vector<std::string>{"SMD3_1"})) << "the generated name proposed";
    EXPECT_EQ(Library().GetCount(), 0u);
    EXPECT_EQ(pads.size(), 3u);

    window.answer = true;
    window.name = "SOT3";
    window.mount = FootprintMount::ThruHole;
    window.shiftOnly = true;
    HeadlessUiPort().PushStringAnswer(std::string("U"));
    // The same pads are used again without placing them anew: the cancelled run left them selected
    // and made no part that would own them.
    r = IdentifyPartFromPins(*m_table, pads, s, true, nullptr, ok);
    EXPECT_TRUE(r.partMade);
    ASSERT_EQ(Library().GetCount(), 1u);
    const CFootPrint& fp = *Library().footprints.front();
    EXPECT_EQ(fp.name, "SOT3");
    for (const CPin& pin : fp.pins)
        EXPECT_EQ(pin.mountType, PIN_MOUNT_THROUGH);
    EXPECT_TRUE(FootprintInfoShiftOnly());

    // Kept shift-only: the next new footprint is not asked about and keeps its generated name.
    m_apertures.SetShape(kPadD + 10, ApShapeRectangle, 20000, 20000, 0, 0);
    // Two pads with a size of their own cannot fit the three-pin "SOT3", so this run has to make a
    // new footprint and reaches the point where the window would show.
    std::vector<CDbFlash*> other = {Flash(kTop, TPt<int>(3000000, 0), kPadD + 10),
                                    Flash(kTop, TPt<int>(3100000, 0), kPadD + 10)};
    HeadlessUiPort().PushStringAnswer(std::string("R"));
    r = IdentifyPartFromPins(*m_table, other, s, true, nullptr, ok);
    EXPECT_TRUE(r.partMade);
    // Still two, from the cancelled run and the "SOT3" run; this run added no entry.
    EXPECT_EQ(window.shown.size(), 2u);
    EXPECT_EQ(Library().GetCount(), 2u);
    // With Shift held it asks again.
    pxtest::HeldModifierKeys keys;
    keys.held = kHotKeyShift;
    m_apertures.SetShape(kPadD + 11, ApShapeRectangle, 30000, 30000, 0, 0);
    // Again a pair, but with pads of 30000 instead of 20000, so that it does not fit the footprint
    // just made and a third one is needed.
    std::vector<CDbFlash*> third = {Flash(kTop, TPt<int>(5000000, 0), kPadD + 11),
                                    Flash(kTop, TPt<int>(5100000, 0), kPadD + 11)};
    window.name = "PAIR";
    HeadlessUiPort().PushStringAnswer(std::string("R"));
    r = IdentifyPartFromPins(*m_table, third, s, true, nullptr, ok);
    EXPECT_TRUE(r.partMade);
    EXPECT_EQ(window.shown.size(), 3u);
    EXPECT_NE(Library().FindFootPrintByName("PAIR"), nullptr);
    SetFootprintInfoWindow(nullptr);
}

// With prompts a footprint the pads fit asks "Select Device": the chosen device makes the part,
// Cancel makes none; its shift-only choice, once kept, takes the first device without asking.
TEST_F(SelectFootprintTest, PromptsAskTheDeviceOfAFootprintThatFits)
{
    std::vector<CDbFlash*> pads = Place(kTop, TPt<int>(500000, 500000), 0, false);
    SelectFootprintSettings once = NoPrompts();
    once.findOnTop = once.findOnBottom = false;
    IdentifyPartFromPins(*m_table, pads, once, false, nullptr);
    ASSERT_EQ(Library().GetCount(), 1u);
    CFootPrint& fp = *Library().footprints.front();
    // Added after the default device, so it has index 1, and the first device, taken when nothing
    // is asked, remains the default one.
    CDevice* second = fp.NewDevice("SECOND", "PN2", "Q");
    ASSERT_EQ(fp.devices.size(), 2u);

    ScriptedDeviceWindows windows;
    SetDeviceChoiceWindows(&windows);
    SelectFootprintSettings s;
    s.noPrompts = false;
    s.findOnTop = s.findOnBottom = false;
    CDevice* asked = nullptr;
    // Keeps the device that the run hands over. If asked is still null afterwards, the run ended
    // before this question, as the cancelled case expects.
    const PartQuestion ok = [&](const std::vector<CDbFlash*>&, int&, CDevice*& device, std::string&) {
        asked = device;
        return PartAnswer::Ok;
    };
    // shownAfter is a running total over all rows, not a count per row: 1, 2, 2, 3. The third row
    // picks device 1 but expects the first one, because the window that would deliver the pick
    // does not open.
    struct Case {
        int pick;
        bool shiftOnly;
        bool shift;  // Shift held: the shift-only window shows after all
        int shownAfter;
        CDevice* device;
    } const cases[] = {
        {-1, false, false, 1, nullptr},
        {1, false, false, 2, second},
        {1, true, false, 2, fp.devices.front().get()},
        {1, true, true, 3, second},
    };
    pxtest::HeldModifierKeys keys;
    int at = 1500000;
    for (const Case& c : cases) {
        windows.pick = c.pick;
        SelectDeviceShiftOnly() = c.shiftOnly;
        keys.held = c.shift ? kHotKeyShift : 0;
        asked = nullptr;
        pads = Place(kTop, TPt<int>(at, 500000), 0, false);
        // Each case moves on by 10 mm to pads that are still free, since pins of an earlier part
        // would be refused. With the search off, the pads left by the cancelled first case are not
        // turned into a part by a later run, so each accepted case adds exactly one.
        at += 1000000;
        const size_t before = Parts().size();
        const FromPinsResult r = IdentifyPartFromPins(*m_table, pads, s, false, nullptr, ok);
        EXPECT_EQ(windows.shown, c.shownAfter);
        EXPECT_EQ(asked, c.device);
        EXPECT_EQ(r.partMade, c.device != nullptr);
        EXPECT_EQ(Parts().size(), before + (c.device ? 1u : 0u));
        EXPECT_EQ(Library().GetCount(), 1u);
    }
    SetDeviceChoiceWindows(nullptr);
}

// Pins picked one by one keep the picked order when the choice says so: pin 1 on the first pick,
// at the origin; otherwise the pattern's order stands.
TEST_F(SelectFootprintTest, PinsPickedInOrderKeepThatOrderWhenAsked)
{
    struct Case {
        bool pickedInOrder;
        bool keep;
        bool reordered;
    } const cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pickedInOrder << c.keep);
        TearDown();
        SetUp();
        const std::vector<CDbFlash*> pattern = Place(kTop, TPt<int>(500000, 500000), 0, false);
        // Picked in reverse, so the two orders can be told apart: picked[0] is pattern[2] and
        // picked[2] is pattern[0].
        std::vector<CDbFlash*> pads(pattern.rbegin(), pattern.rend());
        const std::vector<CDbFlash*> picked = pads;
        PinsPickedInOrder() = c.pickedInOrder;
        KeepPinsInSelectedOrderChoice() = c.keep;
        SelectFootprintSettings s = NoPrompts();
        s.findOnTop = s.findOnBottom = false;
        const FromPinsResult r = IdentifyPartFromPins(*m_table, pads, s, false, nullptr);
        EXPECT_TRUE(r.partMade);
        ASSERT_EQ(Library().GetCount(), 1u);
        const CFootPrint& fp = *Library().footprints.front();
        ASSERT_EQ(fp.pins.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(fp.pins[i].item, c.reordered ? picked[i] : pattern[i]) << "pin " << i;
        // Holds in both orders. When the picked order is kept, pin 1 is the pad at (60000, 220000)
        // of the pattern, so the origin has to move there with it.
        EXPECT_EQ(fp.pins[0].GetLocation(true), TPt<int>(0, 0));
        if (c.reordered) {
            // The names follow the new order: the pad that was first in the pattern is now the
            // third pin and is called "3".
            EXPECT_EQ(fp.pins[2].GetName(), "3");
        }
    }
}

TEST_F(SelectFootprintTest, AnExceptionBeforeThePartLeavesNoNewFootprint)
{
    // The int thrown in the second row derives from no exception class, so only a catch-all
    // handler can stop it. No log text is expected for it, hence the null.
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* logged;
    } cases[] = {{"out of memory", [] { throw CMallocException(); }, "Memory allocation failure."},
                 {"unknown", [] { throw 42; }, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        HeadlessUiPort().PushStringAnswer(std::string("U"));
        std::vector<CDbFlash*> pads = Place(kTop, TPt<int>(500000, 500000), 0, false);
        SelectFootprintSettings s;
        s.noPrompts = false;
        const PartQuestion ask = [&](const std::vector<CDbFlash*>&, int&, CDevice*&, std::string&) {
            // Thrown from inside the question about the part, when the new footprint exists but
            // its part does not. The run has to catch it, report failed and take the footprint out
            // of the library again.
            c.raise();
            return PartAnswer::Ok;
        };
        const FromPinsResult r = IdentifyPartFromPins(*m_table, pads, s, true, nullptr, ask);
        EXPECT_TRUE(r.failed);
        EXPECT_FALSE(r.partMade);
        EXPECT_EQ(Library().GetCount(), 0u) << "no footprint without its part";
        EXPECT_TRUE(Parts().empty());
        EXPECT_EQ(pads.size(), 3u);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
    }
}

TEST_F(SelectFootprintTest, WindowSelectsNearestFirstAndDeselectsWhatIsMostlySelected)
{
    // The pads are made in the order a, b, c, but c lies between the other two. Their distances
    // from the corner (0, 0) are about 141000, 316000 and 224000, so the expected order a, c, b
    // comes from the distance and not from the order of creation.
    CDbFlash* a = Flash(kTop, TPt<int>(100000, 100000), kPadD);
    CDbFlash* b = Flash(kTop, TPt<int>(300000, 100000), kPadD);
    CDbFlash* c = Flash(kTop, TPt<int>(200000, 100000), kPadD);
    Flash(kTop, TPt<int>(900000, 900000), kPadD);  // outside
    std::vector<CDbFlash*> selection;
    EXPECT_EQ(SelectWindowPads(*m_layers[kTop], TPt<int>(0, 0), TPt<int>(400000, 200000), selection), 3);
    EXPECT_EQ(selection, (std::vector<CDbFlash*>{a, c, b})) << "nearest to the first corner first";
    // Two selected of three in the window: they leave.
    selection = {a, c};
    // The corners are given the other way round, so their order does not limit what the window
    // holds. The result is signed: a positive number counts pads added, a negative one pads
    // removed. Here a and c leave, and b, which was not selected, is not added.
    EXPECT_EQ(SelectWindowPads(*m_layers[kTop], TPt<int>(400000, 200000), TPt<int>(0, 0), selection), -2);
    EXPECT_TRUE(selection.empty());
    // One selected, one not: a tie selects.
    selection = {a};
    // This window ends at x = 250000, so it holds a and c but not b. One of the two is selected
    // already, and the result counts just the one added.
    EXPECT_EQ(SelectWindowPads(*m_layers[kTop], TPt<int>(0, 0), TPt<int>(250000, 200000), selection), 1);
    EXPECT_EQ(selection, (std::vector<CDbFlash*>{a, c}));
    // A window without flashes changes nothing.
    EXPECT_EQ(SelectWindowPads(*m_layers[kTop], TPt<int>(5000000, 5000000), TPt<int>(6000000, 6000000), selection), 0);
    EXPECT_EQ(selection.size(), 2u);
}

TEST_F(SelectFootprintTest, MacroFormIdentifiesThePadsInTheWindow)
{
    GetDesignEnv().MacroRunning = 1;
    Place(kTop, TPt<int>(500000, 500000), 0, false);
    // Lies outside the window used below, so it can become a part only through the instance
    // search, not through the selection.
    Place(kBottom, TPt<int>(1500000, 500000), 90000, true);
    FromPinsResult r = IdentifyPartAtPointMacro(*m_table, TPt<int>(5000000, 5000000), TPt<int>(6000000, 6000000));
    EXPECT_FALSE(r.partMade);
    EXPECT_TRUE(Logged("FOOTPRINTID: no pads of the top or bottom copper in the window; nothing is identified."));
    EXPECT_EQ(Library().GetCount(), 0u);
    // The pattern at 500000 reaches 690000 in x and 720000 in y, so this window holds the centres
    // of its three pads.
    r = IdentifyPartAtPointMacro(*m_table, TPt<int>(400000, 400000), TPt<int>(800000, 800000));
    EXPECT_TRUE(r.partMade);
    EXPECT_EQ(r.additional, 1) << "the bottom instance";
    EXPECT_EQ(Parts().size(), 2u);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(SelectFootprintTest, MacroFormFreesPadsOfVanishedPartsAndSwitchesTheChecksOff)
{
    GetDesignEnv().MacroRunning = 1;
    Place(kTop, TPt<int>(500000, 500000), 0, false);
    // The other instance has a pad still naming a part the design no longer holds: once freed,
    // the instance search finds it.
    const std::vector<CDbFlash*> other = Place(kTop, TPt<int>(1500000, 500000), 0, false);
    // A pad with the id of an existing part would be refused or passed over. This id belongs to no
    // part of the design, which is the case where the pad may be freed.
    other[1]->SetPartId(4711);
    TwoPinRunSwitches() = TwoPinSwitches{false, true, true};
    const FromPinsResult r = IdentifyPartAtPointMacro(*m_table, TPt<int>(400000, 400000), TPt<int>(800000, 800000));
    ASSERT_TRUE(r.partMade);
    EXPECT_EQ(r.additional, 1);
    ASSERT_EQ(Parts().size(), 2u);
    // All three pads must share one id. Together with the check that follows, this shows that the
    // pad with the stale id now belongs to the same part as its neighbours.
    for (const CDbFlash* pad : other)
        EXPECT_EQ(pad->GetPartId(), other[0]->GetPartId());
    EXPECT_NE(other[1]->GetPartId(), 4711);
    EXPECT_FALSE(TwoPinRunSwitches().twoPinCheck);
    EXPECT_FALSE(TwoPinRunSwitches().silkCheck);
}

TEST_F(SelectFootprintTest, TwoCornerPicksCompleteThePinSet)
{
    const int mm = 100000;
    struct Case {
        const char* what;
        std::vector<TPt<int>> pads;
        int first, second;  // the two picks
        size_t selected;  // after the completion
    };
    std::vector<Case> cases;
    {
        // Two columns of four (1-4 down the left, 5-8 up the right): pin 1 and pin 5.
        Case soic{"two columns", {}, 0, 4, 8};
        for (int k = 0; k < 4; ++k)
            soic.pads.emplace_back(-270000, 190500 - 127000 * k);
        for (int k = 0; k < 4; ++k)
            soic.pads.emplace_back(270000, -190500 + 127000 * k);
        cases.push_back(soic);
    }
    {
        // Four rows of three, no pad at the corners: the top pin of the left row and the right
        // end of the bottom row.
        Case qfp{"four rows", {}, 0, 5, 12};
        for (int k = 0; k < 3; ++k)
            qfp.pads.emplace_back(-3 * mm, mm - k * mm);
        for (int k = 0; k < 3; ++k)
            qfp.pads.emplace_back(-mm + k * mm, -3 * mm);
        for (int k = 0; k < 3; ++k)
            qfp.pads.emplace_back(3 * mm, -mm + k * mm);
        for (int k = 0; k < 3; ++k)
            qfp.pads.emplace_back(mm - k * mm, 3 * mm);
        cases.push_back(qfp);
    }
    {
        // The picks are the corners (0, 0) and (3, 3) in millimetres. The outline holds 12 pads,
        // so the expected 16 include the four inside.
        Case grid{"a grid of four by four", {}, 0, 15, 16};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                grid.pads.emplace_back(c * mm, r * mm);
        cases.push_back(grid);
        // Rows of four between the short sides: the whole grid.
        Case wide{"a grid of four by three", {}, 0, 11, 12};
        // Ten pads on the outline and two inside make the expected 12.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                wide.pads.emplace_back(c * mm, r * mm);
        cases.push_back(wide);
        // Columns of three: no grid, the outline's pads only.
        Case low{"a grid of three by three", {}, 0, 8, 8};
        // Nine pads are placed and eight expected: the one in the centre is left out.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                low.pads.emplace_back(c * mm, r * mm);
        cases.push_back(low);
    }
    // The rectangle between the picks has no other pad on it and the third lies outside, so
    // nothing is added and the two picks remain.
    cases.push_back(Case{"two lone pads", {{0, 0}, {7 * mm, 3 * mm}, {20 * mm, 20 * mm}}, 0, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<CDbFlash*> flashes;
        for (const TPt<int>& at : c.pads)
            flashes.push_back(Flash(kTop, TPt<int>(at.x + 10 * mm, at.y + 10 * mm), kPadD));
        // A pad of another D-code inside the rectangle is no pin of the part.
        Flash(kTop, TPt<int>(10 * mm + 11, 10 * mm + 7), kPadTurnedD);
        std::vector<CDbFlash*> picked = {flashes[static_cast<size_t>(c.first)], flashes[static_cast<size_t>(c.second)]};
        const int added = CompletePinSet(picked, 2540);
        EXPECT_EQ(picked.size(), c.selected);
        // Only the added pads are counted in the result, so the two picks are taken off the total.
        EXPECT_EQ(added, static_cast<int>(c.selected) - 2);
        EXPECT_EQ(picked[0], flashes[static_cast<size_t>(c.first)]) << "the picks stay first";
        // Sorted on a copy, since picked must keep its order. Sorting brings equal pointers
        // together, and std::unique returns the end just when it finds no such pair.
        std::vector<CDbFlash*> unique = picked;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "each pad once";
    }
}

}  // namespace selectfp_test
