// A reader of FATF files for the tests: the record syntax (sections between a ":KEYWORD" line and
// ":EOD", records that end with ";" and continue on lines indented four blanks) and the parts,
// nets, pad stacks and package names rebuilt from it. Refuses what it cannot read, with a reason.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pxtest {

struct FatfPart {
    int number = 0;
    std::string refDes, device, package;
    int x = 0, y = 0, rotation = 0;
    char side = 'T';
};

struct FatfNet {
    int number = 0;
    std::string name;
    bool power = false;
    std::vector<std::pair<int, int>> pins;  // (part number, pin number)
};

struct FatfPadStack {
    int number = 0;
    int drill = 0;
    char kind = 'N';
    std::vector<std::pair<int, int>> pads;  // (layer set, pad symbol)
};

struct FatfFile {
    std::vector<std::string> header;  // the lines before the first section
    std::vector<std::string> sections;  // keywords in file order
    std::map<std::string, std::vector<std::string>> records;  // joined records by section
    std::vector<FatfPart> parts;
    std::vector<FatfNet> nets;
    std::vector<FatfPadStack> padStacks;
    std::vector<std::string> packages;  // names in order
    bool ended = false;  // ":EOF" seen
};

// False with the reason when the text is not a FATF file this reader takes.
bool ReadFatf(std::string_view text, FatfFile& out, std::string* error);

}  // namespace pxtest
