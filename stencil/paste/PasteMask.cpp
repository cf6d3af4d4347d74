/*
 * Builds paste flashes from collected copper pads and checks paste flashes against that copper.
 * AssociateOpenings pairs the records of the two sides, and the checks walk those pairs, handing
 * each finding to Added, which may repair it on the spot. The minimum-size check has to run before
 * the corner check, because the corner check reads the flags it leaves in m_failedSize. The D-code
 * maps save repeated aperture work and hold for one run; EndRun empties them.
 */
#include "stencil/paste/PasteMask.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "fab/PadRows.h"
#include "fab/mask/MaskFixes.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "stencil/paste/PasteMaskFixes.h"

namespace {

// One set of texts serves both RunGenerateSide and RunOptimizeSide.
const CMaskRunTexts kRunTexts = [] {
    CMaskRunTexts t;
    t.generateCaption = "Paste Mask Generation";
    t.generatePreparing = "preparing to generate paste mask...";
    t.generating = "generating paste mask...";
    t.undoCaption = CPasteMaskTool::kUndoCaption;
    t.beforeChecks = "working...";
    t.optimizeCaption = "Paste Mask Optimization";
    t.optimizePreparing = "preparing to check paste mask...";
    return t;
}();

// Accepts null and gives null for an item that is not a flash, so callers need a single test
// before they use the aperture.
CAperture* PmFlashAperture(const CDbItem* item)
{
    return item && item->GetType() == ITEM_FLASH ? static_cast<const CDbGerber*>(item)->GetItemAperture() : nullptr;
}

// How much smaller the paste aperture is than the copper one; INT_MAX when either is missing.
int PmActualUndersize(const CDbItem* paste, const CDbItem* copper)
{
    CAperture* pasteAp = PmFlashAperture(paste);
    CAperture* copperAp = PmFlashAperture(copper);
    if (!pasteAp || !copperAp)
        return INT_MAX;
    // The sign is turned so that a smaller paste aperture gives a positive undersize, which is the
    // sense the minimum-size check compares in.
    return -copperAp->SizeDifference(*pasteAp);
}

}  // namespace

PasteRoundingOptions PasteCornerRounding(const CPasteMask& settings)
{
    // Both the percentage and the fixed size are copied whichever mode is on; byPercentage tells
    // them apart.
    PasteRoundingOptions r;
    r.roundingOn = settings.RoundCorners;
    r.byPercentage = settings.Percent;
    r.percentage = settings.PercentValue;
    r.fixedSize = settings.AmountValue;
    return r;
}

CPasteMaskTool::CPasteMaskTool(const CPasteMask& settings, CLayerTable* design)
    : CMask(settings, design),
      top(settings.Top),
      bottom(settings.Bottom),
      undersize(settings.Undersize),
      alignmentTolerance(settings.AlignmentTolerance),
      perpendicularUndersize(settings.UndersizePerpindicular),
      parallelUndersize(settings.UndersizeParallel),
      thruDrillLayer(settings.ThruDrillLayer),
      corners(PasteCornerRounding(settings))
{
    // These two are inherited members, so they can't stand in the initializer list and are set
    // once the base is built.
    generate = settings.Generate;
    convertDrawnMask = settings.ConvertDrawnMask;
}

bool CPasteMaskTool::GetMaskLayerType(const CLayer& electrical, int& maskType) const
{
    // For an inner or other layer maskType is left untouched, so a caller must test the result
    // before reading it.
    if (electrical.Type == LT_TOP)
        maskType = LT_PASTE_TOP;
    else if (electrical.Type == LT_BOTTOM)
        maskType = LT_PASTE_BOT;
    else
        return false;
    return true;
}

void CPasteMaskTool::AssociateOpenings()
{
    // Without both indexes nothing is cleared either: matches from an earlier association stay as
    // they are.
    if (!electricalPads.index || !maskPads.index)
        return;
    ClearMatches(electricalPads);
    ClearMatches(maskPads);
    // The nearest search is skipped when MatchExact returns true.
    if (!MatchExact())
        MatchNearest();
}

