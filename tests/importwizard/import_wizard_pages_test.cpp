// The import wizard's pages: ticking and its questions, page flow, sorting, the file type menu,
// page 3's automatic assignment and drags, page 4's order and the stored forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/gerber/FileFormat.h"
#include "io/import/batch/ImportSniffing.h"
#include "io/import/wizard/ImportWizard.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The format and the aperture stand in the text itself, so such a file needs no aperture list and
// the wizard can pass over page 3.
const std::string kExtended = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\nD10*\nX0Y0D02*\nX1000000Y1000000D01*\nM02*\n";
const std::string kNative = "$Header\n$Program Pradelix\n$Version 1\n$Created today\n$End\nQQQQQQQQQQQQ\n";
const std::string kCam350 = "*STATUS MODE DATABASE\nQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ\n";

// The tests drive the sheet as a user would, without a window: they set fields of the pages, call
// Next, Back or a page's handlers, and read the boxes back from the headless port. Answers to
// questions are queued there before the call that asks them.
class ImportWizardPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The job folder lies below the session's folder, so whatever the session keeps in its own
        // folder stays out of the scan.
        m_job = fs::path(m_folder.Path()) / "job";
        fs::create_directories(m_job);
        m_design.Reset(0);
        m_design.InitAllLayers(false);
    }
    void TearDown() override { ResetSession(); }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_job / name, std::ios::binary) << text;
    }
    // Page 1 filled and left.
    void Scan(CImportWizardSheet& sheet)
    {
        sheet.Start();
        sheet.page1.folder = m_job.string();
        // A failed ASSERT in a helper leaves only the helper, not the test that called it. The
        // page index counts from 0, so 1 is the wizard's page 2.
        ASSERT_TRUE(sheet.Next());
        ASSERT_EQ(sheet.page, 1);
    }
    // Rows are matched by their first cell, the file name, and -1 means no such row. Sorting or
    // refilling the list moves rows, so an index found earlier must not be kept across either.
    int RowOf(const CImportWizardSheet& sheet, const std::string& name)
    {
        for (std::size_t i = 0; i < sheet.page2.rows.size(); ++i)
            if (sheet.page2.rows[i].cells[0] == name)
                return static_cast<int>(i);
        return -1;
    }
    // A map of the given records (name, type, dialect), all selected, on page 3's terms.
    void MakeMap(CImportWizardSheet& sheet, const std::vector<std::tuple<std::string, int, int>>& files)
    {
        // The map is built by hand instead of by a scan, so a test can pick types and dialects
        // without writing matching files. Tests then reach a record by its place in the given
        // list.
        sheet.map = std::make_unique<ImportFileMap>();
        for (const auto& [name, type, dialect] : files) {
            ImportFileRecord r;
            r.name = name;
            r.format.kind = type;
            r.format.dialect = dialect;
            r.selected = true;
            sheet.map->Add(r);
        }
    }
    std::vector<std::string> LastTexts(std::size_t n) const
    {
        const auto messages = HeadlessUiPort().Messages();
        std::vector<std::string> out;
        for (std::size_t i = messages.size() > n ? messages.size() - n : 0; i < messages.size(); ++i)
            out.push_back(messages[i].request.text);
        return out;
    }
    // Without any message the text is empty, so a comparison fails cleanly instead of reading the
    // back of an empty list.
    std::string LastText() const
    {
        const auto messages = HeadlessUiPort().Messages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }

    pxtest::TempFolder m_folder{"import-wizard-pages"};
    fs::path m_job;
    CApertureList m_apertures{false};
    // The table holds the address of m_apertures and so must be declared after it: members are
    // built in this order and destroyed in reverse.
    CLayerTable m_design{&m_apertures};
    tagIMPORTWIZARDVIEWS m_views;
};

