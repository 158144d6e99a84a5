// Where the player's lines go: standard output (unless quiet), and a log
// file when one is given (appended, one write per line, so that a reader never sees half a
// line). A line stays one line of UTF-8 whatever a track name holds (OneLine).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qtp_player {

// The text as one line of valid UTF-8: control characters (C0, DEL, C1) and
// the line and paragraph separators become escapes (\n, \r, \t, \xHH for
// the other C0 bytes and DEL, \uHHHH for the rest), a byte that is not part
// of well-formed UTF-8 becomes \xHH, and a backslash is doubled, so that the
// escapes read back unambiguously.
std::string OneLine(std::string_view text);

class Report {
public:
    explicit Report(bool quiet = false) : quiet_(quiet) {}
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Answers false (with error) when the log cannot be opened.
    bool OpenLog(const std::string& path, std::string* error);
    void Line(const std::string& line);

private:
    bool quiet_;
    std::intptr_t log_ = -1;
};

} // namespace qtp_player
