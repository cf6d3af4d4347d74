// Query > Measure: center to center and edge to edge between two picked items, and point to
// point between two points given. They pick, highlight and report on the prompt line; they change
// nothing in the design.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TPt.h"

class CDbItem;
struct tagVIEWEVENT;

// Command handlers: restart is set when the command begins its next cycle.
int StartMeasureC2C(std::intptr_t restart);
int StartMeasureE2E(std::intptr_t restart);
int StartMeasureP2P();

int MeasureC2CViewInput(const tagVIEWEVENT& event);
int MeasureE2EViewInput(const tagVIEWEVENT& event);
int MeasureP2PViewInput(const tagVIEWEVENT& event);
void EndMeasurePicks(std::intptr_t argument);
void EndMeasureP2P(std::intptr_t argument);

// The highlight of the picked items: a previous one removed, the held items drawn in the
// highlight colour; its clearing redraws them in their layer colours unless told not to.
void ShowMeasureHighlight();
void ClearMeasureHighlight(bool keepColours);
// The items the highlight holds now (first, then second), for the window and the tests.
std::vector<const CDbItem*> MeasureHighlightItems();
// How many items the item measure holds (0, 1, or 2 and more once a second was measured).
int MeasurePickCount();
// The point-to-point state: 0 no base, 1 base given (the line follows), 2 the line fixed.
int MeasurePointState();

// The fixed line of point to point on the drawing window, through the standard line drawer (mode
// 1 draws it at its points, taking a shown line away first; mode 2 only erases).
void DrawMeasureLine(int mode);

// Commands 2150, 2160 and 2170 with the dispatcher.
void RegisterMeasureCommands();
