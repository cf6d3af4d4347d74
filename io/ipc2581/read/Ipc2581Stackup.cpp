// The IPC-2581 stack-up and requirement-set imports into the open design.
#include "io/ipc2581/read/Ipc2581Stackup.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "io/FileKinds.h"
#include "io/FormatReader.h"
#include "io/import/cad/EdaImport.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/writer/Kelvane.h"
#include "model/UserProp.h"
#include "platform/UiPort.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// Sides as the layer table keeps them (the IPC-2581 codes: TOP 1 ... ALL 5, NONE 6).
enum : int { kSideUndefined = 0, kSideTop = 1, kSideBottom = 2, kSideInner = 3, kSideBoth = 4, kSideAll = 5, kSideUnknown = 6 };

// The table's side of the domain layer's surface (the database's own codes): none given is
// unknown, which leaves the side to the layer's name.
int TableSide(const pxdb::CSingleLayer& layer)
{
    switch (layer.GetSurface()) {
    case pxdb::SURF_TOP:
        return kSideTop;
    case pxdb::SURF_BOTTOM:
        return kSideBottom;
    case pxdb::SURF_INTERNAL:
        return kSideInner;
    case pxdb::SURF_BOTH:
        return kSideBoth;
    case pxdb::SURF_ALL:
        return kSideAll;
    case pxdb::SURF_NONE:
        return kSideUnknown;
    // A surface code without a case here becomes undefined, not unknown. ProgramLayerType asks the
    // layer's name only for unknown, so a signal layer with an undefined side ends up as LT_TOP.
    default:
        return kSideUndefined;
    }
}

// Longest name AddStackupLayers gives to a table layer; the rest is cut off.
constexpr std::size_t kMaxLayerName = 260;

// A view of the object's name text, which it does not own; an object without text gives an empty
// view, so callers can search or copy the result without a null test.
std::string_view NameOf(const pxdb::CDbBase& object)
{
    const char* text = StringPtr(object.GetName());
    return text ? text : "";
}

const pxdb::CUserProp* DomainLayerProp(pxdb::CSingleLayer& layer, const char* name)
{
    const pxdb::CPropertyList* list = layer.GetUserPropList();
    const STRID id = StringPresent(name);
    // A zero id means the name is not in the string table, so no property can carry it and the
    // list is not searched.
    return list && id ? list->FindProp(id) : nullptr;
}

bool IsPositiveLayer(pxdb::CSingleLayer& layer)
{
    // A layer that lacks the property, or whose Get fails, counts as positive; only a stored zero
    // makes it negative.
    pxdb::VARIABLE v;
    if (const auto id = pxdb::PropIdOfNumber(91); id && layer.Do(pxdb::DoAction::Get, *id, v))
        return v.i != 0;
    return true;
}

// The per-kind top/bottom memory of TreatAsTop over one import's layers.
struct SideMemory {
    // Each kind has its own pair, so the sides given to solder masks do not affect how paste or
    // silkscreen layers are placed.
    bool maskTop = false, maskBottom = false;
    bool pasteTop = false, pasteBottom = false;
    bool silkTop = false, silkBottom = false;
};

