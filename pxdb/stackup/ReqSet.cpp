/*
 * Builds, copies, searches and frees requirement sets, and translates between their words and
 * codes. CreateReqSetEntry picks the class for a kind; adding and copying entries both go through
 * it, so an unknown kind ends in null there. A set owns its entries and an entry owns its
 * properties, so pointers handed out last only as long as their owner keeps the object. Type words
 * are string ids and compare as numbers, while the word tables below give them their indexes.
 */
#include "pxdb/stackup/ReqSet.h"

#include "core/AsciiText.h"
#include "core/Log.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace pxdb {

namespace {

// The row number is the ReqSetKind code, so rows must stay in the order of that enum. The order
// inside a row matters as well, because GetAllowedType hands the words out by position.
const std::initializer_list<const char*> kTypeLists[kReqSetKindCount] = {
    {"START_LAYER", "MUST_NOT_CUT_LAYER", "MAX_STUB_LENGTH", "OTHER"},
    {"ROHS", "CONFLICT_MINERALS", "WEEE", "REACH", "HALOGEN_FREE", "OTHER"},
    // The odd blank in the fourth word is how the type is written in files already out there.
    {"CONDUCTIVITY", "SURFACE_ROUGHNESS_UPFACING", "SURFACE_ROUGHNESS_DOWNFACING", "SURFACE _ROUGHNESS_TREATED",
     "ETCH_FACTOR", "FINISHED_HEIGHT", "OTHER"},
    {"DIELECTRIC_CONSTANT", "LOSS_TANGENT", "GLASS_TYPE", "GLASS_STYLE", "RESIN_CONTENT", "PROCESSABILITY_TEMPERATURE",
     "OTHER"},
    {"ELECTRICAL", "THERMAL", "MATERIAL", "INSTRUCTION", "STANDARD", "OTHER"},
    {"IMPEDANCE", "LINEWIDTH", "SPACING", "REF_PLANE_LAYER_ID", "COPLANAR_GROUND_SPACING", "OTHER"},
    {"RIGID", "RIGID_FLEX", "FLEX", "HDI", "EMBEDDED_COMPONENT", "OTHER"},
    {"THERMAL_DELAMINATION", "EXPANSION_Z_AXIS", "EXPANSION_X_Y_AXIS", "OTHER"},
    {"CARBIDE", "ROUTER", "LASER", "FLATNOSE", "EXTENSION", "V_CUTTER", "OTHER"},
    {"ANGLE", "THICKNESS_REMAINING", "OFFSET", "OTHER"},
};

const char* const kKindNames[kReqSetKindCount] = {"Backdrill", "Compliance", "Conductor",   "Dielectric", "General",
                                                  "Impedance", "Technology", "Temperature", "Tool",       "V_Cut"};

// The position is the unit code stored in a property: INCH is 3, PERCENT 9, ITEM 17. Inserting a
// name in the middle would shift the codes after it away from ReqSetUnit. ParseUnit accepts these
// spellings only, apart from case.
const char* const kUnitNames[] = {"UNDEFINED", "MM",        "MICRON",  "INCH", "OHMS",    "MHO/CM", "SIEMENS_M",
                                  "CELCIUS",   "FARANHEIT", "PERCENT", "HZ",   "DEGREES", "RMAX",   "RZ",
                                  "RMS",       "SECTION",   "CLASS",   "ITEM", "GAUGE",   "OTHER"};
constexpr int kUnitCount = static_cast<int>(std::size(kUnitNames));

// Names and abbreviations are parallel tables: one index must mean the same word in both. Entry 0,
// OTHER, is also the fallback for an unknown word or index.
const char* const kTransmissions[kTransmissionCount] = {"OTHER", "SINGLE_ENDED", "EDGE_COUPLED", "BROADSIDE_COUPLED"};
const char* const kTransmissionAbbrevs[kTransmissionCount] = {"O", "S", "E", "B"};
const char* const kStructures[kStructureCount] = {"OTHER",
                                                  "STRIPLINE",
                                                  "PLANE_LESS_STRIPLINE",
                                                  "MICROSTRIP_EMBEDDED",
                                                  "MICROSTRIP_NO_MASK",
                                                  "MICROSTRIP_MASK_COVERED",
                                                  "MICROSTRIP_DUAL_MASK_COVERED",
                                                  "COPLANAR_WAVEGUIDE_STRIPLINE",
                                                  "COPLANAR_WAVEGUIDE_EMBEDDED",
                                                  "COPLANAR_WAVEGUIDE_NO_MASK",
                                                  "COPLANAR_WAVEGUIDE_MASK_COVERED",
                                                  "COPLANAR_WAVEGUIDE_DUAL_MASK_COVERED"};
const char* const kStructureAbbrevs[kStructureCount] = {"OT",   "S",   "PLS", "ME",   "MNM",  "MMC",
                                                        "MDMC", "CWS", "CWE", "CWNM", "CWMC", "CWDMC"};
const char* const kGeneralTypes[] = {"ELECTRICAL", "THERMAL", "MATERIAL", "INSTRUCTION", "STANDARD", "OTHER"};
const char* const kComplianceTypes[] = {"ROHS", "CONFLICT_MINERALS", "WEEE", "REACH", "HALOGEN_FREE", "OTHER"};
const char* const kColorNames[] = {"BLACK", "WHITE",  "RED",  "GREEN",  "YELLOW", "BLUE",
                                   "BROWN", "ORANGE", "PINK", "PURPLE", "GRAY"};
const char* const kCouponKinds[] = {"Z Coupon", "D Coupon", "Propagated D Coupon", "CITC Coupon"};

// Index of a word among names compared by string id; `other` when none matches.
template <std::size_t N>
int IdIndex(STRID word, const char* const (&names)[N], int other)
{
    // Answered before the loop so that an absent word can never equal a 0 from StringPresent for
    // some name.
    if (word == 0)
        return other;
    for (std::size_t i = 0; i < N; ++i)
        if (StringPresent(names[i]) == word)
            return static_cast<int>(i);
    return other;
}

}  // namespace

