// The emulator's key script from any text: it is read, with its times in
// order and every scheme one of those known, or refused with a message.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/home/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> schemes = {"light", "dark"};
    std::string error;
    auto keys = home::ParseKeyScript(std::string(reinterpret_cast<const char*>(data), size), schemes, &error);
    if (!keys) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const home::ScriptedKey& key = (*keys)[i];
        if (i > 0 && key.at < (*keys)[i - 1].at) std::abort();
        if (key.kind == home::KeyScheme && key.scheme != "light" && key.scheme != "dark") std::abort();
        home::KeyName(key.kind, key.scheme);
    }
    return 0;
}
