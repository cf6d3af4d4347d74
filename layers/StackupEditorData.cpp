/*
 * Turns the design's stack-up, requirement sets and layers into an editable working copy and
 * writes that copy back. Load reads board values, notes and impedance definitions first and then
 * the rows, which refer to the definitions by name; Commit removes the old note and impedance
 * entries before it writes the new ones. A row's index is its design layer number, and a row that
 * was not filled keeps layer number -1 and is skipped on writing. The last part arranges drill
 * spans in lanes by the sequence numbers of the stack-up layers.
 */
#include "layers/StackupEditorData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "layers/StackupFiles.h"
#include "model/DbItem.h"

using namespace pxdb;

namespace {

// Values this close to zero count as zero, which leaves them out of definition names and out of
// the written requirement sets.
constexpr double kEditorEps = 1e-12;
// This limit includes the top to bottom span that BuildDrillSpans puts in first.
constexpr int kMaxDrillSpans = 64;

STRID Id(const char* text) { return StringId(text); }
// Gives "" for id 0 or an unknown id, so callers can build a std::string from the result without a
// null test.
const char* Text(STRID id)
{
    const char* t = id ? StringPtr(id) : nullptr;
    return t ? t : "";
}

bool IsZero(const SUEValue& v) { return std::fabs(v.Value()) <= kEditorEps; }

// Null for a number out of range, so callers can pass -1, the mark for "no layer", without a test
// of their own.
const CLayer* DesignLayer(int number)
{
    const CLayerTable* t = GetLayerTable();
    return t && number >= 0 && number < t->GetCount() ? t->GetLayer(number) : nullptr;
}

// The design layer of a name (compared with case); null for no name or none.
const CLayer* DesignLayerNamed(const char* name)
{
    const CLayerTable* t = GetLayerTable();
    if (!t || !name || !*name)
        return nullptr;
    for (int n = 0; n < t->GetCount(); ++n)
        if (const CLayer* l = t->GetLayer(n); l && l->LyrName == name)
            return l;
    return nullptr;
}

// The display text of a general entry's colour; 0 for none.
STRID ColorTextId(const CGeneralReqSetEntry& e)
{
    if (!e.HasColor())
        return 0;
    // A negative colour is a negated string id, the form Commit writes; the cast to long long lets
    // even the smallest int be negated without overflow. Another value is a number shown in
    // hexadecimal, so 255 becomes "0xff".
    if (e.color < 0)
        return static_cast<STRID>(-static_cast<long long>(e.color));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#x", static_cast<unsigned>(e.color));
    return StringId(buf);
}

}  // namespace

// The indices are positions in the icon list, so the order of the results matters. Inner layers
// and positive planes share icon 2, and an unlisted type gets 19.
int LayerTypeIconIndex(int type)
{
    switch (type) {
    case LT_TOP:
        return 0;
    case LT_BOTTOM:
        return 1;
    case LT_INNER:
    case LT_PLANE_POS:
        return 2;
    case LT_PLANE_NEG:
        return 3;
    case LT_DRAWING:
        return 4;
    case LT_COMPOSITE:
        return 5;
    case LT_NC:
        return 6;
    case LT_BORDER:
        return 7;
    case LT_SILK_TOP:
        return 8;
    case LT_SILK_BOT:
        return 9;
    case LT_MASK_TOP:
        return 10;
    case LT_MASK_BOT:
        return 11;
    case LT_PASTE_TOP:
        return 12;
    case LT_PASTE_BOT:
        return 13;
    case LT_EXTERNAL_NET:
        return 14;
    case LT_INSULATOR:
        return 15;
    case LT_PASSIVE_SUB:
        return 16;
    case LT_PASSIVE_ADD:
        return 17;
    case LT_VSCORE:
        return 18;
    default:
        return 19;
    }
}

// ---- impedance references ---------------------------------------------------------------------

bool CSUEImpRef::AddRefLayer(int layer)
{
    // Fills the first free slot and keeps the pair in ascending order without duplicates. Adding 5
    // and then 2 gives 2 and 5; adding 5 twice leaves 5 and -1 and still returns true. With both
    // slots taken, a further layer is refused.
    if (refLayer1 == -1)
        refLayer1 = layer;
    else if (refLayer2 == -1)
        refLayer2 = layer;
    else
        return false;
    if (refLayer1 != -1 && refLayer2 != -1) {
        if (refLayer1 == refLayer2)
            refLayer2 = -1;
        else if (refLayer2 < refLayer1)
            std::swap(refLayer1, refLayer2);
    }
    return true;
}

std::string CSUEImpRef::Text() const
{
    // Gives the definition name followed by the layers that still exist: "name(A,B)" for two,
    // "name(A)" for one, and the bare name for none.
    const CLayer* a = DesignLayer(refLayer1);
    const CLayer* b = DesignLayer(refLayer2);
    std::string s = ::Text(name);
    if (a && b)
        return s + "(" + a->GetName() + "," + b->GetName() + ")";
    if (a || b)
        return s + "(" + (a ? a : b)->GetName() + ")";
    return s;
}

