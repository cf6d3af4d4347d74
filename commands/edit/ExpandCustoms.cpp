#include "commands/edit/ExpandCustoms.h"

#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "commands/edit/CustomExplode.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "layers/LayerSelect.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

int ExpandCustoms(CLayerTable& design)
{
    const CSelectFilter& filter = CurrentSelectFilter();
    std::vector<int> dcodes;
    for (int d = 0; d < static_cast<int>(filter.dcodes.size()); ++d)
        if (filter.dcodes[static_cast<std::size_t>(d)])
            dcodes.push_back(d);
    const bool all = filter.dcodeText == "All";
    UndoRecorder().BeginUndoFrame();
    int count = 0;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->IsNCLayer() || n >= static_cast<int>(filter.layers.size()) ||
            !filter.layers[static_cast<std::size_t>(n)])
            continue;
        count += ExplodeCustoms(*layer, dcodes, all, true, false);
    }
    UndoRecorder().EndUndoFrame("Expand Customs");
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconInformation, "Note", std::to_string(count) + " custom apertures expanded.");
    return count;
}

bool ExplodeCustomItem(CLayer& layer, CDbItem& item)
{
    CApertureList* list = layer.GetApertureList();
    const CAperture* ap = list ? list->GetAt(item.GetDCodeValue()) : nullptr;
    const auto* custom = dynamic_cast<const CApCustom*>(ap);
    const CCustomAp* def = custom ? custom->GetCustomAp() : nullptr;
    if (item.GetType() != ITEM_FLASH || !def) {
        LogAssume("Customs", __LINE__);
        return false;
    }
    CLayer temp(LF_TEMPORARY, layer.GetOwner(), 0);
    PrepareExplodeLayer(temp, layer);
    if (!AddCustomGraphic(temp, *def, item.GetLocation(), ap->GetRotation(), ap->IsMirrored(), item.IsClear())) {
        temp.Clear(true);
        return false;
    }
    UndoRecorder().BeginUndoFrame();
    layer.DeleteItem(&item, true, false, false);
    AddItemsFrom(layer, temp);
    UndoRecorder().EndUndoFrame("Explode Custom");
    temp.Clear(true);
    return true;
}

CExplodeCustomsDlg::CExplodeCustomsDlg(CLayerTable& design) : m_design(design)
{
    CSelectFilter& filter = CurrentSelectFilter();
    filter.owner = &m_design;
    filter.SetLayersByFilter(kLayerMask);
    layerText = LayerTextOf(filter.layers);
    dcodeText = filter.GetDCodeText();
}

std::string CExplodeCustomsDlg::LayerTextOf(const std::vector<int>& flags) const
{
    return FormatLayerListFrom0(flags, &m_design, false);
}

bool CExplodeCustomsDlg::PickLayers()
{
    std::vector<int> flags;
    ParseLayerText(layerText.substr(0, kFieldLength), flags, kLayerMask, &m_design);
    std::vector<int> layers;
    for (int n = 0; n < static_cast<int>(flags.size()); ++n)
        if (flags[static_cast<std::size_t>(n)])
            layers.push_back(n);
    if (!SelectLayers(m_design, layers, kLayerMask, 0, false))
        return false;
    CSelectFilter& filter = CurrentSelectFilter();
    filter.SetLayersFromList(layers);
    layerText = LayerTextOf(filter.layers);
    return true;
}

void CExplodeCustomsDlg::Ok()
{
    CSelectFilter& filter = CurrentSelectFilter();
    std::vector<int> flags;
    ParseLayerText(layerText.substr(0, kFieldLength), flags, 0, &m_design);
    filter.layers = flags;
    filter.SetDCodesFromText(dcodeText.substr(0, kFieldLength));
}
