// A program started by a test as a child process: its environment changed
// as asked, its standard output read line by line as it comes or whole at
// its end, its standard error left alone, joined to the output or kept
// apart. A name without a slash is looked for along PATH. The child is
// killed and reaped when the test is done with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qtp::test {

// Variables added or replaced; a value of nullopt removes one.
using ChildEnvironment = std::map<std::string, std::optional<std::string>>;

// Where the child's standard error goes.
enum class ChildErrors { Inherited, WithOutput, Apart };

struct ChildOptions {
    ChildEnvironment environment = {};
    std::string directory = {}; // where the child starts; empty: this process's
    ChildErrors errors = ChildErrors::Inherited;
    unsigned long long addressSpace = 0; // the child's limit, unless 0
};

struct ChildResult {
    int exitCode = -1;    // -1 when the child did not exit normally
    int signal = 0;       // the signal that ended it, if one did
    bool overran = false; // killed at the bound, or its output not ended by then
    long peakKiB = 0;     // its largest resident size
    std::string output;   // its standard output
    std::string errors;   // its standard error, with ChildErrors::Apart
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // False when the program cannot be started (then nothing runs).
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const ChildOptions& options = {});

    // The next line of output, or nothing when the program ends (or says
    // nothing for a long time: a bound, not a measurement).
    std::optional<std::string> ReadLine(std::chrono::milliseconds bound = std::chrono::seconds(20));

    // Reads the output (and the errors kept apart) to their ends and reaps
    // the child; kills it when that takes more than `seconds`. `watch` is
    // called with the child's id and its output so far, as it grows.
    ChildResult Finish(int seconds = 300, const std::function<void(int pid, const std::string& output)>& watch = {});

    pid_t Pid() const { return pid_; }
    // Whether ReadLine has seen the end of the output (not a bound).
    bool OutputEnded() const { return ended_; }

    void Kill(int signal);
    // The exit status (as waitpid gives it), once.
    int Reap();

private:
    pid_t pid_ = 0;
    int out_ = -1;
    int errors_ = -1;
    bool ended_ = false;
    std::string buffered_;
};

// Runs a program to its end; throws when it cannot be started.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildEnvironment& environment = {});

// The value of `key` on the line "key value" of `output`, or nullopt.
std::optional<std::string> ReportedValue(const std::string& output, const std::string& key);

// A program or module in the build's bin directory (QTP_BIN_DIR).
std::string BinFile(const std::string& name);

} // namespace qtp::test
