/*
 * Marks flashes on the top and bottom layers with IF_MID_POINT according to how the copper of
 * their net leaves them. Flashes are grouped by net, and the nets are worked through one at a
 * time: their pads, their copper and the through items that join the two sides are taken out of
 * the groups and not used again. Each pad is classified from what remains of its grown outline
 * once the copper is subtracted, and a pad joined to one on the other side is decided together
 * with it. Groups and copper must be built before the first net is taken. An abort keeps the marks
 * made so far.
 */
#include "io/import/batch/MidPoints.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "platform/UiPort.h"

namespace {

// The pad grows by this much before the net's copper is taken away: what is left shows how many
// ways the copper leaves the pad.
constexpr int kMidPointRing = -5080;
constexpr int kMidPointDepth = 3;

// Items of a layer grouped by net, the groups in the order their first items come.
class CMidPointNets {
public:
    void Add(CDbItem* item)
    {
        // emplace leaves a known net's index alone, so a second item of that net joins the
        // existing group and the group order stays that of first appearance.
        const auto [it, fresh] = m_index.emplace(item->GetNet(), m_groups.size());
        if (fresh)
            m_groups.push_back({item->GetNet(), {}, false});
        m_groups[it->second].items.push_back(item);
    }
    // The items of the net, taken out (none when the net has none left).
    std::vector<CDbItem*> Take(std::uint64_t net)
    {
        const auto it = m_index.find(net);
        if (it == m_index.end() || m_groups[it->second].taken)
            return {};
        // The emptied group stays in place, because the indexes in m_index refer to positions; the
        // flag makes FirstNet pass over it and a second Take return nothing.
        m_groups[it->second].taken = true;
        return std::move(m_groups[it->second].items);
    }
    // The net of the first item not yet taken; 0 when every item is.
    std::uint64_t FirstNet()
    {
        // m_next only moves forward, so walking through the nets costs one pass in total.
        // Returning 0 as the end mark works because items without a net are never added.
        while (m_next < m_groups.size() && m_groups[m_next].taken)
            ++m_next;
        return m_next < m_groups.size() ? m_groups[m_next].net : 0;
    }
    std::vector<std::uint64_t> Nets() const
    {
        std::vector<std::uint64_t> nets;
        for (const auto& g : m_groups)
            nets.push_back(g.net);
        return nets;
    }

private:
    struct Group {
        std::uint64_t net;
        std::vector<CDbItem*> items;
        bool taken;
    };
    std::vector<Group> m_groups;
    std::unordered_map<std::uint64_t, std::size_t> m_index;
    std::size_t m_next = 0;
};

// The net copper of a layer for the nets of a list, made in one pass and handed out once.
class CMidPointCopper {
public:
    CMidPointCopper(CLayer* layer, const std::vector<std::uint64_t>& nets)
    {
        if (!layer || nets.empty())
            return;
        std::vector<std::unique_ptr<CZandroPolyList>> lists = MakeNetPolyLists(*layer, nets);
        // This relies on lists[i] belonging to nets[i], in the order the nets were passed in.
        for (std::size_t i = 0; i < nets.size(); ++i)
            m_lists.emplace(nets[i], std::move(lists[i]));
    }
    std::unique_ptr<CZandroPolyList> Take(std::uint64_t net)
    {
        const auto it = m_lists.find(net);
        return it == m_lists.end() ? nullptr : std::move(it->second);
    }

private:
    std::unordered_map<std::uint64_t, std::unique_ptr<CZandroPolyList>> m_lists;
};

// The working state of one side for the net in hand: current is the pad being judged, pads holds
// those still waiting. The items belong to their layer, the copper to this struct.
struct CMidPointSide {
    CDbItem* current = nullptr;
    std::unique_ptr<CZandroPolyList> copper;
    const CLayerWindowPolys* mask = nullptr;  // the side's mask layer when mask information is wanted
    std::deque<CDbItem*> pads;

