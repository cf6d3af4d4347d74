/*
 * Scans the passive layers for resistor flashes, by designator or by stepping from a slot
 * position, and shows the one reached. A dialog button runs one of the search functions and passes
 * its result to ShowPassive, which extends the highlight, draws or zooms, and then calls back into
 * the open dialog's SetQueryPassive to refresh its texts. The highlighted items, their view slot
 * and the zoom flag live in one session value and the dialog in another, so free functions and
 * dialog methods share them. The dialog keeps ids instead of a pointer and looks its resistor up
 * again before each Next or Previous.
 */
#include "analysis/passives/PassiveQuery.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <vector>

#include "analysis/AnalysisView.h"
#include "analysis/passives/PassiveHighlights.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TRct.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UserProp.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kQueryPassivePrompt = "select Embedded Passive...";
constexpr int kQueryPositionLimit = 100000;

// The address of items is what the view is given as highlight data, and a slot of -1 means that
// nothing is registered. The pair belongs together: slot is used for drawing only after the view
// confirms that it still goes with this list.
struct tagEPQUERYSTATE {
    CDbSelectedList items;
    int slot = -1;
    bool shown = false;
    bool zoom = false;
};

tagEPQUERYSTATE& QueryState()
{
    static CSessionValue<tagEPQUERYSTATE> v(SessionTier::Domain, "passives.query");
    return *v;
}

std::shared_ptr<CEPQueryDialog>& DialogSlot()
{
    static CSessionValue<std::shared_ptr<CEPQueryDialog>> v(SessionTier::Shell, "passives.queryDialog");
    return *v;
}

// Null counts as unmarked, so callers can pass on a failed lookup without a test of their own.
bool Marked(const CDbItem* item) { return item && (item->GetFlags() & IF_EMBEDDED_PASSIVE) != 0; }

bool OnPassiveLayer(const CDbItem* item)
{
    const CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer && IsPassiveType(layer->Type);
}

// A missing property and an empty designator both come back as an empty string; HasDesignator
// tells them apart.
std::string DesignatorText(const CDbItem* item)
{
    const CPropertyList* props = item->GetPropertyList();
    const CUserProp* p = props ? props->Find(StringId("EPRefDes")) : nullptr;
    const char* text = p && p->HasValue() ? StringPtr(p->GetString()) : nullptr;
    return text ? text : "";
}

// Tested before the text is compared, so that a search for an empty text does not match a flash
// that has no designator at all.
bool HasDesignator(const CDbItem* item)
{
    const CPropertyList* props = item->GetPropertyList();
    const CUserProp* p = props ? props->Find(StringId("EPRefDes")) : nullptr;
    return p && p->HasValue();
}

// The passive layers of the design in table order.
std::vector<CLayer*> PassiveLayers(const CLayerTable& design)
{
    std::vector<CLayer*> out;
    for (int i = 0, n = design.GetCount(); i < n; ++i)
        if (CLayer* l = design.GetLayer(i); l && IsPassiveType(l->Type))
            out.push_back(l);
    return out;
}

// The limit counts bytes of the string, not displayed characters.
std::string Cut(std::string text, std::size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

}  // namespace

// ---- finding and stepping -----------------------------------------------------------------------

CDbItem* FindPassiveByRefDes(const CLayer& layer, std::string_view text)
{
    if (!IsPassiveType(layer.Type))
        return nullptr;
    // Links are not required here, unlike in GetValidPassive. A flash with a designator but broken
    // links can therefore be found by name although stepping passes over it, and SetQueryPassive
    // then describes it as invalid.
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH && HasDesignator(slot->item) &&
            DesignatorText(slot->item) == text)
            return slot->item;
    }
    return nullptr;
}

CDbItem* FindPassiveByRefDes(const CLayerTable& design, std::string_view text)
{
    // With the same designator on two layers, the layer that comes first in the table wins.
    for (CLayer* layer : PassiveLayers(design))
        if (CDbItem* found = FindPassiveByRefDes(*layer, text))
            return found;
    return nullptr;
}

CDbItem* GetValidPassive(const CLayer& layer, int64_t position)
{
    // An out-of-range position gives null, so a stale or computed position can be passed without a
    // check.
    if (position < 0 || position >= layer.GetSlotCount())
        return nullptr;
    CItemSlot* slot = layer.GetSlot(position);
    if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
        return nullptr;
    return PassiveLinksExist(slot->item) ? slot->item : nullptr;
}

