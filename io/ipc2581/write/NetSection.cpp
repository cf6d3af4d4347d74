/*
 * Writes which component pins belong to each net, and where the pads or external points of each
 * net lie. The logical part walks the design's cached nets and reduces each flash to a pin, found
 * through its part or, for a flash without one, through its "PinRef" property. The physical part
 * takes its points from an external netlist when the sources carry one, and from the pads of the
 * cached nets otherwise. Points can name hole D-codes only if the context's pointHoles was filled
 * beforehand.
 */
#include "io/ipc2581/write/NetSection.h"

#include <set>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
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
#include "netshared/TestAccess.h"

namespace {

constexpr std::size_t kMaxPinRefPart = 255;

std::string Bounded(std::string_view part) { return std::string(part.substr(0, kMaxPinRefPart)); }

const char* Truth(bool on) { return on ? "true" : "false"; }

bool IsOuterLayer(const CLayer* layer) { return layer && (layer->Type == LT_TOP || layer->Type == LT_BOTTOM); }

// The element and attributes of a flash's logical-net pin; false when it is no counted part pin
// and carries no usable "PinRef" property.
bool LogicalNetPinOf(CIpc2581Context& c, CDbItem& flash, const char*& element, std::vector<CAttribute>& a);

void WriteLogicalNet(CIpc2581Context& c, const COneNet& net)
{
    c.Begin("LogicalNet", {CIpc2581Context::Attr("name", StridText(static_cast<STRID>(net.net)))});
    // A through-hole pin named by its pads' "PinRef" properties has a pad on every layer: one pin.
    // Its part's pad and the unbound inner pads name the same pin, under another element at
    // revision code 0.
    std::set<std::string> written;
    for (CDbItem* item : net.pads) {
        const char* element = nullptr;
        std::vector<CAttribute> a;
        if (!item || item->GetType() != ITEM_FLASH || !LogicalNetPinOf(c, *item, element, a))
            continue;
        // The key joins attribute names and values but not the element name, so a LogicalNetPin
        // and a PinRef with equal attributes count as one, and the first pad in the list decides
        // the element. The zero byte before each attribute keeps neighbouring values apart: pin 3
        // of U1 gives "pin=3" and "componentRef=U1", each led by that byte.
        std::string key;
        for (const CAttribute& each : a)
            key += std::string(1, '\0') + each.name + '=' + each.value;
        if (written.insert(key).second)
            c.Empty(element, a);
    }
    c.End();
}

void WritePhyNetPoint(CIpc2581Context& c, CDbItem& flash)
{
    const CLayer* layer = flash.GetLayer();
    // Pads on inner layers give no point, so a through-hole pin is represented by its top and
    // bottom pads at most.
    if (!IsOuterLayer(layer))
        return;
    const TPt<int> at = flash.GetLocation();
    c.Begin("PhyNetPoint",
            {CIpc2581Context::Attr("x", c.FormatLength(at.x)), CIpc2581Context::Attr("y", c.FormatLength(at.y)),
             CIpc2581Context::Attr("layerRef", LayerName(c, layer, true)), CIpc2581Context::Attr("netNode", "END"),
             CIpc2581Context::Attr("exposure", "EXPOSED")});
    WritePrimitiveRef(c, flash.GetDCodeValue());
    c.End();
}

// One external point; false when its side has no layer in the design.
bool WriteExternalPoint(CIpc2581Context& c, const CIpc2581NetSources& s, const CExternalNetPt& p)
{
    // Any side other than ExNetTop counts as bottom. The layer is tested before anything is
    // written, so a false result leaves no open element and the caller only has to count it.
    const CLayer* layer = p.side == ExNetTop ? c.Design()->GetTopLayer() : c.Design()->GetBottomLayer();
    if (!layer)
        return false;
    std::vector<CAttribute> a{CIpc2581Context::Attr("x", c.FormatLength(p.location.x)),
                              CIpc2581Context::Attr("y", c.FormatLength(p.location.y)),
                              CIpc2581Context::Attr("layerRef", LayerName(c, layer, true))};
    if (p.textB)
        a.push_back(CIpc2581Context::Attr("secondaryLayerRef", StridText(p.textB)));
    a.push_back(CIpc2581Context::Attr("netNode", p.IsMidPoint() ? "MIDDLE" : "END"));
    a.push_back(CIpc2581Context::Attr("exposure", TestPointExposureText(p.GetExposure())));
    if (p.textC)
        a.push_back(CIpc2581Context::Attr("layerIndex", StridText(p.textC)));
    if (p.GetComment())
        a.push_back(CIpc2581Context::Attr("comment", StridText(p.GetComment())));
    a.push_back(CIpc2581Context::Attr("via", Truth(p.IsVia())));
    a.push_back(CIpc2581Context::Attr("fiducial", Truth(p.flagB)));
    a.push_back(CIpc2581Context::Attr("test", Truth(p.IsTestable())));
    c.Begin("PhyNetPoint", a);
    WritePrimitiveRef(c, s.pointDCode ? s.pointDCode(p) : p.layerDCode);
    c.End();
    return true;
}

}  // namespace

bool ParsePinRefText(std::string_view value, CPinRefText& out)
{
    // Clearing first keeps parts of an earlier value out of a reused object. "U1:3;CLK" splits
    // into U1, 3 and CLK; "U1;3" has no colon and is all component; a second semicolon stays in
    // the title.
    out = CPinRefText{};
    const std::size_t colon = value.find(':');
    out.component = Bounded(value.substr(0, colon));
    if (colon != std::string_view::npos) {
        std::string_view rest = value.substr(colon + 1);
        const std::size_t semicolon = rest.find(';');
        out.pin = Bounded(rest.substr(0, semicolon));
        if (semicolon != std::string_view::npos)
            out.title = Bounded(rest.substr(semicolon + 1));
    }
    return !out.component.empty() || !out.pin.empty() || !out.title.empty();
}

