/*
 * Repairs passive errors by swapping a resistor or bar flash for a copy with another aperture or
 * place. Fix runs FixNow under a catch, and FixNow picks the repair by the error's type number. A
 * repair works out a size or position, gets a D-code from the design's aperture list and calls
 * Replace while a CFixFrame records. The result is a fix state: 2 once a flash was replaced, 0
 * when the repair cannot be done, and the error's earlier state when the user cancels or the
 * clearance fails. Clearance, width mode and ticked-away notices persist in PassiveFixSettings.
 */
#include "analysis/passives/PassiveFixes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/passives/PassiveChecks.h"
#include "analysis/passives/PassiveEdits.h"
#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/Viewport.h"
#include "fab/ItemPolys.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PassiveLinks.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/Browse.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

constexpr const char* kWidthCaption = "EP TBar Width Error Fix";

// Holding Shift brings back a box that was ticked away.
bool ShiftKeyHeld() { return (GetModifierKeys() & kHotKeyShift) != 0; }

CLayerTable* DesignOf(const CDbItem* item)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    return layer ? layer->GetOwner() : nullptr;
}

// Null when the item, its layer or the layer's table is missing, so callers test only this one
// result.
CApertureList* AperturesOf(const CDbItem* item)
{
    CLayerTable* design = DesignOf(item);
    return design ? design->GetApertureList() : nullptr;
}

// Adds as doubles, so two large coordinates cannot overflow an int. Halves round away from zero: 3
// and 6 give 5, -3 and -6 give -5.
TPt<int> Mid(const TPt<int>& a, const TPt<int>& b)
{
    return TPt<int>(static_cast<int>(std::lround((static_cast<double>(a.x) + b.x) / 2.0)),
                    static_cast<int>(std::lround((static_cast<double>(a.y) + b.y) / 2.0)));
}

// Replaces the flash by a copy with another D-code and, when given, another place.
bool Replace(CDbItem* item, int dcode, const TPt<int>* at)
{
    CLayer* layer = item ? item->GetLayer() : nullptr;
    if (!layer || item->GetType() != ITEM_FLASH)
        return false;
    // The edit is made on a clone and handed to the layer, so the stored flash is not altered
    // directly. A dcode of -1 keeps the D-code and a null place keeps the location.
    std::unique_ptr<CDbItem> copy(item->Clone());
    if (dcode >= 0)
        static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
    if (at)
        copy->SetLocation(*at);
    return layer->UpdateItem(item, copy.get(), true, false, true);
}

// The edits of one repair, recorded in the error's own frame.
class CFixFrame {
public:
    CFixFrame(CEPError& error, const char* caption) : m_caption(caption)
    {
        m_frame = error.NewUndoFrame();
        if (m_frame)
            m_frame->BeginRecording();
    }
    ~CFixFrame()
    {
        if (m_frame)
            m_frame->EndRecording(m_caption);
    }
    // A copy would end the same recording twice.
    CFixFrame(const CFixFrame&) = delete;
    CFixFrame& operator=(const CFixFrame&) = delete;

private:
    IAnalysisFixFrame* m_frame = nullptr;
    std::string m_caption;
};

// Adds the aperture (an equal one is reused) and gives the resistor its D-code in the error's own
// frame; false when no D-code could be had.
bool ApplyResistorAperture(CEPError& error, CDbItem* resistor, const CAperture& aperture)
{
    CApertureList* list = AperturesOf(resistor);
    const int dcode = list ? list->FindOrAddAperture(aperture, true) : -1;
    if (dcode < 0)
        return false;
    // The frame opens only once a D-code is in hand, so a failed lookup records nothing.
    CFixFrame frame(error, "EP Resistor Fix");
    return Replace(resistor, dcode, nullptr);
}

// One of the "Embedded Passive Termination Bar Fix" notices, unless ticked away.
void Notice(bool& skip, const std::string& text)
{
    // Skipped only while ticked away and Shift is up. The tick is read back after the box closes,
    // so unticking it makes the notice appear again.
    if (skip && !ShiftKeyHeld())
        return;
    CMessageBoxEx box("Embedded Passive Termination Bar Fix", text, {"OK"}, true, skip);
    box.SetIcon(kBoxIconWarning);
    box.DoModal();
    skip = box.GetCheck();
}