std::unique_ptr<CAperture> CPasteMaskTool::GeneratedAperture(int record) const
{
    // A record outside the range gives null, which AddGeneratedOpenings treats like a pad that
    // gets no flash.
    if (record < 0 || record >= electricalPads.Count())
        return nullptr;
    if (const CFPRow* row = electricalPads.RowAt(record))
        return row->UndersizePadAperture(perpendicularUndersize, parallelUndersize, &corners);
    return MakeUndersizedPadAperture(electricalPads.At(record).item, undersize, corners);
}

void CPasteMaskTool::AddGeneratedOpenings()
{
    CApertureList* apertures = maskLayer->GetApertureList();
    if (!apertures)
        return;
    // The stored D-codes come from this layer's aperture list and mean nothing in another layer's,
    // so the map starts empty for each side.
    m_generatedDcode.clear();
    const int n = electricalPads.Count();
    for (int i = 0; i < n; ++i) {
        CheckAbort();
        const CPadRec& rec = electricalPads.At(i);
        if (!rec.item)
            continue;
        const bool inRow = electricalPads.RowAt(i) != nullptr;
        // A flash record carries its D-code; for other kinds the code is asked of the item itself.
        const int copperDcode = rec.kind == PADREC_FLASH ? rec.code : rec.item->GetDCodeValue();
        int d = -1;
        // Pads in a fine-pitch row bypass the map, since their aperture depends on the row and two
        // pads of one D-code may differ. Other pads share: with 200 loose pads of D-code 12 the
        // aperture is built for the first and looked up for the other 199. A stored -1 is also
        // found here, so a D-code that yields no aperture isn't tried again.
        if (auto known = m_generatedDcode.find(copperDcode); !inRow && known != m_generatedDcode.end()) {
            d = known->second;
        } else {
            std::unique_ptr<CAperture> ap = GeneratedAperture(i);
            d = ap ? apertures->FindOrAddAperture(*ap, true) : -1;
            if (!inRow)
                m_generatedDcode[copperDcode] = d;
        }
        if (d >= 0)
            maskLayer->AddFlash(TPt<int>(rec.x, rec.y), d, 0, 0, 0, true);
    }
}

void CPasteMaskTool::EndRun()
{
    // The keys are D-codes of this run's layers; kept longer, they could answer for different
    // apertures in the next run.
    m_failedSize.clear();
    m_generatedDcode.clear();
    m_undersizeOf.clear();
    m_cornersOf.clear();
    CMask::EndRun();
}

void CPasteMaskTool::GeneratePasteMask(CLayer& copper) { RunGenerateSide(copper, kRunTexts); }

void CPasteMaskTool::AfterGeneratedChecks(CLayer& copper, CLayer& paste)
{
    // The parts' pins find their pads on both layers again.
    for (CPartBlock* part : Design().GetPartBlocks()) {
        if (!part)
            continue;
        PartCatalog().LinkPads(*part, &copper);
        PartCatalog().LinkPads(*part, &paste);
    }
}

void CPasteMaskTool::CheckPasteMask(CLayer& copper) { RunOptimizeSide(copper, kRunTexts); }

void CPasteMaskTool::RunPasteMaskChecks()
{
    SetPromptText("optimizing paste mask...");
    m_undersizeOf.clear();
    m_cornersOf.clear();
    AssociateOpenings();
    // Sized after the association and indexed by mask record, the same index ForEachPairedOpening
    // hands to the size and corner checks.
    m_failedSize.assign(static_cast<size_t>(maskPads.Count()), false);
    int errors = 0;
    // Called apart from the table below because it also takes the kind word, so its signature
    // doesn't fit.
    CheckMissingElectricalPads(errors, kKindWord);
    if (MaxErrorsExceeded(errors, kChecksCaption))
        return;
    // The order counts: CheckPasteMinimumSize must come before CheckPasteCorners, which skips the
    // flashes it flagged.
    void (CPasteMaskTool::*const checks[])(int&) = {&CPasteMaskTool::CheckMissingPasteOpenings,
                                                     &CPasteMaskTool::CheckPasteAlignment,
                                                     &CPasteMaskTool::CheckPasteMinimumSize,
                                                     &CPasteMaskTool::CheckPasteCorners};
    for (const auto check : checks) {
        (this->*check)(errors);
        if (MaxErrorsExceeded(errors, kChecksCaption))
            return;
    }
}

