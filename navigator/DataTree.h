// The navigator's Data tab without the toolkit: the design's layers, apertures, custom apertures,
// NC tool tables, nets, external nets, composites, layer sets, assembly data and embedded
// passives as twelve branches of a tree, each filled by its loader, with the tree's options, the
// tips over the items' icons and the rule that greys a label's counts. Items carry handlers that
// keep ids (layer number, D-code, definition index, table name and tool number, net STRID,
// external-net and point ids, set STRID) and look their object up at each call.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apertures/CustomApEditorLink.h"
#include "navigator/TreeItemEventHandler.h"

class CLayerTable;
class CNCTool;
class CNavDataTree;
class CPropertyList;
struct PopupMenuEntry;

// An entry of a data-tree item's pop-up menu.
PopupMenuEntry DataMenuEntry(int id, const std::string& text, bool checked = false, bool enabled = true);

// Indexes into the navigator's tree images.
enum : int {
    kDataImageRow = 3,
    kDataImageApertureBase = 9,  // plus the D-code's shape icon
    kDataImageCustomAps = 24,
    kDataImageLayerBase = 27,  // plus the layer type's icon
    kDataImageComposite = 32,
    kDataImageDrillLayer = 33,
    kDataImageExtNetsRoot = 41,
    kDataImageLayersRoot = 47,
    kDataImageAperturesRoot = 48,
    kDataImageCompositesRoot = 49,
    kDataImageDarkMember = 50,
    kDataImageClearMember = 51,
    kDataImageToolTable = 52,
    kDataImageToolsRoot = 53,
    kDataImageNormalSet = 54,
    kDataImageLayerSetsRoot = 55,
    kDataImageDrillSet = 56,
    kDataImageNet = 66,
    kDataImageNetRow = 67,
    kDataImageNodeData = 68,
    kDataImageLtccSet = 69,
    kDataImageDrillTool = 70,
    kDataImageMillTool = 71,
    kDataImageOtherTool = 72,
    kDataImagePassives = 73,
    kDataImageAssembly = 74,
    kDataImageParts = 75,
    kDataImageFiducials = 76,
    kDataImageNetsRoot = 77,
    kDataImageExtNet = 78,
    kDataImageNoNet = 79,
    kDataImageShort = 80,
    kDataImageUnusedLayer = 83,
};

// The handler of a Data tree item: its branch (handler kind), what it is in the branch (node kind)
// and the id it stands for; some branches add a second id.
class CDataTreeHandler : public CDataEventHandler {
public:
    CDataTreeHandler(CNavDataTree& owner, int32_t kind, int32_t nodeKind, int64_t object, int64_t second = 0)
        : CDataEventHandler(kind, nodeKind, object), m_owner(owner), m_second(second)
    {}
    int64_t Second() const { return m_second; }
    CNavDataTree& Owner() const { return m_owner; }

protected:
    // Shows the entries as the item's pop-up menu and runs the one chosen; 0 when there are none.
    int PopupAndRun(std::vector<PopupMenuEntry> entries, INavTree& tree, TreeItem item);
    virtual void RunMenuCommand(int command, INavTree& tree, TreeItem item);

private:
    CNavDataTree& m_owner;
    int64_t m_second;
};

