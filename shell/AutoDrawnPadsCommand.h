// Automatic Convert Drawn Pads (2305; the AUTODRAWNPADS block's GO): the openings of a mask or
// paste layer tell where drawn pads are; each becomes a flash on the conversion layers, over the
// control layer's extents or over windows picked one after another.
#pragma once

struct tagVIEWEVENT;

constexpr int kCmdAutoConvertDrawnPads = 2305;
// The macro keyword the command records under.
constexpr int kAutoDrawnPadsKeyword = 0xB060;

// The menu's entry: the conversion list checked, the dialog, then the run.
void AutoDrawnPadsCommand();
// The run on the stored settings: the window pick, or the control layer's extents at once.
void AutoDrawnPadsGo();
// The dialog alone on the design's settings: true on OK.
bool AutoDrawnPadsDialog();
int AutoDrawnPadsWindowViewInput(const tagVIEWEVENT& event);

void RegisterAutoDrawnPadsCommand();
