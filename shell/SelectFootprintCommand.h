// Assembly > Parts > Identify Using > Select Footprint... (command 3150): the user picks the pads
// of one part (clicks, typed points or windows); End or Insert makes the part, its footprint and
// its further instances; Escape takes back the last pad, and ends the command when none is picked.
#pragma once

#include <cstdint>
#include <vector>

#include "appsvc/ViewCoords.h"
#include "assembly/identify/SelectFootprint.h"
#include "core/TPt.h"
#include "macro/MacroSelectFilter.h"
#include "shell/CommandState.h"

class CDbFlash;

inline constexpr int kCmdIdentifySelectFootprint = 3150;
inline constexpr int kKeyEndFootprint = 35;  // End
inline constexpr int kKeyInsertFootprint = 45;  // Insert

// The command entry: the settings of the last part identification run.
void SelectFootprintCommand();
// Starts the interactive command with these settings (the command becomes current).
void StartSelectFootprint(const SelectFootprintSettings& settings);
int RestartSelectFootprint(std::intptr_t argument);
void EndSelectFootprint(std::intptr_t argument);
int SelectFootprintViewInput(const tagVIEWEVENT& event);
// The selection mode the filter bar sets: picks of one pad, or windows of two corners.
void SetSelectFootprintWindowMode(bool window);
// The picked pads, looked up by their layer and store place now (a pad deleted since is left out).
std::vector<CDbFlash*> SelectedFootprintPads();
void RegisterSelectFootprintCommand();

// FOOTPRINTID's filter: set up as the command sets it up, taking windows, the bar refreshed.
class CSelectFootprintMacroFilter final : public IMacroSelectFilter {
public:
    CLayer* SetUpFilter(MacroPickFilter pick) override;
};
IMacroSelectFilter& SelectFootprintMacroFilter();
