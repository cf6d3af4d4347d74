// The Gerber export's file list and run over a real design: the names offered, composite rows by
// dialect, the marks the list writes back, replacing and renaming files, a failing write, and the
// leftover backup of a stopped run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/FormatWriter.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StackupEditorData.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/StatusBarFakes.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps "\r\n" as it was written, so two files can be compared byte for byte. A file
// that cannot be opened reads as an empty string, so a later search or comparison fails instead of
// throwing.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each test gets its own temporary folder, an aperture list, a design built over the raw pointer
// to that list, and a format to change freely. The member order matters: the design is declared
// last and so destroyed first, while the apertures it was built on still exist.
class GerberExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is started before the lines below set the default layer count and read the
        // environment's formats, which are shared by the whole session.
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        // Flash() draws with D-code 10, so it must be defined before a test adds items. It is a
        // round aperture of a hundredth of an inch.
        m_apertures->SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        // The tests index layers 0 to 5, so the table needs at least six of them.
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        // This is a copy, so a test's changes stay out of the environment until it assigns the
        // format back. The metric flag is not set below; the summaries that expect "Inch" rely on
        // the value copied here.
        format = EnvFormats().Output(kFormatKindGerber);
        format.dialect = kDialectRS274X;
        format.integerDigits = 2;
        format.decimalDigits = 4;
        format.zeroSuppression = kZeroLeading;
        format.mode = kModeAbsolute;
        format.comments = 0;
        format.SetTerminator("*\r\n");
    }
    void TearDown() override
    {
        // The design goes before the session is reset, and while the aperture list it was given is
        // still alive.
        m_design.reset();
        ResetSession();
        // Without this, recorded messages and dialogs or unused answers could reach the next test,
        // and some tests read Messages()[0] or count the file dialogs.
        HeadlessUiPort().Clear();
    }
    CLayer* Layer(int n) { return m_design->GetLayer(n); }
    CLayerTable& Design() { return *m_design; }
    // A failed ASSERT here returns from this helper only; the calling test goes on with its next
    // line.
    void Flash(int n, int x = 0) { ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(x, 0), 10, 0, 0, 0, false)); }
    // Layers 3, 4 and 5 (shown 4, 5, 6) as one composite: dark, clear, dark.
    void MakeComposite()
    {
        // The shared Key of 3, the index of the first sublayer, ties the three layers together.
        // Their flashes lie at 3, 4 and 5 inches, so the clear one does not cut into the dark
        // ones.
        for (int n : {3, 4, 5}) {
            Layer(n)->SetType(LT_COMPOSITE, false);
            Layer(n)->Key = 3;
            Layer(n)->Polarity = n == 4 ? 0 : 1;
            Flash(n, n * kInch);
        }
        // Only the first sublayer gets a name. The names of the others are derived from it when
        // the dialect needs a file for each.
        SetLayerExportFileName(Layer(3)->ID, "comp.gbr");
    }
    std::string Folder() const { return m_folder.Path(); }

    tagFILEFORMAT format;

private:
    pxtest::TempFolder m_folder{"export"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
};

// Both kinds of slash end a folder part, so only what follows the last one is kept. Control
// characters are dropped from inside the name, and dots and spaces from its end. A name with
// nothing usable left, such as ".." or "dir/", gives an empty string.
TEST_F(GerberExportTest, SafeBareNames)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"top.gbr", "top.gbr"},
        {"../../etc/passwd", "passwd"},
        {"C:\\jobs\\bottom.gbr", "bottom.gbr"},
        {"..", ""},
        {"dir/", ""},
        {"we\nird\t.gbr", "weird.gbr"},
        {"trailing. ", "trailing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, SafeBareFileName(c.in)) << c.in;
}