// Works out the table's layer type from the layer's use, side and polarity. The result can depend
// on the layers handled before it, because mask, paste and silkscreen share `memory`; pass the
// same object for all layers of one import, in domain order.
int ProgramLayerType(pxdb::CSingleLayer& layer, SideMemory& memory)
{
    const int side = TableSide(layer);
    const bool positive = IsPositiveLayer(layer);
    // The implied side is asked of the name only when the file left the side unknown.
    int implied = kSideUnknown;
    if (side == kSideUnknown) {
        const std::string name(NameOf(layer));
        implied = GetImpliedSide(name.c_str());
    }
    switch (layer.GetLayerUse()) {
    case pxdb::LU_COMPONENT:
        return LT_UNDEFINED;
    case pxdb::LU_SIGNAL:
    case pxdb::LU_MIXED: {
        // The starting value stands for every known side but inner and bottom, so a layer on both
        // or all sides is typed as top.
        int type = LT_TOP;
        // With no side in the file the name decides, and a name that implies neither top nor
        // bottom makes the layer an inner one.
        if (side == kSideUnknown)
            type = implied == kSideTop ? LT_TOP : implied == kSideBottom ? LT_BOTTOM : LT_INNER;
        else if (side == kSideInner)
            type = LT_INNER;
        else if (side == kSideBottom)
            type = LT_BOTTOM;
        // Negative polarity overrides the side: a negative bottom signal layer becomes
        // LT_PLANE_NEG, not LT_BOTTOM.
        return positive ? type : LT_PLANE_NEG;
    }
    case pxdb::LU_POWER:
        return positive ? LT_PLANE_POS : LT_PLANE_NEG;
    case pxdb::LU_SOLDERMASK:
        return TreatAsTop(side, implied, memory.maskTop, memory.maskBottom) ? LT_MASK_TOP : LT_MASK_BOT;
    case pxdb::LU_SOLDERPASTE:
        return TreatAsTop(side, implied, memory.pasteTop, memory.pasteBottom) ? LT_PASTE_TOP : LT_PASTE_BOT;
    case pxdb::LU_SILKSCREEN:
        return TreatAsTop(side, implied, memory.silkTop, memory.silkBottom) ? LT_SILK_TOP : LT_SILK_BOT;
    case pxdb::LU_DOCUMENT:
        return LT_DRAWING;
    case pxdb::LU_DRILL:
    case pxdb::LU_ROUT:
        return LT_NC;
    default:
        // Uses without a case of their own end here, and the mere presence of the score property
        // is enough; its value is not read.
        return DomainLayerProp(layer, "^2581_SCORE") ? LT_VSCORE : LT_UNDEFINED;
    }
}

// A colour of the layer's own, or the decimal value of its property when it has one.
std::uint32_t LayerColour(pxdb::CSingleLayer& layer, const char* property, std::uint32_t colour)
{
    // The text must start with a decimal number: "255" gives 0x0000FF, and "255abc" gives the same
    // because trailing text is ignored. Text such as "red", an empty value or a number too large
    // for long long leaves the passed colour in force. Only the low 24 bits are kept, so
    // "16777216" becomes 0.
    if (const pxdb::CUserProp* p = DomainLayerProp(layer, property)) {
        const char* text = StringPtr(p->GetValue());
        const std::string_view v = text ? text : "";
        long long value = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
        if (ec == std::errc() && end != v.data())
            return (std::uint32_t)value & 0xFFFFFFu;
    }
    return colour;
}

// The table layer stores colour indexes, not RGB values; a colour for which no index is found
// falls back to index 0.
int ColourIndexOf(std::uint32_t rgb)
{
    const int index = ColorIndexFromRgb(rgb);
    return index < 0 ? 0 : index;
}

void RefreshLayerViews(CLayerTable& table)
{
    (void)table;
    // The listeners are told first, then the installed view redraws; without a view only the
    // listeners hear of the change.
    NotifyLayerViewsChanged();
    if (IImportView* view = ImportView())
        view->RefreshLayers();
}

int CountUsedLayers(const CLayerTable& table)
{
    // Empty pointers in the table are passed over, so the result can be smaller than the number of
    // slots minus the unused ones.
    int used = 0;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* layer = table.GetLayer(i); layer && !layer->IsUnused())
            ++used;
    return used;
}

