// The repairs of the embedded-passive errors on small designs, each in its error's own undo frame,
// with the questions answered through the headless port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PassiveFixture.h"
#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/EPFix.h"
#include "analysis/ErrorClasses.h"
#include "analysis/passives/PassiveChecks.h"
#include "analysis/passives/PassiveFind.h"
#include "analysis/passives/PassiveFixes.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApertureList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Units.h"
#include "commands/edit/Undo.h"
#include "core/Exceptions.h"
#include "layers/PassiveLinks.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

class PassiveFixTest : public PassiveTest {
protected:
    void SetUp() override
    {
        PassiveTest::SetUp();
        SetAnalysisFixUndo(&AnalysisFixUndo());
        SetEPFix(&PassiveFixes());
        HeadlessUiPort().Clear();
        added = Layer(4);
        added->SetType(LT_PASSIVE_ADD, false);
        added->SetPassiveCondLayerFrom(*copper);
    }
    void TearDown() override
    {
        SetEPFix(nullptr);
        SetAnalysisFixUndo(nullptr);
        PassiveTest::TearDown();
    }
    CDbItem* Resistor(CLayer* layer, int x, int y, int dcode, TPt<int> b1, TPt<int> b2, int barDCode)
    {
        bar1 = Flash(copper, b1.x, b1.y, barDCode);
        bar2 = Flash(copper, b2.x, b2.y, barDCode);
        CDbItem* r = Flash(layer, x, y, dcode);
        EXPECT_TRUE(LinkResistor(r, bar1, bar2, "R1"));
        return layer->GetLastItem();
    }
    static const CAperture* Ap(const CDbItem* item) { return PassiveFlashAperture(item); }
    int StringQuestions() const { return static_cast<int>(HeadlessUiPort().StringDialogs().size()); }

    CLayer* added = nullptr;
    CDbItem* bar1 = nullptr;
    CDbItem* bar2 = nullptr;
};