// The order pin, componentRef, title matches the one LogicalNetPinOf uses for part pins.
// WriteLogicalNet compares the joined attributes, so another order here would let the same pin
// through twice.
std::vector<CAttribute> PinRefAttributes(const CPinRefText& ref)
{
    std::vector<CAttribute> attributes;
    if (!ref.pin.empty())
        attributes.push_back(CIpc2581Context::Attr("pin", ref.pin));
    if (!ref.component.empty())
        attributes.push_back(CIpc2581Context::Attr("componentRef", ref.component));
    if (!ref.title.empty())
        attributes.push_back(CIpc2581Context::Attr("title", ref.title));
    return attributes;
}

bool ItemPinRef(const CDbItem& item, CPinRefText& out)
{
    const CPropertyList* props = item.GetPropertyList();
    const CUserProp* prop = props ? props->Find(StringId("PinRef")) : nullptr;
    if (!prop || prop->GetKind() != UPK_STRING)
        return false;
    return ParsePinRefText(StridText(prop->GetString()), out);
}

namespace {

bool LogicalNetPinOf(CIpc2581Context& c, CDbItem& flash, const char*& element, std::vector<CAttribute>& a)
{
    // A flash that belongs to a part is settled inside this block: when its pin is not counted or
    // has no name, the result is false and its "PinRef" property is not consulted.
    if (CPartBlock* part = PartOfFlash(*c.Design(), flash)) {
        if (!PartIsNotThruHole(*part)) {
            // A through-hole pin counts once: its pad on the part's own side.
            const CLayer* layer = flash.GetLayer();
            if (!layer || layer->Type != (part->Top ? LT_TOP : LT_BOTTOM))
                return false;
        }
        const CPin* pin = PartFootprintPinOfItem(*part, flash);
        if (!pin || !pin->name)
            return false;
        a = {CIpc2581Context::Attr("pin", StridText(pin->name)), CIpc2581Context::Attr("componentRef", part->GetRefDes())};
        if (pin->title)
            a.push_back(CIpc2581Context::Attr("title", StridText(pin->title)));
        // Only a pin found through a part changes its element with the revision; one taken from
        // the property is a PinRef at every revision.
        element = c.options.revision == 0 ? "LogicalNetPin" : "PinRef";
        return true;
    }
    CPinRefText ref;
    if (!ItemPinRef(flash, ref))
        return false;
    element = "PinRef";
    a = PinRefAttributes(ref);
    return true;
}

}  // namespace

// Writes at once, without the duplicate check of WriteLogicalNet, so two pads of one pin passed in
// turn can give two equal elements.
void WriteLogicalNetPin(CIpc2581Context& c, CDbItem& flash)
{
    const char* element = nullptr;
    std::vector<CAttribute> a;
    if (LogicalNetPinOf(c, flash, element, a))
        c.Empty(element, a);
}

void WriteLogicalNets(CIpc2581Context& c)
{
    if (!c.options.Has(SECTION_LOGICAL_NETLIST) || !c.Design())
        return;
    for (const auto& net : CachedNets(*c.Design()).Nets())
        if (net)
            WriteLogicalNet(c, *net);
}

void WritePhyNetGroup(CIpc2581Context& c, const CIpc2581NetSources& s)
{
    if (!c.options.Has(SECTION_PHYSICAL_NETLIST) || !c.Design() || c.Design()->ContainsPanelBlocks())
        return;
    c.Begin("PhyNetGroup", {CIpc2581Context::Attr("name", "AllPhyNets")});
    // A set that is present but holds no nets still takes this branch; the design's own nets are
    // no fallback for it.
    if (s.externalNets) {
        long long skipped = 0;
        for (const auto& net : s.externalNets->Nets()) {
            if (!net)
                continue;
            c.Begin("PhyNet", {CIpc2581Context::Attr("name", StridText(net->name))});
            // A left-out point does not end its net: the PhyNet element stays, perhaps empty, and
            // the count goes into one log line after the loop.
            for (const auto& point : net->points)
                if (point && !WriteExternalPoint(c, s, *point))
                    ++skipped;
            c.End();
        }
        if (skipped > 0)
            AddLogLine("IPC-2581 Export: " + std::to_string(skipped) +
                           " external net point(s) left out: the design has no Top or Bottom layer for their side.",
                       1);
    } else {
        for (const auto& net : CachedNets(*c.Design()).Nets()) {
            if (!net)
                continue;
            c.Begin("PhyNet", {CIpc2581Context::Attr("name", StridText(static_cast<STRID>(net->net)))});
            for (CDbItem* item : net->pads)
                if (item && item->GetType() == ITEM_FLASH)
                    WritePhyNetPoint(c, *item);
            c.End();
        }
    }
    c.End();
}

void WritePhyNetGroup(CIpc2581Context& c)
{
    CIpc2581NetSources sources;
    // Another design's external nets stay with it; the process-wide set is the current design's.
    if (c.Design() == GetLayerTable())
        sources.externalNets = GetExternalNets();
    // A point over a drill names its hole while the hole's D-code is defined, else its pad.
    sources.pointDCode = [&c](const CExternalNetPt& p) {
        // The lookup goes by the point's address, so the external nets must not be rebuilt between
        // the filling of pointHoles and this call. A point without an entry, or whose hole D-code
        // the current list does not define, falls back to layerDCode.
        const auto hole = c.pointHoles.find(&p);
        const CApertureList* list = c.Apertures();
        return hole != c.pointHoles.end() && list && list->IsDefined(hole->second, true) ? hole->second : p.layerDCode;
    };
    WritePhyNetGroup(c, sources);
}
