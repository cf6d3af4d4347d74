// The intrinsic macro file ("%AM<name>" lines, one statement a line, "%"): the macros read, written in
// the same form and read again write the same text.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApMacro.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"

namespace {

std::string Written(const CApertureList& list)
{
    std::string text;
    for (const tagAPMACRO* m = list.GetMacroList(); m; m = m->next) {
        text += "%AM" + m->name + "*\n";
        m->WriteText([&](const std::string& line) { text += line; }, nullptr, false);
        text += "%\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList first(false);
    CApTextFile file{std::string(pxfuzz::AsText(data, size))};
    first.ReadIntrinsics(file);
    const std::string written = Written(first);
    CApertureList second(false);
    CApTextFile back{written};
    second.ReadIntrinsics(back);
    const std::string again = Written(second);
    pxfuzz::Require(again == written, "macro file differs after a rewrite", written, again);
    return 0;
}