// Layers: the layer number (0 for the root).
class CLayersEventHandler : public CDataTreeHandler {
public:
    CLayersEventHandler(CNavDataTree& owner, int32_t nodeKind, int layer)
        : CDataTreeHandler(owner, kHandlerLayers, nodeKind, layer)
    {}
    int Layer() const { return static_cast<int>(Object()); }
    int OnClick(const TreeHit& hit, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // A layer becomes the active layer (1).
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    // The name and the tool table's name can be edited.
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // Delete on a layer item deletes the layer (1).
    int OnKeyDown(const TreeKeyRecord& record, INavTree& tree) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // Asks, then empties the layer and takes its item out of the tree; false when refused.
    bool DeleteLayer(INavTree& tree, TreeItem item);
    // The layer type change of the type row's menu; false when refused or declined.
    bool ChangeType(INavTree& tree, TreeItem item, int type);
    // "Copy To...": the layer's items onto the layers chosen, unused ones named after it.
    void CopyTo();
    int OnBeginDrag(const TreeViewRecord& record, INavTree& tree) override;
    // Only a layer item takes drops: another layer's items, or a composite set while it is empty.
    bool CanDrop(TreeItem dragged, INavTree& target) override;
    // A layer moves to this one's place, or with Shift its items are copied here (one undo
    // frame); a composite set becomes polygons on this layer.
    void OnDrop(TreeItem dragged, INavTree& target) override;
    // The Shift drop: the dragged layer's items copied onto this one; false when refused.
    bool CopyLayerHere(int source);
    // The item's rows in the properties pane.
    void ShowProperties(INavTree& tree, TreeItem item);
};

// Apertures: the D-code (0 for the root).
class CApEventHandler : public CDataTreeHandler {
public:
    CApEventHandler(CNavDataTree& owner, int32_t nodeKind, int dcode)
        : CDataTreeHandler(owner, kHandlerApertures, nodeKind, dcode)
    {}
    int DCode() const { return static_cast<int>(Object()); }
    // Shows the rows; with Single Click Aperture Highlight a D-code is highlighted too.
    int OnClick(const TreeHit& hit, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // A D-code becomes the current one (1).
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    // The size unless custom, the angle of a shape that turns.
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnBeginDrag(const TreeViewRecord& record, INavTree& tree) override;
    // A D-code over the view, unless the active layer is NC, starts adding flashes with it.
    bool OnDragOverView(void* view) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu(INavTree& tree, TreeItem item) const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // Highlights the D-code's items on every layer that can hold Gerber data.
    void HighlightDCode() const;
    // A change the aperture list reported reloads both aperture branches.
    void Refresh(INavTree& tree) override;
    void OnIdleUpdate(INavTree& tree) override { Refresh(tree); }
    void ShowProperties(INavTree& tree, TreeItem item);
};

// Custom apertures: the definition's index (-1 for the root).
class CCustomApEventHandler : public CDataTreeHandler {
public:
    CCustomApEventHandler(CNavDataTree& owner, int32_t nodeKind, int definition)
        : CDataTreeHandler(owner, kHandlerCustomAps, nodeKind, definition)
    {}
    ~CCustomApEventHandler() override;
    int Definition() const { return static_cast<int>(Object()); }
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // A new name without blanks, not starting with a digit and free (1); an empty or the same
    // name changes nothing (1).
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    void OnIdleUpdate(INavTree& tree) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // Every D-code using the definition, over the layers that hold Gerber data.
    void Highlight() const;
    // A free name gets a new definition (a copy of the source's graphic, or empty for -1): its
    // index, or -1 when refused.
    int AddDefinition(const std::string& name, int source);
    // Refused while an aperture uses the definition.
    bool Delete();
    // Asks for a factor and scales the definition's graphic and its apertures' sizes.
    bool Scale();
    // The definitions chosen, flattened in turn until one fails.
    void FlattenChosen();
    // The chosen definitions of a library into the design (a taken name is renamed): how many.
    int LoadFromLibrary();
    // One definition (index) or the chosen ones (-1) into a library, replaced as a whole.
    bool SaveToLibrary(int index);
    // Opens the definition in the external editor through this handler's link; true when the
    // editor runs. The link stays up after a failed editor start until the handler goes.
    bool Edit();
    // Takes back what the editor saved and ends the conversation, reloading both aperture
    // branches (this handler goes with them); a link whose editor left unsaved is ended.
    void Refresh(INavTree& tree) override;
    // The link while this handler edits its definition (null otherwise).
    CDDEInterface* EditorLink() const { return m_link.get(); }
    // Ends the conversation and closes the link.
    void EndEditing();

private:
    std::unique_ptr<CDDEInterface> m_link;
};

// The tool tables' root.
class CNCTablesEventHandler : public CDataTreeHandler {
public:
    explicit CNCTablesEventHandler(CNavDataTree& owner) : CDataTreeHandler(owner, kHandlerNcTables, 0, 0) {}
    int OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) override { return 1; }
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
};

// One tool table: the table by its name, the tool number (0 for the table's item), and whether
// the table lists its tools without hits.
class CNCToolTableEventHandler : public CDataTreeHandler {
public:
    CNCToolTableEventHandler(CNavDataTree& owner, int32_t nodeKind, std::string table, int tool, bool showUnused)
        : CDataTreeHandler(owner, kHandlerNcToolTable, nodeKind, tool), m_table(std::move(table)),
          m_showUnused(showUnused)
    {}
    const std::string& TableName() const { return m_table; }
    int Tool() const { return static_cast<int>(Object()); }
    bool ShowUnused() const { return m_showUnused; }
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // The tool of the table and number, or null when either is gone.
    CNCTool* GetTool() const;
    // A table's name, a tool's size and its comment can be edited.
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // A tool can be dragged onto the view: over it, on an NC layer, it starts Add Drill.
    int OnBeginDrag(const TreeViewRecord& record, INavTree& tree) override;
    bool OnDragOverView(void* view) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // The tool type rule of the tables: false (with its warning) when refused.
    bool SetToolType(INavTree& tree, TreeItem item, int type);

private:
    std::string m_table;
    bool m_showUnused;
};

// Composites: the composite set's id (node kind 1) or a member's layer number (node kind 2).
class CCompEventHandler : public CDataTreeHandler {
public:
    CCompEventHandler(CNavDataTree& owner, int32_t nodeKind, int64_t object)
        : CDataTreeHandler(owner, kHandlerComposites, nodeKind, object)
    {}
    int OnBeginDrag(const TreeViewRecord&, INavTree&) override { return 1; }
    int OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) override { return 1; }
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // A composite or a member takes a dragged layer that is in no composite yet.
    bool CanDrop(TreeItem dragged, INavTree& target) override;
    void OnDrop(TreeItem dragged, INavTree& target) override;
    int OnKeyDown(const TreeKeyRecord& record, INavTree& tree) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // "Convert to Layer": the composite by Composite To Layer's analysis onto the first empty
    // layer (one added when none is); true when it converted.
    bool ConvertToLayer();
};

