/*
 * Names coupon types and layer usages, and turns a coupon into requirement-set entries and back.
 * Writing starts with BeginStoredSet, whose general entry must stay first in its set, because
 * CouponTypeOfReqSet recognises a coupon by that entry alone; the Add... helpers and
 * MakeLayerReferenceEntry supply the rest. Reading goes the other way through ReadIdentity and
 * ReadLayerReference, with the Property... helpers bounding the stored numbers. Layers are stored
 * by name and looked up again by name, so a layer renamed in between may read back as -1. The base
 * class ties the export names to the coupon's name and leaves Check to the derived types.
 */
#include "panel/coupons/Coupon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponDraw.h"

namespace {

// Indexed by CouponType. The texts are also stored as the type of the identity entry, so changing
// one leaves sets written earlier unrecognised.
constexpr std::array<const char*, 4> kTypeNames = {"Z Coupon", "D Coupon", "Propagated D Coupon", "CITC Coupon"};

// The position is the usage number, so the order must match the CouponUsage enum. AddUsageProperty
// stores these texts, and CouponUsageFromName reads one that has since been changed as
// kUsageInvalid.
constexpr std::array<const char*, kUsageCount> kUsageNames = {
    "Top Signal Connect", "Top Plane Connect",   "Bottom Signal Connect", "Bottom Plane Connect",
    "Inner Signal Connect", "Inner Plane Connect", "Signal", "Plane", "Signal No Pads", "Plane No Pads",
    "<Unused>"};

constexpr const char* kCouponSection = "Create Coupon";
constexpr const char* kSignalPadsKey = "Generate Signal Layer Pads";
constexpr const char* kPlanePadsKey = "Generate Positive Plane Pads";
constexpr const char* kInvalidFormat = "Invalid Format";

bool DisplayIsMetric() { return IsMetricUnits(GetDesignEnv().Units); }

// Returns the entry's own stored object, so callers fill in value, unit or text after the property
// has been added.
pxdb::CReqSetProperty& NewProperty(pxdb::CReqSetEntry& entry, const char* name)
{
    pxdb::CReqSetProperty p;
    p.name = StringId(name);
    return *entry.AddProperty(p);
}

// compare clips the range to the text's length, so a text shorter than the prefix is simply
// unequal; an empty prefix matches any text.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

const char* CouponTypeName(int type)
{
    return type >= 0 && type < static_cast<int>(kTypeNames.size()) ? kTypeNames[type] : "<Invalid>";
}

int CouponTypeFromName(std::string_view name)
{
    for (int i = 0; i < static_cast<int>(kTypeNames.size()); ++i)
        if (name == kTypeNames[i])
            return i;
    return kCouponInvalid;
}

int CouponTypeFromName(STRID name)
{
    const char* text = name ? StringPtr(name) : nullptr;
    return text ? CouponTypeFromName(std::string_view(text)) : kCouponInvalid;
}

int CouponTypeOfReqSet(const pxdb::CReqSet& reqSet)
{
    // The list must be known to hold an entry before its first one is dereferenced.
    if (reqSet.entries.begin() == reqSet.entries.end())
        return kCouponInvalid;
    const pxdb::CReqSetEntry* first = *reqSet.entries.begin();
    if (!first || first->GetKind() != pxdb::kReqSetGeneral)
        return kCouponInvalid;
    return CouponTypeFromName(first->type);
}

const char* CouponUsageName(int usage)
{
    return usage >= 0 && usage < kUsageCount ? kUsageNames[usage] : "";
}

int CouponUsageFromName(std::string_view name)
{
    for (int i = 0; i < kUsageCount; ++i)
        if (name == kUsageNames[i])
            return i;
    // kUsageInvalid equals kUsageCount, one past the last index, so it cannot be mistaken for a
    // table entry.
    return kUsageInvalid;
}

// The profile is read on each call, so a default written by SaveUsagePadDefault counts from the
// next usage change on.
bool UsageGeneratesPads(int usage)
{
    switch (usage) {
    case kUsageTopSignalConnect:
    case kUsageBottomSignalConnect:
    case kUsageInnerSignalConnect:
    case kUsageInnerPlaneConnect:
        return true;
    case kUsageSignal:
        return ProfileGetInt(kCouponSection, kSignalPadsKey, 1) != 0;
    case kUsagePlane:
        return ProfileGetInt(kCouponSection, kPlanePadsKey, 1) != 0;
    // Reached by usages 1 and 3 (top and bottom plane connects), the two no-pads usages, unused
    // and invalid.
    default:
        return false;
    }
}

// Usages 6 and 8 share one key, as do 7 and 9, so the flag alone decides what is stored.
void SaveUsagePadDefault(int usage, bool flag)
{
    if (usage == kUsageSignal || usage == kUsageSignalNoPads)
        ProfilePutInt(kCouponSection, kSignalPadsKey, flag ? 1 : 0);
    else if (usage == kUsagePlane || usage == kUsagePlaneNoPads)
        ProfilePutInt(kCouponSection, kPlanePadsKey, flag ? 1 : 0);
}

bool AreUsagesCompatible(int a, int b)
{
    if (a == b)
        return true;
    // Integer halving pairs the connect usages by side: 0 and 1 give 0 (top), 2 and 3 give 1
    // (bottom), 4 and 5 give 2 (inner). So 2 fits 3 but not 4.
    if (IsConnectUsage(a) && IsConnectUsage(b))
        return a / 2 == b / 2;
    // Usages 6 to 9 mix freely; 10 and 11 lie outside both groups and match only themselves.
    return IsNonConnectUsage(a) && IsNonConnectUsage(b);
}

bool IsCouponSignalLayer(const CLayer& layer)
{
    const int t = layer.Type;
    return t == LT_TOP || t == LT_INNER || t == LT_BOTTOM || t == LT_PLANE_POS;
}

CLayer* GetLayerIfValid(const CLayerTable& design, int n)
{
    return design.IsValidLayer(n, false) ? design.GetLayer(n) : nullptr;
}

// A row whose layer is invalid gives an empty name, while its usage and pads columns are still
// filled.
std::string CouponLayerRowText(const CLayerTable& design, const SCouponLayerInfo& row, int column)
{
    switch (column) {
    case 0: {
        const CLayer* l = GetLayerIfValid(design, row.layer);
        return l ? l->LyrName : std::string();
    }
    case 1: return CouponUsageName(row.usage);
    case 2: return row.generatePads ? "Yes" : "No";
    default: return {};
    }
}

int UsageChoiceIndex(const std::vector<int>& choices, int usage)
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == usage)
            return static_cast<int>(i);
    return 0;
}

