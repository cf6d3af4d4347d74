// Parameter texts of analysis checks: the first byte picks the check type (a registry row) and
// whether the text is read in file or display form; the value is then written in file form, read
// into a new check and written again, and the two must agree.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "analysis/AnalysisCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const int row = (mode & 0x7f) % 114;
    const bool fileForm = (mode & 0x80) == 0;
    const int type = GetCheckTypeRow(row).type;
    std::unique_ptr<CAnalysisCheck> first(CreateAnalysisCheck(type, true));
    if (!first)
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    first->SetValueText(text.c_str(), fileForm);
    const std::string written = first->GetValueText(true);
    first->GetValueText(false);
    first->GetRuleText();
    std::unique_ptr<CAnalysisCheck> second(CreateAnalysisCheck(type, true));
    second->SetValueText(written.c_str(), true);
    pxfuzz::Require(second->GetValueText(true) == written, "check value differs after a rewrite", written,
                    second->GetValueText(true));
    return 0;
}
