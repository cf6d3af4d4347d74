/*
 * Runs the whole package identification command: reads the definitions, lets the dialog change
 * them, searches the top and bottom layers and finishes with a report. The entry point fills the
 * search settings and one search object, which carries the caches, the error list and the question
 * callbacks through the steps. Ordinary definitions are searched one after another; with the
 * two-pin check on, two-pin ones are set aside, turned into footprints and placed through a shared
 * candidate set that is settled last. Exceptions end the search but not the command: they set
 * stoppedEarly, and the finish still runs.
 */
#include "assembly/identify/PackageIdRun.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ctime>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PartIdCompletion.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PadApertures.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"

namespace {

constexpr const char* kPkgRunTitle = "Package Identification";
constexpr const char* kPkgPromptCommand = "Package Definition Part Identification";

bool PkgMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// A run's abort that the user asked for is only logged; any other carries its own box.
void PkgReportAbort(const CCommandAbortException& e)
{
    const std::string text = e.GetReason();
    // An abort without a reason shows no box and writes no log line; the caller has already marked
    // the run as stopped early.
    if (text.empty())
        return;
    if (!e.IsUserAbort() && text != kPackageIdCanceled)
        ShowMessage(e.GetMsgIcon(), e.GetTitle(), text);
    AddLogLine(text, e.GetLogType());
}

// Neighbours of one D-code's flashes in row order (rows along x) or column order whose spacing lies
// in a definition's pitch: the pairs the two-pin search hands on.
void PkgTwoPinPairs(std::vector<CDbFlash*> flashes, bool alongX, int t, const std::vector<const CPackageDef*>& defs,
                    const std::function<void(const CPackageDef&, CDbFlash*, CDbFlash*)>& pair)
{
    auto cross = [alongX](const CDbFlash* f) { return alongX ? f->GetLocation().y : f->GetLocation().x; };
    auto along = [alongX](const CDbFlash* f) { return alongX ? f->GetLocation().x : f->GetLocation().y; };
    // Bands are measured from their first flash, not from the previous one, so a slowly drifting
    // row cannot stretch a band. With t = 5, cross values 100, 103 and 106 give the band 100, 103
    // and a new band at 106. The list is a by-value copy, so the caller's order survives for the
    // second direction.
    std::stable_sort(flashes.begin(), flashes.end(), [&](CDbFlash* a, CDbFlash* b) { return cross(a) < cross(b); });
    size_t start = 0;
    while (start < flashes.size()) {
        size_t end = start + 1;
        while (end < flashes.size() && cross(flashes[end]) - cross(flashes[start]) <= t)
            ++end;
        std::stable_sort(flashes.begin() + static_cast<std::ptrdiff_t>(start),
                         flashes.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](CDbFlash* a, CDbFlash* b) { return along(a) < along(b); });
        start = end;
    }
    // Only neighbours in the sorted order are paired. The last flash of one band and the first of
    // the next also meet here, which is why the cross distance is tested again.
    for (size_t i = 1; i < flashes.size(); ++i) {
        CDbFlash* a = flashes[i - 1];
        CDbFlash* b = flashes[i];
        if (std::abs(int64_t(cross(a)) - cross(b)) > t)
            continue;
        // The spacing is signed and tested against each definition, so one pair can be handed on
        // several times, once per definition whose pitch contains it.
        for (const CPackageDef* def : defs)
            if (def->pitch.Contains(int64_t(along(b)) - along(a)))
                pair(*def, a, b);
    }
}

}  // namespace