bool IsCouponSignalLayerNumber(const CLayerTable& design, int n)
{
    const CLayer* layer = GetLayerIfValid(design, n);
    return layer && IsCouponSignalLayer(*layer);
}

// The usages are assigned directly rather than through SetLayerUsage, so generatePads stays false
// even where UsageGeneratesPads would answer true.
SCouponLayerInfo NewLayerInfo(const CLayerTable& design, int n)
{
    SCouponLayerInfo info;
    info.layer = n;
    const CLayer* layer = GetLayerIfValid(design, n);
    if (layer && layer->Type == LT_PLANE_POS)
        info.usage = info.usage2 = kUsagePlane;
    return info;
}

bool SetLayerUsage(SCouponLayerInfo& info, int which, int usage)
{
    int& field = which == 0 ? info.usage : info.usage2;
    // Choosing the usage a row already has returns before generatePads is touched, which keeps a
    // pads choice that differs from the default. A real change of the first usage replaces it with
    // the new usage's default.
    if (field == usage)
        return false;
    field = usage;
    if (which == 0)
        info.generatePads = UsageGeneratesPads(usage);
    return true;
}

void AppendMessage(std::string& message, std::string_view sentence)
{
    if (!message.empty())
        message += ' ';
    message.append(sentence);
}

std::string FormatCouponLength(int length) { return FormatCoord(length); }

void ReadCouponTextSettings(tagCOUPONTEXT& text, const char* typeName) { LoadCouponText(text, typeName); }