// Layer sets: the set's name (STRID, node kind 1) or a member's layer number (node kind 2).
class CLayerSetEventHandler : public CDataTreeHandler {
public:
    CLayerSetEventHandler(CNavDataTree& owner, int32_t nodeKind, int64_t object)
        : CDataTreeHandler(owner, kHandlerLayerSets, nodeKind, object)
    {}
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // The name without its white space becomes the set's.
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // A set (or a member's set) that exists and is not the MCM/LTCC set takes a dragged layer.
    bool CanDrop(TreeItem dragged, INavTree& target) override;
    void OnDrop(TreeItem dragged, INavTree& target) override;
    int OnKeyDown(const TreeKeyRecord& record, INavTree& tree) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
};

// Nets: the net's STRID (0: items without a net) and, for a node, its layer number and item
// index packed as layer << 32 | index.
class CNetEventHandler : public CDataTreeHandler {
public:
    CNetEventHandler(CNavDataTree& owner, int32_t nodeKind, uint64_t net, int64_t node = -1)
        : CDataTreeHandler(owner, kHandlerNets, nodeKind, static_cast<int64_t>(net), node)
    {}
    uint64_t Net() const { return static_cast<uint64_t>(Object()); }
    int OnClick(const TreeHit& hit, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    int OnItemExpanding(const TreeViewRecord& record, INavTree& tree) override;
    void ShowProperties();
    // Sets the net's power flag and relabels the net item's type row at once: 1 when relabelled.
    int SetNetType(INavTree& tree, TreeItem netItem, bool power);
    // A net with a name and a node's net name can be edited.
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // A net is highlighted (1); the type row toggles power and signal (0).
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // The net's power flag (false without a record).
    bool IsPower() const;
};

// External nets: the net's id, the point's id (-1 for none) or the legal short's position.
class CExtNetEventHandler : public CDataTreeHandler {
public:
    CExtNetEventHandler(CNavDataTree& owner, int32_t nodeKind, int64_t net, int64_t point = -1);
    int OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) override { return 1; }
    int OnClick(const TreeHit& hit, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // A double click on a net or a point toggles its highlight.
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    int OnItemExpanding(const TreeViewRecord& record, INavTree& tree) override;
    void ShowProperties();
    // 0 without a net (it is gone), else 1 after toggling its highlight.
    int ToggleNetHighlight();
    // The same for a point (node kinds 2 to 4).
    int ToggleNodeHighlight();
    // The point of a point item, or null when it is gone.
    class CExternalNetPt* Point() const;
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
    // The testable, reachable points of this net (every net from the root) as flashes of the
    // handler's own layer, highlighted; collected once, a second request only tells so.
    void HighlightTestPoints();
    ~CExtNetEventHandler() override;

private:
    std::unique_ptr<class CLayer> m_testPoints;
    int m_testPointSlot = -1;
};

// The node kinds of the three flash groups of a passive layer's entry; their flashes are one more.
enum : int { kEpValidGroup = 4, kEpInvalidGroup = 6, kEpPlainGroup = 8 };

// Embedded passives: the layer's unique id and the flash's (0 for other items).
class CEPEventHandler : public CDataTreeHandler {
public:
    CEPEventHandler(CNavDataTree& owner, int32_t nodeKind, uint32_t layerId, int64_t flash = 0)
        : CDataTreeHandler(owner, kHandlerPassives, nodeKind, layerId, flash)
    {}
    // The handler's layer, and its flash on it; null when gone (a layer no longer passive too).
    class CLayer* GetLayer() const;
    class CDbItem* GetFlash() const;
    // Every flash of the layer not yet marked takes the mark, in one undo frame: how many.
    int MarkAllAsEmbeddedPassive();
    // The handler's flash takes the mark (one undo frame); the flash, or null when it is gone.
    class CDbItem* MarkAsEmbeddedPassive();
    // The view onto the flash with 0.05 inch around it; false when it is gone.
    bool ZoomToItem();

