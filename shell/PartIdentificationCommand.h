// Assembly > Parts > Identify Using > Footprint Library... (command 3110): the selected footprints
// of the design's library fitted onto the pads of both sides with the last run settings.
#pragma once

class CLayerTable;

inline constexpr int kCmdIdentifyUsingFootprintLibrary = 3110;

// The run, then its summary in the "Part Identification" box (not while a macro runs); after any
// part was made the design is modified, the navigator reloaded and the view redrawn.
void IdentifyUsingFootprintLibraryCommand(CLayerTable& design);
void RegisterPartIdentificationCommands();
