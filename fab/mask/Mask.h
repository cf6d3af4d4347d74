// The mask framework: what the solder-mask and paste-mask generators share. A run takes the pads
// of an outer copper layer (the electrical layer) and the openings of its mask layer as two
// position-sorted pad lists, pairs each opening with the pad it exposes, checks the pairs and
// collects the findings in one error list, which the final report hands to the analysis results.
//
// The framework operations stay public: the generators (and tests) drive a run step by step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/TPt.h"
#include "fab/PadRows.h"
#include "netshared/SortedLayerItems.h"

class CAnalysisErrorList;
class CDbItem;
class CLayer;
class CLayerTable;
class CMaskError;
struct CMaskBase;

// The prompt and undo texts of one tool's runs.
struct CMaskRunTexts {
    const char* generateCaption = "";  // prompt command of a generation
    const char* generatePreparing = "";
    const char* generating = "";  // while the new openings are added
    const char* undoCaption = "";  // the undo step of a generation
    const char* beforeChecks = nullptr;  // after the new openings, before the checks; null: none
    const char* optimizeCaption = "";  // prompt command of a check of an existing layer
    const char* optimizePreparing = "";
    const char* converting = nullptr;  // before drawn pads are converted; null: none
};

// Partner values of a record during association.
enum : int32_t {
    MASK_UNMATCHED = -1,
    MASK_TRIED = -2,  // mask record only: refused by the nearest pass, released at its end
};

// One pad list of a run: the index of one layer and, per record, its partner index in the other
// list and (electrical list only) the fine-pitch row it stands for.
struct CMaskPadList {
    std::unique_ptr<CSortedLayerItems> index;
    std::vector<int32_t> match;
    std::vector<CFPRow*> rows;  // not owned: the run's row finder holds them (mask list: the row it was matched to)

    int Count() const { return index ? index->padCount : 0; }
    CPadRec& At(int i) { return index->pads[static_cast<size_t>(i)]; }
    const CPadRec& At(int i) const { return index->pads[static_cast<size_t>(i)]; }
    CFPRow* RowAt(int i) const { return static_cast<size_t>(i) < rows.size() ? rows[static_cast<size_t>(i)] : nullptr; }
    // Every record unmatched, no rows (for a list whose records were just built or sorted).
    void ResetSideTables();
};

class CMask {
public:
    // Copies the common settings; layers, lists and the error list start empty. The table is the
    // design the run works on (not owned; null: the current design).
    explicit CMask(const CMaskBase& settings, CLayerTable* design = nullptr);
    virtual ~CMask();
    CMask(const CMask&) = delete;
    CMask& operator=(const CMask&) = delete;

    // The mask layer type of the electrical layer (7/8 solder, 9/10 paste); false for a layer of
    // neither outer side: the run then does nothing.
    virtual bool GetMaskLayerType(const CLayer& electrical, int& maskType) const = 0;
    // Pairs every mask record with an electrical record through the match tables; nothing unless
    // both lists exist.
    virtual void AssociateOpenings() = 0;
    // Forgets the layers and the error list (owned by the report by then), frees both lists and
    // the rows.
    virtual void Reset();

    // --- run scaffolding
    // One side of a generation: the prompt, the destination layer (none: nothing), the busy
    // state, the electrical pads, the new openings in one undo step (with the clearing of an old
    // layer), then the checks of the new layer. Every way out ends the run.
    void RunGenerateSide(CLayer& electrical, const CMaskRunTexts& texts);
    // One side of a check of the design's first mask layer of the side (none: nothing), drawn
    // pads converted first when asked.
    void RunOptimizeSide(CLayer& electrical, const CMaskRunTexts& texts);
    // Frees both lists, forgets both layers, leaves the busy state and empties the prompt.
    virtual void EndRun();

    // --- collection
    // The electrical pads for a solder mask: rows reduced to their representative pad, small
    // pads left out, non-plated drill hits added; sorted by x then y, redundant records dropped.
    void CollectElectricalPads();
    // The non-plated drill hits of the design's drill layer and of the drill layers of the drill
    // sets that hold the electrical layer; the number added.
    int CollectNonPlatedDrills(std::vector<CDbItem*>& out);
    // Every drill hit of the drill layer (a valid NC layer) and of the matching drill sets; false
    // when the drill layer is not one.
    bool CollectDrills(std::vector<CDbItem*>& out, int drillLayerNumber);
    // The electrical pads for a paste mask: with a valid NC drill layer the pads at its hits (and
    // at those of the drill sets that hold the layer) left out, without one the pads of non-SMT
    // apertures; row members kept.
    void CollectPastePads(int drillLayerNumber);
    // The openings of the mask layer, clear ones included.
    void CollectMaskPads();

    // The destination layer of a generation of that mask type: the design's layer of the type
    // (emptied inside an open undo frame after the user's Yes: cleared is set and the caller
    // closes the frame), else the first empty Other layer, retyped and named "Gen<Side><Kind>Mask".
    // Null when the user says No or there is no such layer.
    CLayer* FindOrCreateMaskLayer(int maskType, bool& cleared);

