#pragma once
// Shell utilities: path and text functions, the switches and values of the environment that
// the menu update handlers and the configuration pages read and set, the layer limit for the
// next start, the option word as text, saved dialog positions, and the lazily made property
// list of design objects.

#include "core/Exceptions.h"

#include <new>
#include <string>
#include <string_view>

// ---- Paths and texts ----------------------------------------------------------------------

// Splits into folder (drive and directory, without a trailing separator unless the directory is
// one character), name and extension without its point. Either '/' or '\\' separates. Each out
// text is optional. False, with the outputs untouched, when a part exceeds the path limit.
bool SplitFilePath(std::string_view path, std::string* folder, std::string* name, std::string* extension);
// The folder as above and the name with its extension ("name.ext", or "name" without one).
bool SplitFileName(std::string_view path, std::string* folder, std::string* fileName);
// The folder and the name before its last point (joined with the path's separator when there
// is a folder), and the extension after the last point or "".
void SplitExtension(std::string_view path, std::string* pathWithoutExtension, std::string* extension);
// True when both name the same file (an empty path is the current folder). Existing files are
// compared by identity, so links and "." or ".." parts do not matter; a name that does not exist
// as given is looked up without regard to case; other paths compare as normalised text.
bool SamePath(std::string_view a, std::string_view b);
bool SameTextNoCase(std::string_view a, std::string_view b);
// True when it begins with a slash or backslash or its second character is a colon.
bool IsAbsolutePath(std::string_view path);
// The full path (relative to the current folder), without a trailing separator; never
// lower-cased. "" when the current folder cannot be had.
std::string FullPathOf(std::string_view path);
// Sets the environment variable when told to overwrite or when it is not set; returns 0.
int SetEnvironmentText(const char* name, const char* value, bool overwrite);
// Byte-wise comparison by unsigned character value: -1, 0 or 1.
int CompareText(std::string_view a, std::string_view b);
// The current folder; "" on failure.
std::string GetWorkingDir();
// The same in the caller's buffer; null without a buffer, on failure or when it does not fit.
const char* GetWorkingDir(char* buffer, size_t size);
bool SetWorkingDir(const char* path);
// The design path of the environment record; "" when the design has none.
std::string GetDesignPath();

// ---- Environment switches and values ------------------------------------------------------

enum class EnvSwitch {
    Arcs360,
    GridSnap,
    OrthoSnap,
    Overlay,
    Sketch,
    Composites,
    Grid,
    Selections,
    SteppedAreas,
    Highlights,
    PartsTop,
    PartsBottom,
    VirtualPanel,
};
// The record's field behind a switch: interpolated arcs, grid snap, ortho snap, overlay, sketch,
// composites, grid shown, selections, stepped areas (steps view), highlights, top and bottom
// parts, virtual panels.
bool GetEnvSwitch(EnvSwitch sw);
void SetEnvSwitch(EnvSwitch sw, bool on);

// The switches are fields of the environment record; what the readers need of the design's tables
// and of the window side comes through the ports of appsvc/ServicePorts.h.

void SetBackgroundColor(int paletteIndex);
int GetBackgroundColor();
void SetChordAngle(int angle);
int GetChordAngle();
void SetCrosshairSize(int x, int y);
void GetCrosshairSize(int& x, int& y);
void SetMinimizeRedraws(bool on);
bool GetMinimizeRedraws();
bool GetUndo();
void SetLineSnapAngle(double degrees);
int GetLineSnapAngle();  // whole degrees, truncated
// The zoom limit as a length in the design's units, and the end cap.
void SetZoomLimitAndEndCap(double zoomLimit, int endCap);
void GetZoomLimitAndEndCap(double& zoomLimit, int& endCap);
// Reads the option word with C "%i" rules (0x hexadecimal, leading 0 octal) into the stored and
// the current option word; false, changing nothing, when the text is not a number.
bool SetOptionWordText(std::string_view text);
std::string GetOptionWordText();  // "%#x"
void KeepInstanceHandle(void* instance, std::string_view commandLine);
void* KeptInstanceHandle();
const std::string& KeptCommandLine();

// ---- Layer limit for the next start -------------------------------------------------------

void SetMaxLayersNextStart(int count, bool note);
int GetMaxLayersNextStart();

// ---- Menu state readers -------------------------------------------------------------------

// The switch of a view command for its update handler: 1 on, 0 off, 2 indeterminate (no design
// or not a switch command). The argument tells the side for "Parts Top"/"Parts Bottom"
// (1 top, 2 bottom).
int MenuSwitchState(int commandId, int argument = 0);
// The switch behind a command; false when the command has none.
bool MenuSwitchOf(int commandId, EnvSwitch& out);
// The "MOD" pane: a design is loaded and its layers or aperture list have unsaved changes.
bool ModifiedPaneState();
int DesignLayerCount();
bool HasNCLayer();
bool HasMillTabs();
// The clipboard holds design data (text beginning with "$Header").
bool ClipboardHasDesign();

// ---- Dialog positions ---------------------------------------------------------------------

// Writes an empty text to every saved dialog position and logs "Cleared Saved Dialog Positions".
void ClearDialogPositions();
// A dialog's saved position "%d %d"; false when empty or unreadable.
bool ReadDialogPosition(std::string_view section, std::string_view entry, int& x, int& y);
void WriteDialogPosition(std::string_view section, std::string_view entry, int x, int y);

// ---- Design objects -----------------------------------------------------------------------

// Makes an empty property list when the owner has none; out of memory throws CMallocException.
template <class TList>
TList* EnsurePropertyList(TList*& list)
{
    if (!list) {
        list = new (std::nothrow) TList();
        if (!list)
            throw CMallocException();
    }
    return list;
}
