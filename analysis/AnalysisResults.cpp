/*
 * Stores analysis results: run records, error lists and the ignored errors, with a running total
 * of the errors in runs and lists. The Add functions take ownership and raise the total, the
 * Remove functions undo both, and RecountTotal rebuilds the total from the contents. New errors
 * are matched against the ignored list, which must stay grouped by ascending type because the
 * matching and copying functions work on one contiguous range per type. The session reset and the
 * new-design listener empty everything through ResetResults, while the layer listener drops errors
 * or highlights tied to layers that go away. The label functions count errors afresh on each call.
 */
#include "analysis/AnalysisResults.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "appsvc/ServicePorts.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/NavigatorUpdates.h"
#include "platform/Clock.h"

// ---------------------------------------------------------------------------------------
// run records

CAnalysisErrorRun::CAnalysisErrorRun(const CAnalysisSetup& setup)
    : flags(setup.flags), highlightLayer(setup.highlightLayer), borderLayer(setup.borderLayer),
      maxErrors(setup.maxErrors), startTime(setup.startTime), stopTime(setup.stopTime)
{
    name = setup.name;
    for (const CAnalysisPass* p : setup.Passes()) {
        if (!p->enabled)
            continue;
        // The record owns copies, so later changes to the setup's passes do not reach it. Both
        // sums are taken from the copies.
        CAnalysisPass* copy = CAnalysisPass::CopyForRun(*p);
        m_passes.push_back(copy);
        ignoredErrorCount += copy->ignoredErrorCount;
        errorCount += copy->GetErrorCount();
    }
}

CAnalysisErrorRun::~CAnalysisErrorRun()
{
    for (CAnalysisPass* p : m_passes)
        delete p;
}

// Leaves errorCount unchanged; AddRunRecord or RecountTotal brings it up to date once the passes
// are in.
void CAnalysisErrorRun::AddPass(CAnalysisPass* pass)
{
    if (!pass) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    m_passes.push_back(pass);
}

// The caller owns the error after a true result. Neither errorCount nor the results' total is
// lowered here; RecountTotal brings both back in line.
bool CAnalysisErrorRun::RemoveError(CAnalysisError* e, bool countIgnored)
{
    for (CAnalysisPass* p : m_passes) {
        if (p->Errors().IndexOf(e) < 0)
            continue;
        p->Errors().RemoveError(e, false);
        if (countIgnored) {
            ++p->ignoredErrorCount;
            ++ignoredErrorCount;
        }
        return true;
    }
    return false;
}

int CAnalysisErrorRun::SumOfPassErrors() const
{
    int n = 0;
    for (const CAnalysisPass* p : m_passes)
        n += p->GetErrorCount();
    return n;
}

// ---------------------------------------------------------------------------------------
// the store

namespace {

STRID IgnoredListName() { return StringId("Ignored Errors"); }

void NumberErrors(CAnalysisErrorList& list)
{
    for (CAnalysisError* e : list.Errors())
        e->AssignNewId();
}

// The ignored errors of one type: [first, end) of the ignored list.
std::pair<int, int> IgnoredRange(CAnalysisResults& r, int type)
{
    // Relies on equal types standing together. For types 2, 2, 5, 7 and type 5 the result is [2,
    // 3); a type that does not occur gives an empty range at the end of the list.
    const auto& errors = r.ignored.Errors();
    int first = 0;
    while (first < static_cast<int>(errors.size()) && errors[static_cast<size_t>(first)]->GetType() != type)
        ++first;
    int end = first;
    while (end < static_cast<int>(errors.size()) && errors[static_cast<size_t>(end)]->GetType() == type)
        ++end;
    return {first, end};
}

// The errors of the list that match an ignored error are deleted; returns how many.
int RemoveMatches(CAnalysisResults& r, CAnalysisErrorList& list)
{
    if (r.ignored.IsEmpty())
        return 0;
    int removed = 0;
    // A copy of the pointers, since RemoveError changes the list's own vector during the loop.
    const std::vector<CAnalysisError*> errors = list.Errors();
    for (CAnalysisError* e : errors) {
        if (!e->Matches(*e))  // its class takes no part in ignoring
            continue;
        const auto [first, end] = IgnoredRange(r, e->GetType());
        for (int i = first; i < end; ++i) {
            CAnalysisError* ignored = r.ignored.GetAt(i);
            if (!ignored->Matches(*e))
                continue;
            // Counts how many errors this entry has absorbed; CopyUnmatchedIgnoredErrors and
            // CopyRematchedIgnoredErrors read it afterwards.
            ignored->SetMatchCount(ignored->GetMatchCount() + 1);
            list.RemoveError(e, false);
            delete e;
            ++removed;
            // The error is deleted by now and must not be compared again. It is therefore credited
            // to the first matching entry alone, even if a later one would match too.
            break;
        }
    }
    return removed;
}

}  // namespace

