// COPY's and MOVE's INPLACE line: taken as a switch and changing nothing, since Copy and Move
// always place their items at the offset the GO line gives. The recorder writes it as $$NO.
#include <string_view>

#include "macro/Macro.h"
#include "macro/MacroBodies.h"

namespace copymovebodies {
namespace {

constexpr int kCopyBlock = 0xB061;
constexpr int kMoveBlock = 0xB065;

bool InPlace(const tagMACKEYWORD&, std::string_view args)
{
    // A line without a switch is the syntax error, as every switch line's.
    if (!FirstMacroSetting(args).given)
        MacroError(kMacroSyntax);
    return true;
}

}  // namespace
}  // namespace copymovebodies

void RegisterCopyMoveBodies()
{
    AddBlockBody(copymovebodies::kCopyBlock, "INPLACE", copymovebodies::InPlace);
    AddBlockBody(copymovebodies::kMoveBlock, "INPLACE", copymovebodies::InPlace);
}
