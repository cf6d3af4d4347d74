// Import BOM: BOM records read, converters listed, a customer's list converted, entries matched
// to parts, the results dialog's words, the error report and the whole command.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/bom/BomRecords.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "io/bom/BomImport.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"
#include "support/UndoFrameRecorder.h"

namespace {

// Drives BOM import from single record files up to the whole command. The helpers build record
// lines and read back files and log; the fixture sets up a layer table with one footprint and
// device, plus a converter folder, and the tests add parts and lists to these. Log entries, shown
// texts, settings and the current layer table live outside the fixture, so a test empties the log
// or takes the shown texts before the step whose messages it checks. Later tests build on what the
// earlier ones check alone: records, converter scan, conversion, matching, then the command and
// its undo.
std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that a byte above 127 still gives indexes 0 to 15; a
    // negative char would index before the table.
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Builds one record line, with the marker in place of an empty field. {"R1", ""} gives "5231
// 244E4F545F53455424" and CR LF. Fewer than six fields are allowed and simply give a shorter line.
std::string Record(const std::vector<std::string>& fields)
{
    std::string line;
    // Each field adds at least two digits, since an empty one becomes the marker, so an empty line
    // means the first field and no blank is put before it.
    for (const std::string& f : fields)
        line += (line.empty() ? "" : " ") + Hex(f.empty() ? "$NOT_SET$" : f);
    return line + "\r\n";
}

// Binary mode keeps CR LF as written. The temporary stream closes at the end of the statement, so
// the text is in the file before the next call reads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path)
{
    // Binary again, so that a test can tell CR LF from LF in what was written.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LogText()
{
    std::string all;
    for (const tagBXLOG& e : LogEntries())
        all += e.text + "\n";
    return all;
}

// HEADER 1 passes over the heading line of the lists below. The statement names four fields, so
// value and tolerance stay empty in each entry. The file receives a single backslash before each
// comma.
const char* const kCommaConverter = "# Custom BOM converter\n\n"
                                    "NAME commas.acr\n"
                                    "VERSION 1.0\n"
                                    "CUSTOM $$NO\n\n"
                                    "DEFAULT_UNITS $$INCH\n\n"
                                    "HEADER 1\n"
                                    "MODAL_FORMAT 0\n\n"
                                    "FORMAT_TOP:$refdes\\,+$devname\\,+$partnum\\,+$description\n";

// The table is built on the address of m_apertures, which is why the aperture list is declared
// before it and so outlives it.
class BomImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ResetPartIdCounter();
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // The footprint's name "R2" has nothing to do with a reference designator R2. Parts from
        // AddPart start with this footprint and device, so a changed DeviceId shows that an import
        // assigned another one.
        CFootPrint* fp = GetFootPrintLibrary(*m_table).NewFootPrint();
        fp->name = "R2";
        m_footprint = fp->number;
        m_device = fp->NewDevice("R2_Device", "PN-1")->number;
        std::filesystem::create_directories(m_folder / "conv");
        // The scan and the conversion find their folder through this option, so it has to be set
        // before either runs.
        Options().paths.SetText("BOM Converters", m_folder / "conv");
        WriteText(Conv("commas.acr"), kCommaConverter);
    }
    void TearDown() override
    {
        // The current table is cleared before the table is destroyed, so that no pointer to a dead
        // table stays registered.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
        ResetPartIdCounter();
    }
    // Adds a part with the fixture's footprint and device, and an instance of it. Designators are
    // not checked for duplicates, which the matching test uses. The order of the calls matters
    // there too.
    CPartBlock* AddPart(const std::string& refDes, bool populated = true)
    {
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->RefDes = refDes;
        part->FootPrintId = static_cast<uint32_t>(m_footprint);
        part->DeviceId = static_cast<uint32_t>(m_device);
        part->Populate = populated;
        // The unique_ptr gives up the block before it is registered, so a test uses the returned
        // pointer but never deletes it.
        CPartBlock* kept = part.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
        return kept;
    }

    std::string Conv(const std::string& name) const { return m_folder / "conv" + "/" + name; }

    pxtest::TempFolder m_folder{"bom_import"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    int m_footprint = 0;
    int m_device = 0;
};

}  // namespace

