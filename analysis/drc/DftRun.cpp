/*
 * Runs the test point checks of one analysis pass, types 95 to 101, on the top and then the bottom
 * outer layer. RunDft checks what the run needs, brings the netlist up to date and calls RunSides
 * inside the analysis frame. RunSides makes one CDftSideRun per side; its Build must come before
 * RunCheck, because it turns the side's test points into flashes on a scratch layer with a sorted
 * index that the distance checks walk. Errors go to the pass and markers to the highlight layer. A
 * check that returns false ends the remaining checks of that side only.
 */
#include "analysis/drc/DftRun.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/drc/DataRun.h"
#include "analysis/drc/DftParts.h"
#include "analysis/drc/DrcRun.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "core/Session.h"
#include "fab/ItemGap.h"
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
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "netlist/NetlistCheck.h"
#include "netlist/external/ExternalNets.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"
#include "platform/Settings.h"

// Maps a layer's side to the code that the external net points and the part bodies use: 1 stays 1,
// 2 becomes 3. Code 0 stands for a layer with neither side, and a point must have the same code to
// take part in that layer's run.
int DftRunSideCode(const CLayer& outerLayer)
{
    switch (outerLayer.Side) {
    case 1:
        return 1;
    case 2:
        return 3;
    default:
        return 0;
    }
}

// Exposure 1 can be probed from either side, 3 only with side code 1 and 2 only with side code 3.
// With side code 0 just exposure 1 counts, and an unknown side code makes nothing probeable.
bool IsProbeable(int exposure, int sideCode)
{
    switch (sideCode) {
    case 0:
        return exposure == 1;
    case 1:
        return exposure == 1 || exposure == 3;
    case 3:
        return exposure == 1 || exposure == 2;
    default:
        return false;
    }
}

namespace {

class CNoDftPartBodies final : public IDftPartBodies {
public:
    std::vector<tagDFTPARTBODY> PartBodies(CLayerTable&, int) override { return {}; }
};

constinit TPort<IDftPartBodies, CNoDftPartBodies> dftPartBodiesPort;

}  // namespace

IDftPartBodies::~IDftPartBodies() = default;

void SetDftPartBodies(IDftPartBodies* bodies) { dftPartBodiesPort.Install(bodies); }

// Answers null, not the empty implementation, when nothing is installed. DftChecksBuilt depends on
// this to tell a missing provider from a design without parts.
IDftPartBodies* GetDftPartBodies() { return dftPartBodiesPort.IsInstalled() ? &dftPartBodiesPort.Get() : nullptr; }

