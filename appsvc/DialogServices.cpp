#include "appsvc/DialogServices.h"

#include <crypt.h>

#include <algorithm>
#include <memory>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "core/Viewport.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kPasswordSection = "Show Drill Path";
constexpr const char* kPasswordEntry = "Width";

// The stored form in force, read on first use (a session value: read again after a reset).
std::optional<std::string>& CachedPassword()
{
    static CSessionValue<std::optional<std::string>> v(SessionTier::AppServices, "app.settingsPassword");
    return *v;
}

std::string OldForm(std::string_view text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Equal without an early exit, so a wrong guess takes as long as a nearly right one.
bool SameText(std::string_view a, std::string_view b)
{
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

void StorePassword(const std::string& stored)
{
    ProfilePutString(kPasswordSection, kPasswordEntry, std::string_view(stored));
    CachedPassword() = stored;
}

void WarnIncorrect(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

}  // namespace

std::string HashPassword(std::string_view password)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // The library's preferred method with a salt from the system's random source.
    if (!crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting))
        return {};
    auto data = std::make_unique<crypt_data>();
    const std::string phrase(password);
    const char* hash = crypt_r(phrase.c_str(), setting, data.get());
    if (!hash || hash[0] != '$')
        return {};
    return hash;
}

bool PasswordMatches(std::string_view stored, std::string_view typed, bool* oldForm)
{
    if (oldForm)
        *oldForm = false;
    if (stored.empty())
        return false;
    if (stored.front() == '$') {
        auto data = std::make_unique<crypt_data>();
        const std::string phrase(typed), setting(stored);
        const char* hash = crypt_r(phrase.c_str(), setting.c_str(), data.get());
        return hash && hash[0] == '$' && SameText(hash, stored);
    }
    // The older form: two lower-case hex digits per character.
    if (oldForm)
        *oldForm = true;
    return SameText(OldForm(typed), stored);
}

std::string StoredSettingsPassword()
{
    std::optional<std::string>& cached = CachedPassword();
    if (!cached) {
        std::string stored = ProfileGetString(kPasswordSection, kPasswordEntry);
        if (stored.empty() && !Options().folders.site.empty()) {
            // The installation's default lives with the site's settings, never in the program.
            const std::string ini = JoinPath(Options().folders.site, "site.ini");
            if (FileExists(ini))
                stored = CSettingsFile(ini).GetString(kPasswordSection, kPasswordEntry);
        }
        if (stored.size() > 512)
            stored.clear();
        cached = stored;
    }
    return *cached;
}

std::optional<std::string> AskPassword(const char* caption, bool hideChangeButton)
{
    StringDialogRequest request;
    request.title = caption ? caption : "Enter Password";
    request.prompt = request.title;
    request.maxLength = kMaxPasswordLength;
    request.password = true;
    if (!hideChangeButton)
        request.changePassword = [] { ChangeSettingsPassword(); };
    std::optional<std::string> answer = UiPort().StringDialog(request);
    if (answer && answer->size() > kMaxPasswordLength)
        answer->resize(kMaxPasswordLength);
    return answer;
}

bool CheckSettingsPassword()
{
    const std::string stored = StoredSettingsPassword();
    if (stored.empty())
        return true;
    for (int i = 0; i < kMaxPasswordQuestions; ++i) {
        std::optional<std::string> typed = AskPassword(nullptr, false);
        if (!typed)
            return false;
        // The dialog's change button may have stored another password meanwhile.
        const std::string current = StoredSettingsPassword();
        bool oldForm = false;
        if (PasswordMatches(current, *typed, &oldForm)) {
            if (oldForm) {
                // The first right answer replaces the older form by the salted one.
                const std::string hashed = HashPassword(*typed);
                if (!hashed.empty())
                    StorePassword(hashed);
            }
            return true;
        }
        WarnIncorrect("Password incorrect.");
    }
    return false;
}

bool ChangeSettingsPassword()
{
    int questions = 0;
    const std::string stored = StoredSettingsPassword();
    if (!stored.empty()) {
        for (;;) {
            if (++questions > kMaxPasswordQuestions)
                return false;
            std::optional<std::string> typed = AskPassword("Enter Existing Password", true);
            if (!typed)
                return false;
            if (PasswordMatches(stored, *typed))
                break;
            WarnIncorrect("Password incorrect.");
        }
    }
    for (;;) {
        std::optional<std::string> first;
        do {
            if (++questions > kMaxPasswordQuestions)
                return false;
            first = AskPassword("Enter New Password", true);
            if (!first)
                return false;
        } while (first->empty());
        if (++questions > kMaxPasswordQuestions)
            return false;
        std::optional<std::string> confirm = AskPassword("Confirm New Password", true);
        if (!confirm)
            continue;  // back to the new password
        if (*confirm != *first) {
            WarnIncorrect("Confirming password incorrect.");
            continue;
        }
        const std::string hashed = HashPassword(*first);
        if (hashed.empty()) {
            ReportError("The password could not be stored.", -2);
            return false;
        }
        StorePassword(hashed);
        return true;
    }
}

bool PickColourForButton(const CRect& button, int& index)
{
    ColorPickRequest request;
    request.current = index;
    request.anchor = button;
    std::optional<int> chosen = UiPort().PickColor(request);
    if (!chosen || *chosen == -1)
        return false;
    index = *chosen;
    return true;
}

void DrawColourSwatch(CDrawPort& port, const CRect& item, COLORREF color)
{
    const DrawPen oldPen = port.GetPen();
    const DrawBrush oldBrush = port.GetBrush();
    const int oldRop = port.SetRop(RopCopyPen);
    // The edge takes the outermost pixel on each side; the framed swatch fills what is inside.
    port.SetPen({MakeRGB(128, 128, 128), 1});
    port.Line({item.left, item.bottom - 1}, {item.left, item.top});
    port.Line({item.left, item.top}, {item.right, item.top});
    port.SetPen({MakeRGB(255, 255, 255), 1});
    port.Line({item.right - 1, item.top + 1}, {item.right - 1, item.bottom});
    port.Line({item.left + 1, item.bottom - 1}, {item.right - 1, item.bottom - 1});
    port.SetPen({0, 1});
    port.SetBrush({color, BrushSolid});
    port.Rectangle({item.left + 1, item.top + 1, item.right - 1, item.bottom - 1});
    port.SetPen(oldPen);
    port.SetBrush(oldBrush);
    port.SetRop(oldRop);
}

std::string ShortenPath(std::string_view path)
{
    const size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos)
        return std::string(path);
    const char sep = path[last];
    std::string out(path.substr(0, std::min<size_t>(2, path.size())));
    out += sep;
    out += "...";
    out += sep;
    out += path.substr(last + 1);
    return out;
}

bool IsPlacementOnDesktop(CPoint saved, const CRect& dialog, const CRect& desktop)
{
    auto ordered = [](const CRect& r) {
        return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                     std::max(r.top, r.bottom));
    };
    const CRect d = ordered(desktop);
    const CRect box = ordered(dialog);
    const long long right = static_cast<long long>(saved.x) + 100;
    const long long bottom = static_cast<long long>(saved.y) + box.Height();
    return saved.x >= d.left && saved.y >= d.top && right <= d.right && bottom <= d.bottom;
}
