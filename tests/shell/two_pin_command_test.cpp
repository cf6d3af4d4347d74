// Command 3110 with the two-pin check: the run through the dispatcher asks about an ambiguous
// pair in the message box, and the scripted answer decides; closing the box makes no part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/PartIdDialog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PartIdentification.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/Document.h"
#include "shell/TwoPinSelectionCommand.h"
#include "stencil/StencilShapeSet.h"
#include "support/HeldModifierKeys.h"
#include "stencil/generation/NonPartPads.h"

namespace {

class TwoPinCommandTest : public shelltest::ProgramTest {
protected:
    TwoPinCommandTest() : shelltest::ProgramTest("twopincommand") {}

    static constexpr int kPitch = 150000;

    // A new design with a 0603-like two-pin footprint selected for the run, its top layer visible
    // and the run set to the two-pin check without part prompts.
    CLayer* TwoPinBoard()
    {
        CLayerTable& design = *GetLayerTable();
        EXPECT_TRUE(NewDocument(design));
        GetDesignEnv().DesignLoaded = 1;
        EXPECT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
        CLayer* top = design.FindLayerByType(LT_TOP);
        if (!top) {
            top = design.GetLayer(0);
            top->Type = LT_TOP;
        }
        top->Visibility = 1;
        CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
        fp->name = "R0603";
        std::vector<CPin> pins(2);
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            pins[i].location = TPt<int>(static_cast<int>(i) * kPitch, 0);
            pins[i].aperture = pins[i].placedAperture = 10;
        }
        fp->SetPins(std::move(pins));
        fp->selected = 1;
        LastPartIdSettings() = CPartIdDlg{};
        LastPartIdSettings().doNotPrompt = true;
        LastPartIdSettings().twoPinCheck = true;
        // The command takes its settings from its window, which keeps them per kind.
        LibraryWindowSettings(false);
        ClearTwoPinCandidates(TwoPinCandidates());
        return top;
    }
    static void LibraryWindowSettings(bool reportPads)
    {
        AppSettings().PutInt(kPartIdSection, "Library No Prompts", 1);
        AppSettings().PutInt(kPartIdSection, "Library Run 2 Pin Check", 1);
        AppSettings().PutInt(kPartIdSection, "Library Find Non-Part Pads", reportPads ? 1 : 0);
    }
    static CDbFlash* AddPad(CLayer& layer, int x, int y)
    {
        EXPECT_TRUE(layer.AddFlash(TPt<int>(x, y), 10, 0, 0, 0, false));
        return static_cast<CDbFlash*>(layer.GetSlot(layer.GetSlotCount() - 1)->item);
    }
    static bool Logged(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
};

// Interactive hands the candidates not yet decided to the pick; the run's summary waits for the
// pick's end and counts every part of the run.
TEST_F(TwoPinCommandTest, InteractiveStartsThePickAndTheSummaryFollowsIt)
{
    CLayer* top = TwoPinBoard();
    ASSERT_NE(top, nullptr);
    CLayerTable& design = *GetLayerTable();
    // A row of three pads (two candidates sharing the middle one), then a lone pair below it.
    std::vector<CDbFlash*> row;
    for (int i = 0; i < 3; ++i)
        row.push_back(AddPad(*top, i * kPitch, 0));
    CDbFlash* lone[] = {AddPad(*top, 0, 1000000), AddPad(*top, kPitch, 1000000)};
    PartIdSummaryOnlyWithShift() = false;
    HeadlessUiPort().Clear();
    ResetLogList();
    HeadlessUiPort().PushAnswer(2);  // the Interactive slot
    EXPECT_EQ(DispatchCommand(3110), 1);
    {
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].request.caption, "Ambiguous Part Orientation");
        EXPECT_EQ(messages[0].request.ButtonTexts(),
                  (std::vector<std::string>{"Yes", "No", "Interactive", "Cancel"}));
    }
    // The pick runs; the run is not finished yet: no summary shown or logged.
    EXPECT_TRUE(IsCommandActive());
    EXPECT_FALSE(Logged("Part Identification : Found 2 part instances."));
    EXPECT_TRUE(design.GetPartBlocks().empty());
    ASSERT_EQ(TwoPinCandidates().top.size(), 3u);
    // A click on the first pad takes the left candidate of the row; its rival goes.
    GetDesignEnv().AbsCoords.x = 0;
    GetDesignEnv().AbsCoords.y = 0;
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    ASSERT_EQ(design.GetPartBlocks().size(), 1u);
    EXPECT_EQ(row[0]->GetPartId(), row[1]->GetPartId());
    EXPECT_LT(row[2]->GetPartId(), 0);
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    // Escape ends the pick: the lone pair shares no pad and becomes a part, nothing is left to ask
    // about, and the summary of the whole run follows.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(TwoPinCandidates().Empty());
    ASSERT_EQ(design.GetPartBlocks().size(), 2u);
    EXPECT_GE(lone[0]->GetPartId(), 0);
    EXPECT_EQ(lone[0]->GetPartId(), lone[1]->GetPartId());
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].request.caption, "Part Identification");
    EXPECT_EQ(messages[1].request.text, "Found 2 part instances.");
    EXPECT_TRUE(Logged("Part Identification : Found 2 part instances."));
}

