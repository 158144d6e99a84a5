// The interactive window needs SDL2, which the Windows build does not have:
// there the emulator runs scripted only.
#include "host/home/interactive.h"

namespace home {

std::unique_ptr<InteractiveWindow> InteractiveWindow::Open(const Options&, std::string* error) {
    *error = "this build has no interactive window";
    return nullptr;
}

} // namespace home