TEST_F(ImportWizardPagesTest, ANativeDesignAloneIsTickedAloneAndFinishOpensIt)
{
    Write("board.prdx", kNative);
    std::string opened;
    // Takes the place of opening the design. It only notes the path, and true reports success to
    // the wizard.
    m_views.openDocument = [&](const std::string& path) {
        opened = path;
        return true;
    };
    // Stands in for showing the sheet. The lambda plays the user's steps, and what Finish returns
    // tells RunImportWizard whether to go on to openDocument.
    m_views.runSheet = [&](CImportWizardSheet& sheet) {
        sheet.page1.folder = m_job.string();
        EXPECT_TRUE(sheet.Next());
        EXPECT_EQ(sheet.page2.rows.size(), 1u);
        // The scan leaves a native design unticked even when it is the only file, because ticking
        // it has to ask first.
        EXPECT_FALSE(sheet.page2.rows[0].checked);
        // The question is put inside ClickCheck, so the answer has to be waiting before the click.
        HeadlessUiPort().PushAnswer(IdYes);
        sheet.page2.ClickCheck(0, {});
        EXPECT_EQ(LastText(), "A Pradelix file must be opened individually.\nSelect only this file?");
        EXPECT_TRUE(sheet.page2.rows[0].checked);
        EXPECT_TRUE(sheet.page2.singleFile);
        // A file chosen alone has no further pages, so Finish takes the place of Next.
        EXPECT_EQ(sheet.buttons, kWizardBack | kWizardFinish);
        EXPECT_EQ(sheet.page2.buttonText, "Select All Importable");
        return sheet.Finish();
    };
    EXPECT_TRUE(RunImportWizard(m_design, m_views));
    EXPECT_EQ(opened, (m_job / "board.prdx").string());
}

TEST_F(ImportWizardPagesTest, AnotherFileBesideOneChosenAloneAsksAndNoChangesNothing)
{
    Write("x.pcb", kCam350);
    Write("top.gtl", kExtended);
    CImportWizardSheet sheet(m_design, m_views);
    Scan(sheet);
    const int cam = RowOf(sheet, "x.pcb"), gerber = RowOf(sheet, "top.gtl");
    ASSERT_GE(cam, 0);
    ASSERT_GE(gerber, 0);
    EXPECT_TRUE(sheet.page2.rows[static_cast<std::size_t>(gerber)].checked);
    // Yes ticks the Cam350 file and takes the tick from the Gerber file that the scan had set.
    HeadlessUiPort().PushAnswer(IdYes);
    sheet.page2.ClickCheck(cam, {});
    EXPECT_EQ(LastText(), "A Cam350 file must be imported individually.\nOther files cannot be selected at the same "
                          "time.\nSelect only this file?");
    EXPECT_FALSE(sheet.page2.rows[static_cast<std::size_t>(gerber)].checked);
    // No must leave everything as it was: the Cam350 file ticked, the Gerber file not, and the
    // sheet still in its single file state.
    HeadlessUiPort().PushAnswer(IdNo);
    sheet.page2.ClickCheck(gerber, {});
    EXPECT_EQ(LastText(), "A file that must be opened individually is currently selected.\nOther files cannot be "
                          "selected at the same time.\nChange file selection?");
    EXPECT_TRUE(sheet.page2.singleFile);
    EXPECT_TRUE(sheet.page2.rows[static_cast<std::size_t>(cam)].checked);
    EXPECT_FALSE(sheet.page2.rows[static_cast<std::size_t>(gerber)].checked);
    // Yes: the Gerber file alone, back to Next.
    HeadlessUiPort().PushAnswer(IdYes);
    sheet.page2.ClickCheck(gerber, {});
    EXPECT_FALSE(sheet.page2.singleFile);
    EXPECT_FALSE(sheet.page2.rows[static_cast<std::size_t>(cam)].checked);
    EXPECT_TRUE(sheet.page2.rows[static_cast<std::size_t>(gerber)].checked);
    EXPECT_EQ(sheet.buttons, kWizardBack | kWizardNext);
}

