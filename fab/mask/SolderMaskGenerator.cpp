/*
 * Fills a solder mask layer with openings derived from the copper pads, pairs pads with openings,
 * and runs the checks on the result. GenerateSide and OptimizeSide hand kRunTexts to the base
 * class's run functions; the overrides here supply the mask layer type, the openings, the pairing
 * and the checks. Pairing stores indices in electricalPads.match and maskPads.match, and RunChecks
 * must renew them through AssociateOpenings before its first check.
 */
#include "fab/mask/SolderMaskGenerator.h"

#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/PromptLine.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"

namespace {

const CMaskRunTexts kRunTexts = [] {
    CMaskRunTexts t;
    t.generateCaption = "Solder Mask Generation";
    t.generatePreparing = "preparing to generate solder mask...";
    t.generating = "generating solder mask...";
    t.undoCaption = CSolderMaskGenerator::kUndoCaption;
    t.optimizeCaption = "Solder Mask Optimization";
    t.optimizePreparing = "preparing to check solder mask...";
    t.converting = "converting drawn pads...";
    return t;
}();

}  // namespace

CSolderMaskGenerator::CSolderMaskGenerator(const CSolderMask& settings, CLayerTable* design)
    : CSolderMaskChecks(settings, design)
{
}

bool CSolderMaskGenerator::GetMaskLayerType(const CLayer& electrical, int& maskType) const
{
    if (electrical.Type == LT_TOP)
        maskType = LT_MASK_TOP;
    else if (electrical.Type == LT_BOTTOM)
        maskType = LT_MASK_BOT;
    else
        return false;
    return true;
}

void CSolderMaskGenerator::AssociateOpenings()
{
    // Without both pad indexes there is nothing to pair, and the old matches are left as they are.
    if (!electricalPads.index || !maskPads.index)
        return;
    ClearMatches(electricalPads);
    ClearMatches(maskPads);
    if (detectFinePitch) {
        const int n = electricalPads.Count();
        for (int j = 0; j < n; ++j) {
            CFPRow* row = electricalPads.RowAt(j);
            // Pads already paired through their row are passed over, so a matched row is looked up
            // once, at its first pad.
            if (!row || electricalPads.match[static_cast<size_t>(j)] != MASK_UNMATCHED)
                continue;
            const int k = MatchRowOpening(*row);
            if (k == -1)
                continue;
            // The opening records only the row's first pad j, while the loop below gives k to each
            // pad of the row from j onward.
            maskPads.match[static_cast<size_t>(k)] = j;
            if (static_cast<size_t>(k) < maskPads.rows.size())
                maskPads.rows[static_cast<size_t>(k)] = row;
            for (int e = j; e < n; ++e)
                if (electricalPads.RowAt(e) == row)
                    electricalPads.match[static_cast<size_t>(e)] = k;
        }
    }
    // The nearest-partner search runs only when MatchExact returns false.
    if (!MatchExact())
        MatchNearest();
}

void CSolderMaskGenerator::AddGeneratedOpenings()
{
    CApertureList* apertures = maskLayer->GetApertureList();
    const int n = electricalPads.Count();
    for (int i = 0; i < n; ++i) {
        CheckAbort();
        const CPadRec& rec = electricalPads.At(i);
        if (CFPRow* row = electricalPads.RowAt(i)) {
            // The row's opening once, at the row centre; a negative reduction grows the outline.
            row->AddRowFlash(*maskLayer, -desiredOversize);
            continue;
        }
        // A pad record without an item has no shape to copy, and without an aperture list no
        // D-code can be obtained, so the pad gets no opening.
        if (!rec.item || !apertures)
            continue;
        std::unique_ptr<CAperture> ap = MakeSolderOpeningAperture(*rec.item, desiredOversize);
        if (!ap)
            continue;
        const int d = apertures->FindOrAddAperture(*ap, true);
        ap.reset();
        if (d >= 0)
            maskLayer->AddFlash(TPt<int>(rec.x, rec.y), d, 0, 0, 0, true);
    }
}

void CSolderMaskGenerator::GenerateSide(CLayer& electrical) { RunGenerateSide(electrical, kRunTexts); }

void CSolderMaskGenerator::OptimizeSide(CLayer& electrical) { RunOptimizeSide(electrical, kRunTexts); }

void CSolderMaskGenerator::RunChecks()
{
    SetPromptText("optimizing solder mask...");
    AssociateOpenings();
    int errors = 0;
    CheckMissingElectricalPads(errors, kKindWord);
    if (MaxErrorsExceeded(errors, kChecksCaption))
        return;
    // The order is fixed because the errors counter runs on from check to check: once the maximum
    // is exceeded, the later checks are not run.
    void (CSolderMaskChecks::*const checks[])(int&) = {
        &CSolderMaskChecks::CheckMissingOpenings, &CSolderMaskChecks::CheckAlignment,
        &CSolderMaskChecks::CheckMinimumSize, &CSolderMaskChecks::CheckOpeningSpacing,
        &CSolderMaskChecks::CheckOpeningToTrace};
    for (const auto check : checks) {
        // Row flags are cleared before each check so that marks set by one do not carry over into
        // the next.
        ClearRowFlags();
        (this->*check)(errors);
        if (MaxErrorsExceeded(errors, kChecksCaption))
            return;
    }
}

std::unique_ptr<CAperture> MakeSolderOpeningAperture(const CDbItem& pad, int oversize)
{
    if (pad.GetType() == ITEM_FLASH) {
        CAperture* ap = pad.GetAperture(pad.GetDCodeValue());
        return ap ? std::unique_ptr<CAperture>(ap->GrownCopy(oversize)) : nullptr;
    }
    if (pad.IsDrill()) {
        // The sum is made in 64 bits so it cannot overflow before the range test. A width of 100
        // with an oversize of -100 gives 0 and no aperture; with 20 it gives a round of 120.
        const long long d = static_cast<long long>(pad.GetWidth()) + oversize;
        if (d <= 0 || d > 0x7fffffffLL)
            return nullptr;
        return std::make_unique<CApRound>(static_cast<int>(d), ApTypeThruHole);
    }
    return nullptr;
}
