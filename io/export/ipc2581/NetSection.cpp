/*
 * Turns the nets of the current step's design into the netlist elements of an IPC-2581 step. The
 * logical pass walks the design's own nets and names, for each pad flash, the component pin it
 * stands for. The physical pass writes points with position, layer and exposure, taken from the
 * external netlist when one is given and from the design's nets otherwise. Both passes write
 * nothing without a design or with their section switched off. Output goes straight to the
 * context's XML writer, so an element must be closed before its next sibling is begun.
 */
#include "io/export/ipc2581/NetSection.h"

#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/NetList.h"

namespace {

// Codes outside 1 to 4 come out as "UNDEFINED", so the attribute always has a text.
const char* ExposureName(int code)
{
    switch (code) {
    case 1:
        return "EXPOSED";
    case 2:
        return "COVERED_PRIMARY";
    case 3:
        return "COVERED_SECONDARY";
    case 4:
        return "COVERED";
    default:
        return "UNDEFINED";
    }
}

const char* Truth(bool on) { return on ? "true" : "false"; }

bool IsOuterLayer(const CLayer* layer)
{
    return layer && (layer->Type == LT_TOP || layer->Type == LT_BOTTOM);
}

// The callback is optional: when the frame has not set it, the surrounding point is written
// without a shape reference.
void WritePrimitiveRef(CIpc2581Context& c, int dcode)
{
    if (c.writePrimitiveRef)
        c.writePrimitiveRef(dcode);
}

void WriteLogicalNet(CIpc2581Context& c, const COneNet& net)
{
    c.xml.BeginElement("LogicalNet", {XmlAttr("name", StridText(static_cast<STRID>(net.net)))}, "");
    // Null entries and items other than flashes are passed over, so a net without pads still gives
    // a LogicalNet element, with nothing in it.
    for (CDbItem* item : net.pads)
        if (item && item->GetType() == ITEM_FLASH)
            WriteLogicalNetPin(c, *item);
    c.xml.EndElement();
}

void WritePhyNetPoint(CIpc2581Context& c, CDbItem& flash)
{
    const CLayer* layer = flash.GetLayer();
    // Points from the design's nets exist only on top and bottom copper. A pad on another layer,
    // or on none, is dropped before an element is opened.
    if (!IsOuterLayer(layer))
        return;
    const TPt<int> at = flash.GetLocation();
    c.xml.BeginElement("PhyNetPoint",
                       {XmlAttr("x", c.FormatLength(at.x)), XmlAttr("y", c.FormatLength(at.y)),
                        XmlAttr("layerRef", c.LayerName(*layer)), XmlAttr("netNode", "END"),
                        XmlAttr("exposure", "EXPOSED")},
                       "");
    WritePrimitiveRef(c, flash.GetDCodeValue());
    c.xml.EndElement();
}

// One external point; false when its side has no layer in the design.
bool WriteExternalPoint(CIpc2581Context& c, const CIpc2581NetSources& s, const CExternalNetPt& p)
{
    // Any side other than ExNetTop counts as bottom. The layer is looked up before anything is
    // written, so a false return leaves no half-open element behind.
    const CLayer* layer = p.side == ExNetTop ? c.design->GetTopLayer() : c.design->GetBottomLayer();
    if (!layer)
        return false;
    std::vector<CAttribute> a{XmlAttr("x", c.FormatLength(p.location.x)), XmlAttr("y", c.FormatLength(p.location.y)),
                              XmlAttr("layerRef", c.LayerName(*layer))};
    // The attributes behind a zero string id or a missing comment are omitted, not written empty.
    if (p.textB)
        a.push_back(XmlAttr("secondaryLayerRef", StridText(p.textB)));
    a.push_back(XmlAttr("netNode", p.IsMidPoint() ? "MIDDLE" : "END"));
    a.push_back(XmlAttr("exposure", ExposureName(p.GetExposure())));
    if (p.textC)
        a.push_back(XmlAttr("layerIndex", StridText(p.textC)));
    if (p.GetComment())
        a.push_back(XmlAttr("comment", StridText(p.GetComment())));
    a.push_back(XmlAttr("via", Truth(p.IsVia())));
    a.push_back(XmlAttr("fiducial", Truth(p.flagB)));
    a.push_back(XmlAttr("test", Truth(p.IsTestable())));
    c.xml.BeginElement("PhyNetPoint", a, "");
    WritePrimitiveRef(c, s.pointDCode ? s.pointDCode(p) : p.layerDCode);
    c.xml.EndElement();
    return true;
}

}  // namespace

