/*
 * Keeps one process-wide pointer to the installed section handler, null until set and not owned
 * here.
 */
#include "io/native/DocGraphicsPort.h"

namespace {
constinit IDocGraphicsSections* docGraphicsPort = nullptr;
}

IDocGraphicsSections::~IDocGraphicsSections() = default;
void SetDocGraphicsSections(IDocGraphicsSections* sections) { docGraphicsPort = sections; }
IDocGraphicsSections* DocGraphicsSections() { return docGraphicsPort; }