TEST_F(ImportWizardPagesTest, ExtendedGerberAloneGoesToPage4AndBackToPage2)
{
    Write("top.gtl", kExtended);
    Write("bot.gbl", kExtended);
    CImportWizardSheet sheet(m_design, m_views);
    Scan(sheet);
    ASSERT_TRUE(sheet.Next());
    // The index goes from 1 straight to 3, since there is nothing to assign on page 3. Back has to
    // skip it in the same way and return to 1.
    EXPECT_EQ(sheet.page, 3);
    EXPECT_EQ(sheet.buttons, kWizardBack | kWizardFinish);
    ASSERT_EQ(sheet.page4.order.size(), 2u);
    // The order holds record indexes and not names, so each entry is looked up in the map. Before
    // any drag it follows the names, bot.gbl before top.gtl.
    EXPECT_EQ(sheet.map->records[static_cast<std::size_t>(sheet.page4.order[0])].name, "bot.gbl");
    ASSERT_TRUE(sheet.Back());
    EXPECT_EQ(sheet.page, 1);
    // The order as dragged is the load order.
    ASSERT_TRUE(sheet.Next());
    // Moves the second entry to the front, giving top.gtl, bot.gbl. Finish then writes each
    // entry's place into its record as loadOrder, 0 and 1.
    sheet.page4.MoveEntry(1, 0);
    sheet.page4.suppressWarnings = true;
    ASSERT_TRUE(sheet.Finish());
    EXPECT_EQ(sheet.map->records[static_cast<std::size_t>(sheet.page4.order[0])].name, "top.gtl");
    EXPECT_EQ(sheet.map->records[static_cast<std::size_t>(sheet.page4.order[0])].loadOrder, 0);
    EXPECT_EQ(sheet.map->records[static_cast<std::size_t>(sheet.page4.order[1])].loadOrder, 1);
    EXPECT_EQ(GetDesignEnv().ImportWarnings, 1);
}

TEST_F(ImportWizardPagesTest, ARealKiCadLayerShowsItsTypeAndFormat)
{
    const fs::path file = fs::path(PRADELIX_SHARED_TESTDATA) / "gerber/kicad8-g4-arena-top/arena_top_12-12-F_Cu.gtl";
    if (!fs::is_regular_file(file))
        GTEST_SKIP() << "no shared testdata";
    // The layer is copied into the job folder, so the scan finds this one file and the shared data
    // is not touched.
    fs::copy_file(file, m_job / file.filename());
    CImportWizardSheet sheet(m_design, m_views);
    Scan(sheet);
    ASSERT_EQ(sheet.page2.rows.size(), 1u);
    const CImportWizardPage2::Row& row = sheet.page2.rows[0];
    EXPECT_TRUE(row.checked);
    EXPECT_EQ(row.cells[1], "Gerber");
    // The parts are dialect, integer and decimal digits, coordinate mode, units and zero
    // suppression, read from the real file.
    EXPECT_EQ(row.cells[2], "RS274X,4.6,Abs,Metric,Leading");
    EXPECT_EQ(row.cells[3], std::to_string(fs::file_size(file)));
}

TEST_F(ImportWizardPagesTest, Page1RefusesAMissingFolderAndAnEmptyOne)
{
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    EXPECT_EQ(sheet.buttons, kWizardNext);
    sheet.page1.folder = (m_job / "missing").string();
    EXPECT_FALSE(sheet.Next());
    EXPECT_EQ(LastText(), "Import folder does not exist.");
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.caption, "Error:");
    sheet.page1.folder = m_job.string();
    // This folder exists and so gets past the first check, but the scan finds nothing in it. The
    // sheet stays on page 1, and the folder is remembered all the same.
    EXPECT_FALSE(sheet.Next());
    EXPECT_EQ(LastText(), "No importable files found in folder: " + m_job.string());
    EXPECT_EQ(sheet.page, 0);
    // The folder went first into the history and is the remembered one.
    EXPECT_EQ(GetGerberImportFolder(1), m_job.string());
    EXPECT_EQ(Options().paths.Text("Import Gerber"), m_job.string());
    ASSERT_FALSE(sheet.page1.recent.empty());
    EXPECT_EQ(sheet.page1.recent[0], m_job.string());
}