bool ItemPinRef(const CDbItem& item, CPinRefText& out)
{
    const CPropertyList* props = item.GetPropertyList();
    const CUserProp* prop = props ? props->Find(StringId("PinRef")) : nullptr;
    if (!prop || prop->GetKind() != UPK_STRING)
        return false;
    return ParsePinRefText(StridText(prop->GetString()), out);
}

void WriteLogicalNetPin(CIpc2581Context& c, CDbItem& flash)
{
    // A flash that belongs to a part is settled inside this branch: when its pin is unknown or
    // unnamed it is left out, and the "PinRef" property is not tried instead.
    if (CPartBlock* part = PartOfFlash(*c.design, flash)) {
        if (!PartIsNotThruHole(*part)) {
            // A through-hole pin counts once: its pad on the part's own side.
            const CLayer* layer = flash.GetLayer();
            if (!layer || layer->Type != (part->Top ? LT_TOP : LT_BOTTOM))
                return;
        }
        const CPin* pin = PartFootprintPinOfItem(*part, flash);
        if (!pin || !pin->name)
            return;
        std::vector<CAttribute> a{XmlAttr("pin", StridText(pin->name)), XmlAttr("componentRef", part->GetRefDes())};
        if (pin->title)
            a.push_back(XmlAttr("title", StridText(pin->title)));
        c.xml.WriteEmptyElement(c.revision == 0 ? "LogicalNetPin" : "PinRef", a, false);
        return;
    }
    CPinRefText ref;
    if (ItemPinRef(flash, ref))
        c.xml.WriteEmptyElement("PinRef", PinRefAttributes(ref), false);
}

void WriteLogicalNets(CIpc2581Context& c)
{
    if (!c.Section(IPC_SEC_LOGICAL_NETLIST) || !c.design)
        return;
    for (const auto& net : GetNets(*c.design).Nets())
        if (net)
            WriteLogicalNet(c, *net);
}

void WritePhyNetGroup(CIpc2581Context& c, const CIpc2581NetSources& s)
{
    if (!c.Section(IPC_SEC_PHYSICAL_NETLIST) || !c.design || c.design->ContainsPanelBlocks())
        return;
    c.xml.BeginElement("PhyNetGroup", {XmlAttr("name", "AllPhyNets")}, "");
    if (s.externalNets) {
        // Counted over all nets, so a design without an outer layer gives one log line and not one
        // for each point.
        long long skipped = 0;
        for (const auto& net : s.externalNets->Nets()) {
            if (!net)
                continue;
            c.xml.BeginElement("PhyNet", {XmlAttr("name", StridText(net->name))}, "");
            // The PhyNet element is already open here, so a net keeps its element even when all
            // its points are skipped.
            for (const auto& point : net->points)
                if (point && !WriteExternalPoint(c, s, *point))
                    ++skipped;
            c.xml.EndElement();
        }
        if (skipped > 0)
            AddLogLine("IPC-2581 Export: " + std::to_string(skipped) +
                           " external net point(s) left out: the design has no Top or Bottom layer for their side.",
                       1);
    } else {
        for (const auto& net : GetNets(*c.design).Nets()) {
            if (!net)
                continue;
            c.xml.BeginElement("PhyNet", {XmlAttr("name", StridText(static_cast<STRID>(net->net)))}, "");
            for (CDbItem* item : net->pads)
                if (item && item->GetType() == ITEM_FLASH)
                    WritePhyNetPoint(c, *item);
            c.xml.EndElement();
        }
    }
    c.xml.EndElement();
}
