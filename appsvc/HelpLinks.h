// The Help menu's documents, the maker's web pages and the update check. The addresses are
// settings of the installation, section "Web" (copied into the user's settings with the
// installation's, or set there): "Maker", "Product", "Support", "Community" (the four web links),
// "FAQ" (FAQs and video clips), "Update Info" (a text file whose first line begins with the newest
// version, "16.9.4 ...") and "Web Site" (named by the update note). Documents and pages open with
// the desktop's program; nothing downloaded is ever run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct tagPROGRAMVERSION;

// Command identifiers of the Help menu's items.
constexpr int kHelpTopics = 57667;
constexpr int kHelpKey = 32957;  // the F1 accelerator
constexpr int kHelpGettingStarted = 33266;
constexpr int kHelpFaq = 33270;
constexpr int kHelpCheckUpdates = 33287;
constexpr int kHelpMakerPage = 33268;
constexpr int kHelpProductPage = 33269;
constexpr int kHelpSupportPage = 33271;
constexpr int kHelpCommunityPage = 33273;

constexpr const char* kWebSection = "Web";

// The places of the manual's first page (docs/index.md), in the order they are taken: the
// installed copy in the application folder's "doc", then the source tree's docs/ of a program run
// from its build tree (there the only place).
std::vector<std::string> ManualIndexPlaces();
// The help: the first of the places that exists; the first place when none does.
std::string HelpFilePath(const std::vector<std::string>& places = ManualIndexPlaces());
// Help Topics and F1: the manual's first page opened with the desktop's program. Without one the
// box says so and names where it belongs ("The manual is missing: \"%s\"."), and false returned.
bool OpenManual(const std::vector<std::string>& places = ManualIndexPlaces());
// The program folder's "GettingStarted.pdf".
std::string GettingStartedPath();
// The "Web" entry an identifier opens (the four links and the FAQ); "" for any other.
std::string WebLinkEntry(int id);
// The address set for a "Web" entry; "" when none is.
std::string WebAddress(std::string_view entry);

// Opens a document of the program with the desktop's program; one that is not there is reported
// ("Can't access \"%s\".") and false returned.
bool OpenHelpDocument(const std::string& path);
// Opens the page of a web link or the FAQ; an address that is not set is reported
// ("No web address is set for \"%s\" (settings section \"Web\").") and false returned. Whether the
// desktop could open it is not checked.
bool OpenWebLink(int id);

// The update information as read: at most its first 10 characters, scanned as "%d.%d.%d %s"
// (numbers that are missing are 0).
struct tagUPDATEINFO {
    int major = 0, minor = 0, build = 0;
    std::string word;
};
tagUPDATEINFO ParseUpdateInfo(std::string_view text);
// Whether the information names a later version than the program's.
bool IsNewerVersion(const tagUPDATEINFO& info, const tagPROGRAMVERSION& program);
// An address without its scheme ("https://www.example.org" gives "www.example.org").
std::string ShortWebAddress(std::string_view address);

// Check For Updates after the update information was fetched (nothing: the fetch failed, which
// ends the command without a word): "No updates are available at this time.", or the note of a
// newer version whose second button opens the web site. Returns true when the site was opened.
bool ReportUpdateCheck(const std::optional<std::string>& information);