// A run that the pick ends keeps what its finish was asked for. Escape ends the pick and the run's
// question goes on over the candidates still sharing a pad: the pads left free are reported when
// the run ends normally, not when Cancel stops it, and never when not asked.
TEST_F(TwoPinCommandTest, ThePickEndsTheRunWithTheReportItAskedFor)
{
    struct Case {
        const char* what;
        bool report;
        int answer;  // to the question about the second row's first candidate
        int listed;  // errors in the non-part pad list; -1 no list
    };
    const Case cases[] = {
        // No drops the second row's left candidate, its right one then shares no pad and is made:
        // the third pad of the picked row, the second row's first pad and the lone pad are left.
        {"asked, No", true, IdNo, 3},
        {"asked, Cancel", true, 4, -1},
        {"not asked", false, IdNo, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSavePrompt(false);
        CLayer* top = TwoPinBoard();
        ASSERT_NE(top, nullptr);
        LibraryWindowSettings(c.report);
        // Two rows of three pads: the click settles the first, the second is asked about again.
        std::vector<CDbFlash*> second;
        for (int i = 0; i < 3; ++i) {
            AddPad(*top, i * kPitch, 0);
            second.push_back(AddPad(*top, i * kPitch, 1000000));
        }
        AddPad(*top, 3000000, 3000000);  // no partner: left free
        PartIdSummaryOnlyWithShift() = false;
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(2);  // Interactive
        EXPECT_EQ(DispatchCommand(3110), 1);
        ASSERT_TRUE(IsCommandActive());
        EXPECT_EQ(FindErrorList(AnalysisResults(), kNonPartPadListName), nullptr) << "not before the pick ends";
        GetDesignEnv().AbsCoords.x = 0;
        GetDesignEnv().AbsCoords.y = 0;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        ASSERT_TRUE(IsCommandActive());
        EXPECT_EQ(FindErrorList(AnalysisResults(), kNonPartPadListName), nullptr);
        const size_t before = HeadlessUiPort().Messages().size();
        HeadlessUiPort().PushAnswer(c.answer);
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
        EXPECT_FALSE(IsCommandActive());
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_GT(messages.size(), before);
        EXPECT_EQ(messages[before].request.caption, "Ambiguous Part Orientation");
        EXPECT_EQ(messages[before].request.ButtonTexts(),
                  (std::vector<std::string>{"Yes", "No", "Interactive", "Cancel"}));
        const bool made = c.answer == IdNo;
        EXPECT_EQ(second[1]->GetPartId() >= 0 && second[1]->GetPartId() == second[2]->GetPartId(), made);
        EXPECT_LT(second[0]->GetPartId(), 0);
        const CAnalysisErrorList* list = FindErrorList(AnalysisResults(), kNonPartPadListName);
        if (c.listed < 0) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetCount(), c.listed);
        }
        EXPECT_FALSE(PendingPartIdentification().pending) << "nothing waits after the pick";
        EXPECT_EQ(messages.back().request.text, made ? "Found 2 part instances." : "Found 1 part instances.");
    }
}