// Records decode from their hexadecimal fields; "$NOT_SET$" is empty; fill-down repeats the field
// above only when on; comments and lines that are no record are passed over, counted in one line.
TEST_F(BomImportTest, BomRecordsReadWithAndWithoutFillDown)
{
    const std::string path = m_folder / "records.map";
    WriteText(path, "# comment\r\n% other\r\n" + Record({"R1", "RES", "PN 10", "10 k resistor", "10k", "5%"}) +
                        Record({"R2", "", "", "", "22k", ""}) + "R3 nothex\r\n" + Record({"C1", "CAP"}) +
                        std::string(kBomRecordMaxLine, 'A') + "\r\n");
    std::vector<CBOMPart> entries;
    ResetLogList();
    ASSERT_EQ(LoadBomRecords(entries, path, false), 3);
    EXPECT_EQ(entries[0], (CBOMPart{"R1", "RES", "PN 10", "10 k resistor", "10k", "5%"}));
    EXPECT_EQ(entries[1], (CBOMPart{"R2", "", "", "", "22k", ""}));
    // A record of only two fields is accepted, and the missing ones are empty.
    EXPECT_EQ(entries[2], (CBOMPart{"C1", "CAP", "", "", "", ""}));
    EXPECT_NE(LogText().find("2 line(s) of BOM records '" + path + "' are no records and were skipped (the first is line 5)"),
              std::string::npos)
        << LogText();

    ASSERT_EQ(LoadBomRecords(entries, path, true), 3);
    EXPECT_EQ(entries[1], (CBOMPart{"R2", "RES", "PN 10", "10 k resistor", "22k", "5%"}));
    // Fill-down works from the entry as already filled: C1 takes "22k" from R2 itself, and "5%"
    // from R1 by way of R2. The refused line between R2 and C1 does not break the chain.
    EXPECT_EQ(entries[2], (CBOMPart{"C1", "CAP", "PN 10", "10 k resistor", "22k", "5%"}));

    // A record one character short of the bound reads.
    std::string longest = Record({"R9", std::string(300, 'x')});
    // The CR LF is cut off, the line padded with blanks, and the line end put back, so the bound
    // is met without the line end. Trailing blanks do not spoil a record. The padding count is
    // unsigned, so the record must stay shorter than the bound; here it has 605 characters.
    longest.resize(longest.size() - 2);
    longest.append(kBomRecordMaxLine - 1 - longest.size(), ' ');
    WriteText(path, longest + "\r\n");
    EXPECT_EQ(LoadBomRecords(entries, path, false), 1);

    // Takes away earlier texts so that the comparison below sees only the message of the missing
    // file.
    pxtest::TakeShownTexts();
    EXPECT_EQ(LoadBomRecords(entries, m_folder / "missing.map", false), 0);
    // The vector still held the R9 entry, so a failed load empties it as well.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Cannot open BOM file '" + (m_folder / "missing.map") + "'"});
}

// Every readable file of the folder is a converter, "-unnamed-" without a NAME line; no more than
// 180 are listed; a missing folder is told.
TEST_F(BomImportTest, TheConverterScanListsEveryFileUpToTheLimit)
{
    WriteText(Conv("plain.txt"), "nothing here\n");
    // Two files: the one written by SetUp and plain.txt, which counts although no line in it
    // belongs to a converter.
    ASSERT_EQ(ScanBomConverters(), 2u);
    EXPECT_EQ(BomConverterList()[0].display, "commas.acr 1.0");
    EXPECT_EQ(BomConverterList()[0].file, "commas.acr");
    EXPECT_EQ(BomConverterList()[0].flag, -1);
    // The display text is name, blank, version. Without a version the blank stays at the end.
    EXPECT_EQ(BomConverterList()[1].display, "-unnamed- ");
    // The lookup goes from display text to file name; the letter case counts, and no match gives
    // "".
    EXPECT_EQ(FindBomConverterFile("commas.acr 1.0"), "commas.acr");
    EXPECT_EQ(FindBomConverterFile("Commas.acr 1.0"), "");

    // Runs once at the limit and once one above it. Both list the same number, and only the second
    // logs the message about files left out.
    for (std::size_t files : {kMaxBomConverters, kMaxBomConverters + 1}) {
        // The folder is emptied first, so that files of the round before do not add to the count.
        std::filesystem::remove_all(m_folder / "conv");
        std::filesystem::create_directories(m_folder / "conv");
        for (std::size_t i = 0; i < files; ++i)
            WriteText(Conv("c" + std::to_string(1000 + i) + ".acr"), "NAME c\nVERSION 2\n");
        ResetLogList();
        EXPECT_EQ(ScanBomConverters(), kMaxBomConverters);
        EXPECT_EQ(LogText().find("are not in the list") != std::string::npos, files > kMaxBomConverters) << LogText();
    }

    Options().paths.SetText("BOM Converters", m_folder / "nowhere");
    pxtest::TakeShownTexts();
    EXPECT_EQ(ScanBomConverters(), 0u);
    EXPECT_EQ(pxtest::TakeShownTexts(),
              std::vector<std::string>{"Cannot find BOM list converter folder '" + (m_folder / "nowhere") + "'."});
}

