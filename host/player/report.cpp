/*
 * Turns each line into escaped text with OneLine, then sends the same bytes to standard output,
 * the log or both. The log handle starts as -1, which stands for no log, and is closed with the
 * Report.
 */
#include "report.h"

#include "system.h"
#include "utf/conversion.h"

#include <cstdio>

namespace qtp_player {

namespace {

void AppendEscape(std::string& out, const char* form, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof(text), form, value);
    out += text;
}

} // namespace

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        ce::Utf8Step step = ce::DecodeUtf8(text);
        const char32_t c = step.codePoint;
        // Tested first, so that a malformed sequence is escaped byte by byte from the input and
        // its codePoint is not relied on.
        if (!step.valid) {
            for (std::size_t i = 0; i < step.bytes; ++i)
                AppendEscape(out, "\\x%02X", static_cast<unsigned char>(text[i]));
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\r') {
            out += "\\r";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c == U'\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscape(out, "\\x%02X", static_cast<unsigned>(c));
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            AppendEscape(out, "\\u%04X", static_cast<unsigned>(c));
        } else {
            out.append(text.substr(0, step.bytes));
        }
        text.remove_prefix(step.bytes);
    }
    return out;
}

Report::~Report() { CloseFile(log_); }

bool Report::OpenLog(const std::string& path, std::string* error) {
    log_ = OpenAppendFile(path, error);
    return log_ != -1;
}

void Report::Line(const std::string& line) {
    if (quiet_ && log_ == -1) return;
    std::string text = OneLine(line) + "\n";
    if (!quiet_) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed per line, so that a program reading through a pipe sees it without waiting for
        // the buffer to fill.
        std::fflush(stdout);
    }
    if (log_ != -1) AppendToFile(log_, text);
}

} // namespace qtp_player
