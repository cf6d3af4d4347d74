// Step outlines: the weld, inside and outside contours the stencil maker needs around each step
// area, stroked polygons on the area's layer that carry its thickness identifier and their kind.
// A positive sizing shrinks, so the inside entry sizes by +offset and weld and outside by -offset.
#pragma once

#include <functional>
#include <vector>

#include "stencil/steps/StepMarks.h"

class CDbItem;
class CLayerTable;

// The outlines of one entry; an entry that is off makes nothing and succeeds. False when no round
// aperture of its size can be had or the sizing leaves nothing. Count goes up once per area.
bool CreateOneStepOutline(CDbItem& area, CStepOutlineEntry& entry);
// Weld, inside, outside in this order, stopping at the first entry that fails (what earlier
// entries made stays). False when the item is no step area or an entry failed.
bool CreateStepOutlines(CDbItem& area, CStepOutlineSettings& settings);

// The item pick: a step area gets its outlines in one undo frame "Create Step Outlines - Item";
// anything else is warned about. True when outlines were made.
bool CreateStepOutlinesForPick(CDbItem& item, CStepOutlineSettings& settings);
// The items collected by a window: each step area among them gets its outlines, all in one undo
// frame "Create Step Outlines - Window" opened by the first. The number of step areas handled.
int CreateStepOutlinesForWindow(const std::vector<CDbItem*>& items, CStepOutlineSettings& settings);
// The layer pass over both paste layers in one frame "Create Step Outlines - Layer"; with no
// step area there, the note "No step areas found." and 0. The number of step areas handled.
int CreateStepOutlinesOnPasteLayers(CLayerTable& table, CStepOutlineSettings& settings);

// The step outline dialog edits the settings; true on OK. Installed by the composition root;
// without one it answers Cancel.
void SetStepOutlineDialog(std::function<bool(CStepOutlineSettings&)> dialog);
bool ShowStepOutlineDialog(CStepOutlineSettings& settings);

// The item pop-up command: a fresh record loaded and shown in the step outline dialog; OK saves
// it and makes the item's outlines in one frame "CreateStepOutlines", then logs the results.
// False after Cancel.
bool CreateItemStepOutlines(CDbItem& item);
