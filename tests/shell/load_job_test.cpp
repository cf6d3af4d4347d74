// Loading a job as a user does, headless with scripted answers: several Gerber files through
// File > Import > Gerber with one agreed format, NC programs through File > Import > NC and its
// format dialog, HPGL plots through File > Import > HPGL and its pen dialog, the tool-list import
// through a converter, and files that cannot be read.
#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "commands/edit/Undo.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "io/import/batch/GerberFiles.h"
#include "io/import/batch/PendingImport.h"
#include "io/hpgl/ImportHpglDialog.h"
#include "io/nc/NcImportDialog.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/tools/NCToolTable.h"
#include "shell/Dispatcher.h"
#include "shell/DpfImportCommands.h"
#include "shell/ImportCommands.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// The dialogs as a user answers them.
struct LoadJobDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    // Keeps the rows and the preselected index for the test. With chooseRow at its default of -1
    // the preselection stands, as when a user just presses OK.
    bool ShowFormatsDiffer(const std::vector<tagFORMATROW>& rows, int& row) override
    {
        differRows = rows;
        preselected = row;
        if (chooseRow >= 0)
            row = chooseRow;
        return differAnswer;
    }
    // Empty digits leave the value the dialog opened with, while the arc setting is always
    // overwritten, with false unless a test asks for true.
    bool ShowGerberImportFormat(CGerberImportFormatModel& dialog) override
    {
        ++formatShown;
        formatApplyTo = dialog.ApplyToText();
        if (!digits.empty())
            dialog.digits = digits;
        dialog.allArcs360 = allArcs360;
        return formatAnswer;
    }
    // The script edits the dialog first and Ok() then checks the result, so a test can provoke a
    // refusal. With ncAnswer false Ok() is not called, and nothing is applied.
    bool ShowNCImport(CNCImportDlg& dialog) override
    {
        ++ncShown;
        if (ncScript)
            ncScript(dialog);
        return ncAnswer && dialog.Ok();
    }
    bool ShowImportHpgl(CImportHPGLDlg& dialog) override
    {
        ++hpglShown;
        if (hpglScript)
            hpglScript(dialog);
        return hpglAnswer && dialog.OnOK();
    }
    // Unlike the NC and HPGL dialogs, this one is answered without an OK call; the script fills in
    // the fields and the command reads them afterwards.
    bool ShowNCImportTools(CNCImportToolsDlg& dialog) override
    {
        if (toolsScript)
            toolsScript(dialog);
        return toolsAnswer;
    }
    std::vector<tagFORMATROW> differRows;
    // -2 is neither a row nor the -1 that stands for no choice, so it shows that the dialog was
    // never opened.
    int preselected = -2, chooseRow = -1;
    bool differAnswer = true, formatAnswer = true, ncAnswer = true, toolsAnswer = true;
    int formatShown = 0, ncShown = 0;
    std::string digits, formatApplyTo;
    bool allArcs360 = false;
    // An unset script accepts the dialog just as it opened.
    std::function<void(CNCImportDlg&)> ncScript;
    std::function<void(CNCImportToolsDlg&)> toolsScript;
    int hpglShown = 0;
    bool hpglAnswer = true;
    std::function<void(CImportHPGLDlg&)> hpglScript;
};

const char* kFormatA = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n";
const char* kFormatB = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.100*%\nD10*\nX0Y0D03*\nX1000000Y1000000D03*\nM02*\n";
const char* kFormatC = "%FSTAX25Y25*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX100000Y100000D03*\nM02*\n";