    // A passive or flash zooms to its item (1).
    int OnClick(const TreeHit& hit, INavTree& tree) override;
    // A valid or invalid passive starts editing its designator (1).
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    // The value and the passives' designators can be edited.
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // The menu of the node; an entry whose layer is gone rebuilds the branch instead (0).
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    std::vector<PopupMenuEntry> Menu() const;
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;

    // The layer holds a flash with the embedded-passive mark.
    bool HasEmbeddedPassives() const;
    // The value row's text: a number not below 0 becomes the layer's value (true); otherwise the
    // value stays and false.
    bool SetValue(const std::string& text);
    // The flash's designator, in one undo frame; false when the flash is gone.
    bool ChangeRefDes(const std::string& text);
    // The conductive layer by its number from 1 (0: none); false for a layer that is not copper.
    bool SetConductiveLayer(int number);
    // "Make Invalid", "Destroy" on the handler's flash, each in its undo frame; false when gone.
    bool MakeInvalid();
    bool Destroy();
    // The layer's (or, on the root, every passive layer's) embedded passives of a group
    // (kEpValidGroup, kEpInvalidGroup, or 0 for both) destroyed or made invalid in one frame: how many.
    int DestroyAll(int group);
    int MakeAllInvalid();
};

class CAssemblyEventHandler : public CDataTreeHandler {
public:
    explicit CAssemblyEventHandler(CNavDataTree& owner) : CDataTreeHandler(owner, kHandlerAssembly, 0, 0) {}
    int OnBeginLabelEdit(const TreeLabelRecord&, INavTree&) override { return 1; }
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;
    // Expand and the assembly commands, each enabled only when the program has it.
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;

protected:
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;
};

// Parts: node kind 0 the root, 1 a part (object: its number), 2 its device, 4 its rotation, 14
// its populated state; the groups the sort fields make: 6 a device, 15 a part number (object: the
// device's number), 7 a footprint (object: its number; -1 for the parts without); the side,
// association, population and paste headers carry no handler.
class CPartEventHandler : public CDataTreeHandler {
public:
    CPartEventHandler(CNavDataTree& owner, int32_t nodeKind, int64_t id)
        : CDataTreeHandler(owner, kHandlerParts, nodeKind, id)
    {}
    int OnItemExpanding(const TreeViewRecord& record, INavTree& tree) override;
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // A reference designator no other part has becomes the part's; a used one is refused with a
    // warning.
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // The root's Find, grouping, sorting and Delete All; a part's Rename, Highlight, Delete and
    // Rotate (only when its footprint has a quarter or half turn symmetry); the device row's
    // devices of the footprint; the populated row's true and false; a group's Highlight, and a
    // device's colour and deletion or a footprint's deletion.
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    // A group's parts (those the headers above let through) all highlighted, or all unhighlighted
    // when more than half are; a part's own highlight toggled (shown in the view when lit).
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    // The properties pane emptied; a part chosen by mouse or keyboard shown there (1 for a part).
    int OnSelChanged(const TreeViewRecord& record, INavTree& tree) override;

protected:
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;

private:
    void RunGroupCommand(int command, CLayerTable& table, INavTree& tree, TreeItem item);
};

class CPartBlock;
// Every part highlighted; the view zooms to them unless they lie in it and fill 40 percent of it.
void HighlightParts(const std::vector<CPartBlock*>& parts);
void UnhighlightParts(const std::vector<CPartBlock*>& parts);

// Fiducials: node kind 0 the root, 1 "Board", 2 and 3 its "Top" and "Bottom", 4 "Part", 5 and 6
// its sides, 7 one fiducial (object: its layer's id in the high half, the flash's unique id in
// the low).
class CFiducialEventHandler : public CDataTreeHandler {
public:
    CFiducialEventHandler(CNavDataTree& owner, int32_t nodeKind, int64_t id)
        : CDataTreeHandler(owner, kHandlerFiducials, nodeKind, id)
    {}
    int OnItemExpanding(const TreeViewRecord& record, INavTree& tree) override;
    int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // The text becomes the fiducial's name while its flash is still marked a fiducial.
    int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree) override;
    // A set's highlight toggled (all lit: all put out, else all lit), or a fiducial's (1).
    int OnDblClick(const TreeHit& hit, INavTree& tree) override;
    // The root: Expand, Highlight, Delete All..., Identify, Report...; a set: Highlight, Delete...;
    // a fiducial still marked one: Highlight, Change Reference Designator... (part) or Rename...
    // (board), Delete... (at once).
    int OnContextMenu(const TreeHit& hit, INavTree& tree) override;
    class CDbItem* GetFlash() const;

protected:
    void RunMenuCommand(int command, INavTree& tree, TreeItem item) override;

private:
    // The flashes of this item's set (kinds 0-6) or the fiducial itself (7).
    std::vector<class CDbItem*> SetFlashes() const;
};

