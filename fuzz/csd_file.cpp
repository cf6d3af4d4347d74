// Character-set files: any text read into a set of its own without a crash; a set read, written
// and read again into a fresh design writes the same text.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "fab/drawn/CharDefs.h"
#include "layers/LayerTable.h"

namespace {

std::string ReadAndWrite(const std::string& text, int& code, int& count)
{
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    CCharDefs set(table);
    CApTextFile file(text);
    code = set.ReadCharSetText(file, "fuzz.csd");
    count = set.GetCharDefCount();
    bool ok = false;
    return set.CharSetText(ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    int code = 0, count = 0;
    const std::string first = ReadAndWrite(std::string(pxfuzz::AsText(data, size)), code, count);
    pxfuzz::Require(code >= 0 && code <= 5, "result code out of range");
    if (code != 0)
        return 0;
    int again = 0, againCount = 0;
    const std::string second = ReadAndWrite(first, again, againCount);
    pxfuzz::Require(again == 0, "a written set does not read back", first);
    pxfuzz::Require(againCount == count, "definitions lost in a rewrite", first, second);
    pxfuzz::Require(first == second, "a set differs after a rewrite", first, second);
    return 0;
}
