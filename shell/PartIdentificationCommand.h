// Assembly > Parts > Identify Using > Footprint Library... (command 3110): the selected footprints
// of the design's library fitted onto the pads of both sides with the settings of the
// identification window's footprint-library kind (a macro: the stored settings).
#pragma once

class CLayerTable;
struct CPartIdDlg;

inline constexpr int kCmdIdentifyUsingFootprintLibrary = 3110;
inline constexpr int kKeywordPartIdByLib = 0xB01D;
inline constexpr int kKeywordPartIdByPackage = 0xB01E;

// While recording: the block of the keyword (PARTIDBYLIB or PARTIDBYPACKAGE) with the settings
// of a confirmed identification window, the lines the keyword's block reads back.
void RecordPartIdBlock(int keywordId, const CPartIdDlg& settings);

// The window (Cancel: nothing changes), the run, then its summary in the "Part Identification"
// box (not while a macro runs; once its check box was ticked only with Shift held); after any part
// was made the design is modified, the navigator reloaded and the view redrawn. When the user answered Interactive to a two-pin
// question the candidates' pick starts instead and shows the summary when it ends: true then.
bool IdentifyUsingFootprintLibraryCommand(CLayerTable& design);
void RegisterPartIdentificationCommands();
