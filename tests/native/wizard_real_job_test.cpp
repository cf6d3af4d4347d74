// Real jobs through the wizard's scan and the batch import: each set of the shared Gerber files
// scanned together with its drill files as one folder, and every ticked file imported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "apertures/ApListFile.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListConverter.h"
#include "io/import/batch/BatchImport.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/import/wizard/ImportFolderScan.h"
#include "io/import/wizard/ImportWizard.h"
#include "platform/UiPort.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "model/Netlist.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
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

// The basic Gerber file of gerbv's ekf example through the wizard's pages: its aperture lists are
// read by converters, page 3 gives it the first list (no name or number matches), and Finish
// imports it with every D-code it draws with defined.
TEST_F(WizardRealJobTest, TheEkfBasicGerberGetsItsFirstListThroughThePages)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) / "gerber/gerbv-examples/ekf";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared testdata";
    const fs::path job = fs::path(m_folder.Path()) / "ekf";
    fs::create_directories(job);
    for (const auto& e : fs::directory_iterator(root))
        fs::copy_file(e.path(), job / e.path().filename());
    // The converters the program ships.
    Options().paths.SetText("Aperture Converters", std::string(PRADELIX_RESOURCE_DIR) + "/ApConv");
    ApConverterList().clear();
    CApListConverter converter;
    SetApertureListConverter(&converter);
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    ResetLogList();
    tagIMPORTWIZARDVIEWS views;
    CImportWizardSheet sheet(t, views);
    sheet.Start();
    sheet.page1.folder = job.string();
    ASSERT_TRUE(sheet.Next());
    ASSERT_TRUE(sheet.map);
    std::string listed;
    for (const ImportFileRecord& r : sheet.map->records)
        listed += r.name + " " + std::to_string(r.format.kind) + " " + std::to_string(r.format.dialect) + "\n";
    ASSERT_EQ(sheet.map->records.size(), 3u) << listed;
    EXPECT_EQ(sheet.map->records[0].name, "ekf.gap");
    EXPECT_EQ(sheet.map->records[0].format.kind, kImportConvertedApertureList) << listed;
    EXPECT_EQ(sheet.map->records[2].name, "l1.off");
    EXPECT_TRUE(IsBasicGerberRecord(sheet.map->records[2])) << listed;
    ASSERT_TRUE(sheet.Next()) << listed;
    ASSERT_EQ(sheet.page, 2);
    EXPECT_EQ(sheet.map->records[2].assignedList, 0);
    ASSERT_TRUE(sheet.Next());
    ASSERT_EQ(sheet.page, 3);
    ASSERT_TRUE(sheet.Finish());
    ASSERT_TRUE(RunBatchImport(t, *sheet.map));
    std::string log;
    for (const auto& e : LogEntries())
        log += e.text + "\n";
    const CLayer* layer = nullptr;
    for (int i = 0; i < t.GetCount(); ++i)
        if (t.GetLayer(i) && fs::path(t.GetLayer(i)->File).filename() == "l1.off")
            layer = t.GetLayer(i);
    ASSERT_NE(layer, nullptr) << log;
    EXPECT_FALSE(layer->IsEmpty(true)) << log;
    // Each D-code drawn with comes from the list ("using existing definition"), none is missing.
    EXPECT_NE(log.find("apertures imported."), std::string::npos) << log;
    EXPECT_EQ(log.find(" is undefined."), std::string::npos) << log;
    EXPECT_EQ(log.find("undefined or zero size"), std::string::npos) << log;
    for (int d : {10, 11, 12, 13, 44, 381})
        EXPECT_TRUE(t.GetApertureList()->IsDefined(d)) << d;
    SetApertureListConverter(nullptr);
    SetCurrentLayerTable(nullptr);
}

