#pragma once
// The design writer: writes one board database domain, as a CAD reader filled it, as a native
// design file that the program opens like a saved design (marked as an import).
#include <string>

#include "core/TList.h"
#include "libs/writer/KelvaneApi.h"

namespace pxdb {
class CPcbDomain;
class CDbObj;
class CBom;
}  // namespace pxdb

// Gives the name written for a standard aperture shape (a pxdb::CPrimitive::PrimitiveShape code).
// The writer only reads the text.
using GetApShapeNameCallback = const char* (*)(int shape);
// Gives the properties text of an aperture's database object (null for a simple aperture): a
// text from malloc that the writer frees after writing it, or null.
using GetApPropertiesCallback = char* (*)(pxdb::CDbObj* object);
// Writes the bill of materials section: (path of an empty scratch file, bill, true), appending to
// it. The writer puts what it wrote at the end of the design file before the file takes its place;
// false fails the design's write (the old file stays).
using WriteBomDataCallback = bool (*)(const char* path, pxdb::CBom* bom, bool);

// Writes the domain to the path (atomically: a failed write keeps the old file). The domain list
// (all domains of one import, or null) only decides whether an ODB++ panel is moved to its datum.
// False for a null domain or path, when the file cannot be written (logged), true otherwise.
KELVANE_API bool EmitBXD(pxdb::CPcbDomain* domain, const char* path, TList<pxdb::CPcbDomain*>* domains);

// The side a layer name implies: 1 top, 2 bottom, 0 none.
KELVANE_API int GetImpliedSide(const char* name);
// Called once per layer of one kind (mask, paste, silk screen) in layer order with the same two
// flags (false at first): whether this layer counts as a top layer. Surface and implied side in
// the file's codes: 1 top, 2 bottom, anything else none.
KELVANE_API bool TreatAsTop(int surface, int impliedSide, bool& topSeen, bool& bottomSeen);
// Every character a file name may not hold becomes "_".
KELVANE_API void FixIllegalFileNameChars(std::string& name);

// Drops the physical-net groups an IPC-2581 reader left on the domain's host information when the
// design is not written (EmitBXD writes and drops them itself).
KELVANE_API void DestroyPhyNetData(pxdb::CPcbDomain* domain);

// Each stays set (process-wide) until set again; null clears it.
KELVANE_API void SetGetApShapeNameCallback(GetApShapeNameCallback callback);
KELVANE_API void SetGetApPropertiesCallback(GetApPropertiesCallback callback);
KELVANE_API void SetWriteBomDataCallback(WriteBomDataCallback callback);
