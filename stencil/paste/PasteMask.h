// The paste mask tool: Generate derives the paste layer of an outer copper layer (one flash per
// copper pad, its aperture undersized; fine-pitch rows undersized across and along the row), then
// checks the new layer and repairs what it finds; Optimize checks an existing paste layer against
// its copper. Both leave their findings in one error list per side for the report.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "apertures/Aperture.h"
#include "fab/mask/Mask.h"

class CAperture;
class CDbItem;
class CLayer;
class CLayerTable;
class CPasteMaskError;
struct CPasteMask;

class CPasteMaskTool : public CMask {
public:
    explicit CPasteMaskTool(const CPasteMask& settings, CLayerTable* design = nullptr);

    // Top copper gives Paste Top (9), Bottom copper Paste Bot (10); any other layer false.
    bool GetMaskLayerType(const CLayer& electrical, int& maskType) const override;
    // Each flash with a copper pad at exactly its place, then the rest by nearest distance (a pair
    // only while the centres are nearer than the two sizes together).
    void AssociateOpenings() override;

    // One side of Generate: the destination layer, the flashes in one undo step "Mask Flash
    // Generation" (with the clearing of an old layer), the checks, the part pads bound again.
    // Nothing without a destination layer or for a copper layer of neither side.
    void GeneratePasteMask(CLayer& copper);
    // One side of Optimize against the design's first paste layer of the side.
    void CheckPasteMask(CLayer& copper);
    // Association and the five checks in their order, each followed by the maximum-error test.
    void RunPasteMaskChecks();

    // The checks, in the order a run calls them.
    void CheckMissingPasteOpenings(int& errorCount);
    void CheckPasteAlignment(int& errorCount);
    void CheckPasteMinimumSize(int& errorCount);
    void CheckPasteCorners(int& errorCount);

    // The aperture Generate gives the copper pad of record i (caller owns; null: no flash).
    std::unique_ptr<CAperture> GeneratedAperture(int record) const;

    static constexpr const char* kKindWord = "Paste";
    static constexpr const char* kChecksCaption = "Paste Mask Optimization";
    static constexpr const char* kUndoCaption = "Mask Flash Generation";
    // Openings up to this much too large pass the minimum-size check (database units).
    static constexpr int kSizeSlack = 10;

    bool top = true;
    bool bottom = true;
    int undersize = 0;
    int alignmentTolerance = 0;
    int perpendicularUndersize = 0;
    int parallelUndersize = 0;
    int thruDrillLayer = -1;
    PasteRoundingOptions corners;

    void EndRun() override;

protected:
    void CollectRunPads() override { CollectPastePads(thruDrillLayer); }
    void AddGeneratedOpenings() override;
    void RunMaskChecks() override { RunPasteMaskChecks(); }
    void AfterGeneratedChecks(CLayer& copper, CLayer& paste) override;

private:
    void Added(CPasteMaskError* error, int& errorCount);
    // The second item of a size or corner error: the copper pad, or its row's central flash.
    CDbItem* SizeErrorPad(int electricalRecord) const;
    // What a pad of a row is measured against depends on the row; every other pad's opening on
    // its D-code alone, so each pair of D-codes is worked out once per run.
    int MeasuredUndersize(const CPadRec& flash, const CPadRec& copper);
    // Unchecked when either aperture is missing.
    enum : int { kCornersUnchecked = 0, kCornersAsExpected = 1, kCornersOther = 2 };
    int CornerVerdict(const CPadRec& flash, const CPadRec& copper);
    std::vector<bool> m_failedSize;  // per mask record: the minimum-size check reported it
    std::unordered_map<int, int> m_generatedDcode;  // copper D-code: the paste D-code, -1 none
    std::unordered_map<uint64_t, int> m_undersizeOf;  // copper and paste D-code: measured undersize
    std::unordered_map<uint64_t, int> m_cornersOf;  // copper and paste D-code: the corner verdict
};

// The run's rounding from the settings record.
PasteRoundingOptions PasteCornerRounding(const CPasteMask& settings);
