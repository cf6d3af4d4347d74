/*
 * Finds and opens the manual, other help documents and web pages, and reports the result of an
 * update check. Local files are tested for existence before OpenOrTell hands them to the desktop,
 * and web addresses come from the settings, so a missing file or page address can be reported by
 * name. For updates, ReportUpdateCheck parses the information text, compares it with the program's
 * version and offers the configured site. A true result from the opening functions means the
 * target was opened.
 */
#include "appsvc/HelpLinks.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ShellUtils.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kProductName = "Pradelix";
// Only this much of the update information is read.
constexpr std::size_t kUpdateInfoMax = 10;
constexpr std::size_t kUpdateWordMax = 256;

// The configured program folder wins; without it the result is "Program" below the configured
// application folder, or below the one ApplicationFolder reports when that is empty too.
std::string ProgramFolder()
{
    std::string folder = Options().folders.program;
    if (folder.empty()) {
        std::string application = Options().folders.application;
        if (application.empty())
            application = ApplicationFolder();
        folder = JoinPath(application, "Program");
    }
    return folder;
}

// A run of digits with an optional sign; false when there is none.
bool ScanInt(std::string_view text, std::size_t& at, int& out)
{
    // Works on a copy of the position, so at and out change only when digits were found.
    std::size_t i = at;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Capping after each digit keeps the product within long long and the result within int:
        // "9999999999" yields 1000000000.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1'000'000'000);
        ++i;
    }
    if (i == digits)
        return false;
    out = static_cast<int>(negative ? -value : value);
    at = i;
    return true;
}

// Opens a document or address; when no program takes it, says so and where it is.
bool OpenOrTell(const std::string& target)
{
    std::string error;
    if (OpenDocument(target, &error))
        return true;
    ShowMessage(MsgOk | MsgIconWarning, "Warning",
                "No program could open \"" + target + "\" (" + error +
                    ").\nInstall xdg-utils and a web browser, or open it by hand.");
    return false;
}

}  // namespace

std::vector<std::string> ManualIndexPlaces()
{
    std::vector<std::string> places;
    const std::string application = ApplicationFolder();
#ifdef PRADELIX_RESOURCE_DIR
    // The build tree's program takes its files from the source tree, the manual among them.
    const std::string source = JoinPath(FolderOf(PRADELIX_RESOURCE_DIR), "docs/index.md");
    // Skipped when the program runs with the resource folder as its application folder, leaving
    // just the source tree's manual.
    if (application != PRADELIX_RESOURCE_DIR)
        places.push_back(JoinPath(application, "doc/index.md"));
    places.push_back(source);
#else
    places.push_back(JoinPath(application, "doc/index.md"));
#endif
    return places;
}

std::string HelpFilePath(const std::vector<std::string>& places)
{
    for (const std::string& place : places)
        if (FileExists(place))
            return place;
    // No place holds the file: the first one is still returned so that OpenManual can name it in
    // its message. An empty list gives an empty path.
    return places.empty() ? std::string() : places.front();
}

bool OpenManual(const std::vector<std::string>& places)
{
    const std::string path = HelpFilePath(places);
    // HelpFilePath may return a path that does not exist, so the test is repeated.
    if (!FileExists(path)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "The manual is missing: \"" + path + "\".");
        return false;
    }
    return OpenOrTell(path);
}

std::string GettingStartedPath() { return JoinPath(ProgramFolder(), "GettingStarted.pdf"); }

std::string WebLinkEntry(int id)
{
    switch (id) {
    case kHelpMakerPage:
        return "Maker";
    case kHelpProductPage:
        return "Product";
    case kHelpSupportPage:
        return "Support";
    case kHelpCommunityPage:
        return "Community";
    case kHelpFaq:
        return "FAQ";
    default:
        return {};
    }
}

std::string WebAddress(std::string_view entry) { return AppSettings().GetString(kWebSection, entry); }

bool OpenHelpDocument(const std::string& path)
{
    if (!FileExists(path)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't access \"" + path + "\".");
        return false;
    }
    return OpenOrTell(path);
}

bool OpenWebLink(int id)
{
    const std::string entry = WebLinkEntry(id);
    // An identifier without a link ends quietly; a known link without an address gets a message.
    if (entry.empty())
        return false;
    const std::string address = WebAddress(entry);
    if (address.empty()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "No web address is set for \"" + entry + "\" (settings section \"Web\").");
        return false;
    }
    return OpenOrTell(address);
}

// Reads "major.minor.build word" and stops at the first part that does not fit, keeping the parts
// already read. Only ten characters count: "5.2.118 x" gives 5, 2, 118 and "x", while in
// "12.3.4567 beta" the word is cut off and stays empty.
tagUPDATEINFO ParseUpdateInfo(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), kUpdateInfoMax));
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    tagUPDATEINFO info;
    std::size_t at = 0;
    int major = 0, minor = 0, build = 0;
    if (!ScanInt(text, at, major))
        return info;
    info.major = major;
    // The increment steps over the dot before scanning, and runs only when the dot is there.
    if (at >= text.size() || text[at] != '.' || !ScanInt(text, ++at, minor))
        return info;
    info.minor = minor;
    if (at >= text.size() || text[at] != '.' || !ScanInt(text, ++at, build))
        return info;
    info.build = build;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && end - at < kUpdateWordMax)
        ++end;
    info.word = std::string(text.substr(at, end - at));
    return info;
}

bool IsNewerVersion(const tagUPDATEINFO& info, const tagPROGRAMVERSION& program)
{
    // Tuples compare from left to right as numbers, so 5.10.0 is newer than 5.9.9 and an equal
    // version is not newer.
    return std::tie(info.major, info.minor, info.build) > std::tie(program.Major, program.Minor, program.Build);
}

std::string ShortWebAddress(std::string_view address)
{
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    return std::string(address);
}

bool ReportUpdateCheck(const std::optional<std::string>& information)
{
    // Without any information the check ends with no message.
    if (!information)
        return false;
    if (!IsNewerVersion(ParseUpdateInfo(*information), GetProgramVersion())) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No updates are available at this time.");
        return false;
    }
    const std::string address = WebAddress("Web Site");
    const std::string site = ShortWebAddress(address);
    CMessageBoxEx box("Note",
                      std::string("A newer version of ") + kProductName + " is available.\nVisit " + site +
                          " to download the latest version.",
                      {"OK", site}, false, false);
    box.SetIcon(kBoxIconInformation);
    box.DoModal();
    // Slot 2 is the button that carries the site; another answer, or no configured site, opens
    // nothing.
    if (box.PressedSlot() != 2 || site.empty())
        return false;
    // The desktop opens the whole address: without its scheme it would be taken for a file.
    return OpenOrTell(address);
}
