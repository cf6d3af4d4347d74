/*
 * Turns picked pads into a part and then looks for more instances of its footprint.
 * IdentifyPartFromPins is the main path: it refuses unusable picks, finds a fitting library
 * footprint or makes a new one, fits the pads to its pins, asks for confirmation, creates the part
 * and starts the instance search. SelectWindowPads and CompletePinSet build up the pad selection
 * beforehand, and MapPadsToCopper swaps mask or paste picks for copper pads. The macro entries
 * gather pads from a window and take the same path without a question. The order and device
 * choices live in session values and options, so they carry over between calls.
 */
#include "assembly/identify/SelectFootprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/ApertureList.h"
#include "appsvc/HotKeys.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/FootprintInfoDialog.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

constexpr const char* kSelectTitle = "Footprint Identification";
constexpr unsigned kSelectExclamation = 0x30;

int CountParts(const CLayerTable& design)
{
    int n = 0;
    for (const CBlock* b : design.GetBlocks())
        if (b && b->GetKind() == BLOCK_PART)
            ++n;
    return n;
}

long long Distance2(const TPt<int>& a, const TPt<int>& b)
{
    // Widened before subtracting, as squares soon leave 32 bits: a difference of 100,000 gives
    // 10,000,000,000. Callers compare these values with each other or with a squared tolerance, so
    // no root is needed.
    const long long dx = static_cast<long long>(a.x) - b.x, dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Shared edges count as inside, so two equal boxes hold each other.
bool Holds(const TRct<int>& outer, const TRct<int>& inner)
{
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

// A pad whose D-code has a real shape: an undefined one cannot become a pin.
bool HasPadShape(const CDbFlash* pad)
{
    const CApertureList* list = pad ? FlashApertures(*pad) : nullptr;
    return list && list->IsShapeDefined(pad->GetDCode(), true);
}

// Gives the copper layer type on the same side as a mask or paste layer. Every other type gives
// -1, on which MapPadsToCopper leaves the picks where they are.
int CopperTypeFor(int type)
{
    if (type == LT_MASK_TOP || type == LT_PASTE_TOP)
        return LT_TOP;
    if (type == LT_MASK_BOT || type == LT_PASTE_BOT)
        return LT_BOTTOM;
    return -1;
}

// The first library footprint (deleted ones left out: nothing may be placed on them) that fits the
// pads; the pads come back in its pin order.
CFootPrint* FittingFootprint(CFootPrintLibrary& library, std::vector<CDbFlash*>& pads, int tolerance)
{
    for (const auto& fp : library.footprints) {
        if (!fp || fp->deleted || fp->GetPinCount() != static_cast<int>(pads.size()))
            continue;
        // Fitted on a copy, because the fit puts the pads into pin order and a failed try must not
        // disturb the order the next footprint starts from. The first fit in library order wins,
        // not the closest one.
        std::vector<CDbFlash*> ordered = pads;
        if (FitsFlashes(*fp, ordered, tolerance)) {
            pads = std::move(ordered);
            return fp.get();
        }
    }
    return nullptr;
}

// The placement angle of the pads as the footprint sees them; on a bottom-side layer the fit is
// made on the mirror image, whose angle is turned back for the part.
bool PlacementAngle(CFootPrint& fp, const std::vector<CDbFlash*>& pads, int tolerance, int& rotation)
{
    bool found = false;
    rotation = GetInstanceRotation(fp, pads, tolerance, found);
    if (!found)
        return false;
    // A single pin has no direction to turn back, and with the squeegee view on the bottom side is
    // not mirrored, so both keep the angle as found. The pads must not be empty here, since the
    // first one's layer decides the side.
    if (IsBottomSideLayer(pads.front()->GetLayer()) && !GetEnvironment().SqueegeeView && fp.GetPinCount() > 1)
        rotation = NormalizeAngle(MirrorAngle(NormalizeAngle(rotation - 180000)));
    return true;
}

// The footprint's tolerance for the search and back afterwards, on every way out.
class CSearchTolerance {
public:
    CSearchTolerance(CFootPrint& fp, int tolerance) : m_fp(fp), m_old(fp.tolerance)
    {
        // The symmetry angle depends on the tolerance, so it is reset to -1 together with it. With
        // equal tolerances the cached angle stays usable and nothing is touched.
        if (m_old != tolerance) {
            m_fp.tolerance = tolerance;
            m_fp.symmetryAngle = -1;
        }
    }
    ~CSearchTolerance()
    {
        // Compared with the present value rather than the one set by the constructor, so a
        // tolerance changed during the search is put back too.
        if (m_fp.tolerance != m_old) {
            m_fp.tolerance = m_old;
            m_fp.symmetryAngle = -1;
        }
    }
    CSearchTolerance(const CSearchTolerance&) = delete;
    CSearchTolerance& operator=(const CSearchTolerance&) = delete;

private:
    CFootPrint& m_fp;
    int m_old;
};

// The footprint made by this step leaves the library again unless the step gets as far as its
// part: an exception or a refused question leaves no footprint behind that nothing uses.
class CNewFootprintGuard {
public:
    // A null footprint makes the guard do nothing; that is how a footprint already in the library
    // is passed.
    CNewFootprintGuard(CFootPrintLibrary& library, CFootPrint* fp) : m_library(library), m_fp(fp) {}
    ~CNewFootprintGuard()
    {
        if (m_fp) {
            // The name is logged before the removal, while the footprint can still be read.
            AddLogLine(std::string(kSelectTitle) + ": the new footprint \"" + m_fp->name + "\" is removed again, no part was made.",
                       LOG_INFORMATION);
            m_library.RemoveFootPrint(m_fp);
        }
    }
    void Keep() { m_fp = nullptr; }
    CNewFootprintGuard(const CNewFootprintGuard&) = delete;
    CNewFootprintGuard& operator=(const CNewFootprintGuard&) = delete;

private:
    CFootPrintLibrary& m_library;
    CFootPrint* m_fp;
};

// Searches the chosen copper sides for more instances of the footprint and returns how many parts
// the design gained. A side is searched only when both its find switch and its processing switch
// are on and the layer exists.
int InstanceSearch(CLayerTable& design, CFootPrint& fp, const SelectFootprintSettings& settings,
                   CAnalysisErrorList* errors, const PartQuestion& ask)
{
    SetPrompt(kSelectTitle, "finding part instances...");
    // A stop left over from an earlier search would keep the bottom side from being searched. The
    // flag is looked at again between the two sides, so a stop on top ends the whole search.
    fp.stopSearch = 0;
    const int before = CountParts(design);
    CSearchTolerance scope(fp, settings.tolerance);
    CLayer* top = settings.findOnTop && settings.topProcessing ? design.FindLayerByType(LT_TOP) : nullptr;
    CLayer* bottom = settings.findOnBottom && settings.bottomProcessing ? design.FindLayerByType(LT_BOTTOM) : nullptr;
    BeginAbortCheck(true);
    // Ends the abort check and clears the prompt on every way out, an exception from the search
    // included.
    struct EndCheck {
        ~EndCheck()
        {
            EndAbortCheck();
            SetPrompt(nullptr, nullptr);
        }
    } end;
    if (top) {
        CFlashIndex index(top, true);
        FootprintSearch s{design, index, settings.tolerance, errors, settings.noPrompts, &ask};
        IdentifyOnLayer(fp, s);
    }
    if (bottom && !fp.stopSearch) {
        CFlashIndex index(bottom, true);
        FootprintSearch s{design, index, settings.tolerance, errors, settings.noPrompts, &ask};
        IdentifyOnLayer(fp, s);
    }
    return CountParts(design) - before;
}

}  // namespace

bool& PinsPickedInOrder()
{
    static CSessionValue<bool> v(SessionTier::Commands, "assembly.pinsPickedInOrder", false);
    return *v;
}

bool& KeepPinsInSelectedOrderChoice()
{
    static CSessionValue<bool> v(SessionTier::Commands, "assembly.keepPinsInSelectedOrder", false);
    return *v;
}

// The stored choice counts only while the present pads were picked one by one in order; otherwise
// it is kept but has no effect.
bool KeepPinsInSelectedOrder() { return PinsPickedInOrder() && KeepPinsInSelectedOrderChoice(); }

// Replaces picks on a mask or paste layer by the copper pads on the same side. It is all or
// nothing: the caller's list is assigned only after every pick has found its partner, and false
// leaves it unchanged. The first pad's layer decides for the whole list.
bool MapPadsToCopper(CLayerTable& design, std::vector<CDbFlash*>& pads, int tolerance)
{
    if (pads.empty() || !pads.front())
        return false;
    const CLayer* from = pads.front()->GetLayer();
    const int type = from ? CopperTypeFor(from->Type) : -1;
    CLayer* copper = type < 0 ? nullptr : design.FindLayerByType(type);
    if (!copper)
        return false;
    TRct<int> box;
    bool first = true;
    for (const CDbFlash* pad : pads) {
        if (!pad)
            return false;
        const TRct<int> e = FlashBox(*pad);
        box = first ? e : TRct<int>(std::min(box.x1, e.x1), std::min(box.y1, e.y1), std::max(box.x2, e.x2),
                                    std::max(box.y2, e.y2));
        first = false;
    }
    const CFlashIndex index(copper, false);
    std::vector<CDbFlash*> candidates;
    // The query can also return flashes that merely reach into the box, so only those whose own
    // location lies in it, edges included, become candidates.
    for (CDbFlash* f : index.Query(box)) {
        const TPt<int> at = f->GetLocation();
        if (at.x >= box.x1 && at.x <= box.x2 && at.y >= box.y1 && at.y <= box.y2)
            candidates.push_back(f);
    }
    std::vector<CDbFlash*> mapped;
    for (const CDbFlash* pad : pads) {
        const TRct<int> padBox = FlashBox(*pad);
        // The squared tolerance, which shrinks to each better match. With tolerance 2540 it starts
        // at 6,451,600; a pad 1,000 away has 1,000,000 and is taken, and from then on only nearer
        // pads can replace it by distance. Tolerance 0 lets nothing match by distance.
        long long limit = static_cast<long long>(tolerance) * tolerance;
        auto choice = candidates.end();
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            const long long d = Distance2((*it)->GetLocation(), pad->GetLocation());
            if (d < limit) {
                choice = it;
                limit = d;
            }
            const TRct<int> e = FlashBox(**it);
            // When one box holds the other, the pads match at any distance, and this overrides the
            // distance choice. Both directions are tested because a mask opening is often larger
            // than its copper pad and a paste opening smaller. Among several such candidates the
            // last one stands.
            if (Holds(e, padBox) || Holds(padBox, e))
                choice = it;
        }
        if (choice == candidates.end()) {
            AddLogLine(std::string(kSelectTitle) + ": a picked pad has no copper pad under it; the pick stays on its layer.",
                       LOG_INFORMATION);
            return false;
        }
        mapped.push_back(*choice);
        // A copper pad can serve only one pick, so it leaves the candidates. It has to be stored
        // first, as erasing invalidates the iterator.
        candidates.erase(choice);
    }
    pads = std::move(mapped);
    return true;
}

