// qtp-home and qtp-regsvr run as a user runs them: a process with its
// standard output and standard error kept apart, and the trace read back
// from its JSON lines.
#pragma once

#include <ceplatform/gdi.h>
#include <nlohmann/json.hpp>

#include "support/child_process.h"

#include <functional>
#include <string>
#include <vector>

namespace home_test {

// What a run left: its exit, its output and errors apart, its peak size.
using Finished = qtp::test::ChildResult;

// Bounds of a run: its time (to the end of its output, which any process it
// left holding the pipes would keep open), and, unless 0, its address space.
struct Bounds {
    int seconds = 300;
    unsigned long long addressSpace = 0;
    // Called with the process and its standard output so far, as it grows.
    std::function<void(int pid, const std::string& output)> watch;
};

// Runs `program` to its end in the working directory `cwd`, its output
// read through pipes; killed when it overruns the bound.
Finished RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& cwd,
                    const Bounds& bounds = {});

// The events of a JSON-lines trace file, in order.
std::vector<nlohmann::json> ReadTrace(const std::string& path);

// The events of one kind; those whose text holds `part`, if given.
std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& trace, const std::string& kind,
                                     const std::string& part = "");

std::string ReadFile(const std::string& path);
// Writes `text` to `path`, making its folders.
void WriteFile(const std::string& path, const std::string& text);

// A file of the source tree (QTP_SOURCE_DIR), a program of the build (QTP_BIN_DIR).
std::string SourceFile(const std::string& path);
std::string BuiltProgram(const std::string& name);

// The pixels of a PNG, 0x00RRGGBB.
class Picture {
public:
    explicit Picture(const std::string& path);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return bitmap_ != nullptr; }
    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    DWORD At(int x, int y) const { return pixels_.At(x, y) & 0xFFFFFF; }

private:
    HBITMAP bitmap_;
    CePixels pixels_ = {};
};

} // namespace home_test
