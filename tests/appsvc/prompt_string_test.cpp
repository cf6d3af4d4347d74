// The string dialog through the UI port: the typed text cut to its limit, a cancel, and a port
// without such a dialog.
#include "AppFixture.h"
#include "appsvc/Messages.h"
#include "platform/UiPort.h"

namespace {

class PromptStringTest : public AppTest {};

TEST_F(PromptStringTest, AnswersAreCutAndCancelsAreNothing)
{
    HeadlessUiPort().PushStringAnswer(std::string("abcdef"));
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(PromptForString("Title", "Enter it", "abc", 4), "abcd");
    EXPECT_EQ(PromptForString("Title", "Enter it"), std::nullopt);
    EXPECT_EQ(PromptForString("Title", "Unscripted"), std::nullopt);
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, "Title");
    EXPECT_EQ(asked[0].initial, "abc");
    EXPECT_EQ(asked[0].maxLength, 4u);
    HeadlessUiPort().Clear();
    EXPECT_TRUE(HeadlessUiPort().StringDialogs().empty());
}

TEST_F(PromptStringTest, TheShiftOptionIsKeptOnOkOnly)
{
    // The caller's state holds from the start; OK stores the box, Cancel leaves it.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(PromptForString("T", "P", "", 0, true, true), std::nullopt);
    EXPECT_TRUE(GetShowOnlyWithShift());
    HeadlessUiPort().PushStringAnswer(std::string("x"), false);
    EXPECT_EQ(PromptForString("T", "P", "", 0, true, true), "x");
    EXPECT_FALSE(GetShowOnlyWithShift());
    // Without the option shown the state stays, whatever the script says.
    HeadlessUiPort().PushStringAnswer(std::string("y"), true);
    PromptForString("T", "P");
    EXPECT_FALSE(GetShowOnlyWithShift());
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[1].showShiftOption);
    EXPECT_TRUE(asked[1].shiftOption);
    EXPECT_FALSE(asked[2].showShiftOption);
}

TEST_F(PromptStringTest, APortWithoutAStringDialogCancels)
{
    struct Minimal : CHeadlessUiPort {
        std::optional<std::string> StringDialog(const StringDialogRequest& r) override
        {
            return IUiPort::StringDialog(r);
        }
    } port;
    SetUiPort(&port);
    EXPECT_EQ(PromptForString("T", "P"), std::nullopt);
    SetUiPort(nullptr);
}

}  // namespace
