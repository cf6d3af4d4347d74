/*
 * Draws an outline round the two-pin candidates of the visible board sides while a user reviews
 * them, and moves the view from one pad-sharing group to the next. Begin records the side layers'
 * visibility, builds the outlines on a temporary layer and registers them as a highlight; End
 * takes this down and puts the visibility back. In between, ShowBoardSide may flip the sides, and
 * RemoveStaleHighlights brings the outlines in line with a candidate set that picks have shrunk.
 * The outline items and the candidates they stand for are kept in two lists with matching indices.
 */
#include "assembly/identify/TwoPinReview.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "analysis/AnalysisView.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"

namespace {

// Entry i here and entry i of kBottomKinds are the same kind of layer on opposite sides. The loops
// below pair them by index, so both arrays must keep the same order and length.
constexpr int kTopKinds[4] = {LT_TOP, LT_SILK_TOP, LT_MASK_TOP, LT_PASTE_TOP};
constexpr int kBottomKinds[4] = {LT_BOTTOM, LT_SILK_BOT, LT_MASK_BOT, LT_PASTE_BOT};
constexpr int kViewMargin = 254000;  // 0.1 inch

// A layer type the design lacks counts as hidden.
bool Shows(const CLayerTable& design, int type)
{
    const CLayer* l = design.FindLayerByType(type);
    return l && l->Visibility != 0;
}

// The rectangle fills at least 40 % of the view (by area); an empty view never holds it.
bool FillsView(const TRct<int>& r)
{
    const TRct<int> view = AnalysisView().GetViewRect();
    // The areas are computed in double because a view of one inch square, 2540000 by 2540000,
    // already exceeds a 32-bit int.
    const double va = static_cast<double>(view.Width()) * view.Height();
    return va > 0 && static_cast<double>(r.Width()) * r.Height() >= 0.4 * va;
}

TRct<int> Grown(TRct<int> r, int d)
{
    r.Inflate(d);
    return r;
}

}  // namespace

SideLayerVisibility SaveSideLayerVisibility(const CLayerTable& design)
{
    SideLayerVisibility v;
    for (int i = 0; i < 4; ++i) {
        v.top[i] = Shows(design, kTopKinds[i]);
        v.bottom[i] = Shows(design, kBottomKinds[i]);
        v.either[i] = v.top[i] || v.bottom[i];
    }
    // The first kind, the outer copper, counts as shown on either side even when both of its
    // layers are hidden.
    v.either[0] = true;
    return v;
}

bool RestoreSideLayerVisibility(CLayerTable& design, const SideLayerVisibility& saved)
{
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        for (int side = 0; side < 2; ++side) {
            CLayer* l = design.FindLayerByType(side == 0 ? kTopKinds[i] : kBottomKinds[i]);
            const bool want = side == 0 ? saved.top[i] : saved.bottom[i];
            if (l && (l->Visibility != 0) != want) {
                l->SetVisible(want ? 1 : 0, false);
                changed = true;
            }
        }
    return changed;
}

bool AnyTopSideLayerVisible(const CLayerTable& design)
{
    return std::any_of(std::begin(kTopKinds), std::end(kTopKinds), [&](int t) { return Shows(design, t); });
}

bool AnyBottomSideLayerVisible(const CLayerTable& design)
{
    return std::any_of(std::begin(kBottomKinds), std::end(kBottomKinds), [&](int t) { return Shows(design, t); });
}

// Flips the kinds that are in view to one side. With top copper shown and both silk layers hidden,
// asking for the bottom hides top copper and shows bottom copper, while silk stays hidden.
bool ShowBoardSide(CLayerTable& design, bool top)
{
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        CLayer* t = design.FindLayerByType(kTopKinds[i]);
        CLayer* b = design.FindLayerByType(kBottomKinds[i]);
        if (!((t && t->Visibility != 0) || (b && b->Visibility != 0)))
            continue;
        if (t && (t->Visibility != 0) != top) {
            t->SetVisible(top ? 1 : 0, false);
            changed = true;
        }
        if (b && (b->Visibility != 0) == top) {
            b->SetVisible(top ? 0 : 1, false);
            changed = true;
        }
    }
    tagDESIGNENV& env = GetDesignEnv();
    if (changed && env.ViewTopParts && !env.ViewBottomParts) {
        env.ViewTopParts = top ? 1 : 0;
        env.ViewBottomParts = top ? 0 : 1;
    }
    return changed;
}

// A group number outside 1..groups, or one no candidate carries, answers top.
bool IsCandidateOnTop(const CFP2PinsSet& set, int group, int groups)
{
    if (group < 1 || group > groups)
        return true;
    for (const std::vector<CFP2Pins>* list : {&set.top, &set.bottom})
        for (const CFP2Pins& c : *list)
            if (c.group == group)
                return c.top;
    return true;
}

CTwoPinReview::CTwoPinReview(CLayerTable& design) : m_design(design) {}

CTwoPinReview::~CTwoPinReview() { End(); }

