// Assembly > Parts > Identify Using > SilkScreen Layer... (command 3130): the designators printed
// on the silkscreen taken in natural order; for each one the view goes to its text, the user picks
// the part's pads and presses End, and the part is made and named by the text. Designators skipped
// and equal designators are filed as "SilkScreen Part Id Errors".
#pragma once

#include <cstdint>
#include <string>

#include "appsvc/ViewCoords.h"
#include "shell/CommandState.h"

inline constexpr int kCmdIdentifyFromSilkscreen = 3130;
inline constexpr int kKeyEndSilkPart = 35;  // End

// The command with the settings of its section (the dialog's last choices).
void SilkscreenPartIdCommand();
int RestartSilkscreenPinSelection(std::intptr_t argument);
void EndSilkscreenPinSelection(std::intptr_t argument);
int SilkscreenPinSelectionInput(const tagVIEWEVENT& event);
// The designator in hand ("" between designators and outside the command) and those still to come.
std::string CurrentSilkRefDes();
std::size_t QueuedSilkRefDes();
void RegisterSilkscreenPartIdCommand();
