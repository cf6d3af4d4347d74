// Tool converter descriptions read into the tool converter editor's model: a model read, with
// every statement taken as matched, is written, read again and written the same.
#include <string>

#include "FuzzSupport.h"
#include "io/convert/AcrXtension.h"
#include "io/convert/ToolConverter.h"

namespace {

// What the editor writes: the statements that matched its sample lines; here all of them.
std::string Written(CToolConverterDialog& d)
{
    d.tPrefix = true;
    for (CToolLineFormat& f : d.formats) {
        f.matched = true;
        for (CToolConverterPlatedEntry& g : f.groups) {
            g.matched = true;
            g.valueMatched.assign(g.values.size(), true);
        }
    }
    return d.ConverterText("fuzz.acr");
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
    CToolConverterDialog first;
    if (!first.LoadConverterText(std::string(pxfuzz::AsText(data, size))).empty())
        return 0;
    const std::string written = Written(first);
    CToolConverterDialog second;
    const std::string error = second.LoadConverterText(written);
    pxfuzz::Require(error.empty(), "a written description does not read back", written, error);
    const std::string rewritten = Written(second);
    pxfuzz::Require(rewritten == written, "a description differs after a rewrite", written, rewritten);
    return 0;
}
