// Add Step Area Polygon (2251): a step area drawn on the active paste layer from points, arcs
// through a point on the curve, tangent steps and rounded rectangles, fed view events.
#pragma once

constexpr int kCmdStepAreaPolygon = 2251;

// The drawing's keys (pressed) and End (released) that closes it.
constexpr int kKeyStepPolyArc = 'A';
constexpr int kKeyStepPolyTangent = 'T';
constexpr int kKeyStepPolyUndo = 'U';
constexpr int kKeyStepPolyClose = 'C';
constexpr int kKeyStepPolyRect = 'R';
constexpr int kKeyStepPolyDraw = 'D';
constexpr int kKeyStepPolyEnd = 35;

// The prompt for the drawing's state.
const char* StepPolygonPromptText();
// Corners drawn so far (for tests and the rubber band).
int StepPolygonCornerCount();
void RegisterStepPolygonCommand();