// A ".GB" ending is replaced by the extension asked for, while ".GBR" counts as part of the name
// and stays, giving "TOP.GBR.gbr". Folder parts are removed. A layer without a name is called by
// its number counted from one, so index 2 gives "Layer3".
TEST_F(GerberExportTest, OfferedFileNames)
{
    struct Case {
        const char* layerName;
        const char* expected;
    } cases[] = {
        {"TOP.GB", "TOP.gbr"},         {"TOP.GBR", "TOP.GBR.gbr"}, {"inner", "inner.gbr"},
        {"../up/SILK.GB", "SILK.gbr"}, {"", "Layer3.gbr"},
    };
    for (const Case& c : cases) {
        Layer(2)->LyrName = c.layerName;
        EXPECT_EQ(c.expected, DefaultExportFileName(*Layer(2), "gbr")) << c.layerName;
    }
    // A name stored for the layer wins over the layer name and keeps its own extension, even
    // though "gbr" is asked for.
    SetLayerExportFileName(Layer(2)->ID, "given.pho");
    EXPECT_EQ("given.pho", DefaultExportFileName(*Layer(2), "gbr"));
}

TEST_F(GerberExportTest, SummaryOfTheFormat)
{
    EXPECT_EQ("RS274X,2.4,Abs,Inch,Leading", FormatSummary(format));
    // Four of the five parts change here; the digits stay, which shows that 2.4 does not depend on
    // the unit or the dialect.
    format.dialect = kDialectRS274D;
    format.metric = 1;
    format.mode = kModeIncremental;
    format.zeroSuppression = kZeroNone;
    EXPECT_EQ("RS274D,2.4,Incr,Metric,None", FormatSummary(format));
}

// The design has one plain layer, one NC layer with an item on it and one composite, so two rows
// are expected. Both dialects run over the same design, and only the composite's file names may
// differ.
TEST_F(GerberExportTest, CompositeRowsByDialect)
{
    Flash(0);
    Layer(0)->LyrName = "TOP.GB";
    Layer(1)->SetType(LT_NC, false);
    Flash(1);
    MakeComposite();
    struct Case {
        int dialect;
        const char* file;
    } cases[] = {
        {kDialectRS274D, "comp.gbr, comp_c2.gbr, comp_d3.gbr"},
        {kDialectRS274X, "comp.gbr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect);
        format.dialect = c.dialect;
        // The model is built after the dialect is set, so FillFileList makes the rows for the
        // dialect of this pass.
        CExportGerberModel model(Design(), format);
        model.FillFileList();
        // Empty layers and NC layers are not offered.
        ASSERT_EQ(2u, model.Rows().size());
        EXPECT_EQ("TOP.gbr", model.Rows()[0].file);
        EXPECT_EQ("1", model.Rows()[0].Numbers());
        EXPECT_EQ(c.file, model.Rows()[1].file);
        EXPECT_EQ("4, 5, 6", model.Rows()[1].Numbers());
        EXPECT_EQ("<Composite-4>", model.Rows()[1].name);
        // Each row shows its layer type's icon; a composite the icon after them.
        EXPECT_EQ(LayerTypeIconIndex(Layer(0)->Type), model.Rows()[0].icon);
        EXPECT_EQ(kCompositeRowIcon, model.Rows()[1].icon);
        // This writes the rows back to the layers: a checked row marks its layers, and the file
        // cell is split over the sublayers. For RS274D layer 4 gets "comp_c2.gbr"; for RS274X the
        // three sublayers share "comp.gbr".
        model.ApplyFileList();
        EXPECT_EQ(1, Layer(0)->exportMark);
        EXPECT_EQ(0, Layer(1)->exportMark);
        for (int n : {3, 4, 5})
            EXPECT_EQ(1, Layer(n)->exportMark);
        EXPECT_EQ("comp.gbr", LayerExportFileName(Layer(3)->ID));
        EXPECT_EQ(c.dialect == kDialectRS274X ? "comp.gbr" : "comp_c2.gbr", LayerExportFileName(Layer(4)->ID));
        EXPECT_EQ(c.dialect == kDialectRS274X ? "comp.gbr" : "comp_d3.gbr", LayerExportFileName(Layer(5)->ID));
        // The names just written are taken off again, so the second pass starts as the first did,
        // with a name on layer 3 alone.
        SetLayerExportFileName(Layer(4)->ID, "");
        SetLayerExportFileName(Layer(5)->ID, "");
    }
}

TEST_F(GerberExportTest, SwitchingToOrFromRs274xRebuildsACompositeList)
{
    MakeComposite();
    format.dialect = kDialectRS274D;
    CExportGerberModel model(Design(), format);
    model.FillFileList();
    // Unchecking the row stands for a change made by the user, so the test can see it being lost
    // when the list is rebuilt.
    model.SetChecked(0, false);
    format.dialect = kDialectRS274X;
    // The argument is the dialect before the change. The new one is read from the format, which
    // the model refers to rather than copies, so it must be changed before this call.
    EXPECT_TRUE(model.FormatChanged(kDialectRS274D));
    EXPECT_EQ("comp.gbr", model.Rows()[0].file);
    EXPECT_TRUE(model.Rows()[0].checked);
    ASSERT_EQ(1u, HeadlessUiPort().Messages().size());
    EXPECT_EQ("Changing to/from 274-X resets file list.\nChanges will be lost.",
              HeadlessUiPort().Messages()[0].request.text);
    // Without a change of dialect family nothing is rebuilt.
    EXPECT_FALSE(model.FormatChanged(kDialectRS274X));
}

TEST_F(GerberExportTest, Rs274dCompositeWritesAFilePerSublayer)
{
    MakeComposite();
    format.dialect = kDialectRS274D;
    CExportGerberModel model(Design(), format);
    model.FillFileList();
    // The export call takes no file list. It works from the marks and names on the layers, so the
    // rows must be applied first.
    model.ApplyFileList();
    ASSERT_TRUE(ExportGerberLayers(Design(), format, Folder()));
    for (const char* name : {"comp.gbr", "comp_c2.gbr", "comp_d3.gbr"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(Folder()) / name)) << name;
}

TEST_F(GerberExportTest, Rs274xCompositeIsOneFile)
{
    MakeComposite();
    CExportGerberModel model(Design(), format);
    model.FillFileList();
    model.ApplyFileList();
    ASSERT_TRUE(ExportGerberLayers(Design(), format, Folder()));
    const std::string text = Slurp(fs::path(Folder()) / "comp.gbr");
    // The clear sublayer has to appear as a change of polarity inside the file, since it has no
    // file of its own.
    EXPECT_NE(std::string::npos, text.find("%LPC*%")) << text;
    // The three sublayers' flashes, each once.
    size_t flashes = 0;
    // The search goes on one character after the last match, so it ends after the last flash and
    // counts none twice.
    for (size_t at = text.find("D3*"); at != std::string::npos; at = text.find("D3*", at + 1))
        ++flashes;
    EXPECT_EQ(3u, flashes) << text;
    // Counting the folder's entries also shows that no backup or half-written file stays behind.
    EXPECT_EQ(1u, std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()));
}