bool WriteCouponTextSettings(const tagCOUPONTEXT& text, const char* typeName)
{
    // A std::string must not be built from a null pointer, so a null type name becomes empty text.
    const std::string type = typeName ? typeName : "";
    // The spacing is kept in thousandths, rounded (half away from zero) rather than cut.
    const double spacing = std::isfinite(text.Spacing) ? std::clamp(text.Spacing * 1000.0, -2e9, 2e9) : 0.0;
    // Each later write stands to the left of "&& ok", so all four are attempted even after one
    // fails, and the result is true only when all succeed. A spacing of 0.1234 is stored as 123.
    bool ok = ProfilePutInt(kCouponSection, type + " Char Line Width", text.LineWidth);
    ok = ProfilePutInt(kCouponSection, type + " Char Width", text.Width) && ok;
    ok = ProfilePutInt(kCouponSection, type + " Char Height", text.Height) && ok;
    ok = ProfilePutInt(kCouponSection, type + " Char Spacing", static_cast<int>(std::lround(spacing))) && ok;
    return ok;
}

// ---- properties ---------------------------------------------------------------------------------

void AddLengthProperty(pxdb::CReqSetEntry& entry, int length, const char* name)
{
    pxdb::CReqSetProperty& p = NewProperty(entry, name);
    // Read once, so that the value and its unit code agree.
    const bool metric = DisplayIsMetric();
    p.value = FromDbUnits(length, metric, metric ? kUnitMillimetre : kUnitInch);
    p.unit = metric ? pxdb::kReqSetUnitMM : pxdb::kReqSetUnitInch;
}

void AddNumberProperty(pxdb::CReqSetEntry& entry, long long n, const char* name)
{
    NewProperty(entry, name).value = static_cast<double>(n);
}

void AddAngleProperty(pxdb::CReqSetEntry& entry, int angle, const char* name)
{
    pxdb::CReqSetProperty& p = NewProperty(entry, name);
    // Angles are held in thousandths of a degree: 45500 is stored as 45.5.
    p.value = angle / 1000.0;
    // Degrees have no code of their own in the unit table; "OTHER" with the text marks them.
    p.unit = pxdb::kReqSetUnitOther;
    p.refText = StringId("DEGREES");
}

void AddTextProperty(pxdb::CReqSetEntry& entry, std::string_view text, const char* name)
{
    NewProperty(entry, name).text = StringId(text);
}

void AddYesNoProperty(pxdb::CReqSetEntry& entry, bool flag, const char* name)
{
    NewProperty(entry, name).text = StringId(flag ? "Yes" : "No");
}

bool AddLayerProperty(pxdb::CReqSetEntry& entry, const CLayerTable& design, int layer, const char* name)
{
    const CLayer* l = GetLayerIfValid(design, layer);
    if (!l)
        return false;
    NewProperty(entry, name).layerOrGroupRef = StringId(l->GetName());
    return true;
}

// One property carries both facts, the usage as text and the layer as a reference, and
// ReadLayerReference takes both from it.
bool AddUsageProperty(pxdb::CReqSetEntry& entry, const CLayerTable& design, int layer, int usage, const char* name)
{
    const CLayer* l = GetLayerIfValid(design, layer);
    if (!l)
        return false;
    pxdb::CReqSetProperty& p = NewProperty(entry, name);
    p.text = StringId(CouponUsageName(usage));
    p.layerOrGroupRef = StringId(l->GetName());
    return true;
}

void AddCopiedProperty(pxdb::CReqSetEntry& entry, const pxdb::CReqSetProperty& value, const char* name)
{
    // Working on a copy carries over value, unit, text and references while the source keeps its
    // own name.
    pxdb::CReqSetProperty p = value;
    p.name = StringId(name);
    entry.AddProperty(p);
}

int PropertyToDbUnits(const pxdb::CReqSetProperty& p)
{
    if (!pxdb::IsReqSetSet(p.value) || !std::isfinite(p.value))
        return 0;
    int out = 0;
    if (p.unit == pxdb::kReqSetUnitMM)
        return ToDbUnitsChecked(p.value, true, kUnitMillimetre, out) ? out : 0;
    if (p.unit == pxdb::kReqSetUnitInch)
        return ToDbUnitsChecked(p.value, false, kUnitMillimetre, out) ? out : 0;
    return 0;
}

