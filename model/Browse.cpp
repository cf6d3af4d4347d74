/*
 * Selects design items by a filter and walks or hit-tests the stored slots that pass it. A filter
 * holds arrays of wanted kinds, layers, D-codes and tools plus bit masks; a browse is such a
 * filter bound to one layer's store, with a cursor. Control runs from PickScan or WindowScan into
 * Scan, which binds each wanted layer in turn through PrepareLayer, steps with GetNext and Passes,
 * then applies the geometric test. Binding a layer restarts the cursor and clears the reference,
 * so cell masks and a start position have to be set after it. The free functions at the end turn
 * number lists into text and back.
 */
#include "model/Browse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/PromptLine.h"
#include "core/Log.h"
#include "core/Session.h"
#include "model/CandidateChoice.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/Netlist.h"
#include "model/PartLinks.h"
#include "model/ViewState.h"
#include "platform/UiPort.h"

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string Upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Expects text already in upper case. Empty text, or text whose first character is A or 0, stands
// for no restriction, so "0" and "ALL" are both stored as "All".
bool StoredAsAll(const std::string& upper) { return upper.empty() || upper[0] == 'A' || upper[0] == '0'; }

void SetAll(std::vector<int>& a, int v) { std::fill(a.begin(), a.end(), v); }

// Returns a reference into the session value, so the setter below writes through it and a Model
// session reset can restore false.
bool& ShadowMode()
{
    static CSessionValue<bool> on(SessionTier::Model, "model.shadowLayerMode", false);
    return *on;
}

// A session reset leaves a filter as new: the design a copied browse named (its owner) may be
// gone with the session.
CSelectFilter& CurrentFilterStorage()
{
    static CSelectFilter f;
    // The static initialiser registers the reset once, on the first call; the cast to void below
    // keeps the otherwise unread variable from raising a warning.
    static const int reset = RegisterSessionReset(SessionTier::Model, "model.currentSelectFilter", [] { f = CSelectFilter(); });
    (void)reset;
    return f;
}

CSelectFilter& GroupFilterStorage()
{
    static CSelectFilter f;
    static const int reset = RegisterSessionReset(SessionTier::Model, "model.groupSelectFilter", [] { f = CSelectFilter(); });
    (void)reset;
    return f;
}

CApertureList* DesignApertureList(CLayerTable* owner) { return DesignLayers().GetApertureList(owner); }

}  // namespace

// Reads the item through the slot at the time of the call, so the answer follows what the slot
// holds now; an entry without a slot gives null.
CDbItem* CDbSelectedItem::GetItem() const { return slot ? slot->item : nullptr; }

CSelectFilter& CurrentSelectFilter() { return CurrentFilterStorage(); }
CSelectFilter& GroupSelectFilter() { return GroupFilterStorage(); }
bool GetShadowLayerMode() { return ShadowMode(); }
void SetShadowLayerMode(bool on) { ShadowMode() = on; }

// ---------------------------------------------------------------------------

CSelectFilter::CSelectFilter()
    : kinds(kFilterKinds, 0), layers(kFilterLayers, 0), dcodes(kFilterDCodes, 0), tools(kFilterTools, 0)
{
    Reset();
}

CSelectFilter::~CSelectFilter() = default;

// Restores the defaults: all layers, D-codes and tools wanted, dark and clear items both accepted,
// no required or excluded bits, no net or user data test. The owner is left as it was, so a filter
// stays with its design.
void CSelectFilter::Reset()
{
    kinds.assign(AllKindsArray(), AllKindsArray() + kKindArraySize);
    SetAll(layers, 1);
    SetAll(dcodes, 1);
    SetAll(tools, 1);
    mode = 1;
    dcodeText = "All";
    toolText = "All";
    required = excluded = 0;
    found = 0;
    markBits = 8;
    window = TRct<int>(0, 0, 0, 0);
    pickPoint = TPt<int>(0, 0);
    userDataPattern = 0;
    net = 0;
    darkWanted = clearWanted = 1;
    reference = CDbSelectedItem();
    oneLayerOnly = 0;
    excludePartMembers = excludePartInstances = 0;
}

// Builds a flag array indexed by item type. An empty list, or one that starts with -1 or
// ITEM_LIST_END, gives the default kinds; later in the list either value ends it. For example {3,
// 5, -1, 7} sets entries 3 and 5 and leaves 7 clear. A type out of range is logged and passed
// over.
std::vector<int> CSelectFilter::MakeKindArray(std::initializer_list<int> list)
{
    std::vector<int> out(kFilterKinds, 0);
    if (list.size() == 0 || *list.begin() == -1 || *list.begin() == ITEM_LIST_END) {
        out.assign(AllKindsArray(), AllKindsArray() + kKindArraySize);
        return out;
    }
    for (int k : list) {
        if (k == -1 || k == ITEM_LIST_END)
            break;
        if (k >= 0 && k < kFilterKinds)
            out[static_cast<size_t>(k)] = 1;
        else
            LogAssume("Browse", __LINE__);
    }
    return out;
}

void CSelectFilter::SetKinds(std::initializer_list<int> list) { kinds = MakeKindArray(list); }

