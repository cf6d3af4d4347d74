/*
 * Ties unassociated parts to pad flashes in two stages: matching finds one flash or null per
 * footprint pin without changing the part, and binding then fits the footprint, fills the pin
 * records and clears Unassociated. The interactive command matches and binds part by part, one
 * side after the other, while the import run matches all its parts before binding the first. Both
 * hold the pad and through-hole run objects for their whole duration. Errors are collected in
 * lists that pass to the analysis results only when they are not empty.
 */
#include "assembly/parts/PartAssociation.h"

#include <cstdint>
#include <memory>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/LogList.h"
#include "appsvc/PromptLine.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/AssociationReport.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PadBinding.h"
#include "assembly/parts/PartFit.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PinChecks.h"
#include "assembly/parts/PinFlashMatch.h"
#include "assembly/parts/ThroughHoleSearch.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"

namespace {

std::unique_ptr<CAnalysisErrorList> NewList(const char* name)
{
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId(name);
    list->startTime = CurrentTime();
    return list;
}

// A list with errors goes to the results; an empty one is dropped. The errors it held.
int HandOver(std::unique_ptr<CAnalysisErrorList> list)
{
    if (!list)
        return 0;
    // Counted before the release, because the list belongs to the results afterwards. An empty
    // list is freed on return.
    const int count = list->GetCount();
    if (count > 0) {
        list->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), list.release());
    }
    return count;
}

// The pins may be empty: a part without a footprint fails the match before any pin is looked at.
void AddAssociateError(CAnalysisErrorList& list, const CPartBlock& part, const std::vector<int>& missing)
{
    auto* e = new CAREAssociatePartError();
    e->partId = part.Id;
    e->pins = missing;
    list.Append(e);
}

CLayer* FirstOfType(const CLayerTable& design, int type)
{
    CLayer* layer = design.FindLayerByType(type);
    // A layer without storage counts as absent, which lets AssociationFlashLayer go on to the
    // paste layer.
    return layer && layer->HasStorage() ? layer : nullptr;
}

TPt<int> PlacedPin(const CPartBlock& part, const CFootPrint& fp, int pin)
{
    return PlaceFootprintPoint(part, fp.GetPinLocation(pin));
}

// The pin where the job placed it: before the footprint's origin moved by the shift.
TPt<int> JobPin(const CPartBlock& part, const CFootPrint& fp, int pin, const TPt<int>& shift)
{
    const TPt<int> at = fp.GetPinLocation(pin);
    // The shift is taken off in footprint coordinates, before the part's placement is applied.
    // With shift (-500,-300), a pin now at (-400,-300) is placed from (100,0).
    return PlaceFootprintPoint(part, TPt<int>(at.x - shift.x, at.y - shift.y));
}

// The area in which flashes are looked up for a part: its extents or, when it has none, the box of
// its placed pins. With a shift, the old pin positions are added, since the pads lie there and
// could fall outside the present extents.
TRct<int> MatchBox(const CPartBlock& part, const CFootPrint& fp, const TPt<int>& shift)
{
    TRct<int> box;
    if (!part.GetExtents(box) || box.IsEmpty()) {
        box = TRct<int>::Empty();
        for (int i = 0; i < fp.GetPinCount(); ++i)
            box.Union(PlacedPin(part, fp, i));
    }
    if (shift.x != 0 || shift.y != 0)
        for (int i = 0; i < fp.GetPinCount(); ++i)
            box.Union(JobPin(part, fp, i, shift));
    box.Inflate(kPinMatchReach);
    return box;
}

// Pin i takes flash i; the markers (D-code 0) and the pins without a flash stay free.
bool BindMatchedPins(CPartBlock& part, const CFootPrint& fp, const std::vector<CDbFlash*>& flashes,
                     CAnalysisErrorList* errors, bool takePads)
{
    // The fit comes first, so that the pads and drill hits looked for below are sought with the
    // part already in its fitted position.
    FitFootprintToFlashes(part, flashes, takePads);
    BindPinsToFlashes(part, fp, flashes);
    part.Unassociated = false;
    BindPads(part);
    // The result is not used: missing holes or opposite pads are reported in the error list, but
    // the part stays associated.
    if (IsThroughHolePart(part))
        BindThroughHole(part, errors, nullptr, kThroughHoleTolerance);
    part.DropCaches();
    return true;
}

// Parts whose pins' surface or through-hole kinds differ from their footprints' are bound again;
// what that finds missing goes to a list of its own.
void UpdateMountKinds(const std::vector<CPartBlock*>& parts)
{
    SetPromptText("Updating Parts...");
    std::unique_ptr<CAnalysisErrorList> list = NewList(kAssociationMountList);
    // The list is still owned here; HandOver passes it on only if the update added errors.
    UpdateChangedMountParts(parts, list.get());
    HandOver(std::move(list));
    SetPrompt(nullptr, nullptr);
}

}  // namespace

