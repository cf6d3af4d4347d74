/*
 * Turns the items of one layer into Set elements with their features inside. WriteLayerFeatures
 * browses the layer, builds a key per item and hands it to CFeatureSetWriter::Begin, which keeps
 * the open Set or closes it and starts another. The line, arc and pad writers then write into
 * whatever element is open, so Begin has to run before them. The set writer holds key, colour and
 * "daz" properties from item to item, so grouping follows browse order: equal items with a
 * different one between them land in separate Sets.
 */
#include "io/export/ipc2581/FeatureSection.h"

#include <cstdio>
#include <string>

#include "apertures/Aperture.h"
#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "io/export/ipc2581/DrillSection.h"
#include "io/export/ipc2581/NetSection.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"

namespace {

std::string PropertyText(const CUserProp& p)
{
    switch (p.GetKind()) {
    case UPK_STRING:
        return StridText(p.GetString());
    case UPK_INTEGER:
        return std::to_string(p.GetInteger());
    case UPK_BOOLEAN:
        return p.GetBoolean() ? "1" : "0";
    case UPK_DOUBLE: {
        char buffer[64];
        // %g keeps six significant digits: 12.3456789 becomes 12.3457 and 1234567 becomes
        // 1.23457e+06.
        std::snprintf(buffer, sizeof buffer, "%g", p.GetReal());
        return buffer;
    }
    // Other kinds give empty text, yet DazProperties still lists the property under its name.
    default:
        return {};
    }
}

void LineDesc(CIpc2581Context& c, int width, int shapeCode)
{
    c.xml.WriteEmptyElement("LineDesc",
                            {XmlAttr("lineWidth", c.FormatLength(width)), XmlAttr("lineEnd", DrillShapeName(shapeCode))},
                            false);
}

// The size x and shape code of an item's aperture; 0 and round without one.
void ApertureWidth(const CDbItem& item, int& width, int& shapeCode)
{
    const CAperture* ap = item.GetAperture(item.GetDCodeValue());
    // Items without an aperture get width 0 and a round end, so their LineDesc is still written.
    width = ap ? ap->GetWidth() : 0;
    shapeCode = ap ? ap->GetShapeType() : ApShapeRound;
}

std::string NetName(const CIpc2581Context& c, const CDbItem& item)
{
    // With nets off the name stays empty, so items of different nets get equal keys.
    return c.writeNets ? StridText(static_cast<STRID>(item.GetNet())) : std::string();
}

// Fills in colour, net and polarity only; tool reference, pad usage, specification and geometry
// keep their "not set" defaults unless the caller changes them, as the flash case does with
// padUsage.
CFeatureSetKey ItemKey(const CIpc2581Context& c, const CDbItem& item, std::uint32_t colour)
{
    CFeatureSetKey key;
    key.colour = colour;
    key.net = NetName(c, item);
    key.dark = !item.IsClear();
    return key;
}

}  // namespace

const char* PadUsageName(int code)
{
    static const char* const kNames[] = {"NONE",          "TERMINATION",     "VIA",        "PLANE",
                                         "TOOLING_HOLE",  "FIDUCIAL",        "MASK",       "THIEVING",
                                         "THERMAL_RELIEF", "GOOD_PANEL_MARK", "BAD_BOARD_MARK", "LOCAL_FIDUCIAL",
                                         "GLOBAL_FIDUCIAL", "TARGET",         "COMPPIN",    "TESTPOINT"};
    // The code is the index into the table, so the bound 16 has to match its length and entries
    // must not be reordered: FlashPadUsage relies on 11 and 12 being the local and global
    // fiducial.
    return code >= 0 && code < 16 ? kNames[code] : "OTHER";
}

const char* PadUsageText(int code, int revision)
{
    // Code 11 gives LOCAL_FIDUCIAL at revision 3 but NONE at revision 2.
    if (revision == 3)
        return PadUsageName(code);
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        return PadUsageName(code);
    default:
        return "NONE";
    }
}

