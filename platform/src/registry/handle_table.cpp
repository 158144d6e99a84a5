#include "registry/handle_table.h"

namespace ce::registry {

HKEY HandleTable::Add(std::int64_t key) {
    std::lock_guard<std::mutex> guard(lock_);
    if (keys_.size() >= kEnd - kFirst) return nullptr;
    // Values are handed out in turn, so a handle that was just closed is not
    // at once given to someone else.
    while (keys_.count(next_)) next_ = next_ + 1 == kEnd ? kFirst : next_ + 1;
    std::uint32_t value = next_;
    next_ = next_ + 1 == kEnd ? kFirst : next_ + 1;
    keys_.emplace(value, key);
    return HKEY(value);
}

bool HandleTable::Find(HKEY handle, std::int64_t& key) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = keys_.find(handle.value);
    if (it == keys_.end()) return false;
    key = it->second;
    return true;
}

bool HandleTable::Remove(HKEY handle) {
    std::lock_guard<std::mutex> guard(lock_);
    return keys_.erase(handle.value) != 0;
}

void HandleTable::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    keys_.clear();
}

} // namespace ce::registry
