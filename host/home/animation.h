// An animation of the run beside its frames (animation.webp): each frame
// shown for the emulated time until the next, made as the frames come.
// Its frames are kept compressed until the end, so it holds the first
// kMostFrames frames of a run and says so when there were more.
#pragma once

#include "host/home/frame_sink.h"
#include "host/home/picture_scale.h"

#include <memory>
#include <string>

namespace home {

class Animation {
public:
    static constexpr int kMostFrames = 600;
    // A frame is shown at least this long, so that frames of one emulated
    // moment (the boots, keys at one time) can each be seen.
    static constexpr DWORD kLeastShown = 300;
    // The last frame stays this long before the animation starts again.
    static constexpr DWORD kLastShown = 2000;

    // Null, with `why`, when this build makes no animation.
    static std::unique_ptr<Animation> Make(const std::string& folder, std::string* why);
    virtual ~Animation() = default;

    // `scale` is the same for every frame of a run.
    virtual bool Add(const FrameInfo& info, const Surface& screen, PictureScale scale, std::string* error) = 0;
    // Writes the file; `where` names it. False with `error`, or with an
    // empty `error` when there were no frames.
    virtual bool Finish(std::string* where, std::string* error) = 0;
    // The frames that came but are not in the animation.
    virtual int left() const = 0;
};

} // namespace home
