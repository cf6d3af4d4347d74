#pragma once
// Node of an organiser tree: text height, rectangle, children (not owned), a value, a
// location and a user-data pointer.
#include <cstdint>

#include "core/CoreBase.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "core/TRct.h"

class TRELIS_API COrgNode : public CoreBase {
public:
    COrgNode() = default;
    // Fields and the child list (the same child pointers).
    COrgNode(const COrgNode&) = default;
    COrgNode& operator=(const COrgNode&) = default;
    ~COrgNode() override;
    const char* GetClassName() const override;
    std::size_t SizeOf() const override;

    // Appends a child; a null node is reported and not added.
    void AddChild(COrgNode* node);
    TIter<COrgNode*> GetFirstChild() { return TIter<COrgNode*>(m_children); }
    TList<COrgNode*>& GetChildren() { return m_children; }
    const TList<COrgNode*>& GetChildren() const { return m_children; }
    int GetChildCount() const { return m_children.GetCount(); }

    TPt<int> GetLoc() const { return TPt<int>(m_x, m_y); }
    void SetLoc(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    const TRct<int>& GetRect() const { return m_rect; }
    void SetRect(const TRct<int>& r);
    int GetTextHeight() const { return m_textHeight; }
    // h <= 0 is reported and still stored.
    void SetTextHeight(int h);
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* p) { m_userData = p; }
    int GetValue() const { return m_value; }
    void SetValue(int v) { m_value = v; }
    void* GetOwner() const { return m_owner; }
    void SetOwner(void* p) { m_owner = p; }

private:
    void* m_owner = nullptr;
    int m_textHeight = 0;
    TRct<int> m_rect;
    TList<COrgNode*> m_children;
    int m_value = 0;
    int m_x = 0;
    int m_y = 0;
    void* m_userData = nullptr;
};
