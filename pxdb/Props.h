#pragma once
// User properties, named lists and instances of the board database.
#include "pxdb/DbBase.h"

namespace pxdb {

// A named text value. Not a class with a code: GetClass reports the call and answers 0.
class PXDB_API CUserProp : public CDbBase {
public:
    explicit CUserProp(STRID name = 0) : m_name(name) {}
    CUserProp(const CUserProp&) = default;
    CUserProp& operator=(const CUserProp&) = default;
    ~CUserProp() override;

    const char* GetClassName() const override { return "CUserProp"; }
    STRID GetName() const override { return m_name; }
    STRID GetValue() const { return m_value; }
    void GetValue(STRID& out) const { out = m_value; }
    void SetValue(STRID value) { m_value = value; }

private:
    STRID m_name = 0;
    STRID m_value = 0;
};

// The properties of an entity. Added properties belong to the list's owner; DestroyProperties
// frees them (a domain does it for the lists it owns when it goes). Copies share the
// properties and never free them.
class PXDB_API CPropertyList : public CDbBase {
public:
    CPropertyList() = default;
    CPropertyList(const CPropertyList&) = default;
    CPropertyList& operator=(const CPropertyList&) = default;
    ~CPropertyList() override;

    const char* GetClassName() const override { return "CPropertyList"; }
    DbClass GetClass() const override { return DBC_PROPERTYLIST; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    // A null property is reported and appended all the same.
    void AddProp(CUserProp* prop);
    TIter<CUserProp*> GetFirstProp() { return m_props.GetFirst(); }
    // Frees every property in list order, then empties the list.
    void DestroyProperties();
    // The property of that name, or null.
    CUserProp* FindProp(STRID name) const;
    int GetCount() const { return m_props.GetCount(); }

private:
    TList<CUserProp*> m_props;
};

// A named list of objects; it does not own them.
class PXDB_API CNamedDbList : public CNamedEntity {
public:
    explicit CNamedDbList(STRID name = 0) : CNamedEntity(name) {}
    CNamedDbList(const CNamedDbList&) = default;
    CNamedDbList& operator=(const CNamedDbList&) = default;
    ~CNamedDbList() override;

    const char* GetClassName() const override { return "CNamedDbList"; }
    DbClass GetClass() const override { return DBC_NAMEDDBLIST; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    // A null pointer is reported and appended all the same.
    // It takes every kind of object, so the typed overloads of the base stay hidden on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void AddChild(CDbObj* obj);
#pragma GCC diagnostic pop
    TIter<CDbObj*> GetFirstObject() { return m_objects.GetFirst(); }
    TList<CDbObj*>* GetList() { return &m_objects; }
    int GetObjectCount() const { return m_objects.GetCount(); }
    // Empties the list; the objects stay.
    void DeleteAll() { m_objects.DeleteAll(); }

private:
    TList<CDbObj*> m_objects;
};

// A placed use of another object (a pad stack, a shape, a symbol ...) in a context.
class PXDB_API CInstance : public CPlaceable {
public:
    CInstance() = default;
    CInstance(STRID name, const CDbBase* object, CContext* context = nullptr)
        : CPlaceable(name), m_context(context), m_object(object)
    {}
    CInstance(const CInstance&) = default;
    CInstance& operator=(const CInstance&) = default;
    ~CInstance() override;

    const char* GetClassName() const override { return "CInstance"; }
    DbClass GetClass() const override { return DBC_INSTANCE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    bool IsInstance() const override { return true; }
    const CContext* GetContext() const override { return m_context; }
    // The object's extents through the placement; the placement's marker without an object.
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    const CDbBase* GetObjectA() const { return m_object; }
    // An instance without an object is reported; its class is then 0.
    DbClass GetObjectClass() const;

private:
    CContext* m_context = nullptr;
    const CDbBase* m_object = nullptr;
};

}  // namespace pxdb
