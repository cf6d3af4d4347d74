// The design-rule run of one analysis pass: copper spacing and size checks on each listed layer
// over the layer's connectivity index, then the checks between drills. Pairs already reported are
// remembered by check type and the two items' layer id and $$UID, so a sweep that meets a pair
// from both sides reports it once, and items of NC layers never collide with copper items.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/AnalysisSetup.h"
#include "apertures/ApertureList.h"
#include "appsvc/StatusServices.h"
#include "core/TPt.h"

class CDbItem;
class CZandroPolyList;
class CDrcError;
class CDrcItemsByX;
class CDrcYBands;
class CDrillData;
class CLayer;
class CLayerTable;
class CSortedLayerItems;
struct CPadRec;
struct tagAPINFO;
struct tagDRILLREC;
struct tagDRILLDATAENTRY;

// The check types the run carries out; a selected check outside these is reported as not
// available and fails the group.
bool IsBuiltDrcCheck(int checkType);

class CReportedPairList {
public:
    void Add(int kind, CDbItem* a, CDbItem* b);
    bool Contains(int kind, CDbItem* a, CDbItem* b) const;
    // The same by the items' keys (ItemKeyOf), which a sweep takes once per record: the $$UID is
    // looked up in the item's properties.
    void Add(int kind, uint64_t a, uint64_t b) { m_pairs.insert(MakeKey(kind, a, b)); }
    bool Contains(int kind, uint64_t a, uint64_t b) const { return m_pairs.count(MakeKey(kind, a, b)) != 0; }
    static uint64_t ItemKeyOf(CDbItem* item);
    void Clear() { m_pairs.clear(); }
    size_t Count() const { return m_pairs.size(); }

private:
    struct Key {
        int32_t kind;
        uint64_t low;
        uint64_t high;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key MakeKey(int kind, uint64_t a, uint64_t b)
    {
        return Key{kind, a < b ? a : b, a < b ? b : a};
    }
    std::unordered_set<Key, KeyHash> m_pairs;
};

// The edge-to-edge gap of two items in database units, arcs cut at the run's chord angle; 0 when
// an item is missing.
int MeasureAnalysisGap(const CDbItem* a, const CDbItem* b);

// The ring a flash leaves around a drill of the size at the centre: a thermal's inner opening, the
// others' width and height; INT_MAX when the centre lies outside the pad, 0 for a moire.
int AnnularRing(const CDbItem& flash, const TPt<int>& drillCentre, int drillSize);

// The state of one run; built at its start and released at its end (an exception included).
class CDrcContext {
public:
    explicit CDrcContext(CAnalysisSetup& setup);
    ~CDrcContext();
    CDrcContext(const CDrcContext&) = delete;
    CDrcContext& operator=(const CDrcContext&) = delete;

    // Every check of one layer in the fixed order; false when a check stopped at the error cap.
    bool CheckLayer(int layerNumber);
    // The progress bar of the run (replaced per layer and step).
    void ShowProgress(const std::string& caption);
    // The checks between drills; true when one of them ran.
    bool CheckDrillLayers();
    // The mill path check of an NC layer: self-overlaps of compensated paths and overlapping cuts
    // of two mill items; false at the error cap. The pairs come from an index of the items'
    // extents; without it every later item is tried (the same errors in the same order).
    bool CheckMillPaths(int layerNumber, bool indexed = true);
    bool MillPathsSelected() const { return Enabled(59); }
    // A silkscreen check whose mask flag is set: the first silkscreen layer of the side against
    // the pads of the first mask layer of that side; false at the error cap.
    bool CheckSilkscreenLayer(int checkType, bool top);

