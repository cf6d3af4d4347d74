// Dialog services every subsystem shares: the password dialog and the settings password, the
// colour button's picker, shortened paths and the test whether a saved dialog position is on the
// desktop. The one-line text dialog is PromptForString (appsvc/Messages.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ScreenTypes.h"

// Every "ask until right" loop of the password dialogs ends after this many questions.
constexpr int kMaxPasswordQuestions = 10;
// Longest password taken.
constexpr std::size_t kMaxPasswordLength = 255;

// The password dialog (caption "Enter Password" when none): the typed text, or nothing when
// cancelled. Unless hideChangeButton, the dialog offers "Change Password" (ChangeSettingsPassword).
std::optional<std::string> AskPassword(const char* caption, bool hideChangeButton);

// True when the user typed the settings password; false when cancelled or after
// kMaxPasswordQuestions wrong answers ("Password incorrect." after each). Without any password
// (nothing stored and no installation default) there is nothing to ask and the answer is true.
bool CheckSettingsPassword();
// Asks the existing password (when there is one), then a new one and its confirmation; stores the
// new one. False when cancelled or after kMaxPasswordQuestions questions without success.
bool ChangeSettingsPassword();

// The stored forms of the settings password (section "Show Drill Path", entry "Width"): a salted
// one-way hash made by crypt(3) (it begins with "$"), or the older form of two lower-case hex
// digits per character. An empty entry takes the installation's default, the same entry of
// "site.ini" in the site folder; there is no default built into the program.
std::string HashPassword(std::string_view password);
// Whether the typed text is the password of a stored form; oldForm tells which form matched.
bool PasswordMatches(std::string_view stored, std::string_view typed, bool* oldForm = nullptr);
// The stored form in force (the profile's, else the installation's); "" when there is none.
std::string StoredSettingsPassword();

// The colour button: the picker opens at the button with the index preselected; a choice is stored
// into index (true). Cancel leaves it (false).
bool PickColourForButton(const CRect& button, int& index);

// An owner-drawn colour button's face: the rectangle filled with the colour inside a black frame,
// and a sunken edge around it (dark grey above and left, white below and right).
class CDrawPort;
void DrawColourSwatch(CDrawPort& port, const CRect& item, COLORREF color);

// The first two characters, "\...\" and the last component ("C:\...\file.txt"); with forward
// slashes "/" takes the place of the backslashes. A path without a separator comes back unchanged.
std::string ShortenPath(std::string_view path);

// Whether a dialog of the given rectangle, moved to the saved position, keeps a strip 100 pixels
// wide and as high as the dialog inside the desktop.
bool IsPlacementOnDesktop(CPoint saved, const CRect& dialog, const CRect& desktop);
