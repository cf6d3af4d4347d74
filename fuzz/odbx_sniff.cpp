// ODB++(X) files are told from other XML by "<ODX>" opening one of their first ten lines: any bytes
// give an answer, the same one every time, and the open chain's reader sniffs as the test does.
#include <algorithm>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "io/FormatReader.h"
#include "io/odbx/read/OdbxImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string input = pxfuzz::InputFile("input.xml", pxfuzz::AsText(data, size));
    const bool odbx = IsODBXFile(input);
    pxfuzz::Require(IsODBXFile(input) == odbx, "two sniffs of one file differ");
    static const std::unique_ptr<IFormatReader> reader = MakeOdbxFormatReader();
    FileProbe probe;
    probe.path = input;
    probe.head.assign(reinterpret_cast<const char*>(data), std::min(size, FileProbe::kHeadBytes));
    probe.truncated = size > FileProbe::kHeadBytes;
    const SniffResult sniffed = reader->Sniff(probe);
    // The chain sees the file's first bytes only: a file whose first lines are longer may differ.
    if (!probe.truncated)
        pxfuzz::Require((sniffed != SniffResult::No) == odbx, "the open chain's reader and the test disagree");
    return 0;
}
