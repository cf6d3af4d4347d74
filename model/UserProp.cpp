/*
 * Keeps named values of several kinds in ordered lists, formats them as text lines, and reads and
 * writes a small file of string properties. The typed setters go through Find, which returns the
 * first match or appends an empty property for them to fill. An owner holds its list by raw
 * pointer and creates it on first need; the design's list lives in a function-local static that a
 * session reset frees. UserRowsOf turns a list into name and value rows, and RebuildFromRows makes
 * a new list from rows, which then belongs to the caller.
 */
#include "model/UserProp.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string_view>

#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/NumberText.h"
#include "core/Session.h"

namespace {

// A zero name is logged with the constructor's line, and construction goes on all the same.
void CheckName(STRID name, int line)
{
    if (name == 0)
        LogAssume("UserProp", line);
}

}  // namespace

CUserProp::CUserProp(STRID name) : m_name(name) { CheckName(name, __LINE__); }
CUserProp::CUserProp(STRID name, STRID text) : m_name(name)
{
    CheckName(name, __LINE__);
    SetString(text);
}
CUserProp::CUserProp(STRID name, const char* text) : m_name(name)
{
    CheckName(name, __LINE__);
    // A null text gives string id 0 under the string kind, so HasValue still answers true.
    SetString(text ? StringId(text) : 0);
}
CUserProp::CUserProp(STRID name, int32_t value) : m_name(name)
{
    CheckName(name, __LINE__);
    SetInteger(value);
}
CUserProp::CUserProp(STRID name, uint32_t value) : m_name(name)
{
    CheckName(name, __LINE__);
    // Zero-extended, where SetInteger sign-extends: 0xFFFFFFFF leaves the upper half clear here,
    // while -1 sets all 64 bits there. GetInteger reads the low half and returns -1 for both.
    m_value.u = value;
    m_kind = UPK_INTEGER;
}
CUserProp::CUserProp(STRID name, double value) : m_name(name)
{
    CheckName(name, __LINE__);
    SetReal(value);
}
CUserProp::CUserProp(STRID name, CZandroPolyList* polygons) : m_name(name)
{
    CheckName(name, __LINE__);
    SetPolygons(polygons);
}
CUserProp::CUserProp(STRID name, int kind, int32_t value) : m_name(name)
{
    CheckName(name, __LINE__);
    // The integer bits are stored whatever the kind says and nothing is converted, so the kind
    // should be one whose getter reads the integer form.
    m_value.u = static_cast<uint64_t>(static_cast<int64_t>(value));
    m_kind = kind;
}
CUserProp CUserProp::MakeBoolean(STRID name, int value)
{
    CUserProp p(name);
    p.SetBoolean(value);
    return p;
}
CUserProp::~CUserProp() = default;

// ---------------------------------------------------------------------------

CPropertyList::~CPropertyList() = default;

// The returned pointer survives later growth of the list, because the vector holds owning pointers
// and not the properties themselves.
CUserProp* CPropertyList::Find(STRID name, bool create)
{
    for (auto& p : m_props)
        if (p->GetName() == name)
            return p.get();
    if (!create)
        return nullptr;
    CUserProp* raw = new (std::nothrow) CUserProp(name);
    if (!raw)
        throw CMallocException();
    m_props.emplace_back(raw);
    return raw;
}

const CUserProp* CPropertyList::Find(STRID name) const
{
    for (auto& p : m_props)
        if (p->GetName() == name)
            return p.get();
    return nullptr;
}

// Takes out the first match only; a later property of the same name then becomes the one Find
// returns.
void CPropertyList::Remove(STRID name)
{
    for (auto it = m_props.begin(); it != m_props.end(); ++it)
        if ((*it)->GetName() == name) {
            m_props.erase(it);
            return;
        }
}

