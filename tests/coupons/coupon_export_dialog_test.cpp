// The Gerber & NC export dialog of the coupon window: rows and their selection, the destination
// checks and their questions, the formats kept in the settings, and the export loop's files and
// log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CouponFixture.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "panel/coupons/CouponDraw.h"
#include "panel/coupons/CouponExportDialog.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

using namespace coupontest;

// A coupon that draws pads on the top layer, its outline on the border layer and drill hits; its
// check fails while `problem` is set.
class CPadCoupon final : public CCoupon {
public:
    CPadCoupon(int id, CCouponDesign* d) : CCoupon(id, d, kCouponD) {}
    int GetType() const override { return kCouponD; }
    // The message is overwritten in each case, so a passing check leaves it empty.
    bool Check(std::string& message) override
    {
        message = problem;
        return problem.empty();
    }
    bool Generate() override
    {
        // Clearing comes before the check, so a coupon that fails leaves empty layers, and
        // generating twice does not double the items.
        ClearLayers();
        std::string message;
        if (!Check(message))
            return false;
        CLayerTable& t = Layers();
        const TRct<int> outline(0, 0, kInch, kInch / 2);
        AddRectOutline(t.GetLayer(design->borderLayer), outline, DefineRoundAperture(*design, 100000));
        const int pad = DefineRoundAperture(*design, Mil(40));
        // Each pad gets a drill hit at its own centre: three pads lie at x = 100, 200 and 300 mil.
        // Together with the outline this fills three layers, the number the read-back test
        // expects.
        for (int i = 0; i < pads; ++i) {
            AddFlash(t.GetLayer(0), TPt<int>(Mil(100) * (i + 1), Mil(200)), pad);
            AddDrillHit(t.GetLayer(design->thruDrillLayer), TPt<int>(Mil(100) * (i + 1), Mil(200)), Mil(20));
        }
        return true;
    }
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override { return BeginStoredSet(reqSets, nullptr); }
    // The border layer is not reported here, although Generate draws the outline on it.
    bool UsesLayer(int layer) override { return layer == 0 || layer == design->thruDrillLayer; }
    std::string problem;
    // Tests give coupons different counts so that their files can be told apart.
    int pads = 3;
};

class CouponExportDialogTest : public CouponTest {
protected:
    // The board is made before Prepare, since the coupon design is taken from it. With design
    // tracking off the dialog takes its destination from the stored folder, here the test's own
    // one. Headless mode records message boxes and answers them from a queue, so no test waits for
    // a user.
    void SetUp() override
    {
        CouponTest::SetUp();
        MakeBoard(4);
        Prepare();
        Options().paths.SetInt("Track Design", 0);
        Options().paths.SetText("Export Offspring", out.Path());
        SetHeadless(true);
        HeadlessUiPort().SetEcho(false);
    }
    CPadCoupon& Add(int id)
    {
        // The vector holds pointers, so the returned reference stays good when later coupons are
        // added.
        coupons.push_back(std::make_unique<CPadCoupon>(id, coupon.get()));
        return *coupons.back();
    }
    std::vector<CCoupon*> List() const
    {
        std::vector<CCoupon*> list;
        for (const auto& c : coupons)
            list.push_back(c.get());
        return list;
    }
    // The text of the last message box since the test began, "" when none.
    std::string LastBox() const
    {
        // The recorder keeps the boxes of earlier tests too, so only those beyond the starting
        // count belong to this one.
        const auto boxes = HeadlessUiPort().Messages();
        return boxes.size() > m_boxesBefore ? boxes.back().request.text : std::string();
    }
    std::size_t Boxes() const { return HeadlessUiPort().Messages().size() - m_boxesBefore; }
    // The first log line that holds the text (the log hands out copies).
    static std::optional<tagBXLOG> LogLine(std::string_view text, bool exact = false)
    {
        // With exact set, the whole text must match; otherwise a part of it is enough, which suits
        // lines that carry more than the searched words.
        for (const tagBXLOG& e : LogEntries())
            if (exact ? e.text == text : e.text.find(text) != std::string::npos)
                return e;
        return std::nullopt;
    }
    // Owns the coupons; List hands out plain pointers in the same order, so row i of a dialog
    // belongs to coupons[i].
    std::vector<std::unique_ptr<CPadCoupon>> coupons;

private:
    // Taken while the fixture is constructed. The framework makes a new fixture for each test, so
    // the count starts fresh every time.
    std::size_t m_boxesBefore = HeadlessUiPort().Messages().size();
};

