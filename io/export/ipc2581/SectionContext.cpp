/*
 * Holds the text helpers that the section writers share: escaped attributes, lengths in the output
 * unit, layer names, and the reading of "PinRef" values and design properties. A PinRef value
 * passes through two steps, first split into its parts and then turned into attributes. Missing
 * names and string ids become empty text, so callers can build attributes without testing for
 * null.
 */
#include "io/export/ipc2581/SectionContext.h"

#include <cstdio>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/UserProp.h"

namespace {

constexpr std::size_t kMaxPinRefPart = 255;

std::string Bounded(std::string_view part)
{
    return std::string(part.substr(0, kMaxPinRefPart));
}

}  // namespace

CAttribute XmlAttr(std::string_view name, std::string_view value)
{
    return CAttribute{std::string(name), EscapeXmlText(value)};
}

CAttribute XmlAttr(std::string_view name, int value)
{
    return CAttribute{std::string(name), std::to_string(value)};
}

std::string CIpc2581Context::FormatLength(int units) const
{
    // There are 100000 units to the millimetre and 2540000 to the inch. In metric, 150000 prints
    // as "1.50000" and is cut to "1.5", while 200000 loses its point too and gives "2". One unit
    // is 0.00001 mm, so five decimals keep it.
    char buffer[64];
    if (metric)
        std::snprintf(buffer, sizeof buffer, "%0.5f", units / 100000.0);
    else
        std::snprintf(buffer, sizeof buffer, "%0.7f", units / 2540000.0);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

std::string CIpc2581Context::LayerName(const CLayer& layer) const
{
    if (layerName)
        return layerName(layer);
    const char* name = layer.GetName();
    return name ? name : "";
}

std::string StridText(STRID id)
{
    const char* text = id ? StringPtr(id) : nullptr;
    return text ? text : "";
}

bool ParsePinRefText(std::string_view value, CPinRefText& out)
{
    out = CPinRefText{};
    // "U1:5;CLK" gives U1, 5 and CLK. A semicolon is looked for only after the colon, so "A;B" is
    // a component as a whole.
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

std::vector<CAttribute> PinRefAttributes(const CPinRefText& ref)
{
    std::vector<CAttribute> attributes;
    if (!ref.pin.empty())
        attributes.push_back(XmlAttr("pin", ref.pin));
    if (!ref.component.empty())
        attributes.push_back(XmlAttr("componentRef", ref.component));
    if (!ref.title.empty())
        attributes.push_back(XmlAttr("title", ref.title));
    return attributes;
}

const CPropertyList* DesignProperties(const CLayerTable& design)
{
    if (const CPropertyList* own = design.GetPropertyList())
        return own;
    // The session's list belongs to the current design alone, so another design without its own
    // list has no properties.
    return &design == GetLayerTable() ? GetDesignPropertyList() : nullptr;
}

bool FindDesignPropertyText(const CLayerTable& design, const char* name, std::string& out)
{
    const CPropertyList* props = DesignProperties(design);
    const STRID key = StringId(name);
    const CUserProp* prop = props ? props->Find(key) : nullptr;
    if (!prop || !prop->HasValue())
        return false;
    // Kinds other than string and integer count as not found, and "out" then keeps what the caller
    // put in it.
    switch (prop->GetKind()) {
    case UPK_STRING:
        out = StridText(prop->GetString());
        return true;
    case UPK_INTEGER:
        out = std::to_string(prop->GetInteger());
        return true;
    default:
        return false;
    }
}
