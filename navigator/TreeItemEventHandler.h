// The handler every navigator tree item carries: the tree turns each mouse, key, label, drag,
// expand and selection event into a call on the handler of the item concerned, without knowing
// what the item stands for. Handlers keep ids (layer number, D-code, STRID, record id), never a
// pointer to a design record that a delete or an undo frees; they look it up at each call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// An item of a tree, opaque to the handlers (null for none).
using TreeItem = void*;

// Where a hit lies on a row.
enum TreeHitFlags : unsigned {
    kTreeHitNowhere = 0x1,
    kTreeHitOnIcon = 0x2,
    kTreeHitOnLabel = 0x4,
    kTreeHitOnIndent = 0x8,
    kTreeHitOnButton = 0x10,
    kTreeHitOnRight = 0x20,
    kTreeHitOnStateIcon = 0x40,
    kTreeHitOnItem = kTreeHitOnIcon | kTreeHitOnLabel | kTreeHitOnStateIcon,
};

// Actions of a selection or expand record.
enum : int {
    kTreeActionUnknown = 0,
    kTreeActionByMouse = 1,  // selection
    kTreeActionByKeyboard = 2,
    kTreeCollapse = 1,  // expand bits
    kTreeExpand = 2,
};

constexpr int kTreeKeyDelete = 46;

// The cursor in the tree's client coordinates, where it hit and the item hit.
struct TreeHit {
    int x = 0, y = 0;
    unsigned flags = kTreeHitNowhere;
    TreeItem item = nullptr;
};

// Selection, expand and drag records.
struct TreeViewRecord {
    int action = kTreeActionUnknown;
    TreeItem oldItem = nullptr;
    TreeItem newItem = nullptr;
    int x = 0, y = 0;
};

// A label edit: the text is missing when the user cancelled.
struct TreeLabelRecord {
    TreeItem item = nullptr;
    std::optional<std::string> text;
};

// A key press. A handler that builds the record itself (a "Delete" menu entry) sets sender -1
// and names the item; otherwise the item concerned is the tree's caret.
struct TreeKeyRecord {
    int sender = 0;
    TreeItem item = nullptr;
    int key = 0;
};

class CTreeItemEventHandler;

// What a handler may ask of its tree.
class INavTree {
public:
    virtual ~INavTree();
    virtual TreeItem Caret() const = 0;
    virtual TreeItem ParentOf(TreeItem item) const = 0;
    virtual TreeItem FirstChildOf(TreeItem item) const = 0;
    virtual std::string TextOf(TreeItem item) const = 0;
    virtual void SetTextOf(TreeItem item, const std::string& text) = 0;
    virtual CTreeItemEventHandler* HandlerOf(TreeItem item) const = 0;
    // Appends a child (null parent: a root) owning the handler (may be null).
    virtual TreeItem InsertItem(TreeItem parent, const std::string& text, CTreeItemEventHandler* handler) = 0;
    // Deletes every item below with its handler, then the item's handler; the item itself too
    // when asked, else it stays without handler. No selection change reaches a handler meanwhile.
    virtual void RemoveBranch(TreeItem item, bool removeItem) = 0;
    virtual void StartLabelEdit(TreeItem item) = 0;
    // Gives the item a new handler (the tree takes it; the old one is deleted).
    virtual void SetHandlerOf(TreeItem item, CTreeItemEventHandler* handler) = 0;
    // What the Data tree's loaders also need; a tree without images, expansion or selection
    // keeps the defaults.
    virtual TreeItem NextSiblingOf(TreeItem /*item*/) const { return nullptr; }
    virtual int ImageOf(TreeItem /*item*/) const { return -1; }
    virtual void SetImageOf(TreeItem /*item*/, int /*image*/) {}
    virtual bool IsExpanded(TreeItem /*item*/) const { return false; }
    virtual void SetExpanded(TreeItem /*item*/, bool /*expanded*/) {}
    virtual bool IsSelected(TreeItem /*item*/) const { return false; }
    virtual void EnsureVisible(TreeItem /*item*/) {}
};

