/*
 * Keeps the desktop lock from Acquire until Release or destruction; -1 means none is held, and
 * releasing that does nothing.
 */
#include "single_instance.h"

#include "system.h"

namespace qtp_player {

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire(std::string* error) {
    lock_ = TakeDesktopLock(error);
    return lock_ != -1;
}

void SingleInstance::Release() {
    ReleaseDesktopLock(lock_);
    lock_ = -1;
}

} // namespace qtp_player
