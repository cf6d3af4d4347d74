/*
 * Parses GenCAD text straight into a fresh domain and keeps the reader beside it, so that a test
 * can compare the model, the result and the log. LogOf does the same log conversion for domains
 * that a test got elsewhere.
 */
#pragma once
// Reading GenCAD text from memory, with the domain's log as strings.
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "libs/gencad/GenCADReader.h"
#include "pxdb/Domain.h"

namespace gencadtest {

struct Read {
    std::unique_ptr<pxdb::CPcbDomain> domain = std::make_unique<pxdb::CPcbDomain>();
    std::unique_ptr<ambery::CGenCADReader> reader = std::make_unique<ambery::CGenCADReader>();
    bool ok = false;

    explicit Read(const std::string& text) { ok = reader->ReadBuffer(domain.get(), text); }
    // Refers into the reader, so it must not outlive this Read.
    const ambery::CGenCADModel& model() const { return reader->GetModel(); }
    std::vector<std::string> log() const
    {
        std::vector<std::string> out;
        for (auto it = domain->GetFirstLogEntry(); it; ++it)
            out.push_back(StringPtr(*it));
        return out;
    }
};

inline std::vector<std::string> LogOf(pxdb::CPcbDomain* domain)
{
    std::vector<std::string> out;
    for (auto it = domain->GetFirstLogEntry(); it; ++it)
        out.push_back(StringPtr(*it));
    return out;
}

}  // namespace gencadtest
