/*
 * Repairs paste-mask errors one at a time by adding, resizing or moving a flash on the paste
 * layer. CPasteMaskFixes::Fix chooses the repair from the error's type number; the repair checks
 * the items the error names, derives the opening, where a size is needed, from the undersize and
 * corner settings stored in the error, and passes the change to shared mask helpers. The result
 * travels as a fix state, and a repair that cannot start sets 0 in the error through PmfFailed
 * before returning it.
 */
#include "stencil/paste/PasteMaskFixes.h"

#include <memory>
#include <utility>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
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

int PmfFailed(CPasteMaskError& error)
{
    // Stores the state and returns it too, so a caller can leave with one statement and the error
    // agrees with the answer.
    error.SetFixState(0);
    return 0;
}

int PmfAddFlash(CPMMissingMaskPadError& error, std::unique_ptr<CAperture> aperture, const TPt<int>& at,
                CLayer& pasteLayer)
{
    const int state = AddOpeningFlash(error, "Fix Paste Mask Missing Mask Pad", std::move(aperture), at, pasteLayer);
    // A negative answer becomes state 0; 0 and above pass through unchanged.
    return state < 0 ? PmfFailed(error) : state;
}

int PmfResize(CPasteMaskError& error, const char* caption)
{
    CDbItem* flash = error.FirstItem();
    CDbItem* copper = error.SecondItem();
    if (!flash || !copper || !flash->GetLayer())
        return PmfFailed(error);
    // The whole aperture is worked out again, so this one repair serves undersize and corner
    // errors alike.
    std::unique_ptr<CAperture> expected = ExpectedPasteOpening(error, copper);
    if (!expected)
        return PmfFailed(error);
    return InFixFrame(error, caption, [&] { return SetOpeningAperture(*flash, *expected); });
}

int PmfMove(CPMMisalignmentError& error)
{
    CDbItem* flash = error.FirstItem();
    CDbItem* copper = error.SecondItem();
    CLayer* layer = flash ? flash->GetLayer() : nullptr;
    if (!layer || !copper || !copper->GetLayer())
        return PmfFailed(error);
    const TPt<int> to = copper->GetLocation();
    return InFixFrame(error, "Fix Paste Mask Misalignment", [&] { return MoveOpeningTo(*layer, *flash, to); });
}

int PmfAddMissing(CPMMissingMaskPadError& error)
{
    CDbItem* pad = error.FirstItem();
    CLayer* copper = pad ? pad->GetLayer() : nullptr;
    if (!copper)
        return PmfFailed(error);
    // Only the messages depend on this; the state returned is the same with or without them.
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
        // The state stays as it was, unlike the failures above. Fix stops early only on state 2,
        // so the same error can be tried again once the layer exists.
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
    // The type test must come first, as the unchecked cast below relies on it.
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
    // A layer without an owning table is looked up through GetLayerTable instead.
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
    // A repaired error is left alone; running type 128 again could put a second opening over the
    // same pad.
    if (error.GetFixState() == 2)
        return 2;
    // The number alone decides the downcast, so 128 and 129 must belong to the classes named here.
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