// Sets up a design whose active first layer already holds data. Imports through the commands must
// therefore look for free layers, which is why the tests expect their results from slot 1 on.
class LoadJobTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterWindowDialogCommands();
        SetWindowDialogs(&dialogs);
        HeadlessUiPort().Clear();
        // A design with something on its first layer, as a job being loaded has.
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
        // Slot 1 is the first free layer, where most of the tests expect their import to land, so
        // it starts without a type.
        m_table->GetLayer(1)->Type = LT_UNDEFINED;
        GetEnvironment().Design().ActiveLayer = 0;
        ASSERT_TRUE(SetUndoEnabled(true));
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        ShellTest::TearDown();
    }
    // Binary mode keeps line ends and NUL bytes as given. The stream is a temporary that closes at
    // the end of its statement, so the whole text is on disk before the path is returned.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Queues the reply for a file dialog that opens later, so it has to be called before the
    // import command.
    static void ChooseFiles(const std::vector<std::string>& files)
    {
        FileDialogReply reply;
        reply.ok = true;
        reply.files = files;
        HeadlessUiPort().PushFileDialogReply(reply);
    }
    // Counts a layer that has items or a name. An import that fails after naming its layer would
    // therefore still show up as a change.
    int UsedLayers() const
    {
        int n = 0;
        for (int i = 0; i < m_table->GetCount(); ++i)
            if (!m_table->GetLayer(i)->IsEmpty(true) || !m_table->GetLayer(i)->LyrName.empty())
                ++n;
        return n;
    }
    // Counts the live items of one type, or of any type with the default of -1. Slots without a
    // live item are passed over, so items taken away by an undo do not count, and a layer without
    // storage gives 0.
    static int LiveItems(const CLayer& layer, int type = -1)
    {
        int n = 0;
        for (int64_t i = 0; layer.HasStorage() && i < layer.GetSlotCount(); ++i)
            if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem() && (type < 0 || s->item->GetType() == type))
                ++n;
        return n;
    }
    int DefinedApertures() const
    {
        int n = 0;
        for (int d = 0; d < kDCodeCount; ++d)
            n += m_apertures->IsDefined(d, true);
        return n;
    }
    // The caption must match exactly, but part of the text is enough, since some messages go on
    // with a path.
    bool BoxSays(const std::string& caption, const std::string& text) const
    {
        for (const auto& b : Boxes())
            if (b.request.caption == caption && b.request.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Writes an inch program with one tool and two holes, at the origin and at the given corner,
    // so width and height are the extents in inches. For 10 and 5 the second hole is the line
    // X10.0Y5.0. The doubled percent sign comes out as the single one that ends the header.
    std::string Drill(const std::string& name, double width, double height)
    {
        char body[256];
        std::snprintf(body, sizeof body, "M48\nINCH\nT1C0.0400\n%%\nT1\nX0.0Y0.0\nX%.1fY%.1f\nM30\n", width, height);
        return Write(name, body);
    }

    LoadJobDialogs dialogs;
};

TEST_F(LoadJobTest, NameListsCountAndWalkTheirNames)
{
    // Each name ends with a NUL and one more NUL ends the list: 3 times 6 characters plus 1 is 19.
    // The length has to be given, because a string made from the literal alone would stop after
    // the first name.
    const std::string list("a.gbr\0b.gbr\0c.gbr\0\0", 19);
    EXPECT_EQ(CountNameList(list), 3);
    EXPECT_EQ(GetNameFromList(list, 0), "a.gbr");
    EXPECT_EQ(GetNameFromList(list, 2), "c.gbr");
    // An index at or past the count gives an empty name instead of reading beyond the list.
    EXPECT_EQ(GetNameFromList(list, 3), "");
    EXPECT_EQ(GetNameFromList(list, 9), "");
    EXPECT_EQ(CountNameList(std::string_view("\0", 1)), 0);
    EXPECT_EQ(CountNameList(""), 0);
}

TEST_F(LoadJobTest, TheSharedFormatIsPreselectedAndEveryFileTakesTheConfirmedOne)
{
    // Two of B around three of A: the first A reaches the highest count.
    std::vector<std::string> files;
    const char* order[] = {kFormatB, kFormatA, kFormatB, kFormatA, kFormatA};
    // Files f0 and f2 have format B, while f1, f3 and f4 have A. A leads by three to two and its
    // first file is row 1, which is the row expected as the preselection.
    for (int i = 0; i < 5; ++i)
        files.push_back(Write("f" + std::to_string(i) + ".gbr", order[i]));
    ChooseFiles(files);
    // Neither A, with four decimals, nor B, with six, uses 2.5. The 5 found in the environment at
    // the end can therefore only come from the dialog.
    dialogs.digits = "2.5";
    dialogs.allArcs360 = true;
    const int undo = GetUndoCount();
    ImportGerberFilesCommand(*m_table);
    EXPECT_EQ(dialogs.preselected, 1);
    EXPECT_EQ(dialogs.differRows.size(), 5u);
    EXPECT_EQ(dialogs.formatShown, 1);
    EXPECT_EQ(dialogs.formatApplyTo, "All Selected");
    int imported = 0;
    // Slot 0 holds the flash of the fixture, so file f0 goes to slot 1 and f4 to slot 5. The layer
    // takes the file name without its extension.
    for (int i = 1; i <= 5; ++i) {
        const CLayer& layer = *m_table->GetLayer(i);
        EXPECT_EQ(layer.LyrName, "f" + std::to_string(i - 1)) << i;
        // What the dialog confirmed (the files' own format statements are the reader's).
        ASSERT_TRUE(layer.importFormat) << i;
        EXPECT_EQ(layer.importFormat->allArcs360, 1) << i;
        // Adds 1 for each layer that received items, so the total shows that no file was left out.
        imported += LiveItems(layer) > 0;
    }
    EXPECT_EQ(imported, 5);
    EXPECT_EQ(views, std::vector<ViewOp>{ViewOp::All}) << "the whole design is shown";
    // The whole import is one undo step.
    ASSERT_EQ(GetUndoCount(), undo + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Import Files");
    // One undo has to empty all five layers, since the files were imported as one step.
    UndoLast(false);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(LiveItems(*m_table->GetLayer(i)), 0) << i;
    // The confirmed format also stays behind as the environment's Gerber input format.
    EXPECT_EQ(EnvFormats().Input(kFormatKindGerber).decimalDigits, 5);
    EXPECT_EQ(EnvFormats().Input(kFormatKindGerber).allArcs360, 1);
}

TEST_F(LoadJobTest, ThreeFormatsPreselectTheFirstFilesAndCancelImportsNothing)
{
    // Each format occurs once, so there is no majority and the first row is preselected. Refusing
    // this dialog ends the import before the format dialog opens.
    ChooseFiles({Write("a.gbr", kFormatA), Write("b.gbr", kFormatB), Write("c.gbr", kFormatC)});
    dialogs.differAnswer = false;
    const int before = UsedLayers();
    ImportGerberFilesCommand(*m_table);
    EXPECT_EQ(dialogs.preselected, 0);
    EXPECT_EQ(dialogs.formatShown, 0);
    EXPECT_EQ(UsedLayers(), before);
    EXPECT_TRUE(views.empty()) << "the view stays where the user had it";

    // The common choice without the dialog: one file, and no two agreeing.
    tagFILEFORMAT a, b, c;
    // The formats differ in this one field alone, which is enough to make them count as different.
    a.integerDigits = 2, b.integerDigits = 3, c.integerDigits = 4;
    const std::string names("a\0b\0c\0\0", 7);
    EXPECT_EQ(ChooseCommonGerberFormat({&a}, names, 1, true, nullptr), 0);
    // Without agreement the result depends on the fourth argument: with false the first file is
    // chosen and the result is 0, with true it is -1. In {a, b, b} two files agree, and the result
    // is the first of them, 1.
    EXPECT_EQ(ChooseCommonGerberFormat({&a, &b, &c}, names, 3, false, nullptr), 0);
    EXPECT_EQ(ChooseCommonGerberFormat({&a, &b, &b}, names, 3, false, nullptr), 1);
    EXPECT_EQ(ChooseCommonGerberFormat({&a, &b}, names, 2, true, nullptr), -1);
    EXPECT_FALSE(IsSameGerberFormat(&a, nullptr));
    EXPECT_TRUE(CopyAssumedGerberFormat(a)->HasFlag(kFmtOwnCopy));
}

TEST_F(LoadJobTest, BasicGerberWithoutAperturesAsksForAnApertureList)
{
    EnvFormats().Input(kFormatKindGerber).dialect = kDialectRS274D;
    // The table keeps using this list, so the list is declared first and destroyed last.
    CApertureList empty(false);
    CLayerTable bare(&empty);
    bare.Reset(0);
    bare.InitAllLayers(false);
    HeadlessUiPort().PushAnswer(IdNo);
    // No reply for the file dialog acts as a Cancel: the command gets as far as asking for files
    // and then imports nothing.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    ImportGerberFilesCommand(bare);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].request.caption, "No Apertures Warning");
    EXPECT_EQ(Boxes()[0].request.text,
              "No apertures are currently defined.\n\nIf you are importing standard Gerber(274D) files,\nyou must "
              "import an external aperture list also.\n\nImport external aperture list at this time?");
    EXPECT_EQ(Boxes()[0].request.buttons, MsgButtons::YesNo);
    // No goes on to the file dialog; asked once.
    EXPECT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Select One or More Gerber Files");
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(LoadJobTest, NoRunOfEmptyLayersAbortsTheImport)
{
    // Fills every second layer, so free layers exist but no two of them are neighbours, while two
    // files need two in a row.
    for (int i = 0; i < m_table->GetCount(); i += 2)
        ASSERT_TRUE(m_table->GetLayer(i)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    ChooseFiles({Write("a.gbr", kFormatA), Write("b.gbr", kFormatA)});
    const int before = UsedLayers();
    ImportGerberFilesCommand(*m_table);
    EXPECT_TRUE(BoxSays("Warning", "Need 2 contiguous empty layers.\nImport aborted."));
    EXPECT_EQ(UsedLayers(), before);
    // The search for room comes before the format dialog, so the user is not asked about an import
    // that cannot take place.
    EXPECT_EQ(dialogs.formatShown, 0);
}

// A file that cannot be read imports nothing of itself and leaves the design and its undo list.
TEST_F(LoadJobTest, BadFilesImportNothingAndLeaveTheUndoListAlone)
{
    // A folder with a Gerber name exists, yet cannot be read as a file.
    fs::create_directory(m_folder / "folder.gbr");
    std::string binary(3000, '\0');
    // The step 37 is odd, so each run of 256 bytes contains every byte value once, NUL among them.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 37) % 256);
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"empty.gbr", ""},
        {"binary.gbr", binary},
        {"truncated.gbr", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01"},
        {"folder.gbr", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        // The folder was made above, so its path is used as it is; the other cases are written as
        // files first.
        const std::string path = c.name == "folder.gbr" ? std::string(m_folder / c.name) : Write(c.name, c.text);
        // Measured anew for each case, so a change is blamed on the file that caused it.
        const int before = UsedLayers();
        const int undo = GetUndoCount();
        const int apertures = DefinedApertures();
        ChooseFiles({path});
        HeadlessUiPort().PushAnswer(IdYes);  // the format could not be determined: go on
        ImportGerberFilesCommand(*m_table);
        EXPECT_EQ(UsedLayers(), before);
        EXPECT_EQ(GetUndoCount(), undo);
        // An empty file is left out with its note, the others fail the import.
        EXPECT_TRUE(LogHas("Import Failed.") || BoxSays("Warning", "Can't open") ||
                    LogHas("No items were read from " + c.name + "."));
        // The truncated file breaks off inside an aperture definition; nothing of it may remain in
        // the aperture list.
        EXPECT_EQ(DefinedApertures(), apertures);

        // The same file through Import NC.
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushFileAnswer(path);
        OnFileImportNC(*m_table);
        EXPECT_EQ(UsedLayers(), before);
        EXPECT_EQ(GetUndoCount(), undo);
        // A failed read must not leave a path or an open file behind, or the next import would
        // start from them.
        EXPECT_TRUE(PendingImport().path.empty());
        EXPECT_FALSE(PendingImport().file);
    }
}

TEST_F(LoadJobTest, ImportNCReadsTheProgramOntoTheChosenLayerInOneUndoStep)
{
    // Two holes, so a count of 2 on the layer means that the whole program was read.
    const std::string path = Drill("holes.drl", 10, 5);
    HeadlessUiPort().PushFileAnswer(path);
    const int undo = GetUndoCount();
    OnFileImportNC(*m_table);
    ASSERT_EQ(dialogs.ncShown, 1);
    // The active layer holds data: the first free layer is the destination.
    CLayer& layer = *m_table->GetLayer(1);
    EXPECT_EQ(GetEnvironment().Design().ActiveLayer, 1);
    EXPECT_EQ(layer.Type, LT_NC);
    EXPECT_EQ(layer.LyrName, "holes");
    // The layer keeps the full path of its source, while its name is only "holes".
    EXPECT_EQ(layer.File, path);
    EXPECT_EQ(LiveItems(layer, ITEM_DRILL), 2);
    ASSERT_EQ(GetUndoCount(), undo + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Import NC");
    UndoLast(false);
    EXPECT_EQ(LiveItems(layer, ITEM_DRILL), 0);

    // A layer that has a name keeps it.
    CLayer& named = *m_table->GetLayer(5);
    named.LyrName = "Drill Top";
    named.Type = LT_NC;
    // Destinations in the dialog count from 1, so 6 is GetLayer(5). The layer has a name already,
    // and the file name must not replace it.
    dialogs.ncScript = [](CNCImportDlg& d) { d.SetDestination(6); };
    HeadlessUiPort().PushFileAnswer(path);
    OnFileImportNC(*m_table);
    EXPECT_EQ(named.LyrName, "Drill Top");
    EXPECT_EQ(LiveItems(named, ITEM_DRILL), 2);
}

// While recording, Import NC writes the NC format the dialog left as a FORMAT "Drill" block and
// then the IMPORTNC line with the file and the layer it went to.
TEST_F(LoadJobTest, ImportNCIsRecordedWithItsFormatBlock)
{
    const std::string path = Drill("holes.drl", 10, 5);
    SetMacroRecording(true);
    MacroRecorderState().text.clear();
    HeadlessUiPort().PushFileAnswer(path);
    OnFileImportNC(*m_table);
    const std::string text = MacroRecorderState().text;
    // Recording is switched off before the checks, so a failed one does not leave it on for the
    // next test.
    SetMacroRecording(false);
    const tagFILEFORMAT& format = EnvFormats().Input(kFormatKindDrill);
    // A position of 0 means that the text begins with this block. The expected values are read
    // from the environment, because the dialog leaves its format there.
    EXPECT_EQ(0u, text.find("FORMAT\t\t\t\"Drill\"\n\tDialect\t\t\t\"" +
                            std::string(GetFormatTypeName(format.dialect)) + "\"\n\tM.N\t\t\t" +
                            std::to_string(format.integerDigits) + ", " + std::to_string(format.decimalDigits) + "\n"))
        << text;
    // The recorded layer counts from 1, so 2 stands for GetLayer(1).
    const std::string tail = "END\nIMPORTNC\t\t\t\"" + path + "\", 2\n";
    // Without this check a shorter text would make the unsigned subtraction below wrap round, and
    // substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size())) << text;
}

// While recording, Import Gerber writes the confirmed format once and an IMPORTGERBER line per
// file with the layer it went to; replayed on the emptied layers the lines read the same items. A
// cancelled format dialog records nothing.
TEST_F(LoadJobTest, ImportGerberIsRecordedAndReplaysOntoTheSameLayers)
{
    // Both files use the same format, so the dialog about differing formats has no part in this
    // test.
    const std::string a = Write("a.gbr", kFormatA), b = Write("b.gbr", kFormatA);
    ChooseFiles({a, b});
    SetMacroRecording(true);
    MacroRecorderState().text.clear();
    ImportGerberFilesCommand(*m_table);
    const std::string text = MacroRecorderState().text;
    SetMacroRecording(false);
    EXPECT_EQ(0u, text.find("FORMAT\t\t\t\"Gerber\"\n")) << text;
    const std::string tail = "END\nIMPORTGERBER\t\t\"" + a + "\", 2\nIMPORTGERBER\t\t\"" + b + "\", 3\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size())) << text;
    // Counted before the undo, as the measure for the replay.
    const int items[2] = {LiveItems(*m_table->GetLayer(1)), LiveItems(*m_table->GetLayer(2))};
    EXPECT_GT(items[0], 0);

    // The single undo empties both layers, so items found after the replay can only come from the
    // macro.
    UndoLast(false);
    ASSERT_EQ(LiveItems(*m_table->GetLayer(1)), 0);
    // The recorder gives bare statements; they need a macro header and footer before they can be
    // loaded and run by name.
    LoadMacroText("MACRO Import\n" + text + "ENDMACRO\n", "import.mac");
    EXPECT_EQ(RunMacroByName("Import"), 1);
    // Cleared by hand after the run, since the import that follows has to behave as one started by
    // a user.
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << text;
    EXPECT_EQ(LiveItems(*m_table->GetLayer(1)), items[0]);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(2)), items[1]);

    ChooseFiles({a});
    // The format is written only once it is confirmed, so a refused dialog must leave the
    // recording empty.
    dialogs.formatAnswer = false;
    SetMacroRecording(true);
    MacroRecorderState().text.clear();
    ImportGerberFilesCommand(*m_table);
    EXPECT_EQ(MacroRecorderState().text, "");
    SetMacroRecording(false);
}

TEST_F(LoadJobTest, NcFormatDialogDigitsDialectsAndApply)
{
    const std::string path = Drill("wide.drl", 30, 5);
    // A copy of the environment's format. Ok() writes into it, so the later blocks start from what
    // the first one accepted.
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    format.dialect = kNcExcellon;
    format.maxBoardSize = 25 * kInch;
    format.decimalPoint = false;
    {
        CNCImportDlg dialog(*m_table, format, path);
        ASSERT_TRUE(dialog.Open());
        EXPECT_EQ(dialog.destination, 2);
        // Apply depends on a change that affects the reading of the file: plating leaves it off,
        // the mode turns it on, and the mode is then set back so that the digits can be tested
        // alone.
        EXPECT_FALSE(dialog.ApplyEnabled());
        // A 30-inch preview with a 25-inch limit shows red; plating alone does not apply.
        EXPECT_NE(dialog.SizeText().find("30"), std::string::npos) << dialog.SizeText();
        EXPECT_TRUE(dialog.SizeOutOfRange());
        dialog.plating = 2;
        EXPECT_FALSE(dialog.ApplyEnabled());
        dialog.modeIndex = 1;
        EXPECT_TRUE(dialog.ApplyEnabled());
        dialog.modeIndex = 0;

        // A comma is not accepted between the two numbers. The refused Ok() leaves the dialog
        // usable, so the corrected value can follow at once.
        dialog.digits = "2,6";
        EXPECT_FALSE(dialog.Ok());
        EXPECT_TRUE(BoxSays("Warning", "The M.N values are invalid."));
        dialog.digits = "2.6";
        EXPECT_TRUE(dialog.ApplyEnabled());
        EXPECT_TRUE(dialog.Ok());
        EXPECT_EQ(format.integerDigits, 2);
        EXPECT_EQ(format.decimalDigits, 6);
        EXPECT_EQ(dialog.Options().plating, 2);
        // With 2.6 accepted the list has seven entries, and the chosen value is the last of them.
        const std::vector<std::string> choices = dialog.DigitChoices();
        ASSERT_EQ(choices.size(), 7u);
        EXPECT_EQ(choices[6], "2.6");
    }
    {
        CNCImportDlg dialog(*m_table, format, path);
        ASSERT_TRUE(dialog.Open());
        EXPECT_EQ(dialog.DigitsLabel(), "m.n:");
        // This dialect fixes several settings at once: units are locked to metric, board size and
        // the M02 option are off, and the digits field becomes a scale with five choices. Going
        // back to index 0 frees the units again.
        dialog.ChooseDialect(3);  // Sieb & Meyer 3000/5000
        EXPECT_FALSE(dialog.UnitsEnabled());
        EXPECT_EQ(dialog.metric, 1);
        EXPECT_FALSE(dialog.BoardSizeEnabled());
        EXPECT_FALSE(dialog.RnM02Enabled());
        EXPECT_FALSE(dialog.rnM02);
        EXPECT_EQ(dialog.DigitsLabel(), "Scale:");
        EXPECT_EQ(dialog.DigitChoices().size(), 5u);
        dialog.ChooseDialect(0);
        EXPECT_TRUE(dialog.UnitsEnabled());
        // A preview inside the range is black.
        CNCImportDlg small(*m_table, format, Drill("small.drl", 10, 5));
        ASSERT_TRUE(small.Open());
        EXPECT_FALSE(small.SizeOutOfRange());
        // A board of 1 by 1 inch is out of range as well, so the range has a lower end and not
        // just the maximum size.
        CNCImportDlg tiny(*m_table, format, Drill("tiny.drl", 1, 1));
        ASSERT_TRUE(tiny.Open());
        EXPECT_TRUE(tiny.SizeOutOfRange());
    }
    {
        // Sieb & Meyer coordinates with decimal points: no scale list.
        format.dialect = kNcSiebMeyer3000;
        // Written decimal points already fix the size of each coordinate, so there is nothing left
        // to scale and the field disappears.
        format.decimalPoint = true;
        CNCImportDlg dialog(*m_table, format, path);
        ASSERT_TRUE(dialog.Open());
        EXPECT_EQ(dialog.DigitsLabel(), "");
        EXPECT_FALSE(dialog.DigitsShown());
    }
}

// "Set As Default" and "Use Default" go through section "Drill Import Format"; plating, scale
// and table are not part of it, and a stored Max Board Size of 0 reads as 25 inches.
TEST_F(LoadJobTest, NcFormatDefaultsLiveInTheirSection)
{
    const std::string path = Drill("holes.drl", 2, 2);
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    format.dialect = kNcExcellon;
    {
        CNCImportDlg dialog(*m_table, format, path);
        ASSERT_TRUE(dialog.Open());
        dialog.ChooseDialect(4);  // Takeuchi
        dialog.digits = "3.3";
        dialog.zeroSuppression = 1;
        dialog.plating = 1;
        // Stores the values in the profile only. The format itself stays Excellon, which is why
        // the next dialog still opens with index 0.
        ASSERT_TRUE(dialog.SetAsDefault());
    }
    EXPECT_EQ(ProfileGetInt("Drill Import Format", "Dialect", 0), kNcTakeuchi);
    EXPECT_EQ(ProfileGetInt("Drill Import Format", "M", 0), 3);
    EXPECT_EQ(ProfileGetInt("Drill Import Format", "N", 0), 3);
    EXPECT_EQ(ProfileGetInt("Drill Import Format", "Zero Suppression", -1), 1);
    // Overwrites the stored size after the default was saved, to reach the fallback: 0 is read
    // back as 25 inches.
    ProfilePutInt("Drill Import Format", "Max Board Size", 0);
    CNCImportDlg dialog(*m_table, format, path);
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(dialog.dialectIndex, 0);
    // Brings back the dialect, the digits and the zero suppression. Plating was 1 when the default
    // was saved but is not stored, so it stays 0 here.
    dialog.UseDefault();
    EXPECT_EQ(dialog.dialectIndex, 4);
    EXPECT_EQ(dialog.digits, "3.3");
    EXPECT_EQ(dialog.zeroSuppression, 1);
    EXPECT_EQ(dialog.plating, 0);
    EXPECT_EQ(dialog.BoardSize(), 25 * kInch);
}

// The preview of a file that cannot be opened says so in the sample list.
TEST_F(LoadJobTest, APreviewThatCannotOpenItsFileShowsTheReadersMessage)
{
    tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
    // Nothing is written at this path. Open() still succeeds, the reader's message is the only
    // sample line, and the extents stay at zero.
    const std::string path = m_folder / "gone.drl";
    CNCImportDlg dialog(*m_table, format, path);
    ASSERT_TRUE(dialog.Open());
    ASSERT_EQ(dialog.SampleLines().size(), 1u);
    EXPECT_EQ(dialog.SampleLines()[0], "Can't open " + path);
    EXPECT_EQ(dialog.PreviewExtents(), TRct<int>(0, 0, 0, 0));
}

TEST_F(LoadJobTest, ToolListsGoThroughTheirConverters)
{
    const fs::path converters = m_folder / "ToolConv";
    fs::create_directories(converters);
    Options().paths.SetText("Tool Converters", converters.string());
    // The converter list is shared between calls, so it is emptied before the test of a folder
    // that has none.
    ToolListConverters().clear();
    EXPECT_EQ(ImportNCToolListCommand(*m_table), 0);
    EXPECT_TRUE(BoxSays("Import NC Tool List", "No Tool List converters found."));

    // The list entry is built from the name and the first word of the version: "Drill Tools" and
    // "1.0", without "first".
    std::ofstream(converters / "tools.acr") << "NAME Drill Tools\nVERSION 1.0 first\nDEFAULT_UNITS $$MM\nFORMAT_PTH "
                                               "T$dcode $xsize $feed $tooltype $legend\n";
    // A file with another extension must not be taken for a converter.
    std::ofstream(converters / "readme.txt") << "not a converter\n";
    ASSERT_TRUE(CNCImportToolsDlg::ScanConverters());
    ASSERT_EQ(ToolListConverters().size(), 1u);
    EXPECT_EQ(ToolListConverters()[0].text, "Drill Tools 1.0");
    EXPECT_EQ(ToolListConverters()[0].file, "tools.acr");

    // A tool list under a path longer than 260 characters: the whole path is kept.
    fs::path deep = m_folder.Path();
    // Adds folders of 40 characters until the path has at least 300, well past the classic Windows
    // limit, while each single name stays short enough for the file system.
    while (deep.string().size() < 300)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    const std::string list = (deep / "board.tools").string();
    std::ofstream(list) << "T3 0.8 120 Drill ab\nT4 1.2 100 Drill cd\n";
    // The script runs inside the command, while list is still alive, so capturing it by reference
    // is enough.
    dialogs.toolsScript = [&](CNCImportToolsDlg& d) {
        d.fileName = list;
        d.converter = 0;
    };
    HeadlessUiPort().Clear();
    EXPECT_EQ(ImportNCToolListCommand(*m_table), 1);
    EXPECT_EQ(LastToolListPath(), list);
    EXPECT_TRUE(BoxSays("Import NC Tool List", "2 tools imported."));
    // The tool table is named after the list file without its extension.
    CNCToolTable* table = m_table->FindNCToolTable("board");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetToolCount(), 2);
    // The folder of the list is kept in the options, apart from the file name.
    EXPECT_EQ(Options().paths.Text("Import Tool List"), deep.string());
}

// Past 180 descriptions the rest are left out, and the log says how many.
TEST_F(LoadJobTest, ConvertersPastTheListsRoomAreLoggedNotDroppedSilently)
{
    const fs::path converters = m_folder / "Many";
    fs::create_directories(converters);
    // 183 converters against room for 180 leave 3 over, the number the log has to give.
    for (int i = 0; i < 183; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "c%03d.acr", i);
        std::ofstream(converters / name) << "NAME C" << i << "\n";
    }
    Options().paths.SetText("Tool Converters", converters.string());
    ASSERT_TRUE(CNCImportToolsDlg::ScanConverters());
    EXPECT_EQ(ToolListConverters().size(), kMaxToolConverters);
    EXPECT_TRUE(LogHas("3 tool list converters"));

    // This folder does not exist, which is an error with its own message; in the test before, a
    // folder that existed but was empty gave a different one.
    Options().paths.SetText("Tool Converters", m_folder / "none");
    HeadlessUiPort().Clear();
    EXPECT_FALSE(CNCImportToolsDlg::ScanConverters());
    EXPECT_TRUE(BoxSays("Warning", "Can't find Tool list converter folder."));
}

TEST_F(LoadJobTest, MacroKeywordsImportIntoTheNamedLayer)
{
    const std::string gerber = Write("top.gbr", kFormatA);
    const std::string drill = Drill("pth.drl", 2, 2);
    // Macro layer numbers count from 1, so 4 and 5 are slots 3 and 4.
    EXPECT_TRUE(ImportFromMacro(*m_table, kPendingGerberMerge, gerber, 4));
    EXPECT_TRUE(ImportFromMacro(*m_table, kPendingNc, drill, 5));
    EXPECT_EQ(m_table->GetLayer(3)->LyrName, "top");
    EXPECT_EQ(LiveItems(*m_table->GetLayer(3)), 2);
    EXPECT_EQ(m_table->GetLayer(4)->Type, LT_NC);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(4), ITEM_DRILL), 2);
    // Unlike an import from the menu, one from a macro does not move the active layer.
    EXPECT_EQ(GetEnvironment().Design().ActiveLayer, 0);
    EXPECT_FALSE(ImportFromMacro(*m_table, kPendingNc, m_folder / "missing.drl", 6));
    EXPECT_TRUE(BoxSays("Warning", "Can't open "));
    // The three are slot 0 of the fixture and the two imports. The missing file has not claimed
    // layer 6.
    EXPECT_EQ(UsedLayers(), 3);
}