const CFootPrint* AssociationFootprint(const CPartBlock& part) { return PartFootprint(part); }

bool MatchPinsToFlashes(const CFlashIndex& index, const CPartBlock& part, std::vector<CDbFlash*>& flashes,
                        std::vector<int>* missingPins, const TPt<int>& shift)
{
    // Only flashes is cleared. Missing pins are appended, so the caller should pass an empty
    // vector.
    flashes.clear();
    const CFootPrint* fp = AssociationFootprint(part);
    if (!fp)
        return false;
    const std::vector<CDbFlash*> found = index.Query(MatchBox(part, *fp, shift));
    std::vector<PinMatchFlash> candidates;
    candidates.reserve(found.size());
    // Candidates are kept parallel to found, because the match result refers to flashes by their
    // index in this list.
    for (const CDbFlash* f : found)
        candidates.push_back(DescribeFlash(*f));
    std::vector<PinMatchPin> pins(static_cast<size_t>(fp->GetPinCount()));
    for (int i = 0; i < fp->GetPinCount(); ++i) {
        pins[static_cast<size_t>(i)].name = fp->GetPinName(i);
        pins[static_cast<size_t>(i)].position = JobPin(part, *fp, i, shift);
    }
    const PinMatchResult r = MatchPinsToCandidates(part.RefDes, pins, candidates);
    for (size_t i = 0; i < r.flashOfPin.size(); ++i) {
        const int f = r.flashOfPin[i];
        flashes.push_back(f >= 0 ? found[static_cast<size_t>(f)] : nullptr);
        // A pin without a flash just gets null; only this value also lists it as missing. With
        // found flashes A and B, results 1 and 0 give B for pin 0 and A for pin 1.
        if (f == kPinPositionMissing && missingPins)
            missingPins->push_back(static_cast<int>(i));
    }
    return r.ok;
}

CLayer* AssociationFlashLayer(const CLayerTable& design, bool top)
{
    if (CLayer* copper = FirstOfType(design, top ? LT_TOP : LT_BOTTOM))
        return copper;
    return FirstOfType(design, top ? LT_PASTE_TOP : LT_PASTE_BOT);
}

std::string AssociateParts(CLayerTable& design, AssociationCounts* out)
{
    const std::vector<CPartBlock*> parts = design.GetPartBlocks();
    bool any = false;
    for (const CPartBlock* p : parts)
        any = any || p->Unassociated;
    const std::string idle = AssociateNothingToDoText(!parts.empty(), any);
    if (!idle.empty()) {
        // The counts are reset here too, so the caller never reads values left from an earlier
        // run.
        if (out)
            *out = AssociationCounts{};
        return idle;
    }
    // Both objects live until the function returns, so they also cover the mount kind update at
    // the end.
    const CPadBindingRun run;
    const CThroughHoleRun holes;
    std::unique_ptr<CAnalysisErrorList> top = NewList(kAssociationTopList);
    std::unique_ptr<CAnalysisErrorList> bottom = NewList(kAssociationBottomList);
    int associated = 0, failed = 0;
    std::vector<CPartBlock*> done;
    SetPrompt("Associate Parts", nullptr);
    for (int side = 0; side < 2; ++side) {
        const bool isTop = side == 0;
        CAnalysisErrorList& list = isTop ? *top : *bottom;
        CLayer* layer = AssociationFlashLayer(design, isTop);
        // Without a flash layer, the parts of this side stay unassociated and are counted neither
        // as associated nor as failed.
        if (!layer)
            continue;
        SetPromptText(("Finding part associations on layer " + std::string(layer->GetName()) + "...").c_str());
        const CFlashIndex index(layer);
        // Binding errors wait here until the side is finished, so that in the side's list they
        // follow the errors of the parts that found no match.
        CAnalysisErrorList scratch;
        for (CPartBlock* part : parts) {
            if (part->Top != isTop || !part->Unassociated)
                continue;
            std::vector<CDbFlash*> flashes;
            std::vector<int> missing;
            if (MatchPinsToFlashes(index, *part, flashes, &missing)) {
                ++associated;
                if (AssociatePart(*part, flashes, &scratch))
                    done.push_back(part);
            } else {
                ++failed;
                AddAssociateError(list, *part, missing);
            }
        }
        while (!scratch.IsEmpty()) {
            CAnalysisError* e = scratch.GetAt(0);
            // The error is detached but not deleted, since the side's list takes it next. Taking
            // index 0 each time keeps the order.
            scratch.RemoveError(e, false);
            list.Append(e);
        }
    }
    SetPrompt(nullptr, nullptr);
    // Counted before the lists are handed over: the results own them afterwards.
    const int additional = AdditionalAssociationErrors(top->GetCount(), bottom->GetCount(), failed);
    HandOver(std::move(top));
    HandOver(std::move(bottom));
    // Runs after the side lists are handed over and uses its own list, so its errors are not part
    // of the additional count.
    if (associated > 0)
        UpdateMountKinds(done);
    if (out)
        *out = AssociationCounts{associated, failed, additional};
    return AssociatePartsReportText(associated, failed, additional);
}

