// The text of a window's entry: one "key value" line per field, texts in
// UTF-8 with '%' and line ends written as %25, %0A and %0D, and a UTF-16
// unit that UTF-8 cannot carry (a surrogate without its partner) as %u
// and four hex digits, so that every text travels unchanged.
//
//   quillon-ce-window 1
//   pid 4242
//   start 1234567
//   thread 4243
//   toplevel 1
//   ready 1
//   class QuillonTunesPlayer
//   title Quillon Tunes
//   lock 3          (optional: the slot of the owner thread's running lock)
//   created 81234567890   (optional: when the window was made, in ns)
// A reader skips the keys it does not know, and takes an entry without the
// optional ones for one without a lock slot, made before any that has one.
#include "user/desktop_folder.h"

#include "utf/conversion.h"

#include <charconv>
#include <cstdio>

namespace ce::user {

namespace {

constexpr std::string_view kHeader = "quillon-ce-window 1";

void EscapeUtf8(std::u16string_view text, std::string& out) {
    for (char c : ToUtf8(text)) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
}

std::string Escape(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (;;) {
        std::size_t lone = FindUnpairedSurrogate(text);
        EscapeUtf8(text.substr(0, lone), out);
        if (lone == std::u16string_view::npos) return out;
        char unit[8];
        std::snprintf(unit, sizeof unit, "%%u%04X", static_cast<unsigned>(text[lone]));
        out += unit;
        text.remove_prefix(lone + 1);
    }
}

bool ParseHex(std::string_view text, std::size_t at, std::size_t digits, unsigned& out) {
    if (at + digits > text.size()) return false;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + digits, out, 16);
    return ec == std::errc() && end == text.data() + at + digits;
}

std::optional<std::u16string> Unescape(std::string_view text) {
    std::u16string decoded;
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            utf8 += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == 'u') {
            unsigned unit = 0;
            if (!ParseHex(text, i + 2, 4, unit) || !IsSurrogate(unit)) return std::nullopt;
            decoded += FromUtf8(utf8);
            utf8.clear();
            decoded += static_cast<char16_t>(unit);
            i += 5;
            continue;
        }
        unsigned byte = 0;
        if (!ParseHex(text, i + 1, 2, byte)) return std::nullopt;
        utf8 += static_cast<char>(byte);
        i += 2;
    }
    decoded += FromUtf8(utf8);
    decoded.resize(std::char_traits<char16_t>::length(decoded.c_str()));
    return decoded;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string FormatEntry(const WindowEntry& entry) {
    std::string text(kHeader);
    text += "\npid " + std::to_string(entry.owner.pid);
    text += "\nstart " + std::to_string(entry.owner.start);
    text += "\nthread " + std::to_string(entry.threadId);
    text += entry.topLevel ? "\ntoplevel 1" : "\ntoplevel 0";
    text += entry.ready ? "\nready 1" : "\nready 0";
    text += "\nclass " + Escape(entry.className);
    text += "\ntitle " + Escape(entry.title);
    if (entry.lockSlot >= 0) text += "\nlock " + std::to_string(entry.lockSlot);
    if (entry.created != 0) text += "\ncreated " + std::to_string(entry.created);
    text += '\n';
    return text;
}

std::optional<WindowEntry> ParseEntry(std::string_view text) {
    WindowEntry entry;
    unsigned seen = 0;
    bool first = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt; // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kHeader) return std::nullopt;
            first = false;
            continue;
        }
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        std::string_view key = line.substr(0, space);
        std::string_view value = line.substr(space + 1);
        bool ok = true;
        unsigned flag = 0;
        if (key == "pid") {
            ok = ParseNumber(value, entry.owner.pid);
            seen |= 1;
        } else if (key == "start") {
            ok = ParseNumber(value, entry.owner.start);
            seen |= 2;
        } else if (key == "thread") {
            ok = ParseNumber(value, entry.threadId);
            seen |= 4;
        } else if (key == "toplevel" || key == "ready") {
            ok = ParseNumber(value, flag) && flag <= 1;
            (key == "ready" ? entry.ready : entry.topLevel) = flag == 1;
            seen |= key == "ready" ? 16 : 8;
        } else if (key == "class" || key == "title") {
            std::optional<std::u16string> decoded = Unescape(value);
            ok = decoded.has_value();
            if (ok) (key == "class" ? entry.className : entry.title) = std::move(*decoded);
            seen |= key == "class" ? 32 : 64;
        } else if (key == "lock") {
            ok = ParseNumber(value, entry.lockSlot) && entry.lockSlot >= 0;
        } else if (key == "created") {
            ok = ParseNumber(value, entry.created);
        }
        if (!ok) return std::nullopt;
    }
    if (first || seen != 127) return std::nullopt;
    return entry;
}

std::string EntryName(std::uint32_t hwnd) {
    char name[16];
    std::snprintf(name, sizeof name, "w-%08x", hwnd);
    return name;
}

bool ParseEntryName(const char* name, std::uint32_t& hwnd) {
    std::string_view text(name);
    if (text.size() != 10 || text.substr(0, 2) != "w-") return false;
    auto [end, ec] = std::from_chars(text.data() + 2, text.data() + 10, hwnd, 16);
    return ec == std::errc() && end == text.data() + 10;
}

} // namespace ce::user