TEST_F(CouponExportDialogTest, RowsShowValidCouponsSelectedAndInvalidOnesAsInvalidFormat)
{
    Add(1);
    // The problem must be set before the dialog is constructed, because the rows already hold the
    // result of the check by then.
    Add(2).problem = "The land is too small.";
    CExportCouponGbrNCDlg dlg(List());
    ASSERT_EQ(2u, dlg.rows.size());
    EXPECT_TRUE(dlg.rows[0].selected);
    EXPECT_EQ("D Coupon 1", dlg.rows[0].text);
    EXPECT_FALSE(dlg.rows[1].selected);
    EXPECT_EQ("Invalid Format", dlg.rows[1].text);
    EXPECT_EQ(out.Path(), dlg.destination);

    // A click on the invalid row warns and changes nothing; on a valid one it flips.
    EXPECT_FALSE(dlg.ToggleRow(1));
    // The row itself reads only Invalid Format, so the warning brings the coupon's name and the
    // check's message together.
    EXPECT_EQ("Invalid coupons may not be exported: D Coupon 2 - The land is too small.", LastBox());
    EXPECT_FALSE(dlg.rows[1].selected);
    EXPECT_TRUE(dlg.ToggleRow(0));
    EXPECT_FALSE(dlg.rows[0].selected);
    EXPECT_FALSE(dlg.ToggleRow(2));  // no such row
}

TEST_F(CouponExportDialogTest, SelectAllNeverSelectsInvalidRows)
{
    Add(1);
    Add(2).problem = "bad";
    Add(3);
    CExportCouponGbrNCDlg dlg(List());
    EXPECT_EQ("Unselect All", dlg.SelectButtonText());
    // Pressing does what the text says: the first press clears all rows, the second selects the
    // valid ones and passes over row 1.
    dlg.PressSelectButton();
    EXPECT_EQ("Select All", dlg.SelectButtonText());
    for (const SExportCouponRow& r : dlg.rows)
        EXPECT_FALSE(r.selected);
    dlg.PressSelectButton();
    EXPECT_EQ("Unselect All", dlg.SelectButtonText());
    EXPECT_TRUE(dlg.rows[0].selected);
    EXPECT_FALSE(dlg.rows[1].selected);
    EXPECT_TRUE(dlg.rows[2].selected);
}

TEST_F(CouponExportDialogTest, TheSelectButtonFollowsTheHalfOfTheValidRows)
{
    // Four valid rows and one invalid, clicked one at a time: below half selected reads "Select
    // All", above half "Unselect All", exactly half keeps the text it had.
    for (int i = 1; i <= 4; ++i)
        Add(i);
    Add(5).problem = "bad";
    CExportCouponGbrNCDlg dlg(List());
    struct Step {
        // Starting from four selected, row 1 leaves 2 of 4 and the text stays Unselect All; on the
        // way back up row 2 also gives 2 of 4 and the text stays Select All. The invalid row must
        // not count: 2 of 5 would be below half, and the second step would already change the
        // text.
        std::size_t row;
        int selectedAfter;
        const char* text;
    } const steps[] = {{0, 3, "Unselect All"}, {1, 2, "Unselect All"}, {2, 1, "Select All"}, {3, 0, "Select All"},
                       {3, 1, "Select All"},   {2, 2, "Select All"},   {1, 3, "Unselect All"}};
    for (const Step& k : steps) {
        SCOPED_TRACE(std::to_string(k.row) + " -> " + std::to_string(k.selectedAfter));
        ASSERT_TRUE(dlg.ToggleRow(k.row));
        int selected = 0;
        for (const SExportCouponRow& r : dlg.rows)
            selected += r.selected ? 1 : 0;
        // Asserted first, so that the text is compared only when the selection is the intended
        // one.
        ASSERT_EQ(k.selectedAfter, selected);
        EXPECT_EQ(k.text, dlg.SelectButtonText());
    }
}

