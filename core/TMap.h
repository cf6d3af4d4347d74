/*
 * Wraps std::map in two class templates whose lookups answer a missing key with false or null and
 * add nothing. SetAt and operator[] are the calls that create entries, and iteration runs in key
 * order. Because std::map keeps its nodes in place, a pointer from Find or a reference from
 * operator[] survives changes to other keys and ends when its own entry is removed or the map is
 * cleared.
 */
#pragma once
// TMap: ordered map from key to value. TStrMap: map from text to value (ordered by text,
// case sensitive).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/CoreBase.h"

// Two keys count as the same when Compare puts neither before the other, so Compare must be a
// strict weak ordering.
template <class K, class V, class Compare = std::less<K>>
class TMap : public CoreBase {
public:
    using Map = std::map<K, V, Compare>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    TMap() = default;
    const char* GetClassName() const override { return "TMap"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    // Copies the value of key into out; false when the key is absent.
    bool Lookup(const K& key, V& out) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        // Assigned only on a hit, so a default the caller put in out beforehand survives a miss.
        out = it->second;
        return true;
    }
    // Pointer to the value of key, or null.
    V* Find(const K& key)
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    bool Contains(const K& key) const { return m_map.find(key) != m_map.end(); }
    // An absent key first gets a default V which is then assigned over, so V needs a default
    // constructor here.
    void SetAt(const K& key, const V& v) { m_map[key] = v; }
    // Reading an absent key inserts it: on an empty TMap<int, int>, m[5] yields 0 and GetCount()
    // becomes 1. Use Find or Contains to test without adding.
    V& operator[](const K& key) { return m_map[key]; }
    bool RemoveKey(const K& key) { return m_map.erase(key) > 0; }
    void RemoveAll() { m_map.clear(); }
    int GetCount() const { return (int)m_map.size(); }
    bool IsEmpty() const { return m_map.empty(); }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    Map& GetMap() { return m_map; }
    const Map& GetMap() const { return m_map; }

private:
    Map m_map;
};

// The transparent std::less<> lets find compare a string_view with the stored strings directly,
// without a temporary std::string. Keys are copied on insertion, so the caller's text need not
// outlive the call.
template <class V>
class TStrMap : public CoreBase {
public:
    using Map = std::map<std::string, V, std::less<>>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    TStrMap() = default;
    const char* GetClassName() const override { return "TStrMap"; }
    std::size_t SizeOf() const override { return sizeof(*this); }

    bool Lookup(std::string_view key, V& out) const
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        out = it->second;
        return true;
    }
    V* Find(std::string_view key)
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    const V* Find(std::string_view key) const
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : &it->second;
    }
    bool Contains(std::string_view key) const { return m_map.find(key) != m_map.end(); }
    void SetAt(std::string_view key, const V& v)
    {
        // Searching first means a key string is built only for a new entry, and V is copied in
        // without needing a default constructor.
        auto it = m_map.find(key);
        if (it == m_map.end())
            m_map.emplace(std::string(key), v);
        else
            it->second = v;
    }
    // An absent key is added with a value-initialised V, as in TMap.
    V& operator[](std::string_view key)
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            it = m_map.emplace(std::string(key), V()).first;
        return it->second;
    }
    bool RemoveKey(std::string_view key)
    {
        auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        // Erases by iterator, since the search has already found the node and a second lookup
        // would need a std::string key before C++23.
        m_map.erase(it);
        return true;
    }
    void RemoveAll() { m_map.clear(); }
    int GetCount() const { return (int)m_map.size(); }
    bool IsEmpty() const { return m_map.empty(); }

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};