// ---- entries ----------------------------------------------------------------------------------

CReqSetEntry::CReqSetEntry(int kind)
{
    // The kind comes in as an argument because GetKind is pure virtual and cannot be called while
    // the base is being constructed. A kind out of range leaves the list of allowed types empty.
    if (kind >= 0 && kind < kReqSetKindCount)
        for (const char* t : kTypeLists[kind])
            allowedTypes.AddTail(StringId(t));
}

CReqSetEntry::~CReqSetEntry() { DeleteProperties(); }

const char* CReqSetEntry::GetKindName() const { return ReqSetKindName(GetKind()); }

STRID CReqSetEntry::GetAllowedType(int index) const
{
    // Positions count from 0 and are reached by walking the list: a backdrill entry has four
    // words, so 3 gives OTHER, while 4 or -1 is reported and gives 0.
    if (index >= 0 && index < allowedTypes.GetCount()) {
        auto* n = allowedTypes.GetHead();
        while (index-- > 0)
            n = n->next;
        return n->value;
    }
    ::LogAssume("Stackup", 309);
    return 0;
}

CReqSetProperty* CReqSetEntry::FindProperty(STRID propertyName) const
{
    for (CReqSetProperty* p : properties)
        if (p->name == propertyName)
            return p;
    return nullptr;
}

// The entry stores its own copy, so the caller's property may be a temporary. Changes meant for
// the entry must go through the returned pointer, which is valid until the properties are deleted.
CReqSetProperty* CReqSetEntry::AddProperty(const CReqSetProperty& p)
{
    auto* q = new CReqSetProperty(p);
    properties.AddTail(q);
    return q;
}

void CReqSetEntry::DeleteProperties() { properties.DeleteAllObjects(); }

// Stores the negated id so that a name can be told from an RGB value: id 57 becomes -57. The "no
// colour" value is negative as an int too, so HasColor has to be asked before a negative colour is
// read as a name.
void CGeneralReqSetEntry::SetColorName(std::string_view name)
{
    STRID id = ColorNameToId(name);
    color = id ? -static_cast<int>(id) : kReqSetNoColor;
}

// The two words have no initialisers in the class, so they must be set here. The type is set as
// well, which is what AddEntry keeps when it is called with type 0.
CImpedanceReqSetEntry::CImpedanceReqSetEntry()
    : CReqSetEntry(kReqSetImpedance), transmission(StringId("SINGLE_ENDED")), structure(StringId("STRIPLINE"))
{
    type = StringId("IMPEDANCE");
}