TEST_F(ImportWizardPagesTest, SelectAllTogglesAndTicksLaserFilesButNotSingleOnes)
{
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    MakeMap(sheet, {{"a.gbr", kImportGerber, 102},
                    {"b.las", kImportLaserDrill, 0},
                    {"c.prdx", kImportNativeDesign, 0},
                    {"d.txt", kImportUnknown, 0}});
    sheet.map->records[1].selected = false;
    sheet.map->records[3].selected = false;
    // Set before the list is filled, so that the unknown d.txt has a row. The code below relies on
    // it being row 3.
    sheet.page2.showUnknown = true;
    sheet.page2.FillFileList();
    // Ticks written straight into the rows go round the questions and refusals of a click. The
    // native design gets one to show that unselecting clears it and selecting does not bring it
    // back.
    sheet.page2.rows[2].checked = true;
    sheet.page2.rows[3].checked = true;  // a type 16 row keeps its state
    // The text tells what the next press will do. With a.gbr ticked that is unselecting, and each
    // press turns it round.
    EXPECT_EQ(sheet.page2.buttonText, "Unselect All Importable");
    sheet.page2.SelectAllImportable();
    EXPECT_EQ(sheet.page2.buttonText, "Select All Importable");
    EXPECT_FALSE(sheet.page2.rows[0].checked);
    EXPECT_FALSE(sheet.page2.rows[2].checked);
    sheet.page2.SelectAllImportable();
    EXPECT_EQ(sheet.page2.buttonText, "Unselect All Importable");
    EXPECT_TRUE(sheet.page2.rows[0].checked);
    // The laser file was unticked at the start, yet Select All ticks it, while the same tick set
    // by hand is refused further down.
    EXPECT_TRUE(sheet.page2.rows[1].checked);
    EXPECT_FALSE(sheet.page2.rows[2].checked);
    EXPECT_TRUE(sheet.page2.rows[3].checked);
    // Ticking a laser file or an unknown one by hand is refused with a box.
    sheet.page2.ToggleFileSelection(1);
    EXPECT_EQ(LastText(), "Tarvel Laser files can't be imported!");
    sheet.page2.ToggleFileSelection(3);
    EXPECT_EQ(LastText(), "Can't import file of unknown type.");
}

TEST_F(ImportWizardPagesTest, Page2NextWarnsAboutListsWithoutTheirFiles)
{
    // Dialect 102 is extended Gerber and 101 is basic Gerber, which needs an aperture list. The
    // page numbers count from 0: 2 is the page where lists are assigned, 3 the load order. A drill
    // program alone needs no tool list and goes to 3.
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, int, int>> files;
        int page;  // -1 stays
        const char* warning;
    } const cases[] = {
        {"nothing importable", {{"a.apr", kImportApertureList, -2}}, -1,
         "No importable files selected for import.\nPlease select one or more files."},
        {"an aperture list without basic Gerber", {{"a.apr", kImportApertureList, -2}, {"t.gbr", kImportGerber, 102}}, -1,
         "One or more aperture list files have been selected\n for import, but no basic Gerber files.\nPlease select "
         "one or more basic Gerber files."},
        {"a tool list without programs", {{"t.gbr", kImportGerber, 102}, {"x.tl", kImportToolList, 0}}, -1,
         "One or more tool list files have been selected\n for import, but no drill or mill files.\nPlease select one "
         "or more drill or mill files."},
        {"basic Gerber without lists", {{"t.pho", kImportGerber, 101}}, -1,
         "No aperture list files selected for import.\nPlease choose a folder that contains an aperture list\nand/or "
         "select an aperture list file."},
        {"basic Gerber with a list", {{"t.pho", kImportGerber, 101}, {"t.apr", kImportApertureList, -2}}, 2, nullptr},
        {"a program with a tool list", {{"d.drl", kImportNc, 1}, {"d.tl", kImportToolList, 0}}, 2, nullptr},
        {"a program alone", {{"d.drl", kImportNc, 1}}, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        // Each case gets its own sheet and a cleared message list, so the last text belongs to
        // this case alone.
        CImportWizardSheet sheet(m_design, m_views);
        sheet.Start();
        MakeMap(sheet, c.files);
        sheet.Activate(1);
        // The handler returns the page to go to and does not turn the sheet itself.
        EXPECT_EQ(sheet.page2.OnWizardNext(), c.page);
        // Cases that pass may still show other boxes, such as the one about the converter folder,
        // so only texts with the word "selected" count as a wrong warning.
        if (c.warning)
            EXPECT_EQ(LastText(), c.warning);
        else
            for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
                EXPECT_EQ(m.request.text.find("selected"), std::string::npos) << m.request.text;
        // Without a tool converter folder that is said once, however often the list is filled.
        sheet.page2.FillFileList();
        sheet.page2.FillFileList();
        int folderBoxes = 0;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            folderBoxes += m.request.text.find("converter folder") != std::string::npos;
        EXPECT_LE(folderBoxes, 1);
    }
}

