// A customised tool bar's "Buttons" text: a list that reads is written back and reads again the
// same; one that does not read leaves the list untouched.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "appsvc/ToolbarLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view text = pxfuzz::AsText(data, size);
    std::vector<int> first = {-1};
    if (!ParseBarButtons(text, first)) {
        pxfuzz::Require(first == std::vector<int>{-1}, "a refused list changed the buttons");
        return 0;
    }
    pxfuzz::Require(static_cast<int>(first.size()) <= kMaxBarButtons, "more buttons than a bar holds");
    for (int id : first)
        pxfuzz::Require(id >= 0 && id <= 65535, "an identifier out of range", std::to_string(id));
    const std::string written = FormatBarButtons(first);
    std::vector<int> second;
    pxfuzz::Require(ParseBarButtons(written, second) && second == first, "the written list reads back otherwise",
                    written);
    return 0;
}
