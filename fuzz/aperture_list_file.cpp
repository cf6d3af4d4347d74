// The program's own aperture-list file read into a list of its own: a list read, written and read
// again is the same list.
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApListFile.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"

namespace {

// The text without its date line (the clock moves between two writes).
std::string Undated(const std::string& text)
{
    const size_t at = text.find("# Date:");
    if (at == std::string::npos)
        return text;
    const size_t end = text.find('\n', at);
    return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end + 1));
}

void WriteFile(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::WorkFolder() + "/list.map";
    WriteFile(path, pxfuzz::AsText(data, size));
    CApertureList first(false);
    int count = 0;
    if (ReadApertureListInto(first, path, kApListOwnFormat, kApListPathAsGiven, &count) != 1)
        return 0;
    pxfuzz::Require(count >= 0 && count <= kLastUserDCode, "aperture count out of range");
    for (bool metric : {false, true}) {
        const std::string written = ApertureListText(first, false, metric);
        WriteFile(path, written);
        CApertureList second(false);
        pxfuzz::Require(ReadApertureListInto(second, path, kApListOwnFormat, kApListPathAsGiven) == 1,
                        "a written list does not read back", written);
        const std::string again = ApertureListText(second, false, metric);
        pxfuzz::Require(Undated(again) == Undated(written), "a list differs after a rewrite", written, again);
    }
    return 0;
}
