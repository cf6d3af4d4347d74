// The navigator without the toolkit: its five tabs (Data, Analysis, Commands, Stackup, BOM) with
// their images and tips, the current tab, the update operations that the rest of the program sends
// through the navigator port, and the Analysis tree it owns. The Qt bar shows it.
#pragma once

#include <optional>
#include <string>

#include "layers/NavigatorUpdates.h"
#include "navigator/AnalysisTree.h"

class CAnalysisResults;

struct tagNAVTAB {
    int controlId;  // of the tab's tree
    int image;  // tab image, -1 for none
    const char* text;  // shown on the tab ("" for none)
    const char* tip;
};

class CNavigatorWnd : public INavigatorUpdates {
public:
    static constexpr int kTabCount = 5;
    static constexpr int kTabControlId = 100;
    enum : int { kTabData = 0, kTabAnalysis = 1, kTabCommands = 2, kTabStackup = 3, kTabBom = 4 };

    CNavigatorWnd(CAnalysisResults& results, IAnalysisTreeHost* host);
    ~CNavigatorWnd() override;

    static const tagNAVTAB& Tab(int index);
    // The tab tool tip, cut to the request's 80 characters; nothing for another index.
    static std::optional<std::string> TabTip(int index);

    int CurrentTab() const { return m_currentTab; }
    // The user switches tabs (an index outside the tabs changes nothing).
    void SelectTab(int index);
    // A right click on a tab: the Analysis tab opens the analysis tree's background menu; 1 when
    // a menu was shown.
    int OnTabRightClick(int index);

    CNavAnalysisTree& AnalysisTree() { return m_analysis; }

    // The update operations. The Data, Commands, Stackup and BOM trees have nothing to show yet:
    // their updates leave them empty.
    void Reload() override;
    void UpdateAnalysis() override;
    void HideAnalysisProperties() override { m_analysis.HidePropertySheet(); }
    // Reload's own: the Assembly branch (Parts, then Fiducials) and the BOM tree.
    virtual void UpdateAssembly() {}
    virtual void UpdateBom() {}
    // Empties the trees (the design goes, or the bar).
    void ClearTrees();
    // Counts every rebuild of a tree, for views that redraw when it moved.
    uint64_t Revision() const { return m_revision + m_analysis.Revision(); }

    // "Single Error Highlight" of section "Analysis" in the site folder's "site.ini": on for the
    // word true in any case, off for any other word; an empty or missing entry or file leaves it.
    void ApplySiteSingleErrorHighlight();

private:
    CNavAnalysisTree m_analysis;
    int m_currentTab = kTabData;
    uint64_t m_revision = 0;
};