// A shorter array is padded with zeros and a longer one is cut. The assign wipes the member first,
// so the argument must not be the kinds member itself; PrepareLayer checks for that.
void CSelectFilter::SetKindArray(const std::vector<int>& k)
{
    kinds.assign(kFilterKinds, 0);
    std::copy_n(k.begin(), std::min<size_t>(k.size(), kFilterKinds), kinds.begin());
}

// An empty list or a leading -1 selects every D-code; a later -1 ends the list. Codes out of range
// are passed over silently.
void CSelectFilter::SetDCodes(std::initializer_list<int> list)
{
    if (list.size() == 0 || *list.begin() == -1) {
        SetAll(dcodes, 1);
    } else {
        SetAll(dcodes, 0);
        for (int d : list) {
            if (d == -1)
                break;
            if (d >= 0 && d < kFilterDCodes)
                dcodes[static_cast<size_t>(d)] = 1;
        }
    }
    dcodeText = FormatDCodeList(dcodes, DesignApertureList(nullptr), false);
}

void CSelectFilter::SetLayers(std::initializer_list<int> list)
{
    if (list.size() == 0 || *list.begin() == -1) {
        SetAll(layers, 1);
        return;
    }
    SetAll(layers, 0);
    for (int l : list) {
        if (l == -1)
            break;
        if (l >= 0 && l < kFilterLayers)
            layers[static_cast<size_t>(l)] = 1;
    }
}

// Takes the list literally: an empty list selects no layer, whereas SetLayers reads an empty list
// as all layers, and -1 is merely out of range here.
void CSelectFilter::SetLayersFromList(const std::vector<int>& list)
{
    SetAll(layers, 0);
    for (int l : list)
        if (l >= 0 && l < kFilterLayers)
            layers[static_cast<size_t>(l)] = 1;
}

void CSelectFilter::SetDCodesFromList(const std::vector<int>& list, CApertureList* apList)
{
    SetAll(dcodes, 0);
    for (int d : list)
        if (d >= 0 && d < kFilterDCodes)
            dcodes[static_cast<size_t>(d)] = 1;
    dcodeText = FormatDCodeList(dcodes, apList, false);
}

// Looks at the layers of the owner, so the owner has to be set before the call. The previous layer
// choice is replaced, not extended.
void CSelectFilter::SetLayersByFilter(unsigned mask)
{
    SetAll(layers, 0);
    IDesignLayers& host = DesignLayers();
    for (CLayer* l : host.GetLayers(owner)) {
        int n = host.GetLayerNumber(l);
        if (n >= 0 && n < kFilterLayers && host.LayerMatchesFilter(l, mask))
            layers[static_cast<size_t>(n)] = 1;
    }
}

// Narrows the filter to a single layer that is visible and matches the mask. The candidates are
// tried in order: top layer, bottom layer, active layer, then the first suitable layer that is not
// a work layer. When none qualifies, no layer remains selected. Switching the mode off leaves the
// layer array as it stands.
void CSelectFilter::SelectOneLayer(bool on, unsigned mask)
{
    oneLayerOnly = on ? 1 : 0;
    if (!on)
        return;
    SetAll(layers, 0);
    IDesignLayers& host = DesignLayers();
    auto ok = [&](CLayer* l) { return l && host.IsLayerVisible(l) && host.LayerMatchesFilter(l, mask); };
    CLayer* pick = nullptr;
    if (ok(host.GetTopLayer(owner)))
        pick = host.GetTopLayer(owner);
    else if (ok(host.GetBottomLayer(owner)))
        pick = host.GetBottomLayer(owner);
    else if (CLayer* cur = host.GetLayer(owner, GetDesignEnv().ActiveLayer, false); ok(cur))
        pick = cur;
    else
        for (CLayer* l : host.GetLayers(owner))
            if (!(host.GetLayerFlags(l) & DESIGN_LAYER_WORK) && ok(l)) {
                pick = l;
                break;
            }
    if (pick) {
        int n = host.GetLayerNumber(pick);
        if (n >= 0 && n < kFilterLayers)
            layers[static_cast<size_t>(n)] = 1;
    }
}

void CSelectFilter::SetDCodesFromText(const std::string& text)
{
    std::string u = Upper(text);
    // The normalised text is what gets parsed, so an empty text or "0" becomes "All" and sets the
    // whole array, where parsing the raw text would select nothing or just code 0.
    dcodeText = StoredAsAll(u) ? "All" : u;
    ParseListText(dcodeText, dcodes, false);
}

void CSelectFilter::SetDCodesFromArray(const std::vector<int>& array, CApertureList* list)
{
    dcodes.assign(kFilterDCodes, 0);
    std::copy_n(array.begin(), std::min<size_t>(array.size(), kFilterDCodes), dcodes.begin());
    dcodeText = FormatDCodeList(dcodes, list, false);
}

void CSelectFilter::SetToolsFromText(const std::string& text)
{
    std::string u = Upper(text);
    toolText = StoredAsAll(u) ? "All" : u;
    ParseListText(text, tools, false);
}

void CSelectFilter::SetDCodesForLayer(const std::vector<int>& array)
{
    SetDCodesFromArray(array, DesignApertureList(owner));
}

