// The recorded answers of tests/vectors/misc.json.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>

namespace user_test {

// Parsed on the first call, then shared by reference. An unreadable file makes parse throw, and
// the next call tries again.
inline const nlohmann::json& MiscVectors() {
    static const nlohmann::json vectors = [] {
        const char* dir = std::getenv("QTP_VECTORS_DIR");
        std::ifstream in(std::string(dir ? dir : "tests/vectors") + "/misc.json");
        return nlohmann::json::parse(in);
    }();
    return vectors;
}

} // namespace user_test