// Layers 0, 1 and 2 go to "a.gbr", "b.gbr" and "c.gbr". The failure comes last, so the test can
// tell that the run returns false without undoing the files already finished.
TEST_F(GerberExportTest, FailingThirdWriteKeepsTheFirstTwoAndTheThirdAsItWas)
{
    for (int n : {0, 1, 2}) {
        Flash(n, n * kInch);
        SetLayerExportFileName(Layer(n)->ID, std::string(1, static_cast<char>('a' + n)) + ".gbr");
        Layer(n)->exportMark = 1;
    }
    // The third name is taken by a folder: the write cannot replace it.
    fs::create_directory(fs::path(Folder()) / "c.gbr");
    // The file inside shows that the folder was left as it was, not removed and made again.
    std::ofstream(fs::path(Folder()) / "c.gbr" / "inside") << "kept";
    // The answer must be queued before the run, so that a question about the existing name is
    // answered with yes and the run gets as far as the failing write.
    HeadlessUiPort().PushAnswer(YesToAllYes);
    EXPECT_FALSE(ExportGerberLayers(Design(), format, Folder()));
    // "M2*" ends a Gerber program, so finding it shows that the file was written to its end.
    EXPECT_NE(std::string::npos, Slurp(fs::path(Folder()) / "a.gbr").find("M2*"));
    EXPECT_NE(std::string::npos, Slurp(fs::path(Folder()) / "b.gbr").find("M2*"));
    EXPECT_TRUE(fs::is_directory(fs::path(Folder()) / "c.gbr"));
    EXPECT_EQ("kept", Slurp(fs::path(Folder()) / "c.gbr" / "inside"));
}

