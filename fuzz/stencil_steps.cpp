// Step thickness sections ("$StencilStepData"): the lines read, written and read again alike.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "layers/StencilSteps.h"

namespace {

std::vector<CST_Data> ReadStepText(std::string_view text)
{
    std::vector<CST_Data> list;
    ReadStepThicknessSection(list, [&text](std::string& line) {
        if (text.empty())
            return false;
        const std::size_t end = text.find('\n');
        line.assign(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return true;
    });
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::vector<CST_Data> first = ReadStepText(pxfuzz::AsText(data, size));
    const std::string written = WriteStepThicknessSection(first);
    const std::vector<CST_Data> second = ReadStepText(written);
    pxfuzz::Require(second.size() == first.size(), "a written step record does not read back", written);
    const std::string again = WriteStepThicknessSection(second);
    pxfuzz::Require(again == written, "step records differ after a rewrite", written, again);
    return 0;
}
