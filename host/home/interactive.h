// The interactive front end: a window that shows the screen enlarged, with
// the player's track and state under it, and takes a person's keys:
// the arrow keys, Enter (Action), C (next colour scheme), S (screenshot of
// the zoomed screen with the strip), R (reload the layout and the schemes),
// H (the key map over the screen), Escape (quit).
#pragma once

#include "host/home/frame_sink.h"
#include "host/home/options.h"

#include <memory>
#include <string>

namespace home {

class InteractiveWindow : public FrameSink {
public:
    // Null, with `error` saying why, when there is no display.
    static std::unique_ptr<InteractiveWindow> Open(const Options& options, std::string* error);
    // Runs until the person quits or the host thread ends.
    virtual void Run(HWND hostWindow, HANDLE hostThread) = 0;
};

} // namespace home
