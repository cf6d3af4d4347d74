// The import wizard's stored forms (its window rectangle, the column orders and widths of its
// lists) on any text: what parses writes back and parses again the same.
#include "FuzzSupport.h"
#include "io/import/wizard/WizardSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    for (std::size_t count : {std::size_t{2}, std::size_t{5}}) {
        const auto columns = ParseWizardColumns(text, count);
        if (!columns)
            continue;
        pxfuzz::Require(columns->size() == count, "one pair per column", text);
        const std::string written = FormatWizardColumns(*columns);
        const auto again = ParseWizardColumns(written, count);
        pxfuzz::Require(again.has_value() && *again == *columns, "the columns read back the same", written);
    }
    if (const auto rect = ParseWizardPosition(text)) {
        pxfuzz::Require((*rect)[2] >= 1 && (*rect)[3] >= 1, "a rectangle has a size", text);
        const std::string written = FormatWizardPosition(*rect);
        const auto again = ParseWizardPosition(written);
        pxfuzz::Require(again.has_value() && *again == *rect, "the rectangle reads back the same", written);
    }
    return 0;
}
