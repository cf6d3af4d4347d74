/*
 * Builds fiducials from shared apertures and flashes them layer by layer. AddFiducial first finds
 * or makes the ring and dot, then AddFiducialFlashes adds the mask aperture and places the pads by
 * layer type.
 */
#include "layers/Fiducials.h"

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"

namespace {

// Fiducial pads carry the panel tooling mark, so that a panel's pad growth leaves them alone.
bool AddMarkedFlash(CLayer& layer, const TPt<int>& point, int dcode)
{
    if (!layer.AddFlash(point, dcode, 0, 0, 0, true))
        return false;
    // The new flash is reached as the layer's last item, so nothing may be added between AddFlash
    // and this line.
    if (auto* flash = dynamic_cast<CDbFlash*>(layer.GetLastItem()))
        flash->SetMark(CDbFlash::kMarkPanelTooling);
    return true;
}

}  // namespace

tagFIDUCIALDCODES MakeFiducialApertures(CLayerTable& design, int size)
{
    tagFIDUCIALDCODES d;
    CApertureList* list = design.GetApertureList();
    if (!list || size <= 0)
        return d;
    // The division comes first and drops the remainder: size 300000 gives an inner diameter of
    // 200000 and a dot of 100000, while size 100 gives 66 and 33.
    d.ring = list->FindOrAddShape(ApShapeDonut, size, (size / 3) * 2, 0, -1, true);
    d.dot = list->FindOrAddShape(ApShapeRound, size / 3, size / 3, 0, -1, true);
    return d;
}

bool AddFiducialFlashes(CLayerTable& design, const tagFIDUCIALDCODES& dcodes, const TPt<int>& point, int maskSize)
{
    CApertureList* list = design.GetApertureList();
    if (!list || !list->IsDefined(dcodes.ring) || !list->IsDefined(dcodes.dot))
        return false;
    const int mask = list->FindOrAddShape(ApShapeRound, maskSize, maskSize, 0, -1, true);
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer)
            continue;
        if (layer->Type == LT_TOP || layer->Type == LT_BOTTOM) {
            if (!AddMarkedFlash(*layer, point, dcodes.ring) || !AddMarkedFlash(*layer, point, dcodes.dot))
                return false;
        } else if (layer->Type == LT_MASK_TOP || layer->Type == LT_MASK_BOT) {
            // A missing mask aperture counts only once a mask layer is reached; flashes placed
            // before that stay.
            if (mask < 0 || !AddMarkedFlash(*layer, point, mask))
                return false;
        }
    }
    return true;
}

bool AddFiducial(CLayerTable& design, const TPt<int>& point, int size, int maskSize)
{
    return AddFiducialFlashes(design, MakeFiducialApertures(design, size), point, maskSize);
}

int FiducialLayer(CLayerTable& design)
{
    // The type loop is the outer one, so a Top layer late in the table still wins over an earlier
    // Bottom layer.
    for (int type : {LT_TOP, LT_BOTTOM, LT_PLANE_NEG, LT_PLANE_POS, LT_MASK_TOP, LT_MASK_BOT})
        for (int i = 0; i < design.GetCount(); ++i)
            if (const CLayer* layer = design.GetLayer(i); layer && layer->Type == type)
                return i;
    CLayer* free = design.GetFreeLayer(true);
    if (!free)
        return -1;
    // The free layer comes back as a pointer and its index is searched for, with the count read
    // afresh because the table may have grown.
    for (int i = 0; i < design.GetCount(); ++i)
        if (design.GetLayer(i) == free)
            return i;
    return -1;
}
