// Messages, prompts, temporary files, file services and the small text services of the shell.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Quoting.h"

struct tagDESIGNENV;
struct MessageRequest;
struct MessageReply;

// Message box through the UI port: style word (buttons + icon, e.g. 36 Yes/No question,
// 48 OK exclamation, 64 OK information, 16 OK error), caption, text -> pressed button.
int ShowMessage(unsigned type, std::string_view caption, std::string_view text);
// The same for a box with its own buttons or a check box: the pressed button and the check state.
// Around the box the window side (WindowSide) closes the splash window; when the drawing window
// exists, erases the cross-hair and the rubber bands at the last cursor position; stops the busy
// light; and afterwards, while the program is busy, restarts the light and the wait cursor.
MessageReply ShowMessage(const MessageRequest& request);
// Severity -3: OK exclamation "Warning"; -2: OK error "Error"; other: OK error "Severe Error",
// and -1 then ends the program with "Severe error...".
int ReportError(std::string_view text, int severity);
// The string dialog: the text typed (cut to maxLength characters when that is not 0), or nothing
// when cancelled. With showShiftOption the dialog also offers "Display this dialog only if shift
// key is pressed.": the run-wide shift option takes shiftOption now, and the box's state on OK.
std::optional<std::string> PromptForString(std::string_view title, std::string_view prompt,
                                           std::string_view initial = {}, std::size_t maxLength = 0,
                                           bool showShiftOption = false, bool shiftOption = false);
// The run-wide shift option the last string dialog that offered it left.
bool GetShowOnlyWithShift();
// What ends the program after a severity -1 report (tests replace it; the default exits).
void SetFatalExitHandler(std::function<void(const char* text)> handler);

// Prompt services on the prompt line (the command text shown stays as it is).
void ShowPrompt(const char* text);
void PromptMessage(const char* text);
void ClearPrompt();
void ClearPromptMessage();
// Ring of 8 saved prompt texts of 128 bytes.
void PushPrompt(const char* text);
void PopPrompt();

// Temporary files: a new file of its own inside the per-user session folder under the temporary
// folder (see TempFolder), named after the name given with six unique
// characters before its extension ("_bxrep_.tmp" gives "_bxrep_.XXXXXX.tmp"), made with mkstemp
// (mode 0600). Nothing when the name is not a bare name or no such file can be made.
std::optional<std::string> FindTempFilePath(std::string_view name);
// The same; when nothing is found and no macro runs, warns "Can't open temporary file...".
std::optional<std::string> GetTempFilePath(std::string_view name);

// "%s(%s)\n%s\nAll Files(*.*)\n*.*\n\n" with a "*.ext" pattern per extension of the list;
// line breaks are the separators of the filter.
std::string BuildFileFilter(std::string_view description, std::string_view extensionList);
// The extensions of a list separated by any of ";:,. ".
std::vector<std::string> SplitExtensionList(std::string_view list);
// The file-dialog filters built from the extension settings.
struct tagFILEFILTERS {
    std::string ApertureLists, Gerber, Drill, MillRout, Tool, Hpgl, PostScript, LaserJet, Report, Ipc350, Ipc356A,
        Design;
};
const tagFILEFILTERS& BuildFileFilters();
const tagFILEFILTERS& FileFilters();

// The browse button of a dialog: the edit text is the start; on OK it gets the chosen path (1),
// on Cancel it stays (0).
constexpr unsigned kFileDialogMultiSelect = 0x02;
constexpr unsigned kFileDialogMustExist = 0x04;
constexpr unsigned kFileDialogPathMustExist = 0x08;
constexpr unsigned kFileDialogChangeFolder = 0x10;
constexpr unsigned kFileDialogSave = 0x20;
constexpr unsigned kFileDialogOpen = 0x40;
constexpr unsigned kFileDialogNoOverwritePrompt = 0x80;
constexpr unsigned kFileDialogAcceptFolder = 0x100;
int BrowseForFile(std::string& editText, std::string_view title, std::string_view filter,
                  std::string_view defaultExtensions);
int BrowseForFileEx(std::string& editText, std::string_view title, std::string_view filter,
                    std::string_view defaultExtensions, unsigned extraFlags);
// The one file dialog of every command. Kind: kFileDialogOpen, else kFileDialogSave, else Open for
// no title, else Save (asking before overwriting) when the title holds "Save", "Export" or
// "Report", else Open; Open dialogs want an existing file. A chosen name without extension that
// names no file gets the first of the default extensions (separated by ";:,. " or blanks). The
// result is the path; with kFileDialogMultiSelect the chosen names, each ended by a NUL, with a
// second NUL after the last (SplitFileDialogNames); after "Accept Folder" (kFileDialogAcceptFolder)
// the folder. folderOut, when given, receives the result's folder. Nothing when cancelled. A path
// is never changed in case (the option to lower-case names does not apply here).
std::optional<std::string> RunFileDialog(std::string_view title, std::string_view folder, std::string_view filter,
                                         std::string_view fileName, std::string_view defaultExtension,
                                         unsigned flags = 0, std::string* folderOut = nullptr, int filterIndex = 0);
// The names of a several-files result.
std::vector<std::string> SplitFileDialogNames(std::string_view result);
// The path to write, or nothing when cancelled: an existing file is replaced only after asking.
std::optional<std::string> ConfirmReplaceFile(std::string_view path, std::string_view filter,
                                              std::string_view defaultExtensions);

// Shows a text file in the text viewer ("General", "Text Editor"), started with an argument list.
void ViewTextFile(const char* caption, std::string_view path, bool ask);
// Starts a program with its arguments; 0 on success, else an error number (2 not found, ...).
void SetViewerStarter(std::function<int(const std::vector<std::string>& argv)> starter);
// Copies a text file to an open file, each line ending in CR LF. A missing source is true.
bool AppendTextFile(std::string_view path, std::FILE* out);
// 79 "-" and a line break.
void PrintDashLine(std::FILE* report);

// Default output names derived from the design path.
void DeriveOutputNames(tagDESIGNENV& env, std::string_view designPath);
// Renames the output names that still follow the old design (or "untitled").
void UpdateOutputNames(tagDESIGNENV& env, std::string_view newPath, std::string_view oldPath);

// "Pradelix Service Release 5 (16.9.140)".
std::string GetTitleText();
// Local time in ctime form without the line break.
std::string GetTimeText();

void RemoveWhitespace(std::string& text);
bool IsEmptyString(const char* text);
bool IsInList(int value, const int* array, int count);
std::string FirstListItem(std::string_view list);
// Natural order: runs of digits compare by value.
int CompareNatural(std::string_view a, std::string_view b);
std::string HexEncode(std::string_view text, bool trim);
// Pairs of hexadecimal digits; nothing for an odd length or a non-hexadecimal character.
std::optional<std::string> HexDecode(std::string_view text);

// Names for pick lists: the loaded macros (of one macro file when given; MacroLibrary), then, with
// commands, every named command (ShellCommands), each name once (case ignored).
std::vector<std::string> GetMacroAndCommandNames(bool withCommands, const char* macroFile);
