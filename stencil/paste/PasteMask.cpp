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
#include "appsvc/StatusServices.h"
#include "fab/DrawnMask.h"
#include "fab/PadRows.h"
#include "fab/mask/MaskFixes.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "stencil/paste/PasteMaskFixes.h"

namespace {

constexpr const char* kPmGeneratePrompt = "Paste Mask Generation";
constexpr const char* kPmOptimizePrompt = "Paste Mask Optimization";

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
    return -copperAp->SizeDifference(*pasteAp);
}

}  // namespace

PasteRoundingOptions PasteCornerRounding(const CPasteMask& settings)
{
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
    generate = settings.Generate;
    convertDrawnMask = settings.ConvertDrawnMask;
}

bool CPasteMaskTool::GetMaskLayerType(const CLayer& electrical, int& maskType) const
{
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
    if (!electricalPads.index || !maskPads.index)
        return;
    ClearMatches(electricalPads);
    ClearMatches(maskPads);
    if (!MatchExact())
        MatchNearest();
}

std::unique_ptr<CAperture> CPasteMaskTool::GeneratedAperture(int record) const
{
    if (record < 0 || record >= electricalPads.Count())
        return nullptr;
    if (const CFPRow* row = electricalPads.RowAt(record))
        return row->UndersizePadAperture(perpendicularUndersize, parallelUndersize, &corners);
    return MakeUndersizedPadAperture(electricalPads.At(record).item, undersize, corners);
}

void CPasteMaskTool::AddFlashes()
{
    CApertureList* apertures = maskLayer->GetApertureList();
    if (!apertures)
        return;
    const int n = electricalPads.Count();
    for (int i = 0; i < n; ++i) {
        CheckAbort();
        std::unique_ptr<CAperture> ap = GeneratedAperture(i);
        if (!ap)
            continue;
        const int d = apertures->FindOrAddAperture(*ap, true);
        ap.reset();
        const CPadRec& rec = electricalPads.At(i);
        if (d >= 0)
            maskLayer->AddFlash(TPt<int>(rec.x, rec.y), d, 0, 0, 0, true);
    }
}

void CPasteMaskTool::EndRun()
{
    electricalPads = CMaskPadList();
    maskPads = CMaskPadList();
    electricalLayer = nullptr;
    maskLayer = nullptr;
    m_failedSize.clear();
    SetBusy(false, false);
    ClearPrompt();
}

void CPasteMaskTool::GeneratePasteMask(CLayer& copper)
{
    int maskType = 0;
    if (!GetMaskLayerType(copper, maskType))
        return;
    SetPrompt(kPmGeneratePrompt, "preparing to generate paste mask...");
    bool cleared = false;
    maskLayer = FindOrCreateMaskLayer(maskType, cleared);
    if (!maskLayer) {
        ClearPrompt();
        return;
    }
    SetBusy(true, false);
    electricalLayer = &copper;
    try {
        CollectPastePads(thruDrillLayer);
    } catch (...) {
        if (cleared)
            UndoRecorder().EndUndoFrame(kUndoCaption);
        EndRun();
        throw;
    }
    SetPromptText("generating paste mask...");
    // A clearing of the old layer opened the frame already: one undo removes both.
    if (!cleared)
        UndoRecorder().BeginUndoFrame();
    try {
        AddFlashes();
    } catch (...) {
        UndoRecorder().EndUndoFrame(kUndoCaption);
        EndRun();
        throw;
    }
    UndoRecorder().EndUndoFrame(kUndoCaption);
    CLayer* paste = maskLayer;
    try {
        SetPromptText("working...");
        CollectMaskPads();
        RunPasteMaskChecks();
    } catch (...) {
        EndRun();
        throw;
    }
    // The parts' pins find their pads on both layers again.
    for (CPartBlock* part : Design().GetPartBlocks()) {
        if (!part)
            continue;
        PartCatalog().LinkPads(*part, &copper);
        PartCatalog().LinkPads(*part, paste);
    }
    EndRun();
}

void CPasteMaskTool::CheckPasteMask(CLayer& copper)
{
    int maskType = 0;
    if (!GetMaskLayerType(copper, maskType))
        return;
    const int maskNumber = Design().FindLayerNumberByType(maskType);
    maskLayer = maskNumber >= 0 ? Design().GetLayer(maskNumber) : nullptr;
    if (!maskLayer)
        return;
    electricalLayer = &copper;
    SetPrompt(kPmOptimizePrompt, "preparing to check paste mask...");
    SetBusy(true, false);
    try {
        if (convertDrawnMask) {
            tagDRAWNMASKJOB job = MakeDrawnMaskJob(Design(), maskNumber, false);
            job.copper = &copper;
            ConvertDrawnMaskPads(Design(), job);
            CheckAbort();
        }
        CollectPastePads(thruDrillLayer);
        CollectMaskPads();
        RunPasteMaskChecks();
    } catch (...) {
        EndRun();
        throw;
    }
    EndRun();
}

