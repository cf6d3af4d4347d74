#pragma once
// Nested placements: each push puts a placement inside the ones below it, and points are taken
// through all of them at once.
#include <vector>

#include "core/Transform.h"
#include "core/TrelisApi.h"

class TRELIS_API CTransformStack {
public:
    // A point through the new top goes through t first, then through what was the top.
    void Push(const CTransform& t);
    // Popping an empty stack is reported and does nothing.
    void Pop();
    int GetDepth() const { return (int)m_stack.size(); }
    // The combined placement (the identity when empty).
    const CTransform& Top() const;
    void Transform(TPt<int>& p) const { Top().Transform(p); }
    TPt<int> Apply(const TPt<int>& p) const { return Top().Apply(p); }
    // Back to the given depth (what a way out of a nested walk needs).
    void PopTo(int depth);

private:
    std::vector<CTransform> m_stack;
};