// Works in two passes over a work list. Matching every part first means that no fit, which may
// change a footprint, can affect the match of a later part.
int AssociateImportedParts(CLayerTable& design, CAnalysisErrorList* given, bool takePads,
                           ImportedFrames* frames)
{
    struct Work {
        CPartBlock* part;
        bool top;
        bool failed;
        std::vector<CDbFlash*> flashes;
        std::vector<int> missing;
    };
    const CPadBindingRun run;
    const CThroughHoleRun holes;
    std::unique_ptr<CFlashIndex> indexes[2];
    bool built[2] = {false, false};
    std::vector<Work> work;
    for (CPartBlock* part : design.GetPartBlocks()) {
        if (!part->Unassociated)
            continue;
        const int side = part->Top ? 0 : 1;
        // The flag is separate from the index pointer, so a side without a flash layer is searched
        // for once and not again for each part.
        if (!built[side]) {
            built[side] = true;
            if (CLayer* layer = AssociationFlashLayer(design, side == 0))
                indexes[side] = std::make_unique<CFlashIndex>(layer);
        }
        // Such a part does not enter the work list: it stays unassociated and adds no error.
        if (!indexes[side])
            continue;
        Work w{part, side == 0, false, {}, {}};
        // Pins are matched where the job put them: the ordering has moved the footprint's origin
        // (its centroid with it), and a pin farther than the reach from its pad would find none.
        TPt<int> shift(0, 0);
        if (const CFootPrint* fp = frames ? AssociationFootprint(*part) : nullptr) {
            const auto was = frames->find(fp);
            // The shift is the new centroid less the recorded one: from (500,300) to (0,0) it is
            // (-500,-300). A footprint without a recorded frame keeps a zero shift.
            if (was != frames->end())
                shift = TPt<int>(fp->centroid.x - was->second.centroid.x, fp->centroid.y - was->second.centroid.y);
        }
        w.failed = !MatchPinsToFlashes(*indexes[side], *part, w.flashes, &w.missing, shift);
        work.push_back(std::move(w));
    }
    indexes[0].reset();
    indexes[1].reset();
    // With nothing to do, no lists are made and no log line is written.
    if (work.empty())
        return 0;
    std::unique_ptr<CAnalysisErrorList> top, bottom;
    if (!given) {
        top = NewList(kAssociationTopList);
        bottom = NewList(kAssociationBottomList);
    }
    int associated = 0;
    for (Work& w : work) {
        CAnalysisErrorList& list = given ? *given : (w.top ? *top : *bottom);
        if (w.failed) {
            AddAssociateError(list, *w.part, w.missing);
        } else if (!w.flashes.empty()) {
            // Remembered before binding, because the fit may give the part a copy of its
            // footprint; comparing the two afterwards reveals that.
            const CFootPrint* before = AssociationFootprint(*w.part);
            if (AssociatePart(*w.part, w.flashes, &list, takePads))
                ++associated;
            // A copy made for this part starts in its source's frame: the pins were fitted back onto
            // the job's pads, the rest was moved with the source's origin.
            const CFootPrint* after = AssociationFootprint(*w.part);
            // An existing frame is not overwritten, and a copy whose source has no recorded frame
            // gets none.
            if (frames && after != before && before && !frames->count(after)) {
                const auto source = frames->find(before);
                if (source != frames->end())
                    frames->emplace(after, ImportedFrame(source->second));
            }
        } else if (w.part->Unassociated && w.part->GetPins().empty()) {
            // The match succeeded with no pins to bind and the part has no pin records, so only
            // the mark has to be cleared.
            w.part->Unassociated = false;
            ++associated;
        }
    }
    // HandOver returns the counts because the side lists are gone once it has run.
    const int remaining = given ? given->GetCount() : HandOver(std::move(top)) + HandOver(std::move(bottom));
    AddLogLine(ImportAssociationLogText(remaining), LOG_INFORMATION);
    return associated;
}

bool AssociatePart(CPartBlock& part, const std::vector<CDbFlash*>& flashes, CAnalysisErrorList* errors,
                   bool takePads)
{
    if (!part.Unassociated)
        return false;
    const CFootPrint* fp = AssociationFootprint(part);
    if (!fp)
        return false;
    // Without pins there is nothing to bind, so the part counts as associated whatever the flash
    // list holds.
    if (fp->GetPinCount() == 0) {
        part.Unassociated = false;
        part.DropCaches();
        return true;
    }
    // Flashes belong to pins by index, so unbound pins need their null entry: three pins with only
    // the first and last found still take three entries.
    if (static_cast<int>(flashes.size()) != fp->GetPinCount())
        return false;
    return BindMatchedPins(part, *fp, flashes, errors, takePads);
}
