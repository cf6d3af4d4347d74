// Helpers of the converter tests: descriptions and lists written into a test folder, the log and
// the converted list read back.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "io/convert/AcrFrontEnd.h"
#include "support/TempFolder.h"

namespace acrtest {

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The record lines of a converted list (comments and the unit line left out).
inline std::string Records(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && line[0] != '%')
            out += line + "\n";
    return out;
}

// One conversion as every caller runs it; the result of AcrConvertFile.
inline int Convert(const pxtest::TempFolder& folder, const std::string& description, const std::string& list,
                   int kind = kAcrApertureList, int noOutput = 0)
{
    WriteFile(folder / "conv.acr", description);
    WriteFile(folder / "list.txt", list);
    const int loaded = AcrLoadConverter(folder / "conv.acr", folder / "acr.log", 1, kind);
    if (loaded <= 0)
        return loaded - 100;
    return AcrConvertFile(folder / "list.txt", folder / "out.map", "", folder / "acr.log", noOutput, 1, kind);
}

}  // namespace acrtest
