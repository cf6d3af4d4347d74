/*
 * Turns one requirement set into nested XML elements: the set, then its entries, then the
 * properties of each entry. WriteSpec drives the writer, and the small helpers fill one attribute
 * list that is cleared before each further element. Optional values are left out when unset, while
 * identifying ones such as the entry's type are written even if their text is empty.
 */
#include "io/ipc2581/write/SpecWriter.h"

#include <cstdio>

#include "core/StringTable.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

// Gives "" both for id 0 and for an id without a string, so callers can build a std::string from
// the result.
const char* SpecText(STRID id)
{
    const char* s = id ? StringPtr(id) : nullptr;
    return s ? s : "";
}

// Escapes the value here, so callers pass raw text; escaping it beforehand would do it twice.
void AddSpecAttribute(std::vector<CAttribute>& attributes, const char* name, std::string_view value)
{
    attributes.push_back({name, EscapeXmlText(value)});
}

// Reals with as many digits as they need to read back the same.
void AddSpecReal(std::vector<CAttribute>& attributes, const char* name, double v)
{
    if (pxdb::IsReqSetSet(v))
        attributes.push_back({name, pxdb::ReqSetRealText(v)});
}

// Leaves the attribute out for id 0, unlike AddSpecAttribute with SpecText, which writes it empty.
void AddSpecTextId(std::vector<CAttribute>& attributes, const char* name, STRID id)
{
    if (id)
        AddSpecAttribute(attributes, name, SpecText(id));
}

}  // namespace

const char* PropertyUnitName(int code) { return pxdb::UnitName(code); }

const char* SpecEntryKindName(int kind) { return pxdb::ReqSetKindName(kind); }

void WriteSpec(pxdb::CReqSet* spec, CXmlWriter& writer, bool withPropertyNames)
{
    std::vector<CAttribute> attributes;
    AddSpecAttribute(attributes, "name", SpecText(spec->name));
    writer.BeginElement(Mivvet::kReqSetElement, attributes, "");
    for (const pxdb::CReqSetEntry* entry : spec->entries) {
        attributes.clear();
        AddSpecAttribute(attributes, "type", SpecText(entry->type));
        if (entry->GetKind() == pxdb::kReqSetImpedance) {
            const auto* imp = static_cast<const pxdb::CImpedanceReqSetEntry*>(entry);
            AddSpecAttribute(attributes, "transmission", SpecText(imp->transmission));
            AddSpecAttribute(attributes, "structure", SpecText(imp->structure));
        } else if (entry->GetKind() == pxdb::kReqSetTool) {
            AddSpecAttribute(attributes, "toolProperty",
                             SpecText(static_cast<const pxdb::CToolReqSetEntry*>(entry)->toolProperty));
        }
        AddSpecTextId(attributes, "comment", entry->comment);
        writer.BeginElement(SpecEntryKindName(entry->GetKind()), attributes, "");
        for (const pxdb::CReqSetProperty* p : entry->properties) {
            attributes.clear();
            if (withPropertyNames)
                AddSpecTextId(attributes, "name", p->name);
            AddSpecReal(attributes, "value", p->value);
            AddSpecTextId(attributes, "text", p->text);
            if (p->unit != 0)
                AddSpecAttribute(attributes, "unit", PropertyUnitName(p->unit));
            AddSpecReal(attributes, "tolPlus", p->tolPlus);
            AddSpecReal(attributes, "tolMinus", p->tolMinus);
            // The percent flag qualifies the tolerances, so it is written only when at least one
            // of them is set.
            if (pxdb::IsReqSetSet(p->tolPlus) || pxdb::IsReqSetSet(p->tolMinus))
                AddSpecAttribute(attributes, "tolPercent", p->tolPercent ? "true" : "false");
            if (p->refUnit != 0)
                AddSpecAttribute(attributes, "refUnit", PropertyUnitName(p->refUnit));
            AddSpecReal(attributes, "refValue", p->refValue);
            AddSpecTextId(attributes, "refText", p->refText);
            AddSpecTextId(attributes, "layerOrGroupRef", p->layerOrGroupRef);
            AddSpecTextId(attributes, "comment", p->comment);
            writer.WriteEmptyElement("Property", attributes, false);
        }
        if (entry->GetKind() == pxdb::kReqSetGeneral) {
            const auto* general = static_cast<const pxdb::CGeneralReqSetEntry*>(entry);
            if (general->HasColor()) {
                attributes.clear();
                // One field holds two things: a negative colour is a negated string id, so -57
                // names string 57, and any other value is the colour number itself. Widening
                // before the negation keeps the lowest int from overflowing.
                if (general->color < 0) {
                    AddSpecAttribute(attributes, "name",
                                     SpecText(static_cast<STRID>(-static_cast<long long>(general->color))));
                } else {
                    char rgb[32];
                    // 255 comes out as "0xff", but 0 as plain "0", because the # flag adds no
                    // prefix to zero.
                    std::snprintf(rgb, sizeof rgb, "%#x", static_cast<unsigned>(general->color));
                    AddSpecAttribute(attributes, "name", rgb);
                }
                writer.WriteEmptyElement("ColorTerm", attributes, false);
            }
        }
        writer.EndElement();
    }
    writer.EndElement();
}
