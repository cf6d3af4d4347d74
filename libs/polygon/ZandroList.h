#pragma once
// TZandroList: the polygon library's one collection. A circular doubly linked ring with a
// head and a count; nodes come from a pool per value type. Values are always pointers to
// library objects. The list owns its nodes; only Delete, DeleteAll and assignment destroy
// the values, every other removal leaves them to the caller. A node ring also links entries
// kept inside its edges, which it never frees: those only come and go by Add, Insert and Remove.
#include "libs/polygon/ZandroMem.h"

template <class T>
class TZandroNode {
public:
    TZandroNode() = default;
    explicit TZandroNode(T obj) : m_Obj(obj) {}
    ~TZandroNode() = default;
    TZandroNode(const TZandroNode&) = default;
    TZandroNode& operator=(const TZandroNode&) = default;

    T Obj() const { return m_Obj; }
    void SetObj(T obj) { m_Obj = obj; }
    TZandroNode* Next() const { return m_pNext; }  // raw ring neighbour
    TZandroNode* Prev() const { return m_pPrev; }
    // Only for lists of polygon edges: sets the held edge's mark.
    void SetMark(bool mark = true)
    {
        if (m_Obj)
            m_Obj->SetMark(mark);
    }

    // One pool a node type (1000 nodes a block), made at compile time: every new and delete
    // reaches it directly.
    static CZandroMemBlcks& Pool() { return s_Pool.Get(); }
    static void* operator new(size_t) { return Pool().Alloc(); }
    static void operator delete(void* p)
    {
        if (p)
            Pool().Free(p);
    }

    // The value next to the forward link, which every walk reads with it.
    T m_Obj = nullptr;
    TZandroNode* m_pNext = nullptr;
    TZandroNode* m_pPrev = nullptr;

private:
    static CZandroLastingPool s_Pool;
};

template <class T>
constinit CZandroLastingPool TZandroNode<T>::s_Pool{sizeof(TZandroNode<T>), 1000};

template <class T>
class TZandroList {
public:
    using Node = TZandroNode<T>;

    TZandroList() = default;
    TZandroList(const TZandroList& src)
    {
        for (Node* n = src.GetStart(); n; n = src.GetNext(n))
            Add(n->m_Obj);
    }
    ~TZandroList() { FreeNodes(); }

    // Destroys this list's values, then shares the other list's values with new nodes.
    TZandroList& operator=(const TZandroList& src)
    {
        if (this == &src)
            return *this;
        DeleteAll();
        for (Node* n = src.GetStart(); n; n = src.GetNext(n))
            Add(n->m_Obj);
        return *this;
    }
    // Moves every node of the other list to the end of this one.
    TZandroList& operator+=(TZandroList& other)
    {
        InsertBefore(&other, nullptr);
        return *this;
    }

    bool IsEmpty() const { return m_pHead == nullptr; }
    int GetCount() const { return m_nCount; }
    Node* GetStart() const { return m_pHead; }
    Node* GetLast() const { return m_pHead ? m_pHead->m_pPrev : nullptr; }
    Node* GetNext(const Node* n) const
    {
        if (!n || n->m_pNext == m_pHead)
            return nullptr;
        return n->m_pNext;
    }
    Node* GetPrev(const Node* n) const
    {
        if (!n || n == m_pHead)
            return nullptr;
        return n->m_pPrev;
    }

    Node* Add(T obj) { return Add(new Node(obj)); }
    Node* Add(Node* n)
    {
        LinkBefore(n, m_pHead);
        return n;
    }
    // After `after`; a null `after` puts the node in front as the new head.
    Node* Insert(T obj, Node* after) { return Insert(new Node(obj), after); }
    Node* Insert(Node* n, Node* after)
    {
        if (!after) {
            LinkBefore(n, m_pHead);
            m_pHead = n;
        } else {
            LinkBefore(n, after->m_pNext);
        }
        return n;
    }
    // Before `before`; before the head it becomes the head; a null `before` appends.
    Node* InsertBefore(T obj, Node* before) { return InsertBefore(new Node(obj), before); }
    Node* InsertBefore(Node* n, Node* before)
    {
        if (!before) {
            LinkBefore(n, m_pHead);
        } else {
            const bool head = before == m_pHead;
            LinkBefore(n, before);
            if (head)
                m_pHead = n;
        }
        return n;
    }
    // Splices all nodes of the other list after `after` (null: in front); the other empties.
    void Insert(TZandroList* other, Node* after)
    {
        if (!other || other->IsEmpty() || other == this)
            return;
        if (IsEmpty()) {
            TakeRing(*other);
            return;
        }
        Node* first = other->m_pHead;
        Node* last = first->m_pPrev;
        Node* at = after ? after : m_pHead->m_pPrev;
        Node* follow = at->m_pNext;
        at->m_pNext = first;
        first->m_pPrev = at;
        last->m_pNext = follow;
        follow->m_pPrev = last;
        if (!after)
            m_pHead = first;
        m_nCount += other->m_nCount;
        other->m_pHead = nullptr;
        other->m_nCount = 0;
    }
    // Splices before `before` (the other's head becomes the head when `before` is the head),
    // or at the tail when `before` is null.
    void InsertBefore(TZandroList* other, Node* before)
    {
        if (!other || other->IsEmpty() || other == this)
            return;
        if (IsEmpty()) {
            TakeRing(*other);
            return;
        }
        Node* first = other->m_pHead;
        const bool newHead = before == m_pHead;
        Node* at = before ? before->m_pPrev : m_pHead->m_pPrev;
        Node* last = first->m_pPrev;
        Node* follow = at->m_pNext;
        at->m_pNext = first;
        first->m_pPrev = at;
        last->m_pNext = follow;
        follow->m_pPrev = last;
        if (newHead)
            m_pHead = first;
        m_nCount += other->m_nCount;
        other->m_pHead = nullptr;
        other->m_nCount = 0;
    }

