// Stencils > Merge Footprint Library... (3107): the window's Cancel leaves the design's library
// alone; its OK replaces the library with the merged copy and refreshes the navigator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "shell/Dispatcher.h"
#include "shell/FootPrintMergeCommand.h"

namespace {

// Runs the footprint library merge with plain functions in place of its window: each gets the
// merge session, imports a library, changes the session's working copy and returns true for OK or
// false for Cancel. The functions and the tests share state through file-level variables, which
// have to be set before the command runs and are read after it. The first tests use a design with
// one footprint; the last one merges the libraries of two real boards and checks that parts still
// find their footprints and devices by number.
struct MergeNavigator final : INavigatorUpdates {
    void UpdateParts() override { ++parts; }
    void UpdateNets() override { ++nets; }
    int parts = 0, nets = 0;
};

// What the window does in a run: import a library with one more footprint, add it, answer.
struct MergeScript {
    int runs = 0;
    bool ok = true;
    int added = 0;
};
// The merge dialog is a free function without an object of its own, so its answer and its counts
// pass through this variable; SetUp resets it for each test.
MergeScript g_script;

// The imported library lives only as long as this call, so a footprint taken from it must not
// point back into it afterwards. The footprint is added even when the answer is Cancel, which lets
// a test see the working copy change while the design does not.
bool ScriptedMerge(CFootPrintMergeSession& session)
{
    ++g_script.runs;
    CFootPrintLibrary other;
    CFootPrint* fp = other.NewFootPrint();
    fp->name = "IMPORTED";
    fp->NewDevice("IMPORTED-1");
    session.Import(other);
    g_script.added = session.AddAllMissingFootPrints();
    return g_script.ok;
}

class FootPrintMergeCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_script = {};
        SetNavigatorUpdates(&m_navigator);
        SetFootPrintMergeDialog(&ScriptedMerge);
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        CFootPrint* fp = library.NewFootPrint();
        fp->name = "BASE";
        // Cleared last, after BASE has been added, so that a later non-zero value can only come
        // from the merge.
        GetDesignEnv().Modified = 0;
    }
    void TearDown() override
    {
        SetFootPrintMergeDialog(nullptr);
        SetNavigatorUpdates(nullptr);
        ShellTest::TearDown();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            names.push_back(fp->name);
        return names;
    }
    MergeNavigator m_navigator;
};

TEST_F(FootPrintMergeCommandTest, CancelLeavesTheLibraryAndRunsNoPartUpdate)
{
    g_script.ok = false;
    DispatchCommand(3107);
    ASSERT_EQ(g_script.runs, 1);
    EXPECT_EQ(g_script.added, 1) << "the working copy took it";
    // IMPORTED reached the working copy, as the count above shows, but must not show up in the
    // design.
    EXPECT_EQ(Names(), (std::vector<std::string>{"BASE"}));
    EXPECT_EQ(m_navigator.parts, 0);
    EXPECT_EQ(GetDesignEnv().Modified, 0);
}

TEST_F(FootPrintMergeCommandTest, OkReplacesTheLibraryAndRefreshesTheNavigator)
{
    DispatchCommand(3107);
    ASSERT_EQ(g_script.runs, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"BASE", "IMPORTED"}));
    EXPECT_EQ(m_navigator.parts, 1);
    EXPECT_EQ(m_navigator.nets, 1);
    EXPECT_NE(GetDesignEnv().Modified, 0);
    const CFootPrint* added = GetFootPrintLibrary(*m_table).FindFootPrintByName("IMPORTED");
    ASSERT_NE(added, nullptr);
    // The footprint came in through a working copy, so its link has to end at the design's own
    // library, and its device's link at this very footprint.
    EXPECT_EQ(added->library, &GetFootPrintLibrary(*m_table));
    ASSERT_EQ(added->devices.size(), 1u);
    EXPECT_EQ(added->devices.front()->footprint, added);
}

TEST_F(FootPrintMergeCommandTest, WithoutAWindowNothingIsMerged)
{
    SetFootPrintMergeDialog(nullptr);
    // With no dialog set the command returns false at once as far as the design is concerned: BASE
    // stays alone.
    EXPECT_FALSE(RunFootprintLibraryMerge(*m_table));
    EXPECT_EQ(Names(), (std::vector<std::string>{"BASE"}));
}

}  // namespace

#include <cstdio>
#include <filesystem>
#include <set>

#include "ProgramFixture.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "model/PartBlock.h"
#include "appsvc/LogList.h"
#include "platform/UiPort.h"
#include "shell/Document.h"