// The fiducials the Fiducials branch highlights, kept by layer id and unique id and drawn from the
// design at every redraw (a deleted one is simply not drawn).
bool IsFiducialHighlighted(const class CDbItem& flash);
void SetFiducialsHighlighted(const std::vector<class CDbItem*>& flashes, bool on);

// The fiducial marks of a flash's part mark: a board fiducial and a part fiducial.
constexpr int kBoardFiducialMark = -3;
constexpr int kPartFiducialMark = -2;
// A fiducial's name: its flash's "Fiducial" property ("" without one).
std::string FiducialName(class CDbItem& flash);
// The layer's flashes marked as board and part fiducials, each list in natural order of names.
void CollectFiducialFlashes(class CLayer& layer, std::vector<class CDbItem*>& board, std::vector<class CDbItem*>& part);

class IAnalysisTreeHost;

class CNavDataTree {
public:
    enum Root : int {
        kRootLayers,
        kRootApertures,
        kRootComposites,
        kRootLayerSets,
        kRootNets,
        kRootExternalNets,
        kRootCustomApertures,
        kRootNcTools,
        kRootPassives,
        kRootAssembly,
        kRootParts,
        kRootFiducials,
        kRootCount
    };

    // Reads the "Navigator" options.
    explicit CNavDataTree(INavTree& tree);
    CNavDataTree(const CNavDataTree&) = delete;
    CNavDataTree& operator=(const CNavDataTree&) = delete;
    // Writes the six "Navigator" options back.
    ~CNavDataTree();