namespace {

bool ShiftHeld() { return (GetModifierKeys() & kHotKeyShift) != 0; }

// The device of a footprint the pads fit: its first one while "Select Device" shows only with
// Shift and Shift is up, else the dialog's choice; null for a cancel.
CDevice* ChooseFoundFootprintDevice(CFootPrint& fp)
{
    if (SelectDeviceShiftOnly() && !ShiftHeld())
        return fp.devices.empty() ? nullptr : fp.devices.front().get();
    CDeviceSelectDlg dialog(&fp, SelectDeviceShiftOnly());
    if (!RunSelectDevice(dialog))
        return nullptr;
    // Stored only after the dialog was accepted; a cancel leaves the option as it was.
    SelectDeviceShiftOnly() = dialog.shiftOnly;
    return dialog.Chosen();
}

// The pins numbered in the order their pads were picked, pin 1 at the origin; left as built when a
// pin's pad is not among the picks.
void PutPinsInPickedOrder(CFootPrint& fp, const std::vector<CDbFlash*>& pads)
{
    std::vector<std::pair<size_t, size_t>> order;  // (place among the picks, pin index)
    for (size_t i = 0; i < fp.pins.size(); ++i) {
        // Each pin is traced to its pick by the item it was built from. An unknown item returns
        // before any pin is moved, so the footprint stays whole.
        const auto at = std::find(pads.begin(), pads.end(), fp.pins[i].item);
        if (at == pads.end())
            return;
        order.emplace_back(static_cast<size_t>(at - pads.begin()), i);
    }
    // Sorting by pick place gives the old pin index for each new position. If the picks belong to
    // pins 2, 0 and 1, the pairs become (0,2), (1,0), (2,1), and old pin 2 turns into pin "1".
    std::sort(order.begin(), order.end());
    std::vector<CPin> pins;
    pins.reserve(order.size());
    for (const auto& [place, index] : order)
        pins.push_back(std::move(fp.pins[index]));
    for (size_t i = 0; i < pins.size(); ++i) {
        pins[i].orderIndex = static_cast<int32_t>(i);
        pins[i].name = StringId(std::to_string(i + 1));
        pins[i].nameKind = 5;
    }
    fp.SetPins(std::move(pins));
    // Comes after SetPins, since pin one is a different pin once the order has changed.
    fp.MoveOriginToPinOne(true);
}

}  // namespace

