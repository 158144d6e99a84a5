// One player per desktop: a lock file in the desktop directory, held while
// the player runs (and let go by the system if it is killed).
#pragma once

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
    int fd_ = -1;
};

} // namespace qtp_player
