// The tests' FATF reader over arbitrary text: it refuses or reads, never crashes, and what it
// reads it reads the same way again from the records it kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/FatfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pxtest::FatfFile file;
    std::string error;
    if (!pxtest::ReadFatf(text, file, &error))
        return 0;
    // The records written back one a line, each section closed, read again: the same parts and nets.
    std::string again;
    for (const std::string& line : file.header)
        again += line + "\r\n";
    for (const std::string& section : file.sections) {
        again += "\r\n" + section + "\r\n";
        for (const std::string& record : file.records.at(section))
            again += record + "\r\n";
        again += ":EOD\r\n";
    }
    again += ":EOF\r\n";
    pxtest::FatfFile second;
    if (!pxtest::ReadFatf(again, second, &error) || second.parts.size() != file.parts.size() ||
        second.nets.size() != file.nets.size() || second.padStacks.size() != file.padStacks.size() ||
        second.packages != file.packages)
        std::abort();
    for (size_t i = 0; i < file.nets.size(); ++i)
        if (second.nets[i].pins != file.nets[i].pins || second.nets[i].name != file.nets[i].name)
            std::abort();
    return 0;
}
