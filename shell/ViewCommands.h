// The shell's answers to the drawing view's input handling (hot keys, the interactive-command
// slot, macro recording, the mouse-button names) and the view operations the dispatcher and the
// hot keys run, carried out by the view's zoom and pan.
#pragma once

struct tagVIEWEVENT;
// The view input's handler type and the default's setter, as CommandState.h declares them: its
// message names clash with the abort check's, so the composition root takes them from here.
using ViewInputHandler = int (*)(const tagVIEWEVENT& event);
void SetDefaultViewInputHandler(ViewInputHandler handler);

class IViewCommandHost;

IViewCommandHost& ProgramViewCommands();
// The view's default input handler, taking the shell's event records.
int ProgramDrawingInput(const tagVIEWEVENT& event);
// Registers zoom, pan, redraw, view all, film box, previous view and the page moves.
void RegisterViewZoomOperations();

// The idle pass's move: when the cross-hair is not drawn, an interactive command runs, the current
// drawing window has the focus and the pointer (client pixels) lies in its client area, the
// current handler gets a mouse move there marked as the idle's, so the cross-hair and the rubber
// bands appear without a real move. True when it was sent.
bool SendCursorMove(int x, int y);
// A new size cleared the current drawing window's overlay: the cross-hair and the rubber bands are
// no longer on it (drawing them again at the next move, not erasing them first).
void ViewOverlayCleared();
