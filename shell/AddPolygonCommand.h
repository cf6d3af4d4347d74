// Add Polygon (1320): the dialog, then the outline drawn point by point (Draw) or a border picked
// (Select), each closed outline becoming a polygon with the dialog's fill.
#pragma once

struct tagVIEWEVENT;

// The dialog through the window port; OK writes the settings and, unless only settings are
// recorded, starts the interactive command. False on Cancel.
bool AddPolygonCommand();
// The interactive command on the present settings (the macro language's entry); false when the
// destination is an NC layer.
bool StartAddPolygonPoints();
int AddPolygonPointsViewInput(const tagVIEWEVENT& event);
int AddPolygonBorderViewInput(const tagVIEWEVENT& event);
void RegisterAddPolygonCommand();