    INavTree& Tree() { return m_tree; }
    TreeItem RootItem(Root root) const { return m_roots[root]; }

    // Creates the twelve roots in their fixed order when any is missing (the ones left go first).
    void BuildDataTreeRoots();
    // Empties the tree (the design goes).
    void DeleteAllRoots();

    // --- the loaders: each rebuilds its branch from the current design and returns its root
    TreeItem LoadLayers();
    TreeItem LoadApertures();
    TreeItem LoadCustomApertures();
    TreeItem LoadToolTables();
    // One table's entry (the whole branch when it has no root yet). The name is taken by value: the
    // handler calling it may hold the text and is replaced on the way.
    TreeItem LoadToolTable(std::string table, bool showUnused);
    TreeItem LoadComposites();
    TreeItem LoadLayerSets();
    TreeItem LoadEmbeddedPassives();
    // One passive layer's entry, refilled (added when missing).
    TreeItem LoadEmbeddedPassiveLayer(class CLayer& layer);
    void FillEmbeddedPassiveLayer(class CLayer& layer, TreeItem entry);
    // A passive layer's entry reloaded, another layer's entry removed (nothing without the root).
    void UpdateEmbeddedPassiveLayer(class CLayer& layer);
    // The flash's entry below its layer's entry: in the group its mark and links give, refreshed
    // or added there and taken out of the other two (nothing without the layer's entry).
    void UpdateEmbeddedPassive(class CLayer& layer, class CDbItem& flash);
    // Summary (the count and a placeholder) or full; null when the user stopped a full load.
    TreeItem LoadNets(bool full);
    TreeItem LoadExternalNets(bool full);
    // The Parts branch with it; the Fiducials root stays empty.
    TreeItem LoadAssembly(bool full);
    // Summary ("Parts (%d)" and a placeholder) or full: the parts under the group headers the
    // options switch on, in the order of the sort field (0 reference designator, 1 footprint,
    // 2 device, 3 part number; natural order, then by reference designator).
    TreeItem LoadParts(bool full);
    // Summary ("Fiducials (%d)" and a placeholder) or full: "Board" and "Part", each with "Top"
    // and "Bottom" holding the fiducials of the outer copper layers.
    TreeItem LoadFiducials(bool full);
    void SetNetsCount(int nets);
    void SetCompositesCount(int count);
    void SetLayerSetsCount(int count);

    // The idle pass: the Custom Apertures root's handler, then the Apertures root's.
    void OnIdleUpdate();

    // --- tips and drawing
    // The tip over an item's icon (none for an item without handler or a combination without one).
    std::optional<std::string> InfoTip(TreeItem item) const;
    // The part of a label drawn in the text colour: without a trailing count after a blank and a
    // polarity ("[Clear]", "[Dark]", "[Mixed]") after a blank.
    static std::string ShortenLabel(const std::string& label);
    // Items drawn wholly grey: unused D-codes and "n/a" angle or mirror rows.
    bool IsWhollyGrey(TreeItem item) const;
    // Items with a handler draw their name in the text colour and the rest grey.
    bool DrawsGreyPart(TreeItem item) const { return m_tree.HandlerOf(item) != nullptr; }