// The converter runs over the list into entries; its temporary files are gone afterwards; a
// converter that cannot be loaded gives no entries and says why.
TEST_F(BomImportTest, AListIsConvertedThroughItsConverter)
{
    const std::string list = m_folder / "customer.bom";
    WriteText(list, "RefDes,Device,PartNumber,Description\r\nR1,RES_10K,PN-10,Resistor\r\nC7,CAP,PN-77,Cap\r\n");
    std::vector<CBOMPart> entries;
    std::string why;
    ASSERT_EQ(ConvertBomFile(list, "commas.acr", entries, &why), 2) << why;
    EXPECT_EQ(entries[0], (CBOMPart{"R1", "RES_10K", "PN-10", "Resistor", "", ""}));
    EXPECT_EQ(entries[1], (CBOMPart{"C7", "CAP", "PN-77", "Cap", "", ""}));
    EXPECT_FALSE(std::filesystem::exists(SessionTempPath("$ACRTemp$.log")));
    EXPECT_FALSE(std::filesystem::exists(SessionTempPath("$ACRTemp$.map")));

    EXPECT_EQ(ConvertBomFile(list, "missing.acr", entries, &why), 0);
    // The two entries of the good conversion are gone: a failed one leaves no old entries behind.
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(why, "the BOM converter 'missing.acr' could not be loaded");
    // A name that leads out of the converter folder gives no entries and some reason; the wording
    // is left open here.
    EXPECT_EQ(ConvertBomFile(list, "../commas.acr", entries, &why), 0);
    EXPECT_FALSE(why.empty());
}

// The first part of a designator takes the entry; the letter case counts; a matched part takes the
// footprint's device of the entry's name, made when the footprint has none.
TEST_F(BomImportTest, EntriesMatchTheFirstPartOfTheirDesignator)
{
    CPartBlock* first = AddPart("R1");
    CPartBlock* second = AddPart("R1");
    CPartBlock* lower = AddPart("r2");
    CPartBlock* kept = AddPart("R3");
    // Three cases in one list: R1 names a device the footprint has, R2 differs from the part "r2"
    // only in letter case, and R3 names a device the footprint lacks.
    const std::vector<CBOMPart> entries = {
        {"R1", "R2_Device", "PN-1", "", "", ""},
        {"R2", "R2_Device", "", "", "", ""},
        {"R3", "NEW_DEV", "PN-3", "new one", "1k", "1%"},
    };
    const BomMatch match = MatchBomParts(*m_table, entries);
    EXPECT_EQ(match.matched, (std::vector<CPartBlock*>{first, kept}));
    // Compared by address: notFound points into the caller's list, so that list must outlive the
    // match.
    EXPECT_EQ(match.notFound, (std::vector<const CBOMPart*>{&entries[1]}));
    EXPECT_EQ(match.notInBom, (std::vector<CPartBlock*>{second, lower}));
    EXPECT_EQ(first->DeviceId, static_cast<uint32_t>(m_device));
    const CDevice* made = PartDevice(*kept);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "NEW_DEV");
    EXPECT_EQ(made->partNumber, "PN-3");
    EXPECT_EQ(made->value, "1k");
    EXPECT_NE(kept->DeviceId, static_cast<uint32_t>(m_device));
    // A second entry of that device takes the one made.
    CPartBlock* again = AddPart("R4");
    // The list is a temporary, which is fine only because the returned match is dropped at once.
    MatchBomParts(*m_table, {{"R4", "NEW_DEV", "PN-3", "", "", ""}});
    EXPECT_EQ(again->DeviceId, kept->DeviceId);
}

