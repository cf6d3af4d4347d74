#pragma once
// Node quad-tree: the spatial index of one graph's nodes. A root of depth d stands for a tree
// of 4^d leaves; a leaf holds up to 8 nodes and splits into four on the ninth; branches
// that run empty collapse again. Children are kept in the order NE, NW, SE, SW. Below the
// root's own children the empty levels are held in name only: a tree node's four children
// are made when a node first goes below it, and every walk, search and collapse behaves as
// over the whole empty levels.
#include <functional>

#include "libs/polygon/ZandroNode.h"

class CZandroEdgeTree;
class CZandroNodeTree;

class ZANDRO_API CZandroNodeBase {
public:
    CZandroNodeBase() { m_Box.SetImploded(); }
    CZandroNodeBase(const CZandroRect& box, CZandroNodeBase* parent, CZandroEdgeTree* edges)
        : m_pEdgeTree(edges), m_pParent(parent), m_Box(box)
    {}
    CZandroNodeBase(const CZandroNodeBase&) = default;
    CZandroNodeBase& operator=(const CZandroNodeBase&) = default;
    virtual ~CZandroNodeBase() = default;

    // Read on every level of every search: a flag, not a virtual call.
    bool IsLeaf() const { return m_bLeaf; }
    virtual CZandroNode* Create(const CZandroDPt& p) = 0;
    virtual CZandroNode* FindOrCreate(const CZandroDPt& p, bool* created = nullptr) = 0;
    virtual CZandroNode* FindOrCreateTol(const CZandroDPt& p) = 0;
    virtual CZandroNode* Find(const CZandroDPt& p) = 0;
    virtual CZandroNode* FindTol(const CZandroDPt& p) = 0;
    virtual CZandroNode* GetNodeNearTo(const CZandroDPt& p) = 0;
    virtual void FindNearestNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist) = 0;
    virtual void FindNearestEndNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist) = 0;
    virtual void Add(CZandroNode* n) = 0;
    virtual CZandroNode* LeftMost() = 0;
    virtual void RemoveNode(CZandroNode* n) = 0;
    virtual void RemoveAllNodes() = 0;
    virtual void DeleteNode(CZandroNode* n) = 0;
    virtual void DeleteAllNodes() = 0;
    virtual void CollapseBranch() = 0;
    virtual bool IsEmpty() const = 0;
    virtual void SwapChildren(CZandroNodeBase* oldChild, CZandroNodeBase* newChild) = 0;
    virtual void OrderNodeEdges() = 0;
    virtual void AddEdgeTreePtr(CZandroEdgeTree* edges) = 0;
    virtual void ProcessData(const std::function<void(CZandroNode*)>& fn) = 0;
    virtual void ProcessDataBackwards(const std::function<void(CZandroNode*)>& fn) = 0;
    virtual void ResetChildPtr(CZandroNodeBase* oldChild, CZandroNodeBase* newChild) = 0;
    virtual void ResetCalc() = 0;
    virtual int EmptyCells() const = 0;
    virtual bool AreChildrenEmpty() const = 0;
    virtual int NumNodes() const = 0;

    bool Contains(const CZandroDPt& p) const;
    bool ContainsTol(const CZandroDPt& p) const;
    bool ContainsTol(const CZandroNode* n) const { return n && ContainsTol(n->GetPt()); }
    bool FuzzyIntersect(const CZandroRect& r) const { return m_Box.FuzzyIntersect(r); }
    CZandroEdgeTree* GetEdgeTreeRoot() const { return m_pEdgeTree; }
    CZandroNodeBase* GetParent() const { return m_pParent; }
    void SetParent(CZandroNodeBase* p) { m_pParent = p; }
    void SetBox(const CZandroRect& r) { m_Box = r; }
    const CZandroRect& BBox() const { return m_Box; }
    // The root of this tree (always a tree node).
    CZandroNodeTree* GetRootTree();

protected:
    CZandroRect GetNEBox() const;
    CZandroRect GetNWBox() const;
    CZandroRect GetSEBox() const;
    CZandroRect GetSWBox() const;
    // Empty leaves call this; collapses wait while a walk of the tree is running.
    void RequestCollapse();

    CZandroEdgeTree* m_pEdgeTree = nullptr;
    CZandroNodeBase* m_pParent = nullptr;
    CZandroRect m_Box;
    bool m_bLeaf = false;
};

