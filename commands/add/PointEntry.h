// Typed coordinate entry: while a command waits for points, the coordinate dialogs' points go to
// the drawing window as the typed-coordinate message (the point waits in the environment record).
#pragma once

// The drawing window becomes the target of typed coordinates.
void EnablePointEntry();
// Typed coordinates go to no window.
void DisablePointEntry();
bool IsPointEntryEnabled();
// The point a command took (clicked or typed): the base of the next relative entry.
void SetLastEnteredPoint(int x, int y);
