// Use Centroid File: the centroid converter list, a list converted through a converter of the
// folder with fresh temporary files, and the shared lists of every kind through engine and
// loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/bom/BomRecords.h"
#include "assembly/bom/CentroidRecords.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/PartConverterEditor.h"
#include "io/bom/BomImport.h"
#include "io/bom/CentroidImport.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

// Named: the test programs are built in unity batches.
namespace centroidimport {

// Runs centroid conversion end to end on files that each test writes into its own temporary
// folder. The fixture starts a clean session, points the converter folder option at a conv
// subfolder and puts one working converter there. Results come back as parts, a reason text, shown
// texts or log entries. Much of the state lies outside the fixture: the options, the remembered
// list and converter of the design environment, and the scanned converter list. The dialog model
// takes its converters from that scanned list, so a scan goes before it. Tests on the shared lists
// skip when their data is absent.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The session folder's temporary converter files.
std::vector<std::string> AcrTempFiles()
{
    std::vector<std::string> found;
    // Looks at the top level of the session folder alone, as directory_iterator does not descend.
    // An empty result after a conversion means that its temporary files were removed.
    for (const auto& e : std::filesystem::directory_iterator(SessionFolder()))
        if (e.path().filename().string().starts_with("$ACRTemp$"))
            found.push_back(e.path().filename().string());
    return found;
}

// The last letter of a list line picks the side: "U1 10.5 -2 90 T" fits FORMAT_TOP, and a line
// ending in B fits FORMAT_BOTTOM. Fields may be parted by any run of blanks and tabs, and with
// HEADER 0 the first line of the list is already data.
const char* const kSpaced = "# Custom centroid converter\n\nNAME spaced.acr\nVERSION 1.0\nCUSTOM $$NO\n\n"
                            "DEFAULT_UNITS $$MM\n\nHEADER 0\n\n"
                            "FORMAT_TOP:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+T\n"
                            "FORMAT_BOTTOM:[\t ]*$refdes[\t ]+$centroidx[\t ]+$centroidy[\t ]+$rot[\t ]+B\n";

// GoogleTest builds a new fixture object for each test, so the folder and spaced.acr start fresh
// each time. Counts of converters in the tests include spaced.acr.
class CentroidImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // Must come before the Write below: an ofstream creates no folders, and Write does not
        // report a failed open.
        std::filesystem::create_directories(m_folder / "conv");
        // Converter names given to the import are bare file names of this folder; a name that
        // leads out of it is refused.
        Options().paths.SetText("Centroid Converters", m_folder / "conv");
        // The tests assert exact angles, so the rotation setting is fixed here instead of being
        // left to whatever the settings hold.
        AppSettings().PutString("Centroids", "Rotation", "CCW");
        // The slash operator binds tighter than the plus, so this is the conv path with
        // "/spaced.acr" appended as text.
        Write(m_folder / "conv" + "/spaced.acr", kSpaced);
    }
    pxtest::TempFolder m_folder{"centroid_import"};
};

TEST_F(CentroidImportTest, TheConverterListNamesEveryFileAndToldWhenTheFolderIsMissing)
{
    // The scan counts files and does not judge them: a text file without NAME or VERSION still
    // becomes an entry.
    Write(m_folder / "conv" + "/plain.txt", "no converter\n");
    ASSERT_EQ(ScanCentroidConverters(), 2u);
    std::vector<std::string> shown;
    // The display text is the name, a blank and the version. plain.txt has neither, which leaves
    // "-unnamed- " with the blank at its end.
    for (const BomConverterEntry& e : CentroidConverterList())
        shown.push_back(e.display + "|" + e.file);
    // A folder is read in no set order, so the entries are sorted before they are compared.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"-unnamed- |plain.txt", "spaced.acr 1.0|spaced.acr"}));
    // The lookup key is the whole display text. "spaced.acr" is the converter's name and its file
    // name, yet without the version it finds nothing.
    EXPECT_EQ(FindCentroidConverterFile("spaced.acr 1.0"), "spaced.acr");
    EXPECT_EQ(FindCentroidConverterFile("spaced.acr"), "");

    // Drops the texts shown so far, so that the comparison below sees just the message of the scan
    // that fails.
    pxtest::TakeShownTexts();
    Options().paths.SetText("Centroid Converters", m_folder / "nowhere");
    EXPECT_EQ(ScanCentroidConverters(), 0u);
    // A scan that finds no folder empties the list; the two entries of the first scan must not
    // remain.
    EXPECT_TRUE(CentroidConverterList().empty());
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"Cannot find centroid list converter folder '" + (m_folder / "nowhere") + "'."});
}