// Overwrites in place, so an existing property keeps its position even when its kind changes. The
// list keeps ownership of what is returned.
CUserProp* CPropertyList::SetString(STRID name, STRID value)
{
    CUserProp* p = Find(name, true);
    p->SetString(value);
    return p;
}

CUserProp* CPropertyList::SetText(STRID name, const char* text) { return SetString(name, text ? StringId(text) : 0); }

CUserProp* CPropertyList::SetInteger(STRID name, int32_t value)
{
    CUserProp* p = Find(name, true);
    p->SetInteger(value);
    return p;
}

CUserProp* CPropertyList::SetReal(STRID name, double value)
{
    CUserProp* p = Find(name, true);
    p->SetReal(value);
    return p;
}

CUserProp* CPropertyList::SetBoolean(STRID name, int value)
{
    CUserProp* p = Find(name, true);
    p->SetBoolean(value);
    return p;
}

CUserProp* CPropertyList::SetPolygons(STRID name, CZandroPolyList* polygons)
{
    CUserProp* p = Find(name, true);
    p->SetPolygons(polygons);
    return p;
}

// Does not look for the name first, so this is the way a list comes to hold two properties of one
// name.
void CPropertyList::AddProp(std::unique_ptr<CUserProp> prop)
{
    if (!prop) {
        LogAssume("UserProp", __LINE__);
        return;
    }
    m_props.push_back(std::move(prop));
}

// ---------------------------------------------------------------------------

CPropertyManager::~CPropertyManager() { delete m_props; }

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// argument.
CPropertyList* CPropertyManager::EnsurePropertyList() { return ::EnsurePropertyList(m_props); }

void CPropertyManager::AddProp(std::unique_ptr<CUserProp> prop) { EnsurePropertyList()->AddProp(std::move(prop)); }

void CPropertyManager::FreeProperties()
{
    delete m_props;
    m_props = nullptr;
}

void CPropertyManager::AttachProperties(CPropertyList* list)
{
    // Attaching the list already held must do nothing, or the delete below would free the list
    // about to be stored.
    if (list == m_props)
        return;
    delete m_props;
    m_props = list;
}

CPropertyList* EnsurePropertyList(CPropertyList*& list)
{
    if (!list) {
        list = new (std::nothrow) CPropertyList;
        if (!list)
            throw CMallocException();
    }
    return list;
}

// Null and empty texts are not reserved; for an empty one text[0] is just the terminator.
bool IsReservedName(const char* text) { return text && (text[0] == '$' || text[0] == '^'); }

bool IsReservedName(STRID name) { return name != 0 && IsReservedName(StringPtr(name)); }

// ---------------------------------------------------------------------------

namespace {

std::string QuotedProp(std::string_view text, bool quote)
{
    if (!quote)
        return std::string(text);
    // Quotes and backslashes are escaped so the reader's quote stripping gives the text back; line ends and
    // NULs are escaped too, as they would end the line or the text.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case '\0': out += "\\0"; continue;
        case '"':
        // The backslash goes out first and the break leads to the append below, so a"b becomes
        // a\"b. The cases above continue instead, because a letter replaces their character.
        case '\\': out += '\\'; break;
        default: break;
        }
        out += c;
    }
    out += '"';
    return out;
}

const char* OrEmpty(const char* s) { return s ? s : ""; }