// Formats against the apertures of the bound layer's design when there is one, else the owner's.
// The allDCodes shortcut is derived from the text, so it has to be refreshed after the text
// changes.
void CDbBrowse::SetDCodesForLayer(const std::vector<int>& array)
{
    CLayerTable* design = m_layer ? DesignLayers().GetLayerOwner(m_layer) : owner;
    SetDCodesFromArray(array, DesignApertureList(design));
    allDCodes = dcodeText == "All";
}

// Rebuilds the text from the array at each call, so what was typed earlier is replaced by the
// normalised form. The reference is to the member and its content changes with the next update of
// the text.
const std::string& CSelectFilter::GetDCodeText()
{
    dcodeText = FormatDCodeList(dcodes, DesignApertureList(owner), false);
    return dcodeText;
}

const std::string& CSelectFilter::GetToolText()
{
    toolText = FormatToolList(tools, false, owner);
    return toolText;
}

bool CSelectFilter::HasLayers() const
{
    return std::any_of(layers.begin(), layers.end(), [](int v) { return v != 0; });
}

// Gives a filter without any layer the one passed in; an existing choice is kept, and a number
// outside the array changes nothing.
void CSelectFilter::TakeLayerWhenNone(int layer)
{
    if (!HasLayers() && layer >= 0 && static_cast<size_t>(layer) < layers.size())
        layers[static_cast<size_t>(layer)] = 1;
}

bool CSelectFilter::SetReferenceItem(int layerNumber, int64_t index)
{
    // The old reference is dropped before the checks, so a failed call leaves none rather than a
    // stale one.
    reference = CDbSelectedItem();
    IDesignLayers& host = DesignLayers();
    if (!host.IsValidLayer(owner, layerNumber, true))
        return false;
    CLayer* layer = host.GetLayer(owner, layerNumber, false);
    CItemStore* store = layer ? host.GetStore(layer) : nullptr;
    CItemSlot* slot = store ? store->SlotAt(index) : nullptr;
    if (!slot)
        return false;
    reference.slot = slot;
    return true;
}

// ---------------------------------------------------------------------------

CDbBrowse::CDbBrowse(const CSelectFilter& filter) : CSelectFilter(filter)
{
    m_current = CDbSelectedItem();
    selectionState = 0;
}

CDbBrowse::CDbBrowse(CLayerTable* design)
{
    owner = design;
    // Both shortcuts let Passes skip the per-item array lookup; they hold as long as the texts
    // stay "All".
    allDCodes = dcodeText == "All";
    allTools = toolText == "All";
}

CDbBrowse::CDbBrowse(CLayer* layer, bool refresh)
{
    owner = DesignLayers().GetLayerOwner(layer);
    allDCodes = dcodeText == "All";
    allTools = toolText == "All";
    SetLayer(layer, refresh);
}

void CDbBrowse::SetDCodesFromText(const std::string& text)
{
    CSelectFilter::SetDCodesFromText(text);
    allDCodes = dcodeText == "All";
}

void CDbBrowse::SetToolsFromText(const std::string& text)
{
    CSelectFilter::SetToolsFromText(text);
    allTools = toolText == "All";
}

// Binds the browse to a layer, or to nothing when it is null, and restarts it. The end is the slot
// count at this moment, so slots appended during a walk are not visited. The owner follows the
// layer; for a null layer it is kept. The cell masks are not touched here and still describe the
// earlier layer until one of the SetMasks methods is called.
void CDbBrowse::SetLayer(CLayer* layer, bool refresh)
{
    IDesignLayers& host = DesignLayers();
    if (refresh && layer)
        host.RefreshGrid(layer);
    m_layer = layer;
    m_store = layer ? host.GetStore(layer) : nullptr;
    m_layerNumber = layer ? host.GetLayerNumber(layer) : 0;
    if (layer)
        owner = host.GetLayerOwner(layer);
    m_end = m_store ? m_store->GetCount() : 0;
    found = 0;
    m_lastIndex = -1;
    reference = CDbSelectedItem();
    m_cursor = 0;
    m_forward = true;
}

// Walks a store without a layer. With no layer to ask for its grid, the mask setters that take a
// shape fall back to all cells.
void CDbBrowse::SetStore(CItemStore* store, int layerNumber)
{
    m_layer = nullptr;
    m_store = store;
    m_layerNumber = layerNumber;
    m_end = store ? store->GetCount() : 0;
    found = 0;
    m_lastIndex = -1;
    reference = CDbSelectedItem();
    m_cursor = 0;
    m_forward = true;
}

bool CDbBrowse::PrepareLayer(CLayer* layer, const std::vector<int>& k, uint32_t req, uint32_t exc, const TRct<int>* win,
                             int64_t start)
{
    SetLayer(layer, true);
    // Copying kinds onto itself would lose it, because SetKindArray zeroes the member before it
    // copies.
    if (&k != &kinds)
        SetKindArray(k);
    required = req;
    excluded = exc;
    // The start has to be stored after SetLayer, which puts the cursor back to 0.
    m_cursor = start;
    if (win)
        SetMasksFromRect(*win);
    else
        SetMasks(nullptr);
    // Tells whether the start lies before the end of the store; it does not promise that a slot
    // there passes the filter.
    return start < m_end;
}

void CDbBrowse::Rewind()
{
    m_cursor = 0;
    m_forward = true;
    m_lastIndex = -1;
}

