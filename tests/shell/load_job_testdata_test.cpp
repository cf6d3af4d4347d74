// A real job loaded as a user loads it, over the shared test data (skipped when it is absent): a
// board's Gerber layers through File > Import > Gerber and its drill files through File > Import >
// NC with scripted answers, saved and opened again, and through the Import Wizard as one folder;
// and every drill file of the data through Import NC with the format the sniffer finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/edit/Undo.h"
#include "io/gerber/FormatDialogs.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/nc/NcImportDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/Document.h"
#include "shell/ImportCommands.h"
#include "shell/ImportWizardCommand.h"
#include "io/import/wizard/ImportWizard.h"
#include "shell/WindowDialogs.h"

namespace fs = std::filesystem;

namespace {

fs::path Root()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// The user takes what each dialog offers.
struct AcceptingDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowFormatsDiffer(const std::vector<tagFORMATROW>&, int&) override { return true; }
    bool ShowGerberImportFormat(CGerberImportFormatModel&) override { return true; }
    bool ShowNCImport(CNCImportDlg& dialog) override
    {
        ++shown;
        return dialog.Ok();
    }
    // The wizard: the folder typed, Next until page 4, Finish.
    bool ShowImportWizard(CImportWizardSheet& sheet) override
    {
        sheet.page1.folder = wizardFolder;
        while (sheet.page != 3)
            if (!sheet.Next())
                return false;
        return sheet.Finish();
    }
    int shown = 0;
    std::string wizardFolder;
};

int DrillHits(const CLayerTable& design)
{
    int n = 0;
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        if (!layer || layer->Type != LT_NC || !layer->HasStorage())
            continue;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
            if (CItemSlot* s = layer->GetSlot(k); s && s->HasLiveItem() && s->item->GetType() == ITEM_DRILL)
                ++n;
    }
    return n;
}

// The hit lines of an Excellon program: coordinate lines of its body.
int HitLines(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    bool body = false;
    int n = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "%")
            body = true;
        else if (body && !line.empty() && (line[0] == 'X' || line[0] == 'Y'))
            ++n;
    }
    return n;
}

std::string LoadJobWithoutCreated(std::string text)
{
    const std::size_t at = text.find("\tCreated\t");
    return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
}

// Each layer as name, type, live item count and extents; then each tool table with its tools.
std::vector<std::string> Summary(CLayerTable& design)
{
    std::vector<std::string> out;
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        if (!layer || layer->IsUnused())
            continue;
        int items = 0;
        for (int64_t k = 0; layer->HasStorage() && k < layer->GetSlotCount(); ++k)
            if (CItemSlot* s = layer->GetSlot(k); s && s->HasLiveItem())
                ++items;
        const TRct<int>& e = layer->extents;
        out.push_back(layer->LyrName + " " + std::to_string(layer->Type) + " " + std::to_string(items) + " " +
                      std::to_string(e.x1) + "," + std::to_string(e.y1) + "," + std::to_string(e.x2) + "," +
                      std::to_string(e.y2));
    }
    for (const auto& t : design.ToolTables()) {
        const CNCToolTable* table = static_cast<CNCToolTable*>(t.get());
        std::string line = table->GetName();
        for (int k = 0; k < table->GetToolCount(); ++k)
            line +=
                " T" + std::to_string(table->GetToolAt(k)->number) + ":" + std::to_string(table->GetToolAt(k)->size);
        out.push_back(line);
    }
    return out;
}

class LoadJobTestdataTest : public shelltest::ProgramDialogsTest<AcceptingDialogs> {
protected:
    LoadJobTestdataTest() : ProgramDialogsTest("loadjob") {}
};