// Builds a footprint from the pads, with its device, and adds it to the library, which then owns
// it. Null means that nothing was added: no pins could be built, a dialog was cancelled or no
// device came about. The device is set to null at the start, so a caller does not see a stale one
// after an early return.
CFootPrint* NewFootprintFromPins(CFootPrintLibrary& library, const std::vector<CDbFlash*>& pads, CDevice*& device,
                                 int drillLayer, int tolerance, bool silent, bool prefixOnly,
                                 const std::string& proposedName, bool silentDevice)
{
    device = nullptr;
    CLayer* drills = drillLayer >= 0 && library.owner ? library.owner->GetLayer(drillLayer) : nullptr;
    const std::vector<CDbItem*> items(pads.begin(), pads.end());
    std::unique_ptr<CFootPrint> fp = CFootPrint::FromItems("", items, drills, tolerance, &library);
    if (!fp || fp->pins.empty())
        return nullptr;
    // Every pin starts as surface mount, also when a drill layer was given; only the choice of
    // thru-hole in the information window changes that.
    for (CPin& pin : fp->pins)
        pin.mountType = PIN_MOUNT_SURFACE;
    fp->mountTypeClass = 3;
    // A proposed name is used as it is when free and made unique when the library already has it.
    // An empty proposal takes the footprint's default name.
    fp->name = proposedName.empty() ? fp->GetDefaultName()
                                    : (library.FindFootPrintByName(proposedName) ? library.UniqueFootPrintName(proposedName)
                                                                                 : proposedName);
    // A kept shift-only choice skips the window unless Shift is held.
    if (!silent && (!FootprintInfoShiftOnly() || ShiftHeld())) {
        CFootPrintInfoDlg info(&library, fp->name, PinsPickedInOrder(), KeepPinsInSelectedOrderChoice(),
                               FootprintInfoShiftOnly());
        if (!RunFootprintInfoDialog(info))
            return nullptr;
        fp->name = info.name;
        if (info.mount == FootprintMount::ThruHole)
            for (CPin& pin : fp->pins)
                pin.mountType = PIN_MOUNT_THROUGH;
        // The order choice is stored only when the picks were made in order, so a window opened
        // for other picks does not overwrite it.
        if (PinsPickedInOrder())
            KeepPinsInSelectedOrderChoice() = info.keepOrder;
        FootprintInfoShiftOnly() = info.shiftOnly;
    }
    if (KeepPinsInSelectedOrder())
        PutPinsInPickedOrder(*fp, pads);
    if (prefixOnly)
        device = DeviceFromPrefix(*fp);
    else
        device = DeviceFromDialog(*fp, silent || silentDevice, false);
    if (!device)
        return nullptr;  // the footprint goes with the unique pointer
    return library.AddFootPrint(std::move(fp));
}

