// Saving, closing and starting designs under the program's own wiring: Save and Save As with the
// user's answers scripted, a cancelled Save As that never counts as saved, the locked design's own
// path refused, the lock that follows a Save As, the "save changes?" question of Close and New, the
// tail of every loaded design, the File menu commands and EXITAPP's save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "appsvc/FakePorts.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "shell/CommandState.h"
#include "shell/Document.h"
#include "shell/ShellOperations.h"
#include "shell/Startup.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignLock.h"
#include "io/native/NativeFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// Format 2.4 in inches: X10000 is 1.0000 inch, so the file holds two flashes of a 0.0100 inch
// circle, at (0,0) and (1,1). D10 is its only aperture, which the D-code check after a load relies
// on.
const char* const kGerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX10000Y10000D03*\nM02*\n";

// The tests work on the design in the global layer table. They queue the user's answers in
// HeadlessUiPort() before the call, then read back the messages and file dialogs it recorded. An
// answer must be pushed before the operation that asks for it, and the record is cleared between
// cases because the tests count its entries.
class DocumentSaveTest : public shelltest::ProgramTest {
protected:
    DocumentSaveTest() : shelltest::ProgramTest("docsave") {}
    // A design opened from a Gerber file, then saved as "<name>" so that it is a design file with
    // a path of its own; reopened, it holds its lock.
    std::string SavedDesign(const std::string& name)
    {
        // A design still open from the case before is kept and saved under the next name, so a
        // loop of cases mostly works on one design. After a case that closed it, the Gerber file
        // is imported afresh.
        if (!IsDesignOpen()) {
            EXPECT_EQ(OpenDocument(File(name + ".gbr", kGerber), Design()), DocumentOpen::Opened);
        }
        const std::string path = Path(name);
        EXPECT_EQ(SaveDesignAs(Design(), path), DocumentSave::Saved);
        EXPECT_EQ(OpenDocument(path, Design()), DocumentOpen::Opened);
        // Each case starts from an unchanged design and, after the Clear() that follows, an empty
        // record. Dialog and message counts then cover only what the test itself does.
        ClearDesignChanged();
        HeadlessUiPort().Clear();
        return path;
    }
    static CLayerTable& Design() { return *GetLayerTable(); }
    static CDesignFileContext& Context() { return DocumentDesignContext(Design()); }
    // Counts the messages whose whole text equals the argument; the bool of each comparison adds 0
    // or 1. Part of a message does not match, so callers must build the complete text, path and
    // line breaks included.
    static int Shown(const std::string& text)
    {
        int n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text == text;
        return n;
    }
    // Unlike Shown(), this looks for the text anywhere within an entry and says only whether it
    // occurs. It searches the whole list, entries of earlier cases included, unless the test
    // resets the list.
    static bool Logged(const std::string& text)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string LockedWarning(const std::string& path) const
    {
        return std::string(kLockedFileWarning) + "\"" + path + "\"";
    }
};

// Results are compared as words so that a failed EXPECT_EQ prints "cancelled" against "saved"
// instead of a bare enum value.
std::string_view SaveName(DocumentSave s)
{
    switch (s) {
    case DocumentSave::Saved:
        return "saved";
    case DocumentSave::Cancelled:
        return "cancelled";
    case DocumentSave::Failed:
        return "failed";
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler that checks switches can point out an enumerator added later.
    return "?";
}

}  // namespace

// Runs SaveDocumentAs() with every outcome of the dialog. For "own path, locked" the own name and
// the target are both case5.prdx: the replace question gets Yes, the dialog returns the path, and
// the save must still fail with one locked-file warning, leaving the name and the changed state as
// they were.
TEST_F(DocumentSaveTest, SaveAsReportsACancelAndRefusesTheLockedDesignsOwnPath)
{
    struct Case {
        const char* what;
        bool locked;
        bool chooseOwnPath;
        bool cancel;
        DocumentSave result;
    } cases[] = {
        {"a new name", false, false, false, DocumentSave::Saved},
        {"cancelled", false, false, true, DocumentSave::Cancelled},
        {"cancelled while locked", true, false, true, DocumentSave::Cancelled},
        {"own path, not locked", false, true, false, DocumentSave::Saved},
        {"own path, locked", true, true, false, DocumentSave::Failed},
        {"a new name, locked", true, false, false, DocumentSave::Saved},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string own = SavedDesign("case" + std::to_string(++n) + ".prdx");
        const std::string target = c.chooseOwnPath ? own : Path("other" + std::to_string(n) + ".prdx");
        // The flag is set by hand, so no second holder of the lock is needed. It must come after
        // SavedDesign(), which itself saves and reopens the design.
        Context().readOnly = c.locked;
        GetDesignEnv().Modified = 1;
        if (c.chooseOwnPath)
            HeadlessUiPort().PushAnswer(IdYes);  // replace the existing file
        HeadlessUiPort().PushFileAnswer(c.cancel ? std::nullopt : std::optional<std::string>(target));
        EXPECT_EQ(SaveName(SaveDocumentAs(Design())), SaveName(c.result));
        EXPECT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
        // Only the locked own path ends as Failed in this table, so the result also tells whether
        // the warning is due. A cancel while locked must stay silent.
        EXPECT_EQ(Shown(LockedWarning(target)), c.result == DocumentSave::Failed ? 1 : 0);
        const bool saved = c.result == DocumentSave::Saved;
        EXPECT_EQ(GetDesignEnv().DesignName, saved ? target : own);
        EXPECT_EQ(IsDesignChanged(), !saved) << "only a save forgets the changes";
        // With the own path chosen the file exists whatever the outcome, so its presence would
        // prove nothing.
        if (!c.chooseOwnPath) {
            EXPECT_EQ(FileExists(target), saved);
        }
        if (saved) {
            EXPECT_FALSE(Context().readOnly) << "the copy under a new name is the user's own";
        }
        // The next case saves this same design through SavedDesign(), which must not start out
        // read-only.
        Context().readOnly = false;
        HeadlessUiPort().Clear();
    }
}

