// The navigator without the toolkit: its five tabs (Data, Analysis, Commands, Stackup, BOM) with
// their images and tips, the current tab, the update operations that the rest of the program sends
// through the navigator port, and the Analysis tree it owns. The Qt bar shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layers/NavigatorUpdates.h"
#include "navigator/BomRows.h"
#include "navigator/AnalysisTree.h"
#include "navigator/DataTree.h"
#include "navigator/NavItemTree.h"
#include "navigator/StackupTree.h"
#include "navigator/CommandsTree.h"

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
    CNavDataTree& DataTree() { return m_data; }
    CNavItemTree& DataItems() { return m_dataItems; }
    CNavStackupTree& StackupTree() { return m_stackup; }
    CCommandsTree& CommandsTree() { return m_commands; }
    // The Commands tab filled once the window exists: its menu, its commands and macros.
    void FillCommandsTree(const CMenuModel* menu, ICommandsTreeHost* host)
    {
        m_commands.SetHost(host);
        m_commands.Fill(menu);
    }

    // The update operations.
    void Reload() override;
    void UpdateLayers() override { m_data.LoadLayers(); }
    void UpdateApertures() override { m_data.LoadApertures(); }
    void UpdateCustomApertures() override { m_data.LoadCustomApertures(); }
    void UpdateToolTables(const char* toolTable) override;
    void UpdateNets() override { m_data.LoadNets(false); }
    void UpdateParts() override { m_data.LoadAssembly(false); }
    void UpdateFiducials() override { m_data.LoadAssembly(false); }
    void UpdateExternalNets() override { m_data.LoadExternalNets(false); }
    void UpdateComposites() override { m_data.LoadComposites(); }
    void UpdateLayerSets() override { m_data.LoadLayerSets(); }
    void UpdateEmbeddedPassives() override { m_data.LoadEmbeddedPassives(); }
    void UpdateEmbeddedPassiveLayer(int layer) override;
    void UpdateAnalysis() override;
    void HideAnalysisProperties() override { m_analysis.HidePropertySheet(); }
    void UpdateStackup() override { m_stackup.Rebuild(); }
    // Reload's own: the Assembly branch (Parts, then Fiducials) and the BOM tree.
    virtual void UpdateAssembly() { m_data.LoadAssembly(false); }
    // The BOM tab's rows from the design's bill of materials; none without one.
    virtual void UpdateBom();
    const std::optional<tagBOMROW>& BomRows() const { return m_bom; }
    // Counts every change of the BOM rows, for the tab's view.
    uint64_t BomRevision() const { return m_bomRevision; }
    // A part's populate flag changed: the first "RefDes" row of its name follows; false when none.
    bool SetBomPopulate(const std::string& refDes, bool populate);
    // What the BOM tab's view does after its menu: nothing, select the row at the path (child
    // indexes below "Bom"; empty for "Bom" itself) or open every row.
    struct tagBOMMENUREPLY {
        enum Action { kNone, kSelect, kExpandAll } action = kNone;
        std::vector<size_t> path;
    };
    // The right click anywhere in the BOM tab: "&Find RefDes...", "&Expand", "&Copy to Clipboard".
    // Find asks for a "Reference Designator" (up to 80 characters, from the text searched last in
    // the run) and selects the first "RefDes" row of exactly that value, showing the design's part
    // of that name in the properties bar; Copy puts the rows' text on the clipboard.
    tagBOMMENUREPLY OnBomRightClick();
    // The application is idle: the aperture branches follow a change the list reported.
    void OnIdle() { m_data.OnIdleUpdate(); }
    // Empties the trees (the design goes, or the bar).
    void ClearTrees();
    // Counts every rebuild of a tree, for views that redraw when it moved.
    uint64_t Revision() const
    {
        return m_revision + m_analysis.Revision() + m_dataItems.Revision() + m_stackup.Revision();
    }

    // "Single Error Highlight" of section "Analysis" in the site folder's "site.ini": on for the
    // word true in any case, off for any other word; an empty or missing entry or file leaves it.
    void ApplySiteSingleErrorHighlight();

private:
    CNavAnalysisTree m_analysis;
    IAnalysisTreeHost* m_host = nullptr;
    // The Data tab's items, then the tree that fills them (it goes first).
    CNavItemTree m_dataItems;
    CNavDataTree m_data{m_dataItems};
    CNavStackupTree m_stackup;
    CCommandsTree m_commands;
    std::optional<tagBOMROW> m_bom;
    int m_currentTab = kTabData;
    uint64_t m_revision = 0;
    uint64_t m_bomRevision = 0;
};
