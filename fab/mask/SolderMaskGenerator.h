// The solder-mask generator: Generate fills the mask layer of an outer copper layer with one
// flashed opening per electrical pad (one per fine-pitch row), each the pad grown by the desired
// oversize, then checks the result; Optimize checks an existing mask layer against its copper.
// Both leave their findings in one error list per side for the report.
#pragma once

#include "fab/mask/SolderMaskChecks.h"

class CLayer;
class CLayerTable;
struct CSolderMask;

class CSolderMaskGenerator : public CSolderMaskChecks {
public:
    explicit CSolderMaskGenerator(const CSolderMask& settings, CLayerTable* design = nullptr);

    // Top copper gives Mask Top (7), bottom copper Mask Bot (8); any other side false.
    bool GetMaskLayerType(const CLayer& electrical, int& maskType) const override;
    // Rows first (when fine pitch is on), then exact positions, then the nearest partners.
    void AssociateOpenings() override;

    // One side of Generate: the destination layer, the openings in one undo step "Solder Mask
    // Generation" (with the clearing of an old layer), then the checks. Nothing without a
    // destination layer.
    void GenerateSide(CLayer& electrical);
    // One side of Optimize against the design's first mask layer of the side; nothing without one.
    void OptimizeSide(CLayer& electrical);
    // Association and the six checks in their order, each followed by the maximum-error test.
    void RunChecks();

    static constexpr const char* kKindWord = "Solder";
    static constexpr const char* kChecksCaption = "Solder Mask Optimization";
    static constexpr const char* kUndoCaption = "Solder Mask Generation";

protected:
    void AddGeneratedOpenings() override;
    void RunMaskChecks() override { RunChecks(); }
};