// Each case spoils one condition for saving in place and expects exactly one Save As dialog, which
// is then cancelled. A cancelled save must leave the name and the changes alone; the writable
// design must be saved with no dialog at all.
TEST_F(DocumentSaveTest, SaveWritesInPlaceOrGoesThroughSaveAs)
{
    struct Case {
        const char* what;
        // A captureless lambda converts to this plain function pointer. It runs after
        // SavedDesign(), on a design that could be saved in place, so whatever it changes is the
        // only reason for Save to ask.
        void (*prepare)(const std::string& own);
        bool asks;
        bool permissions = false;  // root writes any file: the case says nothing there
    } cases[] = {
        {"a writable design file", [](const std::string&) {}, false},
        {"untitled", [](const std::string&) { SetDesignName(""); }, true},
        {"locked", [](const std::string&) { DocumentDesignContext(*GetLayerTable()).readOnly = true; }, true},
        {"from a CAM350 file",
         [](const std::string&) { DocumentDesignContext(*GetLayerTable()).cameFromCam350 = true; }, true},
        {"its file is gone", [](const std::string& own) { std::filesystem::remove(own); }, true},
        {"its file is read-only",
         [](const std::string& own) {
             std::filesystem::permissions(own, std::filesystem::perms::owner_read,
                                          std::filesystem::perm_options::replace);
         },
         true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permission bits do not stop root from writing, so Save would succeed in place and the
        // expected dialog would not come.
        if (c.permissions && ::geteuid() == 0)
            continue;
        const std::string own = SavedDesign("save" + std::to_string(++n) + ".prdx");
        c.prepare(own);
        // Read after prepare(), because the untitled case empties the name: there the expected
        // name is "" and not the path in own.
        const std::string before = GetDesignEnv().DesignName;
        GetDesignEnv().Modified = 1;
        // Pushed even for the case that must not ask. Should Save open a dialog there, it is
        // cancelled, and the dialog count and the result both show it.
        HeadlessUiPort().PushFileAnswer(std::nullopt);
        const DocumentSave result = SaveDocument(Design());
        EXPECT_EQ(HeadlessUiPort().FileDialogs().size(), c.asks ? 1u : 0u);
        EXPECT_EQ(SaveName(result), SaveName(c.asks ? DocumentSave::Cancelled : DocumentSave::Saved));
        EXPECT_EQ(GetDesignEnv().DesignName, before);
        EXPECT_EQ(IsDesignChanged(), c.asks);
        // Both flags belong to the design's context and not to the case; left set, they would make
        // a later case ask for the wrong reason.
        Context().readOnly = Context().cameFromCam350 = false;
        HeadlessUiPort().Clear();
    }
}

// SaveDocument() and DoFileSave() are separate ways into a save, so each gets its own cancelled
// dialog. Reading the Gerber file back and comparing the full text shows that neither touched it.
TEST_F(DocumentSaveTest, AGerberFileOpenedAsADesignIsNeverOverwrittenByASave)
{
    const std::string gerber = File("top.gbr", kGerber);
    ASSERT_EQ(OpenDocument(gerber, Design()), DocumentOpen::Opened);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(SaveName(SaveDocument(Design())), "cancelled");
    EXPECT_EQ(HeadlessUiPort().FileDialogs().size(), 1u) << "Save asks for a design path";
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(SaveName(DoFileSave(Design())), "cancelled");
    EXPECT_EQ(Read(gerber), kGerber);

    // Nobody can be asked: the design goes beside the Gerber file under a design name.
    EXPECT_TRUE(SaveDesignUnasked(Design()));
    EXPECT_EQ(Read(gerber), kGerber);
    EXPECT_EQ(GetDesignEnv().DesignName, Path("top.prdx"));
    EXPECT_TRUE(FileExists(Path("top.prdx")));
}

// Checks the proposal twice: first as the dialog receives it, with the folder of the Gerber file,
// then through ProposedDesignFileName() alone for the unusual names.
TEST_F(DocumentSaveTest, SaveAsOfADesignFromAnotherFileProposesItsBaseNameAsADesign)
{
    const std::string gerber = File("top.gbr", kGerber);
    ASSERT_EQ(OpenDocument(gerber, Design()), DocumentOpen::Opened);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(SaveName(SaveDocument(Design())), "cancelled");
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].fileName, "top.prdx");
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].folder, m_folder.Path());

    // A design extension is kept in either case of letters; another one is replaced from the last
    // dot on, so a.b.gbr gives a.b.prdx. A name without an extension gets one added, and .gbr
    // counts as a name that merely starts with a dot, giving .gbr.prdx.
    struct Case {
        const char* path;
        const char* proposed;
    } cases[] = {
        {"/jobs/board.prdx", "board.prdx"}, {"/jobs/board.PRDX", "board.PRDX"}, {"/jobs/top.gtl", "top.prdx"},
        {"/jobs/a.b.gbr", "a.b.prdx"},      {"/jobs/drill", "drill.prdx"},      {"/jobs/.gbr", ".gbr.prdx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedDesignFileName(c.path), c.proposed) << c.path;
}

// The target is a customer's Gerber file. With a window the user is asked and Yes replaces it;
// without one nothing is asked, the refusal goes to the log and the file stays, even with a Yes
// waiting in the queue.
TEST_F(DocumentSaveTest, ASaveOverAFileThatIsNoDesignAsksWithItsKindAndABatchNeverReplacesIt)
{
    struct Case {
        const char* what;
        bool window;
        bool dialog;  // chosen in the Save As dialog, else named by a macro
        int answer;  // to the question, when it is asked
        // A refusal has two results: Cancelled when the path came from the dialog, Failed when a
        // caller named it. Callers that treat a cancel differently from an error depend on this.
        DocumentSave result;
    } cases[] = {
        {"dialog, Yes", true, true, IdYes, DocumentSave::Saved},
        {"dialog, No", true, true, IdNo, DocumentSave::Cancelled},
        {"macro, Yes", true, false, IdYes, DocumentSave::Saved},
        {"macro, No", true, false, IdNo, DocumentSave::Failed},
        {"batch dialog, a Yes scripted", false, true, IdYes, DocumentSave::Cancelled},
        {"batch macro, a Yes scripted", false, false, IdYes, DocumentSave::Failed},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::FakeWindowSide window;
        // With drawingWindow false the run counts as a batch. The fake is made anew in each turn
        // of the loop, so the setting ends with the case.
        window.drawingWindow = c.window;
        const std::string own = SavedDesign("kind" + std::to_string(++n) + ".prdx");
        const std::string customer = File("customer" + std::to_string(n) + ".gtl", kGerber);
        HeadlessUiPort().PushAnswer(c.answer);
        DocumentSave result;
        if (c.dialog) {
            HeadlessUiPort().PushFileAnswer(customer);
            result = SaveDocumentAs(Design());
        } else {
            result = SaveDesignAs(Design(), customer);
        }
        EXPECT_EQ(SaveName(result), SaveName(c.result));
        const bool replaced = c.result == DocumentSave::Saved;
        // Two independent checks on the target: its text is no longer the Gerber text, and it is
        // recognised as a design file. Both must agree with the expected result, so a file that
        // was damaged but not replaced would fail.
        EXPECT_EQ(Read(customer) == kGerber, !replaced);
        EXPECT_EQ(IsNativeDesignFile(customer), replaced);
        EXPECT_EQ(GetDesignEnv().DesignName, replaced ? customer : own);
        const std::string question =
            "\"" + customer + "\" is a Gerber file, not a Pradelix design.\nDo you want to replace it with the design?";
        // The full question is compared, because it has to name both the file and its kind.
        // Question and log line exclude each other: one appears with a window, the other without.
        EXPECT_EQ(Shown(question), c.window ? 1 : 0);
        EXPECT_EQ(Logged("Not saved: \"" + customer + "\" is a Gerber file, not a Pradelix design."), !c.window);
        HeadlessUiPort().Clear();
        // Clearing the UI record leaves the log to be reset on its own, so that the Logged() check
        // of each case sees its own entries.
        ResetLogList();
    }
}

// Pads of a macro aperture as a board program writes them, and a track.
const char* const kMacroGerber = "%FSLAX46Y46*%\n%MOMM*%\n%AMRoundRect*\n0 Rectangle with rounded corners*\n"
                                 "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n1,1,$1+$1,$2,$3*\n1,1,$1+$1,$4,$5*\n"
                                 "1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n20,1,$1+$1,$2,$3,$4,$5,0*\n"
                                 "20,1,$1+$1,$4,$5,$6,$7,0*\n20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*%\n"
                                 "%ADD10RoundRect,0.25X-1.1X0.325X-1.1X-0.325X1.1X-0.325X1.1X0.325X0*%\n"
                                 "%ADD11RoundRect,0.25X-0.325X-1.1X0.325X-1.1X0.325X1.1X-0.325X1.1X0*%\n"
                                 "%ADD12C,0.5*%\nG01*\nD10*\nX1000000Y1000000D03*\nD11*\nX5000000Y1000000D03*\n"
                                 "D12*\nX1000000Y1000000D02*\nX5000000Y1000000D01*\nM02*\n";

// The file without its "Created" line, which holds the time of the save.
std::string WithoutCreated(const std::string& text)
{
    std::istringstream in(text);
    std::string out, line;
    // getline drops the newline and the loop puts it back, so the output ends in one even where
    // the input did not. That is harmless to the comparison, since both texts pass through here.
    while (std::getline(in, line))
        if (line.find("\tCreated\t") == std::string::npos)
            out += line + "\n";
    return out;
}

// Opening and saving must reach a fixed point. One file is saved after a single reopen and another
// after ten more close and open rounds; apart from the time line the two must be equal, so a
// change that builds up with each open, such as a renamed aperture, shows.
TEST_F(DocumentSaveTest, ADesignClosedAndOpenedAgainSavesAsItDidTheFirstTime)
{
    ASSERT_EQ(OpenDocument(File("pads.gtl", kMacroGerber), Design()), DocumentOpen::Opened);
    const std::string design = Path("pads.prdx");
    ASSERT_EQ(SaveDesignAs(Design(), design), DocumentSave::Saved);
    ASSERT_TRUE(CloseDocument(Design()));
    ASSERT_EQ(OpenDocumentFile(design, Design()), DocumentOpen::Opened);
    // The first open brings the customs up to date; saved so, the design opens unchanged.
    ASSERT_EQ(SaveDesignAs(Design(), design), DocumentSave::Saved);
    ASSERT_TRUE(CloseDocument(Design()));
    ASSERT_EQ(OpenDocumentFile(design, Design()), DocumentOpen::Opened);
    ASSERT_EQ(SaveDesignAs(Design(), Path("first.prdx")), DocumentSave::Saved);
    const std::string first = Read(Path("first.prdx"));
    // The comparison is only worth something when custom apertures are in the file, so the test
    // stops here if the import did not keep them.
    ASSERT_NE(first.find("RoundRect"), std::string::npos) << "the pads are custom apertures";
    // The opens so far may report their own changes; only messages from the ten rounds below are
    // searched for a rename.
    HeadlessUiPort().Clear();
    // Nothing is saved inside the loop, so the file on disk stays the same. Whatever differs
    // afterwards was carried in memory from one open to the next.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(CloseDocument(Design()));
        ASSERT_EQ(OpenDocumentFile(design, Design()), DocumentOpen::Opened);
    }
    ASSERT_EQ(SaveDesignAs(Design(), Path("tenth.prdx")), DocumentSave::Saved);
    for (const auto& m : HeadlessUiPort().Messages())
        EXPECT_EQ(m.request.text.find("renamed"), std::string::npos) << m.request.text;
    EXPECT_EQ(WithoutCreated(Read(Path("tenth.prdx"))), WithoutCreated(first));
}