// Once the summary's check box was ticked, later runs only log their summary unless Shift is held
// when they finish; the pick's summary follows the same rule.
TEST_F(TwoPinCommandTest, TheTickedSummaryShowsOnlyWithShift)
{
    CLayer* top = TwoPinBoard();
    ASSERT_NE(top, nullptr);
    pxtest::HeldModifierKeys keys;
    struct Case {
        const char* what;
        bool tick;  // the check box as the user leaves it
        unsigned held;
        bool interactive;  // a row of three pads answered Interactive and picked
        size_t boxes;  // summary boxes shown
    } cases[] = {
        {"shown, ticked", true, 0, false, 1},
        {"ticked: only logged", true, 0, false, 0},
        {"Shift held: shown, unticked", false, kHotKeyShift, false, 1},
        {"unticked: shown again, ticked", true, 0, false, 1},
        {"after a pick: only logged", true, 0, true, 0},
        {"after a pick with Shift: shown", true, kHotKeyShift, true, 1},
    };
    PartIdSummaryOnlyWithShift() = false;
    int y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each run finds its own new pair (or the row's left pair).
        AddPad(*top, 0, y);
        AddPad(*top, kPitch, y);
        if (c.interactive)
            AddPad(*top, 2 * kPitch, y);
        HeadlessUiPort().Clear();
        ResetLogList();
        keys.held = c.held;
        if (c.interactive)
            HeadlessUiPort().PushAnswer(2);
        HeadlessUiPort().PushAnswer(IdYes, c.tick);  // "OK", the first slot
        EXPECT_EQ(DispatchCommand(3110), 1);
        if (c.interactive) {
            ASSERT_TRUE(IsCommandActive());
            GetDesignEnv().AbsCoords.x = 0;
            GetDesignEnv().AbsCoords.y = y;
            CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
        }
        EXPECT_FALSE(IsCommandActive());
        size_t boxes = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            boxes += m.request.caption == "Part Identification";
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_TRUE(Logged("Part Identification : Found 1 part instances."));
        if (c.boxes) {
            EXPECT_EQ(PartIdSummaryOnlyWithShift(), c.tick);
        }
        y += 1000000;
    }
    EXPECT_EQ(GetLayerTable()->GetPartBlocks().size(), std::size(cases));
    PartIdSummaryOnlyWithShift() = false;
}

TEST_F(TwoPinCommandTest, TheAmbiguityQuestionIsAnsweredFromTheScript)
{
    constexpr int kPitch = 150000;
    const std::vector<std::string> withInteractive{"Yes", "No", "Interactive", "Cancel"};
    const std::vector<std::string> withoutInteractive{"Yes", "No", "Cancel"};
    struct Case {
        const char* what;
        int answer;  // 0: the box closed without a button
        int leftPad;  // the first of the two pads of the part made
        bool macro;  // nobody picks in a macro: no Interactive, no summary box
    } cases[] = {{"Yes", IdYes, 0, false},
                 {"No", IdNo, 1, false},
                 {"closed", 0, 1, false},
                 {"Yes in a macro", IdYes, 0, true}};
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * kPitch, 0);
        pins[i].aperture = pins[i].placedAperture = 10;
    }
    fp->SetPins(std::move(pins));
    fp->selected = 1;
    LastPartIdSettings() = CPartIdDlg{};
    LastPartIdSettings().doNotPrompt = true;
    LastPartIdSettings().twoPinCheck = true;
    LibraryWindowSettings(false);
    // Each case adds its row of three pads; the rows before are parts already or a lone pad.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CDbFlash*> pads;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(top->AddFlash(TPt<int>(i * kPitch, row * 1000000), 10, 0, 0, 0, false));
            pads.push_back(static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item));
        }
        ++row;
        const size_t before = design.GetPartBlocks().size();
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        GetDesignEnv().MacroRunning = c.macro;
        EXPECT_EQ(DispatchCommand(3110), 1);
        GetDesignEnv().MacroRunning = false;
        EXPECT_FALSE(IsCommandActive());
        const auto messages = HeadlessUiPort().Messages();
        ASSERT_EQ(messages.size(), c.macro ? 1u : 2u);
        EXPECT_EQ(messages[0].request.caption, "Ambiguous Part Orientation");
        EXPECT_EQ(messages[0].request.text, "Are the selected pins a part instance?");
        EXPECT_EQ(messages[0].request.ButtonTexts(), c.macro ? withoutInteractive : withInteractive);
        if (!c.macro) {
            EXPECT_EQ(messages[1].request.text, "Found 1 part instances.");
        }
        const std::vector<CPartBlock*> parts = design.GetPartBlocks();
        ASSERT_EQ(parts.size(), before + 1);
        EXPECT_EQ(pads[static_cast<size_t>(c.leftPad)]->GetPartId(), parts.back()->Id);
        EXPECT_EQ(pads[static_cast<size_t>(c.leftPad) + 1]->GetPartId(), parts.back()->Id);
        EXPECT_TRUE(TwoPinCandidates().Empty());
    }
}

