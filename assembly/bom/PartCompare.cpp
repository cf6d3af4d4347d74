/*
 * Compares BOM or centroid entries with the design's parts and collects the differences as
 * analysis errors. A command checks that there is something to compare, lets the dialog choose the
 * checks, runs the entries through one CPartCompareRun and hands the list to the results. The run
 * object finds parts by designator and gathers equal device errors into one. Failures and aborts
 * end inside the guarded run, so the command goes on to hand over what was found until then.
 */
#include "assembly/bom/PartCompare.h"

#include <algorithm>
#include <new>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/PartRecordText.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "assembly/parts/PartRecord.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"

namespace {

// Answers OK without a window and leaves the checks as the model's constructor set them.
class CompareCHeadlessCompareDialogs : public IPartCompareDialogs {
public:
    bool ShowBomCompare(CBomCompareModel&) override { return true; }
    bool ShowCentroidCompare(CCentroidCompareModel&) override { return true; }
};

constinit TPort<IPartCompareDialogs, CompareCHeadlessCompareDialogs> ComparedialogsPort;

// Busy state, abort checking, an empty prompt and the progress bar of one run, all taken back on
// every way out.
class CompareCCompareProgress {
public:
    CompareCCompareProgress(const std::string& caption, std::size_t total) : m_total(total)
    {
        SetBusy(true, false);
        BeginAbortCheck(true);
        PushPrompt("");
        m_bar = BeginProgress(caption.c_str());
    }
    // On an exception this runs before the handlers in CompareGuardedRun, so the busy state and
    // the progress bar are gone by the time a message box appears.
    ~CompareCCompareProgress()
    {
        EndProgress(m_bar);
        EndAbortCheck();
        PopPrompt();
        SetBusy(false, false);
    }
    CompareCCompareProgress(const CompareCCompareProgress&) = delete;
    CompareCCompareProgress& operator=(const CompareCCompareProgress&) = delete;
    void Done(std::size_t done)
    {
        // Reached after an entry has been compared, so an abort noticed here keeps that entry's
        // errors.
        CheckAbort();
        // An empty run would divide by zero. Otherwise the position is a percentage: 50 of 200
        // gives 25.
        if (m_total)
            SetProgressPos(m_bar, static_cast<int>(done * 100 / m_total));
    }

private:
    std::size_t m_total;
    ProgressHandle m_bar = kNoProgressBar;
};

// A run's failures as every analysis run reports them; the errors found so far stay.
template <class Work>
bool CompareGuardedRun(Work work)
{
    try {
        work();
        return true;
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // A user's own abort needs no message box, but a reason that is not empty is still logged.
        if (!e.IsUserAbort())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    }
    return false;
}

// The start time is taken here, so the list must be made just before its run and not before the
// dialog.
std::unique_ptr<CAnalysisErrorList> CompareNewList(const char* name)
{
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId(name);
    list->startTime = CurrentTime();
    return list;
}

// A list with errors goes to the design's results with the note of its count; an empty one is
// dropped with the note that nothing was found.
int CompareHandOver(std::unique_ptr<CAnalysisErrorList> list, const std::string& what)
{
    // Taken while the list is still owned here; after release() the pointer is null, and the
    // messages and the result need the count.
    const int count = list->GetCount();
    if (count > 0) {
        // Set before the list is given away. An empty list gets no stop time, as it is deleted on
        // return.
        list->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), list.release());
        ShowMessage(MSGICON_INFORMATION, "Note",
                    count == 1 ? "Found 1 " + what + " Error" : "Found " + std::to_string(count) + " " + what + " Errors");
    } else {
        ShowMessage(MSGICON_INFORMATION, "Note", "Found no " + what + " Errors");
    }
    return count;
}

// A pin without a name, or one beyond the end of the entry's pins, counts as different. The index
// test stands before the access, so a short list is never read past its end.
bool ComparePartNameDiffers(const CPartBlock& part, int pin, const std::vector<CCentroidPartPin>& pins)
{
    const char* name = PartPinName(part, pin);
    return !name || static_cast<std::size_t>(pin) >= pins.size() || pins[static_cast<std::size_t>(pin)].name != name;
}