// An unknown section travels in memory from open to save. The test first shows that it survives a
// round trip, then closes the design and starts a new one, whose file must not contain it.
TEST_F(DocumentSaveTest, AClosedDesignsKeptSectionsAreNotSavedWithTheNextOne)
{
    ASSERT_EQ(OpenDocument(File("kept.gtl", kGerber), Design()), DocumentOpen::Opened);
    const std::string design = Path("kept.prdx");
    ASSERT_EQ(SaveDesignAs(Design(), design), DocumentSave::Saved);
    ASSERT_TRUE(CloseDocument(Design()));
    // A section of a later version: kept, and written again with the design.
    std::ofstream(design, std::ios::app) << "$LaterSection\r\nfrom a later version\r\n$End\r\n";
    ASSERT_EQ(OpenDocumentFile(design, Design()), DocumentOpen::Opened);
    ASSERT_EQ(SaveDesignAs(Design(), Path("again.prdx")), DocumentSave::Saved);
    // Stops the test if the section was not kept at all, since its absence from the new design
    // would then prove nothing.
    ASSERT_NE(Read(Path("again.prdx")).find("$LaterSection"), std::string::npos);

    ASSERT_TRUE(CloseDocument(Design()));
    ASSERT_TRUE(NewDocument(Design()));
    ASSERT_EQ(SaveDesignAs(Design(), Path("new.prdx")), DocumentSave::Saved);
    EXPECT_EQ(Read(Path("new.prdx")).find("$LaterSection"), std::string::npos);
}