// Stops with false at a layer name the design does not have or at a layer AddRefLayer refuses; the
// layers added before that stay in the reference.
bool CSUEImpRef::FillFromReqSet(const CReqSet* reqSet)
{
    if (!reqSet)
        return false;
    const STRID refPlane = Id("REF_PLANE_LAYER_ID");
    for (const CReqSetEntry* e : reqSet->entries) {
        if (e->GetKind() != kReqSetImpedance || e->type != refPlane)
            continue;
        for (const CReqSetProperty* p : e->properties) {
            const CLayer* l = DesignLayerNamed(::Text(p->layerOrGroupRef));
            if (!l || !AddRefLayer(l->GetNumber()))
                return false;
        }
    }
    return true;
}

// ---- impedance definitions --------------------------------------------------------------------

CSUEImpDef::CSUEImpDef()
    : impedance({SUE_INTEGER}, true), lineWidth({SUE_MM, SUE_MILS, SUE_MICRONS, SUE_CM, SUE_INCHES}, true),
      diffPairSpacing({SUE_MM, SUE_MILS, SUE_MICRONS, SUE_CM, SUE_INCHES}, true),
      coplanarSpacing({SUE_MM, SUE_MILS, SUE_MICRONS, SUE_CM, SUE_INCHES}, true)
{}

CSUEImpDef CSUEImpDef::Blank()
{
    CSUEImpDef d;
    d.impedance = SUEValue(10, 10, 10, true, {SUE_INTEGER}, true);
    // Marked as changed from the start, unlike a definition read from the design, where the flag
    // is cleared after loading.
    d.changed = true;
    return d;
}

// Compares the content and leaves out name and changed, so requirement sets that describe the same
// impedance fall together in one definition.
bool CSUEImpDef::Equals(const CSUEImpDef& o) const
{
    return transmission == o.transmission && structure == o.structure && impedance.Equals(o.impedance) &&
        lineWidth.Equals(o.lineWidth) && diffPairSpacing.Equals(o.diffPairSpacing) &&
        coplanarSpacing.Equals(o.coplanarSpacing) && comment == o.comment;
}

bool CSUEImpDef::Matches(const CImpedanceReqSetEntry* e) const
{
    return e && TransmissionIndex(e->transmission) == transmission && StructureIndex(e->structure) == structure;
}

// Like the other setters, raises changed on a real difference and does not lower it; the loading
// functions are what clear it.
void CSUEImpDef::SetName(STRID n)
{
    if (name != n) {
        name = n;
        changed = true;
    }
}

void CSUEImpDef::SetTransmission(int t)
{
    if (transmission != t) {
        transmission = t;
        changed = true;
    }
}

void CSUEImpDef::SetStructure(int s)
{
    if (structure != s) {
        structure = s;
        changed = true;
    }
}

void CSUEImpDef::SetComment(const std::string& c)
{
    if (comment != c) {
        comment = c;
        changed = true;
    }
}

void CSUEImpDef::SetImpedance(const SUEValue& v)
{
    if (v.Type() == SUE_INTEGER) {
        changed |= impedance.Assign(v);
        return;
    }
    // Rebuilds the value with the same number and tolerances under the integer type, the one type
    // this field allows.
    SUEValue whole(v.Value(), v.TolPlus(), v.TolMinus(), true, {SUE_INTEGER}, true);
    changed |= impedance.Assign(whole);
}

// Assign and SetType report whether something changed; |= keeps a flag raised by an earlier edit.
void CSUEImpDef::SetLineWidth(const SUEValue& v) { changed |= lineWidth.Assign(v); }
void CSUEImpDef::SetDiffPairSpacing(const SUEValue& v) { changed |= diffPairSpacing.Assign(v); }
void CSUEImpDef::SetCoplanarSpacing(const SUEValue& v) { changed |= coplanarSpacing.Assign(v); }
void CSUEImpDef::SetLineWidthType(int type) { changed |= lineWidth.SetType(type); }
void CSUEImpDef::SetDiffPairSpacingType(int type) { changed |= diffPairSpacing.SetType(type); }
void CSUEImpDef::SetCoplanarSpacingType(int type) { changed |= coplanarSpacing.SetType(type); }

std::string CSUEImpDef::BaseName() const
{
    std::string s = std::string(TransmissionAbbrev(transmission)) + "_" + StructureAbbrev(structure);
    const std::pair<char, const SUEValue*> parts[] = {
        {'i', &impedance}, {'w', &lineWidth}, {'s', &diffPairSpacing}, {'c', &coplanarSpacing}};
    // Parts appear in this fixed order, and a zero value leaves out its letter too: with no
    // spacing and no coplanar gap the name ends after the width part.
    for (const auto& [letter, value] : parts)
        if (!IsZero(*value))
            s += letter + value->ValueText();
    return s;
}

bool CSUEImpDef::MakeName(std::vector<CSUEImpDef*>& defs, std::vector<CSUEStackupData*>& rows)
{
    const std::string base = BaseName();
    // Skips this definition itself, so its own present name does not count as taken.
    auto taken = [&](STRID n) {
        for (const CSUEImpDef* d : defs)
            if (d != this && d->name == n)
                return true;
        return false;
    };
    const bool usedByOther = name != 0 && taken(name);
    // Nothing to do when the name is already the plain base name and no other definition uses it.
    if (!usedByOther && name == StringPresent(base) && name != 0)
        return false;
    const STRID old = name;
    // Cleared so that SetName sees a difference and raises changed even when the search ends at
    // the old name again.
    name = 0;
    STRID fresh = Id(base.c_str());
    // Tries the base name and then numbered ones: when "X" and "X_1" are taken, the result is
    // "X_2".
    for (int k = 1; taken(fresh); ++k)
        fresh = Id((base + "_" + std::to_string(k)).c_str());
    SetName(fresh);
    bool renamed = false;
    // Rows refer to definitions by name, so the references have to follow the rename. The result
    // is true when a row was touched, which tells the caller that its impedance text is out of
    // date.
    if (old != 0)
        for (CSUEStackupData* row : rows)
            if (row && row->FindRef(old)) {
                RenameRefs(old, fresh, *row);
                renamed = true;
            }
    return renamed;
}