void CDbBrowse::SetMasksFromPoint(const TPt<int>& p)
{
    if (m_layer)
        DesignLayers().CellMasksOfPoint(m_layer, p, m_masks);
    else
        m_masks[0] = m_masks[1] = 0xFFFFFFFFu;
}

void CDbBrowse::SetMasksFromRect(const TRct<int>& r)
{
    if (m_layer)
        DesignLayers().CellMasksOfRect(m_layer, r, m_masks);
    else
        m_masks[0] = m_masks[1] = 0xFFFFFFFFu;
}

void CDbBrowse::SetMasksFromPoly(const std::vector<TPt<int>>& poly)
{
    if (m_layer)
        DesignLayers().CellMasksOfPoly(m_layer, poly, m_masks);
    else
        m_masks[0] = m_masks[1] = 0xFFFFFFFFu;
}

void CDbBrowse::SetMasks(const uint32_t* masks)
{
    if (masks) {
        m_masks[0] = masks[0];
        m_masks[1] = masks[1];
    } else {
        m_masks[0] = m_masks[1] = 0xFFFFFFFFu;
    }
}

// Decides on one slot, with tests on the slot first and those that need the item after them. The
// cell test is a coarse one: sharing a cell with the searched area lets a slot through, and the
// caller still has to hit-test the item.
bool CDbBrowse::Passes(const CItemSlot& slot) const
{
    const uint32_t state = slot.state;
    if (state & (SLOT_DELETED | SLOT_UNLINKED))
        return false;
    // Dimension slots stay out of a walk unless they are asked for explicitly.
    if ((state & SLOT_DIMENSION) && !(required & SLOT_DIMENSION))
        return false;
    const int type = slot.GetType();
    if (type < 0 || type >= static_cast<int>(kinds.size())) {
        LogAssume("Browse", __LINE__);
        return false;
    }
    if (!kinds[static_cast<size_t>(type)])
        return false;
    // The cell masks count just when SLOT_INDEXED is required; without it a walk sees slots
    // wherever they lie. A slot that is not indexed has no usable cells and is refused.
    if (required & SLOT_INDEXED) {
        if (!(state & SLOT_INDEXED))
            return false;
        if (!((slot.cells[0] & m_masks[0]) | (slot.cells[1] & m_masks[1])))
            return false;
    }
    // The required and excluded words are split: the low 12 bits are compared with the slot state,
    // the upper 20 with the item flags. With required 0x5002 the state must hold 0x002 and the
    // flags both bits of 0x5000. Every required bit must be present, while a single excluded bit
    // is enough to refuse. The mask 0xFBF leaves 0x40 out of the required test.
    const uint32_t reqState = required & 0xFBF;
    if ((state & reqState) != reqState || (state & excluded & 0xFFF))
        return false;
    const CDbItem* item = slot.item;
    if (!item)
        return false;
    const uint32_t flags = item->GetFlags();
    const uint32_t reqFlags = required & 0xFFFFF000u;
    if ((flags & reqFlags) != reqFlags || (flags & excluded & 0xFFFFF000u))
        return false;
    if (state & SLOT_CLEAR) {
        if (!clearWanted)
            return false;
    } else if (!darkWanted) {
        return false;
    }
    if (!allDCodes && item->IsGerber() && !item->IsRasterPoly()) {
        int d = item->GetDCodeValue();
        // A negative D-code passes, since there is no aperture number to compare; one beyond the
        // array is refused. The tool test below differs: there a negative number is refused as
        // well.
        if (d >= 0 && (d >= static_cast<int>(dcodes.size()) || !dcodes[static_cast<size_t>(d)]))
            return false;
    }
    if (!allTools && item->IsNC()) {
        int t = item->GetTool();
        if (t < 0 || t >= static_cast<int>(tools.size()) || !tools[static_cast<size_t>(t)])
            return false;
    }
    if (userDataPattern) {
        STRID ud = item->GetUserData();
        if (!ud)
            return false;
        const char* text = StringPtr(ud);
        const char* pat = StringPtr(userDataPattern);
        // A case-sensitive substring match: the pattern may stand anywhere in the item's user
        // data.
        if (!text || !pat || !std::strstr(text, pat))
            return false;
    }
    if (net && item->GetNet() != net)
        return false;
    if (excludePartMembers && item->InBlock())
        return false;
    if (excludePartInstances && item->GetType() == ITEM_INSTANCE &&
        PartLinks().IsPartInstance(const_cast<CDbItem*>(item)))
        return false;
    return true;
}

// Steps to the next slot that passes and leaves m_slot and m_lastIndex on it, which Scan and
// CollectInWindow read afterwards. The cursor is moved before returning, so the next call resumes
// behind the hit. Once the walk has run out, further calls give null and false until the cursor is
// reset.
bool CDbBrowse::GetNext(CDbItem*& out)
{
    out = nullptr;
    if (!m_store)
        return false;
    while (m_cursor >= 0 && m_cursor < m_end) {
        CItemSlot* slot = m_store->SlotAt(m_cursor);
        if (slot && Passes(*slot)) {
            out = slot->item;
            m_slot = slot;
            m_lastIndex = m_cursor;
            m_lastType = slot->GetType();
            m_current = CDbSelectedItem{0, slot};
            m_cursor += m_forward ? 1 : -1;
            return true;
        }
        m_cursor += m_forward ? 1 : -1;
    }
    return false;
}

