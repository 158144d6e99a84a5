// The process's open key handles: each a 32-bit HKEY value that names one key
// of the store. Safe to use from any thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace ce::registry {

class HandleTable {
public:
    virtual ~HandleTable() = default;

    // A new handle for the key, never one that is open or a predefined root;
    // null when every handle value is taken.
    HKEY Add(std::int64_t key);
    // The key that an open handle names; false when the handle is not open.
    bool Find(HKEY handle, std::int64_t& key) const;
    // Closes a handle; false when it was not open.
    bool Remove(HKEY handle);
    // Closes every handle.
    void Clear();

private:
    // Handle values run from kFirst up to just below the predefined roots
    // (0x80000000 and above), then wrap around.
    static constexpr std::uint32_t kFirst = 0x100;
    static constexpr std::uint32_t kEnd = 0x80000000u;

    mutable std::mutex lock_;
    std::unordered_map<std::uint32_t, std::int64_t> keys_;
    std::uint32_t next_ = kFirst;
};

} // namespace ce::registry
