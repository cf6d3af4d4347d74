// Merge Design and Paste Design as one interactive command: the incoming design follows the
// cursor as a rubber-band rectangle of its extents, and each click (or typed point) merges the
// file once more at that point until the command ends.
#pragma once

#include <cstdint>
#include <string>

class CDesignFileContext;
class CLayerTable;
struct tagVIEWEVENT;

// The oldest design version that merges.
inline constexpr int kMergeVersionMajor = 16;
inline constexpr int kMergeVersionMinor = 9;

// File > Merge Design (1855): asks for the file ("Merge Design"), refuses a file of a version
// before 16.9 with a warning and a log line, and starts the merge; when it cannot start, the
// colour bar and the layer bar are refreshed.
void MergeDesignCommand(CLayerTable& design);
// Starts the interactive command for the file; false (no command) when it cannot be opened.
bool BeginMergeDesign(CDesignFileContext& ctx, const std::string& path, bool paste);
// Edit > Paste: clipboard text that begins with "$Header" is pasted as a design; other text, or
// none, does nothing.
void PasteDesignFromClipboard();
// Edit > Copy: the select group's items as design text on the clipboard.
void CopySelectionToClipboard();

// The command's drawing-window handler and end callback, and the status-bar button's callback.
int MergeInsertionInput(const tagVIEWEVENT& event);
void EndMergeDesign(std::intptr_t argument);
void ToggleMergeAnchor();

// File > Merge Design with the dispatcher.
void RegisterMergeCommands();
