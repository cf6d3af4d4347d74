// The batch import of drill programs with their tool list: the list read once through its
// converter into a table named after it and the programs read with that table, a list that gives
// no tool stopping the run, and the log's notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/BatchImport.h"
#include "io/FormatReader.h"
#include "io/import/batch/OpenedImports.h"
#include "io/nc/NcImportDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCToolTable.h"
#include "DesignTableFixture.h"

namespace {

// Finds the text inside a single log entry. Entries stay until ResetLogList, so the tests reset
// the log right before the run they check; otherwise a message from an earlier run would also
// match.
bool ListBatchLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

class BatchImportListsTest : public DesignTableFixture {
protected:
    BatchImportListsTest() : DesignTableFixture("batch-import-lists") {}

    // A tool list, two programs assigned to it, and the converter that reads the list.
    ImportFileMap Job(const std::string& listText)
    {
        const std::string folder = m_folder.Path();
        const std::string converters = folder + "/toolconv";
        // The folder has to exist first, because an ofstream creates a file but no directory.
        std::filesystem::create_directories(converters);
        Options().paths.SetText("Tool Converters", converters);
        // The words of a list line follow the order of this format: "T3 0.8 120 Drill ab" gives
        // dcode 3, xsize 0.8, feed 120, tooltype Drill and legend ab. The unnamed stream closes at
        // the end of its statement, so the file is complete before the import opens it.
        std::ofstream(converters + "/t.acr") << "DEFAULT_UNITS $$MM\nFORMAT_PTH T$dcode $xsize $feed $tooltype $legend\n";
        ToolListConverters() = {{"T list", "t.acr"}};
        std::ofstream(folder + "/holes.txt") << listText;
        // The header gives no tool diameters, so the sizes of T3 (two holes) and T4 (one hole) can
        // come only from the list.
        const char* program = "M48\nMETRIC,TZ\n%\nT3\nX10.0Y10.0\nX20.0Y10.0\nT4\nX30.0Y10.0\nM30\n";
        std::ofstream(folder + "/top.drl") << program;
        std::ofstream(folder + "/bot.drl") << program;
        ImportFileMap map;
        map.folder = folder;
        // Added before the programs, so that it is record 0, the index their assignedList refers
        // to.
        ImportFileRecord list;
        list.name = "holes.txt";
        list.format.kind = kImportToolList;
        list.format.dialect = 0;
        list.selected = true;
        map.Add(list);
        // Numbers the programs only: top.drl is 0 and bot.drl is 1, which puts them on layers 0
        // and 1.
        int order = 0;
        for (const char* name : {"top.drl", "bot.drl"}) {
            ImportFileRecord r;
            r.name = name;
            r.format.kind = kImportNc;
            r.format.dialect = kNcExcellon2;
            r.format.integerDigits = 3;
            r.format.decimalDigits = 3;
            r.assignedList = 0;
            r.selected = true;
            r.loadOrder = order++;
            map.Add(r);
        }
        return map;
    }
};

TEST_F(BatchImportListsTest, ProgramsAreReadWithTheirToolList)
{
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ImportFileMap map = Job("T3 0.8 120 Drill ab\nT4 1.0 100 Drill cd\n");
    ResetLogList();
    ASSERT_TRUE(RunBatchImport(t, map));
    // The count is that of the two T lines, and the table takes the list's file name without its
    // extension.
    EXPECT_TRUE(ListBatchLogHas("2 tools imported into table holes."));
    EXPECT_TRUE(ListBatchLogHas("Import Completed Successfully."));
    ASSERT_NE(t.FindNCToolTable("holes"), nullptr);
    // No table of the programs' own.
    EXPECT_EQ(t.FindNCToolTable("top"), nullptr);
    EXPECT_EQ(t.FindNCToolTable("bot"), nullptr);
    // The programs start at layer 0, so the list has taken no layer of its own.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(t.GetLayer(i)->Type, LT_NC) << i;
        EXPECT_FALSE(t.GetLayer(i)->IsEmpty(true)) << i;
    }
}