// Both target files exist beforehand with the text "old", so any overwriting shows. Only one
// answer to the replace question is queued, because it must hold for the second layer as well.
TEST_F(GerberExportTest, ReplaceQuestionAndRenaming)
{
    for (int n : {0, 1}) {
        Flash(n, n * kInch);
        SetLayerExportFileName(Layer(n)->ID, std::string(1, static_cast<char>('a' + n)) + ".gbr");
        Layer(n)->exportMark = 1;
        std::ofstream(fs::path(Folder()) / (std::string(1, static_cast<char>('a' + n)) + ".gbr")) << "old";
    }
    // No: this and every later layer go through the save dialog.
    HeadlessUiPort().PushAnswer(YesToAllNo);
    const std::string renamed = (fs::path(Folder()) / "renamed.gbr").string();
    // The answers are used in layer order: layer 0 is saved under the new name, then the dialog
    // for layer 1 is cancelled, which ends the run with false.
    HeadlessUiPort().PushFileAnswer(renamed);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(ExportGerberLayers(Design(), format, Folder()));
    EXPECT_EQ("old", Slurp(fs::path(Folder()) / "a.gbr"));
    EXPECT_EQ("old", Slurp(fs::path(Folder()) / "b.gbr"));
    EXPECT_NE(std::string::npos, Slurp(renamed).find("M2*"));
    // One dialog for each layer shows that the second went through the save dialog too.
    ASSERT_EQ(2u, HeadlessUiPort().FileDialogs().size());
}

TEST_F(GerberExportTest, LeftoverBackupIsKeptAside)
{
    Flash(0);
    Layer(0)->exportMark = 1;
    SetLayerExportFileName(Layer(0)->ID, "top.gbr");
    // A file under the backup name may be the last copy of someone's data, so the run must move it
    // to another name and not write over it or delete it.
    std::ofstream(fs::path(Folder()) / kExportBackupName) << "only copy";
    ASSERT_TRUE(ExportGerberLayers(Design(), format, Folder()));
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / kExportBackupName));
    int kept = 0;
    // The new name is known only by its prefix, so the folder is searched. Calling rfind with
    // position 0 tests for a match at the start of the name only.
    for (const auto& e : fs::directory_iterator(Folder()))
        if (e.path().filename().string().rfind("__bxbkup-", 0) == 0) {
            ++kept;
            EXPECT_EQ("only copy", Slurp(e.path()));
        }
    EXPECT_EQ(1, kept);
    bool logged = false;
    // The log has to tell the user about the kept file; the exact name varies, so only the fixed
    // words are looked for.
    for (const tagBXLOG& e : LogEntries())
        logged = logged || e.text.find("was kept as") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(GerberExportTest, TheDialogsFolderPlaceAndColumnsAreKept)
{
    Flash(0);
    // No folder stored yet: the current folder, stored at once.
    CExportGerberModel model(Design(), format);
    model.Open();
    EXPECT_EQ(CurrentFolder(), model.Folder());
    EXPECT_EQ(CurrentFolder(), ExportGerberFolder());
    // A folder chosen with "..." is stored at once; a typed one with OK.
    model.ChooseFolder(Folder());
    EXPECT_EQ(Folder(), ExportGerberFolder());
    // A typed folder stays in the model until OnOK, so the stored one must still be the folder
    // chosen before.
    model.SetFolder("/typed");
    EXPECT_EQ(Folder(), ExportGerberFolder());
    model.OnOK();
    EXPECT_EQ("/typed", ExportGerberFolder());
    // A second model has no memory of the first, so what it opens with can only come from the
    // stored settings.
    CExportGerberModel again(Design(), format);
    again.Open();
    EXPECT_EQ("/typed", again.Folder());
    // "Track Design" starts in the current folder.
    Options().paths.SetInt("Track Design", 1);
    again.Open();
    // The stored "/typed" is passed over while the option is set.
    EXPECT_EQ(CurrentFolder(), again.Folder());

    // With nothing stored the result is empty, so the caller can tell this from a place at zero.
    EXPECT_FALSE(LoadExportGerberPlace());
    SaveExportGerberPlace({10, 20, 640, 480});
    EXPECT_EQ("10 20 640 480", ProfileGetString("Settings", "ExportGerberDialogPos"));
    const auto place = LoadExportGerberPlace();
    ASSERT_TRUE(place);
    EXPECT_EQ(640, place->width);
    SaveExportGerberColumns({120, 90, 40});
    // The saved text ends with a space after the last width. Loading accepts spaces, commas or
    // both between the numbers, so "80, 70,30" gives three widths.
    EXPECT_EQ("120 90 40 ", ProfileGetString("Settings", "ExportGerberFileList Columns"));
    ProfilePutString("Settings", "ExportGerberFileList Columns", std::string_view("80, 70,30"));
    EXPECT_EQ((std::vector<int>{80, 70, 30}), LoadExportGerberColumns().value_or(std::vector<int>{}));
    ProfilePutString("Settings", "ExportGerberFileList Columns", std::string_view("wide"));
    // Text without a number gives no result at all, not an empty list of widths.
    EXPECT_FALSE(LoadExportGerberColumns());
}

