// GenCAD files: reading never fails the process, and two reads of the same bytes give the same
// model and the same log.
#include <string>

#include "FuzzSupport.h"
#include "libs/gencad/GenCADDump.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"

namespace {

std::string Read(std::string_view bytes, bool& ok)
{
    pxdb::CPcbDomain domain;
    ambery::CGenCADReader reader;
    ok = reader.ReadBuffer(&domain, bytes);
    std::string out = ambery::DumpModel(reader.GetModel());
    out += ok ? "read\n" : "refused\n";
    for (auto it = domain.GetFirstLogEntry(); it; ++it)
        out += std::string("log ") + StringPtr(*it) + "\n";
    pxfuzz::Require(reader.GetModel().m_layers.GetCount() >= 0, "a negative layer count");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    bool firstOk = false, secondOk = false;
    const std::string first = Read(bytes, firstOk);
    const std::string second = Read(bytes, secondOk);
    pxfuzz::Require(firstOk == secondOk && first == second, "two reads of one file differ", first, second);
    return 0;
}