void CPasteMaskTool::Added(CPasteMaskError* error, int& errorCount)
{
    // The error is listed first and repaired after, so the object must outlive AddError. With
    // fixErrors on, the repair happens in the middle of a check, and the checks that follow see
    // the changed items.
    AddError(error, errorCount, kKindWord);
    if (fixErrors)
        ProgramPasteMaskFixes().Fix(*error);
}

void CPasteMaskTool::CheckMissingPasteOpenings(int& errorCount)
{
    SetPromptText("checking mask openings...");
    for (int i = 0; i < electricalPads.Count(); ++i) {
        CheckAbort();
        CDbItem* pad = electricalPads.At(i).item;
        // Copper records that took part in no pair are the ones reported; a record without an item
        // can't be reported and is passed over.
        if (!pad || electricalPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        Added(new CPMMissingMaskPadError(pad, undersize, perpendicularUndersize, parallelUndersize,
                                         electricalPads.RowAt(i) != nullptr, finePitchSpacing, finePitchEdgeToEdge,
                                         corners),
              errorCount);
        // The limit itself is still allowed: with maxErrors 100 the loop goes on at a count of 100
        // and ends at 101.
        if (errorCount > maxErrors)
            return;
    }
}

void CPasteMaskTool::CheckPasteAlignment(int& errorCount)
{
    ForEachPairedOpening("checking mask opening alignment...", errorCount, [&](int i, int e) {
        const CPadRec& flash = maskPads.At(i);
        const CPadRec& pad = electricalPads.At(e);
        const int distance = CentreDistance(flash, pad);
        // The tolerance is inclusive: at a tolerance of 50, a centre distance of 50 passes and 51
        // is an error.
        if (distance <= alignmentTolerance)
            return;
        Added(new CPMMisalignmentError(flash.item, pad.item, alignmentTolerance, distance, corners), errorCount);
    });
}

namespace {

// The records' D-codes (a run changes a paired flash's D-code only when it repairs its size, and
// the corner check then passes it by); nothing for a record that is not a flash.
bool PmDcodePair(const CPadRec& copper, const CPadRec& flash, uint64_t& key)
{
    if (copper.kind != PADREC_FLASH || flash.kind != PADREC_FLASH || !copper.item || !flash.item)
        return false;
    // Copper code in the upper 32 bits, paste code in the lower: 12 and 34 give 12 * 2^32 + 34 =
    // 51539607586. The casts through uint32_t keep a negative paste code from spreading its sign
    // bits over the copper half.
    key = (static_cast<uint64_t>(static_cast<uint32_t>(copper.code)) << 32) | static_cast<uint32_t>(flash.code);
    return true;
}

}  // namespace

int CPasteMaskTool::MeasuredUndersize(const CPadRec& flash, const CPadRec& copper)
{
    uint64_t key = 0;
    // Records without a key are measured afresh at each call and never stored.
    if (!PmDcodePair(copper, flash, key))
        return PmActualUndersize(flash.item, copper.item);
    if (auto known = m_undersizeOf.find(key); known != m_undersizeOf.end())
        return known->second;
    const int measured = PmActualUndersize(flash.item, copper.item);
    // INT_MAX for a missing aperture is stored like any other result, so the pair isn't measured
    // again.
    m_undersizeOf.emplace(key, measured);
    return measured;
}

int CPasteMaskTool::CornerVerdict(const CPadRec& flash, const CPadRec& copper)
{
    uint64_t key = 0;
    const bool keyed = PmDcodePair(copper, flash, key);
    if (keyed)
        if (auto known = m_cornersOf.find(key); known != m_cornersOf.end())
            return known->second;
    int verdict = kCornersUnchecked;
    const CAperture* own = PmFlashAperture(flash.item);
    if (own && PmFlashAperture(copper.item)) {
        std::unique_ptr<CAperture> expected = MakeUndersizedPadAperture(copper.item, undersize, corners);
        // When no expected aperture can be made, the verdict is kCornersOther and not
        // kCornersUnchecked, so the corner check reports the opening.
        verdict = expected && expected->IsEqual(*own) ? kCornersAsExpected : kCornersOther;
    }
    if (keyed)
        m_cornersOf.emplace(key, verdict);
    return verdict;
}

CDbItem* CPasteMaskTool::SizeErrorPad(int electricalRecord) const
{
    // A row without a central flash falls back to the record's own pad.
    if (const CFPRow* row = electricalPads.RowAt(electricalRecord))
        if (CDbItem* centre = row->GetCentrePad())
            return centre;
    return electricalPads.At(electricalRecord).item;
}

void CPasteMaskTool::CheckPasteMinimumSize(int& errorCount)
{
    ForEachPairedOpening("checking mask opening minimum size...", errorCount, [&](int i, int e) {
        const CPadRec& flash = maskPads.At(i);
        const bool inRow = electricalPads.RowAt(e) != nullptr;
        const int measured = inRow ? PmActualUndersize(flash.item, electricalPads.At(e).item)
                                   : MeasuredUndersize(flash, electricalPads.At(e));
        // The measurement is one number without a direction, so a row pad is held to the smaller
        // of its two undersizes. With 100 across and 40 along the row, 40 is required.
        const int required = inRow ? std::min(perpendicularUndersize, parallelUndersize) : undersize;
        // INT_MAX marks a pair that couldn't be measured and is passed over. The sum is widened so
        // that a large measurement can't overflow. With 40 required and a slack of 10, a measured
        // 30 passes and 29 is an error.
        if (measured == INT_MAX || static_cast<long long>(measured) + kSizeSlack >= required)
            return;
        // Set whether or not the error gets repaired, so a flash never receives both a size and a
        // corner error in one run.
        m_failedSize[static_cast<size_t>(i)] = true;
        // The int sum can't overflow here, as the test above has shown it to be below the required
        // undersize. The error therefore carries the measured value with the slack added.
        Added(new CPMMinSizeError(flash.item, SizeErrorPad(e), undersize, measured + kSizeSlack, perpendicularUndersize,
                                  parallelUndersize, inRow, finePitchSpacing, finePitchEdgeToEdge, corners),
              errorCount);
    });
}

void CPasteMaskTool::CheckPasteCorners(int& errorCount)
{
    ForEachPairedOpening("checking mask opening corner specification...", errorCount, [&](int i, int e) {
        // The bound test covers a call made before RunPasteMaskChecks has sized the flags; such a
        // call skips nothing.
        if (static_cast<size_t>(i) < m_failedSize.size() && m_failedSize[static_cast<size_t>(i)])
            return;
        const CPadRec& flash = maskPads.At(i);
        CDbItem* copper = electricalPads.At(e).item;
        const bool inRow = electricalPads.RowAt(e) != nullptr;
        bool asExpected = false;
        if (inRow) {
            CAperture* own = PmFlashAperture(flash.item);
            // This also establishes that copper is a flash, which the static cast to CDbFlash
            // below relies on.
            if (!own || !PmFlashAperture(copper))
                return;
            // A row formed anew from the pad, as a repair would form it.
            CFPRow row(static_cast<CDbFlash*>(copper), finePitchSpacing, finePitchEdgeToEdge);
            std::unique_ptr<CAperture> expected =
                row.UndersizePadAperture(perpendicularUndersize, parallelUndersize, &corners);
            // The comparison is made anew for each row pad, since the D-codes alone don't settle
            // the result. A null expected aperture counts as a mismatch.
            asExpected = expected && expected->IsEqual(*own);
        } else {
            const int verdict = CornerVerdict(flash, electricalPads.At(e));
            // Unchecked is neither a match nor an error: the opening is left out of the report.
            if (verdict == kCornersUnchecked)
                return;
            asExpected = verdict == kCornersAsExpected;
        }
        if (asExpected)
            return;
        Added(new CPMCornerError(flash.item, SizeErrorPad(e), undersize, perpendicularUndersize, parallelUndersize,
                                 inRow, finePitchSpacing, finePitchEdgeToEdge, corners),
              errorCount);
    });
}
