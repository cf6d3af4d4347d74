// The part of one group of pads a package definition found: its footprint (found in the library or
// made from the pads), its device, its rotation, the part itself and the footprint's other instances.
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PackageSearch.h"
#include "assembly/identify/PartIdentification.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "stencil/StencilShapeSet.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"

namespace {

// Pads of a layer seen from below are matched against the footprint's mirror image.
bool PkgSeenFromBelow(const CLayer& layer) { return IsBottomSideLayer(&layer) && !GetEnvironment().SqueegeeView; }

// Mirrors the footprint's pins for the lifetime of the object and turns them back in the
// destructor, so early returns and exceptions restore the library's footprint too. Copying is
// forbidden because a second destructor would turn the pins back twice.
class CPkgMirror {
public:
    CPkgMirror(CFootPrint& fp, bool on) : m_fp(fp), m_on(on)
    {
        if (m_on)
            m_fp.MirrorPins(true);
    }
    ~CPkgMirror()
    {
        if (m_on)
            m_fp.MirrorPins(false);
    }
    CPkgMirror(const CPkgMirror&) = delete;
    CPkgMirror& operator=(const CPkgMirror&) = delete;

private:
    CFootPrint& m_fp;
    bool m_on;
};

// Writes only a real change, because a change also resets symmetryAngle to -1, and an unchanged
// tolerance must not throw that value away.
void PkgSetTolerance(CFootPrint& fp, int tolerance)
{
    if (fp.tolerance != tolerance) {
        fp.tolerance = tolerance;
        fp.symmetryAngle = -1;
    }
}

// Throws the same cancel as a Yes in AskCancel; the run logs its reason and shows no box.
[[noreturn]] void PkgAbort() { throw CCommandAbortException(kPackageIdCanceled, "Error", MSGICON_STOP, LOG_WARNING); }

}  // namespace

// The first library footprint that fits wins, in library order; otherwise one is made from the
// pads. On a fit, pads takes over the order the fit produced. Null means that the library took no
// footprint or that the user refused it, and then created stays false.
CFootPrint* FindOrCreateFootPrintForPads(const CPackageDef& def, std::vector<CDbFlash*>& pads, CLayer& layer,
                                         CPackageSearch& search, CDevice*& createdDevice, bool& created)
{
    createdDevice = nullptr;
    created = false;
    const int t = search.Settings().tolerance;
    CFootPrintLibrary& library = GetFootPrintLibrary(search.Design());
    const bool below = PkgSeenFromBelow(layer);
    for (const auto& fp : library.footprints) {
        if (!fp || fp->deleted || fp->GetPinCount() != static_cast<int>(pads.size()))
            continue;
        // The fit works on a copy, so a footprint that does not fit leaves pads untouched for the
        // next one.
        std::vector<CDbFlash*> order = pads;
        CPkgMirror side(*fp, below);
        if (FitsFlashes(*fp, order, t)) {
            PkgSetTolerance(*fp, t);
            pads = std::move(order);
            return fp.get();
        }
    }
    std::vector<CDbItem*> items(pads.begin(), pads.end());
    const std::string name = library.UniqueFootPrintName(StringPtr(def.name));
    CFootPrint* fp = library.AddFootPrint(
        CFootPrint::FromItems(name, items, search.Settings().drillLayer, t, &library));
    if (!fp)
        return nullptr;
    if (!search.Settings().doNotPrompt) {
        if (search.footprintInfo && !search.footprintInfo(*fp)) {
            library.RemoveFootPrint(fp);
            return nullptr;
        }
        createdDevice = fp->devices.empty() ? fp->NewDevice() : fp->devices.front().get();
    }
    created = true;
    // Two-pin footprints may have been made for pairs the finish leaves without a part.
    if (def.GetConfiguration() == kPkg2Pin)
        search.NoteCreated(*fp);
    std::vector<CDbFlash*> order = pads;
    CPkgMirror side(*fp, below);
    if (FitsFlashes(*fp, order, t))
        pads = std::move(order);
    return fp;
}

