// The phone's keys, and a script of them with emulated times:
//
//   down@0 right@500 action@1500 left@2200 scheme:dark@3000
//
// Items are separated by spaces (or commas); each is KEY@MS with MS the
// emulated milliseconds since the screen came up, in order.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace home {

enum KeyKind : DWORD {
    KeyUp,
    KeyDown,
    KeyLeft,
    KeyRight,
    KeyAction,
    KeyScheme, // a scheme change to the scheme named in ScriptedKey::scheme
};

struct ScriptedKey {
    DWORD at = 0; // emulated ms
    KeyKind kind = KeyUp;
    std::string scheme;
};

// "up", "scheme:dark", ...
std::string KeyName(KeyKind kind, const std::string& scheme = "");

// `schemes` are the names a scheme:NAME may use. A failure names the item
// by its position and text.
std::optional<std::vector<ScriptedKey>> ParseKeyScript(const std::string& text, const std::vector<std::string>& schemes,
                                                       std::string* error);

} // namespace home