TEST_F(LoadJobTest, ImportHPGLGoesToAFreeLayerInOneUndoStep)
{
    // The pen moves to the origin raised and then draws one stroke of 1016 plotter units, which is
    // one inch, so one draw is expected.
    const std::string path = Write("plot.plt", "IN;SP1;PU0,0;PD1016,0;");
    // Cancel in the pen dialog reads nothing.
    dialogs.hpglAnswer = false;
    HeadlessUiPort().PushFileAnswer(path);
    const int undo = GetUndoCount();
    OnFileImportHPGL(*m_table);
    EXPECT_EQ(dialogs.hpglShown, 1);
    EXPECT_EQ(GetUndoCount(), undo);
    // A cancelled dialog must also clear the pending file, so the second import starts afresh.
    EXPECT_TRUE(PendingImport().path.empty());

    dialogs.hpglAnswer = true;
    dialogs.hpglScript = [](CImportHPGLDlg& d) { d.rotate = true; };
    HeadlessUiPort().PushFileAnswer(path);
    OnFileImportHPGL(*m_table);
    // The active layer holds a flash: the plot goes to the first free layer.
    EXPECT_EQ(GetEnvironment().Design().ActiveLayer, 1);
    CLayer& layer = *m_table->GetLayer(1);
    ASSERT_EQ(LiveItems(layer, ITEM_DRAW), 1);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(0)), 1);
    // The accepted setting is kept in the design environment, not only in the dialog.
    EXPECT_EQ(GetDesignEnv().HpglIn.Rotate, 1);
    EXPECT_EQ(layer.LyrName, "plot");
    ASSERT_EQ(GetUndoCount(), undo + 1);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Import HPGL");
    UndoLast(false);
    EXPECT_EQ(LiveItems(layer, ITEM_DRAW), 0);

    // The macro keyword reads without the dialog while the macro runs.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(ImportFromMacro(*m_table, kPendingHpgl, path, 4));
    EXPECT_EQ(LiveItems(*m_table->GetLayer(3), ITEM_DRAW), 1);
    EXPECT_EQ(dialogs.hpglShown, 2);
    // A plot that stops at a parse error leaves nothing and says so.
    const std::string bad = Write("bad.plt", "IN;SP1;PD0,0,100,0;LBno end");
    EXPECT_FALSE(ImportFromMacro(*m_table, kPendingHpgl, bad, 5));
    EXPECT_EQ(LiveItems(*m_table->GetLayer(4)), 0);
    EXPECT_TRUE(BoxSays("Error", "An error occured while parsing an hpgl normal instruction."));
    GetDesignEnv().MacroRunning = 0;
}

