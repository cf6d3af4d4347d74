#pragma once
// Packages (one per footprint) and components (one per placed part) of a step; WriteAssembly
// (Ipc2581Sections.h) writes them and the logical nets by function mode and sections.
#include <string>

#include "io/ipc2581/write/Ipc2581Sections.h"

class CFootPrint;
class CFootPrintDrawing;
class CPartBlock;
class CPin;

void WritePackages(CIpc2581Context& context);
void WritePackage(CIpc2581Context& context, CFootPrint& footprint);
void WriteComponents(CIpc2581Context& context);
void WriteComponent(CIpc2581Context& context, CPartBlock& part);
// "THRU", "BLIND" or "SURFACE" by the pin's mount type; an unknown one by the footprint's.
const char* PinTypeName(int mountType, bool surfaceByDefault);
// The Component's part text: the part number, "<Unknown>" as the device's name, "<no BOM entry>"
// as nothing.
std::string ComponentPartText(const CPartBlock& part);
