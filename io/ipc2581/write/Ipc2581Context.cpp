/*
 * Holds the state and helpers that the section writers share while one document is written. The
 * selected step decides the namespace and the design, and through them the aperture list and the
 * primitive names, so a step must be selected before names are formed for it. Text is escaped here
 * on its way to the XML writer. A feature set's properties are taken, compared with the next
 * item's and written through borrowed pointers.
 */
#include "io/ipc2581/write/Ipc2581Context.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "io/export/ExportText.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/ItemStore.h"
#include "model/UserProp.h"

namespace {

// The shared filter for nonstandard attributes. Names that pass have at least three characters,
// which the substr(3) calls below rely on. The match is case-sensitive.
bool IsDazProperty(const CUserProp& p)
{
    const char* name = StringPtr(p.GetName());
    return name && std::strncmp(name, "daz", 3) == 0;
}

// Also the basis of comparison in SameSetAttributes, so two values are equal when they print
// alike. "%g" keeps six significant digits: 0.1234567 gives "0.123457".
std::string PropertyValueText(const CUserProp& p)
{
    char buffer[64];
    switch (p.GetKind()) {
    case UPK_STRING:
        return StridText(p.GetString());
    case UPK_INTEGER:
        return std::to_string(p.GetInteger());
    case UPK_DOUBLE:
        std::snprintf(buffer, sizeof buffer, "%g", p.GetReal());
        return buffer;
    case UPK_BOOLEAN:
        return p.GetBoolean() ? "1" : "0";
    default:
        return {};
    }
}

}  // namespace

// The writer is held by reference and must outlive the context.
CIpc2581Context::CIpc2581Context(CXmlWriter& writer, CIpc2581Options opts) : xml(writer), options(std::move(opts)) {}

// An index past the end is ignored and the earlier selection stays in force.
void CIpc2581Context::SelectStep(std::size_t i)
{
    if (i < steps.size())
        m_current = static_cast<int>(i);
}

const std::string& CIpc2581Context::Namespace() const
{
    // Gives the function something lasting to refer to before a step is selected. Otherwise the
    // result refers into steps, so it must not be kept while that vector grows.
    static const std::string kNone;
    return m_current >= 0 ? steps[static_cast<std::size_t>(m_current)].nameSpace : kNone;
}

const CLayerTable* CIpc2581Context::Design() const
{
    // A step without a design of its own also falls back to the global one.
    const CLayerTable* d = m_current >= 0 ? steps[static_cast<std::size_t>(m_current)].design : nullptr;
    return d ? d : GetLayerTable();
}

CApertureList* CIpc2581Context::Apertures() const { return Design()->GetApertureList(); }

std::string CIpc2581Context::FormatLength(int64_t units) const
{
    // One millimetre is 100000 units and one inch 2540000, so 2540000 units give "25.4" or "1".
    // The decimals are enough to tell neighbouring units apart in both systems.
    char buffer[64];
    if (options.metric)
        std::snprintf(buffer, sizeof buffer, "%0.5f", static_cast<double>(units) / 100000.0);
    else
        std::snprintf(buffer, sizeof buffer, "%0.7f", static_cast<double>(units) / 2540000.0);
    std::string s = CutFractionZeros(buffer);
    if (s == "-0")
        s = "0";
    return s;
}

std::string CIpc2581Context::FormatAngle(int thousandths)
{
    char buffer[32];
    // Zeros are kept here, unlike in FormatLength: 22500 gives "22.50".
    std::snprintf(buffer, sizeof buffer, "%0.2f", thousandths / 1000.0);
    return buffer;
}

std::string CIpc2581Context::FormatReal2(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.2f", value);
    return buffer;
}

