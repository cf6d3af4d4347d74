#include "core/OrgNode.h"

#include "core/Log.h"

COrgNode::~COrgNode() = default;

const char* COrgNode::GetClassName() const { return "COrgNode"; }

std::size_t COrgNode::SizeOf() const { return sizeof(COrgNode); }

void COrgNode::AddChild(COrgNode* node)
{
    if (!node) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_children.AddTail(node);
}

void COrgNode::SetRect(const TRct<int>& r) { m_rect.Set(r.x1, r.y1, r.x2, r.y2); }

void COrgNode::SetTextHeight(int h)
{
    if (h <= 0)
        TRELIS_LOG_ASSUME();
    m_textHeight = h;
}
