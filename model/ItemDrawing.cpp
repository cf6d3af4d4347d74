/*
 * Keeps the program's item drawing in one port, constant-initialised so that static initialisers
 * elsewhere can already use it.
 */
#include "model/ItemDrawing.h"

#include "core/Port.h"

namespace {
constinit TPort<IItemDrawing, CNullItemDrawing> itemDrawingPort;
}  // namespace

IItemDrawing::~IItemDrawing() = default;

void SetItemDrawing(IItemDrawing* drawing) { itemDrawingPort.Install(drawing); }

IItemDrawing& ItemDrawing() { return itemDrawingPort.Get(); }
