// The common part of the advanced panel set-up's pages: the host they work through (none: every
// handler of a page does nothing), the page kind the set-up tests, and how typed numbers read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/SetupPageHost.h"

class CPanelData;
class CPanelLyrSet;

// Page kinds as the set-up tells its pages apart.
enum SetupPageKind : int {
    kPagePanel = 0,
    kPageImage = 1,
    kPageLayout = 2,
    kPageOptimize = 3,
    kPageVentThieving = 4,
    kPageRobberBars = 5,
};

class CSetupTabPage {
public:
    explicit CSetupTabPage(IPanelPageHost* host) : m_host(host) {}
    virtual ~CSetupTabPage();
    CSetupTabPage(const CSetupTabPage&) = delete;
    CSetupTabPage& operator=(const CSetupTabPage&) = delete;

    // Fills the page from the working copy.
    virtual void UpdatePage() = 0;
    // The show message: the page is filled again when it is being shown.
    virtual void OnShowPage(bool shown);
    // The set-up went idle: the page adapts to its present size.
    virtual void FitPage() {}
    virtual int GetPageKind() const = 0;

    bool IsShown() const { return m_shown; }
    IPanelPageHost* Host() const { return m_host; }

protected:
    // Null without a host.
    CPanelData* Working() const;
    // The set-up's preview and information drawn again.
    void Redraw() const;

private:
    IPanelPageHost* m_host;
    bool m_shown = false;
};

// The "Layer Set:" drop list of the venting and robber-bar pages: the working copy's set names in
// order and the row of the current one (-1 none).
struct tagLayerSetCombo {
    std::vector<std::string> names;
    int selected = -1;
};
tagLayerSetCombo FillLayerSetCombo(const CPanelData& working);
// The set of that name (without case) becomes current; true when the current set changed.
bool SelectLayerSet(CPanelData& working, std::string_view name);
CPanelLyrSet* CurrentLayerSet(const CPanelData* working);

// The number at the front of the text (blanks first skipped), 0 when there is none; a value
// beyond the 32-bit range stops at its end.
double LeadingNumber(std::string_view text);
int32_t LeadingInteger(std::string_view text);
// The leading number as a length in the design's display units, in database units (saturated).
int32_t LeadingLength(std::string_view text);
// A warning through the error report, as every page gives its refusals.
void PageWarning(std::string_view text);
