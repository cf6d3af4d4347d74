/*
 * Stores every entry already combined with those below it, so the top alone maps a point through
 * the whole nesting and popping needs no recomputation.
 */
#include "core/TransformStack.h"

#include "core/Log.h"

void CTransformStack::Push(const CTransform& t)
{
    CTransform combined = t;
    if (!m_stack.empty())
        m_stack.back().Transform(combined);
    m_stack.push_back(combined);
}

void CTransformStack::Pop()
{
    if (m_stack.empty()) {
        TRELIS_LOG_ASSUME();
        return;
    }
    m_stack.pop_back();
}

const CTransform& CTransformStack::Top() const
{
    static const CTransform identity;
    return m_stack.empty() ? identity : m_stack.back();
}

void CTransformStack::PopTo(int depth)
{
    // A negative depth removes nothing.
    while ((int)m_stack.size() > depth && depth >= 0)
        m_stack.pop_back();
}
