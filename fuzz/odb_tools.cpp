// ODB++ drill tools files: two reads of one input give the same tools and messages.
#include "OdbFuzz.h"
#include "libs/odb/OdbTools.h"

namespace {

// Reads the same tools text for two layers under one manager, and lists each layer's result, tool
// offset and tools. The layers have separate features files and parsers, so only the manager and
// its domain are shared between them. The entry point does this twice, with a new manager each
// time, and compares the texts.
std::string Read(std::string_view bytes)
{
    quenby::COdbManager m(odbfuzz::JobFolder(), true, true);
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    std::string out;
    for (int layer = 0; layer < 2; ++layer) {
        quenby::CLayerFeaturesFile file(&m);
        file.SetLayerName(StringId("drill"));
        file.SetLayerType(10);
        quenby::COdbToolsParser p(&m, &file);
        p.LoadBuffer("tools", bytes);
        out += std::to_string(p.ReadTools()) + " offset " + std::to_string(file.toolOffset) + "\n";
        for (const auto& t : file.GetDrillTools()->GetTools())
            out += std::to_string(t->GetToolNumber()) + " " + std::to_string(t->IsNonPlated()) + " " +
                std::to_string(t->GetDrillSize()) + " " + std::to_string(t->GetMinTol()) + "\n";
        // Bounds the slot table whatever tool numbers the text holds; numbers from 0 to MAX_TOOL
        // need MAX_TOOL + 1 slots.
        pxfuzz::Require(file.GetDrillTools()->GetSlotCount() <= quenby::CDrillTools::MAX_TOOL + 1, "too many slots");
    }
    return out + odbfuzz::Log(d, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view bytes = pxfuzz::AsText(data, size);
    const std::string first = Read(bytes), second = Read(bytes);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
