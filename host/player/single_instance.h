// One player per desktop: a lock of the desktop's (a lock file in the
// desktop directory, a named mutex on Windows), held while the player runs
// and let go by the system if it is killed.
#pragma once

#include <cstdint>
#include <string>

namespace qtp_player {

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another player holds the lock, or (with error) when the
    // lock cannot be made.
    bool Acquire(std::string* error);
    void Release();

private:
    std::intptr_t lock_ = -1;
};

} // namespace qtp_player