// Candidates left for the user: a row of three pads (two candidates sharing the middle one) and a
// lone pair; picks and keys come as the view's input.
TEST_F(TwoPinCommandTest, TheInteractiveSelectionMakesWhatIsClicked)
{
    constexpr int kPitch = 150000;
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    top->Visibility = 1;
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * kPitch, 0);
        pins[i].aperture = pins[i].placedAperture = 10;
    }
    fp->SetPins(std::move(pins));
    std::vector<CDbFlash*> pads;
    const TPt<int> at[] = {{0, 0}, {kPitch, 0}, {2 * kPitch, 0}, {0, 1000000}, {kPitch, 1000000}};
    for (const TPt<int>& p : at) {
        ASSERT_TRUE(top->AddFlash(p, 10, 0, 0, 0, false));
        pads.push_back(static_cast<CDbFlash*>(top->GetSlot(top->GetSlotCount() - 1)->item));
    }
    RememberPartCount(design);
    {
        CFlashIndex index(top, true);
        CollectTwoPinCandidatesOnLayer(*fp, index, 2540, TwoPinCandidates(), false);
    }
    ASSERT_EQ(TwoPinCandidates().top.size(), 3u);
    HeadlessUiPort().Clear();
    ASSERT_TRUE(StartTwoPinSelection(design, 3110));
    EXPECT_EQ(TwoPinSelectionGroup(), 1);
    auto type = [&](int x, int y) {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    };
    auto key = [&](int k) { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, k, 0, 0, 0, 1}); };
    // N steps to the other group and back round, p (either case) the other way; Page Down is the
    // view's own key and leaves the group.
    key('N');
    EXPECT_EQ(TwoPinSelectionGroup(), 2);
    key('n');
    EXPECT_EQ(TwoPinSelectionGroup(), 1);
    key('p');
    EXPECT_EQ(TwoPinSelectionGroup(), 2);
    key('P');
    EXPECT_EQ(TwoPinSelectionGroup(), 1);
    key(0x22);
    EXPECT_EQ(TwoPinSelectionGroup(), 1);
    EXPECT_EQ(GetPrompt(), "select 2 pin part instance (<N>ext, <P>revious, <Escape> to end...");
    // Three clicks beside every candidate: the third warns.
    for (int i = 0; i < 3; ++i)
        type(5000000, 5000000);
    int warnings = 0;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        warnings += m.request.text == "Click within the highlighted outline of a candidate part.";
    EXPECT_EQ(warnings, 1);
    // On the middle pad both candidates of the row are offered; the second (pads 1 and 2) is taken.
    HeadlessUiPort().PushListAnswer(std::vector<int>{1});
    type(kPitch, 0);
    ASSERT_EQ(HeadlessUiPort().ListDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().ListDialogs()[0].entries.size(), 2u);
    EXPECT_EQ(design.GetPartBlocks().size(), 1u);
    EXPECT_LT(pads[0]->GetPartId(), 0);
    EXPECT_GE(pads[1]->GetPartId(), 0);
    EXPECT_EQ(pads[1]->GetPartId(), pads[2]->GetPartId());
    EXPECT_EQ(TwoPinCandidates().top.size(), 1u);
    // Escape makes the lone pair and finishes with the summary.
    key(0x1B);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(TwoPinCandidates().Empty());
    EXPECT_EQ(design.GetPartBlocks().size(), 2u);
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Found 2 part instances.");
}