CAnalysisResults::CAnalysisResults() { ignored.name = IgnoredListName(); }

CAnalysisResults::~CAnalysisResults() { ClearResults(*this); }

namespace {

// The results once they exist: the layer table's notices at exit must not be the first to make them.
CAnalysisResults*& ResultsMade()
{
    static CAnalysisResults* made = nullptr;
    return made;
}

}  // namespace

CAnalysisResults& AnalysisResults()
{
    // Never destroyed: errors may still be released from exit paths of other values.
    static CAnalysisResults* const results = [] {
        auto* r = new CAnalysisResults;
        // Recorded for the layer listener, which asks ResultsMade so that it does not create the
        // results itself.
        ResultsMade() = r;
        RegisterSessionReset(SessionTier::Domain, "analysis.results", [r] { ResetResults(*r); });
        return r;
    }();
    return *results;
}

namespace {
// The Analysis tab shows the current design's results: a list or run added to them reaches it.
void TellNavigator(CAnalysisResults& r)
{
    // Results other than the current design's leave the navigator untouched.
    if (&r == &AnalysisResults())
        UpdateNavigatorAnalysis();
}
}  // namespace

void AddAnalysisErrorList(CAnalysisResults& r, CAnalysisErrorList* list)
{
    if (!list) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    NumberErrors(*list);
    r.lists.push_back(list);
    r.total += list->GetCount();
    MarkAnalysisResultsChanged();
    TellNavigator(r);
}

void AddCopyOfErrorList(CAnalysisResults& r, const CAnalysisErrorList& list)
{
    auto* copy = new CAnalysisErrorList(list);
    r.lists.push_back(copy);
    r.total += copy->GetCount();
    MarkAnalysisResultsChanged();
    TellNavigator(r);
}

CAnalysisErrorRun* AddRun(CAnalysisResults& r, const CAnalysisSetup& setup)
{
    // The snapshot's errors have no ids yet, so they are numbered before the record joins the
    // store. The store owns the run; the returned pointer is valid until the run is removed or the
    // results are cleared.
    auto* run = new CAnalysisErrorRun(setup);
    for (CAnalysisPass* p : run->Passes())
        NumberErrors(p->Errors());
    r.runs.push_back(run);
    r.total += run->errorCount;
    MarkAnalysisResultsChanged();
    TellNavigator(r);
    return run;
}

void AddRunRecord(CAnalysisResults& r, CAnalysisErrorRun* run)
{
    if (!run) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    r.runs.push_back(run);
    if (run->stopTime != 0) {
        for (CAnalysisPass* p : run->Passes())
            NumberErrors(p->Errors());
        // Summed from the passes because AddPass does not maintain the count.
        run->errorCount = run->SumOfPassErrors();
        r.total += run->errorCount;
        MarkAnalysisResultsChanged();
    }
}