CReqSetEntry* CreateReqSetEntry(int kind)
{
    switch (kind) {
    case kReqSetBackdrill:
        return new CBackdrillReqSetEntry;
    case kReqSetCompliance:
        return new CComplianceReqSetEntry;
    case kReqSetConductor:
        return new CConductorReqSetEntry;
    case kReqSetDielectric:
        return new CDielectricReqSetEntry;
    case kReqSetGeneral:
        return new CGeneralReqSetEntry;
    case kReqSetImpedance:
        return new CImpedanceReqSetEntry;
    case kReqSetTechnology:
        return new CTechnologyReqSetEntry;
    case kReqSetTemperature:
        return new CTemperatureReqSetEntry;
    case kReqSetTool:
        return new CToolReqSetEntry;
    case kReqSetVCut:
        return new CVCutReqSetEntry;
    default:
        return nullptr;
    }
}

const char* ReqSetKindName(int kind) { return kind >= 0 && kind < kReqSetKindCount ? kKindNames[kind] : "Undefined"; }

// ---- requirement sets ---------------------------------------------------------------------------

CReqSet::~CReqSet() { entries.DeleteAllObjects(); }

CReqSetEntry* CReqSet::AddEntry(int kind, STRID entryType)
{
    CReqSetEntry* e = CreateReqSetEntry(kind);
    if (!e)
        return nullptr;
    // No type keeps the kind's own (an impedance entry's "IMPEDANCE"): a typeless entry would be
    // written with an empty type.
    if (entryType)
        e->type = entryType;
    entries.AddTail(e);
    return e;
}

// Unlike AddEntry, this takes over the source's type even when it is 0. Properties are duplicated
// one by one, so each entry owns and frees its own.
CReqSetEntry* CopyReqSetEntry(const CReqSetEntry& from)
{
    CReqSetEntry* e = CreateReqSetEntry(from.GetKind());
    if (!e)
        return nullptr;
    e->type = from.type;
    e->comment = from.comment;
    e->allowedTypes = from.allowedTypes;
    for (const CReqSetProperty* p : from.properties)
        e->AddProperty(*p);
    // The casts hold because the new entry was made from the same kind code as the source. A kind
    // that gains fields of its own needs a case here, or its copies keep the defaults.
    switch (from.GetKind()) {
    case kReqSetImpedance: {
        auto* imp = static_cast<CImpedanceReqSetEntry*>(e);
        const auto& src = static_cast<const CImpedanceReqSetEntry&>(from);
        imp->transmission = src.transmission;
        imp->structure = src.structure;
        break;
    }
    case kReqSetTool:
        static_cast<CToolReqSetEntry*>(e)->toolProperty = static_cast<const CToolReqSetEntry&>(from).toolProperty;
        break;
    case kReqSetGeneral:
        static_cast<CGeneralReqSetEntry*>(e)->color = static_cast<const CGeneralReqSetEntry&>(from).color;
        break;
    default:
        break;
    }
    return e;
}

// Entries are tried in list order, so with duplicates the earliest wins. When nothing matches,
// type 0 and add set, the new entry gets its kind's default type.
CReqSetEntry* CReqSet::FindEntry(int kind, STRID entryType, bool add)
{
    for (CReqSetEntry* e : entries)
        if (e->GetKind() == kind && (entryType == 0 || e->type == entryType))
            return e;
    return add ? AddEntry(kind, entryType) : nullptr;
}

void CReqSet::RemoveEntries(int kind, STRID entryType)
{
    TList<CReqSetEntry*> kept;
    for (CReqSetEntry* e : entries) {
        if (e->GetKind() == kind && (entryType == 0 || e->type == entryType))
            delete e;
        else
            kept.AddTail(e);
    }
    // The survivors keep their order. After the swap the local list holds the old nodes, some
    // pointing to deleted entries, so it must not be read any more.
    entries.Swap(kept);
}