// A refusal comes back as a result without a part, and the result is marked failed only when the
// guarded step reports failure. On success the caller's pad list is emptied. Otherwise it keeps
// its pads, though they may by then have been swapped for copper pads or put into the order of a
// fitting footprint.
FromPinsResult IdentifyPartFromPins(CLayerTable& design, std::vector<CDbFlash*>& pads,
                                    const SelectFootprintSettings& settings, bool prefixOnly,
                                    CAnalysisErrorList* errors, const PartQuestion& ask)
{
    FromPinsResult result;
    if (pads.empty()) {
        ShowMessage(kSelectExclamation, "Warning", "Pins must be selected before the footprint can be created!");
        return result;
    }
    int missing = 0;
    for (const CDbFlash* pad : pads)
        missing += HasPadShape(pad) ? 0 : 1;
    if (missing > 0) {
        AddLogLine(std::string(kSelectTitle) + ": " + std::to_string(missing) + " of " + std::to_string(pads.size()) +
                       " selected pads have no aperture; no footprint is made.",
                   LOG_WARNING);
        return result;
    }
    // Two pads on one spot cannot be two pins of a part (and a window over a stack of them would
    // make a footprint of thousands of pins on one point).
    std::vector<std::pair<TPt<int>, const CLayer*>> places;
    places.reserve(pads.size());
    for (const CDbFlash* pad : pads)
        places.emplace_back(pad->GetLocation(), pad->GetLayer());
    // Sorting brings pads on one spot next to each other, so comparing neighbours finds them all.
    // The layer is part of the key: pads at the same place on different layers are not stacked.
    // Three pads on one spot count as two stacked.
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.x, a.first.y, a.second) < std::tie(b.first.x, b.first.y, b.second);
    });
    size_t stacked = 0;
    for (size_t i = 1; i < places.size(); ++i)
        stacked += places[i] == places[i - 1] ? 1 : 0;
    if (stacked > 0) {
        AddLogLine(std::string(kSelectTitle) + ": " + std::to_string(stacked) + " of " + std::to_string(pads.size()) +
                       " selected pads lie on another selected pad; no footprint is made.",
                   LOG_WARNING);
        return result;
    }
    // A pad that is a pin of a part already would become a pin of the new part too: two parts on
    // one land pattern, the first one's pins naming the other.
    const size_t owned = static_cast<size_t>(std::count_if(pads.begin(), pads.end(), [&](const CDbFlash* pad) {
        // A part number the design no longer knows does not count, so pads left over from a
        // removed part can be used again.
        return pad->GetPartId() >= 0 && design.FindPartBlock(pad->GetPartId()) != nullptr;
    }));
    if (owned > 0) {
        AddLogLine(std::string(kSelectTitle) + ": " + std::to_string(owned) + " of " + std::to_string(pads.size()) +
                       " selected pads are pins of a part already; no footprint is made.",
                   LOG_WARNING);
        return result;
    }
    const bool macro = GetDesignEnv().MacroRunning != 0;
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    // The step only adds parts: the next free designators are counted on from the last one, and the
    // pads of the other layers are bound through one index per layer.
    CRefDesScope numbering(design);
    const CPadBindingRun binding;
    // A plain return inside the step is a normal end, such as a declined question.
    const bool ok = RunWithStandardCatch("Part Identification", [&] {
        const CLayer* layer = pads.front()->GetLayer();
        // The result is not needed: when the mapping fails the pads are unchanged and the step
        // goes on with the picked layer.
        if (layer && !IsCopperType(layer->Type))
            MapPadsToCopper(design, pads, settings.tolerance);
        CDevice* device = nullptr;
        CFootPrint* fp = FittingFootprint(library, pads, settings.tolerance);
        if (fp) {
            // A fit makes the run's tolerance the footprint's own from now on.
            if (fp->tolerance != settings.tolerance) {
                fp->tolerance = settings.tolerance;
                fp->symmetryAngle = -1;
            }
            // Without prompts the device stays null for a footprint already in the library, and
            // the part is made without one.
            if (!settings.noPrompts)
                device = ChooseFoundFootprintDevice(*fp);
        } else {
            fp = NewFootprintFromPins(library, pads, device, settings.drillLayer, settings.tolerance, settings.noPrompts,
                                      prefixOnly, std::string());
            if (!fp)
                return;
            result.newFootprint = true;
        }
        // Stands before the first exit that could leave a new footprint unused, so the fit, the
        // question and the part creation are all covered until Keep.
        CNewFootprintGuard guard(library, result.newFootprint ? fp : nullptr);
        result.footprint = fp->name;
        // The pads of a new footprint are still in picked order, while the rotation and the part
        // need them in pin order. The fit is therefore made on a copy, for found footprints too,
        // and its order is used from here on.
        std::vector<CDbFlash*> ordered = pads;
        int rotation = 0;
        if (!FitsFlashes(*fp, ordered, settings.tolerance) || !PlacementAngle(*fp, ordered, settings.tolerance, rotation)) {
            AddLogLine(std::string(kSelectTitle) + ": the pads do not fit footprint \"" + fp->name + "\"; no part is made.",
                       LOG_WARNING);
            return;
        }
        std::string refDes;
        if (!settings.noPrompts) {
            // With prompts on, no device means that the choice was cancelled or the found
            // footprint has none; either way the step ends quietly.
            if (!device)
                return;
            // There is only one placement here, so Skip ends the step just as Cancel does.
            if (ConfirmPartFromPins(false, ask, ordered, rotation, device, refDes) != PartAnswer::Ok)
                return;
        }
        // The part without a device is named by its new device; one with a device by the device's prefix.
        if (refDes.empty() && device)
            refDes = NextFreeRefDes(&design, device->refDesPrefix);
        const std::vector<CDbItem*> items(ordered.begin(), ordered.end());
        if (!design.CreatePartBlock(fp, device, items, rotation, refDes, errors))
            return;
        // From here a part refers to the footprint, so it must stay even if the instance search
        // throws.
        guard.Keep();
        result.partMade = true;
        pads.clear();
        if ((settings.findOnTop && settings.topProcessing) || (settings.findOnBottom && settings.bottomProcessing)) {
            result.additional = InstanceSearch(design, *fp, settings, errors, ask);
            result.message = result.additional <= 0
                ? "Found no additional instances of \"" + fp->name + "\"."
                : "Found " + std::to_string(result.additional) + " additional instances of \"" + fp->name + "\".";
            // A macro gets no message box, which would hold it up; the log line is written in both
            // cases.
            if (!macro)
                ShowMessage(0, "Part Identification", result.message);
            AddLogLine("Part Identification: " + result.message, LOG_INFORMATION);
        }
    });
    result.failed = !ok;
    return result;
}