// Needed after errors were taken out of runs or lists directly. It refreshes each run's errorCount
// as well, and the ignored errors are not part of the total.
void RecountTotal(CAnalysisResults& r)
{
    int total = 0;
    for (CAnalysisErrorRun* run : r.runs) {
        run->errorCount = run->SumOfPassErrors();
        total += run->errorCount;
    }
    for (CAnalysisErrorList* list : r.lists)
        total += list->GetCount();
    r.total = total;
}

void RemoveErrorList(CAnalysisResults& r, CAnalysisErrorList* list)
{
    if (!list) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    if (list == &r.ignored) {
        // The ignored list is a member of the results and must not be deleted. Its errors never
        // entered the total, so that stays as it is.
        r.ignored.DeleteErrors();
        return;
    }
    auto it = std::find(r.lists.begin(), r.lists.end(), list);
    if (it == r.lists.end())
        return;
    // Uses the list's present size, so errors removed from it earlier must already have been taken
    // off the total, as OnLayerDeleted does by recounting.
    r.total -= list->GetCount();
    r.lists.erase(it);
    delete list;
    MarkAnalysisResultsChanged();
}

void RemoveRun(CAnalysisResults& r, CAnalysisErrorRun* run)
{
    if (!run) {
        LogAssume("Analysis", __LINE__);
        return;
    }
    auto it = std::find(r.runs.begin(), r.runs.end(), run);
    if (it == r.runs.end())
        return;
    // Subtracts the stored errorCount, the figure that went into the total, and not a fresh sum of
    // the passes.
    r.total -= run->errorCount;
    r.runs.erase(it);
    delete run;
    MarkAnalysisResultsChanged();
}

void ClearResults(CAnalysisResults& r)
{
    std::vector<CAnalysisErrorList*> lists;
    std::vector<CAnalysisErrorRun*> runs;
    // The vectors are emptied before anything is deleted, so the results hold no pointer to a list
    // or run that is being destroyed.
    lists.swap(r.lists);
    runs.swap(r.runs);
    for (CAnalysisErrorList* l : lists)
        delete l;
    for (CAnalysisErrorRun* run : runs)
        delete run;
    r.ignored.DeleteErrors();
    r.ignored.ignoredErrorCount = 0;
    r.ignored.startTime = r.ignored.stopTime = 0;
}

void ResetResults(CAnalysisResults& r)
{
    ClearResults(r);
    r.total = 0;
    // Ids may restart only because ClearResults has just deleted every error in these results, the
    // ignored ones included.
    ResetErrorIds();
}

// The comparison is case-sensitive and the first list of that name wins. The ignored list is not
// searched.
CAnalysisErrorList* FindErrorList(CAnalysisResults& r, const char* name)
{
    if (!name)
        return nullptr;
    for (CAnalysisErrorList* l : r.lists)
        if (std::strcmp(l->GetName(), name) == 0)
            return l;
    return nullptr;
}

void RemoveErrorsOnLayer(CAnalysisErrorList& list, const CLayer* layer)
{
    // A copy of the pointers, because the loop removes entries from the list itself.
    const std::vector<CAnalysisError*> errors = list.Errors();
    for (CAnalysisError* e : errors)
        if (e->DropLayer(layer)) {
            list.RemoveError(e, false);
            delete e;
        }
}

void OnLayerDeleted(CAnalysisResults& r, const CLayer* layer)
{
    const STRID netId = StringId("NetID");
    for (CAnalysisErrorList* l : r.lists)
        if (l->HasProperty(netId))
            RemoveErrorsOnLayer(*l, layer);
    // One recount after all lists are done replaces adjusting the total for each deleted error.
    RecountTotal(r);
}

namespace {

class CAnalysisLayerListener : public ILayerTableListener {
public:
    void OnLayerDeleted(const CLayer& layer) override
    {
        // Only the current design's layers carry the results' references.
        if (!layer.GetOwner() || layer.GetOwner() == GetLayerTable())
            ::OnLayerDeleted(AnalysisResults(), &layer);
    }
    // The current design's items go: no highlight may keep pointing at them.
    void OnDesignDataReleased(CLayerTable& table) override
    {
        // With no current layer table left, any table being released is taken as the current
        // design's.
        if (CAnalysisResults* results = ResultsMade(); results && (&table == GetLayerTable() || !GetLayerTable()))
            ClearHighlights(*results);
    }
};

}  // namespace

