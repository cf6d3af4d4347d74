// The stored places of the query and pick dialogs: a rectangle "%d %d %d %d", a position
// "%d %d" (also the embedded-passive query's) and column widths. What reads writes back the same way and reads again the same.
#include "FuzzSupport.h"
#include "analysis/passives/PassiveQuery.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/WindowPlacement.h"
#include "view/QueryDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    if (const auto r = ParseDialogRect(text)) {
        const std::string written = FormatDialogRect(*r);
        const auto again = ParseDialogRect(written);
        pxfuzz::Require(again.has_value(), "a written rectangle reads", written);
        pxfuzz::Require(*again == *r, "the rectangle reads back the same", written);
    }
    if (const auto p = ParseQueryDialogPosition(text)) {
        const std::string written = std::to_string(p->first) + " " + std::to_string(p->second);
        const auto again = ParseQueryDialogPosition(written);
        pxfuzz::Require(again.has_value(), "a written position reads", written);
        pxfuzz::Require(*again == *p, "the position reads back the same", written);
    }
    if (const auto p = ParsePassiveQueryPosition(text)) {
        const std::string written = std::to_string(p->first) + " " + std::to_string(p->second);
        const auto again = ParsePassiveQueryPosition(written);
        pxfuzz::Require(again.has_value(), "a written passive query position reads", written);
        pxfuzz::Require(*again == *p, "the passive query position reads back the same", written);
    }
    if (const auto w = ParseColumnWidths(text, 5)) {
        const std::string written = FormatQueryColumnWidths(*w);
        const auto again = ParseColumnWidths(written, 5);
        pxfuzz::Require(again.has_value(), "written widths read", written);
        pxfuzz::Require(*again == *w, "the widths read back the same", written);
    }
    return 0;
}
