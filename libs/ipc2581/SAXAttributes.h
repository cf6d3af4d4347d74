#pragma once
// An element's attributes as the element handlers read them: names interned, values as
// zero-terminated UTF-8 text.
#include <vector>

#include "core/StringTable.h"
#include "libs/ipc2581/MivvetApi.h"

namespace pxxml {
class XmlAttributes;
}

namespace Mivvet {

class MIVVET_API CSAXAttribute {
public:
    // Values of up to this many bytes with their terminator stay in the attribute itself.
    static constexpr int m_nBaseValueSize = 80;

    CSAXAttribute();
    // A length of 0 measures the value.
    CSAXAttribute(STRID name, const char* value, int length);
    CSAXAttribute(const CSAXAttribute& other);
    CSAXAttribute& operator=(const CSAXAttribute& other);
    ~CSAXAttribute();

    STRID GetName() const { return m_name; }
    const char* GetValue() const { return m_value; }
    // The bytes the value's buffer holds, its terminator included.
    int GetCapacity() const { return m_capacity; }
    bool IsSeparate() const { return m_separate; }

private:
    void Assign(const char* value, int length);
    void Free();

    char* m_value;
    STRID m_name = 0;
    char m_base[m_nBaseValueSize] = {};
    bool m_separate = false;
    int m_capacity = m_nBaseValueSize;
};

class MIVVET_API CSAXAttributes {
public:
    CSAXAttributes() = default;
    explicit CSAXAttributes(const pxxml::XmlAttributes& attributes);
    CSAXAttributes(const CSAXAttributes& other);
    CSAXAttributes& operator=(const CSAXAttributes& other);
    ~CSAXAttributes();

    // Replaces the set by the element's attributes, in document order.
    void SetAttributes(const pxxml::XmlAttributes& attributes);
    // The first attribute of that name; a missing one is appended with an empty value.
    CSAXAttribute& operator[](STRID name);
    // The attribute at a position; past the end reported, and an empty attribute of the set's own.
    CSAXAttribute& operator[](int index);
    int Find(STRID name) const;
    int GetNumberAttributes() const { return (int)m_attributes.size(); }
    void RemoveAll();
    // Appends one attribute.
    void Add(STRID name, const char* value);

private:
    std::vector<CSAXAttribute*> m_attributes;
    CSAXAttribute m_none;
};

}  // namespace Mivvet
