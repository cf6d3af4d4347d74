// Step areas of footprints and devices: the polygons of a step record made from its settings,
// the texts of the failures, and finding or making the records.
#pragma once

#include <string>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "core/StringTable.h"
#include "core/TRct.h"

// Generation results.
constexpr int STEP_OK = 0;
constexpr int STEP_NO_CLEARANCE = 1;
constexpr int STEP_RADIUS_TOO_LARGE = 2;
constexpr int STEP_CONVERSION_ERROR = 3;
constexpr int STEP_SIZING_ERROR = 4;
constexpr int STEP_INVALID_SHAPE_SET = 5;

std::string GetStepErrorText(int code);

// The record of the shape set; with create a missing one is made ({set, -1, flags 1, zeros})
// and appended.
CStepData* FindStepData(StepDataList& list, STRID shapeSet, bool create);
CStepData* GetFootPrintStepData(CFootPrint& footprint, STRID shapeSet, bool create);
// The device's own record; else with fallback its footprint's (never made there); else, asked,
// a new one of the device's.
CStepData* GetDeviceStepData(CDevice& device, STRID shapeSet, bool fallback, bool create);
bool HasStepData(const CFootPrint& footprint, STRID shapeSet, bool devices);
// The union of the polygons' extents; the empty rectangle without polygons.
TRct<int> GetStepExtents(const CStepData& step);

// The corner radius a rectangle can take: the radius when it fits both halves, else, when the
// user (or the remembered answer) agrees, the smaller half less a micrometre; -1 when declined.
int FitCornerRadius(const TRct<int>& rect, int radius, bool shiftHeld);

// Makes the record's polygons from its flags: round the outline, a rectangle around the pads,
// paste openings and outline, or one rectangle per selected pin. The pad and paste items name
// their pins. shiftHeld stands for the Shift key when the radius question may be skipped.
int GenerateStepArea(CStepData& step, const CFootPrint& footprint, const std::vector<CPinItem>& pads,
                     const std::vector<CPinItem>& paste, bool shiftHeld);

// The saved defaults of a new step record ("Step Data"): flags 1, thickness -1, 25400 for the
// three clearances and the corner radius.
void LoadStepDefaults(CStepData& step);
// Stores the record's settings as the defaults; the imported bit is never stored.
void SaveStepDefaults(const CStepData& step);
