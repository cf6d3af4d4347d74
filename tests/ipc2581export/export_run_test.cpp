// The IPC-2581 export's options dialog and its runs: the settings it shows and stores (the
// optional sections as 38 hexadecimal digits), the options it hands to the writer, the units
// warning, and what a failed, refused or aborted run leaves: the old file, the aperture list and
// the log lines, a box only for a failure that is no user abort.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "io/ipc2581/write/Export2581Dialog.h"
#include "io/ipc2581/write/Ipc2581Export.h"
#include "layers/LayerTable.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// A file that is missing or cannot be opened reads as an empty string, since the failed stream
// hands over no characters. Comparing the result with the old content therefore also catches a run
// that deleted the file.
std::string ReadRunFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Looks for the part anywhere in the text of the entries now in the log. It proves neither the
// order of the lines nor how often one was logged.
bool RunLogged(const std::string& part)
{
    for (const tagBXLOG& e : LogEntries())
        if (e.text.find(part) != std::string::npos)
            return true;
    return false;
}

// Presses Escape when the export's first log line arrives (the abort check runs by then).
class CEscapeAtBegin final : public ILogListControl {
public:
    void DeleteAllRows() override {}
    void AppendRow(std::string_view, int, std::string_view text) override
    {
        // The flag is set before the key press, so a row that the press or the poll logs in turn
        // cannot press Escape again. It also tells the test afterwards that the begin line came at
        // all.
        if (!pressed && text.find("Begin Export IPC-2581") != std::string_view::npos) {
            pressed = true;
            PressEscape();
            // Polling in the same call ties the abort to this log row, not to the moment of the
            // export's next own poll.
            AbortPollOnce();
        }
    }
    void SizeColumns() override {}
    void SetRedraw(bool) override {}
    bool pressed = false;
};

// Starts each test from a clean session in its own temporary folder with D10 defined, so stored
// settings, log lines and apertures of one test cannot decide another.
class ExportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // D10 is the aperture that Footprint() puts on its first pin, and the failed write must
        // leave it defined.
        GetLayerTable()->GetApertureList()->SetShape(10, ApShapeRound, 50800, 50800, ApTypeThruHole, -1);
    }
    void TearDown() override
    {
        ResetSession();
        // Boxes() counts whatever the port has recorded, so messages left here would be counted in
        // the next test.
        HeadlessUiPort().Clear();
    }
    std::string Path(const std::string& name) const { return m_folder / name; }
    // A footprint with a pin on D10 and one without an aperture (the export gives it a round).
    CFootPrint& Footprint()
    {
        // The reference handed back is read again after the run, to see whether the export
        // restored the pins in place.
        CFootPrint* fp = GetFootPrintLibrary(*GetLayerTable()).NewFootPrint();
        CPin a, b;
        a.aperture = a.placedAperture = 10;
        // Pin b keeps the default aperture fields and lies 1 mm from pin a, because 100000
        // database units are one millimetre.
        b.location = TPt<int>(100000, 0);
        fp->SetPins({a, b});
        return *fp;
    }
    // Counts the D-codes that have an aperture. Taken before and after a run, the two counts
    // differ if a round that the export made for a pin stays in the list.
    static int DefinedDCodes()
    {
        int n = 0;
        for (int d = 0; d < kDCodeCount; ++d)
            n += GetLayerTable()->GetApertureList()->GetAt(d) ? 1 : 0;
        return n;
    }
    // An exportDCode of -1 means that the pin has no code from an export. Any other value after a
    // run is a leftover of that run.
    static void ExpectPinsAsBefore(const CFootPrint& fp)
    {
        for (const CPin& pin : fp.pins)
            EXPECT_EQ(pin.exportDCode, -1);
    }
    // The cast lets the tests compare with plain int literals without mixing signed and unsigned
    // numbers.
    int Boxes() const { return static_cast<int>(HeadlessUiPort().Messages().size()); }

    pxtest::TempFolder m_folder{"ipc2581run"};
};

}  // namespace

TEST_F(ExportRunTest, FirstUseShowsRevisionBInchesAndUserdef)
{
    // The clean session has no stored export settings, so the constructor has to fall back to its
    // defaults.
    CExport2581Dlg d;
    EXPECT_EQ(d.formatVersion, "Revision B");
    EXPECT_EQ(d.metric, 0);
    EXPECT_EQ(d.modeText, "USERDEF/1");
    EXPECT_TRUE(d.comment.empty());
    EXPECT_TRUE(d.sectionList.empty());  // only B1 lists sections
    EXPECT_EQ(d.modeList.size(), 5u);
}

