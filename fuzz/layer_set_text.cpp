// Layer-set member texts (normal, drill and composite sets): read, written and read again alike.
// First byte: the kind of set.
#include <memory>

#include "FuzzSupport.h"
#include "layers/LayerSet.h"

namespace {

// The byte is taken modulo 3, so every value gives a set: 7 makes a drill set, 5 a composite one.
std::unique_ptr<CLayerSet> MakeSet(uint8_t mode)
{
    switch (mode % 3) {
    case 0:
        return std::make_unique<CLayerSet>(nullptr, LSK_NORMAL);
    case 1:
        return std::make_unique<CDrillLayerSet>(nullptr);
    default:
        return std::make_unique<CCompositeLayerSet>(nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    auto first = MakeSet(mode);
    first->FromText(std::string(pxfuzz::AsText(data, size)));
    // The input is not compared with this text, since arbitrary bytes need not be in written form;
    // only text that has been through one read and write must stay stable.
    const std::string written = first->ToText();
    auto second = MakeSet(mode);
    second->FromText(written);
    pxfuzz::Require(second->ToText() == written, "layer-set text differs after a rewrite", written, second->ToText());
    // Equal texts alone would miss a member that ToText leaves out, because both writes would omit
    // it.
    pxfuzz::Require(second->members == first->members, "layer-set members differ after a rewrite", written);
    pxfuzz::Require(second->id == first->id, "layer-set id differs after a rewrite", written);
    // Both sets come from the same mode and so share a class, which lets the second be cast
    // without a check.
    if (auto* d = dynamic_cast<CDrillLayerSet*>(first.get()))
        pxfuzz::Require(static_cast<CDrillLayerSet*>(second.get())->drillLayer == d->drillLayer,
                        "drill layer differs after a rewrite", written);
    return 0;
}