// A used layer's record into a free slot; its layer properties go with it.
void MoveLayerRecord(CLayerTable& table, int from, int to)
{
    // The target slot must be unused, since whatever it holds is cleared. The source ends as an
    // initialised empty layer that still carries its own slot number.
    CLayer* src = table.GetLayer(from);
    CLayer* dst = table.GetLayer(to);
    dst->Clear(false);
    dst->Assign(*src);
    // The record is now in another slot, so its number has to follow; code that reads GetNumber
    // would otherwise be led to the old slot.
    dst->Renumber(to);
    src->DropStorage();
    src->Reset(false);
    src->number = from;
    src->Init(false);
    // Layer properties are keyed by table index rather than stored in the record, so the entry is
    // moved to the new key and the old key removed. Left behind, it would attach to the stack-up
    // layer that later takes the slot.
    if (table.keptText) {
        auto& props = table.keptText->layerProperties;
        auto it = props.find(from);
        if (it != props.end()) {
            props[to] = std::move(it->second);
            props.erase(from);
        }
    }
    // The active layer is an index into the current layer table, so it follows the move only when
    // that is the table being changed.
    if (GetDesignEnv().ActiveLayer == from && &table == GetLayerTable())
        GetDesignEnv().ActiveLayer = to;
}

// Starts the log, busy state and prompt of an import. The caller ends them with SetBusy(false,
// false) and SetPrompt(nullptr, nullptr) once the importer has run.
void BeginStackupStatus(const char* title, const char* logLine, const std::string& importing)
{
    AddTimedLogLine(logLine, LOG_INFORMATION);
    AddLogLine(importing, LOG_INFORMATION);
    SetBusy(true, true);
    SetPrompt(title, nullptr);
}

}  // namespace

// ---- Layers and layer sets ----------------------------------------------------------------------

std::vector<int> StackupLayerNumbers(pxdb::CPcbDomain& domain)
{
    std::vector<int> numbers;
    const int count = domain.GetLayerCount();
    // Domain layer numbers start at 1, while table indexes start at 0. Layer sets share this
    // numbering and are skipped by class, so the result can have gaps.
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = domain.GetLayer(n);
        if (!l || l->GetClass() != pxdb::DBC_SINGLELAYER)
            continue;
        // The match is case-sensitive and may be anywhere in the name: "Board_Profile" is left
        // out, "PROFILE" is kept.
        if (NameOf(*l).find("Profile") != std::string_view::npos)
            continue;
        numbers.push_back(n);
    }
    return numbers;
}

bool MakeRoomForStackupLayers(CLayerTable& table, int n)
{
    // The slots after the first n must be able to hold all used layers. With 20 slots, 12 used and
    // n = 10, only 10 remain for 12 layers, so Grow is called with 10 + 12 + 10 = 32. The test is
    // then repeated on the count the table really has.
    const int used = CountUsedLayers(table);
    if (table.GetCount() - n >= used)
        return true;
    table.Grow(n + used + 10);
    return table.GetCount() - n >= used;
}

