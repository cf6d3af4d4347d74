// The display settings the drawing code reads itself: the film box, the clamp of the arc chord
// step, the display-driver fix with its substitute near-black, and the background fill.
#pragma once

#include <cstdint>

#include "core/ScreenTypes.h"
#include "core/TRct.h"

class CDrawPort;

// The film box in database units (from minus the user origin); centred on the origin when
// "Film Box Centered" (read once per session) is above 0.
TRct<int> GetFilmBoxRect();
// Reads "Min Chord Angle" and "Max Chord Angle" (thousandths of a degree) while the minimum is
// unread. A value of 0 or less, or a maximum below the minimum, takes the default (500, 20,000):
// a step of 0 would never end an arc.
void ReadChordAngles();
int ClampChordStep(int step);
// "Intel HD Family": 1 on, 2 or more off, 0 or less automatic (no display devices to ask here:
// off).
bool UseDisplayDriverFix();
// A colour-table entry reserved for the near-black grey that stands for pure black while the
// fix is on; its index (-1 when the table is full).
int GetSubstituteBlack();
void ReleaseSubstituteBlack();
// The background colour index of the environment, with the substitute under the fix.
int BackgroundColorIndex(bool withFix);
// A solid brush of the colour (the background for -1); back colour the background.
void SetBackgroundBrush(CDrawPort& dc, int colorIndex);
// Fills the rectangle grown by one pixel on each side.
void FillViewBackground(CDrawPort& dc, const CRect& r, int colorIndex);
// "End Cap": strokes narrower than this many pixels get no round ends; kStickEndCap makes them sticks.
constexpr int kStickEndCap = 2147483646;
int EndCapSetting();
void SetEndCapSetting(int value);
// "Zoom Limit" in database units (at least 1).
int ZoomLimit();