// Checks that a mode text is split at its slash: FABRICATION/2 gives mode code 5 and level 2,
// while STENCIL has no slash and gives level 0.
TEST_F(ExportRunTest, ModeTextsGiveTheWritersModeAndLevel)
{
    struct Case {
        const char* version;
        const char* mode;
        int code, level;
    };
    const Case cases[] = {{"Revision A", "FULL/1", 0, 1},
                          {"Revision B", "FABRICATION/2", 5, 2},
                          {"Revision B1", "STENCIL", 8, 0},
                          {"Amendment 1", "DESIGN/3", 4, 3}};
    for (const Case& c : cases) {
        CExport2581Dlg d;
        // The version has to be changed before the mode, since changing it refills the mode list
        // and puts the mode text back to that version's default.
        d.ChangeFormatVersion(c.version);
        d.ChangeMode(c.mode);
        ASSERT_TRUE(d.OnOK(nullptr)) << c.mode;
        EXPECT_EQ(d.Mode(), c.code) << c.mode;
        EXPECT_EQ(d.level, c.level) << c.mode;
        // The fallback -1 lies outside the expected levels 0 to 3, so a key that was never stored
        // cannot pass, not even for STENCIL with its level 0.
        EXPECT_EQ(AppSettings().GetInt(kIpc2581Section, "FunctionLevel", -1), c.level);
        EXPECT_EQ(AppSettings().GetString(kIpc2581Section, "FunctionMode", ""), d.ModeName());
    }
    EXPECT_EQ(ParseFormatVersion("Amendment 1"), 0);
}

TEST_F(ExportRunTest, ChangingTheVersionRefillsTheModesAndSections)
{
    CExport2581Dlg d;
    d.ChangeFormatVersion("Revision B1");
    // Revision B1 has modes without levels, so USERDEF/1 from Revision B cannot stay selected.
    EXPECT_EQ(d.modeText, "USERDEF");
    // These 19 sections at two digits each make up the 38 digits that are stored for a mode.
    EXPECT_EQ(d.sectionList.size(), 19u);
    d.ChangeMode("STACKUP");
    // STACKUP offers six sections; Stackup itself is required, so not offered, and still written.
    ASSERT_EQ(d.sectionList.size(), 6u);
    EXPECT_EQ(d.sectionList[0].name, "BOM_AVL");
    EXPECT_TRUE(d.sections[IPC2581_MODE_STACKUP][SECTION_STACKUP]);
    d.ChangeFormatVersion("Revision A");
    EXPECT_EQ(d.modeText, "FULL/1");
    EXPECT_TRUE(d.sectionList.empty());
}

TEST_F(ExportRunTest, OptionalSectionsAreStoredAsHexDigits)
{
    {
        // The inner block ends this dialog's life before the settings are read, so the checks
        // below see only what OnOK stored.
        CExport2581Dlg d;
        d.ChangeFormatVersion("Revision B1");
        d.ChangeMode("TEST");
        ASSERT_EQ(d.sectionList.size(), 3u);  // DocumentationLayers, LogicalNetlist, DFXMeasurement
        EXPECT_TRUE(d.sectionList[0].checked);  // offered sections start checked
        // One section is switched off and its neighbour on, so that both byte values, 00 and 01,
        // appear in the stored text.
        d.sectionList[0].checked = false;
        d.sectionList[1].checked = true;
        ASSERT_TRUE(d.OnOK(nullptr));
    }
    const std::string stored = AppSettings().GetString(kIpc2581Section, "TEST Optional Sections", "");
    ASSERT_EQ(stored.size(), 38u) << stored;
    // A section's byte starts at twice its index: index 3, for example, would be the digits at
    // positions 6 and 7.
    EXPECT_EQ(stored.substr(2 * SECTION_LOGICAL_NETLIST, 2), "01");
    EXPECT_EQ(stored.substr(2 * SECTION_DOCUMENTATION_LAYERS, 2), "00");
    CExport2581Dlg again;
    EXPECT_TRUE(again.sections[IPC2581_MODE_TEST][SECTION_LOGICAL_NETLIST]);
    EXPECT_FALSE(again.sections[IPC2581_MODE_TEST][SECTION_DOCUMENTATION_LAYERS]);

    // 36 or 40 digits, or a stray character, read as the mode's defaults.
    for (const std::string& bad : {stored.substr(0, 36), stored + "00", stored.substr(0, 37) + "g"}) {
        // The variant ending in g still has 38 characters, so only the check of the digits can
        // refuse it. The other two have valid digits and fail on their length.
        AppSettings().PutString(kIpc2581Section, "TEST Optional Sections", bad);
        CExport2581Dlg d;
        // The stored byte for this section is 00, so finding it checked shows that the defaults
        // were used and not the usable front part of the bad text.
        EXPECT_TRUE(d.sections[IPC2581_MODE_TEST][SECTION_DOCUMENTATION_LAYERS]) << bad;
        EXPECT_FALSE(d.sections[IPC2581_MODE_TEST][SECTION_LOGICAL_NETLIST] &&
                     !IsOptionalSectionOffered(IPC2581_MODE_TEST, SECTION_LOGICAL_NETLIST));
    }
    Ipc2581Sections flags{};
    // Right length but no hexadecimal digits is refused. All zeros is a valid text that switches
    // the sections off, and must not be taken for a missing one.
    EXPECT_FALSE(ParseSectionBytesText(std::string(38, 'x'), flags));
    EXPECT_TRUE(ParseSectionBytesText(std::string(38, '0'), flags));
}

