// What the part identification run and its window need from above the assembly library: paste
// generation at the run's end, and the window's "Paste Options...", "Load Library..." and "Select
// Footprints..." buttons.
#pragma once

void InstallPartIdServices();