void ReportClearanceViolation(int clearance)
{
    Notice(PassiveFixSettings().violationSkip,
           "Modifying termination bar(s) would violate the clearance specified: " + FormatCoord(clearance) + "!");
}

void ReportResistorTooSmall(int amount)
{
    Notice(PassiveFixSettings().tooSmallSkip,
           "To maintain the resistance value the resistor flash's height\nwould have to be reduced by " +
               FormatCoord(amount) + ", it is too small to do so!");
}

// ---- the repairs

int FixAlignment(CEPError& error, CDbItem* resistor, CDbItem* bar1, CDbItem* bar2)
{
    // Centres the resistor between the two bar locations. Its aperture and both bars stay as they
    // are.
    const TPt<int> mid = Mid(bar1->GetLocation(), bar2->GetLocation());
    CFixFrame frame(error, "EP Alignment Error Fix");
    return Replace(resistor, -1, &mid) ? 2 : 0;
}

int FixOverEtch(CEPTBarOverEtchError& error, CDbItem* resistor, CDbItem* bar1, CDbItem* bar2,
                const CAperture& ap)
{
    const int axis = GetBarAxis(&ap, bar1, bar2);
    if (axis == kBarAxisNone)
        return 0;
    // The resistor is to reach error.value onto each bar, so a bar shorter than that along the
    // line cannot take it.
    const int b = GetSizeAlong(bar1, bar2);
    if (b < error.value)
        return 0;
    const int c = TruncDistance(bar1->GetLocation(), bar2->GetLocation());
    // Centre distance less one bar size is the gap, plus the wanted reach at both ends: c = 100, b
    // = 20 and a value of 5 give 80 + 10 = 90. The sum is made in 64 bits and refused when it does
    // not fit a positive int.
    const long long d = static_cast<long long>(c) + 2LL * error.value - b;
    if (d <= 0 || d > INT32_MAX)
        return 0;
    // Only the size along the bar line changes; the other one is kept.
    const auto resized = axis == kBarAxisX ? MakeResizedAperture(ap, static_cast<int>(d), ap.GetHeight())
                                           : MakeResizedAperture(ap, ap.GetWidth(), static_cast<int>(d));
    return resized && ApplyResistorAperture(error, resistor, *resized) ? 2 : 0;
}

int FixOverlap(CEPTBarOverlapError& error, CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, const CAperture& ap)
{
    const int axis = GetBarAxis(&ap, bar1, bar2);
    if (axis == kBarAxisNone)
        return 0;
    const bool alongX = axis == kBarAxisX;
    std::unique_ptr<CAperture> resized;
    // On an add layer the resistor only gets longer. With limit 10 and actual 4 it grows by 12,
    // which is 6 at each end; a shortfall below 1 leaves nothing to do.
    if (OnPassiveAddLayer(resistor)) {
        const long long diff = static_cast<long long>(error.limit) - error.actual;
        if (2 * diff < 2)
            return 0;
        resized = MakeGrownAperture(ap, static_cast<int>(2 * diff), alongX);
    } else {
        const int m = error.actual;
        int acrossChange = 0;
        // A negative actual also narrows the resistor by that amount on both sides. With c = 50
        // and m = -3 it becomes 44, which is accepted for bars 40 across and refused for 45, since
        // it must not end up narrower than the bar.
        if (m < 0) {
            const int c = alongX ? ap.GetHeight() : ap.GetWidth();
            const int w = GetSizeAcross(bar1, bar2);
            if (static_cast<long long>(c) + 2LL * m < w)
                return 0;
            acrossChange = 2 * m;
        }
        // Each end gains limit - m: limit 10 and m = -3 lengthen the resistor by 26, limit 10 and
        // m = 4 by 12.
        const int alongChange = 2 * (error.limit - m);
        resized = alongX ? MakeResizedAperture(ap, ap.GetWidth() + alongChange, ap.GetHeight() + acrossChange)
                         : MakeResizedAperture(ap, ap.GetWidth() + acrossChange, ap.GetHeight() + alongChange);
    }
    return resized && ApplyResistorAperture(error, resistor, *resized) ? 2 : 0;
}