// Escape over a row of three pads: the two candidates share the middle pad, so the question comes
// again; Interactive there starts the pick once more, Cancel drops both.
TEST_F(TwoPinCommandTest, EscapeAsksAboutTheCandidatesLeftAndNothingStartsWithoutAny)
{
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(NewDocument(design));
    GetDesignEnv().DesignLoaded = 1;
    ClearTwoPinCandidates(TwoPinCandidates());
    EXPECT_FALSE(StartTwoPinSelection(design, 3110));
    EXPECT_FALSE(IsCommandActive());
    ASSERT_TRUE(design.GetApertureList()->SetShape(10, ApShapeRectangle, 60000, 70000, 0, 0));
    CLayer* top = design.FindLayerByType(LT_TOP);
    if (!top) {
        top = design.GetLayer(0);
        top->Type = LT_TOP;
    }
    top->Visibility = 1;
    CFootPrint* fp = GetFootPrintLibrary(design).NewFootPrint();
    fp->name = "R0603";
    std::vector<CPin> pins(2);
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].location = TPt<int>(static_cast<int>(i) * 150000, 0);
        pins[i].aperture = pins[i].placedAperture = 10;
    }
    fp->SetPins(std::move(pins));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(top->AddFlash(TPt<int>(i * 150000, 0), 10, 0, 0, 0, false));
    RememberPartCount(design);
    {
        CFlashIndex index(top, true);
        CollectTwoPinCandidatesOnLayer(*fp, index, 2540, TwoPinCandidates(), false);
    }
    HeadlessUiPort().Clear();
    ASSERT_TRUE(StartTwoPinSelection(design, 3110));
    HeadlessUiPort().PushAnswer(2);  // Interactive again
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(TwoPinCandidates().top.size(), 2u);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Ambiguous Part Orientation");
    HeadlessUiPort().PushAnswer(4);  // Cancel
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 0x1B, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_TRUE(TwoPinCandidates().Empty());
    EXPECT_TRUE(design.GetPartBlocks().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Found no part instances.");
}

// "Generate Paste" in the window: the run ends in paste generation with the stored options (the
// library's first shape set taking the place of none), on the sides that have parts, and its result
// follows the count in the summary.
TEST_F(TwoPinCommandTest, GeneratePasteGivesTheNewPartsTheirPaste)
{
    CLayer* top = TwoPinBoard();
    ASSERT_NE(top, nullptr);
    CLayerTable& design = *GetLayerTable();
    GetFootPrintLibrary(design).shapeSets.push_back(std::make_unique<CStencilShapeSet>("Set 1"));
    GetFootPrintLibrary(design).footprints.front()->NewDevice("R0603_DEV");
    AppSettings().PutInt(kPartIdSection, "Library Generate Paste", 1);
    AddPad(*top, 0, 0);
    AddPad(*top, kPitch, 0);
    PartIdSummaryOnlyWithShift() = false;
    HeadlessUiPort().Clear();
    ResetLogList();
    EXPECT_EQ(DispatchCommand(3110), 1);
    ASSERT_EQ(design.GetPartBlocks().size(), 1u);
    const CLayer* paste = design.FindLayerByType(LT_PASTE_TOP);
    ASSERT_NE(paste, nullptr);
    int flashes = 0;
    for (int64_t i = 0; i < paste->GetSlotCount(); ++i)
        if (const CItemSlot* s = paste->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
            ++flashes;
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(design.FindLayerByType(LT_PASTE_BOT), nullptr) << "no part on the bottom";
    const auto messages = HeadlessUiPort().Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().request.caption, "Part Identification");
    EXPECT_EQ(messages.back().request.text, "Found 1 part instances.\n\nStencil generation completed successfully.");
}

}  // namespace