TEST_F(CouponExportDialogTest, NamesWithACommaAfterTheFirstCharacterCountAsSeveral)
{
    // Joined names are told from a single one just by a comma at index 1 or later. A single name
    // such as a,b therefore counts as several, while a comma at index 0 does not count. The result
    // picks between the singular and plural wording of the messages.
    EXPECT_EQ("a, b", JoinNames({"a", "b"}));
    EXPECT_TRUE(NamesArePlural("a, b"));
    EXPECT_TRUE(NamesArePlural("a,b"));
    EXPECT_FALSE(NamesArePlural(",a"));
    EXPECT_FALSE(NamesArePlural("ab"));
    EXPECT_FALSE(NamesArePlural(""));
}

TEST_F(CouponExportDialogTest, UnwritableFoldersKeepTheDialogOpenAndChangeNothing)
{
    Add(1);
    Add(2);
    CExportCouponGbrNCDlg dlg(List());
    // A name that is not a bare folder name, and a folder whose name a file holds.
    EXPECT_TRUE(dlg.EditRowText(0, "../outside"));
    // The stream is a temporary and closes at the end of the statement, so the file exists before
    // Ok looks at the folder names.
    std::ofstream(fs::path(out.Path()) / "D Coupon 2") << "x";
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ("The following folders cannot be written to: ../outside, D Coupon 2.\n\nCheck file and directory "
              "permissions.",
              LastBox());
    // A refused Ok must not pass the edited text on to the coupon.
    EXPECT_EQ("D Coupon 1", coupons[0]->exportFolder);

    // One of them left: the single form.
    EXPECT_TRUE(dlg.EditRowText(0, "Fine"));
    // The return value tells whether the text changed, so entering the same name again gives
    // false.
    EXPECT_FALSE(dlg.EditRowText(0, "Fine"));
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ("The following folder cannot be written to: D Coupon 2.\n\nCheck file and directory permissions.",
              LastBox());

    // A destination that does not exist cannot take the new folders.
    dlg.rows[1].selected = false;
    // Row 1 was unselected just before, so its blocked name is no longer looked at and the message
    // names only Fine. The chosen destination goes into the options at once, even though the Ok
    // that follows is refused.
    dlg.ChooseDestination((fs::path(out.Path()) / "missing").string());
    EXPECT_EQ(dlg.destination, Options().paths.Text("Export Offspring"));
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ("The following folder cannot be written to: Fine.\n\nCheck file and directory permissions.", LastBox());
}

TEST_F(CouponExportDialogTest, AnExistingFolderAsksBeforeFilesAreOverwritten)
{
    Add(1);
    Add(2);
    Add(3).problem = "bad";
    fs::create_directories(fs::path(out.Path()) / "D Coupon 1");  // empty: the question still comes
    CExportCouponGbrNCDlg dlg(List());
    // No folder called Second exists yet, so the first question names only D Coupon 1.
    EXPECT_TRUE(dlg.EditRowText(1, "Second"));

    // The answer has to be queued before Ok, which asks the question and returns within the same
    // call.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ("Overwrite existing files for the following coupon: D Coupon 1?", LastBox());
    EXPECT_EQ("D Coupon 2", coupons[1]->exportFolder);  // only an ending dialog renames

    // Now both folders exist. The question lists coupon names rather than folder names, so it says
    // D Coupon 2 and not Second.
    fs::create_directories(fs::path(out.Path()) / "Second");
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(dlg.Ok());
    EXPECT_EQ("Overwrite existing files for the following coupons: D Coupon 1, D Coupon 2?", LastBox());
    EXPECT_EQ("Second", coupons[1]->exportFolder);
    // After a successful Ok the valid flags tell the export loop which coupons to write; the
    // coupon that failed its check stays out.
    EXPECT_TRUE(coupons[0]->valid);
    EXPECT_TRUE(coupons[1]->valid);
    EXPECT_FALSE(coupons[2]->valid);
}