void IdentifyTwoPinFootprints(const std::vector<const CPackageDef*>& defs, CPackageSearch& search)
{
    SetPrompt(kPkgPromptCommand, "Identifying footprints...");
    const CApertureList* list = search.Design().GetApertureList();
    if (!list || defs.empty())
        return;
    const PackageSearchSettings& settings = search.Settings();
    // Numbers are kept instead of pointers and looked up again before placing, so a footprint that
    // has left the library by then is skipped.
    std::vector<int> toPlace;  // footprint numbers
    for (CLayer* layer : {settings.top, settings.bottom}) {
        if (!layer)
            continue;
        // Grouping by D-code makes sure that both pads of a pair use the same aperture, and the
        // ordered map walks the codes in ascending order. Flashes that already belong to a part
        // are left out.
        std::map<int, std::vector<CDbFlash*>> byDCode;
        for (CDbFlash* f : search.Flashes(*layer))
            if (f->GetPartId() < 0)
                byDCode[f->GetDCodeValue()].push_back(f);
        for (auto& [dcode, flashes] : byDCode) {
            const CAperture* ap = list->IsDefined(dcode) ? list->GetAt(dcode) : nullptr;
            // Angles are thousandths of a degree. The test is exact: a rotation of 0 or 90000
            // passes, while 180000 or 89999 does not.
            if (!ap || !IsSquareOrRect(ap->GetShapeType()) || (ap->GetRotation() != 0 && ap->GetRotation() != 90000))
                continue;
            for (bool alongX : {true, false}) {
                std::vector<const CPackageDef*> fitting;
                for (const CPackageDef* def : defs)
                    if (IsPadCandidate(*list, *def, dcode, alongX ? kPkgRowsAlongX : kPkgRowsAlongY, false))
                        fitting.push_back(def);
                if (fitting.empty())
                    continue;
                // No part is made in this step: a pair only leads to a footprint, found or newly
                // made, and its number is noted once however many pairs share it.
                PkgTwoPinPairs(flashes, alongX, settings.tolerance, fitting,
                               [&](const CPackageDef& def, CDbFlash* a, CDbFlash* b) {
                                   std::vector<CDbFlash*> pads{a, b};
                                   CDevice* device = nullptr;
                                   bool created = false;
                                   CFootPrint* fp =
                                       FindOrCreateFootPrintForPads(def, pads, *layer, search, device, created);
                                   if (fp && std::find(toPlace.begin(), toPlace.end(), fp->number) == toPlace.end())
                                       toPlace.push_back(fp->number);
                               });
            }
        }
    }
    SetPrompt(kPkgPromptCommand, "Identifying part instances...");
    CFootPrintLibrary& library = GetFootPrintLibrary(search.Design());
    for (int number : toPlace) {
        CFootPrint* fp = library.FindFootPrintById(number);
        if (!fp)
            continue;
        // A stop left over from an earlier search would make the layer loop below skip both sides.
        fp->stopSearch = 0;
        // Without prompts the pairs of every footprint wait in the run's candidate set, so that
        // pairs sharing a pad are settled together at the end (phase 3).
        const uint8_t oldDefer = fp->deferTwoPin;
        fp->deferTwoPin = 1;
        for (CLayer* layer : {settings.top, settings.bottom}) {
            if (!layer || fp->stopSearch)
                continue;
            FootprintSearch s{search.Design(), search.Index(*layer), settings.tolerance, search.Errors(),
                              settings.doNotPrompt, &search.ask};
            IdentifyOnLayer(*fp, s);
        }
        fp->deferTwoPin = oldDefer;
    }
}

int RunPackageDefinitions(PackageDefinitionSet& set, CPackageSearch& search, std::vector<const CPackageDef*>& twoPin)
{
    SetPrompt(kPkgPromptCommand, "preparing package definitions...");
    // Sorting comes first because the order decides which definition can claim free pads before
    // the others.
    SortPackageDefinitions(set);
    const PackageSearchSettings& settings = search.Settings();
    const int total = static_cast<int>(set.defs.size());
    int k = 0;
    for (const auto& def : set.defs) {
        if (settings.twoPinCheck && def->GetConfiguration() == kPkg2Pin) {
            // These are plain pointers into set.defs: the set must outlive twoPin and must not be
            // changed meanwhile.
            twoPin.push_back(def.get());
        } else {
            // k counts the definitions really searched, total counts them all. With ten
            // definitions, three of them set aside, the prompt ends at 7 of 10.
            ++k;
            char text[96];
            std::snprintf(text, sizeof text, "processing %d of %d packages", k, total);
            SetPrompt(kPkgPromptCommand, text);
            if (settings.top)
                IdentifyPackage(*def, *settings.top, search);
            if (settings.bottom)
                IdentifyPackage(*def, *settings.bottom, search);
        }
        CheckAbort(true);
    }
    return k;
}

