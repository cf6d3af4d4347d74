// The stepped-stencil files: what each file holds, which are not written and the closing note.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StepsFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/BlockReader.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "stencil/steps/StepExportRows.h"
#include "stencil/steps/SteppedStencilWriter.h"
#include "platform/Paths.h"
#include "shell/Dispatcher.h"
#include "shell/Ports.h"
#include "shell/StencilStepCommands.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on behind each hit, so hits do not overlap. The text looked for must not be
    // empty, or the search would never move on.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

}  // namespace

class SteppedExportTest : public StepsTest {
protected:
    void SetUp() override
    {
        StepsTest::SetUp();
        // A side is exported only when its paste layer has this mark.
        Layer(kPasteTop)->exportMark = 1;
        Layer(kPasteBot)->exportMark = 0;  // nothing on it
        // Step A holds one flash alone and shares a second one with the later step B; step C
        // holds none.
        Steps() = {NewStepThickness(15240), NewStepThickness(10160), NewStepThickness(20320)};
        const char* letters[] = {"A", "B", "C"};
        for (std::size_t i = 0; i < Steps().size(); ++i) {
            CST_Data& s = Steps()[i];
            // Only the bottom files are switched off. The top step and cut files stay ticked as
            // NewStepThickness leaves them, and tests untick what they don't want.
            s.ExportBottomStep = s.ExportBottomCut = false;
            s.TopStepName = std::string("step") + letters[i] + ".gbr";
            s.TopCutName = std::string("cut") + letters[i] + ".gbr";
        }
        Flash(kPasteTop, 50000, 50000);  // outside every step
        Flash(kPasteTop, 1000, 1000);  // A only
        Flash(kPasteTop, 3000, 1000);  // A and B
        // A covers x 0 to 4000 and B x 2500 to 4000, both with y 0 to 2000. The flash at x 1000 is
        // thus in A alone, and the one at x 3000 is in both.
        Area(kPasteTop, 0, 0, 4000, 2000, Steps()[0].Id);
        Area(kPasteTop, 2500, 0, 4000, 2000, Steps()[1].Id);
        Area(kPasteTop, 9000, 9000, 9500, 9500, Steps()[2].Id);
        CDbPoly weld(0, 0, 4000, 2000);
        // The weld outline is a polygon with A's Id that is not raster and has step field 0, the
        // outline kind. It must be told apart from A's area, which has the same Id.
        weld.SetStepIndex(Steps()[0].Id);
        weld.SetRaster(false);
        weld.SetStepField(0);
        EXPECT_TRUE(Layer(kPasteTop)->AddItem(&weld, 0, false, false));
        m_table->stepExport.TopCutFileName = "paste.gbr";
        m_table->stepExport.TopOutlineNames = {"weld.gbr", "inside.gbr", "outside.gbr"};
        m_table->stepExport.TopOutlineSelected = {true, false, false};
    }
    std::string File(const std::string& name) const { return JoinPathOf(name); }
    std::string JoinPathOf(const std::string& name) const { return m_folder.Path() + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(JoinPathOf(name)); }
    // Gerber apertures are numbered from 10, so "D3*" can't be an aperture selection and each hit
    // is one flash. G36 opens a region, which makes the count below that of filled polygons.
    int Flashes(const std::string& name) const { return CountOf(ReadAll(JoinPathOf(name)), "D3*"); }
    int Regions(const std::string& name) const { return CountOf(ReadAll(JoinPathOf(name)), "G36*"); }
};