std::string CSUEImpDef::TipText() const
{
    return std::string("Transmission: ") + TransmissionName(transmission) + "\nStructure: " + StructureName(structure) +
        "\nImpedance: " + impedance.Text() + "\nLine Width: " + lineWidth.Text() +
        "\nDifferential Pair Spacing: " + diffPairSpacing.Text() + "\nCoplanar Spacing: " + coplanarSpacing.Text() +
        "\nComment: " + comment;
}

CSUEImpDef* FindEqualDef(const std::vector<CSUEImpDef*>& defs, const CSUEImpDef& def)
{
    for (CSUEImpDef* d : defs)
        if (d->Equals(def))
            return d;
    return nullptr;
}

CSUEImpDef* FindDefByName(STRID name, const std::vector<CSUEImpDef*>& defs)
{
    for (CSUEImpDef* d : defs)
        if (d->name == name)
            return d;
    return nullptr;
}

bool MakeImpedanceDef(const CReqSet& reqSet, CSUEImpDef& def)
{
    // The first impedance entry fixes transmission and structure for the whole definition; without
    // one the function returns false and leaves def as it was.
    const CImpedanceReqSetEntry* first = nullptr;
    for (const CReqSetEntry* e : reqSet.entries)
        if (e->GetKind() == kReqSetImpedance) {
            first = static_cast<const CImpedanceReqSetEntry*>(e);
            break;
        }
    if (!first)
        return false;
    def.transmission = TransmissionIndex(first->transmission);
    def.structure = StructureIndex(first->structure);
    const STRID impedance = Id("IMPEDANCE"), width = Id("LINEWIDTH"), spacing = Id("SPACING"),
                coplanar = Id("COPLANAR_GROUND_SPACING"), other = Id("OTHER");
    for (const CReqSetEntry* e : reqSet.entries) {
        // Entries of another transmission or structure are passed over, so one requirement set
        // gives one definition.
        if (e->GetKind() != kReqSetImpedance || !def.Matches(static_cast<const CImpedanceReqSetEntry*>(e)))
            continue;
        for (const CReqSetProperty* p : e->properties) {
            if (e->type == impedance) {
                // Works on a copy that starts from the present field, so the allowed types carry
                // over before SetImpedance takes the result. A later property of the same type
                // replaces an earlier one.
                SUEValue v = def.impedance;
                v.FromProperty(*p);
                def.SetImpedance(v);
            } else if (e->type == width || e->type == spacing || e->type == coplanar) {
                SUEValue& target = e->type == width ? def.lineWidth
                    : e->type == spacing            ? def.diffPairSpacing
                                                    : def.coplanarSpacing;
                SUEValue v = target;
                v.FromProperty(*p);
                target.Assign(v);
            } else if (e->type == other) {
                def.comment = Text(p->comment);
            }
        }
    }
    // Filling from the design is not an edit, so the flags raised by the setters are dropped.
    def.changed = false;
    return true;
}

void BuildImpedanceDefs(std::vector<CSUEImpDef*>& defs)
{
    // No rows refer to the definitions yet, so MakeName gets an empty list and has no references
    // to rename.
    std::vector<CSUEStackupData*> none;
    for (const CReqSet* reqSet : DesignReqSets()) {
        if (!reqSet->HasImpedanceEntry())
            continue;
        auto def = std::make_unique<CSUEImpDef>();
        MakeImpedanceDef(*reqSet, *def);
        // A duplicate is freed by its unique_ptr on continue, and its requirement set is
        // represented by the definition found.
        if (FindEqualDef(defs, *def))
            continue;
        def->MakeName(defs, none);
        // MakeName has just raised the flag by giving the first name.
        def->changed = false;
        // Ownership passes to the raw pointer list; for the working copy, its destructor deletes
        // the definitions.
        defs.push_back(def.release());
    }
}

int DominantLengthType(std::vector<CSUEImpDef*>& defs, bool apply)
{
    if (defs.empty())
        return SUE_MM;
    // Counts three lengths per definition. With two definitions, four lengths in one unit and two
    // in another, the first unit wins.
    int counts[kSueTypeCount] = {};
    for (const CSUEImpDef* d : defs)
        for (const SUEValue* v : {&d->lineWidth, &d->diffPairSpacing, &d->coplanarSpacing})
            if (v->Type() >= 0 && v->Type() < kSueTypeCount)
                ++counts[v->Type()];
    int best = 0;
    // The strict comparison lets the lower type number win a tie.
    for (int t = 1; t < kSueTypeCount; ++t)
        if (counts[t] > counts[best])
            best = t;
    if (apply)
        for (CSUEImpDef* d : defs) {
            d->SetLineWidthType(best);
            d->SetDiffPairSpacingType(best);
            d->SetCoplanarSpacingType(best);
        }
    return best;
}

bool IsDefReferenced(STRID name, const std::vector<CSUEStackupData*>& rows)
{
    for (const CSUEStackupData* r : rows)
        if (r && r->FindRef(name))
            return true;
    return false;
}

