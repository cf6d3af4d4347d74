// "Layer Set Setup": named layer sets of one kind built by moving layers between a list of the
// design's layers and a tree of sets. OK stages the tree's sets in the staging list; whoever
// opened the dialog applies them to the design.
#pragma once

#include <string>
#include <vector>

#include "core/StringTable.h"

class CLayerSetStaging;
class CLayerTable;

class CLayerSetSetupModel {
public:
    struct SetNode {
        std::string name;
        std::vector<int> layers;  // 0-based layer numbers in tree order
    };
    // A tree item: a set (child -1) or a layer of a set.
    struct TreeItem {
        int set = -1;
        int child = -1;
    };

    // Normal (1) or drill (2) mode: resets the staging list to the mode.
    CLayerSetSetupModel(CLayerTable& design, CLayerSetStaging& staging, int mode);
    // Panel mode: owner is the caller's place of the edited panel set's name id (0: a new set).
    CLayerSetSetupModel(CLayerTable& design, CLayerSetStaging& staging, bool createAtOnce, STRID* owner);

    // Fills the tree and the list; false when the dialog ends with Cancel at once (panel mode
    // creating at once and the name prompt cancelled).
    bool Open();

    int Mode() const { return m_mode; }
    std::string Caption() const;
    bool ColourBarSwitchEnabled() const { return m_mode == 1; }
    bool ColourBarSwitch() const { return m_colourBarSwitch; }
    void SetColourBarSwitch(bool on) { m_colourBarSwitch = on; }
    bool NewLayerSetEnabled() const { return m_mode != 3; }
    bool DeleteLayerSetEnabled() const { return m_opened && m_mode != 3 && IsSet(m_selected); }

    const std::vector<SetNode>& Sets() const { return m_sets; }
    const std::vector<int>& ListLayers() const { return m_list; }
    // "%d %s": 1-based number and name.
    std::string LayerText(int layer) const;
    std::string TypeText(int layer) const;
    // 1 + the type for a layer (the type icons follow the two set icons), 0 or 1 for a set.
    int LayerIcon(int layer) const;
    int SetIcon() const { return m_mode == 2 ? 1 : 0; }

    TreeItem Selected() const { return m_selected; }
    void Select(TreeItem item) { m_selected = item; }
    // The list row selected after a layer came back to it (panel mode); -1 when none.
    int SelectedListRow() const { return m_selectedListRow; }

    // Asks for names until one is taken or the prompt is cancelled; true when a set was appended.
    bool NewLayerSet();
    // The selected set with its layers; nothing when a layer is selected.
    void DeleteLayerSet();

    // A list row onto the tree: before the target layer, or as the last of the target set. A set
    // already holding the layer keeps it once, at the drop. False without a target.
    bool DropListOnTree(int listRow, TreeItem target);
    // A layer item moved onto another place of the tree; false without a target or from a set item.
    bool MoveInTree(TreeItem from, TreeItem target);
    // A layer item back to the list: it leaves its set (panel mode: its row comes back).
    bool DropTreeOnList(TreeItem from);

    // Stages the sets and stores the colour-bar switch.
    void Ok();

private:
    bool IsSet(TreeItem item) const
    {
        return item.set >= 0 && item.set < static_cast<int>(m_sets.size()) && item.child < 0;
    }
    bool IsLayer(TreeItem item) const;
    void FillTree();
    void FillList();
    int InsertOnce(int set, int before, int layer);

    CLayerTable& m_design;
    CLayerSetStaging& m_staging;
    int m_mode = 1;
    bool m_createAtOnce = false;
    STRID* m_owner = nullptr;
    bool m_colourBarSwitch = false;
    bool m_opened = false;
    std::vector<SetNode> m_sets;
    std::vector<int> m_list;
    TreeItem m_selected;
    int m_selectedListRow = -1;
};

extern const char* const kMcmExcludesBlindBuriedNote;

// Command "SetupLayerSets" (2215) and "SetupDrillLayerSets" (2216): the opened dialog through the
// window (Cancel without one), whose OK runs the model's Ok; then the staged sets replace the
// design's sets of that kind. True when OK was chosen.
bool OpenLayerSetSetup(CLayerTable& design);
bool OpenDrillLayerSetSetup(CLayerTable& design);
