/*
 * Repairs solder-mask errors by adding, moving, resizing or shaving mask openings, while pads and
 * traces stay as they are. CMaskFixes::Fix picks the repair from the error's type number. The
 * repair resolves the items, works out the new aperture or place, asks any question it has, and
 * then hands the edit to InFixFrame, which records it for undo and sets the fix state. Oversize is
 * the growth of the whole width, twice the gap on one side, measured against a pad or a row of
 * pads. Answers to the questions are kept in one session value that the repairs share.
 */
#include "fab/mask/MaskFixes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/PadRows.h"
#include "fab/PolyListItems.h"
#include "fab/mask/Mask.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/NcItem.h"
#include "platform/UiPort.h"

namespace {

// The remembered answers of the fix questions: the minimum-violation question, and the resize or
// shave question that the spacing and trace errors share.
struct MaskFixAnswers {
    // Each DontAsk flag also presets the check box when its question is shown again. While it is
    // set and Shift is up, the answer beside it is used without asking.
    bool minimumDontAsk = false;
    bool minimumDontFix = false;
    bool wayDontAsk = false;
    bool shave = false;
};
MaskFixAnswers& FixAnswers()
{
    // Callers get a reference, so an answer assigned through it is there for the next error.
    static CSessionValue<MaskFixAnswers> answers(SessionTier::Domain, "mask.fixAnswers");
    return *answers;
}

// Holding Shift brings a question back although its answer was remembered.
bool ShiftHeld() { return (GetModifierKeys() & kHotKeyShift) != 0; }

// Twice the gap of two outlines about one centre, negative when the second is the smaller.
int OutlineOversize(const CZandroPolyList& inner, const CZandroPolyList& outer)
{
    if (inner.IsEmpty() || outer.IsEmpty())
        return 0;
    CZandroPoly* onInner = nullptr;
    CZandroPoly* onOuter = nullptr;
    CZandroPt pInner, pOuter;
    const double d = inner.DDistEdge2Edge(outer, &onInner, pInner, &onOuter, pOuter);
    // The distance is rounded before it is doubled, so the result is even. A round pad of 100 in a
    // round opening of 140 has 20 between the edges and gives 40; with the two swapped, the areas
    // turn it into -40.
    const int gap = static_cast<int>(std::lround(d)) * 2;
    return outer.Area() >= inner.Area() ? gap : -gap;
}

// Items other than flashes have no aperture here, so PadOversize goes on to the drill size and
// CurrentOversize reports 0.
CAperture* PadAperture(const CDbItem& pad)
{
    return pad.GetType() == ITEM_FLASH ? static_cast<const CDbGerber&>(pad).GetItemAperture() : nullptr;
}

int DrillSize(const CDbItem& pad)
{
    return pad.GetType() == ITEM_DRILL ? static_cast<const CDbNC&>(pad).GetToolSize() : 0;
}

// False when the aperture cannot be built or set, which makes the enclosing fix frame take the
// whole change back.
bool ResizeOpening(CDbItem* opening, CDbItem* pad, const CFPRow* row, int oversize)
{
    if (!opening || !pad)
        return false;
    std::unique_ptr<CAperture> ap = OversizedOpeningAperture(*pad, row, oversize);
    return ap && SetOpeningAperture(*opening, *ap);
}

int CurrentOversize(CDbItem* opening, const CDbItem* pad, const CFPRow* row)
{
    CAperture* ap = opening ? PadAperture(*opening) : nullptr;
    return ap ? OversizeOver(*ap, pad, row) : 0;
}

// Measures the opening as it would be after the fix. The nearest edge counts, so shaving one side
// to 5 from the pad gives an oversize of 10, whatever the other sides keep. True means the fix
// must stop.
bool ViolatesMinimum(CAperture& aperture, const CDbItem* pad, const CFPRow* row, int minimum)
{
    return ConfirmMinimumViolation(OversizeOver(aperture, pad, row), minimum);
}

void ShowWarning(const char* caption, const char* text) { ShowMessage(MsgOk | MsgIconWarning, caption, text); }

// The polygons of the opening minus the cutter, as a custom aperture of that name about the
// opening's location; null when nothing is left or the cutter misses the opening (missed then
// set).
std::unique_ptr<CAperture> CutOpening(CDbItem& opening, const CZandroPolyList& cutter, const char* name, bool* missed)
{
    std::unique_ptr<CZandroPolyList> shape = MakeItemPolyList(&opening);
    // Only a caller that passes the flag has a miss told apart from an opening cut away entirely.
    // Without it, a cutter that misses just yields the uncut shape.
    if (missed) {
        std::unique_ptr<CZandroPolyList> common(shape->Intersection(&cutter, 0));
        *missed = !common || common->IsEmpty();
        if (*missed)
            return nullptr;
    }
    std::unique_ptr<CZandroPolyList> rest(shape->Subtract(&cutter, 0));
    if (!rest || rest->IsEmpty())
        return nullptr;
    return std::unique_ptr<CAperture>(
        PolyListToCustomAp(rest.get(), opening.GetApertureList(), name, opening.GetLocation()));
}

CLayer* LayerOfId(int32_t id)
{
    CAnalysisLayerRef ref;
    ref.SetId(static_cast<uint32_t>(id));
    return ref.GetLayer();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// measures

int PadOversize(const CDbItem& pad, CAperture& aperture)
{
    CZandroPolyList* outer = aperture.GetOutline();
    if (!outer)
        return 0;
    // A flash is measured by its own aperture, a drill hit by a round hole of its tool size. Any
    // other item, or a missing outline, counts as 0.
    if (CAperture* own = PadAperture(pad)) {
        CZandroPolyList* inner = own->GetOutline();
        return inner ? OutlineOversize(*inner, *outer) : 0;
    }
    if (const int size = DrillSize(pad); size > 0) {
        // The outline belongs to this temporary aperture, so hole has to stay in scope until the
        // measuring is done.
        CApRound hole(size);
        CZandroPolyList* inner = hole.GetOutline();
        return inner ? OutlineOversize(*inner, *outer) : 0;
    }
    return 0;
}

int RowOversize(const CFPRow& row, CAperture& aperture)
{
    // Built about the row's centre, because an aperture's outline lies about its own origin. The
    // built outline is owned here, unlike the one GetOutline returns.
    std::unique_ptr<CZandroPolyList> inner(row.BuildOutline(row.GetCentre()));
    CZandroPolyList* outer = aperture.GetOutline();
    return inner && outer ? OutlineOversize(*inner, *outer) : 0;
}

// A row takes precedence over the pad; with neither, the oversize is 0.
int OversizeOver(CAperture& aperture, const CDbItem* pad, const CFPRow* row)
{
    if (row)
        return RowOversize(*row, aperture);
    return pad ? PadOversize(*pad, aperture) : 0;
}

// The caller owns the result. Only flashes and drill hits can have an opening derived from them;
// other items give null.
std::unique_ptr<CAperture> OversizedPadAperture(const CDbItem& pad, int oversize)
{
    if (CAperture* own = PadAperture(pad))
        return std::unique_ptr<CAperture>(own->GrownCopy(oversize));
    if (pad.GetType() == ITEM_DRILL) {
        // The sum is made in 64 bits so that it cannot wrap. A tool of 800 with an oversize of 100
        // gives 900; with -800 nothing would remain, so the result is null.
        const int64_t d = static_cast<int64_t>(DrillSize(pad)) + oversize;
        if (d <= 0 || d > INT32_MAX)
            return nullptr;
        return std::make_unique<CApRound>(static_cast<int>(d), ApTypeThruHole);
    }
    return nullptr;
}

std::unique_ptr<CAperture> OversizedOpeningAperture(const CDbItem& pad, const CFPRow* row, int oversize)
{
    // MakeRowAperture takes the growth with the opposite sign to GrownCopy, hence the minus.
    if (row)
        return row->MakeRowAperture(-oversize);
    return OversizedPadAperture(pad, oversize);
}

// Rebuilds the row from one of its pads, with the fine-pitch spacing and edge-to-edge choice
// carried by the error. Only a flash can start a row; anything else gives null.
std::unique_ptr<CFPRow> MakeRowFor(const CMaskError& error, CDbItem* item)
{
    if (!item || item->GetType() != ITEM_FLASH)
        return nullptr;
    auto row = std::make_unique<CFPRow>(static_cast<CDbFlash*>(item), error.finePitchSpacing, error.finePitchEdgeToEdge);
    row->SetCentrePad();
    return row;
}

std::unique_ptr<CZandroPolyList> SideOutline(const CDbItem& pad, const CFPRow* row)
{
    // Passing 0,0 leaves the row at its place in the design, where it can be measured against
    // other items. If it yields no outline, the single pad stands in for it.
    if (row)
        if (CZandroPolyList* outline = row->BuildOutline(TPt<int>(0, 0)))
            return std::unique_ptr<CZandroPolyList>(outline);
    return MakeItemPolyList(&pad);
}

int ElectricalSpacing(const CDbItem& padA, const CFPRow* rowA, const CDbItem& padB, const CFPRow* rowB,
                      TPt<int>* nearestA, TPt<int>* nearestB)
{
    // Without rows or wanted points the plain item gap is enough, and no polygons have to be
    // built.
    if (!rowA && !rowB && !nearestA && !nearestB)
        return MaskItemGap(&padA, &padB);
    std::unique_ptr<CZandroPolyList> a = SideOutline(padA, rowA);
    std::unique_ptr<CZandroPolyList> b = SideOutline(padB, rowB);
    if (a->IsEmpty() || b->IsEmpty())
        return MaskItemGap(&padA, &padB);
    CZandroPoly* onA = nullptr;
    CZandroPoly* onB = nullptr;
    CZandroPt pa, pb;
    const double d = a->DDistEdge2Edge(*b, &onA, pa, &onB, pb);
    // The points are stored before the overlap test, so touching sides still report them although
    // the result is 0.
    if (nearestA)
        *nearestA = TPt<int>(pa.x, pa.y);
    if (nearestB)
        *nearestB = TPt<int>(pb.x, pb.y);
    // Touching or overlapping sides have no room between them.
    std::unique_ptr<CZandroPolyList> common(a->Intersection(b.get(), 0));
    if (common && !common->IsEmpty())
        return 0;
    return static_cast<int>(std::lround(d));
}

// ---------------------------------------------------------------------------------------
// questions

bool ConfirmMinimumViolation(int oversize, int minimum)
{
    // True means the fix must not go ahead, so callers return when they get it. An oversize equal
    // to the minimum is no violation and raises no question.
    if (oversize >= minimum)
        return false;
    MaskFixAnswers& a = FixAnswers();
    if (!a.minimumDontAsk || ShiftHeld()) {
        CMessageBoxEx box("Solder Mask Spacing Error",
                          "To fix a spacing error a minimum oversize violation would be created!", {"Fix", "Don't Fix"},
                          true, a.minimumDontAsk);
        box.SetIcon(kBoxIconWarning);
        box.DoModal();
        // Slot 2 is the second button, Don't Fix; any other slot lets the fix go on. The answer is
        // stored in any case but is reused only when the box was ticked.
        a.minimumDontFix = box.PressedSlot() == 2;
        a.minimumDontAsk = box.GetCheck();
    }
    return a.minimumDontFix;
}

// The argument changes only the wording. The answer is shared, so ticking the box on a spacing
// error settles trace errors as well.
bool AskShave(bool trace)
{
    MaskFixAnswers& a = FixAnswers();
    if (a.wayDontAsk && !ShiftHeld())
        return a.shave;
    CMessageBoxEx box(trace ? "Solder Mask Opening to Trace Error" : "Solder Mask Spacing Error",
                      trace ? "Do you want the error fixed by resizing the opening or by shaving the opening?"
                            : "Should solder mask errors be fixed by resizing the openings or by shaving the openings?",
                      {"Resize Opening", "Shave Opening"}, true, a.wayDontAsk);
    box.DoModal();
    a.shave = box.PressedSlot() == 2;
    a.wayDontAsk = box.GetCheck();
    return a.shave;
}

// Warnings are held back while a macro or an interactive command runs; the outcome of the fix is
// the same with or without them.
bool ShowFixMessages() { return !GetDesignEnv().MacroRunning && !GetEnvironment().IsInteractiveCommandRunning(); }

// ---------------------------------------------------------------------------------------
// missing openings

int InFixFrame(CMaskError& error, const char* caption, const std::function<bool()>& change)
{
    // The highlight must not keep drawing items that change.
    error.ReleaseItems();
    // The change runs even when there is no frame; it is then simply not recorded.
    IAnalysisFixFrame* frame = error.NewUndoFrame();
    if (frame)
        frame->BeginRecording();
    const bool done = change();
    if (frame)
        frame->EndRecording(caption);
    if (!done) {
        // A change may fail halfway, such as after the first of two openings was resized, so the
        // recorded part is undone before the error lets go of its frame.
        if (frame)
            error.Unfix();
        error.SetFixUndoFrame(nullptr);
        error.SetFixState(0);
        return 0;
    }
    // Only a change that reported success reaches this state.
    error.SetFixState(2);
    return 2;
}

// Gives one opening another aperture by switching its D-code. The present aperture is not edited,
// so other flashes that use it keep their size.
bool SetOpeningAperture(CDbItem& opening, const CAperture& aperture)
{
    CLayer* layer = opening.GetLayer();
    CApertureList* list = opening.GetApertureList();
    if (!layer || !list || opening.GetType() != ITEM_FLASH)
        return false;
    const int dcode = list->FindOrAddAperture(aperture, true);
    if (dcode < 0)
        return false;
    // The clone carries the new D-code and UpdateItem applies it through the layer, so the opening
    // is not written to directly here.
    std::unique_ptr<CDbItem> copy(opening.Clone());
    static_cast<CDbGerber&>(*copy).SetDCode(dcode);
    return layer->UpdateItem(&opening, copy.get(), true, false, true);
}

// The same clone-and-update step as in SetOpeningAperture, with the location changed instead of
// the D-code.
bool MoveOpeningTo(CLayer& layer, CDbItem& opening, const TPt<int>& to)
{
    std::unique_ptr<CDbItem> copy(opening.Clone());
    copy->SetLocation(to);
    return layer.UpdateItem(&opening, copy.get(), true, false, true);
}

// Returns -1 when no aperture can be had; no frame has been opened then and the error's state is
// untouched. Otherwise the result is the state from InFixFrame.
int AddOpeningFlash(CMaskError& error, const char* caption, std::unique_ptr<CAperture> aperture, const TPt<int>& at,
                    CLayer& layer)
{
    CApertureList* list = layer.GetApertureList();
    if (!aperture || !list)
        return -1;
    const int dcode = list->FindOrAddAperture(*aperture, true);
    aperture.reset();
    if (dcode < 0)
        return -1;
    return InFixFrame(error, caption, [&] { return layer.AddFlash(at, dcode, 0, 0, 0, true); });
}

int AddPadOpening(CSMMissingMaskPadError& error, CDbItem& pad, CLayer& maskLayer)
{
    const int state = AddOpeningFlash(error, "Fix Solder Mask Missing Mask Pad",
                                      OversizedPadAperture(pad, error.oversize), pad.GetLocation(), maskLayer);
    // A negative result is a refusal before any change, so the state the error already has is
    // reported instead.
    return state < 0 ? error.GetFixState() : state;
}

int AddRowOpening(CSMMissingMaskPadError& error, CFPRow& row, CLayer& maskLayer)
{
    // A row that already has its flash needs no second one.
    if (row.rowFlash)
        return error.GetFixState();
    return InFixFrame(error, "Fix Solder Mask Missing Mask Pad", [&] {
        row.AddRowFlash(maskLayer, -error.oversize);
        // The new flash is reported through rowFlash, so that pointer tells whether the opening
        // was made.
        return row.rowFlash != nullptr;
    });
}

namespace {

int FixMissingOpening(CSMMissingMaskPadError& error)
{
    CDbItem* pad = error.FirstItem();
    CLayer* padLayer = pad ? pad->GetLayer() : nullptr;
    if (!pad || !padLayer)
        return 0;
    // An id that is set but finds no layer is not replaced by the layer of the pad's side: mask
    // stays null and one of the messages below is shown.
    CLayer* mask = error.maskLayer.id != 0 ? LayerOfId(error.maskLayer.id) : nullptr;
    if (!mask && error.maskLayer.id == 0) {
        // A stored error names no mask layer: the one of the pad's side.
        CLayerTable* design = padLayer->GetOwner();
        if (design && padLayer->Type == LT_TOP)
            mask = design->FindLayerByType(LT_MASK_TOP);
        else if (design && padLayer->Type == LT_BOTTOM)
            mask = design->FindLayerByType(LT_MASK_BOT);
    }
    // The pad's layer type picks the message. For a top or bottom pad the error keeps its state;
    // for any other layer the result is 0.
    if (!mask) {
        if (padLayer->Type == LT_TOP) {
            ReportError("Top mask layer must exist to fix this error!", -3);
            return error.GetFixState();
        }
        if (padLayer->Type == LT_BOTTOM) {
            ReportError("Bottom mask layer must exist to fix this error!", -3);
            return error.GetFixState();
        }
        ReportError("Unable to determine mask layer to put opening on!", -3);
        return 0;
    }
    if (!error.isRow)
        return AddPadOpening(error, *pad, *mask);
    std::unique_ptr<CFPRow> row = MakeRowFor(error, pad);
    if (!row)
        return 0;
    return AddRowOpening(error, *row, *mask);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// alignment and size

int MoveOpening(CSMMisalignmentError& error, const TPt<int>& to)
{
    CDbItem* opening = error.FirstItem();
    CLayer* layer = opening ? opening->GetLayer() : nullptr;
    if (!layer)
        return 0;
    return InFixFrame(error, "Fix Solder Mask Misalignment", [&] { return MoveOpeningTo(*layer, *opening, to); });
}

namespace {

// The opening moves to the pad, not the pad to the opening. For a row the target is the centre of
// the row, since its opening spans more than the one pad the error refers to.
int FixMisalignment(CSMMisalignmentError& error)
{
    CDbItem* opening = error.FirstItem();
    CDbItem* pad = error.SecondItem();
    if (!opening || !pad || !opening->GetLayer() || !pad->GetLayer())
        return 0;
    if (!error.isRow)
        return MoveOpening(error, pad->GetLocation());
    std::unique_ptr<CFPRow> row = MakeRowFor(error, pad);
    if (!row)
        return 0;
    return MoveOpening(error, row->GetCentre());
}

}  // namespace

// Builds the aperture anew from the pad or row at the desired oversize, whatever size or shape the
// opening has now. No question is asked here.
int ResizeToDesired(CSMMinSizeError& error)
{
    CDbItem* opening = error.FirstItem();
    CDbItem* pad = error.SecondItem();
    if (!opening || !pad || !opening->GetLayer() || !pad->GetLayer())
        return 0;
    std::unique_ptr<CFPRow> row;
    if (error.isRow) {
        row = MakeRowFor(error, pad);
        if (!row)
            return 0;
    } else if (pad->GetType() != ITEM_FLASH && pad->GetType() != ITEM_DRILL) {
        return 0;
    }
    std::unique_ptr<CAperture> ap = OversizedOpeningAperture(*pad, row.get(), error.desired);
    if (!ap)
        return 0;
    return InFixFrame(error, "Fix Solder Mask Minimum Oversize", [&] { return SetOpeningAperture(*opening, *ap); });
}

// ---------------------------------------------------------------------------------------
// opening spacing

int ResizeSpacingFix(CSMSpacingError& error, const CFPRow* rowA, const CFPRow* rowB, bool interactive)
{
    CDbItem* openingA = error.FirstItem();
    CDbItem* openingB = error.SecondItem();
    CDbItem* padA = ResolveItemReference(error.pad);
    CDbItem* padB = ResolveItemReference(error.pad2);
    if (!openingA || !openingB || !padA || !padB)
        return 0;
    // Measured between the pads, not the openings: this distance has to hold the required spacing
    // and the growth of both openings.
    const int g = ElectricalSpacing(*padA, rowA, *padB, rowB);
    if (g <= 0) {
        if (interactive && ShowFixMessages())
            ShowWarning("Warning", "Can't fix because electrical pads touch!");
        error.SetFixState(0);
        return 0;
    }
    // The room between the pads that both openings may grow into.
    const int64_t b = static_cast<int64_t>(g) - error.spacing;
    // Each opening uses half its oversize towards the other, so the spacing is met when the two
    // oversizes add up to 2 * b. If A is below b it keeps its size and B takes the rest; otherwise
    // B keeps its size if it is below b, and with neither below both get b. With g 300 and spacing
    // 100, b is 200: oversizes 100 and 400 become 100 and 300, which use 50 and 150 and leave 100.
    const int dA = CurrentOversize(openingA, padA, rowA);
    const int dB = CurrentOversize(openingB, padB, rowB);
    int64_t fA = 0, fB = 0;
    if (dA < b) {
        fA = dA;
        fB = 2 * b - dA;
    } else {
        fB = std::min<int64_t>(dB, b);
        fA = dB < b ? 2 * b - dB : b;
    }
    const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int newA = clamp(fA), newB = clamp(fB);
    // An opening that keeps its size raises no question. When the pads are closer than the
    // spacing, b is negative and at least one opening comes out smaller than its pad.
    if (newA != dA && ConfirmMinimumViolation(newA, error.minimum))
        return error.GetFixState();
    if (newB != dB && ConfirmMinimumViolation(newB, error.minimum))
        return error.GetFixState();
    if (newA == dA && newB == dB)
        return error.GetFixState();
    return InFixFrame(error, "Fix Solder Mask Opening Spacing", [&] {
        bool ok = true;
        if (newA != dA)
            ok = ResizeOpening(openingA, padA, rowA, newA);
        if (ok && newB != dB)
            ok = ResizeOpening(openingB, padB, rowB, newB);
        return ok;
    });
}

// Cuts a straight bar as wide as the spacing out of the openings, midway between the pads, instead
// of shrinking them on all sides.
int ShaveSpacingFix(CSMSpacingError& error, const CFPRow* rowA, const CFPRow* rowB, bool interactive)
{
    CDbItem* openingA = error.FirstItem();
    CDbItem* openingB = error.SecondItem();
    CDbItem* padA = ResolveItemReference(error.pad);
    CDbItem* padB = ResolveItemReference(error.pad2);
    if (!openingA || !openingB || !padA || !padB)
        return 0;
    TPt<int> pA, pB;
    const int g = ElectricalSpacing(*padA, rowA, *padB, rowB, &pA, &pB);
    if (g <= 0) {
        if (interactive && ShowFixMessages())
            ShowWarning("Warning", "Can't fix because electrical pads touch!");
        error.SetFixState(0);
        return 0;
    }
    const TPt<int> centre((pA.x + pB.x) / 2, (pA.y + pB.y) / 2);
    // Based on the larger opening, so that the bar can run right across either of them.
    const int length = 2 * std::max(CMask::ItemSize(openingA), CMask::ItemSize(openingB));
    // Across the line between the pads' nearest points.
    int angle = static_cast<int>(std::lround(std::atan2(static_cast<double>(pA.y) - pB.y,
                                                        static_cast<double>(pA.x) - pB.x) *
                                             180000.0 / 3.14159265358979323846));
    // Brings the angle, in thousandths of a degree, into 0 to 359999: atan2 can lead to -90000,
    // which becomes 270000.
    angle = ((angle % 360000) + 360000) % 360000;
    CZandroPolyList bar;
    // With nearest points 0,0 and 300,0 and a spacing of 100, the angle is 180 degrees, so the bar
    // lies at 270: upright, centred on x = 150, taking away x from 100 to 200.
    bar.Add(new CZandroPoly(CZandroPt(centre.x, centre.y), length, error.spacing, angle / 1000.0 + 90.0));
    bool missedA = false, missedB = false;
    std::unique_ptr<CAperture> newA = CutOpening(*openingA, bar, "SMOpenFix", &missedA);
    std::unique_ptr<CAperture> newB = CutOpening(*openingB, bar, "SMOpenFix", &missedB);
    // Null alone does not say enough: an opening the bar missed needs no change, while one it hit
    // without a usable rest stops the fix before anything is altered.
    if ((!newA && !missedA) || (!newB && !missedB))
        return 0;  // the bar would take a whole opening
    // Both shaved shapes are judged before either is placed, so a refusal leaves both openings as
    // they were.
    if ((newA && ViolatesMinimum(*newA, padA, rowA, error.minimum)) ||
        (newB && ViolatesMinimum(*newB, padB, rowB, error.minimum)))
        return error.GetFixState();
    // The bar missed both openings, so there is nothing to shave.
    if (!newA && !newB)
        return error.GetFixState();
    return InFixFrame(error, "Fix Solder Mask Opening Spacing", [&] {
        bool ok = true;
        if (newA)
            ok = SetOpeningAperture(*openingA, *newA);
        if (ok && newB)
            ok = SetOpeningAperture(*openingB, *newB);
        return ok;
    });
}

// ---------------------------------------------------------------------------------------
// opening to trace

namespace {

// Edge to edge of the pad side and the trace.
int PadToTraceSpacing(const CDbItem& pad, const CFPRow* row, const CDbItem& trace)
{
    // A single pad needs only the item gap. A row is measured by its built outline, with the item
    // gap as the fallback when either side has no polygons.
    if (!row)
        return MaskItemGap(&pad, &trace);
    std::unique_ptr<CZandroPolyList> side = SideOutline(pad, row);
    std::unique_ptr<CZandroPolyList> line = MakeItemPolyList(&trace);
    if (side->IsEmpty() || line->IsEmpty())
        return MaskItemGap(&pad, &trace);
    CZandroPoly* onA = nullptr;
    CZandroPoly* onB = nullptr;
    CZandroPt pa, pb;
    return static_cast<int>(std::lround(side->DDistEdge2Edge(*line, &onA, pa, &onB, pb)));
}

// The clearance of an opening of that aperture at the opening's place from the trace.
int TrialClearance(const CDbItem& opening, const CAperture& trial, const CDbItem& trace)
{
    // Works on a clone, as the trial comes in const. The outline is copied as well before it is
    // moved, so that the aperture's own stays about its origin.
    std::unique_ptr<CAperture> ap(trial.Clone());
    CZandroPolyList* outline = ap ? ap->GetOutline() : nullptr;
    // The search takes this 0 as an opening that touches the trace.
    if (!outline)
        return 0;
    std::unique_ptr<CZandroPolyList> shape(new CZandroPolyList(*outline));
    const TPt<int> at = opening.GetLocation();
    shape->Move(CZandroPt(at.x, at.y));
    std::unique_ptr<CZandroPolyList> line = MakeItemPolyList(&trace);
    // A trace without polygons leaves room to spare, so the search settles for its upper bound.
    if (line->IsEmpty())
        return INT32_MAX;
    std::unique_ptr<CZandroPolyList> common(shape->Intersection(line.get(), 0));
    if (common && !common->IsEmpty())
        return 0;
    CZandroPoly* onA = nullptr;
    CZandroPoly* onB = nullptr;
    CZandroPt pa, pb;
    return static_cast<int>(std::lround(shape->DDistEdge2Edge(*line, &onA, pa, &onB, pb)));
}

// The largest oversize up to the upper bound (within 10 units) that keeps the opening spacing
// away from the trace, by halving; false below 21 units or when the halvings run out.
bool SearchTraceOversize(const CDbItem& opening, const CDbItem& pad, const CFPRow* row, const CDbItem& trace,
                         int spacing, int upper, int& found)
{
    constexpr int kMaxSteps = 64;
    // Here low is the largest oversize known to leave too much room, and high is the upper bound
    // or the smallest one found too close. Take spacing 100, upper 200 and a distance of 160 from
    // the trace to a pad-sized opening: 200 leaves 60, which is too close; the next try, 100,
    // leaves 110, inside the band of 90 to 110, and is taken.
    int64_t high = upper, low = 0, candidate = upper;
    for (int step = 0; step < kMaxSteps; ++step) {
        // An upper bound of 20 or less fails here at once, before an aperture is built.
        if (candidate <= 20)
            return false;
        std::unique_ptr<CAperture> trial = OversizedOpeningAperture(pad, row, static_cast<int>(candidate));
        if (!trial)
            return false;
        const int h = TrialClearance(opening, *trial, trace);
        if (h >= spacing - 10 && h <= spacing + 10) {
            found = static_cast<int>(candidate);
            return true;
        }
        if (h > spacing + 10 && candidate == high) {
            // Already at the upper bound with room to spare: the largest allowed.
            found = static_cast<int>(candidate);
            return true;
        }
        int64_t next = 0;
        if (h <= 0) {
            high = candidate;
            // On contact the step follows from the spacing instead of halving: from 200 with
            // spacing 100 the next try is 110. With a spacing of 10 or less this would not go
            // down, so the halving takes over.
            next = std::max<int64_t>(low, static_cast<int64_t>(h) + candidate - spacing + 10);
            if (next >= candidate)
                next = (low + candidate) / 2;
        } else if (h < spacing - 10) {
            high = candidate;
            next = (low + candidate) / 2;
        } else {
            low = candidate;
            next = (candidate + high) / 2;
        }
        // Integer halving can land on the same value again, and each further step would only
        // repeat the same trial.
        if (next == candidate)
            return false;  // no progress left
        candidate = next;
    }
    return false;
}

}  // namespace

int ResizeTraceFix(CSMTraceError& error, const CFPRow* row)
{
    CDbItem* opening = error.FirstItem();
    CDbItem* trace = error.SecondItem();
    CDbItem* pad = ResolveItemReference(error.pad);
    if (!opening || !trace || !pad)
        return 0;
    // Oversize counts both sides, so the free distance is doubled: a gap of 250 with spacing 100
    // leaves 300, and a desired oversize of 200 then caps the search at 200. A gap no larger than
    // the spacing gives zero or less, and the search fails at once.
    const int64_t room = 2 * (static_cast<int64_t>(PadToTraceSpacing(*pad, row, *trace)) - error.spacing);
    const int upper = static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(room, error.desired), INT32_MIN, INT32_MAX));
    int g = 0;
    if (!SearchTraceOversize(*opening, *pad, row, *trace, error.spacing, upper, g)) {
        if (ShowFixMessages())
            ShowWarning("Solder Mask Spacing Error",
                        "Unable to create oversized pad that does not violate minimum trace spacing!");
        return error.GetFixState();
    }
    // The question is about the size the search found, which can be well under the desired one.
    if (ConfirmMinimumViolation(g, error.minimum))
        return error.GetFixState();
    return InFixFrame(error, "Fix Solder Mask To Trace Spacing", [&] { return ResizeOpening(opening, pad, row, g); });
}

// Subtracts the trace, widened by the spacing, from the opening, so only the part near the trace
// goes and the other sides keep their oversize.
int ShaveTraceFix(CSMTraceError& error, const CFPRow* row)
{
    CDbItem* opening = error.FirstItem();
    CDbItem* trace = error.SecondItem();
    CDbItem* pad = ResolveItemReference(error.pad);
    if (!opening || !trace || !pad)
        return 0;
    std::unique_ptr<CZandroPolyList> line = MakeItemPolyList(trace);
    std::unique_ptr<CZandroPolyList> grown(line->IsEmpty() ? nullptr : line->Size(-error.spacing, 0));
    // A trace without polygons gives no cutter. That case and an opening cut away entirely end in
    // the same warning.
    std::unique_ptr<CAperture> ap = grown ? CutOpening(*opening, *grown, "SMTraceFix", nullptr) : nullptr;
    if (!ap) {
        if (ShowFixMessages())
            ShowWarning("Warning", "Can't create fix aperture!");
        error.SetFixState(0);
        return 0;
    }
    if (ViolatesMinimum(*ap, pad, row, error.minimum))
        return error.GetFixState();
    return InFixFrame(error, "Fix Solder Mask To Trace Spacing", [&] { return SetOpeningAperture(*opening, *ap); });
}

// ---------------------------------------------------------------------------------------
// the port

int CMaskFixes::Fix(CMaskError& error)
{
    // Each static_cast relies on the type number matching the error's class, so a new number needs
    // its own case with the right class.
    switch (error.GetType()) {
    case 123:
        return FixMisalignment(static_cast<CSMMisalignmentError&>(error));
    case 124:
        return FixMissingOpening(static_cast<CSMMissingMaskPadError&>(error));
    case 125:
        return ResizeToDesired(static_cast<CSMMinSizeError&>(error));
    case 126: {
        auto& e = static_cast<CSMSpacingError&>(error);
        CDbItem* padA = ResolveItemReference(e.pad);
        CDbItem* padB = ResolveItemReference(e.pad2);
        // The pads are checked before AskShave, so no question appears for an error whose pads
        // cannot be found.
        if (!padA || !padB)
            return 0;
        const bool shave = AskShave(false);
        // If a row cannot be rebuilt, the null pointer makes the fix treat that side as a single
        // pad. The alignment, size and missing-opening fixes give up in that case.
        std::unique_ptr<CFPRow> rowA = e.isRow ? MakeRowFor(e, padA) : nullptr;
        std::unique_ptr<CFPRow> rowB = e.isRow2 ? MakeRowFor(e, padB) : nullptr;
        return shave ? ShaveSpacingFix(e, rowA.get(), rowB.get(), true)
                     : ResizeSpacingFix(e, rowA.get(), rowB.get(), true);
    }
    case 127: {
        auto& e = static_cast<CSMTraceError&>(error);
        CDbItem* pad = ResolveItemReference(e.pad);
        if (!pad)
            return 0;
        const bool shave = AskShave(true);
        std::unique_ptr<CFPRow> row = e.isRow ? MakeRowFor(e, pad) : nullptr;
        return shave ? ShaveTraceFix(e, row.get()) : ResizeTraceFix(e, row.get());
    }
    default:
        // Other types are left alone and report the state they already have.
        return error.GetFixState();
    }
}

CMaskFixes& ProgramMaskFixes()
{
    // Created on the first call and shared by all callers.
    static CMaskFixes fixes;
    return fixes;
}
