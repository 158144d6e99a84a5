/*
 * Turns the text of a key script into a checked, time-ordered list of keys, and turns a key kind
 * back into its name. ParseKeyScript has Items cut the text, then takes each item through the same
 * steps: split at the '@', match the key or scheme, read the time, compare it with the key before.
 * The first bad item ends the parse with nullopt and a message. Text without items gives an empty
 * script, not a failure.
 */
#include "host/home/key_script.h"

#include <cerrno>
#include <cstdlib>

namespace home {

namespace {

// A day of emulated time is far beyond any script.
const unsigned long kLatest = 86400000;

// Read in both directions, by KeyName and by ParseKeyScript, so a key added here is known to both.
// The list of keys in the parser's error message is separate text and has to be kept in step.
struct NamedKey {
    const char* name;
    KeyKind kind;
} const kKeys[] = {
    {"up", KeyUp}, {"down", KeyDown}, {"left", KeyLeft}, {"right", KeyRight}, {"action", KeyAction},
};

// Runs of separators count as one: "up@0, down@5" gives two items.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            if (!current.empty()) items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) items.push_back(current);
    return items;
}

} // namespace

std::string KeyName(KeyKind kind, const std::string& scheme) {
    if (kind == KeyScheme) return "scheme:" + scheme;
    for (const NamedKey& key : kKeys)
        if (key.kind == kind) return key.name;
    return "?";
}

std::optional<std::vector<ScriptedKey>> ParseKeyScript(const std::string& text, const std::vector<std::string>& schemes,
                                                       std::string* error) {
    std::vector<ScriptedKey> script;
    std::vector<std::string> items = Items(text);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        std::string where = "item " + std::to_string(i + 1) + " \"" + item + "\": ";
        // The last '@' divides the item, so a scheme name may itself contain one: "scheme:a@b@40"
        // is scheme "a@b" at 40.
        std::size_t at = item.rfind('@');
        if (at == std::string::npos || at == 0) {
            *error = where + "give KEY@MS, for example right@500";
            return std::nullopt;
        }
        std::string name = item.substr(0, at);
        std::string time = item.substr(at + 1);
        ScriptedKey key;
        if (name.compare(0, 7, "scheme:") == 0) {
            key.kind = KeyScheme;
            key.scheme = name.substr(7);
            bool known = false;
            std::string names;
            for (const std::string& scheme : schemes) {
                known = known || scheme == key.scheme;
                names += (names.empty() ? "" : ", ") + scheme;
            }
            if (!known) {
                *error = where + "no scheme is named \"" + key.scheme + "\" (schemes: " + names + ")";
                return std::nullopt;
            }
        } else {
            bool known = false;
            for (const NamedKey& k : kKeys)
                if (name == k.name) {
                    key.kind = k.kind;
                    known = true;
                }
            if (!known) {
                *error = where + "unknown key \"" + name + "\" (keys: up down left right action scheme:NAME)";
                return std::nullopt;
            }
        }
        char* end = nullptr;
        errno = 0;
        // strtoul would accept leading blanks and a sign, so the first character must be a digit.
        // Otherwise `end` stays null and the test below refuses the item; "5x" fails there on
        // `*end`.
        unsigned long ms = time.empty() || time[0] < '0' || time[0] > '9' ? 0 : std::strtoul(time.c_str(), &end, 10);
        if (time.empty() || !end || *end != '\0' || errno || ms > kLatest) {
            *error = where + "the time \"" + time + "\" is not a number of milliseconds from 0 to " +
                     std::to_string(kLatest);
            return std::nullopt;
        }
        key.at = static_cast<DWORD>(ms);
        // Equal times pass, so two keys can share one moment and keep their written order.
        if (!script.empty() && key.at < script.back().at) {
            *error = where + "comes before the item ahead of it (" + std::to_string(script.back().at) +
                     " ms); give the keys in order";
            return std::nullopt;
        }
        script.push_back(key);
    }
    return script;
}

} // namespace home