// Switches the pads in a window on or off as a group. When more of them are selected than not, the
// selected ones leave and the count comes back negative; otherwise the others join and the count
// is positive. With five pads in the window and three selected the result is -3; with two of four
// selected the other two are added. An empty window gives 0.
int SelectWindowPads(CLayer& layer, const TPt<int>& first, const TPt<int>& second, std::vector<CDbFlash*>& selection)
{
    TRct<int> window(first.x, first.y, second.x, second.y);
    // The corners can be given in any order, but the query needs an ordered box.
    window.Normalize();
    const CFlashIndex index(&layer, false);
    const std::unordered_set<const CDbFlash*> chosen(selection.begin(), selection.end());
    std::vector<CDbFlash*> selected, others;
    for (CDbFlash* f : index.Query(window))
        (chosen.count(f) ? selected : others).push_back(f);
    if (others.size() < selected.size()) {
        const std::unordered_set<const CDbFlash*> leaving(selected.begin(), selected.end());
        std::erase_if(selection, [&](CDbFlash* f) { return leaving.count(f) != 0; });
        return -static_cast<int>(selected.size());
    }
    // New pads join by their distance from the first corner, so the pick order starts where the
    // window was begun. The stable sort keeps equally distant pads in query order.
    std::stable_sort(others.begin(), others.end(), [&](const CDbFlash* a, const CDbFlash* b) {
        return Distance2(a->GetLocation(), first) < Distance2(b->GetLocation(), first);
    });
    selection.insert(selection.end(), others.begin(), others.end());
    return static_cast<int>(others.size());
}