    CReportedPairList pairs;
    // The pair sweeps as they were before the search by boxes: the pads and segments that no band
    // bounds (tall ones, segments longer along x than the index's step) offered to every window,
    // every pair of near segments of two items measured. The same errors in the same order, far
    // slower; the tests and the benchmark compare the two.
    bool plainSweep = false;

private:
    // Each record a check visits: the abort poll, then the progress bar.
    void VisitRecord();
    // The records the enabled checks of the layer (or of the drill step, -1) will visit.
    void StartProgress(int layerNumber);
    size_t DrillsReaching(int layerNumber) const;
    // Outside the run's window (when it has one).
    bool OutsideWindow(const CDbItem* item) const;
    bool Enabled(int checkType) const;
    int Rule(int checkType) const;
    bool BelowCap();
    bool ExcludesVia(const CDbItem* item) const;
    // The items of the current layer by position, built on first use.
    const CDrcItemsByX& PlacedItems();
    // The pair belongs to a legal short of the external nets (either item at or over its place).
    bool IsLegalShort(const CDbItem* a, const CDbItem* b, uint64_t netA, uint64_t netB) const;
    // The exact gap of a pair; on a layer with clear items what the clear items leave of them.
    int MeasurePairGap(CDbItem* first, CDbItem* second, int limit);
    // The gap of the two items as the layer draws them: each cut by the clear items drawn after it;
    // the limit when one is cut away.
    int MeasureGapWithClears(CDbItem* first, CDbItem* second, int limit);
    // The measured gap breaks the limit.
    bool BreaksSpacing(int gap, int limit) const;
    // The two items, in this order, were measured for the check and kept its rule: the gap of two
    // items is the same whichever of their segments brought them together. A bounded table, the
    // latest pair in each slot; by the items themselves, which no key of a copied $$UID can merge.
    bool KnownClear(int kind, const CDbItem* first, const CDbItem* second) const;
    void RememberClear(int kind, const CDbItem* first, const CDbItem* second);
    uint64_t PadKey(int i);
    uint64_t DrawKey(int i);
    // The pair was reported for the check; the second key is taken after the first, in the order
    // the items were always asked for theirs.
    template <class Second>
    bool Reported(int kind, uint64_t first, Second second) const
    {
        const uint64_t k = second();
        return pairs.Contains(kind, first, k);
    }
    void AddError(CAnalysisError* e, CDbItem* a, CDbItem* b);
    void MarkPad(size_t i);
    void MarkTrace(size_t i);
    void MarkItemTraces(const CDbItem* item);
    // The pads and segments of the current layer by y band, for the pair sweeps.
    void BuildBands();
    void CopyToHighlight(const CDbItem* item, const CPadRec* segment);

    bool CheckPads();
    // A silkscreen check whose mask flag is clear: the first layer of the silkscreen type against
    // the current layer's pads; false at the error cap.
    bool CheckSilkAgainstLayer(int checkType, int silkType);
    bool CheckVias();
    // The pair test of Pad/Pad (32), Via/Via (60) and Via/Pin (61); false only at the error cap.
    bool TestPadPair(int a, int b, int kind, int limit);
    // The first border segment whose outline comes closer than the limit (touching counts), -1.
    int FindBorderSegmentNear(const CPadRec& record, int limit);
    // The same for a trace segment with the adjusted Border rule; with skipReported a border
    // segment already reported with the trace's item is passed over.
    int FindBorderSegmentNearTrace(const CPadRec& segment, bool skipReported);
    // 1 when the gap broke the rule and the error was made, 0 when it did not, -1 at the error cap.
    int ReportBorder(CDbItem* item, int borderIndex, int rule, int errorType);
    bool IsMissingDrill(const CPadRec& p);
    // Pad/Trace (33), or Via/Trace (62) with vias only as the pads.
    bool CheckPadsToTraces(bool vias);
    bool CheckTraces();
    bool CheckDrillToDrill();
    // Drill Annulus (40) or Via/Drill Annulus (64) on the current layer: the ring a plated drill
    // leaves in the copper around it; false only at the error cap.
    bool CheckDrillAnnulus(int checkType);
    // The ring a drill leaves in the current layer's items, made an error by make() (the annulus
    // checks skip non-plated drills); Via/Drill Annulus and the via drill-to-mask checks take only
    // vias.
    template <class Make>
    bool CheckDrillRing(int checkType, bool annulus, Make make);
    // Direct to Plane (41) or Via Drill/Direct to Plane (65) on a negative plane: a drill in solid
    // plane copper, or whose copper edge crosses it.
    bool CheckDirectToPlane(int checkType);
    // Via/Drill Adjacency (66): via flashes of other nets nearer to a drill than its spacing.
    bool CheckViaToDrill();
    // Pads (or vias) of the current layer against the mask layer: too small an opening, or none.
    bool CheckPadsToMask(int maskLayer, int padCheck, int missingCheck);
    void ReportMissingMask(int checkType, int padIndex);
    // Drill/Mask (53, 54) and Via Drill/Mask (69, 70): the drills reaching the mask layer against
    // its openings.
    bool CheckDrillToMask(int maskLayer, int checkType);
    // The drill checks of a negative plane layer.
    bool CheckPlaneLayer();
    // Drill/Copper (42): copper of other nets nearer to a drill than the plated or non-plated
    // spacing.
    bool CheckDrillToCopper();
    // Isolated Drill (46): a plated drill that reaches no copper of the current layer.
    bool CheckIsolatedDrills();
    // Calls visit(record, drill item, the layer's items by position) for each drill of the current
    // layer that is not skipped by the select group; false at the error cap.
    template <class Visit>
    bool ForEachLayerDrill(Visit&& visit);
    // The drill's error: the drill and the current layer referenced, kept, highlighted.
    void ReportDrillError(CDrcError* err, CDbItem* drill);
    // The signed gap from the drill, a disc of its size, to the copper of the items: positive
    // apart, 0 touching, negative inside (then the least distance between the outlines). `near`
    // receives the copper point nearest to the drill when the polygons were measured.
    int DrillDistanceToItems(const tagDRILLREC& drill, std::vector<CDbItem*>& items, int clearance, TPt<int>& near,
                             bool& measured);
    // The same for a record at centre: round of the size, or else the polygons of its own item. On
    // a negative plane the copper is what the items leave of the plane.
    int DistanceToItems(TPt<int> centre, int size, bool round, const CDbItem* own, std::vector<CDbItem*>& items,
                        int clearance, TPt<int>& near, bool& measured);
    std::unique_ptr<CZandroPolyList> PlaneCopper(const std::vector<CDbItem*>& items);
    // Dangling traces: a stroked segment with an end that meets no pad or segment of its net and
    // no dark filled polygon; one error per item.
    bool CheckStubs();

