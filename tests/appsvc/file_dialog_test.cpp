/*
 * Runs RunFileDialog without a window, against a headless UI port that hands out queued answers
 * and records the dialogs and message boxes asked for. A test queues the file answer first, then
 * the reply to any overwrite question, calls RunFileDialog, and reads the records back. Records
 * pile up until Clear, so later counts include the earlier calls of the same test.
 */
#include "AppFixture.h"
#include "appsvc/Messages.h"

#include <fstream>

namespace {

class FileDialogTest : public AppTest {
protected:
    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // before the path is handed to a dialog check.
    std::string Write(const std::string& name)
    {
        const std::string path = Folder() + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }
};

struct KindCase {
    const char* title;
    unsigned flags;
    bool save;
    bool mustExist;
    bool overwrite;
};

TEST_F(FileDialogTest, FlagsAndTitleGiveTheDialogsKind)
{
    // With flags 0 the title decides: the Export, Save and Report titles here give a save dialog,
    // "Open Design" and an empty title an open one. kFileDialogOpen and kFileDialogSave override
    // the title. The last two flags leave the kind alone and change one property each, so "Export
    // Gerber" with kFileDialogMustExist is still a save dialog that prompts.
    const KindCase cases[] = {
        {"Export Gerber", 0, true, false, true},
        {"Save Design", 0, true, false, true},
        {"Drill Report", 0, true, false, true},
        {"Open Design", 0, false, true, false},
        {"", 0, false, true, false},
        {"Export Gerber", kFileDialogOpen, false, true, false},
        {"Open Design", kFileDialogSave, true, false, true},
        {"Export Gerber", kFileDialogNoOverwritePrompt, true, false, false},
        {"Export Gerber", kFileDialogMustExist, true, true, true},
    };
    for (const auto& c : cases) {
        // Clearing in each round keeps the recorded list at one dialog. No answer is queued, so
        // the call comes back empty while its request is still recorded.
        HeadlessUiPort().Clear();
        EXPECT_FALSE(RunFileDialog(c.title, Folder(), "", "", "", c.flags));
        const auto asked = HeadlessUiPort().FileDialogs();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].save, c.save) << c.title << " " << c.flags;
        EXPECT_EQ(asked[0].fileMustExist, c.mustExist) << c.title << " " << c.flags;
        EXPECT_EQ(asked[0].overwritePrompt, c.overwrite) << c.title << " " << c.flags;
    }
}

TEST_F(FileDialogTest, ExportAsksBeforeOverwriting)
{
    const std::string existing = Write("top.gbr");
    // The dialog takes the file answer and the overwrite question takes IdNo, which leaves the
    // result empty although a file was chosen.
    HeadlessUiPort().PushFileAnswer(existing);
    HeadlessUiPort().PushAnswer(IdNo);
    EXPECT_FALSE(RunFileDialog("Export Gerber", Folder(), "", "", "gbr"));
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_NE(HeadlessUiPort().Messages()[0].request.text.find("already exists"), std::string::npos);
    HeadlessUiPort().PushFileAnswer(existing);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(RunFileDialog("Export Gerber", Folder(), "", "", "gbr"), existing);
    // Open dialogs never ask.
    HeadlessUiPort().PushFileAnswer(existing);
    EXPECT_EQ(RunFileDialog("Open Gerber", Folder(), "", "", "gbr"), existing);
    // One question from the refused export and one from the accepted export make 2; the open
    // dialog on the same existing file added none.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 2u);
}

TEST_F(FileDialogTest, DefaultExtensionsAndTheFolder)
{
    Write("plain");
    // The first extension of the list is added when the chosen name has none; space, semicolon and
    // comma separate, and a leading separator is skipped, so ";gbr,pho" turns "top" into
    // "top.gbr". A trailing dot counts as an extension and stops the addition.
    const struct {
        std::string chosen;
        const char* extensions;
        std::string result;
    } cases[] = {
        {Folder() + "/top", "gbr pho", Folder() + "/top.gbr"},
        {Folder() + "/top", ";gbr,pho", Folder() + "/top.gbr"},
        {Folder() + "/top.", "gbr pho", Folder() + "/top."},
        {Folder() + "/top.art", "gbr", Folder() + "/top.art"},
        {Folder() + "/plain", "gbr", Folder() + "/plain"},  // a file of that name exists
        {Folder() + "/top", "", Folder() + "/top"},
        {Folder() + "/Top.GBR", "gbr", Folder() + "/Top.GBR"},
    };
    GetEnvironment().Flags |= kFlagLowerCaseFileNames;  // never changes a path
    for (const auto& c : cases) {
        HeadlessUiPort().PushFileAnswer(c.chosen);
        // The marker value shows that the call really wrote the folder. Without
        // kFileDialogNoOverwritePrompt the existing "plain" would raise a question that has no
        // queued answer.
        std::string folder = "unchanged";
        EXPECT_EQ(RunFileDialog("Export Gerber", Folder(), "", "", c.extensions, kFileDialogNoOverwritePrompt, &folder),
                  c.result)
            << c.chosen;
        EXPECT_EQ(folder, Folder());
    }
}

TEST_F(FileDialogTest, SeveralFilesAndTheAcceptedFolder)
{
    FileDialogReply several;
    several.ok = true;
    several.files = {Folder() + "/a.gbr", Folder() + "/b.gbr"};
    HeadlessUiPort().PushFileDialogReply(several);
    std::string folder;
    const auto names = RunFileDialog("Open Gerber", Folder(), "", "", "", kFileDialogMultiSelect, &folder);
    ASSERT_TRUE(names);
    // Names come back without their folder, each ended by a null, with one more null closing the
    // list: 5 + 1 + 5 + 1 + 1 = 13. The length must be given, since a plain literal would stop at
    // the first null.
    EXPECT_EQ(*names, std::string("a.gbr\0b.gbr\0\0", 13));
    EXPECT_EQ(SplitFileDialogNames(*names), (std::vector<std::string>{"a.gbr", "b.gbr"}));
    EXPECT_EQ(folder, Folder());
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().back().multiSelect);

    // Only acceptedFolder is filled in here; ok and files keep their defaults, so the result can
    // only come from the folder.
    FileDialogReply accepted;
    accepted.acceptedFolder = Folder() + "/jobs";
    HeadlessUiPort().PushFileDialogReply(accepted);
    EXPECT_EQ(RunFileDialog("Open Gerber", Folder(), "", "", "", kFileDialogAcceptFolder, &folder), Folder() + "/jobs");
    EXPECT_EQ(folder, Folder() + "/jobs");
    EXPECT_TRUE(HeadlessUiPort().FileDialogs().back().acceptFolder);

    // Cancel without the folder button: nothing, and the folder stays.
    folder = "kept";
    // The same reply without kFileDialogAcceptFolder counts as a cancel, so the flag and the reply
    // are both needed before a folder is returned.
    HeadlessUiPort().PushFileDialogReply(accepted);
    EXPECT_FALSE(RunFileDialog("Open Gerber", Folder(), "", "", "", 0, &folder));
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(RunFileDialog("Open Gerber", Folder(), "", "", "", kFileDialogAcceptFolder, &folder));
    EXPECT_EQ(folder, "kept");
}

}  // namespace
