/*
 * Copies step polygons from the footprint library onto the paste layers, part by part.
 * GeneratePartSteps first finds or makes the paste layer of each side asked for, then opens an
 * undo frame and passes the parts to a single CPartStepRun. For each part that run checks the step
 * data, removes older step areas over the part and adds the turned and shifted copies. It
 * remembers the items it added, which keeps one part's cleanup away from a neighbour's new areas.
 * Showing the result is a separate call.
 */
#include "stencil/steps/PartSteps.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/StepArea.h"
#include "assembly/parts/PartRecord.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepRegions.h"

namespace {

// Touching edges count as overlap: x ranges 0 to 10 and 10 to 20 meet. An empty rectangle overlaps
// nothing.
bool Overlaps(const TRct<int>& a, const TRct<int>& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The side's paste layer; a missing one is made on the first unused layer, else on a new one.
CLayer* PasteLayerOf(CLayerTable& table, bool top)
{
    const int type = top ? LT_PASTE_TOP : LT_PASTE_BOT;
    if (CLayer* layer = table.FindLayerByType(type))
        return layer;
    CLayer* made = nullptr;
    for (int i = 0; i < table.GetCount() && !made; ++i)
        if (CLayer* l = table.GetLayer(i); l && l->IsUnused())
            made = l;
    if (!made)
        made = table.InsertLayer(table.GetCount(), false);
    if (!made)
        return nullptr;
    made->Type = type;
    made->SetLyrName(top ? "GeneratedTopPaste" : "GeneratedBottomPaste");
    AddLogLine(std::string("Created the ") + (top ? "top" : "bottom") + " paste layer for part step areas.",
               LOG_INFORMATION);
    return made;
}

// Step data of the part for the shape set: the device's own, else its footprint's.
const CStepData* PartStepData(const CPartBlock& part, STRID shapeSet)
{
    CDevice* device = PartDeviceForEdit(part);
    if (!device)
        return nullptr;
    return GetDeviceStepData(*device, shapeSet, true, false);
}

// One object must serve the whole run, because m_placed has to cover the parts handled before the
// current one.
class CPartStepRun {
public:
    CPartStepRun(CLayerTable& table, STRID shapeSet) : m_table(table), m_shapeSet(shapeSet) {}

    // One part's step polygons on the layer; false when it has none or they could not be placed.
    bool AddPartStepAreas(CLayer& layer, const CPartBlock& part, int& errors)
    {
        const CFootPrint* footprint = PartFootprint(part);
        if (!footprint || !PartDevice(part))
            return false;
        const CStepData* step = PartStepData(part, m_shapeSet);
        if (!step || step->polygons.empty())
            return false;
        // Tested before the old areas are deleted, so a part with an unknown thickness keeps what
        // it had and counts as an error.
        if (!FindStepThickness(m_table.stepThicknesses, step->thicknessId)) {
            AddTimedLogLine("Invalid thickness specified, unable to generate step areas for part " + part.RefDes + ".",
                            LOG_WARNING);
            ++errors;
            return false;
        }
        DeletePartStepAreas(layer, part);
        const TPt<int> reference = footprint->GetPinCount() > 0 ? footprint->GetPinLocation(0) : TPt<int>(0, 0);
        // The two conditions are joined by "or", so a bottom part that meets both is still
        // mirrored once.
        const bool mirrored = part.Placement.IsMirrored() || (!part.Top && IsImplicitMirrorBottom(&m_table));
        const TPt<int> pin1 = PartPin1Location(part, true);
        for (const auto& polygon : step->polygons) {
            CDbPoly copy(*polygon);
            // Rotation and mirroring turn about the reference point, so the offset below puts that
            // point exactly on pin 1: reference (100, 50) and pin 1 at (1100, 250) give a shift of
            // (1000, 200). Rotation must come first; after a mirror the same angle would turn the
            // shape the other way.
            if (part.GetAngle() != 0)
                copy.Rotate(part.GetAngle(), reference);
            if (mirrored)
                copy.Mirror(reference);
            copy.Offset(TPt<int>(pin1.x - reference.x, pin1.y - reference.y));
            copy.SetDCode(0);
            copy.SetRaster(true);
            copy.SetStepIndex(step->thicknessId);
            if (!layer.AddItem(&copy, SLOT_INDEXED, true, false))
                continue;
            // The layer's item is recorded, not the local copy, since the cleanup looks up the
            // addresses found in the layer's slots.
            if (CDbItem* added = layer.GetLastItem())
                m_placed.insert(added);
        }
        return true;
    }

    // The step areas over the part's extents, but not those this run placed (a neighbour's).
    void DeletePartStepAreas(CLayer& layer, const CPartBlock& part)
    {
        // Without the parts' extents service: the part's pads on its side.
        TRct<int> box;
        if (!StepPartExtents(part, box))
            return;
        // Collected first and deleted afterwards, so the slots do not change under the loop that
        // walks them.
        std::vector<CDbItem*> doomed;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
            CItemSlot* slot = layer.GetSlot(i);
            if (!slot || !slot->HasLiveItem() || m_placed.count(slot->item))
                continue;
            // The test compares boxes, not outlines, and does not ask who made the step area.
            if (IsStepArea(*slot->item, m_table.stepThicknesses) && Overlaps(slot->item->GetExtents(), box))
                doomed.push_back(slot->item);
        }
        for (CDbItem* item : doomed)
            layer.DeleteItem(item, true, false, true);
    }

private:
    CLayerTable& m_table;
    STRID m_shapeSet;
    std::set<const CDbItem*> m_placed;
};

std::string ResultText(int parts, int errors)
{
    char text[200];
    std::string out;
    if (errors > 0) {
        std::snprintf(text, sizeof text, "There were %d errors when generating step areas, see log for details.", errors);
        out = std::string(text) + " ";
    }
    if (parts > 0) {
        std::snprintf(text, sizeof text, "Generated step areas for %d parts.", parts);
        out += text;
    } else {
        out += "No step areas generated for parts.";
    }
    return out;
}

}  // namespace

PartStepResult GeneratePartSteps(CLayerTable& table, STRID shapeSet, bool top, bool bottom)
{
    PartStepResult result;
    result.text = ResultText(0, 0);
    if (!top && !bottom)
        return result;
    // A side not asked for leaves its pointer null, and the loop below skips the parts of that
    // side.
    CLayer* topPaste = top ? PasteLayerOf(table, true) : nullptr;
    if (top && !topPaste) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to create top paste layer.");
        return result;
    }
    CLayer* bottomPaste = bottom ? PasteLayerOf(table, false) : nullptr;
    if (bottom && !bottomPaste) {
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", "Unable to create bottom paste layer.");
        return result;
    }
    // Opened after the last early return, so each frame begun here is also ended.
    UndoRecorder().BeginUndoFrame();
    CPartStepRun run(table, shapeSet);
    for (CPartBlock* part : table.GetPartBlocks()) {
        CLayer* layer = part->Top ? topPaste : bottomPaste;
        if (layer && run.AddPartStepAreas(*layer, *part, result.errors))
            ++result.parts;
    }
    UndoRecorder().EndUndoFrame("Generated Part Step Areas");
    result.text = ResultText(result.parts, result.errors);
    return result;
}

void ShowPartStepResult(const PartStepResult& result)
{
    // A macro run gets no box that would wait for an answer; the log line is written either way.
    if (!GetDesignEnv().MacroRunning)
        UiPort().ShowMessage(MsgOk | MsgIconInformation, "Generate Part Step Areas", result.text);
    AddTimedLogLine(result.text, LOG_INFORMATION);
}
