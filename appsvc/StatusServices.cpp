/*
 * Keeps the progress depth, busy depth, button and alert icon in one state record and passes
 * changes on to the status bar. Progress and busy calls nest by counting, so a begin needs its
 * matching end; the outermost progress level saves the message text and its end puts it back. The
 * record returns to its initial values through a session reset registered on first use.
 */
#include "appsvc/StatusServices.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "appsvc/Units.h"
#include "core/Port.h"
#include "core/Session.h"

IStatusBar::~IStatusBar() = default;

namespace {

// Stores the message so that saving and restoring it works without a window; the 0 from
// ShowProgressBar becomes kNoProgressBar in BeginProgress.
class CNoStatusBar final : public IStatusBar {
public:
    std::intptr_t ShowProgressBar(std::string_view) override { return 0; }
    void DestroyProgressBar(std::intptr_t) override {}
    void SetProgressPosition(std::intptr_t, int) override {}
    void ShowNormalPanes() override {}
    std::string MessageText() override { return m_message; }
    void SetMessageText(std::string_view text) override { m_message = std::string(text); }
    void ShowBusy(bool, bool) override {}
    void ShowButton(std::string_view) override {}
    void SetCoordinateLabel(std::string_view) override {}
    void ShowAlertIcon(int) override {}

private:
    std::string m_message;
};

constinit TPort<IStatusBar, CNoStatusBar> g_bar;

IStatusBar& Bar() { return g_bar.Get(); }

constexpr int kErrorIcon = 32513, kWarningIcon = 32515, kInformationIcon = 32516;

struct tagSTATUSSTATE {
    int progressDepth = 0;
    int lastPosition = 0;
    std::string savedMessage;
    int busyDepth = 0;
    bool blink = false;
    std::vector<bool> blinkStack;
    std::function<void()> buttonCallback;
    std::string buttonText;
    int messagePane = 0;
    int alertIcon = INT_MAX;
};

tagSTATUSSTATE& StatusState()
{
    static tagSTATUSSTATE s;
    // The static initialiser registers the reset once, on the first call, however often the state
    // is fetched.
    static const int registered =
        RegisterSessionReset(SessionTier::AppServices, "app.statusServices", [] { s = tagSTATUSSTATE(); });
    static_cast<void>(registered);
    return s;
}

bool IsBar(ProgressHandle h) { return h != 0 && h != kNoProgressBar; }

}  // namespace

void SetStatusBar(IStatusBar* bar) { g_bar.Install(bar); }

ProgressHandle BeginProgress(const char* caption)
{
    tagSTATUSSTATE& s = StatusState();
    // Nested levels are counted too although they get 0, so they must also call EndProgress.
    if (++s.progressDepth > 1)
        return 0;
    s.savedMessage = Bar().MessageText();
    if (!caption || !*caption)
        return kNoProgressBar;
    s.lastPosition = 0;
    const std::intptr_t bar = Bar().ShowProgressBar(caption);
    // Values below 2 are taken by the nested and barless handles, so a bar that could not be made
    // continues as a level without one.
    return bar >= 2 ? bar : kNoProgressBar;
}

// Swaps the bar without touching the depth or the saved message, so the level still ends with one
// EndProgress, on the returned handle.
ProgressHandle RestartProgress(ProgressHandle handle, const char* caption)
{
    if (handle == 0)
        return 0;
    if (IsBar(handle))
        Bar().DestroyProgressBar(handle);
    StatusState().lastPosition = 0;
    const std::intptr_t bar = Bar().ShowProgressBar(caption ? caption : "");
    return bar >= 2 ? bar : kNoProgressBar;
}

void SetProgressPos(ProgressHandle handle, int position)
{
    tagSTATUSSTATE& s = StatusState();
    // Clamping comes before the comparison, so 120 after 100 counts as no change and is not sent.
    position = std::clamp(position, 0, 100);
    if (!IsBar(handle) || position == s.lastPosition)
        return;
    Bar().SetProgressPosition(handle, position);
    s.lastPosition = position;
}