void RenameRefs(STRID oldName, STRID newName, CSUEStackupData& row)
{
    // Changes the first reference of that name in the row. The row's impedanceText still shows the
    // old name until UpdateImpedanceText runs.
    if (CSUEImpRef* ref = row.FindRef(oldName))
        ref->name = newName;
}

// ---- notes and board information --------------------------------------------------------------

CSUENote::CSUENote(int kind) : kind(kind)
{
    if (kind == 0)
        generalType = 3;
    else if (kind == 1)
        generalType = 4;
    else if (kind == 2)
        complianceType = 5;
}

std::string CSUENote::TypeText() const
{
    if (kind == 0 || kind == 1)
        return GeneralTypeName(generalType);
    if (kind == 2)
        return ComplianceTypeName(complianceType);
    return "";
}

std::string CSUENote::Text() const
{
    if (kind != 1)
        return ::Text(property.text);
    // A standard note shows "name: text"; when one of the two is empty the other stands alone,
    // without the colon.
    const std::string n = ::Text(property.name), t = ::Text(property.text);
    if (n.empty() || t.empty())
        return n + t;
    return n + ": " + t;
}

void CSUENote::SetText(const std::string& text)
{
    std::string s = text;
    // The two-character line breaks come first, so that such a pair becomes one space and not two.
    for (const char* from : {"\r\n", "\n\r", "\n", "\r"})
        for (std::size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, std::string_view(from).size(), " ");
    const std::size_t b = s.find_first_not_of(" \t");
    const std::size_t e = s.find_last_not_of(" \t");
    // Text of blanks alone becomes empty. For example, "  a\r\nb " is stored as "a b".
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    property.text = StringId(s);
}

bool CSUENote::Equals(const CSUENote& o) const
{
    return kind == o.kind && generalType == o.generalType && complianceType == o.complianceType &&
        property == o.property;
}

CSUEBoardInfo::CSUEBoardInfo()
    : thickness(200000, {SUE_MM, SUE_MILS, SUE_MICRONS, SUE_CM, SUE_INCHES}, false),
      minLineWidth(10000, 5, 15, true, {SUE_MM, SUE_MICRONS, SUE_INCHES}, false),
      minLineSpacing(10000, 5, 15, true, {SUE_MM, SUE_MICRONS, SUE_INCHES}, false)
{}

// ---- rows -------------------------------------------------------------------------------------

void CSUEStackupData::Fill(const CLayer* layer, CStackupLayer* sl)
{
    // Resets the row to what the design layer alone says; Load then replaces colour, material and
    // dielectric values where the requirement sets have them. A null sl gives thickness 0 and
    // leaves the row without a stack-up layer until Commit makes one.
    layerName = layer->GetName();
    layerNumber = layer->GetNumber();
    layerTypeIcon = LayerTypeIconIndex(layer->Type);
    stackupLayer = sl;
    thickness = sl ? sl->thickness : 0;
    layerFunction = layer->Function;
    color = layerFunction == 22 ? Id("GREEN") : layerFunction == 41 ? Id("WHITE") : 0;
    material.clear();
    dk = df = kReqSetUnset;
}

bool CSUEStackupData::IsCopper() const
{
    // Asks the design layer rather than the row, so a row without a valid layer number does not
    // count as copper.
    const CLayer* l = DesignLayer(layerNumber);
    return l && l->Type < 5;
}

unsigned CSUEStackupData::LineColor() const
{
    // A function outside the colour table uses entry 0, which keeps the index in range.
    const int i = layerFunction >= 0 && layerFunction < kLineColorCount ? layerFunction : 0;
    return StackupLists().lineColors[i];
}

unsigned CSUEStackupData::TextColor() const
{
    const int i = layerFunction >= 0 && layerFunction < kLineColorCount ? layerFunction : 0;
    return StackupLists().textColors[i];
}

