// The Help menu's documents and web pages, and the update check's reading and answer.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "appsvc/Env.h"
#include "appsvc/HelpLinks.h"
#include "appsvc/Options.h"
#include "platform/Paths.h"

namespace {

class HelpLinksTest : public AppTest {
protected:
    // Gives an empty string when no box was shown, so a missing message fails the comparison
    // instead of reading the back of an empty list.
    static std::string LastMessage()
    {
        const auto messages = HeadlessUiPort().Messages();
        return messages.empty() ? std::string() : messages.back().request.text;
    }
};

}  // namespace

TEST_F(HelpLinksTest, TheDocumentsLieInTheProgramFolder)
{
    // The document path is built from this option. Nothing creates the file, which is what makes
    // the open below fail.
    Options().folders.program = Folder() + "/Program";
    EXPECT_EQ(GettingStartedPath(), Folder() + "/Program/GettingStarted.pdf");
    // A document that is not there is reported, not opened.
    EXPECT_FALSE(OpenHelpDocument(GettingStartedPath()));
    EXPECT_EQ(LastMessage(), "Can't access \"" + Folder() + "/Program/GettingStarted.pdf\".");
}

TEST_F(HelpLinksTest, TheHelpIsTheManualInstalledOrOfTheSourceTree)
{
    // Run from the build tree: the source tree's manual.
    const std::vector<std::string> source = ManualIndexPlaces();
    ASSERT_EQ(source.size(), 1u);
    // The source manual lies beside the application folder, not in it: an application folder of
    // /x/build gives /x/docs/index.md.
    EXPECT_EQ(source[0], FolderOf(ApplicationFolder()) + "/docs/index.md");
    // Needs the real manual on disk, so this holds only where the source tree is present at run
    // time.
    EXPECT_TRUE(FileExists(HelpFilePath())) << HelpFilePath();

    // Installed: the copy in the application folder, the source tree's after it.
    const std::string share = Folder() + "/share/pradelix";
    // The "doc" folder has to exist before the manual is written further down, because an output
    // stream does not create folders.
    std::filesystem::create_directories(share + "/doc");
    SetApplicationFolder(share);
    const std::vector<std::string> installed = ManualIndexPlaces();
    // Reset before the ASSERT that follows: a failed ASSERT leaves the test at once, and later
    // tests would then run with this folder still set.
    SetApplicationFolder({});
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0], share + "/doc/index.md");
    // Order in the list is priority. With the first file missing the second place is chosen; once
    // the first is written it wins.
    EXPECT_EQ(HelpFilePath(installed), installed[1]) << "the installed copy is missing";
    std::ofstream(installed[0]) << "# Pradelix manual\n";
    EXPECT_EQ(HelpFilePath(installed), installed[0]);

    // No manual anywhere: the box names where it belongs.
    HeadlessUiPort().Clear();
    // Both places are missing, and the message names the first, the one where an installed manual
    // belongs.
    const std::vector<std::string> none = {Folder() + "/none/doc/index.md", Folder() + "/gone/docs/index.md"};
    EXPECT_FALSE(OpenManual(none));
    EXPECT_EQ(LastMessage(), "The manual is missing: \"" + none[0] + "\".");
}

TEST_F(HelpLinksTest, EachLinkHasItsAddressAndAMissingOneIsReported)
{
    // The entry name is the key in the "Web" settings section. kHelpTopics is no web link, so its
    // entry is empty and OpenWebLink refuses it.
    EXPECT_EQ(WebLinkEntry(kHelpMakerPage), "Maker");
    EXPECT_EQ(WebLinkEntry(kHelpProductPage), "Product");
    EXPECT_EQ(WebLinkEntry(kHelpSupportPage), "Support");
    EXPECT_EQ(WebLinkEntry(kHelpCommunityPage), "Community");
    EXPECT_EQ(WebLinkEntry(kHelpFaq), "FAQ");
    EXPECT_EQ(WebLinkEntry(kHelpTopics), "");
    // Only "Support" is given an address, so the FAQ link further down has none and must report
    // its entry name.
    AppSettings().PutString("Web", "Support", "https://support.example.org/");
    EXPECT_EQ(WebAddress("Support"), "https://support.example.org/");
    EXPECT_FALSE(OpenWebLink(kHelpFaq));
    EXPECT_EQ(LastMessage(), "No web address is set for \"FAQ\" (settings section \"Web\").");
    EXPECT_FALSE(OpenWebLink(kHelpTopics));
}

TEST_F(HelpLinksTest, UpdateInformationIsReadFromItsFirstTenCharacters)
{
    struct Case {
        const char* text;
        int major, minor, build;
        const char* word;
    };
    // The cut comes before the parsing. "16.9.12345678" becomes "16.9.12345", hence build 12345,
    // and "17.0.0 latest release" becomes "17.0.0 lat", hence the word "lat". Of the eleven nines
    // ten remain, too large for an int, so the number is held at 1000000000; the dots are cut off
    // with the rest and the other parts stay 0. Parts that are missing or not numeric also read as
    // 0.
    const Case cases[] = {
        {"16.9.2 x", 16, 9, 2, "x"},
        {"16.10.0\r\n", 16, 10, 0, ""},
        {"16.9.12345678", 16, 9, 12345, ""},  // cut at ten characters
        {"17.0.0 latest release", 17, 0, 0, "lat"},
        {"16.9", 16, 9, 0, ""},
        {"", 0, 0, 0, ""},
        {"<html>", 0, 0, 0, ""},
        {"99999999999.1.1", 1000000000, 0, 0, ""},  // a number too long is held at a billion
    };
    for (const Case& c : cases) {
        const tagUPDATEINFO info = ParseUpdateInfo(c.text);
        EXPECT_EQ(info.major, c.major) << c.text;
        EXPECT_EQ(info.minor, c.minor) << c.text;
        EXPECT_EQ(info.build, c.build) << c.text;
        EXPECT_EQ(info.word, c.word) << c.text;
    }
}