TEST_F(CouponExportDialogTest, NewFoldersEndTheDialogWithoutAQuestion)
{
    Add(1);
    CExportCouponGbrNCDlg dlg(List());
    EXPECT_TRUE(dlg.Ok());
    EXPECT_EQ(0u, Boxes());
}

TEST_F(CouponExportDialogTest, TheDestinationIsTheCurrentFolderWhenTrackingTheDesign)
{
    Options().paths.SetInt("Track Design", 1);
    EXPECT_EQ(CurrentFolder(), CExportCouponGbrNCDlg({}).destination);
    Options().paths.SetInt("Track Design", 0);
    // An empty stored folder also falls back to the current folder, and constructing the dialog
    // writes that folder into the option, as the last line checks.
    Options().paths.SetText("Export Offspring", "");
    EXPECT_EQ(CurrentFolder(), CExportCouponGbrNCDlg({}).destination);
    EXPECT_EQ(CurrentFolder(), Options().paths.Text("Export Offspring"));
}

TEST_F(CouponExportDialogTest, StoredFormatValuesAreReadBounded)
{
    // The board's format is the fallback for each entry that is not stored or is refused, so it
    // gets values that are easy to recognise in the results.
    tagFILEFORMAT& board = EnvFormats().Output(kFormatKindGerber);
    board.integerDigits = 2;
    board.maxBoardSize = 12345;
    board.SetTerminator("*\r\n");
    board.minArcAngle = 1000;
    {
        // Nothing stored: the board's format.
        const tagFILEFORMAT f = LoadCouponExportFormat(kFormatKindGerber);
        EXPECT_EQ(2, f.integerDigits);
        EXPECT_EQ(12345, f.maxBoardSize);
        EXPECT_EQ("*\r\n", f.Terminator());
        EXPECT_EQ(1000, f.minArcAngle);
    }
    struct Case {
        const char* entry;
        const char* stored;
        // The expected columns show the rules. A stored arc angle is multiplied by 100, so 25
        // gives 2500. A board size of 0 becomes 63500000 and does not fall back to 12345, while -1
        // does. Six integer digits are taken, seven are not. In a terminator the escapes are
        // decoded and a number is a decimal character code, so 42 gives an asterisk.
        int maxBoardSize, minArcAngle, integerDigits;
        const char* terminator;
    } const cases[] = {
        {"Max Board Size", "0", 63500000, 1000, 2, "*\r\n"},
        {"Max Board Size", "1", 1, 1000, 2, "*\r\n"},
        {"Max Board Size", "-1", 12345, 1000, 2, "*\r\n"},  // refused
        {"Min Arc Angle", "25", 12345, 2500, 2, "*\r\n"},
        {"M", "6", 12345, 1000, 6, "*\r\n"},
        {"M", "7", 12345, 1000, 2, "*\r\n"},  // refused, the board's kept
        {"M", "-1", 12345, 1000, 2, "*\r\n"},
        {"Terminator", "$\\r\\n", 12345, 1000, 2, "$\r\n"},
        {"Terminator", "\\42\\n", 12345, 1000, 2, "*\n"},
        {"Terminator", "0123456789012345678901234567890123456", 12345, 1000, 2, "*\r\n"},  // 37: too long
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.entry) + "=" + k.stored);
        // The section is emptied for each case, so exactly one entry is stored and the other
        // values must come from the board.
        AppSettings().DeleteSection(kCouponGerberFormatSection);
        AppSettings().PutString(kCouponGerberFormatSection, k.entry, k.stored);
        const tagFILEFORMAT f = LoadCouponExportFormat(kFormatKindGerber);
        EXPECT_EQ(k.maxBoardSize, f.maxBoardSize);
        EXPECT_EQ(k.minArcAngle, f.minArcAngle);
        EXPECT_EQ(k.integerDigits, f.integerDigits);
        EXPECT_EQ(k.terminator, f.Terminator());
    }
}

