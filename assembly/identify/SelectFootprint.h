// Identifying a part from the pads the user picked: the library footprint that fits them, or a new
// one built from them with its device, the part on the picked pads, and then every other place on
// the top and bottom copper where the same footprint fits. Also the window selection of pads and
// the macro form that runs it all for the pads inside a window.
#pragma once

#include <string>
#include <vector>

#include "assembly/identify/PartIdentification.h"
#include "core/TPt.h"

class CAnalysisErrorList;
class CDbFlash;
class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CLayer;
class CLayerTable;

// The run settings the select-footprint command (or its macro form) fills.
struct SelectFootprintSettings {
    int tolerance = 2540;
    int drillLayer = -1;  // layer index whose drills give pin holes; -1 none
    bool findOnTop = true;
    bool findOnBottom = true;
    bool topProcessing = true;
    bool bottomProcessing = true;
    bool noPrompts = true;
    bool reportUnidentifiedPads = false;
    bool twoPinCheck = false;
};

// Set while the pins were picked one by one (fewer than three by clicks, no completion); a session
// value the command keeps beside its selection.
bool& PinsPickedInOrder();
// The "Keep pins in selected order" choice, remembered for the session.
bool& KeepPinsInSelectedOrderChoice();
bool KeepPinsInSelectedOrder();

// Pads picked on a top (bottom) mask or paste layer are replaced by the top (bottom) copper pads
// under them: the nearest within the tolerance, or one whose box holds the pad's or lies in it.
// When any pad finds none the list stays as it is; false then, and for lists left alone.
bool MapPadsToCopper(CLayerTable& design, std::vector<CDbFlash*>& pads, int tolerance);

// A new footprint from the pads (pins in pattern order, all surface mount), named by the proposed
// name or the generated one, with its device made by prefix alone, else a default one when
// silent, else through the device dialog. Added to the library with its device; null (and nothing
// added) when no device was made. silentDevice: the name is still asked unless silent, but the
// device is the default one, for a caller that chooses the part's device itself.
CFootPrint* NewFootprintFromPins(CFootPrintLibrary& library, const std::vector<CDbFlash*>& pads, CDevice*& device,
                                 int drillLayer, int tolerance, bool silent, bool prefixOnly,
                                 const std::string& proposedName, bool silentDevice = false);

// What one step did.
struct FromPinsResult {
    bool partMade = false;
    bool newFootprint = false;
    bool failed = false;  // an exception ended it (reported)
    std::string footprint;  // the footprint's name; empty when none was found or made
    int additional = -1;  // parts the instance search added; -1 when it did not run
    std::string message;  // the result text shown (or that would be shown in a macro)
};

// The whole step on the selected pads (emptied when a part was made): library fit or new
// footprint, the part, then the instance search on the copper layers the settings enable.
// prefixOnly: a new device asks only for its reference-designator prefix (the Insert key).
FromPinsResult IdentifyPartFromPins(CLayerTable& design, std::vector<CDbFlash*>& pads,
                                    const SelectFootprintSettings& settings, bool prefixOnly,
                                    CAnalysisErrorList* errors, const PartQuestion& ask = {});

// The flashes of the layer inside or crossing the window of the two corners: when fewer of them are
// unselected than selected, the selected ones leave the selection; else the others are appended,
// nearest to the first corner first. The count of pads added (negative: removed).
int SelectWindowPads(CLayer& layer, const TPt<int>& first, const TPt<int>& second,
                     std::vector<CDbFlash*>& selection);

// After the first two picks (opposite corners of the part's pin rectangle) the other pads of the
// part are looked for: the rectangle of the two corners is tried with its sides at each completion
// angle (multiples of 5.625 degrees below 90, with 30 and 60), the angle whose sides hold the most
// pads of the two pads' D-codes (all D-codes when none) wins, and by the counts on its four sides
// two rows, four rows or a grid are added. The number of pads added; 0 leaves the two picks alone.
int CompletePinSet(std::vector<CDbFlash*>& pads, int tolerance);

// The macro keyword FOOTPRINTID: the pads inside the window (on the top copper, else the bottom
// copper) identified without prompts at the "Tolerance" of the part identification settings.
// A window without pads changes nothing and says so in the log.
FromPinsResult IdentifyPartAtPointMacro(CLayerTable& design, const TPt<int>& first, const TPt<int>& second);
// The same on the one layer the select filter shows once the keyword has set it up (flashes of
// one layer, taken by windows); no layer changes nothing and says so in the log.
FromPinsResult IdentifyPartAtPointMacro(CLayerTable& design, const TPt<int>& first, const TPt<int>& second,
                                        CLayer* filterLayer);
