// Assembly > Parts > Identify Using > Centroid File... (command 3140): the list read through a
// centroid converter, then each listed part shown in turn; the user picks its pads and presses
// End, and the part is made with the listed designator, device and rotation, every further listed
// part of the same device (else part number, else designator letters) placed at its own location.
// Parts skipped are filed as "Centroid Part Id Errors".
#pragma once

#include <cstdint>
#include <vector>

#include "appsvc/ViewCoords.h"
#include "assembly/bom/CentroidPart.h"
#include "shell/CommandState.h"

inline constexpr int kCmdIdentifyFromCentroids = 3140;
inline constexpr int kKeyEndCentroidPart = 35;  // End

// The command after the list is read: the empty-list warning, the Keep/Delete/Cancel question when
// parts exist, the queue (every side checked before any part is deleted), then the pin picking.
void IdentifyPartsFromCentroids(const std::vector<CCentroidPart>& list);
int RestartCentroidPinSelection(std::intptr_t argument);
void EndCentroidPinSelection(std::intptr_t argument);
int CentroidPinSelectionInput(const tagVIEWEVENT& event);
// The part being worked on (null between parts and outside the command) and those still queued.
const CCentroidPart* CurrentCentroidPart();
std::size_t QueuedCentroidParts();
// The "Part Centroid Information" model while the command runs (null otherwise).
class CPartCentroidDataModel;
CPartCentroidDataModel* CentroidDataWindow();
// The window's Skip (the part in hand filed as skipped, the next one shown) and Cancel.
void SkipCentroidPart();
void StopCentroidIdentification();

// The modeless "Part Centroid Information" window (the window side answers; none: the run goes
// on with the model alone). Its Skip and Cancel call the two functions above.
class ICentroidDataWindow {
public:
    virtual ~ICentroidDataWindow();
    virtual void Open(CPartCentroidDataModel& model) = 0;
    // The model shows another part.
    virtual void Refresh() = 0;
    virtual void Close() = 0;
};
void SetCentroidDataWindow(ICentroidDataWindow* window);
void RegisterCentroidIdentifyCommand();
