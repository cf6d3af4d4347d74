// Real jobs through the wizard's scan and the batch import: each set of the shared Gerber files
// scanned together with its drill files as one folder, and every ticked file imported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "apertures/ApListFile.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListConverter.h"
#include "io/import/BatchImport.h"
#include "io/import/wizard/ImportFolderScan.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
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

// A basic Gerber file with the aperture list assigned to it: the list is read through the converter
// the scan found for it, and every D-code the file uses is defined.
TEST_F(WizardRealJobTest, ABasicGerberFileIsReadWithItsApertureList)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path set = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) / "gerber" / "gerbv-examples" / "ekf";
    if (!fs::is_directory(set))
        GTEST_SKIP() << "no shared testdata";
    const fs::path job = fs::path(m_folder.Path()) / "ekf";
    fs::create_directories(job);
    for (const char* name : {"l1.off", "ekf.gap"})
        fs::copy_file(set / name, job / name, fs::copy_options::overwrite_existing);
    // The converters shipped with the program, through the converter engine as the program has it.
    CApListConverter engine;
    SetApertureListConverter(&engine);
    Options().paths.SetText("Aperture Converters", std::string(PRADELIX_RESOURCE_DIR) + "/ApConv");
    ApConverterList() = {{"CAM350-GAP", "cam350-gap.acr", 0}};
    const std::unique_ptr<ImportFileMap> map = ScanImportFolder(job.string());
    ASSERT_TRUE(map);
    int list = -1, gerber = -1;
    for (std::size_t i = 0; i < map->records.size(); ++i) {
        ImportFileRecord& r = map->records[i];
        r.selected = false;
        if (r.name == "ekf.gap")
            list = static_cast<int>(i);
        if (r.name == "l1.off")
            gerber = static_cast<int>(i);
    }
    ASSERT_GE(list, 0);
    ASSERT_GE(gerber, 0);
    ASSERT_EQ(map->records[static_cast<std::size_t>(list)].format.kind, kImportConvertedApertureList);
    ImportFileRecord& r = map->records[static_cast<std::size_t>(gerber)];
    ASSERT_EQ(r.format.dialect, kDialectRS274D);
    r.selected = true;
    r.loadOrder = 0;
    r.assignedList = list;
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ResetLogList();
    ASSERT_TRUE(RunBatchImport(t, *map));
    ApConverterList().clear();
    SetApertureListConverter(nullptr);
    std::string log;
    for (const auto& e : LogEntries())
        log += e.text + "\n";
    EXPECT_NE(log.find("apertures imported."), std::string::npos) << log;
    EXPECT_NE(log.find("Import Completed Successfully."), std::string::npos) << log;
    const CLayer* layer = nullptr;
    for (int i = 0; i < t.GetCount() && !layer; ++i)
        if (t.GetLayer(i)->File == "l1.off")
            layer = t.GetLayer(i);
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsEmpty(true));
    int undefined = 0;
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
        if (const CDbItem* item = layer->GetItem(static_cast<int>(i)); item && item->GetDCodeValue() >= 10)
            undefined += t.GetApertureList()->IsShapeDefined(item->GetDCodeValue()) ? 0 : 1;
    EXPECT_EQ(undefined, 0) << log;
    EXPECT_EQ(log.find(" is undefined"), std::string::npos) << log;
}

}  // namespace