// allegro-minnowboard-max's Gerber, drill and netlist files in one folder: one Finish loads every
// ticked file, the netlist is not the wizard's (type 16, unticked) and follows by its own import,
// and the design (the program's own table, as in the program) saves and reads back the same.
TEST_F(WizardRealJobTest, AMinnowboardFolderLoadsInOneFinishAndSavesEqual)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA);
    const char* set = "allegro-minnowboard-max";
    if (!fs::is_directory(root / "gerber" / set) || !fs::is_directory(root / "ipc356" / set))
        GTEST_SKIP() << "no shared testdata";
    const fs::path job = fs::path(m_folder.Path()) / set;
    fs::create_directories(job);
    for (const char* format : {"gerber", "drill", "ipc356"})
        if (fs::is_directory(root / format / set))
            for (const auto& e : fs::directory_iterator(root / format / set))
                if (e.is_regular_file())
                    fs::copy_file(e.path(), job / e.path().filename(), fs::copy_options::overwrite_existing);
    SetNetlist(&ExternalNetsProvider());
    DeleteExternalNets();
    CLayerTable& t = *GetMainLayerTable();
    t.Reset(0);
    t.InitAllLayers(false);
    ResetLogList();
    tagIMPORTWIZARDVIEWS views;
    CImportWizardSheet sheet(t, views);
    sheet.Start();
    sheet.page1.folder = job.string();
    ASSERT_TRUE(sheet.Next());
    std::string netlist;
    int ticked = 0;
    for (const ImportFileRecord& r : sheet.map->records) {
        if (fs::path(r.name).extension() == ".ipc") {
            netlist = r.name;
            EXPECT_EQ(r.format.kind, kImportUnknown);
            EXPECT_FALSE(r.selected);
        }
        ticked += r.selected && r.format.kind >= kImportGerber && r.format.kind <= kImportDxf;
    }
    ASSERT_FALSE(netlist.empty());
    ASSERT_GT(ticked, 0);
    ASSERT_TRUE(sheet.Next());
    ASSERT_EQ(sheet.page, 3);
    EXPECT_EQ(static_cast<int>(sheet.page4.order.size()), ticked);
    ASSERT_TRUE(sheet.Finish());
    ASSERT_TRUE(RunBatchImport(t, *sheet.map));
    std::string log;
    for (const auto& e : LogEntries())
        log += e.text + "\n";
    EXPECT_NE(log.find("Import Completed Successfully."), std::string::npos) << log;
    int loaded = 0;
    for (int i = 0; i < t.GetCount(); ++i)
        loaded += t.GetLayer(i) && !t.GetLayer(i)->File.empty() && !t.GetLayer(i)->IsEmpty(true);
    EXPECT_GT(loaded, 0) << log;
    // The imported layers have no layer types yet: the question about the electrical layers is
    // answered Yes.
    HeadlessUiPort().PushAnswer(IdYes);
    Ipc356ImportOutcome outcome;
    ImportIPC356(t, (job / netlist).string(), false, &outcome);
    EXPECT_TRUE(outcome.replaced);
    EXPECT_GT(outcome.nets, 0);
    const std::string saved = DesignFileText(NewContext(t));
    // Opened again as File > Open replaces a design: its layers, nets and tool tables go first.
    DeleteExternalNets();
    t.Reset(0);
    t.InitAllLayers(false);
    t.DeleteUnusedToolTables();
    ASSERT_EQ(ReadDesignText(NewContext(t), saved), 1);
    // Megabytes of text: the first difference is reported, not a diff of the whole.
    const std::string again = DesignFileText(NewContext(t));
    // The open marks a design with custom apertures as converted once ("CustomsUpdated").
    std::string expected = saved;
    const std::string notYet = "\tCustomsUpdated\t\tNo\n";
    if (const std::size_t mark = expected.find(notYet); mark != std::string::npos)
        expected.replace(mark, notYet.size(), "\tCustomsUpdated\t\tYes\n");
    std::size_t at = 0;
    while (at < expected.size() && at < again.size() && expected[at] == again[at])
        ++at;
    const std::size_t line = at == 0 ? std::string::npos : expected.rfind('\n', at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    EXPECT_EQ(again.size(), expected.size());
    EXPECT_EQ(at, expected.size()) << "saved: " << expected.substr(from, 160) << "\nagain: " << again.substr(from, 160);
    DeleteExternalNets();
    SetNetlist(nullptr);
}

