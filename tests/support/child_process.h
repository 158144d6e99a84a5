// Runs a program of the build as a child process, with a few environment
// variables changed, and collects what it printed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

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

} // namespace qtp::test
