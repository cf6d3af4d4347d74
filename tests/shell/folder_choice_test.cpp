// The folder asked for through the file dialog: what each kind of answer gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "platform/UiPort.h"
#include "shell/FolderChoice.h"

namespace {

// Feeds ChooseFolder one scripted file dialog reply per table row and compares the folder it
// returns, then checks the request that reached the dialog. Cancel gives nothing whatever else the
// reply holds; after OK an accepted folder comes first, then the folder of the first file.
class FolderChoiceTest : public shelltest::ProgramPortsTest {
protected:
    FolderChoiceTest() : ProgramPortsTest("folder-choice") {}
};

TEST_F(FolderChoiceTest, TheAcceptedFolderOrTheChosenFilesFolderOrNothing)
{
    const struct {
        const char* name;
        bool ok;
        // Only the first file counts: "/jobs/board/matrix/matrix" gives "/jobs/board/matrix", and
        // "/x/y" is ignored.
        std::vector<std::string> files;
        std::string accepted;
        std::optional<std::string> want;
    } cases[] = {
        {"accept folder", true, {}, "/jobs/board", "/jobs/board"},
        {"accept folder wins over a file", true, {"/other/a.txt"}, "/jobs/board", "/jobs/board"},
        {"a file gives its folder", true, {"/jobs/board/matrix/matrix", "/x/y"}, "", "/jobs/board/matrix"},
        {"ok with neither", true, {}, "", std::nullopt},
        {"cancelled", false, {"/jobs/board/a"}, "/jobs/board", std::nullopt},
    };
    for (const auto& c : cases) {
        // Forgets the previous row's request, so that exactly one is on record after the call.
        HeadlessUiPort().Clear();
        FileDialogReply reply;
        reply.ok = c.ok;
        reply.files = c.files;
        reply.acceptedFolder = c.accepted;
        HeadlessUiPort().PushFileDialogReply(reply);
        // The request must carry this title and start folder, and must allow a folder as the
        // answer.
        EXPECT_EQ(ChooseFolder("Pick the Job", "/start"), c.want) << c.name;
        const std::vector<FileDialogRequest> asked = HeadlessUiPort().FileDialogs();
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].title, "Pick the Job") << c.name;
        EXPECT_EQ(asked[0].folder, "/start") << c.name;
        EXPECT_TRUE(asked[0].acceptFolder) << c.name;
        EXPECT_FALSE(asked[0].save) << c.name;
    }
}

}  // namespace