TEST_F(DocumentSaveTest, AFailedSaveNamesItsReasonInTheBox)
{
    ASSERT_EQ(OpenDocument(File("top.gbr", kGerber), Design()), DocumentOpen::Opened);
    // The flag must be down before the save, otherwise finding it set afterwards would not show
    // that this save raised it.
    EXPECT_FALSE(AnySaveFailed());
    // The folder "gone" is never created, so writing there fails with the system's "No such file
    // or directory", which is the reason the message box has to repeat.
    const std::string target = Path("gone/top.prdx");
    EXPECT_EQ(SaveName(SaveDesignAs(Design(), target)), "failed");
    EXPECT_TRUE(AnySaveFailed());
    bool named = false;
    // rfind with position 0 matches only at the start, which makes it a prefix test: the box must
    // open with the failure and give the reason further on.
    for (const auto& m : HeadlessUiPort().Messages())
        named = named ||
            (m.request.text.rfind("Save failed.\n", 0) == 0 &&
             m.request.text.find("No such file or directory") != std::string::npos);
    EXPECT_TRUE(named) << "the box says why";
    EXPECT_FALSE(FileExists(target));
}

// Counts only layers that hold something, so empty layers in the table do not disturb the expected
// numbers.
int LayersWithData(const CLayerTable& design)
{
    int n = 0;
    for (int i = 0; i < design.GetCount(); ++i)
        n += !design.GetLayer(i)->IsEmpty(true);
    return n;
}

// Several files chosen in File > Open open one after the other: the first makes the design, the
// Gerber files after it join it as layers; none is dropped.
TEST_F(DocumentSaveTest, FileOpenOpensEveryChosenFile)
{
    const std::vector<std::string> files = {File("top.gtl", kGerber), File("bottom.gbl", kGerber),
                                            File("mask.gts", kGerber)};
    // PushFileAnswer() carries a single path, so a choice of several files needs the full reply,
    // with ok set as if the user had confirmed the dialog.
    FileDialogReply reply;
    reply.ok = true;
    reply.files = files;
    HeadlessUiPort().PushFileDialogReply(reply);
    FileOpenCommand(Design());
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_TRUE(HeadlessUiPort().FileDialogs()[0].multiSelect);
    EXPECT_EQ(LayersWithData(Design()), 3);
    EXPECT_NE(GetDesignEnv().DesignLoaded, 0);
}