TEST_F(BatchImportListsTest, AListWithoutToolsStopsTheRun)
{
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ImportFileMap map = Job("nothing that reads\n");
    ResetLogList();
    // The run returns true although the import fails, so the outcome has to be read from the log,
    // the tables and the layers.
    ASSERT_TRUE(RunBatchImport(t, map));
    EXPECT_TRUE(ListBatchLogHas("Tool List Import Failed."));
    EXPECT_FALSE(ListBatchLogHas("Import Completed Successfully."));
    EXPECT_EQ(t.FindNCToolTable("holes"), nullptr);
    // Neither program may be read once its list has failed.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(t.GetLayer(i)->IsEmpty(true)) << i;
}

TEST_F(BatchImportListsTest, SuppressedPromptsAreNoted)
{
    // Both passes share one folder, so Job writes the same files over again, while the table and
    // the log are fresh each time. The list has no T4 here, though the programs use it; only the
    // note about prompts is checked.
    for (int suppressed : {0, 1}) {
        CLayerTable& t = NewTable();
        SetCurrentLayerTable(&t);
        GetDesignEnv().ImportWarnings = suppressed;
        ImportFileMap map = Job("T3 0.8 120 Drill ab\n");
        ResetLogList();
        ASSERT_TRUE(RunBatchImport(t, map));
        EXPECT_EQ(ListBatchLogHas("Import message prompts suppressed."), suppressed == 1);
    }
    // The setting belongs to the design environment and not to the table, so a new table does not
    // reset it.
    GetDesignEnv().ImportWarnings = 0;
}

// The count runs from the lowest target to the highest, gaps included: targets 3 and 5 give 5 - 3
// + 1 = 3 layers. A target named twice, as in {2, 2}, still gives 1, and a map without targets
// gives 0.
TEST(BatchImportDxfLayers, TheMapSpansItsTargets)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int>> targets;
        int layers;
    } const cases[] = {
        {"no map", {}, 0},
        {"no targets", {{}, {}}, 0},
        {"layers 3 and 5", {{3}, {}, {5}}, 3},
        {"one layer", {{2, 2}}, 1},
    };
    for (const Case& c : cases) {
        tagDXFLAYERMAP map;
        // Sized before anything is assigned; the first case allocates no entries at all.
        map.Allocate(static_cast<int>(c.targets.size()));
        for (std::size_t i = 0; i < c.targets.size(); ++i)
            for (int t : c.targets[i])
                map.Assign(static_cast<int>(i), t);
        EXPECT_EQ(CountDxfTargetLayers(map), c.layers) << c.what;
    }
}

}  // namespace

namespace {

using BatchImportOpenedTest = BatchImportListsTest;

// Uses the fixture of the list tests for its folder and tables, without calling Job.
TEST_F(BatchImportOpenedTest, AnOpenedGerberFileIsReadOntoAFreeLayer)
{
    const std::string good = m_folder.Path() + "/top.gbr";
    // One draw from the origin to 0.1 inch in X and Y (1000 in 2.4 format), enough for the layer
    // to count as not empty.
    std::ofstream(good) << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX0Y0D02*\nX1000Y1000D01*\nM02*\n";
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    EXPECT_TRUE(ImportOpenedGerberFile(t, good));
    // The layer keeps the whole path of the file opened, and the name the batch import gives it.
    EXPECT_EQ(t.GetLayer(0)->File, good);
    EXPECT_EQ(t.GetLayer(0)->LyrName, "top");
    EXPECT_FALSE(t.GetLayer(0)->IsEmpty(true));
    // A file that is not there: nothing is read, no layer changes.
    EXPECT_FALSE(ImportOpenedGerberFile(t, m_folder.Path() + "/gone.gbr"));
    // Layer 1 being still free also matters below, where the second read of the same file is
    // expected on it.
    EXPECT_TRUE(t.GetLayer(1)->IsEmpty(true));

    // The open chain's Gerber reader reads through the batch import.
    ResetLogList();
    const std::unique_ptr<IFormatReader> reader = MakeOpenedGerberFormatReader();
    FileProbe probe;
    probe.path = good;
    EXPECT_TRUE(reader->Read(probe, t));
    // The log names the file without its folder, while the layer's File keeps the full path.
    EXPECT_TRUE(ListBatchLogHas("Importing extended Gerber file: top.gbr"));
    EXPECT_EQ(t.GetLayer(1)->File, good);
}

}  // namespace