namespace {

constexpr int kDftCommand = 2330;
constexpr int kDftMarkerDiameter = 100;
constexpr int kDftComponentChord = 1000;

// The round D-code of the polygon markers, kept while it stays that round.
int& DftMarkerDCode()
{
    // Holds -1 until the first polygon marker is drawn. MarkPolygon gets a reference and writes
    // the new code back through it, so later markers reuse it.
    static CSessionValue<int> code(SessionTier::Domain, "dft.markerDCode", -1);
    return *code;
}
constexpr int kDftIndexCell = 635000;  // 0.25 inch
constexpr int kDftDepth = 6;

int DftFirstLayerOfType(CLayerTable& table, int type)
{
    // The lowest layer number wins when several layers have the type, and empty table entries are
    // passed over. Callers must test for -1 before they ask the table for the layer.
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* l = table.GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

// The items of a layer by the left edge of their extents, for the window searches.
class CDftItemsByX {
public:
    // Takes the box of each live item once and sorts by left edge. The boxes are copies and the
    // items plain pointers, so the layer must not change while this index is in use. The boxes
    // follow the extents mode in force now, which RunSides has set to true size.
    explicit CDftItemsByX(CLayer& layer)
    {
        for (int64_t k = 0, c = layer.GetSlotCount(); k < c; ++k) {
            CItemSlot* slot = layer.GetSlot(k);
            if (!slot || !slot->HasLiveItem())
                continue;
            const TRct<int> box = slot->item->GetExtents();
            if (box.IsEmpty())
                continue;
            m_items.push_back({box, slot->item});
            // The widest item bounds how far left of a window an item can start and still reach
            // into it; Collect needs this as its starting point.
            m_widest = std::max<int64_t>(m_widest, int64_t(box.x2) - box.x1);
        }
        std::sort(m_items.begin(), m_items.end(), [](const Placed& a, const Placed& b) { return a.box.x1 < b.box.x1; });
    }
    // Fills the list with the items whose boxes meet the window, in order of their left edges. It
    // is a box test only, so callers still have to measure the real shapes. Whatever the list held
    // before is dropped.
    void Collect(const TRct<int>& r, std::vector<CDbItem*>& out) const
    {
        out.clear();
        // With a widest item of 500 and a window from x 1000 to 1200, the walk starts at left edge
        // 500 and ends after 1200. Starting at 1000 would miss a long item that begins at 700 and
        // runs into the window.
        const int64_t from = int64_t(r.x1) - m_widest;
        auto it = std::lower_bound(m_items.begin(), m_items.end(), from,
                                   [](const Placed& p, int64_t v) { return p.box.x1 < v; });
        for (; it != m_items.end() && it->box.x1 <= r.x2; ++it)
            if (it->box.Intersect(r))
                out.push_back(it->item);
    }

private:
    struct Placed {
        TRct<int> box;
        CDbItem* item;
    };
    std::vector<Placed> m_items;
    int64_t m_widest = 0;
};

// One side's run: the test points as flashes of a scratch layer, its index and what the checks
// share (the error cap, the window, the markers on the highlight layer).
class CDftSideRun {
public:
    // The setup must have a current pass, since it is dereferenced here; RunDft makes sure of
    // that. The setup, table and outer layer are kept by reference and must outlive the run.
    CDftSideRun(CAnalysisSetup& setup, CLayerTable& table, CLayer& outer)
        : m_setup(setup), m_pass(*setup.GetCurrentPass()), m_table(table), m_outer(outer)
    {
    }

    // Makes the layer of the side's test points and its index; false when no point takes part.
    void Build()
    {
        sideCode = DftRunSideCode(m_outer);
        // The scratch layer gets the number just past the table's last layer, so it shares no
        // number with a layer of the design. It takes over the type and side of the real outer
        // layer.
        m_layer = std::make_unique<CLayer>(LF_TEMPORARY, &m_table, m_table.GetCount());
        m_layer->Type = m_outer.Type;
        m_layer->Side = m_outer.Side;
        if (!m_layer->Init(false))
            throw CMallocException();
        CApertureList& apertures = *m_table.GetApertureList();
        // The nets are used without a null test: RunDft returns before this when there are none.
        CExternalNets* nets = GetExternalNets();
        std::vector<CExternalNetPt*> added;
        for (const auto& net : nets->Nets())
            for (const auto& p : net->points) {
                if (!p->IsTestable() || p->side != sideCode || !IsProbeable(p->GetExposure(), sideCode))
                    continue;
                // A point without a pad of its own has nothing to measure.
                if (p->padShape < 0 || p->padWidth <= 0)
                    continue;
                // A pad without a height is taken as equally high and wide: width 400 and height 0
                // give 400 by 400.
                const int height = p->padHeight > 0 ? p->padHeight : p->padWidth;
                const int d =
                    apertures.FindOrAddHiddenShape(p->padShape, p->padWidth, height, ApTypeThruHole, -1, true, true);
                if (d < 0 || !m_layer->AddFlash(p->location, d, 0, 0, 0, false))
                    continue;
                // Reached only when the flash was really added. A point recorded without its flash
                // would shift every later match in the loop below.
                added.push_back(p.get());
            }
        // Pairs the live flashes with the points by position: the first flash belongs to the first
        // point added, and so on. This holds as long as the slots keep the order of adding, so
        // nothing else may be put on this layer before the loop.
        size_t n = 0;
        for (int64_t k = 0, c = m_layer->GetSlotCount(); k < c && n < added.size(); ++k)
            if (CItemSlot* slot = m_layer->GetSlot(k); slot && slot->HasLiveItem())
                m_points[slot->item] = added[n++];
        // A copy: adding a marker's D-code drops the list's table.
        const tagAPINFO* info = apertures.GetInfoTable();
        // One entry more than kDCodeCount, so that the code kDCodeCount itself is a valid index.
        // Width, Height and PadPolygon clamp to the same range.
        m_apertures.assign(info, info + kDCodeCount + 1);
        m_index = std::make_unique<CSortedLayerItems>(m_layer.get(), m_setup.flags, kDftIndexCell);
        m_padMarks.assign(static_cast<size_t>(std::max(m_index->padCount, 0)), 0);
    }

    // The spacing is read through a cast to CDrcCheck before the type is looked at, so only checks
    // of that class may be passed in; RunSides filters by type first. False means that the side
    // should stop, while a type not listed here counts as done.
    bool RunCheck(CAnalysisCheck& check)
    {
        const int rule = static_cast<const CDrcCheck&>(check).spacing;
        switch (check.checkType) {
        case 95:
            return TpToTp(rule);
        case 96:
            return TpToExposedCopper(rule);
        case 97:
            return TpToMillPath(rule);
        case 98:
            return TpToBorder(rule);
        case 99:
            return TpToComponent(rule);
        case 100:
            return TpToMask(rule);
        case 101:
            return TpMissing();
        default:
            return true;
        }
    }

    int sideCode = 0;

private:
    size_t PadCount() const { return static_cast<size_t>(std::max(m_index->padCount, 0)); }
    const CPadRec& Pad(size_t i) const { return m_index->pads[i]; }
    CExternalNetPt* PointOf(const CDbItem* flash) const
    {
        auto it = m_points.find(flash);
        return it == m_points.end() ? nullptr : it->second;
    }
    int Width(const CPadRec& p) const { return m_apertures[std::clamp(p.code, 0, kDCodeCount)].width; }
    int Height(const CPadRec& p) const { return m_apertures[std::clamp(p.code, 0, kDCodeCount)].height; }
    // The box around the pad's centre, widened on each side by the given amount. A pad at x 1000
    // with width 300 and 90 to grow spans 760 to 1240. The sums are made in 64 bits and clamped,
    // so that a pad near the end of the int range does not wrap round to the other side. The
    // amount can be negative when a rule is below 10.
    TRct<int> PadBox(const CPadRec& p, int grow) const
    {
        const int64_t hx = Width(p) / 2 + int64_t(grow), hy = Height(p) / 2 + int64_t(grow);
        auto c = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
        return TRct<int>(c(p.x - hx), c(p.y - hy), c(p.x + hx), c(p.y + hy));
    }
    bool AtCap() const { return m_setup.CountErrors() >= m_setup.maxErrors; }
    bool OutsideWindow(const TRct<int>& r) const
    {
        // Outside window mode nothing is ever ruled out. Callers pass the grown box, so a pad just
        // beyond the window still counts if its search area reaches in.
        return (m_setup.flags & CAnalysisSetup::kWindowMode) && !r.Intersect(m_setup.window);
    }
    // The error's extents are the pad's rectangle, or the union of both pads when a second point
    // is given. The pointer then goes to the pass's error list and is not kept here.
    void Append(CDftTpError* e, const CExternalNetPt& p, const CExternalNetPt* other = nullptr)
    {
        TRct<int> r = p.GetPadRect();
        if (other)
            r.Union(other->GetPadRect());
        e->SetExtents(r);
        m_pass.Errors().Append(e);
    }
    // Fills what all point errors share. The caller decides whether the limit or the full rule is
    // shown as required, adds its own fields and then calls Append; until then the new object is
    // in no list.
    template <class Error>
    Error* NewError(int required, int actual, CExternalNetPt& p)
    {
        auto* e = new Error;
        e->required = required;
        e->actual = actual;
        e->testPointId = p.GetUniqueId();
        e->side = p.side == ExNetBottom ? 3 : 1;
        return e;
    }
    // Draws a pad's marker once per side run, however many checks report it. The checks also read
    // the same marks as a quick test: a pair is looked up in the reported list only once its pad
    // is already marked.
    void MarkPad(size_t i)
    {
        if (m_padMarks[i])
            return;
        m_padMarks[i] = 1;
        MarkFlash(TPt<int>(Pad(i).x, Pad(i).y), Pad(i).code);
    }
    void MarkFlash(const TPt<int>& at, int dcode)
    {
        if (CLayer* hili = m_setup.HighlightLayerRecord()) {
            hili->AddFlash(at, dcode, 0, 0, 0, false);
            hili->modified = 1;
        }
    }
    // The outline (not filled) drawn with a round of 100.
    void MarkPolygon(const CPolygon& polygon)
    {
        CLayer* hili = m_setup.HighlightLayerRecord();
        if (!hili)
            return;
        CApertureList& apertures = *m_table.GetApertureList();
        int& code = DftMarkerDCode();
        // The kept code may have been removed or given another shape since the last marker, so it
        // is used only while it is still a round of the right size. Otherwise a new one is found
        // or added.
        if (code < 0 || !apertures.IsDefined(code) || apertures.GetWidth(code) != kDftMarkerDiameter ||
            apertures.GetShape(code) != ApShapeRound)
            code = apertures.FindOrAddRound(kDftMarkerDiameter, true);
        if (code < 0)
            return;
        CDbPoly marker(polygon);
        marker.SetRaster(false);
        marker.SetDCode(code);
        hili->AddItem(&marker, 0, false, false);
        hili->modified = 1;
    }

    bool TpToTp(int rule)
    {
        // The gap is held to 10 less than the rule, as in most checks here: a rule of 100 gives a
        // limit of 90, so a gap of 89 is reported with 90 as required and a gap of 90 passes.
        const int limit = rule - 10;
        // Half the largest pad dimension on the side. The index is sorted by pad centre, so the
        // search must allow for the biggest possible neighbour.
        int maxHalf = 0;
        for (size_t i = 0; i < PadCount(); ++i)
            maxHalf = std::max(maxHalf, std::max(Width(Pad(i)), Height(Pad(i))) / 2);
        // The loops meet two close pads twice, once from each pad. This list keeps the second
        // meeting from making a second error.
        CReportedPairList pairs;
        const auto begin = m_index->pads.begin(), end = begin + static_cast<std::ptrdiff_t>(PadCount());
        for (size_t i = 0; i < PadCount(); ++i) {
            CheckAbort();
            const CPadRec& p = Pad(i);
            const int halfWidth = Width(p) / 2;
            const TRct<int> search = PadBox(p, limit);
            // The leftmost centre that can still matter. For a pad at x 10000 with half width 200,
            // a largest half of 300 and a limit of 90, this is 9410: a neighbour there ends at
            // 9710, exactly 90 left of this pad's edge at 9800. A negative limit is taken as 0 so
            // that it does not narrow the search.
            const int64_t from = int64_t(p.x) - maxHalf - halfWidth - std::max(limit, 0);
            auto first = std::lower_bound(begin, end, from, [](const CPadRec& r, int64_t v) { return r.x < v; });
            for (auto it = first; it != end; ++it) {
                const size_t k = static_cast<size_t>(it - begin);
                if (k == i)
                    continue;
                const CPadRec& q = *it;
                if (int64_t(p.x) + halfWidth + limit + halfWidth < int64_t(q.x) - maxHalf)
                    break;  // sorted by x: nothing further right can reach
                if (!search.Intersect(PadBox(q, 0)))
                    continue;
                // After the box test: the walk meets every pad of the columns within reach.
                if (m_padMarks[i] && m_padMarks[k] && pairs.Contains(95, p.item, q.item))
                    continue;
                // The edge test answers only yes or no, so the actual gap is measured just for the
                // pairs it lets through. That measured gap has the last word and goes into the
                // error.
                if (EdgesCloserThan(p, q, m_apertures.data(), m_apertures.data(), limit,
                                    static_cast<int>(m_setup.flags))) {
                    const int d = MeasureAnalysisGap(p.item, q.item);
                    if (d < limit) {
                        if (AtCap())
                            return false;
                        CExternalNetPt* a = PointOf(p.item);
                        CExternalNetPt* b = PointOf(q.item);
                        if (a && b) {
                            pairs.Add(95, p.item, q.item);
                            auto* e = NewError<CDftTp2TpError>(limit, d, *a);
                            e->otherTestPointId = b->GetUniqueId();
                            Append(e, *a, b);
                        }
                    }
                }
                MarkPad(i);
                MarkPad(k);
            }
        }
        return true;
    }

    bool TpToMillPath(int rule)
    {
        // Without pads there is no first pad to tell the side from, and nothing to measure.
        if (PadCount() == 0)
            return true;
        CDrillData drills(&m_table);
        drills.keepExtra = true;
        // The drill layer is changed in a local copy, so the design's own netlist settings stay as
        // they are.
        tagNETLIST_SETTINGS settings = GetDesignEnv().Netlists[0];
        settings.DrillLayer = m_pass.drillLayer;
        drills.Build(&settings);
        // All points of a run lie on the same side, so the first one is enough to choose the outer
        // layer whose drill data is walked.
        const CExternalNetPt* firstPoint = PointOf(Pad(0).item);
        const int outerType = firstPoint && firstPoint->side == ExNetTop ? LT_TOP : LT_BOTTOM;
        const int outer = DftFirstLayerOfType(m_table, outerType);
        const int limit = rule - 10;
        CReportedPairList pairs;
        for (size_t i = 0; i < PadCount(); ++i) {
            CheckAbort();
            const CPadRec& p = Pad(i);
            const TRct<int> search = PadBox(p, limit);
            if (OutsideWindow(search))
                continue;
            CDrillDataIterator it(drills, outer);
            for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next())
                for (const tagDRILLREC& hole : entry->points) {
                    if (AtCap())
                        return false;
                    CDbItem* item = DrillRecordItem(&m_table, *entry, hole);
                    if (!item)
                        continue;
                    if ((m_setup.flags & CAnalysisSetup::kIgnoreSelGroup) && item->IsSelected())
                        continue;
                    // The hole's box is compared with the pad's search box first, which spares the
                    // exact measurement for the far holes that make up the rest of the list.
                    const int h = hole.size / 2;
                    const TRct<int> box(hole.pt.x - h, hole.pt.y - h, hole.pt.x + h, hole.pt.y + h);
                    if (!search.Intersect(box))
                        continue;
                    if (m_padMarks[i] && pairs.Contains(97, item, p.item))
                        continue;
                    const int d = MeasureAnalysisGap(p.item, item);
                    if (d >= limit)
                        continue;
                    CExternalNetPt* a = PointOf(p.item);
                    if (!a)
                        continue;
                    pairs.Add(97, p.item, item);
                    auto* e = NewError<CDftTp2RoutError>(limit, d, *a);
                    SetAnalysisItemRefFromItem(e->millPath, item);
                    Append(e, *a);
                    MarkPad(i);
                    // A hole can be near several pads and then gives an error for each, but its
                    // marker, a round of the hole's own size, is drawn only once.
                    if (!m_holeMarks.count(item)) {
                        m_holeMarks[item] = 1;
                        const int code =
                            m_table.GetApertureList()->FindOrAddShape(ApShapeRound, hole.size, 0, ApTypeThruHole, -1, true);
                        if (code >= 0)
                            MarkFlash(hole.pt, code);
                    }
                }
        }
        return true;
    }

    bool TpToBorder(int rule)
    {
        const int limit = rule - 10;
        CLayer* border = m_setup.borderLayer >= 0 ? m_table.GetLayer(m_setup.borderLayer) : nullptr;
        // The setup's number may name a layer of another type, so the type is tested as well.
        // Without a border layer the check returns false, which also ends the checks that follow
        // it on this side.
        if (!border || border->Type != LT_BORDER)
            return false;
        CSortedLayerItems index(border, SLI_NO_PADS, kDftIndexCell);
        std::vector<CPadRec> segments;
        for (int j = 0; j < index.drawCount; ++j) {
            // Border draws are turned into pad records so that EdgesCloserThan can take them. The
            // start is in x and y, and the other end in the layer and tool fields, which is how
            // the marker below reads them.
            CPadRec seg;
            const CDrawRec& d = index.draws[static_cast<size_t>(j)];
            d.ToSegment(index.ends[static_cast<size_t>(d.endIndex)], d.endIndex, seg);
            segments.push_back(seg);
        }
        std::vector<uint8_t> segmentMarks(segments.size(), 0);
        CReportedPairList pairs;
        for (size_t i = 0; i < PadCount(); ++i) {
            if (AtCap())
                return false;
            CheckAbort();
            const CPadRec& p = Pad(i);
            const TRct<int> search = PadBox(p, limit);
            if (OutsideWindow(search))
                continue;
            for (size_t s = 0; s < segments.size(); ++s) {
                const CPadRec& seg = segments[s];
                if (m_padMarks[i] && segmentMarks[s] && pairs.Contains(98, seg.item, p.item))
                    continue;
                if (!EdgesCloserThan(p, seg, m_apertures.data(), m_apertures.data(), limit, kEdgeTouchMode))
                    continue;
                const int d = MeasureAnalysisGap(p.item, seg.item);
                if (d >= limit)
                    continue;
                if (AtCap())
                    return false;
                CExternalNetPt* a = PointOf(p.item);
                if (!a)
                    continue;
                pairs.Add(98, p.item, seg.item);
                auto* e = NewError<CDftTp2BorderError>(limit, d, *a);
                e->otherLayer.SetIndex(m_setup.borderLayer);
                Append(e, *a);
                MarkPad(i);
                if (!segmentMarks[s]) {
                    if (CLayer* hili = m_setup.HighlightLayerRecord()) {
                        hili->AddDraw(TPt<int>(seg.x, seg.y), TPt<int>(seg.layer, seg.tool), seg.code, 0, 0, 0,
                                      false);
                        hili->modified = 1;
                    }
                    // One item can supply several segments, while reported pairs are kept by item.
                    // Marking all segments of the item lets the test at the top of the loop skip
                    // the rest of them for this pad.
                    for (size_t t = 0; t < segments.size(); ++t)
                        if (segments[t].item == seg.item)
                            segmentMarks[t] = 1;
                }
            }
        }
        return true;
    }

    // Copper of another net that the same side's mask leaves open, nearer to the pad than the rule.
    bool TpToExposedCopper(int rule)
    {
        const int limit = rule - 10;
        CDftItemsByX copper(m_outer);
        // The first mask layer of the same side as the points: top for side code 1, bottom for the
        // others.
        const int maskNumber = DftFirstLayerOfType(m_table, sideCode == 1 ? LT_MASK_TOP : LT_MASK_BOT);
        CLayer* mask = maskNumber >= 0 ? m_table.GetLayer(maskNumber) : nullptr;
        // Without a mask layer this stays null and the copper is measured uncut, as if all of it
        // were open.
        std::unique_ptr<CDftItemsByX> openings = mask ? std::make_unique<CDftItemsByX>(*mask) : nullptr;
        std::vector<CDbItem*> items, maskItems;
        for (size_t i = 0; i < PadCount(); ++i) {
            CheckAbort();
            const CPadRec& p = Pad(i);
            const TRct<int> search = PadBox(p, limit);
            if (OutsideWindow(search))
                continue;
            if ((m_setup.flags & CAnalysisSetup::kIgnoreSelGroup) && p.item->IsSelected())
                continue;
            CExternalNetPt* point = PointOf(p.item);
            if (!point)
                continue;
            copper.Collect(search, items);
            if (items.empty())
                continue;
            const CExternalNet* net = NetOf(point);
            // Copper of the point's own net is no neighbour to keep away from and is dropped.
            // Clear items stay in the list whatever their net, so that the polygon conversion
            // still gets them. If the point's net is not found, nothing is dropped.
            if (net)
                items.erase(std::remove_if(items.begin(), items.end(),
                                           [&](const CDbItem* c) {
                                               return !c->IsClear() && SameNet(*net, static_cast<STRID>(c->GetNet()));
                                           }),
                            items.end());
            if (items.empty())
                continue;
            std::unique_ptr<CZandroPolyList> polys = ItemListToPolyList(items, false);
            if (!polys)
                throw CMallocException();
            if (openings) {
                openings->Collect(search, maskItems);
                if (!maskItems.empty()) {
                    std::unique_ptr<CZandroPolyList> open = ItemListToPolyList(maskItems, false);
                    if (!open)
                        throw CMallocException();
                    // Only the copper inside the openings is left after this; copper under the
                    // mask cannot raise an error. An empty result means that nothing near the pad
                    // is exposed.
                    polys.reset(polys->Intersection(open.get(), kDftDepth));
                    if (!polys)
                        throw CMallocException();
                }
            }
            if (polys->IsEmpty())
                continue;
            std::unique_ptr<CZandroPolyList> pad = PadPolygon(p);
            CZandroPt onCopper, onPad;
            const double raw = polys->DDist(*pad, onCopper, onPad);
            // A distance beyond 1e300 either way is no real measurement and would not fit an int.
            // It is replaced by the rule itself, which for a positive rule counts as far enough.
            int d = raw < 1e300 && raw > -1e300 ? static_cast<int>(std::lround(raw)) : rule;
            // INT_MIN has no positive counterpart, so std::abs below would overflow on it.
            if (d == INT_MIN)
                d = rule;
            // Here the full rule decides and is shown as required, while the limit only sized the
            // search box. With a rule of 100, a distance of 60 is reported, 100 passes, and -40 is
            // reported as 40.
            if (d > 0 && d >= rule)
                continue;
            auto* e = NewError<CDftTp2ExposedCopperError>(rule, std::abs(d), *point);
            e->otherLayer.SetIndex(m_outer.GetNumber());
            Append(e, *point);
        }
        return true;
    }

    // The pad as a w by h rectangle, turned by the point's rotation about its centre. A flash
    // without a point, or a whole number of turns, takes the unrotated path and so avoids rounding
    // the corners.
    std::unique_ptr<CZandroPolyList> RotatedPad(const CPadRec& p, int w, int h) const
    {
        const CExternalNetPt* point = PointOf(p.item);
        const int rotation = point ? point->padRotation : 0;
        if (rotation % 360000 == 0)
            return RectAtPointToPolyList(TPt<int>(p.x, p.y), w, h);
        // The rotation is in thousandths of a degree, so 90000 is a quarter turn. A 400 by 200 pad
        // then has its corner at (-200, -100) moved to (100, -200).
        const double a = rotation / 1000.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        TPt<int> corners[5];
        const double hx = w / 2.0, hy = h / 2.0;
        const double dx[4] = {-hx, hx, hx, -hx}, dy[4] = {-hy, -hy, hy, hy};
        for (int k = 0; k < 4; ++k)
            corners[k] = TPt<int>(p.x + static_cast<int>(std::lround(dx[k] * c - dy[k] * s)),
                                  p.y + static_cast<int>(std::lround(dx[k] * s + dy[k] * c)));
        // The first corner is repeated to close the outline, hence five points for four corners.
        corners[4] = corners[0];
        return PointsToPolyList(corners, 5);
    }

    // Finds the net by looking for the very same point object in all nets, so the cost grows with
    // the number of points in the design. Null means that no net holds it.
    const CExternalNet* NetOf(const CExternalNetPt* point) const
    {
        if (CExternalNets* nets = GetExternalNets())
            for (const auto& net : nets->Nets())
                for (const auto& q : net->points)
                    if (q.get() == point)
                        return net.get();
        return nullptr;
    }
    // An item belongs to the net if its own net is the external name, the matched internal net or
    // one of the internal nets that the external net touches. Copper without a net never matches
    // and so counts as foreign.
    static bool SameNet(const CExternalNet& net, STRID itemNet)
    {
        if (!itemNet)
            return false;
        return itemNet == net.name || (net.internalNet && itemNet == net.internalNet) ||
            net.TouchesInternalNet(itemNet);
    }


    std::unique_ptr<CZandroPolyList> PadPolygon(const CPadRec& p) const
    {
        const int w = Width(p), h = Height(p);
        // The circle's size is rounded to an even number, half the width first: 100 stays 100, 101
        // becomes 102. Each shape other than a round is treated as a rectangle of the pad's width
        // and height, which is exact only for rectangular pads.
        auto pad = m_apertures[std::clamp(p.code, 0, kDCodeCount)].shape == ApShapeRound
            ? CircleToPolyList(TPt<int>(p.x, p.y), 2 * static_cast<int>(std::lround(w * 0.5)))
            : RotatedPad(p, w, h);
        if (!pad)
            throw CMallocException();
        return pad;
    }

    // How the pad sits in the same side's mask openings.
    bool TpToMask(int rule)
    {
        if (PadCount() == 0)
            return true;
        const CExternalNetPt* firstPoint = PointOf(Pad(0).item);
        const int maskNumber =
            DftFirstLayerOfType(m_table, firstPoint && firstPoint->side == ExNetTop ? LT_MASK_TOP : LT_MASK_BOT);
        // A side without a mask layer has nothing to measure.
        CLayer* mask = maskNumber >= 0 ? m_table.GetLayer(maskNumber) : nullptr;
        // Unlike a missing border layer, a missing mask returns true, so the side's later checks
        // still run.
        if (!mask)
            return true;
        const int limit = rule - 10;
        CDftItemsByX openings(*mask);
        std::vector<CDbItem*> items;
        for (size_t i = 0; i < PadCount(); ++i) {
            if (AtCap())
                return false;
            CheckAbort();
            const CPadRec& p = Pad(i);
            const TRct<int> search = PadBox(p, limit);
            if (OutsideWindow(search))
                continue;
            openings.Collect(search, items);
            if (m_setup.flags & CAnalysisSetup::kIgnoreSelGroup)
                items.erase(std::remove_if(items.begin(), items.end(), [](const CDbItem* c) { return c->IsSelected(); }),
                            items.end());
            if (items.empty())
                continue;
            CExternalNetPt* point = PointOf(p.item);
            if (!point)
                continue;
            std::unique_ptr<CZandroPolyList> open = ItemListToPolyList(items, false);
            if (!open)
                throw CMallocException();
            // A positive gap means that pad and opening lie apart, which this check does not
            // report. Zero means that their edges touch or cross, and a negative value that one
            // lies inside the other; the branches below sort out which one.
            const int e = PadToMaskSignedGap(*PadPolygon(p), *open);
            int value = 0;
            if (e > 0)
                continue;
            if (e == 0) {
                if (limit <= 0)
                    continue;
                value = 0;
            } else {
                // The sign alone does not tell whether the pad or the opening is the outer one, so
                // the areas of their boxes are compared.
                TRct<int> itemsBox = TRct<int>::Empty();
                for (const CDbItem* c : items)
                    itemsBox.Cover(c->GetExtents());
                const TRct<int> padBox = PadBox(p, 0);
                auto area = [](const TRct<int>& r) {
                    return r.IsEmpty() ? 0.0 : (double(r.x2) - r.x1) * (double(r.y2) - r.y1);
                };
                // With a limit of 40 and a gap of -30, a pad larger than the openings is reported
                // as -30, the amount by which it extends under the mask. A smaller pad is reported
                // as 30, its clearance inside the opening. At -50 the smaller pad passes, while
                // the larger one is reported whatever the amount.
                if (area(padBox) > area(itemsBox))
                    value = e;
                else if (-e < limit)
                    value = -e;
                else
                    continue;
            }
            auto* err = NewError<CDftTp2SolderMaskError>(limit, value, *point);
            err->otherLayer.SetIndex(maskNumber);
            Append(err, *point);
        }
        return true;
    }

    // The first part body of the point's side nearer to its pad than the rule: one part per point.
    bool TpToComponent(int rule)
    {
        const int limit = rule - 10;
        struct Body {
            // Points into the parts list below, so that list must be complete before the first
            // body is made and must not change afterwards.
            const tagDFTPARTBODY* part;
            CPolygon polygon;
            TRct<int> box;
        };
        const int side = sideCode == 1 || sideCode == 3 ? sideCode : 0;
        std::vector<tagDFTPARTBODY> parts;
        // With side code 0, or without a provider, the list stays empty and the check reports
        // nothing.
        if (side && GetDftPartBodies())
            parts = GetDftPartBodies()->PartBodies(m_table, side);
        std::vector<Body> bodies;
        for (const tagDFTPARTBODY& part : parts)
            for (const auto& outline : part.outlines) {
                if (outline.size() < 2)
                    continue;
                CPolygon polygon(outline.data(), static_cast<unsigned>(outline.size()));
                // The box has to be taken before the polygon is moved into the list on the next
                // line.
                const TRct<int> box = polygon.GetExtents();
                bodies.push_back({&part, std::move(polygon), box});
            }
        for (size_t i = 0; i < PadCount(); ++i) {
            if (AtCap())
                return false;
            CheckAbort();
            const CPadRec& p = Pad(i);
            CExternalNetPt* point = PointOf(p.item);
            const TRct<int> search = PadBox(p, limit);
            if (!point || OutsideWindow(search))
                continue;
            // Stops at the first body that is too near, in the order the provider gave, which need
            // not be the nearest one.
            for (const Body& body : bodies)
                if (CheckComponentPolygon(*body.part, body.polygon, body.box, *point, i, search, limit))
                    break;
        }
        return true;
    }

    // True when the body comes nearer to the pad than the limit (reported while below the cap).
    bool CheckComponentPolygon(const tagDFTPARTBODY& part, const CPolygon& polygon, const TRct<int>& box,
                               CExternalNetPt& point, size_t pad, const TRct<int>& search, int limit)
    {
        if (!box.Intersect(search))
            return false;
        CDbPoly body(polygon);
        // The body is measured as a filled shape, whereas its marker shows only the outline.
        body.SetRaster(true);
        CItemGap gap;
        gap.arcStep = kDftComponentChord;
        MeasureItemGap(gap, Pad(pad).item, &body);
        // Clamped before rounding, so that a huge distance still fits an int and simply counts as
        // far away.
        const int d = static_cast<int>(std::lround(std::clamp(gap.distance, double(INT_MIN), double(INT_MAX))));
        if (d >= limit)
            return false;
        if (m_setup.CountErrors() < m_setup.maxErrors) {
            auto* e = NewError<CDftTp2ComponentError>(limit, d, point);
            e->componentName = part.name;
            Append(e, point);
            MarkPad(pad);
            MarkPolygon(polygon);
        }
        // True even when the cap kept the error from being added, since the body was found too
        // near either way. The caller then leaves this point and stops at the cap on the next pad.
        return true;
    }

    // Looks at the nets and not at the scratch layer, and uses no spacing. Nets with one point or
    // none are skipped. The question is put for each side on its own: a net that can be probed
    // only from the top is reported by the bottom's run.
    bool TpMissing()
    {
        CExternalNets* nets = GetExternalNets();
        if (!nets)
            return true;
        for (const auto& net : nets->Nets()) {
            if (net->points.size() <= 1)
                continue;
            // The same conditions as in Build, except for the pad size. A point without a pad of
            // its own therefore satisfies its net here, although no distance is measured for it.
            const bool found = std::any_of(net->points.begin(), net->points.end(), [&](const auto& p) {
                return p->IsTestable() && p->side == sideCode && IsProbeable(p->GetExposure(), sideCode);
            });
            if (found)
                continue;
            if (AtCap())
                return false;
            auto* e = new CDftTpMissingError;
            // This field holds the net's id here, as there is no point to name, and the extents
            // are those of the whole net.
            e->testPointId = net->GetId();
            e->side = sideCode == 3 ? 3 : 1;
            e->SetExtents(net->GetExtents());
            m_pass.Errors().Append(e);
        }
        return true;
    }

    CAnalysisSetup& m_setup;
    CAnalysisPass& m_pass;
    CLayerTable& m_table;
    CLayer& m_outer;
    // Owns the flashes that the index and the point map refer to. It is declared before the index
    // so that the index is destroyed first.
    std::unique_ptr<CLayer> m_layer;
    std::unique_ptr<CSortedLayerItems> m_index;
    // Indexed by D-code, and fixed when Build copied it: codes added later for markers are not in
    // here.
    std::vector<tagAPINFO> m_apertures;
    // Leads from a flash on the scratch layer back to its test point. Checks skip a pad that has
    // no entry.
    std::unordered_map<const CDbItem*, CExternalNetPt*> m_points;
    std::unordered_map<const CDbItem*, uint8_t> m_holeMarks;
    // One mark per pad by its place in the index, shared by all checks of the side.
    std::vector<uint8_t> m_padMarks;
};

bool IsDftCheckType(int type) { return type >= 95 && type <= 101; }

// TP/Component needs the part bodies: without them, selected, it fails the run.
bool DftChecksBuilt(CAnalysisPass& pass)
{
    // Goes through the whole pass without stopping at the first failure, so that each affected
    // check gets its own log line. Checks that are not selected or not active do not matter.
    bool ok = true;
    for (const CAnalysisCheck* c : pass.Checks()) {
        if (c->checkType != 99 || !c->selected || !c->IsActive() || GetDftPartBodies())
            continue;
        AddLogLine(std::string("Pass ") + pass.GetName() + ": the check \"" + c->GetName() +
                       "\" is not available in this version.",
                   LOG_ERROR);
        ok = false;
    }
    return ok;
}

bool RunSides(CAnalysisSetup& setup, CAnalysisPass& pass, CLayerTable& table)
{
    // The searches need the items' true extents.
    struct CTrueSizeScope {
        // The initializer reads the old mode before the constructor body changes it. The
        // destructor puts it back even if a check throws, for instance on lack of memory.
        bool was = GetTrueSizeExtents();
        CTrueSizeScope() { SetTrueSizeExtents(true); }
        ~CTrueSizeScope() { SetTrueSizeExtents(was); }
        CTrueSizeScope(const CTrueSizeScope&) = delete;
        CTrueSizeScope& operator=(const CTrueSizeScope&) = delete;
    } trueSize;
    for (int type : {LT_TOP, LT_BOTTOM}) {
        // Only the first layer of each type is looked at, and only if the pass includes it. A side
        // whose layer is not in the pass is skipped without a message.
        const int number = DftFirstLayerOfType(table, type);
        if (number < 0 || std::find(pass.layers.begin(), pass.layers.end(), number) == pass.layers.end())
            continue;
        CDftSideRun run(setup, table, *table.GetLayer(number));
        run.Build();
        for (CAnalysisCheck* c : pass.Checks()) {
            if (!IsDftCheckType(c->checkType) || !c->selected || !c->IsActive())
                continue;
            SetPromptText((std::string("Processing ") + c->GetName()).c_str());
            // Leaves only this side's checks. The other side still gets its turn, with marks,
            // index and points of its own.
            if (!run.RunCheck(*c))
                break;
        }
    }
    return true;
}

class CProgramDftRun final : public IDftRun {
public:
    // The leading colons pick the free function. Without them the name would find this method,
    // which would call itself without end.
    bool RunDft(CAnalysisSetup& setup) override { return ::RunDft(setup); }
};

}  // namespace

