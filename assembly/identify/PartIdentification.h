// Identifying parts from the footprint library: every selected footprint is fitted onto the free
// flashes of the top and bottom pad layers at any rotation, and each fit becomes a part. The run
// settings are those the part identification dialog collects; the question for each part found is
// a port so that a run without a window answers it from a script or not at all.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stencil/PasteGenerationOptions.h"

class CAnalysisErrorList;
class CDbFlash;
class CDevice;
class CFlashIndex;
class CFootPrint;
class CLayer;
class CLayerTable;
class CSilkIndex;

// The run settings of the part identification dialog, as the run reads them.
struct CPartIdDlg {
    int tolerance = 2540;
    bool topLayers = true;
    bool bottomLayers = true;
    bool doNotPrompt = false;
    bool twoPinCheck = false;
    bool silkCheck = false;  // only together with the two-pin check
    bool reportUnidentifiedPads = false;
    bool generatePaste = false;
    int drillLayer = -1;  // thru-hole drill layer (0-based NC layer, -1 none): holes of new footprints
    // False when the settings cannot be used (a negative tolerance); the reason is logged.
    bool Validate() const;
};

// The settings the last run took (the command and the macro block fill them); a session value.
CPartIdDlg& LastPartIdSettings();

enum class PartAnswer { Ok, Skip, Cancel };

// The component-information question for one placement: the flashes, rotation, device and
// designator as the user leaves them.
using PartQuestion = std::function<PartAnswer(const std::vector<CDbFlash*>& flashes, int& rotation, CDevice*& device,
                                              std::string& refDes)>;

// Asks about the part unless "Do not prompt" is on (then Ok without asking); without a question
// installed the answer is Ok.
PartAnswer ConfirmPartFromPins(bool doNotPrompt, const PartQuestion& ask, const std::vector<CDbFlash*>& flashes,
                               int& rotation, CDevice*& device, std::string& refDes);

// What one footprint search made and whether the user cancelled it.
struct FootprintSearch {
    CLayerTable& design;
    CFlashIndex& index;
    int tolerance;
    CAnalysisErrorList* errors = nullptr;
    bool doNotPrompt = true;
    const PartQuestion* ask = nullptr;
    // With the silk check: the silk outlines of the side, against which multi-pin placements are
    // judged; null: not judged.
    const CSilkIndex* silk = nullptr;
};

// Pin-count dispatch on one pad layer (the footprint mirrored for bottom-side layers unless the
// squeegee view is on, and back afterwards on every way out); the count of parts made.
int IdentifyOnLayer(CFootPrint& fp, FootprintSearch& search);
// One pin: every free flash whose aperture is the pin's under the footprint's own tolerance.
int IdentifyOnePin(CFootPrint& fp, FootprintSearch& search);
// Two and more pins from the anchor pair (the farthest pins with standard pads), the others found
// through the flash index; the farthest pair over all pins when there is no anchor pair. The abort
// check is polled every 1,000 item indexes and after each placement.
int IdentifyMultiPin(CFootPrint& fp, FootprintSearch& search);

// The number of parts before a run, against which the finish counts.
void RememberPartCount(const CLayerTable& design);
// The parts made since then.
int PartsMadeSinceRemembered(const CLayerTable& design);
// The summary of a run, logged as "<title> : <text>": "Found %d part instances." or "Found no part
// instances.".
struct PartIdSummary {
    int found = 0;
    bool failed = false;
    bool cancelled = false;
    std::string text;
    // The user answered Interactive: the candidates left wait in the set for the pick, and the
    // finish (text, log line) comes when the pick ends.
    bool interactivePending = false;
};
PartIdSummary FinishPartIdentification(CLayerTable& design, const char* title, bool failedOrCancelled,
                                       CAnalysisErrorList* errors);
// What a run asks of its finish beyond the count: whether the pads left free are reported, and for
// which sides; whether paste is generated for the parts (with the options last handed over).
struct PartIdFinish {
    bool reportUnidentified = false;
    bool top = true;
    bool bottom = true;
    bool generatePaste = false;
};

// The paste options of the run that generates paste at its finish (the window's "Paste
// Options...", or the stored ones); a session value.
void SetPartIdPasteOptions(const tagPASTEGENERATION& options);
const tagPASTEGENERATION& PartIdPasteOptions();
// A side keeps its paste only when some part needs it there: a part on that side, or a part with
// a through-hole pin (paste on both sides); a side without loses its reference layer too.
tagPASTEGENERATION PasteOptionsForParts(const CLayerTable& design, const tagPASTEGENERATION& options);
// Paste generation, which lives above this library: runs it on the design with the options and
// gives its result text ("Stencil generation completed successfully." ...). Installed by the
// composition root; without it a finish that asks for paste logs that none was made.
using PartIdPasteGeneration = std::function<std::string(CLayerTable& design, const tagPASTEGENERATION& options)>;
void InstallPartIdPasteGeneration(PartIdPasteGeneration generate);
// As above; a list of errors that holds any is also filed with the analysis results (a copy, the
// caller keeps its own), and the unidentified-pads report runs when asked and the run neither
// failed nor was cancelled.
PartIdSummary FinishPartIdentification(CLayerTable& design, const char* title, bool failedOrCancelled,
                                       CAnalysisErrorList* errors, const PartIdFinish& finish);

// A run the user ends by picking two-pin candidates: its error list and what its finish asks,
// kept from the run's return until the pick ends.
struct PendingPartIdFinish {
    bool pending = false;
    std::shared_ptr<CAnalysisErrorList> errors;
    PartIdFinish finish;
    // The run's title for its summary ("Part Identification", "Package Identification").
    std::string title;
    // Footprints the run made, deleted at the finish unless a part uses them.
    std::vector<int> createdFootprints;
};
PendingPartIdFinish& PendingPartIdentification();
// The finish of the run that waited for the pick (its summary under the run's own title, the
// footprints it made that no part uses deleted, its list filed when it holds errors, the report
// when asked and the pick not cancelled); without one waiting, a finish under `title` without
// list or report.
PartIdSummary FinishPendingPartIdentification(CLayerTable& design, const char* title, bool cancelled);
// The pick ended: the candidates that share no pad become parts and phase 3 goes on with the
// others, their question offering Interactive again. When the user chose the pick again the
// summary is marked interactivePending and the run keeps waiting; else the waiting run finishes,
// stopped early when the last answer was Cancel.
PartIdSummary ResumePendingPartIdentification(CLayerTable& design);

// The report of the pads no part took, which lives above this library: given the design and the
// sides to search. Installed by the composition root; without it a requested report is logged as
// not available.
using UnidentifiedPadsReport = std::function<void(CLayerTable& design, bool top, bool bottom)>;
void InstallUnidentifiedPadsReport(UnidentifiedPadsReport report);

// The whole run over the selected footprints of the design's library. Footprints go by pin count
// (more first), then the smaller pitch, then the larger extents; a full tie takes the later one.
// With offerInteractive the ambiguous two-pin question offers Interactive (not in a macro).
PartIdSummary IdentifyPartsFromLibrary(CLayerTable& design, const CPartIdDlg& settings, const PartQuestion& ask = {},
                                       bool offerInteractive = false);
