/*
 * Writes a reference to an aperture's primitive by name; both dictionary writers here emit
 * nothing.
 */
#include "apertures/ApertureList.h"
#include "io/export/ipc2581/Ipc2581Sections.h"

void WriteStandardDictionary(CIpc2581Context&) {}
void WriteUserDictionary(CIpc2581Context&) {}

void WritePrimitiveRef(CIpc2581Context& cx, int dcode)
{
    cx.Empty("StandardPrimitiveRef", {CIpc2581Context::Attr("id", cx.PrimitiveName(dcode))});
}