// One session, step by step: the filter list, a Gerber file joining a changed design, the same
// file offered twice, a drill file, and last a design file that would replace everything. The
// layer counts build on each other, so a step put in between shifts the later numbers.
TEST_F(DocumentSaveTest, FileOpenOffersGerberFilesAndAsksOnlyWhatTheOpenPutsAtStake)
{
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    FileOpenCommand(Design());
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    const std::string filter = HeadlessUiPort().FileDialogs()[0].filter;
    // The order of the filter entries is checked by their positions. A missing first or second
    // entry gives npos, the largest size_t, and so fails the comparison in which it stands on the
    // left.
    const size_t design = filter.find("Pradelix database("), cam = filter.find("CAM350 database("),
                 gerber = filter.find("Gerber Files("), all = filter.find("All Files(*.*)");
    ASSERT_NE(gerber, std::string::npos) << filter;
    EXPECT_LT(design, cam);
    EXPECT_LT(cam, gerber);
    EXPECT_LT(gerber, all);
    // The search starts at the Gerber entry, so a *.gbr pattern standing only in an earlier entry
    // does not count.
    EXPECT_NE(filter.find("*.gbr", gerber), std::string::npos) << filter;
    HeadlessUiPort().Clear();

    // A Gerber file joins a changed design without the save question: the design stays open.
    const std::string top = File("top.gtl", kGerber);
    ASSERT_EQ(OpenDocument(top, Design()), DocumentOpen::Opened);
    GetDesignEnv().Modified = 1;
    EXPECT_EQ(OpenDocumentFile(File("bottom.gbl", kGerber), Design()), DocumentOpen::AddedLayer);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(LayersWithData(Design()), 2);

    // A file a layer was read from asks before it is added again.
    const std::string again = "\"top.gtl\" is already layer 1";
    HeadlessUiPort().PushAnswer(IdNo);
    // Declining the question is reported as Failed, the same result as an open that went wrong;
    // the layer count below shows that nothing was added.
    EXPECT_EQ(OpenDocumentFile(top, Design()), DocumentOpen::Failed);
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    // Only the start of the question is compared, with its text printed on failure. The file is
    // named without its folder, together with the number of the layer it was read into.
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text.rfind(again, 0), 0u)
        << HeadlessUiPort().Messages()[0].request.text;
    EXPECT_EQ(LayersWithData(Design()), 2);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(OpenDocumentFile(top, Design()), DocumentOpen::AddedLayer);
    EXPECT_EQ(LayersWithData(Design()), 3);
    EXPECT_TRUE(IsDesignChanged()) << "nothing asked to save it";
    // So does an NC drill file; the design keeps its name.
    const std::string name = GetDesignEnv().DesignName;
    EXPECT_EQ(OpenDocumentFile(File("holes.drl", "M48\nINCH\nT1C0.035\n%\nT1\nX01Y01\nM30\n"), Design()),
              DocumentOpen::AddedLayer);
    EXPECT_EQ(GetDesignEnv().DesignName, name);
    // Four layers: top, bottom, top a second time, and the drill file.
    EXPECT_EQ(LayersWithData(Design()), 4);
    // The record still holds the two questions about top.gtl, so a limit of two means that the
    // drill file asked nothing.
    EXPECT_TRUE(HeadlessUiPort().Messages().size() <= 2u) << HeadlessUiPort().Messages().back().request.text;

    // A design file replaces the design: its changes are offered for saving first.
    const std::string saved = Path("replacing.prdx");
    ASSERT_EQ(SaveDesignAs(Design(), saved), DocumentSave::Saved);
    GetDesignEnv().Modified = 1;
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdCancel);
    // Cancel at the save question gives up the whole open, which is reported as Failed. The
    // question names the file without its folder.
    EXPECT_EQ(OpenDocumentFile(saved, Design()), DocumentOpen::Failed);
    EXPECT_EQ(Shown("Save changes to replacing.prdx?"), 1);
}

// Works with the real lock file, where other tests only set the readOnly flag. After a Save As the
// lock file must stand beside the new design and be gone from the old one, or others would find
// the old file still locked.
TEST_F(DocumentSaveTest, SaveAsMovesTheLockToTheNewFile)
{
    const std::string own = SavedDesign("locked.prdx");
    ASSERT_TRUE(Context().IsLockHeld()) << Context().lockMessage;
    ASSERT_TRUE(FileExists(LockPathFor(own)));
    const std::string target = Path("moved.prdx");
    HeadlessUiPort().PushFileAnswer(target);
    EXPECT_EQ(SaveName(SaveDocumentAs(Design())), "saved");
    EXPECT_TRUE(FileExists(LockPathFor(target)));
    EXPECT_FALSE(FileExists(LockPathFor(own)));
    EXPECT_TRUE(Context().IsLockHeld());
}

