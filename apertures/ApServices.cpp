#include "apertures/ApServices.h"

namespace apsvc {

namespace {

class CNoItems : public CApertureItemSource {
public:
    void VisitApertureItems(const std::function<void(const std::string&)>&,
                            const std::function<bool(ApItem&)>&) override
    {}
    void OffsetApertureItems(const std::function<bool(int, int&, int&)>&) override {}
};

// Wiring, set at start-up: a session reset leaves it.
CApertureItemSource*& Installed()
{
    static CApertureItemSource* source = nullptr;
    return source;
}

}  // namespace

void SetCurrentItemSource(CApertureItemSource* src) { Installed() = src; }

CApertureItemSource& CurrentItemSource()
{
    static CNoItems none;
    return Installed() ? *Installed() : none;
}

}  // namespace apsvc
