// Package definition files: any text reads and builds without a fault under any tolerance, within
// the reader's bounds; every definition made is of its line's kind with a pin count the bounds allow;
// the ordered list holds no neighbouring duplicates; and the fields of a definition line, joined
// with commas again, read back as the same line. The first byte picks the tolerance.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "appsvc/LogList.h"
#include "assembly/identify/PackageDefs.h"

namespace {

std::string Joined(const PackageDefFileLine& line)
{
    std::string out;
    for (size_t i = 0; i < line.fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += line.fields[i];
    }
    return out;
}

std::string WithoutTrailingWhite(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\v' ||
                          s.back() == '\f'))
        s.pop_back();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    pxfuzz::TakeMode(data, size, mode);
    // Tolerances from none to a tenth of an inch, and a negative one the dialog would refuse.
    const int tolerance = mode == 255 ? -2540 : mode * 1000;
    CLogRepeatLimit limit;
    PackageDefinitionSet set;
    const bool any = ReadPackageDefinitionText(set, pxfuzz::AsText(data, size));
    pxfuzz::Require(set.lines.size() <= kPkgMaxLines, "more line records than the bound");
    bool valid = false;
    for (const PackageDefFileLine& line : set.lines) {
        valid = valid || line.valid;
        if (!line.valid)
            continue;
        PackageDefFileLine again;
        ParsePackageDefinitionLine(again, Joined(line));
        pxfuzz::Require(again.valid, "a definition line does not read back", Joined(line));
        for (size_t i = 0; i + 1 < line.fields.size(); ++i)
            pxfuzz::Require(again.fields[i] == line.fields[i], "a field differs after a rewrite", line.fields[i],
                            again.fields[i]);
        pxfuzz::Require(WithoutTrailingWhite(again.fields[11]) == WithoutTrailingWhite(line.fields[11]),
                        "the last field differs after a rewrite", line.fields[11], again.fields[11]);
    }
    pxfuzz::Require(any == valid, "the read's result does not say whether a line is a definition");
    BuildPackageDefinitions(set, tolerance);
    for (const auto& d : set.defs) {
        const int config = d->GetConfiguration();
        pxfuzz::Require(config == kPkg2Pin || config == kPkgDip || config == kPkgQuad || config == kPkgSip ||
                            config == kPkgSot,
                        "a definition of a kind the file cannot make");
        pxfuzz::Require(d->pinCount >= 1 && d->pinCount <= kPkgMaxPinCount, "a pin count beyond the bounds");
        pxfuzz::Require(d->totalPinCount >= d->pinCount, "a total smaller than a row");
        pxfuzz::Require(!d->AcceptsRoundPads(), "a kind that takes round pads");
    }
    SortPackageDefinitions(set);
    for (size_t i = 1; i < set.defs.size(); ++i) {
        pxfuzz::Require(!set.defs[i]->IsDuplicateOf(*set.defs[i - 1]), "a duplicate left after ordering");
        pxfuzz::Require(set.defs[i]->totalPinCount <= set.defs[i - 1]->totalPinCount,
                        "the order does not start with the larger packages");
    }
    return 0;
}
