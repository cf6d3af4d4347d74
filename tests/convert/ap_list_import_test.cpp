// The aperture-list import: the converter folder's scan, the format list's texts, the "Ap
// Converter" entries, and the import dialog's choices and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "appsvc/ConverterEntries.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/convert/AcrConverterList.h"
#include "io/convert/ApListImport.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support.h"

namespace {

// Each test gets an empty converter list and an empty converter folder under the data folder, and
// fills that folder with Put.
class ApListImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetApplicationFolder(m_folder / "app");
        SetApplicationDataFolder(m_folder / "data");
        MakeFolder(m_folder / "app");
        MakeFolder(m_folder / "data");
        MakeFolder(Converters());
        Options().apConverters.clear();
    }
    void TearDown() override
    {
        Options().apConverters.clear();
        SetApplicationFolder("");
        SetApplicationDataFolder("");
        ResetSession();
    }
    std::string Converters() const { return m_folder / "data/ApConv"; }
    void Put(const std::string& name, const std::string& text) { acrtest::WriteFile(Converters() + "/" + name, text); }
    static void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }
    // Returns every message since the last Clear as "caption: text", so a test that checks a
    // second refusal clears the port in between.
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.caption + ": " + m.request.text);
        return out;
    }

    pxtest::TempFolder m_folder{"ap-list-import"};
};

TEST_F(ApListImportTest, DescriptionTextsTakeNameAndVersion)
{
    // The text is name, blank, version. The blank stays when there is no version ("Metric list "),
    // the version ends at its first blank ("3 beta" gives 3), and of two NAME lines the later one
    // counts.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"NAME Metric list\nVERSION 2\nFORMAT_ROUND:D$dcode $xsize\n", "Metric list 2"},
        {"# no version\r\nNAME Metric list\r\n", "Metric list "},
        {"VERSION 3 beta\n", "-unnamed- 3"},
        {"", "-unnamed- "},
        // A third NAME line is not read: two lines named either end the scan.
        {"NAME A\nNAME B\nNAME C\n", "B "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApConverterDescription(c.text), c.shown) << c.text;
    // A long line is one line: its tail starts no NAME, and the name is bounded.
    const std::string longName(200, 'x');
    // The name is cut after 80 characters, and the "NAME y" at the end of the same line does not
    // replace it.
    EXPECT_EQ(ApConverterDescription("NAME " + longName + "NAME y\nVERSION 1\n"), std::string(80, 'x') + " 1");
    // Here NAME stands behind 92 characters of a comment line. Reading in short pieces could take
    // it for the start of a line.
    EXPECT_EQ(ApConverterDescription("# " + std::string(90, '-') + "NAME Hidden\nVERSION 1\n"), "-unnamed- 1");
}

