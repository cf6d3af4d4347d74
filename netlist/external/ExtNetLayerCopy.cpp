/*
 * Flashes the pads of the external nets onto unused layers, one copy for each layer concerned. A
 * first pass collects the source layers and checks that enough unused ones exist; a second names
 * the copies and flashes the pads. Both refusals come before the first change, so a returned
 * reason means that the design is untouched.
 */
#include "netlist/external/ExtNetLayerCopy.h"

#include <map>
#include <vector>

#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"
#include "netlist/external/ExternalNets.h"

namespace {

// The layer an access side names: 1 the Top layer, 3 the Bottom layer; null for others.
CLayer* ExtNetAccessLayer(const CLayerTable& design, int side)
{
    return side == ExNetTop ? design.GetTopLayer() : side == ExNetBottom ? design.GetBottomLayer() : nullptr;
}

// Takes the point's own D-code when it is defined, else a round aperture of the pad's size, added
// if there is none. Without an aperture list the result is -1.
int ExtNetPadDCode(CLayerTable& design, const CExternalNetPt& pt)
{
    CApertureList* aps = design.GetApertureList();
    if (!aps)
        return -1;
    if (pt.layerDCode >= 0 && aps->IsDefined(pt.layerDCode))
        return pt.layerDCode;
    return aps->FindOrAddRound(pt.GetPadSize(), true);
}

}  // namespace

std::string CopyExternalNetsToLayers(CLayerTable& design, const CExternalNets* nets, bool withAccess)
{
    bool any = false;
    if (nets)
        for (const auto& net : nets->Nets())
            any = any || (net && !net->points.empty());
    if (!any)
        return "RunUID 1012: No external nets to copy.";
    // The layers that hold points, in layer order.
    std::map<int, CLayer*> sources;
    // The map is keyed by layer number, so a layer named by many points is entered once.
    auto need = [&](CLayer* l) {
        if (l)
            sources.emplace(l->GetNumber(), l);
    };
    // The outer layers get a copy even when no point lies on them.
    need(design.GetTopLayer());
    need(design.GetBottomLayer());
    for (const auto& net : nets->Nets()) {
        for (const auto& pt : net->points) {
            if (pt->side != ExNetThrough && pt->side != ExNetTop && pt->side != ExNetBottom && pt->layerId)
                need(design.FindLayerById(pt->layerId));
            if (withAccess && pt->accessPresent)
                need(ExtNetAccessLayer(design, pt->accessSide));
        }
    }
    std::vector<CLayer*> free;
    for (int i = 0; i < design.GetCount() && free.size() < sources.size(); ++i)
        if (CLayer* l = design.GetLayer(i); l && l->IsUnused())
            free.push_back(l);
    if (free.size() < sources.size())
        return "RunUID 1012: Insufficient free layers for external net data.";
    std::map<int, CLayer*> paired;
    std::size_t next = 0;
    for (const auto& [number, source] : sources) {
        // Sources and free layers are paired in ascending order: sources 1 and 4 with free layers
        // 7 and 9 give 1 to 7 and 4 to 9.
        CLayer* copy = free[next++];
        copy->SetLyrName(("ExtNet_" + std::string(source->GetName())).c_str());
        copy->SetType(LT_DRAWING, true);
        paired.emplace(number, copy);
    }
    UndoRecorder().BeginUndoFrame();
    for (const auto& net : nets->Nets()) {
        for (const auto& pt : net->points) {
            const int dcode = ExtNetPadDCode(design, *pt);
            // An inner point that names no layer belongs to every one.
            const bool everywhere = pt->side == ExNetInner && pt->layerId == 0;
            // One point may be flashed on several copies.
            for (const auto& [number, source] : sources)
                if (everywhere || pt->IsOnLayer(*source))
                    paired[number]->AddFlash(pt->location, dcode, 0, 0, 0, true);
            // The collecting pass entered this layer under the same condition, so its copy exists;
            // otherwise the map lookup would add a null pointer.
            if (withAccess && pt->accessPresent)
                if (CLayer* l = ExtNetAccessLayer(design, pt->accessSide))
                    paired[l->GetNumber()]->AddFlash(pt->accessLocation, dcode, 0, 0, 0, true);
        }
    }
    UndoRecorder().EndUndoFrame("RunUID 1012");
    return {};
}