// Handler kinds (what an item is, read by other handlers, e.g. before accepting a drop).
enum TreeHandlerKind : int32_t {
    kHandlerLayers = 0,
    kHandlerApertures = 1,
    kHandlerNcTables = 2,
    kHandlerNcToolTable = 3,
    kHandlerComposites = 4,
    kHandlerLayerSets = 5,
    kHandlerNets = 6,
    kHandlerExtNets = 7,
    kHandlerCustomAps = 9,
    kHandlerAnalysis = 10,
    kHandlerPassives = 11,
    kHandlerAssembly = 12,
    kHandlerParts = 13,
    kHandlerFiducials = 14,
    kHandlerSysCmd = 15,
    kHandlerMacroCmd = 16,
    kHandlerMyCmd = 17,
};

class CTreeItemEventHandler {
public:
    explicit CTreeItemEventHandler(int32_t kind) : m_kind(kind) {}
    CTreeItemEventHandler(const CTreeItemEventHandler&) = delete;
    CTreeItemEventHandler& operator=(const CTreeItemEventHandler&) = delete;

    // The operations in their fixed order; the base does what an item without meaning does.
    virtual ~CTreeItemEventHandler();
    virtual int Reserved();
    // Non-zero stops the tree's own expand or collapse.
    virtual int OnDblClick(const TreeHit& hit, INavTree& tree);
    virtual int OnClick(const TreeHit& hit, INavTree& tree);
    // 1 when a menu was shown.
    virtual int OnContextMenu(const TreeHit& hit, INavTree& tree);
    // 0 lets the edit go on (base: refused).
    virtual int OnBeginLabelEdit(const TreeLabelRecord& record, INavTree& tree);
    // Non-zero keeps the edited text as the label.
    virtual int OnEndLabelEdit(const TreeLabelRecord& record, INavTree& tree);
    // Non-zero starts the drag.
    virtual int OnBeginDrag(const TreeViewRecord& record, INavTree& tree);
    virtual int OnKeyDown(const TreeKeyRecord& record, INavTree& tree);
    // Asked of the dragged item's handler over the drawing view: true ends the drag at once.
    virtual bool OnDragOverView(void* view);
    // Asked of the handler under the cursor about the dragged item.
    virtual bool CanDrop(TreeItem dragged, INavTree& target);
    virtual void OnDrop(TreeItem dragged, INavTree& target);
    virtual void Refresh(INavTree& tree);
    virtual int OnItemExpanded(const TreeViewRecord& record, INavTree& tree);
    // Non-zero stops the expansion or collapse.
    virtual int OnItemExpanding(const TreeViewRecord& record, INavTree& tree);
    virtual int OnSelChanged(const TreeViewRecord& record, INavTree& tree);
    // Polled while the application is idle.
    virtual void OnIdleUpdate(INavTree& tree);

    int32_t Kind() const { return m_kind; }

private:
    int32_t m_kind;
};

// The base of the Data tree's handlers: what the item is within its branch (0 the branch's root)
// and the id of what it stands for.
class CDataEventHandler : public CTreeItemEventHandler {
public:
    CDataEventHandler(int32_t kind, int32_t nodeKind, int64_t object)
        : CTreeItemEventHandler(kind), m_nodeKind(nodeKind), m_object(object)
    {}
    int32_t NodeKind() const { return m_nodeKind; }
    int64_t Object() const { return m_object; }
    void SetObject(int64_t object) { m_object = object; }

private:
    int32_t m_nodeKind;
    int64_t m_object;
};

// The text of the child that stands for a branch not loaded yet.
inline constexpr const char* kPlaceholderText = "<placeholder>";

// Rules the handlers of every tree keep.
namespace TreeRules {
// A handler that acts on selection acts in OnClick for the mouse, here for the rest.
inline bool SelectionActs(const TreeViewRecord& record) { return record.action != kTreeActionByMouse; }
// True when the item's first child is the placeholder.
bool IsUnloadedBranch(const INavTree& tree, TreeItem item);
// A lazy branch's expanding: only an expand of a root (node kind 0) still holding the
// placeholder calls the loader; non-zero (stop the expansion) only when the loader failed.
int ExpandLazyBranch(const TreeViewRecord& record, INavTree& tree, int32_t nodeKind,
                     const std::function<bool()>& loader);
// The item a Delete key press concerns, or null for any other key.
TreeItem DeleteKeyTarget(const TreeKeyRecord& record, const INavTree& tree);
}  // namespace TreeRules
