#pragma once
// Parsing PADS text from memory (through a file, as the program does, or with the parser on a
// buffer), the domain's log as strings, and finders over the objects of a domain.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Session.h"
#include "core/StringTable.h"
#include "libs/pads/Durnet.h"
#include "libs/pads/PadsParser.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/Props.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace padstest {

inline std::string S(STRID id) { return id ? StringPtr(id) : ""; }

inline std::vector<std::string> LogOf(pxdb::CPcbDomain* domain)
{
    std::vector<std::string> out;
    for (auto it = domain->GetFirstLogEntry(); it; ++it)
        out.push_back(StringPtr(*it));
    return out;
}

// Every object of a class in the domain, in the order they were handed over.
template <class T>
std::vector<T*> All(pxdb::CPcbDomain* domain, pxdb::DbClass cls)
{
    std::vector<T*> out;
    pxdb::CLinearFilter f(domain, cls);
    for (f.Rewind(); ++f;)
        out.push_back(static_cast<T*>(f.Get()));
    return out;
}

template <class T>
T* Named(pxdb::CPcbDomain* domain, pxdb::DbClass cls, const std::string& name)
{
    for (T* obj : All<T>(domain, cls))
        if (S(obj->GetName()) == name)
            return obj;
    return nullptr;
}

inline std::vector<TPt<int>> Corners(pxdb::CPolygon* poly)
{
    std::vector<TPt<int>> out;
    for (auto it = poly->GetFirstCrn(); it; ++it)
        out.push_back((*it)->GetLoc());
    return out;
}

class PadsTest : public ::testing::Test {
protected:
    PadsTest() { pxtest::StartCleanSession(m_folder); }
    ~PadsTest() override { Reset(); }
    // Frees the domains read so far.
    void Reset()
    {
        for (auto it = m_domains.GetFirst(); it; ++it)
            delete *it;
        m_domains.DeleteAll();
    }

    // Writes the text to a file and reads it as the program does.
    bool Parse(const std::string& text, const std::string& name = "board.asc")
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return ParsePadsFile(m_domains, path.c_str());
    }
    pxdb::CPcbDomain* Domain() { return m_domains.GetCount() ? *m_domains.GetFirst() : nullptr; }
    std::vector<std::string> Log() { return LogOf(Domain()); }

    pxtest::TempFolder m_folder{"pads"};
    TList<pxdb::CPcbDomain*> m_domains;
};

// The parser on a buffer of its own, for the field readers and single records.
struct BufferParser {
    std::unique_ptr<pxdb::CPcbDomain> domain = std::make_unique<pxdb::CPcbDomain>();
    std::string text;
    std::unique_ptr<durnet::CPadsParser> parser;

    explicit BufferParser(std::string body) : text(std::move(body))
    {
        text.push_back('\xff');
        parser = std::make_unique<durnet::CPadsParser>(domain.get(), StringId("mem.asc"), text.data(),
                                                       (long long)text.size() - 1);
    }
    durnet::CPadsParser& operator*() { return *parser; }
    durnet::CPadsParser* operator->() { return parser.get(); }
    std::vector<std::string> log() { return LogOf(domain.get()); }
};

}  // namespace padstest
