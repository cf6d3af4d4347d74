#include "model/ItemDrawing.h"

#include "core/Port.h"

namespace {
constinit TPort<IItemDrawing, CNullItemDrawing> port;
}  // namespace

IItemDrawing::~IItemDrawing() = default;

void SetItemDrawing(IItemDrawing* drawing) { port.Install(drawing); }

IItemDrawing& ItemDrawing() { return port.Get(); }
