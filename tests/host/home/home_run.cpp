/*
 * Runs programs for the tests and reads back what they leave. RunProgram waits for the child to
 * finish; ReadTrace then parses the trace it wrote, and EventsOf narrows that list by kind and
 * text. SourceFile and BuiltProgram build their paths from environment variables, so both must be
 * set before a test asks for a path.
 */
#include "home_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace home_test {

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string SourceFile(const std::string& path) { return std::string(std::getenv("QTP_SOURCE_DIR")) + "/" + path; }
std::string BuiltProgram(const std::string& name) { return std::string(std::getenv("QTP_BIN_DIR")) + "/" + name; }

Finished RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& cwd,
                    const Bounds& bounds) {
    qtp::test::ChildOptions options;
    options.directory = cwd;
    options.errors = qtp::test::ChildErrors::Apart;
    options.addressSpace = bounds.addressSpace;
    qtp::test::ChildProcess child;
    // Throwing keeps a program that never started from passing for one that ran and failed.
    if (!child.Start(program, arguments, options)) throw std::runtime_error("cannot start " + program);
    return child.Finish(bounds.seconds, bounds.watch);
}

Picture::Picture(const std::string& path) : bitmap_(CeReadPng(path.c_str())) {
    if (bitmap_) CeGetBitmapPixels(bitmap_, &pixels_);
}

Picture::~Picture() {
    if (bitmap_) DeleteObject(bitmap_);
}

std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    // Blank lines are skipped; a line that is not JSON makes parse throw.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
}

std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& trace, const std::string& kind,
                                     const std::string& part) {
    std::vector<nlohmann::json> found;
    // An empty `part` is found at position 0 of any text, so it filters nothing out.
    for (const nlohmann::json& event : trace)
        if (event["kind"] == kind && event["text"].get<std::string>().find(part) != std::string::npos)
            found.push_back(event);
    return found;
}

} // namespace home_test
