// A test's clean start: its own settings file, the headless UI port with nothing scripted or
// recorded, and every session value at its default. Installed ports are left as they are.
#pragma once

#include "support/TempFolder.h"

namespace pxtest {

// The settings file is "settings.ini" in the folder.
void StartCleanSession(const TempFolder& folder);

}  // namespace pxtest
