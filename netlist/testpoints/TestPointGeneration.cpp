/*
 * Generates test points for the active sides of the design. GenerateTestPoints makes its checks
 * and asks its questions before anything changes, then turns each side's pads into candidates
 * whose state comes from the number of connections. Candidates of the two sides may be linked
 * through their drill, after which each side's points are placed and the redundant ones removed.
 * The order matters: pairing needs both lists complete, and the bottom side looks at what the top
 * side has already placed. Most failures are reported within the step and turn into a result,
 * while a macro error passes on to the caller. Options, sides and the probe map are shared through
 * DefaultRecords().TestPoints.
 */
#include "netlist/testpoints/TestPointGeneration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/TestPointItems.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "model/UserProp.h"
#include "core/StringTable.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "netlist/NetlistCheck.h"
#include "netshared/EdgeSpacing.h"
#include "netshared/SortedLayerItems.h"
#include "platform/UiPort.h"

namespace {

// A progress bar over a number of steps, each after an abort check; it ends with its scope,
// however the step ends.
class CTpgProgress {
public:
    // A total of at least 1 keeps the division in Step valid for an empty list.
    CTpgProgress(const std::string& caption, std::int64_t total)
        : m_handle(BeginProgress(caption.c_str())), m_total(std::max<std::int64_t>(total, 1))
    {}
    ~CTpgProgress() { EndProgress(m_handle); }
    CTpgProgress(const CTpgProgress&) = delete;
    CTpgProgress& operator=(const CTpgProgress&) = delete;
    void Step(std::int64_t steps = 1)
    {
        // The check may leave by an exception; the destructor then still closes the bar.
        CheckAbort();
        m_done += steps;
        // With a total of 200, 50 steps show 25 percent; the cap at 100 covers more steps than
        // announced.
        SetProgressPos(m_handle, static_cast<int>(std::min<std::int64_t>(100, 100 * m_done / m_total)));
    }

private:
    ProgressHandle m_handle;
    std::int64_t m_total;
    std::int64_t m_done = 0;
};

// Abortable abort checking for one step of the run, ended with its scope.
class CTpgAbortScope {
public:
    CTpgAbortScope() { BeginAbortCheck(true); }
    ~CTpgAbortScope() { EndAbortCheck(); }
    CTpgAbortScope(const CTpgAbortScope&) = delete;
    CTpgAbortScope& operator=(const CTpgAbortScope&) = delete;
};

bool TpgMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

std::string TpgFormat(const char* format, long a, long b = 0)
{
    // The format may use up to two %ld; with one, the second argument is ignored. Text beyond 255
    // characters is cut.
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A refusal before anything changed: logged, and shown unless a macro runs.
void TpgRefuse(const std::string& text)
{
    // The log line comes first and unconditionally, as it is all that a macro run leaves behind.
    AddLogLine(text, LOG_WARNING);
    if (!TpgMacroRunning())
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

bool TpgAsk(const std::string& text)
{
    return ShowMessage(MsgOkCancel | MsgIconWarning, "Warning", text) == IdOk;
}

CLayer* TpgCopperLayer(CLayerTable& table, const TestSideSettings& side)
{
    return table.FindLayerByType(side.Side ? LT_TOP : LT_BOTTOM);
}

CLayer* TpgTestLayer(CLayerTable& table, const TestSideSettings& side)
{
    const int n = side.GetTargetLayer();
    return table.IsValidLayer(n, false) ? table.GetLayer(n) : nullptr;
}

CLayer* TpgMaskLayer(CLayerTable& table, const TestSideSettings& side)
{
    // Null stands both for a mask that is not wanted and for a missing mask layer; the callers
    // then place without regard to a mask.
    if (!side.UseSolderMask)
        return nullptr;
    return table.FindLayerByType(side.Side ? LT_MASK_TOP : LT_MASK_BOT);
}

// A valid MCM/LTCC layer set: its drills are no plated holes of the pads.
bool TpgHasLtccSet(const CLayerTable& table)
{
    const CLayerSetList* sets = table.GetLayerSets();
    if (!sets)
        return false;
    for (int i = 0; i < sets->GetCount(); ++i)
        if (const CLayerSet* set = sets->GetAt(i); set && set->kind == LSK_MCM && set->IsValid())
            return true;
    return false;
}

const tagAPINFO* TpgInfo(const tagAPINFO* table, int code)
{
    return table && code > 0 && code < kDCodeCount ? &table[code] : nullptr;
}

int TpgHalfWidth(const tagAPINFO* table, int code)
{
    const tagAPINFO* info = TpgInfo(table, code);
    // An unknown aperture counts as having no width, which narrows the search for neighbours but
    // does not stop it.
    return info ? info->width / 2 : 0;
}

// Shows and logs the failure of a side's step; always false. A user's abort is shown and logged
// by nobody; a macro's error goes on to end the macro.
bool TpgReportFailure(const char* unknownText)
{
    // Rethrows the exception being handled to sort it by type, so this may only be called from
    // inside a catch block; elsewhere the bare throw would end the program.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ReportError("Memory allocation failure.", -2);
    } catch (const CMallocException&) {
        AddLogLine("Memory allocation failure.", LOG_ERROR);
        ReportError("Memory allocation failure.", -2);
    } catch (const CCommandAbortException& e) {
        // An abort without a reason text stays silent too.
        if (e.GetReason()[0] && !e.IsUserAbort()) {
            AddLogLine(e.GetReason(), e.GetLogType());
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        }
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CMacroErrorException&) {
        // This must stand before the catch-all, which would swallow the error and let the macro
        // run on.
        throw;
    } catch (...) {
        AddLogLine(unknownText, LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", unknownText);
    }
    return false;
}

// The design's drill data with its hits: a build without a build option reads no NC layer, and
// no pad would find its drill.
std::unique_ptr<CDrillData> TpgBuildDrills(CLayerTable& table)
{
    auto drills = std::make_unique<CDrillData>(&table);
    drills->keepExtra = true;
    drills->Build();
    return drills;
}

std::unique_ptr<CZandroPolyList> TpgItemPolys(CDbItem* item)
{
    std::vector<CDbItem*> items{item};
    return ItemListToPolyList(items, false);
}

template <class Visit>
void TpgEachPoly(const CZandroPolyList* list, Visit&& visit)
{
    if (!list)
        return;
    // The visitor returns false to stop the walk early.
    for (auto* n = list->GetFirst(); n; n = list->GetNext(n))
        if (n->Obj() && !visit(n->Obj()))
            return;
}

}  // namespace

void AddProbeCodes(CApertureList& apertures)
{
    auto& map = DefaultRecords().TestPoints.ProbeMap;
    const tagAPINFO* info = apertures.GetInfoTable();
    if (!info)
        return;
    // emplace adds only D-codes that are missing, so probe codes set by the user are kept.
    for (int d = 1; d < kDCodeCount; ++d)
        if (info[d].useCount > 0)
            map.emplace(d, 1);
}

std::vector<int> CountConnections(CSortedLayerItems& index, CApertureList& apertures, bool endsOnly,
                                  const std::string& caption)
{
    const tagAPINFO* info = apertures.GetInfoTable();
    const int pads = index.padCount;
    std::vector<int> counts(static_cast<size_t>(std::max(pads, 0)), 0);
    if (pads <= 0)
        return counts;
    // A step per pad and per draw, and with ends only one per pad's list and three per refinement.
    CTpgProgress progress(caption, std::int64_t(pads) + std::max(index.drawCount, 0) +
                                       (endsOnly ? std::int64_t(5) * pads : 0));
    // Lists of the connected items are needed only for the refinement; otherwise the vector stays
    // empty and must not be indexed.
    std::vector<std::vector<CDbItem*>> lists(endsOnly ? counts.size() : 0);
    if (endsOnly)
        for (int i = 0; i < pads; ++i)
            progress.Step();
    // Half the largest pad bounds how far any pad reaches from its centre, and so how wide the
    // search along x has to be.
    const int h = index.largestPad / 2;
    // Relies on the index keeping its pads sorted by x. The key is 64 bits wide, so subtracting
    // the reach cannot overflow.
    auto firstFrom = [&](int64_t x) {
        const auto begin = index.pads.begin();
        return static_cast<int>(std::lower_bound(begin, begin + pads, x,
                                                 [](const CPadRec& r, int64_t v) { return r.x < v; }) -
                                begin);
    };
    // Pads: each touching pair of one net once, so that a pad touching one other pad is an end.
    for (int i = 0; i < pads; ++i) {
        progress.Step();
        const CPadRec& p = index.pads[static_cast<size_t>(i)];
        const int e = TpgHalfWidth(info, p.code);
        // For a pad at x 1000 with half width 50 and a largest half of 100 the search starts at
        // 850: a pad centred further left cannot touch it.
        for (int k = firstFrom(int64_t(p.x) - e - h); k < pads; ++k) {
            const CPadRec& q = index.pads[static_cast<size_t>(k)];
            // The pads are in x order, so once one lies beyond reach the following ones do too.
            if (p.EndsLeftOf(e + h, q, 0))
                break;
            // Taking only k above i visits each pair once; both pads are then counted together.
            if (k <= i || q.net != p.net)
                continue;
            if (EdgesCloserThan(p, q, info, info, 0, kEdgeTouchMode)) {
                ++counts[static_cast<size_t>(i)];
                ++counts[static_cast<size_t>(k)];
                if (endsOnly) {
                    // Each pad lists the other one's item, the connection as seen from itself.
                    lists[static_cast<size_t>(i)].push_back(q.item);
                    lists[static_cast<size_t>(k)].push_back(p.item);
                }
            }
        }
    }
    // Draws: a polygon through its first record only; a segment the pad covers adds nothing.
    std::unordered_set<const CDbItem*> polygonsSeen;
    for (int d = 0; d < index.drawCount; ++d) {
        progress.Step();
        const CDrawRec& draw = index.draws[static_cast<size_t>(d)];
        // Draws without a net connect nothing that is to be tested.
        if (!draw.item || draw.net == 0)
            continue;
        if (draw.item->IsPoly() && !polygonsSeen.insert(draw.item).second)
            continue;
        CPadRec segment;
        draw.ToSegment(index.ends[static_cast<size_t>(draw.endIndex)], draw.endIndex, segment);
        const int e = TpgHalfWidth(info, draw.code);
        // In a segment record the layer member serves as the second x, so the smaller of the two
        // is the left end.
        const int64_t left = std::min<int64_t>(segment.x, segment.layer);
        for (int k = firstFrom(left - e - h); k < pads; ++k) {
            const CPadRec& q = index.pads[static_cast<size_t>(k)];
            if (segment.EndsLeftOf(e + h, q, 0))
                break;
            if (q.net != draw.net || !EdgesCloserThan(q, segment, info, info, 0, kEdgeTouchMode))
                continue;
            const int g = q.ClassifySegment(segment, nullptr, info);
            if (g != 0) {
                // The class is added as a number, so one draw may count for more than one
                // connection while it enters the list once.
                counts[static_cast<size_t>(k)] += g;
                if (endsOnly)
                    lists[static_cast<size_t>(k)].push_back(draw.item);
            }
        }
    }
    if (endsOnly)
        for (int i = 0; i < pads; ++i) {
            // The refinement must wait until pads and draws are both done: it judges the complete
            // list and then empties it.
            progress.Step(3);
            RefineEndPoint(index.pads[static_cast<size_t>(i)], lists[static_cast<size_t>(i)],
                           counts[static_cast<size_t>(i)], info);
        }
    return counts;
}

int GetEndState(int dcode, int count, const tagAPINFO* table)
{
    // The shape comes before the count: a moire is never a test location, however it is connected.
    // With an unknown aperture the count alone decides.
    const tagAPINFO* info = TpgInfo(table, dcode);
    if (info && info->shape == ApShapeMoire)
        return TP_NEVER;
    if (count == 0)
        return TP_ISOLATED;
    return count == 1 ? TP_END : TP_MIDDLE;
}

bool FindCandidates(CLayerTable& table, const TestSideSettings& side, TestPtList& out)
{
    // An inactive side succeeds with an empty list, so the run can treat both sides alike.
    if (!side.Active)
        return true;
    // Returning false here ends the whole run, the other side included.
    auto noPads = [] {
        AddLogLine("No pads to test.", LOG_INFORMATION);
        ShowMessage(MsgOk | MsgIconInformation, "Note", "No pads to test.");
        return false;
    };
    CLayer* copper = TpgCopperLayer(table, side);
    if (!copper || copper->IsEmpty(true) || !copper->GetApertureList())
        return noPads();
    try {
        CTpgAbortScope aborts;
        CSortedLayerItems index(copper, SLI_SKIP_CLEAR | SLI_DROP_REDUNDANT_DRAWS | SLI_DROP_REDUNDANT_PADS |
                                            SLI_NET_ONLY,
                                kDefaultIndexStep);
        if (index.padCount <= 0)
            return noPads();
        const std::string finding = TpgFormat("Finding Connections, layer %ld", copper->GetNumber() + 1);
        AddLogLine(finding, LOG_INFORMATION);
        SetPromptText(finding.c_str());
        CApertureList& apertures = *copper->GetApertureList();
        const std::vector<int> counts =
            CountConnections(index, apertures, (DefaultRecords().TestPoints.Options & kTestPointEnds) != 0, finding);
        const std::string creating = TpgFormat("Creating layer %ld test points...", copper->GetNumber() + 1);
        SetPromptText(creating.c_str());
        CTpgProgress progress(creating, index.padCount);
        const tagAPINFO* info = apertures.GetInfoTable();
        for (int i = 0; i < index.padCount; ++i) {
            progress.Step();
            const CPadRec& rec = index.pads[static_cast<size_t>(i)];
            auto c = std::make_unique<CTestPt>();
            c->position = TPt<int>(rec.x, rec.y);
            c->state = GetEndState(rec.code, counts[static_cast<size_t>(i)], info);
            const bool flash = rec.item && rec.item->GetType() == ITEM_FLASH;
            // Pads that are not flashes keep a place in the list but no pad pointer, and are
            // passed over when pairing and placing.
            c->pad = flash ? rec.item : nullptr;
            const tagAPINFO* ap = TpgInfo(info, rec.code);
            // A flash of 60 by 40 gives 40, the narrower way across; anything else gets the
            // default of 25400.
            c->size = flash && ap ? std::min(ap->width, ap->height) : 25400;
            // The candidates are allocated one by one, so the partner pointers taken later stay
            // good as long as the lists live.
            out.push_back(std::move(c));
        }
        return true;
    } catch (...) {
        return TpgReportFailure("Unknown exception failure during test point creation.");
    }
}

namespace {

// The first bottom candidate with a pad whose centre lies within 0.001 inch of the point.
CTestPt* TpgNearBottom(TestPtList& bottom, const TPt<int>& at)
{
    // The first match is taken, not the nearest, so the order of the candidates matters.
    for (auto& b : bottom) {
        if (!b->pad)
            continue;
        const TPt<int> c = b->pad->GetLocation();
        const double d = std::hypot(double(c.x) - at.x, double(c.y) - at.y);
        // The fraction is cut before the comparison, so a distance of 2540.9 still counts as
        // within.
        if (static_cast<int64_t>(d) < 2541)
            return b.get();
    }
    return nullptr;
}

void TpgLink(CTestPt& top, CTestPt* bottom)
{
    if (!bottom)
        return;
    // Set in both directions because ShouldPlace starts from either side; neither pointer owns its
    // target.
    top.partner = bottom;
    bottom->partner = &top;
}

// Wraps a single item as an index record, so that the edge tests can be used without building a
// sorted index.
CPadRec TpgPadRecord(CDbItem* pad)
{
    CPadRec rec;
    const TPt<int> c = pad->GetLocation();
    rec.x = c.x;
    rec.y = c.y;
    rec.kind = PADREC_FLASH;
    rec.code = pad->GetDCodeValue();
    rec.net = pad->GetNet();
    rec.layer = pad->GetLayerNumber();
    rec.item = pad;
    return rec;
}

}  // namespace

void PairTestPoints(CLayerTable& table, TestPtList& top, TestPtList& bottom)
{
    const int thru = GetDesignEnv().Netlists[0].DrillLayer;
    CApertureList* apertures = table.GetApertureList();
    // Without a usable drill layer no hole can prove a connection, so pads are paired by matching
    // centres alone, and only those whose aperture type is 0.
    if (!table.IsValidLayer(thru, false) || !apertures) {
        const tagAPINFO* info = apertures ? apertures->GetInfoTable() : nullptr;
        for (auto& t : top) {
            if (!t->pad)
                continue;
            const tagAPINFO* ap = TpgInfo(info, t->pad->GetDCodeValue());
            if (ap && ap->type == 0)
                TpgLink(*t, TpgNearBottom(bottom, t->pad->GetLocation()));
        }
        return;
    }
    std::vector<int> drillLayers{thru};
    const int topNumber = table.FindLayerNumberByType(LT_TOP), bottomNumber = table.FindLayerNumberByType(LT_BOTTOM);
    if (CLayerSetList* sets = table.GetLayerSets(); sets && topNumber >= 0 && bottomNumber >= 0)
        for (int i = 0; i < sets->GetCount(); ++i) {
            const auto* set = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
            if (!set || !table.IsValidLayer(set->drillLayer, false))
                continue;
            const auto& m = set->Members();
            // Only a drill set containing both outer layers can join top and bottom; one from the
            // top to an inner layer is skipped. The last test keeps a layer from being searched
            // twice.
            if (std::find(m.begin(), m.end(), topNumber) != m.end() &&
                std::find(m.begin(), m.end(), bottomNumber) != m.end() &&
                std::find(drillLayers.begin(), drillLayers.end(), set->drillLayer) == drillLayers.end())
                drillLayers.push_back(set->drillLayer);
        }
    const tagAPINFO* info = apertures->GetInfoTable();
    for (const int n : drillLayers) {
        CSortedLayerItems index(table.GetLayer(n), SLI_DROP_REDUNDANT_PADS | SLI_NO_DRAWS, kDefaultIndexStep);
        if (index.padCount <= 0)
            continue;
        const int half = index.largestPad / 2;
        const auto begin = index.pads.begin(), end = begin + index.padCount;
        for (auto& t : top) {
            if (!t->pad)
                continue;
            const CPadRec pad = TpgPadRecord(t->pad);
            const int e = TpgHalfWidth(info, pad.code);
            // The same search window as in CountConnections: start at the first drill that could
            // reach the pad and stop at the first one beyond it.
            auto it = std::lower_bound(begin, end, int64_t(pad.x) - e - half,
                                       [](const CPadRec& r, int64_t v) { return r.x < v; });
            // The drill nearest to the pad's centre; of equal ones the earlier.
            const CPadRec* chosen = nullptr;
            double best = 0.0;
            for (; it != end; ++it) {
                if (pad.EndsLeftOf(e + half, *it, 0))
                    break;
                if (!EdgesCloserThan(pad, *it, info, info, 0, kEdgeTouchMode))
                    continue;
                // Distances are cut to whole units, so drills less than a unit apart in distance
                // may tie.
                const double d = std::floor(std::hypot(double(it->x) - pad.x, double(it->y) - pad.y));
                if (!chosen || d < best) {
                    chosen = &*it;
                    best = d;
                }
            }
            // The bottom pad is looked for at the drill's centre, not the top pad's, so a top pad
            // set off from its hole still finds its partner.
            if (chosen)
                TpgLink(*t, TpgNearBottom(bottom, TPt<int>(chosen->x, chosen->y)));
        }
    }
}

bool ShouldPlace(const CTestPt& c, unsigned options)
{
    if (c.state == TP_NEVER)
        return false;
    // Without the ends option every candidate that is not excluded gets a point, and partners play
    // no part.
    if (!(options & kTestPointEnds))
        return true;
    switch (c.state) {
    case TP_END:
        // A paired end is not probed itself. If both sides are ends, the path runs on through the
        // hole and neither gets a point; if the other side is isolated, that side gets it below.
        return c.partner == nullptr;
    case TP_MIDDLE:
        return false;
    default:
        break;
    }
    // From here on the candidate is isolated on its own layer, so its partner decides first.
    if (c.partner) {
        if (options & kTestPointThroughBarrel)
            return true;
        const int other = c.partner->state;
        if (other == TP_END)
            return true;
        // Of two isolated partners the side generated first may take the point, and the second
        // then finds it placed and stays empty. The top runs first.
        if (other == TP_MIDDLE || other == TP_NEVER || c.partner->placed)
            return false;
    }
    // Reached without a partner, or by the first of two isolated partners.
    return !(options & kTestPointExcludeIsolated);
}

bool ComputeTestPointPosition(CDbItem* pad, const CZandroPolyList* mask, CDrillData* drills, TPt<int>& at, int& size)
{
    std::unique_ptr<CZandroPolyList> area = TpgItemPolys(pad);
    if (!area || area->IsEmpty())
        return false;
    // A mask polygon that touches the pad counts as its opening, edge contact included.
    std::unique_ptr<CZandroPolyList> openings;
    // A null or empty mask sets no limit here; FindProbeLocations turns an empty one away
    // beforehand.
    if (mask && !mask->IsEmpty()) {
        openings = std::make_unique<CZandroPolyList>();
        TpgEachPoly(mask, [&](CZandroPoly* m) {
            bool touches = false;
            TpgEachPoly(area.get(), [&](CZandroPoly* p) {
                touches = m->Touching(*p);
                return !touches;
            });
            // The whole mask polygon is copied; it is cut down to the pad only by the intersection
            // further down.
            if (touches)
                openings->Add(new CZandroPoly(*m));
            return true;
        });
        // The mask has openings but none at this pad, so a probe cannot reach it.
        if (openings->IsEmpty())
            return false;
    }
    if (drills) {
        const tagDRILLREC* hole = nullptr;
        tagDRILLDATAENTRY* holeEntry = nullptr;
        // The loop ends at the first entry that knows a drill for the pad, so hole and holeEntry
        // belong together.
        for (int i = 0; i < drills->GetCount() && !hole; ++i) {
            tagDRILLDATAENTRY* entry = drills->GetEntry(i);
            CDrillLayerData lookup(drills->GetTable(), *entry);
            hole = lookup.FindPadDrill(pad);
            holeEntry = entry;
        }
        if (hole) {
            CDbItem* item = DrillRecordItem(drills->GetTable(), *holeEntry, *hole);
            std::unique_ptr<CZandroPolyList> cut = item ? TpgItemPolys(item) : nullptr;
            // If the drill's own shape cannot be had, a round hole stands in for it: a size of 400
            // is cut as a circle of radius 200.
            if (!cut || cut->IsEmpty())
                cut = std::make_unique<CZandroPolyList>(
                    CZandroPoly(CZandroPt(hole->pt.x, hole->pt.y), hole->size / 2, 0));
            area.reset(area->Subtract(cut.get(), 6));
        }
    }
    // The mask is applied to what the drill left, so the result is copper that is both uncovered
    // and not drilled away.
    if (area && openings)
        area.reset(area->Intersection(openings.get(), 6));
    if (!area || area->IsEmpty())
        return false;
    const TPt<int> centre = pad->GetLocation();
    const CZandroPt c(centre.x, centre.y);
    CZandroPoly* holder = nullptr;
    // Inside the outline and in none of its voids: a drill cut from the middle is a void.
    TpgEachPoly(area.get(), [&](CZandroPoly* p) {
        if (p->PointIn(c) == Zandro_INSIDE && p->PointInPoly(&c))
            holder = p;
        return holder == nullptr;
    });
    // The centre of the pad is preferred whenever usable copper lies there.
    at = centre;
    // With the centre drilled or covered, the largest remaining piece is used; of equal ones the
    // first, as the comparison is strict.
    if (!holder) {
        double largest = -1.0;
        TpgEachPoly(area.get(), [&](CZandroPoly* p) {
            const double a = p->Area();
            if (a > largest) {
                largest = a;
                holder = p;
            }
            return true;
        });
        if (!holder)
            return false;
        // The point has to come from the piece itself, since the middle of a bounding box may fall
        // outside it or in a void.
        const CZandroPt mid = holder->GetMidPtIn();
        at = TPt<int>(mid.x, mid.y);
    }
    // The size describes the chosen piece, not the whole pad, and is written only on success.
    size = holder->BBox().MinBreadth();
    return true;
}

namespace {

// An integer property of the item (its unique id for a null name).
bool TpgIntProp(const CDbItem* item, const char* name, int& value)
{
    const CPropertyList* list = item->GetPropertyList();
    const CUserProp* p = list ? list->Find(name ? StringId(name) : UidPropName()) : nullptr;
    // On failure value keeps what it held, so callers rely on the result and not on the number.
    if (!p || !p->HasValue())
        return false;
    value = p->GetInteger();
    return true;
}

// Rectangles that meet and an edge gap below one unit, overlap included.
bool TpgPadsTouch(CDbItem* a, CDbItem* b, const tagAPINFO* info)
{
    // Without aperture data the items' own distance has to do.
    if (!info)
        return a->DistanceTo(b) < 1;
    return EdgesCloserThan(TpgPadRecord(a), TpgPadRecord(b), info, info, 1, kEdgeTouchMode);
}

// The area of the pad's bounding rectangle (its aperture's width by height).
double TpgPadArea(CDbItem* pad, const tagAPINFO* table)
{
    const tagAPINFO* info = TpgInfo(table, pad->GetDCodeValue());
    // A rectangle is enough for ranking: a round pad of 60 counts as 3600.
    if (info)
        return double(info->width) * info->height;
    const TRct<int> r = pad->GetExtents();
    return double(r.Width()) * r.Height();
}

}  // namespace

int RemoveRedundantTestPoints(CLayer& testLayer)
{
    struct Entry {
        CDbItem* pad;
        CDbItem* point;
    };
    std::vector<Entry> collected;
    // The pads by unique id, each pad layer read once (a lookup per test point would walk it).
    std::unordered_map<uint32_t, std::unordered_map<int, CDbItem*>> padsOfLayer;
    CLayerTable* owner = testLayer.GetOwner();
    for (int64_t i = 0, n = testLayer.GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = testLayer.GetSlot(i);
        if (!slot || !slot->item || (slot->state & SLOT_DELETED) || !IsTestPoint(slot->item))
            continue;
        int uid = 0, layerId = 0;
        // The two properties lead from a test point back to its pad. A point lacking either of
        // them cannot be compared and is left in place.
        if (!owner || !TpgIntProp(slot->item, "TP_UNIQID", uid) || !TpgIntProp(slot->item, "TP_LYRID", layerId))
            continue;
        // The entry is made even if the layer is not found, so a missing layer is also looked up
        // only once.
        auto [it, fresh] = padsOfLayer.try_emplace(static_cast<uint32_t>(layerId));
        if (fresh)
            if (CLayer* padLayer = owner->FindLayerById(static_cast<uint32_t>(layerId)))
                for (int64_t k = 0, m = padLayer->GetSlotCount(); k < m; ++k) {
                    const CItemSlot* ps = padLayer->GetSlot(k);
                    int padUid = 0;
                    if (ps && ps->item && !(ps->state & SLOT_DELETED) && TpgIntProp(ps->item, nullptr, padUid))
                        it->second.emplace(padUid, ps->item);
                }
        const auto pad = it->second.find(uid);
        if (pad != it->second.end())
            collected.push_back({pad->second, slot->item});
    }
    const bool undo = testLayer.IsUndoable();
    // The first pad stands for all of them here: its aperture table serves every comparison.
    CApertureList* apertures = collected.empty() ? nullptr : collected.front().pad->GetApertureList();
    const tagAPINFO* info = apertures ? apertures->GetInfoTable() : nullptr;
    int deleted = 0;
    // The groups by net in the order of their first pad, each in collection order.
    std::vector<std::vector<Entry>> groups;
    // The map only finds a group's index; the vector keeps the order, as walking the map itself
    // would give no fixed one.
    std::unordered_map<uint64_t, size_t> groupOfNet;
    for (const Entry& e : collected) {
        const auto [it, added] = groupOfNet.emplace(e.pad->GetNet(), groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(e);
    }
    for (std::vector<Entry>& group : groups) {
        while (!group.empty()) {
            const Entry p = group.front();
            // The pad leaves the group before the comparison, so it is not tested against itself.
            group.erase(group.begin());
            const double pa = TpgPadArea(p.pad, info);
            for (size_t j = 0; j < group.size();) {
                const Entry r = group[j];
                if (!TpgPadsTouch(p.pad, r.pad, info)) {
                    ++j;
                    continue;
                }
                const double ra = TpgPadArea(r.pad, info);
                // The larger pad keeps its point. With three touching pads of area 100, 300 and
                // 200, the first loses to 300 and then 300 removes 200, leaving one point and two
                // deletions.
                if (pa < ra) {
                    testLayer.DeleteItem(p.point, undo, true, true);
                    ++deleted;
                    // The pad has lost its point, so it must remove no more; the larger pad stays
                    // in the group for its own turn.
                    break;
                }
                // At equal areas the pad collected earlier keeps its point.
                testLayer.DeleteItem(r.point, undo, true, true);
                ++deleted;
                // j is not advanced, as the next entry has moved into its place.
                group.erase(group.begin() + static_cast<std::ptrdiff_t>(j));
            }
        }
    }
    return deleted;
}

std::vector<bool> FindProbeLocations(CLayerTable& table, const TestSideSettings& side,
                                     const std::vector<CDbItem*>& pads, std::vector<TPt<int>>& at,
                                     std::vector<int>& size)
{
    // The three results run parallel to pads; where found is false, the position and size are not
    // to be used.
    std::vector<bool> found(pads.size(), false);
    at.assign(pads.size(), TPt<int>(0, 0));
    size.assign(pads.size(), 25400);
    std::unique_ptr<CZandroPolyList> mask;
    if (CLayer* maskLayer = TpgMaskLayer(table, side)) {
        mask = MakePolyList(*maskLayer, PolyListMode{}, false, 0);
        // A mask used but without openings leaves no pad accessible.
        if (!mask || mask->IsEmpty())
            return found;
    }
    // One pad at a time always keeps off its drill.
    std::unique_ptr<CDrillData> drills;
    if (!TpgHasLtccSet(table))
        drills = TpgBuildDrills(table);
    for (size_t i = 0; i < pads.size(); ++i)
        found[i] = pads[i] && ComputeTestPointPosition(pads[i], mask.get(), drills.get(), at[i], size[i]);
    return found;
}

int GenerateOnLayer(CLayerTable& table, const TestSideSettings& side, CLayer& testLayer, TestPtList& candidates,
                    bool* userAbort)
{
    const long shown = testLayer.GetNumber() + 1;
    if (!testLayer.IsEmpty(true)) {
        SetPromptText(TpgFormat("Deleting existing test points on layer %ld", shown).c_str());
        testLayer.DeleteTestPoints();
    }
    // Declared outside the try so that points placed before an abort are still counted.
    int placed = 0;
    try {
        CTpgAbortScope aborts;
        SetPromptText("Loading mask data...");
        // A mask polygon list that is missing or empty sets no limit in this run.
        std::unique_ptr<CZandroPolyList> mask;
        if (CLayer* maskLayer = TpgMaskLayer(table, side))
            mask = MakePolyList(*maskLayer, PolyListMode{}, false, 0);
        SetPromptText("Loading drill data...");
        const unsigned options = DefaultRecords().TestPoints.Options;
        std::unique_ptr<CDrillData> drills;
        // Only this option keeps points off the holes; without it a point may sit at the centre of
        // a drilled pad, sized by the uncut copper.
        if ((options & kTestPointDrillOffset) && !TpgHasLtccSet(table))
            drills = TpgBuildDrills(table);
        const std::string adding = TpgFormat("Adding test points to layer %ld", shown);
        SetPromptText(adding.c_str());
        {
            CTpgProgress progress(adding, static_cast<std::int64_t>(candidates.size()));
            for (auto& c : candidates) {
                progress.Step();
                if (!ShouldPlace(*c, options) || !c->pad)
                    continue;
                TPt<int> at;
                int size = c->size;
                if (!ComputeTestPointPosition(c->pad, mask.get(), drills.get(), at, size))
                    continue;
                c->position = at;
                c->size = size;
                if (testLayer.AddTestPoint(c->pad, at, size)) {
                    // The flag is read through the partner pointer when the other side is
                    // generated, so it is set only once the point really exists.
                    c->placed = true;
                    ++placed;
                }
            }
        }
        SetPromptText(TpgFormat("Removing redundant test points on layer %ld", shown).c_str());
        // Runs after all points are placed, as it compares them with each other. An abort in the
        // loop skips it.
        placed -= RemoveRedundantTestPoints(testLayer);
    } catch (const CCommandAbortException& e) {
        // The flag tells the caller to leave out the remaining side; the count alone could not
        // show that.
        if (userAbort && e.IsUserAbort())
            *userAbort = true;
        TpgReportFailure("Unknown exception failure during test point generation.");
    } catch (...) {
        // A macro error comes out of this call again and reaches the caller, so the return below
        // is not reached then.
        TpgReportFailure("Unknown exception failure during test point generation.");
    }
    return placed;
}

int GenerateTestPoints(CLayerTable& table)
{
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    const bool macro = TpgMacroRunning();
    const bool endsOnly = (tp.Options & kTestPointEnds) != 0;
    TestSideSettings* sides[2] = {&tp.Top, &tp.Bottom};
    bool full[2] = {false, false};
    bool clear = false;
    // Both sides are checked before anything is touched, so a refusal for the bottom leaves the
    // top layer as it was.
    for (int s = 0; s < 2; ++s) {
        const TestSideSettings& side = *sides[s];
        if (!side.Active)
            continue;
        CLayer* copper = TpgCopperLayer(table, side);
        if (!copper) {
            TpgRefuse(s == 0 ? "Test point generation for Top layer, Top layer does not exist\n"
                             : "Test point generation for Bottom layer, Bottom layer does not exist\n");
            return -1;
        }
        CLayer* testLayer = TpgTestLayer(table, side);
        if (!testLayer) {
            TpgRefuse("Must first set test point layers in Test Setup\n");
            return -1;
        }
        full[s] = !testLayer->IsEmpty(true);
        // Clear data matters only when ends are to be found, since the connection count decides
        // nothing otherwise.
        if (endsOnly && copper->HasClearItems())
            clear = true;
    }
    // The questions are for an interactive run; a macro goes on as if each had been answered with
    // OK.
    if (!macro) {
        if (clear && !TpgAsk("Clear data may make end point determination incorrect,\nproceed with test point "
                             "generataion?"))
            return -1;
        const long top = tp.Top.GetTargetLayer() + 1, bottom = tp.Bottom.GetTargetLayer() + 1;
        if (full[0] && full[1]) {
            if (!TpgAsk(TpgFormat("Test point layers %ld and %ld are not empty, all existing test points will be "
                                  "deleted.",
                                  top, bottom)))
                return -1;
        } else if (full[0]) {
            if (!TpgAsk(TpgFormat("Top test point layer %ld is not empty, all existing test points will be deleted.",
                                  top)))
                return -1;
        } else if (full[1]) {
            if (!TpgAsk(TpgFormat(
                    "Bottom test point layer %ld is not empty, all existing test points will be deleted.", bottom)))
                return -1;
        }
    }
    // The connections are judged by net, so the nets have to be there before a candidate is
    // sought.
    if (!EnsureNetlist(table, 2630, true, macro ? 1 : -1, false)) {
        TpgRefuse("Net lists must exist before test points may be generated\n");
        return -1;
    }
    if (CApertureList* apertures = table.GetApertureList())
        AddProbeCodes(*apertures);
    AddLogLine("Begin Test Points Generation.", LOG_INFORMATION);
    // The status is zeroed before the work, so a run that ends early does not leave an older count
    // behind.
    MacroLibrary().SetStatus(0);
    SetBusy(true, false);
    SetPromptText("Test Points");

    TestPtList candidates[2];
    long total = 0;
    bool framed = false;
    try {
        // Candidates for both sides are gathered before a layer changes; a failure here needs no
        // undo, only the busy state and the prompt put back.
        for (int s = 0; s < 2; ++s)
            if (!FindCandidates(table, *sides[s], candidates[s])) {
                SetBusy(false, false);
                SetPromptText("");
                return -1;
            }
        if ((tp.Options & kTestPointDoubleSided) && tp.Top.Active && tp.Bottom.Active)
            PairTestPoints(table, candidates[0], candidates[1]);

        // One frame around both sides makes the deleted old points and the new ones a single undo
        // step.
        UndoRecorder().BeginUndoFrame();
        framed = true;
        for (int s = 0; s < 2; ++s) {
            const TestSideSettings& side = *sides[s];
            if (!side.Active)
                continue;
            // The layer was found valid in the first loop, so it is used without another check.
            CLayer* testLayer = TpgTestLayer(table, side);
            AddLogLine(TpgFormat("Creating Test Point Layer %ld", testLayer->GetNumber() + 1), LOG_INFORMATION);
            bool aborted = false;
            total += GenerateOnLayer(table, side, *testLayer, candidates[s], &aborted);
            testLayer->SetVisible(1, false);
            // An abort the user confirmed ends the run: the other side is not started.
            if (aborted)
                break;
        }
    } catch (const CMacroErrorException&) {
        // The macro ends (its user aborted): what was placed stays in the run's undo frame.
        if (framed)
            UndoRecorder().EndUndoFrame("Test Points Generate");
        SetBusy(false, false);
        SetPromptText("");
        // Passed on after the frame, busy state and prompt are settled, since the code below is
        // skipped.
        throw;
    }
    UndoRecorder().EndUndoFrame("Test Points Generate");
    SetBusy(false, false);

    // The total is what remains after redundant points were removed, and it is also the macro's
    // status.
    if (total > 0) {
        const std::string text = TpgFormat("%ld Test Points generated.", total);
        tp.Present = true;
        MacroLibrary().SetStatus(static_cast<double>(total));
        AddLogLine(text, LOG_INFORMATION);
    } else {
        AddLogLine("No test points generated!", LOG_INFORMATION);
        if (!macro)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "No test points generated!");
    }
    SetPromptText("");
    return static_cast<int>(total);
}