std::optional<PackageIdResult> IdentifyPartsByPackageDefinitions(CLayerTable& design, const PackageIdPorts& ports,
                                                                 const std::string& path)
{
    PackageDefinitionSet set;
    SetPrompt(kPkgPromptCommand, "reading...");
    if (!ReadPackageDefinitionFile(set, path.empty() ? PackageDefinitionFilePath() : path)) {
        SetPrompt(nullptr, nullptr);
        return std::nullopt;
    }
    SetPrompt(kPkgPromptCommand, "dialog...");
    CPartIdDlg& settings = LastPartIdSettings();
    if (!PkgMacroRunning() && ports.dialog && !ports.dialog(set, settings)) {
        SetPrompt(nullptr, nullptr);
        return std::nullopt;
    }
    PackageIdResult result;
    // Checked after the dialog so that macro runs, which skip it, are validated too.
    if (!settings.Validate()) {
        SetPrompt(nullptr, nullptr);
        return std::nullopt;
    }
    PackageSearchSettings searchSettings;
    searchSettings.tolerance = settings.tolerance;
    searchSettings.doNotPrompt = settings.doNotPrompt;
    searchSettings.twoPinCheck = settings.twoPinCheck;
    // A side that is not selected becomes null, and the search steps skip null layers.
    searchSettings.top = settings.topLayers ? design.FindLayerByType(LT_TOP) : nullptr;
    searchSettings.bottom = settings.bottomLayers ? design.FindLayerByType(LT_BOTTOM) : nullptr;
    // A negative index means that no drill layer is chosen. An index that is invalid or not an NC
    // layer only costs the drill holes: the warning shows the index plus one, so index 4 reads as
    // layer 5, and the run goes on.
    if (settings.drillLayer >= 0) {
        CLayer* drills = design.IsValidLayer(settings.drillLayer, false) ? design.GetLayer(settings.drillLayer) : nullptr;
        if (drills && drills->Type == LT_NC)
            searchSettings.drillLayer = drills;
        else
            AddLogLine(std::string(kPkgRunTitle) + ": layer " + std::to_string(settings.drillLayer + 1) +
                           " is not an NC layer; new footprints take no holes from drills.",
                       LOG_WARNING);
    }
    CAnalysisErrorList errors;
    errors.name = StringId("Package Identification Part Errors");
    errors.startTime = std::time(nullptr);
    // The search keeps a pointer to errors, so the list is declared before it and destroyed after
    // it.
    CPackageSearch search(design, searchSettings, &errors);
    search.ask = ports.ask;
    search.footprintInfo = ports.footprintInfo;
    search.selectDevice = ports.selectDevice;
    // The count must be taken before any part is made, as the interactive ending below reports the
    // parts made since then.
    RememberPartCount(design);
    PendingPartIdentification() = PendingPartIdFinish{};
    bool interactive = false;
    BeginAbortCheck(true);
    try {
        // The run only adds parts: designators are counted on from the last one given, and the
        // pads of the other layers are bound through one index per layer.
        CRefDesScope numbering(design);
        // These scope objects need names: an unnamed one would be destroyed at once instead of
        // lasting until the end of the try block.
        const CPadBindingRun binding;
        const CShapeMatchRun shapes;
        if (BuildPackageDefinitions(set, settings.tolerance)) {
            std::vector<const CPackageDef*> twoPin;
            // The count arrives only when the call returns, so an exception inside leaves searched
            // at 0.
            result.searched = RunPackageDefinitions(set, search, twoPin);
            if (!twoPin.empty()) {
                // The candidate set outlives a run, so leftovers are cleared before the new pairs
                // go in.
                ClearTwoPinCandidates(TwoPinCandidates());
                IdentifyTwoPinFootprints(twoPin, search);
                // Pairs that share no pad become parts; each that does is asked about, in the
                // lists' sorted order so that the questions do not depend on the search order.
                if (!TwoPinCandidates().Empty()) {
                    SortCandidateLists(TwoPinCandidates(), design);
                    TwoPinPhase3(TwoPinCandidates(), design, &errors, {}, ports.offerInteractive, &interactive);
                }
            }
        }
    } catch (const CMallocException& e) {
        // All handlers set stoppedEarly and fall through, so EndAbortCheck and the finish below
        // are reached after a failure as well.
        result.stoppedEarly = true;
        ReportError(e.GetReason(), -2);
        AddLogLine(e.GetReason(), LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        result.stoppedEarly = true;
        PkgReportAbort(e);
    } catch (const std::bad_alloc&) {
        result.stoppedEarly = true;
        ReportError(CMallocException().GetReason(), -2);
        AddLogLine(CMallocException().GetReason(), LOG_ERROR);
    } catch (...) {
        result.stoppedEarly = true;
        AddLogLine("Package Identification: Unknown exception failure.", LOG_ERROR);
        if (!PkgMacroRunning())
            ShowMessage(MSGICON_STOP, kPkgRunTitle, "Unknown exception failure.");
    }
    EndAbortCheck();
    result.definitions = static_cast<int>(set.defs.size());
    const PartIdFinish finish{settings.reportUnidentifiedPads, searchSettings.top != nullptr,
                              searchSettings.bottom != nullptr};
    // An early stop overrides the Interactive answer and takes the normal finish. For the pending
    // finish the error list is copied to the heap, because the local one ends with this function.
    if (interactive && !result.stoppedEarly) {
        // The pick finishes the run: the footprints made for two-pin definitions stay until then,
        // since the pick may still give them parts.
        PendingPartIdentification() = PendingPartIdFinish{true, std::make_shared<CAnalysisErrorList>(errors), finish,
                                                          kPkgRunTitle, search.CreatedFootprints()};
        result.summary.found = PartsMadeSinceRemembered(design);
        result.summary.interactivePending = true;
        return result;
    }
    RemoveUnusedFootPrints(design, search.CreatedFootprints());
    result.summary = FinishPartIdentification(design, kPkgRunTitle, result.stoppedEarly, &errors, finish);
    result.summary.cancelled = result.stoppedEarly;
    return result;
}
