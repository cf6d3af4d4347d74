// The D-codes of an aperture list as a tree by shape: a root per shape (Undefined, then Round to
// Custom), under it a group per run of equal apertures, under that the D-codes, each with its
// rotation (unless round) and its type. Keys on the nodes add and delete D-codes; the rotation
// is edited in place. The set-up dialog that hosts the tree answers through its owner interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CAperture;
class CApertureList;

// What the tree asks of the dialog that hosts it.
class IApShapeTreeOwner {
public:
    virtual ~IApShapeTreeOwner();
    // -1 selects none.
    virtual void SelectDCode(int dcode) = 0;
    virtual void SelectGroup(const std::vector<int>& dcodes) = 0;
    // Null clears the preview.
    virtual void SetPreview(const CAperture* aperture) = 0;
    // The dialog's D-code list after a deletion.
    virtual void RefreshDCodeList() = 0;
    // The dialog's table sorted again and the tree repopulated (Populate).
    virtual void Refresh() = 0;
    // The shape page applied to the current D-code.
    virtual void ApplyPage(bool force) = 0;
    // Asks for new D-codes; the D-code to show (-1 when none).
    virtual int AddDCodes() = 0;
};

class CApShapeTree {
public:
    enum Kind : int { kRoot = 1, kGroup = 2, kDCode = 3, kRotation = 4, kType = 5 };
    enum Key : int { kKeyDelete = 1, kKeyInsert = 2 };
    enum Command : int { kAddDCodes = 40000, kNewDCode = 40001, kDeleteGroup = 40002, kDeleteDCode = 40003 };
    static constexpr int kRootCount = 16;

    struct Node {
        int kind = 0;
        // A root's shape (-1 to 14), a group's first D-code, a D-code node's (and its children's)
        // D-code.
        int value = 0;
        std::string text;
        int icon = 0;  // an aperture-shape icon; -1 the D-code image, -2 the property image
        int useCount = 0;  // a D-code node's
        std::unique_ptr<CAperture> aperture;  // a group's, a copy
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        ~Node();
    };
    // An entry of the dialog's D-code table, in table order.
    struct Entry {
        int dcode = 0;
        int useCount = 0;
    };

    CApShapeTree(CApertureList& apertures, IApShapeTreeOwner& owner);
    ~CApShapeTree();
    CApShapeTree(const CApShapeTree&) = delete;
    CApShapeTree& operator=(const CApShapeTree&) = delete;

    // Rebuilds the tree from the table (D-codes 10 to 9999 whose shape is defined or that are used).
    void Populate(const std::vector<Entry>& table);

    const std::vector<std::unique_ptr<Node>>& Roots() const { return m_roots; }
    Node* Root(int shape) const;
    Node* FindDCodeItem(int dcode) const;
    Node* Selected() const { return m_selected; }
    void SelectDCode(int dcode);
    // The group above the D-code's item.
    void SelectGroupOf(int dcode);
    // The group (the item, or the selected one) takes the aperture.
    void UpdateGroup(Node* item, const CAperture& aperture);
    // The D-code's rotation and type children and its group after its aperture changed.
    void UpdateDCodeItem(int dcode);

    // The tree's selection moved (the dialog follows).
    void SelectionChanged(Node* item);
    // Delete and Insert on a node; false when the key does nothing there.
    bool KeyDown(Node* item, int key);
    bool RunCommand(int command, Node* item);
    bool CanEditLabel(const Node* item) const { return item && item->kind == kRotation; }
    // A rotation node's new text: the rotation set and the page applied; false (text refused) when
    // it is no number or out of range.
    bool EndLabelEdit(Node* item, const std::string& text);
    bool CanDrag(const Node* item) const { return item && item->kind == kRoot; }

    // 40003: false when the D-code is in use (with the warning) or the item is no D-code.
    bool DeleteDCode(Node* item);
    // 40002.
    void DeleteGroup(Node* group);
    // 40001: asks for the number; false when cancelled or refused.
    bool NewDCode(Node* root);
    // 40000.
    bool AddDCodes(Node* group);

    // The group's D-codes in order.
    static std::vector<int> GroupDCodes(const Node& group);

private:
    std::unique_ptr<Node> MakeGroup(const CAperture* aperture, int dcode);
    void AddDCodeNode(Node& group, int dcode, int useCount);
    void RemoveNode(Node* item);
    bool Contains(const Node* item) const;

    CApertureList& m_apertures;
    IApShapeTreeOwner& m_owner;
    std::vector<std::unique_ptr<Node>> m_roots;
    Node* m_selected = nullptr;
    bool m_bulkDelete = false;
};

// "D-Code in use, unable to delete." and "Invalid D-Code...".
extern const char* const kApTreeDCodeInUse;
extern const char* const kApTreeInvalidDCode;
// The rotation's text: "%g" of the degrees.
std::string ApRotationText(int thousandths);
// Whether the aperture's D-code node has a rotation child (not for a round or a round donut).
bool ApHasRotationNode(const CAperture* aperture);

struct tagAPINFO;
// The order of the shape view: by shape code (undefined first), unequal apertures of one shape
// by size, the rest by the entry's mark (its D-code).
int CompareInfoEntries(const tagAPINFO& a, const tagAPINFO& b);
// The entries 10-9999 of the table, each marked with its D-code, in that order.
std::vector<CApShapeTree::Entry> SortedShapeEntries(const tagAPINFO* table);
