// Where the player's lines go: standard output (unless quiet), and a log
// file when one is given (appended, one write per line, so that a reader never sees half a
// line).
#pragma once

#include <cstdint>
#include <string>

namespace qtp_player {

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