// The results dialog's lines, its captions and which choices it offers.
TEST_F(BomImportTest, TheResultsDialogSaysWhatDidNotMatch)
{
    // An unfound entry offers the report; a part count above zero in either direction offers the
    // marking. The caption names both directions only when both counts are above zero. One part
    // reads "One existing ...", but one BOM entry reads "1 BOM Part".
    const struct {
        std::size_t notFound, populated, unpopulated;
        const char* text;
        bool report, mark;
        const char* caption;
    } cases[] = {
        {1, 0, 0, "A corresponding part for 1 BOM Part was not found.", true, false,
         "Mark non-BOM parts as unpopulated"},
        {2, 1, 0, "Corresponding parts for 2 BOM Parts were not found.\r\nOne existing populated part was not in the BOM.",
         true, true, "Mark non-BOM parts as unpopulated"},
        {0, 3, 1, "3 existing populated parts were not in the BOM.\r\nOne existing unpopulated part was in the BOM.",
         false, true, "Mark BOM parts as populated, non-BOM parts as unpopulated"},
        {0, 0, 2, "2 existing unpopulated parts were in the BOM.", false, true, "Mark BOM parts as populated"},
    };
    for (const auto& c : cases) {
        CImportBomResultsModel m(c.notFound, c.populated, c.unpopulated);
        EXPECT_EQ(m.Text(), c.text);
        EXPECT_EQ(m.reportEnabled, c.report) << c.text;
        EXPECT_EQ(m.Report(), c.report) << c.text;
        EXPECT_EQ(m.markEnabled, c.mark) << c.text;
        EXPECT_EQ(m.Mark(), c.mark) << c.text;
        EXPECT_EQ(m.markCaption, c.caption);
    }
    // The choices are kept for the next time.
    CImportBomResultsModel m(1, 1, 0);
    m.report = false;
    m.mark = false;
    m.Ok();
    // The default passed here is 1, so a 0 can only come from the stored choice.
    EXPECT_EQ(AppSettings().GetInt("BOM", "Generate Report", 1), 0);
    EXPECT_EQ(AppSettings().GetInt("BOM", "Set Unpopulated", 1), 0);
    // The report is on offer, since one entry was not found, yet the stored choice turns it off in
    // a new model.
    EXPECT_FALSE(CImportBomResultsModel(1, 1, 0).Report());
}

// The report's columns are as wide as their widest text plus three.
TEST_F(BomImportTest, TheErrorReportListsEntriesAndPartsInColumns)
{
    // Nine characters make the first column 12 wide, where its heading "Ref Des" alone would give
    // 10. Both tables use that width, so it is taken over entries and parts together.
    CPartBlock* part = AddPart("U12345678");
    const CBOMPart entry{"R1", "RES", "", "", "", ""};
    std::tm created{};
    // Years count from 1900, so 127 is 2027. Month and weekday stay 0, January and Sunday, which
    // fits 3 January 2027.
    created.tm_year = 127;
    created.tm_mday = 3;
    created.tm_hour = 9;
    created.tm_min = 5;
    created.tm_sec = 7;
    const std::string text = BomErrorReportText({&entry}, {part}, true, created);
    EXPECT_EQ(text, "Import BOM Error Report - Pradelix(tm) 16.9\nVersion\t16.9\nCreated\tSun Jan  3 09:05:07 2027\n\n\n"
                    "Corresponding parts for these BOM Parts were not found:\n\n"
                    "Ref Des     Device Name   Part Number   Description   Value   Tolerance   \n"
                    "=======     ===========   ===========   ===========   =====   =========   \n"
                    "R1          RES                                                           \n"
                    "\n\nThe following populated parts were not in the BOM\nand have been updated to unpopulated:\n\n"
                    "Ref Des     Device Name   Part Number   Description   Value   Tolerance   \n"
                    "=======     ===========   ===========   ===========   =====   =========   \n"
                    "U12345678   R2_Device     PN-1                                            \n");
    // The creation time is not passed in here, so the test searches for one passage instead of
    // comparing the whole text. With false the heading says only that the parts were not in the
    // BOM.
    const std::string path = WriteBomErrorReport(m_folder.Path(), {&entry}, {part}, false);
    ASSERT_EQ(path, m_folder / "ImportBOMErrors.rep");
    // The text built in memory has LF, the written file CR LF.
    EXPECT_NE(ReadText(path).find("not in the BOM:\r\n\r\n"), std::string::npos);
    ResetLogList();
    EXPECT_EQ(WriteBomErrorReport(m_folder / "none", {&entry}, {}, false), "");
    EXPECT_NE(LogText().find("Could not create '" + (m_folder / "none") + "/ImportBOMErrors.rep' file!"),
              std::string::npos);
}

