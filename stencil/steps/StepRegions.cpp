/*
 * Builds step areas around parts, taking the paste features under each part as the data to
 * enclose. The footprint and device commands share AddGroupStepRegions, and the instance command
 * follows the same order: check the paste layers, edit the settings, set the thickness, then build
 * inside one undo frame. AddPartStepRegion does the work for a single part and relies on its
 * caller for the frame and for catching polygon engine exceptions. Parts that fail are collected
 * by reference designator, so one bad part does not stop the rest.
 */
#include "stencil/steps/StepRegions.h"

#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "assembly/parts/PartRecord.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"
#include "stencil/steps/StepAreaAdd.h"
#include "stencil/steps/StepMarks.h"

namespace {

// Touching counts as meeting: a box ending at x = 100 meets one starting at x = 100. An empty box
// meets nothing.
bool BoxesMeet(const TRct<int>& a, const TRct<int>& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The item types that count as paste data; anything else under a part is left out of the build.
bool IsRegionFeature(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRAW:
    case ITEM_ARC:
    case ITEM_POLY:
    case ITEM_TEXT: return true;
    default: return false;
    }
}

// The log gets the text in every case; the message box is held back while a macro runs, so that it
// does not wait for an answer.
void WarnRegions(const std::string& text)
{
    AddLogLine(text, LOG_WARNING);
    if (!GetDesignEnv().MacroRunning)
        UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

// The record at the position becomes the thickness of new areas; none leaves it.
void TakeThicknessAt(const CLayerTable& table, int index)
{
    if (const CST_Data* record = GetStepThicknessAt(table.stepThicknesses, index))
        GetEnvironment().SetCurrentStencilStep(record->Id, false);
}

// The settings of a region command: the defaults, then the stored ones, through the dialog.
bool EditRegionSettings(CStepAreaSettings& settings)
{
    settings = CStepAreaSettings();
    return EditStepAreaSettings(settings);
}

// Closes the frame however the builds end; a polygon engine failure is reported here, once.
class CRegionFrame {
public:
    // The frame is ended by the destructor, so it also closes when an exception leaves the block,
    // before the catch handler runs. Copying is deleted because a second destructor would end the
    // frame twice. The caption pointer is kept as it is, so the text must outlive the object, as a
    // literal does.
    explicit CRegionFrame(const char* caption) : m_caption(caption) { UndoRecorder().BeginUndoFrame(); }
    ~CRegionFrame() { UndoRecorder().EndUndoFrame(m_caption); }
    CRegionFrame(const CRegionFrame&) = delete;
    CRegionFrame& operator=(const CRegionFrame&) = delete;

private:
    const char* m_caption;
};

enum class RegionKey { Footprint, Device };

// Sorts the matching parts by side first, because the sides in use decide which paste layers are
// required and top parts are built before bottom ones. Nothing is changed until the layers are
// there and the dialog has been accepted.
bool AddGroupStepRegions(CLayerTable& table, RegionKey key, int id, int thicknessIndex)
{
    std::vector<CPartBlock*> top, bottom;
    for (CPartBlock* part : table.GetPartBlocks()) {
        const uint32_t value = key == RegionKey::Footprint ? part->FootPrintId : part->DeviceId;
        if (static_cast<int>(value) == id)
            (part->Top ? top : bottom).push_back(part);
    }
    if (top.empty() && bottom.empty())
        return false;
    // The argument tells which sides have parts: 2 for both, 1 for top only, 0 for bottom only.
    if (!RequirePasteLayers(table, !top.empty() && !bottom.empty() ? 2 : !top.empty() ? 1 : 0))
        return false;
    CStepAreaSettings settings;
    if (!EditRegionSettings(settings))
        return false;
    // Comes after the dialog, so that cancelling leaves the current thickness as it was.
    TakeThicknessAt(table, thicknessIndex);
    CStepAreaBuilder builder(table, settings);
    if (key == RegionKey::Footprint)
        builder.FootprintFilter = id;
    else
        builder.DeviceFilter = id;
    std::vector<std::string> failed;
    try {
        CRegionFrame frame(key == RegionKey::Footprint ? "Add Footprint Step Regions" : "Add Device Step Regions");
        for (const std::vector<CPartBlock*>* side : {&top, &bottom})
            for (CPartBlock* part : *side) {
                // One builder serves all parts, so it is reset before each to keep one part's
                // state out of the next.
                builder.ResetBuilder();
                AddPartStepRegion(table, *part, builder, failed);
            }
    } catch (const CZandroException& e) {
        ReportZandroException(e);
        return false;
    }
    if (!failed.empty()) {
        std::string names;
        for (const std::string& name : failed)
            names += (names.empty() ? "" : ", ") + name;
        // Shown after the frame has closed, one message for all the failed parts.
        WarnRegions("Unable to generate step areas for the following part instances: " + names);
    }
    GetDesignEnv().Modified = 1;
    return true;
}

}  // namespace

bool StepPartExtents(const CPartBlock& part, TRct<int>& out)
{
    if (part.GetExtents(out) && !out.IsEmpty())
        return true;
    // Clears whatever the failed call may have left, so that the union starts from nothing.
    out = TRct<int>::Empty();
    for (int pin = 0; pin < PartPinCount(part); ++pin) {
        const TRct<int> r = PartPinExtents(part, pin, true);
        if (!r.IsEmpty())
            out.Union(r);
    }
    return !out.IsEmpty();
}

// A missing paste layer returns false without adding the part to the list; only a failed build is
// listed.
bool AddPartStepRegion(CLayerTable& table, CPartBlock& part, CStepAreaBuilder& builder,
                       std::vector<std::string>& failed)
{
    CLayer* layer = table.FindLayerByType(part.Top ? LT_PASTE_TOP : LT_PASTE_BOT);
    if (!layer)
        return false;
    std::vector<CDbItem*> data;
    TRct<int> box;
    if (StepPartExtents(part, box))
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            // Existing step areas are skipped, or an area made earlier would be taken as paste
            // data and enclosed again. The slot and its live item are tested before the item is
            // read.
            if (!slot || !slot->HasLiveItem() || !IsRegionFeature(*slot->item) ||
                IsStepArea(*slot->item, table.stepThicknesses))
                continue;
            // Compares bounding boxes only, so a long diagonal draw can be taken although its line
            // passes beside the part.
            if (BoxesMeet(slot->item->GetExtents(), box))
                data.push_back(slot->item);
        }
    // Nothing of the paste layer under the part: its pins' own items stand for it.
    if (data.empty())
        for (int pin = 0; pin < PartPinCount(part); ++pin)
            if (CDbItem* item = PartPinItem(part, pin))
                data.push_back(item);
    if (builder.AddStepArea(*layer, data, false))
        return true;
    failed.push_back(part.GetRefDes());
    return false;
}