const char* DrillShapeName(int shapeCode)
{
    return shapeCode == ApShapeSquare || shapeCode == ApShapeRectangle ? "SQUARE" : "ROUND";
}

// Keeps the order of the list and skips null entries. A null list gives an empty result, which
// compares equal to that of a list without "daz" names.
std::vector<std::pair<std::string, std::string>> DazProperties(const CPropertyList* props)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!props)
        return out;
    for (const auto& p : *props) {
        if (!p)
            continue;
        const std::string name = StridText(p->GetName());
        // The prefix is case-sensitive and cut off: "dazFinish" is listed as "Finish", while
        // "DazFinish" is passed over.
        if (name.size() >= 3 && name.compare(0, 3, "daz") == 0)
            out.emplace_back(name.substr(3), PropertyText(*p));
    }
    return out;
}

void WriteNonstandardAttributes(CIpc2581Context& c, const std::vector<std::pair<std::string, std::string>>& list)
{
    // Below revision 2 nothing is written, but differing "daz" properties still split Sets,
    // because Begin compares them at every revision.
    if (c.revision < 2)
        return;
    for (const auto& [name, value] : list)
        c.xml.WriteEmptyElement("NonstandardAttribute",
                                {XmlAttr("name", name), XmlAttr("value", value), XmlAttr("type", "STRING")}, false);
}

void CFeatureSetWriter::BeginLayer()
{
    // m_colour keeps its old value; clearing this flag is what makes the first Set of the layer
    // write its Color even if the colour is unchanged.
    m_colourWritten = false;
    // Only forgets an open Set without closing its element, so EndLayer has to come before the
    // next BeginLayer.
    m_open = false;
    m_key = CFeatureSetKey{};
    m_attributes.clear();
}

bool CFeatureSetWriter::EndLayer()
{
    // EndElement without an open Set would close the enclosing element instead.
    if (!m_open)
        return false;
    m_c.xml.EndElement();
    m_open = false;
    return true;
}

bool CFeatureSetWriter::SameAttributes(const CPropertyList* props) const
{
    // Compares pairs in order, so the same properties listed in another order start a new Set.
    return DazProperties(props) == m_attributes;
}

void CFeatureSetWriter::TakeAttributes(const CPropertyList* props)
{
    m_attributes = DazProperties(props);
}

