// The select filter bar with the waiting command: applying what the user changed in the bar
// restarts the command with the new filter; the idle pass puts the bar to rest while no command
// waits.
#pragma once

// Only while a command waits with a restart: the bar's rows into the filter, then the command's
// step ends and it restarts with the filter. Nothing otherwise.
bool ApplySelectFilterBar();
// After a command changed the filter or the select group: the shown bar is rebuilt, and layers
// that were not listed before are applied at once.
void UpdateSelectFilterBar();
void EnableSelectFilterBar(bool enable);
// Shows or hides the bar and keeps the user's bar-shown flag.
void ShowSelectFilterBar(bool show);
// The idle pass: with no command waiting with a restart, the enabled bar is disabled and its
// caption becomes "Select Filter"; without a design its groups are emptied.
void IdleSelectFilterBar();
// View > Selection Filter (501, key F): shows or hides the bar.
void RegisterSelectFilterBarCommand();
