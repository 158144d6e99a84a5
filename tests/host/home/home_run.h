// qtp-home and qtp-regsvr run as a user runs them: a process with its
// standard output and standard error kept apart, and the trace read back
// from its JSON lines.
#pragma once

#include <ceplatform/gdi.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace home_test {

struct Finished {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string output;
    std::string errors;
    long peakKilobytes = 0;  // the program's peak resident memory
};

// Runs `program` to its end in the working directory `cwd`.
Finished RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& cwd);

// The events of a JSON-lines trace file, in order.
std::vector<nlohmann::json> ReadTrace(const std::string& path);

// The events of one kind; those whose text holds `part`, if given.
std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& trace, const std::string& kind,
                                     const std::string& part = "");

std::string ReadFile(const std::string& path);

// The pixels of a PNG, 0x00RRGGBB.
class Picture {
public:
    explicit Picture(const std::string& path);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return bitmap_ != NULL; }
    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    DWORD At(int x, int y) const { return pixels_.At(x, y) & 0xFFFFFF; }

private:
    HBITMAP bitmap_;
    CePixels pixels_ = {};
};

} // namespace home_test
