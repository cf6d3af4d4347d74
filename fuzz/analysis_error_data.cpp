// The data part of analysis error lines: the first byte picks the error type; the data is read,
// written in file form, read into a new error of the type and written again, and the two must
// agree.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "analysis/ErrorClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const int type = mode % 188;
    std::unique_ptr<CAnalysisError> first(CreateAnalysisError(type));
    if (!first)
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    first->ReadData(text.c_str());
    const std::string written = first->FormatData(true);
    first->FormatData(false);
    first->GetDescription(0);
    std::unique_ptr<CAnalysisError> second(CreateAnalysisError(type));
    second->ReadData(written.c_str());
    pxfuzz::Require(second->FormatData(true) == written, "error data differs after a rewrite", written,
                    second->FormatData(true));
    return 0;
}
