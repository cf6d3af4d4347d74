/*
 * Keeps the pages of a properties sheet in step with the selected list, run, pass or error, and
 * finds the shown objects again on request. The constructors and Show methods record a serial or
 * id through Fill, then add, remove and activate pages. The Shown methods later search the results
 * for those numbers, so no object pointer is held between calls. The run page goes in at
 * construction and is never removed, which keeps m_pages non-empty and ActivePage valid.
 * m_listMode decides whether the first page's serial is looked up among lists or runs.
 */
#include "analysis/AnalysisPropertySheet.h"

#include <algorithm>
#include <utility>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"

namespace {

CAnalysisError* SheetErrorIn(const CAnalysisErrorList& list, int64_t id)
{
    for (CAnalysisError* e : list.Errors())
        if (e->GetId() == id)
            return e;
    return nullptr;
}

}  // namespace

CAnalysisPropertySheet::CAnalysisPropertySheet(std::string title, const CAnalysisErrorList& list,
                                               const CAnalysisError* error, int firstPage)
    : m_title(std::move(title)), m_listMode(true)
{
    Fill(kSheetPageRun, list.Serial());
    AddPage(kSheetPageRun);
    if (error) {
        FillError(*error);
        AddPage(kSheetPageError);
    }
    m_active = std::clamp(firstPage, 0, PageCount() - 1);
    if (error)
        SetActive(kSheetPageError);
}

CAnalysisPropertySheet::CAnalysisPropertySheet(std::string title, const CAnalysisErrorRun& run,
                                               const CAnalysisPass* pass, const CAnalysisError* error,
                                               int firstPage)
    : m_title(std::move(title))
{
    Fill(kSheetPageRun, run.Serial());
    AddPage(kSheetPageRun);
    if (pass) {
        Fill(kSheetPagePass, pass->Errors().Serial());
        AddPage(kSheetPagePass);
    }
    if (error) {
        FillError(*error);
        AddPage(kSheetPageError);
    }
    m_active = std::clamp(firstPage, 0, PageCount() - 1);
    if (error)
        SetActive(kSheetPageError);
    else if (pass)
        SetActive(kSheetPagePass);
}

void CAnalysisPropertySheet::ShowList(const CAnalysisErrorList& list, const CAnalysisError* error)
{
    if (!m_listMode) {
        // A list has no passes: only the run page (as the list page) and the error page.
        RemovePage(kSheetPageError);
        RemovePage(kSheetPagePass);
        m_listMode = true;
        // The first tab's title turns from "Run" to "List" with the mode, so this counts as a
        // change even if no page was removed.
        Changed();
    }
    Fill(kSheetPageRun, list.Serial());
    if (error) {
        FillError(*error);
        AddPage(kSheetPageError);
        SetActive(kSheetPageError);
    } else {
        RemovePage(kSheetPageError);
    }
    m_visible = true;
}

// An error may come without a pass; the sheet is then run and error only, and ShownError searches
// all passes of the run for it.
void CAnalysisPropertySheet::ShowRun(const CAnalysisErrorRun& run, const CAnalysisPass* pass,
                                     const CAnalysisError* error)
{
    if (m_listMode) {
        RemovePage(kSheetPageError);
        m_listMode = false;
        Changed();
    }
    Fill(kSheetPageRun, run.Serial());
    if (pass) {
        Fill(kSheetPagePass, pass->Errors().Serial());
        AddPage(kSheetPagePass);
        if (error) {
            FillError(*error);
            AddPage(kSheetPageError);
            SetActive(kSheetPageError);
        } else {
            SetActive(kSheetPagePass);
            RemovePage(kSheetPageError);
        }
    } else {
        // Removing error before pass walks the active page back to the run: with run, pass, error
        // and index 2 active, the first call leaves index 1 and the second index 0.
        RemovePage(kSheetPageError);
        RemovePage(kSheetPagePass);
        if (error) {
            FillError(*error);
            AddPage(kSheetPageError);
            SetActive(kSheetPageError);
        }
    }
    m_visible = true;
}

void CAnalysisPropertySheet::ShowEmpty()
{
    RemovePage(kSheetPageError);
    RemovePage(kSheetPagePass);
    if (m_listMode) {
        m_listMode = false;
        Changed();
    }
    Fill(kSheetPageRun, 0);  // no list or run has serial 0
    m_visible = true;
}

bool CAnalysisPropertySheet::HasPage(AnalysisSheetPage page) const
{
    return IndexOf(page) >= 0;
}

int CAnalysisPropertySheet::IndexOf(AnalysisSheetPage page) const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

