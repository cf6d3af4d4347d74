// Converter descriptions (.acr) as the engine loads them: statements, settings and texts stay
// within their bounds, and a second load of the same text gives the same converter.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrXtension.h"

namespace {

int Load(std::string_view text, int kind)
{
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    pxfuzz::Require(f != nullptr, "no memory stream");
    const int n = LoadConverterDescription(f, kind);
    std::fclose(f);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // No converter extension is loaded: libFuzzer's coverage of an instrumented library is gone
    // once the library is unloaded again (the Tollet extension has a target of its own).
    static const bool noExtensions = [] {
        SetXtensionFolder(pxfuzz::WorkFolder() + "/no-extensions");
        return true;
    }();
    (void)noExtensions;
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode) || size == 0)
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    const int kind = mode % 4;
    const int first = Load(text, kind);
    tagACRSTATE& st = AcrState();
    pxfuzz::Require(st.statementCount >= 0 && st.statementCount <= kAcrMaxStatements, "statement count out of range");
    pxfuzz::Require(st.name.size() <= kAcrMaxText && st.version.size() <= kAcrMaxText, "name or version too long");
    pxfuzz::Require(st.padding >= 0, "negative padding");
    const std::string name = st.name;
    const int statements = st.statementCount;
    const int second = Load(text, kind);
    pxfuzz::Require(first == second && AcrState().statementCount == statements && AcrState().name == name,
                    "a description loads differently the second time", text);
    ResetAcrState();
    return 0;
}