std::string NumberText(const char* fmt, auto v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

// The parts are the letter P, the kind letter, the code or name, and the value. Integer 255 with
// code 4 gives "P I 5 ff"; without prefix, code and name it gives "ff".
std::string FormatPropertyLine(const CUserProp& prop, bool keepPrefix, bool withName, bool quote, int code)
{
    std::string kindLetter;
    std::string value;
    switch (prop.GetKind()) {
    case UPK_STRING:
        kindLetter = "S";
        value = QuotedProp(OrEmpty(StringPtr(prop.GetString())), quote);
        break;
    case UPK_INTEGER:
        kindLetter = "I";
        // Written as the hexadecimal of the 32-bit pattern, so -1 comes out as ffffffff.
        value = NumberText("%0x", static_cast<unsigned>(prop.GetInteger()));
        break;
    case UPK_DOUBLE:
        kindLetter = "D";
        value = RealText(prop.GetReal());
        break;
    case UPK_BOOLEAN:
        kindLetter = "B";
        value = prop.GetBoolean() ? "1" : "0";
        break;
    default:
        // No caller formats other kinds; an empty text says there is nothing to write.
        return {};
    }
    std::string line = "P " + kindLetter + " ";
    if (code >= 0)
        line += std::to_string(code + 1) + " ";
    else if (withName)
        line += QuotedProp(OrEmpty(StringPtr(prop.GetName())), quote) + " ";
    line += value;
    line += "\n";
    if (!keepPrefix) {
        // The prefix is four characters for each kind: P, a blank, one letter, a blank. The
        // trimming also takes trailing blanks off an unquoted value.
        line.erase(0, 4);
        while (!line.empty() &&
               (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
    }
    return line;
}

// ---------------------------------------------------------------------------

namespace {

// The design's property list; a reset frees it.
CPropertyList*& DesignProps()
{
    static CPropertyList* props = nullptr;
    // Registered once, on the first call. The handler comes back into this function through
    // SetDesignPropertyList, so it may run only after this initialisation is over.
    static const int reset =
        RegisterSessionReset(SessionTier::Model, "model.designProperties", [] { SetDesignPropertyList(nullptr); });
    (void)reset;
    return props;
}

}  // namespace

CPropertyList* GetDesignPropertyList() { return DesignProps(); }
// Lets EnsurePropertyList create the design's list in place. Assigning through the reference frees
// nothing, unlike SetDesignPropertyList.
CPropertyList*& DesignPropertyListRef() { return DesignProps(); }

void SetDesignPropertyList(CPropertyList* list)
{
    if (list == DesignProps())
        return;
    delete DesignProps();
    DesignProps() = list;
}

// ---------------------------------------------------------------------------

namespace {

// Text inside the first quoted part, backslash escapes resolved; the text as it is when unquoted.
std::string UnquoteProp(const std::string& s)
{
    // Text before the first quote and after the closing one is dropped.
    size_t q = s.find('"');
    if (q == std::string::npos)
        return s;
    std::string out;
    for (size_t i = q + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            // An escaped character other than r, n and 0 stands for itself, which covers the quote
            // and the backslash.
            out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == '0' ? '\0' : e;
            continue;
        }
        if (c == '"')
            break;
        out += c;
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // Without this skip a CR LF pair would end two lines and leave an empty one between
            // them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

}  // namespace

void ParseUserPropertiesText(const std::string& text, std::vector<tagUSERPROPROW>& rows)
{
    rows.clear();
    bool inSection = false;
    for (const std::string& line : SplitLines(text)) {
        if (!inSection) {
            // rfind from position 0 is a starts-with test, so more text may follow the tag on its
            // line.
            if (line.rfind("$UserDefinedProperties", 0) == 0)
                inSection = true;
            continue;
        }
        if (line.rfind("$End", 0) == 0)
            break;
        // P S "name" value
        if (line.rfind("P S \"", 0) != 0)
            continue;
        // Five is the length of P S and the opening quote. A name has no escapes: it ends at the
        // next quote, and an empty one drops the line.
        size_t nameStart = 5;
        size_t nameEnd = line.find('"', nameStart);
        if (nameEnd == std::string::npos || nameEnd == nameStart)
            continue;
        // From P S "Rev" "a\"b" the name is Rev and the value a"b. A line with nothing but blanks
        // after the name is skipped, while a quoted empty value is kept.
        std::string rest = line.substr(nameEnd + 1);
        size_t first = rest.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        rest = rest.substr(first);
        rows.push_back({line.substr(nameStart, nameEnd - nameStart), UnquoteProp(rest)});
    }
}

std::string FormatUserPropertiesText(const std::vector<tagUSERPROPROW>& rows)
{
    std::string out = "$UserDefinedProperties\r\n";
    for (const auto& r : rows) {
        std::string name = r.name;
        for (char& c : name)
            if (c == '"' || c == '\r' || c == '\n')
                c = '\'';  // a name cannot hold the quote that ends it
        out += "P S \"" + name + "\" " + QuotedProp(r.value, true) + "\r\n";
    }
    out += "$End\r\n";
    return out;
}

bool ReadUserPropertiesFile(const std::string& path, std::vector<tagUSERPROPROW>& rows, std::string* error)
{
    // Binary mode leaves the line ends to SplitLines. When opening fails the rows stay as they
    // were; a file without the section clears them and still counts as read.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "Can't open " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    ParseUserPropertiesText(ss.str(), rows);
    return true;
}

bool WriteUserPropertiesFile(const std::string& path, const std::vector<tagUSERPROPROW>& rows, std::string* error)
{
    const std::string text = FormatUserPropertiesText(rows);
    // Written beside the target and renamed over it, so a failure keeps the old file.
    std::string tmp = path + ".XXXXXX";
    // mkstemp writes the chosen name over the six X, so it needs a writable buffer with its
    // terminator.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    FILE* f = nullptr;
    int fd = mkstemp(name.data());
    if (fd >= 0)
        f = fdopen(fd, "wb");
    if (!f) {
        // Here mkstemp succeeded and fdopen failed, so the descriptor and the new file are still
        // ours to clean up. Otherwise fclose closes the descriptor.
        if (fd >= 0)
            close(fd), std::remove(name.data());
        if (error)
            *error = "Can't open " + path;
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write, and its own failure
    // to flush prevents the rename.
    ok = (std::fclose(f) == 0) && ok;
    if (ok)
        ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        std::remove(name.data());
        if (error)
            *error = "Can't open " + path;
    }
    return ok;
}

std::string FindDuplicateName(const std::vector<tagUSERPROPROW>& rows)
{
    // The earliest row decides: for the names a, b, b, a the result is a.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].name == rows[j].name)
                return rows[i].name;
    return {};
}

std::vector<tagUSERPROPROW> UserRowsOf(const CPropertyList* list, bool* hasReserved)
{
    std::vector<tagUSERPROPROW> rows;
    if (hasReserved)
        *hasReserved = false;
    if (!list)
        return rows;
    for (const auto& p : *list) {
        if (IsReservedName(p->GetName())) {
            if (hasReserved)
                *hasReserved = true;
            continue;
        }
        const char* n = StringPtr(p->GetName());
        rows.push_back({n ? n : "", FormatPropertyLine(*p, false, false, false)});
    }
    return rows;
}

CPropertyList* RebuildFromRows(const CPropertyList* old, const std::vector<tagUSERPROPROW>& rows)
{
    auto* list = new (std::nothrow) CPropertyList;
    if (!list)
        throw CMallocException();
    // The old list is only read and stays with its owner. Reserved properties keep their kind
    // through the copy; a copied polygon property shares its pointer.
    if (old)
        for (const auto& p : *old)
            if (IsReservedName(p->GetName()))
                list->AddProp(std::make_unique<CUserProp>(*p));
    for (const auto& r : rows)
        list->AddProp(std::make_unique<CUserProp>(StringId(r.name.c_str()), StringId(r.value.c_str())));
    return list;
}

// Counts up from 1 and so fills gaps: with NewName1 and NewName3 taken the result is NewName2.
std::string NextNewName(const std::vector<tagUSERPROPROW>& rows)
{
    for (int n = 1;; ++n) {
        std::string candidate = "NewName" + std::to_string(n);
        bool used = false;
        for (const auto& r : rows)
            if (r.name == candidate) {
                used = true;
                break;
            }
        if (!used)
            return candidate;
    }
}