std::string CAnalysisPropertySheet::TabTitle(int index) const
{
    if (index < 0 || index >= PageCount())
        return {};
    switch (m_pages[static_cast<size_t>(index)]) {
    case kSheetPageRun:
        return m_listMode ? "List" : "Run";
    case kSheetPagePass:
        return "Pass";
    case kSheetPageError:
        return m_information ? "Information" : "Error";
    }
    return {};
}

CAnalysisErrorList* CAnalysisPropertySheet::ShownList(CAnalysisResults& r) const
{
    if (!m_listMode)
        return nullptr;
    const int64_t serial = m_state[kSheetPageRun].object;
    // The ignored list is a member of the results and not an entry of r.lists, so it needs its own
    // test.
    if (r.ignored.Serial() == serial)
        return &r.ignored;
    for (CAnalysisErrorList* l : r.lists)
        if (l->Serial() == serial)
            return l;
    return nullptr;
}

CAnalysisErrorRun* CAnalysisPropertySheet::ShownRun(CAnalysisResults& r) const
{
    if (m_listMode)
        return nullptr;
    for (CAnalysisErrorRun* run : r.runs)
        if (run->Serial() == m_state[kSheetPageRun].object)
            return run;
    return nullptr;
}

CAnalysisPass* CAnalysisPropertySheet::ShownPass(CAnalysisResults& r) const
{
    // RemovePage leaves the page's state in place, so without this test the pass of an earlier
    // selection could still be found.
    if (!HasPage(kSheetPagePass))
        return nullptr;
    CAnalysisErrorRun* run = ShownRun(r);
    if (!run)
        return nullptr;
    for (CAnalysisPass* p : run->Passes())
        if (p->Errors().Serial() == m_state[kSheetPagePass].object)
            return p;
    return nullptr;
}

CAnalysisError* CAnalysisPropertySheet::ShownError(CAnalysisResults& r) const
{
    if (!HasPage(kSheetPageError))
        return nullptr;
    const int64_t id = m_state[kSheetPageError].object;
    // Looked for where the first page says it belongs, so a stale id of another list finds nothing.
    if (CAnalysisErrorList* l = ShownList(r))
        return SheetErrorIn(*l, id);
    if (CAnalysisErrorRun* run = ShownRun(r)) {
        // A pass that resolves limits the search to its own errors; with no pass page, or a pass
        // that is gone, every pass of the run is tried.
        if (CAnalysisPass* p = ShownPass(r))
            return SheetErrorIn(p->Errors(), id);
        for (CAnalysisPass* p : run->Passes())
            if (CAnalysisError* e = SheetErrorIn(p->Errors(), id))
                return e;
    }
    return nullptr;
}

// The revision goes up even when the object is the same, so selecting an item again still
// refreshes its page.
void CAnalysisPropertySheet::Fill(AnalysisSheetPage page, int64_t object)
{
    m_state[page].object = object;
    ++m_state[page].revision;
    Changed();
}

// Also sets which title the error tab gets; the flag keeps its last value after the error page is
// removed.
void CAnalysisPropertySheet::FillError(const CAnalysisError& error)
{
    Fill(kSheetPageError, error.GetId());
    m_information = !error.IsTrueError();
}

void CAnalysisPropertySheet::AddPage(AnalysisSheetPage page)
{
    if (HasPage(page))
        return;
    // Kept in the order run, pass, error whatever sequence of selections led here.
    const auto at = std::upper_bound(m_pages.begin(), m_pages.end(), page);
    const int index = static_cast<int>(at - m_pages.begin());
    m_pages.insert(at, page);
    // Keeps the same page active when one is inserted at or before it: adding pass to run, error
    // with index 1 active moves the index to 2, still the error. The count test leaves the index
    // at 0 for the very first page.
    if (m_active >= index && PageCount() > 1)
        ++m_active;
    Changed();
}

void CAnalysisPropertySheet::RemovePage(AnalysisSheetPage page)
{
    const int index = IndexOf(page);
    if (index < 0)
        return;
    // Read before the erase, because afterwards m_active may name another page or lie past the
    // end.
    const AnalysisSheetPage active = ActivePage();
    m_pages.erase(m_pages.begin() + index);
    if (active == page)
        m_active = std::min(index, PageCount() - 1);
    else
        m_active = IndexOf(active);
    Changed();
}

// Does nothing for a page that is not shown, so callers add the page first. Activating the page
// that is already active leaves the revision alone.
void CAnalysisPropertySheet::SetActive(AnalysisSheetPage page)
{
    const int index = IndexOf(page);
    if (index >= 0 && index != m_active) {
        m_active = index;
        Changed();
    }
}