TEST_F(PassiveFixTest, AlignmentMovesTheResistorToTheMidpointAndItsUndoMovesItBack)
{
    CDbItem* r = Resistor(passive, 3000, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    CEPAlignmentError e(r, 2540, 3000);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(r->GetLocation(), TPt<int>(0, 0));
    ASSERT_TRUE(e.HasFixUndo());
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_EQ(r->GetLocation(), TPt<int>(3000, 0));
    // The flash gone: not fixable, nothing changes.
    CEPAlignmentError again(r, 2540, 3000);
    ASSERT_TRUE(passive->DeleteItem(r, false, true, true));
    EXPECT_EQ(again.Fix(), 0);
    EXPECT_EQ(again.GetFixState(), 0);
}

// Frames that run out of memory as soon as they start recording.
class CFailingFrames : public IAnalysisFixUndo {
public:
    class CFrame : public IAnalysisFixFrame {
    public:
        explicit CFrame(int& undone) : m_undone(undone) {}
        void Undo() override { ++m_undone; }
        void BeginRecording() override { throw CMallocException(); }

    private:
        int& m_undone;
    };
    std::unique_ptr<IAnalysisFixFrame> NewFrame() override { return std::make_unique<CFrame>(undone); }
    int undone = 0;
};

TEST_F(PassiveFixTest, AFixThatFailsIsReportedTakenBackAndKeepsItsState)
{
    CDbItem* r = Resistor(passive, 3000, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    CFailingFrames frames;
    SetAnalysisFixUndo(&frames);
    CEPAlignmentError e(r, 2540, 3000);
    EXPECT_EQ(e.Fix(), 1);
    EXPECT_EQ(e.GetFixState(), 1);
    EXPECT_EQ(frames.undone, 1);
    EXPECT_FALSE(e.HasFixUndo());
    EXPECT_EQ(r->GetLocation(), TPt<int>(3000, 0));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Error: Memory allocation failure.");
    SetAnalysisFixUndo(&AnalysisFixUndo());
}

TEST_F(PassiveFixTest, AnAddedOverlapFixGrowsTheResistorByTwiceTheShortfall)
{
    // Apertures compared exactly, so that 2 units make a new one.
    AppSettings().PutInt("General", "Aperture Equality Tolerance", 0);
    struct Case {
        int measured, state, length;
    } cases[] = {{9999, 2, 40002}, {10000, 0, 40000}};
    for (const Case& c : cases) {
        CDbItem* r = Resistor(added, 0, c.measured * 10, DCode(40000, 9000), {-20000, c.measured * 10},
                              {20000, c.measured * 10}, DCode(5000, 15000));
        CEPTBarOverlapError e(r, 10000, c.measured, 1);
        EXPECT_EQ(e.Fix(), c.state) << c.measured;
        EXPECT_EQ(Ap(r)->GetWidth(), c.length) << c.measured;  // along the bar axis
        EXPECT_EQ(Ap(r)->GetHeight(), 9000) << c.measured;
    }
    AppSettings().DeleteEntry("General", "Aperture Equality Tolerance");
}

TEST_F(PassiveFixTest, ASubtractiveOverlapAndAnOverEtchSetTheLengthAlongTheAxis)
{
    // Overlap 2500 of 4000 required: 2 x 1500 more along the axis.
    CDbItem* r = Resistor(passive, 0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    CEPTBarOverlapError overlap(r, 4000, 2500, 1);
    EXPECT_EQ(overlap.Fix(), 2);
    EXPECT_EQ(Ap(r)->GetWidth(), 43000);
    EXPECT_EQ(Ap(r)->GetHeight(), 9000);
    // Over-etch: the bars 40000 apart, 5000 along, overlap 2500: 40000 + 5000 - 5000 = 40000.
    CDbItem* etched = Resistor(passive, 0, 50000, DCode(46000, 9000), {-20000, 50000}, {20000, 50000},
                               DCode(5000, 15000));
    CEPTBarOverEtchError e(etched, 2500, 1);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(Ap(etched)->GetWidth(), 40000);
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_EQ(Ap(etched)->GetWidth(), 46000);
    // Short of the bars by 4000 (overlap -4000): 9000 - 8000 would leave the resistor narrower
    // than the bars (15000), refused; short by 1000 it loses 2000 across and gains 2 x 5000 along.
    CDbItem* narrow = Resistor(passive, 0, 100000, DCode(30000, 9000), {-20000, 100000}, {20000, 100000},
                               DCode(5000, 6000));
    CEPTBarOverlapError refused(narrow, 4000, -4000, 1);
    EXPECT_EQ(refused.Fix(), 0);
    EXPECT_EQ(Ap(narrow)->GetWidth(), 30000);
    CEPTBarOverlapError shortBy(narrow, 4000, -1000, 1);
    EXPECT_EQ(shortBy.Fix(), 2);
    EXPECT_EQ(Ap(narrow)->GetWidth(), 40000);
    EXPECT_EQ(Ap(narrow)->GetHeight(), 7000);
}

TEST_F(PassiveFixTest, AnInsideWidthFixAsksNoClearanceAndMovesTheBarsInwards)
{
    const int bar = DCode(5000, 15000);
    CDbItem* r = Resistor(passive, 0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, bar);
    CEPTBarWidthError e(r, 7000, 5000, 1);
    HeadlessUiPort().PushAnswer(kBoxSlotIds[1]);  // "Inside"
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(StringQuestions(), 0);
    EXPECT_EQ(Ap(bar1)->GetWidth(), 7000);
    EXPECT_EQ(DCodeOf(bar1), DCodeOf(bar2));  // one new D-code for the shared aperture
    EXPECT_EQ(bar1->GetLocation(), TPt<int>(-19000, 0));
    EXPECT_EQ(bar2->GetLocation(), TPt<int>(19000, 0));
    EXPECT_EQ(PassiveFixSettings().widthMode, 2);
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_EQ(DCodeOf(bar1), bar);
    EXPECT_EQ(bar1->GetLocation(), TPt<int>(-20000, 0));
}

TEST_F(PassiveFixTest, AnAddedWidthFixOutsideLeavesTheResistorAndAskedOnceForTheClearance)
{
    const int resistorCode = DCode(30000, 9000);
    CDbItem* r = Resistor(added, 0, 0, resistorCode, {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    CEPTBarWidthError e(r, 7000, 5000, 1);
    HeadlessUiPort().PushAnswer(kBoxSlotIds[2]);  // "Outside"
    HeadlessUiPort().PushStringAnswer(std::string(FormatCoord(12700)), false);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(StringQuestions(), 1);
    EXPECT_EQ(DCodeOf(r), resistorCode);
    EXPECT_EQ(bar1->GetLocation(), TPt<int>(-21000, 0));
    // Cancelled questions change nothing.
    CDbItem* other = Resistor(added, 0, 60000, resistorCode, {-20000, 60000}, {20000, 60000}, DCode(5000, 15000));
    CEPTBarWidthError cancelled(other, 7000, 5000, 1);
    HeadlessUiPort().PushAnswer(kBoxSlotIds[3]);  // "Cancel"
    EXPECT_EQ(cancelled.Fix(), 1);
    EXPECT_FALSE(cancelled.HasFixUndo());
}

TEST_F(PassiveFixTest, AnAddedWidthFixKeepsTheResistanceOrRefusesATooSmallResistor)
{
    // The gap 40000 - 5000 = 35000 long, 9000 wide; bars 2000 wider uniformly shrink the gap by
    // 2000, so the resistor becomes round(33000 x 9000 / 35000) = 8486 wide.
    CDbItem* r = Resistor(added, 0, 0, DCode(30000, 9000), {-20000, 0}, {20000, 0}, DCode(5000, 15000));
    const std::string before = GetResistanceText(r);
    CEPTBarWidthError e(r, 7000, 5000, 1);
    HeadlessUiPort().PushAnswer(kBoxSlotIds[0]);  // "Uniformly"
    HeadlessUiPort().PushStringAnswer(std::string(FormatCoord(100)), false);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(Ap(r)->GetHeight(), 8486);
    EXPECT_EQ(Ap(r)->GetWidth(), 30000);
    EXPECT_EQ(Ap(bar1)->GetWidth(), 7000);
    EXPECT_EQ(bar1->GetLocation(), TPt<int>(-20000, 0));
    EXPECT_EQ(GetResistanceText(r), before);
    EXPECT_EQ(e.Unfix(), 1);
    EXPECT_EQ(Ap(r)->GetHeight(), 9000);

    // Inside by 2 x 35000 closes the gap: refused with the amount.
    CDbItem* small = Resistor(added, 0, 60000, DCode(30000, 9000), {-20000, 60000}, {20000, 60000},
                              DCode(5000, 15000));
    CEPTBarWidthError wide(small, 40000, 5000, 1);
    HeadlessUiPort().PushAnswer(kBoxSlotIds[1]);  // "Inside"
    EXPECT_EQ(wide.Fix(), 0);
    EXPECT_FALSE(wide.HasFixUndo());
    EXPECT_EQ(Ap(small)->GetHeight(), 9000);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Embedded Passive Termination Bar Fix: To maintain the resistance value the resistor "
                            "flash's height\nwould have to be reduced by " +
                                FormatCoord(70000) + ", it is too small to do so!");
}

TEST_F(PassiveFixTest, ARefusedClearanceTestLeavesTheBarsAndTheApertureList)
{
    const int bar = DCode(5000, 15000);
    CDbItem* r = Resistor(added, 0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, bar);
    // Copper 3000 above the bars' top edge (7500): growing them across by 2 x 2000 comes too near.
    // (Items of the bar's own net do not count: the pad is on another.)
    ASSERT_TRUE(copper->AddFlash(TPt<int>(-20000, 7500 + 3000 + 500), DCode(1000, 1000), 0, 7, 0, false));
    const int codes = Apertures().UpdateLastDCode();
    const int freeCode = Apertures().GetFreeDCode();
    CEPTBarExtensionError e(r, 5000, 3000, 1);
    HeadlessUiPort().PushStringAnswer(std::string(FormatCoord(2000)), false);
    EXPECT_EQ(e.Fix(), 1);
    EXPECT_EQ(DCodeOf(bar1), bar);
    EXPECT_EQ(Ap(bar1)->GetHeight(), 15000);
    EXPECT_EQ(Apertures().UpdateLastDCode(), codes);
    EXPECT_EQ(Apertures().GetFreeDCode(), freeCode);
    EXPECT_FALSE(e.HasFixUndo());
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Embedded Passive Termination Bar Fix: Modifying termination bar(s) would violate the "
                            "clearance specified: " +
                                FormatCoord(2000) + "!");
    // Far enough: both bars grow across by 4000.
    HeadlessUiPort().PushStringAnswer(std::string(FormatCoord(1000)), false);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(Ap(bar1)->GetHeight(), 19000);
}

TEST_F(PassiveFixTest, TheClearanceIsAPositiveValueAndATickedQuestionIsSkipped)
{
    int clearance = 0;
    HeadlessUiPort().PushStringAnswer(std::string("0"), false);
    HeadlessUiPort().PushStringAnswer(std::string(FormatCoord(5000)), true);
    ASSERT_TRUE(AskCopperClearance(clearance));
    EXPECT_NEAR(clearance, 5000, 10);  // as the shown text reads back
    EXPECT_EQ(StringQuestions(), 2);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Warning: Copper clearance must be a positive value!");
    // Ticked: no question until the stored value is no good.
    ASSERT_TRUE(AskCopperClearance(clearance));
    EXPECT_EQ(StringQuestions(), 2);
    PassiveFixSettings().clearance = 0;
    EXPECT_FALSE(AskCopperClearance(clearance));  // asked again, and no scripted answer cancels
    EXPECT_EQ(StringQuestions(), 3);
    EXPECT_FALSE(PassiveFixSettings().clearanceSkip);
}

TEST_F(PassiveFixTest, ASubtractiveExtensionFixNarrowsTheBars)
{
    const int bar = DCode(5000, 15000);
    CDbItem* r = Resistor(passive, 0, 0, DCode(40000, 9000), {-20000, 0}, {20000, 0}, bar);
    CEPTBarExtensionError e(r, 2000, 1000, 1);
    EXPECT_EQ(e.Fix(), 2);
    EXPECT_EQ(Ap(bar1)->GetHeight(), 13000);
    // Narrowing to nothing is refused.
    CEPTBarExtensionError tooMuch(r, 10000, 0, 1);
    EXPECT_EQ(tooMuch.Fix(), 0);
}

// The checks of a pass run over a fixture design; every fixable error is fixed, and the pass run
// again finds nothing of those kinds.
TEST_F(PassiveFixTest, ChecksRunFixedAndRunAgainClean)
{
    CAnalysisSetup setup;
    setup.AddPass("EP");
    setup.currentPass = 0;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0, 3};
    RegisterPassiveCheckRuns();
    for (int type : {111, 112, 113, 114})
        pass.FindCheck(type)->selected = 1;
    dynamic_cast<CEPCheck*>(pass.FindCheck(112))->value = 2500;
    // Misaligned by 3000; overlapping the bars by 21000 + 2500 - 23000 = 500 of 2500; bars too
    // narrow along the line (5000 of 15240); extension 30000 - 20000 = 10000 of 19050: each fixable,
    // and fixed one after the other they leave a resistor that passes.
    Resistor(passive, 3000, 0, DCode(42000, 60000), {-20000, 0}, {20000, 0}, DCode(5000, 40000));
    ASSERT_TRUE(RunEmbeddedPassiveChecks(setup));
    std::vector<int> types;
    for (CAnalysisError* e : pass.Errors().Errors())
        types.push_back(e->GetType());
    EXPECT_EQ(types, (std::vector<int>{111, 112, 114, 115}));
    PassiveFixSettings().widthModeSkip = true;
    PassiveFixSettings().widthMode = 1;
    PassiveFixSettings().clearanceSkip = true;
    for (CAnalysisError* e : pass.Errors().Errors()) {
        if (e->GetFixState() != 1)
            continue;
        EXPECT_EQ(e->Fix(), 2) << e->GetType();
        EXPECT_TRUE(e->HasFixUndo()) << e->GetType();
    }
    pass.Errors().DeleteErrors();
    ASSERT_TRUE(RunEmbeddedPassiveChecks(setup));
    for (CAnalysisError* e : pass.Errors().Errors())
        ADD_FAILURE() << "left after the fixes: " << e->GetType() << " " << e->GetDescription(0);
}

// A drawn resistor rectangle over two bar pads: Find turns it into a linked resistor flash, the
// checks find its faults, each fix is one undo step of its own, and after the fixes the checks
// find nothing; every fix undone gives the design as Find left it.
TEST_F(PassiveFixTest, AFoundResistorIsCheckedFixedAndRecheckedClean)
{
    const int bar = DCode(5000, 40000);
    Flash(copper, -20000, 0, bar);
    Flash(copper, 20000, 0, bar);
    CDbPoly drawn(-21000 + 3000, -30000, 21000 + 3000, 30000);  // 42000 by 60000, 3000 off centre
    ASSERT_TRUE(passive->AddItem(&drawn, 0, false, false));
    ASSERT_TRUE(ResetUndo());
    CEPFindSettings find;
    find.passiveLayer = 3;
    find.conductiveLayer = 0;
    find.materialConstant = 100.0;
    ASSERT_TRUE(find.Run(*m_table, TRct<int>(-100000, -100000, 100000, 100000)));
    EXPECT_EQ(GetUndoCount(), 1);
    CDbItem* resistor = nullptr;
    for (int64_t i = 0; i < passive->GetSlotCount(); ++i)
        if (CItemSlot* slot = passive->GetSlot(i); slot && slot->HasLiveItem() && PassiveLinksExist(slot->item))
            resistor = slot->item;
    ASSERT_NE(resistor, nullptr);
    const TPt<int> foundAt = resistor->GetLocation();
    const int foundDCode = DCodeOf(resistor);

    CAnalysisSetup setup;
    setup.AddPass("EP");
    setup.currentPass = 0;
    CAnalysisPass& pass = *setup.GetPass(0);
    pass.layers = {0, 3};
    RegisterPassiveCheckRuns();
    for (int type : {111, 112, 113, 114})
        pass.FindCheck(type)->selected = 1;
    dynamic_cast<CEPCheck*>(pass.FindCheck(112))->value = 2500;
    ASSERT_TRUE(RunEmbeddedPassiveChecks(setup));
    std::vector<int> types;
    for (CAnalysisError* e : pass.Errors().Errors())
        types.push_back(e->GetType());
    EXPECT_EQ(types, (std::vector<int>{111, 112, 114, 115}));
    PassiveFixSettings().widthModeSkip = true;
    PassiveFixSettings().clearanceSkip = true;
    std::vector<std::unique_ptr<CAnalysisError>> fixed;
    for (CAnalysisError* e : pass.Errors().Errors()) {
        EXPECT_EQ(e->Fix(), 2) << e->GetType();
        EXPECT_TRUE(e->HasFixUndo()) << e->GetType();
    }
    // The fixes are undone each on its own, none through the design's undo list.
    EXPECT_EQ(GetUndoCount(), 1);
    // The errors keep their fixes' frames: take them out of the pass before the second run.
    while (!pass.Errors().IsEmpty()) {
        CAnalysisError* e = pass.Errors().GetAt(0);
        pass.Errors().RemoveError(e, false);
        fixed.emplace_back(e);
    }
    ASSERT_TRUE(RunEmbeddedPassiveChecks(setup));
    for (CAnalysisError* e : pass.Errors().Errors())
        ADD_FAILURE() << "left after the fixes: " << e->GetType() << " " << e->GetDescription(0);
    EXPECT_EQ(resistor->GetLocation(), TPt<int>(0, 0));
    // Each fix undone by itself, last first.
    for (auto it = fixed.rbegin(); it != fixed.rend(); ++it)
        EXPECT_EQ((*it)->Unfix(), 1) << (*it)->GetType();
    EXPECT_EQ(resistor->GetLocation(), foundAt);
    EXPECT_EQ(DCodeOf(resistor), foundDCode);
    EXPECT_EQ(DCodeOf(PassiveBar1(resistor)), bar);
}

}  // namespace