bool ComparePartLocationDiffers(const CPartBlock& part, int pin, const std::vector<CCentroidPartPin>& pins)
{
    TPt<int> at;
    // The location is compared only after PartPinLocation has succeeded and filled it in.
    return !PartPinLocation(part, pin, at) || static_cast<std::size_t>(pin) >= pins.size() ||
        pins[static_cast<std::size_t>(pin)].location != at;
}

}  // namespace

IPartCompareDialogs::~IPartCompareDialogs() = default;
IPartCompareDialogs& PartCompareDialogs() { return ComparedialogsPort.Get(); }
void SetPartCompareDialogs(IPartCompareDialogs* dialogs) { ComparedialogsPort.Install(dialogs); }

// ---- the dialogs' checks -----------------------------------------------------------------------

CBomCompareModel::CBomCompareModel(const std::vector<CBOMPart>& entries)
{
    for (int c = 0; c < kChecks; ++c) {
        // A check is offered only when at least one entry has text for it, and what is offered
        // starts checked. A list without tolerances thus does not report every part for lacking
        // one.
        const bool any = std::any_of(entries.begin(), entries.end(),
                                     [c](const CBOMPart& e) { return !EntryText(e, c).empty(); });
        enabled[c] = any;
        checked[c] = any;
    }
}

const char* CBomCompareModel::Label(int check)
{
    static const char* const labels[kChecks] = {"Part Number", "Device Name", "Description", "Value", "Tolerance"};
    return check >= 0 && check < kChecks ? labels[check] : "";
}

const std::string& CBomCompareModel::EntryText(const CBOMPart& entry, int check)
{
    switch (check) {
    case kPartNumber:
        return entry.partNumber;
    case kDeviceName:
        return entry.deviceName;
    case kDescription:
        return entry.description;
    case kValue:
        return entry.value;
    // Any other index ends here as well, so callers must keep to the range of the checks.
    default:
        return entry.tolerance;
    }
}

int CBomCompareModel::ErrorType(int check)
{
    // In the same order as the labels; a change to one table needs the same change in the other.
    // CompareCentroidEntry uses 154 and 155 directly for the same two fields.
    static const int types[kChecks] = {154, 155, 160, 161, 162};
    return check >= 0 && check < kChecks ? types[check] : 0;
}

CCentroidCompareModel::CCentroidCompareModel(const std::vector<CCentroidPart>& entries)
{
    const auto any = [&entries](auto test) { return std::any_of(entries.begin(), entries.end(), test); };
    enabled[kPartNumber] = any([](const CCentroidPart& e) { return !e.partNumber.empty(); });
    enabled[kDeviceName] = any([](const CCentroidPart& e) { return !e.deviceName.empty(); });
    // Always offered, because there is no mark for a location that was not given, as there is for
    // an undefined side.
    enabled[kLocation] = true;
    enabled[kSide] = any([](const CCentroidPart& e) { return e.side != CENTROID_SIDE_UNDEFINED; });
    enabled[kPins] = any([](const CCentroidPart& e) { return !e.pins.empty(); });
    checked = enabled;
}

const char* CCentroidCompareModel::Label(int check)
{
    static const char* const labels[kChecks] = {"Part Number", "Device Name", "Location", "Side", "Pins"};
    return check >= 0 && check < kChecks ? labels[check] : "";
}

// ---- one run -----------------------------------------------------------------------------------

CPartCompareRun::CPartCompareRun(CLayerTable& design, CAnalysisErrorList& list) : m_list(list)
{
    // The index is built once and holds plain pointers, so the design's parts must not be deleted
    // or renamed while the run lasts.
    for (CPartBlock* part : design.GetPartBlocks())
        m_byName.emplace(part->RefDes, part);
}

CPartBlock* CPartCompareRun::FindPart(const std::string& refDes) const
{
    const auto it = m_byName.find(refDes);
    return it == m_byName.end() ? nullptr : it->second;
}

