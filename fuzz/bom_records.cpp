// BOM records as the converter writes them: any bytes give entries without failing the process,
// and the entries written again as records read back the same.
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assembly/bom/BomRecords.h"

namespace {

std::string HexField(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string path = pxfuzz::WorkFolder() + "/records.map";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<CBOMPart> entries;
    const int count = LoadBomRecords(entries, path, (mode & 1) != 0);
    pxfuzz::Require(count == static_cast<int>(entries.size()), "the count is the entries'");
    std::string again;
    for (const CBOMPart& e : entries) {
        std::string line;
        for (const std::string* f : {&e.refDes, &e.deviceName, &e.partNumber, &e.description, &e.value, &e.tolerance})
            line += (line.empty() ? "" : " ") + HexField(f->empty() ? std::string("$NOT_SET$") : *f);
        again += line + "\r\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << again;
    std::vector<CBOMPart> back;
    LoadBomRecords(back, path, false);
    pxfuzz::Require(back == entries, "entries written as records read back the same");
    return 0;
}