TEST_F(SteppedExportTest, WithoutSeparateCutThePasteFileHoldsEveryFlashAndNoStepPolygon)
{
    m_table->stepExport.SeparateCut = 0;
    for (CST_Data& s : Steps())
        s.ExportTopCut = false;
    std::string failed;
    // Four files: paste.gbr and one step file for each of A, B and C.
    EXPECT_EQ(ExportSteppedStencilFiles(*m_table, m_folder.Path(), failed), 4);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(Flashes("paste.gbr"), 3);
    EXPECT_EQ(Regions("paste.gbr"), 0);
    EXPECT_FALSE(Exists("weld.gbr"));  // outlines go to files of their own only when cut apart
    // Each step file holds its own polygons; C's has no flash but is still written.
    EXPECT_EQ(Flashes("stepA.gbr"), 0);
    // Two polygons have A's Id, its area and the weld outline, against one for B, so A's file is
    // the larger.
    EXPECT_GT(ReadAll(File("stepA.gbr")).size(), ReadAll(File("stepB.gbr")).size());
    EXPECT_TRUE(Exists("stepC.gbr"));
    // The marks exist only during the export.
    for (int64_t i = 0; i < Layer(kPasteTop)->GetSlotCount(); ++i) {
        if (Layer(kPasteTop)->GetSlot(i)->item->GetType() == ITEM_FLASH) {
            // -1 is no step. A mark left behind would tie the flash to a step in the design
            // itself.
            EXPECT_EQ(Layer(kPasteTop)->GetSlot(i)->item->GetStepIndex(), -1);
        }
    }
}

TEST_F(SteppedExportTest, SeparateCutSplitsTheFlashesByStepAndTheLaterStepWins)
{
    m_table->stepExport.SeparateCut = 1;
    for (CST_Data& s : Steps())
        s.ExportTopStep = false;
    std::string failed;
    // Four files: paste.gbr, cutA.gbr, cutB.gbr and weld.gbr. Each of the three flashes ends up in
    // exactly one of the first three. The inside and outside outlines are not selected, so they
    // are neither written nor named.
    EXPECT_EQ(ExportSteppedStencilFiles(*m_table, m_folder.Path(), failed), 4);
    EXPECT_EQ(Flashes("paste.gbr"), 1);
    EXPECT_EQ(Regions("paste.gbr"), 0);
    EXPECT_EQ(Flashes("cutA.gbr"), 1);
    EXPECT_EQ(Flashes("cutB.gbr"), 1);  // the flash in A and B
    EXPECT_TRUE(Exists("weld.gbr"));
    EXPECT_EQ(Flashes("weld.gbr"), 0);
    // An empty cut file is not made and is named.
    EXPECT_FALSE(Exists("cutC.gbr"));
    EXPECT_EQ(failed, "cutC.gbr");
    EXPECT_EQ(SteppedStencilExportNote(4, failed),
              "Stepped stencil data exported, 4 gerber files created.\nThe following files were not created: cutC.gbr");
}

TEST_F(SteppedExportTest, ASideWithoutTheExportMarkWritesNothingAndNamesItsTickedStepFiles)
{
    Layer(kPasteTop)->exportMark = 0;
    // The cut ticks stay on in every case. On a side that is not exported they are named only when
    // SeparateCut is 1, which is why the last case expects an empty list. The paste file itself is
    // not named in any case.
    struct Case {
        const char* name;
        int separate;
        bool stepTicked;
        std::string expected;
    } cases[] = {
        {"cut files ticked, steps not", 1, false, "cutA.gbr, cutB.gbr, cutC.gbr"},
        {"steps ticked, not cut apart", 0, true, "stepA.gbr, stepB.gbr, stepC.gbr"},
        {"cut files ticked but not cut apart", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table->stepExport.SeparateCut = c.separate;
        for (CST_Data& s : Steps())
            s.ExportTopStep = c.stepTicked;
        std::string failed;
        EXPECT_EQ(ExportSteppedStencilFiles(*m_table, m_folder.Path(), failed), 0);
        EXPECT_EQ(failed, c.expected);
        EXPECT_FALSE(Exists("paste.gbr"));
    }
}

TEST_F(SteppedExportTest, ANameThatIsNoBareFileNameIsListedAndNotWritten)
{
    // Parent folder, subfolder with either slash, absolute path and control character: each makes
    // the name more than a bare file name, and it is then listed as it stands instead of being cut
    // down.
    const std::string cases[] = {"../escape.gbr", "sub/x.gbr", "sub\\x.gbr", "/abs.gbr", std::string("a\x01.gbr")};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        m_table->stepExport.TopCutFileName = name;
        // With all step files unticked the refused paste file is the only one left, so the count
        // is 0 and the list holds just that name.
        for (CST_Data& s : Steps())
            s.ExportTopStep = s.ExportTopCut = false;
        std::string failed;
        EXPECT_EQ(ExportSteppedStencilFiles(*m_table, m_folder.Path(), failed), 0);
        EXPECT_EQ(failed, name);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_folder.Path()).parent_path() / "escape.gbr"));
}

