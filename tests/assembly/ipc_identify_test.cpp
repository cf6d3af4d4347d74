// Parts built from the components of imported external nets: the refusals and questions, the
// devices named by designator prefix, components that cannot be built, and the counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PartDesignFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "appsvc/Env.h"
#include "apertures/Aperture.h"
#include "assembly/identify/IpcIdentify.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "netlist/external/ExternalNets.h"
#include "platform/UiPort.h"
#include "support/ShownTexts.h"

namespace {

// Runs the identification from external nets on a small design with a top and a bottom layer, then
// looks at the parts, the messages, the error list and the undo records it leaves. Point lays down
// a net point and, if wanted, the pad under it, so a test can make the two disagree. Questions go
// to the headless port: answers must be pushed before the run, and the messages are read after it.
// Setup marks the net compare as done and teardown takes back the nets and the switches, because
// these live outside the fixture and would reach the next test.
class IpcIdentifyTest : public assemblytest::PartDesignTest {
protected:
    IpcIdentifyTest() : PartDesignTest("ipc_identify") {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        SetTrueSizeExtents(true);
        // D-code 10 is the surface pad that Point uses unless told otherwise; 11 is the
        // through-hole pad for the parts that must be asked for their side.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeSquare, 4000, 4000, ApTypeSMT, 0));
        ASSERT_TRUE(m_apertures.SetShape(11, ApShapeRound, 6000, 6000, ApTypeThruHole, 0));
        TypeLayers({LT_TOP, LT_BOTTOM});
        m_nets = CreateExternalNets();
        GetEnvironment().NetCompareOk = true;
        // Anything shown during setup is dropped, so that message 0 in a test is the first one of
        // the run.
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        InstallExternalNets(nullptr);
        GetEnvironment().NetCompareOk = false;
        GetDesignEnv().MacroRunning = 0;
        SetTrueSizeExtents(false);
        PartDesignTest::TearDown();
    }
    // A point of the net naming ref(pin), with a pad under it on the layer (none for -1).
    void Point(const char* net, const char* ref, const char* pin, const TPt<int>& at, int side, int padLayer,
               int dcode = 10)
    {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = at;
        pt->side = side;
        pt->reference = *ref ? StringId(ref) : 0;
        pt->pin = *pin ? StringId(pin) : 0;
        m_nets->AddPt(std::move(pt), StringId(net));
        if (padLayer >= 0)
            Flash(padLayer, at, dcode);
    }
    // A two-pin surface-mount component on the top at x.
    void TwoPin(const char* ref, int x, int side = ExNetTop, int layer = 0)
    {
        Point("N1", ref, "1", {x, 0}, side, layer);
        Point("N2", ref, "2", {x + 20000, 0}, side, layer);
    }
    CPartBlock* Named(const std::string& name) const { return m_table->FindPartBlockByName(name); }
    // Not owned: it points at the nets installed at the moment. A test that installs others must
    // set it again before calling Point.
    CExternalNets* m_nets = nullptr;
};

TEST(IpcRefDesPrefix, LeadingLettersBeforeTheFirstOtherCharacter)
{
    struct Case {
        const char* name;
        const char* prefix;
    };
    // ABC gives nothing because no other character follows its letters, and J-1 shows that a
    // character other than a digit ends the prefix as well.
    for (const Case& c : {Case{"U12", "U"}, Case{"LED3", "LED"}, Case{"R1A", "R"}, Case{"ABC", ""}, Case{"12", ""},
                          Case{"", ""}, Case{"J-1", "J"}})
        EXPECT_EQ(IpcRefDesPrefix(c.name), c.prefix) << c.name;
}

TEST_F(IpcIdentifyTest, WithoutNetsNothingIsBuiltAndTheUserIsTold)
{
    // The compare flag from setup stays on, so the refusal comes from the missing nets alone.
    InstallExternalNets(nullptr);
    EXPECT_FALSE(IdentifyPartsFromIPC(*m_table).ran);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              (std::vector<std::string>{"No External Net data; cannot construct parts.\n"
                                        "Import IPC-D-356(A) data and perform netlist compare first."}));
    // A macro is not stopped by a box.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_FALSE(IdentifyPartsFromIPC(*m_table).ran);
    EXPECT_TRUE(pxtest::TakeShownTexts().empty());
}

