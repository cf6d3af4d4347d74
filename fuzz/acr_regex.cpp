// The converter's regular expressions: the first line is the expression, the rest the text it is
// tried on. Captures lie inside the text, and a match stays within its step budget.
#include <string>

#include "FuzzSupport.h"
#include "io/convert/AcrRegex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view input = pxfuzz::AsText(data, size);
    const size_t nl = input.find('\n');
    const std::string_view pattern = input.substr(0, nl);
    const std::string_view text = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
    std::unique_ptr<CAcrRegex> re = CAcrRegex::Compile(pattern);
    if (!re)
        return 0;
    const bool matched = re->Exec(text);
    pxfuzz::Require(re->LastSteps() <= CAcrRegex::kStepBudget + 1, "a match ran over its budget");
    pxfuzz::Require(re->Groups() >= 0 && re->Groups() <= 9, "group count out of range");
    if (!matched)
        return 0;
    pxfuzz::Require(!re->LastOverBudget(), "a match over the budget matched");
    for (int i = 0; i <= re->Groups(); ++i) {
        const int s = re->Start(i), e = re->End(i);
        if (s < 0 && e < 0 && i > 0)
            continue;
        pxfuzz::Require(s >= 0 && s <= e && e <= static_cast<int>(text.size()), "capture outside the text",
                        std::string(pattern), std::to_string(i));
    }
    // The same expression on the same text gives the same match.
    const int s0 = re->Start(0), e0 = re->End(0);
    pxfuzz::Require(re->Exec(text) && re->Start(0) == s0 && re->End(0) == e0, "a second match differs",
                    std::string(pattern));
    return 0;
}