bool AddStackupLayers(CLayerTable& table, pxdb::CPcbDomain& domain, std::vector<int>* placed)
{
    const std::vector<int> numbers = StackupLayerNumbers(domain);
    const int n = (int)numbers.size();
    // Execute has made this test already, but the function can also be called by itself, and this
    // has to come before any layer is moved.
    if (!MakeRoomForStackupLayers(table, n)) {
        AddLogLine(kNoRoomInLayerTable, LOG_WARNING);
        return false;
    }
    // The first n slots are freed: their used layers move below, to the first free slots after them.
    if (CLayerSetList* sets = table.GetLayerSets())
        sets->NotifyLayersChanging(false);
    bool moved = false;
    // The search for a free slot only goes forward, as every slot it has passed is in use. With n
    // = 3, slots 0, 2 and 3 used and the rest free, layer 0 moves to 4 and layer 2 to 5.
    int next = n;
    for (int i = 0; i < n && i < table.GetCount(); ++i) {
        if (table.GetLayer(i)->IsUnused())
            continue;
        while (next < table.GetCount() && !table.GetLayer(next)->IsUnused())
            ++next;
        // The room test ensures at least as many free slots after the first n as there are used
        // ones among them, so this is only a guard on the index.
        if (next >= table.GetCount())
            break;
        MoveLayerRecord(table, i, next);
        moved = true;
    }
    SetLayerSetsChanged(true);
    // The second notice, with true, follows the moves and is left out when no layer changed its
    // slot.
    if (CLayerSetList* sets = table.GetLayerSets(); sets && moved)
        sets->NotifyLayersChanging(true);

    // Sized count + 1 so that it can be indexed directly by the domain's 1-based number. Entries
    // still at -1 mark layers that were not placed, such as layer sets and profile layers.
    if (placed)
        placed->assign((std::size_t)domain.GetLayerCount() + 1, -1);
    // One memory for the whole loop, so that each mask, paste or silkscreen layer is judged with
    // regard to the earlier ones of its kind.
    SideMemory memory;
    for (int number : numbers) {
        // The cast holds because StackupLayerNumbers returns only layers of class DBC_SINGLELAYER.
        auto* source = static_cast<pxdb::CSingleLayer*>(domain.GetLayer(number));
        CLayer* layer = table.GetFreeLayer(false);
        // Layers placed before this point stay in the table, so the views are refreshed even
        // though the import fails.
        if (!layer) {
            RefreshLayerViews(table);
            AddLogLine(kNoRoomInLayerTable, LOG_WARNING);
            return false;
        }
        std::string name(NameOf(*source));
        if (name.size() > kMaxLayerName)
            name.resize(kMaxLayerName);
        layer->SetLyrName(name.c_str());
        const int type = ProgramLayerType(*source, memory);
        // When SetType refuses the type, it is written to the field directly, so the layer has the
        // computed type either way.
        if (!layer->SetType(type, false))
            layer->Type = type;
        // The colour is 128 for a layer without a context. A context colour of 0 is replaced by
        // 0xFF0000, but a "^FlashColor" or "^DrawColor" property of "0" is applied as it stands,
        // since it is read afterwards.
        std::uint32_t colour = 128;
        if (const pxdb::CContext* ctx = source->GetContext()) {
            colour = ctx->GetColor() & 0xFFFFFFu;
            if (colour == 0)
                colour = 0xFF0000;
        }
        layer->FlashColor = (std::uint32_t)ColourIndexOf(LayerColour(*source, "^FlashColor", colour));
        layer->DrawColor = (std::uint32_t)ColourIndexOf(LayerColour(*source, "^DrawColor", colour));
        // This is the side as the file gives it. A side implied by the name affects only the type,
        // so such a layer keeps kSideUnknown here.
        layer->Side = TableSide(*source);
        layer->Function = source->GetLayerFunction();
        layer->Polarity = IsPositiveLayer(*source) ? 1 : 0;
        // The layer's requirement-set references, for ResolveSpecRefs.
        const int index = layer->GetNumber();
        // The references are kept as "SpecRef" properties under the table index, because the
        // requirement sets are matched by name only later. Layers without references get no
        // property list from here.
        if (auto it = source->GetFirstSpecRefId(); it) {
            CPropertyList& props = DocumentDesignContext(table).LayerProperties(index);
            for (; it; ++it)
                if (*it)
                    props.AddProp(std::make_unique<CUserProp>(StringId("SpecRef"), *it));
        }
        if (placed)
            (*placed)[(std::size_t)number] = index;
    }
    RefreshLayerViews(table);
    return true;
}

