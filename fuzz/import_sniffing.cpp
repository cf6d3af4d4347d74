// File-type sniffing and the Gerber dialect on any bytes: empty, binary, EBCDIC, EIA, long digit
// runs. The answer is always a type code and the same bytes always give the same answer.
#include <string>

#include "FuzzSupport.h"
#include "io/import/batch/ImportSniffing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string bytes(pxfuzz::AsText(data, size));
    // The first byte picks an extension, so the extension tests run too.
    static const char* const names[] = {"file", "f.dxf", "f.dpf", "f.hpg", "f.rep", "f.912", "f.nct", "f.pcb", "f.prdx", "f.gbr"};
    const char* name = names[size == 0 ? 0 : static_cast<unsigned char>(data[0]) % 10];
    int code = -1;
    const int type = DetectImportFileTypeOfHead(name, bytes, code);
    pxfuzz::Require(type >= 0 && type < kImportTypeCount, "type code out of range", bytes);
    pxfuzz::Require(code >= 0 && code <= 2, "character code out of range", bytes);
    int again = -1;
    pxfuzz::Require(DetectImportFileTypeOfHead(name, bytes, again) == type && again == code, "answer differs", bytes);
    const int dialect = DetectGerberDialectOfText(bytes);
    pxfuzz::Require(dialect >= 101 && dialect <= 104, "dialect out of range", bytes);
    return 0;
}
