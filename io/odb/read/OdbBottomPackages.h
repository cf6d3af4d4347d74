#pragma once
// The ODB++ reader places a bottom component on its package with x negated (the footprint carries
// "^ImplicitMirror"). The program's footprint library keeps footprints as seen from the top, as
// every other import gives them, and mirrors them itself on the bottom: the open turns each such
// footprint back into the package as the job draws it and mirrors its component's placement, so
// every pin stays where the job puts it.

namespace pxdb {
class CPcbDomain;
}

// The footprints converted (each once, whatever number of components use it).
int PlaceBottomPackagesAsSeenFromTop(pxdb::CPcbDomain& domain);