namespace {

// Trial directions for the sides of a rectangle, in degrees: steps of 5.625 with 30 and 60 added.
// They stop short of 90, because a quarter turn gives the same rectangle with its sides renamed.
// The rising order matters, as CompletePinSet keeps the earlier angle on a tie.
constexpr double kCompletionAngles[] = {0,      5.625,  11.25, 16.875, 22.5,   28.125, 30,     33.75,  39.375,
                                        45,     50.625, 56.25, 60,     61.875, 67.5,   73.125, 78.75,  84.375};

struct Vec {
    double x = 0, y = 0;
};
Vec Of(const TPt<int>& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec Scale(Vec a, double k) { return {a.x * k, a.y * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Len(Vec a) { return std::sqrt(Dot(a, a)); }

double SegmentDistance(Vec p, Vec a, Vec b)
{
    const Vec ab = Sub(b, a);
    const double l2 = Dot(ab, ab);
    // The foot of the perpendicular is held within the segment. For a segment from (0,0) to
    // (10,0), the point (5,3) gives t = 0.5 and distance 3, while (13,4) gives 1.3, held at 1, and
    // distance 5. A segment of no length gives the distance to its one point.
    double t = l2 > 0 ? Dot(Sub(p, a), ab) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Len(Sub(p, Add(a, Scale(ab, t))));
}

// Where the lines through a along u and through b along v meet; false for parallel lines.
bool Meet(Vec a, Vec u, Vec b, Vec v, Vec& out)
{
    const double den = u.x * v.y - u.y * v.x;
    if (std::fabs(den) < 1e-12)
        return false;
    const Vec d = Sub(b, a);
    // The meeting point may lie outside both given stretches, since u and v only set directions.
    // For a = (0,0), u = (1,0), b = (5,3) and v = (0,1), t is 5 and the point is (5,0).
    const double t = (d.x * v.y - d.y * v.x) / den;
    out = Add(a, Scale(u, t));
    return true;
}

// Finds pads along straight lines on one layer. The index is built once per object and serves all
// the trial angles of a pass. An empty D-code list lets every pad through.
class CPinCompletion {
public:
    CPinCompletion(CLayer& layer, int tolerance, std::vector<int> dcodes)
        : m_index(&layer, false), m_tolerance(tolerance), m_dcodes(std::move(dcodes))
    {
    }
    // The pads of the filter along the segment within the tolerance, from its start on.
    std::vector<CDbFlash*> Along(Vec a, Vec b) const
    {
        const double t = m_tolerance;
        // Converting a double outside the int range is undefined, so the value is clamped first.
        // As it also rounds down, the upper edges get one unit more so that the box does not lose
        // its border.
        const auto lo = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -2147483647.0, 2147483647.0)); };
        const TRct<int> box(lo(std::min(a.x, b.x) - t), lo(std::min(a.y, b.y) - t), lo(std::max(a.x, b.x) + t + 1),
                            lo(std::max(a.y, b.y) + t + 1));
        std::vector<std::pair<double, CDbFlash*>> found;
        for (CDbFlash* f : m_index.Query(box)) {
            if (!m_dcodes.empty() && std::find(m_dcodes.begin(), m_dcodes.end(), f->GetDCode()) == m_dcodes.end())
                continue;
            const Vec p = Of(f->GetLocation());
            // The box is only a first filter: around a slanted segment it takes in many pads that
            // are far from the line.
            if (SegmentDistance(p, a, b) <= t)
                found.emplace_back(Len(Sub(p, a)), f);
        }
        // Sorted by distance alone, so pads equally far from the start keep the query's order
        // instead of being ordered by their addresses.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& l, const auto& r) { return l.first < r.first; });
        std::vector<CDbFlash*> out;
        for (const auto& [d, f] : found)
            out.push_back(f);
        return out;
    }

private:
    CFlashIndex m_index;
    int m_tolerance;
    std::vector<int> m_dcodes;
};

using PadRun = std::vector<CDbFlash*>;

// Sides share their corner pads, so each pad is checked against the list before it joins. The
// result counts only pads that were really new; CompletePinSet takes 0 as a sign to try the next
// pattern.
int AppendNew(std::vector<CDbFlash*>& pads, const std::vector<const PadRun*>& sides)
{
    int added = 0;
    for (const PadRun* side : sides)
        for (CDbFlash* f : *side)
            if (std::find(pads.begin(), pads.end(), f) == pads.end()) {
                pads.push_back(f);
                ++added;
            }
    return added;
}

// The two ends of a row: the first two pads, each further one replacing the end it is nearer to
// when its distance to the other end exceeds the current span.
bool RowEnds(const PadRun& row, Vec& first, Vec& second)
{
    // For pads at 0, 10 and 20 on a line the ends start as 0 and 10. The pad at 20 is nearer to 10
    // and lies 20 from the other end, more than the span of 10, so it becomes the second end.
    if (row.size() < 2)
        return false;
    first = Of(row[0]->GetLocation());
    second = Of(row[1]->GetLocation());
    for (size_t i = 2; i < row.size(); ++i) {
        const Vec p = Of(row[i]->GetLocation());
        const double span = Len(Sub(first, second));
        const double toFirst = Len(Sub(p, first)), toSecond = Len(Sub(p, second));
        if (toFirst < toSecond) {
            if (toSecond > span)
                first = p;
        } else if (toFirst > span) {
            second = p;
        }
    }
    return true;
}

// The rectangle two adjacent rows span: the corner where their lines meet, each row's far end
// pushed out by its near end's distance to the corner, the fourth corner square to both.
int CompleteFromRows(const CPinCompletion& c, const PadRun& rowA, const PadRun& rowB, std::vector<CDbFlash*>& pads)
{
    Vec a1, a2, b1, b2;
    if (!RowEnds(rowA, a1, a2) || !RowEnds(rowB, b1, b2))
        return 0;
    const Vec ua = Sub(a2, a1), ub = Sub(b2, b1);
    Vec corner;
    if (!Meet(a1, ua, b1, ub, corner))
        return 0;
    // Leaves the same gap after the last pad of a row as there is between the corner and the
    // first. With the near end 10 and the far end 50 from the corner, the result lies 60 from it.
    const auto pushed = [&](Vec e1, Vec e2) {
        const bool firstNear = Len(Sub(e1, corner)) <= Len(Sub(e2, corner));
        const Vec nearEnd = firstNear ? e1 : e2, farEnd = firstNear ? e2 : e1;
        const Vec dir = Sub(farEnd, corner);
        const double l = Len(dir);
        return l > 0 ? Add(farEnd, Scale(dir, Len(Sub(nearEnd, corner)) / l)) : farEnd;
    };
    const Vec pa = pushed(a1, a2), pb = pushed(b1, b2);
    Vec fourth;
    // Each line starts at a pushed-out end and runs square to its own row.
    if (!Meet(pa, Vec{-ua.y, ua.x}, pb, Vec{-ub.y, ub.x}, fourth))
        return 0;
    // The sides are walked in one direction round the rectangle, so the pads are added in that
    // order too.
    const PadRun s1 = c.Along(corner, pa), s2 = c.Along(pa, fourth), s3 = c.Along(fourth, pb), s4 = c.Along(pb, corner);
    // Opposite sides must hold equally many pads; otherwise the rectangle is taken as a wrong
    // guess and nothing is added.
    if (s1.size() != s3.size() || s2.size() != s4.size())
        return 0;
    return AppendNew(pads, {&s1, &s2, &s3, &s4});
}

// Columns from each pad of one side to the nearest pad of the opposite side; each must hold four.
int CompleteGrid(const CPinCompletion& c, const PadRun& from, const PadRun& to, std::vector<CDbFlash*>& pads)
{
    if (to.empty())
        return 0;
    std::vector<PadRun> columns;
    for (CDbFlash* f : from) {
        const Vec p = Of(f->GetLocation());
        CDbFlash* nearest = nullptr;
        double best = 0;
        for (CDbFlash* g : to) {
            const double d = Len(Sub(Of(g->GetLocation()), p));
            if (!nearest || d < best) {
                nearest = g;
                best = d;
            }
        }
        columns.push_back(c.Along(p, Of(nearest->GetLocation())));
        // The two end pads count towards the four. One short column gives up the whole grid before
        // anything is appended, so the caller can still fall back to the outline.
        if (columns.back().size() < 4)
            return 0;
    }
    std::vector<const PadRun*> all;
    for (const PadRun& col : columns)
        all.push_back(&col);
    return AppendNew(pads, all);
}

}  // namespace