class ZANDRO_API CZandroNodeLeaf : public CZandroNodeBase {
    ZANDRO_POOLED(CZandroNodeLeaf)
public:
    static constexpr int kCells = 8;
    CZandroNodeLeaf() { m_bLeaf = true; }
    CZandroNodeLeaf(const CZandroRect& box, CZandroNodeBase* parent, CZandroEdgeTree* edges)
        : CZandroNodeBase(box, parent, edges)
    {
        m_bLeaf = true;
    }
    CZandroNodeLeaf(const CZandroNodeLeaf&) = default;
    CZandroNodeLeaf& operator=(const CZandroNodeLeaf&) = default;
    ~CZandroNodeLeaf() override;

    CZandroNode* Create(const CZandroDPt& p) override;
    CZandroNode* FindOrCreate(const CZandroDPt& p, bool* created = nullptr) override;
    CZandroNode* FindOrCreateTol(const CZandroDPt& p) override { return FindTol(p); }
    CZandroNode* Find(const CZandroDPt& p) override;
    CZandroNode* FindTol(const CZandroDPt& p) override;
    CZandroNode* GetNodeNearTo(const CZandroDPt& p) override;
    void FindNearestNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist) override;
    void FindNearestEndNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist) override;
    void Add(CZandroNode* n) override;
    CZandroNode* LeftMost() override;
    void RemoveNode(CZandroNode* n) override;
    void RemoveAllNodes() override;
    void DeleteNode(CZandroNode* n) override;
    void DeleteAllNodes() override;
    void CollapseBranch() override {}
    bool IsEmpty() const override { return m_nCount == 0; }
    void SwapChildren(CZandroNodeBase*, CZandroNodeBase*) override {}
    void OrderNodeEdges() override;
    void AddEdgeTreePtr(CZandroEdgeTree* edges) override { m_pEdgeTree = edges; }
    void ProcessData(const std::function<void(CZandroNode*)>& fn) override;
    void ProcessDataBackwards(const std::function<void(CZandroNode*)>& fn) override;
    void ResetChildPtr(CZandroNodeBase*, CZandroNodeBase*) override {}
    void ResetCalc() override;
    int EmptyCells() const override { return m_nCount == 0 ? 1 : 0; }
    bool AreChildrenEmpty() const override { return m_nCount == 0; }
    int NumNodes() const override { return m_nCount; }

    CZandroNodeTree* Split();
    void CopyArrayAndRemove(CZandroNode* out[kCells]);
    CZandroNode* GetArray(int i) const { return m_Cells[i]; }
    int GetArrayMax() const { return m_nCount; }

private:
    friend class CZandroNodeTree;
    // Leaves are aligned to 16 bytes: a node keeps its flags in the low bits of its leaf's address.
    int m_nCount = 0;
    alignas(16) CZandroNode* m_Cells[kCells] = {};
};

class ZANDRO_API CZandroNodeTree : public CZandroNodeBase {
    ZANDRO_POOLED(CZandroNodeTree)
public:
    CZandroNodeTree() = default;
    CZandroNodeTree(int depth, const CZandroRect& box, CZandroNodeBase* parent, CZandroEdgeTree* edges);
    CZandroNodeTree(const CZandroRect& box, CZandroNodeBase* parent, CZandroEdgeTree* edges, bool makeLeaves);
    // Copies share the children (a shallow copy of one tree node).
    CZandroNodeTree(const CZandroNodeTree&) = default;
    CZandroNodeTree& operator=(const CZandroNodeTree&) = default;
    ~CZandroNodeTree() override;

