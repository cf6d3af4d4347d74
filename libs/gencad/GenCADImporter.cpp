#include "libs/gencad/GenCADImporter.h"

#include "libs/gencad/GenCADReader.h"

namespace ambery {

// The conversion into design objects is not built yet: the domain keeps what the reader gave it.
bool CGenCADImporter::Import(const CGenCADReader& reader, pxdb::CPcbDomain* domain)
{
    (void)reader;
    (void)domain;
    return true;
}

}  // namespace ambery
