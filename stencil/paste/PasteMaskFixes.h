// The repairs of the paste-mask errors: each changes the paste layer only, in the error's own undo
// frame, and gives the error its new state (2 repaired, 0 cannot be repaired, unchanged when the
// side has no paste layer). The checks call them at once when errors are repaired as found; the
// navigator reaches them through the analysis's paste fix port, which CPasteMaskFixes answers.
#pragma once

#include <memory>

#include "analysis/PasteFix.h"

class CAperture;
class CDbItem;
class CFPRow;
class CLayer;
class CPasteMaskError;
class CPMMissingMaskPadError;
struct PasteRoundingOptions;

// A flash's aperture made smaller by the undersize with the corner rounding (caller owns); null
// for another item, a flash without an aperture or a size that would vanish.
std::unique_ptr<CAperture> MakeUndersizedPadAperture(const CDbItem* pad, int undersize, const PasteRoundingOptions& corners);
// The opening the error's settings ask for over the copper item: for a fine-pitch pad its row,
// formed again, undersized across and along; else the pad's aperture undersized. Null when there
// is none.
std::unique_ptr<CAperture> ExpectedPasteOpening(const CPasteMaskError& error, CDbItem* copper);

// The two ways of adding a missing opening (the check's own repairs call them too).
int AddPasteOpening(CPMMissingMaskPadError& error, CDbItem& pad, CLayer& pasteLayer);
int AddPasteRowOpening(CPMMissingMaskPadError& error, const CFPRow& row, CDbItem& pad, CLayer& pasteLayer);

// The paste layer a copper layer's openings go on (Paste Top for Top, Paste Bot for Bottom); null
// for another layer type or when the design has none.
CLayer* PasteLayerFor(const CLayer& copper);

class CPasteMaskFixes final : public IPasteFix {
public:
    int Fix(CPasteMaskError& error) override;
};
CPasteMaskFixes& ProgramPasteMaskFixes();