// The whole command without a window: the parts take their devices, the note counts them; with
// the stored choice non-BOM parts become unpopulated; a list that converts to nothing stops with a
// message and changes no part.
TEST_F(BomImportTest, TheCommandUpdatesThePartsAndNotesHowMany)
{
    // The flags start opposite to what the import should leave, so both directions of the marking
    // show.
    CPartBlock* r1 = AddPart("R1", false);
    CPartBlock* extra = AddPart("R9");
    const std::string list = m_folder / "customer.bom";
    WriteText(list, "RefDes,Device,PartNumber,Description\r\nR1,RES_10K,PN-10,Resistor\r\nC7,CAP,PN-77,Cap\r\n");
    GetDesignEnv().Bom.Text1 = list;
    // The converter is chosen by its display text, not by its file name.
    GetDesignEnv().Bom.Text2 = "commas.acr 1.0";
    // C7 has no part, so a report would be on offer; the stored 0 keeps it from being written.
    AppSettings().PutInt("BOM", "Generate Report", 0);
    pxtest::TakeShownTexts();
    ASSERT_TRUE(ImportBomList(*m_table));
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Updated 1 of 2 parts from \"" + list + "\"."});
    EXPECT_EQ(PartDeviceName(*r1), "RES_10K");
    EXPECT_TRUE(r1->Populate);
    EXPECT_FALSE(extra->Populate);

    // Nothing converted: not one part is marked unpopulated.
    r1->Populate = true;
    extra->Populate = true;
    WriteText(list, "nothing a converter takes\r\n");
    ASSERT_FALSE(ImportBomList(*m_table));
    const std::vector<std::string> shown = pxtest::TakeShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "No BOM entry was read from \"" + list +
                            "\": the converter converted no line of '" + list + "'.\nNo part was changed.");
    EXPECT_TRUE(r1->Populate);
    EXPECT_TRUE(extra->Populate);

    // No converter chosen: the dialog refuses, and nothing runs.
    GetDesignEnv().Bom.Text2 = "unknown";
    EXPECT_FALSE(ImportBomList(*m_table));
    // The list still holds the text that converts to nothing, yet only the converter is complained
    // about, so that check comes before any conversion.
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Please specify a BOM converter."});
}

// The import is one undo frame: undo gives the parts their devices and populated flags back, redo
// the import's again; an import that changes nothing records nothing.
TEST_F(BomImportTest, TheImportIsOneUndoFrame)
{
    pxtest::CUndoFrameRecorder recorder;
    // Registered before the parts are added, and still only the import appears in the labels
    // below.
    SetUndoRecorder(&recorder);
    CPartBlock* r1 = AddPart("R1", false);
    CPartBlock* extra = AddPart("R9");
    const std::string list = m_folder / "customer.bom";
    WriteText(list, "RefDes,Device,PartNumber,Description\r\nR1,RES_10K,PN-10,Resistor\r\n");
    GetDesignEnv().Bom.Text1 = list;
    GetDesignEnv().Bom.Text2 = "commas.acr 1.0";
    AppSettings().PutInt("BOM", "Generate Report", 0);
    ASSERT_TRUE(ImportBomList(*m_table));
    ASSERT_EQ(recorder.labels, std::vector<std::string>{"Import BOM"});
    ASSERT_EQ(recorder.kinds, std::vector<int>{UNDO_ACTION_PART_BOM});
    // Redo must bring back this very device, so its number is kept before undo replaces it.
    const uint32_t imported = r1->DeviceId;
    recorder.actions[0]->Undo();
    EXPECT_EQ(r1->DeviceId, static_cast<uint32_t>(m_device));
    EXPECT_FALSE(r1->Populate);
    EXPECT_TRUE(extra->Populate);
    recorder.actions[0]->Redo();
    EXPECT_EQ(r1->DeviceId, imported);
    EXPECT_TRUE(r1->Populate);
    EXPECT_FALSE(extra->Populate);

    // Again: R1 has its device and both flags stand as the list says.
    ASSERT_TRUE(ImportBomList(*m_table));
    // The second import succeeds, but the count stays at one because no part changed.
    EXPECT_EQ(recorder.labels.size(), 1u);
    // The recorder is a local variable, so it is unregistered before it goes out of scope.
    SetUndoRecorder(nullptr);
}
