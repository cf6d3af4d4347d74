#include "assembly/identify/SelectFootprint.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/parts/FlashIndex.h"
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

constexpr const char* kTitle = "Footprint Identification";
constexpr unsigned kExclamation = 0x30;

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
    const long long dx = static_cast<long long>(a.x) - b.x, dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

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
    if (IsBottomSideLayer(pads.front()->GetLayer()) && !GetEnvironment().SqueegeeView && fp.GetPinCount() > 1)
        rotation = NormalizeAngle(MirrorAngle(NormalizeAngle(rotation - 180000)));
    return true;
}

// The footprint's tolerance for the search and back afterwards, on every way out.
class CSearchTolerance {
public:
    CSearchTolerance(CFootPrint& fp, int tolerance) : m_fp(fp), m_old(fp.tolerance)
    {
        if (m_old != tolerance) {
            m_fp.tolerance = tolerance;
            m_fp.symmetryAngle = -1;
        }
    }
    ~CSearchTolerance()
    {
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
    CNewFootprintGuard(CFootPrintLibrary& library, CFootPrint* fp) : m_library(library), m_fp(fp) {}
    ~CNewFootprintGuard()
    {
        if (m_fp) {
            AddLogLine(std::string(kTitle) + ": the new footprint \"" + m_fp->name + "\" is removed again, no part was made.",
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

int InstanceSearch(CLayerTable& design, CFootPrint& fp, const SelectFootprintSettings& settings,
                   CAnalysisErrorList* errors, const PartQuestion& ask)
{
    SetPrompt(kTitle, "finding part instances...");
    fp.stopSearch = 0;
    const int before = CountParts(design);
    CSearchTolerance scope(fp, settings.tolerance);
    CLayer* top = settings.findOnTop && settings.topProcessing ? design.FindLayerByType(LT_TOP) : nullptr;
    CLayer* bottom = settings.findOnBottom && settings.bottomProcessing ? design.FindLayerByType(LT_BOTTOM) : nullptr;
    BeginAbortCheck(true);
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

bool KeepPinsInSelectedOrder() { return PinsPickedInOrder() && KeepPinsInSelectedOrderChoice(); }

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
    for (CDbFlash* f : index.Query(box)) {
        const TPt<int> at = f->GetLocation();
        if (at.x >= box.x1 && at.x <= box.x2 && at.y >= box.y1 && at.y <= box.y2)
            candidates.push_back(f);
    }
    std::vector<CDbFlash*> mapped;
    for (const CDbFlash* pad : pads) {
        const TRct<int> padBox = FlashBox(*pad);
        long long limit = static_cast<long long>(tolerance) * tolerance;
        auto choice = candidates.end();
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            const long long d = Distance2((*it)->GetLocation(), pad->GetLocation());
            if (d < limit) {
                choice = it;
                limit = d;
            }
            const TRct<int> e = FlashBox(**it);
            if (Holds(e, padBox) || Holds(padBox, e))
                choice = it;
        }
        if (choice == candidates.end()) {
            AddLogLine(std::string(kTitle) + ": a picked pad has no copper pad under it; the pick stays on its layer.",
                       LOG_INFORMATION);
            return false;
        }
        mapped.push_back(*choice);
        candidates.erase(choice);
    }
    pads = std::move(mapped);
    return true;
}

CFootPrint* NewFootprintFromPins(CFootPrintLibrary& library, const std::vector<CDbFlash*>& pads, CDevice*& device,
                                 int drillLayer, int tolerance, bool silent, bool prefixOnly,
                                 const std::string& proposedName)
{
    device = nullptr;
    CLayer* drills = drillLayer >= 0 && library.owner ? library.owner->GetLayer(drillLayer) : nullptr;
    const std::vector<CDbItem*> items(pads.begin(), pads.end());
    std::unique_ptr<CFootPrint> fp = CFootPrint::FromItems("", items, drills, tolerance, &library);
    if (!fp || fp->pins.empty())
        return nullptr;
    for (CPin& pin : fp->pins)
        pin.mountType = PIN_MOUNT_SURFACE;
    fp->mountTypeClass = 3;
    fp->name = proposedName.empty() ? fp->GetDefaultName()
                                    : (library.FindFootPrintByName(proposedName) ? library.UniqueFootPrintName(proposedName)
                                                                                 : proposedName);
    if (prefixOnly)
        device = DeviceFromPrefix(*fp);
    else
        device = DeviceFromDialog(*fp, silent, false);
    if (!device)
        return nullptr;  // the footprint goes with the unique pointer
    return library.AddFootPrint(std::move(fp));
}

FromPinsResult IdentifyPartFromPins(CLayerTable& design, std::vector<CDbFlash*>& pads,
                                    const SelectFootprintSettings& settings, bool prefixOnly,
                                    CAnalysisErrorList* errors, const PartQuestion& ask)
{
    FromPinsResult result;
    if (pads.empty()) {
        ShowMessage(kExclamation, "Warning", "Pins must be selected before the footprint can be created!");
        return result;
    }
    int missing = 0;
    for (const CDbFlash* pad : pads)
        missing += HasPadShape(pad) ? 0 : 1;
    if (missing > 0) {
        AddLogLine(std::string(kTitle) + ": " + std::to_string(missing) + " of " + std::to_string(pads.size()) +
                       " selected pads have no aperture; no footprint is made.",
                   LOG_WARNING);
        return result;
    }
    const bool macro = GetDesignEnv().MacroRunning != 0;
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    // The step only adds parts: the next free designators are counted on from the last one.
    CRefDesScope numbering(design);
    const bool ok = RunWithStandardCatch("Part Identification", [&] {
        const CLayer* layer = pads.front()->GetLayer();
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
            if (!settings.noPrompts && !fp->devices.empty())
                device = fp->devices.front().get();
        } else {
            fp = NewFootprintFromPins(library, pads, device, settings.drillLayer, settings.tolerance, settings.noPrompts,
                                      prefixOnly, std::string());
            if (!fp)
                return;
            result.newFootprint = true;
        }
        CNewFootprintGuard guard(library, result.newFootprint ? fp : nullptr);
        result.footprint = fp->name;
        std::vector<CDbFlash*> ordered = pads;
        int rotation = 0;
        if (!FitsFlashes(*fp, ordered, settings.tolerance) || !PlacementAngle(*fp, ordered, settings.tolerance, rotation)) {
            AddLogLine(std::string(kTitle) + ": the pads do not fit footprint \"" + fp->name + "\"; no part is made.",
                       LOG_WARNING);
            return;
        }
        std::string refDes;
        if (!settings.noPrompts) {
            if (!device)
                return;
            if (ConfirmPartFromPins(false, ask, ordered, rotation, device, refDes) != PartAnswer::Ok)
                return;
        }
        // The part without a device is named by its new device; one with a device by the device's prefix.
        if (refDes.empty() && device)
            refDes = NextFreeRefDes(&design, device->refDesPrefix);
        const std::vector<CDbItem*> items(ordered.begin(), ordered.end());
        if (!design.CreatePartBlock(fp, device, items, rotation, refDes, errors))
            return;
        guard.Keep();
        result.partMade = true;
        pads.clear();
        if ((settings.findOnTop && settings.topProcessing) || (settings.findOnBottom && settings.bottomProcessing)) {
            result.additional = InstanceSearch(design, *fp, settings, errors, ask);
            result.message = result.additional <= 0
                ? "Found no additional instances of \"" + fp->name + "\"."
                : "Found " + std::to_string(result.additional) + " additional instances of \"" + fp->name + "\".";
            if (!macro)
                ShowMessage(0, "Part Identification", result.message);
            AddLogLine("Part Identification: " + result.message, LOG_INFORMATION);
        }
    });
    result.failed = !ok;
    return result;
}

int SelectWindowPads(CLayer& layer, const TPt<int>& first, const TPt<int>& second, std::vector<CDbFlash*>& selection)
{
    TRct<int> window(first.x, first.y, second.x, second.y);
    window.Normalize();
    const CFlashIndex index(&layer, false);
    std::vector<CDbFlash*> selected, others;
    for (CDbFlash* f : index.Query(window))
        (std::find(selection.begin(), selection.end(), f) != selection.end() ? selected : others).push_back(f);
    if (others.size() < selected.size()) {
        std::erase_if(selection,
                      [&](CDbFlash* f) { return std::find(selected.begin(), selected.end(), f) != selected.end(); });
        return -static_cast<int>(selected.size());
    }
    std::stable_sort(others.begin(), others.end(), [&](const CDbFlash* a, const CDbFlash* b) {
        return Distance2(a->GetLocation(), first) < Distance2(b->GetLocation(), first);
    });
    selection.insert(selection.end(), others.begin(), others.end());
    return static_cast<int>(others.size());
}

FromPinsResult IdentifyPartAtPointMacro(CLayerTable& design, const TPt<int>& first, const TPt<int>& second)
{
    CAnalysisErrorList errors;
    errors.name = StringId("Footprint Id Part Errors (Macro)");
    SelectFootprintSettings settings;
    settings.tolerance = ProfileGetInt("Part Identification", "Tolerance", 2540);
    if (settings.tolerance < 0)
        settings.tolerance = 2540;
    std::vector<CDbFlash*> pads;
    for (const int type : {LT_TOP, LT_BOTTOM}) {
        if (CLayer* layer = design.FindLayerByType(type)) {
            SelectWindowPads(*layer, first, second, pads);
            if (!pads.empty())
                break;
        }
    }
    if (pads.empty()) {
        AddLogLine("FOOTPRINTID: no pads of the top or bottom copper in the window; nothing is identified.",
                   LOG_INFORMATION);
        return {};
    }
    return IdentifyPartFromPins(design, pads, settings, false, &errors);
}