// Every set of the shared Gerber files, with its drill files, as one folder through the pages
// (gerbv's examples one by one): Finish imports the ticked files; drill and rout layers get a
// tool table named after their file. Basic Gerber files the wizard cannot pair are unticked, as a
// user would after page 2's or page 3's warning.
TEST_F(WizardRealJobTest, EverySharedSetGoesThroughThePagesAndImports)
{
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA);
    if (!fs::is_directory(root / "gerber"))
        GTEST_SKIP() << "no shared testdata";
    std::vector<fs::path> sets;
    for (const auto& e : fs::directory_iterator(root / "gerber"))
        if (e.is_directory() && e.path().filename() != "gerbv-examples")
            sets.push_back(fs::relative(e.path(), root / "gerber"));
    if (fs::is_directory(root / "gerber/gerbv-examples"))
        for (const auto& e : fs::directory_iterator(root / "gerber/gerbv-examples"))
            if (e.is_directory())
                sets.push_back(fs::relative(e.path(), root / "gerber"));
    std::sort(sets.begin(), sets.end());
    int imported = 0, filledSets = 0;
    for (const fs::path& set : sets) {
        SCOPED_TRACE(set.string());
        const fs::path job = fs::path(m_folder.Path()) / "sets" / set;
        fs::create_directories(job);
        for (const char* format : {"gerber", "drill"})
            if (fs::is_directory(root / format / set))
                for (const auto& e : fs::directory_iterator(root / format / set))
                    if (e.is_regular_file())
                        fs::copy_file(e.path(), job / e.path().filename(), fs::copy_options::overwrite_existing);
        CLayerTable& t = NewTable();
        SetCurrentLayerTable(&t);
        ResetLogList();
        HeadlessUiPort().Clear();
        tagIMPORTWIZARDVIEWS views;
        CImportWizardSheet sheet(t, views);
        sheet.Start();
        sheet.page1.folder = job.string();
        if (!sheet.Next())
            continue;  // nothing the wizard takes
        // Forward until page 4; after a warning the basic Gerber files and lists are unticked.
        bool unticked = false;
        while (sheet.page != 3) {
            if (sheet.Next())
                continue;
            if (unticked)
                break;
            unticked = true;
            while (sheet.page > 1)
                ASSERT_TRUE(sheet.Back());
            for (CImportWizardPage2::Row& row : sheet.page2.rows) {
                const ImportFileRecord& r = sheet.map->records[static_cast<std::size_t>(row.record)];
                if (IsBasicGerberRecord(r) || (r.format.kind >= 9 && r.format.kind <= 11))
                    row.checked = false;
            }
        }
        if (sheet.page != 3)
            continue;  // only lists or basic Gerber files were ticked
        ASSERT_TRUE(sheet.Finish());
        RunBatchImport(t, *sheet.map);
        ++imported;
        int filled = 0;
        for (int i = 0; i < t.GetCount(); ++i) {
            const CLayer* layer = t.GetLayer(i);
            if (!layer || layer->File.empty() || layer->IsEmpty(true))
                continue;
            ++filled;
            if (layer->Type != LT_NC)
                continue;
            const std::string stem = fs::path(layer->File).stem().string();
            EXPECT_NE(t.FindNCToolTable(stem.c_str()), nullptr) << layer->File;
        }
        // A file that fails stops the walk (the cut file of pygerber's edge cases does).
        std::string log;
        for (const auto& e : LogEntries())
            log += e.text + "\n";
        EXPECT_TRUE(filled > 0 || log.find("Import Failed.") != std::string::npos) << log;
        filledSets += filled > 0;
        SetCurrentLayerTable(nullptr);
    }
    EXPECT_GT(filledSets, 30);
    EXPECT_GT(imported, 30);
}

}  // namespace
