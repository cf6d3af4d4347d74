// An IDF board file read into its records: header, every section kind, loops with arcs and full
// circles, holes and placements; malformed data ends with its message.
#include <string>

#include "FuzzSupport.h"
#include "io/idf/IdfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    try {
        CImportIDF idf(std::string(pxfuzz::AsText(data, size)), true);
        idf.Read(0, 1);
    } catch (const CIdfError&) {
    }
    return 0;
}