void CFeatureSetWriter::Begin(const CFeatureSetKey& key, const CPropertyList* props)
{
    // The open Set is reused only if everything that went into its attributes and leading children
    // still matches. Colour is checked against m_colour, not m_key.colour, and nets count only
    // when they are written. Width and shape are not part of the key, so draws of different widths
    // can share a Set.
    if (m_open && m_colourWritten && key.colour == m_colour && (!m_c.writeNets || key.net == m_key.net) &&
        key.dark == m_key.dark && SameAttributes(props) && key.toolIdRef == m_key.toolIdRef &&
        key.padUsage == m_key.padUsage && key.specIndex == m_key.specIndex && key.geometry == m_key.geometry)
        return;
    const std::uint32_t colourBefore = m_colour;
    m_key = key;
    // m_key takes every field but the colour; the colour in force is held in m_colour, which is
    // updated below when a Color is written.
    m_key.colour = colourBefore;
    TakeAttributes(props);
    // Sets are siblings, so the previous one has to end before the next begins.
    if (m_open)
        m_c.xml.EndElement();
    std::vector<CAttribute> a;
    if (m_c.writeNets && !key.net.empty())
        a.push_back(XmlAttr("net", key.net));
    if (!key.dark)
        a.push_back(XmlAttr("polarity", "NEGATIVE"));
    // Tests the whole value, flag bits included. For 0x104 the low byte 4 gives TOOLING_HOLE,
    // testPoint is false and plate is true; for 0x100 the usage is NONE but plate is still written
    // as true.
    if (key.padUsage != 0) {
        std::string usage = PadUsageText(key.padUsage & 0xFF, m_c.revision);
        // Both fiducial names are reduced to FIDUCIAL here. This matters at revision 3 only, as
        // PadUsageText has already turned codes 11 and 12 into NONE elsewhere.
        if (usage.find("_FIDUCIAL") != std::string::npos)
            usage = "FIDUCIAL";
        a.push_back(XmlAttr("padUsage", usage));
        a.push_back(XmlAttr("testPoint", (key.padUsage & kPadUsageTestPoint) ? "true" : "false"));
        if (key.geometry)
            a.push_back(XmlAttr("geometry", StridText(key.geometry)));
        a.push_back(XmlAttr("plate", (key.padUsage & kPadUsagePlated) ? "true" : "false"));
    } else if (key.geometry) {
        a.push_back(XmlAttr("geometry", StridText(key.geometry)));
    }
    // The tool reference is written at revisions 0 and 1 only, though a change of it starts a new
    // Set at any revision.
    if (m_c.revision <= 1 && !key.toolIdRef.empty())
        a.push_back(XmlAttr("toolIdRef", key.toolIdRef));
    m_c.xml.BeginElement("Set", a, "");
    m_open = true;
    WriteNonstandardAttributes(m_c, m_attributes);
    // Color is written on the first Set of a layer and on each change after that. For Sets
    // coloured A, A, B, A the second has none and the other three do. The value 0xFF8040 gives r
    // 64, g 128, b 255.
    if (!m_colourWritten || key.colour != m_colour) {
        m_colourWritten = true;
        m_colour = key.colour;
        m_c.xml.WriteEmptyElement("Color",
                                  {XmlAttr("r", static_cast<int>(key.colour & 0xFF)),
                                   XmlAttr("g", static_cast<int>((key.colour >> 8) & 0xFF)),
                                   XmlAttr("b", static_cast<int>((key.colour >> 16) & 0xFF))},
                                  false);
    }
    // -1 stands for no specification. Without a specName callback the id is empty, since calling
    // an empty std::function would throw.
    if (key.specIndex != -1)
        m_c.xml.WriteEmptyElement("SpecRef", {XmlAttr("id", specName ? specName(key.specIndex) : "")}, false);
}

void WriteLineFeature(CIpc2581Context& c, const TPt<int>& start, const TPt<int>& end, int width, int shapeCode)
{
    c.xml.BeginElement("Features", "");
    c.xml.BeginElement("Line",
                       {XmlAttr("startX", c.FormatLength(start.x)), XmlAttr("startY", c.FormatLength(start.y)),
                        XmlAttr("endX", c.FormatLength(end.x)), XmlAttr("endY", c.FormatLength(end.y))},
                       "");
    LineDesc(c, width, shapeCode);
    c.xml.EndElement();
    c.xml.EndElement();
}

void WriteArcFeature(CIpc2581Context& c, const TPt<int>& start, const TPt<int>& end, const TPt<int>& centre,
                     bool clockwise, int width, int shapeCode)
{
    c.xml.BeginElement("Features", "");
    c.xml.BeginElement("Arc",
                       {XmlAttr("startX", c.FormatLength(start.x)), XmlAttr("startY", c.FormatLength(start.y)),
                        XmlAttr("endX", c.FormatLength(end.x)), XmlAttr("endY", c.FormatLength(end.y)),
                        XmlAttr("centerX", c.FormatLength(centre.x)), XmlAttr("centerY", c.FormatLength(centre.y)),
                        XmlAttr("clockwise", clockwise ? "true" : "false")},
                       "");
    LineDesc(c, width, shapeCode);
    c.xml.EndElement();
    c.xml.EndElement();
}

int FlashPadUsage(const CDbItem& flash)
{
    const auto* f = dynamic_cast<const CDbFlash*>(&flash);
    // The checked cast lets any item be passed in; one that is not a flash gives 0.
    if (!f || !f->IsFiducial())
        return 0;
    return f->GetPartId() == CDbFlash::kPartFiducial ? 11 : 12;
}

