// The Analysis tab's stored "Group Method": any text gives four switches, which write back as a
// text that reads the same.
#include "FuzzSupport.h"
#include "navigator/AnalysisTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string input(pxfuzz::AsText(data, size));
    const std::array<bool, 4> switches = CNavAnalysisTree::ParseGroupMethod(input);
    const std::string text = CNavAnalysisTree::FormatGroupMethod(switches);
    pxfuzz::Require(CNavAnalysisTree::ParseGroupMethod(text) == switches, "the switches read back the same", text);
    const int method = CNavAnalysisTree::MethodOfSwitches(switches);
    pxfuzz::Require(method >= 0 && method <= 4, "a method of the menu", text);
    return 0;
}
