/*
 * Changes the state first and builds the report line afterwards, so a line shows the result:
 * "next" on the last track repeats the same number.
 */
#include "player.h"

#include "contract/player_commands.h"

namespace qtp_player {

std::string Player::Command(std::uint32_t id) {
    bool repeat = id == awaitedRepeat_;
    awaitedRepeat_ = 0;
    lastCommand_ = id;
    if (repeat) return Line("repeat");
    switch (id) {
    case PlayerCommandPlayPause: playing_ = !playing_; return Line("playpause");
    case PlayerCommandNextTrack: playlist_.Next(); return Line("next");
    case PlayerCommandPreviousTrack: playlist_.Previous(); return Line("previous");
    default: return Line("ignored-command id=" + std::to_string(id));
    }
}

std::string Player::MenuLoopEnded() {
    // After "next" from a menu, its id moves here from lastCommand_; the following command clears
    // it whatever its id, so one menu loop swallows one copy at most.
    awaitedRepeat_ = lastCommand_;
    lastCommand_ = 0;
    return Line("menuloop-end");
}

std::string Player::Line(const std::string& event) const {
    return event + " track=" + std::to_string(playlist_.Current()) + "/" + std::to_string(playlist_.Count()) +
           " state=" + (playing_ ? "playing" : "paused") + " title=" + playlist_.CurrentTitle();
}

} // namespace qtp_player
