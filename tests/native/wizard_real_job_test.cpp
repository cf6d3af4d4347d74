// Real jobs through the wizard's scan and the batch import: each set of the shared Gerber files
// scanned together with its drill files as one folder, and every ticked file imported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "appsvc/LogList.h"
#include "io/import/BatchImport.h"
#include "io/import/wizard/ImportFolderScan.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "DesignTableFixture.h"

namespace {

namespace fs = std::filesystem;

class WizardRealJobTest : public DesignTableFixture {
protected:
    WizardRealJobTest() : DesignTableFixture("wizard-real-job") {}
};

TEST_F(WizardRealJobTest, EachSetImportsItsTickedFiles)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA);
    if (!fs::is_directory(root / "gerber"))
        GTEST_SKIP() << "no shared testdata";
    // P-CAD ends its files with "D02M02"; Altium's aperture macro library reads as a Gerber file
    // of no items.
    for (const char* set : {"kicad8-g4-arena-top", "eagle-arduino-uno", "allegro-minnowboard-max", "pcad2006-zxinet",
                            "altium-limesdr-mini-panel"}) {
        SCOPED_TRACE(set);
        const fs::path job = fs::path(m_folder.Path()) / set;
        fs::create_directories(job);
        for (const char* format : {"gerber", "drill"})
            if (fs::is_directory(root / format / set))
                for (const auto& e : fs::directory_iterator(root / format / set))
                    if (e.is_regular_file())
                        fs::copy_file(e.path(), job / e.path().filename(), fs::copy_options::overwrite_existing);
        const std::unique_ptr<ImportFileMap> map = ScanImportFolder(job.string());
        ASSERT_TRUE(map);
        int order = 0;
        int gerbers = 0, programs = 0;
        for (ImportFileRecord& r : map->records) {
            // The wizard's page 3 pairs basic Gerber files with lists; extended ones import alone.
            const bool alone = (r.format.kind == kImportGerber && r.format.dialect != kDialectRS274D) ||
                               r.format.kind == kImportNc;
            if (r.selected && alone) {
                r.loadOrder = order++;
                gerbers += r.format.kind == kImportGerber;
                programs += r.format.kind == kImportNc;
            } else {
                r.selected = false;
            }
        }
        ASSERT_GT(gerbers, 0);
        CLayerTable& t = NewTable();
        SetCurrentLayerTable(&t);
        ResetLogList();
        ASSERT_TRUE(RunBatchImport(t, *map));
        std::string log;
        for (const auto& e : LogEntries())
            log += e.text + "\n";
        // The Gerber files sort before the drill programs: every one of them has its layer (an
        // empty paste layer too). A program read has its own tool table; a program that reads no
        // hole (an empty NPTH file, a drill log taken for a program) is left out with a warning.
        int gerberLayers = 0, ncLayers = 0;
        for (int i = 0; i < t.GetCount(); ++i) {
            const CLayer* layer = t.GetLayer(i);
            if (!layer || layer->File.empty())
                continue;
            if (layer->Type == LT_NC) {
                ++ncLayers;
                const std::string stem = fs::path(layer->File).stem().string();
                EXPECT_NE(t.FindNCToolTable(stem.c_str()), nullptr) << layer->File;
                EXPECT_FALSE(layer->IsEmpty(true)) << layer->File;
            } else {
                ++gerberLayers;
            }
        }
        // A file of neither kind that reads nothing is left out with a warning.
        int emptyFiles = 0;
        for (const auto& e : LogEntries())
            emptyFiles += e.text.rfind("No items were read from ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(gerberLayers + ncLayers + emptyFiles, gerbers + programs) << log;
        EXPECT_GE(gerberLayers, gerbers - emptyFiles) << log;
        EXPECT_NE(log.find("Import Completed Successfully."), std::string::npos) << log;
        SetCurrentLayerTable(nullptr);
    }
}

}  // namespace
