// The byte scan of IPC-2581 step names: any bytes give names of at most 259 bytes, the same twice;
// the 0xFF stop never lists more than the plain scan.
#include <string>

#include "FuzzSupport.h"
#include "libs/ipc2581/StepScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::vector<std::string> names = Mivvet::ScanStepNamesIn(bytes);
    pxfuzz::Require(names == Mivvet::ScanStepNamesIn(bytes), "two scans of one file differ");
    for (const std::string& n : names)
        pxfuzz::Require(n.size() <= Mivvet::kStepNameBytes, "a name longer than its field", n);
    const std::vector<std::string> stopped = Mivvet::ScanStepNamesIn(bytes, true);
    pxfuzz::Require(stopped.size() <= names.size(), "the 0xFF stop found more names");
    return 0;
}