bool RunDft(CAnalysisSetup& setup)
{
    ClearAbort();
    CAnalysisPass* pass = setup.GetCurrentPass();
    CLayerTable* table = GetLayerTable();
    // Without external nets there are no test points, so the run counts as done. This comes before
    // the other conditions, so a missing pass or part provider is no failure in that case.
    if (!GetExternalNets())
        return true;
    if (!pass || !table || !table->GetApertureList() || !DftChecksBuilt(*pass))
        return false;
    // A user abort ends the run, but a netlist that is not valid only gives a warning. The checks
    // then go on with the nets the items have, which matters most to the exposed copper check, as
    // it compares nets.
    if (!EnsureNetlist(*table, kDftCommand, !GetDesignEnv().MacroRunning, -1, false)) {
        if (IsAborted())
            return false;
        AddLogLine("DFT:Netlist not valid.", LOG_WARNING);
    }
    BeginAbortCheck(true);
    // Fills in the first border layer when none was chosen. The choice stays in the setup after
    // the run; if the design has no border layer it remains -1 and the border check returns false.
    if (setup.borderLayer < 0)
        setup.borderLayer = DftFirstLayerOfType(*table, LT_BORDER);
    const bool ok = RunAnalysisFrame(setup, *pass, *table, "DFT", [&] {
        // The polygon cache lasts as long as this call, so it covers both sides and ends before
        // the table's own polygon caches are discarded below.
        const CAnalysisPolyCacheScope cache;
        return RunSides(setup, *pass, *table);
    });
    table->DiscardPolygonCaches();
    return ok;
}

IDftRun& ProgramDftRun()
{
    // One object serves the whole program and is made on the first call. It holds no state, as
    // each run keeps its own in CDftSideRun.
    static CProgramDftRun run;
    return run;
}
