// Reading inputs and writing answers for the differential probes, the same
// on both builds: every value as text that names its exact bits, so that two
// answers agree only when they are the same.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qtp::differential {

// "-" is the empty text; otherwise four hex digits a UTF-16 unit.
inline std::vector<WCHAR> UnitsFromHex(const std::string& hex) {
    std::vector<WCHAR> units;
    if (hex == "-") return units;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
        units.push_back(static_cast<WCHAR>(std::strtoul(hex.substr(i, 4).c_str(), nullptr, 16)));
    return units;
}

inline std::string HexFromUnits(const WCHAR* units, std::size_t count) {
    if (count == 0) return "-";
    std::string hex;
    char unit[8];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(units[i]));
        hex += unit;
    }
    return hex;
}

inline std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

inline std::string Decimal(long long value) { return std::to_string(value); }

// One input line after another from stdin, each answered by one line.
template <class Answer>
int AnswerEachLine(Answer answer) {
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string reply = answer(line);
        std::fwrite(reply.data(), 1, reply.size(), stdout);
        std::fputc('\n', stdout);
        line.clear();
    }
    std::fflush(stdout);
    return 0;
}

// The parts of a text between separators (an empty text is one empty part).
inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(separator, at);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The fields of a line, split at spaces.
inline std::vector<std::string> Fields(const std::string& line) { return Split(line, ' '); }

// A line of calls separated by ';', each of fields separated by ',': the
// answers of call(fields), separated by spaces.
template <class Call>
std::string AnswerEachCall(const std::string& line, Call call) {
    std::string out;
    for (const std::string& part : Split(line, ';')) out += (out.empty() ? "" : " ") + call(Split(part, ','));
    return out;
}

} // namespace qtp::differential