// Takes the two picked pads as opposite corners and adds the pads of the pattern between them. The
// rectangle is tried at each angle of the table, the angle with the most pads on its four sides is
// kept, and the counts per side then decide the pattern. Anything but two pads, a missing layer or
// a negative tolerance returns 0 with the list unchanged. Only the first pad's layer is searched.
int CompletePinSet(std::vector<CDbFlash*>& pads, int tolerance)
{
    if (pads.size() != 2 || !pads[0] || !pads[1] || !pads[0]->GetLayer() || tolerance < 0)
        return 0;
    CLayer& layer = *pads[0]->GetLayer();
    const TPt<int> p0 = pads[0]->GetLocation(), p1 = pads[1]->GetLocation();
    // The left pad, or the lower one when both have the same x, becomes A, so the order of picking
    // does not change the rectangle.
    const bool firstIsA = p0.x < p1.x || (p0.x == p1.x && p0.y <= p1.y);
    const Vec A = Of(firstIsA ? p0 : p1), C = Of(firstIsA ? p1 : p0);
    std::vector<int> dcodes{pads[0]->GetDCode()};
    if (pads[1]->GetDCode() != dcodes.front())
        dcodes.push_back(pads[1]->GetDCode());
    for (int pass = 0; pass < 2; ++pass) {
        const CPinCompletion c(layer, tolerance, pass == 0 ? dcodes : std::vector<int>{});
        PadRun best[4];
        size_t bestTotal = 0;
        for (const double degrees : kCompletionAngles) {
            const double r = degrees * std::acos(-1.0) / 180.0;
            const Vec u{std::cos(r), std::sin(r)}, w{-std::sin(r), std::cos(r)};
            const Vec v = Sub(C, A);
            // The diagonal from A to C is projected onto the two square directions. For A = (0,0)
            // and C = (30,40) at 0 degrees, B is (30,0) and D is (0,40).
            const Vec B = Add(A, Scale(u, Dot(v, u))), D = Add(A, Scale(w, Dot(v, w)));
            PadRun s[4] = {c.Along(A, B), c.Along(B, C), c.Along(C, D), c.Along(D, A)};
            // Corner pads count on both sides they touch. That is fine for comparing angles, but
            // the total is not the number of pads.
            const size_t total = s[0].size() + s[1].size() + s[2].size() + s[3].size();
            if (total > bestTotal) {
                bestTotal = total;
                for (int k = 0; k < 4; ++k)
                    best[k] = std::move(s[k]);
            }
        }
        if (bestTotal <= 1)
            continue;
        // The sides in order are AB, BC, CD and DA.
        const size_t c1 = best[0].size(), c2 = best[1].size(), c3 = best[2].size(), c4 = best[3].size();
        int added = 0;
        if (c1 == c3 && c2 == c4) {
            // A side with just two pads holds only its corners, so the pattern is two rows. With
            // eight pads in a row the counts are 8, 2, 8, 2; AB and CD hold 16 pads, of which 14
            // are new.
            if (c1 >= 2 && c2 == 2)
                added = AppendNew(pads, {&best[0], &best[2]});
            else if (c2 >= 2 && c1 == 2)
                added = AppendNew(pads, {&best[1], &best[3]});
            else if (c1 >= 2 && c2 >= 2) {
                // Both directions hold three or more here. The columns start from the side with
                // fewer pads and run along the longer direction. A full 4 by 4 grid adds 14 pads;
                // a 3 by 3 one has columns of three, so the grid is refused and the outline adds
                // 6.
                added = c1 >= c2 ? CompleteGrid(c, best[1], best[3], pads) : CompleteGrid(c, best[0], best[2], pads);
                if (added == 0)
                    added = AppendNew(pads, {&best[0], &best[1], &best[2], &best[3]});
            }
        }
        // Two sides holding only a picked pad mean that their common corner is empty, as on a
        // four-sided pattern without corner pads. The other two sides are then rows, and their
        // lines meet at the opposite corner, here D. The next three cases are the same arrangement
        // turned to the other corners.
        if (added == 0 && c1 == 1 && c2 == 1 && c3 > 1 && c4 > 1)
            added = CompleteFromRows(c, best[2], best[3], pads);
        if (added == 0 && c2 == 1 && c3 == 1 && c4 > 1 && c1 >= 2)
            added = CompleteFromRows(c, best[3], best[0], pads);
        if (added == 0 && c3 == 1 && c4 == 1 && c1 >= 2 && c2 >= 2)
            added = CompleteFromRows(c, best[0], best[1], pads);
        if (added == 0 && c3 > 1 && c4 == 1 && c1 == 1 && c2 >= 2)
            added = CompleteFromRows(c, best[1], best[2], pads);
        // Also takes in a single row: when both picks lie on the trial direction, B falls on C and
        // D on A. Five pads in a row give the counts 5, 1, 5, 1, and three are new.
        if (added == 0 && c1 == c3 && c2 == c4)
            added = AppendNew(pads, {&best[0], &best[1], &best[2], &best[3]});
        // Nothing added with the two pads' D-codes: once more with every D-code.
        if (added > 0)
            return added;
    }
    return 0;
}