// File > Import > BARCO DPF: the current layer holds a flash, so the first file goes to a free
// layer and the second to the next one; each file is one undo step "Import DPF"; IMPORTDPF from a
// macro reads onto the layer it names.
TEST_F(LoadJobTest, ImportDpfFilesOntoFreeLayers)
{
    // The two files hold a different number of flashes, one and two, so a mix-up of their layers
    // would show in the counts.
    const std::string a = Write("pads.dpf", "U=IN\nA10=C,0.01\nF1,1\n");
    const std::string b = Write("more.dpf", "U=IN\nA10=C,0.02\nF1,1\nF2,2\n");
    const int undo = GetUndoCount();
    ChooseFiles({a, b});
    ImportDpfFiles(*m_table);
    // -1 means not found. The assertions below stop the test in that case, before the values are
    // used as layer indexes.
    int pads = -1, more = -1;
    for (int i = 0; i < m_table->GetCount(); ++i) {
        if (m_table->GetLayer(i)->LyrName == "pads")
            pads = i;
        if (m_table->GetLayer(i)->LyrName == "more")
            more = i;
    }
    ASSERT_GT(pads, 0);
    // The files keep the order in which they were chosen.
    ASSERT_GT(more, pads);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(pads), ITEM_FLASH), 1);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(more), ITEM_FLASH), 2);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(0)), 1);
    ASSERT_EQ(GetUndoCount(), undo + 2);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Import DPF");
    // Takes back only the last file, since each file has its own step.
    UndoLast(false);
    EXPECT_EQ(LiveItems(*m_table->GetLayer(more), ITEM_FLASH), 0);

    GetDesignEnv().MacroRunning = 1;
    EXPECT_TRUE(ImportDpfFromMacro(*m_table, a, 6));
    EXPECT_EQ(LiveItems(*m_table->GetLayer(5), ITEM_FLASH), 1);
    EXPECT_FALSE(ImportDpfFromMacro(*m_table, m_folder / "missing.dpf", 7));
    // A file that cannot be opened leaves the layer named for it empty.
    EXPECT_EQ(LiveItems(*m_table->GetLayer(6)), 0);
    GetDesignEnv().MacroRunning = 0;
}

TEST_F(LoadJobTest, TheCommandsAreRegistered)
{
    // Checks that each command number has an operation behind it, without running it.
    for (int number : {1770, 1785, 1810, 1820, 1845})
        EXPECT_TRUE(HasCommandOperation(number)) << number;
}

}  // namespace