// Each conversion has temporary files of its own, gone afterwards whatever came of it; a list that
// is no text list, a converter that is no converter and a name outside the folder give no parts.
TEST_F(CentroidImportTest, ConversionsLeaveNoTemporaryFiles)
{
    Write(m_folder / "list.txt", "U1 10.5 -2 90 T\nR7 1 2 180 B\n");
    std::vector<CCentroidPart> parts;
    std::string why;
    // The result is the number of parts. It is asserted because the lines below index parts[0] and
    // parts[1].
    ASSERT_EQ(ConvertCentroidList(m_folder / "list.txt", "spaced.acr", parts, &why), 2) << why;
    EXPECT_EQ(parts[0].refDes, "U1");
    // Lengths are kept at 100000 units to the millimetre: 10.5 mm gives 1050000 and -2 mm gives
    // -200000.
    EXPECT_EQ(parts[0].location, TPt<int>(1050000, -200000));
    EXPECT_EQ(parts[0].side, CENTROID_SIDE_TOP);
    EXPECT_EQ(parts[1].side, CENTROID_SIDE_BOTTOM);
    // Angles are kept in thousandths of a degree, so 180 in the list becomes 180000.
    EXPECT_EQ(parts[1].rotation, 180000);
    EXPECT_TRUE(AcrTempFiles().empty());

    Write(m_folder / "conv" + "/plain.txt", "no converter\n");
    std::string binary(4096, '\0');
    // Since 37 is odd, i * 37 + 11 runs through all 256 byte values before it repeats, here 16
    // times over. The list therefore holds NUL bytes and line ends among its bytes.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 37 + 11);
    // The file opens with the signature of a ZIP archive, as an .xlsx workbook does. Write streams
    // a std::string by its length, so the NUL bytes reach the file.
    Write(m_folder / "binary.xlsx", "PK\x03\x04" + binary);
    // The reasons are compared word for word. A missing list gives the same reason as a list in
    // which no line fits the converter.
    struct Case {
        std::string list, converter, reason;
    } cases[] = {
        {m_folder / "binary.xlsx", "spaced.acr", "the converter converted no line of '" + (m_folder / "binary.xlsx") + "'"},
        {m_folder / "list.txt", "plain.txt", "the centroid converter 'plain.txt' could not be loaded"},
        {m_folder / "list.txt", "../spaced.acr", "the centroid converter '../spaced.acr' is not a file of the centroid converter folder"},
        {m_folder / "missing.txt", "spaced.acr", "the converter converted no line of '" + (m_folder / "missing.txt") + "'"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a reason left by the case before cannot pass for this
        // one.
        why.clear();
        EXPECT_EQ(ConvertCentroidList(c.list, c.converter, parts, &why), 0) << c.converter;
        // On the first pass parts still holds U1 and R7 from the conversion above, so this also
        // shows that a failed call empties the vector.
        EXPECT_TRUE(parts.empty());
        EXPECT_EQ(why, c.reason);
        EXPECT_TRUE(AcrTempFiles().empty()) << c.converter;
    }
}

// The dialog opens with the last list and converter; Edit only for a converter the editor can
// load; New and Edit refuse without a list or converter; OK takes no converter too.
TEST_F(CentroidImportTest, TheDialogProposesTheLastChoicesAndRefusesWhatIsMissing)
{
    Write(m_folder / "conv" + "/other.acr", "NAME other\nVERSION 2\n");
    // The model finds its converters in the scanned list, so the scan has to come before the model
    // is built.
    ScanCentroidConverters();
    GetDesignEnv().Centroid.Text1 = m_folder / "list.txt";
    // The remembered converter is its display text, name and version, not its file name.
    GetDesignEnv().Centroid.Text2 = "other 2";
    CUseCentroidFileModel model;
    ASSERT_EQ(model.converters.size(), 2u);
    EXPECT_EQ(model.ConverterName(), "other 2");
    EXPECT_EQ(model.ConverterFile(), "other.acr");
    EXPECT_EQ(model.listFile, m_folder / "list.txt");
    EXPECT_EQ(model.BrowseStartFolder(), m_folder.Path());

    // The test has set no check of its own yet, and other.acr, which has no format line, cannot be
    // edited.
    EXPECT_FALSE(model.EditEnabled());
    // The check is given a path and not a bare name, which is why it can look for "/spaced.acr"
    // with the slash.
    model.editable = [](const std::string& path) { return path.ends_with("/spaced.acr"); };
    EXPECT_FALSE(model.EditEnabled());
    // The order of the two entries is not fixed: if the first is not spaced.acr, the second is.
    model.selected = model.converters[0] == "spaced.acr 1.0" ? 0 : 1;
    EXPECT_TRUE(model.EditEnabled());
    // An empty refusal text means that the command may go on.
    EXPECT_EQ(model.EditRefusal(), "");
    EXPECT_EQ(model.NewRefusal(), "");

    model.selected = -1;
    EXPECT_EQ(model.EditRefusal(), "Please specify a centroid converter.");
    // After the refusal the remembered converter is empty too, although it was "other 2" when the
    // model was built.
    EXPECT_EQ(GetDesignEnv().Centroid.Text2, "");
    model.listFile.clear();
    EXPECT_EQ(model.NewRefusal(), "Please specify a centroid list.");

    model.listFile = "elsewhere.txt";
    model.Ok();
    // Ok stores the list name as it was entered; a bare file name is not completed to a path.
    EXPECT_EQ(GetDesignEnv().Centroid.Text1, "elsewhere.txt");
    EXPECT_EQ(GetDesignEnv().Centroid.Text2, "");

    // A converter the editor saved joins the list under its file name and is selected.
    CentroidConverterList().push_back({"made.acr", "made.acr", 1});
    // Refill takes the entries from the shared list again, so the new entry has to be in that list
    // first.
    model.Refill("made.acr");
    EXPECT_EQ(model.ConverterName(), "made.acr");
    EXPECT_EQ(model.ConverterFile(), "made.acr");
}

// Headless, the command converts the remembered list with the remembered converter; the list is
// scanned only while empty.
TEST_F(CentroidImportTest, TheCommandConvertsTheRememberedChoice)
{
    Write(m_folder / "list.txt", "U1 10.5 -2 90 T\n");
    GetDesignEnv().Centroid.Text1 = m_folder / "list.txt";
    GetDesignEnv().Centroid.Text2 = "spaced.acr 1.0";
    std::vector<CCentroidPart> parts;
    // No scan was made in this test, so the command itself has to fill the converter list before
    // it can find "spaced.acr 1.0".
    ASSERT_TRUE(UseCentroidFile(parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].refDes, "U1");

    Write(m_folder / "conv" + "/late.acr", "NAME late\nVERSION 1\n");
    ASSERT_TRUE(UseCentroidFile(parts));
    // late.acr lies in the folder by now, but the list was not empty and so was not scanned again.
    EXPECT_EQ(CentroidConverterList().size(), 1u);

    GetDesignEnv().Centroid.Text2 = "not there";
    // The log is emptied so that its last entry must come from the call below.
    ResetLogList();
    // An unknown converter is no failure of the command: it returns true, empties the parts of the
    // call before and logs why.
    ASSERT_TRUE(UseCentroidFile(parts));
    EXPECT_TRUE(parts.empty());
    ASSERT_FALSE(LogEntries().empty());
    EXPECT_EQ(LogEntries().back().text, "Use Centroid File: no centroid converter was chosen; no parts were read.");
}

// ---- The shared lists ------------------------------------------------------------------------

std::string SharedLists()
{
    // An environment variable that is set but empty counts as unset, and the path fixed at build
    // time is used.
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return std::string(env && *env ? env : PRADELIX_SHARED_TESTDATA) + "/bom-centroid";
}

// DipTrace writes its BOM with CR line ends: each line is an entry of its own.
TEST_F(CentroidImportTest, ABomWithCarriageReturnLineEndsGivesItsEntries)
{
    const std::string list = SharedLists() + "/diptrace30-minnow-fishfood-lure/fish_feed_lure_BOM.csv";
    if (!std::filesystem::exists(list))
        GTEST_SKIP() << "no test data";
    std::filesystem::create_directories(m_folder / "bomconv");
    Options().paths.SetText("BOM Converters", m_folder / "bomconv");
    Write(m_folder / "bomconv" + "/diptrace.acr",
          "# Custom BOM converter\n\nNAME diptrace.acr\nVERSION 1.0\nEXTENSION csv\n\nCUSTOM $$NO\n\n"
          "DEFAULT_UNITS $$INCH\n\nHEADER 1\nMODAL_FORMAT 0\n\nFORMAT_TOP:^$refdes\\,+\n");
    std::vector<CBOMPart> entries;
    std::string why;
    // If a lone CR did not end a line, the whole file would be one line and HEADER 1 would skip
    // it, leaving no entries.
    ASSERT_GT(ConvertBomFile(list, "diptrace.acr", entries, &why), 2) << why;
    std::vector<std::string> refDes;
    for (const CBOMPart& e : entries)
        refDes.push_back(e.refDes);
    EXPECT_NE(std::find(refDes.begin(), refDes.end(), "D1"), refDes.end());
    EXPECT_NE(std::find(refDes.begin(), refDes.end(), "R1"), refDes.end());
}

// Every list, whatever its kind, goes through a BOM and two centroid converters and the loaders:
// parts and entries or none, never a failure.
TEST_F(CentroidImportTest, EverySharedListConvertsWithoutFailing)
{
    if (!std::filesystem::exists(SharedLists()))
        GTEST_SKIP() << "no test data";
    // This converter names no side in its format and adds a pin format, so the lists also meet
    // those two paths of the loader.
    Write(m_folder / "conv" + "/commas.acr",
          "# Custom centroid converter\n\nNAME commas.acr\nVERSION 1.0\nCUSTOM $$NO\n\nDEFAULT_UNITS $$MIL\n\n"
          "HEADER 1\n\nFORMAT_UNDEFINED_SIDE:$refdes\\,+$centroidx\\,+$centroidy\\,+$rot\n"
          "FORMAT_PIN:$pinname\\,+$pinx\\,+$piny\n");
    std::filesystem::create_directories(m_folder / "bomconv");
    Options().paths.SetText("BOM Converters", m_folder / "bomconv");
    // The numbers in braces add up to 66 characters for a line, while the two centroid converters
    // part their fields by separators.
    Write(m_folder / "bomconv" + "/b.acr",
          "# Custom BOM converter\n\nNAME b.acr\nVERSION 1.0\nCUSTOM $$NO\n\nDEFAULT_UNITS $$INCH\n\nHEADER 1\n"
          "MODAL_FORMAT 1\n\nFORMAT_TOP:$refdes{6}$devname{12}$value{8}$description{40}\n");
    std::size_t lists = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(SharedLists())) {
        // The slashes on both sides limit the match to a folder named licenses; a list with that
        // word in its name is still converted.
        if (!e.is_regular_file() || e.path().filename() == "README.md" ||
            e.path().string().find("/licenses/") != std::string::npos)
            continue;
        ++lists;
        const std::string list = e.path().string();
        std::vector<CCentroidPart> parts;
        for (const char* converter : {"spaced.acr", "commas.acr"}) {
            const int count = ConvertCentroidList(list, converter, parts);
            // The same vector serves both converters, so the count can match its size only if a
            // call replaces the parts of the call before.
            EXPECT_EQ(count, static_cast<int>(parts.size())) << list;
            // Angles must be brought into one turn: 0 to 359999 in thousandths of a degree, so a
            // full turn may not appear as 360000.
            for (const CCentroidPart& p : parts)
                EXPECT_TRUE(p.rotation >= 0 && p.rotation < 360000) << list << " " << p.refDes;
        }
        std::vector<CBOMPart> entries;
        const int count = ConvertBomFile(list, "b.acr", entries);
        EXPECT_EQ(count, static_cast<int>(entries.size())) << list;
        EXPECT_TRUE(AcrTempFiles().empty()) << list;
    }
    // Without this the test would pass on a folder that exists but holds no list.
    EXPECT_GT(lists, 0u);

    // A Gerber print is no list of either kind.
    const std::string gerber = SharedLists() + "/../gerber/geda-pcb-stepper-lights/driver.bottommask.gbr";
    if (std::filesystem::exists(gerber)) {
        std::vector<CCentroidPart> parts;
        EXPECT_EQ(ConvertCentroidList(gerber, "spaced.acr", parts), 0);
        EXPECT_EQ(ConvertCentroidList(gerber, "commas.acr", parts), 0);
        EXPECT_TRUE(AcrTempFiles().empty());
    }
}

}  // namespace centroidimport