CDbItem* CDbBrowse::GetNext()
{
    CDbItem* item = nullptr;
    GetNext(item);
    return item;
}

// Collects the items under a point. Without a result list, several hits are put to the chooser;
// with one, they are all returned and no choice is asked for.
int CDbBrowse::PickScan(const TPt<int>& p, CDbSelectedList* result, bool report, const CandidateChooser& choose)
{
    windowMode = 0;
    pickPoint = p;
    return Scan(result, report, choose);
}

// Collects the items of a window into the result list, or marks their slots with markBits when no
// list is given.
int CDbBrowse::WindowScan(const TRct<int>& r, CDbSelectedList* result, bool report)
{
    windowMode = 1;
    window = r;
    return Scan(result, report, nullptr);
}

// Common part of both scans. It returns the number of accepted items over all scanned layers, 0
// for none, or -1 when a pick among several was not made. The found member counts per layer and
// ends with the figure of the last one scanned.
int CDbBrowse::Scan(CDbSelectedList* result, bool report, const CandidateChooser& choose)
{
    IDesignLayers& host = DesignLayers();
    IViewState& view = ViewState();
    // Old marks are cleared just for a scan without a list; one that fills a list leaves them
    // alone.
    const bool clearFirst = clearMarksFirst && !result;
    if (result)
        result->clear();
    std::string savedPrompt;
    if (report) {
        UiPort().SetBusy(true, true);
        savedPrompt = GetPrompt();
        SetPromptText("scanning...");
    }
    // Added before the masks are saved below, so that each PrepareLayer call puts the bit back and
    // the cell masks take effect.
    required |= SLOT_INDEXED;
    CDbSelectedList candidates;
    int total = 0;
    m_chosen = nullptr;
    m_picked = false;
    // PrepareLayer rewrites these members for each layer, so it is fed from copies.
    const std::vector<int> savedKinds = kinds;
    const uint32_t savedRequired = required, savedExcluded = excluded;
    for (CLayer* layer : host.GetLayers(owner)) {
        const unsigned lflags = host.GetLayerFlags(layer);
        // In shadow mode the shadow layer is scanned in place of its layer, and its number is the
        // one looked up in the layer array. Work layers have no such replacement here.
        if (ShadowMode() && !(lflags & DESIGN_LAYER_WORK)) {
            CLayer* shadow = host.GetShadowLayer(layer);
            if (!shadow) {
                LogAssume("Browse", __LINE__);
                continue;
            }
            layer = shadow;
        }
        const int number = host.GetLayerNumber(layer);
        const bool wanted =
            number >= 0 && number < static_cast<int>(layers.size()) && layers[static_cast<size_t>(number)];
        // A work layer is scanned even when it is not chosen if instances are wanted, because that
        // is where the instances are stored.
        if (!wanted && !((lflags & DESIGN_LAYER_WORK) && kinds[ITEM_INSTANCE]))
            continue;
        if (host.IsLayerEmpty(layer))
            continue;
        // This resets the masks to all cells, so they are narrowed after it, not before.
        PrepareLayer(layer, savedKinds, savedRequired, savedExcluded, nullptr, 0);
        bool limitsSet = false;
        if (windowMode) {
            // Items outside the window may lie anywhere on the layer, so the cells of the whole
            // layer extents are searched instead of those of the window.
            if (mode & FILTER_MODE_OUTSIDE) {
                TRct<int> ext = host.GetLayerExtents(layer, false);
                SetMasksFromRect(ext);
                view.SetDrawLimitsToRect(ext);
            } else {
                SetMasksFromRect(window);
                view.SetDrawLimitsToRect(window);
            }
            limitsSet = true;
        } else {
            SetMasksFromPoint(pickPoint);
        }
        // Marks are cleared layer by layer as the scan reaches them; a layer skipped above keeps
        // its marks.
        if (clearFirst && m_store)
            for (int64_t i = 0, n = m_store->GetCount(); i < n; ++i)
                m_store->SlotAt(i)->state &= ~(markBits & 0xFFF);
        allDCodes = dcodeText == "All";
        allTools = toolText == "All";
        found = 0;
        std::vector<int> layerList;
        for (CDbItem* item; GetNext(item);) {
            bool accept;
            if (windowMode) {
                if (mode & FILTER_MODE_OUTSIDE) {
                    // For an outside scan, failing the non-crossing test is enough in crossing
                    // mode; otherwise the item must fail the crossing test as well.
                    accept = !item->HitTestRect(window, false);
                    if (accept && !(mode & FILTER_MODE_CROSSING))
                        accept = !item->HitTestRect(window, true);
                } else {
                    accept = item->HitTestRect(window, (mode & FILTER_MODE_CROSSING) != 0);
                }
            } else {
                accept = item->HitTest(pickPoint);
            }
            if (!accept)
                continue;
            const bool selected = (m_slot->state & SLOT_SELECTED) != 0;
            // State 1 keeps unselected items, state 2 selected ones, and other values keep both.
            if ((selectionState == 1 && selected) || (selectionState == 2 && !selected))
                continue;
            if (host.IsExternalNetLayer(layer) && !Netlist().ExternalNetFilterAccepts(layer, item))
                continue;
            if (item->GetType() == ITEM_INSTANCE) {
                if (PartLinks().IsPartInstance(item)) {
                    if (!PartLinks().PartSideShown(item))
                        continue;
                } else {
                    // The list of wanted layers is built at the first block instance met on this
                    // layer and reused for the rest. An instance counts when its block has items
                    // on one of those layers.
                    if (layerList.empty())
                        for (int i = 0; i < static_cast<int>(layers.size()); ++i)
                            if (layers[static_cast<size_t>(i)])
                                layerList.push_back(i);
                    if (!PartLinks().BlockHasItemsOnLayers(item, layerList))
                        continue;
                }
            }
            // Overwritten by each hit, so without a choice the last accepted item is the chosen
            // one.
            m_chosen = item;
            m_chosenIndex = m_lastIndex;
            m_chosenLayer = number;
            CDbSelectedItem entry{0, m_slot};
            if (windowMode && !result)
                m_slot->state |= markBits & 0xFFF;
            else if (result)
                result->push_back(entry);
            else
                candidates.push_back(entry);
            ++found;
        }
        // Every limit set above is lifted before the next layer, which keeps the set and restore
        // calls paired.
        if (limitsSet)
            view.RestoreDrawLimits();
        total += found;
    }
    if (!windowMode && total > 0) {
        // A single hit needs no choice, and a caller that passed a list does its own choosing.
        if (total > 1 && !result) {
            if (report) {
                SetPromptText("waiting...");
                UiPort().SetBusy(false, false);
            }
            // The command's own chooser, else the program's choice (the first without one).
            int chosen = 0;
            if (choose) {
                std::vector<CDbItem*> items;
                for (const auto& c : candidates)
                    items.push_back(c.GetItem());
                chosen = choose(items);
            } else {
                chosen = CandidateChoice().ChooseCandidate(candidates);
            }
            if (report) {
                UiPort().SetBusy(true, true);
                SetPromptText("scanning...");
            }
            // An index outside the candidates counts as no choice and turns the total into -1, so
            // m_picked stays false.
            if (chosen < 0 || chosen >= static_cast<int>(candidates.size())) {
                total = -1;
            } else {
                m_chosen = candidates[static_cast<size_t>(chosen)].GetItem();
                // Index and layer still describe the last hit of the scan, so they are read again
                // from the item chosen.
                m_chosenIndex = m_chosen->GetStoreIndex();
                m_chosenLayer = m_chosen->GetLayerNumber();
            }
        }
        m_picked = total > 0 && m_chosen;
    }
    if (report) {
        UiPort().SetBusy(false, false);
        SetPromptText(savedPrompt.c_str());
    }
    return total;
}