// Parts that differ from the same file value in the same field share one error. Three resistors
// listed as "10K" whose devices say otherwise give a single error of type 161 with three parts.
void CPartCompareRun::AddDeviceError(int type, const std::string& fileValue, const CPartBlock& part)
{
    const auto key = std::make_pair(type, fileValue);
    if (const auto it = m_deviceErrors.find(key); it != m_deviceErrors.end()) {
        // The insertion succeeds only for a part not yet in this error, so a designator listed
        // twice does not add its part twice.
        if (m_members.emplace(it->second, part.Id).second)
            it->second->AppendPart(part);
        return;
    }
    std::unique_ptr<CDeviceError> error = MakeDeviceError(type, fileValue, part);
    // Without an error object nothing is noted, so the next part with the same key tries again.
    if (!error)
        return;
    // The list takes the ownership, and this plain pointer serves the two lookups. It stays usable
    // only while the list keeps the error.
    CDeviceError* kept = error.get();
    m_list.Append(error.release());
    m_deviceErrors.emplace(key, kept);
    m_members.emplace(kept, part.Id);
}

void CompareBomEntry(const CBOMPart& entry, const CBomCompareModel& checks, CPartCompareRun& run)
{
    // An unknown designator gives one missing-part error and ends the entry, since there is
    // nothing to compare its fields with.
    CPartBlock* part = run.FindPart(entry.refDes);
    if (!part) {
        run.List().Append(new CBOMMissingPartError(entry.refDes));
        return;
    }
    tagCATALOGDEVICE device;
    const bool hasDevice = PartCatalog().GetDeviceFields(*part, device);
    for (int c = 0; c < CBomCompareModel::kChecks; ++c) {
        if (!checks.On(c))
            continue;
        // An empty text is compared too: once the check is on, an entry without a value differs
        // from a device that has one.
        const std::string& text = CBomCompareModel::EntryText(entry, c);
        const std::string& own = c == CBomCompareModel::kPartNumber   ? device.number
                               : c == CBomCompareModel::kDeviceName   ? device.name
                               : c == CBomCompareModel::kDescription  ? device.description
                               : c == CBomCompareModel::kValue        ? device.value
                                                                      : device.tolerance;
        // A part without device data fails each chosen check; the test also keeps the unfilled
        // device fields from counting as a match.
        if (!hasDevice || own != text)
            run.AddDeviceError(CBomCompareModel::ErrorType(c), text, *part);
    }
}

void CompareCentroidEntry(const CCentroidPart& entry, const CCentroidCompareModel& checks, CPartCompareRun& run)
{
    using M = CCentroidCompareModel;
    CPartBlock* part = run.FindPart(entry.refDes);
    if (!part) {
        run.List().Append(new CMissingPartError(CentroidPartRecord(entry)));
        return;
    }
    tagCATALOGDEVICE device;
    const bool hasDevice = PartCatalog().GetDeviceFields(*part, device);
    // Equal numbers from several entries are gathered by AddDeviceError, whereas the location,
    // side and pin errors below belong to one part each.
    if (checks.On(M::kPartNumber) && (!hasDevice || device.number != entry.partNumber))
        run.AddDeviceError(154, entry.partNumber, *part);
    if (checks.On(M::kDeviceName) && (!hasDevice || device.name != entry.deviceName))
        run.AddDeviceError(155, entry.deviceName, *part);
    if (checks.On(M::kLocation)) {
        TRct<int> box = TRct<int>::Empty();
        // A part without extents gets a box of the single point 0,0, so any other location is
        // reported.
        if (!part->GetExtents(box))
            box = TRct<int>(0, 0, 0, 0);
        const TPt<int>& at = entry.location;
        // The edges belong to the box: with x from 100 to 300, 300 passes and 301 is an error.
        if (at.x < box.x1 || at.x > box.x2 || at.y < box.y1 || at.y > box.y2) {
            auto* e = new CLocationError();
            e->TakePart(*part);
            e->location = at;
            run.List().Append(e);
        }
    }
    // Both sides are reduced to "is top" before comparing: an entry on the bottom gives false,
    // which differs from a part on top. An undefined side would also give false, so it is excluded
    // first.
    if (checks.On(M::kSide) && entry.side != CENTROID_SIDE_UNDEFINED && (entry.side == CENTROID_SIDE_TOP) != part->Top) {
        auto* e = new CSideError();
        e->TakePart(*part);
        run.List().Append(e);
    }
    if (checks.On(M::kPins)) {
        CPinError* pins = nullptr;
        // Makes the part's pin error at the first difference and returns the same one afterwards,
        // so a part whose pins agree adds nothing to the list and one with many differences adds
        // one error.
        const auto error = [&]() -> CPinError& {
            if (!pins) {
                pins = new CPinError();
                pins->TakePart(*part);
                // Appended while still empty; the indices are added later through the kept
                // pointer, which the list now owns.
                run.List().Append(pins);
            }
            return *pins;
        };
        // Pins are paired by position, not by name, so the same pins in another order are
        // reported. With three pins in the part and two in the entry, index 2 goes into both
        // lists; surplus pins of the entry are not looked at.
        for (int i = 0, n = PartPinCount(*part); i < n; ++i) {
            if (ComparePartNameDiffers(*part, i, entry.pins))
                error().namesDiffer.push_back(i);
            if (ComparePartLocationDiffers(*part, i, entry.pins))
                error().locationsDiffer.push_back(i);
        }
    }
}

