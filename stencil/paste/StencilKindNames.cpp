/*
 * Gives the analysis a stencil shape kind's display name by casting the number to
 * StencilShapeKind, through one shared object without state.
 */
#include "stencil/paste/StencilKindNames.h"

#include <string>

#include "analysis/ErrorClasses.h"
#include "stencil/StencilShape.h"

namespace {

class CStencilKindNames final : public IStencilKindNames {
public:
    std::string KindName(int kind) override { return GetStencilShapeKindName(static_cast<StencilShapeKind>(kind)); }
};

}  // namespace

IStencilKindNames& ProgramStencilKindNames()
{
    static CStencilKindNames names;
    return names;
}
