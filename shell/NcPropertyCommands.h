// The NC item property commands: Change Drill Properties (2465), Change Mill Properties (1650),
// Change Mill Path Plunge (1380) and Double Mill Path (2365), by pick, window or select group;
// and the per-item actions the view's pop-up menu runs on the clicked item (also Apply
// Compensation, which has no command of its own).
#pragma once

class CDbItem;

constexpr int kCmdEditNcDrillProperties = 2465;
constexpr int kCmdEditNcPathProperties = 1650;
constexpr int kCmdEditNcChangePlunge = 1380;
constexpr int kCmdNcDoublePath = 2365;

// Each true when the item changed.
bool EditDrillPropertiesOf(CDbItem* item);
bool EditMillPropertiesOf(CDbItem* item);
bool DoubleMillPathOf(CDbItem* item);
bool ApplyCompensationOf(CDbItem* item);
// Change Mill Path Plunge started on that path: the next pick is its plunge point, then the
// command ends.
void StartPlungeOn(CDbItem* item);

void RegisterNcPropertyCommands();
