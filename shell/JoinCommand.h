// Edit > Join (1500): the dialog, the select filter, then pairs of items picked one after the
// other, each pair joined in the session's settings.
#pragma once

#include <cstdint>

struct tagVIEWEVENT;

// The dialog and filter, then the picks; false on Cancel.
bool StartJoinCommand();
// The picks on the present settings (the macro language's entry, without the dialog).
int BeginJoinPicks(std::intptr_t restart);
int JoinViewInput(const tagVIEWEVENT& event);
void RegisterJoinCommand();