CReqSetProperty* CReqSet::FindProperty(int kind, STRID entryType, STRID propertyName, bool add)
{
    // Several entries may share kind and type, so all of them are searched before anything is
    // added. A property found only in the second such entry is returned from there; a new one goes
    // to the entry FindEntry gives, with just its name set.
    for (CReqSetEntry* e : entries)
        if (e->GetKind() == kind && e->type == entryType)
            if (CReqSetProperty* p = e->FindProperty(propertyName))
                return p;
    if (!add)
        return nullptr;
    CReqSetEntry* e = FindEntry(kind, entryType, true);
    if (!e)
        return nullptr;
    CReqSetProperty p;
    p.name = propertyName;
    return e->AddProperty(p);
}

bool CReqSet::HasImpedanceEntry() const
{
    for (const CReqSetEntry* e : entries)
        if (e->GetKind() == kReqSetImpedance)
            return true;
    return false;
}

// Only the first entry decides, so the order of entries matters: a coupon entry further down does
// not count. The fallback is -1 because 0 is the valid index of the first coupon name.
bool CReqSet::IsCouponReqSet() const
{
    if (entries.IsEmpty())
        return false;
    const CReqSetEntry* first = entries.GetHead()->value;
    return first->GetKind() == kReqSetGeneral && IdIndex(first->type, kCouponKinds, -1) >= 0;
}

// ---- word tables ------------------------------------------------------------------------------

std::string ReqSetRealText(double v)
{
    char buf[64];
    // Tries 6, 7, 8 digits and so on until the text reads back as the same double: 0.1 stops at
    // once, 1.2345678 needs 8 digits. Seventeen digits are enough for any finite double, and the
    // limit also ends the loop for a NaN, which never compares equal.
    for (int digits = 6;; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (digits >= 17 || std::strtod(buf, nullptr) == v)
            return buf;
    }
}

const char* UnitName(int code) { return code > 0 && code < kUnitCount ? kUnitNames[code] : kUnitNames[0]; }

// The search starts at 1, so "UNDEFINED" gives 0 just as an unknown word does; "inch" gives 3.
int ParseUnit(std::string_view text)
{
    for (int i = 1; i < kUnitCount; ++i)
        if (SameNoCase(text, kUnitNames[i]))
            return i;
    return 0;
}

// An unknown word and OTHER both give 0, so the original word cannot be recovered from the index.
// The comparison is by string id, not by ignoring case as ParseUnit does.
int TransmissionIndex(STRID word) { return IdIndex(word, kTransmissions, 0); }
int TransmissionIndex(std::string_view word) { return TransmissionIndex(StringId(word)); }
const char* TransmissionName(int i) { return i >= 0 && i < kTransmissionCount ? kTransmissions[i] : kTransmissions[0]; }
const char* TransmissionAbbrev(int i)
{
    return i >= 0 && i < kTransmissionCount ? kTransmissionAbbrevs[i] : kTransmissionAbbrevs[0];
}
int StructureIndex(STRID word) { return IdIndex(word, kStructures, 0); }
int StructureIndex(std::string_view word) { return StructureIndex(StringId(word)); }
const char* StructureName(int i) { return i >= 0 && i < kStructureCount ? kStructures[i] : kStructures[0]; }
const char* StructureAbbrev(int i)
{
    return i >= 0 && i < kStructureCount ? kStructureAbbrevs[i] : kStructureAbbrevs[0];
}

// Here OTHER is a real match with index 5, and 6 means that the word is not in the table. The 6 is
// the table's length, so adding a word means changing it here and in the name function's bound.
int GeneralTypeIndex(STRID word) { return IdIndex(word, kGeneralTypes, 6); }
int GeneralTypeIndex(std::string_view word) { return GeneralTypeIndex(StringId(word)); }
const char* GeneralTypeName(int i) { return i >= 0 && i < 6 ? kGeneralTypes[i] : "<Unknown>"; }
int ComplianceTypeIndex(STRID word) { return IdIndex(word, kComplianceTypes, 6); }
int ComplianceTypeIndex(std::string_view word) { return ComplianceTypeIndex(StringId(word)); }
const char* ComplianceTypeName(int i) { return i >= 0 && i < 6 ? kComplianceTypes[i] : "<Unknown>"; }

// The id returned is that of the table's spelling, not of the caller's text: "red" and "Red" both
// give the id of "RED".
STRID ColorNameToId(std::string_view text)
{
    for (const char* n : kColorNames)
        if (SameNoCase(text, n))
            return StringId(n);
    return 0;
}

}  // namespace pxdb