TEST_F(CouponExportDialogTest, StoredModesOutsideTheirRangesKeepTheBoards)
{
    tagFILEFORMAT& board = EnvFormats().Output(kFormatKindDrill);
    // In the table below these three board values appear as 1, 1 and 0, the result wherever a
    // stored number is refused.
    board.mode = kModeAbsolute;
    board.zeroSuppression = kZeroLeading;
    board.characterSet = kCharsetAscii;
    struct Case {
        const char* entry;
        int stored;
        // A mode of 2 is taken, but 0 and 3 are not. Zero suppression takes 0 and 2 and refuses -1
        // and 3, so 0 is a real choice there and must not be read as missing. The character set
        // takes 2 and refuses 3.
        int mode, zeros, charset;
    } const cases[] = {
        {"Mode", 2, 2, 1, 0},             {"Mode", 0, 1, 1, 0},          {"Mode", 3, 1, 1, 0},
        {"Zero Suppression", 0, 1, 0, 0}, {"Zero Suppression", 2, 1, 2, 0}, {"Zero Suppression", 3, 1, 1, 0},
        {"Zero Suppression", -1, 1, 1, 0}, {"Character Set", 2, 1, 1, 2}, {"Character Set", 3, 1, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.entry) + "=" + std::to_string(k.stored));
        AppSettings().DeleteSection(kCouponNcFormatSection);
        AppSettings().PutInt(kCouponNcFormatSection, k.entry, k.stored);
        const tagFILEFORMAT f = LoadCouponExportFormat(kFormatKindDrill);
        EXPECT_EQ(k.mode, f.mode);
        EXPECT_EQ(k.zeros, f.zeroSuppression);
        EXPECT_EQ(k.charset, f.characterSet);
    }
}

TEST_F(CouponExportDialogTest, OkStoresBothFormatsInTheirOwnSections)
{
    Add(1);
    CExportCouponGbrNCDlg dlg(List());
    dlg.gerberFormat.minArcAngle = 2549;  // stored in tenths, rounded
    dlg.gerberFormat.SetTerminator("*\r\n");
    dlg.ncFormat.SetTerminator("\r\n");
    dlg.ncFormat.integerDigits = 3;
    ASSERT_TRUE(dlg.Ok());
    EXPECT_EQ(25, AppSettings().GetInt(kCouponGerberFormatSection, "Min Arc Angle", -1));
    // Control characters are stored as escapes, so the entry holds a backslash and a letter for
    // each of them and stays on one line of text.
    EXPECT_EQ("*\\r\\n", AppSettings().GetString(kCouponGerberFormatSection, "Terminator"));
    EXPECT_EQ("\\r\\n", AppSettings().GetString(kCouponNcFormatSection, "Terminator"));
    EXPECT_EQ(3, AppSettings().GetInt(kCouponNcFormatSection, "M", -1));
    // The NC section holds only the drill values.
    EXPECT_FALSE(AppSettings().HasEntry(kCouponNcFormatSection, "Min Arc Angle"));
    // The board's own sections are untouched.
    EXPECT_FALSE(AppSettings().HasEntry("Gerber Export Format", "Min Arc Angle"));

    const tagFILEFORMAT back = LoadCouponExportFormat(kFormatKindGerber);
    // 2549 was stored as 25, so it returns as 2500: whatever lies below a hundred is lost in
    // storing.
    EXPECT_EQ(2500, back.minArcAngle);
    EXPECT_EQ("*\r\n", back.Terminator());
    EXPECT_EQ(3, LoadCouponExportFormat(kFormatKindDrill).integerDigits);
}

TEST_F(CouponExportDialogTest, SummaryTextNamesTheFormat)
{
    tagFILEFORMAT f;
    f.dialect = kDialectRS274X;
    f.integerDigits = 2;
    f.decimalDigits = 5;
    f.mode = kModeAbsolute;
    f.metric = 0;
    f.zeroSuppression = kZeroLeading;
    // The parts are dialect name, integer and decimal digits joined by a point, mode, unit and
    // zero suppression. The dialect name is fetched from the function, so the test does not depend
    // on its wording.
    EXPECT_EQ(std::string(GetFormatTypeName(kDialectRS274X)) + ",2.5,Abs,Inch,Leading", FormatSummaryText(f));
    f.mode = kModeIncremental;
    f.metric = 1;
    f.zeroSuppression = kZeroNone;
    EXPECT_EQ(std::string(GetFormatTypeName(kDialectRS274X)) + ",2.5,Incr,Metric,None", FormatSummaryText(f));
}