TEST_F(HelpLinksTest, OnlyALaterVersionIsNewer)
{
    // Parts are compared in the order major, minor, build, and the first difference decides:
    // 16.10.0 is newer than 16.9.3 despite its lower build, and 15.99.99 is older despite its
    // higher minor. An equal version is not newer.
    const tagPROGRAMVERSION program{16, 9, 3, 0};
    EXPECT_FALSE(IsNewerVersion(ParseUpdateInfo("16.9.2"), program));
    EXPECT_FALSE(IsNewerVersion(ParseUpdateInfo("16.9.3"), program));
    EXPECT_TRUE(IsNewerVersion(ParseUpdateInfo("16.9.4"), program));
    EXPECT_TRUE(IsNewerVersion(ParseUpdateInfo("16.10.0"), program));
    EXPECT_FALSE(IsNewerVersion(ParseUpdateInfo("15.99.99"), program));
    EXPECT_TRUE(IsNewerVersion(ParseUpdateInfo("17.0.0"), program));
    EXPECT_EQ(ShortWebAddress("https://www.example.org/pradelix"), "www.example.org/pradelix");
    EXPECT_EQ(ShortWebAddress("www.example.org"), "www.example.org");
}

TEST_F(HelpLinksTest, TheUpdateCheckSaysWhatItFound)
{
    // A failed read ends the command without a word.
    EXPECT_FALSE(ReportUpdateCheck(std::nullopt));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());

    // 1.0.0 and, below, 99.0.0 lie far to either side, so the outcome does not hang on the
    // program's current version number.
    EXPECT_FALSE(ReportUpdateCheck(std::string("1.0.0")));
    EXPECT_EQ(LastMessage(), "No updates are available at this time.");

    // This setting supplies both the address in the text and the label of the second button, each
    // shown without its scheme.
    AppSettings().PutString("Web", "Web Site", "https://www.example.org");
    HeadlessUiPort().PushAnswer(IdYes);  // the first button, "OK"
    EXPECT_FALSE(ReportUpdateCheck(std::string("99.0.0")));
    const auto box = HeadlessUiPort().Messages().back().request;
    EXPECT_EQ(box.caption, "Note");
    EXPECT_EQ(box.text, "A newer version of Pradelix is available.\nVisit www.example.org to download the latest version.");
    EXPECT_EQ(box.customButtons, (std::vector<std::string>{"OK", "www.example.org"}));
}

namespace {

// PATH names only a folder of the test's own while it lives.
class PathOfOwnPrograms {
public:
    explicit PathOfOwnPrograms(const std::string& folder)
    {
        const char* old = std::getenv("PATH");
        // The old value is copied before setenv runs, since the pointer from getenv may no longer
        // be valid once the variable changes.
        m_old = old ? old : "";
        setenv("PATH", folder.c_str(), 1);
    }
    // Restores PATH on every way out of the scope, a failed ASSERT included, so later tests find
    // their programs again.
    ~PathOfOwnPrograms() { setenv("PATH", m_old.c_str(), 1); }
    // A copy would restore PATH a second time, possibly while another object still relies on its
    // own value.
    PathOfOwnPrograms(const PathOfOwnPrograms&) = delete;
    PathOfOwnPrograms& operator=(const PathOfOwnPrograms&) = delete;

private:
    std::string m_old;
};

}  // namespace

// Help that opens nothing says so and where the document is: without xdg-open, and when
// xdg-open finds no program for it.
TEST_F(HelpLinksTest, AManualThatNoProgramOpensIsToldWithItsPath)
{
    const std::string manual = Folder() + "/index.md";
    std::ofstream(manual) << "# Pradelix manual\n";
    const std::string bin = Folder() + "/bin";
    std::filesystem::create_directories(bin);
    {
        // The folder is still empty, so no xdg-open can be found through PATH, even on a machine
        // that has one installed.
        PathOfOwnPrograms path(bin);
        HeadlessUiPort().Clear();
        EXPECT_FALSE(OpenManual({manual}));
        // rfind with position 0 tests only the start of the message, leaving the wording after the
        // path free.
        EXPECT_EQ(LastMessage().rfind("No program could open \"" + manual + "\"", 0), 0u) << LastMessage();

        // xdg-open's own code 3: no program for the document.
        const std::string fake = bin + "/xdg-open";
        // The script names its shell by full path, so it runs even though PATH holds nothing but
        // this folder.
        std::ofstream(fake) << "#!/bin/sh\nexit 3\n";
        // A newly written file is not executable, and without this the script could not be started
        // and no exit code would come back.
        std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
        HeadlessUiPort().Clear();
        EXPECT_FALSE(OpenManual({manual}));
        EXPECT_NE(LastMessage().find("code 3"), std::string::npos) << LastMessage();

        // Rewriting the existing file keeps its permissions, so the script stays executable. Exit
        // code 0 counts as opened and shows no box.
        std::ofstream(fake) << "#!/bin/sh\nexit 0\n";
        HeadlessUiPort().Clear();
        EXPECT_TRUE(OpenManual({manual}));
        EXPECT_TRUE(HeadlessUiPort().Messages().empty()) << LastMessage();
    }
}