// Picks the element and its references in three ways: by revision 0, by the part owning the flash,
// or by the flash's own properties. The branches leave the element open and collect pinRef, which
// is written last, after location and primitive.
void WritePadFeature(CIpc2581Context& c, CDbItem& flash, int padUsage)
{
    const int usage = padUsage & 0xFF;
    const char* element = usage == 12 ? "GlobalFiducial" : usage == 11 ? "LocalFiducial" : "Pad";
    std::vector<CAttribute> pinRef;
    // Stays null without a design, and the flash is then treated as belonging to no part.
    CPartBlock* part = c.design ? PartOfFlash(*c.design, flash) : nullptr;
    if (c.revision == 0) {
        std::vector<CAttribute> a;
        if (part) {
            const char* pinName = PartPinNameOfItem(*part, flash);
            // Revision 0 joins component and pin in one attribute, used on both Pad and PinRef:
            // pin 3 of U1 gives "U1.3", and a pin without a name gives "U1.".
            pinRef.push_back(XmlAttr("pin", part->GetRefDes() + "." + (pinName ? pinName : "")));
            a = pinRef;
        }
        c.xml.BeginElement("Pad", a, "");
    } else if (part) {
        const CPin* pin = PartFootprintPinOfItem(*part, flash);
        std::vector<CAttribute> a;
        // The reference is written only if the padstack section is exported too, so it does not
        // point at a definition left out of the file.
        if (pin && pin->padStackRef && c.Section(IPC_SEC_PADSTACK_DEFINITIONS))
            a.push_back(XmlAttr("padstackDefRef", StridText(pin->padStackRef)));
        if (pin && c.Section(IPC_SEC_COMPONENT_PACKAGES)) {
            pinRef.push_back(XmlAttr("pin", StridText(pin->name)));
            pinRef.push_back(XmlAttr("componentRef", part->GetRefDes()));
            if (pin->title)
                pinRef.push_back(XmlAttr("title", StridText(pin->title)));
        }
        c.xml.BeginElement("Pad", a, "");
    } else {
        std::vector<CAttribute> a;
        const CPropertyList* props = flash.GetPropertyList();
        const CUserProp* stack = props ? props->Find(StringId("padstackDefRef")) : nullptr;
        const std::string stackName = stack && stack->GetKind() == UPK_STRING ? StridText(stack->GetString()) : "";
        const bool withStack = !stackName.empty() && c.Section(IPC_SEC_PADSTACK_DEFINITIONS);
        if (withStack)
            a.push_back(XmlAttr("padstackDefRef", stackName));
        // A padstack reference forces a plain Pad, even for a fiducial; the fiducial elements are
        // used only without one.
        c.xml.BeginElement(withStack ? "Pad" : element, a, "");
        CPinRefText ref;
        if (c.Section(IPC_SEC_COMPONENT_PACKAGES) && ItemPinRef(flash, ref))
            pinRef = PinRefAttributes(ref);
    }
    if (c.writeLocation)
        c.writeLocation(flash.GetLocation());
    if (c.writePrimitiveRef)
        c.writePrimitiveRef(flash.GetDCodeValue());
    // Empty when no pin was found or, above revision 0, when component packages are not exported;
    // PinRef is then omitted.
    if (!pinRef.empty())
        c.xml.WriteEmptyElement("PinRef", pinRef, false);
    c.xml.EndElement();
}

