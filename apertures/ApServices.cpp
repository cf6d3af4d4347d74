/*
 * Keeps the one item source that aperture code walks, handed out by reference so that callers need
 * no null test; CNoItems stands in while none is installed.
 */
#include "apertures/ApServices.h"

#include "core/Port.h"

namespace apsvc {

namespace {

// Neither walk ever calls its callbacks.
class CNoItems : public CApertureItemSource {
public:
    void VisitApertureItems(const std::function<void(const std::string&)>&,
                            const std::function<bool(ApItem&)>&) override
    {}
    void OffsetApertureItems(const std::function<bool(int, int&, int&)>&) override {}
};

// Wiring, set at start-up: a session reset leaves it.
constinit TPort<CApertureItemSource, CNoItems> itemSourcePort;

}  // namespace

void SetCurrentItemSource(CApertureItemSource* src) { itemSourcePort.Install(src); }

CApertureItemSource& CurrentItemSource() { return itemSourcePort.Get(); }

}  // namespace apsvc