TEST_F(ExportRunTest, UnitsWarningOnlyForADesignWithDimensionsInOtherUnits)
{
    // Without dimensions there is nothing to warn about, even if the units differ. With three
    // dimensions but equal units the text is empty too.
    EXPECT_TRUE(CExport2581Dlg::UnitsWarning(true, false, 0).empty());
    EXPECT_TRUE(CExport2581Dlg::UnitsWarning(true, true, 3).empty());
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the beginning of the text. No match gives npos, which differs from 0.
    EXPECT_EQ(CExport2581Dlg::UnitsWarning(true, false, 1).rfind("Current database units are Metric", 0), 0u);
    EXPECT_EQ(CExport2581Dlg::UnitsWarning(false, true, 1).rfind("Current database units are Imperial", 0), 0u);
}

TEST_F(ExportRunTest, TheMacroEntryWritesAndLogs)
{
    // A null path is refused with false, not treated as a file name.
    EXPECT_FALSE(RunIpc2581Export(nullptr, true, "Revision B", "USERDEF", 1, nullptr, ""));
    const std::string path = Path("macro.xml");
    EXPECT_TRUE(RunIpc2581Export(path.c_str(), true, "Revision B1", "USERDEF", 1, nullptr, "a comment"));
    const std::string text = ReadRunFile(path);
    EXPECT_NE(text.find("comment=\"a comment\""), std::string::npos) << text;
    EXPECT_TRUE(RunLogged("Begin Export IPC-2581 \"" + path + "\""));
    EXPECT_TRUE(RunLogged("End Export IPC-2581"));
    EXPECT_EQ(Boxes(), 0);
}

TEST_F(ExportRunTest, AFailedWriteLeavesTheOldFileAndTheApertures)
{
    const std::string path = Path("old.xml");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the export touches it.
    std::ofstream(path) << "old content";
    CApertureList* list = GetLayerTable()->GetApertureList();
    const bool hadBackup = list->HasBackup();
    const CFootPrint& fp = Footprint();
    const int defined = DefinedDCodes();
    // Files may grow to 64 bytes only: the document's writes fail, the commit refuses it.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail with
    // an error that the export can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored,
    // because the test framework's own file output would also run into the 64 bytes.
    const bool ok = RunIpc2581Export(path.c_str(), true, "Revision B", "USERDEF", 1, nullptr, "");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadRunFile(path), "old content");
    EXPECT_TRUE(RunLogged("IPC-2581 Export: Could not write"));
    EXPECT_EQ(list->HasBackup(), hadBackup);
    EXPECT_TRUE(list->IsDefined(10));
    EXPECT_EQ(DefinedDCodes(), defined);
    ExpectPinsAsBefore(fp);
    EXPECT_EQ(Boxes(), 0);  // the macro entry shows no box

    // A file that cannot be made: the command reports it in a box too.
    CExport2581Dlg options;
    // The folders no/such do not exist under the temporary folder, so opening the file fails
    // before anything is written.
    EXPECT_FALSE(RunIpc2581Command(Path("no/such/folder.xml"), options, *GetLayerTable()));
    EXPECT_EQ(Boxes(), 1);
    EXPECT_TRUE(RunLogged("Could not open file"));
}

TEST_F(ExportRunTest, AUserAbortIsLoggedWithoutABoxAndKeepsTheOldFile)
{
    const std::string path = Path("kept.xml");
    std::ofstream(path) << "kept";
    const CFootPrint& fp = Footprint();
    const int defined = DefinedDCodes();
    CEscapeAtBegin escape;
    // The view must be attached before the command starts, as it waits for the first line of the
    // export.
    ASSERT_TRUE(AttachLogView(&escape));
    // Answers the abort question with yes for this run only; it is switched off right after, so
    // later tests do not inherit it.
    SetBatchConfirmsAbort(true);
    CExport2581Dlg options;
    const bool ok = RunIpc2581Command(path, options, *GetLayerTable());
    SetBatchConfirmsAbort(false);
    // The log must let go of the view before the local object goes out of scope, or the next log
    // line would reach a destroyed object.
    DetachLogView();
    EXPECT_TRUE(escape.pressed);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadRunFile(path), "kept");
    // The abort came while the document was written: the design is as before.
    EXPECT_EQ(DefinedDCodes(), defined);
    EXPECT_FALSE(GetLayerTable()->GetApertureList()->HasBackup());
    ExpectPinsAsBefore(fp);
    EXPECT_TRUE(RunLogged("User Abort."));
    EXPECT_TRUE(RunLogged("End Export IPC-2581"));
    // The one box is the question itself. A box that reported the abort as a failure would make it
    // two.
    EXPECT_EQ(Boxes(), 1);
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        EXPECT_EQ(m.request.caption, "Confirm") << m.request.text;  // only "Abort?" was asked
}
