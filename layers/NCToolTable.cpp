/*
 * Keeps a list of tools keyed by number and saves it to, or loads it from, a tagged text block.
 * Tools enter through AddTool, which places them by ascending number; lookup, merging and loading
 * go through FindTool, a linear search. The table owns its tools, and the pointers it hands out
 * are borrowed. Write and Read share one line format, so a change to one needs the matching change
 * in the other.
 */
#include "layers/NCToolTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "core/Session.h"
#include "layers/LayerText.h"

namespace {

CSessionCounter& TableCounter()
{
    // Built on the first call, so it does not depend on the initialization order of globals in
    // other source files.
    static CSessionCounter counter(SessionTier::Layers, "layers.toolTableSerial", 1);
    return counter;
}

}  // namespace

CNCToolTable::CNCToolTable(const char* name, int kind) : m_kind(kind)
{
    // A null or empty name draws a serial number; a given name leaves the counter untouched.
    if (name && *name)
        m_name = name;
    else
        m_name = "NCToolTable" + std::to_string(TableCounter().Next());
}

CNCToolTable::CNCToolTable(const CNCToolTable& o)
    : m_name(o.m_name), m_kind(o.m_kind), m_modified(o.m_modified), m_mapped(o.m_mapped),
      m_compensation(o.m_compensation)
{
    // Each tool is cloned, so edits to the copy never reach the source table.
    for (const auto& t : o.m_tools)
        m_tools.push_back(std::make_unique<CNCTool>(*t));
}

CNCTool* CNCToolTable::FindTool(int number)
{
    for (auto& t : m_tools)
        if (t->number == number)
            return t.get();
    return nullptr;
}

const CNCTool* CNCToolTable::FindTool(int number) const { return const_cast<CNCToolTable*>(this)->FindTool(number); }

// Never returns null: an unknown number is added with the default size, so a mere query can grow
// the table.
CNCTool* CNCToolTable::GetTool(int number)
{
    if (CNCTool* t = FindTool(number))
        return t;
    return AddTool(CNCTool(number, kDefaultToolSize));
}

CNCTool* CNCToolTable::AddTool(const CNCTool& tool)
{
    auto t = std::make_unique<CNCTool>(tool);
    CNCTool* raw = t.get();
    // Inserts before the first larger number: adding 3 to 1, 2, 5 gives 1, 2, 3, 5. An equal
    // number goes after the existing one, and FindTool then returns the earlier.
    auto at = std::find_if(m_tools.begin(), m_tools.end(), [&](const auto& x) { return x->number > tool.number; });
    m_tools.insert(at, std::move(t));
    return raw;
}

int CNCToolTable::GetMaxToolNumber() const
{
    int n = 0;
    for (const auto& t : m_tools)
        n = std::max(n, t->number);
    return n;
}

int CNCToolTable::GetFreeToolNumber() const
{
    // Fills gaps first: with 1, 2 and 4 in use it returns 3. Zero is never offered.
    for (int n = 1;; ++n)
        if (!FindTool(n))
            return n;
}

void CNCToolTable::MergeTools(const CNCToolTable& other)
{
    for (const auto& t : other.m_tools) {
        if (CNCTool* mine = FindTool(t->number)) {
            *mine = *t;
        } else {
            CNCTool* added = AddTool(*t);
            added->isNew = true;
        }
    }
}

void CNCToolTable::ResetMaps()
{
    for (auto& t : m_tools)
        t->mapped = t->number;
    m_mapped = false;
}

void CNCToolTable::ResetHits()
{
    for (auto& t : m_tools)
        t->hits = 0;
}

bool CNCToolTable::Write(std::FILE* f) const
{
    if (!f)
        return false;
    bool ok = std::fprintf(f, "\t$NCToolTable\r\n") > 0;
    ok = ok && std::fprintf(f, "\t\tName \"%s\"\r\n\t\tKind %d\r\n", m_name.c_str(), m_kind) > 0;
    for (const auto& t : m_tools)
        ok =
            ok && std::fprintf(f, "\t\tTool %d %d %d %d %u\r\n", t->number, t->size, t->plating, t->kind, t->flags) > 0;
    ok = ok && std::fprintf(f, "\t$End\r\n") > 0;
    return ok;
}

// Expects the $NCToolTable line to be consumed already, since it would be rejected here as
// unknown. Input that runs out before $End fails, and values read before a failure stay in the
// table.
bool CNCToolTable::Read(const std::function<bool(std::string&)>& nextLine)
{
    std::string line;
    while (nextLine(line)) {
        std::string t = TrimmedText(line);
        if (strncasecmp(t.c_str(), "$End", 4) == 0)
            return true;
        if (t.rfind("Name ", 0) == 0) {
            std::string n = TrimmedText(t.substr(5));
            if (n.size() >= 2 && n.front() == '"' && n.back() == '"')
                n = n.substr(1, n.size() - 2);
            if (n.size() > 260)
                return false;
            m_name = n;
        } else if (t.rfind("Kind ", 0) == 0) {
            if (!ReadInts(t.substr(5), &m_kind, 1))
                return false;
        } else if (t.rfind("Tool ", 0) == 0) {
            // The flags are a bit set written unsigned; older files wrote them signed.
            int64_t v[5] = {};
            const std::string fields = t.substr(5);
            const char* p = fields.data();
            const char* end = p + fields.size();
            for (int64_t& x : v) {
                // from_chars does not skip leading blanks itself.
                while (p < end && (*p == ' ' || *p == '\t'))
                    ++p;
                const auto r = std::from_chars(p, end, x);
                if (r.ec != std::errc())
                    return false;
                p = r.ptr;
            }
            for (int i = 0; i < 4; ++i)
                if (v[i] < INT32_MIN || v[i] > INT32_MAX)
                    return false;
            // Accepts both flag spellings: -1 and 4294967295 are stored as the same 32 bits.
            if (v[0] < 0 || v[1] < 0 || v[4] < INT32_MIN || v[4] > UINT32_MAX)
                return false;
            CNCTool tool(static_cast<int>(v[0]), static_cast<int>(v[1]));
            tool.plating = static_cast<int>(v[2]);
            tool.kind = static_cast<int>(v[3]);
            tool.flags = static_cast<uint32_t>(v[4]);
            if (FindTool(tool.number))
                return false;
            AddTool(tool);
        } else if (!t.empty()) {
            return false;
        }
    }
    return false;
}
