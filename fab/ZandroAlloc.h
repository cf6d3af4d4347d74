// Allocation of polygon-library objects for callers that treat running out of memory as "no
// object": the library's pools throw the program's out-of-memory exception, these give null.
#pragma once

#include <new>
#include <utility>

#include "core/Exceptions.h"
#include "libs/polygon/ZandroEdge.h"
#include "libs/polygon/ZandroEdgeTree.h"
#include "libs/polygon/ZandroNodeTree.h"
#include "libs/polygon/ZandroPEdge.h"

// A new T of the arguments; null when memory could not be had.
template <class T, class... Args>
T* NewZandro(Args&&... args) noexcept
{
    try {
        return new T(std::forward<Args>(args)...);
    } catch (const CMallocException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <class... Args>
CZandroEdge* NewZandroEdge(Args&&... args) noexcept
{
    return NewZandro<CZandroEdge>(std::forward<Args>(args)...);
}
template <class... Args>
CZandroPEdge* NewZandroPEdge(Args&&... args) noexcept
{
    return NewZandro<CZandroPEdge>(std::forward<Args>(args)...);
}
template <class... Args>
CZandroEdgeTree* NewZandroEdgeTree(Args&&... args) noexcept
{
    return NewZandro<CZandroEdgeTree>(std::forward<Args>(args)...);
}
template <class... Args>
CZandroNodeTree* NewZandroNodeTree(Args&&... args) noexcept
{
    return NewZandro<CZandroNodeTree>(std::forward<Args>(args)...);
}
