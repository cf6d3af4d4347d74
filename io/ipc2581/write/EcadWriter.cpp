/*
 * Writes the Ecad element: a header with units and requirements, then the layers, the stackup and
 * the steps. The header is built first because it also fills the V-cut state in the context: a
 * list of distinct requirements and a map from each scored draw to its place in that list. Layer
 * names, spans and drill tools are derived from the context's design, which must be present when
 * the layers are written. The format revision decides which elements appear, and its constants are
 * compared by order. Elements are nested by hand, so a Begin needs its End on the same path.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/ipc2581/write/Ipc2581Sections.h"
#include "io/ipc2581/write/SpecWriter.h"
#include "layers/ItemCopy.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "layers/Stackup.h"
#include "model/DbItem.h"
#include "model/UserProp.h"
#include "pxdb/stackup/ReqSet.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// The longest "^VCUT" text read; nine numbers fit in far less.
constexpr std::size_t kVCutTextLimit = 256;

// An explicit function number from 1 to 45 takes precedence; otherwise the layer's type decides.
// Types not listed end as "DOCUMENT", as do V-score layers before revision B.
const char* LayerFunctionName(const CIpc2581Context& cx, const CLayer& layer)
{
    if (layer.Function >= 1 && layer.Function <= 45)
        return CLayerFunctionName(layer.Function);
    switch (layer.Type) {
    case LT_TOP:
    case LT_INNER:
    case LT_BOTTOM:
    case LT_PLANE_NEG:
    case LT_PLANE_POS:
    case LT_COMPOSITE:
        return "SIGNAL";
    case LT_SILK_TOP:
    case LT_SILK_BOT:
        return "SILKSCREEN";
    case LT_MASK_TOP:
    case LT_MASK_BOT:
        return "SOLDERMASK";
    case LT_PASTE_TOP:
    case LT_PASTE_BOT:
        return "PASTEMASK";
    case LT_BORDER:
        return "BOARD_OUTLINE";
    case LT_NC:
        return "DRILL";
    case LT_INSULATOR:
        return "COATINGNONCOND";
    case LT_PASSIVE_SUB:
    case LT_PASSIVE_ADD:
        return "RESISTIVE";
    case LT_VSCORE:
        return cx.options.revision >= IPC2581_REV_B ? "V_CUT" : "DOCUMENT";
    default:
        return "DOCUMENT";
    }
}

// A stored side from 1 to 6 wins over the type. Without one, outer layer types give TOP or BOTTOM,
// and what remains is INTERNAL if it is copper and NONE if not.
const char* SideName(const CLayer& layer)
{
    if (layer.Side >= 1 && layer.Side <= 6)
        return LayerSideName(layer.Side);
    switch (layer.Type) {
    case LT_TOP:
    case LT_SILK_TOP:
    case LT_MASK_TOP:
    case LT_PASTE_TOP:
        return "TOP";
    case LT_BOTTOM:
    case LT_SILK_BOT:
    case LT_MASK_BOT:
    case LT_PASTE_BOT:
        return "BOTTOM";
    default:
        return layer.IsCopperLayer() ? "INTERNAL" : "NONE";
    }
}

std::string FormatG(double value)
{
    // The %g format keeps six significant digits and drops trailing zeros, so 30.0 becomes "30"
    // and 30.5 stays "30.5". 64 bytes are ample for that.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// One whitespace-separated field of the text, advancing the position; empty at the end.
std::string_view NextField(std::string_view text, std::size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t')
        ++at;
    // The result is a view into the caller's text and lives no longer than it. At the end start
    // equals the size, which substr accepts and answers with an empty view.
    return text.substr(start, at - start);
}

// Leaves out untouched on failure, so a caller's default survives a field that cannot be read.
bool ReadInt(std::string_view field, int base, int& out)
{
    if (field.empty() || field.size() > 16)
        return false;
    // The copy supplies the terminating zero that strtoll needs; a string_view into a longer text
    // does not end in one.
    const std::string s(field);
    char* end = nullptr;
    // strtoll sets errno on overflow but never resets it, so an older error would otherwise be
    // taken for one of this call.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, base);
    if (errno != 0 || end == s.c_str())
        return false;
    // Hexadecimal fields carry 32-bit values, negative ones in two's complement.
    if (base == 16 && v >= 0 && v <= 0xFFFFFFFFLL) {
        // The unsigned step keeps the bit pattern: FFFFFFFE reads as 4294967294 and becomes -2.
        // The plain range check below would refuse that value.
        out = static_cast<int>(static_cast<uint32_t>(v));
        return true;
    }
    // Reached by decimal fields and by hexadecimal ones with a minus sign or more than 32 bits;
    // values outside the range of int are refused rather than cut.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadDouble(std::string_view field, double& out)
{
    if (field.empty() || field.size() > 32)
        return false;
    const std::string s(field);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Refuses a field without a leading number, and also infinities and NaN, which strtod can
    // return for texts such as "inf" or for an overflow.
    if (end == s.c_str() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

void WriteMatDes(CIpc2581Context& cx, const pxdb::CStackupBase& element)
{
    if (!element.matDes.empty())
        cx.Empty("MatDes", {CIpc2581Context::Attr("name", element.matDes)});
}

void WriteRequirementRefs(CIpc2581Context& cx, const pxdb::CStackupBase& element)
{
    for (const pxdb::CReqSet* reqSet : element.reqSets)
        if (reqSet)
            cx.Empty(kReqSetRefElement, {CIpc2581Context::Attr("id", StridText(reqSet->name))});
}

// Used for groups only. A stackup layer builds its own list because it refers to its name through
// layerOrGroupRef instead of name.
std::vector<CAttribute> StackupAttributes(CIpc2581Context& cx, const pxdb::CStackupBase& e)
{
    std::vector<CAttribute> a;
    if (e.name)
        a.push_back(CIpc2581Context::Attr("name", StridText(e.name)));
    a.push_back(cx.LengthAttr("thickness", e.thickness));
    a.push_back(cx.LengthAttr("tolPlus", e.tolPlus));
    a.push_back(cx.LengthAttr("tolMinus", e.tolMinus));
    return a;
}

void WriteStackup(CIpc2581Context& cx)
{
    pxdb::CStackup* stackup = DesignStackup();
    // With the section switched off, or no stackup in the design, no Stackup element is written at
    // all, not even an empty one.
    if (!cx.options.Has(SECTION_STACKUP) || !stackup)
        return;
    std::vector<CAttribute> a;
    if (stackup->name)
        a.push_back(CIpc2581Context::Attr("name", StridText(stackup->name)));
    a.push_back(cx.LengthAttr("overallThickness", stackup->thickness));
    a.push_back(cx.LengthAttr("tolPlus", stackup->tolPlus));
    a.push_back(cx.LengthAttr("tolMinus", stackup->tolMinus));
    if (stackup->whereMeasured != pxdb::kMeasuredNone)
        a.push_back(CIpc2581Context::Attr("whereMeasured", stackup->GetWhereMeasuredName()));
    if (!stackup->comment.empty())
        a.push_back(CIpc2581Context::Attr("comment", stackup->comment));
    // Attributes are collected before Begin because the optional ones depend on the data. Material
    // and requirement references come first among the children, at the group and layer levels as
    // well.
    cx.Begin("Stackup", a);
    WriteMatDes(cx, *stackup);
    WriteRequirementRefs(cx, *stackup);
    for (const pxdb::CStackupGroup* group : stackup->groups) {
        if (!group)
            continue;
        std::vector<CAttribute> g = StackupAttributes(cx, *group);
        if (!group->comment.empty())
            g.push_back(CIpc2581Context::Attr("comment", group->comment));
        cx.Begin("StackupGroup", g);
        WriteMatDes(cx, *group);
        WriteRequirementRefs(cx, *group);
        for (const std::string& name : group->cadLayerRefs)
            cx.Empty("CADDataLayerRef", {CIpc2581Context::Attr("name", name)});
        for (const pxdb::CStackupLayer* layer : group->layers) {
            if (!layer)
                continue;
            std::vector<CAttribute> l{CIpc2581Context::Attr("layerOrGroupRef", StridText(layer->name)),
                                      cx.LengthAttr("thickness", layer->thickness),
                                      cx.LengthAttr("tolPlus", layer->tolPlus),
                                      cx.LengthAttr("tolMinus", layer->tolMinus)};
            // A sequence of 0 stands for unset and leaves the attribute out.
            if (layer->sequence != 0)
                l.push_back(CIpc2581Context::Attr("sequence", layer->sequence));
            if (!layer->comment.empty())
                l.push_back(CIpc2581Context::Attr("comment", layer->comment));
            cx.Begin("StackupLayer", l);
            WriteMatDes(cx, *layer);
            WriteRequirementRefs(cx, *layer);
            cx.End();
        }
        cx.End();
    }
    cx.End();
}

// Walks the live draws on the V-score layers of every step and records a requirement index for
// those flagged IF_VSCORE. Draws with the same property value in the same name space share one
// requirement, so the list stays free of repeats.
void CollectVCuts(CIpc2581Context& cx)
{
    static const STRID kVCut = StringId("^VCUT");
    for (std::size_t i = 0; i < cx.steps.size(); ++i) {
        const CLayerTable* design = cx.steps[i].design;
        if (!design)
            continue;
        const std::string& ns = cx.steps[i].nameSpace;
        for (int n = 0; n < design->GetCount(); ++n) {
            CLayer* layer = design->GetLayer(n);
            if (!layer || layer->Type != LT_VSCORE)
                continue;
            ForEachLiveItem(*layer, [&](CDbItem& draw) {
                if (draw.GetType() != ITEM_DRAW || !draw.HasFlag(IF_VSCORE))
                    return;
                const CDbItem* item = &draw;
                const CPropertyList* props = item->GetPropertyList();
                const CUserProp* p = props ? props->Find(kVCut) : nullptr;
                if (!p || p->GetKind() != UPK_STRING) {
                    // A scored draw without a "^VCUT" string still gets an entry. The -1 tells it
                    // apart from an item that is missing from the map.
                    cx.vcutIndex[item] = -1;
                    return;
                }
                int index = FindVCutRequirement(cx, p->GetString(), ns);
                if (index < 0) {
                    // The index must be taken before push_back, as it is the position the new
                    // entry will occupy. The number in the name counts from 1 across all name
                    // spaces: index 2 in name space "A" gives "A:VCut_3".
                    index = static_cast<int>(cx.vcuts.size());
                    const std::string prefix = ns.empty() ? std::string() : ns + ":";
                    cx.vcuts.push_back({prefix + "VCut_" + std::to_string(index + 1), ns, p->GetString()});
                }
                cx.vcutIndex[item] = index;
            });
        }
    }
}

// Emits one requirement set per collected cut, holding three V_Cut elements: the angle, the
// remaining thickness and the offset. Needs CollectVCuts to have run, since it reads only
// cx.vcuts.
void WriteVCutRequirements(CIpc2581Context& cx)
{
    const char* unit = cx.options.metric ? "MM" : "INCH";
    for (const CIpc2581VCut& v : cx.vcuts) {
        const CVCutValues values = ParseVCutText(StridText(v.value));
        cx.Begin(kReqSetElement, {CIpc2581Context::Attr("name", v.name)});
        cx.Begin("V_Cut", {CIpc2581Context::Attr("type", "ANGLE")});
        // The angle is held in thousandths of a degree, so 30000 is written as "30". Its
        // tolerances are percentages and go out unscaled.
        cx.Empty("Property", {CIpc2581Context::Attr("value", FormatG(values.angle / 1000.0)),
                              CIpc2581Context::Attr("unit", "DEGREES"),
                              CIpc2581Context::Attr("tolPlus", FormatG(values.anglePlus)),
                              CIpc2581Context::Attr("tolMinus", FormatG(values.angleMinus)),
                              CIpc2581Context::Attr("tolPercent", "true")});
        cx.End();
        const std::tuple<const char*, int, int, int> lengths[] = {
            {"THICKNESS_REMAINING", values.web, values.webPlus, values.webMinus},
            {"OFFSET", values.offset, values.offsetPlus, values.offsetMinus}};
        // Both lengths share one shape, so a table drives them. Unlike the angle, value and
        // tolerances pass through LengthAttr, and unit names the matching measure.
        for (const auto& [type, value, plus, minus] : lengths) {
            cx.Begin("V_Cut", {CIpc2581Context::Attr("type", type)});
            cx.Empty("Property", {cx.LengthAttr("value", value), CIpc2581Context::Attr("unit", unit),
                                  cx.LengthAttr("tolPlus", plus), cx.LengthAttr("tolMinus", minus)});
            cx.End();
        }
        cx.End();
    }
}

void WriteCadHeader(CIpc2581Context& cx)
{
    // Drops the result of an earlier pass over the same context. Below revision B nothing refills
    // the two, so they stay empty for the steps written afterwards.
    cx.vcuts.clear();
    cx.vcutIndex.clear();
    cx.Begin("CadHeader", {CIpc2581Context::Attr("units", cx.options.metric ? "MILLIMETER" : "INCH")});
    if (cx.options.revision >= IPC2581_REV_B) {
        for (pxdb::CReqSet* reqSet : DesignReqSets())
            if (reqSet)
                WriteSpec(reqSet, cx.xml, cx.options.revision == IPC2581_REV_B1);
        // Collecting must come before writing: the second call turns the list gathered by the
        // first into elements.
        CollectVCuts(cx);
        WriteVCutRequirements(cx);
    }
    cx.End();
}

// Returns the first drill set that drills with the given layer, or null. The kind is tested before
// the static_cast, which is valid only for sets of that kind. CheckDrillLayerSets rejects designs
// where two sets name the same drill layer, so the first match is then the only one.
const CDrillLayerSet* FindDrillLayerSet(const CLayerTable& design, int layerNumber)
{
    const CLayerSetList* sets = design.GetLayerSets();
    if (!sets || sets->CountByKind(LSK_DRILL) == 0)
        return nullptr;
    for (int i = 0; i < sets->GetCount(); ++i) {
        const CLayerSet* s = sets->GetAt(i);
        if (s && s->kind == LSK_DRILL && static_cast<const CDrillLayerSet*>(s)->drillLayer == layerNumber)
            return static_cast<const CDrillLayerSet*>(s);
    }
    return nullptr;
}

void WriteLayer(CIpc2581Context& cx, CLayer& layer)
{
    cx.Begin("Layer", {CIpc2581Context::Attr("name", LayerName(cx, &layer)),
                       CIpc2581Context::Attr("layerFunction", LayerFunctionName(cx, layer)),
                       CIpc2581Context::Attr("side", SideName(layer)),
                       CIpc2581Context::Attr("polarity", LayerPolarityName(&layer))});
    // Drill tools are listed under the layer only up to revision A. The table gives one size per
    // tool, which serves as both finishSize and drillSize.
    if (layer.Type == LT_NC && cx.options.revision <= IPC2581_REV_A) {
        if (INcToolTable* table = layer.GetToolTableEntry()) {
            for (int tool : table->ToolNumbers()) {
                const std::string size = cx.FormatLength(table->ToolSize(tool));
                cx.Empty("DrillTool", {CIpc2581Context::Attr("name", CIpc2581Context::ToolLayerName(&layer, tool)),
                                       CIpc2581Context::Attr("type", "ROUTER"), CIpc2581Context::Attr("tolPlus", "0.0"),
                                       CIpc2581Context::Attr("tolMinus", "0.0"),
                                       CIpc2581Context::Attr("bitUnit", "FRACTION"),
                                       CIpc2581Context::Attr("finishSize", size), CIpc2581Context::Attr("drillSize", size)});
            }
        }
    }
    // Layers carry no user properties here, so no layer refers to a requirement set of its own.
    if (const CDrillLayerSet* set = FindDrillLayerSet(*cx.Design(), layer.GetNumber())) {
        // The span runs between the extreme member numbers whatever their order: members 4, 1, 2
        // give a span from layer 1 to layer 4.
        const int low = LowestLayerNumber(*set), high = HighestLayerNumber(*set);
        const CLayerTable* design = cx.Design();
        cx.Empty("Span", {CIpc2581Context::Attr("fromLayer", LayerName(cx, design->GetLayer(low))),
                          CIpc2581Context::Attr("toLayer", LayerName(cx, design->GetLayer(high)))});
    }
    cx.End();
}

}  // namespace

// Reads nine fields in fixed order: the angle in decimal, its two tolerances as floating-point
// percentages, then six hexadecimal integers. Fields after a failed one keep the defaults of
// CVCutValues. For "30000 10 10 A" the angle is 30000, both tolerances are 10, web is 10, and the
// other five keep their defaults.
CVCutValues ParseVCutText(std::string_view text)
{
    CVCutValues v;
    if (text.size() > kVCutTextLimit)
        text = text.substr(0, kVCutTextLimit);
    std::size_t at = 0;
    // The order of these pointers is the order of the fields in the text; changing it would assign
    // the values to the wrong members.
    int* const hex[] = {&v.web, &v.webPlus, &v.webMinus, &v.offset, &v.offsetPlus, &v.offsetMinus};
    // Like the scanf it stands for: the first field that does not read ends the reading.
    if (!ReadInt(NextField(text, at), 10, v.angle))
        return v;
    if (!ReadDouble(NextField(text, at), v.anglePlus))
        return v;
    if (!ReadDouble(NextField(text, at), v.angleMinus))
        return v;
    for (int* field : hex)
        if (!ReadInt(NextField(text, at), 16, *field))
            return v;
    return v;
}

// Both value and name space must match, so equal cuts in two name spaces remain separate
// requirements. Returns -1 when there is no match, which CollectVCuts takes as the signal to add
// one.
int FindVCutRequirement(const CIpc2581Context& cx, STRID value, const std::string& nameSpace)
{
    for (std::size_t i = 0; i < cx.vcuts.size(); ++i)
        if (cx.vcuts[i].value == value && cx.vcuts[i].nameSpace == nameSpace)
            return static_cast<int>(i);
    return -1;
}

// Gives -1 for a set without members, since min_element would return the end iterator there, which
// must not be dereferenced.
int LowestLayerNumber(const CLayerSet& set)
{
    const auto& m = set.Members();
    return m.empty() ? -1 : *std::min_element(m.begin(), m.end());
}

int HighestLayerNumber(const CLayerSet& set)
{
    const auto& m = set.Members();
    return m.empty() ? -1 : *std::max_element(m.begin(), m.end());
}

// Finds the name written for a layer, directly or, with mapped set, under the number it is mapped
// to. Null, or a mapped number the design does not accept, gives "invalid_layer". A layer with an
// empty name is called after its number, so number 3 becomes "L3".
std::string LayerName(const CIpc2581Context& cx, const CLayer* layer, bool mapped)
{
    if (!layer)
        return "invalid_layer";
    const CLayerTable* design = cx.Design();
    const int number = mapped ? MappedLayerNumber(cx, layer) : layer->GetNumber();
    if (mapped && !design->IsValidLayer(number, false))
        return "invalid_layer";
    const CLayer* named = design->GetLayer(number);
    // The table may hold nothing at that number; the layer passed in then supplies the name
    // itself.
    if (!named)
        named = layer;
    if (!named->LyrName.empty())
        return named->LyrName;
    return "L" + std::to_string(number);
}

// Only negative planes are NEGATIVE; a null layer counts as POSITIVE.
const char* LayerPolarityName(const CLayer* layer)
{
    return layer && layer->Type == LT_PLANE_NEG ? "NEGATIVE" : "POSITIVE";
}

void WriteSteps(CIpc2581Context& cx)
{
    for (std::size_t i = 0; i < cx.steps.size(); ++i)
        WriteStep(cx, i);
}

void WriteEcad(CIpc2581Context& cx)
{
    cx.Begin("Ecad", {CIpc2581Context::Attr("name", "Design")});
    WriteCadHeader(cx);
    cx.Begin("CadData");
    const CLayerTable* design = cx.Design();
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        // In stackup mode copper layers are written even when they are not exported themselves.
        if (layer && (IsLayerExported(cx, layer) || (cx.options.functionMode == IPC2581_MODE_STACKUP && layer->IsCopperLayer())))
            WriteLayer(cx, *layer);
    }
    WriteStackup(cx);
    WriteSteps(cx);
    // Closes CadData, then Ecad; CadHeader was already closed by WriteCadHeader.
    cx.End();
    cx.End();
}