ILayerTableListener& AnalysisLayerListener()
{
    // Never destroyed, like the results it clears: a layer table going at exit still tells it.
    static auto* const listener = new CAnalysisLayerListener;
    return *listener;
}

// Stops at the first hit, runs before lists. Ignored errors do not count.
bool HasErrorsOfGroup(CAnalysisResults& r, int group)
{
    for (CAnalysisErrorRun* run : r.runs)
        for (CAnalysisPass* p : run->Passes())
            for (CAnalysisError* e : p->Errors().Errors())
                if (e->IsInGroup(group))
                    return true;
    for (CAnalysisErrorList* l : r.lists)
        for (CAnalysisError* e : l->Errors())
            if (e->IsInGroup(group))
                return true;
    return false;
}

void ClearHighlights(CAnalysisResults& r)
{
    for (CAnalysisErrorList* l : r.lists)
        for (CAnalysisError* e : l->Errors())
            e->ReleaseItems();
    for (CAnalysisErrorRun* run : r.runs)
        for (CAnalysisPass* p : run->Passes())
            for (CAnalysisError* e : p->Errors().Errors())
                e->ReleaseItems();
}

// ---------------------------------------------------------------------------------------
// ignored errors

bool IgnoreError(CAnalysisResults& r, CAnalysisError* e)
{
    if (!e)
        return false;
    const auto& errors = r.ignored.Errors();
    int at = static_cast<int>(errors.size());
    for (int i = 0; i < static_cast<int>(errors.size()); ++i) {
        CAnalysisError* ignored = errors[static_cast<size_t>(i)];
        // Types ascend, so past this point no entry of the same type can follow and the duplicate
        // check is complete. With types 2, 4, 4, 7 a new error of type 4 goes in at index 3,
        // behind its equals; one of type 9 goes to the end.
        if (ignored->GetType() > e->GetType()) {
            at = i;
            break;
        }
        if (ignored->GetType() == e->GetType() && ignored->Matches(*e))
            return false;
    }
    const std::time_t now = Clock().Now();
    // Tested before the insert, so the start time marks the first ignored error and the stop time
    // the latest.
    if (r.ignored.IsEmpty())
        r.ignored.startTime = now;
    r.ignored.stopTime = now;
    r.ignored.InsertAt(at, e);
    e->SetIgnored(true);
    return true;
}

// Raises the pass's count only. A run record made from the setup later picks it up, since its
// constructor sums the counts of the copied passes. The total is not adjusted here.
int RemoveIgnoredMatches(CAnalysisResults& r, CAnalysisPass& pass)
{
    const int removed = RemoveMatches(r, pass.Errors());
    pass.ignoredErrorCount += removed;
    return removed;
}

int RemoveIgnoredMatches(CAnalysisResults& r, CAnalysisErrorList& list)
{
    const int removed = RemoveMatches(r, list);
    list.ignoredErrorCount += removed;
    return removed;
}

// Match counts add up over successive calls of RemoveIgnoredMatches, so they must be zeroed before
// a new round if the two copy functions are to describe that round alone.
void ResetIgnoredMatchCounts(CAnalysisResults& r)
{
    for (CAnalysisError* e : r.ignored.Errors())
        e->SetMatchCount(0);
}

void CopyUnmatchedIgnoredErrors(CAnalysisResults& r, int errorType, CAnalysisErrorList& target)
{
    const auto [first, end] = IgnoredRange(r, errorType);
    for (int i = first; i < end; ++i)
        if (r.ignored.GetAt(i)->GetMatchCount() == 0)
            target.Append(r.ignored.GetAt(i)->Clone());
}