int PropertyToInt(const pxdb::CReqSetProperty& p, int lo, int hi, int fallback)
{
    if (!pxdb::IsReqSetSet(p.value) || !std::isfinite(p.value))
        return fallback;
    // Both limits are compared as doubles before the cast, since casting a double outside the int
    // range is undefined. With the default limits 1e12 gives INT_MAX; 2.5 gives 3 and -2.5 gives
    // -3.
    const double r = std::round(p.value);
    if (r <= lo)
        return lo;
    if (r >= hi)
        return hi;
    return static_cast<int>(r);
}

int PropertyToAngle(const pxdb::CReqSetProperty& p)
{
    if (!pxdb::IsReqSetSet(p.value) || !std::isfinite(p.value))
        return 0;
    // 12.3456 degrees becomes 12345.6 and is cut to 12345. The range test comes before the cast,
    // and a result that is too large gives 0, not a clamped angle.
    const double v = std::trunc(p.value * 1000.0);
    return std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 0;
}

std::string PropertyText(const pxdb::CReqSetProperty& p)
{
    const char* t = p.text ? StringPtr(p.text) : nullptr;
    return t ? std::string(t) : std::string();
}

bool PropertyIsYes(const pxdb::CReqSetProperty& p) { return strcasecmp(PropertyText(p).c_str(), "Yes") == 0; }

// The view points at the string table's text and copies nothing, so it must not outlive that text.
std::string_view PropertyName(const pxdb::CReqSetProperty& p)
{
    const char* t = p.name ? StringPtr(p.name) : nullptr;
    return t ? std::string_view(t) : std::string_view();
}

int FindLayerByPropertyName(const CLayerTable& design, const pxdb::CReqSetProperty& p)
{
    const char* wanted = p.layerOrGroupRef ? StringPtr(p.layerOrGroupRef) : nullptr;
    if (!wanted)
        return -1;
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* l = design.GetLayer(i);
        const char* n = l ? l->GetName() : nullptr;
        if (n && std::string_view(n) == wanted)
            return i;
    }
    return -1;
}

pxdb::CReqSetEntry* MakeLayerReferenceEntry(pxdb::CReqSet& set, const SCouponLayerInfo& info,
                                            const CLayerTable& design, const char* entryName, bool singleNet)
{
    // Tested before AddEntry so that an invalid layer leaves the set unchanged. The Add calls
    // below then find the layer, and their results need no check.
    if (!GetLayerIfValid(design, info.layer))
        return nullptr;
    pxdb::CReqSetEntry* entry = set.AddEntry(pxdb::kReqSetGeneral, StringId(entryName));
    if (!entry)
        return nullptr;
    if (singleNet) {
        AddUsageProperty(*entry, design, info.layer, info.usage, "Usage");
        AddYesNoProperty(*entry, info.generatePads, "Generate Pads");
    } else {
        AddUsageProperty(*entry, design, info.layer, info.usage2, "Net 1 Usage");
        AddUsageProperty(*entry, design, info.layer, info.usage, "Net 2 Usage");
    }
    return entry;
}

SCouponLayerInfo ReadLayerReference(const pxdb::CReqSetEntry& entry, const CLayerTable& design)
{
    SCouponLayerInfo info;
    info.generatePads = false;
    info.layer = -1;
    // The start values double as the answer for missing data: without a usage property the usages
    // stay kUsageInvalid and the layer stays -1.
    info.usage = info.usage2 = kUsageInvalid;
    // Held apart until the loop ends, because SetLayerUsage overwrites generatePads with the
    // usage's default. The stored answer thus wins whichever property comes first, and a missing
    // one means no pads.
    bool pads = false;
    for (const pxdb::CReqSetProperty* p : entry.properties) {
        if (!p)
            continue;
        const std::string_view name = PropertyName(*p);
        if (name == "Usage" || name == "Net 2 Usage" || name == "Net 1 Usage") {
            const int usage = CouponUsageFromName(PropertyText(*p));
            if (name == "Net 1 Usage")
                info.usage2 = usage;
            else
                SetLayerUsage(info, 0, usage);
            // Both nets' properties carry a layer reference; the last one read decides.
            info.layer = FindLayerByPropertyName(design, *p);
        } else if (name == "Generate Pads") {
            pads = PropertyIsYes(*p);
        }
    }
    info.generatePads = pads;
    return info;
}