TEST_F(SteppedExportTest, TheCommandRefusesADesignWithoutStepDataAndNotesTheCount)
{
    std::vector<CST_Data> kept = Steps();
    Steps().clear();
    // -1 tells a refusal apart from an export that wrote no files, which returns 0.
    EXPECT_EQ(RunSteppedStencilExportToFolder(*m_table, m_folder.Path()), -1);
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Stepped stencil data does not exist."});
    Steps() = kept;
    m_table->stepExport.SeparateCut = 0;
    // Six files: paste.gbr, three step files, cutA.gbr and cutB.gbr. The cut files count here
    // because their ticks are still on; the weld outline has no file while SeparateCut is 0.
    EXPECT_EQ(RunSteppedStencilExportToFolder(*m_table, m_folder.Path()), 6);
    // The table's own note on growing for the scratch layer may come first.
    const std::vector<std::string> shown = pxtest::TakeShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Stepped stencil data exported, 6 gerber files created.\nThe following files were not "
                            "created: cutC.gbr");
}

TEST_F(SteppedExportTest, AnUnsavedDesignsTopWeldOutlineIsNamedAfterUntitled)
{
    CStepExportSettings s;
    LoadStepExportDefaults(s);
    // Outlines have a base name of their own, apart from BaseName, and its placeholder falls back
    // to "untitled" in the same way when the path is empty.
    s.OutlineBaseName = kDesignNamePlaceholder;
    EXPECT_EQ(MakeOutlineFileName(s, *m_table, "", true, 0), "untitledT_Weld_.gbr");
}

TEST(StepExportFileList, NamesAreJoinedByCommas)
{
    std::string list;
    AppendFileName(list, "a.gbr");
    EXPECT_EQ(list, "a.gbr");
    AppendFileName(list, "b.gbr");
    EXPECT_EQ(list, "a.gbr, b.gbr");
}

TEST_F(SteppedExportTest, TheCommandKeepsTheDialogsChoicesOnlyOnOk)
{
    m_table->stepExport.SeparateCut = 0;
    // Cancel has to come first: the OK round creates chosen.gbr, and the check that Cancel wrote
    // no such file would fail after it.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        m_table->stepExport.TopCutFileName = "paste.gbr";
        SetSteppedStencilExportDialog([&](CStepExportSettings& s, std::vector<CST_Data>& steps, std::string& folder) {
            s.TopCutFileName = "chosen.gbr";
            for (CST_Data& step : steps)
                step.ExportTopStep = step.ExportTopCut = false;
            folder = m_folder.Path();
            return ok;
        });
        EXPECT_EQ(SteppedStencilExportCommand(*m_table, ""), ok ? 1 : 0);
        EXPECT_EQ(m_table->stepExport.TopCutFileName, ok ? "chosen.gbr" : "paste.gbr");
        EXPECT_EQ(Exists("chosen.gbr"), ok);
    }
    // The stored function refers to the test object and to ok, which no longer exists here. Left
    // in place, it would be called by the next command with dead references.
    SetSteppedStencilExportDialog(nullptr);
    EXPECT_EQ(SteppedStencilExportCommand(*m_table, ""), 0);  // no dialog: Cancel
}