// DoFileSave() repeats the dialog after the locked path was refused. For {"=", "=", "new"} it
// shows three dialogs and two warnings, then saves; a cancel at any point ends the loop with the
// changes kept.
TEST_F(DocumentSaveTest, DoFileSaveAsksAgainAfterTheLockedPathAndReportsACancel)
{
    struct Case {
        const char* what;
        bool locked;
        // One entry for each dialog: nullopt cancels it, "=" gives the design's own path, and
        // other text stands for a fresh path made for the case, so the word "new" itself is never
        // used as a file name.
        std::vector<std::optional<std::string>> answers;  // "=" stands for the design's own path
        DocumentSave result;
        int dialogs;
        int warnings;
    } cases[] = {
        {"writable: saved in place", false, {}, DocumentSave::Saved, 0, 0},
        {"locked, cancelled", true, {std::nullopt}, DocumentSave::Cancelled, 1, 0},
        {"locked, own path then cancelled", true, {"=", std::nullopt}, DocumentSave::Cancelled, 2, 1},
        {"locked, own path then a new one", true, {"=", "new"}, DocumentSave::Saved, 2, 1},
        // The asks are bounded: the locked path given again and again ends as a failure.
        {"locked, own path every time", true, {"=", "=", "=", "="}, DocumentSave::Failed, kMaxSaveAsAsks,
         kMaxSaveAsAsks},
        {"locked, own path twice then a new one", true, {"=", "=", "new"}, DocumentSave::Saved, 3, 2},
        // A headless run without a scripted answer cancels the dialog.
        {"locked, nothing scripted", true, {}, DocumentSave::Cancelled, 1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string own = SavedDesign("close" + std::to_string(++n) + ".prdx");
        Context().readOnly = c.locked;
        const std::string fresh = Path("fresh" + std::to_string(n) + ".prdx");
        for (const auto& a : c.answers) {
            // Choosing the own path brings up two messages in a fixed order, the replace question
            // and then the warning. The answers are queued in that order, ahead of the path for
            // the dialog.
            if (a && *a == "=") {
                HeadlessUiPort().PushAnswer(IdYes);  // replace the existing file
                HeadlessUiPort().PushAnswer(IdOk);  // the locked-file warning
            }
            HeadlessUiPort().PushFileAnswer(!a ? std::nullopt : std::optional<std::string>(*a == "=" ? own : fresh));
        }
        GetDesignEnv().Modified = 1;
        EXPECT_EQ(SaveName(DoFileSave(Design())), SaveName(c.result));
        EXPECT_EQ(static_cast<int>(HeadlessUiPort().FileDialogs().size()), c.dialogs);
        EXPECT_EQ(Shown(LockedWarning(own)), c.warnings);
        EXPECT_EQ(IsDesignChanged(), c.result != DocumentSave::Saved);
        Context().readOnly = false;
        HeadlessUiPort().Clear();
    }
}

// The same table runs for Close and for New, since both must ask the same question and stop for
// the same reasons. What differs is the state afterwards: Close leaves no design and no name, New
// leaves an untitled, unchanged one.
TEST_F(DocumentSaveTest, CloseAndNewAskToSaveChangesAndStopOnCancel)
{
    struct Case {
        const char* what;
        bool modified;
        bool prompt;
        std::vector<int> answers;
        bool untitled;  // Yes then goes through Save As, which is cancelled
        bool goesOn;
        bool written;
        // Counts only the save question, so other messages shown during the operation do not
        // matter.
        int questions;
    } cases[] = {
        {"no changes", false, true, {}, false, true, false, 0},
        {"yes saves", true, true, {IdYes}, false, true, true, 1},
        {"no discards", true, true, {IdNo}, false, true, false, 1},
        {"cancel stops", true, true, {IdCancel}, false, false, false, 1},
        {"yes, save as cancelled: stops", true, true, {IdYes}, true, false, false, 1},
        {"the question turned off", true, false, {}, false, true, false, 0},
    };
    for (bool isNew : {false, true}) {
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(isNew ? "New: " : "Close: ") + c.what);
            // The file names start with "shut" or "new", so the two rounds do not meet each
            // other's files. After a Close case this imports the Gerber file again; after a New
            // case it saves the blank design.
            const std::string own = SavedDesign(std::string(isNew ? "new" : "shut") + std::to_string(++n) + ".prdx");
            // Gives the open design the untitled name, so that answering Yes leads to Save As. The
            // nullopt queued below cancels that, and the whole close or new must then stop.
            if (c.untitled)
                SetDesignName(Path("untitled.prdx"));
            GetDesignEnv().Modified = c.modified;
            SetSavePrompt(c.prompt);
            for (int a : c.answers)
                HeadlessUiPort().PushAnswer(a);
            HeadlessUiPort().PushFileAnswer(std::nullopt);
            // The file's time is set back an hour, so that a save in the same clock tick as the
            // setup still changes it. An equal time afterwards means that the file was not
            // written.
            const auto old = std::filesystem::last_write_time(own) - std::chrono::hours(1);
            std::filesystem::last_write_time(own, old);
            const bool wentOn = isNew ? NewDocument(Design()) : CloseDocument(Design());
            EXPECT_EQ(wentOn, c.goesOn);
            int questions = 0;
            for (const auto& m : HeadlessUiPort().Messages())
                questions += m.request.text.rfind("Save changes to ", 0) == 0;
            EXPECT_EQ(questions, c.questions);
            EXPECT_EQ(std::filesystem::last_write_time(own) != old, c.written);
            if (!c.goesOn) {
                EXPECT_TRUE(IsDesignOpen()) << "the design stays";
                EXPECT_TRUE(IsDesignChanged());
            } else if (isNew) {
                EXPECT_TRUE(IsDesignOpen());
                EXPECT_TRUE(IsUntitledDesign()) << GetDesignEnv().DesignName;
                EXPECT_FALSE(IsDesignChanged());
            } else {
                EXPECT_FALSE(IsDesignOpen());
                EXPECT_EQ(GetDesignEnv().DesignName, "");
                EXPECT_FALSE(FileExists(LockPathFor(own))) << "closing gives the lock up";
            }
            // The setting outlives the case; left off, it would silence the question in every case
            // that follows.
            SetSavePrompt(true);
            HeadlessUiPort().Clear();
        }
    }
}

