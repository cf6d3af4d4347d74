// The solder-mask checks run after association, and the fixes that they and the navigator apply.
// A solder-mask generator derives from this class and adds the association, the generation and
// the order of the checks. Every check counts into the run's error counter and stops right after
// the error that takes it past maxErrors.
#pragma once

#include <memory>

#include "fab/mask/Mask.h"

class CAperture;
class CDbItem;
class CSMMissingMaskPadError;
class CSMMisalignmentError;
class CSMMinSizeError;
class CSMSpacingError;
class CSMTraceError;
struct CSolderMask;

class CSolderMaskChecks : public CMask {
public:
    explicit CSolderMaskChecks(const CSolderMask& settings, CLayerTable* design = nullptr);

    // The checks, in the order a run calls them; the kind word is "Solder".
    void CheckMissingOpenings(int& errorCount);
    void CheckAlignment(int& errorCount);
    void CheckMinimumSize(int& errorCount);
    void CheckOpeningSpacing(int& errorCount);
    void CheckOpeningToTrace(int& errorCount);

    // Solder settings (copies of the holder's).
    bool fixByShaving = false;
    int desiredOversize = 0;
    int minimumOversize = 0;
    int openingSpacing = 0;
    int traceSpacing = 0;
    int alignmentTolerance = 0;
};

// The solder-mask oversize of one opening: a flash's aperture grown by the oversize, a drill
// hit's round aperture of diameter drill + oversize; null for any other item (caller owns).
std::unique_ptr<CAperture> MakeSolderOpeningAperture(const CDbItem& pad, int oversize);