CDbItem* NextValidPassive(const CLayer& layer, int64_t position)
{
    // The search starts one past the position: 4 starts at slot 5, and -1 starts at slot 0, which
    // is how callers ask for the first of a layer.
    for (int64_t i = std::max<int64_t>(position + 1, 0), n = layer.GetSlotCount(); i < n; ++i)
        if (CDbItem* item = GetValidPassive(layer, i))
            return item;
    return nullptr;
}

CDbItem* PrevValidPassive(const CLayer& layer, int64_t position)
{
    // The mirror of the forward search. In a layer of 10 slots, position 10 (the slot count)
    // starts at slot 9 and position 3 starts at slot 2; anything beyond the count is pulled back
    // to it.
    for (int64_t i = std::min(position, layer.GetSlotCount()) - 1; i >= 0; --i)
        if (CDbItem* item = GetValidPassive(layer, i))
            return item;
    return nullptr;
}

CDbItem* FirstValidPassive(const CLayerTable& design)
{
    for (CLayer* layer : PassiveLayers(design))
        if (CDbItem* item = NextValidPassive(*layer, -1))
            return item;
    return nullptr;
}

CDbItem* LastValidPassive(const CLayerTable& design)
{
    const std::vector<CLayer*> layers = PassiveLayers(design);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (CDbItem* item = PrevValidPassive(**it, (*it)->GetSlotCount()))
            return item;
    return nullptr;
}

CDbItem* NextValidPassive(const CLayerTable& design, CDbItem* current)
{
    CLayer* layer = current ? current->GetLayer() : nullptr;
    if (!layer || !IsPassiveType(layer->Type))
        return FirstValidPassive(design);
    // The rest of the resistor's own layer comes before any other layer.
    if (CDbItem* item = NextValidPassive(*layer, current->GetStoreIndex()))
        return item;
    const std::vector<CLayer*> layers = PassiveLayers(design);
    // Set only after the own layer has been passed, so that layer is not searched again from its
    // start. With passive layers A, B and C and the current resistor on B, the loop searches C
    // alone; A is reached by the wrap below.
    bool after = false;
    for (CLayer* l : layers) {
        if (after)
            if (CDbItem* item = NextValidPassive(*l, -1))
                return item;
        after = after || l == layer;
    }
    // The wrap may return the current resistor itself when it is the only valid one.
    return FirstValidPassive(design);
}

CDbItem* PrevValidPassive(const CLayerTable& design, CDbItem* current)
{
    CLayer* layer = current ? current->GetLayer() : nullptr;
    if (!layer || !IsPassiveType(layer->Type))
        return LastValidPassive(design);
    if (CDbItem* item = PrevValidPassive(*layer, current->GetStoreIndex()))
        return item;
    const std::vector<CLayer*> layers = PassiveLayers(design);
    // Same scheme as in the forward step, with the layers walked from the back and each one
    // entered at its end.
    bool before = false;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (before)
            if (CDbItem* item = PrevValidPassive(**it, (*it)->GetSlotCount()))
                return item;
        before = before || *it == layer;
    }
    return LastValidPassive(design);
}

// ---- the query's highlight ----------------------------------------------------------------------

void ClearQueryHighlight()
{
    tagEPQUERYSTATE& q = QueryState();
    IAnalysisView& view = AnalysisView();
    // The slot number alone is not enough: the view must still tie it to this list, or another
    // owner's highlight could be drawn and removed.
    if (q.slot >= 0 && view.IsHighlightProcData(q.slot, &q.items)) {
        // Drawn once more in the items' own colours, then gone.
        view.CallHighlightProc(q.slot, kHighlightItemColours, 1, RopCopyPen);
        view.RemoveHighlightProc(q.slot);
    }
    // Emptied after the last draw, which still needs the list. The zoom flag is left as it was.
    q.items.clear();
    q.slot = -1;
    q.shown = false;
}

bool QueryPassiveShown() { return QueryState().shown; }
bool QueryPassiveZoom() { return QueryState().zoom; }
void SetQueryPassiveZoom(bool on) { QueryState().zoom = on; }

