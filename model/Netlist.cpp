#include "model/Netlist.h"

#include "core/Port.h"

namespace {

// Wiring: set once by the composition root (or a test), never reset with the session.
constinit TPort<INetlist, CNullNetlist> netlistPort;

}  // namespace

INetlist::~INetlist() = default;

INetlist& Netlist() { return netlistPort.Get(); }

void SetNetlist(INetlist* netlist) { netlistPort.Install(netlist); }
