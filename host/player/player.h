// What the player does with each message: a current track, playing or
// paused, and one report line per message handled:
//
//   <event> track=<n>/<count> state=<playing|paused> title=<title>
//
// Events: started, playpause, next, previous, menuloop-end, repeat,
// ignored-command, closing. Next and previous stop at the ends of the
// playlist.
//
// A command given from a menu arrives twice: sent while the menu is open,
// then, once the menu loop has ended, again through the queue. The player
// acts on the first and reports the queued repeat as "repeat", so one press
// moves one track.
#pragma once

#include "playlist.h"

#include <cstdint>
#include <string>

namespace qtp_player {

class Player {
public:
    explicit Player(Playlist playlist) : playlist_(std::move(playlist)) {}

    std::string Started() const { return Line("started"); }
    // A WM_COMMAND identifier.
    std::string Command(std::uint32_t id);
    std::string MenuLoopEnded();
    std::string Closing() const { return Line("closing"); }

    std::size_t Track() const { return playlist_.Current(); }
    bool Playing() const { return playing_; }

private:
    std::string Line(const std::string& event) const;

    Playlist playlist_;
    bool playing_ = false;
    std::uint32_t lastCommand_ = 0;
    // The command whose queued repeat is still to come, or 0.
    std::uint32_t awaitedRepeat_ = 0;
};

} // namespace qtp_player