namespace {

// The result is the index of the entry that was written, or -1 when the list is full and has no
// entry of that name.
TEST(SavedConverterRegistration, ReplacesOrAppendsWhileThereIsRoom)
{
    struct Case {
        std::size_t before;
        bool present;
        std::size_t after;
        int index;
    };
    // 179 entries take one more, 180 none; an entry of the same name is replaced in its place.
    const Case cases[] = {{0, false, 1, 0}, {179, false, 180, 179}, {180, false, 180, -1}, {180, true, 180, 3}};
    for (const Case& c : cases) {
        std::vector<BomConverterEntry> list;
        for (std::size_t i = 0; i < c.before; ++i)
            list.push_back({"conv " + std::to_string(i), "c" + std::to_string(i) + ".acr", -1});
        // The entry matches by its display text, as its file is still old.acr; the checks below
        // then find new.acr as the file.
        if (c.present)
            list[3] = {"new.acr", "old.acr", -1};
        EXPECT_EQ(RegisterSavedConverter(list, "new.acr"), c.index) << c.before;
        EXPECT_EQ(list.size(), c.after) << c.before;
        if (c.index >= 0) {
            EXPECT_EQ(list[static_cast<std::size_t>(c.index)].file, "new.acr");
            // The entries start with flag -1, so a 1 shows that this entry was written by the
            // call.
            EXPECT_EQ(list[static_cast<std::size_t>(c.index)].flag, 1);
        }
    }
}

}  // namespace

