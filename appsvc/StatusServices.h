// The status-bar services long operations call as plain functions: a progress bar that takes over
// the status bar (only the outermost of nested levels shows one), a nested busy state with the wait
// cursor and the blinking busy light, the push button an interactive command may offer, the message
// pane, the coordinate read-out's label and the log-alert icon. They keep the state; the window's
// status bar (IStatusBar, installed by the program's window) shows it. Without a window nothing is
// shown and the state is kept all the same. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What the status bar of the window does for the services.
class IStatusBar {
public:
    virtual ~IStatusBar();
    // The progress layout with its label (the caption, or "title:caption" with a prompt title, then
    // ":"), a new bar at 0 of 0-100; its handle (2 or more), or 0 when none could be made.
    virtual std::intptr_t ShowProgressBar(std::string_view label) = 0;
    virtual void DestroyProgressBar(std::intptr_t bar) = 0;
    virtual void SetProgressPosition(std::intptr_t bar, int position) = 0;
    // Back to the ten panes (after the last progress level).
    virtual void ShowNormalPanes() = 0;
    virtual std::string MessageText() = 0;
    virtual void SetMessageText(std::string_view text) = 0;
    // The wait cursor and the busy light: busy or not, blinking or steady.
    virtual void ShowBusy(bool busy, bool blink) = 0;
    // The push button in front of the panes (empty text: none).
    virtual void ShowButton(std::string_view text) = 0;
    virtual void SetCoordinateLabel(std::string_view text) = 0;
    // The log-alert icon: 32513 error, 32515 warning, 32516 information, INT_MAX none.
    virtual void ShowAlertIcon(int icon) = 0;
};
// Null uninstalls.
void SetStatusBar(IStatusBar* bar);

// A progress handle: 0 (null) for a nested level, 1 for a level without a bar, else a bar.
using ProgressHandle = std::intptr_t;
constexpr ProgressHandle kNoProgressBar = 1;

ProgressHandle BeginProgress(const char* caption);
ProgressHandle RestartProgress(ProgressHandle handle, const char* caption);
void SetProgressPos(ProgressHandle handle, int position);
// Ends one level; the depth left (never below 0). The last end brings the ten panes back with
// the message that was shown before.
int EndProgress(ProgressHandle handle);
int ProgressDepth();
int LastProgressPosition();

void SetBusy(bool on, bool blink);
bool IsBusy();
int BusyDepth();
// Whether the light blinks at the current level.
bool BusyBlinks();
// After a message box paused the light: back on while busy.
void ResumeBusyIndicator();

// Shows (text) or removes (null) the push button; the callback runs when it is pressed.
void ShowStatusButton(const char* text, std::function<void()> callback);
void SetStatusButtonText(const char* text);
// The text the button should show ("" when none) and its press.
std::string StatusButtonText();
void PressStatusButton();
// 1 while the button's pane comes first, else 0.
int MessagePaneIndex();

void SetStatusText(std::string_view text);
// " <text> <units>", the units name of the design in lower case cut to 2 characters for "inches"
// and 3 otherwise; the label given to the status bar is returned.
std::string SetCoordUnitsLabel(std::string_view text);

// The log-alert icon after a log line of that type: a more severe type raises it, a question
// (type 2) clears it. The icon now shown (INT_MAX: none).
int SetLogAlert(int type);
void ClearLogAlert();
int LogAlertIcon();
