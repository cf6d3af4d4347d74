// Named values carried by items, layers, the layer table and the design.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"

class CZandroPolyList;

enum UserPropKind : int {
    UPK_NONE = 0,
    UPK_STRING = 1,
    UPK_INTEGER = 2,
    UPK_DOUBLE = 3,
    UPK_BOOLEAN = 4,
    UPK_POLYGONS = 6,
};

class CUserProp {
public:
    explicit CUserProp(STRID name);  // no value yet; a setter fills it in
    CUserProp(STRID name, STRID text);  // kind 1
    CUserProp(STRID name, const char* text);  // kind 1, text interned
    CUserProp(STRID name, int32_t value);  // kind 2, sign-extended over the whole value
    CUserProp(STRID name, uint32_t value);  // kind 2, low 32 bits only
    CUserProp(STRID name, double value);  // kind 3
    CUserProp(STRID name, CZandroPolyList* polygons);  // kind 6, not owned
    CUserProp(STRID name, int kind, int32_t value);  // integer value under a given kind
    static CUserProp MakeBoolean(STRID name, int value);  // kind 4
    virtual ~CUserProp();

    CUserProp(const CUserProp&) = default;
    CUserProp& operator=(const CUserProp&) = default;

    STRID GetName() const { return m_name; }
    int GetKind() const { return m_kind; }
    bool HasValue() const { return m_kind != UPK_NONE; }

    STRID GetString() const { return static_cast<STRID>(m_value.u); }
    int32_t GetInteger() const { return static_cast<int32_t>(static_cast<uint32_t>(m_value.u)); }
    double GetReal() const { return m_value.d; }
    bool GetBoolean() const { return (m_value.u & 0xFF) != 0; }
    CZandroPolyList* GetPolygons() const { return m_value.p; }

    void SetString(STRID text)
    {
        m_value.u = static_cast<uint64_t>(text);
        m_kind = UPK_STRING;
    }
    void SetInteger(int32_t v)
    {
        m_value.u = static_cast<uint64_t>(static_cast<int64_t>(v));
        m_kind = UPK_INTEGER;
    }
    void SetReal(double v)
    {
        m_value.d = v;
        m_kind = UPK_DOUBLE;
    }
    void SetBoolean(int v)
    {
        m_value.u = v ? 1u : 0u;
        m_kind = UPK_BOOLEAN;
    }
    void SetPolygons(CZandroPolyList* p)
    {
        m_value.u = 0;
        m_value.p = p;
        m_kind = UPK_POLYGONS;
    }

private:
    union Value {
        uint64_t u;
        double d;
        CZandroPolyList* p;
    };
    STRID m_name = 0;
    Value m_value{};
    int m_kind = UPK_NONE;
};

// Ordered list of properties; it owns them. Two properties may share a name:
// every lookup takes the first.
class CPropertyList {
public:
    using Props = std::vector<std::unique_ptr<CUserProp>>;

    CPropertyList() = default;
    virtual ~CPropertyList();
    CPropertyList(const CPropertyList&) = delete;
    CPropertyList& operator=(const CPropertyList&) = delete;

    CUserProp* Find(STRID name, bool create = false);
    const CUserProp* Find(STRID name) const;
    void Remove(STRID name);

    CUserProp* SetString(STRID name, STRID value);
    CUserProp* SetText(STRID name, const char* text);
    CUserProp* SetInteger(STRID name, int32_t value);
    CUserProp* SetReal(STRID name, double value);
    CUserProp* SetBoolean(STRID name, int value);
    CUserProp* SetPolygons(STRID name, CZandroPolyList* polygons);

    // Appends a property the list then owns; a null one is reported and dropped.
    void AddProp(std::unique_ptr<CUserProp> prop);

    size_t GetCount() const { return m_props.size(); }
    bool IsEmpty() const { return m_props.empty(); }
    CUserProp* GetAt(size_t i) const { return i < m_props.size() ? m_props[i].get() : nullptr; }
    Props::const_iterator begin() const { return m_props.begin(); }
    Props::const_iterator end() const { return m_props.end(); }

private:
    Props m_props;
};

// Mix-in of every object that carries a lazily created property list.
class CPropertyManager {
public:
    CPropertyManager() = default;
    CPropertyManager(const CPropertyManager&) = delete;
    CPropertyManager& operator=(const CPropertyManager&) = delete;
    CPropertyManager(CPropertyManager&& other) noexcept : m_props(other.m_props) { other.m_props = nullptr; }
    ~CPropertyManager();

    CPropertyList* GetPropertyList() const { return m_props; }
    CPropertyList* EnsurePropertyList();
    void AddProp(std::unique_ptr<CUserProp> prop);
    void FreeProperties();
    // Hands the list over; the caller owns it afterwards.
    CPropertyList* DetachProperties()
    {
        CPropertyList* p = m_props;
        m_props = nullptr;
        return p;
    }
    void AttachProperties(CPropertyList* list);

protected:
    CPropertyList* m_props = nullptr;
};

// Creates the list behind the pointer when there is none (CMallocException when out of memory).
CPropertyList* EnsurePropertyList(CPropertyList*& list);

bool IsReservedName(const char* text);
bool IsReservedName(STRID name);

// One property as a native-file line (empty for a kind that has none).
//   code >= 0 names the property by code + 1, else withName names it by name.
std::string FormatPropertyLine(const CUserProp& prop, bool keepPrefix, bool withName, bool quote, int code = -1);

// The design's own list (null while the design has no properties).
CPropertyList* GetDesignPropertyList();
CPropertyList*& DesignPropertyListRef();
void SetDesignPropertyList(CPropertyList* list);  // takes ownership, frees the old list

// The user-defined properties file: "$UserDefinedProperties", "P S" lines, "$End".
struct tagUSERPROPROW {
    std::string name;
    std::string value;
};
bool ReadUserPropertiesFile(const std::string& path, std::vector<tagUSERPROPROW>& rows, std::string* error = nullptr);
bool WriteUserPropertiesFile(const std::string& path, const std::vector<tagUSERPROPROW>& rows,
                             std::string* error = nullptr);
// Parses the text of such a file (lines before "$UserDefinedProperties" are skipped).
void ParseUserPropertiesText(const std::string& text, std::vector<tagUSERPROPROW>& rows);
std::string FormatUserPropertiesText(const std::vector<tagUSERPROPROW>& rows);
// The first duplicate name of the rows (exact comparison), empty when there is none.
std::string FindDuplicateName(const std::vector<tagUSERPROPROW>& rows);
// Rows shown for a list: every property whose name is not reserved.
std::vector<tagUSERPROPROW> UserRowsOf(const CPropertyList* list, bool* hasReserved = nullptr);
// Rebuilds a list from rows: reserved properties of the old list are kept (copied),
// then each row becomes a string property, in row order.
CPropertyList* RebuildFromRows(const CPropertyList* old, const std::vector<tagUSERPROPROW>& rows);
// The next "NewName%d" that no row uses.
std::string NextNewName(const std::vector<tagUSERPROPROW>& rows);