namespace {

// One real board's library merged into another's: the first board's library is saved as a file
// and the merge window, opened on the second board, imports it and adds every missing footprint.
std::string g_importPath;
// Carries the number of added footprints from the dialog function to the test, which compares it
// with the growth of the library.
int g_added = 0;

// A file that cannot be loaded is answered like Cancel, so the merge returns false and the test
// stops there.
bool ImportAndAddAllMissing(CFootPrintMergeSession& session)
{
    CFootPrintLibrary loaded;
    FootPrintFileVersion version;
    std::string message;
    if (!LoadFootPrintLibraryFile(loaded, g_importPath, version, message))
        return false;
    session.Import(loaded);
    g_added = session.AddAllMissingFootPrints();
    return true;
}

// A used footprint of the design imported again with its pins moved by 100,000 and overwritten:
// its parts no longer sit on their pads.
std::string g_moved;
// Copies the footprint named in g_moved out of the session's base, shifts it and imports it as a
// library of its own. That library holds nothing else, so the first record with an import side is
// the one to overwrite. If no such record turns up, the false return makes the test's ASSERT fail.
bool OverwriteWithMovedPins(CFootPrintMergeSession& session)
{
    CFootPrintLibrary moved;
    for (const auto& fp : session.Base().footprints) {
        if (fp->name != g_moved)
            continue;
        std::unique_ptr<CFootPrint> copy = CFootPrint::CopyExact(*fp, &moved);
        // Each pin moves by the same amount, for example from x = 0 to 100000, so the pattern
        // stays the same and only its position relative to the part changes.
        for (CPin& pin : copy->pins)
            pin.location.x += 100000;
        moved.AddFootPrint(std::move(copy));
    }
    session.Import(moved);
    for (std::size_t row = 0; row < session.Records().size(); ++row)
        if (session.Records()[row].importFootPrint)
            return session.OverwriteFootPrint(row);
    return false;
}

class RealFootPrintMergeTest : public shelltest::ProgramTest {
protected:
    RealFootPrintMergeTest() : shelltest::ProgramTest("fpmergereal") {}
    void TearDown() override
    {
        SetFootPrintMergeDialog(nullptr);
        shelltest::ProgramTest::TearDown();
    }
};

TEST_F(RealFootPrintMergeTest, MetaCarrierLibraryMergedIntoBuddys)
{
    const std::string root = PRADELIX_SHARED_TESTDATA;
    const std::string meta = root + "/odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip";
    const std::string buddy = root + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    // The boards are optional test data; without both of them the test is skipped and not failed.
    if (!std::filesystem::exists(meta) || !std::filesystem::exists(buddy))
        GTEST_SKIP() << "the two boards are not in the shared test data";
    // The second board is opened over the first, and no save question should come between them.
    SetSavePrompt(false);
    ASSERT_EQ(OpenDocumentFile(meta, *GetLayerTable()), DocumentOpen::Opened);
    g_importPath = Path("meta.fpl");
    std::string error;
    // Must happen before the second board is opened, because from then on the library of the layer
    // table is that board's.
    ASSERT_TRUE(WriteFootPrintLibraryFile(GetFootPrintLibrary(*GetLayerTable()), g_importPath, &error)) << error;

    ASSERT_EQ(OpenDocumentFile(buddy, *GetLayerTable()), DocumentOpen::Opened);
    CLayerTable& design = *GetLayerTable();
    const std::size_t before = GetFootPrintLibrary(design).GetCount();
    const std::size_t parts = design.GetPartBlocks().size();
    // With no parts the loops over them further down would pass without checking anything.
    ASSERT_GT(parts, 0u);
    // Three of buddy's parts (no_refdes+1 to +3 on NO_BODY+1) fail the pin check before any
    // merge; their footprint is not changed here, so they are not the merge's errors.
    SetFootPrintMergeDialog(&ImportAndAddAllMissing);
    HeadlessUiPort().Clear();
    ASSERT_TRUE(RunFootprintLibraryMerge(design));
    EXPECT_GT(g_added, 0);
    EXPECT_EQ(GetFootPrintLibrary(design).GetCount(), before + static_cast<std::size_t>(g_added));
    for (const auto& m : HeadlessUiPort().Messages())
        EXPECT_NE(m.request.text, kMergePartErrorsWarning);

    // Parts refer to footprints and devices by number, so merged ones must not reuse a number.
    // insert().second is false when the number is already in the set; device numbers must be
    // unique over the whole library, not just within one footprint.
    std::set<int> footprints;
    std::set<int> devices;
    for (const auto& fp : GetFootPrintLibrary(design).footprints) {
        EXPECT_TRUE(footprints.insert(fp->number).second) << "footprint number shared: " << fp->name;
        for (const auto& d : fp->devices)
            EXPECT_TRUE(devices.insert(d->number).second) << "device number shared: " << d->name;
    }
    // Every part still finds its footprint and device by number.
    std::string lost;
    for (const CPartBlock* part : design.GetPartBlocks()) {
        const CFootPrint* fp = GetFootPrintLibrary(design).FindFootPrintById(static_cast<int>(part->FootPrintId));
        // A part whose DeviceId is 0xFFFFFFFF is checked for its footprint only.
        if (!fp || (part->DeviceId != 0xFFFFFFFFu && !fp->FindDeviceById(static_cast<int>(part->DeviceId))))
            lost += part->RefDes + " ";
    }
    EXPECT_EQ(lost, "");

    // A merge that moves a used footprint's pins: the parts fail their check and say so.
    const CPartBlock* used = nullptr;
    // Parts named no_refdes are passed over because some of them fail the pin check anyway, and
    // the warning below should come from the moved pins.
    for (const CPartBlock* part : design.GetPartBlocks())
        if (part->RefDes.rfind("no_refdes", 0) != 0) {
            used = part;
            break;
        }
    ASSERT_NE(used, nullptr);
    g_moved = GetFootPrintLibrary(design).FindFootPrintById(static_cast<int>(used->FootPrintId))->name;
    SetFootPrintMergeDialog(&OverwriteWithMovedPins);
    HeadlessUiPort().Clear();
    // Messages and log are both emptied, so the warning and the log entry found below belong to
    // this second merge.
    ResetLogList();
    ASSERT_TRUE(RunFootprintLibraryMerge(design));
    bool warned = false;
    for (const auto& m : HeadlessUiPort().Messages())
        warned = warned || (m.request.caption == "Warning" && m.request.text == kMergePartErrorsWarning);
    EXPECT_TRUE(warned) << g_moved;
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text == kMergePartErrorsLog;
    EXPECT_TRUE(logged);
    std::printf("buddy: %zu footprints, %d added from meta-carrier, %zu parts\n", before, g_added, parts);
}

}  // namespace