TEST_F(CouponExportDialogTest, NoSelectedCouponExportsNothingAndSaysSo)
{
    // The coupon's check would pass; the cleared flag alone keeps it out, and it does not count as
    // attempted either.
    Add(1).valid = false;
    const SCouponExportResult r = ExportCouponsGerberNC(List(), nullptr, out.Path(), EnvFormats().Output(kFormatKindGerber),
                                                        EnvFormats().Output(kFormatKindDrill));
    EXPECT_EQ(0, r.attempted);
    EXPECT_EQ(0, r.exported);
    const auto line = LogLine("Exported 0 of 0 selected coupons.");
    ASSERT_TRUE(line);
    // Nothing attempted and nothing exported are equal counts, so the line is information. It
    // becomes a warning when fewer coupons are exported than attempted, as in the next test.
    EXPECT_EQ(LOG_INFORMATION, line->type);
    EXPECT_TRUE(fs::is_empty(out.Path()));
    EXPECT_EQ("...", GetPrompt());
}

TEST_F(CouponExportDialogTest, AFailedCouponIsLoggedCountedAndTheNextIsWritten)
{
    Add(1);
    Add(2);
    // A plain file with the folder's name makes creating the folder fail for the first coupon
    // only.
    std::ofstream(fs::path(out.Path()) / "D Coupon 1") << "x";  // its folder cannot be made
    const SCouponExportResult r = ExportCouponsGerberNC(List(), coupons[0].get(), out.Path(),
                                                        EnvFormats().Output(kFormatKindGerber),
                                                        EnvFormats().Output(kFormatKindDrill));
    EXPECT_EQ(2, r.attempted);
    EXPECT_EQ(1, r.exported);
    // An exact match, so the line must hold the coupon's name and nothing after it.
    const auto failed = LogLine("Unable to export coupon: D Coupon 1", true);
    ASSERT_TRUE(failed);
    EXPECT_EQ(LOG_WARNING, failed->type);
    const auto line = LogLine("Exported 1 of 2 selected coupons.");
    ASSERT_TRUE(line);
    EXPECT_EQ(LOG_WARNING, line->type);
    EXPECT_TRUE(fs::is_directory(fs::path(out.Path()) / "D Coupon 2"));
}

TEST_F(CouponExportDialogTest, EachCouponGetsASubFolderThatReadsBackWithItsItems)
{
    // Different pad counts, so files that ended up in the wrong folder would not match.
    Add(1).pads = 2;
    Add(2).pads = 5;
    // What each coupon draws, by layer, before the loop empties the design.
    std::vector<std::vector<std::pair<int, SElements>>> drawn;
    // The coupons all draw into the one shared design, and Generate clears it first. The items of
    // each coupon must therefore be copied before the next one is generated.
    for (const auto& c : coupons) {
        ASSERT_TRUE(c->Generate());
        std::vector<std::pair<int, SElements>> layers;
        for (int n = 0; n < Layers().GetCount(); ++n)
            if (!CouponLayer(n).IsEmpty(true))
                layers.emplace_back(n, Elements(CouponLayer(n)));
        drawn.push_back(layers);
        // Emptied here as well, so anything found in the files later was drawn by the export
        // itself.
        c->ClearLayers();
    }
    CExportCouponGbrNCDlg dlg(List());
    ASSERT_TRUE(dlg.Ok());
    const SCouponExportResult r =
        ExportCouponsGerberNC(List(), nullptr, dlg.destination, dlg.gerberFormat, dlg.ncFormat);
    EXPECT_EQ(2, r.exported);
    ASSERT_TRUE(LogLine("Exported 2 of 2 selected coupons."));
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const fs::path folder = fs::path(out.Path()) / coupons[i]->exportFolder;
        SCOPED_TRACE(folder.string());
        ASSERT_TRUE(fs::is_directory(folder));
        ASSERT_EQ(3u, drawn[i].size());  // pads, drills, border
        for (const auto& [n, elements] : drawn[i]) {
            const CLayer& layer = CouponLayer(n);
            SCOPED_TRACE(layer.File);
            const fs::path path = folder / layer.File;
            ASSERT_TRUE(fs::is_regular_file(path));
            // The flag selects how the file is read, since drill files and Gerber files differ in
            // format.
            CLayer* back = ReadBack(path, layer.IsNCLayer());
            EXPECT_EQ(elements, Elements(*back));
        }
        // A default directory_iterator is the end, so the distance is the number of entries in the
        // folder. Equal counts mean that empty layers left no file behind.
        EXPECT_EQ(drawn[i].size(),
                  static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())));
    }
    // The design is left empty.
    for (int n = 0; n < Layers().GetCount(); ++n)
        EXPECT_TRUE(CouponLayer(n).IsEmpty(true)) << n;
}