bool RunBomComparison(CLayerTable& design, const CBomCompareModel& checks, const std::vector<CBOMPart>& entries,
                      CAnalysisErrorList& list)
{
    return CompareGuardedRun([&] {
        // Built inside the guarded work, so running out of memory while indexing the parts is
        // reported like any other failure of the run.
        CPartCompareRun run(design, list);
        CompareCCompareProgress progress("Processing " + std::to_string(entries.size()) + " BOM Parts", entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            CompareBomEntry(entries[i], checks, run);
            // Counts finished entries, so the last one brings the bar to 100.
            progress.Done(i + 1);
        }
    });
}

bool RunCentroidComparison(CLayerTable& design, const CCentroidCompareModel& checks,
                           const std::vector<CCentroidPart>& entries, CAnalysisErrorList& list)
{
    return CompareGuardedRun([&] {
        CPartCompareRun run(design, list);
        CompareCCompareProgress progress("Processing " + std::to_string(entries.size()) + " Centroids", entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The errors go straight into the caller's list, so those of earlier entries remain
            // there when a later one ends the run.
            CompareCentroidEntry(entries[i], checks, run);
            progress.Done(i + 1);
        }
    });
}

// ---- the commands ------------------------------------------------------------------------------

int CompareBom(CLayerTable& design, const std::vector<CBOMPart>& entries)
{
    // Each way out before the run gives -1, which callers can tell from 0, a run that found
    // nothing.
    if (!design.ContainsPartBlocks()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Parts must be defined before BOM Comparison can be done.");
        return -1;
    }
    if (entries.empty()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "No BOM information to compare.");
        return -1;
    }
    CBomCompareModel checks(entries);
    // The dialog edits the checks in place, and a refusal ends the command before a list is made.
    if (!PartCompareDialogs().ShowBomCompare(checks))
        return -1;
    std::unique_ptr<CAnalysisErrorList> list = CompareNewList("BOM Comparison Errors");
    // The result is not used: after an abort or a failure the errors found so far are handed over
    // all the same.
    RunBomComparison(design, checks, entries, *list);
    return CompareHandOver(std::move(list), "BOM Comparison");
}

int CompareCentroids(CLayerTable& design, const std::vector<CCentroidPart>& entries)
{
    // The parts are tested before the entries, so a design without parts gives that warning even
    // when the list is empty too.
    if (!design.ContainsPartBlocks()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Parts must be defined before Centroid Comparison can be done.");
        return -1;
    }
    if (entries.empty()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "No centroid information to compare.");
        return -1;
    }
    CCentroidCompareModel checks(entries);
    if (!PartCompareDialogs().ShowCentroidCompare(checks))
        return -1;
    std::unique_ptr<CAnalysisErrorList> list = CompareNewList("Centroid Comparison Errors");
    // As for the BOM, a run that was cut short still hands over its errors.
    RunCentroidComparison(design, checks, entries, *list);
    return CompareHandOver(std::move(list), "Centroid Comparison");
}
