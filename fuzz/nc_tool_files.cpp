// The NC tool files and lines: the tool definition file (and its text form), converted tool lists,
// the tool lines of older design files and a single tool line. What is written reads back the same.
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolFiles.h"
#include "nc/tools/NCToolTable.h"

namespace {

void ToolFile(std::string_view text)
{
    CNCToolTable first("Fuzz");
    if (!first.ReadToolFile(pxfuzz::InputFile("tools.tdf", text)))
        return;
    const std::string copy = pxfuzz::WorkFolder() + "/tmp/copy.tdf";
    pxfuzz::Require(first.WriteToolFile(copy, true), "tool file not written");
    CNCToolTable second("Other");
    pxfuzz::Require(second.ReadToolFile(copy), "written tool file refused");
    pxfuzz::Require(second.SameTools(first), "tool file differs after a rewrite");
}

void TextToolFile(std::string_view text)
{
    pxfuzz::Lines in(text);
    CNCToolTable table("Fuzz");
    table.ReadTextToolFile(in.Reader(), "tools.txt");
}

void ToolList(std::string_view text, bool quiet)
{
    CNCToolTable table("Fuzz");
    table.ImportToolList(pxfuzz::InputFile("tools.map", text), quiet);
}

void LegacyLines(std::string_view text)
{
    pxfuzz::Lines in(text);
    CNCToolTable table("DrillTools", NC_TOOL_DRILL);
    ReadLegacyToolLines(in.Reader(), table);
}

// A tool read from any line is written; what is written reads back as the same tool and is written
// the same way (rates are written with six decimals, so the first read may hold more).
void ToolLine(std::string_view text)
{
    pxfuzz::Lines in(text);
    CNCTool first;
    if (!first.Read(in.Reader()))
        return;
    const std::string written = pxfuzz::Written([&](std::FILE* f) { return first.Write(f); }, "tool not written");
    pxfuzz::Lines again(written);
    CNCTool second;
    pxfuzz::Require(second.Read(again.Reader()), "written tool refused", written);
    const std::string rewritten = pxfuzz::Written([&](std::FILE* f) { return second.Write(f); }, "tool not written");
    pxfuzz::Require(rewritten == written, "tool written differently after a rewrite", written, rewritten);
    pxfuzz::Lines third(rewritten);
    CNCTool back;
    pxfuzz::Require(back.Read(third.Reader()) && back.IsEqual(second), "tool differs after a rewrite", rewritten);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view text = pxfuzz::AsText(data, size);
    switch (mode % 6) {
    case 0:
        ToolFile(text);
        break;
    case 1:
        TextToolFile(text);
        break;
    case 2:
        ToolList(text, true);
        break;
    case 3:
        ToolList(text, false);
        break;
    case 4:
        LegacyLines(text);
        break;
    default:
        ToolLine(text);
        break;
    }
    return 0;
}
