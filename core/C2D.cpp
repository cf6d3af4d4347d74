/*
 * A derived shape that overrides neither method reports this name and size.
 */
#include "core/C2D.h"

const char* C2D::GetClassName() const { return "C2D"; }

std::size_t C2D::SizeOf() const { return sizeof(C2D); }
