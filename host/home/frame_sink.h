// Where the host's pictures go: the front end (PNG frames and a contact
// sheet, or a window for a person).
#pragma once

#include "host/home/surface.h"

#include <string>

namespace home {

struct FrameInfo {
    int number = 0;     // from 1
    int boot = 1;       // the phone's boot that painted it, from 1
    DWORD at = 0;       // emulated ms of the event that caused it, as the trace gives it
    std::string cause;  // the key (or "reset", "start") that the frame shows the effect of
    std::string player; // the player's track and state when it was painted
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // On the host thread, after each paint of the whole screen. `status` is
    // a strip that tells the player's track and state. `where` names what
    // was written, if anything.
    virtual bool Frame(const FrameInfo& info, const Surface& screen, const Surface& status, std::string* where,
                       std::string* error) = 0;
    // The player's strip anew, between frames (a line from the player).
    virtual void Strip(const Surface& status) {}
    // A picture under `name` (without extension) in the front end's folder.
    virtual bool Picture(const Surface& picture, const std::string& name, std::string* where, std::string* error) = 0;
};

} // namespace home