    // The mask stays, since it is set once for the run while the rest changes with each net.
    void Reset()
    {
        copper.reset();
        pads.clear();
        current = nullptr;
    }
};

void MarkMidPoint(CDbItem* pad, bool on)
{
    if (pad)
        pad->SetFlag(IF_MID_POINT, on);
}

std::unique_ptr<CZandroPolyList> PadPolys(const CDbItem& pad)
{
    auto list = std::make_unique<CZandroPolyList>();
    AddItemPolys(*list, &pad, false);
    return list;
}

// 0 no pad; 1 a ring with its hole is left (no copper leaves the pad); 2 one piece without a hole
// (copper leaves one way), or the pad is not one polygon; 3 none or several pieces.
int ClassifyPad(const CMidPointSide& side)
{
    if (!side.current)
        return 0;
    // A pad of several polygons, or of none, could leave several pieces without any trace, so it
    // is not measured.
    const std::unique_ptr<CZandroPolyList> pad = PadPolys(*side.current);
    if (pad->NumPolys() != 1)
        return 2;
    std::unique_ptr<CZandroPolyList> grown(pad->Size(kMidPointRing, kMidPointDepth));
    if (!grown)
        return 3;
    std::unique_ptr<CZandroPolyList> left;
    if (side.copper && !side.copper->IsEmpty())
        left.reset(grown->Subtract(side.copper.get(), kMidPointDepth));
    else
        left = std::move(grown);
    if (!left || left->NumPolys() != 1)
        return 3;
    return left->GetFirst()->Obj()->HasVoids() ? 1 : 2;
}

bool IsPadMaskCovered(const CMidPointSide& side)
{
    if (!side.mask || !side.current)
        return false;
    // Shapes on the mask layer count as openings: a pad is covered when none overlaps it. Without
    // a mask the answer is false, so pads then count as open.
    std::unique_ptr<CZandroPolyList> openings = side.mask->Window(side.current->GetExtents());
    if (!openings || openings->IsEmpty())
        return true;
    const std::unique_ptr<CZandroPolyList> pad = PadPolys(*side.current);
    std::unique_ptr<CZandroPolyList> common(pad->Intersection(openings.get(), 6));
    return !common || common->IsEmpty();
}

// The item is removed from the list, so one through item pairs at most one pad of the side being
// worked on.
CDbItem* TakeTouchingItem(const CDbItem* pad, std::vector<CDbItem*>& list)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (pad->TouchesItem(*it)) {
            CDbItem* item = *it;
            list.erase(it);
            return item;
        }
    return nullptr;
}

bool TakeTouchingPad(CMidPointSide& side, const CDbItem* item)
{
    if (!item)
        return false;
    for (auto it = side.pads.begin(); it != side.pads.end(); ++it) {
        // current is set before the test, so after a failed search it holds the last pad tried;
        // use it only when the result is true.
        side.current = *it;
        if (item->TouchesItem(*it)) {
            side.pads.erase(it);
            return true;
        }
    }
    return false;
}

// Decides p's current pad and, if a through item joins it to a pad of o, that pad as well. The
// partner leaves o's queue, so it is not judged twice. Only classes 1 and 2 look for a partner; a
// class 3 pad is marked at once and leaves the through items and o's pads for others.
void DecidePad(CMidPointSide& p, CMidPointSide& o, std::vector<CDbItem*>& touching)
{
    switch (ClassifyPad(p)) {
    case 3:
        MarkMidPoint(p.current, true);
        break;
    case 1: {
        MarkMidPoint(p.current, false);
        if (!TakeTouchingPad(o, TakeTouchingItem(p.current, touching)))
            break;
        switch (ClassifyPad(o)) {
        case 1: MarkMidPoint(o.current, false); break;
        // The mask is asked about the ring pad p, although the mark goes to o: an open p marks o,
        // a covered p clears it.
        case 2: MarkMidPoint(o.current, !IsPadMaskCovered(p)); break;
        case 3: MarkMidPoint(o.current, true); break;
        default: break;
        }
        break;
    }
    case 2: {
        if (!TakeTouchingPad(o, TakeTouchingItem(p.current, touching))) {
            MarkMidPoint(p.current, false);
            break;
        }
        switch (ClassifyPad(o)) {
        case 1:
            MarkMidPoint(o.current, false);
            MarkMidPoint(p.current, !IsPadMaskCovered(o));
            break;
        case 2:
        case 3:
            // Copper leaves on both sides of the joined pair, so both pads are marked and the mask
            // has no say.
            MarkMidPoint(p.current, true);
            MarkMidPoint(o.current, true);
            break;
        default: MarkMidPoint(p.current, false); break;
        }
        break;
    }
    default:
        break;
    }
}

void ProcessSide(CMidPointSide& p, CMidPointSide& o, std::vector<CDbItem*>& touching)
{
    while (!p.pads.empty()) {
        CheckAbort();
        p.current = p.pads.front();
        p.pads.pop_front();
        DecidePad(p, o, touching);
    }
    if (o.pads.empty())
        return;
    // What is left in o found no partner. Judged against an empty side, these pads are marked only
    // when they are class 3.
    CMidPointSide alone;
    while (!o.pads.empty()) {
        CheckAbort();
        o.current = o.pads.front();
        o.pads.pop_front();
        DecidePad(o, alone, touching);
    }
}

void Assign(CMidPointSide& side, std::vector<CDbItem*> pads, std::unique_ptr<CZandroPolyList> copper)
{
    side.Reset();
    side.pads.assign(pads.begin(), pads.end());
    side.copper = std::move(copper);
}