void AddStackupLayerSets(CLayerTable& table, pxdb::CPcbDomain& domain, const std::vector<int>* placed)
{
    CLayerSetList* sets = table.GetLayerSets();
    if (!sets)
        return;
    // Turns a domain layer number into a table index, or -1 when the layer has none. With
    // `placed`, numbers out of range also give -1; without it, number 3 becomes index 2.
    auto indexOf = [&](int number) {
        if (placed)
            return number > 0 && (std::size_t)number < placed->size() ? (*placed)[(std::size_t)number] : -1;
        return number - 1;
    };
    const int count = domain.GetLayerCount();
    for (int n = 1; n <= count; ++n) {
        pxdb::CLayer* l = domain.GetLayer(n);
        if (!l || (l->GetClass() != pxdb::DBC_LAYERSET && l->GetClass() != pxdb::DBC_DRILLLAYERSET))
            continue;
        auto* source = static_cast<pxdb::CLayerSet*>(l);
        if (source->GetLayerCount() == 0)
            continue;
        const std::string name(NameOf(*source));
        CLayerSet* set = sets->FindByName(name.c_str());
        // A set of the same name but another kind is left alone, and a drill set is created under
        // that name instead.
        if (set && set->kind != LSK_DRILL)
            set = nullptr;
        if (!set)
            set = sets->Create(LSK_DRILL, name.c_str());
        if (!set)
            continue;
        if (auto* drill = dynamic_cast<CDrillLayerSet*>(set)) {
            // Only a drill layer set of the domain names a drill layer; drillLayer becomes -1 when
            // that layer was not placed.
            if (l->GetClass() == pxdb::DBC_DRILLLAYERSET)
                drill->drillLayer = indexOf(static_cast<pxdb::CDrillLayerSet*>(source)->GetDrillLayer());
        }
        for (auto it = source->GetFirstLayer(); it; ++it)
            if (*it) {
                const int index = indexOf((*it)->GetLayerNumber());
                // Members that were not placed, such as a profile layer, are dropped from the set
                // rather than added with a bad index.
                if (index >= 0)
                    set->AddLayer(index);
            }
    }
    SetLayerSetsChanged(true);
}

// ---- Requirement sets ---------------------------------------------------------------------------

namespace {

// Compares pointers, not names: two sets of equal name count as different.
bool InDesignList(const pxdb::CReqSet* set)
{
    for (auto it = DesignReqSets().GetFirst(); it; ++it)
        if (*it == set)
            return true;
    return false;
}

void AppendReferenced(pxdb::CStackupBase& element)
{
    // The list is searched again for each reference, so a set used by several layers is added just
    // once.
    for (auto it = element.GetFirstReqSet(); it; ++it)
        if (*it && !InDesignList(*it))
            DesignReqSets().AddTail(*it);
}

}  // namespace

// Runs in two passes: first the layers' references are attached to the stack-up, then all sets the
// stack-up uses are gathered into the design's list. The sets to be found by name must already be
// in that list when this is called.
void ResolveSpecRefs(CLayerTable& table)
{
    pxdb::CStackup* stackup = DesignStackup();
    if (stackup && table.keptText) {
        // The id is zero when the string "SpecRef" is not known, and then no layer is examined.
        const STRID specRef = StringPresent("SpecRef");
        for (auto& [index, props] : table.keptText->layerProperties) {
            // Property entries may have an index that the table does not hold, so it is checked
            // before use.
            const CLayer* layer = index >= 0 && index < table.GetCount() ? table.GetLayer(index) : nullptr;
            if (!layer || !props || !specRef)
                continue;
            const STRID layerName = StringId(layer->GetName());
            for (const auto& prop : *props) {
                if (!prop || prop->GetName() != specRef)
                    continue;
                // The property's value is itself a string id, so names are compared as ids. The
                // first set in the list with that name wins.
                const STRID wanted = prop->GetString();
                pxdb::CReqSet* found = nullptr;
                for (auto it = DesignReqSets().GetFirst(); it && !found; ++it)
                    if (*it && (*it)->name == wanted)
                        found = *it;
                if (!found)
                    continue;
                for (auto g = stackup->GetFirstGroup(); g; ++g)
                    for (auto sl = (*g)->GetFirstLayer(); sl; ++sl)
                        if ((*sl)->name == layerName && !(*sl)->References(found))
                            (*sl)->reqSets.AddTail(found);
            }
        }
    }
    if (stackup) {
        AppendReferenced(*stackup);
        for (auto g = stackup->GetFirstGroup(); g; ++g) {
            AppendReferenced(**g);
            for (auto sl = (*g)->GetFirstLayer(); sl; ++sl)
                AppendReferenced(**sl);
        }
    }
    // The tree is refreshed even when the design has no stack-up.
    UpdateNavigatorStackup();
}

