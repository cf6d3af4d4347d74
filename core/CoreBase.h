#pragma once
// Root of the core collections and geometry objects: a virtual destructor and the
// class-name and size answers every derived class gives about itself.
#include <cstddef>

#include "core/TrelisApi.h"

class TRELIS_API CoreBase {
public:
    CoreBase() = default;
    CoreBase(const CoreBase&) = default;
    CoreBase& operator=(const CoreBase&) = default;
    // Inline: a temporary rectangle or point list is destroyed without a call into the library.
    virtual ~CoreBase() = default;

    // The class's own name without namespace ("CViewport", "CPt3D", ...).
    virtual const char* GetClassName() const;
    const char* GetClassNameA() const { return GetClassName(); }
    // Size in bytes of the most derived object.
    virtual std::size_t SizeOf() const;
};

// Lets a derived class answer both members in one line.
#define CORE_CLASS_INFO(name)                                                                                          \
    const char* GetClassName() const override { return #name; }                                                        \
    std::size_t SizeOf() const override { return sizeof(*this); }