TEST_F(ImportWizardPagesTest, SortingByLengthOrDateKeepsTheTicks)
{
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    MakeMap(sheet, {{"a.gbr", kImportGerber, 102}, {"b.gbr", kImportGerber, 102}, {"c.gbr", kImportGerber, 102}});
    // By length the order is b, c, a. The write times fall from a to c, 1700000300, 1700000200 and
    // 1700000100, so by date it is c, b, a. Neither is the order the files were added in, so a
    // sort that does nothing is noticed.
    const std::uint64_t lengths[] = {30, 10, 20};
    for (std::size_t i = 0; i < 3; ++i) {
        sheet.map->records[i].length = lengths[i];
        sheet.map->records[i].writeTime = static_cast<std::int64_t>(1700000000 + 100 * (3 - i));
    }
    sheet.Activate(1);
    // The one missing tick marks b.gbr. It must move with its file, to row 0 by length and to row
    // 1 by date.
    sheet.page2.rows[1].checked = false;  // b.gbr
    sheet.page2.SortByColumn(3);
    ASSERT_EQ(sheet.page2.rows.size(), 3u);
    EXPECT_EQ(sheet.page2.rows[0].cells[0], "b.gbr");
    EXPECT_EQ(sheet.page2.rows[0].cells[3], "10");
    EXPECT_FALSE(sheet.page2.rows[0].checked);
    EXPECT_TRUE(sheet.page2.rows[1].checked);
    sheet.page2.SortByColumn(4);
    EXPECT_EQ(sheet.page2.rows[0].cells[0], "c.gbr");
    EXPECT_FALSE(sheet.page2.rows[1].checked);
    // The column stays for the next run; unknown files sort last by name.
    EXPECT_EQ(ImportWizardSortColumn(), 4);
    // By plain names "a" would come before "z". The type decides first, and both directions are
    // asked to show that the comparison is strict.
    ImportFileRecord unknown, gerber;
    unknown.name = "a";
    unknown.format.kind = kImportUnknown;
    gerber.name = "z";
    EXPECT_TRUE(CompareFileRecords(gerber, unknown, 0));
    EXPECT_FALSE(CompareFileRecords(unknown, gerber, 0));
}

TEST_F(ImportWizardPagesTest, TheFileTypeMenuChangesTheClickedOrTheSelectedRows)
{
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    MakeMap(sheet, {{"a.x", kImportUnknown, 0}, {"b.x", kImportUnknown, 0}, {"c.x", kImportConvertedApertureList, 3}});
    sheet.page2.showUnknown = true;
    sheet.page2.FillFileList();
    HeadlessUiPort().PushMenuAnswer(std::string("Gerber"));
    // The second argument lists the selected rows. The clicked row is one of them, so the choice
    // applies to both.
    sheet.page2.ShowFileTypeMenu(0, {0, 1});
    const auto menus = HeadlessUiPort().PopupMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].Texts(), FileTypeMenuEntries());
    EXPECT_EQ(sheet.map->records[0].format.kind, kImportGerber);
    EXPECT_EQ(sheet.map->records[1].format.kind, kImportGerber);
    // A file turned into Gerber by hand takes its dialect from the input format set in the
    // environment, since the old type left nothing usable.
    EXPECT_EQ(sheet.map->records[1].format.dialect, EnvFormats().Input(kFormatKindGerber).dialect);
    EXPECT_EQ(sheet.page2.rows[1].cells[1], "Gerber");
    // "Aperture" on a converted list is the type it has.
    HeadlessUiPort().PushMenuAnswer(std::string("Aperture"));
    // Without selected rows only the clicked one counts. Its converted list already shows as
    // Aperture, so choosing that again must keep both its kind and its dialect 3.
    sheet.page2.ShowFileTypeMenu(2, {});
    EXPECT_TRUE(HeadlessUiPort().PopupMenus().back().FindText("Aperture")->checked);
    EXPECT_EQ(sheet.map->records[2].format.kind, kImportConvertedApertureList);
    EXPECT_EQ(sheet.map->records[2].format.dialect, 3);

    // The starting dialect 77 is a marker. Types with a dialect of their own replace it, and
    // Barco, Pradelix and PADS ASCII leave it as it was.
    struct Case {
        const char* choice;
        int type, dialect;
    } const cases[] = {{"Aperture", 9, -2},  {"ToolList", 11, 0}, {"Drill/Mill", 1, EnvFormats().Input(kFormatKindDrill).dialect},
                       {"Barco", 4, 77},      {"Pradelix", 14, 77}, {"PADS ASCII", 15, 77}};
    for (const Case& c : cases) {
        ImportFileRecord r;
        r.format.kind = kImportUnknown;
        r.format.dialect = 77;
        EXPECT_TRUE(ChangeFileType(r, c.choice)) << c.choice;
        EXPECT_EQ(r.format.kind, c.type) << c.choice;
        EXPECT_EQ(r.format.dialect, c.dialect) << c.choice;
        // The second identical choice changes nothing and must report that with false.
        EXPECT_FALSE(ChangeFileType(r, c.choice)) << c.choice;
    }
}

