#include "model/PartLinks.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<IPartLinks, CNullPartLinks> partLinksPort;

}  // namespace

IPartLinks::~IPartLinks() = default;

IPartLinks& PartLinks() { return partLinksPort.Get(); }

void SetPartLinks(IPartLinks* links) { partLinksPort.Install(links); }