TEST_F(GerberExportTest, TheFirstGerberExtensionNamesTheFiles)
{
    Flash(0);
    Layer(0)->LyrName = "TOP.GB";
    // The list must be changed before Open, which builds the rows. The first entry, "pho",
    // replaces the ".GB" of the layer name.
    GetDesignEnv().Extensions.Lists[kExtGerber] = "pho,gbr";
    CExportGerberModel model(Design(), format);
    model.Open();
    ASSERT_EQ(1u, model.Rows().size());
    EXPECT_EQ("TOP.pho", model.Rows()[0].file);
}

TEST_F(GerberExportTest, DataFormatEditsTheFormatAndRebuildsACompositeList)
{
    MakeComposite();
    CExportGerberModel model(Design(), format);
    model.Open();
    ASSERT_EQ(1u, model.Rows().size());
    EXPECT_EQ("comp.gbr", model.Rows()[0].file);
    EXPECT_EQ("RS274X,2.4,Abs,Inch,Leading", model.Summary());

    // A terminator too long for its field keeps the window open; Cancel then changes nothing.
    int shown = 0;
    // The callback plays the window: true is OK and false is Cancel. The first OK is refused for
    // its 40-character terminator, so the window is shown again, and the second time it cancels.
    // The dialect picked both times must not reach the format.
    EXPECT_FALSE(model.EditFormat([&](CGerberExportFormatModel& f) {
        EXPECT_EQ("All Selected", f.ApplyTo());
        f.dialectIndex = 0;
        f.terminator = std::string(40, '*');
        return ++shown == 1;
    }));
    EXPECT_EQ(2, shown);
    EXPECT_EQ(kDialectRS274X, format.dialect);

    EXPECT_TRUE(model.EditFormat([](CGerberExportFormatModel& f) {
        f.dialectIndex = 0;
        // Digits beyond the limit are brought down to it and not refused, so "9.9" becomes 6.6.
        f.digits = "9.9";
        return true;
    }));
    EXPECT_EQ(kDialectRS274D, format.dialect);
    EXPECT_EQ(6, format.integerDigits);
    EXPECT_EQ("RS274D,6.6,Abs,Inch,Leading", model.Summary());
    // The accepted change of dialect also rebuilt the rows, without a separate call to
    // FormatChanged.
    EXPECT_EQ("comp.gbr, comp_c2.gbr, comp_d3.gbr", model.Rows()[0].file);
}

