#include "home_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace home_test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Finished RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& cwd) {
    std::string out = cwd + "/.stdout", err = cwd + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child starts in `cwd`: relative paths of the arguments are its.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    Finished finished;
    if (WIFEXITED(status)) finished.exitCode = WEXITSTATUS(status);
    finished.peakKilobytes = usage.ru_maxrss;
    finished.output = ReadFile(out);
    finished.errors = ReadFile(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return finished;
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
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
}

std::vector<nlohmann::json> EventsOf(const std::vector<nlohmann::json>& trace, const std::string& kind,
                                     const std::string& part) {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& event : trace)
        if (event["kind"] == kind && event["text"].get<std::string>().find(part) != std::string::npos)
            found.push_back(event);
    return found;
}

} // namespace home_test
