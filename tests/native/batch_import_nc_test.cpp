// The batch import of drill programs: a real program read whole, and every way of reading nothing
// (a file not found, a format no reader takes, a program without a hole) logged as a failed import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/BatchImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ItemStore.h"
#include "DesignTableFixture.h"

namespace {

// The match is on part of an entry's text, so callers can leave out whatever surrounds the
// message.
bool NcBatchLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Counts the slots whose item is live, passing over null slots and those without a live item. A
// layer without storage counts as 0 before its slots are asked for.
int64_t LiveItems(const CLayer& layer)
{
    int64_t n = 0;
    if (!layer.HasStorage())
        return 0;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            ++n;
    return n;
}

class BatchImportNcTest : public DesignTableFixture {
protected:
    BatchImportNcTest() : DesignTableFixture("batch-import-nc") {}
};

TEST_F(BatchImportNcTest, ADrillProgramIsReadWholeAndAReadOfNothingFails)
{
    const std::filesystem::path root(PRADELIX_SHARED_TESTDATA);
    const std::string board = (root / "drill" / "allegro-minnowboard-max").string();
    const std::string name = "MinnowMax_RevA1_NCDRILL.drl";
    if (!std::filesystem::is_regular_file(std::filesystem::path(board) / name))
        GTEST_SKIP() << "no shared test data at " << root;
    // T1 is defined but the body has no coordinates, so the program is well formed and yields no
    // hole.
    std::ofstream(m_folder.Path() + "/empty.drl", std::ios::binary) << "M48\nINCH\nT1C0.020\n%\nM30\n";
    // The hits field carries the whole expectation: above 0 the program is read, 0 means it is
    // left out while the import still completes, and -1 means failure. In the relative name case
    // the two ".." steps climb from root/gerber to the folder above root, so the path looks for
    // "drill" there and not inside root.
    const struct {
        const char* what;
        std::string folder;
        std::string name;
        int dialect;
        int64_t hits;  // -1: the import fails
    } cases[] = {
        {"whole", board, name, kNcExcellon2, 1991},
        {"relative name", (root / "gerber").string(), "../../drill/allegro-minnowboard-max/" + name, kNcExcellon2, -1},
        {"no dialect", board, name, 0, -1},
        // Left out with a warning, not a failure: the walk goes on (next test).
        {"no hole", m_folder.Path(), "empty.drl", kNcExcellon2, 0},
    };
    for (const auto& c : cases) {
        // The log and the table are renewed for each case, so that a message or a hole from the
        // case before cannot satisfy the checks.
        ResetLogList();
        CLayerTable& t = NewTable();
        SetCurrentLayerTable(&t);
        ImportFileMap map;
        map.folder = c.folder;
        ImportFileRecord r;
        r.name = c.name;
        r.format.kind = kImportNc;
        r.format.dialect = c.dialect;
        r.format.integerDigits = 3;
        r.format.decimalDigits = 5;
        r.selected = true;
        r.loadOrder = 0;
        ASSERT_EQ(map.Add(r), 0);
        // True is expected for the failing cases too; success and failure are told apart by the
        // log messages below.
        ASSERT_TRUE(RunBatchImport(t, map)) << c.what;
        // Zero hits counts as a completed import, so only -1 turns this false.
        const bool ok = c.hits >= 0;
        EXPECT_EQ(NcBatchLogHas("Import Completed Successfully."), ok) << c.what;
        EXPECT_EQ(NcBatchLogHas("Import Failed."), !ok) << c.what;
        EXPECT_EQ(NcBatchLogHas("No items were read from empty.drl."), c.hits == 0) << c.what;
        // A failed import must leave no live item on the layer, hence 0 in place of -1.
        EXPECT_EQ(LiveItems(*t.GetLayer(0)), ok ? c.hits : 0) << c.what;
        // The table made for the file stays only with what was read.
        const std::string stem = std::filesystem::path(c.name).stem().string();
        // The table is named after the file's stem, so folders in the name drop out: the relative
        // name also gives MinnowMax_RevA1_NCDRILL. For empty.drl, with 0 hits, no table may remain
        // even though the import completes.
        EXPECT_EQ(t.FindNCToolTable(stem.c_str()) != nullptr, c.hits > 0) << c.what;
        // Ends each case with no current table, so the next case or test does not start with this
        // one.
        SetCurrentLayerTable(nullptr);
    }
}

// A job's empty NPTH program sorts before its PTH program: the PTH program is still read.
TEST_F(BatchImportNcTest, AProgramWithoutHolesDoesNotStopTheWalk)
{
    const std::filesystem::path root(PRADELIX_SHARED_TESTDATA);
    const std::filesystem::path drill = root / "drill" / "allegro-minnowboard-max" / "MinnowMax_RevA1_NCDRILL.drl";
    if (!std::filesystem::is_regular_file(drill))
        GTEST_SKIP() << "no shared testdata";
    std::filesystem::copy_file(drill, m_folder.Path() + "/b-PTH.drl");
    // The same kind of program without holes as in the test above, here loaded ahead of the real
    // one.
    std::ofstream(m_folder.Path() + "/a-NPTH.drl", std::ios::binary) << "M48\nINCH\nT1C0.020\n%\nM30\n";
    ResetLogList();
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ImportFileMap map;
    map.folder = m_folder.Path();
    for (const char* name : {"a-NPTH.drl", "b-PTH.drl"}) {
        ImportFileRecord r;
        r.name = name;
        r.format.kind = kImportNc;
        r.format.dialect = kNcExcellon2;
        r.format.integerDigits = 3;
        r.format.decimalDigits = 5;
        r.selected = true;
        // Taken before the record is added, so the size is the index it will get: 0 for
        // a-NPTH.drl, then 1 for b-PTH.drl. The empty program must come first, or the test would
        // not show that the walk goes on after it.
        r.loadOrder = static_cast<int>(map.records.size());
        ASSERT_GE(map.Add(r), 0);
    }
    ASSERT_TRUE(RunBatchImport(t, map));
    EXPECT_TRUE(NcBatchLogHas("No items were read from a-NPTH.drl."));
    EXPECT_TRUE(NcBatchLogHas("Import Completed Successfully."));
    // Summed over all layers, so the check does not depend on which layer the second program lands
    // on. The empty program adds 0, leaving the 1991 holes of the real one.
    int64_t hits = 0;
    for (int n = 0; n < t.GetCount(); ++n)
        hits += LiveItems(*t.GetLayer(n));
    EXPECT_EQ(hits, 1991);
    SetCurrentLayerTable(nullptr);
}

}  // namespace
