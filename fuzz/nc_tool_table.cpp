// The NC tool-table section (the lines after "\t$NCToolTable"): a table read, written and read again
// is the same table and writes the same text.
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "nc/tools/NCToolTable.h"

namespace {

std::string Written(const CNCToolTable& table)
{
    return pxfuzz::Written([&](std::FILE* f) { return table.Write(f); }, "tool table not written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    pxfuzz::Lines in(pxfuzz::AsText(data, size));
    CNCToolTable first("Fuzz");
    if (!first.Read([&](std::string& line) { return in.Next(line); }, nullptr))
        return 0;
    const std::string written = Written(first);
    pxfuzz::Lines again(written);
    std::string header;
    pxfuzz::Require(again.Next(header), "tool table written without a header");
    CNCToolTable second("Other");
    pxfuzz::Require(second.Read([&](std::string& line) { return again.Next(line); }, nullptr),
                    "written tool table refused", written);
    const std::string rewritten = Written(second);
    pxfuzz::Require(rewritten == written, "tool table differs after a rewrite", written, rewritten);
    pxfuzz::Require(second.IsEqual(first), "tool table differs after a rewrite", written);
    return 0;
}
