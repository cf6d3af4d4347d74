// The document under the program's own wiring: the open chain's refusal, a Gerber file as a new
// design or as a layer of the loaded one, the unique design name, the untitled name and the check
// of layer extents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ProgramFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "shell/Document.h"
#include "shell/Startup.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

namespace {

// A flash at each corner of a square of the given side (inches).
std::string Gerber(double side)
{
    // The format line declares 2.4 coordinates, so an inch is 10000 units: side 37 gives 370000,
    // which still fits the six digits. Leading zeros are omitted by the format, so to_string needs
    // no padding. The flashes at (0,0), (s,0) and (s,s) already span the full side both ways, and
    // the 0.01 inch aperture adds half its width at each edge.
    const long long s = static_cast<long long>(side * 10000);
    return "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D03*\nX" + std::to_string(s) + "Y0D03*\nX" +
        std::to_string(s) + "Y" + std::to_string(s) + "D03*\nM02*\n";
}

class DocumentTest : public shelltest::ProgramTest {
protected:
    DocumentTest() : shelltest::ProgramTest("document") {}
    static bool Shown(const std::string& text)
    {
        // Compares the whole message text, so an expected string has to include the quoted path
        // and every line break. Logged below is looser and accepts the text anywhere within an
        // entry of the given type.
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }
    static bool Logged(const std::string& text, LOGENTRYTYPE type)
    {
        for (const tagBXLOG& e : LogEntries())
            if (e.type == type && e.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    static int Count(const std::string& text)
    {
        int n = 0;
        // The comparison adds 1 or 0, so a message shown twice counts twice. The extents test
        // needs this, as Shown could not tell one warning from two.
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text == text;
        return n;
    }

    // Only builds the path. The file exists once a test has saved a design there.
    std::string Saved() const { return m_folder / "saved.prdx"; }
};

const char* const kExtentsWarning =
    "The extents of one or more layers exceed 36 inches.\nPlease double check the 'm.n' format setting and re-load "
    "if necessary.";

}  // namespace

TEST_F(DocumentTest, AFileNoFormatTakesIsRefusedAndTheDesignStays)
{
    const std::string path = File("notes.txt", "just some words\nand more\n");
    // Set by hand without loading anything, so that an open which touched the name before refusing
    // the file would show up at the end.
    GetDesignEnv().DesignName = "/boards/kept.prdx";
    EXPECT_EQ(OpenDocument(path, *GetLayerTable()), DocumentOpen::Refused);
    const std::string refusal = std::string(kDocumentRefusal) + "\"" + path + "\"";
    // The expected text above is built from the constant, so it would follow any rewording. This
    // line pins the words themselves.
    EXPECT_EQ(refusal,
              "Not a valid design, 274-X, DPF, IPC-2581, ODB++, ODB++(X) or CAM350 file type: \"" + path + "\"");
    EXPECT_TRUE(Shown(refusal));
    EXPECT_TRUE(Logged(refusal, LOG_ERROR));
    EXPECT_EQ(GetDesignEnv().DesignName, "/boards/kept.prdx");
}

// File > Import > CAM350 hands the chosen file to the open chain, which refuses a file that is no
// CAM350 database; the design stays. A cancelled dialog does nothing.
TEST_F(DocumentTest, ACam350DatabaseGoesToTheOpenChainWhichRefusesIt)
{
    const std::string path = File("board.cam", "a CAM350 database\n");
    GetDesignEnv().DesignName = "/boards/kept.prdx";
    // The answer has to be queued before the command runs, because the headless port has no user
    // to wait for when the file dialog opens.
    HeadlessUiPort().PushFileAnswer(path);
    ImportCam350Command(*GetLayerTable());
    // An assert rather than an expect, as the next line indexes the first dialog and must not run
    // on an empty list.
    ASSERT_EQ(HeadlessUiPort().FileDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().FileDialogs()[0].title, "Import CAM350");
    EXPECT_TRUE(Shown(std::string(kDocumentRefusal) + "\"" + path + "\""));
    EXPECT_EQ(GetDesignEnv().DesignName, "/boards/kept.prdx");

    // Drops the refusal shown by the first half. Without this the check for no messages after the
    // cancelled dialog would fail.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    ImportCam350Command(*GetLayerTable());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(GetDesignEnv().DesignName, "/boards/kept.prdx");
}

TEST_F(DocumentTest, AGerberFileIsANewDesignOrALayerOfTheLoadedOne)
{
    const std::string first = File("top.gbr", Gerber(1)), second = File("bottom.gbr", Gerber(2));
    EXPECT_EQ(OpenDocument(first, *GetLayerTable()), DocumentOpen::Opened);
    EXPECT_EQ(GetDesignEnv().DesignName, first);
    // The same call gives a different result because a design is now loaded: the first file became
    // the design and gave it its path, the second only joins it.
    EXPECT_EQ(OpenDocument(second, *GetLayerTable()), DocumentOpen::AddedLayer);
    EXPECT_EQ(GetDesignEnv().DesignName, first) << "the design keeps its path";
    // Layers with content are counted instead of comparing GetCount, so empty layers in the table
    // do not matter.
    int nonEmpty = 0;
    for (int i = 0; i < GetLayerTable()->GetCount(); ++i)
        nonEmpty += !GetLayerTable()->GetLayer(i)->IsEmpty(true);
    EXPECT_EQ(nonEmpty, 2);
}

TEST_F(DocumentTest, ALayerWiderThan36InchesWarnsOnceAndNotUnderAMacro)
{
    // Only the first row warns. With the aperture, side 37 spans 37.01 inches and side 35 spans
    // 35.01, either side of the 36 inch limit. The last two rows keep the wide layers and turn on
    // one silencing condition each.
    struct Case {
        double side;
        int macroRunning;
        unsigned optionWord;
        bool warned;
    } cases[] = {{37, 0, 0, true}, {35, 0, 0, false}, {37, 1, 0, false}, {37, 0, kOptionNoExtentsWarning, false}};
    for (const Case& c : cases) {
        // Each row needs an empty session. With the previous row's design still loaded, the first
        // open would return AddedLayer instead of Opened.
        ResetSession();
        ASSERT_TRUE(InitializeProgram());
        HeadlessUiPort().Clear();
        ASSERT_EQ(OpenDocument(File("wide.gbr", Gerber(c.side)), *GetLayerTable()), DocumentOpen::Opened);
        ASSERT_EQ(OpenDocument(File("wide2.gbr", Gerber(c.side)), *GetLayerTable()), DocumentOpen::AddedLayer);
        // Both switches are set after the opens, while the messages were cleared before them. A
        // warning raised during opening would therefore be counted too, and break the expected 1
        // or 0.
        GetDesignEnv().MacroRunning = c.macroRunning;
        Options().optionWord = c.optionWord;
        EXPECT_EQ(CheckLayerExtents(*GetLayerTable()), c.warned) << c.side;
        EXPECT_EQ(Count(kExtentsWarning), c.warned ? 1 : 0) << c.side << ": one warning for two wide layers";
        GetDesignEnv().MacroRunning = 0;
    }
}

TEST_F(DocumentTest, UniqueAndUntitledDesignNames)
{
    const std::string folder = m_folder.Path();
    EXPECT_EQ(MakeUniqueDesignPath(folder + "/board.tgz"), folder + "/board.prdx");
    // An empty file is enough to take the name, since only its existence counts. The numbering
    // starts at 2, so board.prdx is followed by board(2).prdx and then board(3).prdx.
    File("board.prdx", "");
    EXPECT_EQ(MakeUniqueDesignPath(folder + "/board.tgz"), folder + "/board(2).prdx");
    File("board(2).prdx", "");
    EXPECT_EQ(MakeUniqueDesignPath(folder + "/board.tgz"), folder + "/board(3).prdx");

    // An empty name becomes untitled.prdx, and a name without an extension gains .prdx. The dot in
    // /work.d belongs to the folder and does not count as an extension, while .gbr is kept. The
    // untitled check ignores case and folder.
    struct Case {
        const char* name;
        const char* path;
        bool untitled;
    } cases[] = {{"", "untitled.prdx", true},
                 {"/work/Untitled.PRDX", "/work/Untitled.PRDX", true},
                 {"/work/board", "/work/board.prdx", false},
                 {"/work.d/board", "/work.d/board.prdx", false},
                 {"/work/board.gbr", "/work/board.gbr", false}};
    for (const Case& c : cases) {
        SetDesignName(c.name);
        EXPECT_EQ(GetDesignEnv().DesignName, c.path) << c.name;
        EXPECT_EQ(IsUntitledDesign(), c.untitled) << c.name;
    }
    // Cleared directly, because SetDesignName with an empty string would store untitled.prdx.
    GetDesignEnv().DesignName.clear();
    EXPECT_FALSE(IsUntitledDesign()) << "no path is not untitled";
}

TEST_F(DocumentTest, DroppedGerberFilesJoinAChangedDesignWithoutAQuestionButADesignFileAsks)
{
    CLayerTable& design = *GetLayerTable();
    ASSERT_EQ(OpenDocument(File("top.gbr", Gerber(1)), design), DocumentOpen::Opened);
    // Marks the design as changed, so a drop that asked about saving would leave a message for the
    // check below to find.
    GetDesignEnv().Modified = 1;
    const std::vector<std::string> gerbers = {File("inner.gbr", Gerber(2)), File("bottom.gbr", Gerber(3))};
    EXPECT_EQ(OpenDroppedFiles(gerbers, design), 2);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    int nonEmpty = 0;
    for (int i = 0; i < design.GetCount(); ++i)
        nonEmpty += !design.GetLayer(i)->IsEmpty(true);
    EXPECT_EQ(nonEmpty, 3);
    EXPECT_TRUE(SavePrompt()) << "the question is back for the next close";

    // A design file among them: the changed design is offered for saving first (No: its changes go).
    ASSERT_EQ(SaveDesignAs(design, Saved()), DocumentSave::Saved);
    // Marked again after the save, so the drop meets a changed design whatever the save did to the
    // mark.
    GetDesignEnv().Modified = 1;
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_EQ(OpenDroppedFiles({Saved()}, design), 1);
    // The question carries the file name alone, without its folder.
    EXPECT_TRUE(Shown("Save changes to saved.prdx?"));
    EXPECT_TRUE(IsNativeDesignFile(Saved()));
    EXPECT_FALSE(IsNativeDesignFile(gerbers[0]));
}
