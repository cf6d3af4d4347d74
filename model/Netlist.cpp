#include "model/Netlist.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<INetlist, CNullNetlist> port;

}  // namespace

INetlist::~INetlist() = default;

INetlist& Netlist() { return port.Get(); }

void SetNetlist(INetlist* netlist) { port.Install(netlist); }
