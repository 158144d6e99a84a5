// The emulator's command line from any arguments (the input split at its
// NUL bytes), with its key script read against the schemes that the
// options name: refused with a message, or options within their ranges and
// keys in order, each scheme change one of the options' schemes.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "arguments.h"
#include "host/home/key_script.h"
#include "host/home/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments = ArgumentsOf(data, size);
    std::string error;
    std::optional<home::Options> options = home::ParseOptions(arguments, &error);
    if (!options) {
        if (error.empty()) std::abort();
        return 0;
    }
    const home::DeviceSettings& device = options->device;
    if (device.screenWidth < 16 || device.screenWidth > 4096 || device.screenHeight < 16 || device.screenHeight > 4096)
        std::abort();
    if (!(options->speed >= 0.001 && options->speed <= 1000000) || options->zoom < 1 || options->zoom > 8) std::abort();
    std::vector<std::string> names;
    for (const home::SchemeChoice& scheme : options->schemes) {
        if (scheme.name.empty() || scheme.file.empty() || scheme.name.find_first_of(" @,\n") != std::string::npos)
            std::abort();
        names.push_back(scheme.name);
    }
    std::optional<std::vector<home::ScriptedKey>> keys = home::ParseKeyScript(options->keys, names, &error);
    if (!keys) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (size_t i = 0; i < keys->size(); ++i) {
        const home::ScriptedKey& key = (*keys)[i];
        if (i > 0 && key.at < (*keys)[i - 1].at) std::abort();
        bool known = false;
        for (const std::string& name : names) known = known || name == key.scheme;
        if (key.kind == home::KeyScheme && !known) std::abort();
    }
    return 0;
}