std::string CIpc2581Context::PrimitiveName(int dcode) const
{
    const CApertureList* list = Apertures();
    const CAperture* ap = list ? list->GetAperture(dcode) : nullptr;
    const std::string& ns = Namespace();
    const std::string prefix = ns.empty() ? std::string() : ns + ":";
    // Custom apertures go by their own name. The number is added only from revision B on and with
    // the transform option set, so definitions and references must both get their names here to
    // agree.
    if (ap && ap->IsCustom()) {
        std::string name = ap->GetName();
        if (name.empty())
            name = "<Invalid>";
        if (options.revision >= IPC2581_REV_B && options.allowXformInStandardPrimitive)
            return prefix + name + "_" + std::to_string(dcode - 9);
        return prefix + name;
    }
    // D-codes count from 10, hence the 9: a round D10 in NS0 is "NS0:Round_1". A D-code without an
    // aperture takes shape -1, so D12 becomes "Undefined_3".
    const int shape = ap ? static_cast<int>(ap->GetShapeType()) : -1;
    return prefix + ApertureShapeName(shape) + "_" + std::to_string(dcode - 9);
}

// The counter does not restart when another step is selected, so numbers do not repeat between
// steps.
std::string CIpc2581Context::NextHoleName() { return "Hole" + std::to_string(nextHoleNumber++); }

std::string CIpc2581Context::NextSlotName() { return "Slot" + std::to_string(nextSlotNumber++); }

int CIpc2581Context::OctagonAcrossCorners(int value)
{
    // For example 1000 / 0.92388 is 1082.39, which gives 1082.
    return static_cast<int>(std::lround(value / std::cos(22.5 * 3.14159265358979 / 180.0)));
}

std::string CIpc2581Context::ToolLayerName(const CLayer* layer, int tool)
{
    auto* l = const_cast<CLayer*>(layer);
    if (INcToolTable* table = l ? l->GetToolTableEntry() : nullptr)
        return table->GetName() + "_" + std::to_string(tool);
    // Layer numbers are shifted by one in the name: number 0 with tool 3 gives "Layer1Tool3". A
    // null layer counts as number 0.
    return "Layer" + std::to_string((layer ? layer->GetNumber() : 0) + 1) + "Tool" + std::to_string(tool);
}

int CIpc2581Context::ItemDisplayColour(const CDbItem*, const CLayer* layer, bool positive)
{
    if (!layer)
        return 0;
    return static_cast<int>(positive ? layer->FlashColor : layer->DrawColor);
}

const CPropertyList* CIpc2581Context::DesignProperties(const CLayerTable* design)
{
    if (!design || design == GetLayerTable())
        return GetDesignPropertyList();
    return design->GetPropertyList();
}

CAttribute CIpc2581Context::Attr(std::string_view name, std::string_view value)
{
    // Values must arrive unescaped, since Empty and Begin pass attributes on as they are. Text
    // escaped beforehand would be escaped twice, "&" ending as "&amp;amp;".
    return CAttribute{std::string(name), EscapeXmlText(value)};
}

CAttribute CIpc2581Context::Attr(std::string_view name, int value)
{
    return CAttribute{std::string(name), std::to_string(value)};
}

void CIpc2581Context::Begin(std::string_view name, const std::vector<CAttribute>& attributes, std::string_view text)
{
    xml.BeginElement(name, attributes, EscapeXmlText(text));
}

void CIpc2581Context::Empty(std::string_view name, const std::vector<CAttribute>& attributes)
{
    xml.WriteEmptyElement(name, attributes, false);
}

void CIpc2581Context::End() { xml.EndElement(); }

void CIpc2581Context::WriteNameRef(std::string_view element, std::string_view name)
{
    // The name is passed raw in both branches, as Begin escapes its text and Attr its value.
    if (options.revision == IPC2581_REV_C) {
        Begin(element, {}, name);
        End();
    } else {
        Empty(element, {Attr("name", name)});
    }
}

void CIpc2581Context::Fail(const std::string& reason) { throw COffspringExportException(reason); }

void CIpc2581Context::WriteNonstandardAttributes(const CPropertyList* properties)
{
    if (!properties || options.revision < IPC2581_REV_B)
        return;
    for (const auto& p : *properties) {
        if (!p || !IsDazProperty(*p))
            continue;
        // Drops the prefix: "dazFinish" is written as "Finish". The type is given as STRING for
        // numbers and booleans too.
        const std::string name = StridText(p->GetName()).substr(3);
        Empty("NonstandardAttribute", {Attr("name", name), Attr("value", PropertyValueText(*p)), Attr("type", "STRING")});
    }
}