    Node* Pop()
    {
        Node* n = m_pHead;
        if (n)
            Remove(n);
        return n;
    }
    T PopObj()
    {
        Node* n = Pop();
        if (!n)
            return nullptr;
        T obj = n->m_Obj;
        delete n;
        return obj;
    }
    // Unlinks the node; neither the node nor its value is freed.
    void Remove(Node* n)
    {
        if (!n || m_nCount <= 0)
            return;
        if (m_nCount > 1) {
            if (n == m_pHead)
                m_pHead = n->m_pNext;
            n->m_pPrev->m_pNext = n->m_pNext;
            n->m_pNext->m_pPrev = n->m_pPrev;
        } else {
            m_pHead = nullptr;
        }
        n->m_pNext = n->m_pPrev = nullptr;
        --m_nCount;
    }
    void DeleteNode(Node* n)
    {
        if (!n)
            return;
        Remove(n);
        delete n;
    }
    // Destroys the value (its class pool takes it back), then frees the node.
    void Delete(Node* n)
    {
        if (!n)
            return;
        T obj = n->m_Obj;
        n->m_Obj = nullptr;
        if (obj)
            delete obj;
        DeleteNode(n);
    }
    void DeleteAll()
    {
        if (!m_pHead)
            return;
        m_pHead->m_pPrev->m_pNext = nullptr;  // cut the ring after the last node
        while (m_pHead) {
            Node* n = m_pHead;
            m_pHead = n->m_pNext;
            T obj = n->m_Obj;
            n->m_Obj = nullptr;
            if (obj)
                delete obj;
            delete n;
        }
        m_nCount = 0;
    }
    // Empties the list, then frees its nodes front to back, each before its value goes to f:
    // what popping them one by one does, without relinking the ring at every step.
    template <class F>
    void FreeNodesEach(F f)
    {
        Node* n = m_pHead;
        if (!n)
            return;
        n->m_pPrev->m_pNext = nullptr;  // cut the ring after the last node
        m_pHead = nullptr;
        m_nCount = 0;
        while (n) {
            Node* next = n->m_pNext;
            T obj = n->m_Obj;
            delete n;
            f(obj);
            n = next;
        }
    }
    Node* InList(T obj) const
    {
        for (Node* n = GetStart(); n; n = GetNext(n))
            if (n->m_Obj == obj)
                return n;
        return nullptr;
    }
    void SetHead(Node* n)
    {
        if (n)
            m_pHead = n;
    }
    // Swaps values from both ends inwards; the nodes keep their places.
    void Reverse()
    {
        if (m_nCount < 2)
            return;
        Node* a = m_pHead;
        Node* b = m_pHead->m_pPrev;
        while (a != b) {
            T t = a->m_Obj;
            a->m_Obj = b->m_Obj;
            b->m_Obj = t;
            a = a->m_pNext;
            if (a == b)
                break;
            b = b->m_pPrev;
        }
    }

private:
    // Links n before `at` (at the tail when `at` is the head); an empty list gets a ring of one.
    void LinkBefore(Node* n, Node* at)
    {
        if (!m_pHead) {
            n->m_pNext = n->m_pPrev = n;
            m_pHead = n;
        } else {
            if (!at)
                at = m_pHead;
            n->m_pNext = at;
            n->m_pPrev = at->m_pPrev;
            at->m_pPrev->m_pNext = n;
            at->m_pPrev = n;
        }
        ++m_nCount;
    }
    void TakeRing(TZandroList& other)
    {
        m_pHead = other.m_pHead;
        m_nCount = other.m_nCount;
        other.m_pHead = nullptr;
        other.m_nCount = 0;
    }
    void FreeNodes()
    {
        if (!m_pHead)
            return;
        m_pHead->m_pPrev->m_pNext = nullptr;
        while (m_pHead) {
            Node* n = m_pHead;
            m_pHead = n->m_pNext;
            delete n;
        }
        m_nCount = 0;
    }

    Node* m_pHead = nullptr;
    int m_nCount = 0;
};
