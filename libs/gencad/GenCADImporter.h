#pragma once
// Turns the record model into the design domain.
#include "libs/gencad/GenCADModel.h"

namespace pxdb {
class CPcbDomain;
}

namespace ambery {

class CGenCADReader;

class CGenCADImporter {
public:
    // share: one pad stack and one footprint per name, shared by all their uses.
    explicit CGenCADImporter(bool share) : m_share(share) {}
    // False when the conversion stopped on a parser exception (its text in the domain's log).
    bool Import(const CGenCADReader& reader, pxdb::CPcbDomain* domain);
    bool GetShare() const { return m_share; }

private:
    bool m_share;
};

}  // namespace ambery