bool CTwoPinReview::Begin(const CFP2PinsSet& set)
{
    // A slot number alone does not prove the highlight is still ours, so the data address
    // registered with it is compared too. If it matches, the review is already running and nothing
    // is rebuilt.
    if (m_slot >= 0 && AnalysisView().IsHighlightProcData(m_slot, &m_outlines))
        return true;
    m_saved = SaveSideLayerVisibility(m_design);
    m_outlines.clear();
    m_outlined.clear();
    m_rect = TRct<int>::Empty();
    if (!m_layer) {
        m_table = std::make_unique<CLayerTable>();
        m_layer = std::make_unique<CLayer>(LF_TEMPORARY, m_table.get(), 0);
        if (!m_layer->Init(false)) {
            // Both pointers go back to null, so End sees no shown layer and a later Begin tries
            // again.
            m_layer.reset();
            m_table.reset();
            return false;
        }
    }
    m_layer->Visibility = 1;
    m_colour = ProgramColors().IndexFromName("DarkSlateGray");
    m_layer->FlashColor = m_layer->DrawColor = static_cast<uint32_t>(m_colour);
    CApertureList* apertures = m_design.GetApertureList();
    if (m_dcode < 0 && apertures)
        m_dcode = apertures->AddHiddenShape(ApShapeRound, 2540, 2540, ApTypeThruHole, 0, false);
    const bool sides[2] = {AnyTopSideLayerVisible(m_design), AnyBottomSideLayerVisible(m_design)};
    for (int side = 0; side < 2; ++side) {
        if (!sides[side])
            continue;
        for (const CFP2Pins& c : side == 0 ? set.top : set.bottom) {
            const TRct<int> r = CandidateOutline(c);
            // The layer stores its own copy of the item.
            CDbPoly outline(r.x1, r.y1, r.x2, r.y2);
            outline.SetRaster(false);
            outline.SetDCode(m_dcode);
            // A failed add skips both lists, which keeps their indices in step.
            if (!m_layer->AddItem(&outline, 0, false, false))
                continue;
            m_outlines.push_back(CDbSelectedItem{0, m_layer->GetSlot(m_layer->GetSlotCount() - 1)});
            m_outlined.push_back(c);
            m_rect.Cover(r);
        }
    }
    if (m_outlines.empty())
        return false;
    // The highlight is registered with the addresses of these members, so it has to be removed
    // before they are cleared or destroyed.
    m_slot = AnalysisView().AddHighlightProc(&m_outlines, &m_colour);
    if (FillsView(m_rect))
        AnalysisView().CallHighlightProc(m_slot, -2, 1, 13);
    else
        AnalysisView().SetViewWindow(Grown(m_rect, kViewMargin));
    return true;
}

// Can be called repeatedly, and the destructor relies on that: a second call finds no slot, layer
// or aperture and leaves the visibility alone.
void CTwoPinReview::End()
{
    if (m_slot >= 0 && AnalysisView().IsHighlightProcData(m_slot, &m_outlines))
        AnalysisView().RemoveHighlightProc(m_slot);
    m_slot = -1;
    m_outlines.clear();
    m_outlined.clear();
    const bool wasShown = m_layer != nullptr;
    // The layer was built with a pointer to the table, so it goes first. The hidden aperture its
    // outlines use is deleted after both.
    m_layer.reset();
    m_table.reset();
    if (m_dcode >= 0) {
        if (CApertureList* apertures = m_design.GetApertureList())
            apertures->DeleteHidden(m_dcode);
        m_dcode = -1;
    }
    if (wasShown) {
        RestoreSideLayerVisibility(m_design, m_saved);
        AnalysisView().AutoRedraw();
    }
}

namespace {

// Pad order, rotation and group number are ignored, so a candidate still matches after the set is
// sorted or renumbered.
bool SameCandidate(const CFP2Pins& a, const CFP2Pins& b)
{
    return a.top == b.top && a.footprint == b.footprint && a.SamePads(b);
}

}  // namespace

bool CTwoPinReview::RemoveCandidateHighlight(const CFP2Pins& c)
{
    for (size_t i = 0; i < m_outlined.size(); ++i) {
        if (!SameCandidate(m_outlined[i], c))
            continue;
        if (CDbItem* item = m_outlines[i].GetItem(); item && m_layer)
            m_layer->DeleteItem(item, false, true, true);
        m_outlines.erase(m_outlines.begin() + static_cast<std::ptrdiff_t>(i));
        m_outlined.erase(m_outlined.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

int CTwoPinReview::RemoveStaleHighlights(const CFP2PinsSet& set)
{
    // The stale ones are copied out first, because removing a highlight erases from m_outlined,
    // the list being walked here.
    std::vector<CFP2Pins> stale;
    for (const CFP2Pins& shown : m_outlined) {
        const std::vector<CFP2Pins>& list = shown.top ? set.top : set.bottom;
        if (std::none_of(list.begin(), list.end(), [&](const CFP2Pins& c) { return SameCandidate(c, shown); }))
            stale.push_back(shown);
    }
    int removed = 0;
    for (const CFP2Pins& c : stale)
        removed += RemoveCandidateHighlight(c) ? 1 : 0;
    return removed;
}

// Moves the view to the first candidate of group n. When that group is gone it steps on, looking
// at three numbers at most: if 5 was resolved and 6 follows, 6 is shown and returned. The caller
// should carry on from the returned number; an empty set returns n and leaves the view as it is.
int CTwoPinReview::ShowCandidate(const CFP2PinsSet& set, int n, bool forward)
{
    if (set.Empty())
        return n;
    int shown = n;
    for (int tries = 0; tries < 3; ++tries) {
        for (const std::vector<CFP2Pins>* list : {&set.top, &set.bottom})
            for (const CFP2Pins& c : *list)
                if (c.group == shown) {
                    AnalysisView().SetViewWindow(Grown(c.extents, kViewMargin));
                    return shown;
                }
        shown = NextTwoPinGroup(set, shown, forward);
    }
    return shown;
}