void HandSpecsToDesign(CLayerTable& table, std::unique_ptr<pxdb::CStackup>& stackup,
                       std::vector<pxdb::CReqSet*>& reqSets)
{
    // The order matters: the old stack-up is reset before the new one goes in, and the sets join
    // the design's list before ResolveSpecRefs looks them up there.
    ResetDesignStackup();
    SetDesignStackup(stackup.release());
    for (pxdb::CReqSet* set : reqSets)
        if (set)
            DesignReqSets().AddTail(set);
    // Only the pointers are dropped, since the sets now belong to the design.
    reqSets.clear();
    ResolveSpecRefs(table);
}

// ---- The importers ------------------------------------------------------------------------------

CImport2581Stackup::CImport2581Stackup(std::string path) : CImportOffspring(std::move(path), false) {}

bool CImport2581Stackup::ParseODBJob(TList<pxdb::CPcbDomain*>& domains)
{
    // No step is passed, so the site's step rule of the base class is not applied here.
    return ParseOffspringFile(domains, SourcePath().c_str(), nullptr, true, false, nullptr);
}

void CImport2581Stackup::DiscardDomains(TList<pxdb::CPcbDomain*>& domains)
{
    // The physical-net data is reached through its domain, so it must be destroyed while the
    // domains still exist.
    for (auto it = domains.GetFirst(); it; ++it)
        if (*it)
            DestroyPhyNetData(*it);
    DeleteDomains(domains);
}

bool CImport2581Stackup::Execute()
{
    // Anything left from an earlier run is dropped first, so the design gets only what this file
    // holds.
    ForgetImportedSpecs();
    TList<pxdb::CPcbDomain*> domains;
    const bool ok = RunImportGuarded("IPC-2581 import", [&] {
        if (!ParseODBJob(domains)) {
            LogAllDomains(domains);
            return false;
        }
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        CLayerTable* table = GetLayerTable();
        if (!domain || !table)
            return false;
        // Room is made before anything changes: a table that cannot take the layers keeps the
        // design's stack-up as it was.
        if (!MakeRoomForStackupLayers(*table, (int)StackupLayerNumbers(*domain).size())) {
            AddLogLine(kNoRoomInLayerTable, LOG_WARNING);
            return false;
        }
        // The stack-up and sets are taken out before DiscardDomains frees the domain. From here on
        // the design is changed, and a later failure does not bring its old stack-up back.
        TakeSpecsFrom(domain);
        SetDesignStackup(m_stackup.release());
        // The requirement sets the stack-up refers to were read with it: they stay with the design.
        for (pxdb::CReqSet* set : m_reqSets)
            if (set && !InDesignList(set))
                DesignReqSets().AddTail(set);
        // The list must be empty before the final ForgetImportedSpecs, which would otherwise act
        // on sets the design now holds.
        m_reqSets.clear();
        std::vector<int> placed;
        if (!AddStackupLayers(*table, *domain, &placed))
            return false;
        // This needs the indexes AddStackupLayers wrote to `placed`; ResolveSpecRefs in turn needs
        // the "SpecRef" properties and the design's sets.
        AddStackupLayerSets(*table, *domain, &placed);
        ResolveSpecRefs(*table);
        return true;
    });
    // Placed after the guarded part so that the domains are freed on each of its failing returns
    // as well as on success.
    DiscardDomains(domains);
    ForgetImportedSpecs();
    return ok;
}

CImport2581Specs::CImport2581Specs(std::string path, TList<pxdb::CReqSet*>& reqSets)
    : CImport2581Stackup(std::move(path)), m_target(&reqSets)
{}

