// "NC Tool Mapping": the source table's tools placed under the destination numbers they will take,
// set by one of four automatic methods or moved by hand. Only the source's mapped numbers and its
// copy-settings flag change; the caller merges on OK.
#pragma once

#include <string>
#include <vector>

class CNCTool;
class CNCToolTable;

// One row of the tree: a destination number with the source tools under it, or a source tool.
struct tagNCMapTreeItem {
    std::string text;
    int type = 0;  // NCToolType, for the icon
    CNCTool* tool = nullptr;  // the source tool of a child row; null for a top-level row
    std::vector<tagNCMapTreeItem> children;
};

class CNCToolMapDlg {
public:
    // `excluded` is a destination tool that "Map" must not match (or null).
    CNCToolMapDlg(CNCToolTable& destination, CNCToolTable& source, const CNCTool* excluded = nullptr);

    // Runs "Map" and fills the tree; the title and the status line follow.
    void Open();

    const std::string& Title() const { return m_title; }
    const std::vector<tagNCMapTreeItem>& Tree() const { return m_tree; }
    const std::string& Status() const { return m_status; }
    bool StatusEnabled() const { return m_statusEnabled; }
    bool OverwriteChecked() const { return m_overwrite; }

    // The four buttons of "Automatic Tool Mapping Algorithms".
    void Map();
    void Overwrite();
    void Ignore();
    void Add();
    // "Overwrite existing tool data of mapped tools": the mapping is no longer the named method's.
    void SetOverwriteChecked(bool on);

    // Only source tools (child rows) are dragged.
    static bool CanDrag(int top, int child) { return top >= 0 && child >= 0; }
    // Drops child `child` of top row `top` on row `targetTop` (the top-level row of the row under
    // the pointer): the tool takes that row's number and becomes its last child. False when
    // nothing moved. `movedTo` is the child index it now has.
    bool Drop(int top, int child, int targetTop, int* movedTo = nullptr);

    // Rebuilds the tree from the tables.
    void Fill();

private:
    void Finish(const char* method);

    CNCToolTable& m_destination;
    CNCToolTable& m_source;
    const CNCTool* m_excluded;
    std::string m_title;
    std::vector<tagNCMapTreeItem> m_tree;
    std::string m_status;
    bool m_statusEnabled = false;
    bool m_overwrite = false;
};