void WriteLayerFeatures(CIpc2581Context& c, CLayer& layer, const CIpc2581ItemWriters& writers)
{
    CFeatureSetWriter sets(c);
    sets.BeginLayer();
    bool started = false;
    long long leftOut = 0;
    const std::uint32_t flashColour = ColorFromIndex(static_cast<int>(layer.FlashColor));
    const std::uint32_t drawColour = ColorFromIndex(static_cast<int>(layer.DrawColor));
    layer.ResetBrowser(true);
    while (CDbItem* item = layer.BrowseNext()) {
        const int type = item->GetType();
        // Skipped before LayerFeature is opened, so a layer holding nothing else writes no element
        // at all.
        if (type == ITEM_INSTANCE || type == ITEM_NONE)
            continue;
        if (writers.checkAbort)
            writers.checkAbort();
        // Opened at the first item that passes the filter, because an empty layer is only known
        // after browsing.
        if (!started) {
            c.xml.BeginElement("LayerFeature", {XmlAttr("layerRef", c.LayerName(layer))}, "");
            started = true;
        }
        const CPropertyList* props = item->GetPropertyList();
        switch (type) {
        case ITEM_FLASH: {
            CFeatureSetKey key = ItemKey(c, *item, flashColour);
            key.padUsage = FlashPadUsage(*item);
            sets.Begin(key, props);
            WritePadFeature(c, *item, key.padUsage);
            break;
        }
        case ITEM_DRAW: {
            sets.Begin(ItemKey(c, *item, drawColour), props);
            const auto* draw = static_cast<const CDbDraw*>(item);
            int width = 0, shape = 0;
            ApertureWidth(*item, width, shape);
            WriteLineFeature(c, draw->GetStart(), draw->GetEnd(), width, shape);
            break;
        }
        case ITEM_ARC: {
            sets.Begin(ItemKey(c, *item, drawColour), props);
            const auto* arc = static_cast<const CDbArc*>(item);
            int width = 0, shape = 0;
            ApertureWidth(*item, width, shape);
            WriteArcFeature(c, arc->GetStart(), arc->GetEnd(), arc->GetCentre(), arc->IsClockwise(), width, shape);
            break;
        }
        case ITEM_DRILL: {
            // Built without ItemKey: net stays empty and polarity dark, so holes of different nets
            // can share a Set. Tooling holes get code 4, which separates them from the others.
            CFeatureSetKey key;
            key.colour = flashColour;
            key.padUsage = (item->GetFlags() & IF_TOOLING_HOLE) ? 4 : 0;
            sets.Begin(key, props);
            WriteDrillHole(c, *item);
            break;
        }
        case ITEM_SLOT: {
            CFeatureSetKey key;
            key.colour = flashColour;
            sets.Begin(key, props);
            const auto* slot = static_cast<const CDbSlot*>(item);
            const auto* nc = static_cast<const CDbNC*>(item);
            WriteSlot(c, c.NextSlotName(), slot->GetStart(), slot->GetEnd(), nc->GetToolSize(), nc->GetPlating() != 2);
            break;
        }
        default: {
            // A pointer to the chosen callback, so that an unset one can be told apart below and
            // counted rather than called.
            const std::function<void(CFeatureSetWriter&, CDbItem&, const CLayer&)>* w = nullptr;
            if (type == ITEM_POLY)
                w = &writers.polygon;
            else if (type == ITEM_TEXT)
                w = &writers.text;
            else if (type == ITEM_MILL_PATH || type == ITEM_MILL_CIRCLE)
                w = &writers.millPath;
            else if (type == ITEM_DRILLED_CIRCLE || type == ITEM_DRILLED_TEXT)
                w = &writers.drilledHits;
            else
                throw CIpc2581SectionError("Invalid data type");
            // No Set is opened here for these kinds; the callback receives the set writer and has
            // to call Begin itself.
            if (*w)
                (*w)(sets, *item, layer);
            else
                ++leftOut;
        }
        }
    }
    // The last Set has to close before its LayerFeature does; if none was opened, this does
    // nothing.
    sets.EndLayer();
    if (started)
        c.xml.EndElement();
    if (leftOut > 0)
        AddLogLine("IPC-2581 Export: layer " + c.LayerName(layer) + ": " + std::to_string(leftOut) +
                       " item(s) of a kind without a feature writer left out.",
                   1);
}