// A window scan of one layer into a plain item list, without the external net and instance checks
// of Scan. The required SLOT_INDEXED bit, window mode and window stay set in the browse
// afterwards.
int CDbBrowse::CollectInWindow(CLayer* layer, const TRct<int>& r, std::vector<CDbItem*>& items)
{
    items.clear();
    // The cell masks below are only as good as the layer's grid: refresh it as a scan does.
    SetLayer(layer, true);
    required |= SLOT_INDEXED;
    windowMode = 1;
    window = r;
    SetMasksFromRect(r);
    IViewState& view = ViewState();
    view.SetDrawLimitsToRect(r);
    found = 0;
    for (CDbItem* item; GetNext(item);) {
        if (!item->HitTestRect(r, (mode & FILTER_MODE_CROSSING) != 0))
            continue;
        const bool selected = (m_slot->state & SLOT_SELECTED) != 0;
        if ((selectionState == 1 && selected) || (selectionState == 2 && !selected))
            continue;
        items.push_back(item);
        ++found;
    }
    view.RestoreDrawLimits();
    return found;
}

CDbItem* CDbBrowse::GetPickedItem() const
{
    if ((mode & FILTER_MODE_PICK_REFERENCE) && reference.slot)
        return reference.GetItem();
    return m_chosen;
}

// Works on a copy of the current filter, so the shared one keeps its owner and state. A pick that
// found nothing (0) or was not decided (-1) gives null.
CDbItem* PickFilteredItem(CLayerTable& design, const TPt<int>& point)
{
    CDbBrowse browse(CurrentSelectFilter());
    browse.owner = &design;
    return browse.PickScan(point, nullptr, false) > 0 ? browse.GetPickedItem() : nullptr;
}

std::vector<CDbItem*> FilteredItemsIn(CLayerTable& design, const TRct<int>& window)
{
    CDbBrowse browse(CurrentSelectFilter());
    browse.owner = &design;
    CDbSelectedList found;
    browse.WindowScan(window, &found, false);
    std::vector<CDbItem*> items;
    for (const CDbSelectedItem& s : found)
        if (CDbItem* item = s.GetItem())
            items.push_back(item);
    return items;
}

// Needs a completed point pick; after a window scan m_picked is false and the output is left
// untouched.
bool CDbBrowse::GetSnappedPickPoint(SnapMode snap, TPt<int>& out) const
{
    if (!m_picked || !m_chosen)
        return false;
    out = m_chosen->SnapPoint(pickPoint, snap);
    return true;
}