TEST_F(CouponExportDialogTest, TheExportMenuOffersIpc2581AndGerberNc)
{
    const auto& menu = CouponExportMenu();
    ASSERT_EQ(2u, menu.size());
    EXPECT_STREQ("IPC-2581...", menu[0].text);
    EXPECT_TRUE(menu[0].enabled);
    // In menu text a doubled ampersand shows as a single one; a lone ampersand would mark a
    // shortcut key.
    EXPECT_STREQ("Gerber && NC...", menu[1].text);
    EXPECT_TRUE(menu[1].enabled);
}

// "IPC-2581...": the chosen folder gets one file per valid coupon; no folder chosen writes nothing.
TEST_F(CouponExportDialogTest, Ipc2581WritesEachValidCouponsFile)
{
    Add(1);
    Add(2);
    coupons[1]->valid = false;
    // An empty answer stands for a folder choice that was cancelled, and the call must then return
    // false before it writes anything.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(RunCouponIpc2581Export(List(), nullptr));
    EXPECT_TRUE(fs::is_empty(out.Path()));

    HeadlessUiPort().PushFileAnswer(out.Path());
    SCouponExportResult r;
    ASSERT_TRUE(RunCouponIpc2581Export(List(), nullptr, &r));
    // The coupon with the cleared flag is left out of the attempted count too, so one of one is
    // reported, not one of two.
    EXPECT_EQ(1, r.attempted);
    EXPECT_EQ(1, r.exported);
    EXPECT_TRUE(fs::is_regular_file(fs::path(out.Path()) / coupons[0]->exportFileName));
    EXPECT_FALSE(fs::exists(fs::path(out.Path()) / coupons[1]->exportFileName));
    EXPECT_TRUE(LogLine("Exported 1 of 1 selected coupons.").has_value());
}

TEST_F(CouponExportDialogTest, ACancelledDialogWritesNothing)
{
    Add(1);
    // Without a function to run the dialog, the call counts as cancelled.
    EXPECT_FALSE(RunCouponGerberNcExport(List(), nullptr, nullptr));
    // The edit reaches only the dialog's row. Returning false drops it, so the coupon keeps its
    // folder name.
    EXPECT_FALSE(RunCouponGerberNcExport(List(), nullptr, [](CExportCouponGbrNCDlg& dlg) {
        dlg.EditRowText(0, "Renamed");
        return false;
    }));
    EXPECT_EQ("D Coupon 1", coupons[0]->exportFolder);
    EXPECT_TRUE(fs::is_empty(out.Path()));

    SCouponExportResult r;
    // The edit returns true because the text changes, and only then does Ok run. Ok passes the new
    // name to the coupon, and the export makes its folder under that name.
    ASSERT_TRUE(RunCouponGerberNcExport(
        List(), nullptr, [](CExportCouponGbrNCDlg& dlg) { return dlg.EditRowText(0, "Renamed") && dlg.Ok(); }, &r));
    EXPECT_EQ(1, r.exported);
    EXPECT_TRUE(fs::is_directory(fs::path(out.Path()) / "Renamed"));
}

}  // namespace