namespace {

// The macro's run on the pads of the first of the layers that has some in the window.
FromPinsResult IdentifyWindowPads(CLayerTable& design, const TPt<int>& first, const TPt<int>& second,
                                  const std::vector<CLayer*>& layers, const char* noPads)
{
    CAnalysisErrorList errors;
    errors.name = StringId("Footprint Id Part Errors (Macro)");
    // Pads still naming a part the design lost are free again; no two-pin or silk checks here.
    ReleaseStalePartPads(design);
    TwoPinRunSwitches() = TwoPinSwitches{true, false, false};
    SelectFootprintSettings settings;
    // A negative stored tolerance is replaced by the same default that a missing entry gets.
    settings.tolerance = ProfileGetInt("Part Identification", "Tolerance", 2540);
    if (settings.tolerance < 0)
        settings.tolerance = 2540;
    std::vector<CDbFlash*> pads;
    // The first layer with pads in the window wins and later ones are not looked at, so pads of
    // different layers are not mixed. Missing layers are passed over.
    for (CLayer* layer : layers) {
        if (layer)
            SelectWindowPads(*layer, first, second, pads);
        if (!pads.empty())
            break;
    }
    if (pads.empty()) {
        AddLogLine(noPads, LOG_INFORMATION);
        return {};
    }
    // No question is handed over, so a confirmation is answered Ok. The error list is local and
    // ends with this call.
    return IdentifyPartFromPins(design, pads, settings, false, &errors);
}

}  // namespace

FromPinsResult IdentifyPartAtPointMacro(CLayerTable& design, const TPt<int>& first, const TPt<int>& second)
{
    // Top stands before bottom, so bottom pads are used only when the window holds none on top.
    return IdentifyWindowPads(design, first, second, {design.FindLayerByType(LT_TOP), design.FindLayerByType(LT_BOTTOM)},
                              "FOOTPRINTID: no pads of the top or bottom copper in the window; nothing is identified.");
}

FromPinsResult IdentifyPartAtPointMacro(CLayerTable& design, const TPt<int>& first, const TPt<int>& second,
                                        CLayer* filterLayer)
{
    if (!filterLayer) {
        AddLogLine("FOOTPRINTID: the select filter shows no layer of pads; nothing is identified.", LOG_INFORMATION);
        return {};
    }
    return IdentifyWindowPads(design, first, second, {filterLayer},
                              "FOOTPRINTID: no pads of the select filter's layer in the window; nothing is identified.");
}