void CPasteMaskTool::RunPasteMaskChecks()
{
    SetPromptText("optimizing paste mask...");
    AssociateOpenings();
    m_failedSize.assign(static_cast<size_t>(maskPads.Count()), false);
    int errors = 0;
    CheckMissingElectricalPads(errors, kKindWord);
    if (MaxErrorsExceeded(errors, kChecksCaption))
        return;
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
        if (!pad || electricalPads.match[static_cast<size_t>(i)] != MASK_UNMATCHED)
            continue;
        Added(new CPMMissingMaskPadError(pad, undersize, perpendicularUndersize, parallelUndersize,
                                         electricalPads.RowAt(i) != nullptr, finePitchSpacing, finePitchEdgeToEdge,
                                         corners),
              errorCount);
        if (errorCount > maxErrors)
            return;
    }
}

void CPasteMaskTool::CheckPasteAlignment(int& errorCount)
{
    SetPromptText("checking mask opening alignment...");
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        const int e = PartnerOf(i);
        if (e < 0)
            continue;
        const CPadRec& flash = maskPads.At(i);
        const CPadRec& pad = electricalPads.At(e);
        const int distance = CentreDistance(flash, pad);
        if (distance <= alignmentTolerance)
            continue;
        Added(new CPMMisalignmentError(flash.item, pad.item, alignmentTolerance, distance, corners), errorCount);
        if (errorCount > maxErrors)
            return;
    }
}

CDbItem* CPasteMaskTool::SizeErrorPad(int electricalRecord) const
{
    if (const CFPRow* row = electricalPads.RowAt(electricalRecord))
        if (CDbItem* centre = row->GetCentrePad())
            return centre;
    return electricalPads.At(electricalRecord).item;
}

void CPasteMaskTool::CheckPasteMinimumSize(int& errorCount)
{
    SetPromptText("checking mask opening minimum size...");
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        const int e = PartnerOf(i);
        if (e < 0)
            continue;
        const CPadRec& flash = maskPads.At(i);
        const bool inRow = electricalPads.RowAt(e) != nullptr;
        const int measured = PmActualUndersize(flash.item, electricalPads.At(e).item);
        const int required = inRow ? std::min(perpendicularUndersize, parallelUndersize) : undersize;
        if (measured == INT_MAX || static_cast<long long>(measured) + kSizeSlack >= required)
            continue;
        m_failedSize[static_cast<size_t>(i)] = true;
        Added(new CPMMinSizeError(flash.item, SizeErrorPad(e), undersize, measured + kSizeSlack, perpendicularUndersize,
                                  parallelUndersize, inRow, finePitchSpacing, finePitchEdgeToEdge, corners),
              errorCount);
        if (errorCount > maxErrors)
            return;
    }
}

void CPasteMaskTool::CheckPasteCorners(int& errorCount)
{
    SetPromptText("checking mask opening corner specification...");
    for (int i = 0; i < maskPads.Count(); ++i) {
        CheckAbort();
        const int e = PartnerOf(i);
        if (e < 0 || (static_cast<size_t>(i) < m_failedSize.size() && m_failedSize[static_cast<size_t>(i)]))
            continue;
        const CPadRec& flash = maskPads.At(i);
        CDbItem* copper = electricalPads.At(e).item;
        CAperture* own = PmFlashAperture(flash.item);
        if (!own || !PmFlashAperture(copper))
            continue;
        const bool inRow = electricalPads.RowAt(e) != nullptr;
        std::unique_ptr<CAperture> expected;
        if (inRow) {
            // A row formed anew from the pad, as a repair would form it.
            CFPRow row(static_cast<CDbFlash*>(copper), finePitchSpacing, finePitchEdgeToEdge);
            expected = row.UndersizePadAperture(perpendicularUndersize, parallelUndersize, &corners);
        } else {
            expected = MakeUndersizedPadAperture(copper, undersize, corners);
        }
        if (expected && expected->IsEqual(*own))
            continue;
        Added(new CPMCornerError(flash.item, SizeErrorPad(e), undersize, perpendicularUndersize, parallelUndersize,
                                 inRow, finePitchSpacing, finePitchEdgeToEdge, corners),
              errorCount);
        if (errorCount > maxErrors)
            return;
    }
}
