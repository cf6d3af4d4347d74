// What the ODB++ reader's tests share: a job folder written by the test, the domains a read
// appends, the messages shown while no domain exists, and the front end's callbacks stood in for.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/Quenby.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"
#include "support/TempFolder.h"

namespace odbtest {

inline std::vector<std::string> LogOf(pxdb::CPcbDomain* d)
{
    std::vector<std::string> out;
    for (auto it = d->GetFirstLogEntry(); it; ++it)
        out.emplace_back(StringPtr(*it));
    return out;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& l : lines)
        if (l.find(what) != std::string::npos)
            return true;
    return false;
}

inline int CountOf(const std::vector<std::string>& lines, const std::string& what)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.find(what) != std::string::npos ? 1 : 0;
    return n;
}

// A job folder the test writes.
class Job {
public:
    explicit Job(const char* prefix = "odbjob") : m_folder(prefix) {}
    const std::string& Path() const { return m_folder.Path(); }
    void Write(const std::string& rel, const std::string& text) const
    {
        const std::filesystem::path p = std::filesystem::path(Path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string operator/(const std::string& rel) const { return Path() + "/" + rel; }

private:
    pxtest::TempFolder m_folder;
};

// The domains a read appends; freed with the list.
struct Domains {
    TList<pxdb::CPcbDomain*> list;
    ~Domains()
    {
        for (auto it = list.GetFirst(); it; ++it)
            delete *it;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (auto it = list.GetFirst(); it; ++it)
            out.emplace_back(StringPtr((*it)->GetName()));
        return out;
    }
    pxdb::CPcbDomain* At(int i)
    {
        auto it = list.GetFirst();
        while (i-- > 0 && it)
            ++it;
        return it ? *it : nullptr;
    }
};

// Islands each followed by their holes, as the front end's function leaves them: the stand-in
// puts every island first in list order and each hole after the island before it.
inline bool TestPolyOrder(TList<pxdb::CPolygon*>& polys, bool)
{
    std::vector<pxdb::CPolygon*> islands, holes;
    for (auto it = polys.GetFirst(); it; ++it)
        ((*it)->IsCutout() ? holes : islands).push_back(*it);
    polys.RemoveAll();
    for (std::size_t i = 0; i < islands.size(); ++i) {
        polys.AddTail(islands[i]);
        if (i + 1 == islands.size())
            for (auto* h : holes)
                polys.AddTail(h);
    }
    return true;
}

// An empty graphic, as the front end's builder gives for the callback shapes.
inline pxdb::CGraphic* TestGraphic(int, int, const double*, bool, bool) { return new pxdb::CGraphic; }

// A board-context positive matrix layer record.
inline std::string MatrixLayer(int row, const char* name, const char* type, const char* extra = "")
{
    return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
        "\nPOLARITY=POSITIVE\n" + extra + "}\n";
}

inline std::vector<pxdb::CDbBase*> ObjectsOf(pxdb::CPcbDomain* d, pxdb::DbClass cls)
{
    std::vector<pxdb::CDbBase*> out;
    pxdb::CLinearFilter f(d, cls);
    for (f.Rewind(); ++f;)
        out.push_back(f.Get());
    return out;
}

template <class T>
T* Named(pxdb::CPcbDomain* d, pxdb::DbClass cls, const char* name)
{
    for (pxdb::CDbBase* o : ObjectsOf(d, cls))
        if (o->GetName() == StringPresent(name))
            return static_cast<T*>(o);
    return nullptr;
}

inline long long Num(pxdb::CDbBase* o, int number)
{
    pxdb::VARIABLE v;
    if (!o->Do(pxdb::DoAction::Get, *pxdb::PropIdOfNumber(number), v))
        return -999;
    return v.i;
}

inline std::string UserField(pxdb::CNamedEntity* o, const char* name)
{
    if (!o->GetUserPropList())
        return "-";
    for (auto it = o->GetUserPropList()->GetFirstProp(); it; ++it)
        if ((*it)->GetName() == StringPresent(name))
            return StringPtr((*it)->GetValue()) ? StringPtr((*it)->GetValue()) : "";
    return "-";
}

class OdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        SetOdbMessageCallback([this](const std::string& m, bool) { shown.push_back(m); });
        SetOdbStepChooser(nullptr);
        SetOdbProgressCallback(nullptr);
        SetPolyOrderCallback(TestPolyOrder);
        SetCreateGraphicCallback(TestGraphic);
    }
    void TearDown() override
    {
        SetOdbMessageCallback(nullptr);
        SetOdbStepChooser(nullptr);
    }
    std::vector<std::string> shown;
};

}  // namespace odbtest