namespace {

// Runs the function on the given layer, or on each layer of the current design when it is null.
// Layers without a store are passed over.
template <class Fn>
void ForLayers(CLayer* layer, Fn fn)
{
    IDesignLayers& host = DesignLayers();
    if (layer) {
        if (CItemStore* s = host.GetStore(layer))
            fn(layer, *s);
        return;
    }
    for (CLayer* l : host.GetLayers(host.CurrentDesign()))
        if (CItemStore* s = host.GetStore(l))
            fn(l, *s);
}

}  // namespace

int64_t CDbBrowse::CountItems(CLayer* layer, uint32_t requiredState)
{
    int64_t n = 0;
    ForLayers(layer, [&](CLayer* l, CItemStore&) {
        // A fresh browse carries the default filter, so deleted, unlinked and, unless required,
        // dimension slots are not counted. The grid is not refreshed.
        CDbBrowse b(l, false);
        b.required = requiredState;
        for (CDbItem* item; b.GetNext(item);)
            ++n;
    });
    return n;
}

// Works on the slots directly, without a filter, so deleted ones are cleared too. Bits above the
// low 12 are ignored, as those belong to item flags.
void CDbBrowse::ClearStateBits(CLayer* layer, uint32_t bits)
{
    ForLayers(layer, [&](CLayer*, CItemStore& s) {
        for (int64_t i = 0, n = s.GetCount(); i < n; ++i)
            s.SlotAt(i)->state &= ~(bits & 0xFFF);
    });
}

// Appends for a given layer, so a caller can gather several layers in one list; a null layer
// starts the list afresh. One of the given bits is enough, unlike the required mask of a filter.
void CDbBrowse::CollectMarked(CDbSelectedList& list, CLayer* layer, uint32_t bits)
{
    if (!layer)
        list.clear();
    ForLayers(layer, [&](CLayer*, CItemStore& s) {
        for (int64_t i = 0, n = s.GetCount(); i < n; ++i) {
            CItemSlot* slot = s.SlotAt(i);
            if (!slot->IsDeleted() && (slot->state & bits & 0xFFF))
                list.push_back(CDbSelectedItem{0, slot});
        }
    });
}

// Gives the empty rectangle when no slot is marked.
TRct<int> CDbBrowse::ExtentsOfMarked(CLayer* layer, uint32_t bits)
{
    TRct<int> r = TRct<int>::Empty();
    ForLayers(layer, [&](CLayer*, CItemStore& s) {
        for (int64_t i = 0, n = s.GetCount(); i < n; ++i) {
            CItemSlot* slot = s.SlotAt(i);
            if (!slot->IsDeleted() && (slot->state & bits & 0xFFF) && slot->item)
                UnionExtents(r, slot->item->GetExtents());
        }
    });
    return r;
}

// ---------------------------------------------------------------------------

void ParseListText(const std::string& text, std::vector<int>& array, bool noneAllowed)
{
    // Reads numbers and ranges separated by commas, applied from left to right, so a later entry
    // overrides an earlier one. "1:5,-3" first sets 1 to 5, then clears 3, leaving 1, 2, 4 and 5.
    // A first letter A sets everything, N clears everything where allowed, and empty text selects
    // nothing. Parsing stops at the first entry that is not a number and keeps what was read
    // before it.
    const std::string s = Upper(text);
    if (noneAllowed && !s.empty() && s[0] == 'N') {
        SetAll(array, 0);
        return;
    }
    if (!s.empty() && s[0] == 'A') {
        SetAll(array, 1);
        return;
    }
    SetAll(array, 0);
    const long size = static_cast<long>(array.size());
    // Accepts the ends in either order and clips them to the array: "5:2" sets 2 to 5, and numbers
    // beyond the last entry have no effect.
    auto setRange = [&](long a, long b, int v) {
        if (a > b)
            std::swap(a, b);
        a = std::max(a, 0L);
        b = std::min(b, size - 1);
        for (long i = a; i <= b; ++i)
            array[static_cast<size_t>(i)] = v;
    };
    // A number is read as atoi reads the text up to the next "," or ":".
    auto readNumber = [&](size_t& i, long& value) {
        // The token runs to the next comma or colon, not to a blank, so "3 4" yields 3 and the
        // rest is skipped. On failure the position is left alone.
        size_t end = s.find_first_of(",:", i);
        if (end == std::string::npos)
            end = s.size();
        const std::string token = s.substr(i, end - i);
        size_t k = 0;
        while (k < token.size() && std::isspace(static_cast<unsigned char>(token[k])))
            ++k;
        size_t digitsStart = k;
        if (k < token.size() && (token[k] == '+' || token[k] == '-'))
            ++k;
        if (k >= token.size() || !std::isdigit(static_cast<unsigned char>(token[k])))
            return false;
        (void)digitsStart;
        value = std::strtol(token.c_str(), nullptr, 10);
        i = end;
        return true;
    };
    size_t i = 0;
    bool negate = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == ',') {
            // A blank or comma cancels a pending minus, so "-3" removes 3 while "- 3" adds it.
            negate = false;
            ++i;
            continue;
        }
        if (c == '-') {
            negate = true;
            ++i;
            continue;
        }
        long a = 0;
        if (!readNumber(i, a))
            break;
        long b = a;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!readNumber(i, b))
                b = a;
        }
        setRange(a, b, negate ? 0 : 1);
        negate = false;
    }
}

