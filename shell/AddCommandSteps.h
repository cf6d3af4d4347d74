// What the interactive add commands share: the layer they work on, the point of an event, the
// start that makes a command the interactive one and the end that takes it down again.
#pragma once

#include <cstdint>

#include "core/TPt.h"
#include "shell/CommandState.h"

class CLayer;
struct tagRUBBERBAND;

// Escape, or the right button when it cancels.
bool IsCancelEvent(const tagVIEWEVENT& event);
// A typed point or the left button down.
bool IsPressEvent(const tagVIEWEVENT& event);
// The U key pressed without Shift, Ctrl or Alt.
bool IsPlainUKey(const tagVIEWEVENT& event);
// The typed point, or the mouse position in database units with the grid snap.
TPt<int> AddEventPoint(const tagVIEWEVENT& event);
// The cursor feedback of a command on the layer: the D-code's flash, or on an NC layer a circle of
// the tool's radius.
void SetCursorFeedback(tagRUBBERBAND& band, CLayer& layer, bool nc, int dcode, int tool);
// The tool circle's radius (first.x) in the current view's pixels, so that the circle shows at the
// first move and not only after a zoom.
void AnchorToolCircle(tagRUBBERBAND& band);

// The command becomes the interactive one: its end callback and view handler, typed entry on,
// the prompt line and the current command number.
void BeginAddCommand(CommandEndCallback end, ViewInputHandler handler, const char* title, const char* prompt,
                     int command);
// The cross-hair and the feedback erased (the command pops its own drawers after this).
void EraseAddFeedback();
// The default view handler back, typed entry off, the prompt line cleared, no current command.
void CloseAddCommand();
// The end callback's common part of a command that picks in the view: the default view handler
// back, typed entry and the pick box off; after anything but a finished step (the command goes
// on then) the prompt line cleared and no current command.
void ClosePickCommand(std::intptr_t argument);
// The menu entry of a starter: it runs only with a design open.
void RegisterAddStarter(int command, bool (*start)());