static std::string RealText(double v)
{
    // An unset value shows as an empty field, and the setters below turn an empty field back into
    // unset. "%g" drops trailing zeros, so 4.50 shows as "4.5".
    if (!IsReqSetSet(v))
        return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string CSUEStackupData::DkText() const { return RealText(dk); }
std::string CSUEStackupData::DfText() const { return RealText(df); }
void CSUEStackupData::SetDk(const std::string& t) { dk = t.empty() ? kReqSetUnset : std::atof(t.c_str()); }
void CSUEStackupData::SetDf(const std::string& t) { df = t.empty() ? kReqSetUnset : std::atof(t.c_str()); }

void CSUEStackupData::UpdateImpedanceText()
{
    // The joined text is a stored copy, so this has to run again after a change to the references,
    // their names or their layers.
    impedanceText.clear();
    for (const auto& r : impRefs)
        impedanceText += (impedanceText.empty() ? "" : ", ") + r->Text();
}

// The row keeps ownership of the reference returned; the pointer ends with the row's entry.
CSUEImpRef* CSUEStackupData::FindRef(STRID defName) const
{
    for (const auto& r : impRefs)
        if (r->name == defName)
            return r.get();
    return nullptr;
}

// ---- the working copy -------------------------------------------------------------------------

CStackupEditorData::CStackupEditorData()
{
    const CLayerTable* t = GetLayerTable();
    const int count = t ? t->GetCount() : 0;
    // One empty row per design layer, so that rows can be indexed by layer number; Load fills the
    // ones it finds data for.
    for (int n = 0; n < count; ++n)
        rows.push_back(std::make_unique<CSUEStackupData>());
    LoadReqSetNames(reqSetNames);
}

CStackupEditorData::~CStackupEditorData()
{
    for (CSUEImpDef* d : impDefs)
        delete d;
}

// The pointers are borrowed and hold as long as the rows themselves are not replaced.
std::vector<CSUEStackupData*> CStackupEditorData::RowPointers()
{
    std::vector<CSUEStackupData*> out;
    for (auto& r : rows)
        out.push_back(r.get());
    return out;
}

bool CStackupEditorData::AskReqSetNames()
{
    const std::pair<STRID*, const char*> asks[] = {{&reqSetNames.standard, "Standard Notes Spec"},
                                                   {&reqSetNames.designer, "Designer Notes Spec"},
                                                   {&reqSetNames.compliance, "Compliance Spec"},
                                                   {&reqSetNames.boardInfo, "Board Info Spec"}};
    for (const auto& [name, what] : asks) {
        // Asks just for the names still missing. Answers given before a cancelled or empty one
        // stay in the working copy.
        if (*name)
            continue;
        const std::optional<std::string> answer =
            PromptForString("Stackup Editor", std::string("Enter Spec Name for ") + what, {}, 254);
        if (!answer || answer->empty())
            return false;
        *name = StringId(*answer);
    }
    return true;
}

void CStackupEditorData::LoadBoardInfo(STRID reqSetName)
{
    const int t = GetDesignEnv().Units + 2;
    CReqSet* info = reqSetName ? FindReqSet(reqSetName, false) : nullptr;
    auto minimum = [&](SUEValue& v, const char* prop) {
        // Looks up without creating, so reading does not add entries to the design. Without the
        // set or the property the value falls back to the design's unit with 10 for both
        // tolerances.
        CReqSetProperty* p = info ? info->FindProperty(kReqSetGeneral, Id("OTHER"), Id(prop), false) : nullptr;
        if (p)
            v.FromProperty(*p);
        else
            v.SetAll(t, true, true, 10, 10);
    };
    minimum(boardInfo.minLineWidth, "Minimum Line Width");
    minimum(boardInfo.minLineSpacing, "Minimum Line Spacing");
    boardInfo.surfaceFinish = 0;
    if (CReqSetProperty* p =
            info ? info->FindProperty(kReqSetGeneral, Id("MATERIAL"), Id("Surface Finish"), false) : nullptr) {
        boardInfo.surfaceFinish = p->text;
        // Adds the design's own finish to the choice list, in case the list does not have it yet.
        AddSurfaceFinish(p->text);
    }
}

int CStackupEditorData::CountCopperRows() const
{
    int n = 0;
    for (const auto& r : rows)
        if (r->IsCopper())
            ++n;
    return n;
}

void CStackupEditorData::Load()
{
    CStackup* st = DesignStackup();
    const int t = GetDesignEnv().Units + 2;
    if (st) {
        // Rebuilt before LoadBoardInfo, which adds the design's finish to this list; clearing it
        // afterwards would lose that choice.
        StackupLists().surfaceFinishes.clear();
        LoadSurfaceFinishes(false);
        // Thickness and tolerances all being zero counts as "not given" and gets the default
        // tolerances instead.
        if (st->thickness || st->tolPlus || st->tolMinus) {
            boardInfo.thickness.SetAll(t, false, false, 0, 0);
            boardInfo.thickness.SetValue(st->thickness, t);
            if (st->tolPlus || st->tolMinus) {
                boardInfo.thickness.SetTolPlus(st->tolPlus);
                boardInfo.thickness.SetTolMinus(st->tolMinus);
            }
        } else {
            boardInfo.thickness.SetAll(t, true, true, 10, 10);
        }
        LoadBoardInfo(reqSetNames.boardInfo);
    }

    LoadReqSetNotes(1, reqSetNames.standard, standardNotes);
    LoadReqSetNotes(0, reqSetNames.designer, designerNotes);
    LoadReqSetNotes(2, reqSetNames.compliance, complianceNotes);

    // Must come before the rows: they look up their definitions in this list and keep the names
    // made here.
    BuildImpedanceDefs(impDefs);

    LoadMaterials(true, false);
    if (st)
        for (CStackupGroup* g : st->groups)
            for (CStackupLayer* sl : g->layers) {
                // Stack-up layers are tied to design layers by name; one without a design layer,
                // or with a number beyond the rows, gets no row.
                const CLayer* layer = DesignLayerNamed(Text(sl->name));
                if (!layer || layer->GetNumber() >= static_cast<int>(rows.size()))
                    continue;
                CSUEStackupData& row = *rows[static_cast<size_t>(layer->GetNumber())];
                row.Fill(layer, sl);
                if (CReqSetEntry* m = sl->FindReqSetEntry(kReqSetGeneral, Id("MATERIAL"), false, DesignReqSets()))
                    if (!m->properties.IsEmpty()) {
                        row.material = Text(m->properties.GetHead()->value->text);
                        AddMaterial(row.material);
                    }
                // The first coloured general entry, in the order of the layer's requirement sets,
                // replaces the default colour from Fill.
                for (CReqSet* s : sl->reqSets) {
                    bool found = false;
                    for (CReqSetEntry* e : s->entries)
                        if (e->GetKind() == kReqSetGeneral && static_cast<CGeneralReqSetEntry*>(e)->HasColor()) {
                            row.color = ColorTextId(*static_cast<CGeneralReqSetEntry*>(e));
                            found = true;
                            break;
                        }
                    if (found)
                        break;
                }
                auto firstValue = [&](const char* type) {
                    CReqSetEntry* e = sl->FindReqSetEntry(kReqSetDielectric, Id(type), false, DesignReqSets());
                    return e && !e->properties.IsEmpty() ? e->properties.GetHead()->value->value : kReqSetUnset;
                };
                row.dk = firstValue("DIELECTRIC_CONSTANT");
                row.df = firstValue("LOSS_TANGENT");
                for (CReqSet* s : sl->reqSets) {
                    // The definition is rebuilt from the set just to find its equal in impDefs.
                    // The reference planes come from this layer's own set, because equal
                    // definitions can have different planes on different layers.
                    CSUEImpDef def;
                    if (!MakeImpedanceDef(*s, def))
                        continue;
                    if (CSUEImpDef* known = FindEqualDef(impDefs, def)) {
                        auto ref = std::make_unique<CSUEImpRef>(known->name);
                        ref->FillFromReqSet(s);
                        row.impRefs.push_back(std::move(ref));
                    }
                }
                row.UpdateImpedanceText();
            }
    if (const CLayerTable* table = GetLayerTable())
        for (int n = 0; n < table->GetCount() && n < static_cast<int>(rows.size()); ++n) {
            const CLayer* l = table->GetLayer(n);
            CSUEStackupData& row = *rows[static_cast<size_t>(n)];
            // Number -1 means that the stack-up has no layer for this silkscreen. The row is
            // offered as white ink without a stack-up layer, and Commit adds one to the stack-up.
            if (l && (l->Type == LT_SILK_TOP || l->Type == LT_SILK_BOT) && row.layerNumber == -1) {
                row.Fill(l, nullptr);
                row.color = Id("WHITE");
                row.material = "INK";
                AddMaterial("INK");
            }
        }
}

void CStackupEditorData::Commit()
{
    // Old notes and impedance entries are removed before the new ones are written, otherwise a
    // commit would add a second copy beside them. Designer notes lose just their INSTRUCTION
    // entries.
    SaveReqSetNames(reqSetNames);
    RemoveReqSetEntries(reqSetNames.standard, kReqSetGeneral, 0);
    RemoveReqSetEntries(reqSetNames.designer, kReqSetGeneral, Id("INSTRUCTION"));
    RemoveReqSetEntries(reqSetNames.compliance, kReqSetCompliance, 0);
    DeleteImpedanceReqSets();

    CStackup* st = DesignStackup();
    CReqSet* info = AttachReqSetToStackup(reqSetNames.boardInfo);
    if (st) {
        int plus = 0, minus = 0;
        if (boardInfo.thickness.HasTolerance()) {
            // A copy is switched to absolute amounts, so the edited value keeps its percent
            // setting. The casts cut off the fraction: 12.7 is written as 12.
            SUEValue abs = boardInfo.thickness;
            abs.SetPercent(false);
            plus = static_cast<int>(abs.TolPlus());
            minus = static_cast<int>(abs.TolMinus());
        }
        st->tolPlus = plus;
        st->tolMinus = minus;
        if (CStackupGroup* g = st->FirstGroup()) {
            g->tolPlus = plus;
            g->tolMinus = minus;
        }
    }
    if (info) {
        boardInfo.minLineWidth.ToProperty(
            *info->FindProperty(kReqSetGeneral, Id("OTHER"), Id("Minimum Line Width"), true));
        boardInfo.minLineSpacing.ToProperty(
            *info->FindProperty(kReqSetGeneral, Id("OTHER"), Id("Minimum Line Spacing"), true));
        // No finish and the "<None>" choice are treated alike: the set's general MATERIAL entries
        // are removed.
        if (boardInfo.surfaceFinish && boardInfo.surfaceFinish != StringPresent("<None>"))
            info->FindProperty(kReqSetGeneral, Id("MATERIAL"), Id("Surface Finish"), true)->text =
                boardInfo.surfaceFinish;
        else
            info->RemoveEntries(kReqSetGeneral, Id("MATERIAL"));
    }

    auto writeNotes = [](STRID reqSetName, const std::vector<std::unique_ptr<CSUENote>>& notes) {
        CReqSet* reqSet = AttachReqSetToStackup(reqSetName);
        if (!reqSet)
            return;
        int item = 0;
        for (const auto& note : notes) {
            CReqSetEntry* e = reqSet->AddEntry(kReqSetGeneral, Id(GeneralTypeName(note->generalType)));
            // The property is copied, so the item number goes into the design and not into the
            // note being edited.
            CReqSetProperty p = note->property;
            // Only type 3 notes are numbered, without gaps: types 3, 4, 3 give items 1, none and
            // 2.
            if (note->generalType == 3) {
                p.refValue = ++item;
                p.refUnit = kReqSetUnitItem;
            }
            e->AddProperty(p);
        }
    };
    writeNotes(reqSetNames.standard, standardNotes);
    writeNotes(reqSetNames.designer, designerNotes);
    if (CReqSet* reqSet = AttachReqSetToStackup(reqSetNames.compliance))
        for (const auto& note : complianceNotes)
            reqSet->AddEntry(kReqSetCompliance, Id(ComplianceTypeName(note->complianceType)))->comment =
                StringId(note->Text());

    if (st) {
        for (size_t n = 0; n < rows.size(); ++n) {
            CSUEStackupData& row = *rows[n];
            CLayer* layer = GetLayerTable() && row.layerNumber >= 0 ? GetLayerTable()->GetLayer(row.layerNumber) : nullptr;
            // Rows that Load did not fill have number -1 and are left out, as are rows whose
            // design layer is gone.
            if (row.layerNumber < 0 || !DesignLayer(row.layerNumber) || !layer)
                continue;
            CStackupLayer* sl = row.stackupLayer;
            if (!sl) {
                CStackupGroup* g = st->FirstGroup();
                if (!g) {
                    g = new CStackupGroup("LayerGroup", 0, 0, 0, nullptr);
                    st->groups.AddTail(g);
                }
                sl = new CStackupLayer(layer->GetName(), 0, 0, 0, 0, nullptr);
                CStackupLayer* before = nullptr;
                // Looks for the next row that already has a layer in this group; the new layer
                // goes in front of it, which keeps the group in design layer order.
                for (size_t k = n + 1; k < rows.size() && !before; ++k)
                    if (rows[k]->stackupLayer && g->layers.Contains(rows[k]->stackupLayer))
                        before = rows[k]->stackupLayer;
                if (before) {
                    TList<CStackupLayer*> ordered;
                    // Zero means that the insertion point is not reached yet. From there on the
                    // layers are numbered in a row: with sequences 1, 2, 3 and before at 2, the
                    // new layer gets 2 and the others 3 and 4.
                    int next = 0;
                    for (CStackupLayer* l : g->layers) {
                        if (l == before) {
                            sl->sequence = l->sequence;
                            next = sl->sequence + 1;
                            ordered.AddTail(sl);
                        }
                        if (next)
                            l->sequence = next++;
                        ordered.AddTail(l);
                    }
                    g->layers.Swap(ordered);
                } else {
                    sl->sequence = g->layers.GetCount() + 1;
                    g->layers.AddTail(sl);
                }
                // Ties the row to its new layer, so that another commit finds it and does not add
                // a second one.
                row.stackupLayer = sl;
            }
            layer->Function = row.layerFunction;
            if (CReqSetEntry* m = FindReqSetEntry(sl, kReqSetGeneral, Id("MATERIAL"), true)) {
                m->DeleteProperties();
                CReqSetProperty p;
                p.text = StringId(row.material);
                m->AddProperty(p);
            }
            // The entry is created when there is a colour to store; otherwise an existing one is
            // reset to no colour. The negated string id is the form ColorTextId reads back.
            if (auto* c = static_cast<CGeneralReqSetEntry*>(FindReqSetEntry(sl, kReqSetGeneral, 0, row.color != 0)))
                c->color = row.color ? -static_cast<int>(row.color) : kReqSetNoColor;
            auto dielectric = [&](double v, const char* type) {
                if (!IsReqSetSet(v))
                    return;
                if (CReqSetEntry* e = FindReqSetEntry(sl, kReqSetDielectric, Id(type), true)) {
                    e->DeleteProperties();
                    CReqSetProperty p;
                    p.value = v;
                    e->AddProperty(p);
                }
            };
            dielectric(row.dk, "DIELECTRIC_CONSTANT");
            dielectric(row.df, "LOSS_TANGENT");
            for (const auto& ref : row.impRefs) {
                const CSUEImpDef* def = FindDefByName(ref->name, impDefs);
                if (!def)
                    continue;
                // The old impedance entries went at the start of Commit, so a reference gets a
                // fresh set named after its layer and definition. The design's list owns the set;
                // the layer's list just refers to it.
                auto* reqSet = new CReqSet(StringId(row.layerName + "_IMPEDANCE_" + Text(def->name)));
                DesignReqSets().AddTail(reqSet);
                sl->reqSets.AddTail(reqSet);
                auto add = [&](const char* type) {
                    auto* e = static_cast<CImpedanceReqSetEntry*>(reqSet->AddEntry(kReqSetImpedance, Id(type)));
                    // Transmission and structure are repeated on the entries, because
                    // MakeImpedanceDef ignores an entry that differs in them from the first.
                    e->transmission = Id(TransmissionName(def->transmission));
                    e->structure = Id(StructureName(def->structure));
                    return e;
                };
                CReqSetProperty p;
                def->impedance.ToProperty(p);
                add("IMPEDANCE")->AddProperty(p);
                const std::pair<const char*, const SUEValue*> lengths[] = {
                    {"LINEWIDTH", &def->lineWidth},
                    {"SPACING", &def->diffPairSpacing},
                    {"COPLANAR_GROUND_SPACING", &def->coplanarSpacing}};
                // The impedance is written even when zero, a length just when it is not.
                for (const auto& [type, value] : lengths)
                    if (!IsZero(*value)) {
                        CReqSetProperty q;
                        value->ToProperty(q);
                        add(type)->AddProperty(q);
                    }
                if (!def->comment.empty()) {
                    CReqSetProperty q;
                    q.comment = StringId(def->comment);
                    add("OTHER")->AddProperty(q);
                }
                const CLayer* refs[] = {DesignLayer(ref->refLayer1), DesignLayer(ref->refLayer2)};
                // One entry carries a property per reference layer, stored by layer name, which is
                // how FillFromReqSet finds the layers again.
                if (refs[0] || refs[1]) {
                    CReqSetEntry* e = add("REF_PLANE_LAYER_ID");
                    for (const CLayer* r : refs)
                        if (r) {
                            CReqSetProperty q;
                            q.layerOrGroupRef = StringId(r->GetName());
                            e->AddProperty(q);
                        }
                }
            }
        }
    }
    // Last, so that the navigator is rebuilt from the finished stack-up.
    UpdateNavigatorLayers();
    UpdateNavigatorStackup();
}

void LoadReqSetNotes(int kind, STRID reqSetName, std::vector<std::unique_ptr<CSUENote>>& notes)
{
    notes.clear();
    CReqSet* s = reqSetName ? FindReqSet(reqSetName, false) : nullptr;
    if (!s)
        return;
    for (const CReqSetEntry* e : s->entries) {
        // A compliance note keeps its text in the entry's own comment, so it makes one note per
        // entry; the other kinds make one per property.
        if (kind == 2) {
            if (e->GetKind() != kReqSetCompliance)
                continue;
            auto note = std::make_unique<CSUENote>(2);
            note->complianceType = ComplianceTypeIndex(e->type);
            note->property.text = e->comment;
            notes.push_back(std::move(note));
            continue;
        }
        if (e->GetKind() != kReqSetGeneral || (kind == 0 && e->type != Id("INSTRUCTION")))
            continue;
        for (const CReqSetProperty* p : e->properties) {
            auto note = std::make_unique<CSUENote>(kind);
            if (kind == 0) {
                // A designer note takes just the text; its item number is counted anew in Commit.
                // A standard note keeps the whole property and the type of its entry.
                note->property.text = p->text;
            } else {
                note->generalType = GeneralTypeIndex(e->type);
                note->complianceType = 6;
                note->property = *p;
            }
            notes.push_back(std::move(note));
        }
    }
}

// ---- drill spans ------------------------------------------------------------------------------

void PlaceDrillSpans(DrillLanes& lanes, std::vector<_DrillSpan> spans)
{
    // Sorted by start, the longer span first on equal starts, so that long spans get the lower
    // lanes.
    std::stable_sort(spans.begin(), spans.end(), [](const _DrillSpan& a, const _DrillSpan& b) {
        return a.first != b.first ? a.first < b.first : a.last > b.last;
    });
    // Takes the first lane whose last span ends before this one starts; spans that share a layer
    // need different lanes. For example, 1-8 goes to the first lane, and 1-3 and 4-8 share the
    // second. A span that fits in none of the lanes is not shown.
    for (const _DrillSpan& s : spans)
        for (auto& lane : lanes)
            if (lane.empty() || lane.back().last < s.first) {
                lane.push_back(s);
                break;
            }
}

void BuildDrillSpans(DrillLanes& lanes, const std::vector<CSUEStackupData*>& rows)
{
    for (auto& lane : lanes)
        lane.clear();
    const CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    // Turns a design layer number into a place in the stack-up, using it as row index; -1 when the
    // row has no stack-up layer.
    auto sequence = [&rows](int layer) {
        if (layer < 0 || layer >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(layer)])
            return -1;
        const CStackupLayer* sl = rows[static_cast<size_t>(layer)]->stackupLayer;
        return sl ? sl->sequence : -1;
    };
    const int top = sequence(table->FindLayerNumberByType(LT_TOP));
    const int bottom = sequence(table->FindLayerNumberByType(LT_BOTTOM));
    // Without both outer layers in the stack-up there is no full span to draw, and the lanes stay
    // empty.
    if (top == -1 || bottom == -1)
        return;
    std::vector<_DrillSpan> spans{{top, bottom}};
    const CLayerSetList* sets = table->GetLayerSets();
    // Without drill layer sets, the top to bottom span is shown when the NC layer really has drill
    // items.
    if (!sets || sets->CountByKind(LSK_DRILL) == 0) {
        const CLayer* nc = table->FindLayerByType(LT_NC);
        if (nc && nc->CountItems(true, ITEM_DRILL) > 0)
            PlaceDrillSpans(lanes, spans);
        return;
    }
    for (int i = 0; i < sets->GetCount() && static_cast<int>(spans.size()) < kMaxDrillSpans; ++i) {
        const CLayerSet* set = sets->GetAt(i);
        if (!set || set->kind != LSK_DRILL || set->members.empty())
            continue;
        int lo = 0, hi = 0;
        bool first = true;
        // A set covers the range from its lowest to its highest member, whatever their order:
        // members at 5 and 2 give the span 2 to 5.
        for (int m : set->members) {
            const int s = sequence(m);
            lo = first ? s : std::min(lo, s);
            hi = first ? s : std::max(hi, s);
            first = false;
        }
        if (hi >= lo)
            spans.push_back({lo, hi});
    }
    PlaceDrillSpans(lanes, spans);
}

int LaneCount(const DrillLanes& lanes)
{
    // PlaceDrillSpans fills the lower lanes first, so the index of the first empty lane is also
    // the number of lanes in use.
    for (int i = 0; i < kDrillLanes; ++i)
        if (lanes[static_cast<size_t>(i)].empty())
            return i;
    return kDrillLanes;
}

bool RowInLaneSpan(const DrillLanes& lanes, int lane, const CSUEStackupData& row)
{
    if (lane < 0 || lane >= kDrillLanes || !row.stackupLayer)
        return false;
    const int s = row.stackupLayer->sequence;
    for (const _DrillSpan& span : lanes[static_cast<size_t>(lane)])
        if (s >= span.first && s <= span.last)
            return true;
    return false;
}
