// The NC tool setup lists' stored column layouts and typed cell numbers: a layout that parses
// writes back and parses again the same; a typed number is always finite.
#include <cmath>

#include "FuzzSupport.h"
#include "io/nc/NcToolListModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string input(pxfuzz::AsText(data, size));
    pxfuzz::Require(std::isfinite(LeadingNumber(input)), "a typed number is finite", input);
    const std::vector<tagNCLISTCOLUMN> layout = ParseColumnLayout(input, 14);
    pxfuzz::Require(layout.size() <= 14, "at most one pair per column", input);
    if (layout.empty())
        return 0;
    const std::string text = FormatColumnLayout(layout);
    const std::vector<tagNCLISTCOLUMN> again = ParseColumnLayout(text, 14);
    pxfuzz::Require(again.size() == layout.size(), "written layout parses", text);
    for (size_t i = 0; i < again.size() && i < layout.size(); ++i)
        pxfuzz::Require(again[i].position == layout[i].position && again[i].width == layout[i].width,
                        "the layout reads back the same", text);
    pxfuzz::Require(FormatColumnLayout(again) == text, "the layout writes back the same", text);
    return 0;
}