void CopyRematchedIgnoredErrors(CAnalysisResults& r, int errorType, CAnalysisErrorList& target)
{
    const auto [first, end] = IgnoredRange(r, errorType);
    for (int i = first; i < end; ++i)
        if (r.ignored.GetAt(i)->GetMatchCount() > 1)
            target.Append(r.ignored.GetAt(i)->Clone());
}

// ---------------------------------------------------------------------------------------
// counts and labels

tagERRORCOUNTS CountPassErrors(CAnalysisPass& pass, int group)
{
    tagERRORCOUNTS c;
    for (CAnalysisError* e : pass.Errors().Errors()) {
        if (group >= 0 && !e->IsInGroup(group))
            continue;
        // Fixed is tested first, so a fixed error counts as fixed whether or not it is still
        // valid. Each error lands in one counter, which makes Sum the number of errors looked at.
        if (e->IsFixed())
            ++c.fixed;
        else if (e->IsValid())
            ++c.open;
        else
            ++c.stale;
    }
    return c;
}

// Counts the errors now in the passes, so the result can differ from the run's stored errorCount.
tagERRORCOUNTS CountRunErrors(CAnalysisErrorRun& run)
{
    tagERRORCOUNTS sum;
    for (CAnalysisPass* p : run.Passes()) {
        const tagERRORCOUNTS c = CountPassErrors(*p, -1);
        sum.fixed += c.fixed;
        sum.open += c.open;
        sum.stale += c.stale;
    }
    return sum;
}

std::string CountLabel(const std::string& label, const tagERRORCOUNTS& c)
{
    // Four 32-bit numbers of up to 11 characters plus punctuation need 51 bytes with the
    // terminator, so nothing is cut off. With 1 fixed, 3 open and 2 stale the text is "
    // (6/1/3/2)".
    char counts[64];
    std::snprintf(counts, sizeof counts, " (%d/%d/%d/%d)", c.Sum(), c.fixed, c.open, c.stale);
    return label + counts;
}

const char* AnalysisGroupName(int group)
{
    static const char* const kNames[] = {"Information", "DRC", "DFF", "DFT", "NLC", "Embedded Passive"};
    return group >= 0 && group < static_cast<int>(std::size(kNames)) ? kNames[group] : "";
}

std::string GroupLabel(CAnalysisPass& pass, int group)
{
    // CountPassErrors takes a negative group as "every error"; swapping in a non-negative number
    // keeps its group filter on. The name part is empty for such a group.
    return CountLabel(AnalysisGroupName(group), CountPassErrors(pass, group < 0 ? 99 : group));
}

std::string PassLabel(CAnalysisPass& pass) { return CountLabel(pass.GetName(), CountPassErrors(pass, -1)); }

std::string RunLabel(CAnalysisErrorRun& run)
{
    std::string label = run.GetName();
    if (label.empty()) {
        std::tm local{};
        const std::time_t t = run.startTime;
        char text[64] = "";
        // If the time cannot be converted the text stays empty, and the label is the counts alone.
        if (localtime_r(&t, &local))
            std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
        label = text;
    }
    return CountLabel(label, CountRunErrors(run));
}

// A type that belongs to several groups gets the first one in the loop's order. Only a type
// outside all of them reaches the last line: 6 if it is in AGT_PARTS, otherwise 7.
int ReportGroupOfType(int type)
{
    for (int group = AGT_DATAINFO; group <= AGT_EP; ++group)
        if (TypeInGroup(type, group))
            return group;
    return TypeInGroup(type, AGT_PARTS) ? 6 : 7;
}

namespace {

class CAnalysisNewDesign final : public INewDesignListener {
public:
    void DesignDataReset() override
    {
        ResetResults(AnalysisResults());
        AnalysisSetup().Reset();
    }
};

}  // namespace

INewDesignListener& AnalysisNewDesignListener()
{
    static CAnalysisNewDesign listener;
    return listener;
}