bool AddFootprintStepRegions(CLayerTable& table, int footprintId, int thicknessIndex)
{
    return AddGroupStepRegions(table, RegionKey::Footprint, footprintId, thicknessIndex);
}

bool AddDeviceStepRegions(CLayerTable& table, int deviceId, int thicknessIndex)
{
    return AddGroupStepRegions(table, RegionKey::Device, deviceId, thicknessIndex);
}

// A failed build is only warned about and still ends in true; false means a missing paste layer, a
// cancelled dialog or an exception from the polygon engine.
bool AddInstanceStepRegion(CLayerTable& table, CPartBlock& part, int thicknessIndex)
{
    if (!RequirePasteLayers(table, part.Top ? 1 : 0))
        return false;
    CStepAreaSettings settings;
    if (!EditRegionSettings(settings))
        return false;
    TakeThicknessAt(table, thicknessIndex);
    CStepAreaBuilder builder(table, settings);
    std::vector<std::string> failed;
    try {
        CRegionFrame frame("Add Instance Step Region");
        if (!AddPartStepRegion(table, part, builder, failed))
            WarnRegions("Unable to generate step area for " + part.GetRefDes());
    } catch (const CZandroException& e) {
        ReportZandroException(e);
        return false;
    }
    GetDesignEnv().Modified = 1;
    return true;
}
