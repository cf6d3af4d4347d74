// The machine-wide settings an installation provides: on a user's first start of this version
// they are copied into the user's own settings. The machine-wide profile is the file "Quessel
// Software/Pradelix 16.9.ini" in the first folder of $XDG_CONFIG_DIRS (default /etc/xdg).
#pragma once

#include <string>

// The machine-wide profile's path.
std::string MachineSettingsPath();

// Copies every entry of the machine-wide profile into the user's settings unless the user's
// settings hold the section "16.9", which the copy then creates, so that it happens once and
// the user's later changes stay. False when nothing was copied.
bool CopyMachineSettings();
