#include "stencil/paste/PasteMaskFixes.h"

#include <memory>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Messages.h"
#include "core/TPt.h"
#include "fab/PadRows.h"
#include "fab/mask/MaskFixes.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

constexpr int kPmfWarning = -3;

// Makes the change in the error's own undo frame: state 2, or 0 (nothing kept) when it failed.
template <class Change>
int PmfInFrame(CPasteMaskError& error, const char* caption, Change&& change)
{
    // The highlight must not keep drawing items that change.
    error.ReleaseItems();
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    const bool done = change();
    if (frame)
        frame->EndRecording(caption);
    if (!done) {
        if (frame)
            error.Unfix();
        error.SetFixUndoFrame(nullptr);
        error.SetFixState(0);
        return 0;
    }
    error.SetFixState(2);
    return 2;
}

int PmfFailed(CPasteMaskError& error)
{
    error.SetFixState(0);
    return 0;
}

// The flash takes the aperture (found in or added to its design's user D-codes) through a copy
// that replaces it.
bool PmfSetAperture(CDbItem& flash, const CAperture& aperture)
{
    CLayer* layer = flash.GetLayer();
    CApertureList* list = flash.GetApertureList();
    if (!layer || !list || flash.GetType() != ITEM_FLASH)
        return false;
    const int dcode = list->FindOrAddAperture(aperture, true);
    if (dcode < 0)
        return false;
    std::unique_ptr<CDbItem> copy(flash.Clone());
    static_cast<CDbGerber&>(*copy).SetDCode(dcode);
    return layer->UpdateItem(&flash, copy.get(), true, false, true);
}

int PmfAddFlash(CPMMissingMaskPadError& error, std::unique_ptr<CAperture> aperture, const TPt<int>& at,
                CLayer& pasteLayer)
{
    CApertureList* list = pasteLayer.GetApertureList();
    if (!aperture || !list)
        return PmfFailed(error);
    const int dcode = list->FindOrAddAperture(*aperture, true);
    aperture.reset();
    if (dcode < 0)
        return PmfFailed(error);
    return PmfInFrame(error, "Fix Paste Mask Missing Mask Pad",
                      [&] { return pasteLayer.AddFlash(at, dcode, 0, 0, 0, true); });
}

int PmfResize(CPasteMaskError& error, const char* caption)
{
    CDbItem* flash = error.FirstItem();
    CDbItem* copper = error.SecondItem();
    if (!flash || !copper || !flash->GetLayer())
        return PmfFailed(error);
    std::unique_ptr<CAperture> expected = ExpectedPasteOpening(error, copper);
    if (!expected)
        return PmfFailed(error);
    return PmfInFrame(error, caption, [&] { return PmfSetAperture(*flash, *expected); });
}

int PmfMove(CPMMisalignmentError& error)
{
    CDbItem* flash = error.FirstItem();
    CDbItem* copper = error.SecondItem();
    CLayer* layer = flash ? flash->GetLayer() : nullptr;
    if (!layer || !copper || !copper->GetLayer())
        return PmfFailed(error);
    const TPt<int> to = copper->GetLocation();
    return PmfInFrame(error, "Fix Paste Mask Misalignment", [&] {
        std::unique_ptr<CDbItem> copy(flash->Clone());
        copy->SetLocation(to);
        return layer->UpdateItem(flash, copy.get(), true, false, true);
    });
}

int PmfAddMissing(CPMMissingMaskPadError& error)
{
    CDbItem* pad = error.FirstItem();
    CLayer* copper = pad ? pad->GetLayer() : nullptr;
    if (!copper)
        return PmfFailed(error);
    const bool interactive = ShowFixMessages();
    if (copper->Type != LT_TOP && copper->Type != LT_BOTTOM) {
        if (interactive)
            ReportError("Unable to determine paste mask layer to put opening on!", kPmfWarning);
        return PmfFailed(error);
    }
    CLayer* paste = PasteLayerFor(*copper);
    if (!paste) {
        if (interactive)
            ReportError(copper->Type == LT_TOP ? "Top paste mask layer must exist to fix this error!"
                                               : "Bottom paste mask layer must exist to fix this error!",
                        kPmfWarning);
        return error.GetFixState();
    }
    if (!error.isRow)
        return AddPasteOpening(error, *pad, *paste);
    std::unique_ptr<CFPRow> row = MakeRowFor(error, pad);
    if (!row)
        return PmfFailed(error);
    return AddPasteRowOpening(error, *row, *pad, *paste);
}

}  // namespace

std::unique_ptr<CAperture> MakeUndersizedPadAperture(const CDbItem* pad, int undersize, const PasteRoundingOptions& corners)
{
    if (!pad || pad->GetType() != ITEM_FLASH)
        return nullptr;
    CAperture* ap = static_cast<const CDbGerber*>(pad)->GetItemAperture();
    return ap ? std::unique_ptr<CAperture>(ap->UndersizedCopy(undersize, &corners)) : nullptr;
}

std::unique_ptr<CAperture> ExpectedPasteOpening(const CPasteMaskError& error, CDbItem* copper)
{
    if (!copper)
        return nullptr;
    if (error.isRow) {
        std::unique_ptr<CFPRow> row = MakeRowFor(error, copper);
        return row ? row->UndersizePadAperture(error.perpendicularUndersize, error.parallelUndersize, &error.corners)
                   : nullptr;
    }
    return MakeUndersizedPadAperture(copper, error.undersize, error.corners);
}

int AddPasteOpening(CPMMissingMaskPadError& error, CDbItem& pad, CLayer& pasteLayer)
{
    return PmfAddFlash(error, MakeUndersizedPadAperture(&pad, error.undersize, error.corners), pad.GetLocation(),
                       pasteLayer);
}

int AddPasteRowOpening(CPMMissingMaskPadError& error, const CFPRow& row, CDbItem& pad, CLayer& pasteLayer)
{
    return PmfAddFlash(error, row.UndersizePadAperture(error.perpendicularUndersize, error.parallelUndersize, &error.corners),
                       pad.GetLocation(), pasteLayer);
}

CLayer* PasteLayerFor(const CLayer& copper)
{
    CLayerTable* design = copper.GetOwner() ? copper.GetOwner() : GetLayerTable();
    if (!design)
        return nullptr;
    if (copper.Type == LT_TOP)
        return design->FindLayerByType(LT_PASTE_TOP);
    if (copper.Type == LT_BOTTOM)
        return design->FindLayerByType(LT_PASTE_BOT);
    return nullptr;
}

int CPasteMaskFixes::Fix(CPasteMaskError& error)
{
    if (error.GetFixState() == 2)
        return 2;
    switch (error.GetType()) {
    case 128:
        return PmfAddMissing(static_cast<CPMMissingMaskPadError&>(error));
    case 129:
        return PmfMove(static_cast<CPMMisalignmentError&>(error));
    case 130:
        return PmfResize(error, "Fix Paste Mask Minimum Undersize");
    case 131:
        return PmfResize(error, "Fix Paste Mask Corner");
    default:
        return error.GetFixState();
    }
}

CPasteMaskFixes& ProgramPasteMaskFixes()
{
    static CPasteMaskFixes fixes;
    return fixes;
}