// The editor's verdict on the converters of the folder, by bare file name.
namespace centroidimport {
TEST_F(CentroidImportTest, ConvertersTheEditorCanRead)
{
    // This format has a counted field, a literal T and a field without a count in one line; the
    // editor cannot read it back.
    Write(m_folder / "conv" + "/mixed.acr", "FORMAT_TOP:$refdes{8}T$rot\n");
    EXPECT_TRUE(IsCentroidConverterEditable("spaced.acr"));
    EXPECT_FALSE(IsCentroidConverterEditable("mixed.acr"));
    EXPECT_FALSE(IsCentroidConverterEditable("absent.acr"));
    // An empty name is answered with false, for both kinds of converter.
    EXPECT_FALSE(IsCentroidConverterEditable(""));
    EXPECT_FALSE(IsBomConverterEditable(""));
    ScanCentroidConverters();
    CUseCentroidFileModel model;
    model.selected = -1;
    for (std::size_t i = 0; i < model.converters.size(); ++i)
        if (model.converters[i] == "spaced.acr 1.0")
            model.selected = static_cast<int>(i);
    // The test sets no check on this model, so the answer comes from the model's own check of
    // spaced.acr.
    EXPECT_TRUE(model.EditEnabled());
}

// A converter made in the editor from the KiCad position file itself converts all of it.
TEST_F(CentroidImportTest, AConverterMadeInTheEditorReadsTheKiCadPositions)
{
    const std::string list = SharedLists() + "/kicad9-g4-arena-top/positions.csv";
    if (!std::filesystem::exists(list))
        GTEST_SKIP() << "no test data";
    CPartConverterEditor editor(PartConverterKind::Centroid);
    editor.LoadSampleFile(list);
    editor.settings.delimiter = 1;
    editor.settings.units = 2;
    // The first line of the list is its heading and must not become a part.
    editor.settings.initialLines = 1;
    // Entry i gives the field that column i of the list holds, so the numbers follow the order of
    // the columns in the file.
    editor.formats[0].columns = {0, 5, 6, 3, 4};
    editor.formats[0].widths.assign(5, 0);
    editor.AssignSideText("bottom", 1);
    editor.ConvertSample();
    ASSERT_EQ(editor.converted.size(), 37u);
    // Save returns an empty text on success. The file goes into the converter folder, where the
    // calls below find it by its bare name.
    ASSERT_EQ(editor.Save(m_folder / "conv" + "/kicad.acr"), "");
    ASSERT_TRUE(IsCentroidConverterEditable("kicad.acr"));

    std::vector<CCentroidPart> parts;
    std::string why;
    ASSERT_EQ(ConvertCentroidList(list, "kicad.acr", parts, &why), 37) << why;
    const auto c1 = std::find_if(parts.begin(), parts.end(), [](const CCentroidPart& p) { return p.refDes == "C1"; });
    // Asserted, since the lines below dereference the iterator.
    ASSERT_NE(c1, parts.end());
    EXPECT_EQ(c1->location.x, 27207820);
    EXPECT_EQ(c1->location.y, -16126280);
    EXPECT_EQ(c1->rotation, 270000);
    for (const CCentroidPart& p : parts)
        EXPECT_EQ(p.side, 2) << p.refDes;
}

// The Allegro list in microns, without a side column: a converter made in the editor reads what
// its preview lists.
TEST_F(CentroidImportTest, AConverterMadeInTheEditorReadsTheAllegroMicrons)
{
    const std::string list = SharedLists() + "/allegro-parallella-parasdr/parasdr_pickplace.txt";
    if (!std::filesystem::exists(list))
        GTEST_SKIP() << "no test data";
    CPartConverterEditor editor(PartConverterKind::Centroid);
    editor.LoadSampleFile(list);
    editor.settings.units = 3;
    editor.settings.initialLines = 1;
    editor.formats[0].columns = {0, 5, 6, 3, 2};
    editor.formats[0].widths.assign(5, 0);
    editor.ConvertSample();
    ASSERT_FALSE(editor.converted.empty());
    EXPECT_EQ(editor.converted[0][0], "V1");
    // The preview keeps the list's own text, here in microns. Field 5 was given to column 1 above,
    // and it is the x position.
    EXPECT_EQ(editor.converted[0][5], "75000.0");
    ASSERT_EQ(editor.Save(m_folder / "conv" + "/allegro.acr"), "");

    std::vector<CCentroidPart> parts;
    std::string why;
    // The import must give as many parts as the preview shows, so the saved converter has to carry
    // all the settings made above.
    ASSERT_EQ(ConvertCentroidList(list, "allegro.acr", parts, &why), static_cast<int>(editor.converted.size())) << why;
    ASSERT_EQ(parts.front().refDes, "V1");
    // 75000 microns are 75 mm, and at 100000 units to the millimetre that is 7500000.
    EXPECT_EQ(parts.front().location.x, 7500000);
    EXPECT_EQ(parts.front().location.y, 850000);
    // Side 0 is what a part gets when the list has no side column.
    EXPECT_EQ(parts.front().side, 0);
}

// The DipTrace BOM ends its lines in a lone CR: the editor's sample has one line an entry, and
// the converter made from it gives D1 and R1.
TEST_F(CentroidImportTest, ABomConverterMadeInTheEditorReadsCarriageReturnLines)
{
    const std::string list = SharedLists() + "/diptrace30-minnow-fishfood-lure/fish_feed_lure_BOM.csv";
    if (!std::filesystem::exists(list))
        GTEST_SKIP() << "no test data";
    std::filesystem::create_directories(m_folder / "bomconv");
    Options().paths.SetText("BOM Converters", m_folder / "bomconv");
    CPartConverterEditor editor(PartConverterKind::Bom);
    editor.LoadSampleFile(list);
    ASSERT_GT(editor.lines.size(), 3u);
    // "RefDes,Value," is 13 characters long, so the heading is compared up to its second comma.
    EXPECT_EQ(editor.lines[0].substr(0, 13), "RefDes,Value,");
    // Turned off because the list parts its fields by commas; the zero widths below go with that.
    editor.fixedWidth = false;
    editor.modal = false;
    editor.settings.delimiter = 1;
    editor.settings.initialLines = 1;
    editor.formats[0].columns = {0, 6};
    editor.formats[0].widths.assign(2, 0);
    editor.ConvertSample();
    std::vector<std::string> shown;
    for (const auto& entry : editor.converted)
        shown.push_back(entry[0]);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "D1"), shown.end());
    // BOM converters have a folder option of their own, so the file is saved to bomconv and not to
    // conv.
    ASSERT_EQ(editor.Save(m_folder / "bomconv" + "/diptrace.acr"), "");
    EXPECT_TRUE(IsBomConverterEditable("diptrace.acr"));

    std::vector<CBOMPart> entries;
    std::string why;
    ASSERT_GT(ConvertBomFile(list, "diptrace.acr", entries, &why), 0) << why;
    std::vector<std::string> refDes;
    for (const CBOMPart& e : entries)
        refDes.push_back(e.refDes);
    EXPECT_NE(std::find(refDes.begin(), refDes.end(), "D1"), refDes.end());
    EXPECT_NE(std::find(refDes.begin(), refDes.end(), "R1"), refDes.end());
}
}  // namespace centroidimport
