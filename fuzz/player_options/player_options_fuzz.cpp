// The player's command line from any arguments (the input split at its NUL
// bytes): refused with a message, or options whose run arguments, read
// again, give the same run arguments.
#include <cstdlib>
#include <string>

#include "arguments.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = ArgumentsOf(data, size);
    std::string error;
    std::optional<qtp_player::Options> options = qtp_player::ParseOptions(arguments, &error);
    if (!options) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (options->action != qtp_player::Options::Action::Run && options->action != qtp_player::Options::Action::Register)
        return 0;
    std::vector<std::string> run = qtp_player::RunArguments(*options);
    std::optional<qtp_player::Options> again = qtp_player::ParseOptions(run, &error);
    if (!again || again->action != qtp_player::Options::Action::Run || again->quiet != options->quiet ||
        qtp_player::RunArguments(*again) != run)
        std::abort();
    return 0;
}
