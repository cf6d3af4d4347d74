// The settings password (salted hash, the older hex form, bounded questions), the colour button,
// shortened paths and saved dialog positions.
#include <filesystem>
#include <fstream>

#include "AppFixture.h"
#include "appsvc/Color.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Options.h"
#include "platform/UiPort.h"

namespace {

class PasswordTest : public AppTest {
protected:
    static void Store(const char* form) { ProfilePutString("Show Drill Path", "Width", std::string_view(form)); }
    static std::string Stored() { return ProfileGetString("Show Drill Path", "Width"); }
    static void Type(std::optional<std::string> text) { HeadlessUiPort().PushStringAnswer(std::move(text)); }
    static std::vector<std::string> Questions()
    {
        std::vector<std::string> out;
        for (const auto& r : HeadlessUiPort().StringDialogs())
            out.push_back(r.title);
        return out;
    }
    static int Warnings(const char* text)
    {
        int n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text == text;
        return n;
    }
};

TEST_F(PasswordTest, HashesAreSaltedAndMatchOnlyTheirPassword)
{
    const std::string a = HashPassword("secret");
    const std::string b = HashPassword("secret");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front(), '$');
    EXPECT_NE(a, b);  // salted
    EXPECT_EQ(a.find("secret"), std::string::npos);
    struct Case {
        std::string stored;
        const char* typed;
        bool matches;
        bool oldForm;
    } cases[] = {
        {a, "secret", true, false},    {b, "secret", true, false},        {a, "Secret", false, false},
        {a, "", false, false},         {"6162630a", "abc\n", true, true},  // two lower-case hex digits a character
        {"616263", "abc", true, true}, {"616263", "ABC", false, true},    {"616263", "abcd", false, true},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        bool oldForm = !c.oldForm;
        EXPECT_EQ(PasswordMatches(c.stored, c.typed, &oldForm), c.matches) << c.stored << " / " << c.typed;
        EXPECT_EQ(oldForm, c.oldForm) << c.stored;
    }
}

TEST_F(PasswordTest, TheOlderFormIsHashedOnTheFirstRightAnswer)
{
    Store("70617373");  // "pass"
    Type(std::string("wrong"));
    Type(std::string("pass"));
    EXPECT_TRUE(CheckSettingsPassword());
    EXPECT_EQ(Warnings("Password incorrect."), 1);
    const std::string now = Stored();
    EXPECT_EQ(now.front(), '$');
    EXPECT_TRUE(PasswordMatches(now, "pass"));
    // The dialog hides the typed text and offers the change button.
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].password);
    EXPECT_EQ(asked[0].title, "Enter Password");
    EXPECT_TRUE(static_cast<bool>(asked[0].changePassword));
}

TEST_F(PasswordTest, CancelAndWrongAnswersEndTheQuestions)
{
    Store(HashPassword("pass").c_str());
    EXPECT_FALSE(CheckSettingsPassword());  // headless, nothing scripted: Cancel
    HeadlessUiPort().Clear();
    for (int i = 0; i < kMaxPasswordQuestions + 5; ++i)
        Type(std::string("nope"));
    EXPECT_FALSE(CheckSettingsPassword());
    EXPECT_EQ(static_cast<int>(Questions().size()), kMaxPasswordQuestions);
}

TEST_F(PasswordTest, NoPasswordAnywhereAsksNothing)
{
    EXPECT_EQ(StoredSettingsPassword(), "");
    EXPECT_TRUE(CheckSettingsPassword());
    EXPECT_TRUE(Questions().empty());
}

TEST_F(PasswordTest, TheSiteKeepsTheInstallationDefault)
{
    const std::string site = Folder() + "/site";
    std::filesystem::create_directories(site);
    std::ofstream(site + "/site.ini") << "[Show Drill Path]\nWidth=6b6579\n";
    Options().folders.site = site;
    Type(std::string("key"));
    EXPECT_TRUE(CheckSettingsPassword());
    EXPECT_TRUE(PasswordMatches(Stored(), "key"));  // now the user's own, hashed
}