TEST_F(LoadJobTestdataTest, ABoardsGerberAndDrillFilesLoadSaveAndReopenEqual)
{
    const fs::path gerbers = Root() / "gerber" / "kicad8-g4-arena-top";
    const fs::path drills = Root() / "drill" / "kicad8-g4-arena-top";
    if (!fs::is_directory(gerbers) || !fs::is_directory(drills))
        GTEST_SKIP() << "no shared test data";
    std::vector<std::string> layers;
    for (const auto& e : fs::directory_iterator(gerbers))
        if (e.path().extension() != ".gbrjob")
            layers.push_back(e.path().string());
    std::sort(layers.begin(), layers.end());
    CLayerTable& design = *GetLayerTable();
    ASSERT_TRUE(SetUndoEnabled(true));

    FileDialogReply reply;
    reply.ok = true;
    reply.files = layers;
    HeadlessUiPort().PushFileDialogReply(reply);
    ImportGerberFilesCommand(design);
    int gerberLayers = 0;
    for (int i = 0; i < design.GetCount(); ++i)
        gerberLayers += !design.GetLayer(i)->LyrName.empty();
    EXPECT_EQ(gerberLayers, static_cast<int>(layers.size()));

    int hitLines = 0;
    for (const auto& e : fs::directory_iterator(drills)) {
        hitLines += HitLines(e.path());
        HeadlessUiPort().PushFileAnswer(e.path().string());
        OnFileImportNC(design);
    }
    EXPECT_EQ(dialogs.shown, 2);
    ASSERT_GT(hitLines, 0);
    EXPECT_EQ(DrillHits(design), hitLines);

    const std::vector<std::string> saved = Summary(design);
    const std::string first = m_folder / "arena.prdx";
    ASSERT_EQ(SaveDesignAs(design, first), DocumentSave::Saved);
    ASSERT_EQ(OpenDocumentFile(first, *GetLayerTable()), DocumentOpen::Opened);
    EXPECT_EQ(DrillHits(*GetLayerTable()), hitLines);
    EXPECT_EQ(Summary(*GetLayerTable()), saved);
    // Saved again, the file is the same but for its time of creation and the mark that the open
    // brought its customs up to date.
    const std::string second = m_folder / "again.prdx";
    ASSERT_EQ(SaveDesignAs(*GetLayerTable(), second), DocumentSave::Saved);
    std::string updated = LoadJobWithoutCreated(Read(first));
    const std::string notYet = "\tCustomsUpdated\t\tNo";
    const std::size_t mark = updated.find(notYet);
    if (mark != std::string::npos && GetLayerTable()->GetApertureList()->GetCustomApCount() > 0)
        updated.replace(mark, notYet.size(), "\tCustomsUpdated\t\tYes");
    EXPECT_EQ(updated, LoadJobWithoutCreated(Read(second)));

    // The saved design loads as a block beside the open one, which stays as it was.
    GetDesignEnv().Modified = 1;
    CDesignFileContext block(GetLayerTable());
    ASSERT_TRUE(LoadDesignBlock(block, first, true));
    EXPECT_EQ(Summary(block.Table()), saved);
    auto defined = [](const CApertureList& list) {
        int n = 0;
        for (int d = 0; d < kDCodeCount; ++d)
            n += list.IsDefined(d) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(defined(*block.Apertures()), defined(*GetLayerTable()->GetApertureList()));
    EXPECT_EQ(GetDesignEnv().Modified, 1);
    EXPECT_EQ(Summary(*GetLayerTable()), saved);
}

// The same board through File > Import > Wizard, its Gerber and drill files in one folder: every
// layer and tool table as the Gerber and NC imports above make them (in the wizard's load order).
TEST_F(LoadJobTestdataTest, TheWizardLoadsABoardAsTheGerberAndNcImportsDo)
{
    const fs::path gerbers = Root() / "gerber" / "kicad8-g4-arena-top";
    const fs::path drills = Root() / "drill" / "kicad8-g4-arena-top";
    if (!fs::is_directory(gerbers) || !fs::is_directory(drills))
        GTEST_SKIP() << "no shared test data";
    std::vector<std::string> layers;
    for (const auto& e : fs::directory_iterator(gerbers))
        if (e.path().extension() != ".gbrjob")
            layers.push_back(e.path().string());
    std::sort(layers.begin(), layers.end());
    CLayerTable& design = *GetLayerTable();
    FileDialogReply reply;
    reply.ok = true;
    reply.files = layers;
    HeadlessUiPort().PushFileDialogReply(reply);
    ImportGerberFilesCommand(design);
    for (const auto& e : fs::directory_iterator(drills)) {
        HeadlessUiPort().PushFileAnswer(e.path().string());
        OnFileImportNC(design);
    }
    // Import NC names its layer without the extension, the batch import keeps it: names compared
    // without one.
    auto withoutExtensions = [](std::vector<std::string> lines) {
        for (std::string& line : lines) {
            const std::size_t blank = line.find(' ');
            const std::size_t dot = line.rfind('.', blank);
            if (blank != std::string::npos && dot != std::string::npos)
                line.erase(dot, blank - dot);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::vector<std::string> built = withoutExtensions(Summary(design));
    ASSERT_GT(built.size(), layers.size());

    const fs::path job = m_folder / "job";
    fs::create_directories(job);
    for (const fs::path& folder : {gerbers, drills})
        for (const auto& e : fs::directory_iterator(folder))
            fs::copy_file(e.path(), job / e.path().filename());
    ASSERT_TRUE(FileNewCommand(*GetLayerTable()));
    dialogs.wizardFolder = job.string();
    ASSERT_TRUE(ImportWizardCommand(*GetLayerTable()));
    const std::vector<std::string> wizard = withoutExtensions(Summary(*GetLayerTable()));
    std::vector<std::string> onlyWizard, onlyBuilt;
    std::set_difference(wizard.begin(), wizard.end(), built.begin(), built.end(), std::back_inserter(onlyWizard));
    std::set_difference(built.begin(), built.end(), wizard.begin(), wizard.end(), std::back_inserter(onlyBuilt));
    EXPECT_TRUE(onlyWizard.empty() && onlyBuilt.empty())
        << "wizard: " << ::testing::PrintToString(onlyWizard) << "\nbuilt: " << ::testing::PrintToString(onlyBuilt);
}

// Every drill file of the data goes through Import NC with its sniffed format: no crash, no hang,
// and a read that fails leaves no half-imported layer.
TEST_F(LoadJobTestdataTest, EveryDrillFileWalksThroughImportNC)
{
    const fs::path drills = Root() / "drill";
    if (!fs::is_directory(drills))
        GTEST_SKIP() << "no shared test data";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(drills))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(IdNo);  // the last file's design is not saved
        ASSERT_TRUE(NewDocument(*GetLayerTable()));
        CLayerTable& design = *GetLayerTable();
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushFileAnswer(file.string());
        OnFileImportNC(design);
        int used = 0;
        for (int i = 0; i < design.GetCount(); ++i)
            if (!design.GetLayer(i)->IsEmpty(true)) {
                ++used;
                EXPECT_EQ(design.GetLayer(i)->Type, LT_NC);
            }
        EXPECT_LE(used, 1);
        loaded += used;
    }
    EXPECT_GT(loaded, static_cast<int>(files.size()) / 2);
}

}  // namespace
