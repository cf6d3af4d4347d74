#pragma once
// Interned strings. Every name in the design is held as a STRID; equal texts give equal
// handles for the whole run. Handles are positive 32-bit values above 16,777,214, so a
// handle never collides with a net label number read as a signed 32-bit value.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/CoreBase.h"
#include "core/TrelisApi.h"

using STRID = std::uint64_t;  // 0 means none

// The first handle a table gives out; every handle is at least this.
constexpr STRID STRID_FIRST = 16777215;
// The last handle a table can give (the largest positive 32-bit value).
constexpr STRID STRID_LAST = 0x7fffffff;

// A string table. The process has one shared table (StringId/StringPtr); a tool may make
// a private one (for example to test a set of names for presence). Thread-safe.
class TRELIS_API CStringTable : public CoreBase {
public:
    explicit CStringTable(std::uint32_t buckets = 16384, std::uint32_t blockSize = 200);
    CStringTable(const CStringTable& other);
    CStringTable& operator=(const CStringTable& other);
    ~CStringTable() override;
    CORE_CLASS_INFO(CStringTable)

    // Handle of the text, registering it on first use. Empty or null text gives 0.
    // Returns 0 (and reports) when the table is full.
    STRID Id(std::string_view text);
    STRID Id(const char* text);
    // Handle of the text when registered, else 0; never registers.
    STRID Present(std::string_view text) const;
    STRID Present(const char* text) const;
    // Text of a handle; "" for 0 and for a handle this table never gave (reported).
    // The pointer stays valid until the table is cleared or destroyed.
    const char* Ptr(STRID id) const;
    // True when the handle was given by this table.
    bool IsValid(STRID id) const;
    std::size_t GetCount() const;
    // Forgets every text; earlier handles become invalid.
    void Clear();

private:
    struct Store;
    std::unique_ptr<Store> m_store;
    std::uint32_t m_buckets;
    std::uint32_t m_blockSize;
    mutable std::shared_mutex m_lock;
};

// The process-wide table.
TRELIS_API CStringTable& GetStringTable();

TRELIS_API STRID StringId(const char* text);
TRELIS_API STRID StringId(std::string_view text);
inline STRID StringId(const std::string& text) { return StringId(std::string_view(text)); }
TRELIS_API STRID StringId(const char* text, std::size_t length);
TRELIS_API const char* StringPtr(STRID id);
TRELIS_API STRID StringPresent(const char* text);
TRELIS_API STRID StringPresent(std::string_view text);
inline STRID StringPresent(const std::string& text) { return StringPresent(std::string_view(text)); }