int FixExtension(CEPTBarExtensionError& error, CDbItem* bar1, CDbItem* bar2)
{
    const CAperture* p = PassiveFlashAperture(bar1);
    const CAperture* q = PassiveFlashAperture(bar2);
    if (!p || !q)
        return 0;
    const bool s1 = IsAlongXAxis(bar1, bar2, p), s2 = IsAlongXAxis(bar2, bar1, q);
    const int shortfall = error.limit - error.actual;
    // Off an add layer the bars get narrower across the line, by the shortfall on each side.
    // Copper only shrinks, so no clearance is asked for. A size of 30 with a shortfall of 5 goes
    // to 20; a shortfall of 15 would leave 0 and is refused.
    if (!OnPassiveAddLayer(error.GetResistor())) {
        const int w1 = s1 ? p->GetHeight() : p->GetWidth();
        if (w1 - 2LL * shortfall <= 0)
            return 0;
        return ResizeTerminationBars(&error, bar1, p, s1, bar2, q, s2, -2 * shortfall);
    }
    int clearance = 0;
    if (!AskCopperClearance(clearance))
        return error.GetFixState();
    // On an add layer the bars widen instead, and both are tested before either changes, so a
    // violation leaves the pair untouched.
    const int delta = 2 * shortfall;
    if (!TestBarClearance(bar1, *p, delta, s1, clearance) || !TestBarClearance(bar2, *q, delta, s2, clearance)) {
        ReportClearanceViolation(clearance);
        return error.GetFixState();
    }
    return ResizeTerminationBars(&error, bar1, p, s1, bar2, q, s2, delta);
}

// Widens both bars along the line between them: mode 1 on both edges, 2 towards the resistor, 3
// away from it. On an add layer, modes 1 and 2 shorten the resistor between the bars, so its other
// size is reduced to keep the resistance.
int FixBarWidth(CEPTBarWidthError& error, CDbItem* resistor, CDbItem* bar1, CDbItem* bar2)
{
    const int mode = AskBarWidthFixMode();
    if (mode == 0)
        return error.GetFixState();
    const bool added = OnPassiveAddLayer(resistor);
    const CAperture* p = PassiveFlashAperture(bar1);
    const CAperture* q = PassiveFlashAperture(bar2);
    const CAperture* r = PassiveFlashAperture(resistor);
    if (!p || !q || (added && !r))
        return 0;
    const bool inside = mode == 2, outside = mode == 3;
    int clearance = 0;
    // Inside growth goes towards the other bar only, so neither the clearance question nor the
    // test is made for it.
    if (!inside && !AskCopperClearance(clearance))
        return error.GetFixState();
    const bool s1 = IsAlongXAxis(bar1, bar2, p), s2 = IsAlongXAxis(bar2, bar1, q);
    const int delta = error.limit - error.actual;
    const int h = delta / 2;
    const TPt<int> at1 = bar1->GetLocation(), at2 = bar2->GetLocation();
    TPt<int> new1 = at1, new2 = at2;
    // A bar grows by delta / 2 on each side of its centre, so moving the centre by the same amount
    // holds one edge still. With delta 10, inside moves the inner edge by 10 and the outer by 0,
    // and outside does the reverse.
    if (inside || outside) {
        new1 = BarLinePointBeyond(at2, at1, inside ? -h : h);
        new2 = BarLinePointBeyond(at1, at2, inside ? -h : h);
    }
    if (!inside && (!TestMovedBarClearance(bar1, *p, delta, s1, new1, clearance) ||
                    !TestMovedBarClearance(bar2, *q, delta, s2, new2, clearance))) {
        ReportClearanceViolation(clearance);
        return error.GetFixState();
    }
    int state = error.GetFixState();
    std::unique_ptr<CAperture> newResistor;
    if (added) {
        // The length lost between the bars: both inner edges move by delta for inside, by half of
        // it for uniform, and not at all for outside.
        const int e = inside ? 2 * delta : outside ? 0 : delta;
        if (e != 0) {
            const int axis = GetBarAxis(r, bar1, bar2);
            if (axis == kBarAxisNone)
                return 0;
            const double w = GetPassiveWidth(resistor, bar1, bar2), l = GetPassiveLength(resistor, bar1, bar2);
            // Resistance follows length over width, so the width shrinks in step with the length:
            // l = 100, w = 50 and e = 20 give 80 * 0.5 = 40, and the ratio stays 2. A length of 0
            // gives n = 0 and ends in the notice below.
            const double n = l > 0 ? std::round((l - e) * (w / l)) : 0;
            if (n < 1) {
                ReportResistorTooSmall(e);
                return 0;
            }
            // Capped before the cast, because converting a double beyond the int range is
            // undefined.
            const int size = static_cast<int>(std::min(n, 2147483647.0));
            newResistor = axis == kBarAxisX ? MakeResizedAperture(*r, r->GetWidth(), size)
                                            : MakeResizedAperture(*r, size, r->GetHeight());
        }
        // From here an add-layer repair that replaces nothing ends at 0, while other layers keep
        // the error's earlier state.
        state = 0;
    }
    CApertureList* list = AperturesOf(bar1);
    if (!list)
        return state;
    // The grown apertures are found or added before the frame: a bar that cannot have one stays.
    const auto grown1 = MakeGrownAperture(*p, delta, s1);
    const int d1 = grown1 ? list->FindOrAddAperture(*grown1, true) : -1;
    // Bars that share one aperture object share the grown one too, so it is looked up once.
    int d2 = d1;
    if (q != p) {
        const auto grown2 = MakeGrownAperture(*q, delta, s2);
        d2 = grown2 ? list->FindOrAddAperture(*grown2, true) : -1;
    }
    // Stays -1 when the resistor needs no new size, and then the resistor is not replaced.
    int dr = -1;
    if (newResistor)
        dr = list->FindOrAddAperture(*newResistor, true);
    // One frame holds all the replacements, so they are undone together. The old apertures p, q
    // and r are not used past this point, as one may go once no flash has its D-code.
    CFixFrame frame(error, kWidthCaption);
    if (d1 >= 0 && Replace(bar1, d1, &new1))
        state = 2;
    if (d2 >= 0 && Replace(bar2, d2, &new2))
        state = 2;
    if (dr >= 0 && Replace(resistor, dr, nullptr))
        state = 2;
    return state;
}