TEST_F(IpcIdentifyTest, DevicesAreNamedByPrefixOrNumberedWithTheDefaultPrefix)
{
    TwoPin("U12", 0);
    // ABC has no prefix of its own, so its device gets the default RD and a name beginning with
    // Device_.
    TwoPin("ABC", 100000);
    TwoPin("U13", 200000);
    const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
    EXPECT_EQ(r.total, 3);
    EXPECT_EQ(r.built, 3);
    EXPECT_EQ(r.message, "3 parts were identified using IPC data.");
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Note");
    ASSERT_NE(Named("U12"), nullptr);
    ASSERT_NE(Named("ABC"), nullptr);
    const CDevice* u = PartDevice(*Named("U12"));
    const CDevice* abc = PartDevice(*Named("ABC"));
    ASSERT_NE(u, nullptr);
    ASSERT_NE(abc, nullptr);
    // The name ends in the device's own number. It is put together here and not written out,
    // because the test does not fix which number is issued.
    EXPECT_EQ(u->name, "U_" + std::to_string(u->number));
    EXPECT_EQ(u->refDesPrefix, "U");
    EXPECT_EQ(abc->name, "Device_" + std::to_string(abc->number));
    EXPECT_EQ(abc->refDesPrefix, "RD");
    // The second U part takes the U device of the same footprint.
    EXPECT_EQ(PartDevice(*Named("U13")), u);
    // The footprint's pins carry the netlist's names.
    EXPECT_STREQ(PartPinName(*Named("U12"), 0), "1");
}

TEST_F(IpcIdentifyTest, PinsOnBothSidesAreReportedAndNotBuilt)
{
    TwoPin("U1", 0);
    // Both pads are present, each on the side its point names, so the two sides are the only
    // reason to refuse U2.
    Point("N1", "U2", "1", {100000, 0}, ExNetTop, 0);
    Point("N2", "U2", "2", {120000, 0}, ExNetBottom, 1);
    // Counted beforehand, so that the check below sees one list added by this run, whatever was
    // there before.
    const std::size_t lists = AnalysisResults().lists.size();
    const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
    EXPECT_EQ(r.total, 2);
    // U1 is still built: a component that fails does not stop the others. It does turn the caption
    // from Note to Warning.
    EXPECT_EQ(r.built, 1);
    EXPECT_EQ(r.message, "1 of 2 parts were identified using IPC data.");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
    EXPECT_EQ(Named("U2"), nullptr);
    ASSERT_EQ(AnalysisResults().lists.size(), lists + 1);
    const CAnalysisErrorList* errors = AnalysisResults().lists.back();
    EXPECT_STREQ(errors->GetName(), "IPC Part Id Errors");
    ASSERT_GE(errors->GetCount(), 1);
    // The type tells the reason: 134 for pins on both sides, 135 in the next test for a missing
    // pad.
    EXPECT_EQ(errors->GetAt(0)->GetType(), 134);
}

TEST_F(IpcIdentifyTest, PadsMissingOnTheSideAreReported)
{
    // The bottom component's second pad is not there.
    Point("N1", "U3", "1", {0, 0}, ExNetBottom, 1);
    Point("N2", "U3", "2", {20000, 0}, ExNetBottom, -1);
    const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
    EXPECT_EQ(r.built, 0);
    EXPECT_EQ(r.message, "0 of 1 parts were identified using IPC data.");
    EXPECT_EQ(AnalysisResults().lists.back()->GetAt(0)->GetType(), 135);
}

TEST_F(IpcIdentifyTest, PointsWithoutDesignatorsGiveNoComponents)
{
    // One point lacks the designator and the other the pin. Either gap keeps a point out of the
    // components.
    Point("N1", "", "1", {0, 0}, ExNetTop, 0);
    Point("N1", "U1", "", {20000, 0}, ExNetTop, 0);
    const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.total, 0);
    EXPECT_EQ(r.message, "0 parts were identified using IPC data.");
    // 0 of 0 is still a Note: no component failed, so there is nothing to warn about.
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Note");
}

TEST_F(IpcIdentifyTest, ExistingPartsIgnoredDeletedOrTheRunCancelled)
{
    TwoPin("U1", 0);
    TwoPin("U2", 100000);
    ASSERT_EQ(IdentifyPartsFromIPC(*m_table).built, 2);
    // The number is kept, not the pointer, because the Delete case replaces the part.
    const int u1 = Named("U1")->Id;

    struct Case {
        const char* what;
        int answer;  // -1: nobody answers
        bool ran;
        int total;
    };
    // The cases run one after the other on the same design, each on the parts the last one left.
    // Total 0 under Ignore means that both components were dropped before building, as their names
    // were taken.
    const Case cases[] = {
        {"Ignore: both named already", 6, true, 0},
        {"Delete: built again", 7, true, 2},
        {"Cancel", 2, false, 0},
        {"nobody answers (a macro without a script)", -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        if (c.answer >= 0)
            HeadlessUiPort().PushAnswer(c.answer);
        // With a macro running and no answer waiting, the run ends as if it had been cancelled,
        // with both parts still there.
        GetDesignEnv().MacroRunning = c.answer < 0 ? 1 : 0;
        const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
        EXPECT_EQ(r.ran, c.ran);
        EXPECT_EQ(r.total, c.total);
        EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text,
                  "Parts already exist, ignore IPC part definitions with the same reference designator or delete "
                  "existing parts?");
        EXPECT_EQ(m_table->GetPartBlocks().size(), 2u);
    }
    // Only Delete made new parts.
    EXPECT_NE(Named("U1")->Id, u1);
}