// The first list's layer, with the bottom layer for the second list when there is one.
void MidPointRun(CLayerTable& table, CLayer& firstLayer, CLayer* bottom, CMidPointNets& first,
                 CMidPointNets& second, CMidPointNets& third, bool useMask)
{
    CMidPointSide a, b, c;
    std::unique_ptr<CLayerWindowPolys> topMask, bottomMask;
    if (useMask) {
        if (CLayer* mask = table.FindLayerByType(LT_MASK_TOP))
            topMask = std::make_unique<CLayerWindowPolys>(*mask);
        if (CLayer* mask = table.FindLayerByType(LT_MASK_BOT))
            bottomMask = std::make_unique<CLayerWindowPolys>(*mask);
        a.mask = topMask.get();
        b.mask = bottomMask.get();
    }
    // Nets() is read here, before any Take, and the copper for the whole layer is made at once
    // instead of once per net.
    CMidPointCopper firstCopper(&firstLayer, first.Nets());
    CMidPointCopper secondCopper(bottom, second.Nets());
    std::vector<CDbItem*> touching;
    for (std::uint64_t net = first.FirstNet(); net; net = first.FirstNet()) {
        CheckAbort();
        Assign(a, first.Take(net), firstCopper.Take(net));
        touching = third.Take(net);
        if (!bottom) {
            ProcessSide(a, c, touching);
            continue;
        }
        // Taking the net from second as well keeps the later loop to nets that have pads on the
        // bottom layer only.
        Assign(b, second.Take(net), secondCopper.Take(net));
        ProcessSide(a, b, touching);
    }
    // Nets without a top pad have nothing to pair with, so no through items are fetched for them.
    touching.clear();
    if (bottom)
        for (std::uint64_t net = second.FirstNet(); net; net = second.FirstNet()) {
            CheckAbort();
            Assign(b, second.Take(net), secondCopper.Take(net));
            ProcessSide(b, c, touching);
        }
}

void CollectNetFlashes(CLayer& layer, CMidPointNets& out)
{
    for (std::int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        // The run never visits a flash without a net, so an old mark is cleared here. Flashes with
        // a net get theirs set or cleared when they are decided.
        if (slot->item->GetNet())
            out.Add(slot->item);
        else
            slot->item->ClearFlag(IF_MID_POINT);
    }
}

void CollectNetItems(CLayer& layer, CMidPointNets& out)
{
    for (std::int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetNet())
            out.Add(slot->item);
    }
}

// The run with abort checking, every failure reported here.
template <class Run>
void GuardedMidPointRun(Run&& run)
{
    BeginAbortCheck(true);
    // Declared outside the try block, so abort checking ends after the handlers have run, and also
    // when the macro exception is passed on.
    struct End {
        ~End() { EndAbortCheck(); }
    } end;
    try {
        run();
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CCommandAbortException& e) {
        // A user's own abort brings up no message box; its reason is still logged if there is one.
        if (!e.IsUserAbort())
            ShowMessage(MsgOk | (e.GetMsgIcon() & MsgIconMask), e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CMacroErrorException&) {
        // A macro's abort ends the macro.
        throw;
    } catch (...) {
        AddLogLine("Unknown exception during midpoint identification.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception during midpoint identification.");
    }
}

}  // namespace

// True means that a top or bottom layer was found, not that the run finished: failures are
// reported inside the guard and, macro errors apart, do not reach the caller.
bool IdentifyMidPoints(CLayerTable& table, int layer, bool useMask)
{
    // The touch tests and the mask window need the pads' true extents, not their centres.
    struct TrueSize {
        // The member initialiser runs before the constructor body, so it holds the setting to
        // restore.
        bool before = GetTrueSizeExtents();
        TrueSize() { SetTrueSizeExtents(true); }
        ~TrueSize() { SetTrueSizeExtents(before); }
    } trueSize;
    CLayer* top = table.FindLayerByType(LT_TOP);
    CLayer* bottom = table.FindLayerByType(LT_BOTTOM);
    if (top && bottom) {
        CMidPointNets first, second, third;
        CollectNetFlashes(*top, first);
        CollectNetFlashes(*bottom, second);
        // A layer number out of range, such as -1, leaves third empty: no pads are paired and only
        // class 3 pads are marked.
        if (CLayer* through = layer >= 0 && layer < table.GetCount() ? table.GetLayer(layer) : nullptr)
            CollectNetItems(*through, third);
        GuardedMidPointRun([&] { MidPointRun(table, *top, bottom, first, second, third, useMask); });
        return true;
    }
    if (CLayer* only = top ? top : bottom) {
        CMidPointNets first, none, noItems;
        CollectNetFlashes(*only, first);
        // The mask is consulted only for joined pairs, which cannot occur with a single layer, so
        // it is not loaded.
        GuardedMidPointRun([&] { MidPointRun(table, *only, nullptr, first, none, noItems, false); });
        return true;
    }
    const char* text = "A top or bottom layer must exist to identify midpoints.";
    AddLogLine(text, LOG_WARNING);
    if (!GetDesignEnv().MacroRunning)
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

void ClearLayerMidPointMarks(CLayer& layer)
{
    for (std::int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
            slot->item->ClearFlag(IF_MID_POINT);
    }
}

// Either layer may be missing; the other is still cleared.
void ClearMidPointMarks(CLayerTable& table)
{
    for (CLayer* layer : {table.FindLayerByType(LT_TOP), table.FindLayerByType(LT_BOTTOM)})
        if (layer)
            ClearLayerMidPointMarks(*layer);
}