// Draws the two items once in the highlight colour (the next redraw shows them plainly again).
void ShowPairOnce(CDbItem* bar, CDbItem* item)
{
    const CDbSelectedList pair = {CDbSelectedItem{0, bar->GetStoreSlot()}, CDbSelectedItem{0, item->GetStoreSlot()}};
    int colour = AnalysisHighlightColor();
    IAnalysisView& view = AnalysisView();
    // The view is given the addresses of locals, so the highlight has to be removed before this
    // function returns.
    const int slot = view.AddHighlightProc(&pair, &colour);
    if (slot < 0)
        return;
    view.CallHighlightProc(slot, -2, 1, RopCopyPen);
    view.RemoveHighlightProc(slot);
}

// The other copper of the bar's layer within the clearance of the area; true when none is nearer.
bool ClearOf(CDbItem* bar, const CZandroPolyList& area, int clearance)
{
    CLayer* layer = bar->GetLayer();
    if (!layer)
        return true;
    // Only items in the area's box grown by the clearance are fetched, as anything outside it is
    // farther away than that.
    TRct<int> window(area.BBox().MinX(), area.BBox().MinY(), area.BBox().MaxX(), area.BBox().MaxY());
    window.Inflate(clearance);
    CDbSelectedList items;
    SelectItemsInWindow(*layer, {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_TEXT, ITEM_LIST_END}, window, items,
                        false, PolyListMode{});
    for (const CDbSelectedItem& s : items) {
        CDbItem* item = s.GetItem();
        // Copper on the bar's own net may touch it and is not measured.
        if (!item || item == bar || item->GetNet() == bar->GetNet())
            continue;
        std::unique_ptr<CZandroPolyList> outline = MakeItemPolyList(item, false);
        if (!outline || outline->IsEmpty())
            continue;
        CZandroPt a, b;
        const double d = area.DDist(*outline, a, b);
        // A distance equal to the clearance passes: with 10, a gap of 9.6 fails and 10 does not.
        // The first item that is too near is shown and ends the search.
        if (d < clearance) {
            ShowPairOnce(bar, item);
            SetPrompt("Fix TBar Extension", ("Measured distance: " + FormatCoord(static_cast<int>(std::lround(d)))).c_str());
            return false;
        }
    }
    return true;
}

