// Runs a program of the build as a child process, with a few environment
// variables changed, and collects what it printed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qtp::test {

struct ChildResult {
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string output; // its standard output
};

// `environment` adds or replaces variables; a value of nullopt removes one.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::optional<std::string>>& environment = {});

// The value of `key` on the line "key value" of `output`, or nullopt.
std::optional<std::string> ReportedValue(const std::string& output, const std::string& key);

// A program or module in the build's bin directory (QTP_BIN_DIR).
std::string BinFile(const std::string& name);

// A fresh directory under the system's temporary directory, removed again
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace qtp::test
