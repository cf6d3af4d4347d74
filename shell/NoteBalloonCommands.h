// Documentation > Drawing > Fabrication: Add Note Balloon... (1110) with its modeless text dialog,
// Delete Note Balloon (1120) and Modify Note Balloon (1130), each going on balloon after balloon
// until cancelled.
#pragma once

#include <cstdint>

class CNoteBalloonTextDlg;

constexpr int kCmdAddNoteBalloon = 1110;
constexpr int kCmdDeleteNoteBalloon = 1120;
constexpr int kCmdModifyNoteBalloon = 1130;
// Add takes the balloon point only this long after the arrow point's press: a click or a double
// click gives the arrow point alone, a drag of this long both.
constexpr std::uint64_t kNoteBalloonPointDelayMs = 500;

// Add: the active layer made a "Drawing" layer (or refused), the dialog opened and applied at once;
// with restart (the dialog's Apply) the running input ends, the dialog stays, and it starts anew.
// 1 when the point input runs.
int NoteBalloonStart(bool restart);
int StartAddNoteBalloon();
int StartDeleteNoteBalloon();
int StartModifyNoteBalloon();

// The open dialog of Add (null when none), its Apply and its Close (the point input goes on).
CNoteBalloonTextDlg* NoteBalloonDialog();
bool ApplyNoteBalloonDialog();
void CloseNoteBalloonDialog();

void RegisterNoteBalloonCommands();
