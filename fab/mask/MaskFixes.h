// The fixes of the solder-mask errors: each changes the mask layer only, in the error's own undo
// frame, and gives the error its new state (2 fixed, 0 cannot be fixed, unchanged when the user
// declined). The checks call them at once when errors are fixed as found; the navigator reaches
// them through the analysis's mask fix port, which CMaskFixes answers.
#pragma once

#include <functional>
#include <memory>

#include "analysis/MaskFix.h"
#include "core/TPt.h"

class CAperture;
class CDbItem;
class CFPRow;
class CLayer;
class CMaskError;
class CSMMinSizeError;
class CSMMisalignmentError;
class CSMMissingMaskPadError;
class CSMSpacingError;
class CSMTraceError;
class CZandroPolyList;

// --- measures
// Twice the edge-to-edge distance between the pad's shape and the aperture's, both about one
// centre; negative when the aperture is the smaller. A drill hit is its round hole.
int PadOversize(const CDbItem& pad, CAperture& aperture);
// The same against the row's outline about the row centre.
int RowOversize(const CFPRow& row, CAperture& aperture);
// The oversize of the aperture over the row, else over the pad; 0 when neither is given.
int OversizeOver(CAperture& aperture, const CDbItem* pad, const CFPRow* row);
// The pad's shape (a flash's aperture, a drill's round hole) grown by the oversize (caller owns);
// null for any other item or a size that would vanish.
std::unique_ptr<CAperture> OversizedPadAperture(const CDbItem& pad, int oversize);
// The row's opening for the oversize, else the pad's oversized aperture.
std::unique_ptr<CAperture> OversizedOpeningAperture(const CDbItem& pad, const CFPRow* row, int oversize);
// A row rebuilt around a flash with the error's fine-pitch settings; null for another item.
std::unique_ptr<CFPRow> MakeRowFor(const CMaskError& error, CDbItem* item);
// The outline of the side: the row's outline, else the item's polygons (never null).
std::unique_ptr<CZandroPolyList> SideOutline(const CDbItem& pad, const CFPRow* row);
// Edge to edge of two sides, rounded half away from zero, with the nearest points when asked.
int ElectricalSpacing(const CDbItem& padA, const CFPRow* rowA, const CDbItem& padB, const CFPRow* rowB,
                      TPt<int>* nearestA = nullptr, TPt<int>* nearestB = nullptr);

// --- questions (the answers are remembered for the session)
// False (go ahead) when the oversize reaches the minimum; else the user's remembered or new
// answer: true means do not fix.
bool ConfirmMinimumViolation(int oversize, int minimum);
// Resize (false) or shave (true) for a spacing (trace false) or trace error.
bool AskShave(bool trace);
// No macro runs and no interactive command is active.
bool ShowFixMessages();

// --- steps the fixes of both mask tools take
// Makes the change in the error's own undo frame: state 2, or 0 (nothing kept) when it failed.
int InFixFrame(CMaskError& error, const char* caption, const std::function<bool()>& change);
// The opening takes the aperture (found in or added to its aperture table) through a copy that
// replaces it; false for an item that is no flash on a layer.
bool SetOpeningAperture(CDbItem& opening, const CAperture& aperture);
// The opening moves to the point through a copy that replaces it.
bool MoveOpeningTo(CLayer& layer, CDbItem& opening, const TPt<int>& to);
// A flash of the aperture (found in or added to the layer's table) at the point, in the error's
// own undo frame; -1 with nothing changed and the state untouched when there is no aperture or no
// D-code for it.
int AddOpeningFlash(CMaskError& error, const char* caption, std::unique_ptr<CAperture> aperture, const TPt<int>& at,
                    CLayer& layer);

// --- the fixes
int AddPadOpening(CSMMissingMaskPadError& error, CDbItem& pad, CLayer& maskLayer);
int AddRowOpening(CSMMissingMaskPadError& error, CFPRow& row, CLayer& maskLayer);
int MoveOpening(CSMMisalignmentError& error, const TPt<int>& to);
int ResizeToDesired(CSMMinSizeError& error);
int ResizeSpacingFix(CSMSpacingError& error, const CFPRow* rowA, const CFPRow* rowB, bool interactive);
int ShaveSpacingFix(CSMSpacingError& error, const CFPRow* rowA, const CFPRow* rowB, bool interactive);
int ResizeTraceFix(CSMTraceError& error, const CFPRow* row);
int ShaveTraceFix(CSMTraceError& error, const CFPRow* row);

// The fix port's answer: each error class's fix operation.
class CMaskFixes final : public IMaskFix {
public:
    int Fix(CMaskError& error) override;
};
CMaskFixes& ProgramMaskFixes();