// Items are appended to those of earlier calls, so several passives can be highlighted together
// until ClearQueryHighlight empties the list. The layers are turned on before anything is drawn,
// and the dialog is told last.
CDbItem* ShowPassive(CDbItem* item)
{
    if (!Marked(item))
        return nullptr;
    // An item on a passive layer is taken as the resistor itself; any other marked item is treated
    // as a bar and traced back to its resistor.
    CDbItem* resistor = OnPassiveLayer(item) ? item : GetResistorOfBar(item);
    if (!resistor)
        return nullptr;
    CLayer* layer = resistor->GetLayer();
    // Either bar may be null, so both are tested before use below.
    CDbItem* bars[2] = {GetBar(resistor, "EPTBar1UId", "EPTBar1Idx"), GetBar(resistor, "EPTBar2UId", "EPTBar2Idx")};
    bool layersChanged = false;
    if (layer->Visibility == 0) {
        layer->SetVisible(1, false);
        layersChanged = true;
    }
    if (CLayer* conductive = bars[0] ? bars[0]->GetLayer() : nullptr; conductive && conductive->Visibility == 0) {
        conductive->SetVisible(1, false);
        layersChanged = true;
    }
    // Told once, after both layers have been dealt with, and not at all when both were already
    // visible.
    if (layersChanged)
        ColorBarChanged(false);

    tagEPQUERYSTATE& q = QueryState();
    IAnalysisView& view = AnalysisView();
    // One registration serves the whole list; a new one is made only when the view no longer holds
    // the old one.
    if (q.slot < 0 || !view.IsHighlightProcData(q.slot, &q.items))
        q.slot = view.AddHighlightProc(&q.items, &QueryHighlightColor());
    TRct<int> box = PassiveFlashBox(*resistor);
    q.items.push_back(CDbSelectedItem{0, resistor->GetStoreSlot()});
    for (CDbItem* bar : bars)
        if (bar) {
            q.items.push_back(CDbSelectedItem{0, bar->GetStoreSlot()});
            box.Cover(PassiveFlashBox(*bar));
        }
    // Computed in 64 bits because the width of an int box can exceed an int. Four widths are added
    // on each side: x from 100 to 200 gives w = 100 and a window from -300 to 600. The clamp
    // brings the result back into int range.
    const long long w = static_cast<long long>(box.x2) - box.x1, h = static_cast<long long>(box.y2) - box.y1;
    auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -INT_MAX, INT_MAX)); };
    box = TRct<int>(clampInt(box.x1 - 4 * w), clampInt(box.y1 - 4 * h), clampInt(box.x2 + 4 * w),
                    clampInt(box.y2 + 4 * h));
    // The highlight is drawn directly when the view stays where it is; otherwise the window is
    // changed and no draw call is made here.
    if (!q.zoom || RectFillsView(box, 40))
        view.CallHighlightProc(q.slot, kHighlightOwnColour, 1, RopCopyPen);
    else
        view.SetViewWindow(box);
    q.shown = true;
    if (CEPQueryDialog* dialog = EPQueryDialog())
        dialog->SetQueryPassive(resistor);
    return resistor;
}

// ---- the dialog ---------------------------------------------------------------------------------

void CEPQueryDialog::SetSearch(std::string_view text)
{
    m_search = Cut(std::string(text), kSearchLimit);
    Changed();
}

// Each lookup goes through the layer id and then the unique id, so a deleted layer or item gives
// null instead of a dangling pointer. Layer id 0 stands for no current resistor.
CDbItem* CEPQueryDialog::Current() const
{
    CLayerTable* design = GetLayerTable();
    CLayer* layer = design && m_layerId ? design->FindLayerById(m_layerId) : nullptr;
    if (!layer)
        return nullptr;
    const int index = layer->FindItemByUID(static_cast<int>(m_uid));
    CItemSlot* slot = index >= 0 ? layer->GetSlot(index) : nullptr;
    return slot && slot->HasLiveItem() ? slot->item : nullptr;
}

void CEPQueryDialog::SetQueryPassive(CDbItem* item)
{
    if (Marked(item) && !OnPassiveLayer(item))
        item = GetResistorOfBar(item);
    // Cleared before the test below, so the early return also leaves no current resistor.
    m_layerId = 0;
    m_uid = 0;
    if (!Marked(item)) {
        m_search.clear();
        m_info.clear();
        Changed();
        return;
    }
    m_layerId = item->GetLayer()->ID;
    m_uid = item->GetUniqueId();
    m_search = HasDesignator(item) ? Cut(DesignatorText(item), kSearchLimit) : "No Reference Designator Assigned";
    const TPt<int> at = item->GetLocation();
    // Reached without links when the flash was found by its designator; the text then says so in
    // place of the ohms.
    if (PassiveLinksExist(item))
        m_info = "Ohms: " + GetResistanceText(item) + ", Location: " + FormatCoord(at.x) + ", " + FormatCoord(at.y);
    else
        m_info = "Invalid Embedded Passive, Location: " + FormatCoord(at.x) + ", " + FormatCoord(at.y);
    m_info = Cut(m_info, kInfoLimit);
    Changed();
    // The listener runs after the texts are complete and Changed has been called. It is not told
    // when the dialog is emptied.
    if (m_shown)
        m_shown(item);
}

