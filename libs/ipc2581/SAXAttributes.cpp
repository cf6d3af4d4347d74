/*
 * Holds an element's attributes as a list of separately allocated name and value pairs, filled
 * from the XML reader and looked up by name or position. Each value lives in a small array inside
 * its attribute or, when too long for that, in a heap buffer the attribute owns. The list owns its
 * attributes, so copying a list or an attribute copies the text as well. References handed out
 * stay valid while the list grows, since only pointers move, but end with RemoveAll, SetAttributes
 * or an assignment to the list.
 */
#include "libs/ipc2581/SAXAttributes.h"

#include <cstring>
#include <new>
#include <string>

#include "core/Log.h"
#include "platform/xml/XmlReader.h"

namespace Mivvet {

CSAXAttribute::CSAXAttribute() : m_value(m_base) {}

// A null value counts as empty text. With a positive length, that many bytes are copied and need
// no terminator.
CSAXAttribute::CSAXAttribute(STRID name, const char* value, int length) : m_value(m_base), m_name(name)
{
    if (!value)
        value = "";
    Assign(value, length > 0 ? length : (int)std::strlen(value));
}

// m_value must point at this object's own array; taking over the other's pointer would leave two
// owners of one buffer.
CSAXAttribute::CSAXAttribute(const CSAXAttribute& o) : m_value(m_base), m_name(o.m_name)
{
    Assign(o.m_value, (int)std::strlen(o.m_value));
}

CSAXAttribute& CSAXAttribute::operator=(const CSAXAttribute& o)
{
    if (this != &o) {
        const std::string keep(o.m_value);
        Free();
        m_name = o.m_name;
        Assign(keep.c_str(), (int)keep.size());
    }
    return *this;
}

CSAXAttribute::~CSAXAttribute() { Free(); }

// Returns to the empty inline state. Assign depends on this, because it neither frees an old heap
// buffer nor goes back to the inline array.
void CSAXAttribute::Free()
{
    if (m_separate)
        delete[] m_value;
    m_value = m_base;
    m_separate = false;
    m_capacity = m_nBaseValueSize;
    m_base[0] = 0;
}

void CSAXAttribute::Assign(const char* value, int length)
{
    // The terminator counts: 79 bytes of text need 80 and stay inline, while 80 bytes need 81 and
    // get a heap buffer.
    const int need = length + 1;
    if (need > m_nBaseValueSize) {
        char* buffer = new (std::nothrow) char[need];
        // When memory runs out the value becomes empty text, with m_value still on the inline
        // array.
        if (!buffer) {
            TRELIS_LOG_ASSUME();
            m_base[0] = 0;
            return;
        }
        m_value = buffer;
        m_separate = true;
        m_capacity = need;
    }
    std::memcpy(m_value, value, (std::size_t)length);
    m_value[length] = 0;
}

CSAXAttributes::CSAXAttributes(const pxxml::XmlAttributes& attributes) { SetAttributes(attributes); }

CSAXAttributes::CSAXAttributes(const CSAXAttributes& o) : m_none() { *this = o; }

CSAXAttributes& CSAXAttributes::operator=(const CSAXAttributes& o)
{
    if (this != &o) {
        RemoveAll();
        m_attributes.reserve(o.m_attributes.size());
        for (const CSAXAttribute* a : o.m_attributes)
            m_attributes.push_back(new CSAXAttribute(*a));
    }
    return *this;
}

CSAXAttributes::~CSAXAttributes() { RemoveAll(); }

void CSAXAttributes::SetAttributes(const pxxml::XmlAttributes& attributes)
{
    RemoveAll();
    for (int i = 0; i < attributes.Count(); ++i)
        Add(StringId(attributes.Name(i)), attributes.Value(i));
}

void CSAXAttributes::Add(STRID name, const char* value) { m_attributes.push_back(new CSAXAttribute(name, value, 0)); }

CSAXAttribute& CSAXAttributes::operator[](STRID name)
{
    const int at = Find(name);
    if (at >= 0)
        return *m_attributes[(std::size_t)at];
    Add(name, "");
    return *m_attributes.back();
}

CSAXAttribute& CSAXAttributes::operator[](int index)
{
    if (index < 0 || index >= (int)m_attributes.size()) {
        TRELIS_LOG_ASSUME();
        // The spare is reset on each bad index, so nothing written through an earlier reference
        // shows up here.
        m_none = CSAXAttribute();
        return m_none;
    }
    return *m_attributes[(std::size_t)index];
}

// A linear search in stored order; among duplicate names the first one wins. Gives -1 when there
// is none.
int CSAXAttributes::Find(STRID name) const
{
    for (std::size_t i = 0; i < m_attributes.size(); ++i)
        if (m_attributes[i]->GetName() == name)
            return (int)i;
    return -1;
}

void CSAXAttributes::RemoveAll()
{
    for (CSAXAttribute* a : m_attributes)
        delete a;
    m_attributes.clear();
}

}  // namespace Mivvet
