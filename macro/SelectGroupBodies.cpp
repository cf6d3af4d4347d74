// The SELECTGROUP block's MODE (also OPERATION) and GO: 0 clears the select group, 3 inverts it,
// 1 adds to it and 2 removes from it in the group filter's selection mode (BY), picking at the
// line's points; another mode does nothing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Session.h"
#include "macro/CoordinateList.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"

namespace selectgroup {
namespace {

constexpr int kSelectGroupBlock = 0xB009;
constexpr int kModeAdd = 1;

int& Operation()
{
    static CSessionValue<int> operation(SessionTier::Commands, "macro.selectGroupMode", kModeAdd);
    return *operation;
}

bool Mode(const tagMACKEYWORD&, std::string_view args)
{
    const tagMACSETTING s = FirstMacroSetting(args);
    const std::int64_t n = RoundMacroValue(s.number);
    if (!s.given || s.isText || n < INT32_MIN || n > INT32_MAX)
        MacroError(kMacroSyntax, "SELECTGROUP: Invalid 'MODE' value");
    Operation() = static_cast<int>(n);
    return true;
}

bool Go(const tagMACKEYWORD&, std::string_view args)
{
    const int mode = Operation();
    switch (mode) {
    case 0:
    case 3:
        MacroShell().SelectGroupCommand(mode);
        break;
    case 1:
    case 2: {
        // A bad list stops the macro before the pick starts.
        const std::vector<tagMACROCOORD> entries = ParseMacroCoordinates(args);
        if (MacroShell().SelectGroupCommand(mode))
            MacroShell().FeedInteractiveCommand(entries);
        break;
    }
    default:
        break;
    }
    return true;
}

}  // namespace
}  // namespace selectgroup

int MacroSelectGroupOperation() { return selectgroup::Operation(); }

void RegisterSelectGroupBodies()
{
    AddBlockBody(selectgroup::kSelectGroupBlock, "MODE", selectgroup::Mode);
    AddBlockBody(selectgroup::kSelectGroupBlock, "OPERATION", selectgroup::Mode);
    AddBlockBody(selectgroup::kSelectGroupBlock, "GO", selectgroup::Go);
}
