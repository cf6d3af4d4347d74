/*
 * Turns several flashes of one layer into a single flash of a custom aperture. Everything that can
 * fail early is tested first, then the aperture is drawn from copies of the flashes on a scratch
 * layer, and only when it exists are the originals deleted and the compound flash added. The
 * aperture work runs with undo recording paused where the scratch layer is used, while the
 * exchange of flashes is one undo frame.
 */
#include "assembly/parts/Multiflash.h"

#include <cstdint>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "assembly/parts/PadSearch.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

// Switches undo recording off for its life: the scratch layer's items are no design change.
class CUndoPause {
public:
    // SetUndoRecording hands back the earlier state, so a pause inside another pause leaves
    // recording off when it ends.
    CUndoPause() : m_was(UndoRecorder().SetUndoRecording(false)) {}
    ~CUndoPause() { UndoRecorder().SetUndoRecording(m_was); }
    CUndoPause(const CUndoPause&) = delete;
    CUndoPause& operator=(const CUndoPause&) = delete;

private:
    bool m_was;
};

// The custom aperture drawing the flashes about the centre: an equal definition already in the
// list is taken, else the new one stays. -1 when none can be made.
int CompoundAperture(CLayerTable& design, CApertureList& list, const std::vector<CDbFlash*>& flashes, int type,
                     const TPt<int>& centre)
{
    int made = -1;
    {
        // Declared before the scratch layer and so destroyed after it: the layer's own clean-up is
        // still unrecorded.
        const CUndoPause pause;
        CLayer scratch(LF_TEMPORARY, &design, 0);
        scratch.Type = type;
        scratch.flags |= LF_REDLINE;  // a scratch layer needs no redline layer of its own
        scratch.Init(false);
        scratch.flags &= ~LF_REDLINE;
        for (const CDbFlash* flash : flashes) {
            CDbFlash copy(flash->GetLocation(), flash->GetDCode());
            // IF_CLEAR is the one flag carried over; part and net play no role in the drawing.
            copy.SetFlags(flash->GetFlags() & IF_CLEAR);
            scratch.AddItem(&copy, 0, false, false);
        }
        CLayerShapes shapes(scratch);
        TPt<int> origin = centre;
        made = CreateCustomApFromLayer(shapes, list, kCompoundCustomName, -1, &origin, false);
        scratch.Clear(true);
    }
    // A D-code of 0 or below means nothing was made; a positive one must still prove to be a
    // custom aperture.
    const auto* custom = made > 0 ? dynamic_cast<const CApCustom*>(list.GetAperture(made)) : nullptr;
    if (!custom) {
        // A D-code made but not usable is deleted again, so a failed attempt does not leave it in
        // the list.
        if (made > 0)
            list.DeleteDCode(made, true);
        return -1;
    }
    const int index = custom->GetDefinitionIndex();
    const CCustomAp* def = list.GetCustomApAt(index);
    if (!def || !def->graphic) {
        list.DeleteDCode(made, true);
        return -1;
    }
    const int equal = list.FindOrAddCustomAp(*def->graphic, kCompoundCustomName, false);
    // Without an equal definition, or when the search comes back with the new one itself, the
    // aperture just made is kept.
    if (equal < 0 || equal == index)
        return made;
    // An earlier definition draws the same: its aperture of this size serves.
    const TRct<int> ext = def->graphic->GetExtents();
    // Type and extents are taken before the delete, since custom and def point into what the
    // D-code owns or refers to and are not used after it.
    const int apType = custom->GetType();
    list.DeleteDCode(made, true);
    return list.FindOrAddShape(ApShapeCustom, ext.Width(), ext.Height(), apType, equal, true);
}

}  // namespace

TRct<int> MultiflashBox(const CDbFlash& flash)
{
    const TRct<int> box = flash.GetApertureBox();
    if (box.IsEmpty() || box.IsZero()) {
        const TPt<int> at = flash.GetLocation();
        return TRct<int>(at.x, at.y, at.x, at.y);
    }
    return box;
}

// The caller must drop its pointers to the flashes once this returns a flash, as they have been
// deleted from the layer.
CDbFlash* ReplaceMultiflash(const std::vector<CDbFlash*>& flashes)
{
    if (flashes.empty() || !flashes[0])
        return nullptr;
    CLayer* layer = flashes[0]->GetLayer();
    CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    CApertureList* list = design ? design->GetApertureList() : nullptr;
    if (!list || !layer->HasStorage())
        return nullptr;
    // Boxes (0, 0, 100, 100) and (200, 0, 300, 100) unite to (0, 0, 300, 100), which puts the
    // compound flash at (150, 50). One null flash or one of another layer ends the call before
    // anything is changed.
    TRct<int> united = TRct<int>::Empty();
    for (const CDbFlash* flash : flashes) {
        if (!flash || flash->GetLayer() != layer)
            return nullptr;
        united.Cover(MultiflashBox(*flash));
    }
    const TPt<int> centre = CompoundFlashCentre(united);
    // Without a free D-code the aperture code would ask the user; an association asks nothing.
    const int free = list->GetFreeDCode();
    if (free < kFirstUserDCode || free > kLastUserDCode) {
        AddLogLine("Part Multiflash Replacement: no unused DCode, " + std::to_string(flashes.size()) +
                       " paste flashes at " + std::to_string(centre.x) + ", " + std::to_string(centre.y) +
                       " on layer " + layer->GetName() + " are left as they are.",
                   LOG_WARNING);
        return nullptr;
    }
    // The aperture is drawn from the flashes, so it has to be made while they still exist.
    const int dcode = CompoundAperture(*design, *list, flashes, layer->Type, centre);
    if (dcode <= 0) {
        AddLogLine("Part Multiflash Replacement: no custom aperture could be made of " + std::to_string(flashes.size()) +
                       " paste flashes at " + std::to_string(centre.x) + ", " + std::to_string(centre.y) +
                       " on layer " + layer->GetName() + "; they are left as they are.",
                   LOG_WARNING);
        return nullptr;
    }

    // The compound flash takes the first flash's net; it is read here because that flash is
    // deleted below.
    const uint64_t net = flashes[0]->GetNet();
    IUndoRecorder& undo = UndoRecorder();
    undo.BeginUndoFrame();
    for (CDbFlash* flash : flashes)
        layer->DeleteItem(flash, true, false, true);
    CDbFlash compound(centre, dcode);
    compound.SetNet(net);
    CDbFlash* added = nullptr;
    // The local compound only describes the new flash; the caller needs the item the layer holds,
    // which is fetched as its last one.
    if (layer->AddItem(&compound, SLOT_INDEXED, true, false))
        added = static_cast<CDbFlash*>(layer->GetLastItem());
    undo.EndUndoFrame(kMultiflashUndoCaption);
    return added && added->GetType() == ITEM_FLASH ? added : nullptr;
}
