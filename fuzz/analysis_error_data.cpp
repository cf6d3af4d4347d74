// The data part of analysis error lines: the first byte picks the error type; the data is read,
// written in file form, read into a new error of the type and written again, and the two must
// agree. The netlist-compare errors resolve their texts against a small set of external nets
// ("N1", "N2", "GND", "P", "Q", "OPEN", a point of P at 100, 200 and one of Q at 300, 400), made
// for the input and deleted after it.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "analysis/ErrorClasses.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/external/NlcErrors.h"

namespace {

void MakeFuzzExternalNets()
{
    auto nets = std::make_unique<CExternalNets>(nullptr);
    for (const char* n : {"N1", "N2", "GND", "OPEN"})
        nets->AppendNet(StringId(n));
    const auto point = [&](const char* net, int x, int y, int side) {
        auto pt = std::make_unique<CExternalNetPt>();
        pt->location = TPt<int>(x, y);
        pt->side = side;
        nets->AddPt(std::move(pt), StringId(net));
    };
    point("P", 100, 200, ExNetTop);
    point("Q", 300, 400, ExNetBottom);
    InstallExternalNets(std::move(nets));
}

void Resolve(CAnalysisError& e)
{
    if (auto* nlc = dynamic_cast<CNLCErrorBase*>(&e))
        nlc->ResolveText();
}

struct tagFUZZNETS {
    tagFUZZNETS() { MakeFuzzExternalNets(); }
    ~tagFUZZNETS() { DeleteExternalNets(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static const bool registered = (RegisterNetlistCompareErrors(), true);
    (void)registered;
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const int type = mode % 188;
    std::unique_ptr<CAnalysisError> first(CreateAnalysisError(type));
    if (!first)
        return 0;
    const std::string text(pxfuzz::AsText(data, size));
    tagFUZZNETS nets;
    first->ReadData(text.c_str());
    Resolve(*first);
    const std::string written = first->FormatData(true);
    first->FormatData(false);
    first->GetDescription(0);
    std::unique_ptr<CAnalysisError> second(CreateAnalysisError(type));
    second->ReadData(written.c_str());
    Resolve(*second);
    pxfuzz::Require(second->FormatData(true) == written, "error data differs after a rewrite", written,
                    second->FormatData(true));
    return 0;
}