TEST_F(IpcIdentifyTest, DeleteKeepsTheExistingPartsWhenNothingCanBeBuilt)
{
    TwoPin("U1", 0);
    ASSERT_EQ(IdentifyPartsFromIPC(*m_table).built, 1);
    const int u1 = Named("U1")->Id;
    // A new netlist whose only component has a pad missing.
    InstallExternalNets(nullptr);
    m_nets = CreateExternalNets();
    Point("N1", "U5", "1", {500000, 0}, ExNetTop, 0);
    Point("N2", "U5", "2", {520000, 0}, ExNetTop, -1);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(7);
    const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.built, 0);
    ASSERT_NE(Named("U1"), nullptr);
    // The same Id shows that the part was left in place, not taken away and made anew.
    EXPECT_EQ(Named("U1")->Id, u1);
}

// Keeps the frames and actions recorded, counts the item records.
class CFrameRecorder final : public IUndoRecorder {
public:
    // Owns its actions and so can be moved but not copied.
    struct Frame {
        std::string caption;
        std::vector<std::pair<int, std::unique_ptr<IUndoAction>>> actions;
        int items = 0;
    };
    // Frames may nest. Only the outermost call starts a new one, and inner frames add to it.
    void BeginUndoFrame() override
    {
        if (m_depth++ == 0)
            m_open = Frame{};
    }
    // The outermost label becomes the caption. A frame in which nothing was recorded is dropped,
    // so the number of frames equals the number of steps a user could undo.
    void EndUndoFrame(const char* label) override
    {
        if (--m_depth == 0) {
            m_open.caption = label;
            if (!m_open.actions.empty() || m_open.items > 0)
                frames.push_back(std::move(m_open));
        }
    }
    // The record itself is thrown away and only counted, so Undo here takes back actions but no
    // single items.
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override
    {
        if (m_recording && m_depth > 0)
            ++m_open.items;
    }
    void AddActionUndoRecord(int kind, std::unique_ptr<IUndoAction> action) override
    {
        if (m_recording && m_depth > 0)
            m_open.actions.emplace_back(kind, std::move(action));
    }
    void ResetUndo() override { frames.clear(); }
    // Returns the former setting, so that a caller can switch recording off and later put back
    // what it found.
    bool SetUndoRecording(bool on) override { return std::exchange(m_recording, on); }
    // Goes from the last action to the first. After Delete and build again, the new parts must go
    // before the old ones come back, or both would be there under the same names.
    void Undo(Frame& f)
    {
        for (auto it = f.actions.rbegin(); it != f.actions.rend(); ++it)
            it->second->Undo();
    }
    void Redo(Frame& f)
    {
        for (auto& a : f.actions)
            a.second->Redo();
    }
    // A reference to a frame holds only until the next frame is added, since the vector may move
    // its contents. The undo test does not use its first frame again after the second run.
    std::vector<Frame> frames;
    int Depth() const { return m_depth; }

private:
    Frame m_open;
    int m_depth = 0;
    bool m_recording = true;
};

class CRecorderScope {
public:
    explicit CRecorderScope(IUndoRecorder* r) { SetUndoRecorder(r); }
    // Puts back no recorder at all, not an earlier one, so scopes must not be nested. A copy would
    // switch recording off when it ended, which is why copying is ruled out.
    ~CRecorderScope() { SetUndoRecorder(nullptr); }
    CRecorderScope(const CRecorderScope&) = delete;
    CRecorderScope& operator=(const CRecorderScope&) = delete;
};