bool TestGrownBar(CDbItem* bar, const CAperture& aperture, int delta, bool growX, const TPt<int>& at, int clearance)
{
    const auto grown = MakeGrownAperture(aperture, delta, growX);
    CZandroPolyList* shape = grown ? grown->GetOutline() : nullptr;
    // A bar that cannot be grown or has no outline counts as failing, so the caller reports a
    // violation and changes nothing.
    if (!shape || shape->IsEmpty())
        return false;
    // The aperture's outline is copied with an offset to the place the bar is to have, which may
    // differ from where it is now.
    std::unique_ptr<CZandroPolyList> placed(shape->Copy(CZandroPt(at.x, at.y)));
    return placed && ClearOf(bar, *placed, clearance);
}

}  // namespace

// Answers given in one repair carry over to the next through this session value, so callers write
// to it directly.
tagEPFIXSETTINGS& PassiveFixSettings()
{
    static CSessionValue<tagEPFIXSETTINGS> settings(SessionTier::Domain, "passives.fixSettings");
    return *settings;
}

CPassiveFixes& PassiveFixes()
{
    static CPassiveFixes fixes;
    return fixes;
}

// Returns the new state, or the earlier one after a failure. HasFixUndo is asked first because a
// repair can fail before it has opened a frame.
int CPassiveFixes::Fix(CEPError& error)
{
    const int before = error.GetFixState();
    int state = before;
    if (RunWithStandardCatch("Embedded Passive Fix", [&] { state = FixNow(error); }))
        return state;
    // A failure half way (memory, the polygon library) takes back what the fix had changed.
    if (error.HasFixUndo())
        error.Unfix();
    return before;
}

int CPassiveFixes::FixNow(CEPError& error)
{
    CDbItem* resistor = error.GetResistor();
    CDbItem* bar1 = error.GetBar1();
    CDbItem* bar2 = error.GetBar2();
    if (!resistor || !bar1 || !bar2)
        return 0;
    const CAperture* ap = PassiveFlashAperture(resistor);
    // The number picks the repair, but the casts below decide: an error whose class does not match
    // its number gets 0.
    switch (error.GetType()) {
    case 111:
        return FixAlignment(error, resistor, bar1, bar2);
    case 112:
    case 113: {
        // Types 112 and 113 resize the resistor, so they need a flash with an aperture that is not
        // custom. Type 111 only moves it and does without.
        if (!ap || ap->IsCustom())
            return 0;
        // The aperture may go with the D-code change: the repair works on a copy.
        std::unique_ptr<CAperture> own(ap->Clone());
        if (auto* etched = dynamic_cast<CEPTBarOverEtchError*>(&error))
            return FixOverEtch(*etched, resistor, bar1, bar2, *own);
        if (auto* overlap = dynamic_cast<CEPTBarOverlapError*>(&error))
            return FixOverlap(*overlap, resistor, bar1, bar2, *own);
        return 0;
    }
    case 114:
        if (auto* extension = dynamic_cast<CEPTBarExtensionError*>(&error))
            return FixExtension(*extension, bar1, bar2);
        return 0;
    case 115: {
        auto* width = dynamic_cast<CEPTBarWidthError*>(&error);
        const int state = width ? FixBarWidth(*width, resistor, bar1, bar2) : 0;
        // The resistor is asked of the error again, because the repair may have replaced the flash
        // held in the local pointer.
        if (state == 2)
            RefreshPassiveNavigator(error.GetResistor() ? error.GetResistor()->GetLayer() : nullptr);
        return state;
    }
    default:
        return error.GetFixState();
    }
}

void CPassiveFixes::FixUndone(CEPError& error)
{
    if (CDbItem* resistor = error.GetResistor())
        RefreshPassiveNavigator(resistor->GetLayer());
}

