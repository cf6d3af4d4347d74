#pragma once
// Field helpers behind the Do protocol (inside the library only). Each one reads a field into
// the carrier or writes it from the carrier after checking the carrier's type and the field's
// range; a refusal answers false and leaves the field as it was.
#include <climits>
#include <cstdint>

#include "core/TList.h"
#include "pxdb/Pxdb.h"

namespace pxdb::field {

// A handle is 0 or one the process-wide string table gave.
bool ValidStr(STRID s);

bool Int(DoAction a, VARIABLE& v, long long& scratch, long long lo, long long hi);

inline bool I32(DoAction a, VARIABLE& v, int& f, long long lo = INT_MIN, long long hi = INT_MAX)
{
    long long x = f;
    if (!Int(a, v, x, lo, hi))
        return false;
    f = (int)x;
    return true;
}
inline bool I16(DoAction a, VARIABLE& v, std::int16_t& f, long long lo = INT16_MIN, long long hi = INT16_MAX)
{
    long long x = f;
    if (!Int(a, v, x, lo, hi))
        return false;
    f = (std::int16_t)x;
    return true;
}
inline bool I8(DoAction a, VARIABLE& v, std::int8_t& f, long long lo = INT8_MIN, long long hi = INT8_MAX)
{
    long long x = f;
    if (!Int(a, v, x, lo, hi))
        return false;
    f = (std::int8_t)x;
    return true;
}
inline bool U32(DoAction a, VARIABLE& v, std::uint32_t& f)
{
    long long x = f;
    if (!Int(a, v, x, 0, UINT32_MAX))
        return false;
    f = (std::uint32_t)x;
    return true;
}
// Enumerations kept as 32-bit values.
template <class E>
inline bool Enum(DoAction a, VARIABLE& v, E& f, long long lo = INT_MIN, long long hi = INT_MAX)
{
    int x = (int)f;
    if (!I32(a, v, x, lo, hi))
        return false;
    f = (E)x;
    return true;
}
bool Bool(DoAction a, VARIABLE& v, bool& f);
// A Get of one bit of a byte or word, a Set of it alone.
bool Bit(DoAction a, VARIABLE& v, std::uint32_t& word, std::uint32_t bit);
bool Bit8(DoAction a, VARIABLE& v, std::uint8_t& byte, std::uint8_t bit);
// Finite numbers only.
bool Double(DoAction a, VARIABLE& v, double& f);
bool Str(DoAction a, VARIABLE& v, STRID& f);
bool Point(DoAction a, VARIABLE& v, TPt<int>& f);
bool Rect(DoAction a, VARIABLE& v, TRct<int>& f);
bool Transform(DoAction a, VARIABLE& v, CTransform& f);
bool ReadOnlyInt(DoAction a, VARIABLE& v, long long value);
bool ReadOnlyRect(DoAction a, VARIABLE& v, const TRct<int>& value);
// A record that is not a database object; Set refused (records are added by their owners).
bool ReadOnlyRecord(DoAction a, VARIABLE& v, const void* rec);

// A pointer to a database object of class T (null allowed on Set: clears the field).
template <class T>
bool Ptr(DoAction a, VARIABLE& v, T*& f)
{
    if (a == DoAction::Get) {
        v = VARIABLE::Object(const_cast<CDbBase*>(static_cast<const CDbBase*>(f)));
        return true;
    }
    if (a != DoAction::Set || v.type != VarType::Object)
        return false;
    if (!v.obj) {
        f = nullptr;
        return true;
    }
    T* p = dynamic_cast<T*>(v.obj);
    if (!p)
        return false;
    f = p;
    return true;
}

// A list of pointers to database objects of class T.
template <class T>
bool List(DoAction a, VARIABLE& v, TList<T*>& list)
{
    switch (a) {
    case DoAction::Count:
        v = VARIABLE::Int(list.GetCount());
        return true;
    case DoAction::Get: {
        if (v.i < 0 || v.i >= list.GetCount())
            return false;
        auto* n = list.GetHead();
        for (long long k = 0; k < v.i && n; ++k)
            n = n->next;
        if (!n)
            return false;
        v = VARIABLE::Object(const_cast<CDbBase*>(static_cast<const CDbBase*>(n->value)));
        return true;
    }
    case DoAction::Set: {
        if (v.type != VarType::Object || !v.obj)
            return false;
        T* p = dynamic_cast<T*>(v.obj);
        if (!p)
            return false;
        list.AddTail(p);
        return true;
    }
    }
    return false;
}

// A list of string handles (duplicates kept).
bool StrList(DoAction a, VARIABLE& v, TList<STRID>& list);

// A list of records that are not database objects: Count and Get only.
template <class T>
bool RecordList(DoAction a, VARIABLE& v, TList<T>& list)
{
    if (a == DoAction::Count) {
        v = VARIABLE::Int(list.GetCount());
        return true;
    }
    if (a != DoAction::Get || v.i < 0 || v.i >= list.GetCount())
        return false;
    auto* n = list.GetHead();
    for (long long k = 0; k < v.i && n; ++k)
        n = n->next;
    if (!n)
        return false;
    if constexpr (std::is_pointer_v<T>)
        v = VARIABLE::Record((void*)n->value);
    else
        v = VARIABLE::Record((void*)&n->value);
    return true;
}

}  // namespace pxdb::field