TEST_F(ImportWizardPagesTest, DataFormatTexts)
{
    // One record is changed step by step through the whole test, so fields not set again keep
    // their earlier values. The 4.6 in the Excellon text comes from the Gerber part.
    ImportFileRecord r;
    r.format.kind = kImportGerber;
    r.format.dialect = 102;
    r.format.integerDigits = 4;
    r.format.decimalDigits = 6;
    r.format.mode = kModeAbsolute;
    r.format.metric = 1;
    r.format.zeroSuppression = kZeroLeading;
    EXPECT_EQ(FormatDataFormatText(r), "RS274X,4.6,Abs,Metric,Leading");
    r.format.kind = kImportNc;
    r.format.dialect = 1;
    r.format.mode = kModeIncremental;
    r.format.metric = 0;
    r.format.zeroSuppression = 0;
    EXPECT_EQ(FormatDataFormatText(r), "Excellon,4.6,Incr,Inch,None");
    // For these types the text follows from the type: the digits, mode and units still in the
    // record must not show up in it.
    const std::pair<int, const char*> fixed[] = {
        {kImportApertureList, "Brindlex"}, {kImportToolDefinition, "Not importable, load into NC Tool Table!"},
        {kImportUnknown, ""}, {kImportDpf, "Fixed"}, {kImportCam350, "Fixed"}};
    for (const auto& [type, text] : fixed) {
        r.format.kind = type;
        EXPECT_EQ(FormatDataFormatText(r), text) << type;
    }
    // A time of 0 is a valid time and must give a date, not an empty text.
    EXPECT_EQ(FormatFileDate(0).empty(), false);
}

