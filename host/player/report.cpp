#include "report.h"

#include "system.h"

#include <cstdio>

namespace qtp_player {

Report::~Report() { CloseFile(log_); }

bool Report::OpenLog(const std::string& path, std::string* error) {
    log_ = OpenAppendFile(path, error);
    return log_ != -1;
}

void Report::Line(const std::string& line) {
    std::string text = line + "\n";
    if (!quiet_) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (log_ != -1) AppendToFile(log_, text);
}

} // namespace qtp_player