bool CEPQueryDialog::Find()
{
    CLayerTable* design = GetLayerTable();
    const std::string text = m_search;
    // Without a layer table the search counts as failed and gives the same note.
    CDbItem* found = design ? FindPassiveByRefDes(*design, text) : nullptr;
    if (!found) {
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Embedded Passive: \"" + text + "\" not found.");
        return false;
    }
    // A match that lacks the embedded-passive mark gives false without a note.
    return ShowPassive(found) != nullptr;
}

namespace {

// The stepped-to resistor becomes current and is shown; nothing found clears the current one.
CDbItem* StepTo(CEPQueryDialog& dialog, CDbItem* item)
{
    if (!item) {
        dialog.SetQueryPassive(nullptr);
        return nullptr;
    }
    return ShowPassive(item) ? item : nullptr;
}

}  // namespace

CDbItem* CEPQueryDialog::First()
{
    CLayerTable* design = GetLayerTable();
    return StepTo(*this, design ? FirstValidPassive(*design) : nullptr);
}

CDbItem* CEPQueryDialog::Last()
{
    CLayerTable* design = GetLayerTable();
    return StepTo(*this, design ? LastValidPassive(*design) : nullptr);
}

CDbItem* CEPQueryDialog::Next()
{
    CLayerTable* design = GetLayerTable();
    // When the current resistor is gone, Current gives null and the step starts over at the first
    // one; Previous starts at the last in the same way.
    return StepTo(*this, design ? NextValidPassive(*design, Current()) : nullptr);
}

CDbItem* CEPQueryDialog::Previous()
{
    CLayerTable* design = GetLayerTable();
    return StepTo(*this, design ? PrevValidPassive(*design, Current()) : nullptr);
}

void CEPQueryDialog::ClearHighlights()
{
    // With nothing shown the prompt is left alone. The current resistor is kept in either case, so
    // Next goes on from it after clearing.
    if (!QueryPassiveShown())
        return;
    ClearQueryHighlight();
    SetPrompt("Query Embedded Passive", kQueryPassivePrompt);
}

// Spaces, tabs and commas separate the numbers, in any amount. "120, -40" gives 120 and -40, while
// "120", "1 2 3" and "1 x" give nothing.
std::optional<std::pair<int, int>> ParsePassiveQueryPosition(std::string_view text)
{
    int values[2] = {0, 0};
    std::size_t i = 0;
    int count = 0;
    // A text over 64 characters never enters the loop, so it ends with a count of 0 and is
    // refused.
    while (i < text.size() && text.size() <= 64) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
            ++i;
            continue;
        }
        if (count == 2)
            return std::nullopt;
        int v = 0;
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
        // A number too large for an int is reported through ec, so it is refused along with those
        // outside the limit.
        if (r.ec != std::errc() || v < -kQueryPositionLimit || v > kQueryPositionLimit)
            return std::nullopt;
        values[count++] = v;
        i = static_cast<std::size_t>(r.ptr - text.data());
    }
    if (count != 2)
        return std::nullopt;
    return std::make_pair(values[0], values[1]);
}

std::optional<std::pair<int, int>> CEPQueryDialog::StoredPosition() const
{
    return ParsePassiveQueryPosition(ProfileGetString("Settings", "QueryEPPos"));
}

void CEPQueryDialog::SavePosition(int x, int y) const
{
    // Written in the form ParsePassiveQueryPosition reads. The range is not checked here, so a
    // value beyond the limit is stored but refused when read.
    ProfilePutString("Settings", "QueryEPPos", std::to_string(x) + " " + std::to_string(y));
}

CEPQueryDialog* EPQueryDialog() { return DialogSlot().get(); }

// Creates the dialog on the first call and returns the same one until CloseEPQueryDialog drops it;
// do not keep the reference across a close.
CEPQueryDialog& OpenEPQueryDialog()
{
    std::shared_ptr<CEPQueryDialog>& slot = DialogSlot();
    if (!slot)
        slot = std::make_shared<CEPQueryDialog>();
    return *slot;
}

void CloseEPQueryDialog() { DialogSlot().reset(); }