TEST_F(ImportWizardPagesTest, Page3AssignsByOneListByNameAndByLayerNumber)
{
    // The layer number case matches names only up to the number of layers, so the table is grown
    // when it has fewer than three.
    ASSERT_TRUE(m_design.GetCount() >= 3 || m_design.Grow(3));
    // The types are written as numbers: 0 Gerber, 1 drill or mill program, 9 aperture list, 11
    // tool list. In the layer number case l1.pho and layer1.apr share no name but both yield 1. In
    // the last case c.drl has no list of its name and falls back to a.tl, the first one.
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, int, int>> files;
        std::vector<std::pair<std::string, std::string>> assigned;  // file, list
    } const cases[] = {
        {"one list",
         {{"a.pho", 0, 101}, {"b.pho", 0, 101}, {"c.pho", 0, 101}, {"only.apr", 9, -2}},
         {{"a.pho", "only.apr"}, {"b.pho", "only.apr"}, {"c.pho", "only.apr"}}},
        {"by name",
         {{"bot.apr", 9, -2}, {"bot.gbr", 0, 101}, {"top.apr", 9, -2}, {"top.gbr", 0, 101}},
         {{"top.gbr", "top.apr"}, {"bot.gbr", "bot.apr"}}},
        {"by layer number",
         {{"l1.pho", 0, 101}, {"l2.pho", 0, 101}, {"layer1.apr", 9, -2}, {"layer2.apr", 9, -2}},
         {{"l1.pho", "layer1.apr"}, {"l2.pho", "layer2.apr"}}},
        {"tool lists by name, then the first",
         {{"a.drl", 1, 1}, {"a.tl", 11, 0}, {"b.drl", 1, 1}, {"b.tl", 11, 0}, {"c.drl", 1, 1}},
         {{"a.drl", "a.tl"}, {"b.drl", "b.tl"}, {"c.drl", "a.tl"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImportWizardSheet sheet(m_design, m_views);
        sheet.Start();
        MakeMap(sheet, c.files);
        // Entering the page runs the automatic assignment, so its result can be checked without
        // any drag.
        sheet.Activate(2);
        EXPECT_TRUE(sheet.page3.unassigned.empty());
        // A node stands for one list: record is the list's index in the map, and files holds the
        // indexes of the files below it. The flag catches a file that is nowhere in the tree,
        // which the inner comparison alone would miss.
        for (const auto& [file, list] : c.assigned) {
            bool found = false;
            for (const CImportWizardPage3::ListNode& node : sheet.page3.tree)
                for (int f : node.files)
                    if (sheet.map->records[static_cast<std::size_t>(f)].name == file) {
                        EXPECT_EQ(sheet.map->records[static_cast<std::size_t>(node.record)].name, list) << file;
                        found = true;
                    }
            EXPECT_TRUE(found) << file;
        }
        EXPECT_TRUE(sheet.page3.OnWizardNext());
    }
}

TEST_F(ImportWizardPagesTest, Page3DragsRefuseTheWrongListAndAFileDraggedBackStopsNext)
{
    CImportWizardSheet sheet(m_design, m_views);
    sheet.Start();
    MakeMap(sheet, {{"a.apr", 9, -2}, {"d.drl", 1, 1}, {"g.pho", 0, 101}, {"t.tl", 11, 0}});
    sheet.Activate(2);
    // Entering the page has made two roots, the aperture list with g.pho below it and then the
    // tool list with d.drl.
    ASSERT_EQ(sheet.page3.tree.size(), 2u);
    const int apRoot = 0, toolRoot = 1;
    ASSERT_EQ(sheet.page3.tree[apRoot].files.size(), 1u);
    // The Gerber file back to the list, then onto the tool list: refused.
    EXPECT_TRUE(sheet.page3.ReturnFileToList(apRoot, 0, -1));
    ASSERT_EQ(sheet.page3.unassigned.size(), 1u);
    EXPECT_EQ(sheet.map->records[2].assignedList, -1);
    // The second argument is an index into the map, where 2 is g.pho. DropFileOnTree below takes a
    // place in the unassigned list instead.
    EXPECT_FALSE(sheet.page3.RootAccepts(toolRoot, 2));
    // The three drops aim at the tool list itself, at the file below it and at no node at all.
    // Each is refused and must leave the file in the unassigned list.
    EXPECT_FALSE(sheet.page3.DropFileOnTree(0, toolRoot, -1));
    EXPECT_FALSE(sheet.page3.DropFileOnTree(0, toolRoot, 0));
    EXPECT_FALSE(sheet.page3.DropFileOnTree(0, -1, -1));
    EXPECT_EQ(sheet.page3.unassigned.size(), 1u);
    // The NC program cannot move onto the aperture list either.
    EXPECT_FALSE(sheet.page3.MoveFileInTree(toolRoot, 0, apRoot, -1));
    EXPECT_FALSE(sheet.page3.OnWizardNext());
    EXPECT_EQ(LastText(), "Not all Gerber files have been assigned an aperture list.");
    // The sheet has to respect the page's refusal as well and stay where it is.
    EXPECT_FALSE(sheet.Next());
    EXPECT_EQ(sheet.page, 2);
    // Dropped on its list it is assigned again, and Next goes on.
    EXPECT_TRUE(sheet.page3.DropFileOnTree(0, apRoot, -1));
    EXPECT_EQ(sheet.map->records[2].assignedList, 0);
    EXPECT_TRUE(sheet.page3.unassigned.empty());
    EXPECT_TRUE(sheet.Next());
    EXPECT_EQ(sheet.page, 3);
    // Lists are in play here, so Back from the last page returns to index 2, unlike the run with
    // extended Gerber alone, which skips it.
    EXPECT_EQ(sheet.page4.OnWizardBack(), 2);
}

TEST(ImportWizardNames, LayerNumberFromName)
{
    const std::string longDigits(40, '9');  // outlives the table that points into it
    // A number beyond the layer count is passed over and the search goes on: l9top.pho with 3
    // layers falls back to the word top and gives 0, and a9.gb2 with 5 layers takes the 2 of its
    // extension. With nothing left the answer is -1, which is also the result for forty digits
    // that fit no int.
    struct Case {
        const char* name;
        int layers, number;
    } const cases[] = {
        {"l1.pho", 3, 1},    {"layer2.apr", 3, 2}, {"TOP.gbr", 3, 0},      {"comp.pho", 3, 0},  {"art.g12", 20, 12},
        {"x7y.gbr", 10, 7},  {"plain.gbr", 3, -1}, {"l9.pho", 3, -1},      {"l9top.pho", 3, 0}, {"board.l5", 3, -1},
        {"a9.gb2", 5, 2},    {"l1.pho", 0, -1},    {longDigits.c_str(), 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerNumberFromName(c.name, c.layers), c.number) << c.name;
}

TEST(ImportWizardStoredForms, ColumnsAndPositionReadBackAndBadTextIsRefused)
{
    const std::vector<tagWIZARDCOLUMN> columns = {{1, 120}, {0, 60}, {2, 200}, {4, 50}, {3, 70}};
    const std::string text = FormatWizardColumns(columns);
    // Each column is written as its index and width with a blank after every number, the last one
    // included. The parser has to accept that trailing blank.
    EXPECT_EQ(text, "1 120 0 60 2 200 4 50 3 70 ");
    EXPECT_EQ(ParseWizardColumns(text, 5), columns);
    // In turn: empty, too few numbers, column 0 twice, column 5 of only 0 to 4, a negative width,
    // a width too large, a stray letter, a sixth pair, and a number that overflows.
    const char* refused[] = {"", "1 120 0 60", "0 1 0 2 1 1 2 2 3 3", "0 10 1 20 2 30 3 40 5 50",
                             "0 10 1 20 2 30 3 40 4 -1", "0 10 1 20 2 30 3 40 4 99999", "0 10 1 20 2 30 3 40 4 5x",
                             "0 10 1 20 2 30 3 40 4 50 6 6", "0 10 1 20 2 30 3 40 4 99999999999999999999"};
    for (const char* t : refused)
        EXPECT_FALSE(ParseWizardColumns(t, 5)) << t;
    // A negative left edge is allowed and must survive the round trip. The last two numbers are
    // sizes, so the texts refused below include a 0 and a negative value there.
    const std::array<int, 4> rect{-10, 20, 640, 480};
    EXPECT_EQ(FormatWizardPosition(rect), "-10 20 640 480");
    EXPECT_EQ(ParseWizardPosition(FormatWizardPosition(rect)), rect);
    for (const char* t : {"1 2 3", "1 2 3 4 5", "1 2 0 4", "1 2 3 -4", "a b c d", "1 2 3 999999"})
        EXPECT_FALSE(ParseWizardPosition(t)) << t;
}

TEST_F(ImportWizardPagesTest, FinishSavesThePositionAndColumnsTheNextSheetRestores)
{
    Write("top.gtl", kExtended);
    {
        // The first sheet lives only in this block and is gone before the second one starts, so
        // what the second shows can only come from what Finish stored.
        CImportWizardSheet sheet(m_design, m_views);
        Scan(sheet);
        // In a clean session nothing is stored yet, so there is no position to restore.
        EXPECT_FALSE(sheet.restorePosition);
        ASSERT_TRUE(sheet.Next());
        sheet.position = {5, 6, 700, 500};
        sheet.page2Columns = {{0, 100}, {1, 50}, {2, 150}, {3, 60}, {4, 60}};
        sheet.page3Columns = {{1, 80}, {0, 40}};
        ASSERT_TRUE(sheet.Finish());
    }
    CImportWizardSheet again(m_design, m_views);
    again.Start();
    ASSERT_TRUE(again.restorePosition);
    EXPECT_EQ(*again.restorePosition, (std::array<int, 4>{5, 6, 700, 500}));
    EXPECT_EQ(again.page2Columns.size(), 5u);
    // The pairs come back in the order in which they were saved, with column 1 first, and not
    // sorted by index.
    EXPECT_EQ(again.page3Columns, (std::vector<tagWIZARDCOLUMN>{{1, 80}, {0, 40}}));
}

}  // namespace
