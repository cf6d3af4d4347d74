// Mill tab definition files (".tab"): the definitions read from any text are written as a file
// and read back as the same definitions in the same order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "nc/tools/MillTab.h"

namespace {

std::vector<std::unique_ptr<CMillTab>> ReadTabText(std::string_view text, bool keepLoading)
{
    pxfuzz::Lines in(text);
    // The callback gives the same answer whatever message it is passed, so one input takes the
    // same course on each run.
    return ReadMillTabLines(in.Reader(), nullptr, [&](const std::string&) { return keepLoading; });
}

std::string TabFileText(const std::vector<std::unique_ptr<CMillTab>>& tabs)
{
    // The list only borrows the pointers: tabs stays the owner. Its order is kept, which the
    // comparison by index relies on.
    std::vector<const CMillTab*> list;
    for (const auto& t : tabs)
        list.push_back(t.get());
    return MillTabFileText(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    // The lowest bit of the mode is the callback's answer: 6 answers false, 7 true. The second
    // reading answers true in either case.
    const auto first = ReadTabText(pxfuzz::AsText(data, size), (mode & 1) != 0);
    const std::string written = TabFileText(first);
    const auto second = ReadTabText(written, true);
    // The counts come first because the loop indexes second with the positions of first.
    pxfuzz::Require(second.size() == first.size(), "tab file read back with another count", written);
    for (size_t i = 0; i < first.size(); ++i) {
        pxfuzz::Require(first[i]->Name == second[i]->Name && first[i]->Type == second[i]->Type &&
                            first[i]->ToText() == second[i]->ToText(),
                        "tab definition differs after a rewrite", written);
    }
    pxfuzz::Require(TabFileText(second) == written, "tab file written differently after a rewrite", written);
    return 0;
}