int EndProgress(ProgressHandle handle)
{
    tagSTATUSSTATE& s = StatusState();
    if (IsBar(handle))
        Bar().DestroyProgressBar(handle);
    // From depth 1 the end gives 0 and restores the panes; a surplus end gives -1, is set back to
    // 0 and restores nothing.
    if (--s.progressDepth <= 0) {
        const bool wasOpen = s.progressDepth == 0;
        s.progressDepth = 0;
        if (wasOpen) {
            Bar().ShowNormalPanes();
            Bar().SetMessageText(s.savedMessage);
        }
    }
    return s.progressDepth;
}

int ProgressDepth() { return StatusState().progressDepth; }

int LastProgressPosition() { return StatusState().lastPosition; }

void SetBusy(bool on, bool blink)
{
    tagSTATUSSTATE& s = StatusState();
    if (on) {
        ++s.busyDepth;
        // The outer level's blink is stacked: a steady level inside a blinking one brings back
        // blinking when it ends, whatever the ending call passes as blink.
        s.blinkStack.push_back(s.blink);
        s.blink = blink;
    } else if (--s.busyDepth >= 0) {
        if (!s.blinkStack.empty()) {
            s.blink = s.blinkStack.back();
            s.blinkStack.pop_back();
        }
    } else {
        // An end without a begin.
        s.blink = blink;
        s.busyDepth = 0;
    }
    Bar().ShowBusy(s.busyDepth > 0, s.blink);
}

bool IsBusy() { return StatusState().busyDepth > 0; }

int BusyDepth() { return StatusState().busyDepth; }

bool BusyBlinks() { return StatusState().blink; }

void ResumeBusyIndicator()
{
    if (StatusState().busyDepth > 0)
        Bar().ShowBusy(true, true);
}

void ShowStatusButton(const char* text, std::function<void()> callback)
{
    tagSTATUSSTATE& s = StatusState();
    s.buttonCallback = std::move(callback);
    // Read before the button changes the bar and written back after, so the message outlasts the
    // change.
    const std::string saved = Bar().MessageText();
    if (text) {
        s.buttonText = text;
        s.messagePane = 1;
    } else {
        s.buttonText.clear();
        s.messagePane = 0;
    }
    Bar().ShowButton(s.buttonText);
    Bar().SetMessageText(saved);
}

void SetStatusButtonText(const char* text)
{
    StatusState().buttonText = text ? text : "";
    Bar().ShowButton(StatusState().buttonText);
}

std::string StatusButtonText() { return StatusState().buttonText; }

void PressStatusButton()
{
    // A copy: the callback may remove the button and with it itself.
    const std::function<void()> callback = StatusState().buttonCallback;
    if (callback)
        callback();
}

int MessagePaneIndex() { return StatusState().messagePane; }

void SetStatusText(std::string_view text) { Bar().SetMessageText(text); }

std::string SetCoordUnitsLabel(std::string_view text)
{
    std::string units = GetUnitsName();
    std::transform(units.begin(), units.end(), units.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The minimum keeps resize from padding a shorter name with null characters; with the text
    // "X", "inches" gives " X in".
    units.resize(std::min(units.size(), units == "inches" ? size_t{2} : size_t{3}));
    std::string label = " " + std::string(text) + " " + units;
    Bar().SetCoordinateLabel(label);
    return label;
}

int SetLogAlert(int type)
{
    tagSTATUSSTATE& s = StatusState();
    if (type == 2) {
        ClearLogAlert();
        return s.alertIcon;
    }
    const int icon = type == 0 ? kInformationIcon : type == 1 ? kWarningIcon : kErrorIcon;
    // A smaller icon number is more severe: after a warning (32515), information (32516) changes
    // nothing while an error (32513) replaces it.
    if (icon < s.alertIcon) {
        s.alertIcon = icon;
        Bar().ShowAlertIcon(icon);
    }
    return s.alertIcon;
}

void ClearLogAlert()
{
    StatusState().alertIcon = INT_MAX;
    Bar().ShowAlertIcon(INT_MAX);
}

int LogAlertIcon() { return StatusState().alertIcon; }