TEST_F(PasswordTest, ChangingThePassword)
{
    Store(HashPassword("old").c_str());
    Type(std::string("bad"));  // existing, wrong
    Type(std::string("old"));
    Type(std::string(""));  // new, empty: asked again
    Type(std::string("new1"));
    Type(std::string("new2"));  // confirmation differs: back to the new password
    Type(std::string("new3"));
    Type(std::nullopt);  // confirmation cancelled: back to the new password
    Type(std::string("new4"));
    Type(std::string("new4"));
    EXPECT_TRUE(ChangeSettingsPassword());
    EXPECT_EQ(Questions(),
              (std::vector<std::string>{"Enter Existing Password", "Enter Existing Password", "Enter New Password",
                                        "Enter New Password", "Confirm New Password", "Enter New Password",
                                        "Confirm New Password", "Enter New Password", "Confirm New Password"}));
    EXPECT_EQ(Warnings("Password incorrect."), 1);
    EXPECT_EQ(Warnings("Confirming password incorrect."), 1);
    for (const auto& r : HeadlessUiPort().StringDialogs())
        EXPECT_FALSE(static_cast<bool>(r.changePassword)) << r.title;  // never the change button
    EXPECT_TRUE(PasswordMatches(Stored(), "new4"));
    EXPECT_TRUE(PasswordMatches(StoredSettingsPassword(), "new4"));

    // Headless without answers: the first question is cancelled, nothing changes.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(ChangeSettingsPassword());
    EXPECT_TRUE(PasswordMatches(Stored(), "new4"));
    // Endless mismatches end after the bound.
    HeadlessUiPort().Clear();
    for (int i = 0; i < 3 * kMaxPasswordQuestions; ++i)
        Type(std::string(i == 0 ? "new4" : (i % 2 ? "a" : "b")));
    EXPECT_FALSE(ChangeSettingsPassword());
    EXPECT_LE(static_cast<int>(Questions().size()), kMaxPasswordQuestions);
}

TEST_F(AppTest, ColourButtonKeepsItsIndexOnCancel)
{
    int index = 5;
    EXPECT_FALSE(PickColourForButton(CRect(1, 2, 30, 20), index));
    EXPECT_EQ(index, 5);
    HeadlessUiPort().PushColorAnswer(-1);
    EXPECT_FALSE(PickColourForButton(CRect(1, 2, 30, 20), index));
    HeadlessUiPort().PushColorAnswer(17);
    EXPECT_TRUE(PickColourForButton(CRect(1, 2, 30, 20), index));
    EXPECT_EQ(index, 17);
    const auto picks = HeadlessUiPort().ColorPicks();
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[2].current, 5);
    EXPECT_EQ(picks[2].anchor, CRect(1, 2, 30, 20));
}

TEST_F(AppTest, PaletteColourPopUpOpensBesideItsAnchor)
{
    EXPECT_EQ(PickPaletteColor(CRect(10, 20, 40, 30), 3, 7), -1);
    HeadlessUiPort().PushColorAnswer(993);
    EXPECT_EQ(PickPaletteColor(CRect(10, 20, 40, 30), 9, 7), 993);
    const auto picks = HeadlessUiPort().ColorPicks();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].placement, 3);
    EXPECT_EQ(picks[0].current, 7);
    EXPECT_EQ(picks[0].anchor, CRect(10, 20, 40, 30));
    EXPECT_EQ(picks[1].placement, 0);
}

TEST(DialogServices, ShortenPath)
{
    struct Case {
        const char* path;
        const char* shortened;
    } cases[] = {
        {"C:\\Designs\\Boards\\Rev2\\panel.prdx", "C:\\...\\panel.prdx"},
        {"/home/cam/jobs/a.gbr", "/h/.../a.gbr"},
        {"file.gbr", "file.gbr"},
        {"C:\\", "C:\\...\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPath(c.path), c.shortened) << c.path;
}

TEST(DialogServices, SavedPlacementOnTheDesktop)
{
    const CRect desktop(0, 0, 1920, 1080);
    const CRect dialog(500, 400, 900, 700);  // 300 high
    struct Case {
        CPoint saved;
        bool onDesktop;
    } cases[] = {
        {{0, 0}, true},       {{1820, 780}, true},  // the 100-pixel strip just fits
        {{1821, 100}, false}, {{100, 781}, false}, {{-1, 100}, false}, {{100, -5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlacementOnDesktop(c.saved, dialog, desktop), c.onDesktop) << c.saved.x << "," << c.saved.y;
    EXPECT_TRUE(IsPlacementOnDesktop({10, 10}, CRect(900, 700, 500, 400), CRect(1920, 1080, 0, 0)));
}

}  // namespace