    CAnalysisSetup& m_setup;
    CAnalysisPass& m_pass;
    CLayerTable* m_table;
    std::vector<tagAPINFO> m_apertureCopy;
    const tagAPINFO* m_apertures = nullptr;
    uint32_t m_flags = 0;
    int m_chordAngle = 2000;
    int m_limits[4] = {};  // Pad/Pad, Pad/Trace, Trace/Trace, Border: rule - 10
    std::unique_ptr<CDrillData> m_drills;
    std::unique_ptr<CSortedLayerItems> m_index;
    std::unique_ptr<CSortedLayerItems> m_border;  // the border layer's segments, or none
    std::vector<CPadRec> m_borderSegments;
    std::vector<uint8_t> m_borderMarks;
    CLayer* m_layer = nullptr;
    bool m_layerHasClears = false;
    bool m_planeMode = false;  // the current layer is a negative plane
    int m_topMask = -1;
    int m_bottomMask = -1;
    std::unique_ptr<CDrcItemsByX> m_placed;
    std::unique_ptr<CDrcYBands> m_padBands;  // the flashed pads by y band
    std::unique_ptr<CDrcYBands> m_drawBands;  // the segments by y band (Trace/Trace only)
    std::vector<int32_t> m_candidates;
    std::vector<int32_t> m_drawsByItem;  // segment indices by item, built on first use
    std::vector<uint8_t> m_padMarks;
    std::vector<uint8_t> m_drawMarks;
    // Each record's item key for the reported pairs, taken when first asked for: taking it gives
    // an item without a $$UID one, which only the items of near, marked pairs were given before.
    std::vector<uint64_t> m_padKeys;
    std::vector<uint64_t> m_drawKeys;
    struct ClearPair {
        const CDbItem* first = nullptr;
        const CDbItem* second = nullptr;
        int kind = 0;  // 0: empty
    };
    std::vector<ClearPair> m_clearPairs;
    bool m_excludeVias = false;
    ProgressHandle m_progress = 0;
    uint64_t m_progressTotal = 1;
    uint64_t m_progressCount = 0;
};

// The run of the current pass: false stops the analysis (out of memory, abort, other failures).
bool RunDesignRuleChecks(CAnalysisSetup& setup);

// Each item's polygons are made once for a run (an item meets many neighbours), not at every
// comparison; nothing is edited while it runs, and they go when it ends.
class CAnalysisPolyCacheScope {
public:
    CAnalysisPolyCacheScope();
    ~CAnalysisPolyCacheScope();
    CAnalysisPolyCacheScope(const CAnalysisPolyCacheScope&) = delete;
    CAnalysisPolyCacheScope& operator=(const CAnalysisPolyCacheScope&) = delete;
};

// The DRC's and DFT's run frame: the body in the abort check, its failures reported as the
// analysis reports them ("Unknown exception failure during <kind> Analysis."), then the end
// steps (highlight, border and drill layers hidden when errors were found, $STATUS the count).
bool RunAnalysisFrame(CAnalysisSetup& setup, CAnalysisPass& pass, CLayerTable& table, const char* kind,
                      const std::function<bool()>& body);

// The analysis framework's port to this run (installed by the composition root).
IDrcRun& ProgramDrcRun();