void ParseLayerText(const std::string& text, std::vector<int>& out, unsigned mask, CLayerTable* owner)
{
    // Layers are numbered from 1 in the text and from 0 in the output, hence the extra entry and
    // the shift: "1:3" sets out[0] to out[2]. Entry 0 is ignored. With a mask of 0 a number is
    // taken even if the design has no such layer; otherwise the layer must exist and match.
    std::vector<int> oneBased(kFilterLayers + 1, 0);
    ParseListText(text, oneBased, true);
    out.assign(kFilterLayers, 0);
    IDesignLayers& host = DesignLayers();
    for (int n = 1; n <= kFilterLayers; ++n) {
        if (!oneBased[static_cast<size_t>(n)])
            continue;
        if (mask != 0) {
            CLayer* l = host.GetLayer(owner, n - 1, false);
            if (!l || !host.LayerMatchesFilter(l, mask))
                continue;
        }
        out[static_cast<size_t>(n - 1)] = 1;
    }
}

void ParseLayerTextToList(const std::string& text, std::vector<int>& list, unsigned mask, CLayerTable* owner)
{
    std::vector<int> arr;
    ParseLayerText(text, arr, mask, owner);
    list.clear();
    for (int i = 0; i < static_cast<int>(arr.size()); ++i)
        if (arr[static_cast<size_t>(i)])
            list.push_back(i);
}

// Formats the set numbers that are also candidates; the candidates must be in ascending order.
// With candidates 10, 11, 12, 15 and 20 and all but 20 set, the result is "10:12, 15". If every
// candidate is set it is "All", and so is an empty choice unless noneFlag asks for "None".
std::string FormatNumberList(const std::vector<int>& candidates, const std::vector<int>& array, bool noneFlag)
{
    auto isSet = [&](long n) { return n >= 0 && n < static_cast<long>(array.size()) && array[static_cast<size_t>(n)]; };
    std::vector<int> wanted;
    for (int c : candidates)
        if (isSet(c))
            wanted.push_back(c);
    if (wanted.empty())
        return noneFlag ? "None" : "All";
    if (wanted.size() == candidates.size())
        return "All";
    std::string out;
    auto append = [&](const std::string& s) {
        if (!out.empty())
            out += ", ";
        out += s;
    };
    size_t i = 0;
    while (i < wanted.size()) {
        const int first = wanted[i];
        long last = first;
        // The run is followed in the array, not among the candidates, so a set number that is no
        // candidate still joins its neighbours: candidates 10, 12 and 20 with 10 to 12 set give
        // "10:12".
        while (isSet(last + 1))
            ++last;
        // A range needs at least three numbers; a pair such as 10 and 11 is written "10, 11".
        if (last - first >= 2) {
            append(std::to_string(first) + ":" + std::to_string(last));
            while (i < wanted.size() && wanted[i] <= last)
                ++i;
        } else {
            append(std::to_string(first));
            ++i;
        }
    }
    return out;
}

std::string FormatDCodeList(const std::vector<int>& array, CApertureList* list, bool noneFlag)
{
    std::vector<int> candidates;
    if (list) {
        const int high = std::min(list->GetLastDCode(), kFilterDCodes - 1);
        // Aperture numbers start at D10 in Gerber data. Without an aperture list there are no
        // candidates, and the text depends on noneFlag alone.
        for (int d = 10; d <= high; ++d)
            if (list->IsShapeDefined(d))
                candidates.push_back(d);
    }
    return FormatNumberList(candidates, array, noneFlag);
}

// Expects an array indexed by layer numbers from 1; the two functions below shift their 0-based
// input by one entry to suit it.
std::string FormatLayerList(const std::vector<int>& array1Based, CLayerTable* owner, bool noneFlag)
{
    IDesignLayers& host = DesignLayers();
    std::vector<int> candidates;
    const int count = host.GetLayerCount(owner);
    for (int n = 1; n <= count; ++n)
        if (host.IsValidLayer(owner, n - 1, false))
            candidates.push_back(n);
    return FormatNumberList(candidates, array1Based, noneFlag);
}

std::string FormatLayerListFrom0(const std::vector<int>& array0Based, CLayerTable* owner, bool noneFlag)
{
    std::vector<int> shifted(array0Based.size() + 1, 0);
    for (size_t i = 0; i < array0Based.size(); ++i)
        shifted[i + 1] = array0Based[i];
    return FormatLayerList(shifted, owner, noneFlag);
}

std::string FormatLayerNumbers(const std::vector<int>& numbers0Based, CLayerTable* owner, bool noneFlag)
{
    std::vector<int> shifted(kFilterLayers + 1, 0);
    for (int n : numbers0Based)
        if (n >= 0 && n < kFilterLayers)
            shifted[static_cast<size_t>(n + 1)] = 1;
    return FormatLayerList(shifted, owner, noneFlag);
}

std::string FormatToolList(const std::vector<int>& array, bool noneFlag, CLayerTable* owner)
{
    IDesignLayers& host = DesignLayers();
    std::vector<int> candidates;
    const int high = std::min(host.GetHighestTool(owner), kFilterTools - 1);
    // Tool 0 is left out, and tools the design lacks do not prevent the text from being "All".
    for (int t = 1; t <= high; ++t)
        if (host.ToolExists(owner, t))
            candidates.push_back(t);
    return FormatNumberList(candidates, array, noneFlag);
}