// Sorted, because undo and redo may put the parts back in another order.
std::vector<std::string> PartNames(const CLayerTable& design)
{
    std::vector<std::string> names;
    for (const CPartBlock* p : design.GetPartBlocks())
        names.push_back(p->RefDes);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(IpcIdentifyTest, TheRunIsOneUndoStepAndTurnsTheSilkscreenCheckOff)
{
    TwoPin("U1", 0);
    TwoPin("U2", 100000);
    // Declared before the scope and so destroyed after it: the recorder is unhooked while it still
    // exists.
    CFrameRecorder recorder;
    const CRecorderScope scope(&recorder);
    // Switched on first, so that finding it off afterwards is the work of the run.
    TwoPinRunSwitches().silkCheck = true;
    ASSERT_EQ(IdentifyPartsFromIPC(*m_table).built, 2);
    EXPECT_FALSE(TwoPinRunSwitches().silkCheck);
    // Every frame opened was closed again; a frame left open would swallow the records of the next
    // run.
    EXPECT_EQ(recorder.Depth(), 0);
    ASSERT_EQ(recorder.frames.size(), 1u);
    CFrameRecorder::Frame& built = recorder.frames[0];
    EXPECT_EQ(built.caption, "IPC Part Identification");
    // The parts are one record; what building them added item by item is not recorded.
    EXPECT_EQ(built.items, 0);
    ASSERT_EQ(built.actions.size(), 1u);
    EXPECT_EQ(built.actions[0].first, UNDO_ACTION_PART_ADDED);
    const int u1 = Named("U1")->Id;
    // The first pad placed on the top layer, pin 1 of U1. It shows whether the pads follow when
    // parts go and come back.
    CDbFlash* pad = static_cast<CDbFlash*>(m_layers[0]->GetSlot(0)->item);
    EXPECT_EQ(pad->GetPartId(), u1);

    recorder.Undo(built);
    EXPECT_TRUE(m_table->GetPartBlocks().empty());
    recorder.Redo(built);
    EXPECT_EQ(PartNames(*m_table), (std::vector<std::string>{"U1", "U2"}));
    ASSERT_NE(Named("U1"), nullptr);
    EXPECT_EQ(Named("U1")->Id, u1);
    // Redo has to give the pad its part number again as well as bring back the part with the same
    // Id.
    EXPECT_EQ(pad->GetPartId(), u1);

    // Delete and build again: the deletion and the new parts are one step.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(7);
    ASSERT_EQ(IdentifyPartsFromIPC(*m_table).built, 2);
    ASSERT_EQ(recorder.frames.size(), 2u);
    CFrameRecorder::Frame& again = recorder.frames[1];
    // The order matters, deletion first, because undo walks the list backwards.
    ASSERT_EQ(again.actions.size(), 2u);
    EXPECT_EQ(again.actions[0].first, UNDO_ACTION_PART_DELETED);
    EXPECT_EQ(again.actions[1].first, UNDO_ACTION_PART_ADDED);
    EXPECT_NE(Named("U1")->Id, u1);
    recorder.Undo(again);
    EXPECT_EQ(PartNames(*m_table), (std::vector<std::string>{"U1", "U2"}));
    EXPECT_EQ(Named("U1")->Id, u1);
    EXPECT_EQ(pad->GetPartId(), u1);
    recorder.Redo(again);
    EXPECT_EQ(PartNames(*m_table), (std::vector<std::string>{"U1", "U2"}));
    EXPECT_NE(Named("U1")->Id, u1);
}

TEST_F(IpcIdentifyTest, ThroughHolePartsAskTheirSideUntilToldNotTo)
{
    // Pads only on the bottom: answered Top, the part still goes to the bottom.
    Point("N1", "J1", "1", {0, 0}, ExNetThrough, 1, 11);
    Point("N2", "J1", "2", {20000, 0}, ExNetThrough, 1, 11);
    Point("N1", "J2", "1", {100000, 0}, ExNetThrough, 0, 11);
    Point("N2", "J2", "2", {120000, 0}, ExNetThrough, 0, 11);
    // Answers Top and ticks the box that stops further asking. One answer has to serve both parts,
    // as no second one is waiting.
    HeadlessUiPort().PushAnswer(6, true);
    const IpcIdentifyResult r = IdentifyPartsFromIPC(*m_table);
    EXPECT_EQ(r.built, 2);
    // Counted by caption, because the closing message about the number of parts is in the same
    // list.
    int asked = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        asked += m.request.caption == "ThruHole Part" ? 1 : 0;
    EXPECT_EQ(asked, 1);
    ASSERT_NE(Named("J1"), nullptr);
    ASSERT_NE(Named("J2"), nullptr);
    // J1 has pads on the bottom layer only, and they outweigh the answer. J2 has its pads on the
    // top, where the answer fits.
    EXPECT_FALSE(Named("J1")->Top);
    EXPECT_TRUE(Named("J2")->Top);
}

}  // namespace
