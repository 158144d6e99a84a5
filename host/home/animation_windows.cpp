// The Windows build has no animation encoder (no WebP library for it): it
// writes the frames and the contact sheet only.
#include "host/home/animation.h"

namespace home {

std::unique_ptr<Animation> Animation::Make(const std::string&, std::string* why) {
    *why = "this build makes no animation";
    return nullptr;
}

} // namespace home
