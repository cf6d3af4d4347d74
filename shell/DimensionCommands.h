// Documentation > Drawing > Dimensioning: Add Dimension (1015) beside its modeless dialog, Delete
// Dimension (1030), Modify Dimension (1050) and Properties (1060), the ordinate base of a
// "Drawing" layer, and the dimension model's ports. Each dimension made, changed or deleted is one
// undo step with its graphic and aperture.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TPt.h"
#include "shell/CommandState.h"

class CDimensionTextDlg;
class CDbItem;
struct CDimension;
struct tagDIMITEMREF;

constexpr int kCmdAddDimension = 1015;
constexpr int kCmdDeleteDimension = 1030;
constexpr int kCmdModifyDimension = 1050;
constexpr int kCmdDimensionProperties = 1060;

// The active layer is a "Drawing" layer, after the questions of converting, switching to or
// making one; false when refused or none can be had.
bool EnsureDrawingLayer();

// 1 started (the dialog shown, or the stored settings under a macro), 0 not.
int AddDimensionCommand();
// Fresh start (0) or the dialog's Apply (1).
int StartAddDimension(std::intptr_t apply);
int AddDimensionHandler(const tagVIEWEVENT& event);
void EndAddDimension(std::intptr_t restart);
// The dialog's Apply and Close.
bool ApplyDimensionDialog();
void CloseDimensionDialog();
// The open Add Dimension dialog (null when none).
CDimensionTextDlg* DimensionDialog();

int DeleteDimensionCommand(std::intptr_t restart);
int ModifyDimensionCommand(std::intptr_t restart);
int DeleteDimensionHandler(const tagVIEWEVENT& event);
int ModifyDimensionHandler(const tagVIEWEVENT& event);
void EndDimensionPick(std::intptr_t argument);
// Index of the dimension whose graphic lies under the point; with several the choice among them
// ("Choose Selection"; Cancel gives none); -1 none.
int FindDimensionAtPoint(const TPt<int>& point);

// The first ordinate dimension on the active "Drawing" layer; -1 none.
int FindOrdinateBase();
// Every ordinate dimension of the active layer on another base takes the new one; the count.
int UpdateOrdinateBases(const tagDIMITEMREF& base);

// The dimension model as items, layers and the design file see it, its undo kinds, the commands.
void InstallDimensionPorts();