    CZandroNode* Create(const CZandroDPt& p) override;
    CZandroNode* FindOrCreate(const CZandroDPt& p, bool* created = nullptr) override;
    CZandroNode* FindOrCreateTol(const CZandroDPt& p) override;
    // FindOrCreateTol on the root, searched from the lowest node above near's leaf whose box
    // holds p more than the tolerance inside (no leaf outside it can hold a match, and Create
    // would go down through it): the same node for points near the last one found. near is
    // a node of this tree or null.
    CZandroNode* FindOrCreateTolNear(const CZandroDPt& p, const CZandroNode* near);
    // The same for a whole-unit point, which is finite and its own rounding.
    CZandroNode* FindOrCreateTolNear(const CZandroPt& p, const CZandroNode* near);
    CZandroNode* Find(const CZandroDPt& p) override;
    CZandroNode* FindTol(const CZandroDPt& p) override;
    CZandroNode* GetNodeNearTo(const CZandroDPt& p) override;
    void FindNearestNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist) override;
    void FindNearestEndNodeTo(const CZandroDPt& p, CZandroNode*& best, double& bestDist) override;
    void Add(CZandroNode* n) override;
    CZandroNode* LeftMost() override;
    void RemoveNode(CZandroNode* n) override;
    void RemoveAllNodes() override;
    void DeleteNode(CZandroNode* n) override;
    void DeleteAllNodes() override;
    void CollapseBranch() override;
    bool IsEmpty() const override { return false; }
    void SwapChildren(CZandroNodeBase* oldChild, CZandroNodeBase* newChild) override;
    void OrderNodeEdges() override;
    void AddEdgeTreePtr(CZandroEdgeTree* edges) override;
    void ProcessData(const std::function<void(CZandroNode*)>& fn) override;
    void ProcessDataBackwards(const std::function<void(CZandroNode*)>& fn) override;
    void ResetChildPtr(CZandroNodeBase* oldChild, CZandroNodeBase* newChild) override
    {
        SwapChildren(oldChild, newChild);
    }
    void ResetCalc() override;
    int EmptyCells() const override;
    bool AreChildrenEmpty() const override;
    int NumNodes() const override;

    void MakeLeaves();
    void Populate(CZandroNodeLeaf* leaf);
    // Children held in name only (empty levels not made yet).
    bool HasNamedChildren() const { return m_pNE == nullptr && m_nNamed >= 1; }
    // OrderNodeEdges that also clears every node's calc and count flags, as ResetCalc does, and
    // tells whether any node is unbalanced (when none is, BalanceEdges would change nothing).
    bool OrderNodeEdgesAndClear();
    // The root's word on the nodes' calc and count flags: clear once ResetCalc or
    // OrderNodeEdgesAndClear has run on the whole tree, in use from when a walk that sets them
    // says so (FlagsInUse) until then. A reset of a tree whose flags are clear changes nothing.
    bool FlagsClear() const { return m_bFlagsClear; }
    void FlagsInUse() { m_bFlagsClear = false; }
    void FlagsCleared() { m_bFlagsClear = true; }
    void BalanceEdges();
    void RemoveHair();
    CZandroNodeBase* GetNE() const { return m_pNE; }
    CZandroNodeBase* GetNW() const { return m_pNW; }
    CZandroNodeBase* GetSE() const { return m_pSE; }
    CZandroNodeBase* GetSW() const { return m_pSW; }

private:
    friend class CZandroNodeBase;
    friend class CZandroNodeLeaf;
    using NearestFn = void (CZandroNodeBase::*)(const CZandroDPt&, CZandroNode*&, double&);
    // Shared descent of the nearest searches: the child holding p first, the others while
    // nothing sits exactly at p.
    void DescendNearest(const CZandroDPt& p, CZandroNode*& best, double& bestDist, NearestFn fn);
    // FindTol below the root with p rounded once (at), as ContainsTol rounds it at every level.
    // When nothing is found and home is given, *home is the leaf whose box holds p, where
    // Create would route it (the search passes every leaf within the tolerance, that one too),
    // or stays null when no leaf below holds p.
    // A branch held in name only that holds p stands for its leaf that would.
    CZandroNode* FindTolAt(const CZandroDPt& p, const CZandroPt& at, CZandroNodeBase** home = nullptr);
    // FindOrCreateTol below a tree node that holds p: one walk finds or gives the leaf to create in.
    CZandroNode* FindOrCreateTolBelow(const CZandroDPt& p, const CZandroPt& at);
    // FindOrCreateTol on the root from from, the root or a node whose box holds at more than the
    // tolerance inside.
    static CZandroNode* FindOrCreateTolDown(CZandroNodeBase* from, const CZandroDPt& p, const CZandroPt& at);
    // Walk guard: collapses requested during a walk run when the outermost walk ends.
    struct Walk {
        explicit Walk(CZandroNodeTree* t);
        ~Walk();
        CZandroNodeTree* root;
    };
    void CollapseEmpty();
    // Makes the named children (empty), as the levels below would have been made.
    void MakeNamedChildren();
    bool HasChildren() const { return m_pNE != nullptr; }
    CZandroNodeBase* Child(int i) const { return i == 0 ? m_pNE : i == 1 ? m_pNW : i == 2 ? m_pSE : m_pSW; }
    CZandroNodeBase*& ChildRef(int i) { return i == 0 ? m_pNE : i == 1 ? m_pNW : i == 2 ? m_pSE : m_pSW; }
    CZandroNodeBase* RouteByPoint(const CZandroDPt& p) const;
    CZandroNodeBase* RouteByNode(const CZandroDPt& p) const;

    CZandroNodeBase* m_pNE = nullptr;
    CZandroNodeBase* m_pNW = nullptr;
    CZandroNodeBase* m_pSE = nullptr;
    CZandroNodeBase* m_pSW = nullptr;
    // The empty levels below this node held in name only: its children are of depth
    // m_nNamed - 1 (leaves at 1), made by MakeNamedChildren; 0 once made.
    int m_nNamed = 0;
    int m_nWalks = 0;  // root only
    bool m_bCollapsePending = false;
    bool m_bFlagsClear = true;  // root only: new nodes start with their flags clear
};
