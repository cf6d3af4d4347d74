#pragma once
// Singly linked list {head, tail, count} of TNode {next, value}, and its iterator TIter
// {list, current, previous}. Broken preconditions are reported through LogAssume and the
// operation goes on.
#include <cstddef>
#include <iterator>
#include <utility>

#include "core/CoreBase.h"
#include "core/Log.h"

template <class T>
class TList;
template <class T>
class TIter;

template <class T>
class TNode {
public:
    TNode* next = nullptr;
    T value;

    TNode() : value() {}
    explicit TNode(const T& v) : value(v) {}
    explicit TNode(T&& v) : value(std::move(v)) {}

    TNode* GetNext() const { return next; }
    T& GetValue() { return value; }
    const T& GetValue() const { return value; }
};

template <class T>
class TList : public CoreBase {
public:
    using Node = TNode<T>;

    TList() = default;
    // Appends, in order, a copy of each value of the source (pointers, not the objects).
    TList(const TList& other) : CoreBase(other) { AppendList(other); }
    TList(TList&& other) noexcept : CoreBase(other) { Swap(other); }
    // Deletes every node of this list first, then copies the source's values.
    TList& operator=(const TList& other)
    {
        if (this != &other) {
            DeleteAll();
            AppendList(other);
        }
        return *this;
    }
    TList& operator=(TList&& other) noexcept
    {
        if (this != &other) {
            DeleteAll();
            Swap(other);
        }
        return *this;
    }
    ~TList() override { DeleteAll(); }
    const char* GetClassName() const override { return "TList"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    TIter<T> GetFirst() { return TIter<T>(*this); }

    // Appends a value; returns its node.
    Node* AddTail(const T& v) { return LinkTail(new Node(v)); }
    Node* AddTail(T&& v) { return LinkTail(new Node(std::move(v))); }
    Node* Append(const T& v) { return AddTail(v); }
    // Puts a value in front; returns its node.
    Node* AddHead(const T& v)
    {
        Node* n = new Node(v);
        n->next = m_head;
        m_head = n;
        if (!m_tail)
            m_tail = n;
        ++m_count;
        return n;
    }

    // Appends a copy of each value of another list (itself included: its values as they
    // were before the call).
    void AppendList(const TList& other)
    {
        int left = other.m_count;
        for (Node* n = other.m_head; n && left > 0; n = n->next, --left)
            AddTail(n->value);
    }

    // Deletes every node (not what pointer values point to) and leaves the list empty.
    void DeleteAll()
    {
        Node* n = m_head;
        while (n) {
            Node* nx = n->next;
            delete n;
            n = nx;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }
    void RemoveAll() { DeleteAll(); }

    // Deletes every node and the objects its pointer values point to.
    void DeleteAllObjects()
    {
        for (Node* n = m_head; n; n = n->next)
            delete n->value;
        DeleteAll();
    }

    // Removes and returns the first value; reported and a default value on an empty list.
    T RemoveHead()
    {
        if (!m_head) {
            TRELIS_LOG_ASSUME();
            return T();
        }
        Node* n = m_head;
        m_head = n->next;
        if (!m_head)
            m_tail = nullptr;
        --m_count;
        T v = std::move(n->value);
        delete n;
        return v;
    }

    // Removes the node the iterator stands on; the iterator moves to the next node.
    void Remove(TIter<T>& it) { it.Remove(); }

    // Removes the first node whose value equals v; false when none does.
    bool RemoveValue(const T& v)
    {
        Node* prev = nullptr;
        for (Node* n = m_head; n; prev = n, n = n->next) {
            if (n->value == v) {
                Unlink(prev, n);
                delete n;
                return true;
            }
        }
        return false;
    }

    // First node whose value equals v, or null.
    Node* Find(const T& v) const
    {
        for (Node* n = m_head; n; n = n->next)
            if (n->value == v)
                return n;
        return nullptr;
    }
    bool Contains(const T& v) const { return Find(v) != nullptr; }

    // Node at a position; null (reported) past the end.
    Node* GetNodeAt(int index) const
    {
        if (index < 0 || index >= m_count) {
            TRELIS_LOG_ERROR();
            return nullptr;
        }
        Node* n = m_head;
        while (index-- > 0 && n)
            n = n->next;
        return n;
    }

    void Swap(TList& other) noexcept
    {
        std::swap(m_head, other.m_head);
        std::swap(m_tail, other.m_tail);
        std::swap(m_count, other.m_count);
    }

    // Range-for over the values.
    template <class V, class N>
    class BasicIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;
        BasicIterator() = default;
        explicit BasicIterator(N* n) : m_n(n) {}
        V& operator*() const { return m_n->value; }
        V* operator->() const { return &m_n->value; }
        BasicIterator& operator++()
        {
            m_n = m_n->next;
            return *this;
        }
        BasicIterator operator++(int)
        {
            BasicIterator t = *this;
            m_n = m_n->next;
            return t;
        }
        bool operator==(const BasicIterator& o) const { return m_n == o.m_n; }
        bool operator!=(const BasicIterator& o) const { return m_n != o.m_n; }

    private:
        N* m_n = nullptr;
    };
    using iterator = BasicIterator<T, Node>;
    using const_iterator = BasicIterator<const T, const Node>;
    iterator begin() { return iterator(m_head); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(m_head); }
    const_iterator end() const { return const_iterator(); }

private:
    friend class TIter<T>;

    Node* LinkTail(Node* n)
    {
        n->next = nullptr;
        if (!m_tail) {
            // A list without a tail must have no head either.
            if (m_head) {
                TRELIS_LOG_ASSUME();
                Node* last = m_head;
                while (last->next)
                    last = last->next;
                m_tail = last;
            }
        }
        if (m_tail)
            m_tail->next = n;
        else
            m_head = n;
        m_tail = n;
        ++m_count;
        return n;
    }

    void Unlink(Node* prev, Node* n)
    {
        if (prev)
            prev->next = n->next;
        else
            m_head = n->next;
        if (m_tail == n)
            m_tail = prev;
        --m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

template <class T>
class TIter {
public:
    using Node = TNode<T>;

    // At the first node of the list.
    explicit TIter(TList<T>& list) : m_list(&list), m_cur(list.m_head), m_prev(nullptr) {}
    // On a list that may be null (reported).
    explicit TIter(TList<T>* list) : m_list(list), m_cur(nullptr), m_prev(nullptr)
    {
        if (!list)
            TRELIS_LOG_ASSUME();
        else
            m_cur = list->m_head;
    }
    // On a node; the node before it is found by walking from the head (none when the node
    // is the head or not in the list).
    TIter(TList<T>& list, Node* node) : m_list(&list), m_cur(node), m_prev(nullptr)
    {
        if (node && node != list.m_head) {
            for (Node* n = list.m_head; n; n = n->next) {
                if (n->next == node) {
                    m_prev = n;
                    break;
                }
            }
        }
    }

    bool IsValid() const { return m_cur != nullptr; }
    explicit operator bool() const { return m_cur != nullptr; }
    Node* GetNode() const { return m_cur; }
    Node* GetPrevNode() const { return m_prev; }
    TList<T>* GetList() const { return m_list; }

    // The current value; reported (and a default value) past the end.
    T& Get()
    {
        if (!m_cur) {
            TRELIS_LOG_ERROR();
            static thread_local T s_none;
            s_none = T();
            return s_none;
        }
        return m_cur->value;
    }
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

    // Moves to the next node; false when it was already past the end.
    bool Next()
    {
        if (!m_cur)
            return false;
        m_prev = m_cur;
        m_cur = m_cur->next;
        return true;
    }
    TIter& operator++()
    {
        Next();
        return *this;
    }
    // Back to the first node.
    void Reset()
    {
        m_prev = nullptr;
        m_cur = m_list ? m_list->m_head : nullptr;
    }

    // Puts a value before the current node, or at the tail when there is none; the new
    // node becomes the previous node and the count grows by one.
    Node* Insert(const T& v)
    {
        if (!m_list) {
            TRELIS_LOG_ASSUME();
            return nullptr;
        }
        if (!m_cur) {
            Node* n = m_list->AddTail(v);
            m_prev = n;
            return n;
        }
        if (!Linked()) {
            TRELIS_LOG_ASSUME();
            return nullptr;
        }
        Node* n = new Node(v);
        n->next = m_cur;
        if (m_prev)
            m_prev->next = n;
        else
            m_list->m_head = n;
        m_prev = n;
        ++m_list->m_count;
        return n;
    }

    // Removes the current node; the iterator moves to the node after it. False (reported)
    // when there is no current node.
    bool Remove()
    {
        if (!m_list || !m_cur) {
            TRELIS_LOG_ERROR();
            return false;
        }
        if (!Linked()) {
            TRELIS_LOG_ASSUME();
            return false;
        }
        Node* n = m_cur;
        m_cur = n->next;
        m_list->Unlink(m_prev, n);
        delete n;
        return true;
    }

    // Removes the current node and returns its value.
    T Detach()
    {
        if (!m_list || !m_cur) {
            TRELIS_LOG_ERROR();
            return T();
        }
        T v = std::move(m_cur->value);
        Remove();
        return v;
    }

private:
    // The current node sits where the iterator believes it does.
    bool Linked() const { return m_prev ? m_prev->next == m_cur : m_list->m_head == m_cur; }

    TList<T>* m_list;
    Node* m_cur;
    Node* m_prev;
};