void CIpc2581Context::WriteSetAttributes()
{
    if (options.revision < IPC2581_REV_B)
        return;
    // Needs no null or prefix test because TakeSetAttributes stores only entries that passed both.
    for (const CUserProp* p : setAttributes) {
        const std::string name = StridText(p->GetName()).substr(3);
        Empty("NonstandardAttribute", {Attr("name", name), Attr("value", PropertyValueText(*p)), Attr("type", "STRING")});
    }
}

bool CIpc2581Context::SameSetAttributes(const CPropertyList* properties) const
{
    // A null list never matches, even with nothing held, while a list without "daz" entries
    // matches an empty set.
    if (!properties)
        return false;
    // Order does not matter: count is the candidate's "daz" entries, equal the pairs with the same
    // name and value. With A=1, B=2 held, a list B=2, A=1 gives 2 and 2 and matches; B=3, A=1
    // gives 2 and 1 and does not.
    std::size_t count = 0, equal = 0;
    for (const auto& p : *properties) {
        if (!p || !IsDazProperty(*p))
            continue;
        if (++count > setAttributes.size())
            return false;
        for (const CUserProp* held : setAttributes)
            if (held->GetName() == p->GetName() && PropertyValueText(*held) == PropertyValueText(*p))
                ++equal;
    }
    return count == setAttributes.size() && equal == count;
}

void CIpc2581Context::TakeSetAttributes(const CPropertyList* properties)
{
    // Cleared first, so a null list leaves nothing from the previous set. The pointers stored
    // below are borrowed, and the property list must live as long as they are in use.
    setAttributes.clear();
    if (!properties)
        return;
    for (const auto& p : *properties)
        if (p && IsDazProperty(*p))
            setAttributes.push_back(p.get());
}

void ForEachLiveItem(const CLayer& layer, const std::function<void(CDbItem&)>& each)
{
    if (!layer.HasStorage())
        return;
    // The slot count is read once, so items the callback appends are not visited.
    for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
        const CItemSlot* slot = layer.GetSlot(k);
        if (slot && slot->item && slot->IsLive())
            each(*slot->item);
    }
}

const char* ApertureShapeName(int shape)
{
    static const char* const kNames[] = {"Round",   "Square",    "Rectangle", "Oblong",   "Octagon",
                                         "Thermal", "Donut",     "Diamond",   "Hexagon",  "Butterfly",
                                         "Triangle", "Bullet",   "Moire",     "Ellipse",  "Custom"};
    // The bound must grow with the table. These texts are also part of the identifiers
    // PrimitiveName builds.
    return shape >= 0 && shape < 15 ? kNames[shape] : "Undefined";
}

const char* DrillShapeName(int code) { return code == 1 || code == 2 ? "SQUARE" : "ROUND"; }

const char* PadUsageName(int code)
{
    static const char* const kNames[] = {"NONE",          "TERMINATION",     "VIA",            "PLANE",
                                         "TOOLING_HOLE",  "FIDUCIAL",        "MASK",           "THIEVING",
                                         "THERMAL_RELIEF", "GOOD_PANEL_MARK", "BAD_BOARD_MARK", "LOCAL_FIDUCIAL",
                                         "GLOBAL_FIDUCIAL", "TARGET",         "COMPPIN",        "TESTPOINT"};
    return code >= 0 && code < 16 ? kNames[code] : "OTHER";
}

const char* PadUsageText(int code, int revision)
{
    if (revision == IPC2581_REV_B1)
        return PadUsageName(code);
    // Every revision other than B1 takes this reduced list: 5 turns into "NONE" while 6 stays
    // "MASK". Codes outside the table give "NONE" here but "OTHER" under B1.
    return (code >= 0 && code <= 4) || code == 6 ? PadUsageName(code) : "NONE";
}

std::string StridText(STRID id)
{
    if (id == 0)
        return {};
    // StringPtr's result is tested because a std::string cannot be built from null.
    const char* text = StringPtr(id);
    return text ? text : std::string();
}