    // --- options
    bool showUnusedLayers = false;
    bool showUnusedApertures = false;
    bool showUnusedCustomAps = false;
    bool showUnusedTools = true;
    bool singleClickApertureHighlight = false;
    int partSortField = 0;
    bool groupTopBottom = false;
    bool groupAssociated = false;
    bool groupPopulated = false;
    bool groupPaste = false;
    void WriteOptions() const;

    // The design the loaders show (the current layer table when none was set).
    CLayerTable* Design() const;
    void SetDesign(CLayerTable* table) { m_design = table; }
    // Runs the main-menu commands the items' menus and drags send (null: none run).
    IAnalysisTreeHost* Host() const { return m_host; }
    void SetHost(IAnalysisTreeHost* host) { m_host = host; }
    // Opens the item and every item below it that has children.
    void ExpandBranch(TreeItem item);
    // A part's populate flag changed from its row (the BOM tab follows; none: nothing).
    std::function<void(const std::string& refDes, bool populate)> populateChanged;
    // The custom-aperture handler whose editor link is up (one at a time; null for none).
    CCustomApEventHandler* EditingHandler() const { return m_editing; }
    void SetEditingHandler(CCustomApEventHandler* handler) { m_editing = handler; }
    // Whether an editor is connected over that link ("Edit..." is offered only while not).
    bool EditorConnected() const;

private:
    void ForgetMissingRoots();
    // Empties the root's branch and gives it a handler of its kind (an existing one is kept, as
    // the handler calling a loader may be it).
    TreeItem PrepareRoot(Root root, CTreeItemEventHandler* handler);
    TreeItem Add(TreeItem parent, const std::string& text, int image, CTreeItemEventHandler* handler);
    void SelectionRefresh(TreeItem root);
    static int PassiveGroupOf(class CDbItem& flash);
    TreeItem AddPassiveFlash(TreeItem group, int groupKind, uint32_t layerId, class CDbItem& flash);
    void FillPassiveFlashRows(TreeItem item, int groupKind, class CDbItem& flash);
    void FillToolTable(std::string table, TreeItem item, bool showUnused);
    bool NetLoadAborted(int done, int count);
    // An aborted load: the line logged, the branch back to its placeholder; null.
    TreeItem AbandonLoad(TreeItem root, const char* what, int image);

    INavTree& m_tree;
    std::array<TreeItem, kRootCount> m_roots{};
    CLayerTable* m_design = nullptr;
    IAnalysisTreeHost* m_host = nullptr;
    CCustomApEventHandler* m_editing = nullptr;
};

// One row per user property (name, value text) in the properties pane; nothing for none.
void ShowUserProperties(const CPropertyList* list);
// The net query by a net's name (0: the items without a net, the text "<None>" in quotes).
void QueryNet(uint64_t net);
// Appends "Change NC Tool Tables": one entry per tool table in table order, numbered from first.
void AddToolTableSubmenu(std::vector<PopupMenuEntry>& menu, int first);

// V-Score layers: every straight horizontal or vertical draw carries the V-cut mark and the "^VCUT"
// property of the design's V-score settings; a polygon gives its straight horizontal and vertical
// edges as draws and goes. Leaving V-Score takes marks and properties away.
void ConvertLayerToVScore(class CLayer& layer);
void ClearLayerVScore(class CLayer& layer);
// Whether an NLC analysis error exists (an External Net layer is not deleted then).
bool AnyNlcErrors();

// The size text of a D-code: the X size, and ":" and the Y size (or a round donut's inner
// diameter) when the shape has one.
std::string ApertureSizeText(const class CAperture& aperture);
// Round apertures and round donuts with a round hole neither rotate nor mirror.
bool ApertureTurns(const class CAperture& aperture);