// The two flags are the reverse of those for the stack-up import, and the target list is handed to
// the reader too.
bool CImport2581Specs::ParseODBJob(TList<pxdb::CPcbDomain*>& domains)
{
    return ParseOffspringFile(domains, SourcePath().c_str(), nullptr, false, true, m_target);
}

// Works without a layer table and leaves the design's stack-up alone. The caller's list is held by
// pointer and must outlive the importer.
bool CImport2581Specs::Execute()
{
    TList<pxdb::CPcbDomain*> domains;
    const bool ok = RunImportGuarded("IPC-2581 import", [&] {
        if (!ParseODBJob(domains)) {
            LogAllDomains(domains);
            return false;
        }
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        if (!domain)
            return false;
        // When the domain has no list to give, the target is not emptied here and the import still
        // succeeds.
        if (TList<pxdb::CReqSet*>* list = domain->TakeReqSets()) {
            // The sets now belong to the given list; the domain's list object goes.
            m_target->RemoveAll();
            for (auto it = list->GetFirst(); it; ++it)
                m_target->AddTail(*it);
            delete list;
        }
        return true;
    });
    DiscardDomains(domains);
    return ok;
}

// ---- The commands -------------------------------------------------------------------------------

bool ImportIpc2581Stackup(const std::string* path)
{
    const auto chosen = GivenOrChosenIpc2581File(path, "Import IPC-2581 Stackup");
    // Cancelling the dialog gives false without a log entry or warning box, because the import
    // never starts.
    return chosen && ReadIpc2581Stackup(*chosen);
}

bool ReadIpc2581Stackup(const std::string& file)
{
    BeginStackupStatus("Import IPC-2581 Stackup", "Begin Import IPC-2581 Stackup",
                       "Importing Stackup from: \"" + file + "\"");
    CImport2581Stackup importer(file);
    const bool ok = importer.Execute();
    // Done after a failure too, as layers may have been moved or added before it.
    if (CLayerTable* table = GetLayerTable())
        RefreshLayerViews(*table);
    // The busy state and prompt are ended before the warning box opens.
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    if (!ok)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Import Stackup Failed.\nSee Log for more information.");
    AddTimedLogLine("End Import.", LOG_INFORMATION);
    return ok;
}

bool ImportIpc2581Specs(TList<pxdb::CReqSet*>& reqSets, const std::string* path)
{
    const auto chosen = GivenOrChosenIpc2581File(path, "Import IPC-2581 Specs");
    // A cancelled dialog returns before the status begins and leaves the list untouched.
    if (!chosen)
        return false;
    const std::string file = *chosen;
    BeginStackupStatus("Import IPC-2581 Specs", "Begin Import IPC-2581 Specs",
                       "Importing Specs from: \"" + file + "\"");
    CImport2581Specs importer(file, reqSets);
    const bool ok = importer.Execute();
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    if (!ok)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Import IPC-2581 Specs Failed.\nSee Log for more information.");
    AddTimedLogLine("End Import.", LOG_INFORMATION);
    return ok;
}

namespace {

class CIpc2581StackupFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "IPC-2581 Stackup"; }
    std::vector<std::string> Extensions() const override { return {"xml", "cvg"}; }
    ReadKind Kind() const override { return ReadKind::Stackup; }
    SniffResult Sniff(const FileProbe& file) const override
    {
        // The folder test comes first, so IsIpc2581File is not asked about folders. The answer is
        // Sure or No, with nothing between.
        return !file.isFolder && IsIpc2581File(file.path) ? SniffResult::Sure : SniffResult::No;
    }
    // The stack-up goes to the current design.
    bool Read(const FileProbe& file, CLayerTable&) override { return ReadIpc2581Stackup(file.path); }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeIpc2581StackupFormatReader()
{
    return std::make_unique<CIpc2581StackupFormatReader>();
}
