// Create Step Outlines (2253): the outline dialog, then step areas picked one by one, in windows
// or on both paste layers at once, each set in one undo frame; the results logged at the end.
#pragma once

#include <cstdint>

struct CStepOutlineSettings;
struct tagVIEWEVENT;

constexpr int kCmdStepOutlines = 2253;

// The run-wide settings (loaded and confirmed by the command).
CStepOutlineSettings& StepOutlineRunSettings();
// The command: false when nothing starts.
bool CreateStepOutlinesCommand();
// The form of the select filter's mode (also the restart step of the item and window forms).
int StartStepOutlineSelection(std::intptr_t restart);
int StepOutlineItemViewInput(const tagVIEWEVENT& event);
int StepOutlineWindowViewInput(const tagVIEWEVENT& event);
void RegisterStepOutlineCommand();
