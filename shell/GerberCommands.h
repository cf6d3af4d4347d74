// The Gerber commands of the shell: File > Export > Gerber (1710), Convert to Custom (2280) with
// its window input on the interactive-command slot, and Gerber to NC (2290). Their dialogs show
// through the window dialogs port; without a window each counts as cancelled. Main thread only.
#pragma once

#include <functional>
#include <string_view>

#include "core/TPt.h"
#include "core/TRct.h"

struct tagVIEWEVENT;

// Window input by two points: the prompt shows the title with "enter first point...", a cancel
// without a first point ends the command, a second click at the first point or sooner than the
// click delay (500 ms, none while a macro plays) is ignored. The callback gets the normalised
// rectangle in database units, also stored in result when one is given; then the command ends.
void StartTwoPointInput(std::string_view title, std::function<void(const TRct<int>&)> callback,
                        TRct<int>* result = nullptr);
// One point: a left-button press (or a typed point) stores it, calls the callback and ends.
void StartPointInput(std::string_view title, std::function<void(const TPt<int>&)> callback,
                     TPt<int>* result = nullptr);
// The points the running window input (or Convert to Custom) has taken: 0, 1, or 2 while Convert
// to Custom converts a window.
int WindowInputPoints();

// Convert to Custom: windows are taken until the command ends; each window's items (through the
// current select filter) become a custom aperture under the name the dialog gives.
void StartGerberToCustom();

// Registers 1710, 2280 and 2290.
void RegisterGerberCommands();