int RemoveCouponSpecs(TList<pxdb::CReqSet*>& reqSets)
{
    int removed = 0;
    // The set pointer is taken before Remove and deleted after it. The loop steps forward itself
    // only past sets it keeps, and relies on Remove to leave the iterator at the next element.
    for (auto it = reqSets.GetFirst(); it;) {
        pxdb::CReqSet* set = *it;
        if (set && CouponTypeOfReqSet(*set) != kCouponInvalid) {
            reqSets.Remove(it);
            delete set;
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

// ---- the base -----------------------------------------------------------------------------------

CCoupon::CCoupon(int id_, CCouponDesign* design_, int type) : id(id_), design(design_)
{
    if (id_ == -1)
        return;
    // The type arrives as an argument because GetType is pure virtual and cannot be called while
    // the base is being built. A Z coupon with id 3 gets the name and folder "Z Coupon 3" and the
    // file "Z Coupon 3.xml".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %d", CouponTypeName(type), id_);
    name = buf;
    exportFileName = name + ".xml";
    exportFolder = name;
}

CCoupon::~CCoupon() = default;

// Needs a non-null design, unlike ClearLayers, which does nothing without one.
CLayerTable& CCoupon::Layers() const { return design->Layers(); }

// Drops the sentences Check writes; a caller that wants to show them calls Check itself.
bool CCoupon::Validate()
{
    std::string scratch;
    valid = Check(scratch);
    return valid;
}

void CCoupon::ClearLayers()
{
    if (design)
        ClearDesignLayers(design->Layers());
}

bool CCoupon::SetName(const char* newName)
{
    const std::string next = newName ? newName : "";
    if (next == name)
        return false;
    // Must run before name changes, as the old name is the prefix tested. A matching export name
    // is replaced whole, not just its prefix: renaming "A" to "B" turns "A_rev2.xml" into "B.xml".
    if (StartsWith(exportFileName, name))
        exportFileName = next + ".xml";
    if (StartsWith(exportFolder, name))
        exportFolder = next;
    name = next;
    return true;
}

// Runs Check anew instead of relying on valid, which may be out of date after an edit.
std::string CCoupon::GetExportFolderText()
{
    std::string scratch;
    return Check(scratch) ? exportFolder : std::string(kInvalidFormat);
}

std::string CCoupon::GetExportFileNameText()
{
    std::string scratch;
    return Check(scratch) ? exportFileName : std::string(kInvalidFormat);
}

pxdb::CReqSet* CCoupon::BeginStoredSet(TList<pxdb::CReqSet*>& reqSets, pxdb::CReqSetEntry** identity)
{
    auto* set = new pxdb::CReqSet(StringId(name));
    // From here the list owns the set, so the caller must not delete the returned pointer.
    reqSets.AddTail(set);
    pxdb::CReqSetEntry* entry = set->AddEntry(pxdb::kReqSetGeneral, StringId(GetTypeName()));
    AddNumberProperty(*entry, id, "Coupon Id");
    AddTextProperty(*entry, exportFileName, "Export File Name");
    AddTextProperty(*entry, exportFolder, "Export File Folder");
    if (identity)
        *identity = entry;
    return set;
}

pxdb::CReqSetEntry* CCoupon::ReadIdentity(const pxdb::CReqSet& reqSet)
{
    const char* setName = reqSet.name ? StringPtr(reqSet.name) : nullptr;
    // Taken over before the type test, so the name changes even when null is returned.
    name = setName ? setName : "";
    if (CouponTypeOfReqSet(reqSet) != GetType())
        return nullptr;
    // For the four coupon types, the matching type has already shown that a non-null first entry
    // exists.
    pxdb::CReqSetEntry* entry = *reqSet.entries.begin();
    for (const pxdb::CReqSetProperty* p : entry->properties) {
        if (!p)
            continue;
        const std::string_view n = PropertyName(*p);
        // A missing property keeps the current id, an unset or non-finite value gives -1, and
        // 2000000 is clamped to 1000000.
        if (n == "Coupon Id")
            id = PropertyToInt(*p, -1, 1000000, -1);
        else if (n == "Export File Name")
            exportFileName = PropertyText(*p);
        else if (n == "Export File Folder")
            exportFolder = PropertyText(*p);
    }
    return entry;
}
