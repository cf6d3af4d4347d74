// ODB++ features files (a signal or a drill layer): two reads of one input give the same
// features and messages.
#include "OdbFuzz.h"
#include "libs/odb/OdbTools.h"

namespace {

std::string Read(std::string_view bytes, bool drill)
{
    quenby::COdbManager m(odbfuzz::JobFolder(), true, true);
    pxdb::CPcbDomain d(StringId("fuzz"));
    m.SetDomain(&d);
    quenby::CLayerFeaturesFile file(&m);
    file.SetLayerName(StringId("top"));
    file.SetLayerType(drill ? 10 : 3);
    if (drill)
        file.SetDrillTools(new quenby::CDrillTools);
    quenby::COdbFeatureParser p(&m, &file);
    p.LoadBuffer((odbfuzz::JobFolder() + "/steps/s/layers/top/features").c_str(), bytes);
    const bool ok = p.ReadFeatures();
    return std::to_string(ok) + "\n" + odbfuzz::Features(file) + odbfuzz::Log(d, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string_view bytes = pxfuzz::AsText(data, size);
    // The session's counters (polygon names) go back to their start between the two reads.
    ResetSession();
    const std::string first = Read(bytes, mode & 1);
    ResetSession();
    const std::string second = Read(bytes, mode & 1);
    pxfuzz::Require(first == second, "two reads of one input differ", first, second);
    return 0;
}