// pads comes by value, so the reordering by the footprint search stays inside. The result says
// whether this group itself became a part; instances found elsewhere and pairs that were deferred
// do not count.
bool CreatePartFromPads(const CPackageDef& def, std::vector<CDbFlash*> pads, CLayer& layer, CPackageSearch& search)
{
    const PackageSearchSettings& settings = search.Settings();
    const int t = settings.tolerance;
    CDevice* createdDevice = nullptr;
    bool created = false;
    CFootPrint* fp = FindOrCreateFootPrintForPads(def, pads, layer, search, createdDevice, created);
    if (!fp) {
        // A No lets the run go on with false for this group; a Yes leaves through the exception.
        search.AskCancel();
        return false;
    }
    // The definition's paste shape goes into the run's shape set, and the footprint's pins take it.
    if (def.stencilShapeName != 0) {
        const STRID setName = search.PackageDefinitionShapeSet();
        if (CStencilShapeSet* set = FindShapeSet(GetFootPrintLibrary(search.Design()).shapeSets, setName)) {
            set->AddOrUpdateShape(def.stencilShape, true);
            for (int pin = 0; pin < fp->GetPinCount(); ++pin)
                fp->pasteShapes.SetShape(pin, setName, def.stencilShapeName);
        }
    }
    CDevice* device = nullptr;
    if (!settings.doNotPrompt) {
        // Order of choice with prompts on: the device just made with the footprint, then the
        // user's pick, then, without a pick callback, the footprint's first device.
        device = createdDevice;
        if (!device && search.selectDevice) {
            bool cancelled = false;
            device = search.selectDevice(*fp, cancelled);
            if (cancelled)
                PkgAbort();
        } else if (!device && !fp->devices.empty()) {
            device = fp->devices.front().get();
        }
    }
    const bool below = PkgSeenFromBelow(layer);
    int rotation = 0;
    {
        // The mirror lasts for this block only, so the part below is built from unmirrored pins.
        CPkgMirror side(*fp, below);
        bool found = false;
        rotation = GetInstanceRotation(*fp, pads, t, found);
    }
    // The part is placed from the footprint as the library holds it: the angle seen in the mirror
    // image is turned back.
    if (below)
        rotation = NormalizeAngle(MirrorAngle(NormalizeAngle(rotation - 180000)));
    std::string refDes;
    if (!settings.doNotPrompt && !device) {
        if (ConfirmPartFromPins(false, search.ask, pads, rotation, device, refDes) != PartAnswer::Ok) {
            search.AskCancel();
            return false;
        }
    }
    bool made = false;
    // With the two-pin check on, a two-pin footprint gets no part here: the instance search below
    // runs with deferTwoPin set, and its pairs are settled together later.
    if (!(settings.twoPinCheck && fp->GetPinCount() == 2)) {
        std::vector<CDbItem*> items(pads.begin(), pads.end());
        if (!search.Design().CreatePartBlock(fp, device, items, rotation, refDes, search.Errors()))
            return false;
        search.NotePart();
        made = true;
    }
    // The footprint's other instances on both searched sides, under T and the run's two-pin rule.
    fp->stopSearch = 0;
    const int32_t oldTolerance = fp->tolerance;
    const uint8_t oldDefer = fp->deferTwoPin;
    PkgSetTolerance(*fp, t);
    fp->deferTwoPin = settings.twoPinCheck ? 1 : 0;
    bool stopped = false;
    for (CLayer* side : {settings.top, settings.bottom}) {
        if (!side || stopped)
            continue;
        FootprintSearch s{search.Design(), search.Index(*side), t, search.Errors(), settings.doNotPrompt, &search.ask};
        IdentifyOnLayer(*fp, s);
        stopped = fp->stopSearch != 0;
    }
    // Both fields go back before the question is asked, because a Yes throws and would otherwise
    // leave the library's footprint with this search's values.
    PkgSetTolerance(*fp, oldTolerance);
    fp->deferTwoPin = oldDefer;
    if (stopped)
        search.AskCancel();
    return made;
}