    // --- error list and report
    CAnalysisErrorList* GetErrorList(const char* kindWord);
    // Stops after the error that took the count past maxErrors; the rest of the run is skipped.
    bool MaxErrorsExceeded(int errorCount, const char* caption) const;
    void CheckMissingElectricalPads(int& errorCount, const char* kindWord);
    // The walk of a check over the openings that have a partner, in list order, with the prompt
    // text first: the visit gets the opening's and its partner's index and may add errors; the
    // walk stops after the error that took the count past maxErrors.
    void ForEachPairedOpening(const char* prompt, int& errorCount, const std::function<void(int, int)>& visit);
    void ClearRowFlags();
    // Hands a non-empty list to the analysis results (true when any error was fixed during the
    // run) or deletes an empty one; errorList is null afterwards.
    bool ReportErrors();

    // --- association
    static void ClearMatches(CMaskPadList& list);
    int FindExactPartner(int maskRecord) const;
    bool MatchExact();
    static int NextUnmatched(const CMaskPadList& list, int start);
    static int NearestUnmatched(const CMaskPadList& list, const CPadRec& record, double& distance);
    // The same answer on a list sorted by x (then y), searching outwards from the record's x.
    static int NearestUnmatchedSorted(const CMaskPadList& list, const CPadRec& record, double& distance);
    bool MatchNearest();
    int MatchRowOpening(const CFPRow& row);
    void ReleaseTriedMarks();
    // The electrical side of an associated opening: its row (the pad is then the row's
    // representative) or its pad; false and nulls without a partner.
    bool ResolveOpening(int maskRecord, bool& isRow, CDbItem*& pad, CFPRow*& row) const;
    // The partner's index in the electrical list, or -1.
    int PartnerOf(int maskRecord) const;

    // A mask layer drawn rather than flashed (it is converted before a check).
    static bool IsDrawnMaskLayer(CLayer* mask, CLayer* electrical);

    // --- distances (database units, truncated)
    static int CentreDistance(const CPadRec& a, const CPadRec& b);
    static int RowCentreDistance(const CPadRec& record, const CFPRow& row);
    // A lower bound of the distance from the point to the draw (exact for horizontal and
    // vertical draws); 0 inside its box.
    static int PointToDrawBoxDistance(const TPt<int>& point, const CPadRec& segment);
    // Edge-to-edge spacing of two openings, or limit when their centres show they are not closer.
    static int OpeningSpacing(const CPadRec& a, const CPadRec& b, int limit);
    // The same for an opening and a draw record in segment form.
    static int OpeningToDrawSpacing(const CPadRec& pad, const CPadRec& segment, int limit);

    // "Top" for mask types 7 and 9, else "Bot"; "Solder" for 7 and 8, else "Paste".
    static const char* SideWord(int layerType);
    static const char* KindWord(int layerType);

    CLayerTable& Design() const;
    // The size of an item: the larger aperture side of a flash, the tool of a drill hit.
    static int ItemSize(const CDbItem* item);
    // The aperture width of a Gerber item (the width of a draw), the width of others.
    static int ItemWidth(const CDbItem* item);
    // The item still stands on its layer (an earlier fix of the run may have deleted it).
    static bool IsLiveItem(const CDbItem* item);
    // Appends the error to the run's list and counts it.
    void AddError(CMaskError* error, int& errorCount, const char* kindWord);
    bool IsRowReported(const CFPRow* row) const;
    void SetRowReported(const CFPRow* row);

    // Settings (copies of the holder's).
    bool generate = false;
    bool fixErrors = false;
    bool detectFinePitch = false;
    bool finePitchEdgeToEdge = false;
    bool ignoreSmallPads = false;
    bool ignoreSelectGroup = false;
    bool convertDrawnMask = false;
    int finePitchSpacing = 0;
    int ignoreSize = 0;
    int maxErrors = 0;

    // Run state.
    CLayer* electricalLayer = nullptr;  // not owned
    CMaskPadList electricalPads;
    CLayer* maskLayer = nullptr;  // not owned
    CMaskPadList maskPads;
    CFPRowFinder rowFinder;
    std::unordered_set<const CFPRow*> reportedRows;  // rows whose missing opening was reported
    CAnalysisErrorList* errorList = nullptr;  // owned until ReportErrors

protected:
    // The steps a run calls.
    virtual void CollectRunPads() { CollectElectricalPads(); }
    virtual void AddGeneratedOpenings() {}
    virtual void RunMaskChecks() {}
    // After the checks of a generated layer, before the run ends.
    virtual void AfterGeneratedChecks(CLayer& /*electrical*/, CLayer& /*mask*/) {}

    uint32_t IndexOptions(bool sorted) const;
    void FindRowsOfElectricalLayer(std::unordered_map<const CDbItem*, CFPRow*>& rowOf);
    // Side tables of the final electrical list: all unmatched, rows of the flashes.
    void FinishElectricalList(const std::unordered_map<const CDbItem*, CFPRow*>& rowOf);

    CLayerTable* m_design = nullptr;
};

// The edge-to-edge gap of two items through their polygons; 0 when they touch or overlap.
int MaskItemGap(const CDbItem* a, const CDbItem* b);

// The ctime text of now without its line end and surrounding blanks.
std::string MaskTimeText();