// Only OK tells the listener, with the choices already kept and the folder chosen.
TEST_F(SteppedExportTest, OnlyOkTellsTheConfirmedListener)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SetSteppedStencilExportDialog([&](CStepExportSettings& s, std::vector<CST_Data>&, std::string& folder) {
            s.TopText = "chosen";
            folder = m_folder.Path();
            return ok;
        });
        int told = 0;
        std::string toldFolder, toldText;
        SetSteppedStencilExportConfirmed([&](const CLayerTable& design, const std::string& folder) {
            ++told;
            toldFolder = folder;
            // Read from the design and not from the dialog's struct, which proves that the choices
            // were stored before the listener was called. After Cancel the listener is not called
            // and both texts stay empty.
            toldText = design.stepExport.TopText;
        });
        SteppedStencilExportCommand(*m_table, "");
        EXPECT_EQ(told, ok ? 1 : 0);
        EXPECT_EQ(toldFolder, ok ? m_folder.Path() : "");
        EXPECT_EQ(toldText, ok ? "chosen" : "");
    }
    SetSteppedStencilExportConfirmed(nullptr);
    SetSteppedStencilExportDialog(nullptr);
}

// The export (2254) while recording writes its EXPORTSTEPPEDSTENCILS block after OK; replayed
// into an emptied folder it writes the same files. A cancelled dialog records nothing.
TEST_F(SteppedExportTest, TheRecordedBlockWritesTheSameFiles)
{
    // DispatchCommand finds the export by its number, so the commands have to be registered first.
    RegisterStencilStepCommands();
    // The names as the naming makes them, every outline and every used step chosen: what a
    // macro's export writes.
    m_table->stepExport.TopCutFileName.clear();
    m_table->stepExport.TopOutlineNames = {"", "", ""};
    for (CST_Data& step : Steps())
        step.TopStepName.clear();
    static bool answer;
    // Assigned apart from the declaration because a static is initialised only once: a repeated
    // run in the same process would otherwise start with the false set near the end.
    answer = true;
    // A folder of its own keeps the listing below down to exported files.
    const std::string folder = m_folder.Path() + "/out";
    std::filesystem::create_directory(folder);
    SetSteppedStencilExportDialog([&](CStepExportSettings& s, std::vector<CST_Data>& steps, std::string& chosen) {
        s.TopOutlineSelected = {true, true, true};
        for (CST_Data& step : steps)
            step.ExportTopCut = false;
        chosen = folder;
        return answer;
    });
    const auto written = [&folder] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // The directory iterator gives no fixed order, so the names are sorted before two listings
        // are compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(kCmdStepStencilExport);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    // rfind with position 0 can match only at the very start, so this checks that the recording
    // begins with the block. ExportBottom is NO since the bottom paste layer has no export mark.
    EXPECT_EQ(recorded.rfind("EXPORTSTEPPEDSTENCILS\n\tExportTop\t$$YES\n\tExportBottom\t$$NO\n", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("\tDirectory\t\"" + folder + "\"\n"), std::string::npos) << recorded;
    const std::vector<std::string> files = written();
    // Two empty listings would compare equal further down, so the first export must have written
    // something.
    ASSERT_FALSE(files.empty());

    // The folder is emptied so that files found after the run can only come from the replay.
    for (const std::string& name : files)
        std::filesystem::remove(folder + "/" + name);
    LoadMacroText("MACRO Export\n" + recorded + "ENDMACRO\n", m_folder.Path() + "/export.mac");
    EXPECT_EQ(RunMacroByName("Export"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << recorded;
    EXPECT_EQ(written(), files) << recorded;

    answer = false;
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    DispatchCommand(kCmdStepStencilExport);
    SetMacroRecording(false);
    EXPECT_EQ(MacroRecorderState().text, "");
    SetSteppedStencilExportDialog(nullptr);
}

// The dialog opens on the folder last exported to, or on the current folder when none is
// remembered or "Track Design" is on; OK remembers the folder it ends with, Cancel does not.
TEST_F(SteppedExportTest, TheDialogOpensOnTheRememberedFolder)
{
    const std::string here = CurrentFolder();
    const std::string elsewhere = m_folder.Path();
    struct Case {
        const char* name;
        std::string remembered;
        int trackDesign;
        bool ok;
        std::string opensOn, rememberedAfter;
    };
    const Case cases[] = {
        {"nothing remembered", "", 0, false, here, here},
        {"remembered", elsewhere, 0, false, elsewhere, elsewhere},
        {"remembered, Track Design on", elsewhere, 1, false, here, here},
        {"OK on another folder", here, 0, true, here, elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSteppedStencilExportFolder(c.remembered);
        Options().paths.SetInt("Track Design", c.trackDesign);
        std::string seen;
        SetSteppedStencilExportDialog([&](CStepExportSettings&, std::vector<CST_Data>&, std::string& folder) {
            seen = folder;
            folder = elsewhere;
            return c.ok;
        });
        SteppedStencilExportCommand(*m_table, "");
        EXPECT_EQ(seen, c.opensOn);
        EXPECT_EQ(SteppedStencilExportFolder(), c.rememberedAfter);
    }
    // The option and the remembered folder outlive the test, so both are put back for the tests
    // that follow.
    Options().paths.SetInt("Track Design", 0);
    SetSteppedStencilExportFolder("");
    SetSteppedStencilExportDialog(nullptr);
}

TEST_F(SteppedExportTest, TheMacroRunNamesEveryFileAndKeepsTheDesignsNaming)
{
    Layer(kPasteBot)->Type = LT_DRAWING;  // a design with a top paste layer only
    // Old names and ticks on the side that has no paste layer: the run must clear them, or they
    // would stay in the design as files to export.
    m_table->stepExport.BottomOutlineNames = {"old.gbr", "old.gbr", "old.gbr"};
    m_table->stepExport.BottomOutlineSelected = {true, true, true};
    m_table->stepExport.BaseName = "mine";
    CStepExportSettings naming;
    LoadStepExportDefaults(naming);
    naming.BaseName = "job";
    naming.OutlineBaseName = "job";
    naming.SeparateCut = 1;
    naming.BaseThickness = 12700;
    // The naming passed in makes the file names but is not stored as a whole: the names made from
    // "job" reach the design, while its own base name stays "mine".
    EXPECT_GT(RunSteppedStencilExport(*m_table, naming, "", m_folder.Path()), 0);
    EXPECT_EQ(m_table->stepExport.BaseName, "mine");
    EXPECT_EQ(m_table->stepExport.TopOutlineNames[0], "jobT_Weld_.gbr");
    EXPECT_TRUE(Exists("jobT_Weld_.gbr"));
    EXPECT_EQ(m_table->stepExport.BottomOutlineNames, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(m_table->stepExport.BottomOutlineSelected, (std::array<bool, 3>{false, false, false}));
    for (const CST_Data& step : Steps()) {
        // Each step has an area on the top layer, so both of its top files are ticked whatever was
        // set before; without a bottom paste layer the bottom ones are off.
        EXPECT_TRUE(step.ExportTopStep && step.ExportTopCut);
        EXPECT_FALSE(step.ExportBottomStep || step.ExportBottomCut);
    }
}

TEST_F(SteppedExportTest, ACutFileReadsBackToTheFlashOfItsStep)
{
    m_table->stepExport.SeparateCut = 1;
    std::string failed;
    ExportSteppedStencilFiles(*m_table, m_folder.Path(), failed);
    CLayer* back = Layer(5);
    // A new copy of the environment's input format, so that the flag set next stays with this
    // layer and does not change the format others use.
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    back->importFormat = format;
    back->SetFile(File("cutB.gbr").c_str());
    const std::string text = ReadAll(File("cutB.gbr"));
    // The text is kept in a local of its own that lives as long as the source reading from it.
    CMemoryByteSource source(text);
    CGerberReader reader;
    reader.Read(source, back, nullptr, false, 0, back->File);
    std::vector<TPt<int>> flashes;
    for (int64_t k = 0; k < back->GetSlotCount(); ++k)
        if (CDbItem* it = back->GetItem(static_cast<int>(k)); it && it->GetType() == ITEM_FLASH)
            flashes.push_back(it->GetLocation());
    ASSERT_EQ(flashes.size(), 1u);
    // The default output format keeps four decimals of an inch: within 0.0001 in.
    EXPECT_NEAR(flashes[0].x, 3000, 254);
    EXPECT_NEAR(flashes[0].y, 1000, 254);
}

TEST_F(SteppedExportTest, TheDialogRowsFollowTheStepsUsedAndTheirTicksBecomeTheSelection)
{
    for (int separate : {0, 1}) {
        SCOPED_TRACE(separate);
        m_table->stepExport.SeparateCut = separate;
        m_table->stepExport.BottomCutFileName = "bottom.gbr";
        std::vector<std::string> names;
        for (const StepExportRow& row : BuildStepExportRows(*m_table, m_table->stepExport, Steps()))
            names.push_back(StepExportRowName(row, m_table->stepExport, Steps()));
        // The order is the top paste file, a step row and a cut row for each step, the three
        // outlines, then the bottom paste file. Without SeparateCut the cut and outline rows are
        // missing, which moves step B from row 3 to row 2. The bottom side has no step rows as no
        // area lies on it.
        const std::vector<std::string> expected =
            separate ? std::vector<std::string>{"paste.gbr", "stepA.gbr", "cutA.gbr", "stepB.gbr", "cutB.gbr",
                                                "stepC.gbr", "cutC.gbr", "weld.gbr", "inside.gbr", "outside.gbr",
                                                "bottom.gbr"}
                     : std::vector<std::string>{"paste.gbr", "stepA.gbr", "stepB.gbr", "stepC.gbr", "bottom.gbr"};
        EXPECT_EQ(names, expected);
    }
    // The top paste row unticked: its ticked step rows are named as not created, not dropped.
    m_table->stepExport.SeparateCut = 0;
    std::vector<StepExportRow> rows = BuildStepExportRows(*m_table, m_table->stepExport, Steps());
    rows[0].ticked = false;
    rows[2].ticked = false;  // step B
    ApplyStepExportRows(*m_table, m_table->stepExport, Steps(), rows);
    // The tick of a paste row becomes its layer's export mark. The bottom mark turns from 0 to 1
    // because that row was built ticked and left so.
    EXPECT_EQ(Layer(kPasteTop)->exportMark, 0);
    EXPECT_EQ(Layer(kPasteBot)->exportMark, 1);
    EXPECT_FALSE(Steps()[1].ExportTopStep);
    // No cut rows were shown, so the cut ticks are cleared rather than kept from before.
    EXPECT_FALSE(Steps()[0].ExportTopCut);
    std::string failed;
    ExportSteppedStencilFiles(*m_table, m_folder.Path(), failed);
    // A and C are still ticked on a side that is not exported, so they are named. B was unticked
    // and is left out.
    EXPECT_EQ(failed, "stepA.gbr, stepC.gbr, bottom.gbr");  // the bottom paste layer is empty
}

namespace {

// A row's label edit renames the file that row writes; a path is cut to its bare name and a name
// with nothing usable left is refused with the old one kept.
TEST_F(SteppedExportTest, ALabelEditRenamesTheRowsFileAsABareName)
{
    m_table->stepExport.SeparateCut = 1;
    std::vector<StepExportRow> rows = BuildStepExportRows(*m_table, m_table->stepExport, Steps());
    ASSERT_GE(rows.size(), 10u);
    // The row numbers rely on the list with SeparateCut on: 0 paste, 1 and 2 step and cut of A, 3
    // step of B, 7 weld and 9 outside. Each case edits a different field, so no case changes what
    // another one expects.
    const struct {
        std::size_t row;
        const char* typed;
        bool accepted;
        const char* shown;
    } cases[] = {
        {0, "top paste.gbr", true, "top paste.gbr"},
        {1, "../../etc/stepA2.gbr", true, "stepA2.gbr"},
        {2, "C:\\cam\\cutA2.gbr", true, "cutA2.gbr"},
        {7, "weld2.gbr", true, "weld2.gbr"},
        {9, "..", false, "outside.gbr"},
        {3, "", false, "stepB.gbr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SetStepExportRowName(rows[c.row], c.typed, m_table->stepExport, Steps()), c.accepted);
        // The row only says which field it stands for; the name is read back from the settings or
        // the steps, so this shows where the edit was stored.
        EXPECT_EQ(StepExportRowName(rows[c.row], m_table->stepExport, Steps()), c.shown);
    }
}

}  // namespace

namespace {

// The list's layer and thickness columns, and the stored column widths.
TEST_F(SteppedExportTest, RowsShowLayerAndThickness)
{
    m_table->stepExport.SeparateCut = 1;
    m_table->stepExport.BaseThickness = 12700;
    const std::vector<StepExportRow> rows = BuildStepExportRows(*m_table, m_table->stepExport, Steps());
    ASSERT_GE(rows.size(), 10u);
    Layer(kPasteTop)->SetLyrName("  Paste Top  ");
    // Blanks around the layer's name are cut off. A layer without a name shows "Layer" and its
    // zero-based number plus one, as in the file names.
    EXPECT_EQ(StepExportRowLayerText(*m_table, rows[0]), "Paste Top");
    Layer(kPasteTop)->SetLyrName("");
    EXPECT_EQ(StepExportRowLayerText(*m_table, rows[0]), "Layer" + std::to_string(Layer(kPasteTop)->GetNumber() + 1));
    // The paste row shows the base thickness and the rows of a step that step's own; an outline
    // has none and shows N/A.
    EXPECT_EQ(StepExportRowThicknessText(rows[0], m_table->stepExport, Steps()), ThicknessToText(12700));
    EXPECT_EQ(StepExportRowThicknessText(rows[1], m_table->stepExport, Steps()), GetStepThicknessName(&Steps()[0]));
    EXPECT_EQ(StepExportRowThicknessText(rows[2], m_table->stepExport, Steps()), GetStepThicknessName(&Steps()[0]))
        << "the cut row of the same step";
    EXPECT_EQ(StepExportRowThicknessText(rows[7], m_table->stepExport, Steps()), "N/A");
}

TEST(StepExportColumns, ThreeWidthsEachWithABlank)
{
    const StepExportColumnWidths d = DefaultStepExportColumns(1000);
    // Of a width of 1000 the columns take 49, 25 and 20 percent, which leaves 60 free.
    EXPECT_EQ(d, (StepExportColumnWidths{490, 250, 200}));
    EXPECT_EQ(FormatStepExportColumns(d), "490 250 200 ");
    StepExportColumnWidths w{1, 2, 3};
    ASSERT_TRUE(ParseStepExportColumns("490 250 200 ", w));
    EXPECT_EQ(w, d);
    // Too few or too many numbers, a word, a negative width and a stray letter are all refused.
    // The widths passed in must then be unchanged, so a caller can go on with the values it had.
    for (const char* bad : {"", "1 2", "1 2 3 4", "1 x 3", "-1 2 3", "1 2 3x"}) {
        StepExportColumnWidths kept{1, 2, 3};
        EXPECT_FALSE(ParseStepExportColumns(bad, kept)) << bad;
        EXPECT_EQ(kept, (StepExportColumnWidths{1, 2, 3})) << bad;
    }
}

}  // namespace

namespace {

// "Refresh Filenames": every step's step name made again; its cut name only when cut apart.
TEST_F(SteppedExportTest, RefreshMakesTheStepNamesAgain)
{
    for (int separate : {0, 1}) {
        SCOPED_TRACE(separate);
        m_table->stepExport.SeparateCut = separate;
        // Typed again in each round, because the round before has replaced the step name.
        Steps()[0].TopStepName = "typed.gbr";
        Steps()[0].TopCutName = "typedcut.gbr";
        RefreshStepExportFileNames(m_table->stepExport, Steps(), *m_table, "/b/demo.pcb");
        EXPECT_EQ(Steps()[0].TopStepName,
                  MakeStepFileName(m_table->stepExport, *m_table, "/b/demo.pcb", true, false, Steps()[0].Thickness));
        // Both sides are truth values: the typed cut name must survive with SeparateCut at 0 and
        // must be gone with it at 1.
        EXPECT_EQ(Steps()[0].TopCutName == "typedcut.gbr", separate == 0);
    }
}

}  // namespace
