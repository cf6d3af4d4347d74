/*
 * Builds a part from pad flashes, registers it with the design, gives it an instance and then fits
 * its placement; a failed instance undoes the registration.
 */
#include "assembly/parts/PartAdd.h"

#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/parts/PartFit.h"
#include "assembly/parts/PartRecord.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PartBlock.h"

CPartBlock* AddPartBlock(CLayerTable& design, const std::vector<CDbItem*>& flashes, int angle, CFootPrint* footprint,
                         CDevice* device, const std::string& refDes, CAnalysisErrorList* errors)
{
    std::unique_ptr<CPartBlock> built = BuildPartFromPads(&design, footprint, device, flashes, angle, refDes, errors);
    if (!built)
        return nullptr;
    // From here the unique_ptr no longer frees the part, so the failure path below has to take it
    // out of the design itself.
    CPartBlock* part = built.release();
    design.RegisterBlock(part);
    CDbInstance instance(part);
    if (!design.AddInstanceItem(part, instance)) {
        // The message is built first, while the part is still registered; it is not touched after
        // RemoveBlock.
        AddLogLine("Add Part: part " + part->RefDes + " could not be placed in the design; it was not added.",
                   LOG_WARNING);
        design.RemoveBlock(part);
        return nullptr;
    }
    GetDesignEnv().Modified = 1;
    // A part whose pads fit no placement stays as built: its pins are still its pads.
    FitPlacement(*part);
    return part;
}
