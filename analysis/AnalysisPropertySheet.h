// The "Analysis Properties" sheet without its window: which of the run, pass and error pages it
// shows, their tab titles, the active page and whether it is shown. Pages keep the objects they
// show by serial and error id and resolve them again at every use (a deleted one reads as gone).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAnalysisError;
class CAnalysisErrorList;
class CAnalysisErrorRun;
class CAnalysisPass;
class CAnalysisResults;

enum AnalysisSheetPage {
    kSheetPageRun = 0,  // a run, or in list mode a plain error list
    kSheetPagePass = 1,
    kSheetPageError = 2,
};

// What one page shows; each fill counts up its revision so that an open page refreshes.
struct tagSHEETPAGESTATE {
    int64_t object = 0;  // a run's or list's serial, a pass's error list serial, or an error id
    uint64_t revision = 0;
};

class CAnalysisPropertySheet {
public:
    // List mode: the list, and the error made the active page when given.
    CAnalysisPropertySheet(std::string title, const CAnalysisErrorList& list, const CAnalysisError* error,
                           int firstPage = 0);
    // Run mode: the run, the pass and the error; the last one given is the active page.
    CAnalysisPropertySheet(std::string title, const CAnalysisErrorRun& run, const CAnalysisPass* pass,
                           const CAnalysisError* error, int firstPage = 0);

    void ShowList(const CAnalysisErrorList& list, const CAnalysisError* error);
    void ShowRun(const CAnalysisErrorRun& run, const CAnalysisPass* pass, const CAnalysisError* error);
    // Run mode with no run: the run page alone, showing nothing.
    void ShowEmpty();
    // The close control hides the sheet; it is kept for the next selection.
    void Close() { m_visible = false; }

    const std::string& Title() const { return m_title; }
    bool IsListMode() const { return m_listMode; }
    bool IsInformation() const { return m_information; }
    bool IsVisible() const { return m_visible; }
    // The pages shown, always in the order run, pass, error.
    const std::vector<AnalysisSheetPage>& Pages() const { return m_pages; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    bool HasPage(AnalysisSheetPage page) const;
    // The index of a shown page, -1 when it is not shown.
    int IndexOf(AnalysisSheetPage page) const;
    std::string TabTitle(int index) const;
    int ActiveIndex() const { return m_active; }
    AnalysisSheetPage ActivePage() const { return m_pages[static_cast<size_t>(m_active)]; }
    // Counts every change of pages, titles, the active page or what a page shows.
    uint64_t Revision() const { return m_revision; }
    const tagSHEETPAGESTATE& PageState(AnalysisSheetPage page) const { return m_state[page]; }

    // What the pages show, null when it is gone from the results (or not shown).
    CAnalysisErrorList* ShownList(CAnalysisResults& r) const;
    CAnalysisErrorRun* ShownRun(CAnalysisResults& r) const;
    CAnalysisPass* ShownPass(CAnalysisResults& r) const;
    CAnalysisError* ShownError(CAnalysisResults& r) const;

private:
    void Fill(AnalysisSheetPage page, int64_t object);
    void FillError(const CAnalysisError& error);
    void AddPage(AnalysisSheetPage page);
    void RemovePage(AnalysisSheetPage page);
    void SetActive(AnalysisSheetPage page);
    void Changed() { ++m_revision; }

    std::string m_title;
    std::vector<AnalysisSheetPage> m_pages;
    tagSHEETPAGESTATE m_state[3];
    int m_active = 0;
    bool m_information = false;
    bool m_listMode = false;
    bool m_visible = true;
    uint64_t m_revision = 0;
};