// Writes clearance only when it returns true. The remembered value is used without a box while
// ticked away, unless Shift is held.
bool AskCopperClearance(int& clearance)
{
    tagEPFIXSETTINGS& s = PassiveFixSettings();
    const auto warn = [&] {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Copper clearance must be a positive value!");
        s.clearanceSkip = false;
    };
    if (s.clearanceSkip && !ShiftKeyHeld()) {
        if (s.clearance > 0) {
            clearance = s.clearance;
            return true;
        }
        // A remembered value of 0 or less cannot be used silently: the warning clears the tick and
        // the question follows.
        warn();
    }
    // Asked until a positive value or Cancel; a headless run without an answer cancels.
    for (int turn = 0; turn < 100; ++turn) {
        const auto text =
            PromptForString("Copper Clearance", "Enter minimum copper clearance:", FormatCoord(s.clearance), 40, true,
                            s.clearanceSkip);
        if (!text)
            return false;
        s.clearanceSkip = GetShowOnlyWithShift();
        // The text is read in the view's current unit. Text with no number gives 0 from atof and
        // so leads to the warning and another turn.
        const int value = UserToDbUnits(std::atof(text->c_str()), GetDesignEnv().ViewMetric != 0);
        if (value > 0) {
            s.clearance = value;
            clearance = value;
            return true;
        }
        warn();
    }
    return false;
}

// Returns 1 for Uniformly, 2 for Inside, 3 for Outside, and 0 for Cancel or any other way out;
// FixBarWidth relies on these numbers.
int AskBarWidthFixMode()
{
    tagEPFIXSETTINGS& s = PassiveFixSettings();
    if (s.widthModeSkip && !ShiftKeyHeld())
        return s.widthMode;
    CMessageBoxEx box("Embedded Passive Termination Bar Width Error Fix", "Apply the increased width:",
                      {"Uniformly", "Inside", "Outside", "Cancel"}, true, s.widthModeSkip);
    box.DoModal();
    s.widthModeSkip = box.GetCheck();
    const int slot = box.PressedSlot();
    const int mode = slot >= 1 && slot <= 3 ? slot : 0;
    s.widthMode = mode;
    return mode;
}

// Grows the bar across the line to the other bar, hence the negated along. TestMovedBarClearance
// grows it along the line and at a new place.
bool TestBarClearance(CDbItem* bar, const CAperture& aperture, int delta, bool along, int clearance)
{
    return bar && TestGrownBar(bar, aperture, delta, !along, bar->GetLocation(), clearance);
}

bool TestMovedBarClearance(CDbItem* bar, const CAperture& aperture, int delta, bool along, const TPt<int>& at,
                           int clearance)
{
    return bar && TestGrownBar(bar, aperture, delta, along, at, clearance);
}

// Null when either size is not positive. The given aperture is not changed; the caller owns the
// result.
std::unique_ptr<CAperture> MakeResizedAperture(const CAperture& aperture, int xSize, int ySize)
{
    if (xSize <= 0 || ySize <= 0)
        return nullptr;
    // A square cannot carry two sizes, so it becomes a plain-cornered rectangle with the same
    // type, rotation and mirroring: a square of 20 resized to 30 by 20 is a 30 by 20 rectangle.
    if (aperture.GetShapeType() == ApShapeSquare)
        return std::make_unique<CApRectangle>(xSize, ySize, AP_CORNER_PLAIN, 0u, 0, aperture.GetType(),
                                              aperture.GetRotation(), aperture.IsMirrored());
    std::unique_ptr<CAperture> copy(aperture.Clone());
    copy->SetSize(xSize, ySize);
    return copy;
}

std::unique_ptr<CAperture> MakeGrownAperture(const CAperture& aperture, int delta, bool growX)
{
    // A height of 0 stands for one equal to the width, so a width of 20 with height 0 grown by 10
    // in y gives 20 by 30.
    const int height = aperture.GetHeight() > 0 ? aperture.GetHeight() : aperture.GetWidth();
    const long long x = aperture.GetWidth() + (growX ? static_cast<long long>(delta) : 0);
    const long long y = height + (growX ? 0 : static_cast<long long>(delta));
    // The sums are made in 64 bits so that an overflow gives null. A negative delta shrinks the
    // aperture, and MakeResizedAperture refuses a result of 0 or less.
    if (x > INT32_MAX || y > INT32_MAX)
        return nullptr;
    return MakeResizedAperture(aperture, static_cast<int>(x), static_cast<int>(y));
}
