#include "core/CoreBase.h"

CoreBase::~CoreBase() = default;

const char* CoreBase::GetClassName() const { return "CoreBase"; }

std::size_t CoreBase::SizeOf() const { return sizeof(CoreBase); }
