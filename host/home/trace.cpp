/*
 * Prints each event to standard output and, while a JSON file is open, appends it there as one
 * object per line. Add stamps an event with the current emulated time and passes it to AddAt,
 * which does the writing. A failed write does not stop the run: the first reason is kept and comes
 * out when CloseJson is called.
 */
#include "host/home/trace.h"

#include <cerrno>
#include <cstring>

namespace home {

namespace {

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
}

} // namespace

Trace::Trace() : wallStart_(std::chrono::steady_clock::now()) {}

Trace::~Trace() {
    if (json_) std::fclose(json_);
}

bool Trace::CloseJson(std::string* error) {
    if (!json_) return true;
    // Closing can fail too, but an earlier reason is not overwritten.
    if (std::fclose(json_) != 0 && lost_.empty()) lost_ = std::strerror(errno);
    json_ = nullptr;
    if (lost_.empty()) return true;
    *error = "--trace " + path_ + ": the trace could not be written whole (" + lost_ + ")";
    return false;
}

bool Trace::OpenJson(const std::string& path, std::string* error) {
    path_ = path;
    json_ = std::fopen(path.c_str(), "w");
    if (!json_) {
        *error = "--trace " + path + ": cannot write the file";
        return false;
    }
    return true;
}

void Trace::StartClock() {
    start_ = GetTickCount();
    clockStarted_ = true;
}

// The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 is
// 0x200, or 512 ms.
DWORD Trace::Now() const { return clockStarted_ ? GetTickCount() - start_ : 0; }

DWORD Trace::Add(const std::string& kind, const std::string& text, const std::vector<TraceField>& fields) {
    return AddAt(Now(), kind, text, fields);
}

DWORD Trace::AddAt(DWORD now, const std::string& kind, const std::string& text, const std::vector<TraceField>& fields) {
    std::printf("%7lu ms  %-10s %s\n", static_cast<unsigned long>(now), kind.c_str(), text.c_str());
    std::fflush(stdout);
    if (!json_) return now;
    // The real time is that of writing, counted from the constructor rather than from StartClock,
    // even when the event is given an earlier emulated time.
    long long wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallStart_).count();
    std::string line =
        "{\"t\":" + std::to_string(now) + ",\"kind\":" + JsonString(kind) + ",\"text\":" + JsonString(text);
    for (const TraceField& field : fields)
        line += "," + JsonString(field.key) + ":" + (field.number ? field.value : JsonString(field.value));
    line += ",\"wall_ms\":" + std::to_string(wall) + "}\n";
    if ((std::fputs(line.c_str(), json_) < 0 || std::fflush(json_) != 0) && lost_.empty()) lost_ = std::strerror(errno);
    return now;
}

void Trace::Warn(const std::string& text) {
    std::fprintf(stderr, "qtp-home: warning: %s\n", text.c_str());
    Add("warning", text);
}

void Trace::Error(const std::string& text) {
    std::fprintf(stderr, "qtp-home: error: %s\n", text.c_str());
    Add("error", text);
}

} // namespace home
