// The Clip command (1390): a rectangle or a circle given by two points (or one, at the set size)
// cuts the items the select filter takes and deletes the part Inside or Outside it.
#pragma once

#include <cstdint>

// The restart entry and the macro's entry: "No select group!" (and no start) in group mode with
// an empty group while no macro runs; otherwise the prompt, the Inside/Outside button and the
// view handler. 1 when it started.
int BeginClip(std::intptr_t argument);
// The dispatcher has shown the select filter: the command begins.
void RegisterClipCommand();
