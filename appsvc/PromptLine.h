// The prompt line (what a command does or asks for), the status pane texts and the cursor read-out.
#pragma once

#include <string>

constexpr std::size_t kPromptCommandMax = 127;
constexpr std::size_t kPromptTextMax = 519;
// Shown when both texts are empty.
inline constexpr const char* kIdlePromptText = "For Help, press F1";

// A null prompt text means an empty one; a null command text keeps the current one, except that
// SetPrompt(nullptr, nullptr) empties both. Nothing happens while prompt updates are off.
void SetPrompt(const char* command, const char* prompt);
void SetPromptText(const char* prompt);
// Switches prompt updates on and off; returns the previous state.
bool EnablePrompt(bool on);
std::string GetPromptCommand();
std::string GetPrompt();
// "%s%s %s" of command, ":" when there is a command, and prompt; the idle text when both are empty.
std::string GetPromptLine();
// "%s: %s" of command and prompt when either is set, else empty.
std::string GetStatusMessage();

// Status pane texts: "Drc %d", "Redraw ON|OFF", "Sel %u", "Undo ON|OFF".
std::string DrcStatusText();
std::string RedrawStatusText();
std::string SelStatusText();
std::string UndoStatusText();

// " %s : %s" of the coordinate texts of x and y for the coordinate read-out, and its clearing.
void ShowCursorCoords(int x, int y);
void ClearCursorCoords();
// The read-out's text as the drawing window made it (empty clears it).
void SetCursorCoordsText(std::string_view text);
// The text the read-out shows now (the unit's short name is appended by the frame).
std::string GetCursorCoordsText();
