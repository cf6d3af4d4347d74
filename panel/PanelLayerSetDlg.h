// "Panel Layer Set Setup": the panel layer sets as a tree (a root per set, its layers under it)
// beside the design's layers that no set holds. Layers move between the list and the sets by
// drag and drop; the tree is the dialog's working state, and only OK writes it into the sets.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CLayerTable;
class CPanelLyrSetList;

class CPanelLyrSetDlg {
public:
    static constexpr const char* kCaption = "Panel Layer Set Setup";
    static constexpr const char* kShowAllEntry = "Panel Layer Set Show All";
    static constexpr const char* kEmptyNameMessage = "A layer set needs a name; the set was not added.";

    // A layer line of the tree or the list: "<number + 1> <name>" and the layer type.
    struct tagLayerLine {
        std::string text;
        int type = 0;
        bool operator==(const tagLayerLine&) const = default;
    };
    struct tagRoot {
        std::string name;
        std::vector<tagLayerLine> layers;
        bool expanded = true;
    };
    // A place in the tree: a root, and a layer under it (-1: the root itself).
    struct tagTreePos {
        int root = -1;
        int layer = -1;
        bool operator==(const tagTreePos&) const = default;
    };

    // The sets are the working copy's (not owned); the table gives the layers.
    CPanelLyrSetDlg(CPanelLyrSetList& sets, CLayerTable& table);

    // The remembered "Show empty layers", the tree from the sets, the list from the tree.
    void OnInitDialog();
    // The tree into the sets, the check box's value remembered; the dialog ends with OK.
    void OnOK();

    const std::vector<tagRoot>& Roots() const { return m_roots; }
    const std::vector<tagLayerLine>& Rows() const { return m_rows; }
    bool ShowEmptyLayers() const { return m_showEmpty; }
    void SetShowEmptyLayers(bool on);
    std::optional<tagTreePos> Selected() const { return m_selected; }
    void Select(std::optional<tagTreePos> pos) { m_selected = pos; }

    // Asks the name; every blank is taken out, and a name left empty is refused with a message.
    // True when a root was added.
    bool NewLayerSet();
    // The selected root and its layers go; a selected layer or no selection does nothing.
    bool DeleteLayerSet();

    // Only a layer item starts a drag.
    bool CanDragTreeItem(const tagTreePos& pos) const;
    // A list row dropped on the tree: a new layer item on a root as its last child, on a layer
    // just before it. Without a target nothing happens.
    bool DropRowOnTree(int row, std::optional<tagTreePos> target);
    // A layer item moved to the target the same way.
    bool DropTreeItemOnTree(const tagTreePos& dragged, std::optional<tagTreePos> target);
    // A layer item dropped on the list leaves its set.
    bool DropTreeItemOnList(const tagTreePos& dragged);

    // The tree into the list: each root takes the set of its name (without case) or a new one,
    // its layers sorted by number; sets without a root are deleted. The layers placed.
    int Commit(CPanelLyrSetList& into) const;

    // The layer number a layer line names (its leading number less one).
    static int LineLayer(const tagLayerLine& line);

private:
    void FillTree();
    void RefreshList();
    bool InsertAt(const tagLayerLine& line, const tagTreePos& target);

    CPanelLyrSetList& m_sets;
    CLayerTable& m_table;
    std::vector<tagRoot> m_roots;
    std::vector<tagLayerLine> m_rows;
    bool m_showEmpty = true;
    std::optional<tagTreePos> m_selected;
};
