// BOM records as the converter writes them: any bytes give entries without failing the process,
// and the entries written again as records read back the same.
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assembly/bom/BomRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string path = pxfuzz::InputFile("records.map", pxfuzz::AsText(data, size));
    std::vector<CBOMPart> entries;
    const int count = LoadBomRecords(entries, path, (mode & 1) != 0);
    pxfuzz::Require(count == static_cast<int>(entries.size()), "the count is the entries'");
    std::string again;
    for (const CBOMPart& e : entries) {
        std::string line;
        for (const std::string* f : {&e.refDes, &e.deviceName, &e.partNumber, &e.description, &e.value, &e.tolerance})
            line += (line.empty() ? "" : " ") + pxfuzz::HexRecordField(*f);
        again += line + "\r\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << again;
    std::vector<CBOMPart> back;
    LoadBomRecords(back, path, false);
    pxfuzz::Require(back == entries, "entries written as records read back the same");
    return 0;
}
