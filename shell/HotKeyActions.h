// Keys of the drawing view and the hot-key actions they run: actions 1-92 are the program's own
// small actions (cancel, grid snap, next layer, zoom ...), 93 does nothing, any other number is a
// command number for the dispatcher.
#pragma once

#include <string_view>
#include <vector>

constexpr int kActionNothing = 93;
// The scale-and-offset dialog of the next file read (Ctrl+Y without a design), registered like
// the other actions carried out elsewhere.
constexpr int kActionImportScaleDialog = 1025;
// How often the Set D-Code question is asked again after a refused answer.
constexpr int kMaxDcodeAsks = 16;

// Runs one action; returns 0.
int RunHotKeyAction(int action);

// A key of the drawing view (fromWindow) or a key replayed by a context-menu entry (with its own
// modifier bits, bit 0 Shift, bit 1 Ctrl, bit 2 Alt): runs the action the active hot-key scheme
// binds to it. Keys are ignored (0) while a long operation pumps messages, unless it waits for
// view input. Ctrl+Y typed without a design opens the scale and offset of the next file read (1).
int OnViewKey(bool fromWindow, int message, int key, unsigned modifiers);

// Filled, outlines, centre lines, filled: the pair (SketchMode, sketch stick).
void CycleFillMode();
// Asks for the current D-code until a defined user D-code (10-9999) is given or the question is
// cancelled, at most kMaxDcodeAsks times. True when the D-code was set.
bool PromptActiveDCode();
// One flag per layer number (index 0 unused, 1..layerCount) from a layer list: "A..." all;
// else numbers and ranges "n:m" separated by commas or blanks, "-" before an entry deselects.
std::vector<bool> ParseLayerList(std::string_view text, int layerCount);
// Asks for a list and hides (or shows) the layers it selects.
void SetLayersVisibleByList(bool hide);
