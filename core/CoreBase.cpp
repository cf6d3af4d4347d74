/*
 * A derived class that overrides neither method answers as the root.
 */
#include "core/CoreBase.h"

const char* CoreBase::GetClassName() const { return "CoreBase"; }

std::size_t CoreBase::SizeOf() const { return sizeof(CoreBase); }