// Sets a layer and a D-code that cannot be right, then calls AfterDesignLoaded() directly. It must
// correct both and run one macro: OnNew or OnOpen according to newDesign, or for an opened design
// a macro called loaded, which takes the place of OnOpen and brings a note.
TEST_F(DocumentSaveTest, AfterALoadTheLayerAndDcodeAreValidAndTheMacroHooksRun)
{
    struct Case {
        const char* macros;
        bool newDesign;
        // An empty text means that no hook is expected to run; Logged() would find it in any
        // entry, so the check is skipped then.
        const char* ran;  // logged
        const char* notRan;
        bool note;
    } cases[] = {
        {"MACRO OnNew\nLOGMESSAGE 0, \"hook OnNew\"\nENDMACRO\nMACRO OnOpen\nLOGMESSAGE 0, \"hook OnOpen\"\nENDMACRO\n",
         true, "hook OnNew", "hook OnOpen", false},
        {"MACRO OnNew\nLOGMESSAGE 0, \"hook OnNew\"\nENDMACRO\nMACRO OnOpen\nLOGMESSAGE 0, \"hook OnOpen\"\nENDMACRO\n",
         false, "hook OnOpen", "hook OnNew", false},
        {"MACRO loaded\nLOGMESSAGE 0, \"hook loaded\"\nENDMACRO\nMACRO OnOpen\nLOGMESSAGE 0, \"hook "
         "OnOpen\"\nENDMACRO\n",
         false, "hook loaded", "hook OnOpen", true},
        {"MACRO loaded\nLOGMESSAGE 0, \"hook loaded\"\nENDMACRO\n", true, "", "hook loaded", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macros);
        // A new session for each case, because the hooks and their log lines share names across
        // cases and a leftover could pass for this case's result.
        ResetSession();
        ASSERT_TRUE(InitializeProgram());
        HeadlessUiPort().Clear();
        ASSERT_EQ(OpenDocument(File("hooks" + std::to_string(++n) + ".gbr", kGerber), Design()), DocumentOpen::Opened);
        MacroLibrary().LoadMacroFile(File("hooks" + std::to_string(n) + ".mac", c.macros));
        // The layer is far beyond the table and must fall back to 0. D-code 3 is not defined, and
        // the search upward ends at D10, the only aperture in the Gerber text.
        GetDesignEnv().ActiveLayer = 5000;
        GetDesignEnv().CurrentDcode = 3;
        EXPECT_TRUE(AfterDesignLoaded(Design(), c.newDesign));
        EXPECT_EQ(GetDesignEnv().ActiveLayer, 0);
        EXPECT_EQ(GetDesignEnv().CurrentDcode, 10) << "the first defined D-code at or above";
        if (*c.ran) {
            EXPECT_TRUE(Logged(c.ran));
        }
        EXPECT_FALSE(Logged(c.notRan));
        EXPECT_EQ(Shown(kLoadedMacroNote), c.note ? 1 : 0);
    }
}

// Goes through the command numbers instead of calling the document functions, so it fails when a
// command is not connected. The steps depend on each other: the file written first is the one
// saved in place and opened again further down.
TEST_F(DocumentSaveTest, TheFileMenuCommandsReachTheDocument)
{
    SavedDesign("menu.prdx");
    struct Case {
        int number;
        std::vector<int> answers;
        const char* file;  // chosen in the dialog
    } cases[] = {
        {1930, {}, "menu-as.prdx"}, {1715, {IdYes}, "menu-export.bxd"},  // the loss-of-data question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(HasCommandOperation(c.number));
        for (int a : c.answers)
            HeadlessUiPort().PushAnswer(a);
        HeadlessUiPort().PushFileAnswer(Path(c.file));
        EXPECT_TRUE(RunCommandOperation(c.number, 0));
        EXPECT_TRUE(FileExists(Path(c.file)));
        HeadlessUiPort().Clear();
    }
    // Save writes the design in place, without a question.
    std::filesystem::remove(Path("menu-as.prdx"));
    // An empty file is put in place because Save asks for a path when the design's file is gone.
    // Whatever it holds afterwards came from this save, which also shows that the export before
    // did not change the design's name.
    std::ofstream(Path("menu-as.prdx")) << "";
    ASSERT_TRUE(HasCommandOperation(1940));
    EXPECT_TRUE(RunCommandOperation(1940, 0));
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_NE(Read(Path("menu-as.prdx")), "");
    // New makes an untitled one; Open asks for a file and reads it in place of the design.
    ASSERT_TRUE(RunCommandOperation(1870, 0));
    EXPECT_TRUE(IsUntitledDesign());
    HeadlessUiPort().PushFileAnswer(Path("menu-as.prdx"));
    ASSERT_TRUE(RunCommandOperation(1880, 0));
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Open");
    EXPECT_EQ(GetDesignEnv().DesignName, Path("menu-as.prdx"));
    EXPECT_FALSE(IsUntitledDesign());
}