TEST_F(ApListImportTest, TheScanListsDescriptionsAndExecutablesOnly)
{
    Put("metric.acr", "NAME Metric list\nVERSION 2\n");
    // The extension counts in upper case too. The file has no VERSION line, so its description
    // below ends in a blank.
    Put("OLD.ACR", "NAME Old\n");
    Put("conv.exe", "binary");
    // Names that only contain "acr" or "exe" are no converters.
    Put("macro.txt", "NAME Not one\n");
    Put("exec-notes.txt", "NAME Nor this\n");
    int status = -1;
    // kept.acr is put into the folder and gone.acr is not. The scan must keep the first with its
    // count of 4, drop the second and report missing files through the status.
    std::vector<ApConverterEntry> list{{"Kept", "kept.acr", 4}, {"Gone", "gone.acr", 9}};
    Put("kept.acr", "NAME Kept\n");
    EXPECT_EQ(ScanConverterFolder(list, status), Converters());
    EXPECT_EQ(status, kConverterFilesMissing);
    ASSERT_EQ(list.size(), 4u);
    // Used ones first, then by description; the vanished one dropped.
    EXPECT_EQ(list[0].name, "Kept");
    // The unused entries are in the order of their descriptions, and "-" sorts before letters,
    // which puts the executable ahead of "Metric list 2".
    EXPECT_EQ(list[1].name, "-executable-");
    EXPECT_EQ(list[1].file, "conv.exe");
    EXPECT_EQ(list[2].name, "Metric list 2");
    EXPECT_EQ(list[2].number, kConverterFound);
    EXPECT_EQ(list[3].name, "Old ");
    // Executables share one description, so they are shown by file name to tell them apart.
    EXPECT_EQ(GetConverterDisplayText(list, 1), "conv.exe");
    EXPECT_EQ(GetConverterDisplayText(list, 2), "Metric list 2");
    // The list has four entries, so index 4 is just past the end and gives no text.
    EXPECT_EQ(GetConverterDisplayText(list, 4), std::nullopt);
    EXPECT_EQ(FindConverterFile(list, "Metric list 2"), "metric.acr");
    // The whole shown text must match; a beginning of it finds nothing.
    EXPECT_EQ(FindConverterFile(list, "Metric"), "");

    // A second scan adds nothing twice; an unusable folder leaves the list alone.
    ScanConverterFolder(list, status);
    // The first scan already dropped gone.acr, so this one has no missing file to report.
    EXPECT_EQ(status, kConverterFolderRead);
    EXPECT_EQ(list.size(), 4u);
    std::filesystem::remove_all(Converters());
    ScanConverterFolder(list, status);
    // With the folder removed the entries must stay. Taking each file as vanished would empty the
    // list and lose the use counts.
    EXPECT_EQ(status, kConverterFolderUnusable);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(ApListImportTest, ConverterEntriesKeepCommasAndReadOldEntries)
{
    // These names hold what the format itself uses: the comma that separates fields and the
    // backslash. Both must survive writing and reading, and so must a negative number.
    const std::vector<ApConverterEntry> entries = {
        {"Metric, v2", "metric.acr", 3},
        {"back\\slash,", "odd,name.acr", -1},
        {"Plain", "plain.acr", 0},
    };
    for (const ApConverterEntry& e : entries) {
        ApConverterEntry back;
        ASSERT_TRUE(ParseApConverterEntry(FormatApConverterEntry(e), back)) << FormatApConverterEntry(e);
        EXPECT_EQ(back.name, e.name);
        EXPECT_EQ(back.file, e.file);
        EXPECT_EQ(back.number, e.number);
    }
    // An entry without special characters is written plainly, with no escapes.
    EXPECT_EQ(FormatApConverterEntry(entries[2]), "Plain,plain.acr,0");
    ApConverterEntry old;
    ASSERT_TRUE(ParseApConverterEntry("Mentor 1.0,mentor.acr,3", old));
    EXPECT_EQ(old.name, "Mentor 1.0");
    // In an entry written without escapes, a backslash before an ordinary letter is kept as it
    // stands, so a path used as a name reads back whole.
    ASSERT_TRUE(ParseApConverterEntry("C:\\lists\\x,x.acr,1", old));
    EXPECT_EQ(old.name, "C:\\lists\\x");
    // In turn: nothing at all, no separators, an empty name, an empty file, an empty number, a
    // number that is none, and a line break within the entry.
    for (const char* bad : {"", "broken entry", ",x.acr,1", "a,,1", "a,b,", "a,b,c", "a\nb,c,1"})
        EXPECT_FALSE(ParseApConverterEntry(bad, old)) << bad;
    EXPECT_FALSE(ParseApConverterEntry(std::string(300, 'n') + ",x.acr,1", old));

    // Saved and loaded through the program's options.
    Options().apConverters = entries;
    ASSERT_TRUE(SaveApConverterFiles());
    // Emptying the list first proves that the entries below come from what was saved and not from
    // memory.
    Options().apConverters.clear();
    LoadOptions(true);
    ASSERT_EQ(Options().apConverters.size(), 3u);
    EXPECT_EQ(Options().apConverters[0].name, "Metric, v2");
    EXPECT_EQ(Options().apConverters[1].file, "odd,name.acr");
}

TEST_F(ApListImportTest, TheDialogStoresItsChoiceAndRefusesWithoutAList)
{
    Put("metric.acr", "NAME Metric list\nVERSION 2\nFORMAT_ROUND:[\t ]*D$dcode[\t ]+ROUND[\t ]+$xsize\n");
    Put("conv.exe", "binary");
    int status = 0;
    ScanConverterFolder(Options().apConverters, status);
    ASSERT_EQ(Options().apConverters.size(), 2u);

    CImportApListDlg dlg;
    dlg.Open();
    // Two fixed choices come first, then the converters in list order. Row 2 is therefore list
    // entry 0, the executable, and row 3 is entry 1.
    ASSERT_EQ(dlg.formats, (std::vector<std::string>{"Pradelix", "Auto Detect", "conv.exe", "Metric list 2"}));
    EXPECT_EQ(dlg.selected, 0);
    // Only a description can be edited, so the button is off for the fixed choices and for an
    // executable.
    EXPECT_FALSE(dlg.EditConverterEnabled());
    dlg.selected = 3;
    EXPECT_TRUE(dlg.EditConverterEnabled());
    dlg.selected = 2;
    EXPECT_FALSE(dlg.EditConverterEnabled());

    // Without a list file neither converter button opens the editor.
    std::string listPath, converter;
    // The missing list is checked before the selection: EditConverter gives this message too,
    // although an executable is selected.
    EXPECT_FALSE(dlg.NewConverter(listPath));
    EXPECT_FALSE(dlg.EditConverter(listPath, converter));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Must specify an aperture list",
                                                 "Error: Must specify an aperture list"}));
    HeadlessUiPort().Clear();
    dlg.fileName = m_folder / "list.txt";
    // With a list file named, the next refusal shows: the program's own format is no converter to
    // edit.
    dlg.selected = 0;
    EXPECT_FALSE(dlg.EditConverter(listPath, converter));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Must select converter to edit"}));
    dlg.selected = 3;
    ASSERT_TRUE(dlg.EditConverter(listPath, converter));
    EXPECT_EQ(converter, "metric.acr");
    ASSERT_TRUE(dlg.NewConverter(listPath));
    EXPECT_EQ(listPath, m_folder / "list.txt");

    const struct {
        int selected;
        // Rows 0 and 1 give their special values, the others an index into the converter list: row
        // 3 gives 1, row 2 gives 0.
        int choice;
    } choices[] = {{0, kApListOwnFormat}, {1, kApListFindConverter}, {3, 1}, {2, 0}};
    for (const auto& c : choices) {
        dlg.selected = c.selected;
        EXPECT_EQ(dlg.ChoiceOfSelection(), c.choice) << c.selected;
    }
    // A text no converter shows keeps the previous choice.
    ApertureListImportSettings().converter = 1;
    // This row has a text but no converter behind it. Counting on from the row number would give
    // 2, past the two entries, so the stored choice of 1 is returned.
    dlg.formats.push_back("Vanished 1");
    dlg.selected = 4;
    EXPECT_EQ(dlg.ChoiceOfSelection(), 1);
    // The extra row goes again before Accept, so the dialog is back to its real choices.
    dlg.formats.pop_back();

    // "Auto Detect" is stored and shown again at the next opening.
    acrtest::WriteFile(m_folder / "list.txt", "D10 ROUND 10\n");
    dlg.selected = 1;
    // The list file is written before this call; up to here the dialog had just its name.
    dlg.Accept();
    EXPECT_EQ(ApertureListImportSettings().converter, kApListFindConverter);
    // A new dialog shares nothing with the first but the stored settings, so the selected row and
    // the file name must come from there.
    CImportApListDlg again;
    again.Open();
    EXPECT_EQ(again.selected, 1);
    EXPECT_EQ(again.fileName, m_folder / "list.txt");
}

}  // namespace