TEST_F(GerberExportTest, TheCommandWritesTheChosenLayersWithProgress)
{
    pxtest::ProgressRecorder bar;
    SetStatusBar(&bar);
    Flash(0);
    Flash(1, kInch);
    Layer(0)->LyrName = "top";
    Layer(1)->LyrName = "bottom";
    // The command takes no format as an argument and uses the environment's, so the fixture's
    // settings are copied there first.
    EnvFormats().Output(kFormatKindGerber) = format;
    // Cancel writes nothing.
    EXPECT_FALSE(FileExportGerber(Design(), [](CExportGerberModel&) { return false; }, true));
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "top.gbr"));
    EXPECT_TRUE(bar.labels.empty());

    EXPECT_TRUE(FileExportGerber(
        Design(),
        [this](CExportGerberModel& dialog) {
            // The callback stands for the user: it types a folder, unchecks the second row and
            // accepts. The typed folder must then be both written to and stored.
            dialog.SetFolder(Folder());
            dialog.SetChecked(1, false);
            return true;
        },
        true));
    EXPECT_TRUE(fs::exists(fs::path(Folder()) / "top.gbr"));
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / "bottom.gbr"));
    EXPECT_EQ(Folder(), ExportGerberFolder());
    EXPECT_EQ(0, ProgressDepth());
    EXPECT_EQ(1u, bar.labels.size());
    EXPECT_EQ(1, bar.destroyed);
    // Only one layer is written, so the bar moves once, straight to 100.
    EXPECT_EQ((std::vector<int>{100}), bar.positions);
    // The recorder is a local variable, so the status bar must let go of it before the test
    // returns.
    SetStatusBar(nullptr);
}

}  // namespace

namespace {

// Through the writer "Gerber", the window's run and the one-layer write give the bytes the marked
// run gives, keep the layers they write in their own state and leave the design's marks as they
// were; the layers written come back to the caller.
TEST_F(GerberExportTest, RegistryWritesCompositesWithoutTouchingTheMarks)
{
    MakeComposite();
    CFormatRegistry formats;
    ASSERT_TRUE(formats.AddWriter(MakeGerberFormatWriter()));
    // Each way of writing gets its own subfolder, so files with the same name can be compared.
    const fs::path marked = fs::path(Folder()) / "marked";
    fs::create_directories(marked);
    for (int n : {3, 4, 5})
        Layer(n)->exportMark = 1;
    ASSERT_TRUE(ExportGerberLayers(Design(), format, marked.string()));
    const std::string expected = Slurp(marked / "comp.gbr");
    // This check also guards the comparisons below: two missing files would both read as empty and
    // compare equal.
    ASSERT_NE(std::string::npos, expected.find("%LPC*%"));
    // A successful marked run takes the marks off again, so the layers start the cases below
    // unmarked.
    for (int n : {3, 4, 5})
        EXPECT_EQ(0, Layer(n)->exportMark) << n;

    // The window's run is given a folder and the three sublayers. The single write is given a full
    // file path and layer 3 alone, yet must still write the whole composite and report 3, 4 and 5.
    struct Case {
        const char* folder;
        bool windowRun;
        std::vector<int> layers;
    } const cases[] = {{"window", true, {3, 4, 5}}, {"single", false, {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = fs::path(Folder()) / c.folder;
        fs::create_directories(folder);
        Layer(0)->exportMark = 1;  // a mark the write has no business with
        CGerberExportRequest gerber;
        gerber.format = &format;
        gerber.windowRun = c.windowRun;
        gerber.folder = folder.string();
        // The request keeps the address of gerber, and the list of written layers is read from it
        // afterwards, so gerber must outlive the call.
        WriteRequest request{c.windowRun ? folder.string() : (folder / "comp.gbr").string(), c.layers, &gerber};
        // Passing the design as const makes the build fail if Export ever asks for a table it may
        // change.
        const CLayerTable& design = Design();
        ASSERT_TRUE(formats.Export("Gerber", design, request));
        EXPECT_EQ(expected, Slurp(folder / "comp.gbr"));
        EXPECT_EQ((std::set<int>{3, 4, 5}), std::set<int>(gerber.written.begin(), gerber.written.end()));
        EXPECT_EQ(1, Layer(0)->exportMark);
        for (int n : {3, 4, 5})
            EXPECT_EQ(0, Layer(n)->exportMark) << n;
    }
}

}  // namespace