// Runs EXITAPP from a real macro and looks only at the disk. Just the argument 1 may write the
// design; without an argument, or with 0, the program closes and the changes are not saved.
TEST_F(DocumentSaveTest, ExitAppWithATrueArgumentSavesTheDesignBeforeClosing)
{
    struct Case {
        const char* exit;
        bool saved;
    } cases[] = {{"EXITAPP 1", true}, {"EXITAPP", false}, {"EXITAPP 0", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        // EXITAPP leaves the program in its closing state, so each case needs a session started
        // afresh before the next macro can prove anything.
        ResetSession();
        ASSERT_TRUE(InitializeProgram());
        const std::string own = SavedDesign("exit" + std::to_string(++n) + ".prdx");
        // With the design's file removed, its existence after the run tells directly whether the
        // exit saved it.
        std::filesystem::remove(own);
        MacroLibrary().LoadMacroFile(
            File("exit" + std::to_string(n) + ".mac", std::string("MACRO Main\n") + c.exit + "\nENDMACRO\n"));
        EXPECT_TRUE(MacroLibrary().RunMacro("Main"));
        EXPECT_TRUE(IsAppClosing());
        EXPECT_EQ(FileExists(own), c.saved);
    }
}

TEST_F(DocumentSaveTest, TheWindowTitleNamesTheDesignAndSaysWhenItIsReadOnly)
{
    CLayerTable& design = *GetLayerTable();
    EXPECT_EQ(DocumentWindowTitle(design), "Untitled - Pradelix");
    const std::string path = File("board.gtl", kGerber);
    ASSERT_EQ(OpenDocument(path, design), DocumentOpen::Opened);
    // The title shows the name without its folder. If the name had no slash, npos + 1 wraps to 0
    // and the whole name is taken.
    const std::string name = GetDesignEnv().DesignName.substr(GetDesignEnv().DesignName.find_last_of('/') + 1);
    EXPECT_EQ(DocumentWindowTitle(design), name + " - Pradelix");
    DocumentDesignContext(design).readOnly = true;
    EXPECT_EQ(DocumentWindowTitle(design), name + " (Read Only) - Pradelix");
    DocumentDesignContext(design).readOnly = false;
}

// An empty path means that the caller named none, so the dialog is opened. Its cancel comes back
// as Cancelled and the design's file keeps its contents.
TEST_F(DocumentSaveTest, TheMacroSaveAsWithoutAPathFailsWhenTheDialogIsCancelled)
{
    const std::string own = SavedDesign("asked.prdx");
    const std::string before = Read(own);
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_EQ(SaveDesignAs(Design(), ""), DocumentSave::Cancelled);
    EXPECT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(Read(own), before);
}

// SAVEAS with a path saves without asking, SAVEAS alone opens the dialog. A cancel there stops the
// macro and must leave the design name and the current folder as they were. Each case checks as
// well that the first design file was not rewritten.
TEST_F(DocumentSaveTest, TheMacroSaveAsSavesUnderTheNameAndStopsTheRunWhenCancelled)
{
    const std::string own = SavedDesign("mac.prdx");
    const std::string before = Read(own);
    struct Case {
        const char* what;
        std::string line;
        std::optional<std::string> answer;  // the Save As dialog's, when it is asked
        bool saved;
        const char* log;
    } cases[] = {
        {"named", "SAVEAS \"" + Path("named.prdx") + "\"\n", std::nullopt, true, nullptr},
        {"asked", "SAVEAS\n", Path("asked.prdx"), true, nullptr},
        {"cancelled", "SAVEAS\n", std::nullopt, false, "User stopped at line: 2"},
    };
    // The order matters: the log is not reset between the cases, so the one that logs a stop has
    // to come last, or the saved cases would find its entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        const std::string name = GetDesignEnv().DesignName;
        const std::string folder = CurrentFolder();
        // An answer is queued only when the dialog is due. Given to the named case, it could
        // remain in the queue for a later one.
        if (c.line == "SAVEAS\n")
            HeadlessUiPort().PushFileAnswer(c.answer);
        const std::string macro = Path(std::string(c.what) + ".mac");
        MacroLibrary().LoadMacroFile(File(std::string(c.what) + ".mac", "MACRO Main\n" + c.line + "ENDMACRO\n"));
        MacroLibrary().RunMacro("Main");
        if (c.saved) {
            const std::string target = c.answer ? *c.answer : Path("named.prdx");
            EXPECT_TRUE(FileExists(target));
            EXPECT_EQ(GetDesignEnv().DesignName, target);
            EXPECT_FALSE(Logged("User stopped"));
        } else {
            EXPECT_EQ(GetDesignEnv().DesignName, name);
            EXPECT_TRUE(Logged(c.log));
            EXPECT_EQ(CurrentFolder(), folder);
        }
        EXPECT_EQ(Read(own), before);
    }
}

namespace {

// The navigator's updates as the window would receive them.
class CountingNavigator : public INavigatorUpdates {
public:
    void Reload() override { ++reloads; }
    void HideAnalysisProperties() override { ++hides; }
    int reloads = 0;
    int hides = 0;
};

// Installs a counting listener and compares the count before and after each step. The limits are
// lower bounds, so further reloads are allowed, but closing must add at least one to those that
// starting the design caused, and must hide the analysis properties.
TEST_F(DocumentSaveTest, StartingAndClosingADesignReloadsTheNavigator)
{
    CountingNavigator navigator;
    SetNavigatorUpdates(&navigator);
    ASSERT_TRUE(NewDocument(Design()));
    const int afterNew = navigator.reloads;
    EXPECT_GE(afterNew, 1);
    ASSERT_TRUE(CloseDocument(Design()));
    EXPECT_GT(navigator.reloads, afterNew);
    EXPECT_GE(navigator.hides, 1);
    SetNavigatorUpdates(nullptr);
}

}  // namespace
